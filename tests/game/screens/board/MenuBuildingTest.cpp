/*
 * Drives the purchase window and the building draft through their buttons, double clicks and
 * frames, then reads the outcome from the game, the open windows, the sounds and the drawn text. A
 * purchase test arranges the turn, opens the window, selects a tile and confirms it. The draft
 * tests seat new players and let the root window's frames carry the computer picks, the countdown
 * and the start of the game. Controls show the game as of the last refresh, so a test that changes
 * the game calls UpdateState or runs a frame before it checks them.
 */
#include "game/screens/board/MenuBuilding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/PInput.h"
#include "Core/PWindowMgr.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/tutorial/TutorialController.h"
#include "support/GlyphRenderSystem.h"
#include "tests/support/game/MenuOverBoardFixture.h"
#include "tests/support/game/StoredText.h"

namespace
{
// Purchase-menu cells and what they show on the standard board.
constexpr uint32_t SMALL_INDIGO_CELL = 0;
constexpr uint32_t CITY_HALL_CELL = 22;
// A point inside the first purchase-menu cell.
constexpr float IN_FIRST_CELL_X = 120.0f;
constexpr float IN_FIRST_CELL_Y = 130.0f;

// Opens the purchase window with a tutorial attached, so that tests can tell whether an action
// completed the tutorial's step.
class MenuBuildingTest : public MenuOverBoardFixture
{
protected:
    void SetUp() override
    {
        MenuOverBoardFixture::SetUp();
        SetTutorial(&tutorial);
        Arrange();
    }
    // The local human's builder turn with money for the cheap buildings.
    void Arrange()
    {
        t.SetTurn(0, RoleBuilder);
        t.Seat(0)->doubloons = 5;
        t.game->builtThisTurn = 0;
    }
    void TearDown() override
    {
        // The tutorial is a member of this fixture, so the pointer to it is withdrawn before the
        // member is destroyed.
        SetTutorial(nullptr);
        MenuOverBoardFixture::TearDown();
    }

    MenuBuilding& OpenMenu()
    {
        // A window that did not close itself stays under root, so tests that open another one
        // delete it first.
        auto* const menu = new MenuBuilding(root.get(), 0);
        menu->UpdateState();
        return *menu;
    }
    void Select(MenuBuilding& menu, uint32_t cell)
    {
        // A menu that refuses a purchase has its grid at MS_NONE. Forcing the mode lets a test
        // select a tile anyway and see the purchase itself refused.
        menu.GetGrid()->SetSelectionMode(MS_SINGLE);
        menu.GetGrid()->SetSelected(cell, 1);
    }
    void DoubleClick(float x, float y)
    {
        // Only the double click is sent, with no press before it, so it does not select the tile
        // it hits.
        PMouseEvent event(ME_MOUSE_DOUBLECLICKED, x, y, 0, 0, 0, 0, 0, 0);
        root->MouseDoubleClicked(&event);
    }
    bool Owns(int seat, int32_t building)
    {
        return t.Seat(seat)->FindBuilding(building) != nullptr;
    }

