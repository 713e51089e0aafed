#include "game/screens/menus/Intro.h"

#include <gtest/gtest.h>

#include "tests/support/game/MenuFixture.h"

namespace
{
using IntroTest = MenuFixture;

TEST_F(IntroTest, LoadingStartsOnlyAfterThePictureWasShownOnce)
{
    auto* const intro = new Intro(root.get());
    EXPECT_TRUE(intro->IsWaitingForFirstDrawing());
    root->OnLoop(16.0f);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"Intro"}));
    EXPECT_EQ(rs->log.Count("Present"), 0u) << "the first frame shows the picture alone";

    root->Render();
    EXPECT_FALSE(intro->IsWaitingForFirstDrawing());
    root->OnLoop(16.0f);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    EXPECT_EQ(root->GetFocus()->GetName(), "MenuMain");
}

TEST_F(IntroTest, TheBarIsRedrawnAfterEveryEleventhFileAndAtTheEnd)
{
    auto* const intro = new Intro(root.get());
    const std::vector<int> presented =
        PresentedAfter(25, [&](int file) { intro->OnProgress(file / 25.0f); });
    EXPECT_EQ(presented, (std::vector<int>{11, 22, 25}));
    EXPECT_NE(Textures().FindItem("pasek.png"), nullptr);
}
} // namespace
