// Guest turns for the screens' tests: seat 0 with a Guesthouse of two guests beside places of every
// kind, in each phase in which guests move, which tiles take a guest, and the judgment of the
// guest moves a screen makes: the rules' listed moves, each a step the referee of network play
// takes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "tests/support/game/AITestGame.h"

namespace guestturns
{
struct Phase
{
    const char* name;
    int32_t phase;
    bool guesthouseRound;
};

// Every phase in which a seat may move guests: each turn of the settlers, builders, traders and
// captains, and the guest round before the craftsman's production.
inline const Phase PHASES[] = {
    {"settler", RoleSettler, false},
    {"builder", RoleBuilder, false},
    {"guest round before production", RoleCraftsman, true},
    {"trader", RoleTrader, false},
    {"captain", RoleCaptain, false},
};

// A tile of seat 0's estate as a grid of the board shows it, and whether a guest may move there.
struct Place
{
    bool building;
    int32_t id; // a building id or a plantation type
    bool takesGuest;
};

// The estate: plantations in this order, then buildings (which the order rule sorts). A forest
// and an occupied plantation take no guest, nor a full building, nor the Guesthouse itself.
inline const Place PLACES[] = {
    {false, PlantationCorn, true},   {false, PlantationForest, false},
    {false, PlantationSugar, false}, {false, PlantationQuarry, true},
    {true, SmallMarket, true},       {true, SmallSugarMill, false},
    {true, LargeIndigoPlant, true},  {true, Guesthouse, false},
};
inline constexpr int32_t GUESTS = 2;

// Seat 0 as the acting seat of the phase, with the estate of PLACES: the Guesthouse holds two
// guests, the Small Sugar Mill, the sugar plantation and one seat of the Large Indigo Plant a
// colonist each.
inline void Stage(AITestGame& t, const Phase& phase)
{
    t.ClearSeat(0);
    for (const Place& place : PLACES)
    {
        if (place.building)
        {
            const int32_t colonists = place.id == Guesthouse         ? GUESTS
                                      : place.id == SmallSugarMill   ? 1
                                      : place.id == LargeIndigoPlant ? 1
                                                                     : 0;
            t.GiveBuilding(0, place.id, colonists);
        }
        else
        {
            t.GivePlantation(0, place.id, place.id == PlantationSugar);
        }
    }
    t.SetTurn(0, phase.phase);
    t.game->guesthouseRound = phase.guesthouseRound ? 1 : 0;
    t.game->awaitingGoAhead = 0;
}

// The list index of the place in seat 0's plantation or building list.
inline int32_t IndexOf(const Game& game, const Place& place)
{
    const Player& seat = *game.GetPlayer(0);
    if (place.building)
    {
        return ListIndexOf(seat.buildings,
                           static_cast<const Building*>(seat.FindBuilding(place.id)));
    }
    int32_t index = 0;
    for (ListIterator<Plantation> it(seat.plantations); it.HasCurrent(); it.Next(), ++index)
    {
        if (it.Current()->type == place.id)
        {
            return index;
        }
    }
    return -1;
}

// Colonists on the place at that index of the seat's lists.
inline int32_t ColonistsOn(const Player& seat, const Place& place, int32_t index)
{
    if (place.building)
    {
        return ListElementAt(seat.buildings, index)->colonists;
    }
    return ListElementAt(seat.plantations, index)->occupied;
}

// A guest move: whether onto a building, and the index of the place in its list.
using GuestMove = std::pair<bool, int32_t>;

// The guest moves the rules list for the acting seat.
inline std::set<GuestMove> ListedGuestMoves(const Game& game)
{
    std::set<GuestMove> moves;
    for (const Move& move : ListLegalMoves(game))
    {
        if (move.kind == MoveKind::GuestToPlantation || move.kind == MoveKind::GuestToBuilding)
        {
            moves.insert({move.kind == MoveKind::GuestToBuilding, move.a});
        }
    }
    return moves;
}

// What is wrong with the step from before to game that a screen made to move a guest onto the
// place: exactly one guest moved there, the rules list that move, and the referee takes it. Empty
// when all holds.
inline std::string JudgeGuestMove(Game& before, Game& game, const Place& place)
{
    const int32_t index = IndexOf(game, place);
    const GuestMove move{place.building, index};
    std::string faults;
    const Player& then = *before.GetPlayer(0);
    const Player& now = *game.GetPlayer(0);
    if (now.GetBuildingColonists(Guesthouse) != then.GetBuildingColonists(Guesthouse) - 1 ||
        ColonistsOn(now, place, index) != ColonistsOn(then, place, index) + 1 ||
        now.CountColonists() != then.CountColonists() || now.townColonists != 0)
    {
        faults += "not one guest moved; ";
    }
    if (ListedGuestMoves(before).count(move) == 0)
    {
        faults += "a move the rules do not list; ";
    }
    if (const char* const fault = FindTransitionFault(before, game, 0))
    {
        faults += std::string("the referee refused it: ") + fault + "; ";
    }
    return faults;
}
// Has a screen move a guest onto each place in each phase (moveGuest makes its clicks for the
// place at that index of its list) and expects a guest moved exactly onto the places that take
// one, each move one the rules list and the referee takes, and no listed move left out.
inline void ExpectScreenMovesListedGuests(
    AITestGame& t, const std::function<void(const Place& place, int32_t index)>& moveGuest)
{
    for (const Phase& phase : PHASES)
    {
        SCOPED_TRACE(phase.name);
        Stage(t, phase);
        const std::set<GuestMove> listed = ListedGuestMoves(*t.game);
        std::set<GuestMove> made;
        for (const Place& place : PLACES)
        {
            SCOPED_TRACE(place.id);
            Stage(t, phase);
            const int32_t index = IndexOf(*t.game, place);
            const std::unique_ptr<Game> before(ClonePlaying(*t.game));
            const uint32_t counter = t.game->changeCounter;
            moveGuest(place, index);
            const bool moved = t.game->changeCounter != counter;
            EXPECT_EQ(moved, place.takesGuest);
            if (moved)
            {
                made.insert({place.building, index});
                EXPECT_EQ(JudgeGuestMove(*before, *t.game, place), "");
            }
        }
        EXPECT_EQ(made, listed);
    }
}
} // namespace guestturns