    TutorialController tutorial;
};

// One state of the game and whether the window must allow buying in it. The arrange step runs
// after Arrange() and changes just what the case is about.
struct BuyCase
{
    const char* what;
    std::function<void(AITestGame&)> arrange;
    bool canBuy;
};

TEST_F(MenuBuildingTest, OkAndTheGridAnswerOnlyWhileTheViewedPlayerCanBuy)
{
    const BuyCase cases[] = {
        {"a local human on turn with money", [](AITestGame&) {}, true},
        {"no doubloons and no discount",
         [](AITestGame& g)
         {
             g.Seat(0)->doubloons = 0;
             // With seat 1 as the chooser, seat 0 loses the discount that could make a building
             // free, so zero doubloons buy nothing.
             g.game->roleChooser = 1;
         },
         false},
        {"a computer seat on turn", [](AITestGame& g) { g.SetTurn(1, RoleBuilder); }, false},
        {"already built this turn", [](AITestGame& g) { g.game->builtThisTurn = 1; }, false},
        {"not the builder phase", [](AITestGame& g) { g.SetTurn(0, RoleMayor); }, false},
    };
    for (const BuyCase& c : cases)
    {
        Arrange();
        c.arrange(t);
        auto* const menu = new MenuBuilding(root.get(), 0);
        // The answer and the grid's selection mode must be right straight after construction. The
        // OK button is read after UpdateState.
        EXPECT_EQ(menu->CanBuyNow(), c.canBuy ? 1 : 0) << c.what;
        EXPECT_EQ(menu->GetGrid()->GetSelectionMode(), c.canBuy ? MS_SINGLE : MS_NONE) << c.what;
        menu->UpdateState();
        EXPECT_EQ(Enabled(*menu, "OK"), c.canBuy) << c.what;
        EXPECT_STREQ(menu->GetName(), "MenuBuilding");
        delete menu;
    }
}

// The whole purchase window, every tile with its picture, name, values, copies left, missing money
// and figure, and every counter and button, for a row of builder's turns, as kept for them.
TEST_F(MenuBuildingTest, TheWholeWindowShowsWhatTheViewedSeatMayBuyAndForHowMuch)
{
    struct Case
    {
        const char* what;
        std::function<void(AITestGame&)> arrange;
        // The window is drawn again with its first tile selected.
        bool select = false;
    };
    // The order and names of the cases become the sections of the stored text, so adding, moving
    // or renaming one changes what is compared.
    const Case cases[] = {
        {"five doubloons", [](AITestGame&) {}, true},
        {"none", [](AITestGame& g) { g.Seat(0)->doubloons = 0; }},
        {"rich, an occupied University and two quarries",
         [](AITestGame& g)
         {
             g.Seat(0)->doubloons = 30;
             g.GiveBuilding(0, University, 1);
             g.GivePlantation(0, PlantationQuarry, true);
             g.GivePlantation(0, PlantationQuarry, true);
         },
         true},
        {"the last copies taken",
         [](AITestGame& g)
         {
             g.game->buildingSupply[SmallIndigoPlant] = 0;
             g.game->buildingSupply[SmallMarket] = 1;
             g.game->buildingSupply[Hospice] = 0;
         }},
        {"already built", [](AITestGame& g) { g.game->builtThisTurn = 1; }},
        {"a computer seat's turn", [](AITestGame& g) { g.SetTurn(1, RoleBuilder); }},
        {"the mayor's phase", [](AITestGame& g) { g.SetTurn(0, RoleMayor); }},
        {"nobody on turn", [](AITestGame& g) { g.game->currentPlayer = nullptr; }},
    };
    UseEveryEnglishKey();
    std::string shown;
    for (const Case& c : cases)
    {
        // Takes away what an earlier case gave the seat, such as the University and the quarries,
        // before the money and the turn are set again.
        t.ClearSeat(0);
        Arrange();
        c.arrange(t);
        MenuBuilding& menu = OpenMenu();
        const auto draw = [&](const std::string& title)
        {
            // The renderer's records are emptied first, so that each section holds one drawing and
            // nothing of the frame before it.
            rs->log.Clear();
            rs->sprites.clear();
            rs->texts.clear();
            menu.Render();
            shown += "== " + title + "\n" + Drawn(*rs) + ControlTable(menu);
        };
        draw(c.what);
        if (c.select)
        {
            Select(menu, SMALL_INDIGO_CELL);
            menu.UpdateState();
            draw(std::string(c.what) + ", the first tile selected");
        }
        delete &menu;
    }
    // A game without the buyer's seat, taken in while the window is open (a load), leaves no
    // counter of the old one.
    t.SetTurn(0, RoleBuilder);
    MenuBuilding& menu = OpenMenu();
    Game empty;
    t.doc.SetGame(&empty);
    menu.UpdateState();
    shown += "== the buyer's seat gone\n" + ControlTable(menu);
    // The empty game is a local of this test, so the document gets the fixture's game back before
    // the window is deleted and the local goes out of scope.
    t.doc.SetGame(t.game);
    delete &menu;
    ExpectStoredText("menu_building_turns", shown);
}

TEST_F(MenuBuildingTest, BuyingOnTheBoardPlaysTheBuildSoundOnlyAfterThePurchaseSoundEnded)
{
    PWindow* const board = OpenBoard();
    MenuBuilding& menu = OpenMenu();
    Select(menu, SMALL_INDIGO_CELL);
    const int supply = t.game->buildingSupply[SmallIndigoPlant];

    EXPECT_EQ(Act("OK"), 1);
    EXPECT_TRUE(Owns(0, SmallIndigoPlant));
    EXPECT_EQ(t.game->buildingSupply[SmallIndigoPlant], supply - 1);
    EXPECT_EQ(t.doc.GetAiDelay(), GetOptions()->aiDelay);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
    EXPECT_EQ(samples.Take(), (std::vector<std::string>{"sound/purchase.wav"}));

    // The frames go on while the purchase sample plays: nothing waits for it.
    for (int frame = 0; frame < 3; ++frame)
    {
        root->OnLoop(40.0f);
    }
    EXPECT_TRUE(samples.Take().empty());
    // The end of the purchase sample is what releases the build sound, in the next frame. The
    // frame after that must not play it again.
    samples.EndLast();
    root->OnLoop(40.0f);
    EXPECT_EQ(samples.Take(), (std::vector<std::string>{"sound/build.wav"}));
    root->OnLoop(40.0f);
    EXPECT_TRUE(samples.Take().empty());
    // Nothing that waited for the sample may be left among the board's descendants once the build
    // sound has started.
    EXPECT_EQ(board->GetDescendantCount(), 0u);
}

TEST_F(MenuBuildingTest, BuyingOnTheIslandsPlaysOnlyThePurchaseSound)
{
    t.doc.SelectedIsland = 0;
    MenuBuilding& menu = OpenMenu();
    Select(menu, SMALL_INDIGO_CELL);
    Act("OK");
    EXPECT_TRUE(Owns(0, SmallIndigoPlant));
    // The sounds are taken once, after the sample has ended and a frame has run, so a build sound
    // that followed here would be in the list.
    samples.EndLast();
    root->OnLoop(40.0f);
    EXPECT_EQ(samples.Take(), (std::vector<std::string>{"sound/purchase.wav"}));
}

TEST_F(MenuBuildingTest, ABuildingBeyondTheMoneyIsNotBoughtAndTheWindowCloses)
{
    // Without the chooser's discount one doubloon still buys something, so OK is enabled, but it
    // does not pay for the City Hall.
    t.game->roleChooser = 1;
    t.Seat(0)->doubloons = 1;
    OpenBoard();
    MenuBuilding& menu = OpenMenu();
    ASSERT_TRUE(Enabled(menu, "OK"));
    Select(menu, CITY_HALL_CELL);
    // An enabled OK says that the seat can buy something, not that it can buy the selected tile.
    // The purchase fails, the money stays and the window closes all the same.
    Act("OK");
    EXPECT_FALSE(Owns(0, CityHall));
    EXPECT_EQ(t.Seat(0)->doubloons, 1);
    EXPECT_TRUE(samples.Take().empty());
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuBuildingTest, ADoubleClickBuysOnlyWhenOkWouldAndOnlyAPurchaseCompletesTheStep)
{
    OpenBoard();
    tutorial.AddStep("Buildings", 1);

    t.SetTurn(1, RoleBuilder);
    MenuBuilding& refused = OpenMenu();
    Select(refused, SMALL_INDIGO_CELL);
    // The tile is selected and the point hits it, so the refusal comes from the computer seat's
    // turn alone. The window stays open, which is why the test deletes it.
    DoubleClick(IN_FIRST_CELL_X, IN_FIRST_CELL_Y);
    EXPECT_FALSE(Owns(1, SmallIndigoPlant));
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
    EXPECT_EQ(RootWindows().back(), "MenuBuilding");
    delete &refused;

    t.SetTurn(0, RoleBuilder);
    MenuBuilding& menu = OpenMenu();
    Select(menu, SMALL_INDIGO_CELL);
    // Beside the grid a double click does nothing, even with a tile selected and the money at
    // hand.
    DoubleClick(900.0f, 100.0f);
    EXPECT_FALSE(Owns(0, SmallIndigoPlant));
    EXPECT_EQ(RootWindows().back(), "MenuBuilding");
    DoubleClick(IN_FIRST_CELL_X, IN_FIRST_CELL_Y);
    EXPECT_TRUE(Owns(0, SmallIndigoPlant));
    EXPECT_EQ(tutorial.IsMessagePending(), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuBuildingTest, ADoubleClickWithoutASelectionClosesTheWindowButLeavesTheStepOpen)
{
    OpenBoard();
    tutorial.AddStep("Buildings", 1);
    OpenMenu();
    // The double click acts like OK here: the window closes with nothing bought, and without a
    // purchase the tutorial step is not completed.
    DoubleClick(IN_FIRST_CELL_X, IN_FIRST_CELL_Y);
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuBuildingTest, TheCountersShowTheBuyersMoneyQuarriesForestsAndDiscount)
{
    t.ClearSeat(0);
    t.Seat(0)->doubloons = 7;
    t.GivePlantation(0, PlantationQuarry, true);
    t.GivePlantation(0, PlantationQuarry, true);
    // This quarry is given with false and does not count: the counter shows 2 for three quarries.
    t.GivePlantation(0, PlantationQuarry, false);
    for (int i = 0; i < 3; ++i)
    {
        t.GivePlantation(0, PlantationForest);
    }
    t.GiveBuilding(0, Library, 1);
    MenuBuilding& menu = OpenMenu();
    EXPECT_STREQ(TextOf(menu, "Doubloons"), "7");
    EXPECT_STREQ(TextOf(menu, "Quarries"), "2");
    // Three forests show as 1, so this figure is not a plain count of the tiles.
    EXPECT_STREQ(TextOf(menu, "Forests"), "1");
    EXPECT_STREQ(TextOf(menu, "Privilege"), "T:Privilege: 2");
    // The forest controls already carry their text but stay hidden until a Forest House is on the
    // board.
    EXPECT_FALSE(menu.GetDescendant("Forest")->IsVisible());
    EXPECT_FALSE(menu.GetDescendant("Forests")->IsVisible());

    t.game->boardLayout[9] = ForestHouse;
    // Making seat 1 the chooser takes one off the discount, from 2 to 1. In the mayor's phase,
    // further down, it is 0.
    t.game->roleChooser = 1;
    menu.UpdateState();
    EXPECT_TRUE(menu.GetDescendant("Forest")->IsVisible());
    EXPECT_TRUE(menu.GetDescendant("Forests")->IsVisible());
    EXPECT_STREQ(TextOf(menu, "Privilege"), "T:Privilege: 1");

    t.SetTurn(0, RoleMayor);
    menu.UpdateState();
    EXPECT_STREQ(TextOf(menu, "Privilege"), "T:Privilege: 0");
}

TEST_F(MenuBuildingTest, CancelClosesTheWindowWithoutBuying)
{
    OpenBoard();
    MenuBuilding& menu = OpenMenu();
    Select(menu, SMALL_INDIGO_CELL);
    EXPECT_EQ(Act("Cancel"), 1);
    EXPECT_FALSE(Owns(0, SmallIndigoPlant));
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

// The draft: seats of the given types in a game not yet started, the first one on turn.
// The draft's hint measured as the renderer measures it, where a long name is fitted.
class MenuBuildingDraftTest : public MenuOverBoardFixture
{
protected:
    // gtest runs the constructor before SetUp, so the measuring renderer is already in place when
    // the base fixture sets itself up.
    MenuBuildingDraftTest() { rs = std::make_unique<GlyphRenderSystem>(); }

    // Resets the game first, so a test can call this again for a second draft. Players are named
    // A, B, C by seat, and the hint shows that name. They are added before the draft begins,
    // because the draft puts the first of them on turn.
    void Seat(std::initializer_list<int32_t> types)
    {
        Game& game = *t.game;
        game.Reset();
        int32_t seat = 0;
        for (const int32_t type : types)
        {
            auto* const player =
                new Player(seat, std::string(1, static_cast<char>('A' + seat)).c_str());
            player->seatType = type;
            game.AddPlayer(player);
            ++seat;
        }
        game.BeginBuildingDraft();
        t.doc.MainPlayer = 0;
        t.doc.GamePlayer = -1;
    }
    MenuBuildingDraft& OpenDraft()
    {
        // The refresh fills the hint and sets the buttons, so a test can check them before any
        // frame has run.
        auto* const draft = new MenuBuildingDraft(root.get());
        draft->UpdateState();
        return *draft;
    }
    // The first cell the local human may pick now, selected; false when there is none.
    bool SelectFirstPickable(MenuBuildingDraft& draft)
    {
        // The disabled flags of the cells come from a refresh, so the draft and its grid are both
        // refreshed before the search. The draft is refreshed once more after it, so that OK
        // follows the new selection.
        draft.UpdateState();
        ItemGrid& grid = *draft.GetGrid();
        grid.UpdateState();
        for (uint32_t k = 0; k < grid.GetDescendantCount(); ++k)
        {
            if ((grid.GetDescendants()[k]->GetState() & PCS_DISABLED) == 0)
            {
                grid.SetSelected(k, 1);
                draft.UpdateState();
                return true;
            }
        }
        return false;
    }
    // Fills every free position by the standard board, then takes the listed positions off it
    // again and puts the listed types in their places.
    void FillBoard(std::initializer_list<int32_t> freed,
                   std::initializer_list<std::pair<int32_t, int32_t>> placed)
    {
        // The layout maps a position to a building type, and -1 marks a free position. The placed
        // pairs are written last, so a pair wins over a position that is also listed as freed.
        t.game->SetStandardLayout();
        for (const int32_t position : freed)
        {
            t.game->boardLayout[position] = -1;
        }
        for (const auto& [position, type] : placed)
        {
            t.game->boardLayout[position] = type;
        }
    }

    // Notes the network calls made during a draft as words such as "send" and "close". Its network
    // flag decides whether the draft treats the game as a network game.
    RecordingHost host;
};

TEST_F(MenuBuildingDraftTest, HumanAndComputerPicksFillTheBoardAndTheGameStartsASecondLater)
{
    Seat({SeatLocalHuman, SeatAiProfessional, SeatAiProfessional});
    MenuBuildingDraft& draft = OpenDraft();
    EXPECT_STREQ(draft.GetName(), "MenuBuildingEx");
    EXPECT_STREQ(TextOf(draft, "Hint"), "A, T:Hint.Draft");
    EXPECT_FALSE(draft.GetDescendant("Chat")->IsVisible());
    int humanPicks = 0;
    // Each pass runs one frame, so a round of three seats takes two passes: the human's pick
    // together with seat 1's, then seat 2's. The bound of 40 makes a draft that stalls fail
    // instead of running forever.
    for (int turn = 0; turn < 40 && !t.game->IsLayoutComplete(); ++turn)
    {
        if (t.game->currentPlayer == t.Seat(0))
        {
            ASSERT_TRUE(SelectFirstPickable(draft));
            ASSERT_TRUE(Enabled(draft, "OK"));
            EXPECT_EQ(Act("OK"), 1);
            ++humanPicks;
            // The computer seats pick in the frames after the human's pick, one each.
            EXPECT_EQ(t.game->currentPlayer, t.Seat(1));
        }
        root->OnLoop(10.0f);
    }
    ASSERT_TRUE(t.game->IsLayoutComplete());
    EXPECT_GE(humanPicks, 5);
    draft.UpdateState();
    EXPECT_STREQ(TextOf(draft, "Hint"), "") << "nobody picks any more";
    std::set<int32_t> placed(std::begin(t.game->boardLayout), std::end(t.game->boardLayout));
    // As many different types as there are positions means that no building was placed twice.
    EXPECT_EQ(placed.size(), static_cast<size_t>(BOARD_SIZE));
    // Outside a network game no pick is sent to anyone.
    EXPECT_TRUE(host.calls.empty());

    // The countdown runs from the first frame with the board complete, once per frame.
    while (draft.GetCountdown() == 0)
    {
        root->OnLoop(100.0f);
    }
    EXPECT_EQ(draft.GetCountdown(), MenuBuildingDraft::START_DELAY_MS);
    // Nine frames of 100 ms bring the 1000 ms down to 100, and the tenth frame starts the game.
    for (int frame = 0; frame < 9; ++frame)
    {
        root->OnLoop(100.0f);
    }
    EXPECT_EQ(draft.GetCountdown(), 100);
    EXPECT_EQ(t.game->started, 0);
    root->OnLoop(100.0f);
    EXPECT_EQ(t.game->started, 1);
    EXPECT_EQ(t.game->edition, EditionExpansion);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuBuildingDraftTest, AComputerSeatPicksOnlyWhatItsPlacingAcceptsAndNeverWaitsForever)
{
    Seat({SeatAiProfessional, SeatLocalHuman, SeatAiProfessional});
    // Only the Forest House fits the free position, and the Hacienda stands: a computer seat may
    // not place both, so it places nothing and the human here picks for it.
    FillBoard({ConstructionHut}, {{SmallMarket, ConstructionHut}, {SmallWarehouse, BlackMarket}});
    EXPECT_EQ(MenuBuildingDraft::ComputerPick(*t.game), -1);
    MenuBuildingDraft& draft = OpenDraft();
    root->OnLoop(10.0f);
    // Without a pick seat 0 stays on turn and the countdown stays at 0: the draft has neither
    // moved on nor ended, because a human can still place the building.
    EXPECT_EQ(t.game->currentPlayer, t.Seat(0));
    EXPECT_FALSE(t.game->IsLayoutComplete());
    EXPECT_EQ(draft.GetCountdown(), 0);
    ASSERT_TRUE(SelectFirstPickable(draft));
    // The human's OK places the building for seat 0, since the ban on having both holds for
    // computer seats alone.
    EXPECT_EQ(Act("OK"), 1);
    EXPECT_EQ(t.game->boardLayout[ConstructionHut], ForestHouse);

    // With a choice, every pick is one the placing accepts.
    Seat({SeatAiProfessional, SeatLocalHuman, SeatAiProfessional});
    FillBoard({Hacienda, ConstructionHut}, {});
    // A pick is only named and not placed, so all 50 calls face the same board and a choice that
    // varies gets many chances to go wrong.
    for (uint32_t tick = 0; tick < 50; ++tick)
    {
        const int32_t pick = MenuBuildingDraft::ComputerPick(*t.game);
        EXPECT_TRUE(pick == Hacienda || pick == ConstructionHut || pick == ForestHouse ||
                    pick == BlackMarket)
            << pick;
        EXPECT_TRUE(t.game->CanDraftBuilding(pick, 0)) << pick;
    }
}

TEST_F(MenuBuildingDraftTest, WhenNoBuildingFitsTheFreePositionsTheDraftEnds)
{
    Seat({SeatAiProfessional, SeatLocalHuman, SeatAiProfessional});
    // All three types that fit the free position, the Construction Hut, the Black Market and the
    // Forest House, now stand elsewhere, so that position can never be filled.
    FillBoard(
        {ConstructionHut},
        {{SmallMarket, ConstructionHut}, {SmallWarehouse, BlackMarket}, {Office, ForestHouse}});
    MenuBuildingDraft& draft = OpenDraft();
    root->OnLoop(10.0f);
    // The countdown starts although a position is still free: a draft in which no pick is possible
    // counts as over.
    EXPECT_EQ(draft.GetCountdown(), MenuBuildingDraft::START_DELAY_MS);
    for (int frame = 0; frame < 10; ++frame)
    {
        root->OnLoop(100.0f);
    }
    EXPECT_EQ(t.game->started, 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuBuildingDraftTest, NobodyHerePicksForARemoteSeat)
{
    Seat({SeatRemoteHuman, SeatLocalHuman, SeatAiProfessional});
    MenuBuildingDraft& draft = OpenDraft();
    EXPECT_EQ(draft.GetGrid()->GetSelectionMode(), MS_NONE);
    // The selection is forced on, so that OK, the direct pick, the double click and the frame each
    // have to refuse by themselves.
    draft.GetGrid()->SetSelectionMode(MS_SINGLE);
    draft.GetGrid()->SetSelected(0, 1);
    draft.UpdateState();
    EXPECT_FALSE(Enabled(draft, "OK"));
    EXPECT_EQ(draft.DraftPick(), 0);
    PMouseEvent doubleClick(ME_MOUSE_DOUBLECLICKED, 100.0f, 70.0f, 0, 0, 0, 0, 0, 0);
    root->MouseDoubleClicked(&doubleClick);
    root->OnLoop(10.0f);
    EXPECT_EQ(t.game->currentPlayer, t.Seat(0));
    EXPECT_FALSE(t.game->IsBuildingInLayout(SmallMarket));
}

TEST_F(MenuBuildingDraftTest, InANetworkGameEveryPickIsSentAndOnlyTheHostStarts)
{
    host.network = true;
    Seat({SeatLocalHuman, SeatAiProfessional, SeatRemoteHuman});
    MenuBuildingDraft& draft = OpenDraft();
    for (const char* chat : {"Chat", "Dump", "ChatButton"})
    {
        EXPECT_TRUE(draft.GetDescendant(chat)->IsVisible()) << chat;
    }
    for (int line = 0; line < 20; ++line)
    {
        t.doc.AddChatLine(("line " + std::to_string(line)).c_str());
    }
    draft.UpdateState();
    const std::string chat = TextOf(draft, "Dump").Str();
    EXPECT_NE(chat.find("line 19"), std::string::npos);
    EXPECT_NE(chat.find("line 4"), std::string::npos);
    EXPECT_EQ(chat.find("line 3"), std::string::npos);
    ASSERT_TRUE(SelectFirstPickable(draft));
    Act("OK");
    root->OnLoop(10.0f);
    // One send is the human's pick and the other the computer's, made in the single frame. Seat 2
    // is remote, so the draft then waits for it.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"send", "send"}));
    EXPECT_EQ(t.game->currentPlayer, t.Seat(2));

    // This computer is no host here: a complete board waits for the host's game state.
    FillBoard({}, {});
    // Thirty frames of 100 ms are three times the start delay, enough to show that no countdown
    // starts the game on this computer.
    for (int frame = 0; frame < 30; ++frame)
    {
        root->OnLoop(100.0f);
    }
    EXPECT_EQ(t.game->started, 0);
    EXPECT_EQ(RootWindows().back(), "MenuBuildingEx");
    // Plays the part of the host's state arriving. The draft finds the game started in its next
    // frame and gives way to the board.
    t.game->started = 1;
    root->OnLoop(10.0f);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuBuildingDraftTest, PlacedBuildingsAreMarkedAndUnplaceableOnesDisabled)
{
    Seat({SeatLocalHuman, SeatLocalHuman, SeatLocalHuman});
    MenuBuildingDraft& draft = OpenDraft();
    ItemGrid& grid = *draft.GetGrid();
    grid.SetSelected(1, 1);
    draft.UpdateState();
    EXPECT_EQ(Act("OK"), 1);
    EXPECT_TRUE(t.game->IsBuildingInLayout(Hacienda));
    root->OnLoop(10.0f);
    // Selecting cell 2 after the pick puts a placed cell and a merely selected one into the same
    // drawing.
    grid.SetSelected(2, 1);
    root->Render();
    const std::vector<std::string> sprites = Sprites();
    PArraySTL<PControl*>& cells = grid.GetDescendants();
    // Cell 1 shows the Hacienda, cell 2 the Construction Hut (column first: rows of 88 from 53).
    EXPECT_NE(cells[1]->GetState() & PCS_CHECKED, 0u);
    EXPECT_NE(cells[1]->GetState() & PCS_DISABLED, 0u);
    EXPECT_EQ(cells[2]->GetState() & PCS_DISABLED, 0u);
    EXPECT_NE(cells[2]->GetState() & PCS_HIGHLIGHTED, 0u);
    EXPECT_EQ(cells[3]->GetState() & PCS_CHECKED, 0u);
    int marks = 0;
    for (const std::string& sprite : sprites)
    {
        // A recorded sprite begins with its picture's name, so a match at position 0 counts one
        // mark.
        marks += sprite.rfind("wyb_bud_ozn.png", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(marks, 1);
    // Cell 1 begins at y 53 + 88 = 141, so the mark at 191 lies 50 below the cell's top edge.
    EXPECT_NE(std::find(sprites.begin(), sprites.end(), "wyb_bud_ozn.png 165 191 1"),
              sprites.end());
}

// The draft is a game under way: a session lost there ends it at once, as on the board.
TEST_F(MenuBuildingDraftTest, ALostSessionEndsTheDraftWithItsNoteOverTheMainMenu)
{
    // The note needs its background picture and its layout script, so both are supplied before the
    // session is lost.
    Image("message_box/tlo_msg_01.png", 524, 230);
    archive->Put("lua/MessageBox.lua",
                 "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                 "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n");
    RegisterLostGameScreen();
    host.network = true;
    Seat({SeatRemoteHuman, SeatLocalHuman, SeatAiProfessional});
    // The application's root, under which the document opens the main menu and its note.
    PWindowMgr& windows = *app.GetWindowMgr();
    new MenuBuildingDraft(&windows);
    t.doc.SessionLost = true;
    constexpr int FRAMES_IN_A_SECOND = 25;
    // Each pass runs a frame and then lets the document end the lost game. The loop stops once the
    // flag is cleared, after at most 25 * 40 ms = 1 second.
    for (int frame = 0; frame < FRAMES_IN_A_SECOND && t.doc.SessionLost; ++frame)
    {
        windows.OnLoop(40.0f);
        t.doc.EndLostGame();
    }
    // The screen is registered on the class and not on an object, so it is taken back here or it
    // would outlast this test.
    Doc::SetLostGameScreen(nullptr);
    EXPECT_EQ(WindowNames(windows), (std::vector<std::string>{"MenuMain", "SessionLost"}));
    EXPECT_EQ(t.game->playerCount, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"close"});
}

// The host of a network draft: the chat button leads to the chat line, Enter sends the typed line
// in the host's seat's name, and a complete board starts the game here.
TEST_F(MenuBuildingDraftTest, TheHostChatsFromTheDraftAndStartsTheGameOnceTheBoardIsComplete)
{
    // Declared before the application, so it is destroyed after it.
    UserFolder user;
    // Hides the fixture's recording host of the same name: in this test a real application holds
    // the session, the seats and the chat lines.
    GameApp host("Selvan test");
    host.GetSeats().SetUpSeat(0, SeatLocalHuman, "Hal");
    host.GetSeats().SetUpSeat(1, SeatRemoteHuman, "Gus");
    ASSERT_EQ(host.GetSession().Host("Hal", 1), 1);
    // The lobby gave the host's seat the host's network id.
    host.GetSeats()[0].seatId = static_cast<int32_t>(host.GetSession().GetLocalPlayerId());
    Seat({SeatLocalHuman, SeatRemoteHuman, SeatAiProfessional});
    MenuBuildingDraft& draft = OpenDraft();
    PControl& chat = *draft.GetDescendant("Chat");
    // With the focus already on the chat line, the check below would pass even if the button did
    // nothing.
    draft.SetFocus(nullptr);
    EXPECT_EQ(Act("ChatButton"), 1);
    EXPECT_EQ(draft.GetFocus(), &chat);

    const TextLineList& said = host.GetDocument().ChatLines;
    chat.SetText("hello");
    // A key other than the two Enter keys must leave the typed text unsent.
    PKeyEvent other(KE_KEY_PRESSED, PInput::KEY_SPACE, 0, 0);
    draft.KeyPressed(&other);
    EXPECT_EQ(said.GetCount(), 0);
    for (const uint32_t key : {PInput::KEY_RETURN, PInput::KEY_NUMPAD_ENTER})
    {
        // Sending empties the field, so each key starts with the text typed anew. The sender shown
        // is Hal from the application's seats, not A from the board's game.
        chat.SetText("hello");
        PKeyEvent enter(KE_KEY_PRESSED, key, 0, 0);
        draft.KeyPressed(&enter);
        ASSERT_EQ(said.GetCount(), key == PInput::KEY_RETURN ? 1 : 2);
        EXPECT_STREQ(*said.GetTail(), "Hal: hello");
        EXPECT_TRUE(chat.GetText().IsEmpty());
    }

    FillBoard({}, {});
    // One frame starts the countdown and ten more run it down, well within the 30 allowed.
    for (int frame = 0; frame < 30 && t.game->started == 0; ++frame)
    {
        root->OnLoop(100.0f);
    }
    EXPECT_EQ(t.game->started, 1);
    EXPECT_EQ(t.game->edition, EditionExpansion);
}

// The hint's face shrinks for a hint too long for its box and is its layout's size again once the
// hint fits.
TEST_F(MenuBuildingDraftTest, TheHintShrinksOnlyWhileItsTextIsTooLongForItsBox)
{
    Seat({SeatLocalHuman, SeatAiProfessional});
    MenuBuildingDraft& draft = OpenDraft();
    const PControl& hint = *draft.GetDescendant("Hint");
    const uint32_t layout = hint.GetFontDesc().size;
    std::string words;
    // Sixty words of five characters make 300, far more than the box can hold at its layout's
    // size.
    for (int word = 0; word < 60; ++word)
    {
        words += "pick ";
    }
    UseLanguage({{"Hint.Draft", words}});
    draft.UpdateState();
    EXPECT_LT(hint.GetFontDesc().size, layout);
    // The full size has to come back from the layout. If fitting began from the face already
    // shrunk, the hint would stay small.
    UseLanguage({{"Hint.Draft", "pick"}});
    draft.UpdateState();
    EXPECT_EQ(hint.GetFontDesc().size, layout);
    EXPECT_STREQ(TextOf(draft, "Hint"), "A, pick");
}

TEST_F(MenuBuildingDraftTest, CancelReturnsToTheGameSetUp)
{
    Seat({SeatLocalHuman, SeatAiProfessional, SeatAiProfessional});
    OpenDraft();
    EXPECT_EQ(Act("Cancel"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuNewGame"}));
}
} // namespace
