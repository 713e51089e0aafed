/*
 * Rates goods for two decisions of the current seat: selling one in the trader phase and keeping
 * one in storage. A sale is graded by its price first, then, unless only the price is asked for,
 * by how far it would block the trading house for other seats. Storage weighs the good's worth and
 * its share of the seat's stock.
 */
#include "game/ai/AISaleEval.h"

#include <algorithm>

#include "game/rules/Game.h"

namespace
{
bool ProducesHighValue(const Player& seat)
{
    return seat.GetProduction(GoodTobacco) > 0 || seat.GetProduction(GoodCoffee) > 0;
}

// A seat still to act in this trader phase holds the good and can sell it only at the trading
// house, where the sale would block it.
bool HasLaterHolder(const Game& game, int good)
{
    // Play runs round from the role chooser, so the seats from the next one up to the chooser are
    // those still to act; for the last seat the walk is empty.
    for (int seat = game.NextSeat(game.actingPlayer); seat != game.roleChooser;
         seat = game.NextSeat(seat))
    {
        const Player* player = game.GetPlayer(seat);
        if (player != nullptr && player->goods[good] >= 1 &&
            player->GetBuildingColonists(Office) == 0 &&
            player->GetBuildingColonists(TradingPost) == 0)
        {
            return true;
        }
        // Ends the walk after one full round if the chooser was not met.
        if (seat == game.actingPlayer)
        {
            break;
        }
    }
    return false;
}

// Prices from which the grade stops rising.
constexpr int TOP_PRICE = 3;
constexpr int PRICE_TRACE_CAP = 5;
} // namespace

float RateSaleOn(int good, int priceOnly, AIRatingSheet& sheet)
{
    if (good == -1)
    {
        // Without a good, the two votes put the rating halfway between Indifferent and Bad.
        sheet.Vote(Indifferent, "Indifferent");
        sheet.Vote(Bad, "Bad");
        return sheet.Average();
    }
    const Game& game = RatedGame();
    const int price = game.GetSellPrice(good);
    static constexpr int priceGrades[] = {VeryBad, Indifferent, Good};
    // Prices 0, 1 and 2 index the table; the test for TOP_PRICE keeps higher ones out of it.
    sheet.Vote(price >= TOP_PRICE ? VeryGood : priceGrades[price], "Price(%d)",
               std::min(price, PRICE_TRACE_CAP));
    if (priceOnly != 0)
    {
        return sheet.Average();
    }

    bool highValueElsewhere = false;
    // A seat that makes tobacco or coffee itself never casts the blocking vote.
    if (!ProducesHighValue(RatedSeat()))
    {
        for (int seat = 0; seat < game.playerCount; ++seat)
        {
            highValueElsewhere = highValueElsewhere || (seat != game.actingPlayer &&
                                                        ProducesHighValue(*game.GetPlayer(seat)));
        }
    }
    const bool laterHolder = HasLaterHolder(game, good);
    if (highValueElsewhere)
    {
        // Per good: the grade with a later holder, and without one.
        static constexpr int withHolder[GOOD_COUNT] = {Indifferent, Good, Good, VeryGood, VeryGood};
        static constexpr int withoutHolder[GOOD_COUNT] = {VeryBad, Indifferent, Indifferent,
                                                          Indifferent, Indifferent};
        sheet.Vote(laterHolder ? withHolder[good] : withoutHolder[good], "BlockTradingHouse");
    }
    if (good >= GoodSugar && laterHolder)
    {
        int empty = 0;
        for (int place = 0; place < TRADING_HOUSE_PLACES; ++place)
        {
            empty += game.tradingHouse[place] == -1;
        }
        // With a single free place this sale fills the house and shuts out the later holder.
        if (empty == 1)
        {
            sheet.Vote(VeryGood, "StuffTradingHouse");
        }
    }
    return sheet.Average();
}

float RateStorageOn(CAIPlayer& ai, int good, AIRatingSheet& sheet)
{
    const Player& seat = RatedSeat();
    sheet.GetTracer().Trace(GoodsNameTable[good]);
    if (ai.AssessCriterion(aicrit::MoneyNeed, 0) != Lo)
    {
        // The good's number is used directly as the grade.
        sheet.Vote(good, "Price(%d)", good);
    }
    if (ai.AssessCriterion(aicrit::Stage, 0) != Lo)
    {
        const int barrels = seat.goods[good];
        // Whole-number division rounds down: 3 barrels of 8 give 12 / 8 = 1, Bad. An empty stock
        // gives 0. If neither criterion votes, the average is 0.0.
        const int all = seat.CountGoods();
        // The share of the seat's goods in quarters: all of them VeryGood, under a quarter VeryBad.
        sheet.Vote(ClampGrade(all > 0 ? 4 * barrels / all : 0), "Quantity(%d/%d)", barrels, all);
    }
    const float average = sheet.Average();
    sheet.GetTracer().Note(average);
    return average;
}

float CAIPlayer::RateSale(int good, int viaTradingPost)
{
    AIRatingSheet sheet(tracer);
    return RateSaleOn(good, viaTradingPost, sheet);
}

float CAIPlayer::RateStorage(int good)
{
    AIRatingSheet sheet(tracer);
    return RateStorageOn(*this, good, sheet);
}
