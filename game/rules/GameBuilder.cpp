/*
 * Prices buildings, carries out a purchase and lets a seat that bought on credit pay through the
 * Black Market. Build may push the current player's doubloons below zero, by at most the credit
 * counted beforehand. The sale methods then open, each raising the balance by one, and close again
 * when it reaches zero. Flags limit a turn to one good, one chip and one colonist. The methods
 * work on currentPlayer and use actingPlayer for the log, so both must name the same seat.
 */
#include "game/rules/Game.h"

#include <algorithm>

namespace
{
// Church chips for a new building: none for VP 1, one for VP 2 or 3, two for a large one.
int32_t ChurchBonus(int32_t vp)
{
    if (vp >= LARGE_BUILDING_VP)
    {
        return 2;
    }
    return vp >= 2 ? 1 : 0;
}
} // namespace

// The role chooser pays 1 less, or 2 less with a worked Library. Occupied quarries count only up
// to the building's VP, while forests count without a colonist, one doubloon for two tiles. For a
// cost of 8 and VP 3, a chooser without Library who has four occupied quarries and three forests
// pays 8 - 1 - 3 - 1 = 3. The result never drops below 0; -1 means an invalid id or no current
// player.
int32_t Game::GetBuildCost(int32_t id) const
{
    if (!IsBuildingId(id) || currentPlayer == nullptr)
    {
        return -1;
    }
    const Building& definition = BuildingDefinitionTable[id];
    int32_t cost = definition.cost;
    if (IsRoleChooserActing())
    {
        cost -= CurrentHas(Library) ? 2 : 1;
    }
    const int32_t quarries =
        std::min(currentPlayer->CountOccupiedPlantations(PlantationQuarry), definition.vp);
    const int32_t forests = currentPlayer->CountPlantations(PlantationForest);
    cost -= quarries + forests / 2;
    return std::max(cost, 0);
}

// The credit is one doubloon for each kind of thing that could be sold, so it lies between 0 and 3
// however many goods or chips there are. The colonist working the Black Market itself does not
// count, as selling it is refused later.
int32_t Game::GetBlackMarketCredit() const
{
    if (!CurrentHas(BlackMarket))
    {
        return 0;
    }
    const Player* const player = currentPlayer;
    bool colonist = false;
    for (ListIterator<Plantation> it(player->plantations); it.HasCurrent() && !colonist; it.Next())
    {
        colonist = it.Current()->occupied != 0;
    }
    for (ListIterator<Building> it(player->buildings); it.HasCurrent() && !colonist; it.Next())
    {
        colonist = it.Current()->id != BlackMarket && it.Current()->colonists > 0;
    }
    return (colonist ? 1 : 0) + (player->HasGoods() ? 1 : 0) + (player->vpChips > 0 ? 1 : 0);
}

// Looks at supply, layout, money and city space but not at phase or turn, which CanBuild adds. The
// first test also keeps out the cases where GetBuildCost returns -1, which would otherwise pass as
// affordable. A player can own each building type once.
int Game::CanBuildType(int32_t id) const
{
    if (!IsBuildingId(id) || buildingSupply[id] <= 0 || currentPlayer == nullptr ||
        !IsBuildingInLayout(id) || currentPlayer->FindBuilding(id) != nullptr)
    {
        return 0;
    }
    return GetBuildCost(id) <= currentPlayer->doubloons + GetBlackMarketCredit() &&
                   currentPlayer->GetUsedCitySpaces() + BuildingDefinitionTable[id].citySpaces <=
                       CITY_SPACES
               ? 1
               : 0;
}

int Game::CanBuild(int32_t id) const
{
    return phase == RoleBuilder && builtThisTurn == 0 && CanBuildType(id) ? 1 : 0;
}

int Game::CanBuildAny() const
{
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        if (CanBuild(id))
        {
            return 1;
        }
    }
    return 0;
}

int Game::Build(int32_t id)
{
    if (!CanBuild(id))
    {
        return 0;
    }
    Player* const player = currentPlayer;
    const int32_t seat = actingPlayer;
    Building* const building = Building::Create(id);
    // The balance may go negative here: with 3 doubloons and a credit of 2, a cost of 5 leaves -2,
    // which two Black Market sales bring back to 0.
    player->doubloons -= GetBuildCost(id);
    player->InsertBuilding(building);
    --buildingSupply[id];
    builtThisTurn = 1;
    // Checked before the University step below, so a colonist gained there cannot work a Church
    // for the bonus on its own construction.
    if (player->HasOccupied(Church))
    {
        const int32_t bonus = ChurchBonus(building->vp);
        if (bonus > 0)
        {
            AwardVPChips(bonus);
            Log(LogChurchBonus, {LogParam::Seat(seat), LogParam::Number(bonus)});
        }
    }
    Log(LogBuilder, {LogParam::Seat(seat), LogParam::BuildingParam(id)});
    // TakeColonist is reached only with a worked University, so nobody else draws from the supply.
    // A building without slots sends the colonist to the town.
    if (player->HasOccupied(University) && TakeColonist())
    {
        if (building->slots > 0)
        {
            ++building->colonists;
        }
        else
        {
            ++player->townColonists;
        }
        Log(LogBuilderUniversity, {LogParam::Seat(seat)});
    }
    if (player->GetUsedCitySpaces() >= CITY_SPACES)
    {
        // The announcement is logged once, even if several players fill their cities or the last
        // round was already due.
        if (lastRound == 0)
        {
            Log(LogLastRoundBuildings);
        }
        lastRound = 1;
    }
    // The index is looked up after the insertion, so it is right wherever InsertBuilding put the
    // building.
    AddPlantationEvent(seat, ListIndexOf(player->buildings, building), -1);
    return 1;
}

