// The invariants of a whole game state. Every rule keeps them; a state read from a saved game or
// received from a peer must keep them too, or the rules and the computer players meet a state
// their loops were never meant to see (an empty ship that takes nothing for ever, barrels that
// overflow the supply, a role choice without a card).
#include "game/rules/Game.h"

namespace
{
// Counters that only grow are bounded by what play can bring them to. A state read from a save or
// a peer must lie a stretch of play below each bound, so that playing on from it keeps within
// the bounds the rules keep.
//
// A state read lies within MAX_ROUND (GameTables.h); play on from it keeps within ROUND_ROOM
// rounds more, more than any sitting plays. The room lies above the rounds a save may hold, not
// below: a game saved at the last round a reader takes is still read, and only the save of a
// game played past it is refused (WriteSavedGame), with the player told.
constexpr int32_t ROUND_ROOM = 1000;
// New doubloons one round brings into the game, to all seats and role cards together, more than
// any round brings: a card gathers one a round, and a seat's sales, Factory, Lighthouse,
// prospector and Black Market pay a few dozen at most. Play keeps the doubloons below twice this
// for every round begun; a state read keeps one round's worth below that.
constexpr int64_t DOUBLOONS_PER_ROUND = 250;
// Chips one last round pays past the supply, per barrel of the game, more than any pays: a
// barrel pays at most its chip, the Harbour's and the Small Wharf's or the Union Hall's, and the
// privileges and the Church's bonuses are fewer than the barrels. Play keeps the chips below
// twice this past the supply; a state read keeps below once.
constexpr int32_t CHIPS_PAST_SUPPLY_PER_BARREL = 4;

// Everything of one kind the game holds, wherever it lies.
struct Totals
{
    int32_t goods[GOOD_COUNT] = {};
    int32_t tiles[PLANTATION_TYPE_COUNT] = {};
    int32_t copies[BUILDING_COUNT] = {};
    int32_t colonists = 0;
    int32_t chips = 0;
};

Totals CountTotals(const Game& game)
{
    Totals t;
    t.colonists = game.colonistSupply + game.colonistShip;
    t.chips = game.vpChipSupply;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        t.goods[good] = game.goodsSupply[good];
    }
    for (const Ship& ship : game.ships)
    {
        if (ship.good >= 0)
        {
            t.goods[ship.good] += ship.load;
        }
    }
    for (const int32_t good : game.tradingHouse)
    {
        if (good >= 0)
        {
            ++t.goods[good];
        }
    }
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        t.tiles[type] = game.plantationPile[type] + game.plantationDiscard[type];
    }
    for (const int32_t type : game.plantationOffer)
    {
        if (type >= 0)
        {
            ++t.tiles[type];
        }
    }
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        t.copies[id] = game.buildingSupply[id];
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        const Player* const player = it.Current();
        t.colonists += player->CountColonists();
        t.chips += player->vpChips;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            t.goods[good] += player->goods[good] + player->smallWharfBarrels[good];
        }
        if (player->wharfGood >= 0)
        {
            t.goods[player->wharfGood] += player->wharfBarrels;
        }
        for (ListIterator<Plantation> p(player->plantations); p.HasCurrent(); p.Next())
        {
            ++t.tiles[p.Current()->type];
        }
        for (ListIterator<Building> b(player->buildings); b.HasCurrent(); b.Next())
        {
            ++t.copies[b.Current()->id];
        }
    }
    return t;
}

