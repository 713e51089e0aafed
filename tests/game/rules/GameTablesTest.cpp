/*
 * Compares the constant rule tables with values written out by hand, so that a slip in a table
 * shows up here and not as an odd game result. The tables are plain arrays indexed by building id,
 * board position, role, good, plantation type or seat count. The tests therefore also guard the
 * order of the enumerations that serve as indexes.
 */
#include "game/rules/GameTables.h"

#include <gtest/gtest.h>

#include "game/rules/GameModel.h"

namespace
{
TEST(GameTables, BuildingDefinitionsAsListed)
{
    struct Case
    {
        int32_t id;
        int32_t cost, vp, spaces, slots, copies;
        const char* name;
    };
    const Case cases[] = {
        {SmallIndigoPlant, 1, 1, 1, 1, 4, "SmallIndigoPlant"},
        {LargeIndigoPlant, 3, 2, 1, 3, 3, "LargeIndigoPlant"},
        {CoffeeRoaster, 6, 3, 1, 2, 3, "CoffeeRoaster"},
        {Wharf, 9, 3, 1, 1, 2, "Wharf"},
        {GuildHall, 10, 4, 2, 1, 1, "GuildHall"},
        {CityHall, 10, 4, 2, 1, 1, "CityHall"},
        {Aqueduct, 1, 1, 1, 1, 2, "Aqueduct"},
        {Guesthouse, 4, 2, 1, 2, 2, "Guesthouse"},
        {UnionHall, 9, 3, 1, 1, 2, "UnionHall"},
        {Cloister, 10, 4, 2, 1, 1, "Cloister"},
        {Statue, 10, 8, 2, 0, 1, "Statue"},
    };
    for (const Case& c : cases)
    {
        const Building& b = BuildingDefinitionTable[c.id];
        // An entry's id must equal its index, since lookups go by position in the table.
        EXPECT_EQ(b.id, c.id);
        EXPECT_EQ(b.cost, c.cost) << c.name;
        EXPECT_EQ(b.vp, c.vp) << c.name;
        EXPECT_EQ(b.citySpaces, c.spaces) << c.name;
        EXPECT_EQ(b.slots, c.slots) << c.name;
        // The table describes buildings as they are before anyone owns them, so no entry may carry
        // colonists.
        EXPECT_EQ(b.colonists, 0);
        EXPECT_EQ(BuildingStartCopies[c.id], c.copies) << c.name;
        EXPECT_STREQ(BuildingNameTable[c.id], c.name);
    }
}

TEST(GameTables, LargeBuildingsAreTheFourPointOnes)
{
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        // Large goes by the building, not by its points: the Statue counts although it is worth 8.
        // The listed ones are also those that fill two city spaces.
        const bool large = (id >= GuildHall && id <= CityHall) || id == Cloister || id == Statue;
        EXPECT_EQ(BuildingDefinitionTable[id].IsLarge(), large ? 1 : 0) << id;
        EXPECT_EQ(BuildingDefinitionTable[id].IsProduction(), id <= CoffeeRoaster ? 1 : 0) << id;
    }
}

TEST(GameTables, StandardBoardHoldsEachBuildingAtItsOwnPosition)
{
    for (int32_t p = 0; p < BOARD_SIZE; ++p)
    {
        // On the standard board position p holds building p, so the cost class of each position
        // must equal the cost of the building with the same number.
        EXPECT_EQ(BoardCostClass[p], BuildingDefinitionTable[p].cost) << p;
    }
}

TEST(GameTables, NamesTheLogInserts)
{
    // The two Prospector cards are separate roles but share one name in the log.
    EXPECT_STREQ(RoleNameTable[RoleProspector1], "Prospector");
    EXPECT_STREQ(RoleNameTable[RoleProspector2], "Prospector");
    EXPECT_STREQ(RoleNameTable[RoleCaptain], "Captain");
    EXPECT_STREQ(GoodsNameTable[GoodTobacco], "Tobacco");
    EXPECT_STREQ(PlantationNameTable[PlantationQuarry], "Quarry");
    EXPECT_STREQ(PlantationNameTable[PlantationForest], "");
}

TEST(GameTables, NumbersBySeatCount)
{
    const struct
    {
        int32_t seats, chips, colonists, ship;
    } cases[] = {{3, 75, 55, 3}, {4, 100, 75, 4}, {5, 122, 95, 5}};
    for (const auto& c : cases)
    {
        // The seat count itself is the index, with no offset, so the rows for 3, 4 and 5 seats are
        // at 3, 4 and 5.
        EXPECT_EQ(VPChipsBySeats[c.seats], c.chips);
        EXPECT_EQ(ColonistsBySeats[c.seats], c.colonists);
        EXPECT_EQ(ShipColonistsBySeats[c.seats], c.ship);
    }
}

TEST(GameTables, SeatTypesOfComputerPlayers)
{
    const struct
    {
        int32_t type;
        bool ai;
    } cases[] = {{SeatFree, false},     {SeatLocalHuman, false},    {SeatAiBeginner, true},
                 {SeatAiAmateur, true}, {SeatAiProfessional, true}, {SeatRemoteHuman, false}};
    for (const auto& c : cases)
    {
        // A remote human and a free seat must both give false, so the test for a computer player
        // cannot be reduced to "not a local human".
        EXPECT_EQ(IsAiPlayerType(c.type), c.ai) << c.type;
    }
}
} // namespace
