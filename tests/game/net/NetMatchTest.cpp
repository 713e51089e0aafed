#include "netmatch/NetMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "aimatch/HeadlessGame.h"
#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"
#include "support/net/SlowLine.h"
#include "tests/support/StoredText.h"
#include "tests/support/game/GameText.h"
#include "tests/support/game/RandomPlay.h"

namespace
{
using netmatch::Computer;

constexpr int GAME_TIME_LIMIT_MS = 60000;

// Every computer shows the host's log, and the host's log shows each entry of its history once:
// every move of the game, whoever made it, in the host's words.
void ExpectTheHostsLogEverywhere(Computer& host, const std::vector<Computer*>& all)
{
    std::vector<std::string> history;
    for (ListIterator<LogEntry> it(host.game.logHistory); it.HasCurrent(); it.Next())
    {
        history.emplace_back(host.game.FormatLogEntry(*it.Current()));
    }
    const std::vector<std::string> lines = randomplay::LogTexts(host.game);
    EXPECT_EQ(lines, history);
    for (const Computer* const computer : all)
    {
        EXPECT_EQ(randomplay::LogTexts(computer->game), lines);
    }
}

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
    ExpectTheHostsLogEverywhere(host, all);
    // The game's whole course follows from the seed: the host's log, its final state and the
    // fingerprint every computer agrees on.
    std::string course;
    for (const std::string& line : randomplay::LogTexts(host.game))
    {
        course += line + "\n";
    }
    ExpectStoredText("net_match_" + std::to_string(GetParam()),
                     course + StateText(host.game) + expected + "\n");
    int winners = 0;
    for (int seat = 0; seat < host.game.playerCount; ++seat)
    {
        winners += host.game.GetPlayer(seat)->place == 1 ? 1 : 0;
    }
    EXPECT_GE(winners, 1) << expected;
    // A session lost after the game ended makes the match a failure all the same.
    first.SetSessionLost();
    EXPECT_FALSE(netmatch::HasGameEnded(first));
    EXPECT_FALSE(netmatch::PlayToEnd(all, doc, GAME_TIME_LIMIT_MS));
}

INSTANTIATE_TEST_SUITE_P(Seeds, NetMatch, testing::Values(7u, 2024u));

// A host with two computer seats around three joining humans, as the netmatch driver plays, each
// joiner behind a slow line (SlowLine.h): the host holds only the newest of its states for a link
// that is behind, and an answer to a client's own move reaches it well after the host took it.
class NetMatchBehindSlowLines : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(
            host, "Ana", {SeatAiProfessional, SeatFree, SeatFree, SeatFree, SeatAiAmateur}));
        const std::string address = lines.Address();
        ASSERT_TRUE(netmatch::JoinLobby(host, first, "Ana", "Bea", all, &address));
        ASSERT_TRUE(netmatch::JoinLobby(host, second, "Ana", "Cid", all, &address));
        ASSERT_TRUE(netmatch::JoinLobby(host, third, "Ana", "Dan", all, &address));
    }

    // A few states a second.
    static constexpr double LINE_BYTES_PER_SECOND = 60000;
    nettest::SlowLines lines{LINE_BYTES_PER_SECOND};
    Computer host;
    Computer first;
    Computer second;
    Computer third;
    std::vector<Computer*> all{&host, &first, &second, &third};
    Doc doc;
};

// Clients that take the host's states several at a time (their steps far apart, several states
// merged into one for their links) end with the host's log line for line, also when a client's
// own move ended the game.
TEST_P(NetMatchBehindSlowLines, ClientsThatTakeTheirStatesInBatchesEndWithTheHostsLog)
{
    const SeededTicks ticks(GetParam());
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(netmatch::PlayToEnd(all, doc, GAME_TIME_LIMIT_MS));
    const std::string expected = netmatch::Fingerprint(host.game);
    for (const Computer* const client : {&first, &second, &third})
    {
        EXPECT_EQ(netmatch::Fingerprint(client->game), expected);
    }
    ExpectTheHostsLogEverywhere(host, all);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NetMatchBehindSlowLines, testing::Values(3u, 6u));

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

