#include "game/rules/GameReferee.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "game/rules/ArchiveBuffer.h"
#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcMemFile.h"

namespace
{
// States tried for one packet, far above what the longest turn needs; a packet that would take
// more is refused rather than let a peer hold the host up.
constexpr size_t MAX_TRIALS = 20000;
constexpr UINT KEY_GROW_BYTES = 1024;

// Why a state is refused, where the closest state the seat's moves reach still differs.
enum Area : unsigned
{
    AreaEnd,
    AreaRoles,
    AreaChips,
    AreaDoubloons,
    AreaGoods,
    AreaColonists,
    AreaBuildings,
    AreaPlantations,
    AreaCount
};

constexpr const char* AREA_FAULTS[AreaCount] = {
    "the game ends other than by the rules' end",
    "a role the seat's moves do not take",
    "victory-point chips the seat's moves do not give",
    "doubloons the seat's moves do not give",
    "goods the seat's moves do not give",
    "colonists the seat's moves do not place",
    "a building the seat's moves do not build",
    "a plantation the seat's moves do not give",
};

struct Node
{
    std::unique_ptr<Game> game;
    DrawScript script;
    int32_t depth = 0;
    // The moves that led here from the state judged from.
    RefereeChain chain;
};

// A copy of a tried state, every seat a local one (which seats are whose is each computer's own
// view, not the game's), its draws following the script.
std::unique_ptr<Node> CopyNode(Game& from, const DrawScript& script, int32_t depth,
                               const RefereeChain& chain)
{
    auto node = std::make_unique<Node>();
    node->game.reset(ClonePlaying(from));
    node->script = script;
    node->depth = depth;
    node->chain = chain;
    node->game->drawScript = &node->script;
    for (ListIterator<Player> it(node->game->players); it.HasCurrent(); it.Next())
    {
        it.Current()->SetSeatType(SeatLocalHuman);
    }
    return node;
}

// The record and the turn state, with every seat a local one.
std::vector<BYTE> StateKey(Game& game)
{
    std::vector<int32_t> types;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        types.push_back(it.Current()->GetSeatType());
        it.Current()->SetSeatType(SeatLocalHuman);
    }
    CMemFile file(KEY_GROW_BYTES);
    CArchive ar(&file, CArchive::store, ARCHIVE_BUFFER_BYTES);
    game.Serialize(ar);
    ar << static_cast<DWORD>(game.chooserLaps) << static_cast<DWORD>(game.shippedThisTurn)
       << static_cast<DWORD>(game.tradingPostGood);
    size_t seat = 0;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++seat)
    {
        ar << static_cast<DWORD>(it.Current()->passedShipping);
        it.Current()->SetSeatType(types[seat]);
    }
    ar.Close();
    std::vector<BYTE> key(file.GetLength());
    file.SeekToBegin();
    file.Read(key.data(), static_cast<UINT>(key.size()));
    return key;
}

template <size_t N> bool Differ(const int32_t (&a)[N], const int32_t (&b)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        if (a[i] != b[i])
        {
            return true;
        }
    }
    return false;
}

// States tried further are told apart by a hash of their key: two runs that meet in one state
// are tried on once.
uint64_t KeyHash(const std::vector<BYTE>& key)
{
    constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
    constexpr uint64_t FNV_PRIME = 1099511628211ull;
    uint64_t hash = FNV_OFFSET;
    for (const BYTE byte : key)
    {
        hash = (hash ^ byte) * FNV_PRIME;
    }
    return hash;
}

// The counts a state's key holds that differ between most tried states: where they differ, the
// keys do too.
bool HaveSameCounts(const Game& a, const Game& b)
{
    if (a.phase != b.phase || a.actingPlayer != b.actingPlayer || a.round != b.round ||
        a.roleChooser != b.roleChooser || a.gameOver != b.gameOver ||
        a.vpChipSupply != b.vpChipSupply || a.colonistShip != b.colonistShip ||
        Differ(a.goodsSupply, b.goodsSupply) || Differ(a.plantationOffer, b.plantationOffer))
    {
        return false;
    }
    ListIterator<Player> other(b.players);
    for (ListIterator<Player> it(a.players); it.HasCurrent() && other.HasCurrent();
         it.Next(), other.Next())
    {
        const Player& p = *it.Current();
        const Player& q = *other.Current();
        if (p.doubloons != q.doubloons || p.vpChips != q.vpChips ||
            p.townColonists != q.townColonists || Differ(p.goods, q.goods) ||
            p.GetBuildingCount() != q.GetBuildingCount() ||
            p.GetPlantationCount() != q.GetPlantationCount())
        {
            return false;
        }
    }
    return true;
}

