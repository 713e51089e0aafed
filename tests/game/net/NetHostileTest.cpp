// A peer that speaks the wire by hand, as a hostile program would, against a hosted game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Admission.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "netmatch/NetMatch.h"
#include "support/CaseNames.h"
#include "support/net/JoinStorm.h"
#include "support/net/PrivateNetwork.h"
#include "support/net/SilentStorm.h"
#include "support/net/SlowLine.h"
#include "support/net/SlowRelay.h"
#include "support/net/WirePeer.h"
#include "tests/support/game/RandomPlay.h"

namespace
{
using netmatch::Computer;
using netmatch::PumpUntil;
using nettest::InstanceOf;
using nettest::JoinFrame;
using nettest::WirePeer;

// A lobby with a stranger that joined the session but never asked for a seat, then the game.
class NetHostile : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        ASSERT_TRUE(netmatch::JoinLobby(host, client, "Ana", "Bea", all));
        port = host.session.GetListenPort();
        instance = InstanceOf(port, all);

        stranger = std::make_unique<WirePeer>(port, all);
        ASSERT_TRUE(stranger->Join(instance));
        ASSERT_EQ(host.session.GetPlayerCount(), 3);

        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(all, [&] { return client.game.started != 0; }));
        sequence = client.game.syncSequence;
        counter = client.game.changeCounter;
    }

    // Nothing was taken over and the game goes on everywhere.
    void ExpectGameGoesOn()
    {
        EXPECT_EQ(host.game.syncSequence, sequence);
        EXPECT_EQ(client.game.syncSequence, sequence);
        EXPECT_EQ(client.game.changeCounter, counter);
        EXPECT_FALSE(host.sessionLost);
        EXPECT_FALSE(client.sessionLost);
        host.game.MarkChanged();
        host.play.SendGameState();
        EXPECT_TRUE(PumpUntil(all, [&] { return client.game.syncSequence == sequence + 1; }));
    }

    Computer host;
    Computer client;
    std::vector<Computer*> all{&host, &client};
    int port = 0;
    GUID instance{};
    std::unique_ptr<WirePeer> stranger;
    int32_t sequence = 0;
    uint32_t counter = 0;
};

TEST_F(NetHostile, ForgedTruncatedAndOversizedMessagesChangeNothing)
{
    // A state for the acting seat, which the stranger does not hold, sent to all and to one.
    std::vector<uint8_t> state(NET_STATE_BUFFER_BYTES);
    const DWORD type = NetMsgGameState;
    std::memcpy(state.data(), &type, sizeof type);
    std::unique_ptr<Game> forged(host.game.Clone());
    forged->syncSequence = host.game.syncSequence;
    forged->GetPlayer(0)->vpChips = 49;
    DWORD size = NET_MAX_STATE_PACKET;
    ASSERT_EQ(forged->WriteSyncPacket(state.data() + NET_TYPE_BYTES, &size), 1);
    state.resize(size + NET_TYPE_BYTES);
    stranger->SendTo(DPNID_ALL_PLAYERS_GROUP, state);
    stranger->SendTo(client.session.GetLocalPlayerId(), state);
    // A seat message in the game, a chat line that is too long and one of three bytes.
    stranger->SendTo(DPNID_ALL_PLAYERS_GROUP, {2, 0, 0, 0, 1, 2, 3});
    std::vector<uint8_t> chat(NET_CHAT_BUFFER_BYTES + 10, 'z');
    chat[0] = NetMsgChat;
    chat[1] = chat[2] = chat[3] = 0;
    stranger->SendTo(client.session.GetLocalPlayerId(), chat);
    stranger->SendTo(client.session.GetLocalPlayerId(), {3, 0, 0});
    PumpUntil(
        all, [] { return false; }, 200);
    EXPECT_TRUE(host.chat.empty());
    EXPECT_TRUE(client.chat.empty());
    EXPECT_EQ(host.game.GetPlayer(0)->vpChips, client.game.GetPlayer(0)->vpChips);
    EXPECT_NE(client.game.GetPlayer(0)->vpChips, 49);
    ExpectGameGoesOn();
}

TEST_F(NetHostile, GarbageOnTheWireRemovesTheStrangerAndTheOthersPlayOn)
{
    // A message to the host that is no message, then a frame longer than any frame.
    stranger->SendTo(host.session.GetLocalPlayerId(), {7});
    EXPECT_TRUE(stranger->Removed());
    EXPECT_TRUE(PumpUntil(all, [&] { return host.session.GetPlayerCount() == 2; }));
    WirePeer oversized(port, all);
    oversized.Send({0xFF, 0xFF, 0xFF, 0x7F, dplay8::FRAME_DATA, 0, 0});
    EXPECT_TRUE(oversized.Removed());
    WirePeer truncated(port, all);
    truncated.Send({5, 0, 0, 0, dplay8::FRAME_JOIN, 1});
    WirePeer lateJoiner(port, all);
    lateJoiner.Send(JoinFrame(instance));
    dplay8::Frame answer;
    ASSERT_TRUE(lateJoiner.Receive(answer));
    EXPECT_EQ(answer.kind, dplay8::FRAME_REFUSED) << "the game has started";
    EXPECT_EQ(host.session.GetPlayerCount(), 2);
    ExpectGameGoesOn();
}

// A game of the host's human and computer, an honest client and a seated client that forges the
// game's end in its favour on its own turn and sends it over the session, to the honest client
// alone or to everyone.
class NetForger : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        ASSERT_TRUE(netmatch::JoinLobby(host, honest, "Ana", "Bea", all));
        ASSERT_TRUE(netmatch::JoinLobby(host, forger, "Ana", "Cid", all));
        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(all, [&] { return honest.game.started && forger.game.started; }));
    }

    Computer host;
    Computer honest;
    Computer forger;
    std::vector<Computer*> all{&host, &honest, &forger};
};

TEST_P(NetForger, NoGameTakesTheForgeryTheForgerIsRemovedAndTheHonestFollowTheHost)
{
    const bool toEveryone = GetParam();
    const int32_t seat = forger.mainPlayer;
    for (Computer* const computer : all)
    {
        Game& game = computer->game;
        game.governor = game.roleChooser = game.actingPlayer = seat;
        game.currentPlayer = game.GetPlayer(seat);
    }
    const std::string hostBefore = netmatch::Fingerprint(host.game);
    const std::string honestBefore = netmatch::Fingerprint(honest.game);
    std::unique_ptr<Game> forged(ClonePlaying(forger.game));
    forged->syncSequence = forger.game.syncSequence;
    forged->GetPlayer(seat)->vpChips += forged->vpChipSupply - 1;
    forged->vpChipSupply = 1;
    forged->gameOver = 1;
    forged->governor = forged->roleChooser = forged->actingPlayer = -1;
    std::vector<uint8_t> state(NET_STATE_BUFFER_BYTES);
    const DWORD type = NetMsgGameState;
    std::memcpy(state.data(), &type, sizeof type);
    DWORD size = NET_MAX_STATE_PACKET;
    ASSERT_EQ(forged->WriteSyncPacket(state.data() + NET_TYPE_BYTES, &size), 1);
    const DPNID target = toEveryone ? DPNID_ALL_PLAYERS_GROUP : honest.session.GetLocalPlayerId();
    ASSERT_EQ(forger.session.Send(state.data(), size + NET_TYPE_BYTES, target), 1);

    EXPECT_TRUE(PumpUntil(all, [&] { return forger.session.IsTerminated() != 0; }))
        << "the forger stays";
    EXPECT_TRUE(PumpUntil(all, [&] { return host.session.GetPlayerCount() == 2; }));
    EXPECT_EQ(netmatch::Fingerprint(host.game), hostBefore);
    EXPECT_EQ(netmatch::Fingerprint(honest.game), honestBefore);
    EXPECT_EQ(honest.game.gameOver, 0);
    // The honest client goes on with the host's state.
    const std::vector<Computer*> left{&host, &honest};
    ASSERT_EQ(ApplyLegalMove(host.game, {MoveKind::ChooseRole, RoleBuilder}), 1);
    host.play.SendGameState();
    EXPECT_TRUE(PumpUntil(left, [&] { return honest.game.roleTaker[RoleBuilder] == seat; }));
    EXPECT_EQ(netmatch::Fingerprint(honest.game), netmatch::Fingerprint(host.game));
}

