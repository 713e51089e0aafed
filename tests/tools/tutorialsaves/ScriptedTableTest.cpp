// The scripted table plays only moves the rules allow, by the seat on turn; anything else stops the
// script before the game changes, so a script that no longer fits the rules writes no save.
#include <gtest/gtest.h>

#include <string>

#include "tutorialsaves/ScriptedTable.h"

namespace
{
constexpr DWORD TICK = 1;

class ScriptedTableTest : public ::testing::Test
{
protected:
    ScriptedTable table{{"Ann", "Bob", "Cid"}, SeatAiBeginner, TICK};
    Game& game = table.GetGame();
};

TEST_F(ScriptedTableTest, SeatsTheHumanFirstAndTheComputersAfterHim)
{
    ASSERT_EQ(game.playerCount, 3);
    EXPECT_EQ(game.GetPlayer(0)->GetSeatType(), SeatLocalHuman);
    EXPECT_EQ(game.GetPlayer(1)->GetSeatType(), SeatAiBeginner);
    EXPECT_EQ(game.GetPlayer(2)->GetSeatType(), SeatAiBeginner);
    EXPECT_EQ(game.started, 1);
}

TEST_F(ScriptedTableTest, AMoveOfASeatNotOnTurnStopsTheScript)
{
    EXPECT_THROW(table.Choose(1, RoleSettler), ScriptError);
    EXPECT_THROW(table.Pass(2), ScriptError);
    EXPECT_EQ(game.phase, -1);
    EXPECT_EQ(game.roleCards[RoleSettler], RoleSettler);
}

TEST_F(ScriptedTableTest, AMoveTheRulesRefuseStopsTheScriptNamingItAndChangesNothing)
{
    table.Choose(0, RoleBuilder);
    try
    {
        table.Build(0, CityHall);
        FAIL() << "a building the seat cannot afford was bought";
    }
    catch (const ScriptError& error)
    {
        EXPECT_NE(std::string(error.what()).find("CityHall"), std::string::npos) << error.what();
    }
    EXPECT_EQ(game.GetPlayer(0)->GetBuildingCount(), 0);
    EXPECT_EQ(game.actingPlayer, 0);

    table.Build(0, SmallMarket);
    EXPECT_EQ(game.GetPlayer(0)->GetBuildingCount(), 1);
    EXPECT_EQ(game.actingPlayer, 1);
}

TEST_F(ScriptedTableTest, SettleTakesTheFirstListedTypeTheRulesAllowTheSeat)
{
    table.Choose(0, RoleSettler);
    // The settler may take the quarry.
    table.Settle(0, {PlantationQuarry, PlantationCorn});
    EXPECT_EQ(ListElementAt(game.GetPlayer(0)->plantations, 1)->type, PlantationQuarry);
    // Nobody else may, and the script names no other type for this seat.
    EXPECT_THROW(table.Settle(1, {PlantationQuarry}), ScriptError);
    EXPECT_EQ(game.GetPlayer(1)->GetPlantationCount(), 1);
    EXPECT_EQ(game.actingPlayer, 1);
}

TEST_F(ScriptedTableTest, IdleColonistsGoOnlyWhereTheyProduceNothing)
{
    table.Choose(0, RoleMayor);
    table.Staff(0, {OnPlantation(PlantationIndigo)});
    // Seat 1 has an indigo plantation but nothing to process indigo.
    table.StaffIdle(1);
    EXPECT_EQ(ListElementAt(game.GetPlayer(1)->plantations, 0)->occupied, 1);
    // Seat 2 has only a corn plantation, which would grow corn: its colonist stays in town and the
    // turn cannot end.
    EXPECT_THROW(table.StaffIdle(2), ScriptError);
    EXPECT_EQ(ListElementAt(game.GetPlayer(2)->plantations, 0)->occupied, 0);
    EXPECT_EQ(game.GetPlayer(2)->townColonists, 1);
}

TEST_F(ScriptedTableTest, PassAroundEndsAPhaseEverySeatMayPass)
{
    table.Choose(0, RoleTrader);
    table.PassAround(0);
    EXPECT_EQ(game.phase, -1);
    EXPECT_EQ(game.actingPlayer, 1);

    // The mayor must place his colonists before his turn can end.
    table.Choose(1, RoleMayor);
    EXPECT_THROW(table.PassAround(1), ScriptError);
    EXPECT_EQ(game.phase, RoleMayor);
}
} // namespace
