/*
 * Checks how the AI sells in the trader phase and how it ships and stores goods in the captain
 * phase. TurnOfSeatOne clears seat 1 and the ships; a test then deals buildings and goods, scripts
 * ratings and calls DecideSale or DecideShipment, or TakeTurn where the level's pick parameters
 * count. Sales are rated by good and way, 0 for the trading house and 1 for the Trading Post, with
 * {-1, 0} for selling nothing. Shipments are rated by good and target, which is a ship index or a
 * wharf constant.
 */
#include <gtest/gtest.h>

#include "tests/support/game/AITestGame.h"

namespace
{
// A turn of seat 1 in the phase; seat 0 chose the role.
Player* TurnOfSeatOne(AITestGame& t, int32_t phase)
{
    t.SetTurn(1, phase);
    t.game->roleChooser = 0;
    // Callers must hand out buildings and goods after this helper returns, since it clears the
    // seat.
    t.ClearSeat(1);
    for (Ship& ship : t.game->ships)
    {
        ship.Clear();
    }
    return t.Seat(1);
}

TEST(AIDecideTradeTest, SaleRatedAsHighAsSellingNothingIsMade)
{
    const struct
    {
        float corn;
        bool sold;
    } cases[] = {{0.2f, true}, {0.3f, true}, {0.1f, false}};
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        Player* seat = TurnOfSeatOne(t, RoleTrader);
        seat->goods[GoodIndigo] = 1;
        // The field named corn holds the rating of the indigo sale. At 0.2 it ties with selling
        // nothing and the sale is made; at 0.1 the barrel is kept.
        ai.sale = {{{-1, 0}, 0.2f}, {{GoodIndigo, 0}, c.corn}};
        ai.DecideSale();
        EXPECT_EQ(seat->goods[GoodIndigo], c.sold ? 0 : 1) << c.corn;
        // Indigo brings 1 doubloon in the trading house, so the purse shows the sale as well.
        EXPECT_EQ(seat->doubloons, c.sold ? 1 : 0);
    }
}

TEST(AIDecideTradeTest, TradingPostRouteFollowsItsRating)
{
    AITestGame t(3);
    ScriptedAI ai;
    Player* seat = TurnOfSeatOne(t, RoleTrader);
    t.GiveBuilding(1, TradingPost, 1);
    seat->goods[GoodSugar] = 1;
    // Sugar already lies in the house, which takes no second barrel of it here, so the Trading
    // Post is the one way left to sell.
    t.game->tradingHouse[0] = GoodSugar;
    ai.sale = {{{-1, 0}, -1.0f}, {{GoodSugar, 1}, 0.5f}};
    ai.DecideSale();
    EXPECT_EQ(seat->goods[GoodSugar], 0);
    // The next place is still empty: the barrel went to the Trading Post and not to the house.
    EXPECT_EQ(t.game->tradingHouse[1], -1);
}

