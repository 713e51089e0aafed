// Tables of cases for the rules where a wrong number would silently change play: production
// and its bonuses, prices, shipping and storage, the Black Market credit, final scoring and where
// a colonist may move.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;
using gametest::SetTurn;
using gametest::StartedGame;
using gametest::Strip;

// The parameters of the newest log entry of that command, -1 when there is none.
std::vector<int32_t> LastParams(const Game& game, int32_t command)
{
    // There is no break in the walk, so a later match replaces an earlier one. The newest entry
    // sits at the tail of the history.
    const LogEntry* found = nullptr;
    for (ListIterator<LogEntry> it(game.logHistory); it.HasCurrent(); it.Next())
    {
        found = it.Current()->command == command ? it.Current() : found;
    }
    std::vector<int32_t> values;
    if (found == nullptr)
    {
        // A lone -1 stands for "no such entry". An entry logged without parameters gives an empty
        // vector instead, and the emptied trading house case depends on telling the two apart.
        values.push_back(-1);
        return values;
    }
    for (ListIterator<LogParam> it(found->params); it.HasCurrent(); it.Next())
    {
        values.push_back(it.Current()->value);
    }
    return values;
}

// Gives the seat each building whose flag is set, with a colonist.
void GiveWhere(Player* player, std::initializer_list<std::pair<bool, int32_t>> buildings)
{
    // Buildings are given in list order, and a row whose flags are all false leaves the player
    // untouched.
    for (const auto& [given, id] : buildings)
    {
        if (given)
        {
            Give(player, id);
        }
    }
}

// A seat that produces one barrel of each of the first kinds goods.
void ProduceKinds(Player* player, int32_t kinds)
{
    // Indexed by good, with -1 for corn, which needs no building. The same index serves as the
    // plantation type below, so the first five plantation types must keep the order of the goods.
    // A kinds value above GOOD_COUNT would read past this array.
    const int32_t processing[GOOD_COUNT] = {-1, SmallIndigoPlant, SmallSugarMill, TobaccoStorage,
                                            CoffeeRoaster};
    for (int32_t good = 0; good < kinds; ++good)
    {
        GivePlantation(player, good);
        if (processing[good] >= 0)
        {
            Give(player, processing[good]);
        }
    }
}

TEST(CraftsmanCases, ScarceSupplyServesTheCraftsmanFirst)
{
    StartedGame started(3);
    Game& game = started.game;
    for (int32_t seat = 0; seat < 3; ++seat)
    {
        Strip(started.Seat(seat));
    }
    // The first two seats get identical holdings, each able to make 2 indigo and 1 corn, so any
    // difference between them afterwards comes from the order of service alone.
    for (int32_t seat : {0, 1})
    {
        Player* const player = started.Seat(seat);
        GivePlantation(player, PlantationIndigo);
        GivePlantation(player, PlantationIndigo);
        GivePlantation(player, PlantationCorn);
        Give(player, LargeIndigoPlant, 2);
    }
    // Two barrels must meet a demand for four. The craftsman in seat 0 takes both and leaves none
    // for seat 1, nor for the craftsman's own extra barrel.
    game.goodsSupply[GoodIndigo] = 2;
    ASSERT_EQ(game.ChooseRole(RoleCraftsman), 1);
    game.StartPhase();
    EXPECT_EQ(started.Seat(0)->goods[GoodIndigo], 2);
    EXPECT_EQ(started.Seat(1)->goods[GoodIndigo], 0);
    EXPECT_EQ(started.Seat(1)->goods[GoodCorn], 1);
    // The entry holds the seat, then a barrel count and a good for each kind: seat 0 made 1 corn
    // and 2 indigo.
    EXPECT_EQ(LastParams(game, LogCraftsman2),
              (std::vector<int32_t>{0, 1, GoodCorn, 2, GoodIndigo}));
    // Bob's line names only his corn; the craftsman's one choice, corn, is taken for him.
    EXPECT_EQ(LastParams(game, LogCraftsman), (std::vector<int32_t>{1, 1, GoodCorn}));
    // The privilege can only be corn because the indigo supply is used up by now, and with a
    // single option no player input is awaited.
    EXPECT_EQ(LastParams(game, LogCraftsmanPrivilege), (std::vector<int32_t>{0, GoodCorn}));
    // One corn was produced and one came from the privilege.
    EXPECT_EQ(started.Seat(0)->goods[GoodCorn], 2);
    // A phase of -1 means the game is back at role choice, so the whole craftsman phase ran inside
    // StartPhase.
    EXPECT_EQ(game.phase, -1);
}

