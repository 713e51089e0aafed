// The high scores and the credits as a person opens them from the main menu: the list shows the
// results saved before, the credits page scrolls into its frame, and each screen leads back to
// the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "support/TestFiles.h"

namespace
{

// Points on the faces of buttons, left of their texts (lua/MenuMain.lua, lua/HighScoresView.lua,
// lua/Credits.lua), and the points to click them.
struct Button
{
    int faceX, faceY, clickX, clickY;
};
constexpr Button MENU_NEW{422, 290, 512, 290};
constexpr Button MENU_EXIT{422, 682, 512, 682};
constexpr Button MENU_HISCORES{422, 558, 512, 558};
constexpr Button MENU_CREDITS{422, 620, 512, 620};
constexpr Button SCORES_BACK{360, 398, 450, 398};
constexpr Button CREDITS_CANCEL{872, 727, 930, 727};

bool IsWood(const Screenshot::Pixel& p)
{
    return p.r > p.b + 40 && p.g > p.b && p.r > 60;
}

bool ShowsButton(const Screenshot& shot, const Button& button)
{
    return shot.width == SCREEN_WIDTH && IsWood(shot.At(button.faceX, button.faceY));
}

// Pixels of the colour test in the rectangle.
template <class Colour>
int CountPixels(const Screenshot& shot, int left, int top, int right, int bottom,
                const Colour& colour)
{
    int count = 0;
    for (int y = top; y < bottom && y < shot.height; ++y)
    {
        for (int x = left; x < right && x < shot.width; ++x)
        {
            count += colour(shot.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The light blue of the high-score rows.
bool IsRowText(const Screenshot::Pixel& p)
{
    return p.b > 150 && p.g > 110 && p.r < 120 && p.b > p.r + 80;
}

// The gold of the credits page's headings.
bool IsGold(const Screenshot::Pixel& p)
{
    return p.r > 200 && p.g > 160 && p.b < 150;
}

TEST(ExtrasScreensTest, HighScoresAndCreditsOpenFromTheMenuShowTheirContentAndLeadBack)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    std::filesystem::create_directories(user / "selvan");
    {
        HighScoreTable scores;
        scores.Insert("Marianne", 60, 1, 3, 0);
        ASSERT_EQ(scores.Save((user / "selvan/hiscores.sff").c_str()), 1);
    }
    Program program(server, QEL_SELVAN, user.Path());
    SkipIntroMovies(server, program, START_LIMIT_MS);
    // Both ends of the menu's column: the sand of the island lies where "Exit" is when other
    // screens show.
    const auto menu = [](const Screenshot& s)
    { return ShowsButton(s, MENU_NEW) && ShowsButton(s, MENU_EXIT); };
    ASSERT_TRUE(menu(WaitForScreen(server, START_LIMIT_MS, menu))) << "no main menu";

    const Screenshot scores =
        ClickForScreen(server, program, MENU_HISCORES.clickX, MENU_HISCORES.clickY, STEP_LIMIT_MS,
                       [](const Screenshot& s)
                       { return ShowsButton(s, SCORES_BACK) && !ShowsButton(s, MENU_NEW); });
    ASSERT_TRUE(ShowsButton(scores, SCORES_BACK)) << "no high scores";
    // The first row holds the saved result; the third is empty.
    EXPECT_GT(CountPixels(scores, 0, 139, 275, 168, IsRowText), 50);
    EXPECT_EQ(CountPixels(scores, 0, 197, 275, 226, IsRowText), 0);
    ASSERT_TRUE(menu(ClickForScreen(server, program, SCORES_BACK.clickX, SCORES_BACK.clickY,
                                    STEP_LIMIT_MS, menu)))
        << "Back left no menu";

    ASSERT_TRUE(ShowsButton(
        ClickForScreen(server, program, MENU_CREDITS.clickX, MENU_CREDITS.clickY, STEP_LIMIT_MS,
                       [](const Screenshot& s) { return ShowsButton(s, CREDITS_CANCEL); }),
        CREDITS_CANCEL))
        << "no credits";
    // The pointer's golden trail goes out of the way of the page.
    ASSERT_EQ(server.Run({"xdotool", "mousemove", "1010", "10"}), 0);
    // The page comes in from the bottom of its frame and its first heading scrolls into view.
    const Screenshot credits =
        WaitForScreen(server, STEP_LIMIT_MS,
                      [](const Screenshot& s) {
                          return ShowsButton(s, CREDITS_CANCEL) &&
                                 CountPixels(s, 212, 50, 812, 716, IsGold) > 200;
                      });
    ASSERT_TRUE(ShowsButton(credits, CREDITS_CANCEL)) << "no credits";
    EXPECT_GT(CountPixels(credits, 212, 50, 812, 716, IsGold), 200) << "the page never came in";
    // Nothing of the page shows outside its frame.
    EXPECT_EQ(CountPixels(credits, 212, 717, 812, 768, IsGold), 0);
    ASSERT_TRUE(menu(ClickForScreen(server, program, CREDITS_CANCEL.clickX, CREDITS_CANCEL.clickY,
                                    STEP_LIMIT_MS, menu)))
        << "Cancel left no menu";

    EXPECT_EQ(ClickToExit(server, program, MENU_EXIT.clickX, MENU_EXIT.clickY, EXIT_LIMIT_MS), 0);
}
} // namespace
