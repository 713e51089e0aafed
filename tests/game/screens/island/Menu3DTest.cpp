/*
 * Tests of the 3D island screen: tabs, sliding side panel, fades, quitting, results, lost
 * sessions, tutorial steps and drawing. A shared fixture fills an in-memory archive with small
 * layout scripts and blank pictures and replaces the links to other screens with recorders, so a
 * test can open the real screen and see which screens it asks for. Events are handed straight to
 * the screen, and time passes only when a test calls OnLoop with a number of milliseconds. A
 * derived fixture swaps in the real layouts and an island with slots, plays a scripted session and
 * compares the recorded drawing calls with stored ones.
 */
#include "game/screens/island/Menu3D.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Core/PConfig.h"
#include "Core/PEvent.h"
#include "Core/PRenderHelper.h"
#include "Core/PWindowMgr.h"
#include "crt/PRand.h"
#include "game/app/AppHelpers.h"
#include "game/rules/Game.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/island/IslandView.h"
#include "game/screens/tutorial/TutorialController.h"
#include "support/GlyphRenderSystem.h"
#include "tests/support/game/ConsoleFixture.h"
#include "tests/support/game/IslandFixture.h"
#include "tests/support/game/PanelFixture.h"
#include "tests/support/game/StoredText.h"

namespace
{
// What the screens opened through the links were asked for, in order.
std::vector<std::string> gOpenedLinks;

// Stands in for a real screen: it notes the name and returns a bare window carrying it, so a test
// can check both the order of openings and what now hangs below the parent.
PWindow* OpenNamed(PControl* parent, const std::string& name)
{
    gOpenedLinks.push_back(name);
    return new PWindow(parent, name.c_str(), PRect(0, 0, 10, 10), nullptr);
}

// The host remembers whether the game was still running when the session closed.
class QuitHost : public RecordingHost
{
public:
    void CloseNetwork() override
    {
        // The game's state is read at the moment of the call, so the recorded text tells whether
        // the reset came before or after the closing.
        calls.push_back(GetDoc()->GetGame()->started != 0 ? "close, game running"
                                                          : "close, game reset");
    }
};

// The pictures of the side panel and the seat panels, as their own tests name them.
struct PanelData : PanelFixture
{
    using PanelFixture::PanelPictures;
};

// Holds the screen's surroundings and the helpers that drive it. Its set-up opens nothing: each
// test calls Open or goes through a link, after changing whatever the screen should find when it
// is built.
class Menu3DTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // The list lives outside the fixture and so outlasts a test. Names left by an earlier test
        // would break the comparisons below, which expect the exact list.
        gOpenedLinks.clear();
        // These two layouts are the real ones, because the tests check positions that come from
        // them. A file that cannot be opened ends up as an empty script without a failure here; it
        // shows only later, as missing controls or wrong places.
        for (const char* script : {"PanelCello", "Player3DView"})
        {
            std::ifstream file(std::string(QEL_SELVAN_SCRIPTS) + "/" + script + ".lua");
            std::ostringstream text;
            text << file.rdbuf();
            archive->Put(std::string("lua/") + script + ".lua", text.str());
        }
        for (const std::string& name : PanelData::PanelPictures())
        {
            Image(name, 32, 32);
        }
        for (const char* picture :
             {"menu3d/but_gracz00.png", "menu3d/but_gracz00a.png", "menu3d/gracz_tlo.png",
              "menu3d/interface_3d_prawe_tlo.png", "dublon_maly.png", "fazy_frame.png",
              "plant_frame.png", "b.png", "menu_main/menu_glowne_tlo.png",
              "message_box/tlo_msg_01.png", "message_box/tlo_msg_02.png"})
        {
            Image(picture, 64, 32);
        }
        for (const char* mask : {"gouv_mask.png", "gui/button_small_mask.png", "goods_mask.png",
                                 "f_card_mask.png", "menu3d/interface_3d_prawe_tlo_mask.png"})
        {
            Mask(mask, 32, 32);
        }
        // An island without slots: the island view's own tests show what it draws.
        archive->Put(IslandView::SCENE_FILE, "");
        // A minimal layout with just the controls the tests ask for. The three buttons added in
        // the loop share the corner 891 690, yet the tests expect Back at 957 690: the screen
        // itself sets it 66 to the right of 2D.
        std::string script = "AddStaticText('Menu3D', 'Hint', 244, 24, 580, 66)\n"
                             "AddStaticText('Menu3D', 'Log', 244, 70, 676, 146)\n"
                             "AddStaticText('Menu3D', 'Dump', 244, 70, 676, 120)\n"
                             "AddEdit('Menu3D', 'Chat', 244, 122, 676, 146)\n"
                             "AddButton('Menu3D', 'ChatSwitch', 588, 24, 'b.png', '', '', '', "
                             "'')\n";
        for (const char* button : {"2D", "Back", "CelloSwitch"})
        {
            script += std::string("AddButton('Menu3D', '") + button +
                      "', 891, 690, 'b.png', '', '', '', '')\n";
        }
        archive->Put("lua/Menu3D.lua", script);
        archive->Put("lua/MenuMain.lua", "AddButton('MenuMain', 'Exit', 10, 10, 'b.png', '', '', "
                                         "'', '')\n");
        archive->Put("lua/MessageBox.lua",
                     "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                     "AddButton('MessageBox', 'Yes', 92, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'No', 292, 172, 'b.png', '', '', '', '')\n");
        ScreenLinks& links = GetScreenLinks();
        // Starting from a fresh ScreenLinks drops whatever was registered before, so only the
        // three links set here lead anywhere until a test registers more.
        links = ScreenLinks();
        links.board2D = [](PControl* parent) { return OpenNamed(parent, "SelvanBoard"); };
        // The flag becomes part of the window's name, so one string comparison such as "MenuFinish
        // 1" checks both the screen and the argument it was opened with.
        links.results = [](PControl* parent, int flag)
        { return OpenNamed(parent, "MenuFinish " + std::to_string(flag)); };
        links.inGameMenu = [](PControl* parent, int flag)
        { return OpenNamed(parent, "MenuGame " + std::to_string(flag)); };
        // Seat 2 acts as Mayor unless a test changes it. That is why so many tests expect island 2
        // and why the hint test expects the Mayor's text.
        t.SetTurn(2, RoleMayor);
        t.doc.SidePanelOpen = false;
        t.doc.SessionLost = false;
        t.doc.ResultsOpened = false;
        // A static member keeps its value from one test to the next, so it is put back here like
        // the document's flags above; otherwise the result could depend on the order in which the
        // tests run.
        IslandView::LastShownSeat = -1;
    }
    void TearDown() override
    {
        // The tutorial controllers are local variables of the test bodies and are already
        // destroyed when this runs. The global pointer has to be cleared before the base
        // tear-down, or it would point to a dead object.
        SetTutorial(nullptr);
        GetScreenLinks() = ScreenLinks();
        Doc::SetLostGameScreen(nullptr);
        ConsoleFixture::TearDown();
    }

