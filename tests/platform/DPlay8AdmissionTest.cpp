/*
 * Checks the rules that decide whether a newcomer gets one of a limited number of places, with
 * plain data and times passed in as numbers, so no socket or clock is involved. A table drives
 * Admit: each case lists the current holders, the misses noted against addresses, the newcomer and
 * the expected verdict. A second table checks how SourceKey turns the text of an address into the
 * key that is counted. The last two tests exercise MissRecord alone: its cap on counting, its
 * forgetting with time, and its limit on the number of addresses.
 */
#include "dplay8/DPlay8Admission.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/CaseNames.h"

namespace
{
using dplay8::Admission;
using dplay8::Holder;
using enum dplay8::Admission::Verdict;

Holder Old(const char* key, uint64_t heard)
{
    // Leaves out the three trailing flags, so they take their defaults: a holder that is not
    // young, stalled or leaving.
    return Holder{key, heard};
}

Holder Young(const char* key, uint64_t heard)
{
    // The flags are set by position (young, stalled, leaving). All three take a bool, so
    // reordering them in Holder would still compile and silently change what these helpers build.
    return Holder{key, heard, true};
}

Holder Stalled(const char* key, uint64_t heard)
{
    return Holder{key, heard, false, true};
}

Holder Leaving(const char* key, uint64_t heard)
{
    return Holder{key, heard, false, false, true};
}

struct AdmitCase
{
    const char* name;
    // The order matters: replaced is an index into this list, and holders on their way out are
    // counted in that index too.
    std::vector<Holder> holders;
    // Misses of each address, all at time 0.
    std::vector<std::pair<std::string, int>> misses;
    const char* newcomer;
    // Places in all, not places left. A case is full when the holders that are not leaving reach
    // this number.
    size_t places;
    Admission::Verdict verdict;
    // The index of the holder that gives way, for Replace.
    size_t replaced = 0;
    // Later than every heard time in the table (at most 30), yet early enough that misses noted at
    // time 0 still count. Only the two cases about forgetting set it themselves.
    uint64_t now = 100;
};

// GoogleTest finds this through the namespace of AdmitCase and prints the case's name on a
// failure, instead of a dump of the struct's bytes.
void PrintTo(const AdmitCase& c, std::ostream* out)
{
    *out << c.name;
}

class DPlay8Admit : public testing::TestWithParam<AdmitCase>
{
};

TEST_P(DPlay8Admit, ANewcomerIsHeldMakesRoomWaitsOrIsTurnedAwayByItsWeightAndTheHolders)
{
    const AdmitCase& c = GetParam();
    // A fresh record for each case, so that misses noted by one case cannot weigh on the next.
    dplay8::MissRecord misses;
    for (const auto& [key, count] : c.misses)
    {
        for (int i = 0; i < count; ++i)
        {
            misses.Missed(key, 0);
        }
    }
    const Admission admission = dplay8::Admit(c.holders, misses, c.newcomer, c.places, c.now);
    EXPECT_EQ(admission.verdict, c.verdict);
    // The index means something only for Replace; for the other verdicts the table's 0 is just the
    // default and is not compared.
    if (c.verdict == Replace)
    {
        EXPECT_EQ(admission.replaced, c.replaced);
    }
}

// All weigh the same without misses, so the smallest heard decides: index 1, "c" at 5. A single
// miss of "d" makes it the heaviest, and index 2 gives way although it was heard from later.
const std::vector<Holder> FOUR_OLD{Old("b", 30), Old("c", 5), Old("d", 20), Old("e", 10)};
const std::vector<Holder> FOUR_YOUNG{Young("b", 30), Young("c", 5), Young("d", 20), Young("e", 10)};

// The cases fit a weight of places held plus misses, with one more for the newcomer at its own
// address; leaving holders add nothing. Held places and misses that reach 4 turn an address away
// even beside free places: 2 + 2 does, 1 + 2 does not. When full, a stalled holder goes first,
// whatever the weights. Otherwise the heaviest address gives way, unless the newcomer is heavier:
// "a" with one miss weighs 2 and cannot push out holders weighing 1. Youth protects a holder only
// if its address has no misses and is no heavier than the newcomer.
INSTANTIATE_TEST_SUITE_P(
    Rules, DPlay8Admit,
    testing::Values(
        AdmitCase{"the first", {}, {}, "a", 4, Hold},
        AdmitCase{"a free place", {Old("a", 1), Old("b", 2), Old("c", 3)}, {}, "a", 4, Hold},
        AdmitCase{"no place at all", {}, {}, "a", 0, TurnAway},
        AdmitCase{"an address holding the bound, beside free places",
                  {Old("a", 1), Old("a", 2), Old("a", 3), Old("a", 4)},
                  {},
                  "a",
                  8,
                  TurnAway},
        AdmitCase{"an address whose misses reach the bound, holding nothing",
                  {},
                  {{"a", 4}},
                  "a",
                  8,
                  TurnAway},
        AdmitCase{"misses and places of one address add up",
                  {Old("a", 1), Old("a", 2)},
                  {{"a", 2}},
                  "a",
                  8,
                  TurnAway},
        AdmitCase{"places on their way out do not count against their address",
                  {Leaving("a", 1), Leaving("a", 2), Old("a", 3), Old("a", 4)},
                  {},
                  "a",
                  8,
                  Hold},
        AdmitCase{"misses below the bound", {Old("a", 1)}, {{"a", 2}}, "a", 8, Hold},
        AdmitCase{"misses are forgotten a memory's time after the latest",
                  {},
                  {{"a", 4}},
                  "a",
                  8,
                  Hold,
                  0,
                  dplay8::MISS_MEMORY_MS},
        AdmitCase{"misses are remembered until then",
                  {},
                  {{"a", 4}},
                  "a",
                  8,
                  TurnAway,
                  0,
                  dplay8::MISS_MEMORY_MS - 1},
        AdmitCase{"every place taken, equal weights: the one heard from longest ago",
                  FOUR_OLD,
                  {},
                  "f",
                  4,
                  Replace,
                  1},
        AdmitCase{"the address holding most gives way, its one heard from longest ago",
                  {Old("b", 5), Old("a", 20), Old("c", 6), Old("a", 10)},
                  {},
                  "d",
                  4,
                  Replace,
                  3},
        AdmitCase{"the newcomer's own address counts it: it gives up its own place",
                  {Old("b", 10), Old("a", 20), Old("c", 5), Old("d", 6)},
                  {},
                  "a",
                  4,
                  Replace,
                  1},
        AdmitCase{
            "an address with misses gives way first", FOUR_OLD, {{"d", 1}}, "f", 4, Replace, 2},
        AdmitCase{"a young one of an address without misses keeps its place",
                  {Young("b", 5), Old("c", 30), Old("d", 20), Old("e", 10)},
                  {},
                  "f",
                  4,
                  Replace,
                  3},
        AdmitCase{"every place young: a newcomer as heavy waits", FOUR_YOUNG, {}, "f", 4, Wait},
        AdmitCase{"a young one of an address with misses has no shield",
                  FOUR_YOUNG,
                  {{"d", 1}},
                  "f",
                  4,
                  Replace,
                  2},
        AdmitCase{"a young one of an address with misses has no shield from as heavy a newcomer",
                  {Young("b", 5), Young("c", 30)},
                  {{"a", 1}, {"b", 1}},
                  "a",
                  2,
                  Replace,
                  0},
        AdmitCase{"a young one of an address holding two has no shield from a lighter newcomer",
                  {Young("b", 5), Young("c", 30), Young("b", 20), Young("e", 10)},
                  {},
                  "f",
                  4,
                  Replace,
                  0},
        AdmitCase{"a newcomer of an address with misses pushes out no lighter old one",
                  FOUR_OLD,
                  {{"a", 1}},
                  "a",
                  4,
                  TurnAway},
        AdmitCase{"nor waits for lighter young ones", FOUR_YOUNG, {{"a", 1}}, "a", 4, TurnAway},
        AdmitCase{"a newcomer with misses pushes out an old one as heavy",
                  {Old("b", 30), Old("c", 5)},
                  {{"a", 1}, {"b", 1}, {"c", 1}},
                  "a",
                  2,
                  Replace,
                  1},
        AdmitCase{"one that stalled gives way before a heavier address",
                  {Old("a", 10), Old("a", 20), Stalled("b", 30)},
                  {},
                  "c",
                  3,
                  Replace,
                  2},
        AdmitCase{"one that stalled gives way to a heavier newcomer",
                  {Young("b", 10), Young("c", 20), Stalled("d", 30)},
                  {{"a", 2}},
                  "a",
                  3,
                  Replace,
                  2},
        AdmitCase{
            "a holder leaving holds no place", {Leaving("b", 1), Old("c", 2)}, {}, "d", 2, Hold},
        AdmitCase{"the holder that gives way is named among all those listed",
                  {Leaving("b", 1), Old("c", 2), Old("d", 3)},
                  {},
                  "e",
                  2,
                  Replace,
                  1},
        AdmitCase{"a newcomer from an address not seen (empty) weighs one",
                  {Young("b", 1), Old("c", 2)},
                  {},
                  "",
                  2,
                  Replace,
                  1}),
    CaseName<AdmitCase>);

struct KeyCase
{
    const char* name;
    const char* source;
    const char* key;
};

// The same hook for this table's type; the overload is picked by the parameter's type.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class DPlay8SourceKey : public testing::TestWithParam<KeyCase>
{
};

// Admission compares keys as plain strings, so two spellings of one source must give the same key,
// or that source would get a separate allowance for each spelling.
TEST_P(DPlay8SourceKey, AnAddressCountsAsItsIPv4AddressOrItsIPv6Network)
{
    EXPECT_EQ(dplay8::SourceKey(GetParam().source), GetParam().key);
}

// The two addresses in 2001:db8:0:1 differ only in their lower 64 bits and share a key, while 0:2
// differs above them and gets its own. A mapped IPv4 address loses its prefix and so matches the
// plain form. Text that is no address, such as "localhost", comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DPlay8SourceKey,
    testing::Values(KeyCase{"an IPv4 address", "10.0.0.1", "10.0.0.1"},
                    KeyCase{"an IPv4-mapped address", "::ffff:127.0.1.3", "127.0.1.3"},
                    KeyCase{"an IPv6 address", "2001:db8:0:1:ffff:ffff:ffff:ffff",
                            "2001:db8:0:1::/64"},
                    KeyCase{"another of its 64", "2001:db8:0:1::2", "2001:db8:0:1::/64"},
                    KeyCase{"another 64", "2001:db8:0:2::1", "2001:db8:0:2::/64"},
                    KeyCase{"a name", "localhost", "localhost"}),
    CaseName<KeyCase>);

