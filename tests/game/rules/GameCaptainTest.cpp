/*
 * Exercises the captain phase: which ship takes which good, what shipping earns, and what is
 * stored, discarded or reset afterwards. Each test builds a fresh StartedGame, shapes seats, ships
 * or supply by writing fields directly, then either plays through ChooseRole, StartPhase, load
 * calls and EndTurn, or jumps to a position with SetTurn. LoadShip and ShipWithWharf take no
 * player and act for the seat whose turn it is, so the number of EndTurn calls decides whose goods
 * move. Barrels circulate between players, ships and goodsSupply, so tests that place cargo by
 * hand and expect full totals later debit the supply first.
 */
#include <gtest/gtest.h>

#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::SetTurn;
using gametest::StartedGame;

TEST(Captain, ShipChoiceAndTheOneShipPerGoodRule)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    // Two corn aboard fix this ship's cargo and leave four of its six places free, so Ann's five
    // corn cannot all fit later.
    game.ships[2].Load(GoodCorn, 2);
    ann->goods[GoodCorn] = 5;
    ann->goods[GoodSugar] = 1;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    struct Case
    {
        int32_t good, ship;
        int expected;
    };
    // Corn may go only to ship 2, which already carries it, even though ships 0 and 1 are empty.
    // Sugar may open ship 0 but not join the corn on ship 2. Ann holds no indigo, and ship 3 and
    // good -1 are no valid choices, so those rows must give 0 as well.
    const Case cases[] = {
        {GoodCorn, 0, 0},  {GoodCorn, 1, 0},   {GoodCorn, 2, 1}, {GoodSugar, 0, 1},
        {GoodSugar, 2, 0}, {GoodIndigo, 0, 0}, {GoodCorn, 3, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(game.CanLoadShip(ann, c.good, c.ship), c.expected) << c.good << " " << c.ship;
    }
    // Starting from -1, the later check for 2 can pass only if the call really wrote its output
    // argument.
    int32_t ship = -1;
    EXPECT_EQ(game.GetOnlyShipFor(GoodCorn, &ship), 1);
    EXPECT_EQ(ship, 2);
    EXPECT_EQ(game.GetOnlyShipFor(GoodSugar, &ship), 0); // two empty ships
    // Only part fits: the rest stays with the player.
    ASSERT_EQ(game.LoadShip(GoodCorn, 2), 1);
    EXPECT_EQ(game.ships[2].load, 6);
    EXPECT_EQ(ann->goods[GoodCorn], 1);
    // The four barrels that fitted earn four points and the captain's privilege adds one. The corn
    // left behind earns nothing.
    EXPECT_EQ(ann->vpChips, 4 + 1);
    EXPECT_EQ(game.LoadShip(GoodSugar, 0), 0); // one shipment per turn
}

TEST(Captain, AShipWithoutRoomTakesNothingAndNoLoadChangesNothing)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    ann->goods[GoodCorn] = 3;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    // Every ship is blocked for corn in its own way: ship 0 has no places at all, and the other
    // two are full of another good.
    game.ships[0].capacity = 0;
    game.ships[1].Load(GoodIndigo, game.ships[1].capacity);
    game.ships[2].Load(GoodSugar, game.ships[2].capacity);
    EXPECT_EQ(game.ships[0].CanLoad(GoodCorn), 0);
    EXPECT_EQ(game.ships[0].Load(GoodCorn, 3), 0);
    // A load of zero barrels must not fix the cargo. If the ship were marked as a corn ship here,
    // the one-ship-per-good rule would keep corn off the others.
    EXPECT_EQ(game.ships[0].good, -1);
    EXPECT_EQ(game.CanLoadShip(ann, GoodCorn, 0), 0);
    EXPECT_EQ(game.CanLoadAnyShip(ann), 0);
    // A refused load has to look like no move at all: it returns 0, the counter stands still and
    // the three corn stay with Ann.
    const uint32_t counter = game.changeCounter;
    EXPECT_EQ(game.LoadShip(GoodCorn, 0), 0);
    EXPECT_EQ(game.changeCounter, counter);
    EXPECT_EQ(ann->goods[GoodCorn], 3);
    // With nothing to load, the turn may end.
    EXPECT_EQ(game.CanEndTurn(), 1);
}

