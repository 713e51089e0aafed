// A finished game's totals and places counted afresh from the rules of the game, apart from the
// rules' own scoring, so that a test judges what a seat is finally given as a whole: every kind
// of points, and the place its total, barrels and doubloons earn among the seats.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/rules/Game.h"

namespace scorecount
{
// The victory points printed on each building, by id.
inline constexpr int32_t PrintedVP[BUILDING_COUNT] = {
    1, 1, 2, 2, 3, 3,                   // the production buildings
    1, 2, 2, 1, 1, 2, 3, 3, 1, 2, 3, 3, // Small Market to Wharf
    4, 4, 4, 4, 4,                      // Guild Hall to City Hall
    1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, // Aqueduct to Union Hall
    4, 8};                              // Cloister, Statue

// The Residence's bonus by the number of plantations, 0 to 12.
inline constexpr int32_t ResidenceBonus[MAX_PLANTATIONS + 1] = {4, 4, 4, 4, 4, 4, 4,
                                                                4, 4, 4, 5, 6, 7};
// The Cloister's bonus by the number of complete sets of three plantations of one type; more
// sets than the last entry score as many as it.
inline constexpr int32_t CloisterBonus[] = {0, 1, 3, 6, 10};

// The seat's final victory points: its chips, the points printed on every building it owns,
// occupied or not, and the bonus of each large building it has a colonist on.
inline int32_t CountTotal(const Player& seat)
{
    int32_t total = seat.vpChips;
    int32_t colonists = seat.townColonists;
    int32_t byType[PLANTATION_TYPE_COUNT] = {};
    int32_t plantations = 0;
    for (ListIterator<Plantation> it(seat.plantations); it.HasCurrent(); it.Next())
    {
        ++byType[it.Current()->type];
        ++plantations;
        colonists += it.Current()->occupied;
    }
    bool manned[BUILDING_COUNT] = {};
    int32_t smallProduction = 0;
    int32_t largeProduction = 0;
    int32_t others = 0;
    for (ListIterator<Building> it(seat.buildings); it.HasCurrent(); it.Next())
    {
        const Building& building = *it.Current();
        total += PrintedVP[building.id];
        colonists += building.colonists;
        manned[building.id] = building.colonists > 0;
        if (building.id == SmallIndigoPlant || building.id == SmallSugarMill)
        {
            ++smallProduction;
        }
        else if (building.id <= CoffeeRoaster)
        {
            ++largeProduction;
        }
        else
        {
            ++others;
        }
    }
    int32_t sets = 0;
    for (const int32_t count : byType)
    {
        sets += count / 3;
    }
    const int32_t mostSets = static_cast<int32_t>(std::size(CloisterBonus)) - 1;
    const struct
    {
        int32_t building;
        int32_t bonus;
    } bonuses[] = {
        {GuildHall, smallProduction + 2 * largeProduction},
        {Residence, ResidenceBonus[plantations]},
        {Fortress, colonists / 3},
        {CustomsHouse, seat.vpChips / 4},
        {CityHall, others},
        {Cloister, CloisterBonus[std::min(sets, mostSets)]},
    };
    for (const auto& b : bonuses)
    {
        total += manned[b.building] ? b.bonus : 0;
    }
    return total;
}

// What orders the seats: the total first, then barrels and doubloons together.
inline int32_t CountKey(const Player& seat)
{
    int32_t barrels = 0;
    for (const int32_t n : seat.goods)
    {
        barrels += n;
    }
    return CountTotal(seat) * 1000 + barrels + seat.doubloons;
}

// The places of the seats, in seat order: 1 and on by key, equal keys sharing a place and the
// next lower key taking the next number; a seat with nothing to its name takes no place (0).
inline std::vector<int32_t> CountPlaces(const Game& game)
{
    std::vector<int32_t> keys;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        keys.push_back(CountKey(*it.Current()));
    }
    std::vector<int32_t> places;
    for (const int32_t key : keys)
    {
        std::vector<int32_t> higher;
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(higher),
                     [key](int32_t other) { return other > key; });
        std::sort(higher.begin(), higher.end());
        const auto distinct = std::unique(higher.begin(), higher.end()) - higher.begin();
        places.push_back(key > 0 ? static_cast<int32_t>(distinct) + 1 : 0);
    }
    return places;
}

// Empty when every seat's total and place are those counted here, else what differs.
inline std::string CheckFinalScores(const Game& game)
{
    const std::vector<int32_t> places = CountPlaces(game);
    std::string failures;
    int32_t seat = 0;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++seat)
    {
        const Player& player = *it.Current();
        const int32_t total = CountTotal(player);
        if (player.totalVP != total || player.place != places[seat])
        {
            failures += "seat " + std::to_string(seat) + " scored " +
                        std::to_string(player.totalVP) + " VP, place " +
                        std::to_string(player.place) + ", counted " + std::to_string(total) +
                        " VP, place " + std::to_string(places[seat]) + "; ";
        }
    }
    return failures;
}
} // namespace scorecount
