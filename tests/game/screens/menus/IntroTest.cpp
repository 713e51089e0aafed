/*
 * Drives the loading window frame by frame up to its hand-over to the main menu. A loop pass
 * before the first drawing loads nothing; one Render lets the next pass load and open the menu.
 * The second test feeds progress fractions and notes which of them are presented.
 */
#include "game/screens/menus/Intro.h"

#include <gtest/gtest.h>

#include "platform/win32/Win32Shell.h"
#include "tests/support/game/MenuFixture.h"

namespace
{
using IntroTest = MenuFixture;

// The pointer's display count: shown while it is 0 or more.
int CursorCount()
{
    // ShowCursor returns the count after its change, so taking 1 off gives the count before; the
    // second call undoes the first.
    const int count = ShowCursor(1) - 1;
    ShowCursor(0);
    return count;
}

// The pointer is hidden while the data loads, and back once the main menu is up.
TEST_F(IntroTest, LoadingStartsOnlyAfterThePictureWasShownOnce)
{
    const int shown = CursorCount();
    auto* const intro = new Intro(root.get());
    EXPECT_TRUE(intro->IsWaitingForFirstDrawing());
    root->OnLoop(16.0f);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"Intro"}));
    EXPECT_EQ(rs->log.Count("Present"), 0u) << "the first frame shows the picture alone";
    EXPECT_EQ(CursorCount(), shown - 1) << "the pointer over the loading picture";

    root->Render();
    EXPECT_FALSE(intro->IsWaitingForFirstDrawing());
    root->OnLoop(16.0f);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    EXPECT_EQ(root->GetFocus()->GetName(), "MenuMain");
    EXPECT_EQ(CursorCount(), shown) << "no pointer over the main menu";
}

TEST_F(IntroTest, TheBarIsRedrawnAfterEveryEleventhFileAndAtTheEnd)
{
    auto* const intro = new Intro(root.get());
    // File 25 reports 1.0 and is presented although only three files follow the 22nd.
    const std::vector<int> presented =
        PresentedAfter(25, [&](int file) { intro->OnProgress(file / 25.0f); });
    EXPECT_EQ(presented, (std::vector<int>{11, 22, 25}));
    EXPECT_NE(Textures().FindItem("pasek.png"), nullptr);
}
} // namespace
