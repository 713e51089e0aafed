// Saved games as the document writes and reads them: a save written before the wide record
// existed still reads, and is written again byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/SavedGame.h"
#include "mfc/MfcMemFile.h"
#include "tests/support/game/RandomPlay.h"

namespace
{
using Bytes = std::vector<BYTE>;

Bytes FileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Saved(Game& game)
{
    CMemFile file;
    WriteSavedGame(game, file);
    Bytes bytes(file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// A three-seat game in its sixth round's captain phase, a ship loaded, saved by the one-byte
// record's writer.
TEST(SavedGame, AByteRecordSaveReadsAndIsWrittenAgainByteForByte)
{
    const Bytes saved = FileBytes(QEL_RULES_SAVES "/ThreeSeatsInTheCaptainPhase");
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(saved[0], GAME_RECORD_VERSION);
    Game game;
    CMemFile file(saved.data(), static_cast<UINT>(saved.size()));
    ReadSavedGame(game, file);
    EXPECT_EQ(game.playerCount, 3);
    EXPECT_EQ(game.round, 6);
    EXPECT_EQ(game.phase, RoleCaptain);
    EXPECT_FALSE(game.logHistory.IsEmpty());
    EXPECT_EQ(Saved(game), saved);
    const std::unique_ptr<Game> copy(game.Clone());
    EXPECT_EQ(randomplay::RecordBytes(*copy), randomplay::RecordBytes(game));
}
} // namespace