TEST(CraftsmanCases, FactoryPaysForTheKindsProduced)
{
    // The pay is one less than the number of kinds up to four and then jumps to 5 for all five.
    // The log command changes with the number of kinds as well, so each row names the one it
    // expects.
    const struct
    {
        int32_t kinds;
        int32_t doubloons;
        int32_t command;
    } cases[] = {{1, 0, LogCraftsman},
                 {2, 1, LogCraftsman2},
                 {3, 2, LogCraftsman3},
                 {4, 3, LogCraftsman4},
                 {5, 5, LogCraftsman5}};
    // Each row starts a new game, because LastParams searches the whole history and an entry left
    // by an earlier row could satisfy a later one.
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        Strip(started.Seat(0));
        Strip(bob);
        Strip(started.Seat(2));
        ProduceKinds(bob, c.kinds);
        Give(bob, Factory);
        // Seat 0 picks the role, so neither the craftsman's extra barrel nor anything else due to
        // the chooser reaches seat 1. The difference in doubloons is the Factory's pay alone.
        const int32_t before = bob->doubloons;
        ASSERT_EQ(game.ChooseRole(RoleCraftsman), 1);
        game.StartPhase();
        EXPECT_EQ(bob->doubloons - before, c.doubloons) << c.kinds;
        // With one kind nothing is paid and no Factory entry is written, hence the lone -1.
        EXPECT_EQ(
            LastParams(game, LogCraftsmanFactory),
            (c.doubloons > 0 ? std::vector<int32_t>{1, c.doubloons} : std::vector<int32_t>{-1}))
            << c.kinds;
        EXPECT_EQ(game.GetPlayer(1)->CountGoods(), c.kinds);
        // One value for the seat plus a count and a good for each kind: five kinds make 11 values.
        EXPECT_EQ(LastParams(game, c.command).size(), static_cast<size_t>(1 + 2 * c.kinds))
            << c.kinds;
    }
}

