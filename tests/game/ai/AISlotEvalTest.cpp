// The colonist placement evaluators. Default state: three seats, seat 0 acts, round 1 (stage Lo),
// nobody owns anything; money need Hi. A case's option is type or building id * 10 + position.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ai/AISlotEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// Checks the ratings a computer seat gives to placing a colonist on a plantation or in a building
// seat. Each table row sets up a RatingGame and names the votes expected on the rating sheet; its
// last list holds vote names the sheet should lack. The two TEST_P bodies pass each row to
// CaseHolds with a rater that fills a sheet and the AI's own rating call. This helper packs both
// coordinates into the row's single option, which those bodies unpack with / 10 and % 10, so a
// position must stay within 0 to 9. Plain tests after each table check whole ratings as numbers.
constexpr int SlotOption(int what, int position)
{
    return what * 10 + position;
}

// Sets the flag without touching the round, so the stage stays Lo: the residence case below uses
// this and still expects Stage(Lo).
void LastRound(RatingGame& t)
{
    t.Get().lastRound = 1;
}

// The position in each option is zero-based and independent of the setup: the second corn is rated
// at position 1 although its setup plants no corn. What the seat owns comes from the setup alone.
const RatingCase PlantationSlotCases[] = {
    {"the first corn beside a factory and an indigo pair",
     SlotOption(PlantationCorn, 0),
     [](RatingGame& t)
     {
         t.Build(0, Factory);
         t.Plant(0, PlantationIndigo);
         t.Build(0, SmallIndigoPlant);
     },
     {{"AtLeastOneWithFactory", VeryGood}, {"PositionFirst", VeryGood}, {"Stage(Lo)", Indifferent}},
     {"Wharves", "Warehouses"}},
    {"a second corn beside the wharves and a warehouse, middle stage",
     SlotOption(PlantationCorn, 1),
     [](RatingGame& t)
     {
         t.Build(0, SmallWharf);
         t.Build(0, LargeWarehouse);
         // Round 5 moves the game out of stage Lo into the middle stage. The next case stays in
         // round 1 and expects no Warehouses vote although the seat owns a warehouse.
         t.Get().round = 5;
     },
     {{"Wharves(SWf+,Wf-)", VeryGood},
      {"Warehouses(SW-,LW+)", VeryGood},
      {"PositionVG", VeryGood},
      {"PositionG", Good},
      {"OnlyType", VeryGood}},
     {"AtLeastOneWithFactory"}},
    {"corn beside a warehouse early",
     SlotOption(PlantationCorn, 0),
     [](RatingGame& t) { t.Build(0, SmallWarehouse); },
     {{"PositionFirst", VeryGood}},
     {"Warehouses"}},
    {"corn with a pair in the middle stage",
     SlotOption(PlantationCorn, 0),
     [](RatingGame& t)
     {
         t.Get().round = 5;
         t.Plant(0, PlantationSugar);
         t.Build(0, LargeSugarMill);
     },
     {{"Stage(Med)", VeryGood}}},
    {"the fourth indigo of a seat with both plants",
     SlotOption(PlantationIndigo, 3),
     [](RatingGame& t)
     {
         t.Build(0, SmallIndigoPlant);
         t.Build(0, LargeIndigoPlant);
         // With both plants standing, position 3 still finds a building seat to feed, so the trace
         // names the large plant. The test of mirrored seats below pins it to that plant's seat 2.
         t.Plant(0, PlantationIndigo, 4);
     },
     {{"EqualToLBldg", Good, false}},
     {"Position"}},
    {"the first indigo beside a small plant and a factory",
     SlotOption(PlantationIndigo, 0),
     [](RatingGame& t)
     {
         // The small plant has room for this first indigo, so the place borrows its seat's rating.
         // The factory vote is expected on the sheet as well, yet the EqualTo entry decides how
         // the result is compared.
         t.Build(0, SmallIndigoPlant);
         t.Build(0, Factory);
         t.Plant(0, PlantationIndigo);
     },
     {{"AtLeastOneWithFactory", VeryGood}, {"EqualToSBldg", VeryGood, false}}},
    {"a second indigo beside a small plant only",
     SlotOption(PlantationIndigo, 1),
     [](RatingGame& t)
     {
         t.Build(0, SmallIndigoPlant);
         // Two indigo compete for the small plant. Position 0 feeds it, as in the case above,
         // while position 1 finds no seat left and gets NoBuilding.
         t.Plant(0, PlantationIndigo, 2);
     },
     {{"NoBuilding", VeryBad}}},
    {"the first indigo beside a factory but no plant",
     SlotOption(PlantationIndigo, 0),
     [](RatingGame& t) { t.Build(0, Factory); },
     {{"NoBuilding", VeryBad}},
     {"AtLeastOneWithFactory"}},
    {"a second coffee beside a roaster",
     SlotOption(PlantationCoffee, 1),
     [](RatingGame& t)
     {
         t.Build(0, CoffeeRoaster);
         t.Plant(0, PlantationCoffee, 2);
     },
     {{"EqualToBldg", VeryGood, false}}},
    {"a third coffee beside a roaster",
     SlotOption(PlantationCoffee, 2),
     [](RatingGame& t)
     {
         t.Build(0, CoffeeRoaster);
         // A roaster serves positions 0 and 1, so a third coffee is rated as if there were no
         // building, whereas the second one above still mirrors a roaster seat.
         t.Plant(0, PlantationCoffee, 3);
     },
     {{"NoBuilding", VeryBad}}},
    {"the first quarry beside a large market",
     SlotOption(PlantationQuarry, 0),
     [](RatingGame& t)
     {
         t.Build(0, LargeMarket);
         // The factory is present to show that it adds no vote to a quarry. The quarry cases also
         // step down evenly: positions 0, 1 and 2 give VeryGood, Good and Indifferent in stage Lo,
         // and one grade less each in stage Hi. The market balance votes are expected for the
         // first quarry but not for the third.
         t.Build(0, Factory);
     },
     {{"StagePos(stage=Lo,pos=0)", VeryGood},
      {"LMBalanceVG1", VeryGood},
      {"LMBalanceVG2", VeryGood},
      {"LMBalanceG", Good}},
     {"AtLeastOneWithFactory"}},
    {"the first quarry late",
     SlotOption(PlantationQuarry, 0),
     [](RatingGame& t) { t.Get().round = 9; },
     {{"StagePos(stage=Hi,pos=0)", Good}},
     {"LMBalance"}},
    {"the second quarry",
     SlotOption(PlantationQuarry, 1),
     Nothing,
     {{"StagePos(stage=Lo,pos=1)", Good}}},
    {"the second quarry late",
     SlotOption(PlantationQuarry, 1),
     [](RatingGame& t) { t.Get().round = 9; },
     {{"StagePos(stage=Hi,pos=1)", Indifferent}}},
    {"the third quarry beside a large market",
     SlotOption(PlantationQuarry, 2),
     [](RatingGame& t) { t.Build(0, LargeMarket); },
     {{"StagePos(stage=Lo,pos=2)", Indifferent}},
     {"LMBalance"}},
    {"the third quarry late",
     SlotOption(PlantationQuarry, 2),
     [](RatingGame& t) { t.Get().round = 9; },
     {{"StagePos(stage=Hi,pos=2)", Bad}}},
};

