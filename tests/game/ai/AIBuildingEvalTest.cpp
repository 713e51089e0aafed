// The building evaluator's frame: buying nothing, identifiers without a list, and a rating that
// leaves the game as it was.
#include <gtest/gtest.h>

#include "game/ai/AIBuildingEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// Checks how the computer player rates buying nothing, identifier -1, and that rating is free of
// side effects. Each table row sets up a fresh situation, then lists the votes it must produce
// and, last, the names that must not appear among them; NoBuilding runs the rows through
// CaseHolds. The tests after it check the numbers the votes average to, identifiers that yield no
// vote, and the game state before and after rating.
const RatingCase NoBuildingCases[] = {
    {"nothing in the last round",
     -1,
     [](RatingGame& t) { t.Get().lastRound = 1; },
     {{"LastRound", VeryBad}},
     {"Indifferent", "Bad", "HVGSavings"}},
    {"nothing",
     -1,
     Nothing,
     {{"Indifferent", Indifferent}, {"Bad", Bad}},
     {"HVGSavings", "LastRound"}},
    {"nothing while one step short of a tobacco storage",
     -1,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         // Planted with the extra arguments 1 and true, unlike the idle quarry further down: here
         // two doubloons bring the savings vote, there three do not.
         t.Plant(0, PlantationQuarry, 1, true);
         t.Plant(0, PlantationForest);
         t.Seat(0)->doubloons = 2;
     },
     {{"Indifferent", Indifferent}, {"Bad", Bad}, {"HVGSavings(TobaccoStorage)", VeryGood}}},
    {"nothing while one step short of a coffee roaster",
     -1,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCoffee);
         t.Seat(0)->doubloons = 5;
     },
     {{"HVGSavings(CoffeeRoaster)", VeryGood}}},
    {"nothing with savings of five for tobacco",
     -1,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         // The same five doubloons that earn the savings vote with coffee earn none with tobacco,
         // so the crop decides and not the sum alone.
         t.Seat(0)->doubloons = 5;
     },
     {{"Bad", Bad}},
     {"HVGSavings"}},
    {"nothing with an idle quarry counted out",
     -1,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         t.Plant(0, PlantationQuarry);
         t.Seat(0)->doubloons = 3;
     },
     {{"Bad", Bad}},
     {"HVGSavings"}},
    {"nothing with both high-value crops",
     -1,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         t.Plant(0, PlantationCoffee);
         t.Seat(0)->doubloons = 4;
     },
     {{"Bad", Bad}},
     {"HVGSavings"}},
    {"nothing beside a tobacco storage",
     -1,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         t.Build(0, TobaccoStorage);
         t.Seat(0)->doubloons = 4;
     },
     {{"Bad", Bad}},
     {"HVGSavings"}},
};

class NoBuilding : public testing::TestWithParam<RatingCase>
{
};

TEST_P(NoBuilding, VotesByTheSeatsSavings)
{
    // The evaluator is handed over in two forms, one that leaves its votes on a sheet and one that
    // returns only the rating.
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame& t, int id, AIRatingSheet& sheet)
        { return RateBuildingOn(t.Ai(), id, sheet); },
        [](RatingGame& t, int id) { return t.Ai().RateBuilding(id); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoBuilding, testing::ValuesIn(NoBuildingCases));

TEST(BuildingEvaluator, RatesNothingByTheRound)
{
    RatingGame t;
    // The mean of Indifferent, 0, and Bad, -0.5.
    EXPECT_FLOAT_EQ(t.Ai().RateBuilding(-1), -0.25f);
    t.Plant(0, PlantationCoffee);
    t.Seat(0)->doubloons = 5;
    EXPECT_FLOAT_EQ(t.Ai().RateBuilding(-1), (0.0f - 0.5f + 1.0f) / 3.0f);
    // Coffee and doubloons stay in place, yet the result is -1 and not the four-vote mean of
    // -0.125: in the last round VeryBad stands alone.
    t.Get().lastRound = 1;
    EXPECT_FLOAT_EQ(t.Ai().RateBuilding(-1), -1.0f);
}

TEST(BuildingEvaluator, IdentifiersWithoutAListRateZero)
{
    RatingGame t;
    for (int id : {-2, 37, 1000})
    {
        std::vector<AIVote> votes;
        CAITracer tracer;
        AIRatingSheet sheet(tracer, &votes);
        EXPECT_EQ(RateBuildingOn(t.Ai(), id, sheet), 0.0f) << id;
        // Tells a rating without votes from votes that happen to cancel out to zero.
        EXPECT_TRUE(votes.empty()) << id;
    }
}

TEST(BuildingEvaluator, LeavesTheGameAsItWas)
{
    RatingGame t;
    t.Produce(0, GoodCorn, 2);
    t.Produce(0, GoodTobacco, 1);
    t.Build(0, GuildHall, 1);
    t.Produce(1, GoodCoffee, 2);
    t.Seat(1)->vpChips = 7;
    t.Get().round = 9;
    // Taken once, before the loop, so a change made by one identifier also fails the later ones;
    // the first failure names the culprit.
    const std::vector<int64_t> before = Snapshot(t.Get());
    for (int id = -1; id < BUILDING_COUNT; ++id)
    {
        t.Ai().RateBuilding(id);
        EXPECT_EQ(Snapshot(t.Get()), before) << id;
    }
}
} // namespace
