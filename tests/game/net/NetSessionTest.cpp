/*
 * Tests a network session from an idle object up to several hosts and clients talking over
 * loopback, with GoogleTest. The simplest tests feed answers straight into the session's host list
 * or hand made-up peers to ChooseRoom, so they need no traffic. The others build whole Computers
 * in one process and drive them with PumpUntil, which takes the list of computers to be served and
 * the condition to wait for; a computer left off that list cannot be expected to answer. A search
 * follows one order throughout: CreatePeer, CreateDeviceAddress, EnumHosts, then pumping until the
 * list or the pending flag shows the result. The last test replaces the peers' clock and the
 * search targets, which are shared settings, and puts both back at its end.
 */
#include "game/net/NetSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dplay8/DPlay8Stream.h"
#include "netmatch/NetMatch.h"
#include "support/CaseNames.h"
#include "support/net/FoundHost.h"
#include "support/net/SlowLine.h"

namespace
{
using netmatch::Computer;
using netmatch::PumpUntil;

TEST(NetSessionHostList, KeepsOneRecordPerInstanceAndTheFirstTenHosts)
{
    NetSession session;
    // Both answers carry instance 1, so the second one must neither add a record nor rename the
    // first: the name read back at the end is still "first".
    AnswerSearch(session, 1, L"first");
    AnswerSearch(session, 1, L"first again");
    EXPECT_EQ(session.GetHostCount(), 1);
    // Instances 2 to 12 bring the distinct hosts to twelve. The list is full after instance 10, so
    // 11 and 12 are dropped instead of pushing out earlier ones.
    for (uint32_t instance = 2; instance <= 12; ++instance)
    {
        AnswerSearch(session, instance, (L"host " + std::to_wstring(instance)).c_str());
    }
    EXPECT_EQ(session.GetHostCount(), NetSession::MAX_HOSTS);
    char name[64] = "untouched";
    // Index 9 is the tenth record, instance 10. The result counts the terminator: "host 10" has 7
    // characters and gives 8, as "first" gives 6 below.
    EXPECT_EQ(session.GetHostName(9, name, sizeof name), 8);
    EXPECT_STREQ(name, "host 10");
    EXPECT_EQ(session.GetHostName(0, name, sizeof name), 6);
    EXPECT_STREQ(name, "first");
}

TEST(NetSessionHostList, GetHostNameRefusesBadIndexesAndShortBuffers)
{
    NetSession session;
    AnswerSearch(session, 1, L"Selvan Host");
    char name[32] = "untouched";
    // With one host listed only index 0 is valid, so 1 is the nearest index past the end and -1
    // the nearest before the start.
    EXPECT_EQ(session.GetHostName(1, name, sizeof name), 0);
    EXPECT_EQ(session.GetHostName(-1, name, sizeof name), 0);
    // "Selvan Host" has 11 characters and needs 12 bytes with its terminator. A buffer of 11 is
    // refused outright, with no truncated copy, which the unchanged "untouched" proves; 12 is the
    // smallest size that works.
    EXPECT_EQ(session.GetHostName(0, name, 11), 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(session.GetHostName(0, name, 12), 12);
    EXPECT_STREQ(name, "Selvan Host");
}

TEST(NetSessionIdle, CloseOnAnIdleSessionLeavesEverythingCleared)
{
    NetSession session;
    session.Close();
    // Closing twice shows that Close needs no open session and may be repeated, so callers need
    // not track whether they already closed.
    session.Close();
    EXPECT_EQ(session.IsActive(), 0);
    EXPECT_EQ(session.IsEnumPending(), 0);
    EXPECT_EQ(session.GetLocalPlayerId(), 0u);
    // Without a session, Send and ConnectTo report failure through a 0 result; index 0 is no valid
    // host here because nothing was ever listed.
    EXPECT_EQ(session.Send("x", 1, 0), 0);
    EXPECT_EQ(session.ConnectTo(0), 0);
}

TEST(NetSessionIdle, EnumerationNeedsAPeerAndADeviceAddress)
{
    NetSession session;
    // The steps are checked in the order they depend on each other: a well-formed address does not
    // help without a peer, and a peer does not help without a device address.
    EXPECT_EQ(session.EnumHosts("127.0.0.1"), 0) << "no peer yet";
    EXPECT_EQ(session.EnumHosts(""), 0) << "no peer yet";
    ASSERT_EQ(session.CreatePeer(1), 1);
    EXPECT_EQ(session.EnumHosts(""), 0) << "no device address yet";
    // A refused enumeration must not leave the pending flag set, or a caller waiting for the
    // search to end would wait for a search that never began.
    EXPECT_EQ(session.IsEnumPending(), 0);
}

// How a joiner without a seat holds its place: young for a while after its welcome and after it
// began its request for a seat, then stalled if it began one; the rest is the admission policy's
// (DPlay8AdmissionTest). Each case: the peers without a seat, the newcomer's address, the places,
// the time, the addresses' misses; the verdict and the index of the peer removed.
struct RoomCase
{
    const char* name;
    std::vector<NetSession::Unseated> unseated;
    const char* address;
    int places;
    uint64_t now;
    dplay8::Admission::Verdict verdict;
    // Index into unseated, compared only when the verdict is Replace; the other cases leave it at
    // 0 without meaning the first peer.
    size_t removed = 0;
    // Each entry records one miss, so an address written twice has two misses.
    std::vector<std::string> misses = {};
    // When the host's latest whole pass began (none: now).
    uint64_t heard = UINT64_MAX;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in a
// failure instead of the struct's raw bytes.
void PrintTo(const RoomCase& c, std::ostream* out)
{
    *out << c.name;
}

// A peer without a seat from address, welcomed at since, that began its request at asked (0: not).
NetSession::Unseated Peer(const char* address, uint64_t since, uint64_t asked = 0,
                          bool removing = false)
{
    // The id is derived from the welcome time, 1000 giving 1100, so peers of one case need
    // different times to have different ids. A nonzero asked also sets the flag that a request has
    // begun, which means a case cannot describe a request begun at time 0.
    return NetSession::Unseated{
        static_cast<DPNID>(since + 100), address, since, asked != 0, asked, removing};
}

class NetSessionRoom : public testing::TestWithParam<RoomCase>
{
};

TEST_P(NetSessionRoom, AJoinerIsYoungWhileItsAnswerMayBeOnTheLineAndStallsIfItsRequestStops)
{
    const RoomCase& c = GetParam();
    dplay8::MissRecord misses;
    for (const std::string& address : c.misses)
    {
        // The misses are recorded at the very time of the decision, so their age plays no part in
        // the verdicts.
        misses.Missed(address, c.now);
    }
    const dplay8::Admission admission =
        NetSession::ChooseRoom(c.unseated, misses, c.address, c.places, c.now, c.heard);
    EXPECT_EQ(admission.verdict, c.verdict);
    // The replaced index has a meaning only when someone is removed, so it is left unchecked for
    // Hold, Wait and TurnAway.
    if (c.verdict == dplay8::Admission::Replace)
    {
        EXPECT_EQ(admission.replaced, c.removed);
    }
}

using enum dplay8::Admission::Verdict;
// The limits come from the session itself, so the cases stay exactly on either side of them when
// the values are changed.
constexpr uint64_t ANSWER = NetSession::ANSWER_MS;
constexpr uint64_t REST = NetSession::REST_MS;

// The limits are tested in pairs one millisecond apart: a silent peer welcomed at 1000 still holds
// its place at 1000 + ANSWER - 1 and loses it at 1000 + ANSWER. Being late is not enough, though:
// with the last pass begun at 1000 + ANSWER - 1 the verdict is Wait even 500 ms after the limit,
// since an answer may lie unread. With two candidates, the stalled peer at index 0 goes before the
// silent one, although the latter was welcomed earlier. A peer being removed is not counted, so
// two peers leave one of two places free.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetSessionRoom,
    testing::Values(
        RoomCase{"a free place holds the newcomer", {Peer("10.0.0.1", 1)}, "10.0.0.2", 2, 10, Hold},
        RoomCase{"one welcomed within the answer's time keeps its place",
                 {Peer("10.0.0.1", 1000)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER - 1,
                 Wait},
        RoomCase{"one silent past it gives way",
                 {Peer("10.0.0.1", 1000)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER,
                 Replace,
                 0},
        RoomCase{"one silent past it keeps its place until a pass begun after its time",
                 {Peer("10.0.0.1", 1000)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER + 500,
                 Wait,
                 0,
                 {},
                 1000 + ANSWER - 1},
        RoomCase{"one that began its request keeps its place while the rest may come",
                 {Peer("10.0.0.1", 1000, 1000 + ANSWER)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER + REST - 1,
                 Wait},
        RoomCase{"one whose request stopped gives way",
                 {Peer("10.0.0.1", 1000, 1000 + ANSWER)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER + REST,
                 Replace,
                 0},
        RoomCase{"one whose request stopped keeps its place until a pass begun after its time",
                 {Peer("10.0.0.1", 1000, 1000 + ANSWER)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER + REST + 500,
                 Wait,
                 0,
                 {},
                 1000 + ANSWER + REST - 1},
        RoomCase{"one whose request stopped gives way before a silent one",
                 {Peer("10.0.0.1", 1000, 1001), Peer("10.0.0.2", 900)},
                 "10.0.0.3",
                 2,
                 1001 + REST,
                 Replace,
                 0},
        RoomCase{"one whose request stopped gives way to an address with misses",
                 {Peer("10.0.0.1", 1000, 1001)},
                 "10.0.0.2",
                 1,
                 1001 + REST,
                 Replace,
                 0,
                 {"10.0.0.2", "10.0.0.2"}},
        RoomCase{"a young joiner gives way to no address with misses",
                 {Peer("10.0.0.1", 1000)},
                 "10.0.0.2",
                 1,
                 1001,
                 TurnAway,
                 0,
                 {"10.0.0.2"}},
        RoomCase{"nor does an old one",
                 {Peer("10.0.0.1", 1000)},
                 "10.0.0.2",
                 1,
                 1000 + ANSWER,
                 TurnAway,
                 0,
                 {"10.0.0.2"}},
        RoomCase{"a young joiner of an address with misses gives way to a newcomer",
                 {Peer("10.0.0.1", 1000)},
                 "10.0.0.2",
                 1,
                 1001,
                 Replace,
                 0,
                 {"10.0.0.1"}},
        RoomCase{"a peer being removed holds no place",
                 {Peer("10.0.0.2", 1, 0, true), Peer("10.0.0.3", 2)},
                 "10.0.0.4",
                 2,
                 10,
                 Hold},
        RoomCase{"no place at all refuses", {}, "10.0.0.1", 0, 10, TurnAway}),
    CaseName<RoomCase>);

// How often each of the names (each with the process's suffix) is listed.
std::vector<int> CountListed(Computer& client, const std::vector<std::string>& names)
{
    // Counts are kept in the order of names. Counting, instead of merely noting presence, lets a
    // game listed twice show up as 2 and fail the comparison with 1.
    std::vector<int> counts(names.size(), 0);
    char found[NetSession::MAX_SESSION_NAME];
    for (int i = 0; i < client.session.GetHostCount(); ++i)
    {
        client.session.GetHostName(i, found, sizeof found);
        for (size_t k = 0; k < names.size(); ++k)
        {
            // The suffix is part of the comparison, so sessions listed under other names, such as
            // those of another test process, do not disturb the counts.
            counts[k] += std::string(found) == names[k] + netmatch::SessionSuffix() ? 1 : 0;
        }
    }
    return counts;
}

TEST(NetSessionSearch, AnEmptyAddressFindsEveryOpenGameOnThisComputerOnce)
{
    Computer ana;
    Computer bob;
    Computer cid;
    Computer client;
    // The hosts are pumped together with the client, because they answer its queries only while
    // they are served themselves.
    const std::vector<Computer*> all{&ana, &bob, &cid, &client};
    ASSERT_TRUE(netmatch::HostLobby(ana, "Ana", {SeatLocalHuman, SeatFree}));
    ASSERT_TRUE(netmatch::HostLobby(bob, "Bob", {SeatLocalHuman, SeatFree}));
    ASSERT_TRUE(netmatch::HostLobby(cid, "Cid", {SeatLocalHuman, SeatFree}));
    const std::vector<std::string> names{"Ana", "Bob", "Cid"};
    // The cast gives both elements the type const char*; a bare nullptr would leave the list
    // without a common type to deduce.
    for (const char* const address : {"", static_cast<const char*>(nullptr)})
    {
        // The peer and the device address are made anew in each round, because the Close at the
        // end of the round before ended the session they belonged to.
        ASSERT_EQ(client.session.CreatePeer(1), 1);
        ASSERT_EQ(client.session.CreateDeviceAddress(), 1);
        ASSERT_EQ(client.session.EnumHosts(address), 1);
        EXPECT_EQ(client.session.IsEnumPending(), 1);
        EXPECT_TRUE(PumpUntil(all,
                              [&] {
                                  return CountListed(client, names) == std::vector{1, 1, 1};
                              }));
        client.session.Close();
    }
    // The search goes on for its whole time, and every game stays listed once.
    ASSERT_EQ(client.session.CreatePeer(1), 1);
    ASSERT_EQ(client.session.CreateDeviceAddress(), 1);
    ASSERT_EQ(client.session.EnumHosts(""), 1);
    // This round waits for the end of the search instead of for the first complete list, so
    // answers to its later queries have arrived too and would show as duplicates.
    ASSERT_TRUE(PumpUntil(all, [&] { return client.session.IsEnumPending() == 0; }));
    EXPECT_EQ(CountListed(client, names), (std::vector{1, 1, 1}));
    EXPECT_EQ(client.play.status.noHostFound, 0);

    // A game found so joins as one found at its address.
    const std::string search;
    // The pointer makes the join search with this string instead of the host's own address, so the
    // game is reached through the same kind of search as above.
    ASSERT_TRUE(netmatch::JoinLobby(bob, client, "Bob", "Dan", all, &search));
    EXPECT_EQ(bob.seats[1].GetSeatType(), SeatRemoteHuman);
    // Ana's game still holds only its own player, which shows that the join went to the game
    // picked by name and not to another one found by the same search.
    EXPECT_EQ(ana.session.GetPlayerCount(), 1);
}

// A game under way takes no one: a search finds it neither at its address nor on the local network,
// so that no seeker picks a game whose "Join" could only be refused. A game still in its lobby
// beside it is found.
TEST(NetSessionSearch, AGameUnderWayIsNotFound)
{
    Computer ana;
    Computer bob;
    Computer seeker;
    const std::vector<Computer*> all{&ana, &bob, &seeker};
    // The computer players fill Ana's other seats, so the game can be started below without anyone
    // having joined.
    ASSERT_TRUE(netmatch::HostLobby(ana, "Ana", {SeatLocalHuman, SeatAiBeginner, SeatAiBeginner}));
    ASSERT_TRUE(netmatch::HostLobby(bob, "Bob", {SeatLocalHuman, SeatFree}));
    const std::string address = netmatch::LoopbackAddress(ana);
    // This is the control: the same search finds the game before it starts, so the -1 after the
    // start can only come from the game being under way.
    ASSERT_GE(netmatch::FindHost(seeker, all, address, "Ana"), 0) << "found in its lobby";
    seeker.play.CloseNetwork();
    netmatch::StartGame(ana, EditionStandard);

    EXPECT_EQ(netmatch::FindHost(seeker, all, address, "Ana"), -1) << "at its address";
    seeker.play.CloseNetwork();
    EXPECT_EQ(netmatch::FindHost(seeker, all, "", "Ana"), -1) << "on the local network";
    // Bob's lobby appears in the very search that misses Ana's game, so that search did work. The
    // cleared pending flag then shows that Ana was given the whole time to answer.
    EXPECT_GE(netmatch::IndexOfHost(seeker, "Bob"), 0);
    EXPECT_EQ(seeker.session.IsEnumPending(), 0) << "the search ran to its end";
}

TEST(NetSessionHosting, HostsOwnPlayerIsLocalAndHost)
{
    Computer host;
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    EXPECT_EQ(host.session.IsHost(), 1);
    EXPECT_EQ(host.session.IsActive(), 1);
    EXPECT_NE(host.session.GetLocalPlayerId(), 0u);
    // On the host the local player and the host player are the same one, so both ids must agree; a
    // client sees two different ids.
    EXPECT_EQ(host.session.GetLocalPlayerId(), host.session.GetHostPlayerId());
    EXPECT_EQ(host.session.GetPlayerCount(), 1);
    // The port is known only while the session listens. It is read here before Close, after which
    // it must be 0 again.
    EXPECT_GT(host.session.GetListenPort(), 0);
    host.session.Close();
    EXPECT_EQ(host.session.IsActive(), 0);
    EXPECT_EQ(host.session.GetPlayerCount(), 0);
    EXPECT_EQ(host.session.GetListenPort(), 0);
}

TEST(NetSessionJoining, ClientLearnsTheIdsAndTheSessionsInstanceAndTheHostSeesTheNewPlayer)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    const int index = netmatch::FindHost(client, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(index, 0);
    // A result of 1 means only that the attempt has begun; whether the host accepts shows later,
    // in the play status, once both sides have been pumped.
    ASSERT_EQ(client.session.ConnectTo(index), 1);
    EXPECT_EQ(client.session.IsActive(), 1) << "connected is set at once";
    ASSERT_TRUE(PumpUntil(all, [&] { return client.play.status.connected != 0; }));
    const DPNID local = client.session.GetLocalPlayerId();
    EXPECT_NE(local, 0u);
    EXPECT_GT(local, 5u) << "never a seat number";
    EXPECT_EQ(client.session.GetHostPlayerId(), host.session.GetLocalPlayerId());
    // The host's instance is checked to be set first, as two blank ones would also pass the
    // comparison that follows.
    EXPECT_FALSE(host.session.GetInstance() == GUID{});
    EXPECT_TRUE(client.session.GetInstance() == host.session.GetInstance())
        << "one session, one instance on every computer";
    EXPECT_EQ(client.session.IsHost(), 0);
    // The client's first seat carries its session id as seatId, which is why ids must stay clear
    // of the small seat numbers checked above.
    EXPECT_EQ(static_cast<DPNID>(client.seats[0].seatId), local);
    EXPECT_EQ(client.saves, 1) << "the server address is saved with the options";
    EXPECT_EQ(host.session.GetPlayerCount(), 2);
    EXPECT_EQ(client.session.GetPlayerCount(), 2);
}

TEST(NetSessionJoining, RefusedJoinLeavesTheClientInactiveAndTheHostUnchanged)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    // Only joining is switched off. The host goes on answering searches, so the client still finds
    // it and is refused at the connection itself.
    host.session.SetAcceptJoins(0);
    const int index = netmatch::FindHost(client, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(index, 0);
    // The refusal does not show in this result, which is 1 as for a join that succeeds; it arrives
    // while pumping, sets connectFailed and makes the session inactive again.
    ASSERT_EQ(client.session.ConnectTo(index), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return client.play.status.connectFailed != 0; }));
    EXPECT_EQ(client.play.status.connected, 0);
    EXPECT_EQ(client.session.IsActive(), 0);
    EXPECT_EQ(host.session.GetPlayerCount(), 1);
}

TEST(NetSessionJoining, AfterCloseTheNextSessionIsANewOneThatIsFoundAndAcceptsJoins)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    // Any of these three settings would spoil the second half if it outlived the session: joins
    // refused, a limit of one already used up by the host's own player, or searches left
    // unanswered.
    host.session.SetAcceptJoins(0);
    host.session.SetPlayerLimit(1);
    host.session.SetAnswerSearches(0);
    // Copied before Close, which clears the session's instance; the copy is needed to tell the
    // second session from the first.
    const GUID first = host.session.GetInstance();
    host.session.Close();
    EXPECT_TRUE(host.session.GetInstance() == GUID{}) << "no session, no instance";
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    EXPECT_FALSE(host.session.GetInstance() == first) << "a session of its own";
    const int index = netmatch::FindHost(client, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(index, 0);
    ASSERT_EQ(client.session.ConnectTo(index), 1);
    EXPECT_TRUE(PumpUntil(all, [&] { return client.play.status.connected != 0; }));
}

// A message to a player is unsent until its link has handed all of it to the network: one held
// back is enough.
TEST(NetSessionSending, AMessageIsUnsentUntilThePlayersLinkHasWrittenItWhole)
{
    constexpr double LINE_BYTES_PER_SECOND = 1024 * 1024;
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    nettest::SlowLines line(LINE_BYTES_PER_SECOND);
    // The client joins through the line's address instead of the host's, so the traffic between
    // them passes the line and can be held there.
    const std::string address = line.Address();
    ASSERT_TRUE(netmatch::JoinLobby(host, client, "Ana", "Bea", all, &address));
    const DPNID id = client.session.GetLocalPlayerId();
    // What the join itself left to send must drain first; otherwise the check after the chat could
    // pass because of an older message.
    ASSERT_TRUE(PumpUntil(all, [&] { return !host.session.HasUnsentMessages(id); }));

    line.Hold(true);
    ASSERT_NE(host.play.SendChat("AnaA: hello"), 0);
    // Checked without pumping in between, while the line is held: the one chat message alone has
    // to make the player count as unsent.
    EXPECT_TRUE(host.session.HasUnsentMessages(id));
    line.Hold(false);
    EXPECT_TRUE(PumpUntil(all, [&] { return !host.session.HasUnsentMessages(id); }));
    // The host's own player and an id beside the client's have nothing waiting, so the question
    // gives false for them instead of failing.
    EXPECT_FALSE(host.session.HasUnsentMessages(host.session.GetLocalPlayerId()));
    EXPECT_FALSE(host.session.HasUnsentMessages(id + 1));
}

TEST(NetSessionEnumeration, NamesAndIpv6LiteralsFindTheHostOnce)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    // The port is read back from the running session and written into both addresses, so the
    // search asks where this host really listens.
    const std::string port = std::to_string(host.session.GetListenPort());
    // "localhost" may name both loopback addresses: the host answers on each, and is one host.
    for (const std::string& address : {"[::1]:" + port, "localhost:" + port})
    {
        EXPECT_GE(netmatch::FindHost(client, all, address, "Ana"), 0) << address;
        // FindHost tells only that the name is present. Counting the matches also catches a host
        // listed once for each loopback address, which would give 2.
        int ours = 0;
        char name[NetSession::MAX_SESSION_NAME];
        for (int i = 0; i < client.session.GetHostCount(); ++i)
        {
            client.session.GetHostName(i, name, sizeof name);
            ours += std::string(name) == "Ana" + netmatch::SessionSuffix() ? 1 : 0;
        }
        EXPECT_EQ(ours, 1) << address;
    }
}

TEST(NetSessionJoining, NoHostAtTheAddressSetsTheNoHostFlag)
{
    // A block of ports an enumeration asks, free a moment ago: nothing answers there.
    int base = 0;
    // Up to twenty tries are made to hold a whole run of neighbouring ports at once. The listeners
    // close when block goes out of scope at the end of a try, which leaves the ports free for the
    // search below.
    for (int attempt = 0; attempt < 20 && base == 0; ++attempt)
    {
        std::vector<std::unique_ptr<dplay8::Listener>> block;
        // Port 0 lets the system choose a free port, and the rest of the block is then tried
        // directly above it.
        block.push_back(dplay8::Listener::Open(0));
        base = block.front()->GetPort();
        for (DWORD i = 1; i < DPLAY8_HOST_PORT_SPAN && base != 0; ++i)
        {
            block.push_back(dplay8::Listener::Open(static_cast<uint16_t>(base + i)));
            // One port that cannot be opened sets base to 0, which ends this loop and makes the
            // outer one start over elsewhere. With a base of 50000 and 50002 taken, the try stops
            // at i = 2.
            base = block.back() != nullptr ? base : 0;
        }
    }
    ASSERT_NE(base, 0) << "no free block of ports";
    Computer client;
    ASSERT_EQ(client.session.CreatePeer(1), 1);
    ASSERT_EQ(client.session.CreateDeviceAddress(), 1);
    ASSERT_EQ(client.session.EnumHosts(("127.0.0.1:" + std::to_string(base)).c_str()), 1);
    // The flag is judged only once the search has ended, since until then a host could still
    // answer.
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.session.IsEnumPending() == 0; }));
    EXPECT_EQ(client.play.status.noHostFound, 1);
}

TEST(NetSessionEnumeration, FindsSeveralHostsAtOneAddressAndListsTheFirstTen)
{
    // Sixteen sessions fill every port one enumeration asks, so nothing else can answer it.
    constexpr int HOSTS = 16;
    std::vector<std::unique_ptr<Computer>> hosts;
    int base = 0;
    for (int attempt = 0; attempt < 20 && static_cast<int>(hosts.size()) < HOSTS; ++attempt)
    {
        // The hosts of a failed try are destroyed first, which releases their ports before a new
        // block is sought.
        hosts.clear();
        hosts.push_back(std::make_unique<Computer>());
        ASSERT_TRUE(netmatch::HostLobby(*hosts[0], "Host 0", {SeatLocalHuman}));
        base = hosts[0]->session.GetListenPort();
        // Host 0 takes whatever port it gets and the other fifteen need the ones right after it. A
        // base of 65530 leaves room for only six hosts, so that try falls short and is repeated.
        for (int i = 1; i < HOSTS && base + i <= 65535; ++i)
        {
            auto next = std::make_unique<Computer>();
            // The port has to be set before hosting. Unlike host 0, these sessions must have
            // exactly this port, and one that cannot open it ends the try.
            next->session.SetHostPort(base + i);
            if (next->session.Host(("Host " + std::to_string(i)).c_str(), 1) == 0)
            {
                break;
            }
            hosts.push_back(std::move(next));
        }
    }
    ASSERT_EQ(static_cast<int>(hosts.size()), HOSTS) << "no free block of ports";
    Computer client;
    // All sixteen hosts are pumped along with the client, so each gets the chance to answer.
    std::vector<Computer*> all{&client};
    for (auto& host : hosts)
    {
        all.push_back(host.get());
    }
    // Nobody bears this name, so the search cannot end early on a match: it runs out and returns
    // -1 with the list as full as it gets.
    ASSERT_EQ(netmatch::FindHost(client, all, "127.0.0.1:" + std::to_string(base), "nobody"), -1);
    EXPECT_EQ(client.session.GetHostCount(), NetSession::MAX_HOSTS);
    char name[32];
    for (int i = 0; i < client.session.GetHostCount(); ++i)
    {
        ASSERT_GT(client.session.GetHostName(i, name, sizeof name), 0);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. Which ten hosts are listed depends on whose answers come first, so the numbers
        // are not checked.
        EXPECT_EQ(std::string(name).rfind("Host ", 0), 0u) << name;
    }
}
} // namespace

namespace
{
// A search of the local network asks every port of the span four times, half a second apart, and
// ends a second after its last try with no game found; the peers' clock is the test's.
TEST(NetSessionSearch, TheLocalNetworkIsAskedFourTimesAndTheSearchEndsASecondLater)
{
    constexpr uint64_t STEP_MS = 50;
    constexpr uint64_t START = 1000000;
    uint64_t now = START;
    // The lambda reads the local variable now by reference, so time moves only when the loop below
    // advances it. The clock must be put back before that variable goes away.
    dplay8test::SetClock([&] { return now; });
    // With one target a try sends a single query to each port of the span, so the socket below
    // sees exactly one for each try.
    dplay8test::SetSearchTargets({"127.0.0.1"});
    // A socket of the test where the search asks.
    std::unique_ptr<dplay8::DatagramSocket> asked;
    // The first free port of the span will do, as the search asks all of them; one already taken
    // is passed over.
    for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN && asked == nullptr; ++i)
    {
        asked = dplay8::DatagramSocket::Open(static_cast<uint16_t>(dplay8::SearchPortBase() + i));
    }
    ASSERT_NE(asked, nullptr) << "no free port in the span";
    int queries = 0;
    const auto countQueries = [&]
    {
        uint8_t buffer[2048];
        dplay8::Endpoint from;
        // Reads until nothing is waiting, which Receive reports with a negative result. The count
        // is a running total over the whole test, not the number since the last call.
        while (asked->Receive(buffer, sizeof buffer, from) >= 0)
        {
            ++queries;
        }
        return queries;
    };

