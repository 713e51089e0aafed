// Whole games between computer seats over every seat count, board and edition with several level
// mixes, checking the rules' invariants after every step. AI_SOAK_SEEDS=n plays every case with
// n seeds (1 by default, which CI runs in seconds). One game of each case is also kept whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/StoredText.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/GameText.h"
#include "tests/support/game/RandomPlay.h"
#include "tests/support/game/ScoreCount.h"

namespace
{
constexpr int32_t MAX_STEPS = 100000;
// The same seat, phase and change counter for this many steps in a row is a livelock.
constexpr int32_t LIVELOCK_STEPS = 200;

uint32_t SeedCount()
{
    const char* const text = std::getenv("AI_SOAK_SEEDS");
    const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
    return n > 0 ? static_cast<uint32_t>(n) : 1u;
}

struct SoakCase
{
    const char* name;
    BoardKind board;
    int32_t edition;
    int32_t levels[5];
};

const SoakCase Cases[] = {
    {"standard, professionals", BoardKind::Standard, EditionStandard, {3, 3, 3, 3, 3}},
    {"standard, mixed", BoardKind::Standard, EditionStandard, {1, 2, 3, 1, 2}},
    {"random board, beginners", BoardKind::Random, EditionExpansion, {1, 1, 1, 1, 1}},
    {"random board, mixed", BoardKind::Random, EditionExpansion, {3, 1, 2, 3, 1}},
    {"draft, standard edition, amateurs", BoardKind::Draft, EditionStandard, {2, 2, 2, 2, 2}},
    {"draft, expansion, mixed", BoardKind::Draft, EditionExpansion, {2, 3, 1, 2, 3}},
};

// The game's whole course: each step's new log lines, the state after every round and the final
// scores.
std::string PlayedText(const SoakCase& w, int32_t seats, uint32_t seed)
{
    MatchSetup setup;
    setup.seats = seats;
    setup.board = w.board;
    setup.edition = w.edition;
    std::copy(std::begin(w.levels), std::end(w.levels), setup.levels);
    setup.seed = seed;
    const SeededTicks ticks(setup.seed);
    Doc doc;
    const int started = SetUpMatch(doc, setup);
    CourseText course(*doc.GetGame());
    const MatchOutcome outcome = PlayMatch(doc, MAX_STEPS, LIVELOCK_STEPS,
                                           [&course](const Game& g) { course.AfterStep(g); });
    course.Finish(*doc.GetGame());
    return std::string("== ") + w.name + ", " + std::to_string(seats) + " seats, seed " +
           std::to_string(seed) + "\nstarted " + std::to_string(started) + "\nfinished " +
           std::to_string(outcome.finished) + " stuck " + std::to_string(outcome.stuck) +
           " after " + std::to_string(outcome.steps) + " steps\n" + course.text;
}

// Each step is what a computer of a network game sends after a frame: a computer seat's whole
// turn, or a move that left no choice and the turn's end. The referee must take every one but
// the steps of a Guesthouse round, in which a computer seat plays the guest turns of every
// computer seat after it: only the host plays more than one seat.
MatchOutcome PlayChecked(Doc& doc, const MatchSetup& setup, std::string& failure)
{
    const SeededTicks ticks(setup.seed);
    EXPECT_EQ(SetUpMatch(doc, setup), 1);
    randomplay::HistoryTally tally;
    std::unique_ptr<Game> previous(ClonePlaying(*doc.GetGame()));
    return PlayMatch(doc, MAX_STEPS, LIVELOCK_STEPS,
                     [&failure, &tally, &previous](const Game& game)
                     {
                         std::unique_ptr<Game> now(ClonePlaying(const_cast<Game&>(game)));
                         if (failure.empty())
                         {
                             failure = randomplay::CheckInvariants(game, tally);
                         }
                         if (failure.empty() && previous->guesthouseRound == 0)
                         {
                             failure =
                                 randomplay::JudgeStep(*previous, *now, previous->actingPlayer);
                         }
                         previous = std::move(now);
                     });
}

TEST(AISoakTest, ComputerSeatsFinishEveryKindOfGame)
{
    const uint32_t seeds = SeedCount();
    for (int32_t seats = MIN_PLAYERS; seats <= MAX_PLAYERS; ++seats)
    {
        for (const SoakCase& c : Cases)
        {
            for (uint32_t s = 0; s < seeds; ++s)
            {
                MatchSetup setup;
                setup.seats = seats;
                setup.board = c.board;
                setup.edition = c.edition;
                std::copy(std::begin(c.levels), std::end(c.levels), setup.levels);
                setup.seed = 1000u * static_cast<uint32_t>(seats) + 17u * s + 1u;
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(seats) + " seats, seed " +
                             std::to_string(setup.seed));

                Doc doc;
                std::string failure;
                const MatchOutcome outcome = PlayChecked(doc, setup, failure);
                EXPECT_EQ(failure, "");
                EXPECT_FALSE(outcome.stuck) << "after " << outcome.steps << " steps";
                ASSERT_TRUE(outcome.finished);
                EXPECT_EQ(doc.GetGame()->edition, c.board == BoardKind::Random ? EditionExpansion
                                                  : c.board == BoardKind::Standard ? EditionStandard
                                                                                   : c.edition);
                EXPECT_EQ(scorecount::CheckFinalScores(*doc.GetGame()), "");
            }
        }
    }
}

TEST(AISoakTest, SameSeedPlaysTheSameGame)
{
    MatchSetup setup;
    setup.seats = 4;
    setup.board = BoardKind::Random;
    setup.edition = EditionExpansion;
    const int32_t levels[] = {1, 2, 3, 1};
    std::copy(std::begin(levels), std::end(levels), setup.levels);
    setup.seed = 77;

    std::string failure;
    MatchOutcome first;
    std::vector<int64_t> end;
    std::vector<std::string> log;
    {
        Doc doc;
        first = PlayChecked(doc, setup, failure);
        end = Snapshot(*doc.GetGame());
        log = randomplay::LogTexts(*doc.GetGame());
    }
    Doc doc;
    const MatchOutcome second = PlayChecked(doc, setup, failure);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(Snapshot(*doc.GetGame()), end);
    EXPECT_EQ(randomplay::LogTexts(*doc.GetGame()), log);
}
// Each game's whole course, kept as a text: every log line in order, the table and every seat after
// each round, and the final scores. A change in any rule or in any choice a computer seat makes
// shows as a difference in its game.
TEST(AISoakTest, EveryGameMatchesItsKeptCourse)
{
    for (int32_t seats = MIN_PLAYERS; seats <= MAX_PLAYERS; ++seats)
    {
        std::string text;
        uint32_t seed = 6600u + 10u * static_cast<uint32_t>(seats);
        for (const SoakCase& w : Cases)
        {
            text += PlayedText(w, seats, seed++);
        }
        ExpectStoredText("games_" + std::to_string(seats) + "_seats", text);
    }
}
} // namespace