INSTANTIATE_TEST_SUITE_P(Target, NetForger, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "ToEveryone" : "ToTheOtherClient"; });

// How long a flood test floods: a minute, or the seconds QEL_FLOOD_SECONDS names.
std::chrono::seconds FloodTime()
{
    constexpr int DEFAULT_SECONDS = 60;
    const char* const set = std::getenv("QEL_FLOOD_SECONDS");
    return std::chrono::seconds(set != nullptr && std::atoi(set) > 0 ? std::atoi(set)
                                                                     : DEFAULT_SECONDS);
}

// The flooder's colonist on its first plantation.
bool ColonistPlaced(Game& game, int32_t seat)
{
    return game.GetPlayer(seat)->plantations.GetHead()->occupied != 0;
}

// In its mayor's turn a seated client moves one colonist onto its plantation and off again, each
// state under the next number, as fast as the host answers, for a minute; another client sits
// behind a line that carries 64 KB a second, far less than the host's answers to the flood. The
// host never sends the honest client more than its line takes: it stays seated, nobody's session
// is lost, and it ends with the host's game.
TEST(NetFloodOfMoves, AnHonestClientBehindASlowLineKeepsItsSeatAndTheHostsGame)
{
    constexpr double LINE_BYTES_PER_SECOND = 64 * 1024;
    constexpr int CATCH_UP_MS = 60000;
    Computer host;
    Computer honest;
    Computer flooder;
    const std::vector<Computer*> all{&host, &honest, &flooder};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    nettest::SlowLines line(LINE_BYTES_PER_SECOND);
    const std::string address = line.Address();
    ASSERT_TRUE(netmatch::JoinLobby(host, honest, "Ana", "Bea", all, &address));
    ASSERT_TRUE(netmatch::JoinLobby(host, flooder, "Ana", "Cid", all));
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(PumpUntil(all, [&] { return honest.game.started && flooder.game.started; }));
    const int32_t seat = flooder.mainPlayer;
    Game& game = host.game;
    game.governor = game.roleChooser = game.actingPlayer = seat;
    game.currentPlayer = game.GetPlayer(seat);
    ASSERT_EQ(ApplyLegalMove(game, {MoveKind::ChooseRole, RoleMayor}), 1);
    ASSERT_EQ(game.actingPlayer, seat);
    host.play.SendGameState();
    ASSERT_TRUE(PumpUntil(all, [&] { return flooder.game.syncSequence == game.syncSequence; }));

    int moves = 0;
    const auto end = std::chrono::steady_clock::now() + FloodTime();
    while (std::chrono::steady_clock::now() < end && !honest.sessionLost)
    {
        // The host has dealt with the last move and the flooder holds the host's game.
        if (flooder.game.syncSequence == game.syncSequence &&
            ColonistPlaced(flooder.game, seat) == ColonistPlaced(game, seat))
        {
            if (ColonistPlaced(flooder.game, seat))
            {
                flooder.game.VacatePlantation(0);
            }
            else
            {
                flooder.game.OccupyPlantation(0);
            }
            flooder.play.SendGameState();
            ++moves;
        }
        line.Work();
        for (Computer* const computer : all)
        {
            computer->session.Pump();
        }
    }
    RecordProperty("flood_moves", moves);
    EXPECT_FALSE(honest.sessionLost) << "the honest client lost its session";
    EXPECT_FALSE(host.sessionLost);
    const Player* const seated = host.seats.FindSeatByNetworkId(honest.session.GetLocalPlayerId());
    ASSERT_NE(seated, nullptr);
    EXPECT_EQ(seated->GetSeatType(), SeatRemoteHuman);
    EXPECT_TRUE(PumpUntil(
        all, [&] { return honest.game.syncSequence == game.syncSequence; }, CATCH_UP_MS));
    EXPECT_EQ(netmatch::Fingerprint(honest.game), netmatch::Fingerprint(game));
    EXPECT_EQ(randomplay::LogTexts(honest.game), randomplay::LogTexts(game));
}

TEST(NetLobbyUnderAttack, ARealPlayerJoinsAndPlaysWhileAnotherAddressFloodsAndSquats)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    // One seat for a joining player.
    ASSERT_TRUE(netmatch::HostLobby(
        host, "Ana",
        {SeatLocalHuman, SeatFree, SeatAiProfessional, SeatAiAmateur, SeatAiBeginner}));
    const int port = host.session.GetListenPort();
    WirePeer squatter(port, all, "127.0.0.2");
    ASSERT_TRUE(squatter.Join(InstanceOf(port, all)));
    EXPECT_EQ(host.session.GetPlayerCount(), 2) << "the lobby is full";
    // Strangers that say nothing, until the host turns them away.
    std::vector<std::unique_ptr<WirePeer>> flood;
    int turnedAway = 0;
    while (turnedAway < 8 && flood.size() < 4 * dplay8::MAX_PENDING_CONNECTIONS)
    {
        flood.push_back(std::make_unique<WirePeer>(port, all, "127.0.0.2"));
        PumpUntil(
            all, [] { return false; }, 2);
        turnedAway += flood.back()->StillOpen() ? 0 : 1;
    }

    ASSERT_TRUE(netmatch::JoinLobby(host, client, "Ana", "Bea", all));
    EXPECT_FALSE(squatter.StillOpen()) << "the squatter made room";
    EXPECT_EQ(host.session.GetPlayerCount(), 2);
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(PumpUntil(all, [&] { return client.game.started != 0; }));
    Doc doc;
    ASSERT_TRUE(netmatch::PlayToEnd(all, doc, 60000));
    EXPECT_EQ(netmatch::Fingerprint(client.game), netmatch::Fingerprint(host.game));
}

// The first part of a player's request for a seat: the code pages of the seats' names, unknown.
std::vector<uint8_t> SeatCodePagesMessage()
{
    std::vector<uint8_t> message(NET_TYPE_BYTES + NET_SEAT_CODE_PAGES_PAYLOAD, 0);
    const DWORD type = NetMsgSeatCodePages;
    std::memcpy(message.data(), &type, sizeof type);
    return message;
}

// A line of 16 kbit/s, in bytes a second.
constexpr double SLOW_LINE = 16000.0 / 8;

// Silent connections from many addresses of one network, each reopened the moment it closes.
struct StormCase
{
    const char* name;
    int addresses;
    int perAddress;
    // The addresses' common start.
    const char* network;
    // The IPv6 prefix whose addresses the storm comes from, made local in a network of the test's
    // own; none where the addresses are local anyway (all of 127.0.0.0/8 is).
    const char* privateNetwork;
    // The places the storm holds once it stops: none once its addresses' connections have ended
    // unused often enough to be turned away, or those of the one address its /64 counts as,
    // which it held before that.
    size_t held;
    // The player's line in bytes a second (0: loopback itself).
    double lineBytesPerSecond = 0;
};

