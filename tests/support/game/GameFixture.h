// Small hand-made game situations for the rule tests: a started game with fixed random numbers,
// and helpers that give a seat tiles and put the game into a phase and a turn.
#pragma once

#include <cstdint>

#include "game/rules/Game.h"
#include "win32/Win32Time.h"

namespace gametest
{
// A started standard game of that many seats; the tick count, and so the rules' random
// numbers, are fixed.
class StartedGame
{
public:
    explicit StartedGame(int32_t seats = 3, int32_t edition = EditionStandard, DWORD tick = 1)
    {
        win32test::SetTickCount([tick] { return tick; });
        for (int32_t seat = 0; seat < seats; ++seat)
        {
            static const char* const NAMES[] = {"Ann", "Bob", "Cid", "Dee", "Eve"};
            game.AddPlayer(new Player(seat, NAMES[seat]));
        }
        game.Start(edition);
    }
    ~StartedGame() { win32test::ResetClocks(); }

    Player* Seat(int32_t seat) const { return game.GetPlayer(seat); }

    Game game;
};

// A building of that type with that many colonists, placed by the order rule.
inline Building* Give(Player* player, int32_t id, int32_t colonists = 1)
{
    Building* const building = Building::Create(id);
    building->colonists = colonists;
    player->InsertBuilding(building);
    return building;
}

inline Plantation* GivePlantation(Player* player, int32_t type, int32_t occupied = 1)
{
    Plantation* const plantation = player->AddPlantation(type);
    plantation->occupied = occupied;
    return plantation;
}

// Clears every plantation, building, barrel and colonist of the seat.
inline void Strip(Player* player)
{
    ListDeleteAll(player->plantations);
    ListDeleteAll(player->buildings);
    for (int32_t& barrels : player->goods)
    {
        barrels = 0;
    }
    player->townColonists = 0;
}

// Clears every seat of the game (Strip).
inline void StripSeats(Game& game)
{
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        Strip(it.Current());
    }
}

// Takes what a hand-made situation gave the seats out of the supplies, so that every kind of
// thing adds up to what the game has, as the loaders demand: building copies, colonists, barrels,
// plantation tiles (a forest on an island took a corn tile's place) and victory-point chips.
inline void Settle(Game& game)
{
    int32_t colonists = game.colonistShip;
    int32_t chips = 0;
    int32_t forests = 0;
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        game.buildingSupply[id] = BuildingStartCopies[id];
    }
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        game.goodsSupply[good] = GoodsStartSupply[good];
        for (const Ship& ship : game.ships)
        {
            game.goodsSupply[good] -= ship.good == good ? ship.load : 0;
        }
    }
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        game.plantationPile[type] = PlantationStartPile[type] - game.plantationDiscard[type];
    }
    for (const int32_t type : game.plantationOffer)
    {
        if (type >= 0)
        {
            --game.plantationPile[type];
        }
    }
    for (const int32_t good : game.tradingHouse)
    {
        if (good >= 0)
        {
            --game.goodsSupply[good];
        }
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        const Player* const player = it.Current();
        colonists += player->CountColonists();
        chips += player->vpChips;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            game.goodsSupply[good] -= player->goods[good] + player->smallWharfBarrels[good];
        }
        if (player->wharfGood >= 0)
        {
            game.goodsSupply[player->wharfGood] -= player->wharfBarrels;
        }
        for (ListIterator<Building> b(player->buildings); b.HasCurrent(); b.Next())
        {
            --game.buildingSupply[b.Current()->id];
        }
        for (ListIterator<Plantation> p(player->plantations); p.HasCurrent(); p.Next())
        {
            --game.plantationPile[p.Current()->type];
            forests += p.Current()->type == PlantationForest ? 1 : 0;
        }
    }
    game.plantationPile[PlantationCorn] -= forests;
    game.colonistSupply =
        ColonistsBySeats[game.playerCount] + ShipColonistsBySeats[game.playerCount] - colonists;
    game.vpChipSupply = VPChipsBySeats[game.playerCount] - chips;
}

// The game in that phase with that seat acting and that seat as the role chooser.
inline void SetTurn(Game& game, int32_t phase, int32_t acting, int32_t chooser)
{
    game.phase = phase;
    game.actingPlayer = acting;
    game.roleChooser = chooser;
    game.currentPlayer = game.GetPlayer(acting);
    // A turn begun anew has made no sale yet.
    game.soldThisTurn = 0;
}
// A computer seat's settler turn with the most branches a state sent between computers holds:
// seat 0 of an expansion game, the role chooser, has an occupied Hacienda, a Guesthouse with two
// guests and many empty places, any of which a guest could take. The game is left at the start of
// that turn.
inline void StageSettlersTurnWithGuests(StartedGame& started)
{
    Game& game = started.game;
    StripSeats(game);
    Player* const seat = started.Seat(0);
    for (const int32_t type : {PlantationCorn, PlantationIndigo, PlantationSugar, PlantationTobacco,
                               PlantationCoffee, PlantationCorn})
    {
        GivePlantation(seat, type, 0);
    }
    for (const int32_t id :
         {LargeIndigoPlant, LargeSugarMill, TobaccoStorage, CoffeeRoaster, Hacienda, Guesthouse})
    {
        Give(seat, id, id == Guesthouse ? 2 : id == Hacienda ? 1 : 0);
    }
    Settle(game);
    SetTurn(game, RoleSettler, 0, 0);
}

// The turn: a Hacienda draw, the first plantation of the offer, a guest onto the sugar plantation
// and one onto the Large Sugar Mill, and the turn's end. True when every move was made.
inline bool PlaySettlersTurnWithGuests(Game& game)
{
    const Player& seat = *game.currentPlayer;
    const int32_t mill = ListIndexOf(
        seat.buildings, static_cast<const Building*>(seat.FindBuilding(LargeSugarMill)));
    constexpr int32_t SUGAR_PLANTATION = 2;
    if (!game.UseHacienda() || !game.TakePlantation(0) ||
        !game.MoveGuestToPlantation(SUGAR_PLANTATION) || !game.MoveGuestToBuilding(mill))
    {
        return false;
    }
    game.EndTurn();
    return game.actingPlayer == 1;
}
} // namespace gametest
