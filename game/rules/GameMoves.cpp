/*
 * Lists the moves open to the current player and carries out a chosen one. ListLegalMoves goes by
 * the state of the game: nothing once it is over, draft picks before it starts, role choices
 * between phases, and otherwise a mix of turn, colonist, guest and phase moves. Listing changes
 * nothing and mostly asks the game's own Can methods, while ApplyLegalMove hands each kind to the
 * Game method that does the work. A new kind of move therefore needs a place in both. Moves carry
 * plain indexes, so a list should be built afresh after each applied move.
 */
#include "game/rules/GameMoves.h"

#include "game/rules/Game.h"

namespace
{
// A human pick of the building draft may place both the Hacienda and the Forest House; a board
// drafted with either rule is one that picks with both can reach.
constexpr int DRAFT_ALLOW_BOTH = 1;

// Needs a current player, which MayMoveColonists has checked. The conditions repeat those of the
// occupy and vacate methods of Player and must change along with them, or the list would offer
// moves that are then refused.
void AddColonistMoves(const Game& game, std::vector<Move>& moves)
{
    const Player* const player = game.currentPlayer;
    const bool inTown = player->townColonists > 0;
    for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
    {
        const Plantation* const p = ListElementAt(player->plantations, i);
        // A plantation holds one colonist, so it yields at most one move: vacate when manned,
        // occupy when empty, not a forest and someone is in town.
        if (p->occupied != 0)
        {
            moves.push_back({MoveKind::VacatePlantation, i});
        }
        else if (inTown && p->type != PlantationForest)
        {
            moves.push_back({MoveKind::OccupyPlantation, i});
        }
    }
    for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
    {
        const Building* const b = ListElementAt(player->buildings, i);
        if (b->colonists > 0)
        {
            moves.push_back({MoveKind::VacateBuilding, i});
        }
        // Not an else branch, since a partly filled building allows both. With 3 slots, 1 colonist
        // and 2 in town, the same index is listed for vacating and for occupying.
        if (inTown && b->colonists < b->slots)
        {
            moves.push_back({MoveKind::OccupyBuilding, i});
        }
    }
}

// Leaves the decision for each tile to the game, so when no guest may move the loops add nothing.
void AddGuestMoves(const Game& game, std::vector<Move>& moves)
{
    const Player* const player = game.currentPlayer;
    for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
    {
        if (game.CanMoveGuestToPlantation(i))
        {
            moves.push_back({MoveKind::GuestToPlantation, i});
        }
    }
    for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
    {
        if (game.CanMoveGuestToBuilding(i))
        {
            moves.push_back({MoveKind::GuestToBuilding, i});
        }
    }
}

void AddDraftMoves(const Game& game, std::vector<Move>& moves)
{
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        // ApplyLegalMove passes the same flag to DraftBuilding; with different flags a listed pick
        // could be judged by another rule when it is applied.
        if (game.CanDraftBuilding(id, DRAFT_ALLOW_BOTH))
        {
            moves.push_back({MoveKind::DraftBuilding, id});
        }
    }
}