// A joiner whose host leaves the lobby before the start says so once its session is lost, rather
// than waiting for a start that cannot come any more.
TEST(NetMatchProcesses, AJoinerWhoseHostLeavesTheLobbySaysItLostTheSession)
{
    // Long enough for a program started on a busy machine to find the game and ask for its seat.
    constexpr int SEATING_LIMIT_MS = 60000;
    Computer host;
    ASSERT_TRUE(netmatch::HostLobby(host, "Gone", {SeatLocalHuman, SeatFree}));
    Process joiner(std::string(QEL_NETMATCH) + " join " + netmatch::LoopbackAddress(host) +
                   " Gone" + netmatch::SessionSuffix() + " 41 2>&1");
    ASSERT_TRUE(netmatch::PumpUntil(
        {&host}, [&] { return host.seats[1].GetSeatType() == SeatRemoteHuman; }, SEATING_LIMIT_MS));
    host.play.CloseNetwork();
    const std::string said = joiner.ReadLine();
    EXPECT_NE(said.find("lost the session"), std::string::npos) << said;
    EXPECT_NE(joiner.Wait(), 0);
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

// A joiner whose first search finds nothing (its host is not up yet, or too busy to answer)
// searches again while its lobby waits, and plays once the host is there.
TEST(NetMatchProcesses, AJoinerSearchesAgainUntilItsGameIsThere)
{
    const DefaultSearchSpan span;
    const std::string name = "Late" + std::to_string(getpid());
    Process joiner(std::string(QEL_NETMATCH) + " join '' " + name + " 31");
    // Longer than one search lasts.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    Process host(std::string(QEL_NETMATCH) + " host " + name + " 32 1");
    ASSERT_EQ(host.ReadLine().rfind("port ", 0), 0u);
    const std::string joinerEnd = joiner.ReadLine();
    const std::string hostEnd = host.ReadLine();
    EXPECT_EQ(joiner.Wait(), 0);
    EXPECT_EQ(host.Wait(), 0);
    EXPECT_NE(hostEnd.find("over 1"), std::string::npos) << hostEnd;
    EXPECT_EQ(joinerEnd, hostEnd);
}
} // namespace

namespace
{
constexpr uint32_t FORGED_GAMES = 12;
constexpr uint32_t FORGED_SEED_BASE = 300;
// Coffee counted beyond what random draws give by this many of their standard deviations is
// the forger's choice, not the pile's.
constexpr double SPREAD_LIMIT = 4.0;

// What the host dealt where a forger's moves drew: the tiles, how many were coffee, and the
// count and variance random draws from the same piles give.
struct DealtTiles
{
    int tiles = 0;
    int coffee = 0;
    double expected = 0;
    double variance = 0;

    // k tiles drawn from piles holding coffee of crops.
    void Add(int k, int coffeeTiles, int32_t coffeeInPile, int32_t crops)
    {
        const double p = static_cast<double>(coffeeInPile) / crops;
        tiles += k;
        coffee += coffeeTiles;
        expected += k * p;
        variance += k * p * (1 - p) * (crops - k) / std::max(crops - 1, 1);
    }
};

int32_t CropTiles(const Game& game)
{
    int32_t crops = 0;
    for (int32_t type = 0; type < CROP_TYPE_COUNT; ++type)
    {
        crops += game.plantationPile[type];
    }
    return crops;
}

// The plantations every seat holds and the offer, in one line.
std::string Tiles(const Game& game)
{
    std::string text;
    for (const int32_t type : game.plantationOffer)
    {
        text += std::to_string(type) + ",";
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        text += "|";
        for (ListIterator<Plantation> p(it.Current()->plantations); p.HasCurrent(); p.Next())
        {
            text += std::to_string(p.Current()->type);
        }
    }
    return text;
}

// Two joining clients that always draw coffee first, for the settlers' new offer and for the
// Hacienda, while the pile holds one; the host deals with its own generator all the same.
TEST(NetForgedDraws, EveryComputerGoesOnWithTilesThatFollowThePile)
{
    DealtTiles dealt;
    int32_t coffeeOffer[OFFER_SLOTS];
    std::fill(std::begin(coffeeOffer), std::end(coffeeOffer), PlantationCoffee);
    for (uint32_t seed = FORGED_SEED_BASE; seed < FORGED_SEED_BASE + FORGED_GAMES; ++seed)
    {
        SCOPED_TRACE(seed);
        const SeededTicks ticks(seed);
        Computer host;
        Computer first;
        Computer second;
        const std::vector<Computer*> all{&host, &first, &second};
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana",
                                        {SeatAiProfessional, SeatFree, SeatFree, SeatAiAmateur}));
        ASSERT_TRUE(netmatch::JoinLobby(host, first, "Ana", "Bea", all));
        ASSERT_TRUE(netmatch::JoinLobby(host, second, "Ana", "Cid", all));
        DrawScript coffeeFirst;
        coffeeFirst.offer = coffeeOffer;
        coffeeFirst.extra = PlantationCoffee;
        first.game.drawScript = &coffeeFirst;
        second.game.drawScript = &coffeeFirst;
        const int32_t forgers[] = {1, 2};
        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(
            netmatch::PumpUntil(all, [&] { return first.game.started && second.game.started; }));
        Doc doc;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Until every computer holds the host's last state, that of the game's end.
        while (host.game.gameOver == 0 || first.game.syncSequence != host.game.syncSequence ||
               second.game.syncSequence != host.game.syncSequence)
        {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the game does not end";
            for (Computer* const computer : all)
            {
                ASSERT_FALSE(computer->sessionLost);
                // The host takes the clients' states while any computer is stepped or pumped:
                // what it deals there for a forger is counted against its piles as they stood.
                const Game& game = host.game;
                const bool forgerSettles =
                    game.phase == RoleSettler && std::find(std::begin(forgers), std::end(forgers),
                                                           game.actingPlayer) != std::end(forgers);
                const int32_t coffee = game.plantationPile[PlantationCoffee];
                const int32_t crops = CropTiles(game);
                const int entries = game.logHistory.GetCount();
                netmatch::StepComputer(*computer, doc);
                computer->session.Pump();
                if (!forgerSettles || crops == 0)
                {
                    continue;
                }
                int skipped = 0;
                for (POSITION pos = game.logHistory.GetHeadPosition(); pos != nullptr;)
                {
                    const LogEntry* const entry = game.logHistory.GetNext(pos);
                    if (skipped++ < entries || entry->command != LogSettlerHacienda)
                    {
                        continue;
                    }
                    const int32_t type = entry->params.GetTail()->value;
                    dealt.Add(1, type == PlantationCoffee ? 1 : 0, coffee, crops);
                }
                const int k = game.playerCount + 1;
                if (game.phase != RoleSettler && crops >= k)
                {
                    int offered = 0;
                    for (int slot = 0; slot < k; ++slot)
                    {
                        offered += game.plantationOffer[slot] == PlantationCoffee ? 1 : 0;
                    }
                    dealt.Add(k, offered, coffee, crops);
                }
            }
        }
        const std::string expected = netmatch::Fingerprint(host.game);
        EXPECT_EQ(netmatch::Fingerprint(first.game), expected);
        EXPECT_EQ(netmatch::Fingerprint(second.game), expected);
        EXPECT_EQ(Tiles(first.game), Tiles(host.game));
        EXPECT_EQ(Tiles(second.game), Tiles(host.game));
        ExpectTheHostsLogEverywhere(host, all);
    }
    std::printf("forgers' draws dealt by the host: %d tiles, %d coffee, %.1f expected (sd %.1f)\n",
                dealt.tiles, dealt.coffee, dealt.expected, std::sqrt(dealt.variance));
    EXPECT_GT(dealt.tiles, 100) << "too few draws to judge";
    EXPECT_LT(std::abs(dealt.coffee - dealt.expected), SPREAD_LIMIT * std::sqrt(dealt.variance));
}
} // namespace