TEST(DPlay8MissRecord, CountsUpToOneBeyondTheBoundAndForgetsAMemorysTimeAfterTheLatest)
{
    dplay8::MissRecord record;
    // Ten misses a second apart, at 0 to 9000. Each must fall within the memory of the one before
    // it, or the count would start over and never reach the cap.
    for (uint64_t time = 0; time < 10; ++time)
    {
        record.Missed("a", time * 1000);
    }
    // Ten were noted but the count stops one past the bound: with the bound of 4 that the cases
    // above rely on, it reads 5.
    EXPECT_EQ(record.Misses("a", 9000), dplay8::MAX_PENDING_PER_ADDRESS + 1);
    // The latest miss keeps them all: a storm's address stays heavy while it goes on.
    EXPECT_EQ(record.Misses("a", 9000 + dplay8::MISS_MEMORY_MS - 1),
              dplay8::MAX_PENDING_PER_ADDRESS + 1);
    // The limit itself is already too late: a miss counts while its age is below MISS_MEMORY_MS,
    // not at it.
    EXPECT_EQ(record.Misses("a", 9000 + dplay8::MISS_MEMORY_MS), 0u);
    // A miss after that starts again from one.
    record.Missed("a", 9000 + dplay8::MISS_MEMORY_MS);
    EXPECT_EQ(record.Misses("a", 9000 + dplay8::MISS_MEMORY_MS), 1u);
    // An address never noted reads as zero rather than as an error.
    EXPECT_EQ(record.Misses("b", 0), 0u);
}

