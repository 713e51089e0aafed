/*
 * Drives an estate panel with made-up click events and checks which colonist moves they cause in
 * the game. The panel reads its seat, the turn and the Guesthouse mode from the document, so the
 * tests change the document or the game and then click or update. Small positions are traced by
 * hand. A random game is also played through, comparing the click on every place with the rules'
 * own list of legal moves, and a stored text keeps the outcome. Guest moves get the same
 * comparison through a shared helper.
 */
#include "game/screens/board/OpponentEstate.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crt/PRand.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/tutorial/TutorialController.h"
#include "tests/support/game/BoardFixture.h"
#include "tests/support/game/GuestTurns.h"
#include "tests/support/game/RandomPlay.h"
#include "tests/support/game/StoredText.h"

namespace
{
class OpponentEstateTest : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        t.ClearSeat(0);
        // The panel has no parent, so the fixture owns it alone; a test may replace it with a
        // panel of another name.
        estate = std::make_unique<OpponentEstate>(nullptr, "MainEstate", PRect(32, 31, 675, 241));
    }

    // Sends the event straight to the panel with the grid's name and the place's index, passing by
    // the mouse and the cells. A click can therefore be tried on a disabled place or on an index
    // beside the last item.
    int Click(const char* grid, int index, uint32_t id = AE_ACTION_PERFORMED)
    {
        PActionEvent event(id, nullptr, 0);
        event.SetSrcName(grid);
        event.SetSrcExt(static_cast<uint32_t>(index));
        return estate->ActionPerformed(&event);
    }
    // Refers to the live tile in seat 0's list, so the checks see changes at once. The index must
    // be one of a tile the seat has.
    Plantation& Tile(int i) { return *ListElementAt(t.Seat(0)->plantations, i); }

    // What a click on the place does to a copy of the game: "." nothing, "g" the Guesthouse's
    // move armed, else the rules' listed move that leaves the same state, "?" when none does.
    // The click and each move draw from the generator seeded alike.
    std::string ClickEffect(Game& game, const char* grid, int index, uint32_t seed)
    {
        // Indexed by the number of the move's kind, so the names must stand in the order of that
        // enumeration and cover all of it. A kind added there needs its name at the same position
        // here.
        static const char* const KINDS[] = {
            "role",    "end",     "endphase", "take",    "hacienda", "forest", "occupyP",
            "vacateP", "occupyB", "vacateB",  "guestP",  "guestB",   "build",  "bmGood",
            "bmChip",  "bmSellP", "bmSellB",  "bmSellT", "extra",    "sell",   "sellPost",
            "load",    "wharf",   "smallW",   "keep",    "draft"};
        // The click works on a copy, so every place of one position can be tried in turn without
        // disturbing the game being played.
        std::unique_ptr<Game> clicked(ClonePlaying(game));
        const std::vector<int64_t> before = Snapshot(*clicked);
        t.doc.SetGame(clicked.get());
        crt::srand(seed);
        Click(grid, index);
        // The document gets the real game back before the copy is destroyed at the end of the
        // method.
        t.doc.SetGame(&game);
        // The mode lives in the document and not in the copied game, so it is read on its own and
        // then switched off. Otherwise the next place tried would be clicked with a guest already
        // armed.
        const bool armed = t.doc.GuesthouseMode;
        t.doc.GuesthouseMode = false;
        const std::vector<int64_t> after = Snapshot(*clicked);
        if (after == before)
        {
            return armed ? "g" : ".";
        }
        // Each listed move is tried on a fresh copy, and the first one that gives the same
        // snapshot names the click. If the second tile's click occupies that tile, the result is
        // "occupyP1", the kind followed by the move's first number.
        for (const Move& move : ListLegalMoves(game))
        {
            std::unique_ptr<Game> moved(ClonePlaying(game));
            crt::srand(seed);
            if (ApplyLegalMove(*moved, move) != 0 && Snapshot(*moved) == after)
            {
                return std::string(KINDS[static_cast<int>(move.kind)]) + std::to_string(move.a);
            }
        }
        return "?";
    }
    Building& House(int i) { return *ListElementAt(t.Seat(0)->buildings, i); }

    std::unique_ptr<OpponentEstate> estate;
};

