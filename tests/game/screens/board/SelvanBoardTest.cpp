/*
 * Opens a real board under the fixture's window manager and steps it by hand: frames go in through
 * OnLoop with a time in milliseconds, button presses through Act with the name of their source.
 * The tests then compare what was drawn, which windows stand under the root, what went to the
 * recording host and what the game and document hold. Other screens are reached through the global
 * ScreenLinks, where SetUp puts openers that note their name and add an empty window. Control
 * texts and visibility are read after a call to UpdateState, which brings them up to date. Links,
 * render window, tutorial and lost-game hook are global, so TearDown resets them for the next
 * test.
 */
#include "game/screens/board/SelvanBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/PAnimation.h"
#include "Core/PCore.h"
#include "Core/PInput.h"
#include "Core/PWindowMgr.h"
#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BuildingAndResultScreens.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/MenuBuilding.h"
#include "game/screens/board/OpponentEstate.h"
#include "game/screens/board/PanelConsole.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/menus/MenuGame.h"
#include "game/screens/menus/MenuOptions.h"
#include "game/screens/menus/MenuSaveList.h"
#include "game/screens/tutorial/TutorialController.h"
#include "support/GlyphRenderSystem.h"
#include "tests/support/game/ConsoleFixture.h"
#include "tests/support/game/GameFixture.h"

namespace
{
// Names in the order the windows were opened. The openers are free functions without access to the
// fixture, so they record here; SetUp empties the list for each test.
std::vector<std::string> gOpenedScreens;

// The window carries the same name that is recorded, so a test can find it again with
// GetDescendant, as the lost-session test does to delete "MenuGame".
PWindow* Opened(PControl* parent, const char* name)
{
    gOpenedScreens.push_back(name);
    return new PWindow(parent, name, PVector2::ZERO, nullptr);
}
// The flag ends up in the recorded name, so a test that expects "MenuFinish" also checks that the
// board passed 0.
PWindow* OpenResults(PControl* parent, int flag)
{
    return Opened(parent, flag == 0 ? "MenuFinish" : "MenuFinish 3D");
}
PWindow* OpenRecordedGameMenu(PControl* parent, int flag)
{
    return Opened(parent, flag == 0 ? "MenuGame" : "MenuGame 3D");
}
// SetUp does not install this one. The 3D test does so halfway through, as it also checks the
// board without a 3D screen.
PWindow* Open3D(PControl* parent)
{
    return Opened(parent, "Menu3D");
}

// Room for a whole game state as the network sends it.
constexpr DWORD STATE_BYTES = 64 * 1024;

// An animation that ends by itself, as a swirl does.
class Ending : public PAnimation
{
};

// The hint line measured as the renderer measures it, where a long name is fitted.
class SelvanBoardTest : public ConsoleFixture
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the base class's SetUp already
    // finds this render system in place.
    SelvanBoardTest() { rs = std::make_unique<GlyphRenderSystem>(); }

    void SetUp() override
    {
        ConsoleFixture::SetUp();
        gOpenedScreens.clear();
        // Starts from default links, so that an opener registered by an earlier test cannot show
        // up here; the building menu and 3D links keep their default value.
        GetScreenLinks() = ScreenLinks();
        GetScreenLinks().results = OpenResults;
        GetScreenLinks().inGameMenu = OpenRecordedGameMenu;
        Image("bg00.png", 1024, 768);
        Image("b.png", 40, 20);
        Image("menu_main/menu_glowne_tlo.png", 1024, 768);
        Image("message_box/tlo_msg_01.png", 524, 230);
        Image("message_box/tlo_msg_02.png", 524, 230);
        // Layouts for the windows the board itself can lead to: the main menu after quitting or a
        // lost session, and the message box with the button names the dialogs use.
        archive->Put("lua/MenuMain.lua", "AddButton('MenuMain', 'Exit', 10, 10, 'b.png', '', '', "
                                         "'', '')\n");
        archive->Put("lua/MessageBox.lua",
                     "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                     "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'Yes', 92, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'No', 292, 172, 'b.png', '', '', '', '')\n");
        // Seat 0 is on turn at the start; tests that want a computer seat to move hand the turn to
        // seat 1.
        t.SetTurn(0, RoleMayor);
        window.Setup(1024, 768, 32, 1, 0, 0);
        PCore::GetInstance().SetRenderWindow(&window);
    }
    void TearDown() override
    {
        // PCore holds a plain pointer to the fixture's window member, so it is taken back before
        // that member is destroyed.
        PCore::GetInstance().SetRenderWindow(nullptr);
        // Several tests finish with an Ending still in the manager, which is shared by all tests
        // of the process and would hold up the next board.
        PCore::GetInstance().GetAnimationMgr()->Destroy();
        // The Escape test registers a controller that lives on its own stack and is gone by the
        // time TearDown runs.
        SetTutorial(nullptr);
        GetScreenLinks() = ScreenLinks();
        Doc::SetLostGameScreen(nullptr);
        ConsoleFixture::TearDown();
    }

