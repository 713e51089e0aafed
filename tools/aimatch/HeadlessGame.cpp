/*
 * Sets up a match in a document's game and drives it step by step to an end or a limit. SetUpMatch
 * seeds the random numbers, seats the players and starts the game; PlayMatch then calls StepMatch
 * until it returns false or a guard trips. A SeededTicks object must already exist before the
 * set-up and outlive the play for a run to repeat from its seed.
 */
#include "aimatch/HeadlessGame.h"

#include <cstdio>
#include <vector>

#include "crt/PRand.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "win32/Win32Time.h"

namespace
{
// Milliseconds the counting tick source moves on per reading: about one frame.
constexpr DWORD TICKS_PER_READING = 17;

// Draws from crt::rand, so the same seed gives the same draft only if crt::srand ran first. Each
// pass asks the game afresh what may be drafted, as every pick can change that.
void DraftRandomBoard(Game* game)
{
    game->BeginBuildingDraft();
    while (!game->IsLayoutComplete())
    {
        std::vector<int32_t> allowed;
        for (int32_t id = 0; id < BUILDING_COUNT; ++id)
        {
            if (game->CanDraftBuilding(id, 0))
            {
                allowed.push_back(id);
            }
        }
        // With nothing left to draft the loop could not advance, and the modulo below would divide
        // by zero.
        if (allowed.empty())
        {
            return;
        }
        game->DraftBuilding(allowed[crt::rand() % static_cast<int>(allowed.size())], 0);
    }
}
} // namespace

SeededTicks::SeededTicks(uint32_t seed)
{
    // The lambda owns the counter, so seed 1 reads 18, then 35. DWORD arithmetic wraps round at
    // the top.
    win32test::SetTickCount([tick = static_cast<DWORD>(seed)]() mutable
                            { return tick += TICKS_PER_READING; });
}

SeededTicks::~SeededTicks()
{
    win32test::SetTickCount({});
}

int SetUpMatch(Doc& doc, const MatchSetup& setup)
{
    Game* const game = doc.GetGame();
    game->Reset();
    crt::srand(setup.seed);
    for (int32_t seat = 0; seat < setup.seats; ++seat)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Seat %d", seat + 1);
        auto* player = new Player(seat, name);
        player->SetSeatType(setup.levels[seat]);
        game->AddPlayer(player);
    }
    // The given edition counts only for a draft; the other two boards set their own.
    int32_t edition = setup.edition;
    if (setup.board == BoardKind::Standard)
    {
        edition = EditionStandard;
    }
    else if (setup.board == BoardKind::Random)
    {
        edition = EditionExpansion;
    }
    else
    {
        DraftRandomBoard(game);
    }
    return game->Start(edition);
}

bool StepMatch(Doc& doc)
{
    const Game* const game = doc.GetGame();
    if (game->gameOver || game->currentPlayer == nullptr)
    {
        return false;
    }
    // The document's own steps; nobody waits for a go-ahead here, and the step after a move that
    // left no choice lasts as long as the delay, so that the delay ends the turn at once.
    if (doc.PlayAutoMove(false))
    {
        doc.CountDownDelay(static_cast<float>(doc.GetAiDelay()));
        return true;
    }
    doc.PlayComputerTurn(false);
    return true;
}

MatchOutcome PlayMatch(Doc& doc, int32_t maxSteps, int32_t livelockSteps,
                       const std::function<void(const Game&)>& afterStep)
{
    MatchOutcome outcome;
    const Game* const game = doc.GetGame();
    int32_t sameSteps = 0;
    for (;;)
    {
        // Taken before the step, to be compared with the state after it.
        const Player* const seat = game->currentPlayer;
        const int32_t phase = game->phase;
        const uint32_t counter = game->changeCounter;
        if (!StepMatch(doc))
        {
            break;
        }
        ++outcome.steps;
        if (afterStep)
        {
            afterStep(*game);
        }
        const bool unchanged =
            seat == game->currentPlayer && phase == game->phase && counter == game->changeCounter;
        // One change of seat, phase or counter starts the count again, so only an unbroken run
        // reaches the limit.
        sameSteps = unchanged ? sameSteps + 1 : 0;
        if (outcome.steps >= maxSteps || sameSteps >= livelockSteps)
        {
            outcome.stuck = true;
            // A stuck game returns here with its scores and places still zero.
            return outcome;
        }
    }
    // StepMatch also stops when there is no current seat; such a game is neither finished nor
    // stuck.
    outcome.finished = game->gameOver != 0;
    int32_t seat = 0;
    for (ListIterator<Player> it(game->players); it.HasCurrent() && seat < 5; it.Next(), ++seat)
    {
        outcome.totalVP[seat] = it.Current()->totalVP;
        outcome.place[seat] = it.Current()->place;
    }
    return outcome;
}
