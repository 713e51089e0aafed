/*
 * Exercises production in the craftsman phase and sales in the trader phase. Craftsman tests equip
 * seats with plantations and manned buildings, and StartPhase then produces for the seats in one
 * call; the phase stays open only while its chooser has an extra barrel to pick. Trader tests
 * mostly write goods by hand, choose the role and sell seat by seat with EndTurn between, while
 * price checks jump straight to a position with SetTurn. Strip clears a seat first, so expected
 * amounts come only from what the test gives it. Doubloons, goodsSupply and the trading house
 * carry the results from one step to the next.
 */
#include <gtest/gtest.h>

#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;
using gametest::SetTurn;
using gametest::StartedGame;
using gametest::Strip;

// Occupied plantations and working production buildings for n barrels of a good.
void GiveProduction(Player* player, int32_t good, int32_t n)
{
    // The table is indexed by good, so good must lie between 0 and GOOD_COUNT - 1. Corn has -1
    // because it needs no building.
    const int32_t buildings[GOOD_COUNT] = {-1, LargeIndigoPlant, LargeSugarMill, TobaccoStorage,
                                           CoffeeRoaster};
    for (int32_t i = 0; i < n; ++i)
    {
        GivePlantation(player, good);
    }
    if (buildings[good] >= 0)
    {
        // The last argument mans the building, since a good needs both an occupied plantation and
        // a worker in its building. With n of 0 the building stands empty and produces nothing.
        Give(player, buildings[good], n);
    }
}

TEST(Craftsman, ScarceSupplyGoesToTheCraftsmanFirst)
{
    StartedGame started(3);
    Game& game = started.game;
    Strip(started.Seat(0));
    Strip(started.Seat(1));
    GiveProduction(started.Seat(0), GoodIndigo, 2);
    GiveProduction(started.Seat(1), GoodIndigo, 2);
    GiveProduction(started.Seat(1), GoodCorn, 1);
    // Two barrels for a demand of four force the order to show: production is served from the
    // chooser onwards, so Ann takes both and Bob gets none. Corn has its own supply and is not
    // affected.
    game.goodsSupply[GoodIndigo] = 2;
    game.ChooseRole(RoleCraftsman);
    game.StartPhase();
    EXPECT_EQ(started.Seat(0)->goods[GoodIndigo], 2);
    EXPECT_EQ(started.Seat(1)->goods[GoodIndigo], 0);
    EXPECT_EQ(started.Seat(1)->goods[GoodCorn], 1);
    EXPECT_STREQ(game.logLines.GetTail()->text, "Bob produced 1 barrel(s) of Corn");
    // Ann produced only indigo and that supply is now empty, so no good qualifies for her extra
    // barrel.
    EXPECT_EQ(game.phase, -1); // no extra barrel left to choose: the phase is closed
    EXPECT_EQ(game.goodsSupply[GoodIndigo], 0);
}

TEST(Craftsman, FactoryPaysForVariety)
{
    const struct
    {
        int32_t kinds;
        int32_t bonus;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 5}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        // Bob does not choose the role, so neither the extra barrel nor any other chooser's
        // advantage mixes into the doubloons measured below.
        Player* const bob = started.Seat(1);
        Strip(bob);
        Give(bob, Factory);
        for (int32_t good = 0; good < c.kinds; ++good)
        {
            GiveProduction(bob, good, 1);
        }
        const int32_t before = bob->doubloons;
        game.ChooseRole(RoleCraftsman);
        game.StartPhase();
        EXPECT_EQ(bob->doubloons - before, c.bonus) << c.kinds;
    }
}

