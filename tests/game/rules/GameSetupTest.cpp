/*
 * Checks what a game holds right after Game::Start and how the building board gets its layout. The
 * start tests compare supplies, role cards, ships and starting plantations with tables by seat
 * count. The board tests cover the three ways to a layout: the standard one, a random one that
 * depends on the tick count, and a draft in which the seats place buildings in turn. A draft needs
 * its players added first, then BeginBuildingDraft, then DraftBuilding until the layout is
 * complete, and only then Start, which must keep the drafted board.
 */
#include <gtest/gtest.h>

#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::StartedGame;

int32_t CountInOffer(const Game& game, int32_t type)
{
    int32_t n = 0;
    // Walks the whole array, not just the slots in use at this seat count, so a tile dealt into a
    // slot beyond them would show up in the sum. Empty slots hold -1 and match no type.
    for (const int32_t slot : game.plantationOffer)
    {
        n += slot == type ? 1 : 0;
    }
    return n;
}

TEST(GameStart, DealsTheSuppliesBySeatCount)
{
    const struct
    {
        int32_t seats, chips, colonists, ship, doubloons;
        // Indexed by seat in turn order: the first seats get indigo and the last ones corn. Only
        // the first c.seats entries are read, so shorter rows may leave the rest at zero.
        int32_t startingTypes[MAX_PLAYERS];
    } cases[] = {
        {3, 75, 55, 3, 2, {PlantationIndigo, PlantationIndigo, PlantationCorn}},
        {4, 100, 75, 4, 3, {PlantationIndigo, PlantationIndigo, PlantationCorn, PlantationCorn}},
        {5,
         122,
         95,
         5,
         4,
         {PlantationIndigo, PlantationIndigo, PlantationIndigo, PlantationCorn, PlantationCorn}},
    };
    for (const auto& c : cases)
    {
        StartedGame started(c.seats);
        const Game& game = started.game;
        EXPECT_EQ(game.started, 1);
        EXPECT_EQ(game.vpChipSupply, c.chips);
        EXPECT_EQ(game.colonistSupply, c.colonists);
        EXPECT_EQ(game.colonistShip, c.ship);
        // Counts the starting tiles per type, so that pile, offer and islands can be added up
        // against the full stock below.
        int32_t dealt[PLANTATION_TYPE_COUNT] = {};
        for (int32_t seat = 0; seat < c.seats; ++seat)
        {
            const Player* const player = started.Seat(seat);
            EXPECT_EQ(player->doubloons, c.doubloons);
            ASSERT_EQ(player->GetPlantationCount(), 1);
            const Plantation* const p = ListElementAt(player->plantations, 0);
            EXPECT_EQ(p->type, c.startingTypes[seat]) << "seat " << seat;
            EXPECT_EQ(p->occupied, 0);
            ++dealt[p->type];
        }
        // Every crop tile is in its pile, in the offer or on an island.
        for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
        {
            EXPECT_EQ(game.plantationPile[type] + CountInOffer(game, type) + dealt[type],
                      PlantationStartPile[type]);
        }
        // There is one crop slot more than there are seats, so the loop includes slot c.seats:
        // slots 0 to 3 at three seats, with the quarry at 4.
        for (int32_t slot = 0; slot <= c.seats; ++slot)
        {
            EXPECT_GE(game.plantationOffer[slot], 0);
            EXPECT_LT(game.plantationOffer[slot], PlantationQuarry);
        }
        EXPECT_EQ(game.plantationOffer[c.seats + 1], PlantationQuarry);
        EXPECT_EQ(game.plantationPile[PlantationQuarry], 7);
        for (int32_t s = 0; s < SHIP_COUNT; ++s)
        {
            // Capacities rise by one from ship to ship, starting one above the seat count: at
            // three seats the first holds 4 and the second 5.
            EXPECT_EQ(game.ships[s].capacity, c.seats + 1 + s);
            EXPECT_EQ(game.ships[s].load, 0);
        }
        EXPECT_EQ(game.governor, 0);
        EXPECT_EQ(game.actingPlayer, 0);
        EXPECT_EQ(game.currentPlayer, started.Seat(0));
        EXPECT_EQ(game.logHistory.GetCount(), 1);
        EXPECT_EQ(game.logHistory.GetHead()->command, LogGovernor);
    }
}

TEST(GameStart, RoleCardsBySeatCount)
{
    for (const int32_t seats : {3, 4, 5})
    {
        StartedGame started(seats);
        for (int32_t r = 0; r < ROLE_COUNT; ++r)
        {
            // The roles up to the Captain are in every game. The first Prospector joins at four
            // seats and the second only at five. A card in play holds its own index, one left out
            // holds -1.
            const bool inPlay = r <= RoleCaptain || (r == RoleProspector1 && seats >= 4) ||
                                (r == RoleProspector2 && seats == 5);
            EXPECT_EQ(started.game.roleCards[r], inPlay ? r : -1) << seats << " seats, " << r;
            EXPECT_EQ(started.game.roleDoubloons[r], 0);
        }
    }
}

TEST(GameStart, RefusesFewerThanThreeSeats)
{
    Game game;
    game.AddPlayer(new Player(0, "Ann"));
    game.AddPlayer(new Player(1, "Bob"));
    // Two seats are one too few. The refusal comes after the edition is stored but before any
    // supplies are dealt, so the edition is set while the chips stay at 0.
    EXPECT_EQ(game.Start(EditionExpansion), 0);
    EXPECT_EQ(game.started, 0);
    EXPECT_EQ(game.edition, EditionExpansion);
    EXPECT_EQ(game.vpChipSupply, 0);
}

