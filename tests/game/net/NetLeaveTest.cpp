// The end of a network game as the computers leave it: whoever leaves or closes when the game ends,
// every computer that stays keeps the finished game it played to and is told who left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/NetPlay.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "netmatch/NetMatch.h"
#include "support/net/GameEnd.h"
#include "support/net/SlowLine.h"
#include "tests/support/game/RandomPlay.h"

namespace
{
using netmatch::Computer;
using netmatch::PumpUntil;

// Who leaves as the game ends, the moment its end is shown.
enum class Leaving
{
    AnotherClient, // the other client's program closes
    TheHost        // the host's program closes
};

std::string LeavingName(const testing::TestParamInfo<Leaving>& info)
{
    return info.param == Leaving::AnotherClient ? "AnotherClient" : "TheHost";
}

// A game under way between a host, a client behind a slow line (Bea) and a client on a line of its
// own (Cid). As the game ends, Bea's line still holds a chat line the host just passed on and the
// host's states since; then one of the others leaves.
class NetGameEndsAsOneLeaves : public testing::TestWithParam<Leaving>
{
protected:
    static constexpr double LINE_BYTES_PER_SECOND = 16 * 1024;

    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        const std::string address = line.Address();
        ASSERT_TRUE(netmatch::JoinLobby(host, slow, "Ana", "Bea", all, &address));
        ASSERT_TRUE(netmatch::JoinLobby(host, other, "Ana", "Cid", all));
        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(all, [&] { return slow.game.started && other.game.started; }));
        const DPNID id = slow.session.GetLocalPlayerId();
        ASSERT_TRUE(PumpUntil(all, [&] { return !host.session.HasUnsentMessages(id); }));
    }

    // Bea's line holds what the host sends: Cid's chat line, a state the host's game moved on
    // to, and the state of its last move, which ends the game with the third seat first.
    void EndTheGameWhileTheLineHolds()
    {
        line.Hold(true);
        other.play.SendChat("Cid: well played");
        ASSERT_TRUE(PumpUntil(all, [&] { return !host.chat.empty(); }));
        host.game.Log(LogLastRoundVPChips);
        host.game.MarkChanged();
        host.play.SendGameState();
        nettest::EndTheHostsGame(host);
        final = netmatch::Fingerprint(host.game);
        log = randomplay::LogTexts(host.game);
    }

    // The client ends with the host's finished game and its log, and is told who left and no
    // more.
    void ExpectKept(Computer& client, const std::string& who)
    {
        EXPECT_FALSE(client.sessionLost);
        EXPECT_EQ(client.game.gameOver, 1);
        EXPECT_EQ(netmatch::Fingerprint(client.game), final);
        EXPECT_EQ(randomplay::LogTexts(client.game), log);
        EXPECT_EQ(client.left, std::vector<std::string>{who});
    }

    Computer host;
    Computer slow;
    Computer other;
    const std::vector<Computer*> all{&host, &slow, &other};
    nettest::SlowLines line{LINE_BYTES_PER_SECOND};
    std::string final;
    std::vector<std::string> log;
};

TEST_P(NetGameEndsAsOneLeaves, TheClientBehindTheLineKeepsTheFinishedGameAndIsToldWhoLeft)
{
    ASSERT_NO_FATAL_FAILURE(EndTheGameWhileTheLineHolds());
    ASSERT_TRUE(PumpUntil(all, [&] { return other.game.gameOver != 0; }));
    std::vector<Computer*> staying{&slow};
    if (GetParam() == Leaving::AnotherClient)
    {
        other.session.Close();
        staying.push_back(&host);
        ASSERT_TRUE(PumpUntil(staying, [&] { return !host.left.empty(); }));
        EXPECT_EQ(host.left, std::vector<std::string>{"Cid"});
        line.Hold(false);
    }
    else
    {
        // The host's program closes with the line still busy.
        line.Hold(false);
        host.session.Close();
        staying.push_back(&other);
    }
    // The word of the leaving comes last of all the host sent.
    ASSERT_TRUE(PumpUntil(staying, [&] { return !slow.left.empty() || slow.sessionLost; }));
    if (GetParam() == Leaving::AnotherClient)
    {
        ExpectKept(slow, "Cid");
        EXPECT_FALSE(host.sessionLost);
        return;
    }
    ASSERT_TRUE(PumpUntil(staying, [&] { return !other.left.empty() || other.sessionLost; }));
    ExpectKept(slow, "the host");
    ExpectKept(other, "the host");
}

INSTANTIATE_TEST_SUITE_P(Ways, NetGameEndsAsOneLeaves,
                         testing::Values(Leaving::AnotherClient, Leaving::TheHost), LeavingName);
} // namespace
