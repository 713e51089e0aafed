/*
 * Tests the side panel that carries the role cards, ships, wharves, trading places and supply
 * counts, and then a whole board played by clicks. The first group sends actions by control name
 * and compares the game, the delay of the computer seats, the sounds or the drawn output with what
 * the position allows. Game state is changed directly, so a test calls the panel's update before
 * it reads pictures, visibility or texts. The second group places the panels under one window and
 * lets seat 0 play by clicks at screen positions, while the other seats are stepped by the
 * program.
 */
#include "game/screens/board/PanelCello.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/PButton.h"
#include "Core/PSprite.h"
#include "Core/PWindow.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/OpponentEstate.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/tutorial/TutorialController.h"
#include "tests/support/game/BoardClicks.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/PanelFixture.h"
#include "tests/support/game/SampleLog.h"

namespace
{
// Indexed by role number, so the order must be that of the role constants; the card lookup and the
// pictures checked below depend on it.
const char* const RoleCards[ROLE_COUNT] = {"RoleSettler",     "RoleMayor",      "RoleBuilder",
                                           "RoleCraftsman",   "RoleTrader",     "RoleCaptain",
                                           "RoleProspector1", "RoleProspector2"};

class PanelCelloTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        t.ClearSeat(0);
        panel = std::make_unique<PanelCello>(nullptr, 0);
    }
    void TearDown() override
    {
        // The panel is destroyed before the base fixture takes down what it was built on. The
        // screen links are set back because a test may have put its own function there, which
        // later tests must not call.
        panel.reset();
        GetScreenLinks() = ScreenLinks();
        PanelFixture::TearDown();
    }

    // The role's name must belong to a button in the panel's script, since the result is used as a
    // button at once.
    PButton& Card(int role)
    {
        return *dynamic_cast<PButton*>(panel->GetDescendant(RoleCards[role]));
    }
    std::string DisabledImage(int role)
    {
        // The picture for the disabled state tells more than the state itself: a taken card or one
        // out of play has a file name ending in "c", while a card that is merely blocked keeps the
        // plain one.
        return std::string(Card(role).GetBmpDisabled()->GetTextureName());
    }
    PControl& Child(const char* name) { return *panel->GetDescendant(name); }
    // Hides the base method of the same name and always sends to the fixture's panel. A test with
    // a second panel has to call the base method by its full name.
    int Act(const char* source, uint32_t index = 0)
    {
        return PanelFixture::Act(*panel, source, index);
    }

    std::unique_ptr<PanelCello> panel;
};

TEST_F(PanelCelloTest, ThePanelPlacesItsGridsAndFramesAfterTheControlsOfItsScript)
{
    struct Expected
    {
        const char* name;
        const char* rect;
    };
    // The rectangles are in screen coordinates. Ship1 is 923 - 803 = 120 wide for its four places,
    // which makes 30 a place; Ship2 and Ship3 are 150 and 180 wide.
    const Expected grids[] = {{"RandomPlantations", "732 406 1012 446"},
                              {"Ship1", "803 147 923 179"},
                              {"Ship2", "794 197 944 229"},
                              {"Ship3", "775 247 955 279"},
                              {"Wharf", "723 297 753 329"},
                              {"SmallWharf", "863 297 1013 329"},
                              {"TradingHouse", "762 343 882 375"},
                              {"TradingPost", "897 343 927 375"},
                              {"PhaseFrame", "709 453 1023 763"},
                              {"PlantFrame", "704 376 1024 452"}};
    // The first ship's width follows its capacity, so the number of places is made sure of before
    // the rectangles are compared.
    ASSERT_EQ(t.game->ships[0].capacity, 4) << "three seats";
    for (const Expected& grid : grids)
    {
        PControl& control = Child(grid.name);
        EXPECT_EQ(RectText(control.GetAbsoluteRect(control.GetRect())), grid.rect) << grid.name;
    }
    // The frame lies over the role cards, so it must not be picked by the mouse, or it would take
    // the clicks meant for them.
    EXPECT_EQ(Child("PhaseFrame").GetState() & PCS_UNPICKABLE, PCS_UNPICKABLE);
    EXPECT_NE(panel->GetMask(), nullptr);
    // The last child must be the second frame, which shows that the grids and frames were added
    // after the script's controls.
    const uint32_t count = panel->GetDescendantCount();
    EXPECT_EQ(std::string(panel->GetDescendants()[count - 1]->GetName()), "PlantFrame");

    for (const int layout : {0, 1})
    {
        SCOPED_TRACE(layout);
        PanelCello made(nullptr, layout);
        ExpectLaidOut(made,
                      {"RoleSettler", "RoleMayor", "RoleBuilder", "RoleCraftsman", "RoleTrader",
                       "RoleCaptain", "RoleProspector1", "RoleProspector2", "Pass", "BuildingMenu",
                       "WharfGoodQty", "VPChipsQty", "ColonistsEuropeQty", "ColonistsShipQty",
                       "SupplyGoods1", "SupplyGoods2", "SupplyGoods3", "SupplyGoods4",
                       "SupplyGoods5"},
                      {"RandomPlantations", "Ship1", "Ship2", "Ship3", "Wharf", "SmallWharf",
                       "TradingHouse", "TradingPost"});
    }
}

