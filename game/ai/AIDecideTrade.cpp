// The trader's sale, the captain's loading and the good given up in the storage step.
#include <cfloat>

#include "game/ai/AIPlayer.h"
#include "game/ai/AIDocument.h"
#include "game/rules/Game.h"

namespace
{
// Sale routes, the extra field of a sale option.
constexpr int TRADING_HOUSE_ROUTE = 0;
// The route travels through the list as the extra field of an option and is read back after a
// random pick.
constexpr int TRADING_POST_ROUTE = 1;
} // namespace

// Rates each possible sale against selling nothing and carries out the winner. A good can enter
// twice, once for each route, with separate ratings.
void CAIBase::DecideSale()
{
    Game* const game = GetAIDocument()->GetGame();
    const Player* const seat = game->currentPlayer;
    CScoredChoiceList list;
    tracer.Note(6);
    tracer.Trace("GoodNone");
    // Selling nothing sets the mark. A sale that equals it wins, and since this option is not
    // added to the list, a random pick yields a sale.
    float best = RateSale(-1, TRADING_HOUSE_ROUTE);
    int chosen = -1;
    int route = TRADING_HOUSE_ROUTE;
    tracer.Note(best);
    // Ties go to the later option; the Trading Post option of a good comes after its own
    // trading-house option.
    const auto consider = [&](int good, int via, const char* routeText)
    {
        tracer.Trace(AIText("%s%s", GoodsNameTable[good], routeText));
        const float rating = RateSale(good, via);
        if (rating >= best)
        {
            chosen = good;
            route = via;
            best = rating;
        }
        list.Add(rating, good, via);
        tracer.Note(rating);
    };
    for (int good = 0; good < GOOD_COUNT; ++good)
    {
        if (game->CanSell(good))
        {
            consider(good, TRADING_HOUSE_ROUTE, " [TH]");
        }
        if (seat->goods[good] > 0 && game->CanUseTradingPost())
        {
            consider(good, TRADING_POST_ROUTE, " [TP]");
        }
    }
    tracer.Reset();
    // Nothing is drawn when selling nothing won, so the random pick can change which sale is made
    // but cannot force one.
    if (chosen >= 0 && ShouldPick())
    {
        const CScoredChoice* pick = DrawChoice(list, CScoredChoiceList::HighestFirst);
        chosen = pick->id;
        route = pick->extra != 0 ? TRADING_POST_ROUTE : TRADING_HOUSE_ROUTE;
    }
    if (chosen >= 0)
    {
        if (route == TRADING_POST_ROUTE)
        {
            // The conditions for the chosen route are tested again right before the sale. If they
            // do not hold, the seat sells nothing and the other route is not tried.
            if (seat->goods[chosen] > 0 && game->CanUseTradingPost())
            {
                game->SellTradingPost(chosen);
            }
        }
        else if (game->CanSell(chosen))
        {
            game->Sell(chosen);
        }
    }
    tracer.Reset();
}

// Rates the pairs of a good and a target, then loads one of them. There is no option of not
// loading, so a possible cargo ship load is made even when its rating is negative.
void CAIBase::DecideShipment()
{
    Game* const game = GetAIDocument()->GetGame();
    Player* const seat = game->currentPlayer;
    CScoredChoiceList list;
    float best = -FLT_MAX;
    int good = -1;
    int target = -1;
    tracer.Note(7);
    // Asked once for the seat and not per good: a single good that fits a cargo ship rules out the
    // wharves for all goods.
    const bool anyShip = game->CanLoadAnyShip(seat);
    const auto considerWharf = [&](int g, int wharf, const char* name)
    {
        tracer.Trace(AIText("%s -> %s", GoodsNameTable[g], name));
        const float rating = RateShipment(seat, g, wharf);
        if (rating > best)
        {
            good = g;
            target = wharf;
        }
        list.Add(rating, g, wharf);
        tracer.Note(rating);
    };
    for (int g = 0; g < GOOD_COUNT; ++g)
    {
        if (!game->CanShipGood(seat, g))
        {
            continue;
        }
        for (int ship = 0; ship < SHIP_COUNT; ++ship)
        {
            if (!game->CanLoadShip(seat, g, ship))
            {
                continue;
            }
            tracer.Trace(AIText("%s -> Ship %d", GoodsNameTable[g], ship + 1));
            const float rating = RateShipment(seat, g, ship);
            // Among cargo ships an equal rating replaces the earlier one, so ties go to the later
            // good and, for the same good, to the later ship.
            if (rating >= best)
            {
                good = g;
                target = ship;
                best = rating;
            }
            list.Add(rating, g, ship);
            tracer.Note(rating);
        }
        // The wharves are only looked at when no good fits a cargo ship, and they replace a
        // cargo ship only by a strictly higher rating. The best rating is not raised by them.
        if (!anyShip && game->CanUseWharf(seat))
        {
            considerWharf(g, WHARF_TARGET, "Wharf");
        }
        if (!anyShip && game->CanAddToSmallWharf(seat, g))
        {
            considerWharf(g, SMALL_WHARF_TARGET, "SmallWharf");
        }
    }
    tracer.Reset();
    // Nothing was rated, so the list is empty and there is nothing to draw from.
    if (good < 0)
    {
        return;
    }
    if (ShouldPick())
    {
        const CScoredChoice* pick = DrawChoice(list, CScoredChoiceList::HighestFirst);
        // The good and the target must be taken from the same option, since a target is valid only
        // for the good it was rated with.
        good = pick->id;
        target = pick->extra;
    }
    // The target alone selects the branch. Cargo ships use the indexes from 0 to SHIP_COUNT - 1,
    // so both wharf constants have to stay outside that range.
    if (target == WHARF_TARGET)
    {
        if (game->CanUseWharf(seat) && seat->goods[good] > 0)
        {
            game->ShipWithWharf(good);
        }
    }
    else if (target == SMALL_WHARF_TARGET)
    {
        if (game->CanAddToSmallWharf(seat, good))
        {
            game->AddToSmallWharf(seat, good);
        }
    }
    else if (game->CanLoadShip(seat, good, target))
    {
        game->LoadShip(good, target);
    }
    tracer.Reset();
}

// Acts only when the seat has to discard. It looks for the lowest rating, the reverse of the other
// decisions, so the random pick also draws with LowestFirst.
void CAIBase::DecideStorage()
{
    Game* const game = GetAIDocument()->GetGame();
    Player* const seat = game->currentPlayer;
    if (!game->MustDiscard(seat))
    {
        return;
    }
    CScoredChoiceList list;
    float lowest = FLT_MAX;
    int chosen = -1;
    for (int good = 0; good < GOOD_COUNT; ++good)
    {
        // Goods the seat does not hold are left out, because a low rating for one of them could
        // otherwise win the search.
        if (seat->goods[good] == 0)
        {
            continue;
        }
        const float rating = RateStorage(good);
        // The strict comparison keeps the earlier good when ratings are equal.
        if (rating < lowest)
        {
            chosen = good;
            lowest = rating;
        }
        list.Add(rating, good, 0);
    }
    if (chosen >= 0 && ShouldPick())
    {
        chosen = DrawChoice(list, CScoredChoiceList::LowestFirst)->id;
    }
    tracer.Reset();
    if (chosen >= 0)
    {
        game->KeepGoods(chosen);
    }
    tracer.Reset();
}