// Totals against what set-up puts into a game of that many seats (nothing before the start).
// Barrels sold on the Black Market leave the game and tiles swapped for forests go back to no
// pile, so those are bounds; colonists and buildings are conserved exactly, and so are the chips
// until the supply runs out, when the shipments go on paying and the last round begins.
const char* CheckTotals(const Game& game)
{
    const Totals t = CountTotals(game);
    const int32_t n = game.playerCount;
    const int32_t set = game.started != 0 ? 1 : 0;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (t.goods[good] > set * GoodsStartSupply[good])
        {
            return "more barrels than the game has";
        }
    }
    // A forest comes only from its pile, and each one on an island took a tile's place there.
    const int32_t forests = t.tiles[PlantationForest] - game.plantationPile[PlantationForest];
    int32_t tiles = forests;
    int32_t startTiles = 0;
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        if (t.tiles[type] > set * PlantationStartPile[type])
        {
            return "more plantation tiles than the game has";
        }
        if (type != PlantationForest)
        {
            tiles += t.tiles[type];
            startTiles += set * PlantationStartPile[type];
        }
    }
    if (tiles != startTiles)
    {
        return "plantation tiles do not add up";
    }
    if (t.tiles[PlantationForest] != set * PlantationStartPile[PlantationForest])
    {
        return "forest tiles do not add up";
    }
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        if (t.copies[id] != set * BuildingStartCopies[id])
        {
            return "building copies do not add up";
        }
    }
    if (t.colonists != set * (ColonistsBySeats[n] + ShipColonistsBySeats[n]))
    {
        return "colonists do not add up";
    }
    const int32_t chips = set * VPChipsBySeats[n];
    if (game.lastRound == 0 ? t.chips != chips : t.chips < chips)
    {
        return "victory-point chips do not add up";
    }
    if (set != 0 && game.vpChipSupply == 0 && game.lastRound == 0)
    {
        return "the chips ran out before the last round";
    }
    return nullptr;
}

// Plantation offer: crops in the first seats + 1 slots, the quarry in the slot after them.
// Building board: each type once, at a position of its cost.
const char* CheckBoard(const Game& game)
{
    const int32_t quarrySlot = game.playerCount + 1;
    for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
    {
        const int32_t type = game.plantationOffer[slot];
        if (type == -1)
        {
            continue;
        }
        if (slot < quarrySlot && type >= CROP_TYPE_COUNT)
        {
            return "a quarry or forest in a crop's slot";
        }
        if (slot == quarrySlot && type != PlantationQuarry)
        {
            return "a crop in the quarry's slot";
        }
        if (slot > quarrySlot)
        {
            return "a plantation past the offer's slots";
        }
    }
    for (int32_t type = CROP_TYPE_COUNT; type < PLANTATION_TYPE_COUNT; ++type)
    {
        if (game.plantationDiscard[type] != 0)
        {
            return "a quarry or forest discarded";
        }
    }
    bool placed[BUILDING_COUNT] = {};
    for (int32_t p = 0; p < BOARD_SIZE; ++p)
    {
        const int32_t id = game.boardLayout[p];
        if (id < 0)
        {
            continue;
        }
        if (placed[id])
        {
            return "a building twice on the board";
        }
        if (BuildingDefinitionTable[id].cost != BoardCostClass[p])
        {
            return "a building at a place of another cost";
        }
        placed[id] = true;
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        for (ListIterator<Building> b(it.Current()->buildings); b.HasCurrent(); b.Next())
        {
            if (!placed[b.Current()->id])
            {
                return "a building that is not on the board";
            }
        }
    }
    return nullptr;
}

// Ships of the seat count's capacities, each with one good, no good on two of them; full ships
// are emptied when the captain phase ends. The trading house fills from its first place and is
// emptied when the trader phase ends full.
const char* CheckShipsAndHouse(const Game& game)
{
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        const Ship& ship = game.ships[s];
        const int32_t capacity = game.started != 0 ? game.playerCount + 1 + s : 0;
        if (ship.capacity != capacity)
        {
            return "a ship of another capacity";
        }
        if (ship.load < 0 || ship.load > ship.capacity)
        {
            return "an overloaded ship";
        }
        if ((ship.good >= 0) != (ship.load > 0))
        {
            return "a ship's good and load disagree";
        }
        if (ship.load > 0 && ship.load == ship.capacity && game.phase != RoleCaptain)
        {
            return "a full ship outside the captain phase";
        }
        for (int32_t other = s + 1; other < SHIP_COUNT; ++other)
        {
            if (ship.good >= 0 && game.ships[other].good == ship.good)
            {
                return "one good on two ships";
            }
        }
    }
    int32_t filled = 0;
    for (int32_t place = 0; place < TRADING_HOUSE_PLACES; ++place)
    {
        if (game.tradingHouse[place] >= 0)
        {
            if (filled != place)
            {
                return "a gap in the trading house";
            }
            ++filled;
        }
    }
    if (filled == TRADING_HOUSE_PLACES && game.phase != RoleTrader)
    {
        return "a full trading house outside the trader phase";
    }
    return nullptr;
}

