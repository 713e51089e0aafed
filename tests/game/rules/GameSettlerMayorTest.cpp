/*
 * Checks the rules for the Settler and Mayor phases and for the supplies of plantations, colonists
 * and victory point chips. Each case builds its own three-seat StartedGame, then overwrites piles,
 * supplies or turn fields directly, so that a rare state is reached without playing up to it. The
 * Game methods are then called in phase order: ChooseRole, the phase's own moves, and EndTurn or
 * StartPhase where the test needs them. Results are read from return values, from the seats' lists
 * and counts, and from the log history, whose tail is the latest entry.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "crt/PRand.h"
#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;
using gametest::SetTurn;
using gametest::StartedGame;

// The crop slots of a three-seat offer are 0 to 3, one more than there are seats, and the quarry
// lies in the slot after them, at seats + 1 = 4.
constexpr int32_t QUARRY_SLOT_3_SEATS = 4;

TEST(Settler, QuarryForTheChooserOnHisFirstTurnOrWithAConstructionHut)
{
    struct Case
    {
        const char* what;
        int32_t acting;
        // Goes into chooserLaps: 0 while the chooser has his first turn, 1 when the turn has come
        // round to him again through the library. The quarry privilege holds only at 0, so on the
        // second turn he needs the hut like any other seat.
        int32_t laps;
        bool hut;
        int expected;
    };
    const Case cases[] = {
        {"chooser, first turn", 0, 0, false, 1},
        {"other seat", 1, 0, false, 0},
        {"other seat with a hut", 1, 0, true, 1},
        {"chooser's library turn", 0, 1, false, 0},
        {"chooser's library turn with a hut", 0, 1, true, 1},
    };
    for (const Case& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        if (c.hut)
        {
            Give(started.Seat(c.acting), ConstructionHut);
        }
        // Seat 0 is the chooser in every row, so a row with acting seat 1 tests a seat without the
        // privilege.
        SetTurn(game, RoleSettler, c.acting, 0);
        game.chooserLaps = c.laps;
        EXPECT_EQ(game.CanTakePlantation(QUARRY_SLOT_3_SEATS), c.expected) << c.what;
        // Slot 0 holds a crop, which must stay open in every row; a refusal of the quarry must not
        // spread to the rest of the offer.
        EXPECT_EQ(game.CanTakePlantation(0), 1) << c.what;
    }
}

TEST(Settler, TakingAQuarryLeavesOneInTheOfferWhileTheyLast)
{
    StartedGame started(3);
    Game& game = started.game;
    // The hut goes to the seat that acts second. Seat 0 takes its quarry by privilege and seat 1
    // by the hut, and the two are logged with different commands.
    Give(started.Seat(1), ConstructionHut);
    game.ChooseRole(RoleSettler);
    ASSERT_EQ(game.TakePlantation(QUARRY_SLOT_3_SEATS), 1);
    EXPECT_EQ(game.plantationOffer[QUARRY_SLOT_3_SEATS], PlantationQuarry);
    // Seven quarries lie in the pile after the start, beside the one in the offer. Taking the
    // offered one refills the slot from the pile, which leaves 6.
    EXPECT_EQ(game.plantationPile[PlantationQuarry], 6);
    EXPECT_EQ(game.CanTakePlantation(0), 0); // one plantation per turn
    EXPECT_EQ(game.logHistory.GetTail()->command, LogSettler);
    game.EndTurn();
    // With the pile empty, the tile in the offer is the last one. It can still be taken, but the
    // slot then becomes -1 instead of being refilled.
    game.plantationPile[PlantationQuarry] = 0;
    ASSERT_EQ(game.TakePlantation(QUARRY_SLOT_3_SEATS), 1);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogSettlerConstrHut);
    EXPECT_EQ(game.plantationOffer[QUARRY_SLOT_3_SEATS], -1);
    EXPECT_EQ(game.plantationEvents.GetCount(), 2);
    EXPECT_EQ(game.plantationEvents.GetTail()->seat, 1);
    // This is the position in the seat's plantation list, not a type: the starting tile is at 0,
    // so the new quarry is at 1. The building field is -1 because the event concerns no building.
    EXPECT_EQ(game.plantationEvents.GetTail()->plantation, 1);
    EXPECT_EQ(game.plantationEvents.GetTail()->building, -1);
}

TEST(Settler, HospiceColonistOnlyWhileOneIsLeft)
{
    // The colonist comes from the supply first and from the ship only when the supply is empty.
    // With 5 and 3 the supply falls to 4 and the ship keeps 3; with 0 and 3 the ship falls to 2;
    // with 0 and 0 the plantation is still taken but stays unoccupied.
    const struct
    {
        int32_t supply, ship;
        int32_t occupied;
        int32_t supplyAfter, shipAfter;
    } cases[] = {{5, 3, 1, 4, 3}, {0, 3, 1, 0, 2}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Give(started.Seat(0), Hospice);
        game.colonistSupply = c.supply;
        game.colonistShip = c.ship;
        game.ChooseRole(RoleSettler);
        game.TakePlantation(0);
        // Element 0 is the plantation dealt at the start, so the tile just taken is element 1.
        EXPECT_EQ(ListElementAt(started.Seat(0)->plantations, 1)->occupied, c.occupied);
        EXPECT_EQ(game.colonistSupply, c.supplyAfter);
        EXPECT_EQ(game.colonistShip, c.shipAfter);
    }
}

// With the pile empty, one discarded tile of any crop is enough for the Hacienda.
TEST(Settler, TestingTheHaciendaNeitherDrawsNorMovesDiscards)
{
    for (int32_t crop = 0; crop < CROP_TYPE_COUNT; ++crop)
    {
        SCOPED_TRACE(PlantationNameTable[crop]);
        StartedGame started(3);
        Game& game = started.game;
        Give(started.Seat(0), Hacienda);
        game.ChooseRole(RoleSettler);
        // All crops are cleared, not just the tested one, so that the single discarded tile set
        // below is the only one the Hacienda could find.
        for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
        {
            game.plantationPile[type] = 0;
            game.plantationDiscard[type] = 0;
        }
        game.plantationDiscard[crop] = 1;
        // Seeding again after the set-up fixes the generator's position, so numbers drawn earlier
        // do not count and a single draw inside CanUseHacienda would shift the value read below.
        crt::srand(1);
        const uint32_t counter = game.changeCounter;
        EXPECT_EQ(game.CanUseHacienda(), 1);
        EXPECT_EQ(game.plantationPile[crop], 0);
        EXPECT_EQ(game.plantationDiscard[crop], 1);
        EXPECT_EQ(game.changeCounter, counter);
        EXPECT_EQ(crt::rand(), 41); // the first number after a seed of 1: nothing was drawn

        // With neither a pile nor a discard left for any crop, the answer must turn to 0.
        game.plantationDiscard[crop] = 0;
        EXPECT_EQ(game.CanUseHacienda(), 0);
    }
}

TEST(Settler, HaciendaDrawsThenTheOfferStillGivesOne)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Give(ann, Hacienda);
    game.ChooseRole(RoleSettler);
    // The Hacienda's tile comes on top of the one from the offer: the seat goes from 1 plantation
    // to 2 here and to 3 after TakePlantation. Using it spends the Hacienda for this turn but not
    // the right to take from the offer.
    ASSERT_EQ(game.UseHacienda(), 1);
    EXPECT_EQ(game.CanUseHacienda(), 0);
    EXPECT_EQ(ann->GetPlantationCount(), 2);
    EXPECT_EQ(game.TakePlantation(1), 1);
    EXPECT_EQ(ann->GetPlantationCount(), 3);
}

TEST(Settler, ForestHouseTurnsTheNewPlantationIntoAForest)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Give(ann, ForestHouse);
    Give(ann, Hospice);
    game.ChooseRole(RoleSettler);
    EXPECT_EQ(game.UseForestHouse(), 0); // nothing received yet
    game.TakePlantation(0);
    EXPECT_EQ(game.forestChoicePending, 1);
    // Read after the tile was taken, when the Hospice colonist already stands on it. The change to
    // forest must lift that colonist off, as a forest holds none, which gives town + 1.
    const int32_t town = ann->townColonists;
    ASSERT_EQ(game.UseForestHouse(), 1);
    // The count stays at 2, the starting tile and the new one, because the tile is changed in
    // place and no further one is added.
    EXPECT_EQ(ann->GetPlantationCount(), 2);
    EXPECT_EQ(ann->plantations.GetTail()->type, PlantationForest);
    EXPECT_EQ(ann->townColonists, town + 1); // the Hospice colonist went back to the town
    EXPECT_EQ(game.plantationPile[PlantationForest], 11);
    EXPECT_EQ(game.forestChoicePending, 0);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogChangeToForest);
}

// Crop piles holding only the given tiles, one tobacco tile on the discard and the four crop slots
// of a three-seat offer empty.
void LayCropTiles(Game& game, std::initializer_list<std::pair<int32_t, int32_t>> piles)
{
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        game.plantationPile[type] = 0;
        game.plantationDiscard[type] = 0;
    }
    for (const auto& [type, tiles] : piles)
    {
        game.plantationPile[type] = tiles;
    }
    // No caller puts tobacco in a pile, so this tile serves as a marker: tobacco in the offer, or
    // a discard of 0, shows that the discards were shuffled in.
    game.plantationDiscard[PlantationTobacco] = 1;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        game.plantationOffer[slot] = -1;
    }
}

TEST(Settler, DrawingReshufflesTheDiscardsWhenThePilesRunShort)
{
    StartedGame started(3);
    Game& game = started.game;
    LayCropTiles(game, {{PlantationCoffee, 1}});
    // Set after LayCropTiles, which empties the crop slots. It stands for a tile left over from
    // the last round, which DrawPlantations must discard before it counts what it can deal.
    game.plantationOffer[0] = PlantationSugar;
    game.DrawPlantations();
    // Sugar from the old offer, the tobacco discard and the coffee pile make three tiles.
    int32_t drawn = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        drawn += game.plantationOffer[slot] >= 0 ? 1 : 0;
    }
    EXPECT_EQ(drawn, 3);
    // Slots are filled from 0 upwards, so with three tiles for four slots the last crop slot is
    // the one left at -1.
    EXPECT_EQ(game.plantationOffer[3], -1);
    EXPECT_EQ(game.plantationOffer[QUARRY_SLOT_3_SEATS], PlantationQuarry);
    EXPECT_EQ(game.plantationPile[PlantationQuarry], 7); // the quarry in the offer stays
}

TEST(Settler, DiscardsWaitWhileThePilesHoldAWholeOffer)
{
    StartedGame started(3);
    Game& game = started.game;
    // Four tiles for the four crop slots of three seats, and the discard beside them.
    LayCropTiles(game, {{PlantationCorn, 2}, {PlantationCoffee, 2}});
    // The piles hold 2 + 2 = 4 tiles, exactly what the offer needs. This is the limit case: one
    // tile fewer would bring the discards in.
    game.DrawPlantations();
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_NE(game.plantationOffer[slot], -1) << slot;
        EXPECT_NE(game.plantationOffer[slot], PlantationTobacco) << slot;
    }
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        EXPECT_EQ(game.plantationPile[type], 0) << type;
    }
    EXPECT_EQ(game.plantationDiscard[PlantationTobacco], 1);
}

TEST(Mayor, HandsOutTheShipFromTheChooser)
{
    StartedGame started(3);
    Game& game = started.game;
    game.colonistShip = 4;
    // The role -1 leaves no role chosen yet, so that seat 1 can choose the Mayor itself.
    SetTurn(game, -1, 1, 1);
    ASSERT_EQ(game.ChooseRole(RoleMayor), 1);
    game.StartPhase();
    // The ship's 4 colonists go round one at a time from the chooser: seats 1, 2, 0 and 1 again.
    // The privilege colonist comes from the supply, which is why that drops from 55 to 54.
    EXPECT_EQ(started.Seat(1)->townColonists, 3); // 2 from the ship, 1 privilege
    EXPECT_EQ(started.Seat(2)->townColonists, 1);
    EXPECT_EQ(started.Seat(0)->townColonists, 1);
    EXPECT_EQ(game.colonistShip, 0);
    EXPECT_EQ(game.colonistSupply, 54);
    const CString lines = game.GetLogText(game.logLines.GetCount() - 3, 3);
    EXPECT_STREQ(lines, "Bob received 3 colonist(s)\nCid received 1 colonist(s)\n"
                        "Ann received 1 colonist(s)\n");
}

// The acting seat moves its colonists between the town, its plantations and its buildings: each
// move it may make changes the game, each it may not (no such place, a place full or empty, a
// forest, no colonist in town, no acting seat) leaves the game as it was.
TEST(Mayor, ColonistsMoveOnlyToPlacesThatTakeThemAndFromPlacesThatHoldThem)
{
    StartedGame started(3);
    Game& game = started.game;
    // The steps below address places by index, so the seat must own just what is given here: corn
    // at 0 and forest at 1, the indigo plant at 0 and the market at 1.
    gametest::StripSeats(game);
    Player* const seat = started.Seat(1);
    GivePlantation(seat, PlantationCorn, 0);
    GivePlantation(seat, PlantationForest, 0);
    Give(seat, LargeIndigoPlant, 0); // three places
    // The market starts with its one place filled, so it can refuse a colonist for being full and
    // later give one up.
    Give(seat, SmallMarket, 1);
    seat->townColonists = 2;
    SetTurn(game, RoleMayor, 1, 1);
    enum Call
    {
        OccupyPlantation,
        VacatePlantation,
        OccupyBuilding,
        VacateBuilding
    };
    const struct
    {
        Call call;
        int32_t index;
        // Serves both as the expected return value and as the expected rise of changeCounter, so a
        // refused move must add 0 and an accepted one exactly 1.
        int made;
        int32_t town; // the seat's colonists in town afterwards
    } steps[] = {
        {OccupyPlantation, -1, 0, 2}, {OccupyPlantation, 2, 0, 2}, {OccupyPlantation, 1, 0, 2},
        {VacatePlantation, 0, 0, 2},  {OccupyPlantation, 0, 1, 1}, {OccupyPlantation, 0, 0, 1},
        {VacatePlantation, 1, 0, 1},  {VacateBuilding, 0, 0, 1},   {OccupyBuilding, 2, 0, 1},
        {OccupyBuilding, -1, 0, 1},   {OccupyBuilding, 1, 0, 1},   {OccupyBuilding, 0, 1, 0},
        {OccupyBuilding, 0, 0, 0},    {VacateBuilding, 1, 1, 1},   {VacateBuilding, 1, 0, 1},
        {VacatePlantation, 0, 1, 2},  {OccupyBuilding, 0, 1, 1},   {OccupyBuilding, 0, 1, 0},
        {VacateBuilding, 2, 0, 0},    {VacateBuilding, -1, 0, 0},  {VacateBuilding, 0, 1, 1},
    };
    // The loop must bind by reference: &step - steps gives the step's number only while step lies
    // inside the array.
    for (const auto& step : steps)
    {
        const uint32_t changes = game.changeCounter;
        const int made = step.call == OccupyPlantation   ? game.OccupyPlantation(step.index)
                         : step.call == VacatePlantation ? game.VacatePlantation(step.index)
                         : step.call == OccupyBuilding   ? game.OccupyBuilding(step.index)
                                                         : game.VacateBuilding(step.index);
        const std::string what = "call " + std::to_string(step.call) + " of place " +
                                 std::to_string(step.index) + " at " +
                                 std::to_string(&step - steps);
        EXPECT_EQ(made, step.made) << what;
        EXPECT_EQ(game.changeCounter - changes, static_cast<uint32_t>(step.made)) << what;
        EXPECT_EQ(seat->townColonists, step.town) << what;
    }
    EXPECT_EQ(ListElementAt(seat->plantations, 0)->occupied, 0);
    // The seat's three colonists, two in town and one in the market at first, are conserved. They
    // end as 1 in town, 2 in the indigo plant and 0 in the market.
    EXPECT_EQ(ListElementAt(seat->buildings, 0)->colonists, 2);
    EXPECT_EQ(ListElementAt(seat->buildings, 1)->colonists, 0);

    // With one colonist in town and two in the indigo plant, three of these four moves would be
    // possible for an acting seat, so the missing currentPlayer is what refuses them.
    game.currentPlayer = nullptr;
    EXPECT_EQ(game.OccupyPlantation(0), 0);
    EXPECT_EQ(game.VacatePlantation(0), 0);
    EXPECT_EQ(game.OccupyBuilding(0), 0);
    EXPECT_EQ(game.VacateBuilding(0), 0);
    EXPECT_EQ(seat->townColonists, 1);
}

TEST(Mayor, TheLibrarysColonistComesOnlyWhileTheSupplyHoldsOne)
{
    // The library raises the chooser's privilege from one colonist to two, each taken only if the
    // supply has it: a supply of 3 gives 2 and keeps 1, while a supply of 1 gives just 1.
    const struct
    {
        int32_t supply;
        int32_t received;
    } cases[] = {{3, 2}, {2, 2}, {1, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Give(started.Seat(1), Library);
        // An empty ship keeps its share out of the count, so the seat's colonists come from the
        // privilege alone.
        game.colonistShip = 0;
        game.colonistSupply = c.supply;
        SetTurn(game, -1, 1, 1);
        ASSERT_EQ(game.ChooseRole(RoleMayor), 1);
        game.StartPhase();
        EXPECT_EQ(started.Seat(1)->townColonists, c.received) << c.supply;
        EXPECT_EQ(game.colonistSupply, c.supply - c.received) << c.supply;
    }
}

TEST(Mayor, RefillsTheShipForTheEmptySlotsAtLeastOnePerSeat)
{
    // The ship gets the larger of the empty building slots and the seat count, cut to what the
    // supply holds. No empty slots still give 3. Five slots with a supply of 5 use it up without
    // ending the game; with a supply of 4 the shortfall starts the last round.
    const struct
    {
        int32_t emptySlots, supply;
        int32_t ship, lastRound;
    } cases[] = {{0, 55, 3, 0}, {5, 55, 5, 0}, {5, 5, 5, 0}, {5, 4, 4, 1}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        game.colonistShip = 0;
        game.colonistSupply = c.supply;
        if (c.emptySlots > 0)
        {
            Give(started.Seat(2), LargeIndigoPlant, 1); // 2 empty slots
            Give(started.Seat(1), TobaccoStorage, 0);   // 3 empty slots
        }
        const int32_t entries = game.logHistory.GetCount();
        game.RefillColonistShip();
        EXPECT_EQ(game.colonistShip, c.ship);
        EXPECT_EQ(game.colonistSupply, c.supply - c.ship);
        EXPECT_EQ(game.lastRound, c.lastRound) << c.supply;
        // Only a last round that begins here is announced.
        EXPECT_EQ(game.logHistory.GetCount() - entries, c.lastRound) << c.supply;
        EXPECT_EQ(game.logHistory.GetTail()->command == LogLastRoundColonists, c.lastRound == 1)
            << c.supply;
    }
}

TEST(Supplies, ChipsAreGivenInFullAndStartTheLastRound)
{
    StartedGame started(3);
    Game& game = started.game;
    // The supply is one chip short of the award. The acting seat still gets all 3, the supply
    // stops at 0 instead of going to -1, and the last round begins.
    game.vpChipSupply = 2;
    game.AwardVPChips(3);
    EXPECT_EQ(started.Seat(0)->vpChips, 3);
    EXPECT_EQ(game.vpChipSupply, 0);
    EXPECT_EQ(game.lastRound, 1);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogLastRoundVPChips);
    const int32_t entries = game.logHistory.GetCount();
    game.AwardVPChips(1);
    EXPECT_EQ(game.logHistory.GetCount(), entries); // logged once
}

TEST(Supplies, ColonistFromTheShipWhenTheSupplyIsEmpty)
{
    StartedGame started(3);
    Game& game = started.game;
    game.colonistSupply = 0;
    game.colonistShip = 1;
    // The return value is the number of colonists obtained. The ship's single one serves the first
    // call, and the second finds both sources empty and gets 0.
    EXPECT_EQ(game.TakeColonist(), 1);
    EXPECT_EQ(game.colonistShip, 0);
    EXPECT_EQ(game.TakeColonist(), 0);
}
} // namespace