TEST_F(OpponentEstateTest, TheGridsShowTheMainSeatOrTheSelectedOpponent)
{
    auto* const plantations =
        static_cast<ItemGrid*>(estate->GetDescendant(OpponentEstate::PLANTATION_GRID));
    auto* const buildings =
        static_cast<ItemGrid*>(estate->GetDescendant(OpponentEstate::BUILDING_GRID));
    ASSERT_NE(plantations, nullptr);
    ASSERT_NE(buildings, nullptr);
    // The estate is 675 - 32 = 643 wide and 241 - 31 = 210 high, so the building grid starts at x
    // 315 and reaches the right and bottom edges.
    EXPECT_EQ(RectText(buildings->GetRect()), "315 0 643 210");
    t.doc.MainPlayer = 2;
    // The grid takes over the new seat at the update, not when the document's field is changed.
    estate->UpdateState();
    EXPECT_EQ(plantations->GetSeat(), 2);

    // The name given to the panel decides whose estate it shows: this one follows the selected
    // opponent instead of the main player.
    const OpponentEstate opponent(nullptr, OpponentEstate::OPPONENT_PANEL,
                                  PRect(32, 330, 675, 540));
    t.doc.SelectedOpponent = 1;
    EXPECT_EQ(opponent.GetPlayer(), 1);
}

// The estate's places look able to act only on a turn this computer plays for their seat, and
// follow the turn at every update.
TEST_F(OpponentEstateTest, ItsPlacesAreEnabledOnlyOnTheSeatsOwnTurnHere)
{
    t.SetTurn(0, RoleMayor);
    // Updates the estate, then counts the disabled cells and all cells of both grids. Comparing
    // the two numbers tells whether none or all of them are disabled.
    const auto disabledPlaces = [&]
    {
        estate->UpdateState();
        int disabled = 0;
        int places = 0;
        for (const char* const name :
             {OpponentEstate::PLANTATION_GRID, OpponentEstate::BUILDING_GRID})
        {
            PArraySTL<PControl*>& cells = estate->GetDescendant(name)->GetDescendants();
            for (uint32_t i = 0; i < cells.GetSize(); ++i)
            {
                disabled += (cells[i]->GetState() & PCS_DISABLED) != 0 ? 1 : 0;
                ++places;
            }
        }
        // Without any cell the comparisons below would hold for an empty estate too.
        EXPECT_GT(places, 0);
        return std::make_pair(disabled, places);
    };
    const auto [none, places] = disabledPlaces();
    EXPECT_EQ(none, 0);
    t.Seat(0)->SetSeatType(SeatRemoteHuman);
    EXPECT_EQ(disabledPlaces().first, places) << "not this computer's turn";
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    EXPECT_EQ(disabledPlaces().first, 0);
}

TEST_F(OpponentEstateTest, WithoutASelectedOpponentThePanelShowsNothingAndIgnoresClicks)
{
    // Seat 1 is local, has the turn and owns an occupied tile. A panel that wrongly fell back to
    // it would have something to draw and a colonist to move.
    t.SetTurn(1, RoleMayor);
    t.Seat(1)->SetSeatType(SeatLocalHuman);
    t.ClearSeat(1);
    t.GivePlantation(1, PlantationCorn, true);
    estate = std::make_unique<OpponentEstate>(nullptr, OpponentEstate::OPPONENT_PANEL,
                                              PRect(32, 330, 675, 540));
    t.doc.SelectedOpponent = -1;
    rs->sprites.clear();
    estate->Render();
    EXPECT_TRUE(Sprites().empty());
    // The click counts as handled although nothing happens, so the return value alone does not
    // show that a move was made.
    EXPECT_EQ(Click("Plantations", 0), 1);
    EXPECT_EQ(ListElementAt(t.Seat(1)->plantations, 0)->occupied, 1);
}

