// The options as a person uses them: from the main menu, "Options" opens the options screen, the
// go-ahead arrow changes the choice, "Apply" stores it in the player's file and returns to the
// main menu; "Load game" lists the player's saves and "Back" returns. A new resolution gives the
// window its size, where "Yes" keeps it with a click where it is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "game/screens/menus/MenuOptions.h"
#include "support/TestFiles.h"

namespace
{
// The main menu's column (lua/MenuMain.lua): "Load game" second, "Options" third, "Exit" last.
constexpr int MENU_BUTTON_X = 512;
constexpr int MENU_BUTTON_Y = 290;
constexpr int MENU_BUTTON_STEP = 62;
constexpr int LOAD_INDEX = 1;
constexpr int OPTIONS_INDEX = 2;
constexpr int EXIT_INDEX = 6;

// lua/MenuOptions.lua: the music slider's light track, the go-ahead arrow and "Back".
constexpr int TRACK_X = 150;
constexpr int TRACK_Y = 184;
constexpr int GO_AHEAD_ARROW_X = 291;
constexpr int GO_AHEAD_ARROW_Y = 471;
constexpr int BACK_X = 160;
constexpr int BACK_Y = 582;

// lua/MenuLoad.lua: "Back" under the list of saves.
constexpr int LOAD_BACK_X = 148;
constexpr int LOAD_BACK_Y = 583;

// lua/MenuOptions.lua: the resolution's arrow. lua/MessageBox.lua, the box at (250, 250): "Yes".
constexpr int RESOLUTION_ARROW_X = 291;
constexpr int RESOLUTION_ARROW_Y = 361;
constexpr int YES_X = 402;
constexpr int YES_Y = 442;

int MenuButtonY(int index)
{
    return MENU_BUTTON_Y + index * MENU_BUTTON_STEP;
}

bool IsWood(const Screenshot::Pixel& p)
{
    return p.r > p.b + 40 && p.g > p.b && p.r > 60;
}

bool IsLight(const Screenshot::Pixel& p)
{
    return p.r > 200 && p.g > 190 && p.b > 160;
}

bool MainMenuShows(const Screenshot& s)
{
    return IsWood(s.At(MENU_BUTTON_X - 90, MenuButtonY(EXIT_INDEX))) &&
           !IsLight(s.At(TRACK_X, TRACK_Y));
}

// The program's window on the screen: its client area's place and size.
struct Geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The screen position of a point of the virtual 1024 x 768 screen drawn over the window.
    int ScreenX(int x1024) const { return x + x1024 * width / 1024; }
    int ScreenY(int y768) const { return y + y768 * height / 768; }
};

Geometry WindowGeometry(const XServer& server)
{
    Geometry geometry;
    std::istringstream ids(
        server.Output({"xdotool", "search", "--onlyvisible", "--name", "^Selvan$"}));
    std::string id;
    if (!std::getline(ids, id) || id.empty())
    {
        return geometry;
    }
    // "Window N", "  Position: X,Y (screen: 0)", "  Geometry: WxH".
    const std::string text = server.Output({"xdotool", "getwindowgeometry", id});
    const size_t position = text.find("Position:");
    const size_t size = text.find("Geometry:");
    if (position == std::string::npos || size == std::string::npos ||
        std::sscanf(text.c_str() + position, "Position: %d,%d", &geometry.x, &geometry.y) != 2 ||
        std::sscanf(text.c_str() + size, "Geometry: %dx%d", &geometry.width, &geometry.height) != 2)
    {
        return Geometry{};
    }
    return geometry;
}