// Tells before the purchase how much would have to come from the Black Market: cost 5 with 3
// doubloons gives 2. A 0 means either that the money suffices or that the building cannot be built
// now.
int32_t Game::GetMissingMoney(int32_t id) const
{
    if (!CanBuild(id))
    {
        return 0;
    }
    const int32_t cost = GetBuildCost(id);
    return cost <= currentPlayer->doubloons ? 0 : cost - currentPlayer->doubloons;
}

namespace
{
// Opens all Black Market sales. A purchase leaves a debt only when the Black Market's credit
// covered it, so the sale tests need not ask for the building again.
bool InDebt(const Game& game)
{
    return game.phase == RoleBuilder && game.currentPlayer != nullptr &&
           game.currentPlayer->doubloons < 0;
}
} // namespace

int Game::CanSellGoodBlackMarket(int32_t good) const
{
    return InDebt(*this) && blackMarketGoodUsed == 0 && IsGood(good) &&
                   currentPlayer->goods[good] > 0
               ? 1
               : 0;
}

int Game::SellGoodBlackMarket(int32_t good)
{
    if (!CanSellGoodBlackMarket(good))
    {
        return 0;
    }
    --currentPlayer->goods[good];
    ++currentPlayer->doubloons;
    blackMarketGoodUsed = 1;
    Log(LogBlackMarketGood, {LogParam::Seat(actingPlayer), LogParam::Good(good)});
    return 1;
}

int Game::CanSellVPBlackMarket() const
{
    return InDebt(*this) && blackMarketChipUsed == 0 && currentPlayer->vpChips > 0 ? 1 : 0;
}

int Game::SellVPBlackMarket()
{
    if (!CanSellVPBlackMarket())
    {
        return 0;
    }
    --currentPlayer->vpChips;
    // The chip goes back to the supply, which keeps the number of chips in the game constant.
    ++vpChipSupply;
    ++currentPlayer->doubloons;
    blackMarketChipUsed = 1;
    Log(LogBlackMarketVPChip, {LogParam::Seat(actingPlayer)});
    return 1;
}

int Game::CanSellPlantationColonist(int32_t i) const
{
    if (!InDebt(*this) || blackMarketColonistUsed != 0)
    {
        return 0;
    }
    const Plantation* const plantation = ListElementAt(currentPlayer->plantations, i);
    return plantation != nullptr && plantation->occupied != 0 ? 1 : 0;
}

int Game::CanSellBuildingColonist(int32_t i) const
{
    if (!InDebt(*this) || blackMarketColonistUsed != 0)
    {
        return 0;
    }
    const Building* const building = ListElementAt(currentPlayer->buildings, i);
    return building != nullptr && building->id != BlackMarket && building->colonists > 0 ? 1 : 0;
}

int Game::CanSellFreeColonist() const
{
    return InDebt(*this) && blackMarketColonistUsed == 0 && currentPlayer->townColonists > 0 ? 1
                                                                                             : 0;
}

int Game::SellPlantationColonist(int32_t i)
{
    if (!CanSellPlantationColonist(i))
    {
        return 0;
    }
    ListElementAt(currentPlayer->plantations, i)->occupied = 0;
    return SellColonist();
}

int Game::SellBuildingColonist(int32_t i)
{
    if (!CanSellBuildingColonist(i))
    {
        return 0;
    }
    --ListElementAt(currentPlayer->buildings, i)->colonists;
    return SellColonist();
}

int Game::SellFreeColonist()
{
    if (!CanSellFreeColonist())
    {
        return 0;
    }
    --currentPlayer->townColonists;
    return SellColonist();
}

// Shared end of the three colonist sales. The caller must already have removed the colonist from
// its place, since this adds it to the supply; the one flag set here closes all three sales for
// the turn.
int Game::SellColonist()
{
    ++colonistSupply;
    ++currentPlayer->doubloons;
    blackMarketColonistUsed = 1;
    Log(LogBlackMarketColonist, {LogParam::Seat(actingPlayer)});
    return 1;
}
