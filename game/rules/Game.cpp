/*
 * Puts a game into its empty state and seats players before the start. Constructor and destructor
 * both go through Reset, which frees the players and the log and gives the fields their starting
 * values. There -1 stands for an empty slot, seat or role, because 0 is a valid index, while
 * counts and flags start at 0.
 */
#include "game/rules/Game.h"

#include <algorithm>

namespace
{
template <class T, size_t N> void Fill(T (&values)[N], T value)
{
    std::fill(values, values + N, value);
}
} // namespace

Game::Game()
{
    Reset();
}

Game::~Game()
{
    Reset();
    // Reset leaves the plantation events alone, so this owned list has to be freed here.
    ListDeleteAll(plantationEvents);
}

void Game::Reset()
{
    vpChipSupply = 0;
    colonistSupply = 0;
    colonistShip = 0;
    Fill(goodsSupply, 0);
    Fill(roleDoubloons, 0);
    Fill(plantationPile, 0);
    Fill(plantationDiscard, 0);
    Fill(buildingSupply, 0);
    Fill(boardLayout, -1);
    Fill(plantationOffer, -1);
    for (Ship& ship : ships)
    {
        ship = Ship();
    }
    Fill(tradingHouse, -1);
    ListDeleteAll(players);
    // It pointed into the list just deleted.
    currentPlayer = nullptr;
    playerCount = 0;
    started = 0;
    lastRound = 0;
    gameOver = 0;
    edition = EditionStandard;
    draftLayout = 0;
    guesthouseRound = 0;
    awaitingGoAhead = 0;
    skipGoAhead = 0;
    autoPlacedForAi = 0;
    governor = -1;
    roleChooser = -1;
    actingPlayer = -1;
    round = 0;
    chooserLaps = 0;
    Fill(roleCards, -1);
    phase = -1;
    Fill(roleTaker, -1);
    haciendaUsed = 0;
    plantationTaken = 0;
    forestChoicePending = 0;
    builtThisTurn = 0;
    blackMarketGoodUsed = 0;
    blackMarketChipUsed = 0;
    blackMarketColonistUsed = 0;
    Fill(chooserProduction, 0);
    extraGoodsTaken = 0;
    tradingPostGood = -1;
    soldThisTurn = 0;
    storageStep = 0;
    shippedThisTurn = 0;
    changeCounter = 0;
    ListDeleteAll(logLines);
    // These entries belong to logHistory, so they are only unlinked here; the next step deletes
    // each one once.
    pendingEntries.RemoveAll();
    ListDeleteAll(logHistory);
    syncSequence = 0;
    resultsEntered = 0;
    identity = GameIdentity();
}

int Game::AddPlayer(Player* player)
{
    if (player == nullptr || started != 0 || playerCount >= MAX_PLAYERS)
    {
        return 0;
    }
    // The position in the list is the seat: the third player added gets seat 2.
    players.AddTail(player);
    ++playerCount;
    MarkChanged();
    return 1;
}
