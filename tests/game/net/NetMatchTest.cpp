#include "netmatch/NetMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "aimatch/HeadlessGame.h"
#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"

namespace
{
using netmatch::Computer;

constexpr int GAME_TIME_LIMIT_MS = 60000;

// A host with two computer seats and two joining humans, whose moves the computer player makes.
class NetMatch : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana",
                                        {SeatAiProfessional, SeatFree, SeatFree, SeatAiAmateur}));
        ASSERT_TRUE(netmatch::JoinLobby(host, first, "Ana", "Bea", all));
        ASSERT_TRUE(netmatch::JoinLobby(host, second, "Ana", "Cid", all));
    }

    Computer host;
    Computer first;
    Computer second;
    std::vector<Computer*> all{&host, &first, &second};
    Doc doc;
};

TEST_P(NetMatch, AWholeGameEndsInTheSameStateOnEveryComputer)
{
    const SeededTicks ticks(GetParam());
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(
        netmatch::PumpUntil(all, [&] { return first.game.started && second.game.started; }));
    EXPECT_EQ(first.game.GetPlayer(0)->GetSeatType(), SeatRemoteHuman) << "the host's computer";
    ASSERT_TRUE(netmatch::PlayToEnd(all, doc, GAME_TIME_LIMIT_MS));
    const std::string expected = netmatch::Fingerprint(host.game);
    EXPECT_EQ(netmatch::Fingerprint(first.game), expected);
    EXPECT_EQ(netmatch::Fingerprint(second.game), expected);
    int winners = 0;
    for (int seat = 0; seat < host.game.playerCount; ++seat)
    {
        winners += host.game.GetPlayer(seat)->place == 1 ? 1 : 0;
    }
    EXPECT_GE(winners, 1) << expected;
}

INSTANTIATE_TEST_SUITE_P(Seeds, NetMatch, testing::Values(7u, 2024u));

// Runs a command and hands back its output; the exit code goes to status.
class Process
{
public:
    explicit Process(const std::string& command) : m_pipe(popen(command.c_str(), "r")) {}
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Wait(); }

    std::string ReadLine()
    {
        char line[4096];
        return m_pipe != nullptr && std::fgets(line, sizeof line, m_pipe) != nullptr ? line : "";
    }
    int Wait()
    {
        if (m_pipe != nullptr)
        {
            m_status = pclose(m_pipe);
            m_pipe = nullptr;
        }
        return m_status;
    }

private:
    FILE* m_pipe;
    int m_status = -1;
};

TEST(NetMatchProcesses, AGameBetweenThreeProcessesEndsInTheSameStateOnEach)
{
    // A name of its own, so that no other test's host is taken for this one.
    const std::string name = "Match" + std::to_string(getpid());
    Process host(std::string(QEL_NETMATCH) + " host " + name + " 11");
    const std::string portLine = host.ReadLine();
    ASSERT_EQ(portLine.rfind("port ", 0), 0u) << portLine;
    const std::string address = "127.0.0.1:" + std::to_string(std::atoi(portLine.c_str() + 5));
    Process first(std::string(QEL_NETMATCH) + " join " + address + " " + name + " 12");
    Process second(std::string(QEL_NETMATCH) + " join " + address + " " + name + " 13");
    const std::string firstEnd = first.ReadLine();
    const std::string secondEnd = second.ReadLine();
    const std::string hostEnd = host.ReadLine();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(host.Wait(), 0);
    ASSERT_EQ(hostEnd.rfind("final round ", 0), 0u) << hostEnd;
    EXPECT_NE(hostEnd.find("over 1"), std::string::npos) << hostEnd;
    EXPECT_EQ(firstEnd, hostEnd);
    EXPECT_EQ(secondEnd, hostEnd);
}

// The driver processes answer and search on the default span, where this test program, which has
// a span of its own, looks for them while the object lives.
class DefaultSearchSpan
{
public:
    DefaultSearchSpan() { dplay8test::SetSearchPortBase(DPLAY8_GAME_PORT); }
    DefaultSearchSpan(const DefaultSearchSpan&) = delete;
    DefaultSearchSpan& operator=(const DefaultSearchSpan&) = delete;
    ~DefaultSearchSpan() { dplay8test::SetSearchPortBase(m_own); }

private:
    uint16_t m_own = dplay8::SearchPortBase();
};

TEST(NetMatchProcesses, GamesHostedBySeparateProcessesAreFoundOnTheLocalNetworkAndPlayed)
{
    const DefaultSearchSpan span;
    const std::string names[] = {"Lan" + std::to_string(getpid()) + "a",
                                 "Lan" + std::to_string(getpid()) + "b"};
    Process firstHost(std::string(QEL_NETMATCH) + " host " + names[0] + " 21 1");
    Process secondHost(std::string(QEL_NETMATCH) + " host " + names[1] + " 22 1");
    ASSERT_EQ(firstHost.ReadLine().rfind("port ", 0), 0u);
    ASSERT_EQ(secondHost.ReadLine().rfind("port ", 0), 0u);

    // A search of this process lists both games.
    Computer seeker;
    ASSERT_EQ(seeker.session.CreatePeer(1), 1);
    ASSERT_EQ(seeker.session.CreateDeviceAddress(), 1);
    ASSERT_EQ(seeker.session.EnumHosts(""), 1);
    const auto listed = [&](const std::string& name)
    {
        char found[NetSession::MAX_SESSION_NAME];
        for (int i = 0; i < seeker.session.GetHostCount(); ++i)
        {
            if (seeker.session.GetHostName(i, found, sizeof found) > 0 && name == found)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(
        netmatch::PumpUntil({&seeker}, [&] { return listed(names[0]) && listed(names[1]); }));
    seeker.session.Close();

    // Players who type no address find them too, and play.
    Process firstJoiner(std::string(QEL_NETMATCH) + " join '' " + names[0] + " 23");
    Process secondJoiner(std::string(QEL_NETMATCH) + " join '' " + names[1] + " 24");
    const std::string firstEnd = firstJoiner.ReadLine();
    const std::string secondEnd = secondJoiner.ReadLine();
    const std::string firstHostEnd = firstHost.ReadLine();
    const std::string secondHostEnd = secondHost.ReadLine();
    EXPECT_EQ(firstJoiner.Wait(), 0);
    EXPECT_EQ(secondJoiner.Wait(), 0);
    EXPECT_EQ(firstHost.Wait(), 0);
    EXPECT_EQ(secondHost.Wait(), 0);
    EXPECT_NE(firstHostEnd.find("over 1"), std::string::npos) << firstHostEnd;
    EXPECT_EQ(firstEnd, firstHostEnd);
    EXPECT_EQ(secondEnd, secondHostEnd);
}
} // namespace