// The weaker levels draw their sale from the options sorted best first: the drawn option's good
// goes the drawn option's way, the trading house or the Trading Post, whatever the best option's.
TEST(AIDecideTradeTest, ADrawnSaleGoesTheWayOfTheDrawnOption)
{
    // A draw of 0.2: a Beginner's third option, an Amateur's second.
    constexpr int FIFTH_DRAW = 6553;
    // A draw of 0: a Beginner takes the option a second draw names, an Amateur his third.
    constexpr int ZERO_DRAW = 0;
    constexpr CPickParameters AMATEUR_PICK = LevelPickParameters[SeatAiAmateur];
    enum class Way
    {
        House,
        Post
    };
    const struct
    {
        const char* what;
        CPickParameters pick;
        std::deque<int> draws;
        int32_t good;
        Way way;
    } cases[] = {
        {"beginner, second option", BEGINNER_PICK, {SECOND_OPTION_DRAW}, GoodSugar, Way::Post},
        {"beginner, third option", BEGINNER_PICK, {FIFTH_DRAW}, GoodSugar, Way::House},
        {"beginner, any option: the fourth", BEGINNER_PICK, {ZERO_DRAW, 3}, GoodCorn, Way::Post},
        {"amateur, second option", AMATEUR_PICK, {FIFTH_DRAW}, GoodSugar, Way::Post},
        {"amateur, third option", AMATEUR_PICK, {ZERO_DRAW}, GoodSugar, Way::House},
    };
    // Each good appears twice among the options, once for each way, so a mix-up of the drawn
    // option's good with the best option's way would show. In the case with two draws the 3 counts
    // from 0 and so names the fourth option, corn to the post.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        Player* seat = TurnOfSeatOne(t, RoleTrader);
        t.GiveBuilding(1, TradingPost, 1);
        seat->goods[GoodCorn] = 1;
        seat->goods[GoodSugar] = 1;
        // Best first: corn to the house, sugar to the post, sugar to the house, corn to the post.
        ai.sale = {{{-1, 0}, -1.0f},
                   {{GoodCorn, 0}, 0.9f},
                   {{GoodSugar, 1}, 0.5f},
                   {{GoodSugar, 0}, 0.3f},
                   {{GoodCorn, 1}, 0.1f}};
        // The supply tells the two ways apart: a barrel sold through the Trading Post returns to
        // it, one sold to the house lies in a trading house place instead.
        const int32_t supply = t.game->goodsSupply[c.good];
        const ScriptedDraws draws(c.draws);
        ai.TakeTurn(c.pick.p1, c.pick.p2, c.pick.p3);
        for (const int32_t good : {GoodCorn, GoodSugar})
        {
            // Each good starts with one barrel, so the drawn good falls to 0 and the other stays
            // at 1.
            EXPECT_EQ(seat->goods[good], good == c.good ? 0 : 1) << "good " << good;
        }
        EXPECT_EQ(t.game->tradingHouse[0], c.way == Way::House ? c.good : -1);
        EXPECT_EQ(t.game->goodsSupply[c.good], supply + (c.way == Way::Post ? 1 : 0));
    }
}

TEST(AIDecideTradeTest, GoodsThatFitACargoShipNeverGoToTheWharf)
{
    AITestGame t(3);
    ScriptedAI ai;
    Player* seat = TurnOfSeatOne(t, RoleCaptain);
    t.GiveBuilding(1, Wharf, 1);
    seat->goods[GoodCorn] = 2;
    // The Wharf has the highest rating on purpose. Both ships are empty and can take corn, so its
    // 1.0 must not count against their 0.5.
    ai.shipment = {{{GoodCorn, WHARF_TARGET}, 1.0f}, {{GoodCorn, 0}, 0.5f}, {{GoodCorn, 1}, 0.5f}};
    ai.DecideShipment();
    EXPECT_EQ(seat->wharfBarrels, 0);
    // Ship 1 rated as high as ship 0 replaces it.
    EXPECT_EQ(t.game->ships[1].good, GoodCorn);
    EXPECT_EQ(t.game->ships[0].good, -1);
}

TEST(AIDecideTradeTest, WharvesReplaceTheChoiceOnlyByAStrictlyHigherRating)
{
    const struct
    {
        const char* what;
        float wharf, smallWharf;
        int target;
    } cases[] = {
        {"wharf only", 0.5f, -2.0f, WHARF_TARGET},
        // The wharves never raise the best rating, so a later wharf option replaces an earlier
        // one whenever it rates above the best cargo ship option.
        {"small wharf after the wharf", 0.5f, 0.3f, SMALL_WHARF_TARGET},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        Player* seat = TurnOfSeatOne(t, RoleCaptain);
        // Every ship carries another good, so corn fits none.
        for (int32_t s = 0; s < SHIP_COUNT; ++s)
        {
            t.game->ships[s].good = GoodIndigo + s;
            t.game->ships[s].load = 1;
        }
        t.GiveBuilding(1, Wharf, 1);
        // A rating of -2.0 marks a case without a Small Wharf, so the building is not given at
        // all.
        if (c.smallWharf > -2.0f)
        {
            t.GiveBuilding(1, SmallWharf, 1);
        }
        seat->goods[GoodCorn] = 2;
        ai.shipment = {{{GoodCorn, WHARF_TARGET}, c.wharf},
                       {{GoodCorn, SMALL_WHARF_TARGET}, c.smallWharf}};
        ai.DecideShipment();
        // The Wharf's counter rises by both barrels of corn, the Small Wharf's by 1 from the same
        // 2 barrels.
        EXPECT_EQ(seat->wharfBarrels, c.target == WHARF_TARGET ? 2 : 0);
        EXPECT_EQ(seat->smallWharfBarrels[GoodCorn], c.target == SMALL_WHARF_TARGET ? 1 : 0);
    }
}

