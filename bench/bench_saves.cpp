// Saving and loading a mid-game five-seat game through the saved-game menus' path: the document
// writes beside the old save and puts the new file in its place; a load reads the whole game and
// its log. Each should take well under 10 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "game/screens/menus/SavedGames.h"
#include "tests/support/game/RandomPlay.h"
#include "win32/Win32Time.h"

namespace
{
constexpr int32_t SEATS = 5;
constexpr const char* SAVE_NAME = "bench";

// A five-seat game some rounds in, with buildings, plantations, goods and a log on every seat.
std::unique_ptr<Game> MidGame()
{
    win32test::SetTickCount([] { return 42u; });
    std::mt19937 random(42);
    auto game = std::make_unique<Game>();
    randomplay::SetUp(*game, SEATS, randomplay::BoardKind::RandomBoard, random);
    while (game->round < 8 && game->gameOver == 0)
    {
        const auto moves = randomplay::LegalMoves(*game);
        randomplay::ApplyMove(*game, moves[random() % moves.size()]);
    }
    return game;
}

// The player's data folder is a scratch folder for the whole run.
class ScratchUserFolder
{
public:
    ScratchUserFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_saves_XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr)
        {
            m_path = pattern;
            setenv("XDG_DATA_HOME", m_path.c_str(), 1);
        }
    }
    ~ScratchUserFolder()
    {
        if (!m_path.empty())
        {
            std::filesystem::remove_all(m_path);
        }
    }
    ScratchUserFolder(const ScratchUserFolder&) = delete;
    ScratchUserFolder& operator=(const ScratchUserFolder&) = delete;

private:
    std::string m_path;
};

void BM_SaveMidGame(benchmark::State& state)
{
    const ScratchUserFolder folder;
    const std::unique_ptr<Game> game = MidGame();
    Doc doc;
    Game* const own = doc.GetGame();
    doc.SetGame(game.get());
    for (auto _ : state)
    {
        if (!WriteSave(doc, SAVE_NAME))
        {
            state.SkipWithError("the save was not written");
            break;
        }
    }
    doc.SetGame(own);
}
BENCHMARK(BM_SaveMidGame)->Unit(benchmark::kMillisecond);

void BM_LoadMidGame(benchmark::State& state)
{
    const ScratchUserFolder folder;
    const std::unique_ptr<Game> game = MidGame();
    Doc doc;
    Game* const own = doc.GetGame();
    doc.SetGame(game.get());
    const bool written = WriteSave(doc, SAVE_NAME);
    doc.SetGame(own);
    if (!written)
    {
        state.SkipWithError("the save was not written");
        return;
    }
    for (auto _ : state)
    {
        if (!ReadSave(doc, SAVE_NAME))
        {
            state.SkipWithError("the save was not read");
            break;
        }
    }
}
BENCHMARK(BM_LoadMidGame)->Unit(benchmark::kMillisecond);
} // namespace