    PControl& Root() { return *app.GetWindowMgr(); }
    Menu3D* Open() { return new Menu3D(&Root()); }
    // Looks the screen up anew on each call instead of keeping a pointer, so it gives null once
    // the screen has closed. Tests use that to check that it is gone; the helpers that go through
    // it need it open.
    Menu3D* Screen() { return static_cast<Menu3D*>(Root().GetDescendant(Menu3D::NAME)); }
    IslandView& Island()
    {
        return *static_cast<IslandView*>(Screen()->GetDescendant(IslandView::NAME));
    }
    // Lists the names of the window manager's descendants in their stored order, so comparing the
    // whole list also catches a window that should have closed.
    std::vector<std::string> Windows()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Root().GetDescendantCount(); ++i)
        {
            names.push_back(Root().GetDescendants()[i]->GetName().Str());
        }
        return names;
    }

    // "x y" of the control's corner.
    std::string At(const char* name)
    {
        // The states are updated first, so the corner read is the one the screen gives the control
        // for its present panel position and seats. Fractions are cut off, and a missing control
        // gives "none" instead of a crash.
        Screen()->UpdateState();
        const PControl* const control = Screen()->GetDescendant(name);
        if (control == nullptr)
        {
            return "none";
        }
        const PVector2 corner = control->GetOrigin();
        return std::to_string(static_cast<int>(corner.x)) + " " +
               std::to_string(static_cast<int>(corner.y));
    }

    void Press(uint32_t key, uint32_t modifiers = 0)
    {
        PKeyEvent event(KE_KEY_PRESSED, key, modifiers, 0);
        Screen()->KeyPressed(&event);
        Settle(&Root());
    }
    // Hands the screen an action as if the named control had sent it; no such control has to
    // exist, which lets a test try "Tab7". The answer carries a dialog's reply. The result is the
    // screen's own: 1 when it takes the action, 0 when it passes it on.
    int Click(const char* source, const char* answer = nullptr)
    {
        PActionEvent event(AE_ACTION_PERFORMED, answer, 0);
        event.SetSrcName(source);
        const int done = Screen()->ActionPerformed(&event);
        Settle(&Root());
        return done;
    }
};

// The hint line measured as the renderer measures it, where a long name is fitted.
class Menu3DHintTest : public Menu3DTest
{
protected:
    // The renderer is chosen in the constructor because GoogleTest runs that before SetUp, so the
    // whole set-up already works with the one that measures glyphs.
    Menu3DHintTest() { rs = std::make_unique<GlyphRenderSystem>(); }
};

