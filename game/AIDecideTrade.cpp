// The trader's sale, the captain's loading and the good given up in the storage step.
#include <cfloat>

#include "game/AIPlayer.h"
#include "game/Doc.h"
#include "game/Game.h"

namespace
{
// Sale routes, the extra field of a sale option.
constexpr int TRADING_HOUSE_ROUTE = 0;
// DecideSale turns any nonzero extra back into this route, so the trading house has to stay the
// one with 0.
constexpr int TRADING_POST_ROUTE = 1;
} // namespace

// Rates every good the seat could sell by either route against selling nothing, then makes the
// chosen sale. ShouldPick can replace the best option by one that Pick takes from the sorted list.
void CAIBase::DecideSale()
{
    Game* const game = GetDoc()->GetGame();
    const Player* const seat = game->currentPlayer;
    CScoredChoiceList list;
    tracer.Note(6);
    tracer.Trace("GoodNone");
    // Selling nothing sets the mark to reach but is not added to the list, so a pick from the list
    // is a sale.
    float best = RateSale(-1, TRADING_HOUSE_ROUTE);
    int chosen = -1;
    int route = TRADING_HOUSE_ROUTE;
    tracer.Note(best);
    for (int good = 0; good < GOOD_COUNT; ++good)
    {
        if (game->CanSell(good))
        {
            tracer.Trace(AIText("%s [TH]", GoodsNameTable[good]));
            const float rating = RateSale(good, TRADING_HOUSE_ROUTE);
            // A tie goes to the later option, and a sale that only equals selling nothing is still
            // made. With 2.0 for nothing, 2.0 for good 1 and 1.5 for good 3, good 1 is chosen.
            if (rating >= best)
            {
                chosen = good;
                route = TRADING_HOUSE_ROUTE;
                best = rating;
            }
            list.Add(rating, good, TRADING_HOUSE_ROUTE);
            tracer.Note(rating);
        }
        // The trading post is tested apart from CanSell, so one good can stand in the list twice,
        // told apart by its extra field.
        if (seat->goods[good] > 0 && game->CanUseTradingPost())
        {
            tracer.Trace(AIText("%s [TP]", GoodsNameTable[good]));
            const float rating = RateSale(good, TRADING_POST_ROUTE);
            if (rating >= best)
            {
                chosen = good;
                route = TRADING_POST_ROUTE;
                best = rating;
            }
            list.Add(rating, good, TRADING_POST_ROUTE);
            tracer.Note(rating);
        }
    }
    tracer.Reset();
    // A chosen good means at least one option was added, so Pick is not called on an empty list.
    // When selling nothing rates highest, ShouldPick is not even asked.
    if (chosen >= 0 && ShouldPick())
    {
        list.Sort(CScoredChoiceList::HighestFirst);
        const CScoredChoice* pick = list.Pick(p1, p2, p3);
        chosen = pick->id;
        route = pick->extra != 0 ? TRADING_POST_ROUTE : TRADING_HOUSE_ROUTE;
    }
    if (chosen >= 0)
    {
        if (route == TRADING_POST_ROUTE)
        {
            // The same conditions under which the option was listed are tested again just before
            // the game state changes.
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

// Rates each pair of good and target that the game allows, a target being a cargo ship's index or
// one of the two wharf constants, and then carries out one of them. There is no rating for
// shipping nothing: as soon as an option is chosen, the seat tries to ship.
void CAIBase::DecideShipment()
{
    Game* const game = GetDoc()->GetGame();
    Player* const seat = game->currentPlayer;
    CScoredChoiceList list;
    float best = -FLT_MAX;
    int good = -1;
    int target = -1;
    tracer.Note(7);
    // Asked once for the seat as a whole, before the loop: a good that fits no ship does not open
    // the wharves while another good can still be loaded.
    const bool anyShip = game->CanLoadAnyShip(seat);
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
            // The start value of -FLT_MAX lets the first ordinary rating in, and equal ratings go
            // to the later ship or the later good.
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
            tracer.Trace(AIText("%s -> Wharf", GoodsNameTable[g]));
            const float rating = RateShipment(seat, g, WHARF_TARGET);
            if (rating > best)
            {
                good = g;
                target = WHARF_TARGET;
            }
            list.Add(rating, g, WHARF_TARGET);
            tracer.Note(rating);
        }
        if (!anyShip && game->CanAddToSmallWharf(seat, g))
        {
            tracer.Trace(AIText("%s -> SmallWharf", GoodsNameTable[g]));
            const float rating = RateShipment(seat, g, SMALL_WHARF_TARGET);
            if (rating > best)
            {
                good = g;
                target = SMALL_WHARF_TARGET;
            }
            list.Add(rating, g, SMALL_WHARF_TARGET);
            tracer.Note(rating);
        }
    }
    tracer.Reset();
    // Nothing was chosen, so this leaves before ShouldPick and before good could be used as an
    // index.
    if (good < 0)
    {
        return;
    }
    if (ShouldPick())
    {
        list.Sort(CScoredChoiceList::HighestFirst);
        const CScoredChoice* pick = list.Pick(p1, p2, p3);
        good = pick->id;
        // The extra field holds the target in the same encoding as above, so good and target must
        // be taken from the same entry.
        target = pick->extra;
    }
    // The wharf constants are sorted out first; whatever remains is used as a cargo ship index.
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

// Does nothing unless the seat must discard. Otherwise it rates each good the seat holds and hands
// the one with the lowest rating, or a pick from the list, to KeepGoods.
void CAIBase::DecideStorage()
{
    Game* const game = GetDoc()->GetGame();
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
        if (seat->goods[good] == 0)
        {
            continue;
        }
        const float rating = RateStorage(good);
        // The strict comparison keeps the earlier good on a tie, unlike the sale: ratings 3, 1, 1
        // choose the second good.
        if (rating < lowest)
        {
            chosen = good;
            lowest = rating;
        }
        list.Add(rating, good, 0);
    }
    if (chosen >= 0 && ShouldPick())
    {
        // Here the lowest rating is the preferred one, so the order is the reverse of the sale's
        // and the shipment's.
        list.Sort(CScoredChoiceList::LowestFirst);
        chosen = list.Pick(p1, p2, p3)->id;
    }
    tracer.Reset();
    if (chosen >= 0)
    {
        game->KeepGoods(chosen);
    }
    tracer.Reset();
}