TEST(Craftsman, LogLinesNameTheReceivedGoodsInOrder)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    Strip(bob);
    // Coffee is set up before corn on purpose: the log must list goods in the order of their
    // numbers, not in the order the seat acquired them.
    GiveProduction(bob, GoodCoffee, 1);
    GiveProduction(bob, GoodCorn, 2);
    game.ChooseRole(RoleCraftsman);
    game.StartPhase();
    const LogEntry* found = nullptr;
    for (ListIterator<LogEntry> it(game.logHistory); it.HasCurrent(); it.Next())
    {
        // A match replaces the earlier one and other entries leave it alone, so the loop ends with
        // the newest entry of this command.
        found = it.Current()->command == LogCraftsman2 ? it.Current() : found;
    }
    ASSERT_NE(found, nullptr);
    // After the seat come pairs of amount and good: 2 of good 0 is the corn, 1 of good 4 the
    // coffee. Goods that were not produced get no pair.
    const int32_t expected[][2] = {{LogParamSeat, 1},
                                   {LogParamNumber, 2},
                                   {LogParamGood, 0},
                                   {LogParamNumber, 1},
                                   {LogParamGood, 4}};
    int32_t i = 0;
    for (ListIterator<LogParam> it(found->params); it.HasCurrent(); it.Next(), ++i)
    {
        EXPECT_EQ(it.Current()->kind, expected[i][0]);
        EXPECT_EQ(it.Current()->value, expected[i][1]);
    }
    // The loop checks only the parameters that are there, so this count is what catches an entry
    // that ends too early.
    EXPECT_EQ(i, 5);
}

TEST(Craftsman, SpecialtyFactoryCountsTheLargestNonCornProduction)
{
    const struct
    {
        int32_t corn, indigo, sugar;
        // The bonus is the largest production of a single good other than corn, minus one. Three
        // corn and one indigo pay 1 - 1 = 0, while three indigo beside two sugar pay 3 - 1 = 2.
        int32_t bonus;
    } cases[] = {{3, 1, 0, 0}, {0, 2, 0, 1}, {1, 3, 2, 2}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        Strip(bob);
        Give(bob, SpecialtyFactory);
        GiveProduction(bob, GoodCorn, c.corn);
        GiveProduction(bob, GoodIndigo, c.indigo);
        GiveProduction(bob, GoodSugar, c.sugar);
        const int32_t before = bob->doubloons;
        game.ChooseRole(RoleCraftsman);
        game.StartPhase();
        EXPECT_EQ(bob->doubloons - before, c.bonus) << c.corn << c.indigo << c.sugar;
    }
}

TEST(Craftsman, ChooserWithLibraryTakesTwoExtraBarrels)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Strip(ann);
    Give(ann, Library);
    // For the chooser this building is paid only when the phase closes, because the extra barrels
    // still count towards production.
    Give(ann, SpecialtyFactory);
    GiveProduction(ann, GoodCorn, 1);
    GiveProduction(ann, GoodSugar, 2);
    game.ChooseRole(RoleCraftsman);
    game.StartPhase();
    ASSERT_EQ(game.phase, RoleCraftsman); // a real choice waits
    // The chooser cannot pass while an extra barrel is still to be picked.
    EXPECT_EQ(game.CanEndTurn(), 0);
    EXPECT_EQ(game.CanTakeExtraGood(GoodIndigo), 0); // not produced
    ASSERT_EQ(game.TakeExtraGood(GoodSugar), 1);
    ASSERT_EQ(game.TakeExtraGood(GoodCorn), 1);
    // Two barrels are the limit with a Library, so sugar is refused now although Ann produces it.
    EXPECT_EQ(game.CanTakeExtraGood(GoodSugar), 0);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogLibraryCraftsman);
    // Read just before EndPhase, so the difference holds only what closing the phase pays: 2 sugar
    // produced and 1 extra make 3, and 3 - 1 = 2.
    const int32_t before = ann->doubloons;
    game.EndPhase();
    EXPECT_EQ(ann->doubloons - before, 2); // three sugar with the extra barrel
    // Both counters belong to one craftsman phase. Left standing, they would cut the next
    // chooser's extra barrels or raise a later bonus.
    EXPECT_EQ(game.extraGoodsTaken, 0);
    EXPECT_EQ(game.chooserProduction[GoodSugar], 0);
}

