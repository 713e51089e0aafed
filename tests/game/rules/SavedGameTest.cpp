// Saved games as the document writes and reads them: a save written before the wide record
// existed still reads, and is written again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/SavedGame.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"
#include "tests/support/game/RandomPlay.h"
#include "win32/Win32Time.h"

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

std::unique_ptr<Game> Loaded(const Bytes& bytes)
{
    auto game = std::make_unique<Game>();
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    ReadSavedGame(*game, file);
    return game;
}

// Plays the current seat's legal moves, chosen by random, until done (given the game and the
// moves played) says so or the game ends.
void PlayOn(Game& game, std::mt19937& random, const std::function<bool(const Game&, int)>& done)
{
    for (int played = 0; game.gameOver == 0 && !done(game, played); ++played)
    {
        const std::vector<randomplay::Move> moves = randomplay::LegalMoves(game);
        ASSERT_FALSE(moves.empty());
        ASSERT_EQ(randomplay::ApplyMove(game, moves[random() % moves.size()]), 1);
    }
}

class SavedGamePlay : public testing::Test
{
protected:
    // A three-seat game a few rounds into random play.
    void SetUp() override
    {
        win32test::SetTickCount([] { return 7u; });
        randomplay::SetUp(game, 3, randomplay::BoardKind::RandomBoard, random);
        PlayOn(game, random, [](const Game& g, int) { return g.round >= 3 && g.phase == -1; });
        ASSERT_EQ(game.gameOver, 0);
    }
    void TearDown() override { win32test::ResetClocks(); }

    std::mt19937 random{7};
    Game game;
};

// The reader asks a state to leave room for play; a state at the edge of what it takes, played on
// by the rules' own moves, still saves and loads back.
TEST_F(SavedGamePlay, AGamePlayedOnFromTheEdgeOfWhatLoadsSavesAndLoadsAgain)
{
    const struct
    {
        const char* what;
        std::function<void(Game&)> toEdge;
        std::function<bool(const Game& game, int moves)> playedOn;
    } cases[] = {
        {"a round before the last a save may hold, played into the last",
         [](Game& g) { g.round = MAX_ROUND - 1; },
         [](const Game& g, int) { return g.round == MAX_ROUND && g.phase == -1; }},
        {"a log of the most entries a save holds, eleven moves on",
         [](Game& g)
         {
             while (g.logHistory.GetCount() < static_cast<int>(MAX_LOG_ENTRIES))
             {
                 auto* const entry = new LogEntry(LogGovernor);
                 entry->AddParam(LogParam::Seat(g.logHistory.GetCount() % g.playerCount));
                 g.logHistory.AddTail(entry);
             }
         },
         [](const Game&, int moves) { return moves == 11; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Game> edge = Loaded(Saved(game));
        c.toEdge(*edge);
        const std::unique_ptr<Game> played = Loaded(Saved(*edge));
        int moves = 0;
        PlayOn(*played, random,
               [&](const Game& g, int count)
               {
                   moves = count;
                   return c.playedOn(g, count);
               });
        ASSERT_TRUE(c.playedOn(*played, moves));
        std::unique_ptr<Game> reread;
        ASSERT_NO_THROW(reread = Loaded(Saved(*played)));
        EXPECT_EQ(randomplay::RecordBytes(*reread), randomplay::RecordBytes(*played));
        EXPECT_EQ(reread->logHistory.GetCount(),
                  std::min(played->logHistory.GetCount(), static_cast<int>(MAX_LOG_ENTRIES)));
        EXPECT_EQ(randomplay::LogTexts(*reread).back(), randomplay::LogTexts(*played).back());
    }
}

// Past the last round a save may hold, play goes on but the game is not saved: nothing is written
// that the reader would refuse.
TEST_F(SavedGamePlay, AGamePlayedPastTheLastRoundASaveHoldsIsNotWritten)
{
    game.round = MAX_ROUND;
    const std::unique_ptr<Game> played = Loaded(Saved(game));
    PlayOn(*played, random, [](const Game& g, int) { return g.round > MAX_ROUND; });
    ASSERT_GT(played->round, MAX_ROUND);
    CMemFile file;
    EXPECT_THROW(WriteSavedGame(*played, file), CArchiveException);
    EXPECT_EQ(file.GetLength(), 0u);
}
} // namespace