void PrintTo(const StormCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetLobbyInAStorm : public testing::TestWithParam<StormCase>
{
protected:
    void TearDown() override { dplay8test::SetClock({}); }
};

// The host's clock, from Start on standing still but for a step of the time a stranger has to
// speak every few passes of the test.
class SteppedClock
{
public:
    void Start()
    {
        m_now = dplay8::NowMs();
        dplay8test::SetClock([this] { return m_now; });
    }

    void Pass()
    {
        if (++m_passes % PASSES_A_STEP == 0)
        {
            m_now += dplay8::FIRST_WORDS_MS;
        }
    }

private:
    // Enough for the host to take in all it can, and for the storm to open again what it closed.
    static constexpr int PASSES_A_STEP = 20;
    uint64_t m_now = 0;
    int m_passes = 0;
};

// How long the storm's places are watched with the clock standing still.
constexpr int STILL_MS = 200;

// The tries, of so many, on which a player joined the host's lobby (at the address given, or the
// host's own), while the storm whose count is given went on; he leaves after each, and the host
// frees his seat.
int SeatedTries(Computer& host, int tries, const std::function<uint64_t()>& stormCount,
                const std::string* address = nullptr)
{
    const int free = host.seats.CountFreeSeats();
    int seated = 0;
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        const uint64_t before = stormCount();
        Computer client;
        // The player's computer works after the storm and before the host: in every pass its
        // connections come in behind the storm's.
        const std::vector<Computer*> all{&client, &host};
        const bool joined = netmatch::JoinLobby(host, client, "Ana", "Bea", all, address);
        EXPECT_GT(stormCount(), before) << "the storm went on through try " << attempt + 1;
        seated += joined ? 1 : 0;
        // The player leaves, and the host frees the seat and tells the lobby.
        client.session.Close();
        EXPECT_TRUE(PumpUntil({&host}, [&] { return host.seats.CountFreeSeats() == free; }));
        host.lobby.SendChangedSeats();
    }
    return seated;
}

// Records and shows on how many tries of so many the player was seated, and checks it against the
// number wanted.
void ExpectSeated(int seated, int tries, int wanted)
{
    testing::Test::RecordProperty("seated", seated);
    std::printf("seated %d of %d\n", seated, tries);
    EXPECT_GE(seated, wanted) << "seated on " << seated << " of " << tries << " tries";
}

void SeatAPlayerOnEveryTry(const StormCase& c)
{
    std::unique_ptr<nettest::SlowRelay> relay;
    SteppedClock clock;
    Computer host;
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree, SeatAiProfessional}));
    std::string address = netmatch::LoopbackAddress(host);
    if (c.lineBytesPerSecond != 0)
    {
        relay = std::make_unique<nettest::SlowRelay>(
            c.lineBytesPerSecond, static_cast<uint16_t>(host.session.GetListenPort()));
        address = relay->Address();
    }
    nettest::SilentStorm storm(host.session.GetListenPort(), c.addresses, c.perAddress, 0,
                               c.network);
    ASSERT_TRUE(storm.IsOpen()) << "every address of " << c.network << " is local";
    const auto connections = static_cast<uint64_t>(c.addresses * c.perAddress);
    {
        const nettest::PumpStorm pumped(storm);
        // The storm has taken what it can once the host has closed as many as it holds.
        ASSERT_TRUE(PumpUntil({&host}, [&] { return storm.Reopened() >= connections; }));

        constexpr int TRIES = 6;
        ExpectSeated(SeatedTries(
                         host, TRIES, [&] { return storm.Reopened(); }, &address),
                     TRIES, TRIES);

        // The host's clock stands still but for a step of the time a stranger has to speak every
        // few passes, so that those it holds make room for those waiting, and nothing it takes in
        // from now on is held long enough to be closed for its silence. A place closed for
        // silence just before is taken again while the storm goes round once more.
        clock.Start();
        const uint64_t before = storm.Reopened();
        ASSERT_TRUE(PumpUntil({&host},
                              [&]
                              {
                                  clock.Pass();
                                  return storm.Reopened() >= before + connections;
                              }));
    }
    // The storm stops; what it holds stays once the host has taken in or turned away the rest.
    EXPECT_TRUE(PumpUntil({&host},
                          [&]
                          {
                              clock.Pass();
                              return storm.CountOpen() == c.held;
                          }))
        << "the storm holds " << storm.CountOpen() << " places";
    PumpUntil(
        {&host}, [] { return false; }, STILL_MS);
    EXPECT_EQ(storm.CountOpen(), c.held) << "with the clock standing still";
}

// Runs body here, or in a network of the test's own where the IPv6 prefix privateNetwork is local.
void InNetwork(const char* privateNetwork, const std::function<void()>& body)
{
    if (privateNetwork == nullptr)
    {
        body();
        return;
    }
    nettest::InPrivateNetwork(privateNetwork, body);
}

TEST_P(NetLobbyInAStorm, APlayerIsSeatedOnEveryTryWhileManyAddressesKeepThePlacesFull)
{
    const StormCase& c = GetParam();
    InNetwork(c.privateNetwork, [&c] { SeatAPlayerOnEveryTry(c); });
}

// Twice the places the host has, from 16 addresses; and one from each of 100 addresses of one
// network, more than the host takes in one pass of its work: the addresses of an IPv4 /24 are 100
// addresses, those of an IPv6 /64 one. Behind a line of 16 kbit/s, the player's words reach the
// host well after the host has taken in the connection.
INSTANTIATE_TEST_SUITE_P(
    Storms, NetLobbyInAStorm,
    testing::Values(StormCase{"four from each of 16 addresses", 16, 4, "127.0.1.", nullptr, 0},
                    StormCase{"one from each of 100 addresses of an IPv4 /24", 100, 1, "127.0.1.",
                              nullptr, 0},
                    StormCase{"one from each of 100 addresses of an IPv6 /64", 100, 1,
                              "fd00:5e1::", "fd00:5e1::/64", dplay8::MAX_PENDING_PER_ADDRESS},
                    StormCase{"one from each of 100 addresses behind a slow line", 100, 1,
                              "127.0.1.", nullptr, 0, SLOW_LINE}),
    CaseName<StormCase>);

// Joins the host welcomes that say nothing afterwards, many a second, from one address or from many
// in turn, while a player behind a slow line joins.
struct JoinStormCase
{
    const char* name;
    int addresses;
    double joinsPerSecond;
    // The seats the host leaves free; the others beside the host's own are the computer's.
    int freeSeats;
    // The addresses' common start.
    const char* network;
    // The IPv6 prefix whose addresses the storm comes from, made local in a network of the test's
    // own; none where the addresses are local anyway.
    const char* privateNetwork;
};