TEST(Menu3DTabs, TabsShareTheWidthFromTheMarginAndASingleTabStandsAtIt)
{
    struct Case
    {
        int seats;
        int width;
        std::vector<int> lefts;
    };
    // The expected numbers keep 192 of the width free and divide the rest by the gaps between tabs
    // in whole pixels. Four seats over 1024 leave 832, and 832 / 3 gives 277, hence 28, 305, 582
    // and 859. With one seat or none there is no gap to divide by, and the margin of 28 is the
    // answer.
    const Case cases[] = {
        {3, 1024, {28, 444, 860}},
        {5, 748, {28, 167, 306, 445, 584}},
        {4, 1024, {28, 305, 582, 859}},
        {1, 1024, {28}},
        {1, 748, {28}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> lefts;
        for (int seat = 0; seat < c.seats; ++seat)
        {
            lefts.push_back(Menu3D::TabX(seat, c.seats, c.width));
        }
        EXPECT_EQ(lefts, c.lefts) << c.seats << " seats over " << c.width;
    }
    EXPECT_EQ(Menu3D::TabX(0, 0, 1024), 28) << "no seats at all";
}

TEST_F(Menu3DTest, TheScreenShowsTheActingSeatsIslandUntilItCloses)
{
    Register3DScreens();
    OpenScreen(GetScreenLinks().board3D, &Root());
    EXPECT_EQ(t.doc.SelectedIsland, 2);
    // The tab's control stands one pixel right of what TabX gives: 28 becomes 29, and 860 for the
    // last of three seats becomes 861. A fourth tab does not exist, as three seats play.
    EXPECT_EQ(At("Tab0"), "29 630");
    EXPECT_EQ(At("Tab2"), "861 630");
    EXPECT_EQ(At("Tab3"), "none");
    delete Screen();
    EXPECT_EQ(t.doc.SelectedIsland, -1);

    // With -1 no seat is acting, and the screen has to fall back to the first island instead of
    // using -1 as an index.
    t.game->actingPlayer = -1;
    Open();
    EXPECT_EQ(t.doc.SelectedIsland, 0) << "no seat acts";
}

// In a network game the log and the chat share the console's place: each shows only while the
// other is away.
TEST_F(Menu3DTest, TheLogGivesWayToTheChatOnlyWhileTheConsoleShowsIt)
{
    host.network = true;
    Open();
    // The chat is switched on twice, so the way back from the log is tested as well as the first
    // change.
    for (const bool chat : {true, false, true})
    {
        t.doc.ConsoleShowsChat = chat;
        Screen()->UpdateState();
        EXPECT_EQ(Screen()->GetDescendant("Log")->IsVisible(), chat ? 0 : 1) << chat;
        EXPECT_EQ(Screen()->GetDescendant("Chat")->IsVisible(), chat ? 1 : 0) << chat;
    }
}

TEST_F(Menu3DTest, ThePanelOpensAsItWasLeftAndSlidesBackFromWhereItStands)
{
    t.doc.SidePanelOpen = true;
    Open();
    // With the panel open the buttons stand 294 further left, 597 instead of 891 and 663 instead
    // of 957. The tabs share a width of 748 instead of 1024, so the last one moves from 861 to
    // 585.
    EXPECT_EQ(At("2D"), "597 690");
    EXPECT_EQ(At("Back"), "663 690");
    EXPECT_EQ(At("Tab2"), "585 630");
    EXPECT_EQ(At(PanelCello::NAME), "512 0");
    EXPECT_TRUE(t.doc.SidePanelOpen);

    // The panel closes for 250 ms, where its place is noted, and for 250 ms more before the second
    // press turns it round. After 250 ms on the way back it must stand at the noted place again,
    // and the last 300 ms more than cover the 250 still left.
    Press(15);
    Screen()->OnLoop(250.0f);
    EXPECT_FALSE(t.doc.SidePanelOpen) << "neither open nor closed while it slides";
    const std::string quarter = At("2D");
    Screen()->OnLoop(250.0f);
    Press(15);
    Screen()->OnLoop(250.0f);
    EXPECT_EQ(At("2D"), quarter) << "turned back half way";
    Screen()->OnLoop(300.0f);
    EXPECT_EQ(At("2D"), "597 690");
    EXPECT_TRUE(t.doc.SidePanelOpen);

    Press(15, PMOD_ALT);
    Screen()->OnLoop(1000.0f);
    EXPECT_TRUE(t.doc.SidePanelOpen) << "Alt+Tab belongs to the system";
    EXPECT_EQ(Click("CelloSwitch"), 1);
    Screen()->OnLoop(1000.0f);
    EXPECT_EQ(At("2D"), "891 690");
    EXPECT_EQ(At("Back"), "957 690");
    EXPECT_EQ(At(PanelCello::NAME), "1024 0");
    EXPECT_FALSE(t.doc.SidePanelOpen);
}

TEST_F(Menu3DTest, TheSwitchTo2DWaitsForItsFade)
{
    Open();
    EXPECT_EQ(Click("2D"), 1);
    // After 700 ms the fade is still running and nothing may have opened; by 800 ms the board has
    // been asked for and this screen is gone.
    Screen()->OnLoop(700.0f);
    EXPECT_TRUE(gOpenedLinks.empty());
    Screen()->OnLoop(100.0f);
    Settle(&Root());
    EXPECT_EQ(gOpenedLinks, std::vector<std::string>{"SelvanBoard"});
    EXPECT_EQ(Screen(), nullptr);
}

TEST_F(Menu3DTest, QuittingEndsTheGameBeforeTheSessionCloses)
{
    // This local host hides the fixture's member of the same name, so the calls compared below are
    // the ones this object recorded.
    QuitHost host;
    Open();
    EXPECT_EQ(Click("Back"), 1);
    EXPECT_NE(Root().GetDescendant("QuitDlg"), nullptr);
    // The dialog's reply comes back to the screen under the dialog's own name. "No" returns 0 and
    // must leave the screen standing; only "Yes" ends the game.
    EXPECT_EQ(Click("QuitDlg", "No"), 0);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Click("QuitDlg", "Yes"), 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"close, game reset"});
    EXPECT_EQ(Windows(), std::vector<std::string>{"MenuMain"});
}

