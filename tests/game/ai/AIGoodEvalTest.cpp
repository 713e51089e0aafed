// The good evaluator: the worth of a good and its outlet. Default state: three seats, seat 0 acts
// and chose, round 1 (stage Lo), no seat owns anything, so the money need is Hi.
#include <gtest/gtest.h>

#include "game/ai/AIGoodEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// An entry holds a name, the good, a change to the default state and the grades expected under
// their labels. It need not list every grade: several cases check the outlet alone. Price is Lo
// for corn, Med for indigo and sugar, and Hi for tobacco and coffee.
const RatingCase GoodCases[] = {
    {"coffee while money is wanted",
     GoodCoffee,
     Nothing,
     {{"Worth(price=Hi,moneyNeed=Hi)", VeryGood}, {"TradingPrognosis", VeryGood}}},
    {"tobacco while money is wanted",
     GoodTobacco,
     Nothing,
     {{"Worth(price=Hi,moneyNeed=Hi)", VeryGood}, {"TradingPrognosis", VeryGood}}},
    {"corn for a rich seat, every ship carrying another good",
     GoodCorn,
     [](RatingGame& t)
     {
         // Rich lowers the money need to Lo, which together with corn's low price gives the worst
         // worth.
         Rich(t);
         t.Get().round = 5;
         for (int s = 0; s < SHIP_COUNT; ++s)
         {
             t.Get().ships[s].good = GoodIndigo + s;
             t.Get().ships[s].load = 1;
         }
     },
     {{"Worth(price=Lo,moneyNeed=Lo)", VeryBad}, {"ShippingPrognosis", VeryBad}}},
    {"indigo early with the trader card taken",
     GoodIndigo,
     [](RatingGame& t) { t.Get().roleCards[RoleTrader] = -1; },
     {{"Worth(price=Med,moneyNeed=Hi)", Good}, {"ShippingPrognosis", VeryGood}},
     {"TradingPrognosis"}},
    {"sugar later for a rich seat with the captain card taken",
     GoodSugar,
     [](RatingGame& t)
     {
         Rich(t);
         t.Get().round = 5;
         t.Get().roleCards[RoleCaptain] = -1;
     },
     {{"Worth(price=Med,moneyNeed=Lo)", Bad}, {"TradingPrognosis", Good}}},
    {"indigo already in the house beside a manned office",
     GoodIndigo,
     [](RatingGame& t)
     {
         // A second indigo can be sold only because of the manned Office; the tobacco case below
         // has none and falls to VeryBad.
         t.Get().tradingHouse[0] = GoodIndigo;
         t.Build(0, Office, 1);
     },
     {{"TradingPrognosis", Good}}},
    {"tobacco already in the house",
     GoodTobacco,
     [](RatingGame& t) { t.Get().tradingHouse[0] = GoodTobacco; },
     {{"TradingPrognosis", VeryBad}}},
    {"indigo with the house full",
     GoodIndigo,
     [](RatingGame& t)
     {
         for (int place = 0; place < TRADING_HOUSE_PLACES; ++place)
         {
             t.Get().tradingHouse[place] = GoodCorn;
         }
     },
     {{"TradingPrognosis", VeryBad}}},
    {"indigo with the house full beside a manned trading post",
     GoodIndigo,
     [](RatingGame& t)
     {
         for (int place = 0; place < TRADING_HOUSE_PLACES; ++place)
         {
             t.Get().tradingHouse[place] = GoodCorn;
         }
         // The house is as full as in the case above. The Trading Post sells without a place
         // there, which lifts the outlet from VeryBad to Good.
         t.Build(0, TradingPost, 1);
     },
     {{"TradingPrognosis", Good}}},
    {"corn later beside a manned wharf, every ship taken",
     GoodCorn,
     [](RatingGame& t)
     {
         Rich(t);
         t.Get().round = 5;
         // No ship takes corn here either, but the Wharf does, so shipping rates VeryGood instead
         // of VeryBad.
         t.Build(0, Wharf, 1);
         for (int s = 0; s < SHIP_COUNT; ++s)
         {
             t.Get().ships[s].good = GoodIndigo + s;
         }
     },
     {{"ShippingPrognosis", VeryGood}}},
    {"corn later, its ship full, the others taken",
     GoodCorn,
     [](RatingGame& t)
     {
         Rich(t);
         t.Get().round = 5;
         for (int s = 0; s < SHIP_COUNT; ++s)
         {
             Ship& ship = t.Get().ships[s];
             // Ship s carries the good with id s, so corn is on ship 0. Loaded to capacity it has
             // no place left, and corn may not go on a ship with another good.
             ship.good = s;
             ship.load = s == 0 ? ship.capacity : 1;
         }
     },
     {{"ShippingPrognosis", VeryBad}}},
    {"corn later, its ship with room",
     GoodCorn,
     [](RatingGame& t)
     {
         Rich(t);
         t.Get().round = 5;
         for (int s = 0; s < SHIP_COUNT; ++s)
         {
             // The same ships as in the case above except for ship 0's load: 1 barrel leaves room,
             // and that alone turns VeryBad into VeryGood.
             t.Get().ships[s].good = s;
             t.Get().ships[s].load = 1;
         }
     },
     {{"ShippingPrognosis", VeryGood}}},
};

class GoodEvaluator : public testing::TestWithParam<RatingCase>
{
};

TEST_P(GoodEvaluator, RatesWorthAndOutlet)
{
    // CaseHolds receives two ways to rate the same good: one fills a sheet with the labelled
    // grades, the other returns the plain number of RateGood.
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame& t, int good, AIRatingSheet& sheet)
        { return RateGoodOn(t.Ai(), good, sheet); },
        [](RatingGame& t, int good) { return t.Ai().RateGood(good); }));
}

// The table reaches the TEST_P through this line, so a new case needs no more than an entry in
// GoodCases.
INSTANTIATE_TEST_SUITE_P(Cases, GoodEvaluator, testing::ValuesIn(GoodCases));

// The table's cases run under the suite name Cases/GoodEvaluator, so this plain test can share the
// name GoodEvaluator. Two VeryGood grades average to 1.0 and two VeryBad ones to -1.0.
TEST(GoodEvaluator, AveragesTheTwoGrades)
{
    RatingGame t;
    EXPECT_FLOAT_EQ(t.Ai().RateGood(GoodCoffee), 1.0f);
    // From here the state turns against corn: money is no longer short, the game is past its early
    // stage and every ship has another good.
    t.Seat(0)->doubloons = 10;
    t.Get().round = 5;
    for (int s = 0; s < SHIP_COUNT; ++s)
    {
        t.Get().ships[s].good = GoodIndigo + s;
    }
    EXPECT_FLOAT_EQ(t.Ai().RateGood(GoodCorn), -1.0f);
}
} // namespace
