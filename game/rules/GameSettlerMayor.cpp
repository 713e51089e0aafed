/*
 * Implements the settler and mayor phases of the game, plus the shared supplies of colonists and
 * victory chips. The Can... tests read state, and the matching actions call them again before
 * changing anything, returning 0 when refused. Tiles move between plantationPile, plantationOffer,
 * plantationDiscard and the players' own lists, with -1 marking an empty offer slot. Colonists
 * move from colonistSupply to colonistShip and on to a player's townColonists, from where they are
 * placed. Refilling the ship and awarding chips can both set lastRound.
 */
#include "game/rules/Game.h"

#include <algorithm>

#include "crt/PRand.h"

int Game::CanSettle() const
{
    return phase == RoleSettler && IsActingSeatValid() && currentPlayer != nullptr &&
                   plantationTaken == 0 && currentPlayer->GetPlantationCount() < MAX_PLANTATIONS
               ? 1
               : 0;
}

int Game::CanTakePlantation(int32_t slot) const
{
    if (!CanSettle() || slot < 0 || slot >= OFFER_SLOTS || plantationOffer[slot] < 0)
    {
        return 0;
    }
    if (plantationOffer[slot] != PlantationQuarry)
    {
        return 1;
    }
    // A quarry needs a privilege: being the role chooser on lap 0, or owning the Construction Hut.
    // On later laps the chooser needs the hut too.
    return (IsRoleChooserActing() && chooserLaps == 0) || CurrentHas(ConstructionHut) ? 1 : 0;
}

int Game::CanTakeAnyPlantation() const
{
    for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
    {
        if (CanTakePlantation(slot))
        {
            return 1;
        }
    }
    return 0;
}

int Game::TakePlantation(int32_t slot)
{
    if (!CanTakePlantation(slot))
    {
        return 0;
    }
    const int32_t type = plantationOffer[slot];
    const int32_t seat = actingPlayer;
    Plantation* const plantation = currentPlayer->AddPlantation(type);
    // The event carries the index of the newest tile, so it must follow AddPlantation, when the
    // count already includes it.
    AddPlantationEvent(seat, -1, currentPlayer->GetPlantationCount() - 1);
    const bool quarry = type == PlantationQuarry;
    if (chooserLaps == 0)
    {
        if (quarry && !IsRoleChooserActing())
        {
            Log(LogSettlerConstrHut, {LogParam::Seat(seat)});
        }
        else
        {
            Log(LogSettler, {LogParam::Seat(seat), LogParam::PlantationParam(type)});
        }
        // The order of the test matters: TakeColonist removes a colonist from the stock, so it
        // must run after ownership of the Hospice is known. The colonist goes straight onto the
        // tile, and later laps skip this.
        if (CurrentHas(Hospice) && TakeColonist())
        {
            plantation->occupied = 1;
            Log(LogSettlerHospice, {LogParam::Seat(seat)});
        }
    }
    else if (quarry)
    {
        Log(LogLibrarySettlerQuarry, {LogParam::Seat(seat)});
    }
    else
    {
        Log(LogLibrarySettler, {LogParam::Seat(seat), LogParam::PlantationParam(type)});
    }
    plantationTaken = 1;
    // Drops a choice left open by an earlier Hacienda draw, because UseForestHouse swaps the last
    // tile, which is now a different one.
    forestChoicePending = 0;
    // While quarries remain in the pile, the slot keeps showing one and the pile pays for the tile
    // taken. With a pile of 3, it falls to 2 and the offer is unchanged. Once the pile is empty,
    // the slot itself is cleared below.
    if (quarry && plantationPile[PlantationQuarry] > 0)
    {
        --plantationPile[PlantationQuarry];
        return 1;
    }
    plantationOffer[slot] = -1;
    if (CanUseForestHouse())
    {
        forestChoicePending = 1;
    }
    MarkChanged();
    return 1;
}

int Game::CanUseHacienda() const
{
    // Asks whether a crop tile could be drawn without drawing it: a test changes nothing.
    int32_t tiles = CountCropTiles();
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        // Discards count as drawable because DrawRandomPlantation returns them to the piles when
        // those run out.
        tiles += plantationDiscard[type];
    }
    // Through CanSettle, this must come before the normal tile is taken. Using it leaves
    // plantationTaken at 0, so the player can still take one afterwards.
    return CanSettle() && haciendaUsed == 0 && CurrentHas(Hacienda) && tiles > 0 ? 1 : 0;
}

int Game::UseHacienda()
{
    if (!CanUseHacienda())
    {
        return 0;
    }
    // CanUseHacienda has ensured that a crop tile exists, so the result is a valid index rather
    // than -1. The draw leaves the pile count to the caller.
    const int32_t type = DrawRandomPlantation();
    --plantationPile[type];
    currentPlayer->AddPlantation(type);
    AddPlantationEvent(actingPlayer, -1, currentPlayer->GetPlantationCount() - 1);
    haciendaUsed = 1;
    if (CanUseForestHouse())
    {
        forestChoicePending = 1;
    }
    Log(LogSettlerHacienda, {LogParam::Seat(actingPlayer), LogParam::PlantationParam(type)});
    return 1;
}