// Called only with a phase under way and guesthouseRound at 0. The Mayor phase has no case here
// because its moves come from AddColonistMoves.
void AddPhaseMoves(const Game& game, std::vector<Move>& moves)
{
    const Player* const player = game.currentPlayer;
    switch (game.phase)
    {
    case RoleSettler:
        for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
        {
            if (game.CanTakePlantation(slot))
            {
                moves.push_back({MoveKind::TakePlantation, slot});
            }
        }
        if (game.CanUseHacienda())
        {
            moves.push_back({MoveKind::UseHacienda});
        }
        // The pending flag is read directly; there is no further test of the forest choice on this
        // side.
        if (game.forestChoicePending != 0)
        {
            moves.push_back({MoveKind::UseForestHouse});
        }
        break;
    case RoleBuilder:
        for (int32_t id = 0; id < BUILDING_COUNT; ++id)
        {
            if (game.CanBuild(id))
            {
                moves.push_back({MoveKind::Build, id});
            }
        }
        // The sales are checked separately from the builds, so a player who can build nothing at
        // the moment may still be offered them.
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (game.CanSellGoodBlackMarket(good))
            {
                moves.push_back({MoveKind::SellGoodBlackMarket, good});
            }
        }
        if (game.CanSellVPBlackMarket())
        {
            moves.push_back({MoveKind::SellVPBlackMarket});
        }
        for (int32_t i = 0; i < player->GetPlantationCount(); ++i)
        {
            if (game.CanSellPlantationColonist(i))
            {
                moves.push_back({MoveKind::SellPlantationColonist, i});
            }
        }
        for (int32_t i = 0; i < player->GetBuildingCount(); ++i)
        {
            if (game.CanSellBuildingColonist(i))
            {
                moves.push_back({MoveKind::SellBuildingColonist, i});
            }
        }
        if (game.CanSellFreeColonist())
        {
            moves.push_back({MoveKind::SellFreeColonist});
        }
        break;
    case RoleCraftsman:
    {
        // Records whether a good was on offer. With one on offer and none taken yet, EndPhase is
        // held back; after the first is taken it is listed, next to the goods that can still be
        // taken.
        bool extra = false;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (game.CanTakeExtraGood(good))
            {
                moves.push_back({MoveKind::TakeExtraGood, good});
                extra = true;
            }
        }
        // The craftsman closes the phase once he has his extra goods (or has none to take).
        if (game.extraGoodsTaken > 0 || !extra)
        {
            moves.push_back({MoveKind::EndPhase});
        }
        break;
    }
    case RoleTrader:
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            if (game.CanSell(good))
            {
                moves.push_back({MoveKind::Sell, good});
            }
            // CanUseTradingPost is not told the good, so the barrel test is made here. Both tests
            // are independent, and one good can appear as Sell and as SellTradingPost.
            if (game.CanUseTradingPost() && player->goods[good] > 0)
            {
                moves.push_back({MoveKind::SellTradingPost, good});
            }
        }
        break;
    case RoleCaptain:
        // The storageStep test in the loop conditions lets just one of the two loops run: shipping
        // at 0, choosing goods to keep otherwise.
        for (int32_t good = 0; good < GOOD_COUNT && game.storageStep == 0; ++good)
        {
            for (int32_t ship = 0; ship < SHIP_COUNT; ++ship)
            {
                if (game.CanLoadShip(player, good, ship))
                {
                    // The good goes first and the ship second, the order in which ApplyLegalMove
                    // passes them to LoadShip. A good that fits two ships gives two moves.
                    moves.push_back({MoveKind::LoadShip, good, ship});
                }
            }
            if (game.CanUseWharf(player) && player->goods[good] > 0)
            {
                moves.push_back({MoveKind::ShipWithWharf, good});
            }
            if (game.CanAddToSmallWharf(player, good))
            {
                moves.push_back({MoveKind::AddToSmallWharf, good});
            }
        }
        for (int32_t good = 0; good < GOOD_COUNT && game.storageStep != 0; ++good)
        {
            // Adds one move for each good the player holds, and none at all when the game says
            // nothing has to be discarded.
            if (game.MustDiscard(player) && player->goods[good] > 0)
            {
                moves.push_back({MoveKind::KeepGoods, good});
            }
        }
        break;
    default:
        break;
    }
}
} // namespace

// Depends on the phase alone, not on guesthouseRound, so colonists can be moved back and forth for
// as long as the Mayor phase lasts.
bool MayMoveColonists(const Game& game)
{
    return game.currentPlayer != nullptr && game.started != 0 && game.gameOver == 0 &&
           game.phase == RoleMayor;
}