TEST_F(PanelCelloTest, TheProspectorCardsAreInPlayByTheNumberOfSeats)
{
    struct Case
    {
        int seats;
        bool first;
        bool second;
    };
    for (const Case& c : {Case{3, false, false}, Case{4, true, false}, Case{5, true, true}})
    {
        SCOPED_TRACE(c.seats);
        gametest::StartedGame other(c.seats);
        // Cards are also disabled when it is not a local seat's turn. Making the acting seat local
        // leaves the number of seats as the only reason.
        other.Seat(other.game.actingPlayer)->SetSeatType(SeatLocalHuman);
        // The other game ends with each round of the loop, so the document's own game is
        // remembered here and put back before that.
        Game* const own = t.doc.GetGame();
        t.doc.SetGame(&other.game);
        panel->UpdateState();
        EXPECT_EQ(Card(RoleProspector1).GetState() & PCS_DISABLED, c.first ? 0u : PCS_DISABLED);
        EXPECT_EQ(Card(RoleProspector2).GetState() & PCS_DISABLED, c.second ? 0u : PCS_DISABLED);
        EXPECT_EQ(DisabledImage(RoleProspector1), c.first ? "f_07.png" : "f_07c.png");
        EXPECT_EQ(DisabledImage(RoleProspector2), c.second ? "f_08.png" : "f_08c.png");
        EXPECT_EQ(Card(RoleSettler).GetState() & PCS_DISABLED, 0u);
        t.doc.SetGame(own);
    }
}

TEST_F(PanelCelloTest, ATakenCardShowsItsTakenPictureAndThePlayedRoleIsChecked)
{
    // A phase of -1 means that no role is being played and the seat is to choose one.
    t.SetTurn(0, -1);
    // A card whose entry holds its own role number is free to be chosen.
    t.game->roleCards[RoleBuilder] = RoleBuilder;
    t.game->roleCards[RoleSettler] = RoleSettler;
    EXPECT_EQ(Act("RoleBuilder"), 1);
    ASSERT_EQ(t.game->phase, RoleBuilder);
    panel->UpdateState();
    EXPECT_EQ(DisabledImage(RoleBuilder), "f_03c.png");
    // One comparison covers three flags: checked and highlighted must be set and disabled must be
    // clear.
    EXPECT_EQ(Card(RoleBuilder).GetState() & (PCS_CHECKED | PCS_HIGHLIGHTED | PCS_DISABLED),
              PCS_CHECKED | PCS_HIGHLIGHTED)
        << "the played card keeps its lit face";
    const std::vector<int64_t> before = Snapshot(*t.game);
    Act("RoleBuilder");
    EXPECT_EQ(Snapshot(*t.game), before) << "a taken card is not chosen again";
    // The settler card was not taken, so it keeps the plain picture although it is disabled.
    EXPECT_EQ(DisabledImage(RoleSettler), "f_01.png");
    EXPECT_EQ(Card(RoleSettler).GetState() & (PCS_CHECKED | PCS_DISABLED), PCS_DISABLED)
        << "no role is chosen while one is played";
}