TEST(Craftsman, WithTheLibraryTheSecondExtraBarrelMayBeOfEveryGoodProducedAndLeft)
{
    // The pairs go up and down through the goods and also repeat one, so the second pick may
    // depend neither on the order nor on being a different kind.
    const struct
    {
        int32_t first;
        int32_t second;
    } cases[] = {{GoodIndigo, GoodCorn},    {GoodCorn, GoodIndigo}, {GoodCoffee, GoodSugar},
                 {GoodCoffee, GoodTobacco}, {GoodCorn, GoodCoffee}, {GoodTobacco, GoodTobacco},
                 {GoodCoffee, GoodCoffee}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const ann = started.Seat(0);
        Strip(ann);
        Give(ann, Library);
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            GiveProduction(ann, good, 1);
        }
        game.ChooseRole(RoleCraftsman);
        game.StartPhase();
        ASSERT_EQ(game.phase, RoleCraftsman) << "five goods to choose from";
        ASSERT_EQ(game.TakeExtraGood(c.first), 1) << c.first;
        // Held goods and supply are read between the two picks, so the checks measure the second
        // barrel alone, even when both are of the same good.
        const int32_t held = ann->goods[c.second];
        const int32_t supply = game.goodsSupply[c.second];
        EXPECT_EQ(game.TakeExtraGood(c.second), 1) << c.first << " then " << c.second;
        EXPECT_EQ(ann->goods[c.second], held + 1);
        EXPECT_EQ(game.goodsSupply[c.second], supply - 1);
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            EXPECT_EQ(game.CanTakeExtraGood(good), 0) << "no third barrel: " << good;
        }
    }
}

TEST(Trader, PriceByPrivilegeLibraryAndMarkets)
{
    struct Case
    {
        const char* what;
        int32_t good;
        bool trader, library, small, large;
        int32_t price;
    };
    // Base prices run from 0 for corn to 4 for coffee. The trader's privilege adds 1, a Library 1
    // more but only with that privilege, a small market 1 and a large market 2. Coffee with
    // everything gives 4 + 1 + 1 + 1 + 2 = 9.
    const Case cases[] = {
        {"corn", GoodCorn, false, false, false, false, 0},
        {"coffee", GoodCoffee, false, false, false, false, 4},
        {"trader", GoodSugar, true, false, false, false, 3},
        {"library without privilege", GoodSugar, false, true, false, false, 2},
        {"everything", GoodCoffee, true, true, true, true, 9},
        {"markets", GoodIndigo, false, false, true, true, 4},
    };
    for (const Case& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        // The first element spells out std::pair so that the list's type can be deduced; the other
        // two then convert to it.
        for (const auto& [owned, id] :
             {std::pair{c.library, Library}, {c.small, SmallMarket}, {c.large, LargeMarket}})
        {
            if (owned)
            {
                Give(bob, id);
            }
        }
        SetTurn(game, RoleTrader, 1, c.trader ? 1 : 0);
        EXPECT_EQ(game.GetSellPrice(c.good), c.price) << c.what;
    }
}

TEST(Trader, EachGoodOnceUnlessTheSellerHasAnOffice)
{
    StartedGame started(3);
    Game& game = started.game;
    game.ChooseRole(RoleTrader);
    started.Seat(0)->goods[GoodTobacco] = 1;
    started.Seat(1)->goods[GoodTobacco] = 1;
    started.Seat(2)->goods[GoodTobacco] = 1;
    ASSERT_EQ(game.Sell(GoodTobacco), 1);
    // Two doubloons from the start, three for tobacco and one for the trader's privilege.
    EXPECT_EQ(started.Seat(0)->doubloons, 2 + 4);
    game.EndTurn();
    // Bob holds tobacco, but the house already has one. As it is his only good, he cannot trade at
    // all.
    EXPECT_EQ(game.CanSell(GoodTobacco), 0);
    EXPECT_EQ(game.CanTrade(), 0);
    game.EndTurn();
    // The Office arrives only now, so the difference from Bob's refusal comes from the building
    // alone. The second tobacco takes the next free place in the house.
    Give(started.Seat(2), Office);
    ASSERT_EQ(game.Sell(GoodTobacco), 1);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogTraderOffice);
    EXPECT_EQ(game.tradingHouse[1], GoodTobacco);
}