    PControl& Root() { return *app.GetWindowMgr(); }
    SelvanBoard* Open() { return new SelvanBoard(&Root()); }
    SelvanBoard* Board() { return static_cast<SelvanBoard*>(Root().GetDescendant("SelvanBoard")); }
    // Lists the direct children of the root in their stored order, so comparisons check which
    // windows exist and also their order.
    std::vector<std::string> Windows()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Root().GetDescendantCount(); ++i)
        {
            names.push_back(Root().GetDescendants()[i]->GetName().Str());
        }
        return names;
    }
    // Sends a press as if from the named control and returns the board's answer: 1 when it acted,
    // 0 when it did not, as for a "No" to the quit question. The root is fetched beforehand
    // because the action may remove the board, after which board.GetParent() would be invalid. For
    // the same reason a caller must not use its board reference after a press that leaves the
    // board.
    static int Act(SelvanBoard& board, const char* source, const char* action = nullptr)
    {
        PActionEvent event = Action(source, action);
        PControl* const root = board.GetParent();
        const int done = board.ActionPerformed(&event);
        Settle(root);
        return done;
    }
    // Empties the whole render log as well, so each call reports just the fills since the previous
    // one.
    std::vector<std::string> Veils()
    {
        std::vector<std::string> veils = rs->log.Named("FillRect");
        rs->log.Clear();
        return veils;
    }

    RecordingRenderWindow window;
};

TEST_F(SelvanBoardTest, TheFirstFrameIsBlackAndTheFadeInStartsAfterIt)
{
    SelvanBoard& board = *Open();
    // Drops whatever opening the board has logged, so that the next check sees the fills of a
    // single Render.
    rs->log.Clear();
    board.Render();
    EXPECT_EQ(Veils(), std::vector<std::string>{"FillRect((0, 0, 1024, 768), (0, 0, 0, 1))"});

    // This step does not count towards the fade. With a linear fade, the half-black veil after the
    // following 375 ms means a length of 750 ms; had the 100 ms counted too, the alpha would be
    // about 0.37. The later 400 ms bring the total to 775, past the end.
    board.OnLoop(100.0f);
    board.OnLoop(375.0f);
    board.Render();
    EXPECT_EQ(Veils(), std::vector<std::string>{"FillRect((0, 0, 1024, 768), (0, 0, 0, 0.5))"})
        << "the fade counts from the frame after the first drawing";

    board.OnLoop(400.0f);
    board.Render();
    EXPECT_TRUE(Veils().empty());
    board.OnLoop(100.0f);
    EXPECT_FALSE(board.GetFader().IsActive()) << "a finished fade stays finished";
}