// The window's geometry once it has the size, or the last one read when it never did in time.
Geometry WaitForWindowSize(const XServer& server, int width, int height, int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    Geometry geometry;
    do
    {
        geometry = WindowGeometry(server);
        if (geometry.width == width && geometry.height == height)
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return geometry;
}

TEST(OptionsMenuTest, EveryResolutionOfferedGivesTheWindowItsSizeAndYesKeepsIt)
{
    struct Step
    {
        int resolution; // the options' index after one more press of the arrow
        int width;
        int height;
    };
    // From the default 1024 x 768 round every size the options offer and back.
    const Step steps[] = {{2, 1152, 864}, {3, 1280, 1024}, {0, 800, 600}, {1, 1024, 768}};
    // Wider than 1024 pixels, as a desktop is: the window has a caption and room to grow.
    XServer server(1600, 1200);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
        << "the program ended or never showed its menu";

    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        const Geometry before = WindowGeometry(server);
        ASSERT_GT(before.width, 0) << "no window of the program";
        ASSERT_EQ(Value(ClickToScreen(server, program, before.ScreenX(MENU_BUTTON_X),
                                      before.ScreenY(MenuButtonY(OPTIONS_INDEX)), "MenuOptions",
                                      STEP_LIMIT_MS),
                        "screen"),
                  "MenuOptions");
        ASSERT_TRUE(ClickTaken(server, program, before.ScreenX(RESOLUTION_ARROW_X),
                               before.ScreenY(RESOLUTION_ARROW_Y), STEP_LIMIT_MS));
        ASSERT_TRUE(ClickTaken(server, program, before.ScreenX(BACK_X), before.ScreenY(BACK_Y),
                               STEP_LIMIT_MS));

        const Geometry changed = WaitForWindowSize(server, step.width, step.height, STEP_LIMIT_MS);
        ASSERT_EQ(changed.width, step.width) << "the window keeps its size";
        ASSERT_EQ(changed.height, step.height);
        // The question closes itself eight seconds after it is drawn and takes the change back.
        // Answered as soon as it is drawn on the new window, where it is drawn.
        ASSERT_EQ(Value(WaitForDrawnScreen(program, MenuOptions::CONFIRM_DIALOG, STEP_LIMIT_MS),
                        "screen"),
                  MenuOptions::CONFIRM_DIALOG);
        const ProgramState answered =
            ClickToScreen(server, program, changed.ScreenX(YES_X), changed.ScreenY(YES_Y),
                          "MenuOptions", STEP_LIMIT_MS);
        ASSERT_EQ(Value(answered, "screen"), "MenuOptions");
        // Nothing of the options lies where "Yes" was: no tool tip of a control elsewhere (the
        // "Back" that opened the question) shows there.
        EXPECT_EQ(Value(answered, "toolTip"), "") << "at " << Value(answered, "pointer");
        ASSERT_EQ(Value(ClickToScreen(server, program, changed.ScreenX(BACK_X),
                                      changed.ScreenY(BACK_Y), "MenuMain", STEP_LIMIT_MS),
                        "screen"),
                  "MenuMain");
        const Geometry kept = WindowGeometry(server);
        EXPECT_EQ(kept.width, step.width) << "\"Yes\" did not keep " << step.width;
        EXPECT_EQ(kept.height, step.height);

        HighScoreTable scores;
        ASSERT_EQ(scores.Load((user / "selvan/hiscores.sff").c_str()), HighScoresRead);
        EXPECT_EQ(GetOptions()->resolution, step.resolution);
        *GetOptions() = GameOptions();
    }
    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / "options_resolution.ppm"));
    ASSERT_TRUE(program.IsRunning());
}

TEST(OptionsMenuTest, TheGoAheadChoiceIsAppliedAndStoredAndTheLoadScreenReturns)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());
    SkipIntroMovies(server, program, START_LIMIT_MS);
    WaitForScreen(server, START_LIMIT_MS, MainMenuShows);
    ASSERT_TRUE(program.IsRunning()) << "the program ended before showing its menu";

    const Screenshot options =
        ClickForScreen(server, program, MENU_BUTTON_X, MenuButtonY(OPTIONS_INDEX), STEP_LIMIT_MS,
                       [](const Screenshot& s) { return IsLight(s.At(TRACK_X, TRACK_Y)); });
    ASSERT_TRUE(IsLight(options.At(TRACK_X, TRACK_Y))) << "the options screen did not open";
    ASSERT_TRUE(ClickTaken(server, program, GO_AHEAD_ARROW_X, GO_AHEAD_ARROW_Y, STEP_LIMIT_MS));
    ASSERT_TRUE(MainMenuShows(
        ClickForScreen(server, program, BACK_X, BACK_Y, STEP_LIMIT_MS, MainMenuShows)))
        << "\"Apply\" did not return to the main menu";

    const Screenshot load = ClickForScreen(
        server, program, MENU_BUTTON_X, MenuButtonY(LOAD_INDEX), STEP_LIMIT_MS,
        [](const Screenshot& s) { return IsWood(s.At(LOAD_BACK_X - 90, LOAD_BACK_Y)); });
    EXPECT_TRUE(IsWood(load.At(LOAD_BACK_X - 90, LOAD_BACK_Y))) << "the load screen did not open";
    EXPECT_TRUE(std::filesystem::is_directory(user / "selvan/save"));
    ASSERT_TRUE(MainMenuShows(
        ClickForScreen(server, program, LOAD_BACK_X, LOAD_BACK_Y, STEP_LIMIT_MS, MainMenuShows)));

    EXPECT_EQ(ClickToExit(server, program, MENU_BUTTON_X, MenuButtonY(EXIT_INDEX), EXIT_LIMIT_MS),
              0);

    HighScoreTable scores;
    GetOptions()->requireGo = 1;
    ASSERT_EQ(scores.Load((user / "selvan/hiscores.sff").c_str()), HighScoresRead);
    EXPECT_EQ(GetOptions()->requireGo, 0);
    *GetOptions() = GameOptions();
}
} // namespace
