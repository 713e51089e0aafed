// A running game as a person plays it: a new game started from the main menu opens the 2D board,
// its "3D" button switches to the islands in 3D, a click on a tile opens its close-up, and the 3D
// screen's "2D" button switches back, the game going on across both switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{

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
// A point of the sky over the islands.
constexpr int SKY_X = 900, SKY_Y = 100;

TEST(Board3DTest, ARunningGameSwitchesToTheIslandsIn3DAndBack)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
        << "the program ended or never showed its menu";

    const auto clickTo = [&](int x, int y, const char* screen)
    { return Value(ClickToScreen(server, program, x, y, screen, STEP_LIMIT_MS), "screen"); };
    ASSERT_EQ(clickTo(NEW_GAME_X, NEW_GAME_Y, "MenuNew"), "MenuNew");
    ASSERT_EQ(clickTo(START_X, START_Y, "SelvanBoard"), "SelvanBoard");
    ASSERT_TRUE(WaitsForThePerson(WaitForProgramState(program, START_LIMIT_MS, WaitsForThePerson)))
        << "the computer players never handed the game to the person";
    ASSERT_EQ(clickTo(BOARD_3D_X, BOARD_3D_Y, "Menu3D"), "Menu3D");
    EXPECT_EQ(Value(program.DumpState(STEP_LIMIT_MS), "started"), "1");
    // Under the sky of the island view the screen is not the empty dark grey of no drawing, once
    // the view has faded in.
    const auto showsSky = [](const Screenshot& s)
    {
        const Screenshot::Pixel sky = s.At(SKY_X, SKY_Y);
        return sky.b > sky.r;
    };
    const Screenshot shot = WaitForScreen(server, STEP_LIMIT_MS, showsSky);
    const std::filesystem::path artifacts = ArtifactFolder();
    EXPECT_TRUE(WritePpm(shot, artifacts / "island3d.ppm"));
    const Screenshot::Pixel sky = shot.At(SKY_X, SKY_Y);
    ASSERT_TRUE(showsSky(shot)) << sky.r << "," << sky.g << "," << sky.b;

    // A click on the field opens its close-up: warm parchment where the sky was.
    const auto showsCloseUp = [](const Screenshot& s)
    {
        const Screenshot::Pixel p = s.At(CLOSE_UP_X, CLOSE_UP_Y);
        return p.r > p.b + 30;
    };
    const Screenshot closeUp =
        ClickForScreen(server, program, FIRST_FIELD_X, FIRST_FIELD_Y, STEP_LIMIT_MS, showsCloseUp);
    EXPECT_TRUE(WritePpm(closeUp, artifacts / "island3d_closeup.ppm"));
    EXPECT_TRUE(showsCloseUp(closeUp));

    ASSERT_EQ(clickTo(SCREEN_2D_X, SCREEN_2D_Y, "SelvanBoard"), "SelvanBoard");
    EXPECT_EQ(Value(program.DumpState(STEP_LIMIT_MS), "started"), "1") << "the game goes on";
    EXPECT_TRUE(program.IsRunning());
}
} // namespace
