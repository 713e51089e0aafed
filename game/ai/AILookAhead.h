// Look-ahead support: a copy of the document's game that the computer player plays on, and a
// keeper of the seats' score fields for measures that score the live game.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/GameTables.h"

class Game;

// Turns a look-ahead plays in one phase at most. A captain phase of five seats and every barrel
// of the game shipped one at a time takes a few hundred; a phase that has not ended by then never
// will, whatever state the game was read from.
inline constexpr int MAX_LOOK_AHEAD_STEPS = 1000;

// Clones the document's game on construction; Install hands the copy to the document. The
// destructor always hands the game it copied back and deletes the copy, also when a rating on the
// copy throws. Every seat of the copy is a computer seat: the look-ahead plays them all.
class CGameCopy
{
public:
    CGameCopy();
    CGameCopy(const CGameCopy&) = delete;
    CGameCopy& operator=(const CGameCopy&) = delete;
    ~CGameCopy();

    Game* GetLive() const { return m_live; }
    Game* GetCopy() const { return m_copy; }
    void Install();

private:
    Game* m_live;
    Game* m_copy; // owned
};

// Remembers every seat's score fields and puts them back on destruction, so that scoring the live
// game for a measure leaves it exactly as it was.
class CScoreKeeper
{
public:
    explicit CScoreKeeper(Game* game);
    CScoreKeeper(const CScoreKeeper&) = delete;
    CScoreKeeper& operator=(const CScoreKeeper&) = delete;
    ~CScoreKeeper();

private:
    struct Scores
    {
        int32_t totalVP, buildingVP, guildHallBonus, residenceBonus, fortressBonus,
            customsHouseBonus, cityHallBonus, cloisterBonus, goodsTotal, place, rankingKey;
    };

    Game* m_game;
    std::vector<Scores> m_scores;
};
