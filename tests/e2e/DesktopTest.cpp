// The program as a desktop program: a quit request of the system (SIGTERM, as a logout or `kill`
// sends it) ends it as its "Exit" does, from the main menu and in the middle of a game, and keeps
// a volume just set on the options screen; the game's pointer is where the system's pointer is
// put, without a click: its tool tip shows; keys typed in a burst give the characters typed.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "support/TestFiles.h"

namespace
{
// lua/MenuMain.lua and lua/MenuNew.lua, one unit a pixel: "New game", "Options" and "Start".
constexpr int NEW_GAME_X = 512, NEW_GAME_Y = 290;
constexpr int OPTIONS_X = 512, OPTIONS_Y = 414;
constexpr int START_X = 200, START_Y = 546;
// lua/MenuOptions.lua: the music slider's thumb at the default volume, and a place on its track
// further right.
constexpr int MUSIC_THUMB_X = 87, MUSIC_TRACK_Y = 184;
constexpr int MUSIC_DRAGGED_TO_X = 250;
// On the main menu's background, away from every control.
constexpr int EMPTY_X = 200, EMPTY_Y = 700;
// lua/MenuNew.lua: the first seat's name, and its box in the state dump.
constexpr int NAME1_X = 150, NAME1_Y = 207;
constexpr const char* NAME1_EDIT = "edit.Name1";

// The program started at its main menu, in an X server of its own.
class DesktopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Running()) << "Xvfb did not start";
        ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
            << "the program ended or never showed its menu";
    }

    XServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    TempFolder user;
    Program program{server, QEL_SELVAN, user.Path()};
};

// Sends SIGTERM and waits: the exit status, -1 when the program did not end. How soon it ends is
// bench/bench_quit's to measure.
int QuitBySigterm(Program& program)
{
    if (!program.Signal(SIGTERM))
    {
        return -1;
    }
    return program.WaitForExit(EXIT_LIMIT_MS);
}

TEST_F(DesktopTest, SigtermAtTheMainMenuEndsTheProgramAsExitDoes)
{
    EXPECT_EQ(QuitBySigterm(program), 0);
}

TEST_F(DesktopTest, SigtermInTheMiddleOfAGameEndsTheProgramAsExitDoes)
{
    const auto clickTo = [&](int x, int y, const char* screen)
    { return Value(ClickToScreen(server, program, x, y, screen, STEP_LIMIT_MS), "screen"); };
    ASSERT_EQ(clickTo(NEW_GAME_X, NEW_GAME_Y, "MenuNew"), "MenuNew");
    ASSERT_EQ(clickTo(START_X, START_Y, "SelvanBoard"), "SelvanBoard");
    ASSERT_EQ(Value(WaitForProgramState(program, STEP_LIMIT_MS,
                                        [](const ProgramState& state)
                                        { return Value(state, "started") == "1"; }),
                    "started"),
              "1");
    EXPECT_EQ(QuitBySigterm(program), 0);
}

// Typed as fast as the system delivers the keys: a shift pressed and let go between two of the
// program's frames still shifts the key it was held for.
TEST_F(DesktopTest, ANameTypedInOneBurstKeepsItsCapitalsAndSigns)
{
    const std::string typed = "ABcd?!^&";
    const auto clickTo = [&](int x, int y, const char* screen)
    { return Value(ClickToScreen(server, program, x, y, screen, STEP_LIMIT_MS), "screen"); };
    ASSERT_EQ(clickTo(NEW_GAME_X, NEW_GAME_Y, "MenuNew"), "MenuNew");
    ASSERT_TRUE(ClickTaken(server, program, NAME1_X, NAME1_Y, STEP_LIMIT_MS));
    ASSERT_TRUE(EraseTaken(server, program, NAME1_EDIT, STEP_LIMIT_MS)) << "the name stayed";
    // Two milliseconds apart: keys of one millisecond are taken by the system's own layer (SDL's)
    // for repeats of a held key, which no person types. Its 28 key changes fit what the program
    // keeps between two reads, however long a frame takes.
    ASSERT_EQ(server.Run({"xdotool", "type", "--delay", "2", typed}), 0);
    // Shown before "Start" is clicked: read in one frame with the click, it could come after it.
    ASSERT_EQ(Value(WaitForProgramState(program, STEP_LIMIT_MS,
                                        [&typed](const ProgramState& state)
                                        { return Value(state, NAME1_EDIT) == typed; }),
                    NAME1_EDIT),
              typed);
    ASSERT_EQ(clickTo(START_X, START_Y, "SelvanBoard"), "SelvanBoard");
    const ProgramState board = WaitForProgramState(program, STEP_LIMIT_MS,
                                                   [](const ProgramState& state)
                                                   { return Value(state, "started") == "1"; });
    std::string names = "|";
    for (int seat = 0; seat < 5; ++seat)
    {
        names += Value(board, "seat" + std::to_string(seat) + ".name") + "|";
    }
    EXPECT_NE(names.find("|" + typed + "|"), std::string::npos) << names;
}