TEST(DPlay8MissRecord, ForgetsTheAddressWhoseLatestMissIsOldestOnceFull)
{
    dplay8::MissRecord record;
    record.Missed("first", 0);
    record.Missed("second", 1);
    // Starts at 2 because "first" and "second" already take two entries, so the loop fills the
    // record exactly. The keys need only be distinct; the record takes them as plain text.
    for (size_t i = 2; i < dplay8::MAX_RECORDED_ADDRESSES; ++i)
    {
        record.Missed("10." + std::to_string(i), 2);
    }
    // The first missed again, and is now the latest.
    record.Missed("first", 3);
    // A repeated miss updates the entry it has and takes no new one, so nothing was pushed out
    // yet.
    EXPECT_EQ(record.CountAddresses(), dplay8::MAX_RECORDED_ADDRESSES);
    // The record is full, so a new address costs an old one its entry. "first" was last noted at 3
    // and the fillers at 2, which leaves "second", at 1, as the oldest.
    record.Missed("one more", 4);
    EXPECT_EQ(record.CountAddresses(), dplay8::MAX_RECORDED_ADDRESSES);
    // Both of its misses, at 0 and 3, are still there: had it been judged by its first miss, it
    // would have been the one dropped.
    EXPECT_EQ(record.Misses("first", 4), 2u);
    // Only 3 ms have passed since its miss, far less than the memory, so it was pushed out for
    // room and did not expire.
    EXPECT_EQ(record.Misses("second", 4), 0u);
    EXPECT_EQ(record.Misses("one more", 4), 1u);
    record.Clear();
    EXPECT_EQ(record.CountAddresses(), 0u);
    // Clear drops the counts along with the entries; at this time "first" would otherwise still
    // read 2.
    EXPECT_EQ(record.Misses("first", 4), 0u);
}
} // namespace
