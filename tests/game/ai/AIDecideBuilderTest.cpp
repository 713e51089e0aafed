/*
 * Checks which building the AI buys in the builder phase and how it raises the money. Each test
 * puts seat 1 on turn with a fixed purse, scripts ratings into the AI by building id, with -1
 * standing for buying nothing, calls DecideBuilding and reads the result off the live seat.
 * Outside the last round the ratings choose the purchase. With a manned Black Market the seat can
 * also sell a colonist or a good, and further ratings choose which one goes.
 */
#include <gtest/gtest.h>

#include "tests/support/game/AITestGame.h"

namespace
{
// A builder turn of seat 1 (seat 0 chose the role, so seat 1 pays full prices).
void BuilderTurn(AITestGame& t, int32_t doubloons)
{
    t.SetTurn(1, RoleBuilder);
    t.game->roleChooser = 0;
    // The purse is filled after ClearSeat, so nothing that call resets can undo it.
    t.ClearSeat(1);
    t.Seat(1)->doubloons = doubloons;
}

TEST(AIDecideBuilderTest, LastRoundBuysTheMostVictoryPointsRegardlessOfRatings)
{
    const struct
    {
        const char* what;
        int32_t doubloons;
        int expected;
    } cases[] = {
        // All five large buildings cost 10 and bring 4: the highest id, met first, stays.
        {"large buildings affordable", 20, CityHall},
        // 9 buys any 3-VP building (costs 5 to 9): the cheapest.
        {"only small ones", 9, TobaccoStorage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        BuilderTurn(t, c.doubloons);
        // This flag moves the choice from ratings to victory points: the City Hall is bought
        // despite its -1.0, and 20 doubloons still buy a single building.
        t.game->lastRound = 1;
        ai.building = {{GuildHall, -1.0f}, {CityHall, -1.0f}, {Harbour, -1.0f}};
        ai.DecideBuilding();
        EXPECT_NE(t.Seat(1)->FindBuilding(c.expected), nullptr);
        EXPECT_EQ(t.Seat(1)->GetBuildingCount(), 1);
    }
}

// The seat saves up for a building out of reach rated above 0.5 only while nothing within reach
// rates 0 or more: a well-rated building it can afford is bought instead.
TEST(AIDecideBuilderTest, SeatSavesUpForABuildingOutOfReachOnlyWhenNothingAffordableRatesWell)
{
    // Marks a case without a purchase; the test on buys keeps it from reaching FindBuilding as an
    // id.
    constexpr int NOTHING = -1;
    const struct
    {
        const char* what;
        float withinReach;
        float outOfReach;
        int bought;
    } cases[] = {{"wanted building rates 0.6", -0.4f, 0.6f, NOTHING},
                 {"wanted building rates exactly 0.5", -0.4f, 0.5f, SmallMarket},
                 {"one within reach rates exactly 0", 0.0f, 0.6f, SmallMarket},
                 {"one within reach rates 0.3", 0.3f, 0.9f, SmallMarket}};
    // In the first case 0.6 lies above 0.5 and -0.4 below 0, so the seat saves. At exactly 0.5 it
    // does not, and the Small Market's -0.4 wins over the other buildings' -0.5. Exactly 0 within
    // reach is enough to buy, even against 0.6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        BuilderTurn(t, 2);
        // Buying nothing rates below every building here, so a turn without a purchase can come
        // only from the saving rule.
        ai.building[-1] = -0.75f;
        for (int id = 0; id < BUILDING_COUNT; ++id)
        {
            ai.building[id] = -0.5f;
        }
        // These two must follow the loop, which would overwrite them with -0.5.
        ai.building[SmallMarket] = c.withinReach;
        ai.building[University] = c.outOfReach;
        ai.DecideBuilding();
        const bool buys = c.bought != NOTHING;
        EXPECT_EQ(t.Seat(1)->GetBuildingCount(), buys ? 1 : 0);
        if (buys)
        {
            EXPECT_NE(t.Seat(1)->FindBuilding(c.bought), nullptr);
        }
        // A turn that buys nothing raises this flag; a purchase leaves it at 0.
        EXPECT_EQ(t.game->skipGoAhead, buys ? 0 : 1);
    }
}

TEST(AIDecideBuilderTest, NothingRatedAboveBuyingNothingBuysNothing)
{
    AITestGame t(3);
    ScriptedAI ai;
    // With 10 doubloons the purse is no obstacle: the 0.1 for buying nothing has to win on rating
    // alone.
    BuilderTurn(t, 10);
    ai.building[-1] = 0.1f;
    ai.DecideBuilding();
    EXPECT_EQ(t.Seat(1)->GetBuildingCount(), 0);
    EXPECT_EQ(t.game->skipGoAhead, 1);
}

TEST(AIDecideBuilderTest, EqualBestBuildingsAreDrawn)
{
    const struct
    {
        int draw;
        int expected;
    } cases[] = {{0, SmallMarket}, {1, Hacienda}};
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        BuilderTurn(t, 2);
        ai.building = {{-1, -1.0f}, {SmallMarket, 0.5f}, {Hacienda, 0.5f}};
        // Answers the draw between the two buildings tied at 0.5, so it has to be in place before
        // DecideBuilding runs.
        const ScriptedDraws draws({c.draw});
        ai.DecideBuilding();
        EXPECT_NE(t.Seat(1)->FindBuilding(c.expected), nullptr) << "draw " << c.draw;
    }
}