TEST_F(Menu3DTest, TheResultsOpenOnceAfterTheGameEnds)
{
    RecordingHost host;
    Open();
    t.game->gameOver = 1;
    // The game stays over for five frames, but the results may open and the message go out only in
    // the first. ResultsOpened remembers that, and it drops back once the game is no longer over,
    // so a later game can show its results too.
    for (int frame = 0; frame < 5; ++frame)
    {
        Screen()->OnLoop(16.0f);
    }
    EXPECT_EQ(gOpenedLinks, std::vector<std::string>{"MenuFinish 1"});
    EXPECT_EQ(host.calls, std::vector<std::string>{"send"});
    EXPECT_TRUE(t.doc.ResultsOpened);
    ASSERT_NE(Screen(), nullptr) << "the screen stays under the results";

    t.game->gameOver = 0;
    Screen()->OnLoop(16.0f);
    EXPECT_FALSE(t.doc.ResultsOpened);
}

// Within a second of the application's frames, whatever lies over the screen.
TEST_F(Menu3DTest, ALostSessionLeavesForTheMainMenuAndItsNoteWhateverHasTheFocus)
{
    RegisterLostGameScreen();
    const struct
    {
        const char* what;
        const char* over;
        bool sidePanel;
    } cases[] = {
        {"the screen alone", nullptr, false},
        {"the side panel open for a trade or a shipment", nullptr, true},
        {"the in-game menu over it", "MenuGame", false},
        {"the quit question over it", "QuitDlg", false},
    };
    for (const auto& c : cases)
    {
        // Deleting a window takes it out of the list, so removing the first one until none is left
        // empties the manager. Counting an index upwards would skip windows as the list shrinks.
        while (Root().GetDescendantCount() > 0)
        {
            delete Root().GetDescendants()[0];
        }
        // The case before left the game with no players, so each case sets up a new match and
        // fetches the game pointer again before using it.
        ASSERT_EQ(SetUpMatch(t.doc, MatchSetup()), 1);
        t.game = t.doc.GetGame();
        Open();
        if (c.sidePanel)
        {
            PActionEvent toggle = Action("CelloSwitch");
            Screen()->ActionPerformed(&toggle);
        }
        if (c.over != nullptr)
        {
            Root().SetFocus(OpenNamed(&Root(), c.over));
        }
        t.doc.SessionLost = true;
        constexpr int FRAMES_IN_A_SECOND = 60;
        for (int frame = 0; frame < FRAMES_IN_A_SECOND && t.doc.SessionLost; ++frame)
        {
            // The frames go through the window manager and not through Screen(), because the
            // screen disappears during this loop. EndLostGame follows each frame, and the loop
            // stops early once the loss has been dealt with. Sixty frames of 16 ms make 960 ms,
            // just inside the promised second.
            Root().OnLoop(16.0f);
            t.doc.EndLostGame();
        }
        EXPECT_EQ(Windows(), (std::vector<std::string>{"MenuMain", "SessionLost"})) << c.what;
        EXPECT_EQ(Root().GetFocus()->GetName().Str(), "SessionLost") << c.what;
        EXPECT_EQ(t.game->playerCount, 0) << c.what;
    }
}

TEST_F(Menu3DTest, KeysOpenTheGameMenuAndAreIgnoredDuringATutorialStep)
{
    TutorialController tutorial;
    tutorial.AddStep("Pass", 1);
    SetTutorial(&tutorial);
    Open();
    Press(1);
    Press(15);
    Screen()->OnLoop(1000.0f);
    EXPECT_TRUE(gOpenedLinks.empty());
    EXPECT_FALSE(t.doc.SidePanelOpen);

    // The same key is pressed again once no step is waiting, which shows that the tutorial held it
    // back before and not some other state of the screen.
    tutorial.ClearSteps();
    Press(1);
    EXPECT_EQ(gOpenedLinks, std::vector<std::string>{"MenuGame 1"});
}

