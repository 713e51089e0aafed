// Play beside a slow line, through the real transport: a client behind a line of 16 kbit/s while
// another chats long lines. The game's states go before the chat, a link holds only the newest
// lines it cannot carry yet, and a host that closes the moment its game ends still leaves the
// client behind the line its final game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/net/NetPlay.h"
#include "game/rules/Game.h"
#include "netmatch/NetMatch.h"
#include "support/net/GameEnd.h"
#include "support/net/SlowLine.h"
#include "support/net/SlowRelay.h"

namespace
{
using netmatch::Computer;
using netmatch::PumpUntil;

// A line of 16 kbit/s; a long chat line takes it half a second. The limits only tell a hang from
// an answer.
constexpr double LINE_BYTES_PER_SECOND = 16000.0 / 8;
constexpr int LINE_LIMIT_MS = 60000;
// The characters of a long line after its speaker's name, within what a line holds.
constexpr size_t LONG_LINE_CHARS = 980;

// A long line of the speaker's: its number, then filler.
std::string LongLine(const char* speaker, int number)
{
    std::string text = "line " + std::to_string(number) + " ";
    text.resize(LONG_LINE_CHARS, 'w');
    return static_cast<const char*>(NetPlay::ChatLine(speaker, text.c_str()));
}

// A game under way between a host (Ana), a client behind a slow line of real connections (Bea)
// and a client on a line of its own (Cid), which chats.
class NetBesideASlowLine : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
        relay = std::make_unique<nettest::SlowRelay>(
            LINE_BYTES_PER_SECOND, static_cast<uint16_t>(host.session.GetListenPort()));
        const std::string address = relay->Address();
        ASSERT_TRUE(netmatch::JoinLobby(host, slow, "Ana", "Bea", all, &address));
        ASSERT_TRUE(netmatch::JoinLobby(host, chatter, "Ana", "Cid", all));
        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(
            all, [&] { return slow.game.started && chatter.game.started; }, LINE_LIMIT_MS));
        const DPNID id = slow.session.GetLocalPlayerId();
        ASSERT_TRUE(PumpUntil(
            all, [&] { return !host.session.HasUnsentMessages(id); }, LINE_LIMIT_MS));
    }

    // Cid says as many long lines as the host passes on at once, and the host has passed them on.
    void ChatABurst()
    {
        for (int i = 1; i <= NET_CHAT_BURST_LINES; ++i)
        {
            chatter.play.SendChat(LongLine("Cid", i).c_str());
        }
        ASSERT_TRUE(PumpUntil(all, [&] { return host.chat.size() == NET_CHAT_BURST_LINES; }));
    }

    // Before any: it carries on while the computers close.
    std::unique_ptr<nettest::SlowRelay> relay;
    Computer host;
    Computer slow;
    Computer chatter;
    const std::vector<Computer*> all{&host, &slow, &chatter};
};

TEST_F(NetBesideASlowLine, TheClientKeepsTheFinalGameOfAHostThatClosesAsItEnds)
{
    ASSERT_NO_FATAL_FAILURE(ChatABurst());
    // The host's last move ends the game; its program closes at once.
    nettest::EndTheHostsGame(host);
    const std::string final = netmatch::Fingerprint(host.game);
    host.play.CloseNetwork();

    // A word of the client reaches the closed host before the line has carried all the host sent.
    slow.play.SendChat("Bea: well played");
    const std::vector<Computer*> staying{&slow, &chatter};
    ASSERT_TRUE(PumpUntil(
        staying, [&] { return !slow.left.empty() || slow.sessionLost; }, LINE_LIMIT_MS));
    EXPECT_FALSE(slow.sessionLost);
    EXPECT_EQ(netmatch::Fingerprint(slow.game), final);
    EXPECT_EQ(slow.left, std::vector<std::string>{"the host"});
}

TEST_F(NetBesideASlowLine, AClientsLinesWaitForItsLineAndReachTheHostInOrder)
{
    relay->Hold(true);
    constexpr int LINES = 4;
    for (int i = 1; i <= LINES; ++i)
    {
        slow.play.SendChat(LongLine("Bea", i).c_str());
    }
    ASSERT_TRUE(PumpUntil(
        all, [&] { return slow.session.HasUnsentMessages(slow.session.GetHostPlayerId()); }));
    relay->Hold(false);

    ASSERT_TRUE(PumpUntil(
        all, [&] { return host.chat.size() == LINES; }, LINE_LIMIT_MS));
    for (int i = 1; i <= LINES; ++i)
    {
        EXPECT_EQ(host.chat[static_cast<size_t>(i - 1)], LongLine("Bea", i)) << i;
    }
}