int32_t TakenRoles(const Game& game)
{
    int32_t taken = 0;
    for (const int32_t card : game.roleCards)
    {
        taken += card < 0 ? 1 : 0;
    }
    return taken;
}

// The areas in which two games of the same seats differ, one bit each.
unsigned DiffAreas(const Game& a, const Game& b)
{
    unsigned areas = 0;
    const auto mark = [&areas](Area area, bool differs) { areas |= differs ? 1u << area : 0u; };
    mark(AreaEnd, a.gameOver != b.gameOver || a.lastRound != b.lastRound);
    mark(AreaRoles, Differ(a.roleCards, b.roleCards) || Differ(a.roleTaker, b.roleTaker) ||
                        a.phase != b.phase);
    mark(AreaChips, a.vpChipSupply != b.vpChipSupply);
    mark(AreaDoubloons, Differ(a.roleDoubloons, b.roleDoubloons));
    bool goods = Differ(a.goodsSupply, b.goodsSupply) || Differ(a.tradingHouse, b.tradingHouse);
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        goods = goods || a.ships[s].good != b.ships[s].good || a.ships[s].load != b.ships[s].load;
    }
    mark(AreaGoods, goods);
    mark(AreaColonists, a.colonistSupply != b.colonistSupply || a.colonistShip != b.colonistShip);
    mark(AreaBuildings, Differ(a.buildingSupply, b.buildingSupply));
    mark(AreaPlantations, Differ(a.plantationPile, b.plantationPile) ||
                              Differ(a.plantationDiscard, b.plantationDiscard) ||
                              Differ(a.plantationOffer, b.plantationOffer));
    ListIterator<Player> other(b.players);
    for (ListIterator<Player> it(a.players); it.HasCurrent() && other.HasCurrent();
         it.Next(), other.Next())
    {
        const Player& p = *it.Current();
        const Player& q = *other.Current();
        mark(AreaChips, p.vpChips != q.vpChips);
        mark(AreaDoubloons, p.doubloons != q.doubloons);
        mark(AreaGoods, Differ(p.goods, q.goods) ||
                            Differ(p.smallWharfBarrels, q.smallWharfBarrels) ||
                            p.wharfBarrels != q.wharfBarrels);
        bool colonists = p.townColonists != q.townColonists;
        bool buildings = p.GetBuildingCount() != q.GetBuildingCount();
        for (int32_t i = 0; !buildings && i < p.GetBuildingCount(); ++i)
        {
            const Building* const x = ListElementAt(p.buildings, i);
            const Building* const y = ListElementAt(q.buildings, i);
            buildings = x->id != y->id;
            colonists = colonists || x->colonists != y->colonists;
        }
        bool plantations = p.GetPlantationCount() != q.GetPlantationCount();
        for (int32_t i = 0; !plantations && i < p.GetPlantationCount(); ++i)
        {
            const Plantation* const x = ListElementAt(p.plantations, i);
            const Plantation* const y = ListElementAt(q.plantations, i);
            plantations = x->type != y->type;
            colonists = colonists || x->occupied != y->occupied;
        }
        mark(AreaColonists, colonists);
        mark(AreaBuildings, buildings);
        mark(AreaPlantations, plantations);
    }
    return areas;
}

// Whether the seat can still reach its part of the target from here within its turn. No move
// takes a building or a plantation from a seat (a Forest House swaps one for another), and a
// builder's turn only ever spends the seat's goods (its chips and colonists may grow, by the
// Church and the University).
bool CanStillReach(const Game& game, const Player& seat, const Player& target)
{
    if (seat.GetPlantationCount() > target.GetPlantationCount())
    {
        return false;
    }
    for (ListIterator<Building> it(seat.buildings); it.HasCurrent(); it.Next())
    {
        if (target.FindBuilding(it.Current()->id) == nullptr)
        {
            return false;
        }
    }
    for (int32_t good = 0; good < GOOD_COUNT && game.phase == RoleBuilder; ++good)
    {
        if (seat.goods[good] < target.goods[good])
        {
            return false;
        }
    }
    return true;
}

