// The plantation evaluator: the limit lock, the criteria of every type and the common ones. The
// default state: three seats, seat 0 acts, round 1, nobody owns anything; seat 2 sits before it.
#include <gtest/gtest.h>

#include "game/ai/AIPlantationEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// A row holds a name, the type to rate (-1 for taking nothing), a setup for the default game, the
// votes that must appear with their grades, and texts that must not appear. Votes a row leaves out
// are tolerated: the early residence row takes nothing yet does not list PlantNone. The numbers
// inside a vote text are the evaluator's inputs, so a row pins the counting as well as the grade.
const RatingCase PlantationCases[] = {
    {"coffee at its limit",
     PlantationCoffee,
     [](RatingGame& t) { t.Plant(0, PlantationCoffee, 2); },
     {{"PlantationLimitLock(2/2)", VeryBad}},
     {"Ordinal", "Hospice"}},
    {"corn at its limit",
     PlantationCorn,
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 10); },
     {{"PlantationLimitLock(10/10)", VeryBad}}},
    {"no plantation", -1, Nothing, {{"PlantNone", Indifferent}}},

    {"a second corn beside a quarry",
     PlantationCorn,
     [](RatingGame& t)
     {
         // The corn already held brings in SecondGood; the empty seat of the next case gets the
         // same CornNeed grade without it.
         t.Plant(0, PlantationCorn);
         t.Plant(0, PlantationQuarry);
     },
     {{"CornNeed", VeryGood}, {"SecondGood", Good}, {"TradingStage", Indifferent}}},
    {"the first corn", PlantationCorn, Nothing, {{"CornNeed", VeryGood}}, {"SecondGood"}},
    {"a third corn",
     PlantationCorn,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCorn, 2);
         t.Plant(0, PlantationQuarry, 2);
     },
     {{"CornNeed", Indifferent}}},
    {"corn beside three crop kinds",
     PlantationCorn,
     [](RatingGame& t)
     {
         // One corn is held here too, but beside two other crop kinds: CornNeed is Good instead of
         // VeryGood, and SecondGood stays out.
         for (int type : {PlantationCorn, PlantationIndigo, PlantationSugar})
         {
             t.Plant(0, type);
         }
     },
     {{"CornNeed", Good}},
     {"SecondGood"}},
    {"a fourth corn beside a tobacco plantation",
     PlantationCorn,
     [](RatingGame& t)
     {
         // More corn does not have to mean a lower grade: three corn beside a tobacco plantation
         // give Good, where two corn beside two quarries gave Indifferent.
         t.Plant(0, PlantationCorn, 3);
         t.Plant(0, PlantationTobacco);
     },
     {{"CornNeed", Good}},
     {"TradingStage"}},
    {"corn in the middle stage",
     PlantationCorn,
     [](RatingGame& t) { t.Get().round = 5; },
     {{"CornNeed", VeryGood}},
     {"TradingStage"}},

    {"the first indigo without buildings",
     PlantationIndigo,
     Nothing,
     {{"Indigo/Sugar(q=0,bp=0)", Indifferent}, {"Monopoly(lev=Med)", Good}},
     {"Diversity", "SugarStrategy"}},
    {"a second indigo without buildings",
     PlantationIndigo,
     [](RatingGame& t) { t.Plant(0, PlantationIndigo); },
     {{"Indigo/Sugar(q=1,bp=0)", VeryBad}}},
    {"the first indigo for a small plant",
     PlantationIndigo,
     [](RatingGame& t) { t.Build(0, SmallIndigoPlant); },
     {{"Indigo/Sugar(q=0,bp=1)", VeryGood}},
     {"Diversity", "Monopoly"}},
    {"a second indigo for a small plant",
     PlantationIndigo,
     [](RatingGame& t)
     {
         // In the vote text q counts the plantations of the rated type already held, and bp the
         // places in the seat's plants for it. One indigo fills the single place here, so a second
         // is Bad, still a step above the VeryBad for q=1 without a plant.
         t.Build(0, SmallIndigoPlant);
         t.Plant(0, PlantationIndigo);
     },
     {{"Indigo/Sugar(q=1,bp=1)", Bad}}},
    {"a second sugar for a large mill",
     PlantationSugar,
     [](RatingGame& t)
     {
         t.Build(0, LargeSugarMill);
         t.Plant(0, PlantationSugar);
     },
     {{"Indigo/Sugar(q=1,bp=3)", Good}},
     {"SugarStrategy"}},
    {"a third indigo for both plants",
     PlantationIndigo,
     [](RatingGame& t)
     {
         // bp adds up both plants: 1 for the small and 3 for the large give 4. Two places stay
         // open, as with q=1 and bp=3 above, but the grade is Indifferent instead of Good, so the
         // gap between bp and q does not settle the grade by itself.
         t.Build(0, SmallIndigoPlant);
         t.Build(0, LargeIndigoPlant);
         t.Plant(0, PlantationIndigo, 2);
     },
     {{"Indigo/Sugar(q=2,bp=4)", Indifferent}}},
    {"the first indigo beside a factory",
     PlantationIndigo,
     [](RatingGame& t) { t.Build(0, Factory); },
     {{"Diversity(lev=Hi,LateFactory)", VeryGood}}},
    {"the first indigo while others lead in indigo",
     PlantationIndigo,
     [](RatingGame& t) { t.Plant(1, PlantationIndigo, 4); },
     {{"Diversity(lev=Hi)", Good}}},
    {"a second sugar for an indigo strategist",
     PlantationSugar,
     [](RatingGame& t)
     {
         // The indigo plant matters: the same single sugar beside a large sugar mill gives no
         // SugarStrategy vote above.
         t.Build(0, LargeIndigoPlant);
         t.Plant(0, PlantationSugar);
     },
     {{"SugarStrategy(q=1)", VeryGood}}},
    {"a fourth sugar beside a small mill",
     PlantationSugar,
     [](RatingGame& t)
     {
         t.Build(0, SmallSugarMill);
         t.Plant(0, PlantationSugar, 3);
     },
     {{"SugarStrategy(q=3)", Good}}},

    {"the first tobacco for its storage",
     PlantationTobacco,
     [](RatingGame& t) { t.Build(0, TobaccoStorage); },
     {{"VirginBuilding", VeryGood}},
     {"Ordinal", "Hospice"}},
    {"tobacco without its storage, none left",
     PlantationTobacco,
     [](RatingGame& t) { t.Get().buildingSupply[TobaccoStorage] = 0; },
     {{"NoBuildingAndNoHopeForIt", VeryBad}},
     {"Ordinal"}},
    {"a second tobacco for its storage",
     PlantationTobacco,
     [](RatingGame& t)
     {
         // With the storage but no tobacco the vote is VirginBuilding. Once a tobacco is planted
         // it becomes Ordinal, with bldg in its text to mark the storage.
         t.Build(0, TobaccoStorage);
         t.Plant(0, PlantationTobacco);
     },
     {{"Ordinal(q=1,bldg)", VeryGood}},
     {"OtherHVG", "HVGCompetition"}},
    {"the first tobacco without a storage",
     PlantationTobacco,
     Nothing,
     {{"Ordinal(q=0)", Good}, {"HVGCompetition(prevpq=0)", VeryGood}},
     {"OtherHVG", "SugarStrategy", "LateStage"}},
    {"a third tobacco without a storage",
     PlantationTobacco,
     [](RatingGame& t) { t.Plant(0, PlantationTobacco, 2); },
     {{"Ordinal(q=2)", Bad}},
     {"OtherHVG"}},
    {"the first tobacco of a coffee planter",
     PlantationTobacco,
     [](RatingGame& t) { t.Plant(0, PlantationCoffee); },
     {{"OtherHVG", VeryBad}}},
    {"a second tobacco beside a roaster",
     PlantationTobacco,
     [](RatingGame& t)
     {
         // OtherHVG reacts to a building for the other crop as well as to its plantations: the
         // roaster gives Bad here, the coffee plantation of the case above VeryBad.
         t.Plant(0, PlantationTobacco);
         t.Build(0, CoffeeRoaster);
     },
     {{"OtherHVG", Bad}}},
    {"coffee after a coffee planter",
     PlantationCoffee,
     [](RatingGame& t) { t.Plant(2, PlantationCoffee); },
     {{"HVGCompetition(prevpq=1)", Good}}},
    {"coffee after a coffee planter with a roaster",
     PlantationCoffee,
     [](RatingGame& t)
     {
         // Seat 2 sits just before seat 0, so its coffee is what prevpq counts. HVGCompetition
         // goes from VeryGood at 0 to Good at 1, and to Bad once the roaster adds bldg.
         t.Plant(2, PlantationCoffee);
         t.Build(2, CoffeeRoaster);
     },
     {{"HVGCompetition(prevpq=1,bldg)", Bad}}},
    {"coffee for a sugar strategist",
     PlantationCoffee,
     [](RatingGame& t) { t.Build(0, LargeSugarMill); },
     {{"SugarStrategy", Bad}}},
    {"the first coffee late",
     PlantationCoffee,
     [](RatingGame& t) { t.Get().round = 9; },
     {{"LateStage", Bad}}},
    {"the first coffee late beside a tobacco storage",
     PlantationCoffee,
     [](RatingGame& t)
     {
         t.Get().round = 9;
         // The storage costs the coffee twice: OtherHVG votes Bad, and LateStage falls from the
         // Bad of the case above to VeryBad.
         t.Build(0, TobaccoStorage);
     },
     {{"OtherHVG", Bad}, {"LateStage", VeryBad}}},

    {"the first quarry",
     PlantationQuarry,
     Nothing,
     {{"Quarry(has=0,avail=7)", VeryGood}},
     {"SecondQuarry"}},
    {"a second quarry while some are left",
     PlantationQuarry,
     [](RatingGame& t) { t.Plant(0, PlantationQuarry); },
     {{"Quarry(has=1,avail=7)", Good}, {"SecondQuarry", VeryGood}}},
    {"a second quarry, the pile empty",
     PlantationQuarry,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationQuarry);
         // Planting does not draw from the pile, as avail is still 7 in the case above, so the
         // pile has to be emptied by hand.
         t.Get().plantationPile[PlantationQuarry] = 0;
     },
     {{"Quarry(has=1,avail=0)", VeryGood}},
     {"SecondQuarry"}},
    {"a third quarry for a poor seat with both manned",
     PlantationQuarry,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationQuarry, 2, true);
         // Ten doubloons at both other seats make seat 0 the poor one. Without them the same two
         // manned quarries rate Indifferent, as the next case shows.
         t.Seat(1)->doubloons = 10;
         t.Seat(2)->doubloons = 10;
     },
     {{"Quarry(has=2,avail=7)", Good}}},
    {"a third quarry for a rich seat with both manned",
     PlantationQuarry,
     [](RatingGame& t) { t.Plant(0, PlantationQuarry, 2, true); },
     {{"Quarry(has=2,avail=7)", Indifferent}}},
    {"a third quarry with one manned",
     PlantationQuarry,
     [](RatingGame& t)
     {
         // Two calls are needed because the manned argument applies to the whole batch of a call.
         // With one quarry idle the grade drops to Bad.
         t.Plant(0, PlantationQuarry, 1, true);
         t.Plant(0, PlantationQuarry);
     },
     {{"Quarry(has=2,avail=7)", Bad}}},
    {"a second quarry late",
     PlantationQuarry,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationQuarry);
         t.Get().round = 9;
     },
     {{"Quarry(has=1,avail=7)", Bad}},
     {"SecondQuarry"}},

    {"a sixth forest beside a quarry",
     PlantationForest,
     [](RatingGame& t)
     {
         // fq is the number of forests held and qq that of quarries held. LowQuarries looks at the
         // pile instead: 7 left is Bad, 2 Indifferent and 0 VeryGood.
         t.Plant(0, PlantationForest, 5);
         t.Plant(0, PlantationQuarry);
     },
     {{"ForestOddity(fq=5)", Good}, {"Discount(qq=1, fq=5)", VeryBad}, {"LowQuarries(aq=7)", Bad}}},
    {"the first forest with two quarries left",
     PlantationForest,
     [](RatingGame& t) { t.Get().plantationPile[PlantationQuarry] = 2; },
     {{"ForestOddity(fq=0)", Indifferent},
      {"Discount(qq=0, fq=0)", Good},
      {"LowQuarries(aq=2)", Indifferent}}},
    {"a forest with no quarry left",
     PlantationForest,
     [](RatingGame& t) { t.Get().plantationPile[PlantationQuarry] = 0; },
     {{"LowQuarries(aq=0)", VeryGood}}},

    {"corn with a manned hospice",
     PlantationCorn,
     [](RatingGame& t) { t.Build(0, Hospice, 1); },
     {{"Hospice", Good}}},
    {"corn with an idle hospice",
     PlantationCorn,
     [](RatingGame& t) { t.Build(0, Hospice); },
     {},
     {"Hospice"}},
    {"a forest late beside a residence",
     PlantationForest,
     [](RatingGame& t)
     {
         // No colonist is placed, so LateResidence does not wait for a manned building, whereas
         // the Hospice vote above does.
         t.Build(0, Residence);
         t.Get().round = 9;
     },
     {{"LateResidence", Good}}},
    {"a residence early", -1, [](RatingGame& t) { t.Build(0, Residence); }, {}, {"LateResidence"}},
    {"indigo beside a cloister and two indigo",
     PlantationIndigo,
     [](RatingGame& t)
     {
         t.Build(0, Cloister);
         // Two indigo held plus the one being rated make three, hence Good. With one held the
         // count stops at two, which the next case grades Indifferent.
         t.Plant(0, PlantationIndigo, 2);
     },
     {{"CloisterTrio", Good}}},
    {"indigo beside a cloister and one indigo",
     PlantationIndigo,
     [](RatingGame& t)
     {
         t.Build(0, Cloister);
         t.Plant(0, PlantationIndigo);
     },
     {{"CloisterTrio", Indifferent}}},
    {"nothing beside a cloister",
     -1,
     [](RatingGame& t) { t.Build(0, Cloister); },
     {{"PlantNone", Indifferent}, {"CloisterTrio", Bad}}},
};