TEST_F(NetBesideASlowLine, ALineThatArrivesAsTheSystemEmptiesTheLinkWaitsForTheStateKeptForIt)
{
    // States fill what the held line lets the host's system send; the next is kept.
    relay->Hold(true);
    const DPNID id = slow.session.GetLocalPlayerId();
    constexpr int MAX_STATES = 64;
    for (int state = 0; state < MAX_STATES && !host.session.HasUnsentMessages(id); ++state)
    {
        host.game.MarkChanged();
        host.play.SendGameState();
    }
    ASSERT_TRUE(host.session.HasUnsentMessages(id));
    host.game.MarkChanged();
    host.play.SendGameState();
    const int32_t sequence = host.game.syncSequence;
    // The line carries what the system held while the host does no work: Cid's line comes to a
    // link that is empty with a state still kept for it.
    chatter.play.SendChat("Cid: hello");
    relay->Hold(false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LINE_LIMIT_MS);
    while (host.session.HasUnsentMessages(id) && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ASSERT_TRUE(PumpUntil(
        all, [&] { return !slow.chat.empty(); }, LINE_LIMIT_MS));
    EXPECT_EQ(slow.chat, std::vector<std::string>{"Cid: hello"});
    EXPECT_EQ(slow.chatSequence, std::vector<int32_t>{sequence});
}

// A host (Ana) and a client behind a slow line that the test holds (SlowLine.h), beside a client
// on a line of its own (Cid).
class NetBesideAHeldLine : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        const std::string address = line.Address();
        ASSERT_TRUE(netmatch::JoinLobby(host, slow, "Ana", "Bea", all, &address));
        ASSERT_TRUE(netmatch::JoinLobby(host, chatter, "Ana", "Cid", all));
    }

    // Once the link has sent what it held, and with the line held, the speakers say their lines in
    // the order given ('A' the host's own, 'C' Cid's), each speaker's numbered from 1, each of
    // Cid's passed on by the host before the next is said. Returns the last line said.
    std::string SayWhileHeld(const std::string& speakers)
    {
        const DPNID id = slow.session.GetLocalPlayerId();
        EXPECT_TRUE(PumpUntil(all, [&] { return !host.session.HasUnsentMessages(id); }));
        line.Hold(true);
        int said[2] = {0, 0};
        std::string last;
        for (const char speaker : speakers)
        {
            const bool byHost = speaker == 'A';
            last =
                std::string(byHost ? "AnaA: " : "Cid: ") + std::to_string(++said[byHost ? 0 : 1]);
            if (byHost)
            {
                host.play.SendChat(last.c_str());
                continue;
            }
            chatter.play.SendChat(last.c_str());
            const size_t heard = host.chat.size();
            EXPECT_TRUE(PumpUntil(all, [&] { return host.chat.size() > heard; }));
        }
        return last;
    }

    // The line carries what the link held, up to the last line said.
    void Release(const std::string& last)
    {
        line.Hold(false);
        ASSERT_TRUE(PumpUntil(all, [&] { return !slow.chat.empty() && slow.chat.back() == last; }));
    }

    Computer host;
    Computer slow;
    Computer chatter;
    const std::vector<Computer*> all{&host, &slow, &chatter};
    nettest::SlowLines line{LINE_BYTES_PER_SECOND};
};

TEST_F(NetBesideAHeldLine, TheLinkHoldsOnlyTheNewestLinesItCannotCarry)
{
    ASSERT_NO_FATAL_FAILURE(Release(SayWhileHeld(std::string(20, 'A'))));
    // The first line went to the link at once; of the others the newest wait.
    EXPECT_EQ(slow.chat, (std::vector<std::string>{
                             "AnaA: 1", "AnaA: 5", "AnaA: 6", "AnaA: 7", "AnaA: 8", "AnaA: 9",
                             "AnaA: 10", "AnaA: 11", "AnaA: 12", "AnaA: 13", "AnaA: 14", "AnaA: 15",
                             "AnaA: 16", "AnaA: 17", "AnaA: 18", "AnaA: 19", "AnaA: 20"}));
}

