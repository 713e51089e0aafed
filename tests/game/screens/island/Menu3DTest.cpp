#include "game/screens/island/Menu3D.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PWindowMgr.h"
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

namespace
{
// What the screens opened through the links were asked for, in order.
std::vector<std::string> gOpenedLinks;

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
        calls.push_back(GetDoc()->GetGame()->started != 0 ? "close, game running"
                                                          : "close, game reset");
    }
};

// The pictures of the side panel and the seat panels, as their own tests name them.
struct PanelData : PanelFixture
{
    using PanelFixture::PanelPictures;
};

class Menu3DTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        gOpenedLinks.clear();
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
        links = ScreenLinks();
        links.board2D = [](PControl* parent) { return OpenNamed(parent, "SelvanBoard"); };
        links.results = [](PControl* parent, int flag)
        { return OpenNamed(parent, "MenuFinish " + std::to_string(flag)); };
        links.inGameMenu = [](PControl* parent, int flag)
        { return OpenNamed(parent, "MenuGame " + std::to_string(flag)); };
        t.SetTurn(2, RoleMayor);
        t.doc.SidePanelOpen = false;
        t.doc.SessionLost = false;
        t.doc.ResultsOpened = false;
        IslandView::LastShownSeat = -1;
    }
    void TearDown() override
    {
        SetTutorial(nullptr);
        GetScreenLinks() = ScreenLinks();
        Doc::SetLostGameScreen(nullptr);
        ConsoleFixture::TearDown();
    }

    PControl& Root() { return *app.GetWindowMgr(); }
    Menu3D* Open() { return new Menu3D(&Root()); }
    Menu3D* Screen() { return static_cast<Menu3D*>(Root().GetDescendant(Menu3D::NAME)); }
    IslandView& Island()
    {
        return *static_cast<IslandView*>(Screen()->GetDescendant(IslandView::NAME));
    }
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
    EXPECT_EQ(At("Tab0"), "29 630");
    EXPECT_EQ(At("Tab2"), "861 630");
    EXPECT_EQ(At("Tab3"), "none");
    delete Screen();
    EXPECT_EQ(t.doc.SelectedIsland, -1);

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
    EXPECT_EQ(At("2D"), "597 690");
    EXPECT_EQ(At("Back"), "663 690");
    EXPECT_EQ(At("Tab2"), "585 630");
    EXPECT_EQ(At(PanelCello::NAME), "512 0");
    EXPECT_TRUE(t.doc.SidePanelOpen);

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
    Screen()->OnLoop(700.0f);
    EXPECT_TRUE(gOpenedLinks.empty());
    Screen()->OnLoop(100.0f);
    Settle(&Root());
    EXPECT_EQ(gOpenedLinks, std::vector<std::string>{"SelvanBoard"});
    EXPECT_EQ(Screen(), nullptr);
}

TEST_F(Menu3DTest, QuittingEndsTheGameBeforeTheSessionCloses)
{
    QuitHost host;
    Open();
    EXPECT_EQ(Click("Back"), 1);
    EXPECT_NE(Root().GetDescendant("QuitDlg"), nullptr);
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
        while (Root().GetDescendantCount() > 0)
        {
            delete Root().GetDescendants()[0];
        }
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

    tutorial.ClearSteps();
    Press(1);
    EXPECT_EQ(gOpenedLinks, std::vector<std::string>{"MenuGame 1"});
}

TEST_F(Menu3DTest, ATabShowsItsSeatsIslandAndTheShownTabPassesTheClickOn)
{
    Open();
    EXPECT_EQ(Click("Tab2"), 0);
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
    archive->Put(IslandView::SCENE_FILE, SlotIslandScene(folder));
    t.ClearSeat(2);
    t.GivePlantation(2, PlantationCorn);
    Open();
    ASSERT_EQ(t.doc.SelectedIsland, 2);
    PArraySTL<PSceneItem*> slots;
    PCore::GetInstance().GetSceneMgr()->Query(PSS_PLANTATION_SLOT, slots);
    ASSERT_EQ(slots.GetSize(), 3u);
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
    Screen()->UpdateState();
    EXPECT_EQ(strip->GetSeat(), 1);
    EXPECT_EQ(strip->GetGoodsGrid()->GetSeat(), 1);
}

// The hint line names the acting seat before the hint, set apart by a comma; a long name that
// leaves the hint room in the line is shown whole.
TEST_F(Menu3DHintTest, TheHintNamesTheActingSeatBeforeTheHint)
{
    const std::string name = "Rosalind J\xFCrgen Gr\xF6\xDF"
                             "e";
    t.Seat(2)->name = name.c_str();
    t.Seat(2)->SetSeatType(SeatLocalHuman);
    UseKeyLanguage({"Hint.Mayor"});
    Open()->UpdateState();
    EXPECT_EQ(Screen()->GetDescendant("Hint")->GetText().Str(), name + ", T:Hint.Mayor");
}