TEST(Captain, ShippingVictoryPoints)
{
    struct Case
    {
        const char* what;
        bool captain;
        int32_t laps;
        bool harbour, library;
        int32_t barrels, vp;
    };
    // Points are the barrels, plus one for a Harbour, plus one for the captain's privilege, plus
    // one more when a Library backs that privilege: 3 + 1 + 1 + 1 = 6. From the second lap on the
    // privilege and the Library's share are gone, which leaves 3 + 1 = 4.
    const Case cases[] = {
        {"plain", false, 0, false, false, 3, 3},
        {"harbour", false, 0, true, false, 3, 4},
        {"captain's first turn", true, 0, false, false, 3, 4},
        {"captain with harbour and library", true, 0, true, true, 3, 6},
        {"captain's later lap", true, 1, true, true, 3, 4},
        {"library without privilege", false, 0, false, true, 2, 2},
    };
    for (const Case& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        if (c.harbour)
        {
            Give(bob, Harbour);
        }
        if (c.library)
        {
            Give(bob, Library);
        }
        // The third argument is the acting seat and the fourth the seat that chose the role. Bob
        // acts in every row and is the captain only when the last argument is 1.
        SetTurn(game, RoleCaptain, 1, c.captain ? 1 : 0);
        game.chooserLaps = c.laps;
        EXPECT_EQ(game.GetShippingVP(c.barrels), c.vp) << c.what;
    }
}

TEST(Captain, WharfShipsEveryBarrelOfAGoodOncePerPhase)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Give(ann, Wharf);
    Give(ann, Lighthouse);
    // TakeGoods draws the barrels from the supply, unlike a direct write to goods. Seven of nine
    // tobacco leave two, so the 9 expected at the end shows that all seven came back.
    game.TakeGoods(ann, GoodTobacco, 7);
    game.TakeGoods(ann, GoodCorn, 1);
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    EXPECT_EQ(ann->doubloons, 2 + 1); // the captain's Lighthouse doubloon
    EXPECT_EQ(game.ShipWithWharf(GoodIndigo), 0);
    // Seven barrels are more than even the six places of ship 2 could hold, yet the Wharf takes
    // them in one go. They earn 7 + 1 = 8 points with the captain's privilege, and the Lighthouse
    // pays another doubloon for the shipment, from 3 to 4.
    ASSERT_EQ(game.ShipWithWharf(GoodTobacco), 1);
    EXPECT_EQ(ann->goods[GoodTobacco], 0);
    EXPECT_EQ(ann->wharfBarrels, 7);
    EXPECT_EQ(ann->vpChips, 8);
    EXPECT_EQ(ann->doubloons, 4);
    EXPECT_EQ(game.CanUseWharf(ann), 0);
    // One call for each of the three seats brings the turn back to Ann.
    game.EndTurn();
    game.EndTurn();
    game.EndTurn();
    // Next lap: corn must go on a ship, and the Wharf is spent.
    EXPECT_EQ(game.CanUseWharf(ann), 0);
    ASSERT_EQ(game.LoadShip(GoodCorn, 0), 1);
    while (game.phase == RoleCaptain)
    {
        game.EndTurn();
    }
    // The shipped tobacco stays recorded on the player until the phase closes. Only then does it
    // return to the supply and the Wharf become free for the next captain phase.
    EXPECT_EQ(ann->wharfBarrels, 0);
    EXPECT_EQ(ann->wharfGood, -1);
    EXPECT_EQ(game.goodsSupply[GoodTobacco], 9);
}

// A seat that kept its Wharf unused when no ship could take its goods is not out of the next
// captain phase: once it has shipped there, it still takes the laps its goods call for.
TEST(Captain, APassInOneCaptainPhaseLeavesTheSeatShippingInTheNext)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Give(ann, Wharf);
    game.TakeGoods(ann, GoodIndigo, 1);
    // A full indigo ship shuts indigo out everywhere: it has no room itself, and the
    // one-ship-per-good rule bars the others. That leaves only the Wharf, which the player may
    // decline to use.
    game.ships[0].Load(GoodIndigo, game.ships[0].capacity);
    // The full ship is emptied into the supply when the phase closes, so its cargo has to be taken
    // out here or the game would gain barrels.
    game.goodsSupply[GoodIndigo] -= game.ships[0].capacity;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    ASSERT_EQ(game.CanLoadAnyShip(ann), 0);
    ASSERT_EQ(game.CanUseWharf(ann), 1);
    game.EndTurn(); // Ann keeps her Wharf
    while (game.phase == RoleCaptain)
    {
        game.EndTurn();
    }
    // The other two roles of the round, then Bob, the next governor, takes the captain.
    for (const int32_t role : {RoleTrader, RoleBuilder})
    {
        ASSERT_EQ(game.ChooseRole(role), 1);
        game.StartPhase();
        while (game.phase == role)
        {
            game.EndTurn();
        }
    }
    ASSERT_EQ(game.ChooseRole(RoleCaptain), 1);
    game.StartPhase();
    // Ann now has two kinds to ship, since her single indigo survived the first phase's storage as
    // the one loose barrel a player may keep. Each kind needs a turn of its own.
    game.TakeGoods(ann, GoodCorn, 2);
    game.EndTurn(); // Bob
    game.EndTurn(); // Cid
    ASSERT_EQ(game.currentPlayer, ann);
    // Ship 0 is free again because it was full when the first captain phase ended. With corn on
    // it, the indigo has to go to ship 1 later.
    ASSERT_EQ(game.LoadShip(GoodCorn, 0), 1);
    game.EndTurn();
    game.EndTurn();
    game.EndTurn();
    ASSERT_EQ(game.currentPlayer, ann);
    // A storageStep of 0 means loading is still going on. If the earlier pass still counted
    // against Ann, the phase would have gone on to storage instead of giving her this lap.
    EXPECT_EQ(game.storageStep, 0) << "a lap for Ann's indigo";
    EXPECT_EQ(game.LoadShip(GoodIndigo, 1), 1);
}

