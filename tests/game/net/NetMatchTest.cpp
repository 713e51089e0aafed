#include "netmatch/NetMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "aimatch/HeadlessGame.h"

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
} // namespace
