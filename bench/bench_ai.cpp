// The computer player's speed: one decision of each phase at Professional level on a state taken
// from a 5-seat game (each decision with the game copies its ratings make), and a whole 5-seat
// Professional game played headless.
#include <benchmark/benchmark.h>

#include <memory>

#include "aimatch/HeadlessGame.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"

namespace
{
constexpr uint32_t BENCH_SEED = 20261214;
constexpr int32_t MAX_STEPS = 200000;
constexpr int32_t LIVELOCK_STEPS = 1000;
// The decisions are measured in the middle game, when the seats own buildings and goods.
constexpr int32_t DECISION_ROUND = 5;

MatchSetup ProfessionalSetup(int32_t seats, uint32_t seed)
{
    MatchSetup setup;
    setup.seats = seats;
    setup.board = BoardKind::Random;
    setup.seed = seed;
    return setup;
}

// A copy of the game at the first step of the given phase from the decision round on, or null
// when the game ended before.
std::unique_ptr<Game> StateAtPhase(Doc& doc, int32_t phase)
{
    const SeededTicks ticks(BENCH_SEED);
    SetUpMatch(doc, ProfessionalSetup(5, BENCH_SEED));
    Game* const game = doc.GetGame();
    for (int32_t step = 0; step < MAX_STEPS; ++step)
    {
        if (game->round >= DECISION_ROUND && game->phase == phase && game->currentPlayer &&
            game->currentPlayer->IsAi())
        {
            return std::unique_ptr<Game>(game->Clone());
        }
        if (!StepMatch(doc))
        {
            break;
        }
    }
    return nullptr;
}

void BM_DecisionOfPhase(benchmark::State& state)
{
    Doc doc;
    const auto phase = static_cast<int32_t>(state.range(0));
    const std::unique_ptr<Game> start = StateAtPhase(doc, phase);
    if (!start)
    {
        state.SkipWithError("the game never reached the phase");
        return;
    }
    Game* const live = doc.GetGame();
    const SeededTicks ticks(BENCH_SEED);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Game> game(start->Clone());
        doc.SetGame(game.get());
        state.ResumeTiming();
        doc.ai.TakeTurn(0.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(game->changeCounter);
        state.PauseTiming();
        doc.SetGame(live);
        game.reset();
        state.ResumeTiming();
    }
}
// -1 role choice, 0 settler, 1 mayor, 2 builder, 3 craftsman, 4 trader, 5 captain.
BENCHMARK(BM_DecisionOfPhase)->DenseRange(-1, 5)->Unit(benchmark::kMicrosecond);

void BM_CloneGame(benchmark::State& state)
{
    Doc doc;
    const std::unique_ptr<Game> start = StateAtPhase(doc, -1);
    if (!start)
    {
        state.SkipWithError("the game never reached the role choice");
        return;
    }
    for (auto _ : state)
    {
        std::unique_ptr<Game> copy(start->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CloneGame)->Unit(benchmark::kMicrosecond);

void BM_WholeProfessionalGame(benchmark::State& state)
{
    Doc doc;
    uint32_t seed = BENCH_SEED;
    for (auto _ : state)
    {
        const SeededTicks ticks(seed);
        SetUpMatch(doc, ProfessionalSetup(5, seed++));
        const MatchOutcome outcome = PlayMatch(doc, MAX_STEPS, LIVELOCK_STEPS);
        benchmark::DoNotOptimize(outcome.steps);
    }
}
BENCHMARK(BM_WholeProfessionalGame)->Unit(benchmark::kMillisecond);
} // namespace