TEST(CraftsmanCases, SpecialtyFactoryPaysForTheLargestNonCornProduction)
{
    // The pay is the largest count among the goods other than corn, less one, and never below
    // zero. For 2 sugar and 4 tobacco that is 4 - 1 = 3; for 3 corn and 1 indigo the corn is
    // ignored and 1 - 1 = 0.
    const struct
    {
        const char* what;
        int32_t received[GOOD_COUNT];
        int32_t doubloons;
    } cases[] = {
        {"3 corn and 1 indigo", {3, 1, 0, 0, 0}, 0},
        {"3 indigo", {0, 3, 0, 0, 0}, 2},
        {"3 corn and 2 coffee", {3, 0, 0, 0, 2}, 1},
        {"2 sugar and 4 tobacco", {0, 0, 2, 4, 0}, 3},
        {"nothing", {0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        Give(bob, SpecialtyFactory);
        const int32_t before = bob->doubloons;
        // The rule is called directly with made-up production, so no plantations, supply or role
        // choice are needed. The array is indexed by good.
        game.ApplySpecialtyFactory(1, c.received);
        EXPECT_EQ(bob->doubloons - before, c.doubloons) << c.what;
        EXPECT_EQ(
            LastParams(game, LogSpecialtyFactory),
            (c.doubloons > 0 ? std::vector<int32_t>{1, c.doubloons} : std::vector<int32_t>{-1}))
            << c.what;
    }
}

TEST(CraftsmanCases, AqueductWordingOnlyWhenItsBarrelArrived)
{
    // With one colonist in the large plant the basic yield is 1 indigo, and the Aqueduct adds a
    // second. A supply of 1 is spent on the basic barrel, so the second row expects the ordinary
    // wording with 1 barrel. The third row keeps a full supply to show that the wording also stays
    // ordinary when no indigo grows at all.
    const struct
    {
        const char* what;
        bool indigoManned; // else the indigo plantation lies empty and a corn one is manned
        int32_t indigoSupply;
        int32_t command;
        int32_t good;
        int32_t barrels;
    } cases[] = {
        {"bonus received", true, 11, LogAqueductProduction, GoodIndigo, 2},
        {"supply short of the bonus", true, 1, LogCraftsman, GoodIndigo, 1},
        {"no indigo grown", false, 11, LogCraftsman, GoodCorn, 1},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        for (int32_t seat = 0; seat < 3; ++seat)
        {
            Strip(started.Seat(seat));
        }
        Player* const bob = started.Seat(1);
        // The tile is present in every row and only its colonist varies, so the last row tests an
        // idle plantation rather than a missing one.
        GivePlantation(bob, PlantationIndigo, c.indigoManned ? 1 : 0);
        if (!c.indigoManned)
        {
            GivePlantation(bob, PlantationCorn);
        }
        Give(bob, LargeIndigoPlant, 1);
        Give(bob, Aqueduct);
        game.goodsSupply[GoodIndigo] = c.indigoSupply;
        ASSERT_EQ(game.ChooseRole(RoleCraftsman), 1);
        game.StartPhase();
        EXPECT_EQ(LastParams(game, c.command), (std::vector<int32_t>{1, c.barrels, c.good}))
            << c.what;
    }
}

TEST(TraderCases, SalePrices)
{
    // The base price equals the good's index, from 0 for corn to 4 for coffee. The trader adds 1,
    // the Library 1 more but only together with the trader's privilege, the small market 1 and the
    // large market 2. Coffee with everything is 4 + 1 + 1 + 1 + 2 = 9. The trading post counts
    // only the base and the trader's 1, so the same coffee brings 5 there.
    const struct
    {
        int32_t good;
        bool trader;
        bool library;
        bool smallMarket;
        bool largeMarket;
        int32_t price;
        int32_t tradingPostPrice;
    } cases[] = {
        {GoodCorn, false, false, false, false, 0, 0},
        {GoodCorn, true, false, false, false, 1, 1},
        {GoodIndigo, false, true, false, false, 1, 1},
        {GoodSugar, true, true, false, false, 4, 3},
        {GoodTobacco, false, false, true, false, 4, 3},
        {GoodTobacco, false, false, false, true, 5, 3},
        {GoodCoffee, true, true, true, true, 9, 5},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        GiveWhere(
            bob,
            {{c.library, Library}, {c.smallMarket, SmallMarket}, {c.largeMarket, LargeMarket}});
        Give(bob, TradingPost);
        // One barrel goes to the trading post and the other to the trading house.
        bob->goods[c.good] = 2;
        // The third argument is the seat whose turn it is and the fourth the seat that chose the
        // role, so Bob is always to move and holds the privilege only when the last argument is 1.
        SetTurn(game, RoleTrader, 1, c.trader ? 1 : 0);
        EXPECT_EQ(game.GetSellPrice(c.good), c.price) << c.good;
        const int32_t before = bob->doubloons;
        const int32_t supply = game.goodsSupply[c.good];
        ASSERT_EQ(game.SellTradingPost(c.good), 1);
        EXPECT_EQ(bob->doubloons - before, c.tradingPostPrice) << c.good;
        // A barrel sold to the post goes straight back to the supply, unlike one sold to the
        // trading house, which occupies a place there.
        EXPECT_EQ(game.goodsSupply[c.good], supply + 1);
        EXPECT_EQ(game.tradingPostGood, c.good);
        // The house's price, as if the post's sale had been another turn's.
        game.soldThisTurn = 0;
        ASSERT_EQ(game.Sell(c.good), 1);
        // The starting amount was read before both sales, so the two prices add up: 5 + 9 = 14 for
        // the coffee row.
        EXPECT_EQ(bob->doubloons - before, c.tradingPostPrice + c.price) << c.good;
        EXPECT_EQ(LastParams(game, LogTrader), (std::vector<int32_t>{1, c.good, c.price}));
    }
}

TEST(TraderCases, OfficeAndAFullTradingHouse)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Player* const bob = started.Seat(1);
    ann->goods[GoodSugar] = 2;
    bob->goods[GoodSugar] = 1;
    bob->goods[GoodCorn] = 1;
    Give(ann, Office);
    ASSERT_EQ(game.ChooseRole(RoleTrader), 1);
    // Two of the four places are filled by hand, one of them with sugar, so that Ann's sugar is a
    // duplicate from the start.
    game.tradingHouse[0] = GoodIndigo;
    game.tradingHouse[1] = GoodSugar;
    EXPECT_EQ(game.CanSell(GoodSugar), 1); // the Office lets a good in twice
    ASSERT_EQ(game.Sell(GoodSugar), 1);
    // A sale that needed the Office is logged under its own command, and it must be the newest
    // entry.
    EXPECT_EQ(game.logHistory.GetTail()->command, LogTraderOffice);
    game.EndTurn();
    // The turn has passed to Bob, who holds a sugar barrel too, so the refusal comes from the
    // sugar already in the house. His corn is accepted because no corn is there yet.
    EXPECT_EQ(game.CanSell(GoodSugar), 0); // not without one
    EXPECT_EQ(game.CanSell(GoodCorn), 1);
    game.EndTurn();
    // Three barrels stay in the house at the end of the phase.
    game.EndTurn();
    EXPECT_EQ(game.tradingHouse[2], GoodSugar);
    EXPECT_EQ(game.tradingHouse[3], -1);

    // With four, the last from an Office sale, it is emptied.
    game.roleCards[RoleTrader] = RoleTrader;
    // The role card was put back and the game returns to role choice with Ann to move, so the
    // trader can be chosen a second time in the same game.
    SetTurn(game, -1, 0, 0);
    ASSERT_EQ(game.ChooseRole(RoleTrader), 1);
    // Read before the sale. The house then holds indigo and two sugar, and Ann's last barrel makes
    // three sugar.
    const int32_t sugar = game.goodsSupply[GoodSugar];
    ASSERT_EQ(game.Sell(GoodSugar), 1);
    // All three seats must end their turns, since the house is emptied at the end of the phase and
    // not by the fourth sale itself.
    game.EndTurn();
    game.EndTurn();
    game.EndTurn();
    for (const int32_t place : game.tradingHouse)
    {
        EXPECT_EQ(place, -1);
    }
    // The sugar placed by hand at the start and Ann's two sales all return to the supply.
    EXPECT_EQ(game.goodsSupply[GoodSugar], sugar + 3);
    // The entry exists but carries no parameters. Had it not been written, the result would be a
    // single -1.
    EXPECT_EQ(LastParams(game, LogTradingHouseEmptied), std::vector<int32_t>{});
}

TEST(CaptainCases, WhichShipMayTakeAGood)
{
    // A ship is written as its good, its capacity and its load, with -1 as the good of an empty
    // ship. The allowed flags follow the ships' order. In the third row indigo is refused by the
    // corn ship although that ship has room for four more.
    const struct
    {
        const char* what;
        Ship ships[SHIP_COUNT];
        int32_t good;
        int32_t allowed[SHIP_COUNT];
    } cases[] = {
        {"corn must go on the corn ship",
         {{-1, 4, 0}, {-1, 5, 0}, {GoodCorn, 6, 2}},
         GoodCorn,
         {0, 0, 1}},
        {"a full corn ship takes no more corn",
         {{-1, 4, 0}, {-1, 5, 0}, {GoodCorn, 6, 6}},
         GoodCorn,
         {0, 0, 0}},
        {"indigo on either empty ship",
         {{-1, 4, 0}, {-1, 5, 0}, {GoodCorn, 6, 2}},
         GoodIndigo,
         {1, 1, 0}},
        {"a ship carries one good",
         {{GoodSugar, 4, 1}, {GoodCorn, 5, 1}, {GoodCoffee, 6, 1}},
         GoodIndigo,
         {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        // Bob always holds three barrels of the good, so a refusal can only come from the state of
        // the ships.
        bob->goods[c.good] = 3;
        std::copy(c.ships, c.ships + SHIP_COUNT, game.ships);
        SetTurn(game, RoleCaptain, 1, 0);
        for (int32_t ship = 0; ship < SHIP_COUNT; ++ship)
        {
            EXPECT_EQ(game.CanLoadShip(bob, c.good, ship), c.allowed[ship]) << c.what << ship;
        }
    }
}

TEST(CaptainCases, ShippedBarrelsAndPointsByPrivilegeHarbourAndLibrary)
{
    // Three barrels are shipped in every row and give 3 points. The Harbour adds 1, the captain's
    // first turn adds 1, and the Library adds 1 more only when that privilege applies. All
    // together make 3 + 1 + 1 + 1 = 6. On a later lap the privilege is gone and the Library with
    // it, leaving 3 + 1 = 4.
    const struct
    {
        const char* what;
        bool captain;
        int32_t laps;
        bool harbour;
        bool library;
        int32_t points;
    } cases[] = {
        {"plain", false, 0, false, false, 3},
        {"harbour", false, 0, true, false, 4},
        {"captain's first turn", true, 0, false, false, 4},
        {"captain with library", true, 0, false, true, 5},
        {"captain with harbour and library", true, 0, true, true, 6},
        {"captain on a later lap", true, 1, true, true, 4},
        {"library without the privilege", false, 0, false, true, 3},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        GiveWhere(bob, {{c.harbour, Harbour}, {c.library, Library}});
        // Four barrels for a ship with room for three: one stays with him.
        bob->goods[GoodSugar] = 4;
        // This ship holds five, so a load of 2 leaves room for exactly three.
        game.ships[1].load = 2;
        game.ships[1].good = GoodSugar;
        SetTurn(game, RoleCaptain, 1, c.captain ? 1 : 0);
        // Zero laps marks the captain's first turn of the phase, the only one that earns the
        // privilege point.
        game.chooserLaps = c.laps;
        const int32_t supply = game.vpChipSupply;
        ASSERT_EQ(game.LoadShip(GoodSugar, 1), 1) << c.what;
        EXPECT_EQ(bob->vpChips, c.points) << c.what;
        // Every point gained, bonuses included, must leave the common chip supply.
        EXPECT_EQ(game.vpChipSupply, supply - c.points) << c.what;
        EXPECT_EQ(bob->goods[GoodSugar], 1) << c.what;
        EXPECT_EQ(game.ships[1].load, 5) << c.what;
        // The last value stays 3 in every row, even where 6 points are gained: the entry gives the
        // points for the barrels without the bonuses.
        EXPECT_EQ(LastParams(game, LogCaptain), (std::vector<int32_t>{1, 3, GoodSugar, 3}));
        EXPECT_EQ(game.CanLoadShip(bob, GoodSugar, 1), 0) << c.what; // shipped this turn
    }
}

TEST(CaptainCases, WharfShipsEveryBarrelOncePerPhase)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    Give(bob, Wharf);
    Give(bob, Lighthouse);
    bob->goods[GoodCoffee] = 9;
    SetTurn(game, RoleCaptain, 1, 0);
    // Bob has no tobacco, so the call is refused and the Wharf remains available for the coffee.
    EXPECT_EQ(game.ShipWithWharf(GoodTobacco), 0);
    const int32_t coffee = game.goodsSupply[GoodCoffee];
    const int32_t doubloons = bob->doubloons;
    ASSERT_EQ(game.ShipWithWharf(GoodCoffee), 1);
    EXPECT_EQ(bob->goods[GoodCoffee], 0);
    EXPECT_EQ(bob->vpChips, 9);
    // The Lighthouse pays one doubloon for the shipment, not one per barrel.
    EXPECT_EQ(bob->doubloons, doubloons + 1);
    EXPECT_EQ(LastParams(game, LogCaptainWharf), (std::vector<int32_t>{1, 9, GoodCoffee, 9}));
    EXPECT_EQ(bob->wharfGood, GoodCoffee);
    EXPECT_EQ(bob->wharfBarrels, 9);
    // The flag for having shipped this turn is cleared and a corn barrel added, so that the
    // Wharf's earlier use is what forbids a second shipment.
    game.shippedThisTurn = 0;
    bob->goods[GoodCorn] = 1;
    EXPECT_EQ(game.CanUseWharf(bob), 0);
    game.EndCaptain();
    // The shipped barrels are remembered in wharfGood and wharfBarrels, and by the end of the
    // phase they are back in the supply and both fields are reset.
    EXPECT_EQ(game.goodsSupply[GoodCoffee], coffee + 9);
    EXPECT_EQ(bob->wharfBarrels, 0);
    EXPECT_EQ(bob->wharfGood, -1);
}

TEST(CaptainCases, SmallWharfPointsEveryTwoBarrelsAndLogsAtTheTurnEnd)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    Give(bob, SmallWharf);
    Give(bob, Harbour);
    bob->goods[GoodCorn] = 3;
    bob->goods[GoodIndigo] = 2;
    SetTurn(game, RoleCaptain, 1, 0);
    // Barrels are added one at a time and the kinds may be mixed. The second and the fourth each
    // complete a pair, and the fifth earns nothing.
    for (const int32_t good : {GoodCorn, GoodCorn, GoodCorn, GoodIndigo, GoodIndigo})
    {
        ASSERT_EQ(game.AddToSmallWharf(bob, good), 1);
    }
    EXPECT_EQ(bob->vpChips, 3); // Harbour for the first barrel, one for every second
    EXPECT_EQ(game.CanLoadShip(bob, GoodCorn, 0), 0);
    EXPECT_EQ(game.CanEndTurn(), 1);
    game.EndTurn();
    // Ending the turn closes the Small Wharf for the rest of the phase, which is why the sugar
    // below is refused.
    EXPECT_EQ(bob->smallWharfState, 2);
    // Only the 2 points for pairs of barrels are logged; the Harbour's point is left out.
    EXPECT_EQ(LastParams(game, LogSmallWharf), (std::vector<int32_t>{1, 2}));
    bob->goods[GoodSugar] = 1;
    EXPECT_EQ(game.CanAddToSmallWharf(bob, GoodSugar), 0);
    const int32_t corn = game.goodsSupply[GoodCorn];
    game.EndCaptain();
    // The end of the phase opens the Small Wharf again and returns its barrels to the supply.
    EXPECT_EQ(bob->smallWharfState, 0);
    EXPECT_EQ(game.goodsSupply[GoodCorn], corn + 3);
}

// A seat's goods and storage buildings, shared by both storage tests. The rows fill it by
// position, so changing the order of the fields changes the meaning of every row.
struct Storage
{
    const char* what;
    int32_t goods[GOOD_COUNT];
    bool smallWarehouse;
    bool largeWarehouse;
    bool storehouse;
};

void GiveStorage(Player* player, const Storage& s)
{
    std::copy(s.goods, s.goods + GOOD_COUNT, player->goods);
    GiveWhere(player, {{s.smallWarehouse, SmallWarehouse},
                       {s.largeWarehouse, LargeWarehouse},
                       {s.storehouse, Storehouse}});
}

TEST(StorageCases, MustDiscard)
{
    // One loose barrel may always be kept. A small warehouse also keeps one kind whole, a large
    // one two kinds, and a storehouse three more loose barrels. With 3 corn, 2 indigo and a small
    // warehouse, the corn and one indigo stay and one barrel is too many. Every row expecting 1 is
    // exactly one barrel over the limit.
    const struct
    {
        Storage storage;
        int32_t must;
    } cases[] = {
        {{"one barrel", {1, 0, 0, 0, 0}, false, false, false}, 0},
        {{"two barrels", {2, 0, 0, 0, 0}, false, false, false}, 1},
        {{"two kinds", {1, 1, 0, 0, 0}, false, false, false}, 1},
        {{"3 corn, 2 indigo, small warehouse", {3, 2, 0, 0, 0}, true, false, false}, 1},
        {{"3 corn, 1 indigo, small warehouse", {3, 1, 0, 0, 0}, true, false, false}, 0},
        {{"three kinds, large warehouse", {3, 3, 1, 0, 0}, false, true, false}, 0},
        {{"four kinds, large warehouse", {3, 3, 2, 0, 0}, false, true, false}, 1},
        {{"four kinds, both warehouses", {3, 3, 2, 1, 0}, true, true, false}, 0},
        {{"storehouse, 4 loose", {1, 1, 2, 0, 0}, false, false, true}, 0},
        {{"storehouse, 5 of one kind", {5, 0, 0, 0, 0}, false, false, true}, 1},
        {{"storehouse, 3 and 2", {3, 2, 0, 0, 0}, false, false, true}, 1},
        {{"storehouse and small warehouse", {5, 2, 2, 0, 0}, true, false, true}, 0},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Player* const bob = started.Seat(1);
        GiveStorage(bob, c.storage);
        EXPECT_EQ(started.game.MustDiscard(bob), c.must) << c.storage.what;
    }
}

TEST(StorageCases, KeepGoodsDiscardsByTheStorageRules)
{
    // The named good is the one that loses barrels. Without a storehouse, it loses none while
    // every kind fits in a warehouse, drops to one barrel with one kind too many, and is discarded
    // whole beyond that. Hence 3 corn alone lose 2, but 3 corn beside 2 indigo lose all 3. In the
    // storehouse rows 6 corn leave 4, 3 corn leave 2, and five single barrels lose the coffee.
    const struct
    {
        Storage storage;
        int32_t good;
        int32_t discarded;
    } cases[] = {
        {{"one kind", {3, 0, 0, 0, 0}, false, false, false}, GoodCorn, 2},
        {{"two kinds", {3, 2, 0, 0, 0}, false, false, false}, GoodCorn, 3},
        {{"two kinds, small warehouse", {3, 2, 0, 0, 0}, true, false, false}, GoodIndigo, 1},
        {{"one kind, small warehouse", {3, 0, 0, 0, 0}, true, false, false}, GoodCorn, 0},
        {{"four kinds, large warehouse", {3, 2, 2, 1, 0}, false, true, false}, GoodSugar, 2},
        {{"three kinds, large warehouse", {3, 2, 2, 0, 0}, false, true, false}, GoodSugar, 1},
        {{"storehouse, 6 of one kind", {6, 0, 0, 0, 0}, false, false, true}, GoodCorn, 2},
        {{"storehouse, 3 of one kind", {3, 0, 0, 0, 0}, false, false, true}, GoodCorn, 1},
        {{"storehouse, five kinds", {1, 1, 1, 1, 1}, false, false, true}, GoodCoffee, 1},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        GiveStorage(bob, c.storage);
        SetTurn(game, RoleCaptain, 1, 0);
        // Set by hand to enter the storage part of the captain phase without playing through the
        // shipping turns.
        game.storageStep = 1;
        const int32_t supply = game.goodsSupply[c.good];
        ASSERT_EQ(game.KeepGoods(c.good), 1) << c.storage.what;
        EXPECT_EQ(bob->goods[c.good], c.storage.goods[c.good] - c.discarded) << c.storage.what;
        EXPECT_EQ(game.goodsSupply[c.good], supply + c.discarded) << c.storage.what;
        // The entry is written even when nothing is lost: the warehouse row with one kind expects
        // a count of 0.
        EXPECT_EQ(LastParams(game, LogCaptainDiscard),
                  (std::vector<int32_t>{1, c.discarded, c.good}))
            << c.storage.what;
    }
}

TEST(ScoringCases, BonusesOfTheLargeBuildings)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Strip(ann);
    // Twelve tiles: four corn, three indigo, three quarries and two forests. The forests get no
    // colonist, so ten tiles are occupied.
    for (const int32_t type : {0, 0, 0, 0, 1, 1, 1, 5, 5, 5, 6, 6})
    {
        GivePlantation(ann, type, type == PlantationForest ? 0 : 1);
    }
    for (const int32_t id : {SmallIndigoPlant, LargeSugarMill, CoffeeRoaster, GuildHall, Residence,
                             Fortress, Cloister})
    {
        Give(ann, id, id == LargeSugarMill ? 0 : 1);
    }
    ann->townColonists = 2;
    ann->vpChips = 9;
    EXPECT_EQ(game.ScoreGuildHall(ann), 1 + 2 + 2); // the unoccupied mill counts too
    EXPECT_EQ(game.ScoreResidence(ann), 7);
    // Town, plantations and buildings hold 2 + 10 + 6 = 18 colonists, one point for every three.
    // The idle mill explains why seven buildings hold only six.
    EXPECT_EQ(game.ScoreFortress(ann), (2 + 10 + 6) / 3);
    // Ann has 9 chips but no Customs House, so the bonus is zero.
    EXPECT_EQ(game.ScoreCustomsHouse(ann), 0);
    EXPECT_EQ(game.ScoreCloister(ann), 6); // corn, indigo and quarry sets
    game.ComputeFinalScores();
    EXPECT_EQ(ann->buildingVP, 1 + 2 + 3 + 4 + 4 + 4 + 4);
    // Chips 9, buildings 22, then Guild Hall 5, Residence 7, Fortress 6 and Cloister 6 make 55.
    EXPECT_EQ(ann->totalVP, 9 + 22 + 5 + 7 + 6 + 6);
    EXPECT_EQ(ann->cloisterBonus, 6);

    Player* const bob = started.Seat(1);
    Strip(bob);
    Give(bob, CustomsHouse);
    Give(bob, CityHall);
    Give(bob, SmallMarket, 0);
    Give(bob, SmallSugarMill);
    bob->vpChips = 11;
    // Nine unoccupied tiles: the Residence counts tiles, not colonists. Nine give 4 points and the
    // tenth, added below, gives 5.
    for (int32_t i = 0; i < 9; ++i)
    {
        GivePlantation(bob, PlantationCorn, 0);
    }
    Give(bob, Residence);
    EXPECT_EQ(game.ScoreCustomsHouse(bob), 2);
    EXPECT_EQ(game.ScoreCityHall(bob), 4); // all but the sugar mill, itself included
    EXPECT_EQ(game.ScoreResidence(bob), 4);
    GivePlantation(bob, PlantationCorn, 0);
    EXPECT_EQ(game.ScoreResidence(bob), 5);
    // The small sugar mill would count, but Bob has no Guild Hall.
    EXPECT_EQ(game.ScoreGuildHall(bob), 0);
}