// An empty fixture that carries the table row. Its instances run under the prefix "Cases/", which
// keeps them apart from the plain tests below that use the same suite name.
class PlantationEvaluator : public testing::TestWithParam<RatingCase>
{
};

// Hands CaseHolds two routes to the same rating: one that writes its votes on a sheet, and the
// player's own RatePlantation, which returns the number alone.
TEST_P(PlantationEvaluator, VotesByTheType)
{
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame& t, int type, AIRatingSheet& sheet)
        { return RatePlantationOn(t.Ai(), type, sheet); },
        [](RatingGame& t, int type) { return t.Ai().RatePlantation(type); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantationEvaluator, testing::ValuesIn(PlantationCases));

// The rating is the average itself, so 1.0 stands for a lone VeryGood and 0.5 for Good. The same
// tobacco is rated three times while the game changes underneath, so the order of the steps
// matters.
TEST(PlantationEvaluator, QuarryInTheOfferMakesAFirstHighValuePlantationMerelyGood)
{
    RatingGame t(5);
    t.Build(0, TobaccoStorage);
    t.Get().phase = RoleSettler;
    EXPECT_FLOAT_EQ(t.Ai().RatePlantation(PlantationTobacco), 1.0f);
    t.Get().plantationOffer[6] = PlantationQuarry;
    EXPECT_FLOAT_EQ(t.Ai().RatePlantation(PlantationTobacco), 0.5f);
    // Owning a quarry restores the full rating although the quarry still lies in the offer.
    t.Plant(0, PlantationQuarry);
    EXPECT_FLOAT_EQ(t.Ai().RatePlantation(PlantationTobacco), 1.0f);
}

// The manned hospice would vote Good for the coffee. Were it counted, the average would be (-1 +
// 0.5) / 2 = -0.25, so an exact -1 shows that the rating ended at the lock.
TEST(PlantationEvaluator, LocksAndStopsRateWithoutTheCommonCriteria)
{
    RatingGame t;
    t.Build(0, Hospice, 1);
    t.Plant(0, PlantationCoffee, 2);
    EXPECT_FLOAT_EQ(t.Ai().RatePlantation(PlantationCoffee), -1.0f);
    // Tobacco is not at its limit; with no storage left to build, the stop
    // NoBuildingAndNoHopeForIt gives the -1 here.
    t.Get().buildingSupply[TobaccoStorage] = 0;
    EXPECT_FLOAT_EQ(t.Ai().RatePlantation(PlantationTobacco), -1.0f);
}
} // namespace