TEST_F(PanelCelloTest, ClicksActOnlyOnTheLocalTurnAndDuringTheGoAheadWaitOnlyPassActs)
{
    t.SetTurn(0, -1);
    t.game->roleCards[RoleSettler] = RoleSettler;
    t.game->awaitingGoAhead = 1;
    // The panel reports the click as handled even when the wait stops it, so the phase has to be
    // checked as well.
    EXPECT_EQ(Act("RoleSettler"), 1);
    EXPECT_EQ(t.game->phase, -1) << "waiting for the go-ahead";
    EXPECT_EQ(Act("Pass"), 1);
    EXPECT_EQ(t.game->awaitingGoAhead, 0);

    t.Seat(0)->SetSeatType(SeatAiProfessional);
    const std::vector<int64_t> before = Snapshot(*t.game);
    EXPECT_EQ(Act("RoleSettler"), 1);
    EXPECT_EQ(Act("Pass"), 1);
    EXPECT_EQ(Snapshot(*t.game), before) << "a computer seat's turn";

    t.Seat(0)->SetSeatType(SeatLocalHuman);
    // Only a name the panel does not know returns 0; a known control that may not act still
    // returns 1.
    EXPECT_EQ(Act("Unknown"), 0);
    EXPECT_EQ(Act("RoleSettler"), 1);
    EXPECT_EQ(t.game->phase, RoleSettler);
}

TEST_F(PanelCelloTest, PassActsOnlyForALocalSeatOnItsOwnTurnInEveryPhaseATurnCanEnd)
{
    struct Phase
    {
        const char* name;
        int32_t phase;
        int32_t storageStep;
    };
    // Storage is not a phase of its own but the captain's phase with the storage step set.
    const Phase phases[] = {{"settler", RoleSettler, 0}, {"mayor", RoleMayor, 0},
                            {"builder", RoleBuilder, 0}, {"trader", RoleTrader, 0},
                            {"captain", RoleCaptain, 0}, {"storage", RoleCaptain, 1}};
    struct Seat
    {
        const char* name;
        int32_t type;
        int viewedIsland;
        bool passes;
    };
    // A viewed island of -1 means that no other island is open. The second case differs from the
    // first in this value alone, so the view by itself must stop the pass.
    const Seat seats[] = {{"a local human", SeatLocalHuman, -1, true},
                          {"a local human viewing another island", SeatLocalHuman, 1, false},
                          {"a computer seat", SeatAiProfessional, -1, false},
                          {"a remote human", SeatRemoteHuman, -1, false}};
    for (const Phase& p : phases)
    {
        for (const Seat& seat : seats)
        {
            // The seat and the turn are set up again for each pair, because a pass in an earlier
            // one has changed the game.
            t.ClearSeat(0);
            t.SetTurn(0, p.phase);
            t.game->storageStep = p.storageStep;
            t.game->shippedThisTurn = 1;
            t.game->guesthouseRound = 0;
            t.game->awaitingGoAhead = 0;
            t.Seat(0)->SetSeatType(seat.type);
            t.doc.SelectedIsland = seat.viewedIsland;
            // Makes sure that the rules let the turn end here. A pass that does nothing is then
            // due to the seat type or the open island and not to the phase.
            ASSERT_EQ(t.game->CanEndTurn(), 1) << p.name;
            const std::vector<int64_t> before = Snapshot(*t.game);
            EXPECT_EQ(Act("Pass"), 1);
            EXPECT_EQ(Snapshot(*t.game) != before, seat.passes) << p.name << ", " << seat.name;
        }
    }
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    t.doc.SelectedIsland = -1;
}