int Game::CanUseForestHouse() const
{
    return phase == RoleSettler && IsActingSeatValid() && CurrentHas(ForestHouse) &&
                   plantationPile[PlantationForest] > 0
               ? 1
               : 0;
}

int Game::UseForestHouse()
{
    if (forestChoicePending == 0 || currentPlayer == nullptr ||
        currentPlayer->plantations.IsEmpty() || plantationPile[PlantationForest] <= 0)
    {
        return 0;
    }
    Plantation* const last = currentPlayer->plantations.RemoveTail();
    // A colonist on the replaced tile returns to town. The value must be read before the tile is
    // deleted.
    currentPlayer->townColonists += last->occupied;
    delete last;
    --plantationPile[PlantationForest];
    currentPlayer->AddPlantation(PlantationForest);
    AddPlantationEvent(actingPlayer, -1, currentPlayer->GetPlantationCount() - 1);
    forestChoicePending = 0;
    Log(LogChangeToForest, {LogParam::Seat(actingPlayer)});
    return 1;
}

int32_t Game::CountCropTiles() const
{
    int32_t tiles = 0;
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        tiles += plantationPile[type];
    }
    return tiles;
}

void Game::ReturnCropDiscards()
{
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        plantationPile[type] += plantationDiscard[type];
        plantationDiscard[type] = 0;
    }
}

// Returns a crop type without removing the tile; callers lower the pile. For a random pick, tiles
// must be above zero and equal the sum of the crop piles. A draw script replaces chance: an
// unusable scripted type marks the script broken and falls back to the first type in stock.
int32_t Game::PickCropType(int32_t tiles, int32_t scripted) const
{
    if (drawScript != nullptr)
    {
        ++drawScript->draws;
        if (scripted >= 0 && scripted < CROP_TYPE_COUNT && plantationPile[scripted] > 0)
        {
            return scripted;
        }
        drawScript->broken = true;
        for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
        {
            if (plantationPile[type] > 0)
            {
                return type;
            }
        }
        return -1;
    }
    const int32_t r = crt::rand() % tiles;
    int32_t sum = 0;
    // Weights each type by its stock. With piles 3, 0, 2 and r = 3, the running sums are 3, 3, 5,
    // so type 2 is picked; an empty pile can never be.
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        sum += plantationPile[type];
        if (sum > r)
        {
            return type;
        }
    }
    return -1;
}

void Game::DrawPlantations()
{
    // One crop tile more than there are players: 4 players get slots 0 to 4, and slot 5 is for the
    // quarry.
    const int32_t k = playerCount + 1;
    for (int32_t& slot : plantationOffer)
    {
        if (slot >= 0 && slot < CROP_TYPE_COUNT)
        {
            ++plantationDiscard[slot];
            slot = -1;
        }
    }
    int32_t tiles = CountCropTiles();
    // Old offer tiles were discarded above, so they are part of this reshuffle. If there are still
    // too few, the loop below stops early and leaves slots at -1.
    if (tiles < k)
    {
        ReturnCropDiscards();
        tiles = CountCropTiles();
    }
    // tiles falls in step with the piles, keeping the total that PickCropType relies on correct.
    for (int32_t slot = 0; slot < k && slot < OFFER_SLOTS && tiles > 0; ++slot, --tiles)
    {
        const int32_t type =
            PickCropType(tiles, drawScript != nullptr ? drawScript->offer[slot] : -1);
        plantationOffer[slot] = type;
        --plantationPile[type];
    }
    if (k < OFFER_SLOTS && plantationOffer[k] != PlantationQuarry &&
        plantationPile[PlantationQuarry] > 0)
    {
        --plantationPile[PlantationQuarry];
        plantationOffer[k] = PlantationQuarry;
    }
}

int32_t Game::DrawRandomPlantation()
{
    int32_t tiles = CountCropTiles();
    if (tiles == 0)
    {
        ReturnCropDiscards();
        tiles = CountCropTiles();
    }
    return tiles == 0 ? -1 : PickCropType(tiles, drawScript != nullptr ? drawScript->extra : -1);
}

void Game::DistributeColonists()
{
    if (currentPlayer == nullptr)
    {
        return;
    }
    int32_t received[MAX_PLAYERS] = {};
    // Deals one colonist at a time from the acting seat until the ship is empty. With 5 colonists
    // and 3 players, the first two seats get 2 and the third gets 1.
    for (int32_t seat = actingPlayer; colonistShip > 0; seat = NextSeat(seat))
    {
        --colonistShip;
        ++GetPlayer(seat)->townColonists;
        ++received[seat];
    }
    // The mayor's bonus comes from the supply, not the ship, and the Library doubles it if a
    // second colonist is left.
    if (colonistSupply > 0)
    {
        --colonistSupply;
        ++currentPlayer->townColonists;
        ++received[actingPlayer];
        if (colonistSupply > 0 && CurrentHas(Library))
        {
            --colonistSupply;
            ++currentPlayer->townColonists;
            ++received[actingPlayer];
        }
    }
    for (int32_t i = 0, seat = actingPlayer; i < playerCount; ++i, seat = NextSeat(seat))
    {
        Log(LogMayor, {LogParam::Seat(seat), LogParam::Number(received[seat])});
    }
}