TEST(Captain, SmallWharfLoadsForAWholeTurn)
{
    StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    Give(bob, SmallWharf);
    Give(bob, Harbour);
    game.TakeGoods(bob, GoodCorn, 3);
    game.TakeGoods(bob, GoodSugar, 2);
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    // Ann chose the role and goes first, so her turn has to pass before Bob can load.
    game.EndTurn();
    // Barrels go in one per call and kinds may be mixed in any order. These five are all of Bob's
    // three corn and two sugar, so a sixth is refused.
    for (const int32_t good : {GoodCorn, GoodCorn, GoodSugar, GoodCorn, GoodSugar})
    {
        ASSERT_EQ(game.AddToSmallWharf(bob, good), 1);
    }
    EXPECT_EQ(game.AddToSmallWharf(bob, GoodCorn), 0);
    EXPECT_EQ(game.CanLoadShip(bob, GoodCorn, 0), 0); // loading the Small Wharf
    EXPECT_EQ(bob->vpChips, 1 + 2); // Harbour for the first barrel, one per two barrels
    EXPECT_EQ(game.CanEndTurn(), 1);
    game.EndTurn();
    // Ending the turn closes the shipment, and state 2 keeps the Small Wharf shut for later laps
    // until the end of the phase sets it back to 0. The log line names only the 2 points for
    // pairs, not the Harbour's point.
    EXPECT_EQ(bob->smallWharfState, 2);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogSmallWharf);
    EXPECT_STREQ(game.logLines.GetTail()->text,
                 "Bob shipped goods for 2 Victory Point(s) using a Small Wharf");
    EXPECT_EQ(game.CanUseSmallWharf(bob), 0);
    while (game.phase == RoleCaptain)
    {
        game.EndTurn();
    }
    EXPECT_EQ(bob->smallWharfState, 0);
    EXPECT_EQ(game.goodsSupply[GoodCorn], 10);
}

TEST(Captain, UnionHallPaysEverySeatAtTheStart)
{
    StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    Give(started.Seat(2), UnionHall);
    started.Seat(2)->goods[GoodCorn] = 3;
    started.Seat(2)->goods[GoodCoffee] = 4;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    // Two barrels of a kind make a point: three corn give one with a barrel over, four coffee give
    // two. Cid is paid by StartPhase itself, before the first turn, though Ann is the captain.
    EXPECT_EQ(started.Seat(2)->vpChips, 1 + 2);
    EXPECT_EQ(game.currentPlayer, started.Seat(0));
}

TEST(Captain, FullShipsAreEmptiedAtTheEnd)
{
    StartedGame started(3);
    Game& game = started.game;
    game.ships[0].Load(GoodIndigo, 4);
    game.goodsSupply[GoodIndigo] -= 4;
    game.ships[1].Load(GoodSugar, 2);
    game.goodsSupply[GoodSugar] -= 2;
    game.ships[2].Load(GoodCorn, 5); // one barrel short of full
    game.goodsSupply[GoodCorn] -= 5;
    const int32_t sugarBefore = game.goodsSupply[GoodSugar];
    const int32_t cornBefore = game.goodsSupply[GoodCorn];
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    while (game.phase == RoleCaptain)
    {
        game.EndTurn();
    }
    // Four barrels fill ship 0, so they go back and the indigo supply climbs from 7 to 11. The
    // cleared good lets the ship take any cargo next time.
    EXPECT_EQ(game.ships[0].load, 0);
    EXPECT_EQ(game.ships[0].good, -1);
    EXPECT_EQ(game.goodsSupply[GoodIndigo], 11);
    // A ship with room left keeps its cargo, and the supply stays as it was.
    EXPECT_EQ(game.ships[1].load, 2);
    EXPECT_EQ(game.ships[1].good, GoodSugar);
    EXPECT_EQ(game.goodsSupply[GoodSugar], sugarBefore);
    EXPECT_EQ(game.ships[2].load, 5);
    EXPECT_EQ(game.goodsSupply[GoodCorn], cornBefore);
}

