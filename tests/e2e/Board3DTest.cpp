// A running game as a person plays it: a new game started from the main menu opens the 2D board,
// its "3D" button switches to the islands in 3D, a click on a tile opens its close-up, and the 3D
// screen's "2D" button switches back, the game going on across both switches.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int START_LIMIT_MS = 60000;
constexpr int SWITCH_LIMIT_MS = 30000;
constexpr int EXIT_LIMIT_MS = 15000;

// Where the buttons stand (lua/MenuMain.lua, lua/MenuNew.lua, lua/SelvanBoard.lua and
// lua/Menu3D.lua with its side panel closed), one unit a pixel: a point on each face.
constexpr int NEW_GAME_X = 512, NEW_GAME_Y = 290;
constexpr int START_X = 200, START_Y = 546;
constexpr int BOARD_3D_X = 641, BOARD_3D_Y = 714;
constexpr int SCREEN_2D_X = 921, SCREEN_2D_Y = 710;
// Every seat starts with one plantation on the first plantation slot, which the opening camera
// shows here; its close-up opens at the top left, over the sky.
constexpr int FIRST_FIELD_X = 300, FIRST_FIELD_Y = 520;
constexpr int CLOSE_UP_X = 200, CLOSE_UP_Y = 180;

std::string ScreenOf(Program& program)
{
    const std::map<std::string, std::string> state = program.DumpState(EXIT_LIMIT_MS);
    const auto found = state.find("screen");
    return found != state.end() ? found->second : std::string();
}

// Clicks until the program says it shows the screen, or the limit has passed.
bool ClickInto(const XServer& server, Program& program, int x, int y, const char* screen)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SWITCH_LIMIT_MS);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (!server.Click(x, y))
        {
            return false;
        }
        for (int look = 0; look < 10; ++look)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (ScreenOf(program) == screen)
            {
                return true;
            }
        }
    }
    return false;
}

TEST(Board3DTest, ARunningGameSwitchesToTheIslandsIn3DAndBack)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());
    SkipIntroMovies(server, program, START_LIMIT_MS);
    WaitForScreen(server, START_LIMIT_MS,
                  [&program](const Screenshot&)
                  { return !program.IsRunning() || ScreenOf(program) == "MenuMain"; });
    ASSERT_TRUE(program.IsRunning()) << "the program ended before showing its menu";

    ASSERT_TRUE(ClickInto(server, program, NEW_GAME_X, NEW_GAME_Y, "MenuNew"));
    ASSERT_TRUE(ClickInto(server, program, START_X, START_Y, "SelvanBoard"));
    ASSERT_TRUE(ClickInto(server, program, BOARD_3D_X, BOARD_3D_Y, "Menu3D"));
    const std::map<std::string, std::string> in3D = program.DumpState(EXIT_LIMIT_MS);
    EXPECT_EQ(in3D.count("started") != 0 ? in3D.at("started") : "", "1");
    // Under the sky of the island view the screen is not the empty dark grey of no drawing.
    const Screenshot shot = server.Shoot();
    const Screenshot::Pixel sky = shot.At(900, 100);
    EXPECT_GT(sky.b, sky.r) << sky.r << "," << sky.g << "," << sky.b;

    // A click on the field opens its close-up: warm parchment where the sky was.
    const auto showsCloseUp = [](const Screenshot& s)
    {
        const Screenshot::Pixel p = s.At(CLOSE_UP_X, CLOSE_UP_Y);
        return p.r > p.b + 30;
    };
    EXPECT_TRUE(showsCloseUp(
        ClickUntil(server, FIRST_FIELD_X, FIRST_FIELD_Y, SWITCH_LIMIT_MS, showsCloseUp)));

    ASSERT_TRUE(ClickInto(server, program, SCREEN_2D_X, SCREEN_2D_Y, "SelvanBoard"));
    const std::map<std::string, std::string> back = program.DumpState(EXIT_LIMIT_MS);
    EXPECT_EQ(back.count("started") != 0 ? back.at("started") : "", "1") << "the game goes on";
    EXPECT_TRUE(program.IsRunning());
}
} // namespace