// Black Market sales still open to the seat, one of each kind per turn.
int32_t OpenBlackMarketSales(const Game& game, const Player& player)
{
    bool colonist = player.townColonists > 0;
    for (ListIterator<Plantation> it(player.plantations); it.HasCurrent(); it.Next())
    {
        colonist = colonist || it.Current()->occupied != 0;
    }
    for (ListIterator<Building> it(player.buildings); it.HasCurrent(); it.Next())
    {
        colonist = colonist || (it.Current()->id != BlackMarket && it.Current()->colonists > 0);
    }
    return (game.blackMarketGoodUsed == 0 && player.HasGoods() ? 1 : 0) +
           (game.blackMarketChipUsed == 0 && player.vpChips > 0 ? 1 : 0) +
           (game.blackMarketColonistUsed == 0 && colonist ? 1 : 0);
}

// Debt only for the builder whose Black Market sales can still pay it; wharves only in the
// captain phase, and only a seat whose building it is.
const char* CheckSeats(const Game& game)
{
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        const Player* const player = it.Current();
        if (player->doubloons < 0 &&
            (game.gameOver != 0 || game.phase != RoleBuilder || player != game.currentPlayer ||
             player->doubloons < -OpenBlackMarketSales(game, *player)))
        {
            return "debt the Black Market cannot pay";
        }
        if ((player->wharfGood >= 0) != (player->wharfBarrels > 0))
        {
            return "a wharf's good and barrels disagree";
        }
        if (player->wharfBarrels > 0 &&
            (game.phase != RoleCaptain || player->FindBuilding(Wharf) == nullptr))
        {
            return "a wharf shipment outside the captain phase or without a wharf";
        }
        int32_t onSmallWharf = 0;
        for (const int32_t barrels : player->smallWharfBarrels)
        {
            onSmallWharf += barrels;
        }
        const int32_t state = player->smallWharfState;
        if ((state != 0) != (onSmallWharf > 0))
        {
            return "a small wharf's state and barrels disagree";
        }
        if (state != 0 &&
            (game.phase != RoleCaptain || player->FindBuilding(SmallWharf) == nullptr))
        {
            return "a small wharf used outside the captain phase or without one";
        }
        if (state == 1 && (player != game.currentPlayer || game.storageStep != 0))
        {
            return "a small wharf loading outside its seat's shipping";
        }
    }
    return nullptr;
}

// The role cards of this round: the seats from the governor up to the role chooser took one
// each, the chooser the card of the phase being played; a card on the table keeps the doubloons
// of the rounds nobody took it, a taken one has none.
const char* CheckRoles(const Game& game)
{
    const int32_t n = game.playerCount;
    bool tookOne[MAX_PLAYERS] = {};
    int32_t taken = 0;
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        const int32_t taker = game.roleTaker[r];
        if (!IsRoleInPlay(r, n))
        {
            if (game.roleCards[r] != -1 || game.roleDoubloons[r] != 0 || taker != -1)
            {
                return "a role card that is not in play";
            }
            continue;
        }
        if ((game.roleCards[r] < 0) != (taker >= 0))
        {
            return "a role card both on the table and taken, or neither";
        }
        if (taker >= 0 && game.roleDoubloons[r] != 0)
        {
            return "doubloons on a taken role card";
        }
        if (taker >= 0 && tookOne[taker])
        {
            return "a seat that took two role cards";
        }
        if (taker >= 0)
        {
            tookOne[taker] = true;
            ++taken;
        }
    }
    const int32_t chosen = (game.roleChooser - game.governor + n) % n;
    if (taken != chosen + (game.phase >= 0 ? 1 : 0))
    {
        return "role cards taken and the role chooser disagree";
    }
    if (game.phase >= 0 && game.roleTaker[game.phase] != game.roleChooser)
    {
        return "a phase whose card the role chooser did not take";
    }
    for (int32_t i = 0; i < taken; ++i)
    {
        if (!tookOne[(game.governor + i) % n])
        {
            return "a role card taken out of turn";
        }
    }
    return nullptr;
}