TEST_F(OpponentEstateTest, MayorClicksMoveColonistsBetweenTownAndTiles)
{
    t.SetTurn(0, RoleMayor);
    t.game->awaitingGoAhead = 0;
    t.GivePlantation(0, PlantationCorn, false);
    t.GivePlantation(0, PlantationSugar, true);
    t.GiveBuilding(0, SmallMarket, 0);
    t.GiveBuilding(0, LargeIndigoPlant, 1);

    // The town count steers this sequence. It starts at 0, becomes 1 when the sugar tile is
    // emptied, 0 when the market takes the colonist, 1 when the indigo plant gives one back, and 0
    // when the plant takes it again.
    EXPECT_EQ(Click("Plantations", 0), 1);
    EXPECT_EQ(Tile(0).occupied, 0) << "no colonist in the town";
    EXPECT_EQ(Click("Plantations", 1), 1);
    EXPECT_EQ(Tile(1).occupied, 0);
    EXPECT_EQ(t.Seat(0)->townColonists, 1);
    EXPECT_EQ(Click("Buildings", 0), 1);
    EXPECT_EQ(House(0).colonists, 1);
    ASSERT_EQ(t.Seat(0)->townColonists, 0);
    EXPECT_EQ(Click("Buildings", 1), 1);
    EXPECT_EQ(House(1).colonists, 0)
        << "none in town: a building with room gives its colonist back";
    EXPECT_EQ(Click("Buildings", 1), 1);
    EXPECT_EQ(House(1).colonists, 1) << "one in town: a building with room takes it";
    EXPECT_EQ(Click("Buildings", 0), 1);
    EXPECT_EQ(House(0).colonists, 0) << "a full building gives its colonist back";
    // The seat has two buildings, so index 5 names no building; the click is still reported as
    // handled.
    EXPECT_EQ(Click("Buildings", 5), 1) << "beside the buildings";

    EXPECT_EQ(Click("Buildings", 0, AE_SEL_CHANGED), 0) << "a selection change is no click";
    EXPECT_EQ(House(0).colonists, 0);

    t.Seat(0)->SetSeatType(SeatRemoteHuman);
    EXPECT_EQ(Click("Buildings", 0), 1);
    EXPECT_EQ(House(0).colonists, 0) << "not this computer's turn";
}

TEST_F(OpponentEstateTest, AGuesthouseClickArmsAMoveThatTheNextFittingTileTakes)
{
    t.SetTurn(0, RoleSettler);
    t.GivePlantation(0, PlantationCorn, false);
    t.GivePlantation(0, PlantationForest, false);
    t.GiveBuilding(0, Guesthouse, 1);
    t.GiveBuilding(0, SmallMarket, 0);
    // The clicks below use index 0 for the Guesthouse, so its position in the list is made sure of
    // first.
    ASSERT_EQ(House(0).id, Guesthouse);
    ASSERT_TRUE(t.game->CanUseGuesthouse(t.Seat(0)));

    EXPECT_EQ(Click("Buildings", 0), 1);
    EXPECT_TRUE(t.doc.GuesthouseMode);
    Click("Plantations", 1);
    EXPECT_TRUE(t.doc.GuesthouseMode) << "a forest takes no colonist";
    EXPECT_EQ(Tile(1).occupied, 0);
    Click("Plantations", 0);
    EXPECT_FALSE(t.doc.GuesthouseMode);
    EXPECT_EQ(Tile(0).occupied, 1);
    // The guest comes out of the Guesthouse itself: its count goes from 1 to 0 while the town
    // stays at 0.
    EXPECT_EQ(House(0).colonists, 0);
    EXPECT_EQ(t.Seat(0)->townColonists, 0);
}