TEST_F(SelvanBoardTest, TheOpponentPanelsShowTheSeatsAfterTheMainSeatInTurn)
{
    // Set before the board is opened, because the first check reads the panels without a frame or
    // an update in between.
    t.doc.MainPlayer = 1;
    SelvanBoard& board = *Open();
    auto seats = [&board]
    {
        std::string shown;
        for (const char* name : {"Main", "Opponent1", "Opponent2", "Opponent3"})
        {
            // A missing control and one of another type both give a null view, shown as "-". With
            // three seats and main seat 1 the opponents are seats 2 and 0, and nothing is left for
            // the third panel.
            const auto* const view = dynamic_cast<PlayerView*>(board.GetDescendant(name));
            shown +=
                std::string(name) + " " + (view ? std::to_string(view->GetSeat()) : "-") + ", ";
        }
        return shown;
    };
    EXPECT_EQ(seats(), "Main 1, Opponent1 2, Opponent2 0, Opponent3 -, ");
    const PControl* const second = board.GetDescendant("Opponent2");
    EXPECT_EQ(RectText(second->GetAbsoluteRect(second->GetRect())), "189 550 368 691");
    EXPECT_EQ(board.GetDescendants()[0]->GetName().Str(), "PanelCello") << "under every control";

    t.doc.MainPlayer = 2;
    // Seat 2 is selected as opponent just as it becomes the main seat; AssignPlayerViews has to
    // drop that selection to -1.
    t.doc.SelectedOpponent = 2;
    board.AssignPlayerViews();
    EXPECT_EQ(seats(), "Main 2, Opponent1 0, Opponent2 1, Opponent3 -, ");
    EXPECT_EQ(t.doc.SelectedOpponent, -1);
}

TEST_F(SelvanBoardTest, TheResultsOpenOnceWhileTheBoardStaysBeneathThem)
{
    SelvanBoard& board = *Open();
    t.game->gameOver = 1;
    t.game->AddPlantationEvent(0, -1, 0);
    for (int frame = 0; frame < 3; ++frame)
    {
        board.OnLoop(40.0f);
        // The opened window may have taken the focus. Giving it back makes the board active in
        // every frame, so that ResultsOpened is what keeps a second results window away.
        Root().SetFocus(&board);
    }
    EXPECT_EQ(gOpenedScreens, std::vector<std::string>{"MenuFinish"});
    EXPECT_TRUE(t.doc.ResultsOpened);
    EXPECT_TRUE(t.game->plantationEvents.IsEmpty());
    EXPECT_EQ(Board(), &board);

    t.game->gameOver = 0;
    board.OnLoop(40.0f);
    EXPECT_FALSE(t.doc.ResultsOpened) << "the next game's end opens them again";
}

