/*
 * Checks the main menu as the place other screens start from and return to. Its buttons open
 * whatever was registered through SetScreen, and a button with nothing registered is disabled and
 * answers 0. Constructing the menu closes the other windows under the root, and Exit leaves the
 * root empty and without focus.
 */
#include "game/screens/menus/MenuMain.h"

#include <gtest/gtest.h>

#include "Core/PWindow.h"
#include "tests/support/game/MenuFixture.h"

namespace
{
class MenuMainTest : public MenuFixture
{
protected:
    void TearDown() override
    {
        // Registered screens are static and outlive the menu, so they are cleared here or the next
        // test would find these buttons enabled.
        MenuMain::SetScreen("Hiscores", nullptr);
        MenuMain::SetScreen("Tutorials", nullptr);
        MenuFixture::TearDown();
    }
};

PWindow* OpenScores(PControl* parent)
{
    return new PWindow(parent, "HighScoresView", PVector2::ZERO, nullptr);
}

TEST_F(MenuMainTest, ExitLeavesNoWindowSoTheProgramEnds)
{
    new MenuMain(root.get());
    EXPECT_EQ(Act("Exit"), 1);
    EXPECT_TRUE(RootWindows().empty());
    EXPECT_EQ(root->GetFocus(), nullptr);
}

TEST_F(MenuMainTest, UnknownActionsAndButtonsWithoutAScreenChangeNothing)
{
    auto* const menu = new MenuMain(root.get());
    EXPECT_EQ(Act("Nothing"), 0);
    EXPECT_EQ(Act("GameNew"), 0);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    // No test registers a screen for "GameNew", so the button is disabled; "Exit" needs none.
    EXPECT_TRUE(menu->GetDescendant("GameNew")->GetState() & PCS_DISABLED);
    EXPECT_FALSE(menu->GetDescendant("Exit")->GetState() & PCS_DISABLED);
}

TEST_F(MenuMainTest, AButtonOpensItsScreenInTheMenusPlace)
{
    MenuMain::SetScreen("Hiscores", OpenScores);
    auto* const menu = new MenuMain(root.get());
    EXPECT_FALSE(menu->GetDescendant("Hiscores")->GetState() & PCS_DISABLED);
    EXPECT_EQ(Act("Hiscores"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"HighScoresView"}));
    EXPECT_EQ(root->GetFocus()->GetName(), "HighScoresView");
}

TEST_F(MenuMainTest, ReturningToTheMenuClosesEveryOtherScreen)
{
    new PWindow(root.get(), "SelvanBoard", PVector2::ZERO, nullptr);
    new PWindow(root.get(), "MenuInGame", PVector2::ZERO, nullptr);
    new MenuMain(root.get());
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    // With the other two windows closed, Exit leaves nothing behind to take the focus.
    EXPECT_EQ(Act("Exit"), 1);
    EXPECT_EQ(root->GetFocus(), nullptr);
}

TEST_F(MenuMainTest, TheTutorialsLoadingBarIsRedrawnAfterEverySixthFileAndAtTheEnd)
{
    auto* const menu = new MenuMain(root.get());
    // 14 files give two full groups of six, presented at 6 and 12, and the last file is presented
    // although its group is short.
    const std::vector<int> presented =
        PresentedAfter(14, [&](int file) { menu->OnProgress(file / 14.0f); });
    EXPECT_EQ(presented, (std::vector<int>{6, 12, 14}));
    EXPECT_NE(Textures().FindItem("loading_tlo_tut.png"), nullptr);
}
} // namespace