// Empty on purpose: it gives TEST_P a fixture that carries a RatingCase. The parameterised tests
// register under the prefix Cases/, so the plain TESTs using the same name form a separate suite
// and do not run on this fixture.
class PlantationSlotEvaluator : public testing::TestWithParam<RatingCase>
{
};

TEST_P(PlantationSlotEvaluator, RatesThePlace)
{
    // A crop's place that feeds a production building takes that building seat's rating (its
    // sheet traces "EqualTo..."); every other place is rated by the mean of its votes.
    const RatingCase& c = GetParam();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // One such vote is enough: the indigo case with a factory lists an ordinary vote too and still
    // counts as taking a building seat's rating, because its result is not the mean.
    const bool feedsBuilding =
        std::any_of(c.votes.begin(), c.votes.end(),
                    [](const AIVote& vote) { return vote.text.rfind("EqualTo", 0) == 0; });
    EXPECT_TRUE(CaseHolds(
        c,
        [](RatingGame& t, int option, AIRatingSheet& sheet)
        { return RatePlantationSlotOn(t.Ai(), option / 10, option % 10, sheet); },
        [](RatingGame& t, int option)
        { return t.Ai().RatePlantationSlot(option / 10, option % 10); },
        3, feedsBuilding ? RatedBy::OtherRating : RatedBy::MeanOfVotes));
}