// The session lost under whatever lies over the board: within a second of the application's
// frames every window of the game is gone, the note shows over the main menu, the game is emptied
// and nothing more goes to the other computers.
TEST_F(SelvanBoardTest, ALostSessionIsShownAtOnceOverWhateverLiesOverTheBoard)
{
    // The menus' own layouts are their tests' business: a button or two each will do here.
    for (const auto& [screen, extra] :
         {std::pair{MenuBuilding::NAME, ""},
          {MenuGame::NAME, ""},
          {MenuGameLoad::NAME, ""},
          {MenuGameSave::NAME, "AddEdit('MenuGameSave', 'Name', 96, 310, 396, 340)\n"},
          {MenuGameOptions::NAME, ""}})
    {
        // Each screen needs a layout under its own name; the save menu also gets the edit field
        // "Name".
        archive->Put(std::string("lua/") + screen + ".lua",
                     std::string("AddButton('") + screen +
                         "', 'Back', 10, 600, 'b.png', '', '', '', '')\n" + extra);
    }
    Image(MenuBuilding::BACKGROUND, 1024, 768);
    Image(MenuGame::BACKGROUND, 522, 454);
    for (const char* folder : {"menu_dod_load/", "menu_dod_save/", "menu_dod_opcje/"})
    {
        for (const char* picture : {"p_g00", "p_g01", "suwak"})
        {
            Image(std::string(folder) + picture + ".png", 12, 14);
            Mask(std::string(folder) + picture + "_mask.png", 12, 14);
        }
    }
    // The building menu case opens its window through a link that SetUp left at its default, so
    // the registrations have to come before the loop.
    RegisterBuildingAndResultScreens();
    RegisterSaveAndOptionMenus();
    RegisterLostGameScreen();
    host.network = true;
    // One situation to lose the session in: a label for failure messages, a step that puts windows
    // over a fresh board, and the name of the window that must then hold the focus.
    struct Case
    {
        const char* what;
        std::function<void(SelvanBoard&)> open;
        const char* active;
    };
    const Case cases[] = {
        {"the board alone", [](SelvanBoard&) {}, "SelvanBoard"},
        {"the building menu",
         [this](SelvanBoard&) { OpenScreen(GetScreenLinks().buildingMenu, &Root(), 0); },
         MenuBuilding::NAME},
        {"the in-game menu",
         [this](SelvanBoard&) { OpenScreen(GetScreenLinks().inGameMenu, &Root(), 0); },
         MenuGame::NAME},
        {"the save menu", [this](SelvanBoard&) { new MenuGameSave(&Root()); }, MenuGameSave::NAME},
        {"the load menu", [this](SelvanBoard&) { new MenuGameLoad(&Root()); }, MenuGameLoad::NAME},
        {"the options", [this](SelvanBoard&) { new MenuGameOptions(&Root()); },
         MenuGameOptions::NAME},
        {"the question over the load menu",
         [this](SelvanBoard&)
         {
             new MenuGameLoad(&Root());
             ShowMessageBox("AbandonDlg", "Abandon", true, true, 0);
         },
         "AbandonDlg"},
        {"the chat in the large console",
         [](SelvanBoard& board)
         {
             // The large console is a child of the board and not a window of its own, so the focus
             // stays with "SelvanBoard".
             Act(board, "ConsoleSwitch");
             Act(board, "ChatSwitch");
         },
         "SelvanBoard"},
    };
    for (const Case& c : cases)
    {
        // Clears the main menu and note left by the previous case. A deleted window leaves its
        // parent's list, so index 0 is the next one each time.
        while (Root().GetDescendantCount() > 0)
        {
            delete Root().GetDescendants()[0];
        }
        // The previous case ended with an emptied game, so every case needs a new match, and
        // t.game must be fetched again to point at it.
        ASSERT_EQ(SetUpMatch(t.doc, MatchSetup()), 1);
        t.game = t.doc.GetGame();
        t.Seat(0)->SetSeatType(SeatLocalHuman);
        t.doc.ResetViewSeats();
        SelvanBoard& board = *Open();
        c.open(board);
        Settle(&Root());
        // Checks the starting point: without the expected window in front, the case would pass
        // without testing its situation.
        ASSERT_EQ(Root().GetFocus()->GetName().Str(), c.active) << c.what;
        // Forgets the calls made while the match and windows were set up; the final comparison
        // with a lone "close" then covers just what follows the loss.
        host.calls.clear();
        // A computer seat is on turn: a game that went on would move it and send the move.
        t.SetTurn(1, RoleMayor);
        t.doc.SessionLost = true;
        constexpr int FRAMES_IN_A_SECOND = 25;
        // 25 frames of 40 ms make the one second allowed. The loop stops early once EndLostGame
        // has cleared the flag.
        for (int frame = 0; frame < FRAMES_IN_A_SECOND && t.doc.SessionLost; ++frame)
        {
            // The step goes through the root and not the board, since other windows lie over the
            // board and the board itself is gone by the end.
            Root().OnLoop(40.0f);
            t.doc.EndLostGame();
        }
        EXPECT_FALSE(t.doc.SessionLost) << c.what;
        EXPECT_EQ(Windows(), (std::vector<std::string>{"MenuMain", "SessionLost"})) << c.what;
        EXPECT_EQ(Root().GetFocus()->GetName().Str(), "SessionLost") << c.what;
        EXPECT_EQ(t.game->playerCount, 0) << c.what;
        EXPECT_EQ(host.calls, std::vector<std::string>{"close"}) << c.what;
    }
}

TEST_F(SelvanBoardTest, NothingOfTheGameMovesWhileAnAnimationPlays)
{
    SelvanBoard& board = *Open();
    board.UpdateState();
    EXPECT_EQ(board.GetDescendant("Hint")->GetText().Str(),
              "Ann, " + std::string(t.doc.GetHint(t.Seat(0))))
        << "the player's name before the hint";
    // A computer seat's turn: the document's step would play it.
    t.SetTurn(1, RoleMayor);
    // A move by the computer seat raises this counter, so an unchanged value after a frame means
    // that nothing was played. The same frame is run again without the animation to show that the
    // seat would have moved.
    const uint32_t counter = t.game->changeCounter;
    auto* const swirl = new Ending;
    PCore::GetInstance().GetAnimationMgr()->Add(swirl);
    board.OnLoop(40.0f);
    EXPECT_EQ(t.game->changeCounter, counter);

    PCore::GetInstance().GetAnimationMgr()->Remove(swirl);
    board.OnLoop(40.0f);
    EXPECT_NE(t.game->changeCounter, counter) << "the computer seat moves once the swirl ended";
}

