// Whole games between computer seats without a window: the set-up the new-game screens make, and
// the document's own frame steps that move computer seats (a move that leaves no choice ends the
// turn at once, every other step is the computer player's). The tests, the benchmarks and the
// aimatch command play through it. Everything follows from the seed: the tick count the rules and
// the computer players seed from is a counter that starts at the seed and moves on with every
// reading.
#pragma once

#include <cstdint>
#include <functional>

class Doc;
class Game;

enum class BoardKind
{
    Standard, // the standard layout; the standard edition
    Random,   // a random layout; the expansion
    Draft     // a draft of random legal buildings, with the edition given
};

struct MatchSetup
{
    int32_t seats = 3;
    BoardKind board = BoardKind::Standard;
    int32_t edition = 0;
    // Seat types 1 to 3 per seat.
    int32_t levels[5] = {3, 3, 3, 3, 3};
    uint32_t seed = 1;
};

struct MatchOutcome
{
    bool finished = false;
    // The step limit or the livelock guard stopped the game.
    bool stuck = false;
    int32_t steps = 0;
    int32_t totalVP[5] = {};
    int32_t place[5] = {};
};

// Installs the counting tick source of the seed; the destructor puts the real clock back.
class SeededTicks
{
public:
    explicit SeededTicks(uint32_t seed);
    SeededTicks(const SeededTicks&) = delete;
    SeededTicks& operator=(const SeededTicks&) = delete;
    ~SeededTicks();
};

// Resets the document's game, seats the players, lays out the board and starts the game.
// Returns the result of Game::Start.
int SetUpMatch(Doc& doc, const MatchSetup& setup);

// One step of the frame through the document's steps: a move that leaves no choice ends the turn;
// else a computer seat takes its turn.
// Returns false when the game is over or has no current seat.
bool StepMatch(Doc& doc);

// Plays the started game to its end. afterStep runs after every step (invariant checks); the
// game fails as stuck when maxSteps pass, or when the same seat, phase and change counter stay for
// livelockSteps steps in a row.
MatchOutcome PlayMatch(Doc& doc, int32_t maxSteps, int32_t livelockSteps,
                       const std::function<void(const Game&)>& afterStep = {});