// The plantation type the move takes or works on, -1 where it touches no tile.
int32_t TileOf(const Game& game, const Move& move)
{
    const Player* const seat = game.currentPlayer;
    switch (move.kind)
    {
    case MoveKind::TakePlantation:
        return game.plantationOffer[move.a];
    case MoveKind::UseForestHouse:
        return seat->plantations.IsEmpty() ? -1 : seat->plantations.GetTail()->type;
    case MoveKind::OccupyPlantation:
    case MoveKind::VacatePlantation:
    case MoveKind::GuestToPlantation:
    case MoveKind::SellPlantationColonist:
    {
        const Plantation* const tile = ListElementAt(seat->plantations, move.a);
        return tile != nullptr ? tile->type : -1;
    }
    default:
        return -1;
    }
}

// Applies the move and records it, with whether it drew, in the chain.
int ApplyAndRecord(Game& game, const Move& move, RefereeChain& chain)
{
    RefereeStep step{move, TileOf(game, move)};
    const int32_t draws = game.drawScript->draws;
    const int done = ApplyLegalMove(game, move);
    step.drew = game.drawScript->draws != draws;
    chain.push_back(step);
    return done;
}

// Moves the acting seat's colonists, one rule move each, to where the target seat has them; true
// when that changed something. The moves of colonists from place to place reach every
// arrangement, so this one stands for every run of them.
bool ArrangeColonistsAs(Game& game, const Player& target, RefereeChain& chain)
{
    Player* const seat = game.currentPlayer;
    const int32_t plantations = seat->GetPlantationCount();
    const int32_t buildings = seat->GetBuildingCount();
    if (plantations != target.GetPlantationCount() || buildings != target.GetBuildingCount())
    {
        return false;
    }
    bool moved = false;
    // Colonists come off their places first, so that the town holds every one that moves on.
    for (const bool off : {true, false})
    {
        for (int32_t i = 0; i < plantations + buildings; ++i)
        {
            const bool tile = i < plantations;
            const int32_t at = tile ? i : i - plantations;
            const auto held = [&]
            {
                return tile ? ListElementAt(seat->plantations, at)->occupied
                            : ListElementAt(seat->buildings, at)->colonists;
            };
            const int32_t wanted = tile ? ListElementAt(target.plantations, at)->occupied
                                        : ListElementAt(target.buildings, at)->colonists;
            while (off ? held() > wanted : held() < wanted)
            {
                const MoveKind kind =
                    off ? (tile ? MoveKind::VacatePlantation : MoveKind::VacateBuilding)
                        : (tile ? MoveKind::OccupyPlantation : MoveKind::OccupyBuilding);
                if (!ApplyAndRecord(game, {kind, at}, chain))
                {
                    return false;
                }
                moved = true;
            }
        }
    }
    return moved;
}

bool IsColonistMove(MoveKind kind)
{
    return kind == MoveKind::OccupyPlantation || kind == MoveKind::VacatePlantation ||
           kind == MoveKind::OccupyBuilding || kind == MoveKind::VacateBuilding;
}

bool IsGuestMove(MoveKind kind)
{
    return kind == MoveKind::GuestToPlantation || kind == MoveKind::GuestToBuilding;
}

// Whether a single crop drawn now may be of that type: the pile holds one, or the pile holds no
// crop at all and the discards that go back into it hold one.
bool CanDrawCrop(const Game& game, int32_t crop)
{
    int32_t pile = 0;
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        pile += game.plantationPile[type];
    }
    return pile > 0 ? game.plantationPile[crop] > 0 : game.plantationDiscard[crop] > 0;
}

