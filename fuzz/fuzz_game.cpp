// Game records as a saved game (the record and its log history) and as synchronisation packets,
// fed from memory: the first byte picks the reader, the rest is the data. A record that reads
// must leave a game the rules can play on, so a few random moves follow.
#include <cstdint>
#include <random>

#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"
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
    if (size == 0)
    {
        return 0;
    }
    const BYTE* const bytes = data + 1;
    const UINT length = static_cast<UINT>(size - 1);
    Game game;
    if (data[0] % 2 == 0)
    {
        try
        {
            CMemFile file;
            file.Attach(bytes, length);
            CArchive ar(&file, CArchive::load);
            game.Serialize(ar);
            game.SerializeLog(ar);
        }
        catch (const CException&)
        {
            return 0;
        }
    }
    else if (game.ReadSyncPacket(bytes, length) != SyncApplied)
    {
        return 0;
    }
    PlaySome(game);
    return 0;
}
