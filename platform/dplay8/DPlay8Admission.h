// Who may hold one of a hosting peer's few places while it has not yet shown itself a player: a
// stranger (a connection that has not said what it wants) and a joiner the session welcomed that
// holds no seat yet. One policy serves both, with the places, the times and the record of misses
// each kind keeps; the whole of it is here.
//
// A player's computer speaks at once and is done within a fraction of a second, even over the
// slowest line a player may join over (16 kbit/s); whatever holds a place without finishing only
// takes it from him, and may come back from as many addresses as it has.
//
//  1. An address is an IPv4 address, or an IPv6 /64 (SourceKey): one network, often one
//     computer, has all of a /64 to choose from.
//  2. An address's weight is the places it holds now and its misses: the places it held lately
//     that ended before it showed itself a player (a stranger closed before it said what it
//     wanted, a joiner removed or gone without a seat), remembered until MISS_MEMORY_MS after its
//     latest one. A newcomer's own address counts the newcomer.
//  3. A newcomer whose address would weigh more than MAX_PENDING_PER_ADDRESS is turned away, with
//     places free or not: one address holds no more than that, and an address whose places keep
//     ending unused does not take them back at once.
//  4. Else a free place holds it.
//  5. Else a holder gives way to it, in this order: one that stalled (began to show itself a
//     player and stopped); one of the heaviest address heavier than the newcomer's; one of an
//     address as heavy as the newcomer's that is not shielded. Among equals, the one heard from
//     longest ago.
//  6. A holder is shielded while its words may still be on their way over a slow line (young: each
//     kind says how long that is), if its address has no misses. So a player's connection or join
//     is never pushed out by a newcomer that weighs as much, while it speaks; an address whose
//     places end unused earns no shield, and gives way at once to anyone no heavier.
//  7. Where no holder may give way, the newcomer waits when a shield will lapse (Wait), else it is
//     turned away. A waiting joiner is told so, and tries again.
//
// What a hostile peer can make of it. Silence, a trickle of bytes or a request begun and left
// earn a place only as long as a player's words take, once per address and MISS_MEMORY_MS: then
// the address weighs more than a player's and every player pushes its places out. Only an
// address's own places count against it, and no address can open places from another's (a
// connection needs its own handshake). What remains is what fresh addresses buy: each earns one
// shield. A storm from more addresses than the host takes in while the player's words are young
// holds the strangers' places for its first round (some 200 addresses a second); one timed to take
// each lobby place the moment its holder's shield lapses, from an address without misses each
// time, keeps a player out for as long as it has such addresses: some two a second for each free
// place, 1,200 per place for MISS_MEMORY_MS. The record forgets the address whose latest miss is
// oldest once it holds MAX_RECORDED_ADDRESSES: a storm from more addresses than that within
// MISS_MEMORY_MS sees its addresses fresh again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dplay8
{
// What a hosting peer holds of connections that have not yet said what they want: so many in all,
// so many from one address, and once this many wait, each is given only the short time to speak.
constexpr size_t MAX_PENDING_CONNECTIONS = 32;
constexpr size_t MAX_PENDING_PER_ADDRESS = 4;
constexpr size_t PENDING_NEAR_LIMIT = 24;

// The slowest line a player may join over, in bytes a second each way.
constexpr uint64_t SLOWEST_LINE_BYTES_PER_SECOND = 16000 / 8;
// A TCP segment's headers on such a line (IPv4 and TCP with the time stamps option).
constexpr uint64_t SEGMENT_HEADER_BYTES = 20 + 32;
// How long a message of so many bytes takes to cross the slowest line, in one segment.
constexpr uint64_t SlowestLineMs(uint64_t bytes)
{
    return (bytes + SEGMENT_HEADER_BYTES) * 1000 / SLOWEST_LINE_BYTES_PER_SECOND;
}
// A join on the line: its frame's length and kind, magic, version and two GUIDs (DPlay8Wire.h).
constexpr uint64_t JOIN_FRAME_BYTES = 4 + 1 + 4 + 4 + 16 + 16;
// A stranger is young this long after it was taken in: the host takes in a player's connection
// once the system's handshake is done, before its last segment and then the join have crossed the
// line; as long again covers the line's and the player's own delays. Some 150 ms.
constexpr uint64_t FIRST_WORDS_MS = 2 * (SlowestLineMs(0) + SlowestLineMs(JOIN_FRAME_BYTES));

// An address's misses are remembered this long after its latest one, ten minutes, and so many
// addresses at most: a storm must bring a new address for every shield it would use in that time.
// A player's own address has none: his connections speak at once and his joins are seated.
constexpr uint64_t MISS_MEMORY_MS = 600000;
constexpr size_t MAX_RECORDED_ADDRESSES = 4096;

// The address the policy counts source (an address's numeric text) as: the /64 of an IPv6 address
// ("2001:db8::/64"), the IPv4 address an IPv4-mapped one stands for, anything else itself.
std::string SourceKey(const std::string& source);

// The misses of each address lately (rule 2), by SourceKey.
class MissRecord
{
public:
    // A place of the address key ended before it showed itself a player.
    void Missed(const std::string& key, uint64_t now);
    // Its misses remembered at now; never more than MAX_PENDING_PER_ADDRESS + 1, which is all rule
    // 3 needs to know.
    size_t Misses(std::string_view key, uint64_t now) const;
    size_t CountAddresses() const { return m_byAddress.size(); }
    void Clear();

private:
    struct Entry
    {
        size_t misses = 0;
        uint64_t latest = 0;
        std::list<std::string>::iterator order;
    };
    // Keys by their latest miss, oldest first, so the oldest is forgotten first.
    std::list<std::string> m_order;
    std::unordered_map<std::string_view, Entry> m_byAddress;
};

// One that holds a place.
struct Holder
{
    // Its address's SourceKey, kept by the caller for the call.
    std::string_view key;
    // When it was last heard from (or came).
    uint64_t heard = 0;
    // Its words may still be on their way over a slow line (rule 6).
    bool young = false;
    // It began to show itself a player and stopped (rule 5).
    bool stalled = false;
    // It is on its way out: it no longer holds a place.
    bool leaving = false;
};

struct Admission
{
    enum Verdict
    {
        Hold,     // a place is free
        Replace,  // it takes the place of another, which is closed
        Wait,     // no place can be made before a shield lapses
        TurnAway, // its address weighs too much, or no place can be made
    };
    Verdict verdict = Hold;
    // Replace: the index among the holders of the one that gives up its place.
    size_t replaced = 0;
};

// What becomes of a newcomer from the address key (a SourceKey; empty for an address not seen
// before) while these hold the places, places in all, with these misses at now.
Admission Admit(const std::vector<Holder>& holders, const MissRecord& misses, std::string_view key,
                size_t places, uint64_t now);
} // namespace dplay8