TEST(ScoringCases, PlacesShareTiesAndTheNextTakesTheNextNumber)
{
    // Seats are ranked by points, then by doubloons and barrels added together. In the first row 2
    // + 3 equals 5 + 0, so both are first and the next seat is second, not third. In the second
    // row the sums 5, 4 and 6 give places 2, 3 and 1. A seat with neither points nor goods nor
    // doubloons gets place 0, while a single doubloon is enough for a place.
    const struct
    {
        const char* what;
        int32_t chips[4];
        int32_t doubloons[4];
        int32_t corn[4];
        int32_t places[4];
    } cases[] = {
        {"equal keys share first", {40, 40, 30, 20}, {2, 5, 9, 0}, {3, 0, 0, 0}, {1, 1, 2, 3}},
        {"goods and doubloons break a tie",
         {40, 40, 40, 1},
         {2, 4, 0, 0},
         {3, 0, 6, 0},
         {2, 3, 1, 4}},
        {"nothing gets no place", {10, 0, 10, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {1, 0, 1, 2}},
        {"first among equals in seat order",
         {5, 5, 5, 5},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {1, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        StartedGame started(4);
        Game& game = started.game;
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            Player* const player = started.Seat(seat);
            Strip(player);
            player->vpChips = c.chips[seat];
            player->doubloons = c.doubloons[seat];
            player->goods[GoodCorn] = c.corn[seat];
        }
        game.ComputeFinalScores();
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            EXPECT_EQ(started.Seat(seat)->place, c.places[seat]) << c.what << seat;
        }
    }
}

TEST(ScoringCases, ResultLinesLeaveOutZerosAndGivePlaceWithPointsDoubloonsAndGoods)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    Strip(bob);
    // Left without a colonist, the Guild Hall gives its 4 building points but no bonus, so no
    // bonus line is expected in the results.
    Give(bob, GuildHall, 0);
    bob->vpChips = 7;
    bob->doubloons = 3;
    bob->goods[GoodCoffee] = 2;
    Strip(started.Seat(0));
    started.Seat(0)->doubloons = 0;
    started.Seat(0)->vpChips = 0;
    game.gameOver = 1;
    game.ComputeFinalScores();
    // Only entries past this count are collected, which keeps lines logged earlier in the game out
    // of the comparison.
    const int32_t before = game.logHistory.GetCount();
    game.LogResults(1);
    game.LogResults(0);
    std::vector<int32_t> commands;
    int32_t index = 0;
    for (ListIterator<LogEntry> it(game.logHistory); it.HasCurrent(); it.Next(), ++index)
    {
        if (index >= before)
        {
            commands.push_back(it.Current()->command);
        }
    }
    EXPECT_EQ(commands, (std::vector<int32_t>{LogResultsVPChips, LogResultsBuildingVPs,
                                              LogResultsTotalVPs, LogResults1st}));
    // Seat, total points, doubloons and barrels: 7 chips and 4 for the building make 11.
    EXPECT_EQ(LastParams(game, LogResults1st), (std::vector<int32_t>{1, 11, 3, 2}));
    EXPECT_EQ(started.Seat(0)->place, 0);
    EXPECT_EQ(game.IsLeader(1), 1);
    EXPECT_EQ(game.IsLeader(0), 0);
}