void PrintTo(const JoinStormCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetLobbyInAJoinStorm : public testing::TestWithParam<JoinStormCase>
{
};

void SeatASlowPlayerBesideSilentJoins(const JoinStormCase& c)
{
    Computer host;
    std::vector<int32_t> seats(SeatTable::SEAT_COUNT - c.freeSeats, SeatAiProfessional);
    seats.front() = SeatLocalHuman;
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", seats));
    ASSERT_EQ(host.seats.CountFreeSeats(), c.freeSeats);
    const int port = host.session.GetListenPort();
    const GUID instance = InstanceOf(port, {&host});
    nettest::SlowRelay line(SLOW_LINE, static_cast<uint16_t>(port));
    const std::string address = line.Address();
    nettest::JoinStorm storm(port, instance, c.addresses, c.joinsPerSecond, c.network);
    const nettest::PumpStorm pumped(storm);
    // Before the player comes the storm holds every place a joining player may take, and has
    // joined from each of its addresses once or gone on for a second (a round of 100 addresses at
    // 20 a second takes 5): an address joining for the first time weighs as much as the player.
    const auto round = static_cast<uint64_t>(std::min<double>(c.addresses, c.joinsPerSecond));
    ASSERT_TRUE(PumpUntil({&host},
                          [&]
                          {
                              return storm.Welcomed() >=
                                         static_cast<uint64_t>(host.seats.CountFreeSeats()) &&
                                     storm.Answered() >= round;
                          }));
    ASSERT_TRUE(storm.IsOpen()) << "every address of " << c.network << " is local";

    constexpr int TRIES = 5;
    const int seated = SeatedTries(
        host, TRIES, [&] { return storm.Answered(); }, &address);
    ExpectSeated(seated, TRIES, TRIES - 1);
}

TEST_P(NetLobbyInAJoinStorm, APlayerBehindASlowLineIsSeatedWhileSilentJoinsComeManyASecond)
{
    const JoinStormCase& c = GetParam();
    InNetwork(c.privateNetwork, [&c] { SeatASlowPlayerBesideSilentJoins(c); });
}

// One address, and the addresses of an IPv6 /64, which count as one, push out only their own
// peers, and the host remembers the joins that ended without a seat: with one free seat an address
// that keeps joining outweighs the player, and so do the addresses of an IPv4 /24 that join in
// turn, each of which soon has as many such joins as one address may.
INSTANTIATE_TEST_SUITE_P(
    JoinStorms, NetLobbyInAJoinStorm,
    testing::Values(
        JoinStormCase{"200 a second from one address", 1, 200, 3, "127.0.1.", nullptr},
        JoinStormCase{"20 a second from one address, one free seat", 1, 20, 1, "127.0.1.", nullptr},
        JoinStormCase{"200 a second from one address, one free seat", 1, 200, 1, "127.0.1.",
                      nullptr},
        JoinStormCase{"200 a second from 100 addresses of an IPv6 /64 in turn", 100, 200, 3,
                      "fd00:5e1::", "fd00:5e1::/64"},
        JoinStormCase{"20 a second from 100 addresses of an IPv4 /24 in turn", 100, 20, 3,
                      "127.0.1.", nullptr},
        JoinStormCase{"200 a second from 100 addresses of an IPv4 /24 in turn", 100, 200, 3,
                      "127.0.1.", nullptr},
        JoinStormCase{"20 a second from 300 IPv4 addresses in turn", 300, 20, 3, "127.1.", nullptr},
        JoinStormCase{"20 a second from 300 IPv4 addresses in turn, one free seat", 300, 20, 1,
                      "127.1.", nullptr}),
    CaseName<JoinStormCase>);

// Connections from many addresses of one network, each opened again the moment the host closes
// it, that say a little and then nothing, while a player types the host's address and joins.
struct WordStormCase
{
    const char* name;
    // What each connection says: nothing, or a join, at once or a byte every byteMs; once
    // welcomed, the first part of a request for a seat, or nothing.
    bool joins;
    int byteMs;
    bool asksForSeat;
    int addresses;
    int perAddress;
    // The addresses' common start (nettest::StormAddress).
    const char* network;
    // The IPv6 prefix whose addresses the storm comes from, made local in a network of the test's
    // own; none where the addresses are local anyway.
    const char* privateNetwork;
    // The seats the host leaves free; the others beside the host's own are the computer's.
    int freeSeats;
    // The player's line in bytes a second (0: loopback itself).
    double lineBytesPerSecond;
    // The tries of TRIES on which the player must be seated.
    int wanted;
};

void PrintTo(const WordStormCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetLobbyInAStormOfFewWords : public testing::TestWithParam<WordStormCase>
{
};

void SeatAPlayerBesideFewWords(const WordStormCase& c)
{
    constexpr int TRIES = 5;
    Computer host;
    std::vector<int32_t> seats(SeatTable::SEAT_COUNT - c.freeSeats, SeatAiProfessional);
    seats.front() = SeatLocalHuman;
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", seats));
    const int port = host.session.GetListenPort();
    const GUID instance = InstanceOf(port, {&host});
    std::unique_ptr<nettest::SlowRelay> relay;
    std::string address = netmatch::LoopbackAddress(host);
    if (c.lineBytesPerSecond != 0)
    {
        relay =
            std::make_unique<nettest::SlowRelay>(c.lineBytesPerSecond, static_cast<uint16_t>(port));
        address = relay->Address();
    }
    nettest::StormWords words;
    if (c.joins)
    {
        words = {JoinFrame(instance), c.byteMs,
                 c.asksForSeat ? SeatCodePagesMessage() : std::vector<uint8_t>{}};
    }
    nettest::SilentStorm storm(port, c.addresses, c.perAddress, 0, c.network, words);
    ASSERT_TRUE(storm.IsOpen()) << "every address of " << c.network << " is local";
    const nettest::PumpStorm pumped(storm);
    // Before the player comes the storm holds the places: every free seat a peer whose request
    // for a seat has begun, or every place for strangers one that the host has begun to push out
    // for those waiting behind.
    ASSERT_TRUE(PumpUntil({&host},
                          [&]
                          {
                              if (c.asksForSeat)
                              {
                                  return host.session.GetPlayerCount() == 1 + c.freeSeats &&
                                         storm.MessagesSent() >= static_cast<uint64_t>(c.freeSeats);
                              }
                              return storm.Reopened() >= dplay8::MAX_PENDING_CONNECTIONS;
                          }));
    const int seated = SeatedTries(
        host, TRIES, [&] { return storm.Activity(); }, &address);
    ExpectSeated(seated, TRIES, c.wanted);
}

TEST_P(NetLobbyInAStormOfFewWords, APlayerTypingTheHostsAddressIsSeatedWhilePeersSayLittle)
{
    const WordStormCase& c = GetParam();
    InNetwork(c.privateNetwork, [&c] { SeatAPlayerBesideFewWords(c); });
}

// Trickling first words come a byte every tenth of a second, a slow handshake a byte every 0.4 s.
constexpr int TRICKLE_MS = 100;
constexpr int HANDSHAKE_MS = 400;
constexpr int PER_ADDRESS = dplay8::MAX_PENDING_PER_ADDRESS;

// Stalled requests for a seat: each peer joins, begins its request for a seat once welcomed and
// says nothing more, as many from one address as one address may hold; the host keeps the place
// of a peer whose request is coming in, until its time to be seated is up. Strangers: one
// connection from each of 300 addresses, silent, trickling the first words of a join, or shaking
// hands slowly, more addresses than one network of 256 has. A player on a fast line is seated on
// every try, one behind 16 kbit/s on all but one.
INSTANTIATE_TEST_SUITE_P(
    FewWords, NetLobbyInAStormOfFewWords,
    testing::Values(
        WordStormCase{"stalled seat requests from one address, one free seat", true, 0, true, 1,
                      PER_ADDRESS, "127.1.", nullptr, 1, 0, 5},
        WordStormCase{"stalled seat requests from one address, one free seat, slow line", true, 0,
                      true, 1, PER_ADDRESS, "127.1.", nullptr, 1, SLOW_LINE, 4},
        WordStormCase{"stalled seat requests from one address, four free seats", true, 0, true, 1,
                      PER_ADDRESS, "127.1.", nullptr, 4, 0, 5},
        WordStormCase{"stalled seat requests from one address, four free seats, slow line", true, 0,
                      true, 1, PER_ADDRESS, "127.1.", nullptr, 4, SLOW_LINE, 4},
        WordStormCase{"stalled seat requests from eight addresses, one free seat", true, 0, true, 8,
                      PER_ADDRESS, "127.1.", nullptr, 1, 0, 5},
        WordStormCase{"stalled seat requests from eight addresses, one free seat, slow line", true,
                      0, true, 8, PER_ADDRESS, "127.1.", nullptr, 1, SLOW_LINE, 4},
        WordStormCase{"stalled seat requests from eight addresses, four free seats", true, 0, true,
                      8, PER_ADDRESS, "127.1.", nullptr, 4, 0, 5},
        WordStormCase{"stalled seat requests from eight addresses, four free seats, slow line",
                      true, 0, true, 8, PER_ADDRESS, "127.1.", nullptr, 4, SLOW_LINE, 4},
        WordStormCase{"silent strangers from 300 addresses", false, 0, false, 300, 1, "127.1.",
                      nullptr, 3, 0, 4},
        WordStormCase{"silent strangers from 300 addresses, slow line", false, 0, false, 300, 1,
                      "127.1.", nullptr, 3, SLOW_LINE, 4},
        WordStormCase{"silent strangers from 300 addresses of an IPv6 /64", false, 0, false, 300, 1,
                      "fd00:5e1::", "fd00:5e1::/64", 3, 0, 4},
        WordStormCase{"trickling first words from 300 addresses", true, TRICKLE_MS, false, 300, 1,
                      "127.1.", nullptr, 3, 0, 4},
        WordStormCase{"trickling first words from 300 addresses, slow line", true, TRICKLE_MS,
                      false, 300, 1, "127.1.", nullptr, 3, SLOW_LINE, 4},
        WordStormCase{"slow handshakes from 300 addresses", true, HANDSHAKE_MS, false, 300, 1,
                      "127.1.", nullptr, 3, 0, 4},
        WordStormCase{"slow handshakes from 300 addresses, slow line", true, HANDSHAKE_MS, false,
                      300, 1, "127.1.", nullptr, 3, SLOW_LINE, 4}),
    CaseName<WordStormCase>);

TEST(NetLobbyUnderAttack, OneAddressHoldsNoMorePlacesWithoutASeatThanAStrangersBound)
{
    Computer host;
    const std::vector<Computer*> all{&host};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
    const int port = host.session.GetListenPort();
    const GUID instance = InstanceOf(port, all);
    ASSERT_EQ(host.seats.CountFreeSeats(), static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS));
    std::vector<std::unique_ptr<WirePeer>> silent;
    for (size_t i = 0; i < dplay8::MAX_PENDING_PER_ADDRESS; ++i)
    {
        silent.push_back(std::make_unique<WirePeer>(port, all, "127.0.0.2"));
        ASSERT_TRUE(silent.back()->Join(instance)) << i;
    }

    // The lobby is full: the address's next join is refused, and another address's takes the
    // oldest of its places.
    WirePeer fifth(port, all, "127.0.0.2");
    EXPECT_FALSE(fifth.Join(instance));
    WirePeer other(port, all, "127.0.0.3");
    EXPECT_TRUE(other.Join(instance));
    EXPECT_TRUE(silent.front()->Removed());
    for (size_t i = 1; i < silent.size(); ++i)
    {
        EXPECT_TRUE(silent[i]->StillOpen()) << i;
    }
}

// A lobby on a clock of the test whose places without a seat are held by joins of one address, as
// many as one address may hold.
class NetLobbyAtAnAddressBound : public testing::Test
{
protected:
    void SetUp() override
    {
        host.session.SetClock([this] { return now; });
        HostAndFill();
    }

    void HostAndFill()
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman}));
        port = host.session.GetListenPort();
        instance = InstanceOf(port, all);
        silent.clear();
        for (size_t i = 0; i < dplay8::MAX_PENDING_PER_ADDRESS; ++i)
        {
            silent.push_back(std::make_unique<WirePeer>(port, all, "127.0.0.2"));
            ASSERT_TRUE(silent.back()->Join(instance)) << i;
        }
    }

    // Whether a join from the address is welcomed.
    bool JoinAgain()
    {
        WirePeer again(port, all, "127.0.0.2");
        return again.Join(instance);
    }

    uint64_t now = 1000;
    Computer host;
    const std::vector<Computer*> all{&host};
    int port = 0;
    GUID instance{};
    std::vector<std::unique_ptr<WirePeer>> silent;
};

