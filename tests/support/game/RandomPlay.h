// Random play for tests: the legal moves of the current seat as the test functions of the rules
// find them, applying one, whole random games, and the invariants a game must keep after every
// action. Shared by the rules' driver and the computer players' soak test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcMemFile.h"
#include "tests/support/game/ScoreCount.h"

namespace randomplay
{
using ::Move;
using ::MoveKind;

// The rules' moves of the current seat, but a colonist is taken off a place only while none waits
// in the town, so that moving colonists about always comes back to an empty town.
inline std::vector<Move> LegalMoves(const Game& game)
{
    std::vector<Move> moves = ListLegalMoves(game);
    if (game.currentPlayer != nullptr && game.currentPlayer->townColonists > 0)
    {
        std::erase_if(moves,
                      [](const Move& move) {
                          return move.kind == MoveKind::VacatePlantation ||
                                 move.kind == MoveKind::VacateBuilding;
                      });
    }
    return moves;
}

// Applies a move as the screens and the computer players do: a role is started once chosen, and
// a sale ends the trader's turn. Returns the rule's result (1 done, 0 refused).
inline int ApplyMove(Game& game, const Move& move)
{
    const int done = ApplyLegalMove(game, move);
    if (done && (move.kind == MoveKind::Sell || move.kind == MoveKind::SellTradingPost))
    {
        game.EndTurn();
    }
    return done;
}

// What the history says has left the game: barrels sold on the Black Market and plantations
// swapped for forests. Only entries added since the last update are read.
class HistoryTally
{
public:
    void Update(const Game& game)
    {
        POSITION pos = m_last != nullptr ? m_last : game.logHistory.GetHeadPosition();
        if (m_last != nullptr)
        {
            game.logHistory.GetNext(pos);
        }
        while (pos != nullptr)
        {
            m_last = pos;
            const int32_t command = game.logHistory.GetNext(pos)->command;
            soldBarrels += command == LogBlackMarketGood ? 1 : 0;
            forestSwaps += command == LogChangeToForest ? 1 : 0;
        }
    }

    int32_t soldBarrels = 0;
    int32_t forestSwaps = 0;

private:
    POSITION m_last = nullptr;
};

// The invariants of a started game: the rules' own whole-state check, the ranges the reader
// checks field by field, and what only the history can tell (barrels sold on the Black Market
// and tiles swapped for forests, which leave the game). An empty text when all hold, else what
// is wrong.
inline std::string CheckInvariants(const Game& game, HistoryTally& tally)
{
    tally.Update(game);
    std::ostringstream out;
    const auto fail = [&out](const std::string& what) { out << what << "; "; };
    const int32_t n = game.playerCount;
    if (n < MIN_PLAYERS || n > MAX_PLAYERS || game.players.GetCount() != n)
    {
        fail("seat count");
        return out.str();
    }

    int32_t goods[GOOD_COUNT] = {};
    int32_t tiles = 0;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        goods[good] = game.goodsSupply[good];
    }
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        tiles += game.plantationPile[type] + game.plantationDiscard[type];
    }
    for (const int32_t type : game.plantationOffer)
    {
        tiles += type >= 0 ? 1 : 0;
    }
    for (const Ship& ship : game.ships)
    {
        if (ship.load < 0 || ship.load > ship.capacity || (ship.load > 0 && ship.good < 0))
        {
            fail("ship load");
        }
        if (ship.load > 0)
        {
            goods[ship.good] += ship.load;
        }
    }
    for (const int32_t good : game.tradingHouse)
    {
        if (good >= 0)
        {
            ++goods[good];
        }
    }
    for (int32_t seat = 0; seat < n; ++seat)
    {
        const Player* const player = game.GetPlayer(seat);
        tiles += player->GetPlantationCount();
        if (player->townColonists < 0)
        {
            fail("negative town");
        }
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (player->goods[good] < 0)
            {
                fail("negative goods");
            }
            goods[good] += player->goods[good] + player->smallWharfBarrels[good];
        }
        if (player->wharfBarrels > 0)
        {
            goods[player->wharfGood] += player->wharfBarrels;
        }
        if (player->GetPlantationCount() > MAX_PLANTATIONS)
        {
            fail("more than 12 plantations");
        }
        if (player->GetUsedCitySpaces() > CITY_SPACES)
        {
            fail("more than 12 city spaces");
        }
        for (ListIterator<Plantation> it(player->plantations); it.HasCurrent(); it.Next())
        {
            const Plantation* const p = it.Current();
            if (p->occupied < 0 || p->occupied > 1 ||
                (p->type == PlantationForest && p->occupied != 0))
            {
                fail("plantation colonist");
            }
        }
        bool large = false;
        for (ListIterator<Building> it(player->buildings); it.HasCurrent(); it.Next())
        {
            const Building* const b = it.Current();
            if (player->FindBuilding(b->id) != b)
            {
                fail("two buildings of one type");
            }
            if (b->colonists < 0 || b->colonists > b->slots)
            {
                fail("building colonists");
            }
            if (large && !b->IsLarge())
            {
                fail("small building after a large one");
            }
            large = large || b->IsLarge();
        }
    }
    if (!out.str().empty())
    {
        return out.str();
    }
    if (const char* fault = game.FindStateFault())
    {
        fail(fault);
    }
    int32_t allGoods = tally.soldBarrels;
    int32_t startGoods = 0;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        allGoods += goods[good];
        startGoods += GoodsStartSupply[good];
    }
    if (allGoods != startGoods)
    {
        fail("goods not conserved");
    }
    int32_t startTiles = 0;
    for (const int32_t pile : PlantationStartPile)
    {
        startTiles += pile;
    }
    if (tiles + tally.forestSwaps != startTiles)
    {
        fail("plantation tiles not conserved");
    }
    if (game.gameOver != 0 && game.currentPlayer != nullptr)
    {
        fail("a current player after the end");
    }
    return out.str();
}