// Every click on the acting seat's estate, through games of the expansion played at random: each
// is the rules' listed move of the place clicked or nothing, as kept for them.
TEST_F(OpponentEstateTest, EveryClickOnTheEstateThroughAGameIsTheListedMoveOfItsPlace)
{
    Game& game = *t.game;
    // The seed is fixed, so each run plays the same game; the stored text could not be compared
    // otherwise.
    std::mt19937 random(6400u);
    randomplay::SetUp(game, 4, randomplay::BoardKind::RandomBoard, random);
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        // Every seat is made local, since clicks on the estate act only on a turn played at this
        // computer.
        it.Current()->SetSeatType(SeatLocalHuman);
    }
    std::string clicks;
    for (int step = 0; step < 900 && game.gameOver == 0; ++step)
    {
        const int32_t seat = ListIndexOf(game.players, game.currentPlayer);
        // The estate shows the main player's seat, so the main player has to follow the turn.
        t.doc.MainPlayer = seat;
        const Player& acting = *game.currentPlayer;
        std::string line;
        // The loop runs one index past the last tile, so the place beside the tiles is clicked as
        // well; the building loop does the same.
        for (int i = 0; i <= acting.GetPlantationCount(); ++i)
        {
            line += " P" + std::to_string(i) +
                    ClickEffect(game, "Plantations", i, static_cast<uint32_t>(step));
        }
        for (int i = 0; i <= static_cast<int>(acting.buildings.GetCount()); ++i)
        {
            line += " B" + std::to_string(i) +
                    ClickEffect(game, "Buildings", i, static_cast<uint32_t>(step));
        }
        // Only the states in which a click does something are kept.
        if (line.find_first_not_of(" PB0123456789.") != std::string::npos)
        {
            clicks += std::to_string(step) + " round " + std::to_string(game.round) + " phase " +
                      std::to_string(game.phase) + " seat " + std::to_string(seat) + ":" + line +
                      "\n";
        }
        const std::vector<Move> moves = randomplay::LegalMoves(game);
        ASSERT_FALSE(moves.empty());
        // The generator is seeded by the step before the move, because the clicks tried above have
        // drawn from it and must not influence how the game goes on.
        crt::srand(static_cast<uint32_t>(step));
        randomplay::ApplyMove(game, moves[random() % moves.size()]);
    }
    ExpectStoredText("estate_clicks", clicks);
}

// A click on the Guesthouse and one on a tile move a guest exactly where the rules list a guest
// move, in every phase in which guests move, and the referee of network play takes each.
TEST_F(OpponentEstateTest, EveryGuestMoveTheEstateMakesIsAListedMoveTheRefereeTakes)
{
    guestturns::ExpectScreenMovesListedGuests(
        t,
        [this](const guestturns::Place& place, int32_t index)
        {
            // The first click arms the guest move and the second names its target. The
            // Guesthouse's index is looked up each time, because its place in the list depends on
            // the game at hand.
            Click("Buildings", guestturns::IndexOf(*t.game, {true, Guesthouse, false}));
            Click(place.building ? "Buildings" : "Plantations", index);
        });
}

TEST_F(OpponentEstateTest, AnArmedMoveWithoutAnOccupiedGuesthouseMovesNothing)
{
    t.SetTurn(0, RoleMayor);
    t.game->awaitingGoAhead = 0;
    t.GiveBuilding(0, Guesthouse, 0);
    t.GiveBuilding(0, SmallMarket, 1);
    t.GiveBuilding(0, Office, 0);
    // The mode is set by hand because the Guesthouse here has no colonist to send.
    t.doc.GuesthouseMode = true;

    Click("Buildings", 1);
    EXPECT_EQ(House(1).colonists, 0) << "a full building falls through to the mayor's rules";
    EXPECT_TRUE(t.doc.GuesthouseMode);
    // The market's colonist went to the town, as in an ordinary mayor click.
    EXPECT_EQ(t.Seat(0)->townColonists, 1);

    // With the town empty as well, neither the Guesthouse nor the town can supply the office, so
    // the click only ends the mode.
    t.Seat(0)->townColonists = 0;
    Click("Buildings", 2);
    EXPECT_FALSE(t.doc.GuesthouseMode);
    EXPECT_EQ(House(2).colonists, 0);
    EXPECT_EQ(House(0).colonists, 0);
}

TEST_F(OpponentEstateTest, ATutorialStepLetsOnlyItsOwnControlAct)
{
    t.SetTurn(0, RoleMayor);
    t.game->awaitingGoAhead = 0;
    t.GivePlantation(0, PlantationCorn, true);
    TutorialController tutorial;
    SetTutorial(&tutorial);
    tutorial.AddStep("RoleMayor", 1);
    EXPECT_EQ(Click("Plantations", 0), 1);
    // A click that the step holds back still returns 1, so the unchanged tile is the real proof.
    EXPECT_EQ(Tile(0).occupied, 1) << "the step waits for another control";
    tutorial.ClearSteps();
    tutorial.AddStep("Plantations", 1);
    Click("Plantations", 0);
    EXPECT_EQ(Tile(0).occupied, 0);
    EXPECT_EQ(tutorial.IsMessagePending(), 1);
    // The controller is a local object, so it is taken out of use before it goes out of scope.
    SetTutorial(nullptr);
}
} // namespace