namespace
{
// Computers that leave a network game mid-way, with a state of one still unanswered, and play a
// second one in the same run under another host: every computer ends the second game with its
// host's game and log, as if the first had never been.
TEST(NetSecondGame, ComputersThatLeftAGameUnderWayPlayAnotherToItsEndAlike)
{
    const SeededTicks ticks(5);
    Computer ana;
    Computer bea;
    Computer cid;
    Doc doc;
    ASSERT_TRUE(netmatch::HostLobby(ana, "Ana", {SeatAiProfessional, SeatFree, SeatFree}));
    ASSERT_TRUE(netmatch::JoinLobby(ana, bea, "Ana", "Bea", {&ana, &bea, &cid}));
    ASSERT_TRUE(netmatch::JoinLobby(ana, cid, "Ana", "Cid", {&ana, &bea, &cid}));
    netmatch::StartGame(ana, EditionStandard);
    ASSERT_TRUE(netmatch::PumpUntil({&ana, &bea, &cid},
                                    [&] { return bea.game.started && cid.game.started; }));
    // Bea sends a state of her own and leaves before the host answers it; then everyone leaves
    // for the menus, which clear the game.
    bea.game.MarkChanged();
    bea.play.SendGameState();
    ASSERT_TRUE(bea.play.AwaitsAnswer());
    for (Computer* const computer : {&bea, &ana, &cid})
    {
        computer->play.CloseNetwork();
        computer->game.Reset();
    }

    // Cid hosts the second game; the first game's host and Bea join it.
    ASSERT_TRUE(netmatch::HostLobby(cid, "Cid", {SeatAiAmateur, SeatFree, SeatFree}));
    const std::vector<Computer*> all{&cid, &ana, &bea};
    ASSERT_TRUE(netmatch::JoinLobby(cid, ana, "Cid", "Ana", all));
    ASSERT_TRUE(netmatch::JoinLobby(cid, bea, "Cid", "Bea", all));
    netmatch::StartGame(cid, EditionStandard);
    ASSERT_TRUE(netmatch::PlayToEnd(all, doc, GAME_TIME_LIMIT_MS));
    const std::string expected = netmatch::Fingerprint(cid.game);
    EXPECT_EQ(netmatch::Fingerprint(ana.game), expected);
    EXPECT_EQ(netmatch::Fingerprint(bea.game), expected);
    ExpectTheHostsLogEverywhere(cid, all);
}
} // namespace