TEST_F(PanelCelloTest, ShipsAndWharvesTakeOnlyTheSelectedGood)
{
    for (Ship& ship : t.game->ships)
    {
        // Empty ships rule out that a good is refused because of cargo already on board.
        ship.Clear();
    }
    t.GiveBuilding(0, SmallWharf, 1);
    t.SetTurn(0, RoleCaptain);
    t.game->storageStep = 0;
    t.game->shippedThisTurn = 0;
    t.Seat(0)->goods[GoodSugar] = 2;
    t.Seat(0)->goods[GoodCorn] = 1;

    t.doc.SetSelectedGood(0, -1);
    // Without a selected good the click is handled but loads nothing.
    EXPECT_EQ(Act("Ship1"), 1);
    EXPECT_EQ(t.game->ships[0].load, 0) << "no good selected";
    EXPECT_EQ(Act("SmallWharf"), 1);
    EXPECT_EQ(t.Seat(0)->smallWharfBarrels[GoodCorn] + t.Seat(0)->smallWharfBarrels[GoodSugar], 0);

    t.doc.SetSelectedGood(0, GoodSugar);
    // Each click moves one barrel. The seat holds two sugar and one corn, so it takes three clicks
    // to empty its store, and the delay may start only after the third.
    Act("SmallWharf");
    EXPECT_EQ(t.Seat(0)->smallWharfBarrels[GoodSugar], 1);
    EXPECT_EQ(t.doc.GetAiDelay(), 0) << "the seat still holds goods";
    Act("SmallWharf");
    t.doc.SetSelectedGood(0, GoodCorn);
    Act("SmallWharf");
    EXPECT_FALSE(t.Seat(0)->HasGoods());
    EXPECT_GT(t.doc.GetAiDelay(), 0) << "the last barrel starts the delay";
}

TEST_F(PanelCelloTest, ACargoShipTakesTheSelectedGoodAndStartsTheDelay)
{
    for (Ship& ship : t.game->ships)
    {
        ship.Clear();
    }
    t.SetTurn(0, RoleCaptain);
    t.game->storageStep = 0;
    t.game->shippedThisTurn = 0;
    t.Seat(0)->goods[GoodIndigo] = 3;
    t.doc.SetSelectedGood(0, GoodIndigo);
    // The control names count from 1 and the ships from 0, so "Ship2" is the ship at index 1. All
    // three indigo barrels go aboard with one click.
    Act("Ship2", 0);
    EXPECT_EQ(t.game->ships[1].load, 3);
    EXPECT_EQ(t.game->ships[1].good, GoodIndigo);
    EXPECT_GT(t.doc.GetAiDelay(), 0);
}

// The Wharf ships the whole selected good once a turn, with the loading sound, and starts the
// computer seats' delay; without an occupied Wharf a click does nothing.
TEST_F(PanelCelloTest, TheWharfShipsTheSelectedGoodOnceWithTheLoadingSound)
{
    SampleLog samples;
    t.SetTurn(0, RoleCaptain);
    t.game->storageStep = 0;
    t.game->shippedThisTurn = 0;
    Player& seat = *t.Seat(0);
    seat.goods[GoodCoffee] = 2;
    t.doc.SetSelectedGood(0, GoodCoffee);
    // The first click comes before the seat owns a Wharf. Barrels, sounds and delay must all stay
    // as they were, so that the changes after the building is given are due to it.
    EXPECT_EQ(Act("Wharf"), 1);
    EXPECT_EQ(seat.goods[GoodCoffee], 2) << "no Wharf";
    EXPECT_TRUE(samples.Take().empty());
    EXPECT_EQ(t.doc.GetAiDelay(), 0);

    t.GiveBuilding(0, Wharf, 1);
    const int32_t chips = seat.vpChips;
    Act("Wharf");
    EXPECT_EQ(seat.goods[GoodCoffee], 0);
    EXPECT_GT(seat.vpChips, chips);
    EXPECT_EQ(samples.Take(), std::vector<std::string>{"sound/load.wav"});
    EXPECT_GT(t.doc.GetAiDelay(), 0);

    // A new barrel is handed out so that there is something to ship; the refusal can then only
    // come from the Wharf having been used this turn.
    seat.goods[GoodCoffee] = 1;
    Act("Wharf");
    EXPECT_EQ(seat.goods[GoodCoffee], 1) << "the Wharf ships once a turn";
    EXPECT_TRUE(samples.Take().empty());
}

TEST_F(PanelCelloTest, TheTradingPostSellsOnlyASelectedGoodTheSeatHolds)
{
    t.GiveBuilding(0, TradingPost, 1);
    t.SetTurn(0, RoleTrader);
    t.Seat(0)->goods[GoodTobacco] = 1;
    const int32_t supply = t.game->goodsSupply[GoodTobacco];
    // Two ways to have nothing to sell: no good selected, and coffee selected while the seat holds
    // only tobacco.
    for (const int selected : {-1, static_cast<int>(GoodCoffee)})
    {
        t.doc.SetSelectedGood(0, selected);
        EXPECT_EQ(Act("TradingPost"), 1);
        EXPECT_EQ(t.game->tradingPostGood, -1) << selected;
    }
    t.doc.SetSelectedGood(0, GoodTobacco);
    Act("TradingPost");
    EXPECT_EQ(t.game->tradingPostGood, GoodTobacco);
    // The barrel sold goes back to the supply, which is why the count was noted before the sale.
    EXPECT_EQ(t.game->goodsSupply[GoodTobacco], supply + 1);
    EXPECT_EQ(t.Seat(0)->doubloons, 4) << "tobacco 3 and the trader's doubloon";
}

