// Game records as a saved game (the record and its log history) and as synchronisation packets,
// fed from memory: the first byte picks the reader, the rest is the data. A record that reads
// must leave a game the rules can play on, so a few random moves follow.
#include <cstdint>
#include <random>

#include "FuzzGameInput.h"
#include "tests/support/game/RandomPlay.h"

namespace
{
constexpr int MOVES_AFTER_READ = 40;

void PlaySome(Game& game)
{
    std::mt19937 random(1);
    for (int i = 0; i < MOVES_AFTER_READ && game.gameOver == 0; ++i)
    {
        const std::vector<randomplay::Move> moves = randomplay::LegalMoves(game);
        if (moves.empty())
        {
            return;
        }
        randomplay::ApplyMove(game, moves[random() % moves.size()]);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game game;
    if (!ReadGameInput(game, data, size))
    {
        return 0;
    }
    PlaySome(game);
    return 0;
}