TEST_F(NetLobbyAtAnAddressBound, ItsJoinsRemovedUnseatedCountUntilTheyAreForgotten)
{
    EXPECT_FALSE(JoinAgain());
    now += NetSession::SEAT_GRACE_MS;
    ASSERT_TRUE(PumpUntil(all,
                          [&]
                          {
                              return std::none_of(silent.begin(), silent.end(),
                                                  [](const std::unique_ptr<WirePeer>& peer)
                                                  { return peer->StillOpen(); });
                          }));
    // Removed without a seat, they are the address's misses: it does not come back at once.
    EXPECT_FALSE(JoinAgain());
    now += dplay8::MISS_MEMORY_MS - 1;
    EXPECT_FALSE(JoinAgain());
    now += 1;
    EXPECT_TRUE(JoinAgain());
}

TEST_F(NetLobbyAtAnAddressBound, ItsJoinsAreForgottenWhenTheHostHostsAgain)
{
    host.session.Close();
    HostAndFill();
}

TEST(NetLobbyUnderAttack, APeerThatAsksForNoSeatIsRemovedAfterAFewSeconds)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    uint64_t now = 1000;
    host.session.SetClock([&] { return now; });
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree, SeatFree}));
    ASSERT_TRUE(netmatch::JoinLobby(host, client, "Ana", "Bea", all));
    const int port = host.session.GetListenPort();
    WirePeer squatter(port, all, "127.0.0.2");
    ASSERT_TRUE(squatter.Join(InstanceOf(port, all)));
    ASSERT_EQ(host.session.GetPlayerCount(), 3);

    now += NetSession::SEAT_GRACE_MS - 1;
    PumpUntil(
        all, [] { return false; }, 100);
    EXPECT_TRUE(squatter.StillOpen());
    now += 1;
    // Well before the silent squatter's link would time out.
    constexpr int REMOVAL_MS = 1000;
    EXPECT_TRUE(PumpUntil(
        all, [&] { return !squatter.StillOpen(); }, REMOVAL_MS));
    EXPECT_TRUE(PumpUntil(
        all, [&] { return host.session.GetPlayerCount() == 2; }, REMOVAL_MS));
    EXPECT_FALSE(client.sessionLost) << "a seated player stays";
    EXPECT_EQ(host.seats[1].GetSeatType(), SeatRemoteHuman);
}