TEST_F(PanelCelloTest, TheFramesShowWhatTheLocalSeatMayDoNow)
{
    // With no role in play the local seat has to choose one, so the frame around the cards shows
    // and blinks.
    t.SetTurn(0, -1);
    panel->UpdateState();
    EXPECT_EQ(Child("PhaseFrame").IsVisible(), 1);
    EXPECT_NE(Child("PhaseFrame").IsAlphaBlink(), 0u);
    EXPECT_EQ(Child("PlantFrame").IsVisible(), 0);

    t.game->phase = RoleSettler;
    t.game->plantationTaken = 0;
    t.game->forestChoicePending = 0;
    panel->UpdateState();
    EXPECT_EQ(Child("PhaseFrame").IsVisible(), 0);
    EXPECT_EQ(Child("PlantFrame").IsVisible(), t.game->CanSettle() ? 1 : 0);
    // The line above compares the frame with the rule; this one makes sure that the rule says yes,
    // so that the frame was really seen to appear.
    EXPECT_TRUE(t.game->CanSettle());
    // One tile is remembered so that the offer can be emptied and filled again. It is back in
    // place before the forest choice is tested, so an empty offer cannot be what hides the frame
    // there.
    const int32_t kept = t.game->plantationOffer[0];
    std::fill(std::begin(t.game->plantationOffer), std::end(t.game->plantationOffer), -1);
    t.game->plantationOffer[0] = kept;
    panel->UpdateState();
    EXPECT_EQ(Child("PlantFrame").IsVisible(), 1) << "one tile left to take";
    t.game->plantationOffer[0] = -1;
    panel->UpdateState();
    EXPECT_EQ(Child("PlantFrame").IsVisible(), 0) << "the estate has room but the offer is empty";
    t.game->plantationOffer[0] = kept;
    t.game->forestChoicePending = 1;
    panel->UpdateState();
    EXPECT_EQ(Child("PlantFrame").IsVisible(), 0) << "the newest plantation may become a forest";

    // The phase is -1 again, which showed the frame at the start of the test, so the open island
    // is what hides it now.
    t.doc.SelectedIsland = 1;
    t.game->phase = -1;
    panel->UpdateState();
    EXPECT_EQ(Child("PhaseFrame").IsVisible(), 0) << "another island is open";
}

TEST_F(PanelCelloTest, SuppliesAndTheActingSeatsWharvesAreShown)
{
    t.GiveBuilding(0, Wharf, 1);
    t.SetTurn(0, RoleCaptain);
    t.game->vpChipSupply = 61;
    t.game->colonistSupply = 52;
    t.game->colonistShip = 3;
    t.game->goodsSupply[GoodCoffee] = 7;
    t.Seat(0)->wharfBarrels = 9;
    panel->UpdateState();
    EXPECT_EQ(TextOf(*panel, "VPChipsQty"), "61");
    EXPECT_EQ(TextOf(*panel, "ColonistsEuropeQty"), "52");
    EXPECT_EQ(TextOf(*panel, "ColonistsShipQty"), "3");
    EXPECT_EQ(TextOf(*panel, "SupplyGoods5"), "7");
    EXPECT_EQ(TextOf(*panel, "WharfGoodQty"), "9");
    EXPECT_EQ(Child("Wharf").IsVisible(), 1);
    EXPECT_EQ(Child("SmallWharf").IsVisible(), 0);
    t.Seat(0)->wharfBarrels = 8;
    // Seat 0 still owns its Wharf when the turn passes to seat 1. The grid disappears all the
    // same, because it belongs to the seat whose turn it is and not to the local one.
    t.SetTurn(1, RoleCaptain);
    panel->UpdateState();
    EXPECT_EQ(Child("Wharf").IsVisible(), 0) << "the acting seat has no Wharf";
    EXPECT_EQ(dynamic_cast<ItemGrid&>(Child("Wharf")).GetSeat(), 1);
}

