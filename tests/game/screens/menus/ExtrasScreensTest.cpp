/*
 * Walks the round trip from the main menu to each extra screen and back, using the real
 * registration. Each pass presses a menu button, expects the matching screen as the only root
 * window, then goes back.
 */
#include "game/screens/menus/ExtrasScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/menus/MenuMain.h"
#include "support/game/ExtrasFixture.h"

namespace
{
class ExtrasScreensTest : public ExtrasFixture
{
protected:
    // Registration goes through a static call and is not tied to one menu object, so both entries
    // are cleared here to keep them out of later tests.
    void TearDown() override
    {
        MenuMain::SetScreen("Hiscores", nullptr);
        MenuMain::SetScreen("Credits", nullptr);
        ExtrasFixture::TearDown();
    }
};

TEST_F(ExtrasScreensTest, TheMenuOpensTheHighScoresAndTheCreditsAndEachLeadsBack)
{
    RegisterExtrasScreens();
    const struct
    {
        const char* button;
        const char* screen;
        const char* back;
    } cases[] = {{"Hiscores", "HighScoresView", "Back"}, {"Credits", "Credits", "Cancel"}};
    for (const auto& c : cases)
    {
        auto* const menu = new MenuMain(root.get());
        EXPECT_FALSE(menu->GetDescendant(c.button)->GetState() & PCS_DISABLED) << c.button;
        EXPECT_EQ(Act(c.button), 1);
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{c.screen}));
        EXPECT_EQ(Act(c.back), 1);
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    }
}
} // namespace
