/*
 * Runs the game's turn order as a small state machine over phase, which is -1 while a role is to
 * be chosen. Choosing a role sets the phase, StartPhase does its opening work, and each ended turn
 * passes the seat on until the phase ends and the next seat chooses. When the choice comes back to
 * the governor the round ends, and either the governorship moves on or the game is scored.
 * actingPlayer and currentPlayer name the same seat as index and pointer, so they are changed
 * together. Two drivers sit on top: one makes forced moves, the other finds and plays a simple
 * legal step.
 */
#include "game/rules/Game.h"

int Game::CanChooseRole(int32_t r) const
{
    return started != 0 && gameOver == 0 && phase == -1 && IsRole(r) && roleCards[r] >= 0 ? 1 : 0;
}

// Takes the role and its doubloons but does not begin the phase: StartPhase must follow, as
// PlaySimplestMove does it. Returns 0 and changes nothing where the role cannot be chosen.
int Game::ChooseRole(int32_t r)
{
    if (!CanChooseRole(r) || currentPlayer == nullptr)
    {
        return 0;
    }
    phase = r;
    roleTaker[r] = actingPlayer;
    // The negative card is what makes CanChooseRole refuse this role until ResetRoles puts the
    // card back.
    roleCards[r] = -1;
    currentPlayer->doubloons += roleDoubloons[r];
    roleDoubloons[r] = 0;
    Log(LogSelectPhase, {LogParam::Seat(actingPlayer), LogParam::Role(r)});
    return 1;
}

// Returns 1 where the phase is already over on return, which is the case for the two prospector
// roles; 0 means that no phase was ended by this function itself.
int Game::StartPhase()
{
    switch (phase)
    {
    case RoleMayor:
        DistributeColonists();
        return 0;
    case RoleCraftsman:
        Produce();
        return 0;
    case RoleCaptain:
        StartCaptain();
        return 0;
    case RoleProspector1:
    case RoleProspector2:
        if (currentPlayer != nullptr)
        {
            // Paid before EndPhase, which moves currentPlayer on to the next chooser.
            currentPlayer->doubloons += CurrentHas(Library) ? 2 : 1;
        }
        EndPhase();
        return 1;
    default:
        return 0;
    }
}

