/*
 * Checks who gets a place among the strangers waiting, with two tables of cases run under the same
 * LIMITS. The first feeds a waiting list and a newcomer's address to AdmitStranger and compares
 * the verdict and, for Replace, the index of the one that gives way. The second asks
 * StrangerHasRoom the coarser question of whether a newcomer could be held, without naming an
 * address. Each row becomes a test of its own, and no state passes between rows.
 */
#include "dplay8/DPlay8Strangers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/CaseNames.h"

namespace
{
using dplay8::Admission;
using dplay8::Stranger;

// Small limits show each rule: 4 places in all, 2 from one address.
constexpr dplay8::StrangerLimits LIMITS{4, 2};

// Rows are filled by position, so the order of the fields matters. A third value of true in a
// Stranger marks it fresh; rows that leave it out mean one that may be replaced.
struct AdmissionCase
{
    const char* name;
    // The strangers waiting, in the order they came: address and when last heard.
    std::vector<Stranger> waiting;
    const char* source;
    Admission::Verdict verdict;
    // The index of the stranger that gives up its place, for Replace.
    size_t replaced;
};

// GoogleTest finds this overload through the type's namespace, so it has to stay beside the
// struct. Without it a failing row would be shown as raw bytes.
void PrintTo(const AdmissionCase& c, std::ostream* out)
{
    *out << c.name;
}

class DPlay8Admission : public testing::TestWithParam<AdmissionCase>
{
};

// The rows fix the order of the rules: an address at its own limit is turned away even with places
// free, then a free place is taken, and only then does another give way. The one to go is sought
// among those not fresh: first by the address holding most, then by the lowest time, then by the
// lowest index.
TEST_P(DPlay8Admission, AStrangerIsHeldInAFreePlaceOrInPlaceOfAnotherOrTurnedAway)
{
    const AdmissionCase& c = GetParam();
    const Admission admission = dplay8::AdmitStranger(c.waiting, c.source, LIMITS);
    EXPECT_EQ(admission.verdict, c.verdict);
    // The index means something only for Replace; the 0 in the other rows is a filler and is not
    // compared.
    if (c.verdict == Admission::Replace)
    {
        EXPECT_EQ(admission.replaced, c.replaced);
    }
}

// With b at 10, a at 20, c at 5 and d at 6, a newcomer from a would make a the address holding
// most, with two, so index 1 goes although c has been silent longer. With a at 30 and 40 and b at
// 20 and 25, both hold two, and the lowest time of the four, 20, picks index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DPlay8Admission,
    testing::Values(
        AdmissionCase{"the first", {}, "a", Admission::Hold, 0},
        AdmissionCase{"a free place", {{"a", 10}, {"b", 20}, {"c", 30}}, "a", Admission::Hold, 0},
        AdmissionCase{"its address at its limit with places free",
                      {{"a", 10}, {"a", 20}},
                      "a",
                      Admission::TurnAway,
                      0},
        AdmissionCase{"its address at its limit with every place taken",
                      {{"a", 10}, {"b", 5}, {"a", 20}, {"c", 6}},
                      "a",
                      Admission::TurnAway,
                      0},
        AdmissionCase{"every place taken: the address holding most gives up its silent longest",
                      {{"b", 5}, {"a", 20}, {"c", 6}, {"a", 10}},
                      "d",
                      Admission::Replace,
                      3},
        AdmissionCase{"one that spoke lately stays before a silent one of its address",
                      {{"a", 50}, {"b", 5}, {"a", 10}, {"c", 6}},
                      "d",
                      Admission::Replace,
                      2},
        AdmissionCase{"every address holding one: the silent longest",
                      {{"b", 30}, {"c", 5}, {"d", 20}, {"e", 10}},
                      "f",
                      Admission::Replace,
                      1},
        AdmissionCase{"the newcomer's address counts it and gives up its own place",
                      {{"b", 10}, {"a", 20}, {"c", 5}, {"d", 6}},
                      "a",
                      Admission::Replace,
                      1},
        AdmissionCase{"two addresses holding most: the silent longest of both",
                      {{"a", 30}, {"b", 20}, {"a", 40}, {"b", 25}},
                      "c",
                      Admission::Replace,
                      1},
        AdmissionCase{"equally silent: the first come",
                      {{"b", 10}, {"c", 10}, {"d", 10}, {"e", 10}},
                      "f",
                      Admission::Replace,
                      0},
        AdmissionCase{"a fresh one keeps its place though silent longest",
                      {{"b", 5, true}, {"c", 30}, {"d", 20}, {"e", 10}},
                      "f",
                      Admission::Replace,
                      3},
        AdmissionCase{"the address holding most all fresh: the most of the others",
                      {{"a", 5, true}, {"a", 6, true}, {"b", 10}, {"c", 20}},
                      "d",
                      Admission::Replace,
                      2},
        AdmissionCase{"every place held by a fresh one",
                      {{"a", 10, true}, {"b", 20, true}, {"c", 30, true}, {"d", 40, true}},
                      "e",
                      Admission::TurnAway,
                      0},
        AdmissionCase{"addresses of one IPv6 /64 are one address",
                      {{"2001:db8:0:1::1", 10}, {"2001:db8:0:1::2", 20}},
                      "2001:db8:0:1:ffff:ffff:ffff:ffff",
                      Admission::TurnAway,
                      0},
        AdmissionCase{"IPv6 addresses of two /64s are two",
                      {{"2001:db8:0:1::1", 10}, {"2001:db8:0:1::2", 20}},
                      "2001:db8:0:2::1",
                      Admission::Hold,
                      0},
        AdmissionCase{"one IPv6 /64 holding most gives up its silent longest",
                      {{"2001:db8::1", 10}, {"b", 5}, {"2001:db8::2", 20}, {"c", 6}},
                      "d",
                      Admission::Replace,
                      0},
        AdmissionCase{"IPv4 addresses through an IPv6 listener are one address each",
                      {{"::ffff:127.0.1.1", 10}, {"::ffff:127.0.1.2", 20}},
                      "::ffff:127.0.1.3",
                      Admission::Hold,
                      0}),
    CaseName<AdmissionCase>);

struct RoomCase
{
    const char* name;
    std::vector<Stranger> waiting;
    bool room;
};

void PrintTo(const RoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class DPlay8StrangerRoom : public testing::TestWithParam<RoomCase>
{
};

// No address is given, so true is no promise to a particular newcomer: AdmitStranger still turns
// away one whose address is at its limit.
TEST_P(DPlay8StrangerRoom, ANewcomerHasRoomWhileAPlaceIsFreeOrHeldByOneNotFresh)
{
    const RoomCase& c = GetParam();
    EXPECT_EQ(dplay8::StrangerHasRoom(c.waiting, LIMITS), c.room);
}

// Three fresh strangers leave the fourth place free. Once all four are taken, c alone decides: not
// fresh, it can give way; fresh, nobody can, and AdmitStranger turns a newcomer away from that
// same list.
INSTANTIATE_TEST_SUITE_P(
    Cases, DPlay8StrangerRoom,
    testing::Values(RoomCase{"none waiting", {}, true},
                    RoomCase{"a place free, the others fresh",
                             {{"a", 10, true}, {"b", 20, true}, {"c", 30, true}},
                             true},
                    RoomCase{"every place taken, one not fresh",
                             {{"a", 10, true}, {"b", 20, true}, {"c", 30}, {"d", 40, true}},
                             true},
                    RoomCase{"every place taken, all fresh",
                             {{"a", 10, true}, {"b", 20, true}, {"c", 30, true}, {"d", 40, true}},
                             false}),
    CaseName<RoomCase>);
} // namespace