// gtest numbers the cases by their place in the array, so inserting or reordering rows changes the
// test names that a filter may refer to.
INSTANTIATE_TEST_SUITE_P(Cases, PlantationSlotEvaluator, testing::ValuesIn(PlantationSlotCases));

// Compares the two public rating calls directly, so the expected values need no numbers here and
// follow any change in how building seats are rated.
TEST(PlantationSlotEvaluator, MirrorsTheBuildingSeatItFeeds)
{
    RatingGame t;
    t.Build(0, SmallIndigoPlant);
    t.Build(0, LargeIndigoPlant);
    t.Build(0, Factory);
    // Four indigo are needed for position 3 to exist. With both plants owned, position 3 maps to
    // seat 2 of the large plant and position 0 to its seat 0, not to the small plant. The factory
    // owned here does not shift either result away from the building seat's rating.
    t.Plant(0, PlantationIndigo, 4);
    t.Build(0, TobaccoStorage);
    t.Plant(0, PlantationTobacco, 2);
    CAIPlayer& ai = t.Ai();
    EXPECT_FLOAT_EQ(ai.RatePlantationSlot(PlantationIndigo, 3),
                    ai.RateBuildingSlot(LargeIndigoPlant, 2));
    EXPECT_FLOAT_EQ(ai.RatePlantationSlot(PlantationIndigo, 0),
                    ai.RateBuildingSlot(LargeIndigoPlant, 0));
    EXPECT_FLOAT_EQ(ai.RatePlantationSlot(PlantationTobacco, 1),
                    ai.RateBuildingSlot(TobaccoStorage, 1));
    // A forest feeds no building and collects no rating of its own, so its place comes out
    // neutral.
    EXPECT_FLOAT_EQ(ai.RatePlantationSlot(PlantationForest, 0), 0.0f);
}

TEST(PlantationSlotEvaluator, RatesTheCornAndQuarryExamples)
{
    RatingGame t;
    t.Build(0, Factory);
    t.Plant(0, PlantationIndigo);
    t.Build(0, SmallIndigoPlant);
    // The votes are those of the first corn case: VeryGood, VeryGood and Indifferent count 1, 1
    // and 0, and their mean is 2/3. That has no exact float, hence the tolerance.
    EXPECT_NEAR(t.Ai().RatePlantationSlot(PlantationCorn, 0), 2.0f / 3.0f, 1e-6f);
    // Built after the corn has been rated, so that the corn result rests on the earlier state. The
    // quarry then gets three VeryGood votes and one Good: (1 + 1 + 1 + 0.5) / 4 = 0.875.
    t.Build(0, LargeMarket);
    EXPECT_FLOAT_EQ(t.Ai().RatePlantationSlot(PlantationQuarry, 0), 0.875f);
}