int Game::CanEndTurn() const
{
    // Asked before the other tests, so a pending go-ahead can be given even when no seat is
    // current.
    if (awaitingGoAhead != 0)
    {
        return 1;
    }
    if (started == 0 || currentPlayer == nullptr)
    {
        return 0;
    }
    if (guesthouseRound != 0)
    {
        return 1;
    }
    switch (phase)
    {
    case RoleSettler:
    case RoleTrader:
        return 1;
    case RoleMayor:
        // Colonists may stay in the town only when no place is free: 3 waiting with 0 empty spaces
        // may end, 3 waiting with 1 empty space may not.
        return currentPlayer->townColonists == 0 || currentPlayer->CountEmptySpaces() == 0 ? 1 : 0;
    case RoleBuilder:
        return currentPlayer->doubloons >= 0 ? 1 : 0;
    case RoleCaptain:
        if (storageStep != 0)
        {
            return MustDiscard(currentPlayer) ? 0 : 1;
        }
        // A seat that has not shipped must load a ship if it can. One that could ship by other
        // means alone may pass, and EndTurn then records the pass.
        return shippedThisTurn != 0 || currentPlayer->smallWharfState == 1 ||
                       !CanLoadAnyShip(currentPlayer)
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

// Does nothing unless CanEndTurn allows it. A call does not always pass the seat on: it may just
// give the go-ahead, move the Guesthouse round along or give up a pending forest choice.
void Game::EndTurn()
{
    if (!CanEndTurn())
    {
        return;
    }
    if (awaitingGoAhead != 0)
    {
        awaitingGoAhead = 0;
        return;
    }
    if (guesthouseRound != 0)
    {
        MarkChanged();
        // With no further user the search has already set the role chooser as the acting seat, so
        // production starts from there.
        if (!NextGuesthouseUser())
        {
            Produce();
        }
        return;
    }
    Player* const player = currentPlayer;
    switch (phase)
    {
    case RoleSettler:
        // The first call here gives up just the forest choice, since the seat may still take a
        // plantation after its Hacienda or move a guest. With the flag cleared, a second call ends
        // the turn.
        if (forestChoicePending != 0 &&
            ((haciendaUsed != 0 && plantationTaken == 0) || player->HasOccupied(Guesthouse)))
        {
            forestChoicePending = 0;
            MarkChanged();
            return;
        }
        haciendaUsed = 0;
        plantationTaken = 0;
        forestChoicePending = 0;
        break;
    case RoleBuilder:
        builtThisTurn = 0;
        blackMarketGoodUsed = 0;
        blackMarketChipUsed = 0;
        blackMarketColonistUsed = 0;
        break;
    case RoleTrader:
        tradingPostGood = -1;
        soldThisTurn = 0;
        break;
    case RoleCaptain:
        // Must come before shippedThisTurn is cleared. The mark keeps a seat that declined to ship
        // from holding the phase open for another lap.
        if (shippedThisTurn == 0 && player->smallWharfState != 1 && CanShipAny(player))
        {
            player->passedShipping = 1;
        }
        shippedThisTurn = 0;
        if (player->smallWharfState == 1)
        {
            player->smallWharfState = 2;
            int32_t barrels = 0;
            for (const int32_t b : player->smallWharfBarrels)
            {
                barrels += b;
            }
            // Barrels count in pairs over all goods together: 5 barrels log 2, and a single barrel
            // gives 0 and logs nothing.
            if (barrels / 2 > 0)
            {
                Log(LogSmallWharf, {LogParam::Seat(actingPlayer), LogParam::Number(barrels / 2)});
            }
        }
        break;
    default:
        break;
    }

    actingPlayer = NextSeat(actingPlayer);
    if (actingPlayer == roleChooser)
    {
        ++chooserLaps;
        switch (phase)
        {
        case RoleSettler:
            // With an occupied Library the chooser gets a second turn. With four seats and chooser
            // 2 the turns run 2, 3, 0, 1, 2; the step to seat 3 then finds chooserLaps at 1 and
            // ends the phase below.
            if (!GetPlayer(roleChooser)->HasOccupied(Library))
            {
                EndPhase();
            }
            break;
        case RoleCaptain:
            if (storageStep == 0)
            {
                bool anotherLap = false;
                for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
                {
                    // Loading goes on lap after lap while some seat can ship and has not passed.
                    // Once none is left, storageStep opens one last lap in which goods are stored,
                    // and the next return to the chooser ends the phase.
                    anotherLap = anotherLap ||
                                 (it.Current()->passedShipping == 0 && CanShipAny(it.Current()));
                }
                if (!anotherLap)
                {
                    storageStep = 1;
                }
            }
            else
            {
                EndPhase();
            }
            break;
        default:
            EndPhase();
            break;
        }
    }
    else if (phase == RoleSettler && chooserLaps > 0)
    {
        EndPhase();
    }
    // The end of the game leaves actingPlayer at -1 and currentPlayer null, so no seat may be
    // looked up.
    if (gameOver != 0)
    {
        MarkChanged();
        return;
    }
    // Read afresh from actingPlayer, because EndPhase may have moved it to the next chooser or to
    // the new governor.
    currentPlayer = GetPlayer(actingPlayer);
    MarkChanged();
}

// Does the closing work of the phase, then hands the choice of role to the next seat. The closing
// work comes first because it depends on phase and, for the craftsman, on actingPlayer.
void Game::EndPhase()
{
    switch (phase)
    {
    case RoleSettler:
        DrawPlantations();
        break;
    case RoleMayor:
        RefillColonistShip();
        break;
    case RoleCraftsman:
        ApplySpecialtyFactory(actingPlayer, chooserProduction);
        for (int32_t& barrels : chooserProduction)
        {
            barrels = 0;
        }
        extraGoodsTaken = 0;
        break;
    case RoleTrader:
        EmptyTradingHouseIfFull();
        break;
    case RoleCaptain:
        EndCaptain();
        break;
    default:
        break;
    }
    phase = -1;
    roleChooser = NextSeat(roleChooser);
    chooserLaps = 0;
    actingPlayer = roleChooser;
    currentPlayer = GetPlayer(actingPlayer);
    // The choice has gone round the table: with four seats and governor 1 the choosers are 1, 2, 3
    // and 0, and the step back to 1 ends the round. EndRound then replaces the seats set just
    // above.
    if (roleChooser == governor)
    {
        EndRound();
    }
    MarkChanged();
}

// lastRound is looked at here and not earlier, so a round in which it gets set is still played to
// its end.
void Game::EndRound()
{
    if (lastRound != 0)
    {
        gameOver = 1;
        governor = -1;
        roleChooser = -1;
        actingPlayer = -1;
        currentPlayer = nullptr;
        ComputeFinalScores();
        LogAllResults();
        return;
    }
    governor = NextSeat(governor);
    roleChooser = governor;
    actingPlayer = governor;
    currentPlayer = GetPlayer(actingPlayer);
    ResetRoles();
    ++round;
    Log(LogGovernor, {LogParam::Seat(governor)});
}

void Game::ResetRoles()
{
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        if (!IsRoleInPlay(r, playerCount))
        {
            continue;
        }
        if (roleCards[r] >= 0)
        {
            // A card left lying gains a doubloon, so a role passed over for three rounds pays 3
            // more to its taker. A taken one was emptied by ChooseRole and just gets its card
            // back.
            ++roleDoubloons[r];
        }
        else
        {
            roleCards[r] = r;
        }
    }
    for (int32_t& taker : roleTaker)
    {
        taker = -1;
    }
}

// In the craftsman's phase guests move only during the Guesthouse round, which comes before
// production; in the mayor's phase this is refused altogether.
int Game::CanUseGuesthouse(const Player* player) const
{
    if (player == nullptr || phase == -1 || phase == RoleMayor ||
        (phase == RoleCraftsman && guesthouseRound == 0))
    {
        return 0;
    }
    const Building* const guesthouse = player->FindBuilding(Guesthouse);
    // The free slots of the Guesthouse itself are no destination. With 2 slots and 1 colonist it
    // has 1 free slot, so at least 2 empty spaces are needed in all.
    return guesthouse != nullptr && guesthouse->colonists > 0 &&
                   player->CountEmptySpaces() > guesthouse->slots - guesthouse->colonists
               ? 1
               : 0;
}

int Game::StartGuesthouse()
{
    // The -1 tells NextGuesthouseUser that the search is a fresh one, which begins with the
    // chooser. The round flag must be set before the search, or CanUseGuesthouse would refuse each
    // seat in the craftsman's phase.
    actingPlayer = -1;
    guesthouseRound = 1;
    if (NextGuesthouseUser())
    {
        return 1;
    }
    guesthouseRound = 0;
    return 0;
}

// Makes the next seat that can use its Guesthouse the acting one and returns 1, or returns the
// turn to the chooser and gives 0. With four seats, chooser 2 and seat 0 acting, it tries seat 1
// and stops at 2.
int Game::NextGuesthouseUser()
{
    int32_t seat = roleChooser;
    if (actingPlayer >= 0)
    {
        seat = NextSeat(actingPlayer);
    }
    // A search that began with the round looks at the chooser too; a later one stops there.
    const bool checkChooser = actingPlayer < 0;
    for (int32_t tried = 0; tried < playerCount; ++tried)
    {
        if (seat == roleChooser && (!checkChooser || tried > 0))
        {
            break;
        }
        if (CanUseGuesthouse(GetPlayer(seat)))
        {
            actingPlayer = seat;
            currentPlayer = GetPlayer(seat);
            return 1;
        }
        seat = NextSeat(seat);
    }
    actingPlayer = roleChooser;
    currentPlayer = GetPlayer(roleChooser);
    return 0;
}

// Returns 1 when the current seat has nothing to decide, after making the one move that was
// forced, if there was one. It does not call EndTurn, and it returns 0 wherever a choice remains.
int Game::TryAutoMove()
{
    Player* const player = currentPlayer;
    if (player == nullptr || player->seatType == SeatRemoteHuman || CanUseGuesthouse(player))
    {
        return 0;
    }
    switch (phase)
    {
    case RoleSettler:
        if (CanSettle())
        {
            return 0;
        }
        return forestChoicePending != 0 ? 0 : 1;
    case RoleMayor:
        if (!MustPlaceAll())
        {
            return 0;
        }
        AutoPlaceColonists();
        if (player->IsAi())
        {
            autoPlacedForAi = 1;
        }
        return 1;
    case RoleBuilder:
        return CanBuildAny() ? 0 : 1;
    case RoleCraftsman:
        return player->CanProduceAny() ? 0 : 1;
    case RoleTrader:
        if (CanTrade())
        {
            return 0;
        }
        return CanUseTradingPost() ? 0 : 1;
    case RoleCaptain:
        if (storageStep == 0)
        {
            if (!CanShipAny(player))
            {
                return 1;
            }
            int32_t only = -1;
            for (int32_t good = 0; good < GOOD_COUNT; ++good)
            {
                if (CanShipGood(player, good))
                {
                    // A second good that can be shipped is a real choice, so nothing is loaded.
                    if (only >= 0)
                    {
                        return 0;
                    }
                    only = good;
                }
            }
            int32_t ship = -1;
            if (only < 0 || !GetOnlyShipFor(only, &ship))
            {
                return 0;
            }
            LoadShip(only, ship);
            return 1;
        }
        if (!MustDiscard(player))
        {
            return 1;
        }
        // An occupied warehouse leaves the seat to choose what it stores.
        if (player->HasOccupied(SmallWarehouse) || player->HasOccupied(LargeWarehouse))
        {
            return 0;
        }
        {
            int32_t kinds = 0;
            int32_t held = -1;
            for (int32_t good = 0; good < GOOD_COUNT; ++good)
            {
                if (player->goods[good] > 0)
                {
                    ++kinds;
                    held = good;
                }
            }
            // With a single kind of good there is nothing to choose between, so it is kept; with
            // several the seat must pick.
            if (kinds != 1)
            {
                return 0;
            }
            KeepGoods(held);
        }
        return 1;
    default:
        return 0;
    }
}

// Looks for the plainest way forward without changing the game. Ending the turn is preferred to
// any play, so the cases of the switch are reached only when the rules hold the turn open.
GameMove Game::FindSimplestMove() const
{
    GameMove move;
    const Player* const player = currentPlayer;
    if (started == 0 || gameOver != 0 || player == nullptr)
    {
        return move;
    }
    // Returns true so that it can close a condition: the move is written only if the test before
    // it held.
    const auto found = [&move](GameMoveKind kind, int32_t a = 0, int32_t b = 0)
    {
        move = {kind, a, b};
        return true;
    };
    if (phase == -1)
    {
        for (int32_t r = 0; r < ROLE_COUNT; ++r)
        {
            if (CanChooseRole(r) && found(MoveChooseRole, r))
            {
                return move;
            }
        }
        return move;
    }
    if (CanEndTurn() && found(MoveEndTurn))
    {
        return move;
    }
    switch (phase)
    {
    case RoleMayor:
        // The turn may not end: a colonist waits in the town and a place is free.
        for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
        {
            const Plantation* const p = ListElementAt(player->plantations, i);
            if (p->occupied == 0 && p->type != PlantationForest && found(MoveOccupyPlantation, i))
            {
                return move;
            }
        }
        for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
        {
            const Building* const b = ListElementAt(player->buildings, i);
            if (b->colonists < b->slots && found(MoveOccupyBuilding, i))
            {
                return move;
            }
        }
        break;
    case RoleBuilder:
        // In debt: one Black Market sale after the other pays it off.
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (CanSellGoodBlackMarket(good) && found(MoveSellGoodBlackMarket, good))
            {
                return move;
            }
        }
        if ((CanSellVPBlackMarket() && found(MoveSellVPBlackMarket)) ||
            (CanSellFreeColonist() && found(MoveSellFreeColonist)))
        {
            return move;
        }
        for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
        {
            if (CanSellPlantationColonist(i) && found(MoveSellPlantationColonist, i))
            {
                return move;
            }
        }
        for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
        {
            if (CanSellBuildingColonist(i) && found(MoveSellBuildingColonist, i))
            {
                return move;
            }
        }
        break;
    case RoleCraftsman:
        // One extra good is taken at most; after that the next call finds the phase's end for the
        // chooser.
        for (int32_t good = 0; good < GOOD_COUNT && extraGoodsTaken == 0; ++good)
        {
            if (CanTakeExtraGood(good) && found(MoveTakeExtraGood, good))
            {
                return move;
            }
        }
        // Only the craftsman closes the phase.
        if (IsRoleChooserActing())
        {
            found(MoveEndPhase);
        }
        break;
    case RoleCaptain:
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            for (int32_t ship = 0; ship < SHIP_COUNT && storageStep == 0; ++ship)
            {
                if (CanLoadShip(player, good, ship) && found(MoveLoadShip, good, ship))
                {
                    return move;
                }
            }
            // The storage step holds the turn only while the seat must give up barrels.
            if (storageStep != 0 && player->goods[good] > 0 && found(MoveKeepGoods, good))
            {
                return move;
            }
        }
        break;
    default:
        break;
    }
    return move;
}

