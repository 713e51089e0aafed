#include "game/net/Lobby.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "crt/PRand.h"
#include "dplay8/DPlay8Stream.h"
#include "netmatch/NetMatch.h"

namespace
{
using netmatch::Computer;

// Runs a frame of each lobby and pumps each session until done holds; done().
bool StepUntil(const std::vector<Computer*>& all, const std::function<bool()>& done)
{
    return netmatch::PumpUntil(all,
                               [&]
                               {
                                   for (Computer* const computer : all)
                                   {
                                       if (computer->lobby.Step(computer->game) !=
                                           Lobby::Next::Stay)
                                       {
                                           return true;
                                       }
                                   }
                                   return done();
                               });
}

TEST(Lobby, AGuestAtATypedAddressJoinsTheOneHostThereAndFollowsItOntoTheBoard)
{
    Computer host;
    Computer guest;
    const std::vector<Computer*> all{&host, &guest};
    // A typed address is searched at its port and the next ones of the span, so the host takes
    // the first port of this program's own span, where no other process hosts.
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiBeginner, SeatFree},
                                    dplay8::SearchPortBase()));
    netmatch::SeatGuest(guest, "Bea");
    guest.lobby.SetTypedAddress(netmatch::LoopbackAddress(host).c_str());
    EXPECT_STREQ(guest.lobby.StartKey(), "Join");
    EXPECT_FALSE(guest.lobby.Start()) << "a guest seeks, it does not begin";
    EXPECT_FALSE(guest.lobby.StartEnabled()) << "while the search runs";

    // One host at a typed address is joined without a choice; its table comes back.
    ASSERT_TRUE(StepUntil(all, [&] { return host.seats[2].GetSeatType() == SeatRemoteHuman; }));
    EXPECT_TRUE(guest.lobby.IsJoining());
    ASSERT_TRUE(StepUntil(all, [&] { return guest.seats[2].GetSeatType() == SeatLocalHuman; }));
    EXPECT_STREQ(guest.seats[0].name, "AnaA");
    EXPECT_EQ(guest.seats[0].GetSeatType(), SeatRemoteHuman);
    EXPECT_STREQ(host.seats[2].name, "Bea");
    EXPECT_STREQ(host.lobby.StartKey(), "Start");
    EXPECT_TRUE(host.lobby.StartEnabled());

    ASSERT_TRUE(host.lobby.Start()) << "a hosted session with three seats begins";
    host.game.Reset();
    EXPECT_EQ(host.lobby.BeginGame(host.game, Lobby::TABLE_ORDER), 0);
    host.game.Start(EditionStandard);
    host.play.SendGameState();
    Lobby::Next next = Lobby::Next::Stay;
    ASSERT_TRUE(netmatch::PumpUntil(all,
                                    [&]
                                    {
                                        next = guest.lobby.Step(guest.game);
                                        return next != Lobby::Next::Stay;
                                    }));
    EXPECT_EQ(next, Lobby::Next::Board);
    EXPECT_EQ(guest.mainPlayer, 2);
    EXPECT_TRUE(guest.told.empty());
}

TEST(Lobby, AGuestWhoseHostLeavesIsToldAndKeepsOnlyItsOwnSeat)
{
    Computer host;
    Computer guest;
    const std::vector<Computer*> all{&host, &guest};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree}));
    ASSERT_TRUE(netmatch::JoinLobby(host, guest, "Ana", "Bea", all));
    guest.serverAddress = "stored.example";
    host.play.CloseNetwork();
    ASSERT_TRUE(StepUntil(all, [&] { return !guest.told.empty(); }));
    EXPECT_EQ(guest.told, (std::vector<std::string>{"SessionLost"}));
    EXPECT_FALSE(guest.sessionLost);
    EXPECT_EQ(guest.session.IsActive(), 0);
    EXPECT_STREQ(guest.seats[0].name, "Bea");
    EXPECT_EQ(guest.seats[0].GetSeatType(), SeatLocalHuman);
    EXPECT_EQ(guest.seats.CountFreeSeats(), SeatTable::SEAT_COUNT - 1);
    EXPECT_STREQ(guest.lobby.GetServerAddress(), "stored.example");
}

TEST(Lobby, TheShuffledSeatOrderIsAlwaysAPermutationAndVariesItsFirstSeat)
{
    std::set<int> firstSeats;
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        crt::srand(seed);
        const Lobby::SeatOrder order = Lobby::ShuffledSeatOrder();
        EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4}));
        firstSeats.insert(order[0]);
    }
    EXPECT_GT(firstSeats.size(), 1u);
}
} // namespace
