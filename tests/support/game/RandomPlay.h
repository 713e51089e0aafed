// Random play for tests: the legal moves of the current seat as the test functions of the rules
// find them, applying one, whole random games, and the invariants a game must keep after every
// action. Shared by the rules' driver and the computer players' soak test.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcMemFile.h"

namespace randomplay
{
enum class MoveKind
{
    ChooseRole,
    EndTurn,
    EndPhase,
    TakePlantation,
    UseHacienda,
    UseForestHouse,
    OccupyPlantation,
    VacatePlantation,
    OccupyBuilding,
    VacateBuilding,
    Build,
    SellGoodBlackMarket,
    SellVPBlackMarket,
    SellPlantationColonist,
    SellBuildingColonist,
    SellFreeColonist,
    TakeExtraGood,
    Sell,
    SellTradingPost,
    LoadShip,
    ShipWithWharf,
    AddToSmallWharf,
    KeepGoods
};

struct Move
{
    MoveKind kind;
    int32_t a = 0;
    int32_t b = 0;
};

// Colonist moves of the current seat. A colonist is taken off a tile only while none waits in the
// town, so that moving colonists about always comes back to an empty town.
inline void AddColonistMoves(const Game& game, std::vector<Move>& moves)
{
    const Player* const player = game.currentPlayer;
    const bool vacate = player->townColonists == 0;
    for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
    {
        const Plantation* const p = ListElementAt(player->plantations, i);
        if (p->occupied != 0 && vacate)
        {
            moves.push_back({MoveKind::VacatePlantation, i});
        }
        if (p->occupied == 0 && player->townColonists > 0 && p->type != PlantationForest)
        {
            moves.push_back({MoveKind::OccupyPlantation, i});
        }
    }
    for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
    {
        const Building* const b = ListElementAt(player->buildings, i);
        if (b->colonists > 0 && vacate)
        {
            moves.push_back({MoveKind::VacateBuilding, i});
        }
        if (player->townColonists > 0 && b->colonists < b->slots)
        {
            moves.push_back({MoveKind::OccupyBuilding, i});
        }
    }
}

// Every move the rules allow the current seat now.
inline std::vector<Move> LegalMoves(const Game& game)
{
    std::vector<Move> moves;
    if (game.gameOver != 0 || game.currentPlayer == nullptr)
    {
        return moves;
    }
    const Player* const player = game.currentPlayer;
    if (game.phase == -1)
    {
        for (int32_t r = 0; r < ROLE_COUNT; ++r)
        {
            if (game.CanChooseRole(r))
            {
                moves.push_back({MoveKind::ChooseRole, r});
            }
        }
        return moves;
    }
    if (game.CanEndTurn())
    {
        moves.push_back({MoveKind::EndTurn});
    }
    if (game.guesthouseRound != 0)
    {
        AddColonistMoves(game, moves);
        return moves;
    }
    if (game.phase != RoleMayor && game.CanUseGuesthouse(player))
    {
        AddColonistMoves(game, moves);
    }
    switch (game.phase)
    {
    case RoleSettler:
        for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
        {
            if (game.CanTakePlantation(slot))
            {
                moves.push_back({MoveKind::TakePlantation, slot});
            }
        }
        if (game.CanUseHacienda())
        {
            moves.push_back({MoveKind::UseHacienda});
        }
        if (game.forestChoicePending != 0)
        {
            moves.push_back({MoveKind::UseForestHouse});
        }
        break;
    case RoleMayor:
        AddColonistMoves(game, moves);
        break;
    case RoleBuilder:
        for (int32_t id = 0; id < BUILDING_COUNT; ++id)
        {
            if (game.CanBuild(id))
            {
                moves.push_back({MoveKind::Build, id});
            }
        }
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (game.CanSellGoodBlackMarket(good))
            {
                moves.push_back({MoveKind::SellGoodBlackMarket, good});
            }
        }
        if (game.CanSellVPBlackMarket())
        {
            moves.push_back({MoveKind::SellVPBlackMarket});
        }
        for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
        {
            if (game.CanSellPlantationColonist(i))
            {
                moves.push_back({MoveKind::SellPlantationColonist, i});
            }
        }
        for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
        {
            if (game.CanSellBuildingColonist(i))
            {
                moves.push_back({MoveKind::SellBuildingColonist, i});
            }
        }
        if (game.CanSellFreeColonist())
        {
            moves.push_back({MoveKind::SellFreeColonist});
        }
        break;
    case RoleCraftsman:
    {
        bool extra = false;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (game.CanTakeExtraGood(good))
            {
                moves.push_back({MoveKind::TakeExtraGood, good});
                extra = true;
            }
        }
        // The craftsman closes the phase once he has his extra goods (or has none to take).
        if (game.extraGoodsTaken > 0 || !extra)
        {
            moves.push_back({MoveKind::EndPhase});
        }
        break;
    }
    case RoleTrader:
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (game.CanSell(good))
            {
                moves.push_back({MoveKind::Sell, good});
            }
            if (game.CanUseTradingPost() && player->goods[good] > 0)
            {
                moves.push_back({MoveKind::SellTradingPost, good});
            }
        }
        break;
    case RoleCaptain:
        for (int32_t good = 0; good < GOOD_COUNT && game.storageStep == 0; ++good)
        {
            for (int32_t ship = 0; ship < SHIP_COUNT; ++ship)
            {
                if (game.CanLoadShip(player, good, ship))
                {
                    moves.push_back({MoveKind::LoadShip, good, ship});
                }
            }
            if (game.CanUseWharf(player) && player->goods[good] > 0)
            {
                moves.push_back({MoveKind::ShipWithWharf, good});
            }
            if (game.CanAddToSmallWharf(player, good))
            {
                moves.push_back({MoveKind::AddToSmallWharf, good});
            }
        }
        for (int32_t good = 0; good < GOOD_COUNT && game.storageStep != 0; ++good)
        {
            if (game.MustDiscard(player) && player->goods[good] > 0)
            {
                moves.push_back({MoveKind::KeepGoods, good});
            }
        }
        break;
    default:
        break;
    }
    return moves;
}