TEST(Trader, HouseEmptiedOnlyWhenFull)
{
    // The house has four places. With three taken it keeps its barrels, so the corn supply stays
    // at 10 - 3 = 7; with four it is cleared after the last seat's turn and the supply is back at
    // 10. Both cases end with room.
    for (const int32_t full : {3, 4})
    {
        StartedGame started(3);
        Game& game = started.game;
        for (int32_t place = 0; place < full; ++place)
        {
            game.tradingHouse[place] = GoodCorn;
            --game.goodsSupply[GoodCorn];
        }
        game.ChooseRole(RoleTrader);
        for (int32_t seat = 0; seat < 3; ++seat)
        {
            game.EndTurn();
        }
        EXPECT_EQ(game.HasTradingHouseRoom(), 1) << full;
        EXPECT_EQ(game.goodsSupply[GoodCorn], full == 4 ? 10 : 10 - full) << full;
    }
}

TEST(Trader, TradingPostSellsOutsideTheHouse)
{
    StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Give(ann, TradingPost);
    Give(ann, LargeMarket);
    ann->goods[GoodCoffee] = 1;
    game.tradingHouse[0] = GoodCoffee;
    game.ChooseRole(RoleTrader);
    // The house refuses a second coffee, yet CanTrade still says yes because the post does not
    // look at what the house holds.
    EXPECT_EQ(game.CanSell(GoodCoffee), 0);
    EXPECT_EQ(game.CanTrade(), 1);
    EXPECT_EQ(game.SellTradingPost(GoodSugar), 0);
    ASSERT_EQ(game.SellTradingPost(GoodCoffee), 1);
    // Coffee brings 4 and the privilege 1. The large market would add 2 in the house but counts
    // for nothing here.
    EXPECT_EQ(ann->doubloons, 2 + 5); // no market bonus
    // A barrel sold at the post returns to the supply at once and takes no place in the house.
    // Ann's coffee was written in without a debit, so the sale lifts the supply above its starting
    // amount.
    EXPECT_EQ(game.goodsSupply[GoodCoffee], 10);
    EXPECT_EQ(game.tradingPostGood, GoodCoffee);
    game.EndTurn();
    EXPECT_EQ(game.tradingPostGood, -1);
}

// A trader turn makes one sale, through the house or the post: a second click while the turn
// waits to end sells nothing, and the next seat sells again.
TEST(Trader, OneSaleATurnWhereverItGoes)
{
    const struct
    {
        const char* name;
        bool firstAtThePost;
        bool secondAtThePost;
    } cases[] = {
        {"house, then house", false, false},
        {"house, then post", false, true},
        {"post, then house", true, false},
        {"post, then post", true, true},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3, EditionExpansion);
        Game& game = started.game;
        for (const int32_t seat : {0, 1})
        {
            Give(started.Seat(seat), TradingPost);
            // Two different goods are needed: a second sale of indigo could be refused merely
            // because the house already holds it, whereas sugar can be refused only because the
            // turn's sale is spent.
            for (const int32_t good : {GoodIndigo, GoodSugar})
            {
                --game.goodsSupply[good];
                ++started.Seat(seat)->goods[good];
            }
        }
        game.ChooseRole(RoleTrader);
        const auto sell = [&game](bool post, int32_t good)
        { return post ? game.SellTradingPost(good) : game.Sell(good); };
        ASSERT_EQ(sell(c.firstAtThePost, GoodIndigo), 1) << c.name;
        const int32_t doubloons = started.Seat(0)->doubloons;
        EXPECT_EQ(game.CanTrade(), 0) << c.name;
        EXPECT_EQ(game.CanSell(GoodSugar), 0) << c.name;
        EXPECT_EQ(game.CanUseTradingPost(), 0) << c.name;
        EXPECT_EQ(sell(c.secondAtThePost, GoodSugar), 0) << c.name;
        EXPECT_EQ(started.Seat(0)->goods[GoodSugar], 1) << c.name;
        EXPECT_EQ(started.Seat(0)->doubloons, doubloons) << c.name;
        EXPECT_EQ(game.TryAutoMove(), 1) << c.name << ": the turn may end";
        game.EndTurn();
        EXPECT_EQ(sell(c.secondAtThePost, GoodSugar), 1) << c.name << ": the next seat sells";
    }
}
} // namespace