std::vector<Move> ListLegalMoves(const Game& game)
{
    std::vector<Move> moves;
    // Comes first because the helpers below use currentPlayer without testing it.
    if (game.gameOver != 0 || game.currentPlayer == nullptr)
    {
        return moves;
    }
    // Before the start only an unfinished draft offers moves, so an empty list here does not mean
    // that the game is over.
    if (game.started == 0)
    {
        if (game.draftLayout != 0 && !game.IsLayoutComplete())
        {
            AddDraftMoves(game, moves);
        }
        return moves;
    }
    // A phase of -1 means that no role is being played. Choosing one is then the only kind of
    // move, and EndTurn is not offered.
    if (game.phase == -1)
    {
        for (int32_t r = 0; r < ROLE_COUNT; ++r)
        {
            if (game.CanChooseRole(r))
            {
                moves.push_back({MoveKind::ChooseRole, r});
            }
        }
        return moves;
    }
    if (game.CanEndTurn())
    {
        moves.push_back({MoveKind::EndTurn});
    }
    // Free colonist moves and guest moves exclude each other: in the Mayor phase every colonist
    // may move anyway, in other phases only what the game allows for guests.
    if (MayMoveColonists(game))
    {
        AddColonistMoves(game, moves);
    }
    else
    {
        AddGuestMoves(game, moves);
    }
    // While guesthouseRound is not 0, the phase moves are held back and only EndTurn and the
    // colonist or guest moves above remain.
    if (game.guesthouseRound == 0)
    {
        AddPhaseMoves(game, moves);
    }
    return moves;
}

// Expects a move listed for the present state and makes no check of its own; a refusal shows only
// as the 0 returned by the Game method.
int ApplyLegalMove(Game& game, const Move& move)
{
    switch (move.kind)
    {
    case MoveKind::ChooseRole:
        // A single move covers both steps. The phase starts only if the role was accepted, so a
        // refused choice returns before StartPhase.
        if (!game.ChooseRole(move.a))
        {
            return 0;
        }
        game.StartPhase();
        return 1;
    case MoveKind::EndTurn:
    {
        // Success is read from the change counter: 41 before and 42 after gives 1, an unchanged 41
        // gives 0. Comparing for inequality still works when the unsigned counter wraps round to
        // 0.
        const uint32_t before = game.changeCounter;
        game.EndTurn();
        return game.changeCounter != before ? 1 : 0;
    }
    // Reports 1 whatever EndPhase does, so the caller should pass this kind only when it was
    // listed.
    case MoveKind::EndPhase:
        game.EndPhase();
        return 1;
    case MoveKind::TakePlantation:
        return game.TakePlantation(move.a);
    case MoveKind::UseHacienda:
        return game.UseHacienda();
    case MoveKind::UseForestHouse:
        return game.UseForestHouse();
    case MoveKind::OccupyPlantation:
        return game.OccupyPlantation(move.a);
    case MoveKind::VacatePlantation:
        return game.VacatePlantation(move.a);
    case MoveKind::OccupyBuilding:
        return game.OccupyBuilding(move.a);
    case MoveKind::VacateBuilding:
        return game.VacateBuilding(move.a);
    case MoveKind::GuestToPlantation:
        return game.MoveGuestToPlantation(move.a);
    case MoveKind::GuestToBuilding:
        return game.MoveGuestToBuilding(move.a);
    case MoveKind::Build:
        return game.Build(move.a);
    case MoveKind::SellGoodBlackMarket:
        return game.SellGoodBlackMarket(move.a);
    case MoveKind::SellVPBlackMarket:
        return game.SellVPBlackMarket();
    case MoveKind::SellPlantationColonist:
        return game.SellPlantationColonist(move.a);
    case MoveKind::SellBuildingColonist:
        return game.SellBuildingColonist(move.a);
    case MoveKind::SellFreeColonist:
        return game.SellFreeColonist();
    case MoveKind::TakeExtraGood:
        return game.TakeExtraGood(move.a);
    case MoveKind::Sell:
        return game.Sell(move.a);
    case MoveKind::SellTradingPost:
        return game.SellTradingPost(move.a);
    case MoveKind::LoadShip:
        return game.LoadShip(move.a, move.b);
    case MoveKind::ShipWithWharf:
        return game.ShipWithWharf(move.a);
    case MoveKind::AddToSmallWharf:
        return game.AddToSmallWharf(game.currentPlayer, move.a);
    case MoveKind::KeepGoods:
        return game.KeepGoods(move.a);
    case MoveKind::DraftBuilding:
        return game.DraftBuilding(move.a, DRAFT_ALLOW_BOTH);
    }
    // Reached only by a kind without a case above; the game is left as it was.
    return 0;
}
