// How soon the program is gone once a person asks it to quit: SIGTERM, as a logout or `kill` sends
// it, which the program takes as its window's close button. From the main menu, and from a game
// just started on the board, whose computer players may be thinking. The real program runs as the
// end-to-end tests run it: in a virtual X server of its own, with the real plug-ins and the packed
// data, its start not timed. Time is wall time from the request to the program's end; "max_ms" is
// the slowest of the iterations. The goal: gone within two seconds.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
constexpr int ITERATIONS = 5;

// Starts the program, brings it to where quitting is timed (getThere false when it did not get
// there), asks it to quit and waits for its end; each iteration a new program.
void TimeQuit(benchmark::State& state, const std::function<bool(XServer&, Program&)>& getThere)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!server.Running())
    {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    double slowest = 0.0;
    for (auto _ : state)
    {
        TempFolder user;
        Program program(server, QEL_SELVAN, user.Path());
        if (!getThere(server, program))
        {
            state.SkipWithError("the program did not get where quitting is timed");
            break;
        }
        const auto asked = std::chrono::steady_clock::now();
        if (!program.Signal(SIGTERM) || program.WaitForExit(EXIT_LIMIT_MS) != 0)
        {
            state.SkipWithError("the program did not end cleanly");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["max_ms"] = slowest * 1000.0;
}

bool AtTheMainMenu(XServer& server, Program& program)
{
    return Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen") == "MenuMain";
}

// A new game of the default seats, as "New game" and "Start" open it.
bool InAGame(XServer& server, Program& program)
{
    if (Value(ReachNewGameScreen(server, program, START_LIMIT_MS), "screen") != "MenuNew" ||
        Value(ClickToScreen(server, program, NEW_GAME_START.x, NEW_GAME_START.y, "SelvanBoard",
                            STEP_LIMIT_MS),
              "screen") != "SelvanBoard")
    {
        return false;
    }
    return Value(WaitForProgramState(program, STEP_LIMIT_MS,
                                     [](const ProgramState& s)
                                     { return Value(s, "started") == "1"; }),
                 "started") == "1";
}

void BM_QuitFromTheMainMenu(benchmark::State& state)
{
    TimeQuit(state, AtTheMainMenu);
}
BENCHMARK(BM_QuitFromTheMainMenu)
    ->UseManualTime()
    ->Iterations(ITERATIONS)
    ->Unit(benchmark::kMillisecond);

void BM_QuitFromARunningGame(benchmark::State& state)
{
    TimeQuit(state, InAGame);
}
BENCHMARK(BM_QuitFromARunningGame)
    ->UseManualTime()
    ->Iterations(ITERATIONS)
    ->Unit(benchmark::kMillisecond);
} // namespace