// Whether the state sought shows the mark this move leaves, so that it is tried first: the role
// taken, the building built, the slot emptied, the good the seat holds changed, the turn passed.
bool LeavesItsMark(const Move& move, const Game& game, const Game& after, int32_t seat)
{
    const Player& now = *game.GetPlayer(seat);
    const Player& then = *after.GetPlayer(seat);
    switch (move.kind)
    {
    case MoveKind::ChooseRole:
        return after.roleCards[move.a] < 0;
    case MoveKind::Build:
        return then.FindBuilding(move.a) != nullptr;
    case MoveKind::TakePlantation:
        return after.plantationOffer[move.a] != game.plantationOffer[move.a] ||
               then.GetPlantationCount() > now.GetPlantationCount();
    case MoveKind::EndTurn:
    case MoveKind::EndPhase:
        return after.actingPlayer != seat || after.phase != game.phase;
    case MoveKind::SellGoodBlackMarket:
    case MoveKind::TakeExtraGood:
    case MoveKind::Sell:
    case MoveKind::SellTradingPost:
    case MoveKind::LoadShip:
    case MoveKind::ShipWithWharf:
    case MoveKind::AddToSmallWharf:
    case MoveKind::KeepGoods:
        return then.goods[move.a] != now.goods[move.a];
    case MoveKind::GuestToPlantation:
    {
        // Plantations are only added at the end; the newest may have turned into a forest since.
        const Plantation* const there = ListElementAt(then.plantations, move.a);
        return there != nullptr && (there->occupied != 0 ||
                                    there->type != ListElementAt(now.plantations, move.a)->type);
    }
    case MoveKind::GuestToBuilding:
    {
        // A building built later may stand before this one in the list.
        const Building* const here = ListElementAt(now.buildings, move.a);
        const Building* const there = then.FindBuilding(here->id);
        return there != nullptr && there->colonists > here->colonists;
    }
    case MoveKind::DraftBuilding:
        for (const int32_t id : after.boardLayout)
        {
            if (id == move.a)
            {
                return true;
            }
        }
        return false;
    default:
        return true;
    }
}

// The seat still holds the turn, so a run of its moves may go on from here.
bool SeatActs(const Game& game, int32_t seat)
{
    return game.gameOver == 0 && game.actingPlayer == seat && game.currentPlayer != nullptr;
}
} // namespace

Game* ClonePlaying(Game& game)
{
    Game* const copy = game.Clone();
    copy->chooserLaps = game.chooserLaps;
    copy->shippedThisTurn = game.shippedThisTurn;
    copy->tradingPostGood = game.tradingPostGood;
    copy->soldThisTurn = game.soldThisTurn;
    ListIterator<Player> to(copy->players);
    for (ListIterator<Player> it(game.players); it.HasCurrent() && to.HasCurrent();
         it.Next(), to.Next())
    {
        to.Current()->passedShipping = it.Current()->passedShipping;
    }
    return copy;
}