// The Game record's bytes.
inline std::vector<BYTE> RecordBytes(Game& game, bool withLog = false)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    game.Serialize(ar);
    if (withLog)
    {
        game.SerializeLog(ar);
    }
    ar.Close();
    std::vector<BYTE> bytes(file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

inline std::vector<std::string> LogTexts(const Game& game)
{
    std::vector<std::string> lines;
    for (ListIterator<LogLine> it(game.logLines); it.HasCurrent(); it.Next())
    {
        lines.emplace_back(it.Current()->text);
    }
    return lines;
}

// Saving and loading, a sync packet to a peer, and replaying the history all reproduce the game.
// The peer is a game that has received every packet of this one so far. Without whole, only the
// Game record is saved and loaded and the log lines are counted, not compared.
inline std::string CheckCopies(Game& game, Game& peer, bool whole)
{
    std::string failures;
    const std::vector<BYTE> record = RecordBytes(game);
    const std::vector<BYTE> saved = RecordBytes(game, whole);
    {
        Game loaded;
        CMemFile file;
        file.Attach(saved.data(), static_cast<UINT>(saved.size()));
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        if (whole)
        {
            loaded.SerializeLog(ar);
        }
        if (RecordBytes(loaded, whole) != saved || (whole && LogTexts(loaded) != LogTexts(game)))
        {
            failures += "save and load differ; ";
        }
    }
    // Room for a whole game's log, for a peer that joins late.
    static std::vector<BYTE> packet(1 << 20);
    DWORD length = static_cast<DWORD>(packet.size());
    if (!game.WriteSyncPacket(packet.data(), &length) ||
        peer.ReadSyncPacket(packet.data(), length) != SyncApplied)
    {
        failures += "sync packet not applied; ";
    }
    else if (RecordBytes(peer) != record || peer.logLines.GetCount() != game.logLines.GetCount() ||
             (whole && LogTexts(peer) != LogTexts(game)))
    {
        failures += "sync packet differs; ";
    }
    if (whole)
    {
        std::vector<std::string> replayed;
        for (ListIterator<LogEntry> it(game.logHistory); it.HasCurrent(); it.Next())
        {
            replayed.emplace_back(game.FormatLogEntry(*it.Current()));
        }
        if (replayed != LogTexts(game))
        {
            failures += "history does not replay the log; ";
        }
    }
    return failures;
}

enum class BoardKind
{
    Standard,
    RandomBoard,
    Draft
};

struct GameResult
{
    int32_t actions = 0;
    int32_t rounds = 0;
    bool over = false;
    // Empty when every invariant held.
    std::string failure;
};

// More than this many actions, or rounds, in one game means it does not end.
inline constexpr int32_t MAX_ACTIONS = 50000;
inline constexpr int32_t MAX_ROUNDS = 60;
// One step in this many, inside a phase, is the document's automatic move instead.
inline constexpr uint32_t AUTO_MOVE_EVERY = 5;
// Fully checked games compare whole saves and logs this often (and at the end).
inline constexpr int32_t WHOLE_COPY_EVERY = 100;

// What the referee of network play says of the step from before to game by seat: empty when it
// takes the step and the moves it matched, played again on before, come out as game (where they
// drew nothing: a host deals other tiles).
inline std::string JudgeStep(Game& before, Game& game, int32_t seat)
{
    RefereeChain chain;
    if (const char* const fault = FindTransitionFault(before, game, seat, &chain))
    {
        return std::string("the referee refused a step: ") + fault + "; ";
    }
    if (std::any_of(chain.begin(), chain.end(), [](const RefereeStep& step) { return step.drew; }))
    {
        return "";
    }
    const std::unique_ptr<Game> replayed(ClonePlaying(before));
    if (ReplayChain(*replayed, chain, seat) != chain.size() || !IsSameState(*replayed, game))
    {
        return "the moves matched do not play again into the step; ";
    }
    return "";
}

// Sets up a game of that many seats and board kind, seeding the rules' generator through the
// tick count the caller has fixed. With refusal, every pick of the building draft is judged by
// the referee and the first refusal is kept there.
inline void SetUp(Game& game, int32_t seats, BoardKind board, std::mt19937& random,
                  std::string* refusal = nullptr)
{
    game.Reset();
    for (int32_t seat = 0; seat < seats; ++seat)
    {
        game.AddPlayer(new Player(seat, ("Seat" + std::to_string(seat)).c_str()));
    }
    if (board == BoardKind::Draft)
    {
        game.BeginBuildingDraft();
        const int allowBoth = static_cast<int>(random() % 2);
        while (!game.IsLayoutComplete())
        {
            std::vector<int32_t> ids;
            for (int32_t id = 0; id < BUILDING_COUNT; ++id)
            {
                if (game.CanDraftBuilding(id, allowBoth))
                {
                    ids.push_back(id);
                }
            }
            std::unique_ptr<Game> before(refusal != nullptr ? ClonePlaying(game) : nullptr);
            const int32_t seat = game.actingPlayer;
            game.DraftBuilding(ids[random() % ids.size()], allowBoth);
            if (before != nullptr && refusal->empty())
            {
                *refusal = JudgeStep(*before, game, seat);
            }
        }
    }
    game.Start(board == BoardKind::Standard ? EditionStandard : EditionExpansion);
}

// Plays one whole game with uniformly chosen legal moves, checking the invariants after every
// action and, when fullChecks is set, the copies too. With judged, the referee of network play
// judges every action (and every pick of a building draft): each must be one it takes.
inline GameResult PlayRandomGame(int32_t seats, BoardKind board, uint32_t seed, bool fullChecks,
                                 bool judged = true)
{
    GameResult result;
    std::mt19937 random(seed);
    Game game;
    SetUp(game, seats, board, random, judged ? &result.failure : nullptr);
    Game peer;
    HistoryTally tally;
    while (game.gameOver == 0 && result.failure.empty())
    {
        const std::vector<Move> moves = LegalMoves(game);
        if (moves.empty())
        {
            result.failure = "no legal move";
            break;
        }
        const std::unique_ptr<Game> previous(judged ? ClonePlaying(game) : nullptr);
        const int32_t seat = game.actingPlayer;
        // Now and then the document's step: the automatic move, and the turn's end after it.
        if (game.phase != -1 && random() % AUTO_MOVE_EVERY == 0)
        {
            const uint32_t counter = game.changeCounter;
            if (game.TryAutoMove() && game.CanEndTurn())
            {
                game.EndTurn();
            }
            result.failure = CheckInvariants(game, tally);
            if (result.failure.empty() && previous != nullptr && game.changeCounter != counter)
            {
                result.failure = JudgeStep(*previous, game, seat);
            }
            if (!result.failure.empty())
            {
                result.failure = "automatic move: " + result.failure;
                break;
            }
            continue;
        }
        const Move move = moves[random() % moves.size()];
        const uint32_t before = game.changeCounter;
        if (!ApplyMove(game, move) || game.changeCounter == before)
        {
            result.failure = "move " + std::to_string(static_cast<int>(move.kind)) + " (" +
                             std::to_string(move.a) + ", " + std::to_string(move.b) +
                             ") was refused or changed nothing";
            break;
        }
        ++result.actions;
        result.failure = CheckInvariants(game, tally);
        if (previous != nullptr)
        {
            result.failure += JudgeStep(*previous, game, seat);
        }
        if (result.failure.empty() && fullChecks)
        {
            result.failure = CheckCopies(game, peer, result.actions % WHOLE_COPY_EVERY == 0);
        }
        if (!result.failure.empty())
        {
            break;
        }
        if (result.actions > MAX_ACTIONS || game.round > MAX_ROUNDS)
        {
            result.failure = "the game does not end";
            break;
        }
    }
    result.rounds = game.round;
    result.over = game.gameOver != 0;
    if (result.failure.empty() && result.over)
    {
        result.failure = scorecount::CheckFinalScores(game) + CheckCopies(game, peer, true);
    }
    if (!result.failure.empty())
    {
        result.failure += " after " + std::to_string(result.actions) + " actions in round " +
                          std::to_string(game.round) + ", phase " + std::to_string(game.phase);
    }
    return result;
}
} // namespace randomplay