TEST(AIDecideBuilderTest, DebtIsPaidWithTheTownColonistThenTheLowestRatedGood)
{
    AITestGame t(3);
    ScriptedAI ai;
    BuilderTurn(t, 2);
    Player* seat = t.Seat(1);
    t.GiveBuilding(1, BlackMarket, 1);
    t.GivePlantation(1, PlantationCorn, true);
    // The idle colonist in town is sold before one at work, so the corn plantation stays manned.
    seat->townColonists = 1;
    seat->goods[GoodCorn] = 1;
    seat->goods[GoodIndigo] = 1;
    seat->vpChips = 3;
    // The Hospice costs 4: 2 doubloons short.
    ai.building = {{-1, -1.0f}, {Hospice, 0.9f}};
    ai.good = {{GoodCorn, 0.2f}, {GoodIndigo, -0.3f}};
    ai.DecideBuilding();
    ASSERT_NE(seat->FindBuilding(Hospice), nullptr);
    // 2 doubloons, 1 for the colonist and 1 for the indigo pay the 4 exactly; nothing more has to
    // be sold.
    EXPECT_EQ(seat->doubloons, 0);
    EXPECT_EQ(seat->townColonists, 0);
    EXPECT_EQ(seat->goods[GoodIndigo], 0);
    EXPECT_EQ(seat->goods[GoodCorn], 1);
    EXPECT_EQ(seat->vpChips, 3);
    EXPECT_EQ(seat->CountOccupiedPlantations(PlantationCorn), 1);
}

TEST(AIDecideBuilderTest, ColonistSaleRatesABuildingByItsColonistCount)
{
    const struct
    {
        const char* what;
        float plantationRating;
        bool buildingGivesUp;
    } cases[] = {
        {"building seat rated lowest", -0.5f, true},
        {"plantation rated lowest", -0.95f, false},
        {"tie goes to the plantation", -0.9f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        BuilderTurn(t, 0);
        Player* seat = t.Seat(1);
        t.GiveBuilding(1, BlackMarket, 1);
        t.GiveBuilding(1, LargeIndigoPlant, 2);
        t.GivePlantation(1, PlantationCorn, true);
        // The purse is empty, so one colonist has to go to pay for the Small Market; with none in
        // town, he comes from the building or the plantation.
        ai.building = {{-1, -1.0f}, {SmallMarket, 0.9f}};
        // Asked with the count 2, not the last seat index 1 (which would rate 0.0).
        ai.buildingSlot = {{{LargeIndigoPlant, 2}, -0.9f}};
        // Against the building's -0.9, a plantation at -0.5 keeps its colonist, while one at -0.95
        // or at the same -0.9 loses him.
        ai.plantationSlot = {{{PlantationCorn, 0}, c.plantationRating}};
        ai.DecideBuilding();
        ASSERT_NE(seat->FindBuilding(SmallMarket), nullptr);
        EXPECT_EQ(seat->doubloons, 0);
        EXPECT_EQ(seat->GetBuildingColonists(LargeIndigoPlant), c.buildingGivesUp ? 1 : 2);
        EXPECT_EQ(seat->CountOccupiedPlantations(PlantationCorn), c.buildingGivesUp ? 1 : 0);
    }
}
} // namespace