    Computer seeker;
    ASSERT_EQ(seeker.session.CreatePeer(1), 1);
    ASSERT_EQ(seeker.session.CreateDeviceAddress(), 1);
    ASSERT_EQ(seeker.session.EnumHosts(""), 1);
    // The queries asked by the end of each half second, each waited for as it is sent.
    std::vector<int> byHalfSecond;
    // The bound of 10000 ms on the test's clock ends the loop even if the search should never
    // finish.
    while (seeker.session.IsEnumPending() != 0 && now < START + 10000)
    {
        seeker.session.Pump();
        const uint64_t elapsed = now - START;
        // Queries are due at 0, 500, 1000 and 1500 ms, so the totals expected are 1, 2, 3 and 4;
        // at 1000 ms, for instance, 1000 / 500 + 1 gives 3.
        if (elapsed % 500 == 0 && elapsed <= 1500)
        {
            const int expected = static_cast<int>(elapsed / 500) + 1;
            // Delivery takes real time although the test's clock stands still, hence the wait. The
            // empty list pumps no computer, so no further query can be sent meanwhile.
            EXPECT_TRUE(PumpUntil({}, [&] { return countQueries() >= expected; })) << elapsed;
        }
        // True on the last step of each half second, at 450, 950, 1450 ms and so on, just before
        // the next query could be due.
        if ((elapsed + STEP_MS) % 500 == 0)
        {
            byHalfSecond.push_back(countQueries());
        }
        now += STEP_MS;
    }
    // The loop adds one more step after the pump that ended the search, so now stands at 3050 ms
    // past the start and the step is taken off again.
    EXPECT_EQ(now - STEP_MS - START, 3000u) << "the search's end";
    // Six half seconds pass: the total grows by one in each of the first four and stays at 4 in
    // the last two, so no fifth try is made.
    EXPECT_EQ(byHalfSecond, (std::vector<int>{1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(seeker.play.status.noHostFound, 1);
    EXPECT_EQ(countQueries(), 4);
    // The session is closed while the test's clock is still in place; only then do the search
    // targets and the clock go back to their defaults for the tests that follow.
    seeker.session.Close();
    dplay8test::SetSearchTargets({});
    dplay8test::SetClock({});
}
} // namespace