TEST_F(DesktopTest, ThePointerPutOverAButtonShowsItsToolTipWithoutAClick)
{
    // Put there as a tablet or a remote desktop puts it: by its position, nothing pressed.
    const auto pointTo = [&](int x, int y)
    {
        const std::string place = std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(server.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
        return WaitForDrawnState(program, STEP_LIMIT_MS,
                                 [&place](const ProgramState& state)
                                 { return Value(state, "pointer") == place; });
    };
    const ProgramState beside = pointTo(EMPTY_X, EMPTY_Y);
    EXPECT_EQ(Value(beside, "pointer"), "200,700");
    EXPECT_EQ(Value(beside, "toolTip"), "");

    const ProgramState over = pointTo(OPTIONS_X, OPTIONS_Y);
    EXPECT_EQ(Value(over, "pointer"), "512,414");
    EXPECT_NE(Value(over, "toolTip"), "") << "no tool tip over \"Options\"";
    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / "pointer_tool_tip.ppm"));
}

// The track's light colour where the thumb stood: the thumb has left.
bool ThumbLeft(const Screenshot& shot)
{
    const Screenshot::Pixel p = shot.At(MUSIC_THUMB_X, MUSIC_TRACK_Y);
    return p.r > 200 && p.g > 190 && p.b > 160;
}

// Presses the left button at (fromX, y), moves to (toX, y) by way of the middle and lets the
// button go there, as a hand drags: each step once the program has read the one before.
bool Drag(const XServer& server, Program& program, int fromX, int toX, int y)
{
    const std::string row = std::to_string(y);
    const std::vector<std::vector<std::string>> steps = {
        {"xdotool", "mousemove", std::to_string(fromX), row},
        {"xdotool", "mousedown", "1"},
        {"xdotool", "mousemove", std::to_string((fromX + toX) / 2), row},
        {"xdotool", "mousemove", std::to_string(toX), row},
        {"xdotool", "mouseup", "1"}};
    for (const std::vector<std::string>& step : steps)
    {
        if (server.Run(step) != 0 || !WaitForInputRead(program, STEP_LIMIT_MS))
        {
            return false;
        }
    }
    return true;
}

// A volume takes effect as the slider moves; a quit request before the options screen is left
// keeps it, and the next start shows the slider where it was left.
TEST_F(DesktopTest, SigtermKeepsTheVolumeSetOnTheOptionsScreen)
{
    const auto openOptions = [&](Program& running)
    {
        return Value(
            ClickToScreen(server, running, OPTIONS_X, OPTIONS_Y, "MenuOptions", STEP_LIMIT_MS),
            "screen");
    };
    // The options screen is on the screen once it opened: the thumb is judged where it stands.
    ASSERT_EQ(openOptions(program), "MenuOptions");
    ASSERT_FALSE(ThumbLeft(server.Shoot())) << "no thumb at the default volume";
    ASSERT_TRUE(Drag(server, program, MUSIC_THUMB_X, MUSIC_DRAGGED_TO_X, MUSIC_TRACK_Y));
    const Screenshot moved = WaitForScreen(server, STEP_LIMIT_MS, ThumbLeft);
    ASSERT_TRUE(ThumbLeft(moved)) << "the music slider did not move";
    EXPECT_EQ(QuitBySigterm(program), 0);

    HighScoreTable scores;
    ASSERT_EQ(scores.Load((user / "selvan/hiscores.sff").c_str()), HighScoresRead);
    EXPECT_GT(GetOptions()->musicVolume, GameOptions().musicVolume);
    *GetOptions() = GameOptions();

    Program again(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachMainMenu(server, again, START_LIMIT_MS), "screen"), "MenuMain");
    ASSERT_EQ(openOptions(again), "MenuOptions");
    const Screenshot restarted = WaitForScreen(server, STEP_LIMIT_MS, ThumbLeft);
    EXPECT_TRUE(ThumbLeft(restarted)) << "the slider is back at the default volume";
    EXPECT_TRUE(WritePpm(restarted, ArtifactFolder() / "options_volume_kept.ppm"));
    EXPECT_EQ(QuitBySigterm(again), 0);
}
} // namespace