// In the traced votes pos is the zero-based seat and pq the number of matching plantations, so
// pos=2 with pq=2 has no plantation left to work with and is VeryBad, while pq=3 covers it. The
// building being rated is not built in these setups; the evaluator takes its type from the option.
const RatingCase BuildingSlotCases[] = {
    {"the third seat of a large plant with two indigo",
     SlotOption(LargeIndigoPlant, 2),
     [](RatingGame& t) { t.Plant(0, PlantationIndigo, 2); },
     {{"Position(pos=2,pq=2)", VeryBad}},
     {"Sugar/IndigoDiff"}},
    {"the first seat of a sugar mill, opponents equal",
     SlotOption(SmallSugarMill, 0),
     [](RatingGame& t) { t.Plant(0, PlantationSugar); },
     {{"Position(pos=0,pq=1)", VeryGood},
      {"Sugar/IndigoDiff(iq=0,sq=0)", VeryGood},
      {"FirstPair", VeryGood}},
     {"IsNonHVG"}},
    {"the second seat of an indigo plant, opponents equal",
     SlotOption(LargeIndigoPlant, 1),
     [](RatingGame& t) { t.Plant(0, PlantationIndigo, 3); },
     {{"Position(pos=1,pq=3)", VeryGood}, {"Sugar/IndigoDiff(iq=0,sq=0)", Good}},
     {"FirstPair"}},
    {"the third seat of an indigo plant while opponents make sugar",
     SlotOption(LargeIndigoPlant, 2),
     [](RatingGame& t)
     {
         t.Plant(0, PlantationIndigo, 3);
         // One sugar barrel of seat 1 shows up as sq=1 and lifts the indigo seat to VeryGood,
         // where equal opponents gave Good. The storage built next is what brings in IsNonHVG, a
         // vote the sugar mill case above expects to be missing.
         t.Produce(1, GoodSugar, 1);
         t.Build(0, TobaccoStorage);
     },
     {{"Position(pos=2,pq=3)", Good},
      {"Sugar/IndigoDiff(iq=0,sq=1)", VeryGood},
      {"IsNonHVG", Good}}},
    {"a sugar mill while opponents make sugar",
     SlotOption(LargeSugarMill, 0),
     [](RatingGame& t)
     {
         t.Plant(0, PlantationSugar);
         // The same opponent's barrel works the other way for sugar: the mill drops from VeryGood,
         // its vote against equal opponents, to Good.
         t.Produce(1, GoodSugar, 1);
     },
     {{"Sugar/IndigoDiff(iq=0,sq=1)", Good}}},
    {"the second seat of a tobacco storage",
     SlotOption(TobaccoStorage, 1),
     [](RatingGame& t) { t.Plant(0, PlantationTobacco, 2); },
     {{"Position(pos=1,pq=2)", VeryGood},
      {"Coffee/TobaccoDiff(tq=0,cq=0)", Good},
      {"Money", VeryGood},
      {"IsHVG", VeryGood}}},
    {"a roaster's second seat for a rich seat",
     SlotOption(CoffeeRoaster, 1),
     [](RatingGame& t)
     {
         Rich(t);
         t.Plant(0, PlantationCoffee, 2);
     },
     {{"Coffee/TobaccoDiff(tq=0,cq=0)", VeryGood}, {"Money", Good}}},
    {"a storage's third seat for a rich seat",
     SlotOption(TobaccoStorage, 2),
     [](RatingGame& t)
     {
         // Rich lowers the money need to Lo. The Money vote then falls with the seat: VeryGood for
         // the first, Good for the second (the roaster above) and Indifferent for the third. While
         // money is wanted the third seat still gets VeryGood, as the next case shows.
         Rich(t);
         t.Plant(0, PlantationTobacco, 3);
     },
     {{"Money", Indifferent}}},
    {"a storage's third seat while money is wanted",
     SlotOption(TobaccoStorage, 2),
     [](RatingGame& t) { t.Plant(0, PlantationTobacco, 3); },
     {{"Money", VeryGood}}},
    {"a storage's first seat while opponents make coffee",
     SlotOption(TobaccoStorage, 0),
     [](RatingGame& t)
     {
         Rich(t);
         t.Plant(0, PlantationTobacco);
         t.Produce(2, GoodCoffee, 1);
     },
     {{"Coffee/TobaccoDiff(tq=0,cq=1)", VeryGood}, {"Money", VeryGood}}},

    {"a market without production and two colonists",
     SlotOption(SmallMarket, 0),
     [](RatingGame& t) { t.Seat(0)->townColonists = 2; },
     {{"NoProduction", VeryBad}},
     {"Size"}},
    {"a market with a corn plantation and two colonists",
     SlotOption(SmallMarket, 0),
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCorn);
         // One colonist can work the corn and the other the market, so the idle plantation counts
         // as a produced type.
         t.Seat(0)->townColonists = 2;
     },
     {{"Produced types(types=1)", VeryGood}, {"Size", Good}},
     {"LoMoneyNeed"}},
    {"a market with an idle indigo pair and three colonists",
     SlotOption(SmallMarket, 0),
     [](RatingGame& t)
     {
         t.Plant(0, PlantationIndigo);
         t.Build(0, SmallIndigoPlant);
         // Indigo needs a colonist on the plantation and one in the plant, so three are just
         // enough to run the pair and the market together. The case after this has a single
         // colonist, already making the corn, and expects NoProduction.
         t.Seat(0)->townColonists = 3;
     },
     {{"Produced types(types=1)", VeryGood}}},
    {"a market with one corn barrel and its one colonist",
     SlotOption(SmallMarket, 0),
     [](RatingGame& t) { t.Produce(0, GoodCorn, 1); },
     {{"NoProduction", VeryBad}}},
    {"a large market for a rich seat with three kinds",
     SlotOption(LargeMarket, 0),
     [](RatingGame& t)
     {
         Rich(t);
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodIndigo, 1);
         t.Produce(0, GoodSugar, 1);
     },
     {{"LoMoneyNeed", Bad}, {"Produced types(types=3)", Good}, {"Size", VeryGood}}},

    {"an office while money is wanted, no corn",
     SlotOption(Office, 0),
     Nothing,
     {{"MoneyNeed/ProductionPotential(mn=Hi,pp=Lo)", Indifferent}}},
    {"an office for a rich seat with three corn",
     SlotOption(Office, 0),
     [](RatingGame& t)
     {
         // The two office cases are opposite extremes, high need with low potential and low need
         // with high potential, and both end at Indifferent.
         Rich(t);
         t.Produce(0, GoodCorn, 3);
     },
     {{"MoneyNeed/ProductionPotential(mn=Lo,pp=Hi)", Indifferent}}},

    {"a hacienda with six plantations",
     SlotOption(Hacienda, 0),
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 6); },
     {{"Plantations(q=6)", VeryGood}}},
    {"a hacienda with eight plantations",
     SlotOption(Hacienda, 0),
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 8); },
     {{"Plantations(q=8)", Good}}},
    {"a hacienda with nine plantations",
     SlotOption(Hacienda, 0),
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 9); },
     {{"Plantations(q=9)", Bad}}},
    {"a construction hut without quarries",
     SlotOption(ConstructionHut, 0),
     Nothing,
     {{"Quarries(q=0)", VeryGood}}},
    {"a construction hut with one quarry",
     SlotOption(ConstructionHut, 0),
     [](RatingGame& t) { t.Plant(0, PlantationQuarry); },
     {{"Quarries(q=1)", Good}}},
    {"a construction hut with two quarries",
     SlotOption(ConstructionHut, 0),
     [](RatingGame& t) { t.Plant(0, PlantationQuarry, 2); },
     {{"Quarries(q=2)", Indifferent}}},
    {"a construction hut with three quarries",
     SlotOption(ConstructionHut, 0),
     [](RatingGame& t) { t.Plant(0, PlantationQuarry, 3); },
     {{"Quarries(q=3)", VeryBad}}},
    {"a hospice with two quarries among eight plantations",
     SlotOption(Hospice, 0),
     [](RatingGame& t)
     {
         // Quarries count towards pq: 2 + 6 = 8 gives Bad, while the 2 + 5 = 7 of the next case
         // still gives Good.
         t.Plant(0, PlantationQuarry, 2);
         t.Plant(0, PlantationCorn, 6);
     },
     {{"Plantations(pq=8,qq=2)", Bad}}},
    {"a hospice with seven plantations",
     SlotOption(Hospice, 0),
     [](RatingGame& t)
     {
         t.Plant(0, PlantationQuarry, 2);
         t.Plant(0, PlantationCorn, 5);
     },
     {{"Plantations(pq=7,qq=2)", Good}}},
    {"a university early", SlotOption(University, 0), Nothing, {{"Stage(Lo)", Good}}},
    {"a university late",
     SlotOption(University, 0),
     [](RatingGame& t) { t.Get().round = 9; },
     {{"Stage(Hi)", Bad}}},
    {"a factory with one kind",
     SlotOption(Factory, 0),
     [](RatingGame& t) { t.Produce(0, GoodCorn, 1); },
     {{"ProdTypes(types=1)", Good}, {"AlwaysGood", Good}}},
    {"a factory in the last round",
     SlotOption(Factory, 0),
     LastRound,
     {{"LastRound", Indifferent}},
     {"ProdTypes"}},
    {"a warehouse without production",
     SlotOption(SmallWarehouse, 0),
     Nothing,
     {{"ProducedTypes(types=0)", Indifferent},
      {"MaxProduction(max=0)", Indifferent},
      {"Wharf(Wf-,SWf-)", Good}}},
    {"a large warehouse beside a wharf with three corn",
     SlotOption(LargeWarehouse, 0),
     [](RatingGame& t)
     {
         t.Build(0, Wharf);
         t.Produce(0, GoodCorn, 3);
     },
     {{"ProducedTypes(types=1)", Good},
      {"MaxProduction(max=3)", VeryGood},
      {"Wharf(Wf+,SWf-)", VeryGood}}},
    {"a warehouse in the last round",
     SlotOption(LargeWarehouse, 0),
     LastRound,
     {{"LastRound", Indifferent}},
     {"ProducedTypes"}},
    {"a harbour", SlotOption(Harbour, 0), LastRound, {{"AlwaysVeryGood", VeryGood}}},
    {"a union hall", SlotOption(UnionHall, 0), Nothing, {{"AlwaysVeryGood", VeryGood}}},
    {"an aqueduct", SlotOption(Aqueduct, 0), Nothing, {{"AlwaysVeryGood", VeryGood}}},
    {"a trading post in the last round",
     SlotOption(TradingPost, 0),
     LastRound,
     {{"LastRound", Indifferent}}},
    {"a church", SlotOption(Church, 0), Nothing, {{"AlwaysVeryGood", VeryGood}}},
    {"a church in the last round", SlotOption(Church, 0), LastRound, {{"LastRound", Good}}},
    {"a guesthouse's first seat",
     SlotOption(Guesthouse, 0),
     Nothing,
     {{"Position(pos=0)", Indifferent}}},
    {"a guesthouse's second seat", SlotOption(Guesthouse, 1), Nothing, {{"Position(pos=1)", Bad}}},
    {"a guesthouse in the last round",
     SlotOption(Guesthouse, 0),
     LastRound,
     {{"LastRound", VeryBad}}},
    {"a guild hall early", SlotOption(GuildHall, 0), Nothing, {{"Stage(Lo)", VeryBad}}},
    {"a cloister late",
     SlotOption(Cloister, 0),
     [](RatingGame& t) { t.Get().round = 9; },
     {{"Stage(Hi)", Good}}},
    {"a residence in the last round",
     SlotOption(Residence, 0),
     LastRound,
     {{"Stage(Lo)", VeryGood}}},
    {"a specialty factory with five corn and two sugar",
     SlotOption(SpecialtyFactory, 0),
     [](RatingGame& t)
     {
         // Corn is the larger harvest but is left out of the maximum, so the trace shows the two
         // sugar and not the five corn.
         t.Produce(0, GoodCorn, 5);
         t.Produce(0, GoodSugar, 2);
     },
     {{"MaxProductionExceptCorn(max=2)", VeryGood}}},
    {"a specialty factory in the last round",
     SlotOption(SpecialtyFactory, 0),
     LastRound,
     {{"LastRound", Indifferent}}},
    {"the statue", SlotOption(Statue, 0), Nothing, {}, {""}},
};