// Applies a move as the screens and the computer players do: a role is started once chosen, and
// a sale ends the trader's turn. Returns the rule's result (1 done, 0 refused).
inline int ApplyMove(Game& game, const Move& move)
{
    switch (move.kind)
    {
    case MoveKind::ChooseRole:
        if (!game.ChooseRole(move.a))
        {
            return 0;
        }
        game.StartPhase();
        return 1;
    case MoveKind::EndTurn:
    {
        const uint32_t before = game.changeCounter;
        game.EndTurn();
        return game.changeCounter != before ? 1 : 0;
    }
    case MoveKind::EndPhase:
        game.EndPhase();
        return 1;
    case MoveKind::TakePlantation:
        return game.TakePlantation(move.a);
    case MoveKind::UseHacienda:
        return game.UseHacienda();
    case MoveKind::UseForestHouse:
        return game.UseForestHouse();
    case MoveKind::OccupyPlantation:
        return game.OccupyPlantation(move.a);
    case MoveKind::VacatePlantation:
        return game.VacatePlantation(move.a);
    case MoveKind::OccupyBuilding:
        return game.OccupyBuilding(move.a);
    case MoveKind::VacateBuilding:
        return game.VacateBuilding(move.a);
    case MoveKind::Build:
        return game.Build(move.a);
    case MoveKind::SellGoodBlackMarket:
        return game.SellGoodBlackMarket(move.a);
    case MoveKind::SellVPBlackMarket:
        return game.SellVPBlackMarket();
    case MoveKind::SellPlantationColonist:
        return game.SellPlantationColonist(move.a);
    case MoveKind::SellBuildingColonist:
        return game.SellBuildingColonist(move.a);
    case MoveKind::SellFreeColonist:
        return game.SellFreeColonist();
    case MoveKind::TakeExtraGood:
        return game.TakeExtraGood(move.a);
    case MoveKind::Sell:
    case MoveKind::SellTradingPost:
    {
        const int sold =
            move.kind == MoveKind::Sell ? game.Sell(move.a) : game.SellTradingPost(move.a);
        if (sold)
        {
            game.EndTurn();
        }
        return sold;
    }
    case MoveKind::LoadShip:
        return game.LoadShip(move.a, move.b);
    case MoveKind::ShipWithWharf:
        return game.ShipWithWharf(move.a);
    case MoveKind::AddToSmallWharf:
        return game.AddToSmallWharf(game.currentPlayer, move.a);
    case MoveKind::KeepGoods:
        return game.KeepGoods(move.a);
    }
    return 0;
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

// Places agree with the ranking keys: one more than the number of distinct higher keys, and no
// place without a positive key.
inline std::string CheckPlaces(const Game& game)
{
    std::set<int32_t> keys;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        keys.insert(it.Current()->rankingKey);
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        const Player* const p = it.Current();
        const int32_t higher =
            static_cast<int32_t>(std::distance(keys.upper_bound(p->rankingKey), keys.end()));
        if (p->place != (p->rankingKey > 0 ? higher + 1 : 0))
        {
            return "place does not follow the ranking; ";
        }
    }
    return "";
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

// Sets up a game of that many seats and board kind, seeding the rules' generator through the
// tick count the caller has fixed.
inline void SetUp(Game& game, int32_t seats, BoardKind board, std::mt19937& random)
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
            game.DraftBuilding(ids[random() % ids.size()], allowBoth);
        }
    }
    game.Start(board == BoardKind::Standard ? EditionStandard : EditionExpansion);
}

// Plays one whole game with uniformly chosen legal moves, checking the invariants after every
// action and, when fullChecks is set, the copies too.
inline GameResult PlayRandomGame(int32_t seats, BoardKind board, uint32_t seed, bool fullChecks)
{
    GameResult result;
    std::mt19937 random(seed);
    Game game;
    SetUp(game, seats, board, random);
    Game peer;
    HistoryTally tally;
    while (game.gameOver == 0)
    {
        const std::vector<Move> moves = LegalMoves(game);
        if (moves.empty())
        {
            result.failure = "no legal move";
            break;
        }
        // Now and then the document's step: the automatic move, and the turn's end after it.
        if (game.phase != -1 && random() % AUTO_MOVE_EVERY == 0)
        {
            if (game.TryAutoMove() && game.CanEndTurn())
            {
                game.EndTurn();
            }
            result.failure = CheckInvariants(game, tally);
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
        result.failure = CheckPlaces(game) + CheckCopies(game, peer, true);
    }
    if (!result.failure.empty())
    {
        result.failure += " after " + std::to_string(result.actions) + " actions in round " +
                          std::to_string(game.round) + ", phase " + std::to_string(game.phase);
    }
    return result;
}
} // namespace randomplay