TEST(BlackMarketCases, CreditCountsEachKindOfSaleOnce)
{
    // The three kinds are a colonist on a plantation or another building, a barrel and a chip.
    // Each adds 1 however many there are, so the credit tops out at 3: the first row has two such
    // colonists, three barrels and two chips and still gives 3. Colonists in the town do not
    // count.
    const struct
    {
        const char* what;
        int32_t plantationColonist;
        int32_t buildingColonist;
        int32_t townColonists;
        int32_t barrels;
        int32_t chips;
        int32_t credit;
    } cases[] = {
        {"all three", 1, 1, 0, 3, 2, 3},
        {"colonist on a building", 0, 1, 0, 0, 0, 1},
        {"only the Black Market's own colonist", 0, 0, 0, 0, 0, 0},
        {"colonists in the town only", 0, 0, 2, 0, 0, 0},
        {"barrels only", 0, 0, 0, 5, 0, 1},
        {"chips only", 0, 0, 0, 0, 4, 1},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        Strip(bob);
        // Given with its own colonist, which must not add to the credit; the third row has no
        // other.
        Give(bob, BlackMarket);
        GivePlantation(bob, PlantationCorn, c.plantationColonist);
        Give(bob, SmallMarket, c.buildingColonist);
        bob->townColonists = c.townColonists;
        bob->goods[GoodCoffee] = c.barrels;
        bob->vpChips = c.chips;
        SetTurn(game, RoleBuilder, 1, 0);
        EXPECT_EQ(game.GetBlackMarketCredit(), c.credit) << c.what;
    }
}