TEST(AIDecideTradeTest, StorageGivesUpTheLowestRatedGood)
{
    const struct
    {
        const char* what;
        CPickParameters pick;
        int draw;
        int givenUp;
    } cases[] = {
        {"professional", LevelPickParameters[SeatAiProfessional], 0, GoodIndigo},
        {"beginner, best draw", BEGINNER_PICK, 32767, GoodIndigo},
        {"beginner, second draw", BEGINNER_PICK, SECOND_OPTION_DRAW, GoodCorn},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        Player* seat = TurnOfSeatOne(t, RoleCaptain);
        // Turns the captain phase from shipping to storing, so TakeTurn asks the storage ratings.
        t.game->storageStep = 1;
        seat->goods[GoodCorn] = 2;
        seat->goods[GoodIndigo] = 2;
        seat->goods[GoodSugar] = 2;
        // Goods are given up worst first: indigo at -0.3, then corn at 0.1, then sugar at 0.5.
        // That makes the second option corn.
        ai.storage = {{GoodCorn, 0.1f}, {GoodIndigo, -0.3f}, {GoodSugar, 0.5f}};
        const ScriptedDraws draws({c.draw});
        ai.TakeTurn(c.pick.p1, c.pick.p2, c.pick.p3);
        for (int32_t g = GoodCorn; g <= GoodSugar; ++g)
        {
            // One turn gives up a single kind completely; the two others keep both barrels.
            EXPECT_EQ(seat->goods[g], g == c.givenUp ? 0 : 2) << "good " << g;
        }
    }
}

TEST(AIDecideTradeTest, StorageGivesUpTheEarlierOfTwoEquallyRatedGoods)
{
    AITestGame t(3);
    ScriptedAI ai;
    Player* seat = TurnOfSeatOne(t, RoleCaptain);
    t.game->storageStep = 1;
    seat->goods[GoodCorn] = 2;
    seat->goods[GoodIndigo] = 2;
    seat->goods[GoodSugar] = 2;
    // Corn at 0.5 is out of the running; indigo and sugar tie at -0.3, and indigo goes because it
    // comes first in the order of goods.
    ai.storage = {{GoodCorn, 0.5f}, {GoodIndigo, -0.3f}, {GoodSugar, -0.3f}};
    const CPickParameters& pick = LevelPickParameters[SeatAiProfessional];
    const ScriptedDraws draws({0});
    ai.TakeTurn(pick.p1, pick.p2, pick.p3);
    EXPECT_EQ(seat->goods[GoodCorn], 2);
    EXPECT_EQ(seat->goods[GoodIndigo], 0);
    EXPECT_EQ(seat->goods[GoodSugar], 2);
}

TEST(AIDecideTradeTest, SingleKindIsGivenUpAtEveryLevel)
{
    for (int level = SeatAiBeginner; level <= SeatAiProfessional; ++level)
    {
        AITestGame t(3);
        ScriptedAI ai;
        Player* seat = TurnOfSeatOne(t, RoleCaptain);
        t.game->storageStep = 1;
        seat->goods[GoodCoffee] = 3;
        const CPickParameters& pick = LevelPickParameters[level];
        // Draws of 0 lead the weaker levels away from the best option when they have several. With
        // a single kind held, every level must still end at coffee.
        const ScriptedDraws draws({0, 0});
        ai.TakeTurn(pick.p1, pick.p2, pick.p3);
        // The last kind keeps one barrel, so 3 fall to 1, whereas a kind given up beside two
        // others in the tests above falls to 0.
        EXPECT_EQ(seat->goods[GoodCoffee], 1) << "level " << level;
    }
}
} // namespace
