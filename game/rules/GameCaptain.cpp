/*
 * Runs the captain's phase: opening bonuses, shipping by cargo ship, Wharf or Small Wharf, the
 * clearing of ships, and the discarding of goods that cannot be stored. LoadShip and ShipWithWharf
 * move the barrels and hand over to CompleteShipment, which awards points and sets shippedThisTurn
 * to end the seat's shipping for that turn. The Small Wharf goes its own way, barrel by barrel,
 * and does not set that flag. Shipped barrels stay on the ships and wharves until EndCaptain
 * returns them to the supply.
 */
#include "game/rules/Game.h"

namespace
{
// Loose barrels kept without and with a Storehouse.
constexpr int32_t LOOSE_BARRELS = 1;
constexpr int32_t STOREHOUSE_BARRELS = 4;
// Whole kinds kept by the warehouses.
constexpr int32_t SMALL_WAREHOUSE_KINDS = 1;
constexpr int32_t LARGE_WAREHOUSE_KINDS = 2;
// The Storehouse counts as this many kinds when barrels are kept.
constexpr int32_t STOREHOUSE_KINDS = 3;

// A good may travel on one ship at a time, so a ship already carrying it closes the others to it.
// An empty ship is ignored whatever its good field says.
bool OtherShipCarries(const Ship (&ships)[SHIP_COUNT], int32_t ship, int32_t good)
{
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        if (s != ship && ships[s].load > 0 && ships[s].good == good)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Each seat in turn becomes currentPlayer, starting with the acting one, because ApplyUnionHall
// works on that pointer. It must be put back before the Lighthouse check, which concerns the
// captain alone.
void Game::StartCaptain()
{
    Player* const captain = currentPlayer;
    for (int32_t i = 0, seat = actingPlayer; i < playerCount; ++i, seat = NextSeat(seat))
    {
        currentPlayer = GetPlayer(seat);
        ApplyUnionHall();
    }
    currentPlayer = captain;
    if (CurrentHas(Lighthouse))
    {
        ++currentPlayer->doubloons;
        Log(LogLightHouse, {LogParam::Seat(actingPlayer)});
    }
}

void Game::ApplyUnionHall()
{
    if (phase != RoleCaptain || !CurrentHas(UnionHall))
    {
        return;
    }
    int32_t chips = 0;
    for (const int32_t barrels : currentPlayer->goods)
    {
        // Pairs are counted within each kind: 3 barrels of one good and 5 of another give 1 + 2 =
        // 3 chips, not 4.
        chips += barrels / 2;
    }
    if (chips > 0)
    {
        AwardVPChips(chips);
    }
    // The seat comes from currentPlayer, as actingPlayer still names the captain during the round
    // in StartCaptain. The line is logged even for 0 chips.
    Log(LogUnionHall,
        {LogParam::Seat(ListIndexOf(players, currentPlayer)), LogParam::Number(chips)});
}

void Game::EndCaptain()
{
    for (Ship& ship : ships)
    {
        // A ship that is only partly loaded keeps its cargo and its good for the next captain's
        // phase.
        if (ship.load > 0 && ship.GetFreeSpace() == 0)
        {
            // The supply must be credited before Clear, which empties the ship.
            goodsSupply[ship.good] += ship.load;
            Log(LogShipEmptied, {LogParam::Number(ship.load), LogParam::Good(ship.good)});
            ship.Clear();
        }
    }
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        Player* const player = it.Current();
        // wharfGood is -1 while the Wharf is empty and must not be used as an index then.
        if (player->wharfBarrels > 0)
        {
            goodsSupply[player->wharfGood] += player->wharfBarrels;
        }
        player->wharfBarrels = 0;
        player->wharfGood = -1;
        if (player->smallWharfState == 2)
        {
            for (int32_t good = 0; good < GOOD_COUNT; ++good)
            {
                goodsSupply[good] += player->smallWharfBarrels[good];
                player->smallWharfBarrels[good] = 0;
            }
            player->smallWharfState = 0;
        }
        player->passedShipping = 0;
    }
    storageStep = 0;
}

// State 1 of the Small Wharf means that loading there has begun, which shuts the cargo ships for
// this player. The test does not ask whether the player is the acting one; LoadShip passes
// currentPlayer.
int Game::CanLoadShip(const Player* player, int32_t good, int32_t ship) const
{
    if (phase != RoleCaptain || player == nullptr || shippedThisTurn != 0 ||
        player->smallWharfState == 1 || !IsGood(good) || ship < 0 || ship >= SHIP_COUNT ||
        player->goods[good] <= 0)
    {
        return 0;
    }
    return ships[ship].CanLoad(good) && !OtherShipCarries(ships, ship, good) ? 1 : 0;
}

int Game::CanLoadAnyShip(const Player* player) const
{
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        for (int32_t ship = 0; ship < SHIP_COUNT; ++ship)
        {
            if (CanLoadShip(player, good, ship))
            {
                return 1;
            }
        }
    }
    return 0;
}