// Plays one step and returns 0 if there was none or its doer refused it. The move is searched for
// anew on each call, so repeated calls carry the game on step by step.
int Game::PlaySimplestMove()
{
    const GameMove move = FindSimplestMove();
    switch (move.kind)
    {
    case MoveChooseRole:
        if (!ChooseRole(move.a))
        {
            return 0;
        }
        // The result is not needed: a prospector's phase that is already over is a played step
        // too.
        StartPhase();
        return 1;
    case MoveEndTurn:
        EndTurn();
        return 1;
    case MoveEndPhase:
        EndPhase();
        return 1;
    case MoveOccupyPlantation:
        return OccupyPlantation(move.a);
    case MoveOccupyBuilding:
        return OccupyBuilding(move.a);
    case MoveSellGoodBlackMarket:
        return SellGoodBlackMarket(move.a);
    case MoveSellVPBlackMarket:
        return SellVPBlackMarket();
    case MoveSellFreeColonist:
        return SellFreeColonist();
    case MoveSellPlantationColonist:
        return SellPlantationColonist(move.a);
    case MoveSellBuildingColonist:
        return SellBuildingColonist(move.a);
    case MoveTakeExtraGood:
        return TakeExtraGood(move.a);
    case MoveLoadShip:
        return LoadShip(move.a, move.b);
    case MoveKeepGoods:
        return KeepGoods(move.a);
    case MoveNone:
        break;
    }
    return 0;
}
