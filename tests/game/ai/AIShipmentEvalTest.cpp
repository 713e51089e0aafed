// The shipment evaluator. Default state here: three seats (ships of 4, 5 and 6 barrels), seat 0
// acts but seat 1 is the captain, so neither the trader's price bonus nor the captain's privilege
// counts; round 1; money need Hi. A case's option is good * 10 + target, the target as the
// shipment decision passes it: a cargo ship 0 to 2, WHARF_TARGET or SMALL_WHARF_TARGET.
#include <gtest/gtest.h>

#include "game/ai/AIShipmentEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// Packs both choices into the single int a RatingCase carries. Targets must stay within 0 to 9, or
// dividing by 10 and taking the remainder would not give them back: good 3 with target 2 becomes
// 32, then 3 and 2 again.
constexpr int ShipmentOption(int good, int target)
{
    return good * 10 + target;
}

// Writes the ship's state directly: no seat loses barrels and the capacity is not checked, so a
// row must keep the load within the ship's size.
void Load(RatingGame& t, int ship, int good, int barrels)
{
    t.Get().ships[ship].good = good;
    t.Get().ships[ship].load = barrels;
}

// Figures in a vote's name are matched along with its grade. In the first row four corn meet an
// empty ship of four, giving chips=4, own=4, space=4 and g=4/4=1.00. Here own is the seat's stock
// of the good, sum the opponents' stock, and space the room before loading.
const RatingCase ShipmentCases[] = {
    {"corn while money is wanted",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 4; },
     {{"NoHVG(price=0,mn=Hi)", Good},
      {"VPChips(chips=4)", Good},
      {"OwnShipment(own=4,space=4)", VeryGood},
      {"OpponentShipment(own=4,sum=0,space=4)", VeryGood},
      {"BigLoad(g=1.00)", VeryGood},
      {"SizeDoesMatter", Good}},
     {"OnlyEmpty", "SizeDoesMatterVG", "PreventMassive"}},
    {"coffee while money is wanted",
     ShipmentOption(GoodCoffee, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCoffee] = 1; },
     {{"NoHVG(price=4,mn=Hi)", VeryBad}}},
    {"coffee with some need of money",
     ShipmentOption(GoodCoffee, 0),
     [](RatingGame& t)
     {
         // Lowers the need from Hi to Med, which softens the objection to shipping coffee from
         // VeryBad to Bad; sugar and indigo below also move up one grade.
         MiddleNeed(t);
         t.Seat(0)->goods[GoodCoffee] = 1;
     },
     {{"NoHVG(price=4,mn=Med)", Bad}}},
    {"sugar while money is wanted",
     ShipmentOption(GoodSugar, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodSugar] = 1; },
     {{"NoHVG(price=2,mn=Hi)", Bad}}},
    {"sugar with some need of money",
     ShipmentOption(GoodSugar, 0),
     [](RatingGame& t)
     {
         MiddleNeed(t);
         t.Seat(0)->goods[GoodSugar] = 1;
     },
     {{"NoHVG(price=2,mn=Med)", Indifferent}}},
    {"indigo while money is wanted",
     ShipmentOption(GoodIndigo, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodIndigo] = 1; },
     {{"NoHVG(price=1,mn=Hi)", Indifferent}}},
    {"indigo with some need of money",
     ShipmentOption(GoodIndigo, 0),
     [](RatingGame& t)
     {
         MiddleNeed(t);
         t.Seat(0)->goods[GoodIndigo] = 1;
     },
     {{"NoHVG(price=1,mn=Med)", Good}}},
    {"corn for a rich seat",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // With no need for money the loss of a sale no longer matters, so NoHVG is not cast and
         // the single chip is still judged.
         Rich(t);
         t.Seat(0)->goods[GoodCorn] = 1;
     },
     {{"VPChips(chips=1)", Bad}},
     {"NoHVG"}},
    {"corn while another ship carries corn",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // A good may travel on one cargo ship at a time, so corn on ship 1 closes ship 0 to it
         // and two barrels earn no chips.
         Load(t, 1, GoodCorn, 1);
         t.Seat(0)->goods[GoodCorn] = 2;
     },
     {{"VPChips(chips=0)", VeryBad}}},
    {"six barrels of corn for the large ship",
     ShipmentOption(GoodCorn, 2),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 6; },
     {{"VPChips(chips=6)", VeryGood}, {"SizeDoesMatter", VeryGood}},
     {"SizeDoesMatterVG"}},
    {"two barrels for the middle ship",
     ShipmentOption(GoodCorn, 1),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 2; },
     {{"VPChips(chips=2)", Indifferent}, {"SizeDoesMatter", Good}, {"SizeDoesMatterVG", VeryGood}},
     {"BigLoad"}},

    {"five barrels for a ship of four",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 5; },
     {{"OwnShipment(own=5,space=4)", Good}, {"OpponentShipment(own=5,sum=0,space=4)", VeryGood}}},
    {"six barrels for a ship of four",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 6; },
     {{"OwnShipment(own=6,space=4)", Indifferent}}},
    {"ten barrels for a ship of four",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 10; },
     {{"OwnShipment(own=10,space=4)", Bad}}},
    {"twenty barrels for a ship of four",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 20; },
     {{"OwnShipment(own=20,space=4)", VeryBad}}},
    {"a barrel leaving room the opponents nearly fill",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // One barrel leaves 3 places for 10 opposing barrels, a share of 0.3, which rates Good.
         // The following rows keep the 3 places and shrink the opponents' stock, so the share
         // grows and the grade drops.
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(1)->goods[GoodCorn] = 10;
     },
     {{"OpponentShipment(own=1,sum=10,space=4)", Good}}},
    {"a barrel leaving room for half the opponents' corn",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // 3 places for 6 barrels is a share of 0.5, hence Indifferent.
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(1)->goods[GoodCorn] = 6;
     },
     {{"OpponentShipment(own=1,sum=6,space=4)", Indifferent}}},
    {"a barrel leaving room for most of the opponents' corn",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // 3 places for 4 barrels is 0.75, hence Bad.
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(2)->goods[GoodCorn] = 4;
     },
     {{"OpponentShipment(own=1,sum=4,space=4)", Bad}}},
    {"a barrel leaving room for all the opponents' corn",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // 3 places for 3 barrels lets the opponents ship everything, hence VeryBad.
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(2)->goods[GoodCorn] = 3;
     },
     {{"OpponentShipment(own=1,sum=3,space=4)", VeryBad}}},
    {"more barrels than room while opponents hold some",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // Five barrels use up all 4 places and leave the opponents none, yet this rates Good,
         // where the same load with sum=0 rates VeryGood.
         t.Seat(0)->goods[GoodCorn] = 5;
         t.Seat(1)->goods[GoodCorn] = 2;
     },
     {{"OpponentShipment(own=5,sum=2,space=4)", Good}}},
    {"a ship an opponent would fill with indigo",
     ShipmentOption(GoodCorn, 1),
     [](RatingGame& t)
     {
         // Ship 1 holds five, so seat 1's four indigo would fill 4/5 = 0.80 of it. Taking the ship
         // with corn prevents that.
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(1)->goods[GoodIndigo] = 4;
     },
     {{"PreventMassive(Indigo,f=0.80)", VeryGood}}},
    {"a ship opponents would three-quarters fill with sugar",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 1;
         // The opponents' stocks are added up: 2 + 1 sugar on a ship of four gives 0.75. Seat 2's
         // three coffee reach the same share, but the vote expected names sugar.
         t.Seat(1)->goods[GoodSugar] = 2;
         t.Seat(2)->goods[GoodSugar] = 1;
         t.Seat(2)->goods[GoodCoffee] = 3;
     },
     {{"PreventMassive(Sugar,f=0.75)", Good}}},
    {"half a ship of opponents' sugar",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 1;
         // Two of four places is 0.50, too small a share for the vote.
         t.Seat(1)->goods[GoodSugar] = 2;
     },
     {},
     {"PreventMassive"}},
    {"an opponent with a wharf does not count",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(1)->goods[GoodSugar] = 4;
         // Seat 1's four sugar would fill the ship, but a manned wharf gives it another way to
         // ship them, so its stock is left out.
         t.Build(1, Wharf, 1);
     },
     {},
     {"PreventMassive"}},
    {"a good the seat itself holds much of does not count",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 1;
         // The opponents' sugar would fill the ship here too; the seat's own two barrels are what
         // remove the vote.
         t.Seat(0)->goods[GoodSugar] = 2;
         t.Seat(1)->goods[GoodSugar] = 4;
     },
     {},
     {"PreventMassive"}},
    {"a good another ship carries does not count",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(1)->goods[GoodSugar] = 4;
         // Sugar is bound to ship 2 and can no longer go onto ship 0, so there is no sugar load to
         // prevent.
         Load(t, 2, GoodSugar, 1);
     },
     {},
     {"PreventMassive"}},
    {"four barrels for a ship of five",
     ShipmentOption(GoodCorn, 1),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 4; },
     {{"BigLoad(g=0.80)", Good}}},
    {"five barrels for a ship of six",
     ShipmentOption(GoodCorn, 2),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 5; },
     {{"BigLoad(g=0.83)", VeryGood}}},
    {"four barrels for a ship of six",
     ShipmentOption(GoodCorn, 2),
     [](RatingGame& t) { t.Seat(0)->goods[GoodCorn] = 4; },
     {},
     {"BigLoad"}},
    {"the only empty ship",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 1;
         // The other ships carry goods other than corn on purpose: corn on either would close ship
         // 0 to the seat's barrel.
         Load(t, 1, GoodIndigo, 1);
         Load(t, 2, GoodSugar, 1);
     },
     {{"OnlyEmpty", VeryGood}}},

    {"corn onto a ship with room for all, holding tobacco",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // One corn on a ship of four leaves space=3. The stocks 1 + 1 fit into it, so the rating
         // takes the ShipSpaceForAll path instead of OwnShipment or ShipGlut.
         Load(t, 0, GoodCorn, 1);
         t.Seat(0)->goods[GoodCorn] = 1;
         // The tobacco makes this vote Good; with indigo in its place, as in the next row, it is
         // Bad.
         t.Seat(0)->goods[GoodTobacco] = 1;
         t.Seat(1)->goods[GoodCorn] = 1;
     },
     {{"ShipSpaceForAll(own=1,sum=1,space=3)", Good}, {"ShippingGuarantee", VeryBad}},
     {"OwnShipment", "ShipGlut"}},
    {"corn onto a ship with room for all",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         Load(t, 0, GoodCorn, 1);
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(0)->goods[GoodIndigo] = 1;
     },
     {{"ShipSpaceForAll(own=1,sum=0,space=3)", Bad}}},
    {"sugar onto a ship with room for all, holding coffee",
     ShipmentOption(GoodSugar, 0),
     [](RatingGame& t)
     {
         Load(t, 0, GoodSugar, 1);
         t.Seat(0)->goods[GoodSugar] = 1;
         // Sugar with coffee in stock rates Good, while the next row's tobacco with the same
         // coffee rates Bad, so the good being shipped counts as well as the one kept.
         t.Seat(0)->goods[GoodCoffee] = 1;
     },
     {{"ShipSpaceForAll(own=1,sum=0,space=3)", Good}}},
    {"tobacco onto a ship with room for all",
     ShipmentOption(GoodTobacco, 0),
     [](RatingGame& t)
     {
         Load(t, 0, GoodTobacco, 1);
         t.Seat(0)->goods[GoodTobacco] = 1;
         t.Seat(0)->goods[GoodCoffee] = 1;
     },
     {{"ShipSpaceForAll(own=1,sum=0,space=3)", Bad}}},
    {"room for all for a rich seat",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // Everything fits, as in the rows above, but a rich seat gets neither ShipSpaceForAll nor
         // ShippingGuarantee.
         Rich(t);
         Load(t, 0, GoodCorn, 1);
         t.Seat(0)->goods[GoodCorn] = 1;
     },
     {{"VPChips(chips=1)", Bad}},
     {"ShipSpaceForAll", "ShippingGuarantee"}},
    {"more corn than room",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         Load(t, 0, GoodCorn, 1);
         // Five barrels against 3 places leave two behind, which moves the rating from
         // ShipSpaceForAll to ShipGlut.
         t.Seat(0)->goods[GoodCorn] = 5;
     },
     {{"ShipGlut(own=5,space=3,WH-)", Indifferent}}},
    {"more corn than room beside a manned warehouse",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         Load(t, 0, GoodCorn, 1);
         t.Seat(0)->goods[GoodCorn] = 5;
         // The stock and space are those of the row above; the manned warehouse alone turns WH-
         // into WH+ and raises the grade from Indifferent to Good.
         t.Build(0, SmallWarehouse, 1);
     },
     {{"ShipGlut(own=5,space=3,WH+)", Good}}},
    {"room for the seat's corn but not the opponents'",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         Load(t, 0, GoodCorn, 1);
         t.Seat(0)->goods[GoodCorn] = 3;
         // The seat's three barrels fit exactly, but 3 + 2 exceeds the space of 3. It is the total
         // of all stocks that decides between ShipGlut and ShipSpaceForAll.
         t.Seat(1)->goods[GoodCorn] = 2;
     },
     {{"ShipGlut(own=3,space=3,WH-)", VeryGood}}},
    {"far more corn than room",
     ShipmentOption(GoodCorn, 0),
     [](RatingGame& t)
     {
         // Three of four places are taken, so one of the nine barrels can go, the worst ratio in
         // these rows.
         Load(t, 0, GoodCorn, 3);
         t.Seat(0)->goods[GoodCorn] = 9;
     },
     {{"ShipGlut(own=9,space=1,WH-)", VeryBad}}},

    {"the largest stock onto the wharf",
     ShipmentOption(GoodCorn, WHARF_TARGET),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 3;
         // Corn and indigo are tied at three, and corn is the one that counts as Largest. The
         // wharf sets no ship limit, so all three barrels earn chips.
         t.Seat(0)->goods[GoodIndigo] = 3;
     },
     {{"VPChips(chips=3)", Indifferent}, {"Largest", VeryGood}},
     {"SmallMeansWorse", "NotLargest"}},
    {"a smaller stock onto the small wharf",
     ShipmentOption(GoodIndigo, SMALL_WHARF_TARGET),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 3;
         // With the same tie, indigo is NotLargest. SmallMeansWorse comes from the small wharf and
         // must not appear for the large one.
         t.Seat(0)->goods[GoodIndigo] = 3;
     },
     {{"NotLargest", Good}, {"SmallMeansWorse", Indifferent}}},
    {"a used wharf",
     ShipmentOption(GoodCorn, WHARF_TARGET),
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCorn] = 3;
         // Barrels already on the wharf mark it as used, so the three corn in stock can earn
         // nothing there.
         t.Seat(0)->wharfBarrels = 2;
     },
     {{"VPChips(chips=0)", VeryBad}}},
};

class ShipmentEvaluator : public testing::TestWithParam<RatingCase>
{
};

TEST_P(ShipmentEvaluator, RatesTheLoad)
{
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame& t, int option, AIRatingSheet& sheet)
        {
            // Makes seat 1 the captain, since the default has seat 0 choosing the role. The second
            // callback does not call Act, so this one has to run before it on the same game for
            // both to rate the same turn.
            t.Act(0, 1);
            // Splits the option again, the reverse of ShipmentOption.
            return RateShipmentOn(t.Ai(), t.Seat(0), option / 10, option % 10, sheet);
        },
        [](RatingGame& t, int option)
        { return t.Ai().RateShipment(t.Seat(0), option / 10, option % 10); }));
}

// Tests are numbered by their row's position, so a row inserted in the middle shifts the test
// names after it.
INSTANTIATE_TEST_SUITE_P(Cases, ShipmentEvaluator, testing::ValuesIn(ShipmentCases));
} // namespace