const char* FindTransitionFault(Game& before, Game& after, int32_t seat, RefereeChain* chain)
{
    if (chain != nullptr)
    {
        chain->clear();
    }
    if (before.gameOver != 0)
    {
        return "the game is over";
    }
    if (seat < 0 || !SeatActs(before, seat))
    {
        return "the seat does not act";
    }
    if (after.playerCount != before.playerCount || after.GetPlayer(seat) == nullptr)
    {
        return "the seats differ";
    }
    if (after.round < before.round || (after.started == 0 && before.started != 0) ||
        (after.round == before.round && after.started == before.started &&
         TakenRoles(after) < TakenRoles(before)))
    {
        return "a state from before this one";
    }
    const Player& target = *after.GetPlayer(seat);
    const std::vector<BYTE> wanted = StateKey(after);
    // A state that moves nothing changes nothing here either.
    if (HaveSameCounts(before, after) && StateKey(before) == wanted)
    {
        return nullptr;
    }
    DrawScript script;
    script.offer = after.plantationOffer;
    std::deque<std::unique_ptr<Node>> open;
    std::unordered_set<uint64_t> seen;
    bool drawnFromElsewhere = false;
    unsigned closest = ~0u;
    size_t trials = 0;
    // A tried state is compared whole only where its main counts agree; one the seat may play on
    // from is kept to be tried further, and recognised as seen only then.
    const auto tryNode = [&](std::unique_ptr<Node> node)
    {
        Game& game = *node->game;
        // The offer was drawn as the sender's state shows it, from a pile that did not hold it.
        if (node->script.broken)
        {
            drawnFromElsewhere = true;
            return false;
        }
        if (HaveSameCounts(game, after) && StateKey(game) == wanted)
        {
            after.soldThisTurn = game.soldThisTurn;
            if (chain != nullptr)
            {
                *chain = std::move(node->chain);
            }
            return true;
        }
        const unsigned areas = DiffAreas(game, after);
        if (__builtin_popcount(areas) < __builtin_popcount(closest))
        {
            closest = areas;
        }
        if (node->depth < REFEREE_MAX_CHAIN && SeatActs(game, seat) &&
            CanStillReach(game, *game.currentPlayer, target))
        {
            open.push_back(std::move(node));
        }
        return false;
    };
    // Tries every move of the seat from game, the likeliest first; true once one reaches after.
    const auto tryMovesFrom =
        [&](Game& game, const DrawScript& from, int32_t depth, const RefereeChain& path)
    {
        // The first moves are tried from before itself; a run that comes back to it is not tried
        // on.
        if (depth > 1 && !seen.insert(KeyHash(StateKey(game))).second)
        {
            return false;
        }
        std::vector<Move> moves = ListLegalMoves(game);
        std::stable_partition(moves.begin(), moves.end(),
                              [&](const Move& move)
                              { return LeavesItsMark(move, game, after, seat); });
        for (const Move& move : moves)
        {
            // A guest that the state sought does not show arrived is not tried: a guest sold off
            // its new place on the Black Market leaves the state that its sale from the Guesthouse
            // leaves.
            if (IsColonistMove(move.kind) ||
                (IsGuestMove(move.kind) && !LeavesItsMark(move, game, after, seat)))
            {
                continue;
            }
            // The Hacienda's tile is any crop the pile may give.
            const int32_t draws = move.kind == MoveKind::UseHacienda ? CROP_TYPE_COUNT : 1;
            for (int32_t crop = 0; crop < draws; ++crop)
            {
                if (move.kind == MoveKind::UseHacienda && !CanDrawCrop(game, crop))
                {
                    continue;
                }
                std::unique_ptr<Node> child = CopyNode(game, from, depth, path);
                child->script.extra = crop;
                ++trials;
                if (ApplyAndRecord(*child->game, move, child->chain) && tryNode(std::move(child)))
                {
                    return true;
                }
            }
        }
        if (!MayMoveColonists(game))
        {
            return false;
        }
        std::unique_ptr<Node> child = CopyNode(game, from, depth, path);
        ++trials;
        return ArrangeColonistsAs(*child->game, target, child->chain) && tryNode(std::move(child));
    };
    if (tryMovesFrom(before, script, 1, {}))
    {
        return nullptr;
    }
    if (!open.empty())
    {
        seen.insert(KeyHash(StateKey(before)));
    }
    while (!open.empty() && trials < MAX_TRIALS)
    {
        const std::unique_ptr<Node> node = std::move(open.front());
        open.pop_front();
        if (tryMovesFrom(*node->game, node->script, node->depth + 1, node->chain))
        {
            return nullptr;
        }
    }
    if (drawnFromElsewhere)
    {
        return "a drawn tile that the hidden pile did not hold";
    }
    if (after.gameOver != 0)
    {
        return AREA_FAULTS[AreaEnd];
    }
    for (unsigned area = 0; area < AreaCount; ++area)
    {
        if (closest != ~0u && (closest & (1u << area)) != 0)
        {
            return AREA_FAULTS[area];
        }
    }
    return "a state the seat's moves do not reach";
}

size_t ReplayChain(Game& game, const RefereeChain& chain, int32_t seat)
{
    size_t played = 0;
    // A run of colonist moves is one arrangement, which the seat may begin while it may move its
    // colonists (a guest that has left the Guesthouse still takes its new place).
    bool arranging = false;
    for (const RefereeStep& step : chain)
    {
        // Each move must still be the seat's, allowed by the rules and on the tile it was chosen
        // for; the first that is not ends the run.
        const bool colonist = IsColonistMove(step.move.kind);
        bool allowed = SeatActs(game, seat) && TileOf(game, step.move) == step.tile;
        if (allowed && colonist)
        {
            allowed = arranging || MayMoveColonists(game);
        }
        else if (allowed)
        {
            const std::vector<Move> legal = ListLegalMoves(game);
            allowed = std::any_of(legal.begin(), legal.end(),
                                  [&](const Move& move) {
                                      return move.kind == step.move.kind && move.a == step.move.a &&
                                             move.b == step.move.b;
                                  });
        }
        if (!allowed || !ApplyLegalMove(game, step.move))
        {
            break;
        }
        arranging = colonist;
        ++played;
    }
    return played;
}

bool IsSameState(Game& a, Game& b)
{
    return HaveSameCounts(a, b) && StateKey(a) == StateKey(b);
}