TEST_F(Menu3DTest, ATabShowsItsSeatsIslandAndTheShownTabPassesTheClickOn)
{
    Open();
    EXPECT_EQ(Click("Tab2"), 0);
    // There is no eighth seat, so this click must be passed on and leave the selection alone, just
    // like a click on the tab already shown.
    EXPECT_EQ(Click("Tab7"), 0);
    EXPECT_EQ(t.doc.SelectedIsland, 2);
    EXPECT_EQ(Island().GetFadeState(), -1) << "the island shown does not fade";
    EXPECT_EQ(Click("Tab1"), 1);
    EXPECT_EQ(t.doc.SelectedIsland, 1);
    EXPECT_EQ(Island().GetFadeState(), 1) << "darkens before it changes";
}

TEST_F(Menu3DTest, WithTwoPeopleAtOneComputerThePersonOnTurnSeesTheirIsland)
{
    t.Seat(1)->SetSeatType(SeatLocalHuman);
    t.SetTurn(0, RoleTrader);
    t.doc.MarkGameSeen();
    Open();
    ASSERT_EQ(t.doc.SelectedIsland, 0);
    t.game->EndTurn();
    ASSERT_EQ(t.game->currentPlayer, t.Seat(1));
    // Once the turn has passed to seat 1, the screen needs no click: its own frames notice the
    // change, make seat 1 the main player and start the fade to that island.
    for (int frame = 0; frame < 2; ++frame)
    {
        Screen()->OnLoop(16.0f);
    }
    EXPECT_EQ(t.doc.MainPlayer, 1);
    EXPECT_EQ(t.doc.SelectedIsland, 1);
    EXPECT_EQ(Island().GetFadeState(), 1) << "darkens before it changes";

    Click("Tab2");
    Screen()->OnLoop(16.0f);
    EXPECT_EQ(t.doc.SelectedIsland, 2) << "the person's own choice stays while the turn does";
}

TEST_F(Menu3DTest, ATilePlacedWhileItsIslandShowsIsCelebratedOnItsSlotOnce)
{
    TempFolder folder;
    // The scene with slots replaces the empty one from the set-up. It has to be in the archive
    // before Open, as the slots are expected to be there as soon as the screen stands.
    archive->Put(IslandView::SCENE_FILE, SlotIslandScene(folder));
    t.ClearSeat(2);
    t.GivePlantation(2, PlantationCorn);
    Open();
    ASSERT_EQ(t.doc.SelectedIsland, 2);
    PArraySTL<PSceneItem*> slots;
    PCore::GetInstance().GetSceneMgr()->Query(PSS_PLANTATION_SLOT, slots);
    ASSERT_EQ(slots.GetSize(), 3u);
    // The plantation was there before the screen opened, so its slot must be still; only the event
    // added below may start the fade and the flight.
    EXPECT_EQ(slots[0]->IsAlphaFading(), 0u);

    t.game->AddPlantationEvent(2, -1, 0);
    Screen()->OnLoop(16.0f);
    EXPECT_NE(slots[0]->IsAlphaFading(), 0u) << "the new plantation fades in";
    EXPECT_TRUE(Island().IsFlying()) << "the camera flies to it";
    EXPECT_TRUE(t.game->plantationEvents.IsEmpty()) << "each event is shown once";
}

TEST_F(Menu3DTest, TheIslandScrollsAtTheEdgesOnlyWhileThePointerIsOverIt)
{
    Open();
    PMouseEvent overIsland(ME_MOUSE_MOVED, 500, 300, 0, 0, 0, 0, 0, 0);
    // This point lies just inside the corner of the 2D button at 891 690, so a control covers the
    // island there. The other point is over the open island.
    PMouseEvent overButton(ME_MOUSE_MOVED, 900, 700, 0, 0, 0, 0, 0, 0);
    Screen()->MouseMoved(&overButton);
    EXPECT_FALSE(Island().IsMouseOver());
    Screen()->MouseMoved(&overIsland);
    EXPECT_TRUE(Island().IsMouseOver());
}
} // namespace

TEST_F(Menu3DTest, TheSeatsStripFollowsTheIslandShown)
{
    Open();
    auto* const strip = static_cast<PlayerView*>(Screen()->GetDescendant(Player3DView::NAME));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(RectText(strip->GetRect()), "0 686 600 750");
    EXPECT_EQ(RectText(strip->GetTownGrid()->GetAbsoluteRect(strip->GetTownGrid()->GetRect())),
              "328 702 388 742");
    EXPECT_EQ(strip->GetGoodsGrid()->GetOrigin().x, 425.0f);
    EXPECT_EQ(strip->GetSeat(), 2);
    Click("Tab1");
    // The strip takes over the chosen seat when the states are updated, not in the click itself,
    // and must hand it on to its goods grid.
    Screen()->UpdateState();
    EXPECT_EQ(strip->GetSeat(), 1);
    EXPECT_EQ(strip->GetGoodsGrid()->GetSeat(), 1);
}