// A tile this computer's seat takes while a swirl plays goes to the other computers with the state
// that holds it, before the board shows it and forgets it: they show it too.
TEST_F(SelvanBoardTest, ATileTakenDuringASwirlIsSentWithItsStateBeforeItIsShown)
{
    class PendingTilesHost : public RecordingHost
    {
    public:
        // Keeps a reference to the live game and reads it at the moment of sending, so the count
        // is that of the state going out. The host must not outlive the game.
        explicit PendingTilesHost(const Game& game) : m_game(game) {}
        void SendGameState() override { tilesSent.push_back(m_game.plantationEvents.GetCount()); }
        std::vector<int> tilesSent;

    private:
        const Game& m_game;
    };
    SelvanBoard& board = *Open();
    PendingTilesHost peers(*t.game);
    PCore::GetInstance().GetAnimationMgr()->Add(new Ending);
    t.game->AddPlantationEvent(0, -1, 0);
    t.game->MarkChanged();
    board.OnLoop(40.0f);
    // Exactly one send, holding one tile. Clearing the events before sending would give 0 here,
    // and a frame without a send an empty list.
    EXPECT_EQ(peers.tilesSent, std::vector<int>{1});
    EXPECT_TRUE(t.game->plantationEvents.IsEmpty());
}

// Once the session is lost nothing more goes out, also while a swirl still plays: first under the
// in-game menu, where the lost session waits, then with the board active again.
TEST_F(SelvanBoardTest, ALostSessionSendsNothingWhileASwirlStillPlays)
{
    SelvanBoard& board = *Open();
    host.network = true;
    t.doc.SessionLost = true;
    PCore::GetInstance().GetAnimationMgr()->Add(new Ending);
    // A frame in which this computer's seat took a tile; what it sent in all.
    const auto frame = [&]
    {
        // Each frame gets a new tile and a new change, so there is something to send every time.
        // The recorded calls are not cleared in between, so the second count includes the first
        // frame.
        t.game->AddPlantationEvent(0, -1, 0);
        t.game->MarkChanged();
        board.OnLoop(40.0f);
        return std::count(host.calls.begin(), host.calls.end(), "send");
    };
    OpenRecordedGameMenu(&Root(), 0);
    EXPECT_EQ(frame(), 0) << "under the in-game menu";
    delete Root().GetDescendant("MenuGame");
    Root().SetFocus(&board);
    EXPECT_EQ(frame(), 0) << "with the board active";
}

