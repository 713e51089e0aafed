// Whole games of computer seats in which every few steps the acting seat makes only the simplest
// move (the first role it may take, the end of the turn as soon as it may end, else the first move
// that the phase requires), as a seat whose computer player failed does. Each game's whole course
// is kept as a text.
#include <gtest/gtest.h>

#include <string>

#include "aimatch/HeadlessGame.h"
#include "game/app/Doc.h"
#include "tests/support/StoredText.h"
#include "tests/support/game/GameText.h"

namespace
{
// More steps than any such game makes.
constexpr int32_t MAX_MOVES = 20000;
// Every this many steps the acting seat makes the simplest move; the computer player makes the
// others, so that the simplest move meets every kind of turn.
constexpr int32_t SIMPLEST_EVERY = 3;

struct SimplestCase
{
    int32_t seats;
    BoardKind board;
    int32_t edition;
    uint32_t seed;
};

// Each move's kind and tiles or goods, then what it logged and, after every round, the state.
std::string PlayedText(const SimplestCase& c)
{
    MatchSetup setup;
    setup.seats = c.seats;
    setup.board = c.board;
    setup.edition = c.edition;
    setup.seed = c.seed;
    const SeededTicks ticks(setup.seed);
    Doc doc;
    const int started = SetUpMatch(doc, setup);
    Game& game = *doc.GetGame();
    CourseText course(game);
    int32_t moves = 0;
    for (; moves < MAX_MOVES && game.gameOver == 0; ++moves)
    {
        if (moves % SIMPLEST_EVERY != SIMPLEST_EVERY - 1)
        {
            if (!StepMatch(doc))
            {
                course.text += "no step made\n";
                break;
            }
            course.AfterStep(game);
            continue;
        }
        const GameMove move = game.FindSimplestMove();
        course.text += "simplest move " + std::to_string(move.kind) + " " + std::to_string(move.a) +
                       " " + std::to_string(move.b) + "\n";
        if (game.PlaySimplestMove() == 0)
        {
            course.text += "no move made\n";
        }
        course.AfterStep(game);
    }
    course.Finish(game);
    // The simplest moves alone must carry a game to its end, whatever the kept text holds.
    EXPECT_EQ(started, 1) << "seed " << c.seed;
    EXPECT_NE(game.gameOver, 0) << "seed " << c.seed << " ended within " << MAX_MOVES << " steps";
    return std::to_string(c.seats) + " seats, board " + std::to_string(static_cast<int>(c.board)) +
           ", edition " + std::to_string(c.edition) + ", seed " + std::to_string(c.seed) +
           ": started " + std::to_string(started) + ", " + std::to_string(moves) + " moves, over " +
           std::to_string(game.gameOver) + "\n" + course.text;
}

TEST(GameSimplestMoveTest, GamesWithSimplestMovesMatchTheirKeptCourse)
{
    const SimplestCase cases[] = {
        {3, BoardKind::Standard, EditionStandard, 6600},
        {4, BoardKind::Random, EditionExpansion, 6601},
        {5, BoardKind::Draft, EditionExpansion, 6602},
    };
    std::string text;
    for (const SimplestCase& c : cases)
    {
        text += PlayedText(c);
    }
    ExpectStoredText("simplest_moves", text);
}
} // namespace
