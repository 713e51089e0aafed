/*
 * Checks the in-game menu lying over a board: what its buttons open, which of them a network game
 * disables, how it closes and when it releases textures. OpenOver puts a plain window with a
 * board's name under the menu; a test then sends actions or keys and compares the names of the
 * root's windows, in order. The host's network flag can be switched while the menu is open.
 */
#include "game/screens/menus/MenuGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PInput.h"
#include "tests/support/game/SaveMenuFixture.h"

namespace
{
class MenuGameTest : public SaveMenuFixture
{
protected:
    void SetUp() override
    {
        SaveMenuFixture::SetUp();
        Script("MenuGame", {"Back", "GameLoad", "GameSave", "Options", "GameEnd"}, "");
        RegisterSaveAndOptionMenus();
    }

    // A board under the in-game menu, as the board opens it.
    MenuGame& OpenOver(const char* board, int releaseFlag = 0)
    {
        new PWindow(root.get(), board, PVector2::ZERO, nullptr);
        return *new MenuGame(root.get(), releaseFlag);
    }
    bool Enabled(const char* control)
    {
        // The disabled flags are refreshed by UpdateState, so it runs before the flag is read;
        // otherwise a change of host.network could be missed.
        root->GetDescendant(MenuGame::NAME)->UpdateState();
        return (root->GetDescendant(MenuGame::NAME)->GetDescendant(control)->GetState() &
                PCS_DISABLED) == 0;
    }
    void PressEscape(PWindow& window)
    {
        PKeyEvent escape(KE_KEY_PRESSED, PInput::KEY_ESCAPE, 0, 0);
        window.KeyPressed(&escape);
        Settle(root.get());
    }

    // Its network flag is read again at a state update, which lets a test turn an open menu into
    // that of a network game.
    RecordingHost host;
};

TEST_F(MenuGameTest, TheBoardsOpenItOverThemselvesThroughTheirLink)
{
    new PWindow(root.get(), BOARD_2D_NAME, PVector2::ZERO, nullptr);
    // Opened through the link table and not by its constructor, so the test also fails when the
    // link is unset or leads to another screen.
    PWindow* const menu = OpenScreen(GetScreenLinks().inGameMenu, root.get(), 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "MenuGame");
    EXPECT_EQ(RectText(menu->GetRect()), "251 157 773 611");
    EXPECT_FALSE(menu->GetState() & PCS_OPAQUE);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, "MenuGame"}));
    for (const char* button : {"Back", "GameLoad", "GameSave", "Options", "GameEnd"})
    {
        EXPECT_NE(menu->GetDescendant(button), nullptr) << button;
    }
}

TEST_F(MenuGameTest, BackFlushesTheInputAndEscapeKeepsIt)
{
    OpenOver(BOARD_2D_NAME);
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
    EXPECT_EQ(Pointer().flushes, 1);

    // Escape closes the menu too, yet the flush count stays at the 1 that Back made.
    PressEscape(*new MenuGame(root.get(), 0));
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
    EXPECT_EQ(Pointer().flushes, 1);
}

TEST_F(MenuGameTest, OtherKeysAndActionsLeaveTheMenuOpen)
{
    MenuGame& menu = OpenOver(BOARD_2D_NAME);
    PKeyEvent other(KE_KEY_PRESSED, 28, 0, 0);
    menu.KeyPressed(&other);
    // An unknown action answers 0, where a handled one answers 1.
    EXPECT_EQ(Act("Nothing"), 0);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, "MenuGame"}));
}

// Each screen opens in the menu's place over the board, and its "Back" brings the menu again.
TEST_F(MenuGameTest, LoadSaveAndOptionsOpenInItsPlaceAndReturnToIt)
{
    OpenOver(BOARD_3D_NAME);
    const struct
    {
        const char* button;
        const char* screen;
    } cases[] = {
        {"GameLoad", "MenuGameLoad"}, {"GameSave", "MenuGameSave"}, {"Options", "MenuGameOptions"}};
    // The cases run on without a fresh start: the menu that one Back brings up must itself open
    // the next screen.
    for (const auto& c : cases)
    {
        EXPECT_EQ(Act(c.button), 1) << c.button;
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_3D_NAME, c.screen}));
        EXPECT_EQ(Act("Back"), 1) << c.screen;
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_3D_NAME, "MenuGame"}));
    }
}

TEST_F(MenuGameTest, ANetworkGameCannotBeLoadedOrSavedButGoesOnOrEnds)
{
    OpenOver(BOARD_2D_NAME);
    EXPECT_TRUE(Enabled("GameLoad"));
    EXPECT_TRUE(Enabled("GameSave"));
    // The same open menu is asked again, so its buttons must follow the host and not an answer
    // kept from opening.
    host.network = true;
    EXPECT_FALSE(Enabled("GameLoad"));
    EXPECT_FALSE(Enabled("GameSave"));
    EXPECT_TRUE(Enabled("Options"));
    EXPECT_TRUE(Enabled("GameEnd"));
    EXPECT_TRUE(Enabled("Back"));
}

// Ending the game removes the board the menu lay over, whichever it was.
TEST_F(MenuGameTest, EndingTheGameReplacesTheBoardWithTheMainMenu)
{
    for (const char* board : {BOARD_2D_NAME, BOARD_3D_NAME})
    {
        OpenOver(board);
        EXPECT_EQ(Act("GameEnd"), 1);
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"})) << board;
        // Leaves the root empty, so the second board is again the only window under the menu.
        delete root->GetDescendant("MenuMain");
    }
}

// Only the 3D screen's menu at the low quality releases the loaded textures.
TEST_F(MenuGameTest, TheReleaseFlagAtLowQualityReleasesEveryLoadedTexture)
{
    const struct
    {
        int releaseFlag;
        int quality;
        bool released;
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
    // Flag 1 with quality 0 releases; the other two cases each change one of these values and must
    // release nothing.
    for (const auto& c : cases)
    {
        GetOptions()->quality = c.quality;
        // The board's picture is loaded before the menu exists, so its absence right after the
        // menu's construction shows that the release happens there.
        auto* const board =
            new PWindow(root.get(), BOARD_3D_NAME, PVector2::ZERO, "menu_main/menu_glowne_tlo.png");
        EXPECT_NE(Textures().FindItem("menu_main/menu_glowne_tlo.png"), nullptr);
        auto* const menu = new MenuGame(root.get(), c.releaseFlag);
        EXPECT_EQ(Textures().FindItem("menu_main/menu_glowne_tlo.png") == nullptr, c.released)
            << c.releaseFlag << " " << c.quality;
        // The menu's own background must be loaded in all three cases, so the release may not take
        // it away.
        EXPECT_NE(Textures().FindItem(MenuGame::BACKGROUND), nullptr);
        delete menu;
        delete board;
    }
}
} // namespace
