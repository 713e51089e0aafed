// The options as a person uses them: from the main menu, "Options" opens the options screen, the
// go-ahead arrow changes the choice, "Apply" stores it in the player's file and returns to the
// main menu; "Load game" lists the player's saves and "Back" returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "support/TestFiles.h"

namespace
{
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int START_LIMIT_MS = 60000;
constexpr int SCREEN_LIMIT_MS = 15000;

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
        ClickUntil(server, MENU_BUTTON_X, MenuButtonY(OPTIONS_INDEX), SCREEN_LIMIT_MS,
                   [](const Screenshot& s) { return IsLight(s.At(TRACK_X, TRACK_Y)); });
    ASSERT_TRUE(IsLight(options.At(TRACK_X, TRACK_Y))) << "the options screen did not open";
    ASSERT_TRUE(server.Click(GO_AHEAD_ARROW_X, GO_AHEAD_ARROW_Y));
    ASSERT_TRUE(MainMenuShows(ClickUntil(server, BACK_X, BACK_Y, SCREEN_LIMIT_MS, MainMenuShows)))
        << "\"Apply\" did not return to the main menu";

    const Screenshot load =
        ClickUntil(server, MENU_BUTTON_X, MenuButtonY(LOAD_INDEX), SCREEN_LIMIT_MS,
                   [](const Screenshot& s) { return IsWood(s.At(LOAD_BACK_X - 90, LOAD_BACK_Y)); });
    EXPECT_TRUE(IsWood(load.At(LOAD_BACK_X - 90, LOAD_BACK_Y))) << "the load screen did not open";
    EXPECT_TRUE(std::filesystem::is_directory(user / "selvan/save"));
    ASSERT_TRUE(MainMenuShows(
        ClickUntil(server, LOAD_BACK_X, LOAD_BACK_Y, SCREEN_LIMIT_MS, MainMenuShows)));

    ASSERT_TRUE(server.Click(MENU_BUTTON_X, MenuButtonY(EXIT_INDEX)));
    EXPECT_EQ(program.WaitForExit(SCREEN_LIMIT_MS), 0);

    HighScoreTable scores;
    GetOptions()->requireGo = 1;
    ASSERT_EQ(scores.Load((user / "selvan/hiscores.sff").c_str()), HighScoresRead);
    EXPECT_EQ(GetOptions()->requireGo, 0);
    *GetOptions() = GameOptions();
}
} // namespace