class BuildingSlotEvaluator : public testing::TestWithParam<RatingCase>
{
};

// No row here expects an EqualTo vote, so unlike the plantation suite this one makes no choice of
// RatedBy.
TEST_P(BuildingSlotEvaluator, RatesTheSeat)
{
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame& t, int option, AIRatingSheet& sheet)
        { return RateBuildingSlotOn(t.Ai(), option / 10, option % 10, sheet); },
        [](RatingGame& t, int option)
        { return t.Ai().RateBuildingSlot(option / 10, option % 10); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildingSlotEvaluator, testing::ValuesIn(BuildingSlotCases));

TEST(BuildingSlotEvaluator, WholeRatings)
{
    RatingGame t;
    t.Plant(0, PlantationIndigo, 2);
    // This seat has the single vote Position at VeryBad, which makes the whole rating -1. The
    // Church's one VeryGood gives 1, and the Statue, which collects no votes, gives 0.
    EXPECT_FLOAT_EQ(t.Ai().RateBuildingSlot(LargeIndigoPlant, 2), -1.0f);
    EXPECT_FLOAT_EQ(t.Ai().RateBuildingSlot(Church, 0), 1.0f);
    EXPECT_FLOAT_EQ(t.Ai().RateBuildingSlot(Statue, 0), 0.0f);
    // The one building seat here that borrows a rating: it equals the rating of taking a forest.
    EXPECT_FLOAT_EQ(t.Ai().RateBuildingSlot(ForestHouse, 0),
                    t.Ai().RatePlantation(PlantationForest));
    // Must come after the first Church check: from here on the Church votes Good instead of
    // VeryGood, so its rating halves to 0.5.
    t.Get().lastRound = 1;
    EXPECT_FLOAT_EQ(t.Ai().RateBuildingSlot(Church, 0), 0.5f);
}
} // namespace