// Outside the mayor's turn a seat moves only guests out of its Guesthouse, onto an empty place
// other than a forest or the Guesthouse; a colonist in the town stays there. In the mayor's turn
// every colonist moves and no guest move is listed.
TEST(GuestCases, OnlyGuestsMoveAndOnlyOutsideTheMayor)
{
    const struct
    {
        const char* what;
        int32_t phase;
        int32_t guesthouseRound;
        bool guestsMove;
        bool colonistsMove;
    } cases[] = {
        {"settler", RoleSettler, 0, true, false},
        {"mayor", RoleMayor, 0, false, true},
        {"role choice", -1, 0, false, false},
        {"craftsman without a guest round", RoleCraftsman, 0, false, false},
        {"guest round before production", RoleCraftsman, 1, true, false},
        {"builder", RoleBuilder, 0, true, false},
        {"trader", RoleTrader, 0, true, false},
        {"captain", RoleCaptain, 0, true, false},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3, EditionExpansion);
        Game& game = started.game;
        Player* const ann = started.Seat(0);
        Strip(ann);
        // The corn tile has index 0 and the forest index 1, and the guest moves below address them
        // by those positions. With the mill occupied, only the corn tile and the market can take
        // the guest.
        GivePlantation(ann, PlantationCorn, 0);
        GivePlantation(ann, PlantationForest, 0);
        Give(ann, SmallMarket, 0);
        Give(ann, SmallSugarMill, 1);
        Give(ann, Guesthouse, 1);
        ann->townColonists = 1;
        SetTurn(game, c.phase, 0, 0);
        game.guesthouseRound = c.guesthouseRound;
        // Moves name a building by its position in the player's list, so the positions are looked
        // up instead of assumed.
        const int32_t market = ListIndexOf(ann->buildings, ann->FindBuilding(SmallMarket));
        const int32_t guesthouse = ListIndexOf(ann->buildings, ann->FindBuilding(Guesthouse));

        std::vector<std::pair<MoveKind, int32_t>> guests;
        bool colonists = false;
        for (const Move& move : ListLegalMoves(game))
        {
            if (move.kind == MoveKind::GuestToPlantation || move.kind == MoveKind::GuestToBuilding)
            {
                guests.emplace_back(move.kind, move.a);
            }
            colonists = colonists || move.kind == MoveKind::OccupyPlantation ||
                        move.kind == MoveKind::VacatePlantation ||
                        move.kind == MoveKind::OccupyBuilding ||
                        move.kind == MoveKind::VacateBuilding;
        }
        // The comparison depends on order: the plantation move has to be listed before the
        // building move.
        const std::vector<std::pair<MoveKind, int32_t>> allowed = {
            {MoveKind::GuestToPlantation, 0}, {MoveKind::GuestToBuilding, market}};
        EXPECT_EQ(guests, c.guestsMove ? allowed : decltype(allowed){}) << c.what;
        EXPECT_EQ(colonists, c.colonistsMove) << c.what;

        // Both forbidden targets are tried first, while the guest is still in the Guesthouse; the
        // accepted move further down uses up the only guest.
        EXPECT_EQ(game.MoveGuestToPlantation(1), 0) << c.what << ": a forest";
        EXPECT_EQ(game.MoveGuestToBuilding(guesthouse), 0) << c.what << ": the Guesthouse";
        // Read after the refused moves, so the check at the end concerns only the move to the corn
        // tile: the counter must change when that move is accepted and stay put when it is
        // refused.
        const uint32_t counter = game.changeCounter;
        EXPECT_EQ(game.MoveGuestToPlantation(0), c.guestsMove ? 1 : 0) << c.what;
        EXPECT_EQ(ListElementAt(ann->plantations, 0)->occupied, c.guestsMove ? 1 : 0) << c.what;
        EXPECT_EQ(ann->GetBuildingColonists(Guesthouse), c.guestsMove ? 0 : 1) << c.what;
        EXPECT_EQ(ann->townColonists, 1) << c.what;
        EXPECT_EQ(game.changeCounter != counter, c.guestsMove) << c.what;
    }
}
} // namespace