int Game::LoadShip(int32_t good, int32_t ship)
{
    if (!CanLoadShip(currentPlayer, good, ship))
    {
        return 0;
    }
    // Load returns how many barrels the ship took; those that did not fit stay with the player.
    const int32_t n = ships[ship].Load(good, currentPlayer->goods[good]);
    currentPlayer->goods[good] -= n;
    CompleteShipment(LogCaptain, good, n);
    return 1;
}

// Expects the barrels to have left the player already. The bonuses logged here repeat the
// conditions of GetShippingVP, so a change to one needs the same change in the other, or the log
// will not match the points.
void Game::CompleteShipment(int32_t command, int32_t good, int32_t n)
{
    AwardShippingVP(n);
    if (CurrentHas(Lighthouse))
    {
        ++currentPlayer->doubloons;
        Log(LogLightHouse, {LogParam::Seat(actingPlayer)});
    }
    Log(command, {LogParam::Seat(actingPlayer), LogParam::Number(n), LogParam::Good(good),
                  LogParam::Number(n)});
    if (IsRoleChooserActing() && chooserLaps == 0)
    {
        Log(LogCaptainPrivilege, {LogParam::Seat(actingPlayer)});
        if (CurrentHas(Library))
        {
            Log(LogLibraryCaptain, {LogParam::Seat(actingPlayer)});
        }
    }
    if (CurrentHas(Harbour))
    {
        Log(LogCaptainHarbor, {LogParam::Seat(actingPlayer)});
    }
    // Closes the ships, the Wharf and further Small Wharf barrels until the flag is cleared.
    shippedThisTurn = 1;
}

// wharfBarrels stays above 0 until EndCaptain, which limits the Wharf to one use in a phase.
int Game::CanUseWharf(const Player* player) const
{
    return phase == RoleCaptain && player != nullptr && shippedThisTurn == 0 &&
                   player->smallWharfState != 1 && player->HasOccupied(Wharf) &&
                   player->wharfBarrels == 0
               ? 1
               : 0;
}

int Game::ShipWithWharf(int32_t good)
{
    if (!CanUseWharf(currentPlayer) || !IsGood(good) || currentPlayer->goods[good] <= 0)
    {
        return 0;
    }
    const int32_t n = currentPlayer->goods[good];
    // The Wharf has no size limit, so the whole stock of the good goes at once.
    currentPlayer->goods[good] = 0;
    currentPlayer->wharfBarrels = n;
    currentPlayer->wharfGood = good;
    CompleteShipment(LogCaptainWharf, good, n);
    return 1;
}

// True both before loading starts (state 0) and during it (state 1); state 2 ends the use until
// EndCaptain sets it back to 0.
int Game::CanUseSmallWharf(const Player* player) const
{
    return phase == RoleCaptain && player != nullptr && player->HasOccupied(SmallWharf) &&
                   player->smallWharfState != 2
               ? 1
               : 0;
}

int Game::CanAddToSmallWharf(const Player* player, int32_t good) const
{
    return CanUseSmallWharf(player) && shippedThisTurn == 0 && IsGood(good) &&
                   player->goods[good] > 0
               ? 1
               : 0;
}

// Loads a single barrel and may be called again, with any good. A chip is awarded at every second
// barrel, counted over all kinds: five barrels bring chips at the second and fourth, two in all.
// The chooser's privilege is not applied here.
int Game::AddToSmallWharf(Player* player, int32_t good)
{
    if (!CanAddToSmallWharf(player, good))
    {
        return 0;
    }
    --player->goods[good];
    ++player->smallWharfBarrels[good];
    int32_t total = 0;
    for (const int32_t barrels : player->smallWharfBarrels)
    {
        total += barrels;
    }
    const int32_t seat = ListIndexOf(players, player);
    // Harbour and Lighthouse pay once for the whole shipment, so only the first barrel triggers
    // them.
    if (total == 1)
    {
        if (player->HasOccupied(Harbour))
        {
            AwardVPChips(1);
            Log(LogCaptainHarbor, {LogParam::Seat(seat)});
        }
        if (player->HasOccupied(Lighthouse))
        {
            ++player->doubloons;
            Log(LogLightHouse, {LogParam::Seat(seat)});
        }
    }
    if (total % 2 == 0)
    {
        AwardVPChips(1);
    }
    player->smallWharfState = 1;
    // Most barrels add no log line, so the change counter has to be raised directly.
    MarkChanged();
    return 1;
}

int Game::CanShipAny(const Player* player) const
{
    if (player == nullptr || !player->HasGoods())
    {
        return 0;
    }
    return CanUseWharf(player) || CanUseSmallWharf(player) || CanLoadAnyShip(player) ? 1 : 0;
}

