// Game states for the computer player's tests: a started game in a document, helpers that give a
// seat tiles and goods, a computer player whose ratings a test scripts, and a snapshot of every
// field of a game to prove that a rating left it as it was.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "aimatch/HeadlessGame.h"
#include "game/ai/AIPlayer.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"

// Ratings come from the maps; an option without an entry rates 0.0. Every call is counted.
class ScriptedAI : public CAIPlayer
{
public:
    std::map<int, float> role, good, building, plantation, storage;
    std::map<std::pair<int, int>, float> sale, shipment, plantationSlot, buildingSlot;
    int calls = 0;

    float RatePlantationSlot(int type, int ordinal) override
    {
        return Look(plantationSlot, {type, ordinal});
    }
    float RateBuildingSlot(int id, int seat) override { return Look(buildingSlot, {id, seat}); }
    float RateRole(int r) override { return Look(role, r); }
    float RateGood(int g) override { return Look(good, g); }
    float RateBuilding(int id) override { return Look(building, id); }
    float RatePlantation(int type) override { return Look(plantation, type); }
    float RateSale(int g, int viaTradingPost) override { return Look(sale, {g, viaTradingPost}); }
    float RateShipment(Player*, int g, int target) override { return Look(shipment, {g, target}); }
    float RateStorage(int g) override { return Look(storage, g); }

private:
    template <class Key> float Look(const std::map<Key, float>& table, const Key& key)
    {
        ++calls;
        const auto it = table.find(key);
        return it == table.end() ? 0.0f : it->second;
    }
};

// Feeds the computer player's draws (ai::Rand) from a list, 0 once it runs dry.
class ScriptedDraws
{
public:
    explicit ScriptedDraws(std::deque<int> draws) : m_draws(std::move(draws))
    {
        aitest::SetRand(
            [this]
            {
                const int draw = m_draws.empty() ? 0 : m_draws.front();
                if (!m_draws.empty())
                {
                    m_draws.pop_front();
                }
                return draw;
            });
    }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;
    ~ScriptedDraws() { aitest::SetRand({}); }

private:
    std::deque<int> m_draws;
};

// How a Beginner picks among rated options.
inline constexpr CPickParameters BEGINNER_PICK = LevelPickParameters[SeatAiBeginner];
// A Beginner's draw of 0.4 takes the second option of a sorted list.
inline constexpr int SECOND_OPTION_DRAW = 13107;

// A started game of the given seats, all Professional, with fixed ticks and draws.
class AITestGame
{
public:
    explicit AITestGame(int32_t seats, uint32_t seed = 1) : ticks(seed)
    {
        MatchSetup setup;
        setup.seats = seats;
        setup.seed = seed;
        SetUpMatch(doc, setup);
        game = doc.GetGame();
    }

    Player* Seat(int32_t i) const { return game->GetPlayer(i); }

    // Makes seat i the acting and current seat of the phase, i also choosing the role.
    void SetTurn(int32_t i, int32_t phase)
    {
        game->phase = phase;
        game->actingPlayer = i;
        game->roleChooser = i;
        game->currentPlayer = Seat(i);
        // A turn begun anew has made no sale yet.
        game->soldThisTurn = 0;
    }

    // Empties the seat: no tiles, goods, colonists, doubloons or chips.
    void ClearSeat(int32_t i)
    {
        Player* p = Seat(i);
        ListDeleteAll(p->buildings);
        ListDeleteAll(p->plantations);
        for (int32_t& g : p->goods)
        {
            g = 0;
        }
        p->townColonists = 0;
        p->doubloons = 0;
        p->vpChips = 0;
    }

    Building* GiveBuilding(int32_t i, int32_t id, int32_t colonists = 0)
    {
        Building* b = Building::Create(id);
        b->colonists = colonists;
        Seat(i)->InsertBuilding(b);
        return b;
    }

    Plantation* GivePlantation(int32_t i, int32_t type, bool occupied = false)
    {
        Plantation* p = Seat(i)->AddPlantation(type);
        p->occupied = occupied ? 1 : 0;
        return p;
    }

    SeededTicks ticks;
    Doc doc;
    Game* game = nullptr;
};

// Every field of the game and its seats in one list of numbers: two snapshots are equal exactly
// when the states are.
inline std::vector<int64_t> Snapshot(const Game& g)
{
    std::vector<int64_t> v;
    auto add = [&v](auto begin, auto end) { v.insert(v.end(), begin, end); };
    v.insert(v.end(), {g.vpChipSupply, g.colonistSupply, g.colonistShip});
    add(std::begin(g.goodsSupply), std::end(g.goodsSupply));
    add(std::begin(g.roleDoubloons), std::end(g.roleDoubloons));
    add(std::begin(g.plantationPile), std::end(g.plantationPile));
    add(std::begin(g.plantationDiscard), std::end(g.plantationDiscard));
    add(std::begin(g.buildingSupply), std::end(g.buildingSupply));
    add(std::begin(g.boardLayout), std::end(g.boardLayout));
    add(std::begin(g.plantationOffer), std::end(g.plantationOffer));
    for (const Ship& s : g.ships)
    {
        v.insert(v.end(), {s.good, s.capacity, s.load});
    }
    add(std::begin(g.tradingHouse), std::end(g.tradingHouse));
    v.insert(v.end(), {g.playerCount, g.started, g.lastRound, g.gameOver, g.edition, g.draftLayout,
                       g.guesthouseRound, g.awaitingGoAhead, g.skipGoAhead, g.autoPlacedForAi,
                       g.governor, g.roleChooser, g.actingPlayer, g.round, g.chooserLaps, g.phase});
    add(std::begin(g.roleCards), std::end(g.roleCards));
    add(std::begin(g.roleTaker), std::end(g.roleTaker));
    v.insert(v.end(),
             {g.haciendaUsed, g.plantationTaken, g.forestChoicePending, g.builtThisTurn,
              g.blackMarketGoodUsed, g.blackMarketChipUsed, g.blackMarketColonistUsed,
              g.extraGoodsTaken, g.tradingPostGood, g.storageStep, g.shippedThisTurn,
              static_cast<int64_t>(g.changeCounter), static_cast<int64_t>(g.logHistory.GetCount()),
              ListIndexOf(g.players, static_cast<const Player*>(g.currentPlayer))});
    add(std::begin(g.chooserProduction), std::end(g.chooserProduction));
    for (ListIterator<Player> it(g.players); it.HasCurrent(); it.Next())
    {
        const Player& p = *it.Current();
        v.insert(v.end(), {p.seatId,        p.seatType,          p.vpChips,
                           p.doubloons,     p.townColonists,     p.wharfGood,
                           p.wharfBarrels,  p.smallWharfState,   p.totalVP,
                           p.buildingVP,    p.guildHallBonus,    p.residenceBonus,
                           p.fortressBonus, p.customsHouseBonus, p.cityHallBonus,
                           p.cloisterBonus, p.goodsTotal,        p.place,
                           p.rankingKey,    p.passedShipping});
        add(std::begin(p.goods), std::end(p.goods));
        add(std::begin(p.smallWharfBarrels), std::end(p.smallWharfBarrels));
        for (ListIterator<Building> b(p.buildings); b.HasCurrent(); b.Next())
        {
            v.insert(v.end(), {b.Current()->id, b.Current()->colonists});
        }
        for (ListIterator<Plantation> t(p.plantations); t.HasCurrent(); t.Next())
        {
            v.insert(v.end(), {t.Current()->type, t.Current()->occupied});
        }
    }
    return v;
}
