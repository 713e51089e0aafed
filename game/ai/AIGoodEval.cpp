/*
 * Rates a barrel of a good as the average of two votes. The first joins the good's price with the
 * seat's need of money; the second asks either about selling or about shipping, depending on need,
 * stage and which of the two role cards is present. RateGood supplies a fresh sheet.
 */
#include "game/ai/AIGoodEval.h"

#include "game/rules/Game.h"

namespace
{
// Price level of each good: corn Lo, indigo and sugar Med, tobacco and coffee Hi.
constexpr int PriceLevel[GOOD_COUNT] = {Lo, Med, Med, Hi, Hi};
} // namespace

float RateGoodOn(CAIPlayer& ai, int good, AIRatingSheet& sheet)
{
    const Game& game = RatedGame();
    const Player& seat = RatedSeat();
    const int moneyNeed = ai.AssessCriterion(aicrit::MoneyNeed, 0);
    const int price = PriceLevel[good];
    sheet.Vote(ai.CombineLevelsSum(price, moneyNeed), "Worth(price=%s,moneyNeed=%s)",
               LevelName(price), LevelName(moneyNeed));

    bool trading = moneyNeed == Hi || ai.AssessCriterion(aicrit::Stage, 0) == Lo;
    // Only one switch can happen: with both cards at -1, a trading forecast turns to shipping and
    // a shipping forecast to trading.
    if (trading && game.roleCards[RoleTrader] == -1)
    {
        trading = false;
    }
    else if (!trading && game.roleCards[RoleCaptain] == -1)
    {
        trading = true;
    }

    if (trading)
    {
        int grade = VeryBad;
        if (seat.GetBuildingColonists(TradingPost) != 0 || game.HasTradingHouseRoom())
        {
            grade = good >= GoodTobacco ? VeryGood : Good;
            // A good already in the trading house is refused unless the Office is staffed, which
            // overrides the grade above.
            if (seat.GetBuildingColonists(Office) == 0 && InTradingHouse(game, good))
            {
                grade = VeryBad;
            }
        }
        sheet.Vote(grade, "TradingPrognosis");
    }
    else
    {
        bool outlet =
            seat.GetBuildingColonists(Wharf) != 0 || seat.GetBuildingColonists(SmallWharf) != 0;
        for (const Ship& ship : game.ships)
        {
            outlet = outlet || ship.good == -1 || (ship.good == good && ship.GetFreeSpace() > 0);
        }
        sheet.Vote(outlet ? VeryGood : VeryBad, "ShippingPrognosis");
    }
    return sheet.Average();
}

float CAIPlayer::RateGood(int good)
{
    AIRatingSheet sheet(tracer);
    return RateGoodOn(*this, good, sheet);
}