// The turn of a running game: seats, phase and the flags of one phase agree, and the acting seat
// has a move.
const char* CheckTurn(const Game& game)
{
    const int32_t phase = game.phase;
    if (game.currentPlayer != game.GetPlayer(game.actingPlayer))
    {
        return "the current player is not the acting seat";
    }
    if (phase == -1 && game.actingPlayer != game.roleChooser)
    {
        return "a role choice by a seat other than the role chooser";
    }
    const bool settler =
        game.haciendaUsed != 0 || game.plantationTaken != 0 || game.forestChoicePending != 0;
    const bool builder = game.builtThisTurn != 0 || game.blackMarketGoodUsed != 0 ||
                         game.blackMarketChipUsed != 0 || game.blackMarketColonistUsed != 0;
    bool craftsman = game.extraGoodsTaken != 0 || game.guesthouseRound != 0;
    for (const int32_t barrels : game.chooserProduction)
    {
        craftsman = craftsman || barrels != 0;
    }
    if ((settler && phase != RoleSettler) || (builder && phase != RoleBuilder) ||
        (craftsman && phase != RoleCraftsman) || (game.storageStep != 0 && phase != RoleCaptain))
    {
        return "flags of another phase";
    }
    if (const char* fault = CheckRoles(game))
    {
        return fault;
    }
    if (game.FindSimplestMove().kind == MoveNone)
    {
        return "the acting seat has no move";
    }
    return nullptr;
}
// Counters that only grow, bounded by what the rounds played can bring; a state read also keeps
// the room below the bounds that playing on from it takes.
const char* CheckCounters(const Game& game, bool read)
{
    if (game.round < 0 || game.round > MAX_ROUND + ROUND_ROOM)
    {
        return "more rounds than a game can last";
    }
    if (read && game.round > MAX_ROUND)
    {
        return "a round past the last a read state may hold";
    }
    int64_t doubloons = 0;
    for (const int32_t onCard : game.roleDoubloons)
    {
        if (onCard > game.round)
        {
            return "more doubloons on a role card than rounds played";
        }
        doubloons += onCard;
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        doubloons += it.Current()->doubloons;
        if (it.Current()->vpChips < 0)
        {
            return "negative victory-point chips";
        }
    }
    const int64_t mostDoubloons = int64_t{game.playerCount} * (MAX_PLAYERS - 1) +
                                  2 * DOUBLOONS_PER_ROUND * (int64_t{game.round} + 1);
    if (doubloons > mostDoubloons)
    {
        return "more doubloons than the rounds played can bring";
    }
    if (read && doubloons > mostDoubloons - DOUBLOONS_PER_ROUND)
    {
        return "doubloons too close to what the rounds played can bring";
    }
    int32_t barrels = 0;
    for (const int32_t start : GoodsStartSupply)
    {
        barrels += start;
    }
    const int32_t pastSupply = CountTotals(game).chips - VPChipsBySeats[game.playerCount];
    const int32_t mostPastSupply = CHIPS_PAST_SUPPLY_PER_BARREL * barrels;
    if (pastSupply > 2 * mostPastSupply)
    {
        return "more victory-point chips than the last round can pay";
    }
    if (read && pastSupply > mostPastSupply)
    {
        return "victory-point chips too close to what the last round can pay";
    }
    return nullptr;
}

const char* FindFault(const Game& game, bool read)
{
    const int32_t n = game.playerCount;
    if (game.players.GetCount() != n || (game.started != 0 && (n < MIN_PLAYERS || n > MAX_PLAYERS)))
    {
        return "seat count";
    }
    if (const char* fault = CheckCounters(game, read))
    {
        return fault;
    }
    for (const auto check : {CheckTotals, CheckBoard, CheckShipsAndHouse, CheckSeats})
    {
        if (const char* fault = check(game))
        {
            return fault;
        }
    }
    // A game being set up has no turn yet, and a finished one has none any more.
    return game.started != 0 && game.gameOver == 0 ? CheckTurn(game) : nullptr;
}
} // namespace

const char* Game::FindStateFault() const
{
    return FindFault(*this, false);
}

const char* Game::FindReadStateFault() const
{
    return FindFault(*this, true);
}