TEST(Storage, WhatMustBeDiscarded)
{
    struct Case
    {
        const char* what;
        int32_t goods[GOOD_COUNT];
        bool small, large, storehouse;
        int expected;
    };
    // A player keeps one loose barrel for free. A small warehouse adds one whole kind, a large one
    // two kinds, and a Storehouse three more loose barrels. With 3 corn and 2 indigo and a small
    // warehouse, the corn is covered but only one indigo may stay loose, so the answer is 1; with
    // a single indigo it is 0.
    const Case cases[] = {
        {"one barrel", {1, 0, 0, 0, 0}, false, false, false, 0},
        {"two barrels of one good", {2, 0, 0, 0, 0}, false, false, false, 1},
        {"corn takes the warehouse, indigo finds no room", {3, 2, 0, 0, 0}, true, false, false, 1},
        {"corn takes the warehouse, one loose indigo", {3, 1, 0, 0, 0}, true, false, false, 0},
        {"large warehouse keeps two kinds", {3, 3, 1, 0, 0}, false, true, false, 0},
        {"both warehouses keep three kinds", {3, 3, 3, 1, 0}, true, true, false, 0},
        {"storehouse keeps four loose barrels", {2, 1, 1, 0, 0}, false, false, true, 0},
        {"storehouse overflows", {2, 2, 1, 0, 0}, false, false, true, 1},
    };
    for (const Case& c : cases)
    {
        StartedGame started(3, EditionExpansion);
        Player* const ann = started.Seat(0);
        std::copy(c.goods, c.goods + GOOD_COUNT, ann->goods);
        if (c.small)
        {
            Give(ann, SmallWarehouse);
        }
        if (c.large)
        {
            Give(ann, LargeWarehouse);
        }
        if (c.storehouse)
        {
            Give(ann, Storehouse);
        }
        EXPECT_EQ(started.game.MustDiscard(ann), c.expected) << c.what;
    }
}

TEST(Storage, KeepGoodsDiscards)
{
    struct Case
    {
        const char* what;
        int32_t goods[GOOD_COUNT];
        bool small, storehouse;
        int32_t good;
        int32_t left;
    };
    // The argument names the good that gives up barrels, and left is what remains of it. As the
    // only kind, four corn shrink to the one loose barrel; indigo beside corn goes completely.
    // With a Storehouse six corn shrink to four, while three still lose one.
    const Case cases[] = {
        {"one kind keeps a barrel", {4, 0, 0, 0, 0}, false, false, GoodCorn, 1},
        {"two kinds, no room: all", {4, 2, 0, 0, 0}, false, false, GoodIndigo, 0},
        {"fewer kinds than room: none", {4, 0, 0, 0, 0}, true, false, GoodCorn, 4},
        {"storehouse keeps four", {6, 0, 0, 0, 0}, false, true, GoodCorn, 4},
        {"storehouse, small kind loses one", {3, 0, 0, 0, 0}, false, true, GoodCorn, 2},
    };
    for (const Case& c : cases)
    {
        StartedGame started(3, EditionExpansion);
        Game& game = started.game;
        Player* const ann = started.Seat(0);
        std::copy(c.goods, c.goods + GOOD_COUNT, ann->goods);
        if (c.small)
        {
            Give(ann, SmallWarehouse);
        }
        if (c.storehouse)
        {
            Give(ann, Storehouse);
        }
        SetTurn(game, RoleCaptain, 0, 0);
        // SetTurn gives only the role and the seats. The storage step is entered by hand, so no
        // loading laps have to be played first.
        game.storageStep = 1;
        const int32_t supply = game.goodsSupply[c.good];
        ASSERT_EQ(game.KeepGoods(c.good), 1) << c.what;
        EXPECT_EQ(ann->goods[c.good], c.left) << c.what;
        // What the player loses the supply gains: 4 corn with 1 left raises it by 3. The
        // comparison is with the supply read just before, because the goods were copied in without
        // a debit.
        EXPECT_EQ(game.goodsSupply[c.good], supply + c.goods[c.good] - c.left) << c.what;
        // The entry is expected even in the row where nothing is discarded, so it records the
        // decision and not only a loss.
        EXPECT_EQ(game.logHistory.GetTail()->command, LogCaptainDiscard);
    }
    StartedGame started(3);
    SetTurn(started.game, RoleCaptain, 0, 0);
    EXPECT_EQ(started.game.KeepGoods(-1), 0);
    EXPECT_EQ(started.game.KeepGoods(GoodCoffee), 0);
}
} // namespace