// The hint line names the acting seat before the hint, set apart by a comma; a long name that
// leaves the hint room in the line is shown whole.
TEST_F(Menu3DHintTest, TheHintNamesTheActingSeatBeforeTheHint)
{
    // The literal is split before the last letter because a hexadecimal escape takes in all hex
    // digits that follow it. Written in one piece, the "e" would be read as part of \xDF.
    const std::string name = "Rosalind J\xFCrgen Gr\xF6\xDF"
                             "e";
    t.Seat(2)->name = name.c_str();
    t.Seat(2)->SetSeatType(SeatLocalHuman);
    UseKeyLanguage({"Hint.Mayor"});
    Open()->UpdateState();
    EXPECT_EQ(Screen()->GetDescendant("Hint")->GetText().Str(), name + ", T:Hint.Mayor");
}

namespace
{
// The 3D screen over its own layout scripts and the close-ups', on an island with slots, every
// text its language key: a whole session is played on it and every call each frame makes to the
// render system is kept.
class Menu3DSessionTest : public Menu3DTest
{
protected:
    void SetUp() override
    {
        Menu3DTest::SetUp();
        // Puts the real layouts over the short ones from the base set-up, which therefore has to
        // run first.
        PutScripts({"Menu3D", "EntityView", "ForestView"});
        const std::regex picture("\"([^\"]+\\.png)\"");
        for (const char* script : {"Menu3D", "EntityView", "ForestView"})
        {
            std::ifstream file(std::string(QEL_SELVAN_SCRIPTS) + "/" + script + ".lua");
            // The text needs a name of its own: the regex iterator keeps pointing into it for the
            // whole loop.
            const std::string text((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), picture);
                 it != std::sregex_iterator(); ++it)
            {
                const std::string name = (*it)[1];
                if (name.find("mask") != std::string::npos)
                {
                    Mask(name, 40, 30);
                }
                else
                {
                    Image(name, 40, 30);
                }
            }
        }
        // The close-up's buttons, whose names the script puts together.
        for (const char* button : {"add", "remove", "draw"})
        {
            for (const char* state : {"_00", "_01", "_02", "_03"})
            {
                Image(std::string("menu3d_colonists/") + button + state + ".png", 26, 26);
            }
        }
        // The close-ups' plates and hit masks, which the program names.
        Image("menu3d_colonists/tlo_menusik_3d.png", 206, 146);
        Mask("menu3d_colonists/tlo_menusik_3d_mask.png", 206, 146);
        Image("menu3d_colonists/tlo_zamiana.png", 268, 134);
        Mask("menu3d_colonists/tlo_zamiana_mask.png", 268, 134);
        archive->Put(IslandView::SCENE_FILE, SlotIslandScene(folder));
        for (const char* frame :
             {"pentagram_plantation.png", "pentagram_building.png", "pentagram_building_big.png",
              "pentagram_active.png", "sky01.jpg", "sky02.jpg", "sky03.jpg", "sky04.jpg",
              "sky05.jpg", "sky06.jpg", "pflare2.png", "menu3d_colonists/kolo01.png",
              "menu3d_colonists/kolo01a.png", "menu3d_colonists/kolo01b.png"})
        {
            Image(frame, 64, 64);
        }
        for (int id = 0; id < BUILDING_COUNT; ++id)
        {
            Image(EntityView::BuildingPicture(id).Str(), 96, 72);
        }
        for (int type = 0; type < PLANTATION_TYPE_COUNT; ++type)
        {
            Image(EntityView::PlantationPicture(type).Str(), 72, 72);
        }
        // The kept calls hold the named colours as none were loaded; another test of the program
        // may have loaded them.
        PConfig none;
        PRenderHelper helper(nullptr);
        LoadNamedColors(none, &helper);
        UseEveryEnglishKey();
        // The application's 2D view, which the island's drawing and picking come back to.
        PCore::GetInstance().GetRenderHelper()->SetDefaultView(new PView(0, 0, 1024, 768));
        window.Setup(1024, 768, 32, 1, 0, 0);
        PCore::GetInstance().SetRenderWindow(&window);
        GetOptions()->aiDelay = 1000;
        // A fixed seed makes whatever draws from this generator come out the same on each run,
        // which the comparison with stored frames depends on.
        crt::srand(6500u);
    }
    void TearDown() override
    {
        // The window is a member of this fixture and dies with it, so the core must let go of it
        // first.
        PCore::GetInstance().SetRenderWindow(nullptr);
        Menu3DTest::TearDown();
    }