TEST_F(PanelCelloTest, DoubloonsAreDrawnOnlyOnCardsCarryingThem)
{
    // All cards are emptied first, so the single coin counted below can only be the trader's.
    std::fill(std::begin(t.game->roleDoubloons), std::end(t.game->roleDoubloons), 0);
    t.game->roleDoubloons[RoleTrader] = 2;
    rs->sprites.clear();
    rs->texts.clear();
    panel->Render();
    int coins = 0;
    for (const std::string& sprite : Sprites())
    {
        // A recorded sprite begins with its file name and goes on with its position, so only the
        // start is compared. Two doubloons still make one coin picture, with the amount written as
        // text.
        coins += sprite.rfind("dublon_maly.png", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(coins, 1);
    panel->Render();
    const std::vector<std::string> texts = Texts();
    // The amount stands 62 to the right of the card's corner and 51 below it: 825 + 62 = 887 and
    // 559 + 51 = 610.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2 887 610 2"), texts.end())
        << "the trader's card lies at (825, 559)";
}

TEST_F(PanelCelloTest, EveryCardInPlayCarriesItsRolesNameCentredOnItsBand)
{
    rs->texts.clear();
    panel->Render();
    const std::vector<std::string> texts = Texts();
    int cards = 0;
    for (int r = 0; r < ROLE_COUNT; ++r)
    {
        const PControl& card = Card(r);
        if (card.IsVisible() == 0)
        {
            continue;
        }
        ++cards;
        const PRect rect = card.GetAbsoluteRect(card.GetRect());
        const std::string expected =
            std::string(static_cast<const char*>(GetLocalizedText(RoleKeyNames[r]))) + " " +
            std::to_string(static_cast<int>((rect.x1 + rect.x2) / 2)) + " " +
            std::to_string(static_cast<int>(rect.y1) + 80) + " 2";
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end())
            << expected << " in " << ::testing::PrintToString(texts);
    }
    // Hidden cards are skipped in the loop, so a lower bound is needed; with every card hidden the
    // test would otherwise pass without comparing a name.
    EXPECT_GE(cards, 6);
}

TEST_F(PanelCelloTest, TheBuildingMenuOpensOverTheRootAndATutorialStepFiltersOtherControls)
{
    // These are static because the function put into the links captures nothing and still has to
    // record how it was called.
    static PControl* openedUnder = nullptr;
    static int openedFlag = -1;
    GetScreenLinks().buildingMenu = [](PControl* parent, int flag) -> PWindow*
    {
        openedUnder = parent;
        openedFlag = flag;
        return nullptr;
    };
    PControl board(nullptr, "SelvanBoard", PRect(0, 0, 1024, 768));
    // A panel inside a board is needed here, since the menu must open under the panel's parent and
    // the fixture's own panel has none.
    auto* const inBoard = new PanelCello(&board, 0);
    EXPECT_EQ(PanelFixture::Act(*inBoard, "BuildingMenu"), 1);
    EXPECT_EQ(openedUnder, &board);
    EXPECT_EQ(openedFlag, 0);

    t.SetTurn(0, -1);
    t.game->roleCards[RoleMayor] = RoleMayor;
    TutorialController tutorial;
    SetTutorial(&tutorial);
    // The step names the settler card, so a click on the mayor card is held back although the card
    // is free and the turn is local.
    tutorial.AddStep("RoleSettler", 1);
    EXPECT_EQ(Act("RoleMayor"), 1);
    EXPECT_EQ(t.game->phase, -1);
    panel->UpdateState();
    EXPECT_EQ(Card(RoleSettler).GetState() & PCS_HIGHLIGHTED, PCS_HIGHLIGHTED)
        << "the step's card is lit";
    EXPECT_EQ(Card(RoleMayor).GetState() & PCS_HIGHLIGHTED, 0u);
    SetTutorial(nullptr);
}

TEST_F(PanelCelloTest, TheThreeDLayoutDrawsItsOwnBackgroundUnlessHidden)
{
    PanelCello layout3D(nullptr, 1);
    // Drops whatever was recorded so far, so the first sprite read below is the first one the
    // layout draws.
    rs->sprites.clear();
    layout3D.Render();
    EXPECT_EQ(Sprites().front(), "menu3d/interface_3d_prawe_tlo.png 512 0 1");
    // A hidden panel must not draw its background either, although it is the panel that paints it
    // and not a child control.
    layout3D.Show(0);
    layout3D.Render();
    EXPECT_TRUE(Sprites().empty());
    panel->Render();
    for (const std::string& sprite : Sprites())
    {
        EXPECT_EQ(sprite.rfind("menu3d/", 0), std::string::npos) << "the 2D layout: " << sprite;
    }
}
} // namespace