TEST(GameStart, StandardBoardAndEveryBuildingInTheSupply)
{
    StartedGame started(3);
    for (int32_t p = 0; p < BOARD_SIZE; ++p)
    {
        EXPECT_EQ(started.game.boardLayout[p], p);
    }
    // The supply is counted for every building id, whether or not the board shows it. The standard
    // board holds ids 0 to BOARD_SIZE - 1, so the Statue has its copy in stock but no position.
    EXPECT_EQ(started.game.buildingSupply[Statue], 1);
    EXPECT_EQ(started.game.IsBuildingInLayout(Statue), 0);
}

TEST(BuildingBoard, RandomLayoutsFillEveryPositionByCost)
{
    for (const DWORD tick : {1u, 2u, 3u, 500u, 77777u, 123456789u})
    {
        StartedGame started(4, EditionExpansion, tick);
        const Game& game = started.game;
        EXPECT_EQ(game.IsLayoutComplete(), 1) << tick;
        // The two may not share a random board; the draft refuses the same pair unless told
        // otherwise.
        EXPECT_FALSE(game.IsBuildingInLayout(Hacienda) && game.IsBuildingInLayout(ForestHouse))
            << tick;
        for (int32_t p = 0; p < BOARD_SIZE; ++p)
        {
            // A position accepts only a building of its own cost class, so the mix of costs is the
            // same on every board, and the production buildings keep the first positions.
            EXPECT_EQ(BuildingDefinitionTable[game.boardLayout[p]].cost, BoardCostClass[p]);
            EXPECT_EQ(game.boardLayout[p] < PRODUCTION_BUILDING_COUNT,
                      p < PRODUCTION_BUILDING_COUNT);
        }
        // The draft's passing of turns is undone by the start.
        EXPECT_EQ(game.actingPlayer, 0);
    }
}

TEST(BuildingBoard, DraftRules)
{
    Game game;
    for (int32_t seat = 0; seat < 3; ++seat)
    {
        game.AddPlayer(new Player(seat, "P"));
    }
    game.BeginBuildingDraft();
    EXPECT_EQ(game.draftLayout, 1);
    EXPECT_EQ(game.currentPlayer, game.GetPlayer(0));
    EXPECT_EQ(game.CanDraftBuilding(CoffeeRoaster, 0), 0); // production buildings are placed
    // BUILDING_COUNT is one past the last valid id and must be refused, not looked up.
    EXPECT_EQ(game.CanDraftBuilding(BUILDING_COUNT, 0), 0);
    EXPECT_EQ(game.DraftBuilding(Hacienda, 0), 1);
    EXPECT_EQ(game.actingPlayer, 1);
    EXPECT_EQ(game.CanDraftBuilding(Hacienda, 0), 0); // already on the board
    EXPECT_EQ(game.CanDraftBuilding(ForestHouse, 0), 0);
    // The second argument lifts the ban on having the Forest House beside the Hacienda: with 0 it
    // is refused, with 1 it is allowed.
    EXPECT_EQ(game.CanDraftBuilding(ForestHouse, 1), 1);
    EXPECT_EQ(game.DraftBuilding(ForestHouse, 1), 1);
    // Both cost-2 positions are taken now.
    EXPECT_EQ(game.CanDraftBuilding(ConstructionHut, 1), 0);
    EXPECT_EQ(game.DraftBuilding(BlackMarket, 1), 0);
    // The refused draft does not pass the turn, so seat 2 is still to act and places the Statue
    // next.
    EXPECT_EQ(game.actingPlayer, 2);
    EXPECT_EQ(game.DraftBuilding(Statue, 0), 1);
    EXPECT_EQ(game.actingPlayer, 0); // after the last seat comes seat 0
    EXPECT_EQ(game.boardLayout[18], Statue);
}

TEST(BuildingBoard, DraftedBoardSurvivesTheStart)
{
    // Fixes the tick count for this test; ResetClocks at the end puts the normal clocks back for
    // the tests that follow.
    win32test::SetTickCount([] { return 3u; });
    Game game;
    for (int32_t seat = 0; seat < 3; ++seat)
    {
        game.AddPlayer(new Player(seat, "P"));
    }
    game.BeginBuildingDraft();
    for (int32_t id = BUILDING_COUNT - 1; id >= PRODUCTION_BUILDING_COUNT; --id)
    {
        // Every non-production building is offered, and the result is ignored because many are
        // refused once the positions of their cost are taken. Going down from the highest id means
        // the later ids win the places.
        game.DraftBuilding(id, 0);
    }
    ASSERT_EQ(game.IsLayoutComplete(), 1);
    // A copy is needed because Start works on the same array; comparing afterwards shows that it
    // neither shuffled nor reset the drafted board.
    int32_t board[BOARD_SIZE];
    std::copy(game.boardLayout, game.boardLayout + BOARD_SIZE, board);
    game.Start(EditionExpansion);
    EXPECT_EQ(game.draftLayout, 0);
    EXPECT_TRUE(std::equal(board, board + BOARD_SIZE, game.boardLayout));
    EXPECT_EQ(game.boardLayout[6], Aqueduct); // the last cost-1 building placed first
    win32test::ResetClocks();
}
} // namespace