// A lobby on a clock of the test with one seat for a joining player, and a peer from another
// address that joined the session but never asked for a seat: the lobby is full.
class NetSquattedLobby : public testing::Test
{
protected:
    void SetUp() override
    {
        host.session.SetClock([this] { return now; });
        ASSERT_TRUE(netmatch::HostLobby(
            host, "Ana",
            {SeatLocalHuman, SeatFree, SeatAiProfessional, SeatAiAmateur, SeatAiBeginner}));
        port = host.session.GetListenPort();
        instance = InstanceOf(port, all);
        squatter = std::make_unique<WirePeer>(port, all, "127.0.0.2");
        ASSERT_TRUE(squatter->Join(instance));
    }

    uint64_t now = 1000;
    Computer host;
    const std::vector<Computer*> all{&host};
    int port = 0;
    GUID instance{};
    std::unique_ptr<WirePeer> squatter;
};

TEST_F(NetSquattedLobby, ARealPlayerIsLetInWhileASquattersRemovalIsUnderWay)
{
    ASSERT_EQ(host.session.GetPlayerCount(), 2) << "the lobby is full";
    WirePeer player(port, all, "127.0.0.3");

    // The squatter's time is up: the host starts to remove it, and the player's join comes in
    // before the session has let the squatter go.
    now += NetSession::SEAT_GRACE_MS;
    host.session.Pump();
    player.Send(JoinFrame(instance));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.session.Pump();
    dplay8::Frame answer;
    ASSERT_TRUE(player.Receive(answer));
    EXPECT_EQ(answer.kind, dplay8::FRAME_WELCOME);
    EXPECT_FALSE(squatter->StillOpen());
    EXPECT_EQ(host.session.GetPlayerCount(), 2);
}

TEST_F(NetSquattedLobby, ASquatterOnceRemovedLeavesNoRoomBeyondTheLimit)
{
    now += NetSession::SEAT_GRACE_MS;
    ASSERT_TRUE(PumpUntil(all, [&] { return !squatter->StillOpen(); }));
    ASSERT_TRUE(PumpUntil(all, [&] { return host.session.GetPlayerCount() == 1; }));

    // The lobby is full again with a peer that holds no seat; once its answer is overdue, the
    // next one takes its place.
    WirePeer second(port, all, "127.0.0.3");
    ASSERT_TRUE(second.Join(instance));
    now += NetSession::ANSWER_MS;
    // Until a pass begun after that time, the host may not yet have read an answer sent in time
    // (its pass came late): a newcomer waits.
    WirePeer early(port, all, "127.0.0.4");
    early.Send(JoinFrame(instance));
    dplay8::Frame answer;
    ASSERT_TRUE(early.Receive(answer));
    EXPECT_EQ(answer.kind, dplay8::FRAME_REFUSED);
    EXPECT_EQ(dplay8::BodyReader(answer.body).U32(), static_cast<uint32_t>(DPNERR_SESSIONFULL));
    EXPECT_TRUE(second.StillOpen());
    WirePeer third(port, all, "127.0.0.4");
    ASSERT_TRUE(third.Join(instance));
    EXPECT_TRUE(PumpUntil(
        all, [&] { return !second.StillOpen(); }, 500));
    EXPECT_EQ(host.session.GetPlayerCount(), 2);
}

TEST_F(NetSquattedLobby, APeerWhoseRequestForASeatStopsGivesWayAndItsAddressComesNotBack)
{
    // The first part of a request for a seat, then nothing.
    squatter->SendTo(host.session.GetLocalPlayerId(), SeatCodePagesMessage());
    PumpUntil(
        all, [] { return false; }, 100);

    // While the rest of it may still be on its way, a newcomer is told to wait.
    now += NetSession::REST_MS - 1;
    WirePeer early(port, all, "127.0.0.3");
    dplay8::Frame answer;
    early.Send(JoinFrame(instance));
    ASSERT_TRUE(early.Receive(answer));
    EXPECT_EQ(answer.kind, dplay8::FRAME_REFUSED);
    EXPECT_EQ(dplay8::BodyReader(answer.body).U32(), static_cast<uint32_t>(DPNERR_SESSIONFULL));
    EXPECT_TRUE(squatter->StillOpen());

    // Then it has stalled: the player takes its place, and the squatter's address, joining again
    // at once, cannot push the player out.
    now += 1;
    host.session.Pump();
    WirePeer player(port, all, "127.0.0.3");
    EXPECT_TRUE(player.Join(instance));
    EXPECT_TRUE(PumpUntil(all, [&] { return !squatter->StillOpen(); }));
    WirePeer again(port, all, "127.0.0.2");
    EXPECT_FALSE(again.Join(instance));
    EXPECT_TRUE(player.StillOpen());
}

// What fresh addresses still buy: a storm that takes the place the moment its holder's answer is
// overdue, from an address without misses each time, keeps the player waiting; it can do so only
// as long as it has such addresses.
TEST_F(NetSquattedLobby, AStormTimedToEachLapseHoldsThePlaceOnlyWhileItHasAddressesWithoutMisses)
{
    std::vector<std::unique_ptr<WirePeer>> storm;
    for (int address = 10; address < 13; ++address)
    {
        now += NetSession::ANSWER_MS;
        host.session.Pump();
        storm.push_back(
            std::make_unique<WirePeer>(port, all, ("127.0.0." + std::to_string(address)).c_str()));
        ASSERT_TRUE(storm.back()->Join(instance)) << address;
        WirePeer player(port, all, "127.0.0.3");
        player.Send(JoinFrame(instance));
        dplay8::Frame answer;
        ASSERT_TRUE(player.Receive(answer));
        EXPECT_EQ(answer.kind, dplay8::FRAME_REFUSED) << address;
    }
    now += NetSession::ANSWER_MS;
    host.session.Pump();
    WirePeer again(port, all, "127.0.0.10");
    EXPECT_FALSE(again.Join(instance)) << "an address with a miss takes no place from a player";
    WirePeer player(port, all, "127.0.0.3");
    EXPECT_TRUE(player.Join(instance));
}

// A player who joins while the lobby's one place is held by a peer whose answer may still be on
// its way is told to wait, and his program tries again, for a while, before he hears of it.
class NetWaitingJoiner : public NetSquattedLobby
{
protected:
    // Starts the player's join; true while it is still under way after the host has answered it
    // at least once.
    bool StartJoin()
    {
        client.session.SetClock([this] { return clientNow; });
        netmatch::SeatGuest(client, "Bea");
        const int index = netmatch::FindHost(client, both, netmatch::LoopbackAddress(host), "Ana");
        if (index < 0 || client.session.ConnectTo(index) == 0)
        {
            return false;
        }
        PumpUntil(
            both, [] { return false; }, 200);
        return Pending();
    }

    bool Pending() const
    {
        return !client.play.status.connected && !client.play.status.connectFailed &&
               client.session.IsActive() != 0;
    }

    uint64_t clientNow = 5000;
    Computer client;
    const std::vector<Computer*> both{&host, &client};
};

TEST_F(NetWaitingJoiner, TriesAgainAndIsLetInOnceThePlaceCanBeMade)
{
    ASSERT_TRUE(StartJoin());
    EXPECT_TRUE(squatter->StillOpen());
    // The squatter's answer is overdue: the player's next try takes its place.
    now += NetSession::ANSWER_MS;
    clientNow += NetSession::JOIN_RETRY_PAUSE_MS;
    ASSERT_TRUE(PumpUntil(both, [&] { return client.play.status.connected != 0; }));
    EXPECT_TRUE(PumpUntil(both, [&] { return !squatter->StillOpen(); }));
}