namespace
{
// A whole board of panels under the root window: the side panel, the main seat's estate and
// strip, and the opponents' panels, where seat 0 plays by clicks at screen positions and the
// computer seats move by the headless driver.
class BoardClicksTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        GetOptions()->requireGo = 0;
        // The root owns the board and the panels hang under the board, so the fixture keeps plain
        // pointers and deletes none of them.
        board = new PWindow(root.get(), "SelvanBoard", PRect(0, 0, 1024, 768), nullptr);
        cello = new PanelCello(board, 0);
        estate = new OpponentEstate(board, "MainEstate", PRect(32, 31, 675, 241));
        main = new MainPlayerView(board);
        new OpponentView(board, "Opponent1", PRect(9, 550, 188, 691), 1);
        new OpponentView(board, "Opponent2", PRect(189, 550, 368, 691), 2);
        board->Render();
        // Made last, because it takes references to the panels created above. It clicks through
        // the function given here, so each of its moves passes through the screen position of a
        // rectangle.
        moves = std::make_unique<BoardClicks>(t, *cello, *estate, *main,
                                              [this](const PRect& r) { ClickAt(r); });
    }

    // A click of a person at the centre of the rectangle; then the board refreshes and draws.
    void ClickAt(const PRect& rect)
    {
        const PVector2 c = rect.GetCenter();
        // The centre is given as both points, so the pointer does not travel during the click.
        Click(c.x, c.y, c.x, c.y);
        Frame();
        board->Render();
    }

    PWindow* board = nullptr; // owned by the root
    PanelCello* cello = nullptr;
    OpponentEstate* estate = nullptr;
    MainPlayerView* main = nullptr;
    std::unique_ptr<BoardClicks> moves;
};

TEST_F(BoardClicksTest, SeatZeroPlaysRoundsByClicksAgainstTwoComputerSeats)
{
    Game& game = *t.game;
    constexpr int ROUNDS = 8;
    constexpr int STEP_LIMIT = 2000;
    // The loop ends once round 8 is over. The step limit keeps a match that no longer advances
    // from running for ever.
    for (int step = 0; step < STEP_LIMIT && game.round <= ROUNDS && !game.gameOver; ++step)
    {
        if (moves->MyTurn())
        {
            const std::vector<int64_t> before = Snapshot(game);
            moves->Move();
            // A fatal check inside the helper only leaves the helper, so the test has to ask for
            // it here to stop.
            ASSERT_FALSE(HasFatalFailure());
            // A click that missed its control would leave the game as it was; comparing snapshots
            // finds this at the move concerned instead of at the step limit.
            ASSERT_NE(Snapshot(game), before) << "a move of seat 0 changed nothing";
        }
        else
        {
            // Moves the match on while it is not seat 0's turn. The board is drawn afterwards so
            // that the next click meets the new position.
            ASSERT_TRUE(StepMatch(t.doc));
            board->Render();
        }
    }
    // Fails if the loop ended for another reason, either because the game was over early or
    // because the steps ran out.
    EXPECT_GT(game.round, ROUNDS) << "the rounds were played";
    int roles = 0;
    // Adds up the choices over all roles. With one choice a round, eight rounds give at least
    // eight.
    for (const int n : moves->chosen)
    {
        roles += n;
    }
    EXPECT_GE(roles, ROUNDS) << "seat 0 chose a role every round";
    EXPECT_GT(moves->planted, 0);
    // The three counts are added because the way the match goes decides whether goods are shipped,
    // sold or taken as an extra; one of them is enough.
    EXPECT_GT(moves->shipments + moves->sales + moves->extraGoods, 0)
        << "goods were handled by clicks";
}
} // namespace
