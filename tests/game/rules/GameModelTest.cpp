/*
 * Exercises a player's holdings, a ship and the list helpers directly, without a running game. The
 * player tests build a bare Player, fill it through its own methods or the fixture's Give and
 * GivePlantation, and read the counts back. Colonists sit in town, on plantations or in buildings,
 * and the moves between them address a place by its list position, so the order of the setup calls
 * decides what an index means. A refused move answers 0 and leaves the colonists where they are.
 */
#include "game/rules/GameModel.h"

#include <gtest/gtest.h>

#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;

// A full island answers with null and keeps its count, so a caller has to check the result before
// using it.
TEST(Player, RefusesAThirteenthPlantation)
{
    Player player(0, "Ann");
    for (int32_t i = 0; i < MAX_PLANTATIONS; ++i)
    {
        ASSERT_NE(player.AddPlantation(PlantationCorn), nullptr);
    }
    EXPECT_EQ(player.AddPlantation(PlantationCorn), nullptr);
    EXPECT_EQ(player.GetPlantationCount(), MAX_PLANTATIONS);
}

// Plantation 0 is the forest and 1 the corn; building 0 is the full market and 1 the empty
// Hospice. After the refusals the one colonist in town goes to the corn, emptying the market
// brings another back to town, and the Hospice takes that one, so the total stays 2.
TEST(Player, ColonistMovesRefuseWhatCannotBe)
{
    Player player(0, "Ann");
    GivePlantation(&player, PlantationForest, 0);
    GivePlantation(&player, PlantationCorn, 0);
    Give(&player, SmallMarket, 1);
    Give(&player, Hospice, 0);
    player.townColonists = 1;

    EXPECT_EQ(player.OccupyPlantation(0), 0); // a forest holds no colonist
    EXPECT_EQ(player.OccupyPlantation(7), 0);
    EXPECT_EQ(player.OccupyPlantation(-1), 0);
    EXPECT_EQ(player.OccupyBuilding(0), 0); // full
    EXPECT_EQ(player.VacateBuilding(1), 0); // empty
    EXPECT_EQ(player.VacatePlantation(1), 0);
    EXPECT_EQ(player.townColonists, 1);

    EXPECT_EQ(player.OccupyPlantation(1), 1);
    EXPECT_EQ(player.OccupyPlantation(1), 0); // no colonist left, and occupied
    EXPECT_EQ(player.VacateBuilding(0), 1);
    EXPECT_EQ(player.OccupyBuilding(1), 1);
    EXPECT_EQ(player.townColonists, 0);
    EXPECT_EQ(player.CountColonists(), 2);
}

TEST(Player, EmptySpacesLeaveForestsOut)
{
    Player player(0, "Ann");
    GivePlantation(&player, PlantationForest, 0);
    GivePlantation(&player, PlantationSugar, 0);
    GivePlantation(&player, PlantationQuarry, 1);
    Give(&player, LargeSugarMill, 1);
    Give(&player, GuildHall, 0);
    EXPECT_EQ(player.CountEmptyBuildingSlots(), 3);
    // The three open building slots and the unworked sugar plantation make 4.
    EXPECT_EQ(player.CountEmptySpaces(), 4);
    // Two buildings use three spaces, because a large one takes two.
    EXPECT_EQ(player.GetUsedCitySpaces(), 3);
}

// Output is the smaller of worked plantations and workers in the good's buildings; corn needs no
// workers. An occupied Aqueduct adds one barrel of indigo or sugar if the large plant is worked
// and a plantation is too: three sugar plantations with two workers give 2 + 1 = 3.
TEST(Player, Production)
{
    struct Case
    {
        const char* what;
        int32_t good;
        int32_t plantations;  // occupied plantations of the good's type
        int32_t smallWorkers; // on the small building (-1: none built)
        int32_t largeWorkers; // on the large building (-1: none built)
        bool aqueduct;        // an occupied Aqueduct
        int32_t expected;
    };
    const Case cases[] = {
        {"corn needs no building", GoodCorn, 3, -1, -1, false, 3},
        {"indigo without a plant", GoodIndigo, 2, -1, -1, false, 0},
        {"small and large plant add up", GoodIndigo, 4, 1, 2, false, 3},
        {"plantations limit", GoodIndigo, 1, 1, 3, false, 1},
        {"aqueduct bonus", GoodIndigo, 1, -1, 1, true, 2},
        {"no bonus without the large plant's colonist", GoodIndigo, 1, 1, 0, true, 1},
        {"no bonus without a plantation", GoodIndigo, 0, -1, 1, true, 0},
        {"sugar bonus", GoodSugar, 3, -1, 2, true, 3},
        {"tobacco", GoodTobacco, 3, -1, 2, false, 2},
        {"no bonus for coffee", GoodCoffee, 2, -1, 2, true, 2},
    };
    // An entry of -1 marks a good without such a building, so a case may give workers only where a
    // building is listed.
    const int32_t smalls[GOOD_COUNT] = {-1, SmallIndigoPlant, SmallSugarMill, -1, -1};
    const int32_t larges[GOOD_COUNT] = {-1, LargeIndigoPlant, LargeSugarMill, TobaccoStorage,
                                        CoffeeRoaster};
    for (const Case& c : cases)
    {
        Player player(0, "Ann");
        for (int32_t i = 0; i < c.plantations; ++i)
        {
            GivePlantation(&player, c.good);
        }
        // One more plantation without a colonist must not count: corn with three worked ones stays
        // at 3, not 4.
        GivePlantation(&player, c.good, 0);
        if (c.smallWorkers >= 0)
        {
            Give(&player, smalls[c.good], c.smallWorkers);
        }
        if (c.largeWorkers >= 0)
        {
            Give(&player, larges[c.good], c.largeWorkers);
        }
        if (c.aqueduct)
        {
            Give(&player, Aqueduct);
        }
        EXPECT_EQ(player.GetProduction(c.good), c.expected) << c.what;
        EXPECT_EQ(player.CanProduceAny(), c.expected > 0 ? 1 : 0) << c.what;
    }
}

