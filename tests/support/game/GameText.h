// A game's state as lines of text, for whole games kept as texts: the table, every seat and the
// final scores.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/rules/Game.h"

template <class Range> inline std::string Numbers(const Range& values)
{
    std::string out;
    for (const auto value : values)
    {
        out += " " + std::to_string(value);
    }
    return out;
}

// The table: supplies, the ships, the trading house, the plantations on offer and the role cards'
// doubloons.
inline std::string TableText(const Game& g)
{
    std::string out = "round " + std::to_string(g.round) + " governor " +
                      std::to_string(g.governor) + ": chips " + std::to_string(g.vpChipSupply) +
                      " colonists " + std::to_string(g.colonistSupply) + " on ship " +
                      std::to_string(g.colonistShip) + " goods" + Numbers(g.goodsSupply) + " ships";
    for (const Ship& s : g.ships)
    {
        out += " " + std::to_string(s.good) + "/" + std::to_string(s.load) + "/" +
               std::to_string(s.capacity);
    }
    out += " house" + Numbers(g.tradingHouse) + " offer" + Numbers(g.plantationOffer) +
           " role doubloons" + Numbers(g.roleDoubloons) + " pile" + Numbers(g.plantationPile) +
           "\n";
    return out;
}

// A seat by its place at the table (a network game numbers its players anew every session):
// chips, doubloons, colonists in town, goods, wharves, its buildings as id:colonists and
// its plantations as type:occupied.
inline std::string SeatText(const Player& p, int32_t seat)
{
    std::string out = "  seat " + std::to_string(seat) + ": chips " + std::to_string(p.vpChips) +
                      " doubloons " + std::to_string(p.doubloons) + " town " +
                      std::to_string(p.townColonists) + " goods" + Numbers(p.goods) + " wharf " +
                      std::to_string(p.wharfGood) + "/" + std::to_string(p.wharfBarrels) +
                      " small wharf " + std::to_string(p.smallWharfState) +
                      Numbers(p.smallWharfBarrels) + " | buildings";
    for (ListIterator<Building> b(p.buildings); b.HasCurrent(); b.Next())
    {
        out += " " + std::to_string(b.Current()->id) + ":" + std::to_string(b.Current()->colonists);
    }
    out += " | plantations";
    for (ListIterator<Plantation> t(p.plantations); t.HasCurrent(); t.Next())
    {
        out +=
            " " + std::to_string(t.Current()->type) + ":" + std::to_string(t.Current()->occupied);
    }
    return out + "\n";
}

inline std::string ScoreText(const Player& p, int32_t seat)
{
    return "  seat " + std::to_string(seat) + " place " + std::to_string(p.place) + ": " +
           std::to_string(p.totalVP) + " points, buildings " + std::to_string(p.buildingVP) +
           ", bonuses" +
           Numbers(std::initializer_list<int32_t>{p.guildHallBonus, p.residenceBonus,
                                                  p.fortressBonus, p.customsHouseBonus,
                                                  p.cityHallBonus, p.cloisterBonus}) +
           ", goods " + std::to_string(p.goodsTotal) + ", key " + std::to_string(p.rankingKey) +
           "\n";
}

inline std::string StateText(const Game& g)
{
    std::string out = TableText(g);
    int32_t seat = 0;
    for (ListIterator<Player> it(g.players); it.HasCurrent(); it.Next())
    {
        out += SeatText(*it.Current(), seat++);
    }
    return out;
}

// A game's course as it is played: each step's new log lines, the state after every round, and at
// the end the final state and scores.
class CourseText
{
public:
    explicit CourseText(const Game& g) : m_round(g.round) { text = StateText(g); }

    void AfterStep(const Game& g)
    {
        NewLines(g);
        if (g.round != m_round)
        {
            m_round = g.round;
            text += StateText(g);
        }
    }

    void Finish(const Game& g)
    {
        NewLines(g);
        text += StateText(g);
        int32_t seat = 0;
        for (ListIterator<Player> it(g.players); it.HasCurrent(); it.Next())
        {
            text += ScoreText(*it.Current(), seat++);
        }
    }

    std::string text;

private:
    void NewLines(const Game& g)
    {
        uint32_t line = 0;
        for (ListIterator<LogLine> it(g.logLines); it.HasCurrent(); it.Next(), ++line)
        {
            if (line >= m_logged)
            {
                text += std::string(it.Current()->text) + "\n";
            }
        }
        m_logged = line;
    }

    int32_t m_round;
    uint32_t m_logged = 0;
};
