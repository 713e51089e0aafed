/*
 * Checks three promises of the game object: when it takes a player, what a reset leaves behind,
 * and what a clone shares with its source. Each test drives a real game, mostly one the fixture
 * has already started, and reads its public fields directly.
 */
#include "game/rules/Game.h"

#include <gtest/gtest.h>
#include <memory>

#include "tests/support/game/GameFixture.h"

namespace
{
TEST(Game, AddPlayerRefusedOnceStartedOrFull)
{
    Game game;
    for (int32_t seat = 0; seat < MAX_PLAYERS; ++seat)
    {
        EXPECT_EQ(game.AddPlayer(new Player(seat, "P")), 1);
    }
    // A refused player stays with the caller, so the unique_ptr frees it; the accepted ones above
    // were handed over as bare pointers.
    auto sixth = std::make_unique<Player>(5, "Six");
    EXPECT_EQ(game.AddPlayer(sixth.get()), 0);
    EXPECT_EQ(game.playerCount, MAX_PLAYERS);

    // Three seats leave room for a fourth, so only the start of the game can cause this refusal.
    gametest::StartedGame started(3);
    auto late = std::make_unique<Player>(3, "Late");
    EXPECT_EQ(started.game.AddPlayer(late.get()), 0);
    EXPECT_EQ(started.game.playerCount, 3);
}

TEST(Game, ResetEmptiesEverythingButTheTileEvents)
{
    gametest::StartedGame started(4);
    Game& game = started.game;
    game.AddPlantationEvent(0, -1, 0);
    game.Reset();
    EXPECT_EQ(game.playerCount, 0);
    EXPECT_TRUE(game.players.IsEmpty());
    EXPECT_TRUE(game.logLines.IsEmpty());
    EXPECT_TRUE(game.logHistory.IsEmpty());
    EXPECT_TRUE(game.pendingEntries.IsEmpty());
    EXPECT_EQ(game.plantationEvents.GetCount(), 1);
    EXPECT_EQ(game.started, 0);
    EXPECT_EQ(game.phase, -1);
    EXPECT_EQ(game.boardLayout[0], -1);
    EXPECT_EQ(game.tradingPostGood, -1);
    EXPECT_EQ(game.changeCounter, 0u);
}

TEST(Game, CloneIsIndependentAndStartsItsCounterAtZero)
{
    gametest::StartedGame started(4);
    Game& game = started.game;
    game.ChooseRole(RoleBuilder);
    // Nonzero, so the 0 expected in the copy proves the value was not carried over.
    game.chooserLaps = 1;
    std::unique_ptr<Game> copy(game.Clone());
    EXPECT_EQ(copy->changeCounter, 0u);
    EXPECT_EQ(copy->syncSequence, 0);
    EXPECT_TRUE(copy->logLines.IsEmpty());
    EXPECT_EQ(copy->chooserLaps, 0); // not saved
    EXPECT_EQ(copy->phase, RoleBuilder);
    EXPECT_EQ(copy->currentPlayer, copy->GetPlayer(0));
    EXPECT_NE(copy->GetPlayer(0), game.GetPlayer(0));
    EXPECT_NE(copy->GetPlayer(0)->pane, game.GetPlayer(0)->pane);

    // Seat 0 is the copy's current player, so Build spends these doubloons; a shared player would
    // show 50 less the price, not 3, in the original.
    copy->GetPlayer(0)->doubloons = 50;
    copy->Build(SmallMarket);
    EXPECT_EQ(game.GetPlayer(0)->doubloons, 3);
    EXPECT_TRUE(game.GetPlayer(0)->buildings.IsEmpty());
}
} // namespace
