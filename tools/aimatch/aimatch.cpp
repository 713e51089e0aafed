// Plays N headless games between chosen computer levels and prints, per level, how often its
// seats won (shared first places count for each) and the mean and spread of their final scores.
// The level list is rotated round the table from game to game so that no level keeps the
// governor's seat.
//
//   aimatch [--games N] [--seed S] [--seats 3|4|5] [--edition 0|1]
//           [--board standard|random|draft] [--levels L1,L2,...]
//
// Levels are seat types: 1 "AI.Beginner", 2 "AI.Amateur", 3 "AI.Professional".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "aimatch/HeadlessGame.h"
#include "game/app/Doc.h"
#include "game/rules/GameTables.h"

namespace
{
// Indexed by seat type; slot 0 is filler because levels start at 1.
const char* const LevelNames[4] = {"", "AI.Beginner", "AI.Amateur", "AI.Professional"};
// Steps after which a game counts as stuck: far above the few thousand a game takes.
constexpr int32_t MAX_STEPS = 200000;
// Steps in a row without a change of seat, phase or change counter before PlayMatch gives up.
constexpr int32_t LIVELOCK_STEPS = 1000;

// Running sums for one level over all its seats, enough to work out mean and spread at the end
// without keeping the single scores.
struct LevelTally
{
    int64_t seatGames = 0;
    int64_t wins = 0;
    double sum = 0.0;
    double sumSquares = 0.0;
};

bool ParseLevels(const char* text, MatchSetup& setup, int32_t& count)
{
    count = 0;
    for (const char* p = text; *p != '\0';)
    {
        char* end = nullptr;
        const long level = std::strtol(p, &end, 10);
        if (end == p || level < 1 || level > 3 || count >= 5)
        {
            return false;
        }
        setup.levels[count++] = static_cast<int32_t>(level);
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0')
        {
            return false;
        }
    }
    return count > 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: aimatch [--games N] [--seed S] [--seats 3|4|5] [--edition 0|1] "
                         "[--board standard|random|draft] [--levels L1,L2,...]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    MatchSetup setup;
    int64_t games = 100;
    int32_t levelCount = 0;
    bool levelsGiven = false;
    // Every option takes a value, so an option standing last without one ends in the usage text.
    // When an option is repeated, the later value wins.
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
        {
            return Usage();
        }
        const char* value = argv[++i];
        if (option == "--games")
        {
            games = std::strtoll(value, nullptr, 10);
        }
        else if (option == "--seed")
        {
            setup.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        }
        else if (option == "--seats")
        {
            setup.seats = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        }
        else if (option == "--edition")
        {
            setup.edition = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        }
        else if (option == "--board")
        {
            const std::string board = value;
            if (board == "standard")
            {
                setup.board = BoardKind::Standard;
            }
            else if (board == "random")
            {
                setup.board = BoardKind::Random;
            }
            else if (board == "draft")
            {
                setup.board = BoardKind::Draft;
            }
            else
            {
                return Usage();
            }
        }
        else if (option == "--levels")
        {
            if (!ParseLevels(value, setup, levelCount))
            {
                return Usage();
            }
            levelsGiven = true;
        }
        else
        {
            return Usage();
        }
    }
    // Text that is not a number was read as 0, which this check turns away for games and seats.
    // The upper bound on seats also protects the arrays of five below.
    if (games < 1 || setup.seats < 3 || setup.seats > 5 || setup.edition < 0 || setup.edition > 1)
    {
        return Usage();
    }
    // The level list repeats to fill the table.
    int32_t levels[5];
    // With "1,3" and three seats the table is 1, 3, 1.
    for (int32_t seat = 0; seat < setup.seats; ++seat)
    {
        levels[seat] = levelsGiven ? setup.levels[seat % levelCount] : 3;
    }

    Doc doc;
    LevelTally tally[4];
    int64_t stuck = 0;
    const uint32_t firstSeed = setup.seed;
    for (int64_t g = 0; g < games; ++g)
    {
        MatchSetup game = setup;
        // Starting from seed 1 the games use 1, 7920, 15839 and so on, wrapping at 32 bits.
        // Running one of these seeds alone starts with the level list unrotated, so mixed levels
        // may sit differently.
        game.seed = firstSeed + static_cast<uint32_t>(g) * 7919u;
        for (int32_t seat = 0; seat < setup.seats; ++seat)
        {
            // The table 1, 3, 1 becomes 3, 1, 1 in the second game and 1, 1, 3 in the third, then
            // repeats.
            game.levels[seat] = levels[(seat + g) % setup.seats];
        }
        // Must come before SetUpMatch, since the rules already read the tick count there. It is
        // released at the end of each round, also on continue.
        const SeededTicks ticks(game.seed);
        SetUpMatch(doc, game);
        const MatchOutcome outcome = PlayMatch(doc, MAX_STEPS, LIVELOCK_STEPS);
        // Also catches a game that ended without a current seat. Its scores stay out of the tally,
        // so they cannot pull down the means.
        if (!outcome.finished)
        {
            ++stuck;
            continue;
        }
        for (int32_t seat = 0; seat < setup.seats; ++seat)
        {
            LevelTally& t = tally[game.levels[seat]];
            const double vp = outcome.totalVP[seat];
            // Counts seats, not games: level 1 at two seats of the table gains two per game, and
            // the win rate is a share of these.
            ++t.seatGames;
            t.wins += outcome.place[seat] == 1 ? 1 : 0;
            t.sum += vp;
            t.sumSquares += vp * vp;
        }
    }

    const char* const boards[] = {"standard", "random", "drafted"};
    // Repeats the choice SetUpMatch makes, so the line shows the edition really played. The two
    // must change together, and the names above must follow the order of BoardKind.
    const int32_t edition = setup.board == BoardKind::Standard ? EditionStandard
                            : setup.board == BoardKind::Random ? EditionExpansion
                                                               : setup.edition;
    std::printf("%lld games, %d seats, %s board, edition %d, seed %u, %lld stuck\n",
                static_cast<long long>(games), setup.seats, boards[static_cast<int>(setup.board)],
                edition, firstSeed, static_cast<long long>(stuck));
    std::printf("%-16s %10s %9s %9s %9s\n", "level", "seat-games", "win rate", "mean VP", "sd VP");
    for (int level = 1; level <= 3; ++level)
    {
        const LevelTally& t = tally[level];
        // A level that finished no game has no row, which also avoids dividing by zero.
        if (t.seatGames == 0)
        {
            continue;
        }
        const double n = static_cast<double>(t.seatGames);
        const double mean = t.sum / n;
        // Sample variance: scores 30 and 40 give (2500 - 2 * 35 * 35) / 1 = 50, so a spread of
        // 7.07. A single score gives 0. Rounding can leave a tiny negative value when all scores
        // are equal, hence the clamp before the root.
        const double variance = n > 1 ? (t.sumSquares - n * mean * mean) / (n - 1) : 0.0;
        std::printf("%-16s %10lld %8.1f%% %9.2f %9.2f\n", LevelNames[level],
                    static_cast<long long>(t.seatGames), 100.0 * static_cast<double>(t.wins) / n,
                    mean, std::sqrt(variance > 0 ? variance : 0.0));
    }
    // Lets a calling script tell stuck games (1) from a clean run (0) and from wrong arguments
    // (2).
    return stuck == 0 ? 0 : 1;
}