    // One frame as the application runs it: the frame step, the states, then the drawing, kept
    // under the label.
    void Frame(const std::string& label, float dt = 16.0f)
    {
        Root().OnLoop(dt);
        Settle(&Root());
        Root().UpdateState();
        // The record is emptied after the step and the states and just before drawing, so a frame
        // holds only the calls made by Render.
        ClearRecord(*rs);
        Root().Render();
        frames.emplace_back(label, WholeCalls(*rs));
    }
    void Move(float x, float y, float wheel = 0.0f)
    {
        PMouseEvent event(ME_MOUSE_MOVED, x, y, 0, 0, 0, wheel, 0, 0);
        Screen()->MouseMoved(&event);
    }
    void Drag(float dx, float dy, uint32_t button)
    {
        PMouseEvent event(ME_MOUSE_DRAGGED, 500, 300, 0, dx, dy, 0, button, 0);
        Screen()->MouseDragged(&event);
    }
    void PressIsland(float x, float y, uint32_t button)
    {
        // The pointer and the event are given the same place, so a press means the same spot
        // whichever of the two is read. It goes directly to the island and bypasses the screen.
        Pointer().x = static_cast<int32_t>(x);
        Pointer().y = static_cast<int32_t>(y);
        PMouseEvent event(ME_MOUSE_PRESSED, x, y, 0, 0, 0, 0, button, 0);
        Island().MousePressed(&event);
    }
    int CloseUp(PControl* view, const char* source)
    {
        // A close-up that did not open is reported as a failure and gives 0, so the session
        // carries on instead of stopping at a null pointer.
        if (view == nullptr)
        {
            ADD_FAILURE() << "no close-up for " << source;
            return 0;
        }
        PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
        event.SetSrcName(source);
        const int done = view->ActionPerformed(&event);
        Settle(&Root());
        return done;
    }

    TempFolder folder;
    RecordingRenderWindow window;
    std::vector<std::pair<std::string, std::string>> frames;
};

// Everything the 3D screen draws over a session: the island's meshes on their slots under the
// seat's camera as it zooms, turns, pans, flies and scrolls at the edges and with the arrow keys,
// the picked slot's frame of each kind and the Hacienda's, the close-ups with their colonist
// places as the Mayor moves colonists on a plantation and a building, the cloud over a new
// plantation, the side panel sliding, the darkening towards another seat's island and back, the
// forest question and the debug overlay.
TEST_F(Menu3DSessionTest, EveryFrameOfAScriptedSessionDrawsItWhole)
{
    t.ClearSeat(2);
    t.Seat(2)->SetSeatType(SeatLocalHuman);
    t.Seat(2)->name = "Cy";
    // Two plantations: the one the Hacienda draws takes the third slot.
    t.GivePlantation(2, PlantationCorn, true);
    t.GivePlantation(2, PlantationQuarry, true);
    // Three places, one of them worked.
    t.GiveBuilding(2, LargeIndigoPlant, 1);
    t.GiveBuilding(2, Hacienda, 1);
    t.GiveBuilding(2, GuildHall, 0);
    t.GiveBuilding(2, ForestHouse, 1);
    t.ClearSeat(1);
    t.GivePlantation(1, PlantationCoffee);
    t.GiveBuilding(1, Harbour);
    t.Seat(2)->townColonists = 3;
    t.game->awaitingGoAhead = 0;
    Open();
    ASSERT_EQ(t.doc.SelectedIsland, 2);
    Frame("opened");

    Move(500, 300, 1200.0f * 0.3f);
    Frame("zoomed in");
    Drag(30, 12, 0);
    Frame("turned");
    Drag(-40, 25, 2);
    Frame("panned");
    Island().GetPane()->LookAt(PVector3(0, 0, 0));
    Frame("looking at the centre");

    // The session presses at this one point and moves the camera instead: whatever the camera
    // looks at lies under 512 341. Picking another slot therefore means calling LookAt with its
    // position first.
    PressIsland(512, 341, 0);
    Frame("the centre plantation picked");
    // Taking the colonist off comes first because the plantation starts out worked; that leaves a
    // colonist and a free place for the step back.
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "ColonistRemove"), 1);
    Frame("its colonist taken off");
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "ColonistAdd"), 1);
    Frame("and put back");
    Island().GetPane()->LookAt(Island().FindBuildingSlot(LargeIndigoPlant)->GetPos());
    PressIsland(512, 341, 0);
    Frame("the indigo plant picked");
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "ColonistRemove"), 1);
    Frame("its worker taken off");
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "ColonistAdd"), 1);
    Frame("and put back to work");
    // The game waits for the go-ahead from here on: no turn moves on under the session.
    t.game->awaitingGoAhead = 1;
    // The camera looks beside the centre plantation, which a right press flies to.
    Island().GetPane()->LookAt(PVector3(1.5f, 1.0f, 0.0f));
    PressIsland(512, 341, 1);
    // The flight is seen half way after 500 + 500 ms, and the further 1100 ms carry it past its
    // end, so the third frame shows the camera at rest.
    Frame("the camera starts to fly", 500.0f);
    Frame("half way", 500.0f);
    Frame("landed", 1100.0f);
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "Close"), 1);
    Frame("the close-up closed");
    Island().GetPane()->LookAt(Island().FindBuildingSlot(GuildHall)->GetPos());
    PressIsland(512, 341, 0);
    Frame("the Guild Hall picked");

    // The settler's turn marks the Hacienda, which may draw now, beside the pick.
    t.SetTurn(2, RoleSettler);
    t.game->haciendaUsed = 0;
    // Set once more after SetTurn, so that the game goes on waiting whatever the change of turn
    // did to the flag.
    t.game->awaitingGoAhead = 1;
    Frame("the settler may draw with the Hacienda");
    Island().GetPane()->LookAt(Island().FindBuildingSlot(Hacienda)->GetPos());
    PressIsland(512, 341, 0);
    Frame("the Hacienda picked");
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "Activate"), 0);
    Frame("drawn a tile with it");
    Frame("its cloud rises", 400.0f);

    t.game->forestChoicePending = 1;
    // The question has to be given a frame before it can be answered: the close-up used in the
    // next step is fetched from the island and must be open by then.
    Frame("the forest question");
    EXPECT_EQ(CloseUp(Island().GetForestView(), "ForestArrow"), 1);
    Frame("answered with a forest");

    EXPECT_EQ(Click("CelloSwitch"), 1);
    Frame("the panel slides in", 400.0f);
    Frame("the panel open", 700.0f);
    // The pointer stays at the left edge for the next frames without another move. The same
    // position therefore shows no scrolling while the panel is open and scrolling once it has slid
    // out.
    Move(1, 300);
    Frame("edge scrolling is held while the panel is open", 500.0f);
    EXPECT_EQ(Click("CelloSwitch"), 1);
    Frame("the panel slides out", 1000.0f);
    Frame("edge scrolling", 500.0f);
    Move(1022, 300);
    Frame("edge scrolling back", 1000.0f);
    // Back to the middle, so that only the arrow keys scroll the island in the following frames.
    Move(500, 300);
    ScriptedKeyboard& keys = input->Keyboard();
    keys.Press(PInput::KEY_LEFT);
    keys.Update();
    Frame("the left arrow held", 300.0f);
    keys.Release(PInput::KEY_LEFT);
    // Both changes are made before one Update, so the keyboard passes from left to right in a
    // single step. The last release gets its own Update, otherwise the key would still count as
    // held in the frames of the tab change.
    keys.Press(PInput::KEY_RIGHT);
    keys.Update();
    Frame("the right arrow held", 700.0f);
    keys.Release(PInput::KEY_RIGHT);
    keys.Update();

    EXPECT_EQ(Click("Tab1"), 1);
    Frame("darkening towards seat 1", 400.0f);
    Frame("black", 700.0f);
    Frame("brightening", 500.0f);
    Frame("seat 1's island", 600.0f);

    PControl::DebugMode = true;
    PressIsland(512, 341, 0);
    Frame("debug overlay over the pick");
    // The flag is static and would otherwise stay on for the remaining frames and for tests that
    // run later.
    PControl::DebugMode = false;

    EXPECT_EQ(Click("2D"), 1);
    // At 500 ms the fade to the 2D board is still under way, so the screen is there to be drawn.
    Frame("leaving", 500.0f);
    ExpectStoredSteps("island_session", frames);
}

