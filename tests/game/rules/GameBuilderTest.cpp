/*
 * Checks the builder phase of the rules: what a building costs, when it may be built, what the
 * build earns, and how a Black Market debt is paid off. Each test works on a fresh StartedGame,
 * hands a seat its buildings, plantations and money directly, and then asks the Game about that
 * seat. The builder turn is opened in two ways: ChooseRole goes through the rules and gives seat 0
 * the privilege, while SetTurn names the seat and says whether it has the privilege. Checks after
 * a Build depend on the state that build left, so their order matters.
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

TEST(Builder, CostByPrivilegeLibraryQuarriesAndForests)
{
    struct Case
    {
        const char* what;
        int32_t id;
        bool builder;
        bool library;
        int32_t quarries;
        int32_t forests;
        int32_t expected;
    };
    // The Library doubles the builder's discount of 1 and is worth nothing without it: Harbour
    // costs 8, 7 or 6. Quarries count only up to the building's VP, so five of them take 1 off a
    // SmallWarehouse of cost 3. Forests count in pairs: the third changes nothing for the Office,
    // the fourth brings it from 4 to 3. An id past the table costs -1, which a caller must not
    // take for a price.
    const Case cases[] = {
        {"plain", Harbour, false, false, 0, 0, 8},
        {"builder", Harbour, true, false, 0, 0, 7},
        {"builder with library", Harbour, true, true, 0, 0, 6},
        {"library without privilege", Harbour, false, true, 0, 0, 8},
        {"five quarries, VP 1", SmallMarket, false, false, 5, 0, 0},
        {"five quarries, VP 1 building of cost 3", SmallWarehouse, false, false, 5, 0, 2},
        {"five quarries, VP 3", Factory, false, false, 5, 0, 4},
        {"five quarries, VP 4", GuildHall, false, false, 5, 0, 6},
        {"five quarries, statue", Statue, false, false, 5, 0, 5},
        {"three forests", Office, false, false, 0, 3, 4},
        {"four forests", Office, false, false, 0, 4, 3},
        {"never below zero", SmallMarket, true, true, 1, 4, 0},
        {"outside the table", BUILDING_COUNT, true, false, 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        // A new game for each case, or the quarries and Library of one row would lower the price
        // in the next.
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        if (c.library)
        {
            Give(bob, Library);
        }
        for (int32_t i = 0; i < c.quarries; ++i)
        {
            GivePlantation(bob, PlantationQuarry);
        }
        for (int32_t i = 0; i < c.forests; ++i)
        {
            // The 0 leaves the forest without a colonist; forests lower the price all the same.
            GivePlantation(bob, PlantationForest, 0);
        }
        SetTurn(game, RoleBuilder, 1, c.builder ? 1 : 0);
        EXPECT_EQ(game.GetBuildCost(c.id), c.expected) << c.what;
    }
}

TEST(Builder, WhatMayBeBuilt)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    game.ChooseRole(RoleBuilder);
    // Two doubloons and the privilege's 1 reach exactly to a price of 3.
    ann->doubloons = 2;
    EXPECT_EQ(game.CanBuild(SmallMarket), 1);
    EXPECT_EQ(game.CanBuild(Hacienda), 1);       // 2 - 1 for the builder
    EXPECT_EQ(game.CanBuild(SmallWarehouse), 1); // 3 - 1
    EXPECT_EQ(game.CanBuild(Hospice), 0);
    EXPECT_EQ(game.CanBuild(Aqueduct), 0); // not on a standard board
    EXPECT_EQ(game.CanBuild(-1), 0);
    // The SmallMarket costs 1, less 1 for the builder, so Ann still has her 2 doubloons below.
    ASSERT_EQ(game.Build(SmallMarket), 1);
    EXPECT_EQ(game.CanBuild(SmallIndigoPlant), 0); // one building per turn
    EXPECT_EQ(game.CanBuildType(SmallMarket), 0);  // one of each type
    EXPECT_EQ(game.buildingSupply[SmallMarket], 1);
    EXPECT_EQ(ann->doubloons, 2);
    EXPECT_EQ(game.plantationEvents.GetTail()->building, 0);
    game.buildingSupply[LargeMarket] = 0;
    // Money enough that the price cannot be the reason for the refusal.
    ann->doubloons = 20;
    EXPECT_EQ(game.CanBuildType(LargeMarket), 0);
}

TEST(Builder, CityOfTwelveSpaces)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    // Four large buildings of two spaces and one small one make the 9 used spaces; they take up
    // room though no colonist stands on them.
    for (const int32_t id : {GuildHall, Residence, Fortress, CustomsHouse, SmallMarket})
    {
        Give(ann, id, 0);
    }
    game.ChooseRole(RoleBuilder);
    ann->doubloons = 30;
    EXPECT_EQ(ann->GetUsedCitySpaces(), 9);
    EXPECT_EQ(game.CanBuild(CityHall), 1); // 9 + 2 spaces fit, 11 + 2 do not
    Give(ann, Office, 0);
    Give(ann, Wharf, 0);
    EXPECT_EQ(game.CanBuild(CityHall), 0);
    // Ann stands at 8 + 3 = 11 spaces, so this small building fills the twelfth and sets off the
    // last round.
    ASSERT_EQ(game.Build(LargeMarket), 1);
    EXPECT_EQ(game.lastRound, 1);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogLastRoundBuildings);
    // A second full city in the same round does not log it again.
    const int32_t entries = game.logHistory.GetCount();
    game.EndTurn();
    Player* const bob = started.Seat(1);
    for (const int32_t id : {GuildHall, Residence, Fortress, CustomsHouse, SmallMarket, Office})
    {
        Give(bob, id, 0);
    }
    bob->doubloons = 30;
    ASSERT_EQ(game.Build(Harbour), 1);
    EXPECT_EQ(game.logHistory.GetCount(), entries + 1); // only the build itself
}

TEST(Builder, ChurchAndUniversity)
{
    const struct
    {
        const char* what;
        int32_t id;
        int32_t chips;
        int32_t colonistsOnIt;
        int32_t town;
        // Only the last case sets this; the others get a manned University from the default.
        int32_t universityColonists = 1;
    } cases[] = {
        {"VP 1", SmallMarket, 0, 1, 0},
        {"VP 2", LargeMarket, 1, 1, 0},
        {"VP 3", Factory, 1, 1, 0},
        {"large", CityHall, 2, 1, 0},
        {"statue has no slot", Statue, 2, 0, 1},
        {"an unmanned University gives nothing", SmallMarket, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        StartedGame started(5, EditionExpansion);
        Game& game = started.game;
        Player* const ann = started.Seat(0);
        Give(ann, Church);
        Give(ann, University, c.universityColonists);
        // The board is laid out by hand, each slot holding the building of its own number and slot
        // 18 the Statue, so that the cases do not hang on the layout the game started with.
        for (int32_t p = 0; p < BOARD_SIZE; ++p)
        {
            game.boardLayout[p] = p;
        }
        game.boardLayout[18] = Statue;
        game.ChooseRole(RoleBuilder);
        ann->doubloons = 20;
        // Supply and ship are added up because the University's colonist may come from either;
        // only the sum has to drop. For the Statue it drops by 1, as that colonist goes to the
        // town, and with an unmanned University it stays the same.
        const int32_t colonists = game.colonistSupply + game.colonistShip;
        ASSERT_EQ(game.Build(c.id), 1) << c.what;
        EXPECT_EQ(ann->vpChips, c.chips) << c.what;
        EXPECT_EQ(ann->GetBuildingColonists(c.id), c.colonistsOnIt) << c.what;
        EXPECT_EQ(ann->townColonists, c.town) << c.what;
        EXPECT_EQ(game.colonistSupply + game.colonistShip, colonists - c.colonistsOnIt - c.town)
            << c.what;
        EXPECT_EQ(game.logHistory.GetTail()->command,
                  c.universityColonists > 0 ? LogBuilderUniversity : LogBuilder)
            << c.what;
    }
}

TEST(Builder, BuyingTheChurchEarnsNoBonusOfItsOwn)
{
    StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    // A building can be bought only if it is on the board, so the Church is given a slot first.
    game.boardLayout[10] = Church;
    game.ChooseRole(RoleBuilder);
    started.Seat(0)->doubloons = 10;
    ASSERT_EQ(game.Build(Church), 1);
    EXPECT_EQ(started.Seat(0)->vpChips, 0);
}

TEST(BlackMarket, CreditAndTheSalesThatPayTheDebt)
{
    StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    // With the seat emptied, the Black Market is building 0 and the corn plantation is plantation
    // 0, the indices the sales below use.
    Strip(bob);
    Give(bob, BlackMarket);
    GivePlantation(bob, PlantationCorn);
    bob->goods[GoodSugar] = 1;
    bob->vpChips = 1;
    bob->doubloons = 3;
    game.boardLayout[15] = LargeWarehouse; // cost 6
    SetTurn(game, RoleBuilder, 1, 0);
    // One each for the sugar, the VP chip and the colonist on the corn; the Black Market's own
    // colonist does not count. The building costs 6 and Bob has 3, so the credit just covers it.
    EXPECT_EQ(game.GetBlackMarketCredit(), 3);
    EXPECT_EQ(game.GetMissingMoney(LargeWarehouse), 3);
    EXPECT_EQ(game.CanSellFreeColonist(), 0); // not in debt yet
    ASSERT_EQ(game.Build(LargeWarehouse), 1);
    EXPECT_EQ(bob->doubloons, -3);
    // The turn stays open until the three sales of 1 doubloon have brought -3 back to 0.
    EXPECT_EQ(game.CanEndTurn(), 0);

    EXPECT_EQ(game.CanSellBuildingColonist(0), 0); // the Black Market's own colonist
    EXPECT_EQ(game.CanSellGoodBlackMarket(GoodCorn), 0);
    ASSERT_EQ(game.SellGoodBlackMarket(GoodSugar), 1);
    EXPECT_EQ(game.goodsSupply[GoodSugar], 11); // the barrel leaves the game
    EXPECT_EQ(game.CanSellGoodBlackMarket(GoodSugar), 0);
    const int32_t chips = game.vpChipSupply;
    ASSERT_EQ(game.SellVPBlackMarket(), 1);
    EXPECT_EQ(game.vpChipSupply, chips + 1);
    const int32_t colonists = game.colonistSupply;
    ASSERT_EQ(game.SellPlantationColonist(0), 1);
    EXPECT_EQ(game.colonistSupply, colonists + 1);
    EXPECT_EQ(game.CanSellFreeColonist(), 0);
    EXPECT_EQ(bob->doubloons, 0);
    EXPECT_EQ(game.CanEndTurn(), 1);
    // Ending the turn clears the marks of the sales made, so they do not block a later turn.
    game.EndTurn();
    EXPECT_EQ(game.blackMarketGoodUsed, 0);
    EXPECT_EQ(game.blackMarketColonistUsed, 0);
}

TEST(BlackMarket, NoCreditWithoutItsColonist)
{
    StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Give(ann, BlackMarket, 0);
    GivePlantation(ann, PlantationCorn);
    ann->goods[GoodCorn] = 2;
    SetTurn(game, RoleBuilder, 0, 0);
    EXPECT_EQ(game.GetBlackMarketCredit(), 0);
    // With its colonist the Black Market lends 2: one barrel, though Ann has two of corn, and the
    // colonist on her plantation.
    ListElementAt(ann->buildings, 0)->colonists = 1;
    EXPECT_EQ(game.GetBlackMarketCredit(), 2);
}
} // namespace