int Game::CanShipGood(const Player* player, int32_t good) const
{
    if (player == nullptr || !IsGood(good) || player->goods[good] <= 0)
    {
        return 0;
    }
    if (CanUseWharf(player) || CanAddToSmallWharf(player, good))
    {
        return 1;
    }
    for (int32_t ship = 0; ship < SHIP_COUNT; ++ship)
    {
        if (CanLoadShip(player, good, ship))
        {
            return 1;
        }
    }
    return 0;
}

// Returns 1 only when exactly one ship can take the good and neither wharf is open to the current
// player, so that there is no choice to make. On 0 the caller's ship variable is left untouched; a
// null pointer is allowed.
int Game::GetOnlyShipFor(int32_t good, int32_t* ship) const
{
    if (CanUseWharf(currentPlayer) || CanUseSmallWharf(currentPlayer))
    {
        return 0;
    }
    int32_t found = -1;
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        if (CanLoadShip(currentPlayer, good, s))
        {
            if (found >= 0)
            {
                return 0;
            }
            found = s;
        }
    }
    if (found < 0)
    {
        return 0;
    }
    if (ship != nullptr)
    {
        *ship = found;
    }
    return 1;
}

// One point a barrel, one for a worked Harbour, and for the chooser's first lap 1 more, or 2 with
// a worked Library. Five barrels with Harbour and Library on that lap give 5 + 1 + 2 = 8.
int32_t Game::GetShippingVP(int32_t barrels) const
{
    int32_t vp = barrels + (CurrentHas(Harbour) ? 1 : 0);
    if (IsRoleChooserActing() && chooserLaps == 0)
    {
        vp += CurrentHas(Library) ? 2 : 1;
    }
    return vp;
}

void Game::AwardShippingVP(int32_t barrels)
{
    AwardVPChips(GetShippingVP(barrels));
}

// Goes through the goods in index order. A kind that fits into the remaining loose places uses
// them up, a larger one takes a warehouse place, and the first that finds neither means a discard.
// With only a Small Warehouse and stocks of 1, 5 and 2, the 1 lies loose, the 5 takes the
// warehouse and the 2 forces a discard.
int Game::MustDiscard(const Player* player) const
{
    if (player == nullptr)
    {
        return 0;
    }
    int32_t kinds = (player->HasOccupied(SmallWarehouse) ? SMALL_WAREHOUSE_KINDS : 0) +
                    (player->HasOccupied(LargeWarehouse) ? LARGE_WAREHOUSE_KINDS : 0);
    int32_t loose = player->HasOccupied(Storehouse) ? STOREHOUSE_BARRELS : LOOSE_BARRELS;
    for (const int32_t barrels : player->goods)
    {
        if (barrels <= 0)
        {
            continue;
        }
        if (barrels <= loose)
        {
            loose -= barrels;
        }
        else if (kinds == 0)
        {
            return 1;
        }
        else
        {
            --kinds;
        }
    }
    return 0;
}

// Returns barrels of the named good to the supply, the number depending on how many kinds are
// held. Without any storage building, stocks of 3 and 2 first lose the whole named kind; naming
// the remaining one then leaves a single barrel.
int Game::KeepGoods(int32_t good)
{
    if (currentPlayer == nullptr || !IsGood(good) || currentPlayer->goods[good] <= 0)
    {
        return 0;
    }
    const int32_t barrels = currentPlayer->goods[good];
    int32_t held = 0;
    for (const int32_t b : currentPlayer->goods)
    {
        held += b > 0 ? 1 : 0;
    }
    // The 1 stands for the kind of which a loose barrel may stay.
    int32_t kinds = 1 + (CurrentHas(SmallWarehouse) ? SMALL_WAREHOUSE_KINDS : 0) +
                    (CurrentHas(LargeWarehouse) ? LARGE_WAREHOUSE_KINDS : 0);
    int32_t discard = 0;
    if (!CurrentHas(Storehouse))
    {
        if (held == kinds)
        {
            discard = barrels - 1;
        }
        else if (held > kinds)
        {
            discard = barrels;
        }
    }
    else
    {
        kinds += STOREHOUSE_KINDS;
        if (held > kinds)
        {
            discard = barrels;
        }
        else
        {
            // With a Storehouse a large stock is cut to four at once, so 6 loses 2; a stock of
            // four or fewer loses one barrel a call.
            discard = barrels > STOREHOUSE_BARRELS ? barrels - STOREHOUSE_BARRELS : 1;
        }
    }
    currentPlayer->goods[good] -= discard;
    goodsSupply[good] += discard;
    Log(LogCaptainDiscard,
        {LogParam::Seat(actingPlayer), LogParam::Number(discard), LogParam::Good(good)});
    return 1;
}
