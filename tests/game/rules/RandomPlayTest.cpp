#include "tests/support/game/RandomPlay.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "win32/Win32Time.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_DRIVER_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GAME_DRIVER_SANITIZED 1
#endif

namespace
{
// Whole games per configuration in the normal build; QEL_GAME_DRIVER_GAMES asks for more (or
// fewer) locally. The sanitizer build plays a tenth of them.
int32_t GamesPerConfiguration()
{
    const char* const asked = std::getenv("QEL_GAME_DRIVER_GAMES");
    if (asked != nullptr && std::atoi(asked) > 0)
    {
        return std::atoi(asked);
    }
#if defined(GAME_DRIVER_SANITIZED)
    return 25;
#else
    return 250;
#endif
}

// Every game with fully checked copies after each action; the others check them at the end.
constexpr int32_t FULL_CHECK_EVERY = 50;
// Every game in which the referee of network play judges each action: all of them, but one in
// five in the sanitizer build, where judging costs several times the play.
#if defined(GAME_DRIVER_SANITIZED)
constexpr int32_t JUDGED_EVERY = 5;
#else
constexpr int32_t JUDGED_EVERY = 1;
#endif

struct Configuration
{
    int32_t seats;
    randomplay::BoardKind board;
};

class RandomPlayTest : public testing::TestWithParam<Configuration>
{
protected:
    void TearDown() override { win32test::ResetClocks(); }
};

TEST_P(RandomPlayTest, WholeGamesKeepEveryInvariantAndEnd)
{
    const Configuration configuration = GetParam();
    const int32_t games = GamesPerConfiguration();
    for (int32_t i = 0; i < games; ++i)
    {
        const uint32_t seed = 1000u * configuration.seats + static_cast<uint32_t>(i);
        win32test::SetTickCount([seed] { return seed; });
        const randomplay::GameResult result =
            randomplay::PlayRandomGame(configuration.seats, configuration.board, seed,
                                       i % FULL_CHECK_EVERY == 0, i % JUDGED_EVERY == 0);
        ASSERT_EQ(result.failure, "") << "seed " << seed;
        ASSERT_TRUE(result.over) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(SeatsAndBoards, RandomPlayTest,
                         testing::Values(Configuration{3, randomplay::BoardKind::Standard},
                                         Configuration{4, randomplay::BoardKind::Standard},
                                         Configuration{5, randomplay::BoardKind::Standard},
                                         Configuration{3, randomplay::BoardKind::RandomBoard},
                                         Configuration{4, randomplay::BoardKind::RandomBoard},
                                         Configuration{5, randomplay::BoardKind::RandomBoard},
                                         Configuration{3, randomplay::BoardKind::Draft},
                                         Configuration{4, randomplay::BoardKind::Draft},
                                         Configuration{5, randomplay::BoardKind::Draft}));

TEST(RandomPlaySeed, TheSameSeedPlaysTheSameGame)
{
    std::vector<BYTE> first;
    for (int run = 0; run < 2; ++run)
    {
        win32test::SetTickCount([] { return 77u; });
        std::mt19937 random(5);
        Game game;
        randomplay::SetUp(game, 4, randomplay::BoardKind::RandomBoard, random);
        for (int32_t step = 0; step < 400 && game.gameOver == 0; ++step)
        {
            const auto moves = randomplay::LegalMoves(game);
            randomplay::ApplyMove(game, moves[random() % moves.size()]);
        }
        const std::vector<BYTE> bytes = randomplay::RecordBytes(game, true);
        if (run == 0)
        {
            first = bytes;
        }
        else
        {
            EXPECT_EQ(bytes, first);
        }
    }
    win32test::ResetClocks();
}
} // namespace
