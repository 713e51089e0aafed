// Copying a game as the computer players do (Game::Clone, a round trip through the save format)
// against a plain copy of the same bytes, and whole random games per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "game/rules/Game.h"
#include "tests/support/game/RandomPlay.h"
#include "win32/Win32Time.h"

namespace
{
// A game some rounds in, with buildings, plantations and goods on every seat.
std::unique_ptr<Game> MidGame(int32_t seats)
{
    win32test::SetTickCount([] { return 42u; });
    std::mt19937 random(42);
    auto game = std::make_unique<Game>();
    randomplay::SetUp(*game, seats, randomplay::BoardKind::RandomBoard, random);
    while (game->round < 8 && game->gameOver == 0)
    {
        const auto moves = randomplay::LegalMoves(*game);
        randomplay::ApplyMove(*game, moves[random() % moves.size()]);
    }
    return game;
}

void BM_GameClone(benchmark::State& state)
{
    const std::unique_ptr<Game> game = MidGame(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        std::unique_ptr<Game> copy(game->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_GameClone)->Arg(3)->Arg(5);

void BM_PlainCopyOfTheRecordBytes(benchmark::State& state)
{
    const std::unique_ptr<Game> game = MidGame(static_cast<int32_t>(state.range(0)));
    const std::vector<BYTE> record = randomplay::RecordBytes(*game);
    std::vector<BYTE> copy(record.size());
    state.counters["bytes"] = static_cast<double>(record.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), record.data(), record.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopyOfTheRecordBytes)->Arg(3)->Arg(5);

// Uniformly random legal moves until the game ends, without the test invariants.
void BM_RandomWholeGames(benchmark::State& state)
{
    const int32_t seats = static_cast<int32_t>(state.range(0));
    uint32_t seed = 0;
    for (auto _ : state)
    {
        win32test::SetTickCount([seed] { return seed; });
        std::mt19937 random(seed++);
        Game game;
        randomplay::SetUp(game, seats, randomplay::BoardKind::RandomBoard, random);
        while (game.gameOver == 0)
        {
            const auto moves = randomplay::LegalMoves(game);
            randomplay::ApplyMove(game, moves[random() % moves.size()]);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomWholeGames)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
} // namespace