int Game::MustPlaceAll() const
{
    // With at least as many colonists in town as empty spaces, every space can be filled and there
    // is nothing to choose.
    return phase == RoleMayor && currentPlayer != nullptr &&
                   currentPlayer->townColonists >= currentPlayer->CountEmptySpaces()
               ? 1
               : 0;
}

int Game::AutoPlaceColonists()
{
    if (!MustPlaceAll())
    {
        return 0;
    }
    Player* const player = currentPlayer;
    if (player->townColonists == 0)
    {
        return 1;
    }
    for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
    {
        player->OccupyPlantation(i);
    }
    for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
    {
        // Each call places one colonist, so it repeats until the building refuses another.
        while (player->OccupyBuilding(i))
        {
        }
    }
    MarkChanged();
    return 1;
}

int Game::OccupyPlantation(int32_t i)
{
    if (currentPlayer == nullptr || !currentPlayer->OccupyPlantation(i))
    {
        return 0;
    }
    MarkChanged();
    return 1;
}

int Game::VacatePlantation(int32_t i)
{
    if (currentPlayer == nullptr || !currentPlayer->VacatePlantation(i))
    {
        return 0;
    }
    MarkChanged();
    return 1;
}

int Game::OccupyBuilding(int32_t i)
{
    if (currentPlayer == nullptr || !currentPlayer->OccupyBuilding(i))
    {
        return 0;
    }
    MarkChanged();
    return 1;
}

int Game::VacateBuilding(int32_t i)
{
    if (currentPlayer == nullptr || !currentPlayer->VacateBuilding(i))
    {
        return 0;
    }
    MarkChanged();
    return 1;
}

int Game::CanMoveGuestToPlantation(int32_t i) const
{
    if (!CanUseGuesthouse(currentPlayer))
    {
        return 0;
    }
    const Plantation* const plantation = ListElementAt(currentPlayer->plantations, i);
    return plantation != nullptr && plantation->occupied == 0 &&
                   plantation->type != PlantationForest
               ? 1
               : 0;
}

int Game::MoveGuestToPlantation(int32_t i)
{
    if (!CanMoveGuestToPlantation(i))
    {
        return 0;
    }
    MoveGuest(&Player::OccupyPlantation, i);
    return 1;
}

int Game::CanMoveGuestToBuilding(int32_t i) const
{
    if (!CanUseGuesthouse(currentPlayer))
    {
        return 0;
    }
    const Building* const building = ListElementAt(currentPlayer->buildings, i);
    // The Guesthouse is excluded as a target, since the guest would move back to where it came
    // from.
    return building != nullptr && building->id != Guesthouse &&
                   building->colonists < building->slots
               ? 1
               : 0;
}

int Game::MoveGuestToBuilding(int32_t i)
{
    if (!CanMoveGuestToBuilding(i))
    {
        return 0;
    }
    MoveGuest(&Player::OccupyBuilding, i);
    return 1;
}

void Game::MoveGuest(int (Player::*occupy)(int32_t), int32_t i)
{
    Player& player = *currentPlayer;
    // Vacating comes first so that the guest is free for the occupy call. Callers have already
    // checked the target, so that call's result is ignored.
    player.VacateBuilding(ListIndexOf(player.buildings, player.FindBuilding(Guesthouse)));
    (player.*occupy)(i);
    MarkChanged();
}

// Uses the supply first, then the ship. It just removes the colonist from stock; the caller must
// place it.
int Game::TakeColonist()
{
    if (colonistSupply > 0)
    {
        --colonistSupply;
        return 1;
    }
    if (colonistShip > 0)
    {
        --colonistShip;
        return 1;
    }
    return 0;
}

void Game::RefillColonistShip()
{
    int32_t m = 0;
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        m += it.Current()->CountEmptyBuildingSlots();
    }
    // Empty building slots set the load, with one per player as the minimum; empty plantations do
    // not count. With 4 players and 2 empty slots, m is 4. If the supply holds 3, the ship gets 3
    // and the last round begins, while a supply of exactly 4 does not trigger it.
    m = std::max(m, playerCount);
    if (m > colonistSupply)
    {
        if (lastRound == 0)
        {
            Log(LogLastRoundColonists);
        }
        lastRound = 1;
        m = colonistSupply;
    }
    colonistShip += m;
    colonistSupply -= m;
}

void Game::AwardVPChips(int32_t n)
{
    if (currentPlayer == nullptr)
    {
        return;
    }
    currentPlayer->vpChips += n;
    // The player is paid in full even when the supply is short: with 2 left and n = 5, the player
    // gains 5 and the supply stops at 0.
    vpChipSupply = std::max(0, vpChipSupply - n);
    if (vpChipSupply == 0)
    {
        // lastRound is shared with RefillColonistShip, so the announcement is logged once, for
        // whichever cause comes first.
        if (lastRound == 0)
        {
            Log(LogLastRoundVPChips);
        }
        lastRound = 1;
    }
}
