#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
class GameNetTest : public testing::Test
{
protected:
    UserFolder user;
    GameApp app{"Selvan test"};
};

TEST_F(GameNetTest, ClosingTheNetworkClearsALostSession)
{
    app.SetSessionLost();
    EXPECT_TRUE(app.GetDocument().SessionLost);
    app.CloseNetwork();
    EXPECT_FALSE(app.GetDocument().SessionLost);
    EXPECT_FALSE(app.IsNetworkActive());
}

TEST_F(GameNetTest, TheChatKeepsItsLastLines)
{
    for (int i = 0; i < NetHost::CHAT_HISTORY_LINES + 3; ++i)
    {
        app.AddChatLine(CString(std::to_string(i).c_str()));
    }
    TextLineList& lines = app.GetDocument().ChatLines;
    EXPECT_EQ(lines.GetCount(), NetHost::CHAT_HISTORY_LINES);
    EXPECT_STREQ(*lines.GetHead(), "3");
    EXPECT_STREQ(*lines.GetTail(), std::to_string(NetHost::CHAT_HISTORY_LINES + 2).c_str());
}

TEST_F(GameNetTest, TheNetworkPlaysOnTheDocumentsGameAndSeat)
{
    EXPECT_EQ(app.GetNetGame(), app.GetDocument().GetGame());
    app.SetMainPlayer(3);
    EXPECT_EQ(app.GetDocument().MainPlayer, 3);
    // Without a session a sent state only records the counter it was sent at.
    app.GetDocument().GetGame()->MarkChanged();
    app.SendGameState();
    EXPECT_EQ(app.GetLastSyncCounter(),
              static_cast<int32_t>(app.GetDocument().GetGame()->changeCounter));
}

TEST_F(GameNetTest, SavingTheOptionsWritesTheHighScoreFile)
{
    app.SaveOptions();
    EXPECT_TRUE(std::filesystem::is_regular_file(user / "hiscores.sff"));
}
} // namespace