TEST_F(NetWaitingJoiner, HearsItFailedOnceItHasTriedForItsWhile)
{
    ASSERT_TRUE(StartJoin());
    clientNow += NetSession::JOIN_RETRY_MS - NetSession::JOIN_RETRY_PAUSE_MS - 1;
    PumpUntil(
        both, [] { return false; }, 200);
    EXPECT_TRUE(Pending()) << "it still tries";
    // Its next try is refused too, and no other fits in its while.
    clientNow += NetSession::JOIN_RETRY_PAUSE_MS;
    ASSERT_TRUE(PumpUntil(both, [&] { return client.play.status.connectFailed != 0; }));
    EXPECT_EQ(client.session.IsActive(), 0);
    EXPECT_TRUE(squatter->StillOpen());
}

TEST_F(NetWaitingJoiner, HearsItFailedWhenItsNextTryCannotStart)
{
    ASSERT_TRUE(StartJoin());
    // A new search forgets the host it was trying, and finds none where nothing listens.
    ASSERT_EQ(client.session.EnumHosts("127.0.0.1:1"), 1);
    clientNow += NetSession::JOIN_RETRY_PAUSE_MS;
    ASSERT_TRUE(PumpUntil(both, [&] { return client.play.status.connectFailed != 0; }));
    EXPECT_EQ(client.session.IsActive(), 0);
}

// One burst of a flood: the query sent to the host's answering port count times.
void FloodOnce(dplay8::DatagramSocket& flooder, const dplay8::Endpoint& hostAt, int count)
{
    static const std::vector<uint8_t> query = dplay8::FrameWriter(dplay8::DATAGRAM_QUERY)
                                                  .U32(dplay8::WIRE_VERSION)
                                                  .U32(0xF100D)
                                                  .Guid(NetSession::APPLICATION)
                                                  .TakeDatagram(dplay8::QUERY_BYTES);
    for (int i = 0; i < count; ++i)
    {
        flooder.SendTo(hostAt, query.data(), query.size());
    }
}

// A query of a search as any program could send it.
std::vector<uint8_t> Query(uint32_t token, size_t size = dplay8::QUERY_BYTES,
                           const GUID& application = NetSession::APPLICATION,
                           uint32_t version = dplay8::WIRE_VERSION,
                           dplay8::DatagramKind kind = dplay8::DATAGRAM_QUERY)
{
    return dplay8::FrameWriter(kind).U32(version).U32(token).Guid(application).TakeDatagram(size);
}

void SendToSpan(dplay8::DatagramSocket& socket, const std::vector<uint8_t>& bytes)
{
    dplay8::Endpoint to;
    for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN; ++i)
    {
        ASSERT_TRUE(to.Parse("127.0.0.1", static_cast<uint16_t>(dplay8::SearchPortBase() + i)));
        socket.SendTo(to, bytes.data(), bytes.size());
    }
}

struct Answer
{
    uint32_t token = 0;
    uint16_t port = 0;
    std::string name;
    size_t size = 0;
    dplay8::Endpoint from;
};

// The answers that came to socket from the host named name (with the process's suffix) while the
// computers were pumped for a while.
std::vector<Answer> AnswersOf(dplay8::DatagramSocket& socket, const std::vector<Computer*>& all,
                              const char* name, int milliseconds = 300)
{
    std::vector<Answer> answers;
    PumpUntil(
        all,
        [&]
        {
            uint8_t buffer[2048];
            Answer answer;
            long got = 0;
            while ((got = socket.Receive(buffer, sizeof buffer, answer.from)) >= 0)
            {
                dplay8::Frame datagram;
                if (!dplay8::ReadDatagram(buffer, static_cast<size_t>(got), datagram))
                {
                    continue;
                }
                dplay8::BodyReader body(datagram.body);
                answer.token = body.U32();
                answer.port = body.U16();
                body.Guid();
                body.Guid();
                body.U32();
                body.U32();
                body.U32();
                answer.name = body.Text(body.U16());
                answer.size = static_cast<size_t>(got);
                if (body.Complete() && answer.name == name + netmatch::SessionSuffix())
                {
                    answers.push_back(answer);
                }
            }
            return false;
        },
        milliseconds);
    return answers;
}

// A hosted lobby and a socket of the test's own that asks it as any program could.
class NetSearchHostile : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree}));
        socket = dplay8::DatagramSocket::Open(0);
        ASSERT_NE(socket, nullptr);
    }

    Computer host;
    const std::vector<Computer*> all{&host};
    std::unique_ptr<dplay8::DatagramSocket> socket;
};

TEST_F(NetSearchHostile, AHostAnswersOnlyWholeQueriesOfThisGameAndNoLargerThanThem)
{
    std::vector<uint8_t> noMagic = Query(8);
    noMagic[0] ^= 0xFF;
    std::vector<uint8_t> cut = Query(9);
    cut.resize(20);
    std::vector<uint8_t> paddedAtEnd = Query(10);
    paddedAtEnd.back() = 1;
    std::vector<uint8_t> paddedAfterGame = Query(11);
    paddedAfterGame[dplay8::FRAME_HEADER + 1 + 4 + 4 + sizeof(GUID)] = 0x80;
    const GUID otherGame = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const std::vector<std::vector<uint8_t>> queries{
        Query(1),
        Query(2, 0),                              // not padded: its answer would be larger
        Query(3, dplay8::QUERY_BYTES + 1),        // longer than any query
        Query(4, 4000),                           // far longer
        Query(5, dplay8::QUERY_BYTES, otherGame), // another game
        Query(6, dplay8::QUERY_BYTES, NetSession::APPLICATION, dplay8::WIRE_VERSION + 1),
        Query(7, dplay8::QUERY_BYTES, NetSession::APPLICATION, dplay8::WIRE_VERSION,
              dplay8::DATAGRAM_ANSWER), // not a query
        noMagic,
        cut,
        paddedAtEnd,     // padding that is not zero
        paddedAfterGame, // from its first byte
    };
    for (const auto& query : queries)
    {
        SendToSpan(*socket, query);
    }
    const std::vector<Answer> answers = AnswersOf(*socket, all, "Ana");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].token, 1u);
    EXPECT_LE(answers[0].size, dplay8::QUERY_BYTES);
    EXPECT_EQ(answers[0].port, host.session.GetListenPort());
    EXPECT_EQ(answers[0].from.GetHost(), "127.0.0.1");
}

