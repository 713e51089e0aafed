// Saved games and game states of peers, fed from memory, then played on by computer players. The
// first byte picks the reader (even: a saved game, odd: a synchronisation packet) and, in its
// other bits, the computer level of the first seat (the next seats take the next levels, so every
// level plays); the rest is the data. A state the reader takes must be one the computer players
// can play: every step, as the document's frame step takes it, ends within a bound of rule moves,
// keeps the rules' invariants, is one the referee of network play takes from that seat (outside a
// Guesthouse round) and, where the game goes on, moves it on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <memory>

#include "FuzzGameInput.h"
#include "game/ai/AIDocument.h"
#include "game/ai/AIPlayer.h"
#include "game/rules/GameReferee.h"

namespace
{
// Frame steps played on each state that reads.
constexpr int STEPS = 12;
// A step is one seat's decision: a few dozen rule moves at most (a mayor placing a dozen
// colonists, a guesthouse round). Far more means a loop that does not end.
constexpr uint32_t MAX_RULE_MOVES_PER_STEP = 200;
constexpr int COMPUTER_LEVELS = 3;

// The computer player's view of the game: the document's part it needs.
class FuzzDocument : public AIDocument
{
public:
    Game* GetGame() const override { return m_game; }
    void SetGame(Game* game) override { m_game = game; }
    void PlantAt(int slot, bool) override
    {
        if (m_game->CanTakePlantation(slot))
        {
            m_game->TakePlantation(slot);
        }
    }

private:
    Game* m_game = nullptr;
};

[[noreturn]] void Fail(const char* what, int step)
{
    std::fprintf(stderr, "fuzz_game_play: %s at step %d\n", what, step);
    std::abort();
}

// One frame step of the document for the seat whose turn it is: a move that leaves no choice ends
// the turn, any other turn is the computer player's.
void Step(Game& game, CAIPlayer& ai)
{
    if (game.TryAutoMove())
    {
        game.autoPlacedForAi = 0;
        game.EndTurn();
        return;
    }
    const CPickParameters& pick = LevelPickParameters[game.currentPlayer->GetSeatType()];
    ai.TakeTurn(pick.p1, pick.p2, pick.p3);
    game.skipGoAhead = 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDocument document;
    static CAIPlayer ai;
    Game game;
    if (!ReadGameInput(game, data, size))
    {
        return 0;
    }
    if (const char* fault = game.FindStateFault())
    {
        Fail(fault, 0);
    }
    int32_t level = data[0] / 2;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++level)
    {
        it.Current()->SetSeatType(SeatAiBeginner + level % COMPUTER_LEVELS);
    }
    SetAIDocument(&document);
    document.SetGame(&game);
    for (int step = 1; step <= STEPS && game.started != 0 && game.gameOver == 0; ++step)
    {
        const uint32_t before = game.changeCounter;
        const std::unique_ptr<Game> previous(ClonePlaying(game));
        const int32_t seat = game.actingPlayer;
        Step(game, ai);
        if (document.GetGame() != &game)
        {
            Fail("a look-ahead left its copy in the document", step);
        }
        if (game.changeCounter - before > MAX_RULE_MOVES_PER_STEP)
        {
            Fail("a step without end", step);
        }
        if (game.changeCounter == before)
        {
            Fail("a step that moved nothing", step);
        }
        if (const char* fault = game.FindStateFault())
        {
            Fail(fault, step);
        }
        // In a Guesthouse round a computer seat plays the guest turns of every computer seat
        // after it, which only the host does; every other step is one a client may send.
        const char* const refusal =
            previous->guesthouseRound == 0 ? FindTransitionFault(*previous, game, seat) : nullptr;
        if (refusal != nullptr)
        {
            Fail(refusal, step);
        }
    }
    SetAIDocument(nullptr);
    return 0;
}
