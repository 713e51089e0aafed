/*
 * Checks SampleChain, a control on the board that waits for one sound to end and then plays a
 * second, by stepping the root's loop and reading which samples were started.
 */
#include "game/screens/board/BoardSounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game/MenuOverBoardFixture.h"

namespace
{
using BoardSoundsTest = MenuOverBoardFixture;

TEST_F(BoardSoundsTest, AMissingFirstSampleLetsTheNextOneFollowOnTheNextFrame)
{
    PWindow* const board = OpenBoard();
    new SampleChain(board, SoundHandle(), "sound/build.wav");
    EXPECT_TRUE(samples.Take().empty());
    root->OnLoop(16.0f);
    EXPECT_EQ(samples.Take(), (std::vector<std::string>{"sound/build.wav"}));
    // Having played its sample, the chain has removed itself from the board.
    EXPECT_EQ(board->GetDescendantCount(), 0u);
}

TEST_F(BoardSoundsTest, AChainWhoseParentGoesAwayNeverPlaysItsSecondSample)
{
    PWindow* const board = OpenBoard();
    new SampleChain(board, PlayBoardSample("sound/purchase.wav"), "sound/build.wav");
    root->OnLoop(16.0f);
    delete board;
    // The first sample ends after the board and its chain are gone, so nothing is left to start
    // the second.
    samples.EndLast();
    root->OnLoop(16.0f);
    EXPECT_EQ(samples.Take(), (std::vector<std::string>{"sound/purchase.wav"}));
}

TEST_F(BoardSoundsTest, TheWaitingChainIsNeitherDrawnNorUnderThePointer)
{
    PWindow* const board = OpenBoard();
    auto* const chain = new SampleChain(board, PlayBoardSample("sound/purchase.wav"), "x.wav");
    EXPECT_FALSE(chain->IsVisible());
    EXPECT_EQ(board->GetControlFromPt(PVector2(0, 0)), nullptr);
}
} // namespace