// While a tutorial step waits for its own control, every other click on the screen and on its
// close-ups is taken and does nothing.
TEST_F(Menu3DSessionTest, ATutorialStepTakesEveryOtherClickOfTheScreenAndItsCloseUps)
{
    t.ClearSeat(2);
    t.Seat(2)->SetSeatType(SeatLocalHuman);
    t.GivePlantation(2, PlantationCorn, true);
    t.GiveBuilding(2, ForestHouse, 1);
    t.SetTurn(2, RoleSettler);
    t.game->awaitingGoAhead = 1;
    t.game->forestChoicePending = 1;
    Open();
    // This frame lets the forest question open; the tutorial step is set only after both close-ups
    // are standing.
    Frame("opened");
    PressIsland(512, 341, 0);
    ASSERT_NE(Island().GetEntityView(), nullptr);
    ASSERT_NE(Island().GetForestView(), nullptr);
    TutorialController tutorial;
    tutorial.AddStep("Pass", 1);
    SetTutorial(&tutorial);

    // A blocked click returns 1 just as a successful one does, so the result alone proves nothing.
    // The checks beside it look at what must not have changed: the close-up is still there and the
    // plantation is still corn.
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "Close"), 1);
    EXPECT_NE(Island().GetEntityView(), nullptr);
    EXPECT_EQ(CloseUp(Island().GetForestView(), "ForestArrow"), 1);
    EXPECT_NE(Island().GetForestView(), nullptr);
    EXPECT_EQ(ListElementAt(t.Seat(2)->plantations, 0)->type, PlantationCorn);
    EXPECT_EQ(Click("CelloSwitch"), 1);
    EXPECT_EQ(Click("2D"), 1);
    // A full second is longer than the panel's slide and the fade to 2D need, so a click that had
    // slipped through would show by now.
    Screen()->OnLoop(1000.0f);
    EXPECT_FALSE(t.doc.SidePanelOpen);
    EXPECT_TRUE(gOpenedLinks.empty());

    tutorial.ClearSteps();
    EXPECT_EQ(CloseUp(Island().GetEntityView(), "Close"), 1);
    EXPECT_EQ(Island().GetEntityView(), nullptr);
}
} // namespace
