// Which strangers a hosting peer holds: connections that have not yet said what they want. A
// player's join speaks at once; a connection that says nothing only takes a place from him.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dplay8
{
// What a hosting peer holds of connections that have not yet said what they want: so many in all,
// so many from one address, and once this many wait, each is given only the short time to speak.
constexpr size_t MAX_PENDING_CONNECTIONS = 32;
constexpr size_t MAX_PENDING_PER_ADDRESS = 4;
constexpr size_t PENDING_NEAR_LIMIT = 24;
// A stranger keeps its place this long after it was taken in, however many come in behind it. A
// player's connection is complete for the host before the player's first words (a join, some 100
// bytes on the line with their headers) have crossed a slow line, some 50 ms on one of 16 kbit/s;
// a host that works every millisecond would otherwise give the place to a newcomer first. With
// every place held for this time, the host takes in 32 newcomers every 150 ms, some 200 a second,
// and the rest wait in the system's queue.
constexpr uint64_t FIRST_WORDS_MS = 150;

struct StrangerLimits
{
    size_t inAll = MAX_PENDING_CONNECTIONS;
    size_t perAddress = MAX_PENDING_PER_ADDRESS;
};

// A connection held that has not said what it wants yet.
struct Stranger
{
    // The address it came from. The addresses of one IPv6 /64 are one address here: one network,
    // often one computer, has them all to choose from.
    std::string source;
    // When it came in or last sent a byte.
    uint64_t lastHeard = 0;
    // It may not give up its place yet: it came in during the host's current pass (what it sent
    // has not been answered yet), or less than FIRST_WORDS_MS ago.
    bool fresh = false;
};

struct Admission
{
    enum Verdict
    {
        Hold,     // a place is free
        Replace,  // it takes the place of another, which is closed
        TurnAway, // its address holds as many places as one may, or no place can be made
    };
    Verdict verdict = Hold;
    // Replace: the index among the waiting of the one that gives up its place.
    size_t replaced = 0;
};

// The address the limit per address counts source (an address's numeric text) as: the /64 of an
// IPv6 address ("2001:db8::/64"), the IPv4 address an IPv4-mapped one stands for, anything else
// itself. Sources with one key are one address.
std::string SourceKey(const std::string& source);

// What becomes of a connection from source that has just come in, with these strangers waiting
// (in the order they came). An address at its limit is turned away unheard, so one address cannot
// keep the others out. When every place is taken, the newcomer is held all the same in the place
// of one that is not fresh: the address holding the most of those places, the newcomer's counted
// among its places, gives up the one that has been silent longest (the first come of equals).
// Connections that say nothing, reopened however fast, push out one another, but never one whose
// words have not been answered, nor one taken in too lately for a slow line to have carried its
// first words: a player's join is answered however many come in behind it. With every place held
// by a fresh one, the newcomer is turned away; StrangerHasRoom tells beforehand, so that it can be
// left waiting for a later pass.
Admission AdmitStranger(const std::vector<Stranger>& waiting, const std::string& source,
                        const StrangerLimits& limits = StrangerLimits{});

// Whether a newcomer from an address below its limit can be held now: a place is free, or one is
// held by a stranger that is not fresh.
bool StrangerHasRoom(const std::vector<Stranger>& waiting,
                     const StrangerLimits& limits = StrangerLimits{});
} // namespace dplay8