// On a joined computer the host's states arrive while a swirl plays: this seat's Hacienda filled
// its last place, and the host's state has the other seats settle and the round go on. The board
// shows that state from the next frame on: the hint no longer offers a tile, and the opponent's
// estate shows the seat whose tile came last.
TEST_F(SelvanBoardTest, AStateTakenFromTheHostDuringASwirlIsShownFromTheNextFrame)
{
    // Texts come out as "T:" and their key, so the hints can be compared by key.
    UseKeyLanguage({"Hint.SettlerHacPlant", "Hint.SelectPhase"});
    Game& game = *t.game;
    gametest::StripSeats(game);
    // Leaves exactly one free place on seat 0's estate, which the Hacienda will fill; the crops
    // just cycle through the types.
    for (int i = 0; i < MAX_PLANTATIONS - 1; ++i)
    {
        gametest::GivePlantation(t.Seat(0), i % CROP_TYPE_COUNT, 0);
    }
    t.GiveBuilding(0, Hacienda, 1);
    gametest::Settle(game);
    t.Seat(1)->name = "Bo";
    t.SetTurn(0, -1);
    ASSERT_EQ(ApplyLegalMove(game, {MoveKind::ChooseRole, RoleSettler}), 1);
    ASSERT_TRUE(game.CanUseHacienda());
    // Copied before the click on the board, so that the host's game can make the same move and
    // play on by itself. The sequence number is copied as well, so the two games start from the
    // same count when the packet is read.
    std::unique_ptr<Game> host(ClonePlaying(game));
    host->syncSequence = game.syncSequence;
    for (int seat = 1; seat < 3; ++seat)
    {
        t.Seat(seat)->SetSeatType(SeatRemoteHuman);
    }
    SelvanBoard& board = *Open();
    board.UpdateState();
    EXPECT_EQ(board.GetDescendant("Hint")->GetText().Str(), "Ann, T:Hint.SettlerHacPlant");

    // The click on the Hacienda fills the twelfth place; its tile is shown with a swirl.
    auto* const estate = static_cast<OpponentEstate*>(board.GetDescendant("MainEstate"));
    EXPECT_EQ(PanelFixture::Act(*estate, OpponentEstate::BUILDING_GRID, 0), 1);
    ASSERT_EQ(t.Seat(0)->GetPlantationCount(), MAX_PLANTATIONS);
    // Takes the board through the frame that handles its own tile before the animation is added,
    // so the later frame has just the host's tiles to show.
    board.OnLoop(40.0f);
    PCore::GetInstance().GetAnimationMgr()->Add(new Ending);

    // Meanwhile the host's game goes on: this seat's tile, then one for each other seat.
    ASSERT_EQ(ApplyLegalMove(*host, {MoveKind::UseHacienda}), 1);
    // Removes seat 0's tile from the host's list. The packet then carries the tiles of seats 1 and
    // 2, in that order, which is why the estate must end up showing seat 2.
    host->ClearPlantationEvents();
    ASSERT_EQ(ApplyLegalMove(*host, {MoveKind::EndTurn}), 1);
    for (int seat = 1; seat < 3; ++seat)
    {
        ASSERT_EQ(host->actingPlayer, seat);
        const std::vector<Move> moves = ListLegalMoves(*host);
        // Any tile will do; the first legal one is taken.
        const auto take =
            std::find_if(moves.begin(), moves.end(),
                         [](const Move& move) { return move.kind == MoveKind::TakePlantation; });
        ASSERT_NE(take, moves.end()) << seat;
        ASSERT_EQ(ApplyLegalMove(*host, *take), 1) << seat;
        ASSERT_EQ(ApplyLegalMove(*host, {MoveKind::EndTurn}), 1) << seat;
    }
    // With phase -1 the Settler round is over and the next seat has to choose a role, which is the
    // hint expected below.
    ASSERT_EQ(host->phase, -1);
    std::vector<BYTE> packet(STATE_BYTES);
    // Goes in as the room in the buffer and comes back as the length written, which is what the
    // reader is then given.
    DWORD size = STATE_BYTES;
    ASSERT_EQ(host->WriteSyncPacket(packet.data(), &size), 1);
    ASSERT_EQ(game.ReadSyncPacket(packet.data(), size), SyncApplied);
    // Sets the seat types once more after the read, so that seat 0 belongs to this computer and
    // the others are remote whatever the packet held.
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    for (int seat = 1; seat < 3; ++seat)
    {
        t.Seat(seat)->SetSeatType(SeatRemoteHuman);
    }

    board.OnLoop(40.0f);
    board.UpdateState();
    ASSERT_EQ(game.actingPlayer, 1);
    EXPECT_EQ(board.GetDescendant("Hint")->GetText().Str(), "Bo, T:Hint.SelectPhase");
    const auto* const opponent = static_cast<ItemGrid*>(
        board.GetDescendant("OpponentEstate")->GetDescendant(OpponentEstate::PLANTATION_GRID));
    EXPECT_EQ(opponent->GetPlayer(), t.Seat(2));
}