TEST_F(NetBesideAHeldLine, AnHonestSpeakersLinesAllArriveBesideAFlooder)
{
    // Ana floods the held link; Cid says a line now and then.
    ASSERT_NO_FATAL_FAILURE(Release(SayWhileHeld("AAAAAC"
                                                 "AAAAAC"
                                                 "AAAAAC"
                                                 "AAAAAC")));
    // Past the bound the link drops the oldest lines of the one who holds the most.
    EXPECT_EQ(slow.chat, (std::vector<std::string>{
                             "AnaA: 1", "Cid: 1", "AnaA: 9", "AnaA: 10", "Cid: 2", "AnaA: 11",
                             "AnaA: 12", "AnaA: 13", "AnaA: 14", "AnaA: 15", "Cid: 3", "AnaA: 16",
                             "AnaA: 17", "AnaA: 18", "AnaA: 19", "AnaA: 20", "Cid: 4"}));
}

TEST_F(NetBesideAHeldLine, TheHostsStateGoesBeforeTheChatLinesTheLinkHolds)
{
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(PumpUntil(all, [&] { return slow.game.started && chatter.game.started; }));
    const int32_t started = slow.game.syncSequence;
    const std::string last = SayWhileHeld(std::string(NET_CHAT_BURST_LINES, 'C'));
    host.game.MarkChanged();
    host.play.SendGameState();
    const int32_t sequence = host.game.syncSequence;
    ASSERT_NO_FATAL_FAILURE(Release(last));

    EXPECT_EQ(slow.game.syncSequence, sequence);
    // Only the line the link had taken before the state came before it; the lines the link held
    // came after it, in the order said.
    std::vector<std::string> said;
    std::vector<int32_t> at{started};
    for (int i = 1; i <= NET_CHAT_BURST_LINES; ++i)
    {
        said.push_back("Cid: " + std::to_string(i));
        at.push_back(sequence);
    }
    at.pop_back();
    EXPECT_EQ(slow.chat, said);
    EXPECT_EQ(slow.chatSequence, at);
}
} // namespace

namespace
{
// A player leaves the lobby while his link still holds chat, and joins the same host again. The
// lines held for his link belonged to the session he left: none of them reaches the host in the
// new one. While he joins again only the host's session is pumped: the peers of this process are
// worked all the same, but no pump of his own tries the old lines on a link that is gone first.
TEST(NetLeavingALinkThatHoldsChat, APlayerWhoJoinsAgainSendsNoLineHeldFromBefore)
{
    constexpr double FAST_LINE_BYTES_PER_SECOND = 100000.0;
    Computer host;
    Computer slow;
    const std::vector<Computer*> all{&host, &slow};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    nettest::SlowRelay relay(FAST_LINE_BYTES_PER_SECOND,
                             static_cast<uint16_t>(host.session.GetListenPort()));
    const std::string address = relay.Address();
    ASSERT_TRUE(netmatch::JoinLobby(host, slow, "Ana", "Bea", all, &address));

    relay.Hold(true);
    // Long lines fill what the system takes of the held line; the next waits in the game.
    const DPNID hostId = slow.session.GetHostPlayerId();
    constexpr int LINES = 4;
    for (int i = 1; i <= LINES; ++i)
    {
        slow.play.SendChat(LongLine("Bea", i).c_str());
    }
    ASSERT_TRUE(PumpUntil(all, [&] { return slow.session.HasUnsentMessages(hostId); }));
    slow.play.SendChat("Bea: from before");
    slow.play.CloseNetwork();
    relay.Hold(false);
    // The host has freed his seat, and its name.
    ASSERT_TRUE(PumpUntil({&host}, [&]
                          { return host.seats.CountFreeSeats() == SeatTable::SEAT_COUNT - 1; }));

    // He joins again as the lobby does, but only the host's session is pumped.
    netmatch::SeatGuest(slow, "Bea");
    const int index = netmatch::FindHost(slow, {&host}, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(index, 0);
    ASSERT_NE(slow.session.ConnectTo(index), 0);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return slow.play.status.connected != 0; }));
    ASSERT_TRUE(slow.lobby.SendSeatsOnConnect());
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.play.status.seatsChanged != 0; }));
    ASSERT_EQ(slow.session.GetHostPlayerId(), hostId) << "the same host";
    slow.play.SendChat("Bea: again");
    ASSERT_TRUE(
        PumpUntil(all, [&] { return !host.chat.empty() && host.chat.back() == "Bea: again"; }));
    EXPECT_EQ(std::count(host.chat.begin(), host.chat.end(), "Bea: from before"), 0);
}
} // namespace