// Queries flood the host from each of the addresses (each learns where the host answers, as any
// program could), and a player on another address searches the local network meanwhile; whether
// the search found the game.
bool SearchFindsTheGameWhileFlooded(Computer& host, const std::vector<std::string>& addresses)
{
    std::vector<std::unique_ptr<dplay8::DatagramSocket>> flooders;
    for (const std::string& address : addresses)
    {
        dplay8::Endpoint local;
        EXPECT_TRUE(local.Parse(address.c_str(), 0));
        flooders.push_back(dplay8::DatagramSocket::OpenAt(local));
        if (flooders.back() == nullptr)
        {
            ADD_FAILURE() << "no socket at " << address;
            return false;
        }
    }
    SendToSpan(*flooders.front(), Query(1));
    const std::vector<Answer> first = AnswersOf(*flooders.front(), {&host}, "Ana");
    if (first.size() != 1)
    {
        ADD_FAILURE() << "the host did not answer the flooder's first query";
        return false;
    }
    const dplay8::Endpoint hostAt = first[0].from;
    // The queries between two pumps, shared among the flooders (one each at least): far more in
    // a second than the host answers, and few enough that the host reads them all in one pass,
    // even under a sanitizer, so that what goes unanswered is the host's choice and not the
    // system's, which drops what a full socket cannot hold.
    constexpr int QUERIES_PER_PUMP = 40;
    const int perFlooder = std::max(1, QUERIES_PER_PUMP / static_cast<int>(flooders.size()));

    Computer client;
    const std::vector<Computer*> both{&host, &client};
    const auto floodUntil = [&](const std::function<bool()>& done)
    {
        return PumpUntil(both,
                         [&]
                         {
                             for (const auto& flooder : flooders)
                             {
                                 FloodOnce(*flooder, hostAt, perFlooder);
                             }
                             return done();
                         });
    };
    // The flood is under way when the player searches.
    constexpr int FLOOD_AHEAD_MS = 100;
    const auto searchAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(FLOOD_AHEAD_MS);
    floodUntil([&] { return std::chrono::steady_clock::now() >= searchAt; });
    if (client.session.CreatePeer(1) == 0 || client.session.CreateDeviceAddress() == 0 ||
        client.session.EnumHosts("") == 0)
    {
        ADD_FAILURE() << "the search did not start";
        return false;
    }
    floodUntil(
        [&] {
            return netmatch::IndexOfHost(client, "Ana") >= 0 || client.session.IsEnumPending() == 0;
        });
    return netmatch::IndexOfHost(client, "Ana") >= 0;
}

TEST_F(NetSearchHostile, ASearchFromAnotherAddressFindsTheGameWhileOneAddressFloodsIt)
{
    EXPECT_TRUE(SearchFindsTheGameWhileFlooded(host, {"127.0.0.2"}));
}

TEST_F(NetSearchHostile, ASearchFindsTheGameWhileManyOtherAddressesFloodIt)
{
    constexpr int ADDRESSES = 64;
    std::vector<std::string> addresses;
    for (int i = 0; i < ADDRESSES; ++i)
    {
        addresses.push_back("127.0.2." + std::to_string(i + 1));
    }
    EXPECT_TRUE(SearchFindsTheGameWhileFlooded(host, addresses));
}

TEST_F(NetSearchHostile, AHostAnswersABoundedNumberOfQueriesASecond)
{
    SendToSpan(*socket, Query(1));
    const std::vector<Answer> first = AnswersOf(*socket, all, "Ana");
    ASSERT_EQ(first.size(), 1u);
    const dplay8::Endpoint hostAt = first[0].from;
    const std::vector<uint8_t> query = Query(2);
    for (uint32_t i = 0; i < 3 * dplay8::MAX_ANSWERS_PER_SECOND; ++i)
    {
        socket->SendTo(hostAt, query.data(), query.size());
        host.session.Pump();
    }
    const size_t answered = AnswersOf(*socket, all, "Ana").size();
    EXPECT_GE(answered, 1u);
    EXPECT_LE(answered + 1, dplay8::MAX_ANSWERS_PER_SECOND);
}

TEST(NetSearchForged, ASearchListsOnlyAnswersToItsOwnQueriesAndJoinsThroughTheHandshake)
{
    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree}));
    // A program of the test on a port of the span, where the search asks too.
    std::unique_ptr<dplay8::DatagramSocket> forger;
    for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN && forger == nullptr; ++i)
    {
        forger = dplay8::DatagramSocket::Open(static_cast<uint16_t>(dplay8::SearchPortBase() + i));
    }
    ASSERT_NE(forger, nullptr) << "no free port in the span";
    ASSERT_EQ(client.session.CreatePeer(1), 1);
    ASSERT_EQ(client.session.CreateDeviceAddress(), 1);
    ASSERT_EQ(client.session.EnumHosts(""), 1);
    dplay8::Endpoint seeker;
    uint8_t query[2048];
    ASSERT_TRUE(PumpUntil(all,
                          [&]
                          {
                              return forger->Receive(query, sizeof query, seeker) ==
                                     static_cast<long>(dplay8::QUERY_BYTES);
                          }));
    dplay8::Frame datagram;
    ASSERT_TRUE(dplay8::ReadDatagram(query, dplay8::QUERY_BYTES, datagram));
    dplay8::BodyReader body(datagram.body);
    body.U32();
    const uint32_t token = body.U32();

    // Answers naming sessions that do not exist, at the real host's port; each of its own
    // instance, as the list keeps one record per instance.
    uint32_t forgedInstances = 0;
    const auto answer = [&](const std::string& name, uint32_t withToken, uint16_t port,
                            const GUID& application, size_t nameBytes, size_t size)
    {
        const GUID instance = {0xF0F0 + forgedInstances++, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        const std::string full = name + netmatch::SessionSuffix();
        return dplay8::FrameWriter(dplay8::DATAGRAM_ANSWER)
            .U32(withToken)
            .U16(port)
            .Guid(instance)
            .Guid(application)
            .U32(0)
            .U32(1)
            .U32(0)
            .U16(static_cast<uint16_t>(nameBytes == 0 ? full.size() : nameBytes))
            .Bytes(full.data(), full.size())
            .TakeDatagram(size);
    };
    const auto port = static_cast<uint16_t>(host.session.GetListenPort());
    const GUID app = NetSession::APPLICATION;
    const GUID otherGame = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    std::vector<uint8_t> cut = answer("Cut", token, port, app, 0, 0);
    cut.resize(cut.size() - 3);
    const std::vector<std::vector<uint8_t>> forged{
        answer("Forged", token, port, app, 0, 0),
        answer("WrongToken", token + 1, port, app, 0, 0),
        answer("OtherGame", token, port, otherGame, 0, 0),
        answer("NoPort", token, 0, app, 0, 0),
        answer("Trailing", token, port, app, 0, 80),
        answer("Long", token, port, app, 0, dplay8::QUERY_BYTES + 1),
        answer("Bad\xC3", token, port, app, 0, 0),
        answer("TooLong", token, port, app, dplay8::ANSWER_NAME_BYTES + 1, dplay8::QUERY_BYTES),
        cut,
    };
    for (const auto& bytes : forged)
    {
        forger->SendTo(seeker, bytes.data(), bytes.size());
    }
    ASSERT_TRUE(PumpUntil(all,
                          [&]
                          {
                              return netmatch::IndexOfHost(client, "Ana") >= 0 &&
                                     netmatch::IndexOfHost(client, "Forged") >= 0;
                          }));
    PumpUntil(
        all, [] { return false; }, 100);
    char name[NetSession::MAX_SESSION_NAME];
    for (int i = 0; i < client.session.GetHostCount(); ++i)
    {
        client.session.GetHostName(i, name, sizeof name);
        const std::string listed = name;
        if (listed.size() >= netmatch::SessionSuffix().size() &&
            listed.compare(listed.size() - netmatch::SessionSuffix().size(), std::string::npos,
                           netmatch::SessionSuffix()) == 0)
        {
            EXPECT_TRUE(listed == "Ana" + netmatch::SessionSuffix() ||
                        listed == "Forged" + netmatch::SessionSuffix())
                << listed;
        }
    }
    // The forged game is only listed: the host it points at knows no such session.
    ASSERT_EQ(client.session.ConnectTo(netmatch::IndexOfHost(client, "Forged")), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return client.play.status.connectFailed != 0; }));
    EXPECT_EQ(host.session.GetPlayerCount(), 1);
}
} // namespace