TEST(Player, LargeBuildingsFollowTheSmallOnes)
{
    Player player(0, "Ann");
    Give(&player, Residence);
    Give(&player, SmallMarket);
    Give(&player, CityHall);
    Give(&player, Wharf);
    // Residence is built first but ends at position 2: a small building is put ahead of the large
    // ones, so positions can shift when one is added.
    const int32_t order[] = {SmallMarket, Wharf, Residence, CityHall};
    int32_t i = 0;
    for (ListIterator<Building> it(player.buildings); it.HasCurrent(); it.Next())
    {
        EXPECT_EQ(it.Current()->id, order[i++]);
    }
    EXPECT_EQ(i, 4);
    EXPECT_EQ(player.GetBuildingColonists(Wharf), 1);
    EXPECT_EQ(player.GetBuildingColonists(Harbour), 0);
}

TEST(Player, PaneLooksAtTheIsland)
{
    Player player(3, "Dee");
    PCamera* const camera = player.pane->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(PString(camera->GetName()), "camera01");
    EXPECT_FLOAT_EQ(camera->GetPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, -80.0f);
    EXPECT_FLOAT_EQ(camera->GetFOV(), 80.0f);
    EXPECT_FLOAT_EQ(player.pane->GetScale(), 1.3f);
    EXPECT_FLOAT_EQ(player.pane->GetRotateX(), -0.32f);
    EXPECT_FLOAT_EQ(player.pane->GetRotateY(), 6.950014f);
}

// Load returns how many barrels fitted: with 3 of 4 spaces filled, a request for 5 loads 1.
// Another good is refused until Clear, which sets the good back to -1 and keeps the capacity.
TEST(Ship, LoadsOneGoodUpToItsCapacity)
{
    Ship ship;
    ship.capacity = 4;
    EXPECT_EQ(ship.CanLoad(GoodSugar), 1);
    EXPECT_EQ(ship.Load(GoodSugar, 3), 3);
    EXPECT_EQ(ship.CanLoad(GoodCorn), 0);
    EXPECT_EQ(ship.Load(GoodCorn, 1), 0);
    EXPECT_EQ(ship.Load(GoodSugar, 5), 1);
    EXPECT_EQ(ship.GetFreeSpace(), 0);
    EXPECT_EQ(ship.CanLoad(GoodSugar), 0);
    ship.Clear();
    EXPECT_EQ(ship.good, -1);
    EXPECT_EQ(ship.load, 0);
    EXPECT_EQ(ship.capacity, 4);
}

TEST(ListUtilities, WalkAndIndex)
{
    CList<Plantation*, Plantation*> list;
    // The list holds bare pointers and does not delete them, so objects on the stack will do.
    Plantation a(PlantationCorn), b(PlantationSugar), c(PlantationQuarry), absent;
    for (Plantation* p : {&a, &b, &c})
    {
        list.AddTail(p);
    }
    std::vector<Plantation*> walked;
    for (ListIterator<Plantation> it(list); it.HasCurrent(); it.Next())
    {
        walked.push_back(it.Current());
    }
    EXPECT_EQ(walked, (std::vector<Plantation*>{&a, &b, &c}));
    EXPECT_EQ(ListIndexOf(list, &c), 2);
    EXPECT_EQ(ListIndexOf(list, &absent), -1);
    EXPECT_EQ(ListElementAt(list, 1), &b);
    EXPECT_EQ(ListElementAt(list, 3), nullptr);
    EXPECT_EQ(ListElementAt(list, -1), nullptr);
    CList<Plantation*, Plantation*> empty;
    EXPECT_FALSE(ListIterator<Plantation>(empty).HasCurrent());
}

} // namespace
