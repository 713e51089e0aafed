/*
 * Prepares a game for its first turn and decides which building stands at each board position.
 * Start fills the supplies and piles, settles the layout, deals the first plantations and makes
 * seat 0 governor. The layout is the standard one, a random one, or one drafted beforehand through
 * BeginBuildingDraft and DraftBuilding. Random and drafted layouts pass the same check,
 * CanDraftBuilding, and treat a negative board position as empty.
 */
#include "game/rules/Game.h"

#include "crt/PRand.h"
#include "win32/Win32Time.h"

namespace
{
// The first board position a draft or a random layout fills.
constexpr int32_t FIRST_FREE_POSITION = PRODUCTION_BUILDING_COUNT;
} // namespace

int Game::Start(int32_t newEdition)
{
    crt::srand(GetTickCount());
    edition = newEdition;
    const int32_t n = playerCount;
    if (n < MIN_PLAYERS)
    {
        return 0;
    }
    vpChipSupply = VPChipsBySeats[n];
    colonistSupply = ColonistsBySeats[n];
    colonistShip = ShipColonistsBySeats[n];
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        goodsSupply[good] = GoodsStartSupply[good];
    }
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        plantationPile[type] = PlantationStartPile[type];
        plantationDiscard[type] = 0;
    }
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        buildingSupply[id] = BuildingStartCopies[id];
    }
    // A drafted board is already in boardLayout, so only the flag is cleared; the next Start
    // without a new draft chooses by edition again.
    if (draftLayout != 0)
    {
        draftLayout = 0;
    }
    else if (edition == EditionExpansion)
    {
        BuildRandomLayout();
    }
    else
    {
        SetStandardLayout();
    }
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        ships[s].Clear();
        // Three seats give capacities 4, 5 and 6; five seats give 6, 7 and 8.
        ships[s].capacity = n + 1 + s;
    }
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        it.Current()->doubloons = n - 1;
    }
    // Starting plantations: indigo from the first seats, corn from the last.
    const auto deal = [this](int32_t seat, int32_t type)
    {
        GetPlayer(seat)->AddPlantation(type);
        --plantationPile[type];
    };
    // The piles must be filled by now, since each deal takes its tile out of them. By seat, three
    // players get indigo, indigo, corn; four get indigo twice, then corn twice; five get indigo
    // three times, then corn twice.
    deal(0, PlantationIndigo);
    deal(1, PlantationIndigo);
    deal(n - 1, PlantationCorn);
    if (n > MIN_PLAYERS)
    {
        deal(n - 2, PlantationCorn);
    }
    if (n == MAX_PLAYERS)
    {
        deal(2, PlantationIndigo);
    }
    DrawPlantations();
    ResetRoles();
    // A random layout moves the acting seat on with each building it places, so seat 0 is set
    // again here.
    actingPlayer = 0;
    roleChooser = 0;
    governor = 0;
    currentPlayer = GetPlayer(0);
    Log(LogGovernor, {LogParam::Seat(governor)});
    started = 1;
    MarkChanged();
    return 1;
}

void Game::SetStandardLayout()
{
    for (int32_t p = 0; p < BOARD_SIZE; ++p)
    {
        boardLayout[p] = p;
    }
}

void Game::SetProductionLayout()
{
    // Positions from 6 on keep what they hold; a draft can fill only those that are negative.
    for (int32_t p = 0; p < PRODUCTION_BUILDING_COUNT; ++p)
    {
        boardLayout[p] = p;
    }
}

int Game::IsBuildingInLayout(int32_t id) const
{
    for (const int32_t onBoard : boardLayout)
    {
        if (onBoard == id)
        {
            return 1;
        }
    }
    return 0;
}

int Game::IsLayoutComplete() const
{
    for (const int32_t onBoard : boardLayout)
    {
        if (onBoard < 0)
        {
            return 0;
        }
    }
    return 1;
}

void Game::BeginBuildingDraft()
{
    SetProductionLayout();
    draftLayout = 1;
    actingPlayer = 0;
    currentPlayer = GetPlayer(0);
}

int Game::CanDraftBuilding(int32_t id, int allowBoth) const
{
    if (id < FIRST_FREE_POSITION || id >= BUILDING_COUNT)
    {
        return 0;
    }
    if (allowBoth == 0 && ((id == ForestHouse && IsBuildingInLayout(Hacienda)) ||
                           (id == Hacienda && IsBuildingInLayout(ForestHouse))))
    {
        return 0;
    }
    const int32_t cost = BuildingDefinitionTable[id].cost;
    int freeSlot = 0;
    for (int32_t p = FIRST_FREE_POSITION; p < BOARD_SIZE; ++p)
    {
        if (boardLayout[p] == id)
        {
            return 0;
        }
        if (boardLayout[p] < 0 && BoardCostClass[p] == cost)
        {
            freeSlot = 1;
        }
    }
    return freeSlot;
}

int Game::DraftBuilding(int32_t id, int allowBoth)
{
    if (!CanDraftBuilding(id, allowBoth))
    {
        return 0;
    }
    const int32_t cost = BuildingDefinitionTable[id].cost;
    for (int32_t p = FIRST_FREE_POSITION; p < BOARD_SIZE; ++p)
    {
        if (boardLayout[p] < 0 && BoardCostClass[p] == cost)
        {
            boardLayout[p] = id;
            break;
        }
    }
    actingPlayer = NextSeat(actingPlayer);
    currentPlayer = GetPlayer(actingPlayer);
    MarkChanged();
    return 1;
}

void Game::BuildRandomLayout()
{
    SetProductionLayout();
    int32_t ids[BUILDING_COUNT];
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        ids[id] = id;
    }
    // Draws each identifier once: the last of the k remaining takes the place of the one drawn.
    // Refused identifiers, such as the six production buildings, are passed over. At cost 2,
    // positions 9 and 10 go to the first two allowed of four candidates, never to both Hacienda
    // and ForestHouse.
    for (int32_t k = BUILDING_COUNT; k > 0; --k)
    {
        const int32_t r = crt::rand() % k;
        DraftBuilding(ids[r], 0);
        ids[r] = ids[k - 1];
    }
}
