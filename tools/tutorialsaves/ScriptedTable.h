// A game played move by move from a script. Every move names the seat that must be acting and goes
// through the rules' own test and doer; a move the rules refuse stops the script with the reason
// (ScriptError), so that a script which no longer fits the rules fails the data build instead of
// writing a save of some other situation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "game/rules/Game.h"

class ScriptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A place for a colonist: the seat's first unoccupied plantation of a type, or its building of a
// type.
struct Spot
{
    bool building;
    int32_t type;
};

inline Spot OnPlantation(int32_t type)
{
    return {false, type};
}

inline Spot InBuilding(int32_t id)
{
    return {true, id};
}

class ScriptedTable
{
public:
    // Seats the players (seat 0 a local human, the others computer players of the given level) and
    // starts a standard game. The tick count the rules seed their random numbers from is fixed to
    // tick while the table lives.
    ScriptedTable(std::initializer_list<const char*> names, int32_t computerLevel, DWORD tick);
    ~ScriptedTable();
    ScriptedTable(const ScriptedTable&) = delete;
    ScriptedTable& operator=(const ScriptedTable&) = delete;

    Game& GetGame() { return m_game; }

    // The seat chooses the role and its immediate effect follows.
    void Choose(int32_t seat, int32_t role);
    // Settler: the seat takes the first plantation type of the list that the offer holds and it
    // may take.
    void Settle(int32_t seat, std::initializer_list<PlantationType> types);
    // Mayor: the seat puts its colonists on the spots in order, then ends its turn.
    void Staff(int32_t seat, std::initializer_list<Spot> spots);
    // Mayor: the seat puts its colonists where they produce nothing, then ends its turn.
    void StaffIdle(int32_t seat);
    // Builder: the seat buys the building and ends its turn.
    void Build(int32_t seat, int32_t id);
    // Craftsman: the craftsman takes his extra good of a real choice and ends the phase.
    void TakeExtraGood(int32_t seat, int32_t good);
    // Captain: the seat loads all the barrels of the good it can onto the ship, ending its turn.
    void Load(int32_t seat, int32_t good, int32_t ship);
    // The seat ends its turn without acting.
    void Pass(int32_t seat);
    // From the seat round the table, every seat ends its turn without acting until the phase is
    // over.
    void PassAround(int32_t seat);

private:
    void RequireActing(int32_t seat, int32_t phase) const;
    void EndTurn(int32_t seat);
    // Throws ScriptError with what the script expected, naming the move.
    static void Require(bool condition, const std::string& what);

    Game m_game;
};
