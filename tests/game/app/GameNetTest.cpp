#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/PControl.h"
#include "game/app/GameApp.h"
#include "game/net/NetSession.h"
#include "game/rules/Game.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
// The application with its network frame in reach.
class NetApp : public GameApp
{
public:
    using GameApp::GameApp;
    using GameApp::PumpNetwork;
};

class GameNetTest : public testing::Test
{
protected:
    void TearDown() override { PControl::mLangMgr.Destroy(); }

    UserFolder user;
    NetApp app{"Selvan test"};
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

// The network's callbacks on the application: a player leaving a running game loses the
// session, which sends the board to the main menu; leaving a finished one is only told in the
// chat. This computer's session was never opened, so whoever leaves is taken for its host.
TEST_F(GameNetTest, APeerLeavingLosesOnlyARunningGameAndIsToldAfterTheEnd)
{
    UseKeyLanguage({"Chat.HostLeft"});
    struct Case
    {
        const char* what;
        DWORD message;
        int32_t over;
        bool lost;
    };
    const Case cases[] = {
        {"the host's player gone from a running game", DPN_MSGID_DESTROY_PLAYER, 0, true},
        {"the session ended under a running game", DPN_MSGID_TERMINATE_SESSION, 0, true},
        {"the host's player gone from a finished game", DPN_MSGID_DESTROY_PLAYER, 1, false},
    };
    Doc& doc = app.GetDocument();
    for (const Case& c : cases)
    {
        app.CloseNetwork();
        doc.ChatLines.DeleteAll();
        Game& game = *doc.GetGame();
        game.started = 1;
        game.gameOver = c.over;
        DPNMSG_DESTROY_PLAYER gone{sizeof gone, 77, nullptr, 0};
        DPNMSG_TERMINATE_SESSION ended{sizeof ended, 0};
        NetSession::OnMessage(&app.GetSession(), c.message,
                              c.message == DPN_MSGID_DESTROY_PLAYER ? static_cast<void*>(&gone)
                                                                    : static_cast<void*>(&ended));
        EXPECT_EQ(doc.SessionLost, c.lost) << c.what;
        EXPECT_EQ(game.gameOver, c.over) << c.what;
        if (c.lost)
        {
            EXPECT_EQ(doc.ChatLines.GetCount(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(doc.ChatLines.GetCount(), 1) << c.what;
        EXPECT_STREQ(*doc.ChatLines.GetTail(), "T:Chat.HostLeft") << c.what;
    }
}

TEST_F(GameNetTest, APlayerLeavingIsToldByNameInTheLanguagesWordsWhenTheyHoldTheName)
{
    const struct
    {
        const char* translation;
        const char* line;
    } cases[] = {
        {"%s ist gegangen.", "Bea ist gegangen."},
        {"%d left.", "Bea has left the game."},
    };
    for (const auto& c : cases)
    {
        UseLanguage({{"Chat.PlayerLeft", c.translation}});
        app.TellPlayerLeft("Bea");
        EXPECT_STREQ(*app.GetDocument().ChatLines.GetTail(), c.line) << c.translation;
    }
}

// A joining player whose name is taken is seated under the seat's numbered name.
TEST_F(GameNetTest, TheDefaultNameOfASeatIsItsNumberedPlayerName)
{
    UseLanguage({{"Player", "Spieler"}});
    EXPECT_STREQ(app.DefaultSeatName(0), "Spieler 1");
    EXPECT_STREQ(app.DefaultSeatName(4), "Spieler 5");
}

// A join's save is asked inside the network's pump and made at the next network frame, once the
// lobby's frame between has sent the host the seat request.
TEST_F(GameNetTest, SavingTheOptionsWritesTheHighScoreFileAtTheNextNetworkFrame)
{
    app.SaveOptions();
    EXPECT_FALSE(std::filesystem::exists(user / "hiscores.sff"));
    app.PumpNetwork();
    EXPECT_TRUE(std::filesystem::is_regular_file(user / "hiscores.sff"));
    std::filesystem::remove(user / "hiscores.sff");
    app.PumpNetwork();
    EXPECT_FALSE(std::filesystem::exists(user / "hiscores.sff")) << "once";
}
} // namespace
