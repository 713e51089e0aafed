// The moves the rules allow the acting seat, as the test functions of the rules find them, and
// applying one through its doer. One list serves the referee of network play, the random-play
// driver and the fuzz targets, so that what play may do and what the referee takes never part.
#pragma once

#include <cstdint>
#include <vector>

class Game;

enum class MoveKind
{
    ChooseRole,
    EndTurn,
    EndPhase,
    TakePlantation,
    UseHacienda,
    UseForestHouse,
    OccupyPlantation,
    VacatePlantation,
    OccupyBuilding,
    VacateBuilding,
    GuestToPlantation,
    GuestToBuilding,
    Build,
    SellGoodBlackMarket,
    SellVPBlackMarket,
    SellPlantationColonist,
    SellBuildingColonist,
    SellFreeColonist,
    TakeExtraGood,
    Sell,
    SellTradingPost,
    LoadShip,
    ShipWithWharf,
    AddToSmallWharf,
    KeepGoods,
    DraftBuilding
};

struct Move
{
    MoveKind kind;
    // The role, tile index, building, good or slot; the ship of a load.
    int32_t a = 0;
    int32_t b = 0;
};

// Every move the rules allow the acting seat now: a role while none is chosen, the building draft's
// picks while the draft runs, else the moves of the phase, the turn's end where the rules let it
// end, every colonist moved on or off a place in the mayor's turn, and outside it every guest
// moved out of the seat's Guesthouse onto a place that takes it.
std::vector<Move> ListLegalMoves(const Game& game);

// Whether the seat may now move its colonists freely about: only in the mayor's turn. Outside it
// a seat moves only its guests, one by one.
bool MayMoveColonists(const Game& game);

// Applies one move through its doer; a chosen role is started, as the screens and the computer
// players start it. Returns the doer's result (1 done, 0 refused).
int ApplyLegalMove(Game& game, const Move& move);