TEST_F(SelvanBoardTest, PlantationEventsBringTheirSeatIntoViewAndAreThenCleared)
{
    SelvanBoard& board = *Open();
    t.Seat(2)->SetSeatType(SeatLocalHuman);
    t.game->AddPlantationEvent(1, -1, 2);
    t.game->AddPlantationEvent(2, 3, -1);
    // A step of zero time is enough: pending events are handled by the frame itself and do not
    // wait for time to pass.
    board.OnLoop(0.0f);
    EXPECT_TRUE(t.game->plantationEvents.IsEmpty());
    EXPECT_EQ(t.doc.GamePlayer, 2);
    EXPECT_EQ(t.doc.MainPlayer, 2) << "the main panel follows the local human whose estate changed";
    EXPECT_EQ(t.doc.SelectedOpponent, -1) << "the main seat is no opponent";

    // An event names the seat, a building index and a plantation index, counted from 0, with -1
    // for the part that is absent. So (2, -1, 2) is seat 2's third plantation and (1, 1, -1) seat
    // 1's second building; with neither index there is no place to point at and the rectangle is
    // empty. Seat 2 is found in the main estate because the events above made it the main seat.
    EXPECT_EQ(RectText(board.GetEventTarget(PlantationEvent(2, -1, 2))), "172 31 242 101")
        << "the main seat's third plantation";
    EXPECT_EQ(RectText(board.GetEventTarget(PlantationEvent(1, 1, -1))), "429 330 511 400")
        << "an opponent's second building";
    EXPECT_TRUE(board.GetEventTarget(PlantationEvent(1, -1, -1)).IsEmpty());
}

TEST_F(SelvanBoardTest, WithTheLargeConsoleOpenOnlyTheMainSeatsEventsAreShown)
{
    SelvanBoard& board = *Open();
    EXPECT_EQ(Act(board, "ConsoleSwitch"), 1);
    // A value that would visibly change: seat 2's event must leave it alone, while the main seat's
    // event resets it to -1.
    t.doc.SelectedOpponent = 1;
    board.RefreshViews(PlantationEvent(2, -1, 0));
    EXPECT_EQ(t.doc.SelectedOpponent, 1) << "another seat's event is skipped";
    board.RefreshViews(PlantationEvent(0, -1, 0));
    EXPECT_EQ(t.doc.SelectedOpponent, -1);
}

TEST_F(SelvanBoardTest, TheConsoleButtonOpensOneLargeConsoleAndClosesIt)
{
    SelvanBoard& board = *Open();
    EXPECT_EQ(Act(board, "ConsoleSwitch"), 1);
    ASSERT_NE(board.GetDescendant(PanelConsole::NAME), nullptr);
    // Visibility follows the console at the next update, not at the press, so each check is
    // preceded by one.
    board.UpdateState();
    for (const char* covered : {"Log", "LogUp", "LogDown", "ConsoleSwitch"})
    {
        EXPECT_FALSE(board.GetDescendant(covered)->IsVisible()) << covered << " lies under it";
    }
    EXPECT_EQ(Act(board, "ConsoleSwitch"), 1);
    EXPECT_EQ(board.GetDescendant(PanelConsole::NAME), nullptr) << "never a second console";
    board.UpdateState();
    for (const char* shown : {"Log", "LogUp", "LogDown", "ConsoleSwitch"})
    {
        EXPECT_TRUE(board.GetDescendant(shown)->IsVisible()) << shown;
    }
}

TEST_F(SelvanBoardTest, ASecondBuildingMenuRequestBringsTheOpenOneForward)
{
    SelvanBoard& board = *Open();
    // A plain window with the right name is enough, as the board looks for an open menu by name.
    // The focus is then put back on the board, so that the press has to move it.
    PWindow* const menu = new PWindow(&Root(), "MenuBuilding", PVector2::ZERO, nullptr);
    Root().SetFocus(&board);
    EXPECT_EQ(Act(board, "BuildingMenu"), 1);
    EXPECT_EQ(Root().GetFocus(), menu);
    EXPECT_EQ(Windows(), (std::vector<std::string>{"SelvanBoard", "MenuBuilding"}));
}

TEST_F(SelvanBoardTest, QuittingAsksFirstAndOnlyAYesLeavesForTheMainMenu)
{
    SelvanBoard& board = *Open();
    EXPECT_EQ(Act(board, "Back"), 1);
    EXPECT_NE(Root().GetDescendant("QuitDlg"), nullptr);
    // The answers below are sent as actions named after the dialog and not by clicking its
    // buttons, so the dialog is removed by hand.
    delete Root().GetDescendant("QuitDlg");
    EXPECT_EQ(Act(board, "QuitDlg", "No"), 0);
    EXPECT_EQ(Board(), &board);
    EXPECT_EQ(Act(board, "QuitDlg", "Yes"), 1);
    EXPECT_EQ(Windows(), std::vector<std::string>{"MenuMain"});
    EXPECT_EQ(t.game->started, 0);
}

TEST_F(SelvanBoardTest, ThreeDFadesOutBeforeTheSwitchAndOnlyWhenThereIsA3DScreen)
{
    SelvanBoard& board = *Open();
    // The press counts as handled even without a 3D screen, but the fader stays in the fade-in it
    // had from opening.
    EXPECT_EQ(Act(board, "3D"), 1);
    EXPECT_EQ(board.GetFader().GetType(), PFader::FADE_IN) << "no 3D screen in this program";

    GetScreenLinks().board3D = Open3D;
    EXPECT_EQ(Act(board, "3D"), 1);
    // After 700 ms the fade-out is still running and the board is in place; the next 100 ms
    // complete it. From then on the board reference is no longer valid, and the check goes through
    // the root.
    board.OnLoop(700.0f);
    EXPECT_EQ(Board(), &board);
    board.OnLoop(100.0f);
    Settle(&Root());
    EXPECT_EQ(Windows(), std::vector<std::string>{"Menu3D"});
}

TEST_F(SelvanBoardTest, EscapeOpensTheInGameMenuUnlessATutorialStepWaits)
{
    SelvanBoard& board = *Open();
    TutorialController tutorial;
    SetTutorial(&tutorial);
    // While this step waits, Escape does nothing; once the steps are cleared, the same key event
    // opens the menu.
    tutorial.AddStep("RoleMayor", 1);
    PKeyEvent escape(KE_KEY_PRESSED, PInput::KEY_ESCAPE, 0, 0);
    board.KeyPressed(&escape);
    EXPECT_TRUE(gOpenedScreens.empty());
    tutorial.ClearSteps();
    board.KeyPressed(&escape);
    EXPECT_EQ(gOpenedScreens, std::vector<std::string>{"MenuGame"});
}

TEST_F(SelvanBoardTest, TheWheelAndTheLogButtonsScrollTheLogOrTheChat)
{
    SelvanBoard& board = *Open();
    AddLog(0, 40);
    board.UpdateState();
    // The wheel arrives in an ordinary mouse-moved event. The 40 lines L0 to L39 rest at L36..L39,
    // and a wheel value of 240 moves them up two lines to L34..L37; "LogDown" then goes one line
    // back.
    PMouseEvent wheelUp(ME_MOUSE_MOVED, 100, 100, 0, 0, 0, 240, 0, 0);
    board.MouseMoved(&wheelUp);
    board.UpdateState();
    EXPECT_EQ(Span(board.GetDescendant("Log")->GetText()), "L34..L37 (4)");
    EXPECT_EQ(Act(board, "LogDown"), 1);
    board.UpdateState();
    EXPECT_EQ(Span(board.GetDescendant("Log")->GetText()), "L35..L38 (4)");

    host.network = true;
    // The same buttons now scroll the chat, which shows three lines in "Dump": from C7..C9 one
    // line up to C6..C8.
    t.doc.ConsoleShowsChat = 1;
    AddChat(0, 10);
    EXPECT_EQ(Act(board, "LogUp"), 1);
    board.UpdateState();
    EXPECT_EQ(Span(board.GetDescendant("Dump")->GetText()), "C6..C8 (3)");
    EXPECT_FALSE(board.GetDescendant("Log")->IsVisible());

    // Back to the log before the large console opens, so that the wheel is tested on its log view
    // and not on the chat.
    t.doc.ConsoleShowsChat = 0;
    EXPECT_EQ(Act(board, "ConsoleSwitch"), 1);
    board.UpdateState();
    board.MouseMoved(&wheelUp);
    const auto* const console = static_cast<PanelConsole*>(board.GetDescendant(PanelConsole::NAME));
    EXPECT_EQ(const_cast<PanelConsole*>(console)->GetLogView().GetFirstLine(), 6)
        << "the large console's log scrolls";
}
} // namespace
