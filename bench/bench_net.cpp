// Network times over loopback, reported as the median and the 99th percentile in milliseconds:
// - a move on one computer to the state applied on every other, with five computers: the host and
//   four clients. The mover is a client, so each state goes through the host to the other three;
// - the host's judgement of a client's state (the packet read into a copy, and the referee), on
//   every step of the last rounds of a five-seat game, and of a computer seat's whole settler turn
//   with a Hacienda draw and two guests;
// - a person's move through the document's frame step while the computer-move delay runs, until
//   every other computer shows it;
// - a whole five-seat game between five computers, each game seeded;
// - the memory of a host, a client and a flooding client while the flooder sends its unchanged
//   state with a packet's worth of invented log entries 100 times a second for a minute;
// - a flood of moves by a seated client as fast as the host answers, with another client behind
//   a line of 1 MB a second: the bytes a second the host sends each, and the process's CPU;
// - the wait of the table for the moves of a client behind a line of 16 kbit/s, with another
//   client chatting long lines and without;
// - a search of the local network ("FindHost" with no address) until it lists three open games;
// - a player's join (search at the address, connection, seat) while another address floods the
//   host with connections that say nothing;
// - a player's tries to join while 16 addresses keep 64 connections that say nothing open, or 100
//   addresses of one network one each, each reopened the moment it closes, the computers working
//   as fast as they can or once a frame: the tries seated, the host's passes a second and the
//   time of its work in a pass;
// - a search of the local network until it lists the host while another address floods the host
//   with valid queries at a set rate (0: the search alone), the computers working once a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "aimatch/HeadlessGame.h"
#include "dplay8/DPlay8Admission.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "game/app/HighScores.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "netmatch/NetMatch.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/RandomPlay.h"
#include "tests/support/net/SilentStorm.h"
#include "tests/support/net/SlowLine.h"
#include "tests/support/net/SlowRelay.h"
#include "tests/support/net/StateFlood.h"
#include "win32/Win32Time.h"

namespace
{
constexpr int CLIENTS = 4;
constexpr int32_t MOVER_SEAT = 1;

void ReportLatencies(benchmark::State& state, std::vector<double>& latencies)
{
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
    {
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    }
}

// The mover's seat is the governor and has taken the mayor: a state every computer takes, as
// play could reach it. Its moves are then a colonist put on its first plantation and taken off
// again, which the rules allow for as long as its turn lasts.
void GiveTheTurnToTheMover(Game& game)
{
    game.governor = MOVER_SEAT;
    game.roleChooser = MOVER_SEAT;
    game.actingPlayer = MOVER_SEAT;
    game.currentPlayer = game.GetPlayer(MOVER_SEAT);
    game.ChooseRole(RoleMayor);
    game.StartPhase();
}

// One move of the mover: its colonist onto its first plantation, or off it.
void MoveAColonist(Game& game)
{
    if (game.GetPlayer(MOVER_SEAT)->plantations.GetHead()->occupied != 0)
    {
        game.VacatePlantation(0);
    }
    else
    {
        game.OccupyPlantation(0);
    }
}

// The host and four clients of a started standard game; false, with the benchmark told why,
// when one of them could not take its seat.
struct FivePeers
{
    netmatch::Computer host;
    std::vector<std::unique_ptr<netmatch::Computer>> clients;
    std::vector<netmatch::Computer*> all{&host};

    bool Start(benchmark::State& state, const char* session)
    {
        for (int i = 0; i < CLIENTS; ++i)
        {
            clients.push_back(std::make_unique<netmatch::Computer>());
            all.push_back(clients.back().get());
        }
        const char* const names[CLIENTS] = {"B", "C", "D", "E"};
        if (!netmatch::HostLobby(host, session, {SeatLocalHuman}))
        {
            state.SkipWithError("cannot host");
            return false;
        }
        for (int i = 0; i < CLIENTS; ++i)
        {
            if (!netmatch::JoinLobby(host, *clients[i], session, names[i], all))
            {
                state.SkipWithError("cannot join");
                return false;
            }
        }
        netmatch::StartGame(host, EditionStandard);
        netmatch::PumpUntil(all, [&] { return clients.back()->game.started != 0; });
        return true;
    }
};

void BM_MoveToAppliedFivePeers(benchmark::State& state)
{
    FivePeers peers;
    if (!peers.Start(state, "Bench"))
    {
        return;
    }
    std::vector<std::unique_ptr<netmatch::Computer>>& clients = peers.clients;
    std::vector<netmatch::Computer*>& all = peers.all;
    // The first client's seat acts on every computer, so its states are taken.
    for (netmatch::Computer* const computer : all)
    {
        GiveTheTurnToTheMover(computer->game);
    }
    netmatch::Computer& mover = *clients.front();
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        MoveAColonist(mover.game);
        mover.play.SendGameState();
        const int32_t sequence = mover.game.syncSequence;
        const bool applied = netmatch::PumpUntil(all,
                                                 [&]
                                                 {
                                                     for (const netmatch::Computer* c : all)
                                                     {
                                                         if (c->game.syncSequence != sequence)
                                                         {
                                                             return false;
                                                         }
                                                     }
                                                     return true;
                                                 });
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        if (!applied)
        {
            state.SkipWithError("a state was not applied");
            return;
        }
        latencies.push_back(elapsed.count());
        state.SetIterationTime(elapsed.count() / 1000.0);
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_MoveToAppliedFivePeers)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

// The document's frame step over one computer of a network game, as the application gives it.
class FrameHost final : public DocHost
{
public:
    explicit FrameHost(netmatch::Computer& computer) : m_computer(computer) {}

    int32_t GetLastSyncCounter() const override
    {
        return static_cast<int32_t>(m_computer.play.GetLastSyncCounter());
    }
    void SendGameState() override { m_computer.play.SendGameState(); }
    bool IsNetworkActive() const override { return m_computer.session.IsActive() != 0; }
    bool HasNetworkSessionEnded() const override { return m_computer.play.HasSessionEnded(); }
    void CloseNetwork() override {}
    bool HasTutorialStep() const override { return false; }
    void PlaySound(const char*) override {}

private:
    netmatch::Computer& m_computer;
};

// A person's move on a client shown on the four other computers: the move ends the person's
// turn, which starts the computer-move delay of the options (750 ms), and the document's frame
// step runs in the same frame, as the board runs it after the click. Each state goes through the
// host to the other clients.
void BM_PersonsMoveThroughTheFrameStep(benchmark::State& state)
{
    // The document reads the player's high scores: a folder of the benchmark's own.
    char folder[] = "/tmp/bench_net_XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    FivePeers peers;
    if (!peers.Start(state, "Frame"))
    {
        return;
    }
    std::vector<std::unique_ptr<netmatch::Computer>>& clients = peers.clients;
    std::vector<netmatch::Computer*>& all = peers.all;
    netmatch::Computer& mover = *clients.front();
    for (netmatch::Computer* const computer : all)
    {
        GiveTheTurnToTheMover(computer->game);
        computer->game.ClearPlantationEvents();
    }
    Doc doc;
    Game* const own = doc.GetGame();
    doc.SetGame(&mover.game);
    FrameHost frameHost(mover);
    Doc::SetHost(&frameHost);
    GetOptions()->aiDelay = GameOptions().aiDelay;
    std::vector<double> latencies;
    auto last = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        MoveAColonist(mover.game);
        doc.ResetAiDelay();
        const int32_t before = mover.game.syncSequence;
        const bool applied = netmatch::PumpUntil(
            all,
            [&]
            {
                const auto now = std::chrono::steady_clock::now();
                doc.OnFrame(std::chrono::duration<float, std::milli>(now - last).count());
                last = now;
                for (const netmatch::Computer* c : all)
                {
                    if (c->game.syncSequence == before)
                    {
                        return false;
                    }
                }
                return true;
            });
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        if (!applied)
        {
            state.SkipWithError("a move was not shown on every computer");
            break;
        }
        latencies.push_back(elapsed.count());
        state.SetIterationTime(elapsed.count() / 1000.0);
    }
    Doc::SetHost(nullptr);
    doc.SetGame(own);
    ReportLatencies(state, latencies);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PersonsMoveThroughTheFrameStep)
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

// The player's data folder of a benchmark that steps the document, which may save there: a
// scratch folder of its own, removed at the end.
struct ScratchDataHome
{
    ScratchDataHome()
    {
        made = mkdtemp(folder) != nullptr;
        if (made)
        {
            setenv("XDG_DATA_HOME", folder, 1);
        }
    }
    ScratchDataHome(const ScratchDataHome&) = delete;
    ScratchDataHome& operator=(const ScratchDataHome&) = delete;
    ~ScratchDataHome()
    {
        if (made)
        {
            std::filesystem::remove_all(folder);
        }
    }

    char folder[sizeof "/tmp/bench_net_XXXXXX"] = "/tmp/bench_net_XXXXXX";
    bool made = false;
};

// A whole game of five seats between five computers in one process, as `netmatch` plays it
// between processes: the host's two computer seats and three clients whose humans' moves are the
// computer player's, every computer stepping the document's frame and pumping its session in turn.
// Each game has a seed of its own, the same from run to run.
void BM_WholeFiveSeatGame(benchmark::State& state)
{
    constexpr int GAME_TIME_LIMIT_MS = 120000;
    constexpr int JOINERS = 3;
    const ScratchDataHome home;
    if (!home.made)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    Doc doc;
    uint32_t seed = 0;
    for (auto _ : state)
    {
        netmatch::Computer host;
        std::vector<std::unique_ptr<netmatch::Computer>> clients;
        std::vector<netmatch::Computer*> all{&host};
        const char* const names[JOINERS] = {"B", "C", "D"};
        bool seated = netmatch::HostLobby(
            host, "Whole", {SeatAiProfessional, SeatFree, SeatFree, SeatFree, SeatAiAmateur});
        for (int i = 0; i < JOINERS && seated; ++i)
        {
            clients.push_back(std::make_unique<netmatch::Computer>());
            all.push_back(clients.back().get());
            seated = netmatch::JoinLobby(host, *clients.back(), "Whole", names[i], all);
        }
        if (!seated)
        {
            state.SkipWithError("a seat was not taken");
            break;
        }
        const SeededTicks ticks(++seed);
        const auto start = std::chrono::steady_clock::now();
        netmatch::StartGame(host, EditionStandard);
        const bool played = netmatch::PlayToEnd(all, doc, GAME_TIME_LIMIT_MS);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!played)
        {
            state.SkipWithError("a game did not end on every computer");
            break;
        }
        for (const auto& client : clients)
        {
            if (netmatch::Fingerprint(client->game) != netmatch::Fingerprint(host.game))
            {
                state.SkipWithError("a game ended otherwise on a client");
            }
        }
        state.SetIterationTime(elapsed.count());
    }
}
BENCHMARK(BM_WholeFiveSeatGame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Resident memory of this process in megabytes.
double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* const statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// A seated client floods the host while its seat acts: its unchanged state, each packet carrying
// as many invented entries as fill it, 100 packets a second for a minute, over the session. The
// goal: the process (host, the other client and the flooder) grows by under 5 MB, the logs not at
// all, and the flooder is removed.
void BM_UnchangedStateFloodMemory(benchmark::State& state)
{
    constexpr int PACKETS_PER_SECOND = 100;
    constexpr auto FLOOD_TIME = std::chrono::seconds(60);
    for (auto _ : state)
    {
        netmatch::Computer host;
        netmatch::Computer flooder;
        netmatch::Computer other;
        const std::vector<netmatch::Computer*> all{&host, &flooder, &other};
        if (!netmatch::HostLobby(host, "Flood", {SeatLocalHuman, SeatAiProfessional}) ||
            !netmatch::JoinLobby(host, flooder, "Flood", "F", all) ||
            !netmatch::JoinLobby(host, other, "Flood", "O", all))
        {
            state.SkipWithError("a seat was not taken");
            return;
        }
        netmatch::StartGame(host, EditionStandard);
        Game& game = host.game;
        game.governor = game.roleChooser = game.actingPlayer = 2;
        game.currentPlayer = game.GetPlayer(2);
        game.MarkChanged();
        host.play.SendGameState();
        netmatch::PumpUntil(all, [&] { return flooder.game.actingPlayer == 2; });
        nettest::StateFlood flood(flooder.game);
        const int hostLines = host.game.logLines.GetCount();
        const int otherLines = other.game.logLines.GetCount();
        const double before = ResidentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        int sent = 0;
        while (std::chrono::steady_clock::now() - start < FLOOD_TIME)
        {
            const auto due = start + std::chrono::milliseconds(1000 * sent / PACKETS_PER_SECOND);
            if (std::chrono::steady_clock::now() >= due)
            {
                flood.SendNext(flooder.session);
                ++sent;
            }
            for (netmatch::Computer* const computer : all)
            {
                computer->session.Pump();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.counters["packets"] = sent;
        state.counters["rss_growth_mb"] = ResidentMegabytes() - before;
        state.counters["host_log_growth"] = host.game.logLines.GetCount() - hostLines;
        state.counters["other_log_growth"] = other.game.logLines.GetCount() - otherLines;
        state.counters["flooder_removed"] = flooder.sessionLost ? 1 : 0;
    }
}
BENCHMARK(BM_UnchangedStateFloodMemory)->Iterations(1)->Unit(benchmark::kSecond);

// Process CPU seconds (user and system) so far.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// In its mayor's turn a seated client moves a colonist onto its plantation and off again, each
// state under the next number, as soon as the host answered the last, for 20 seconds; another
// client sits behind a line of 1 MB a second (8 Mbit/s). The host pumps its session once a frame
// of the given milliseconds, as the program does, the clients every millisecond. Reported: the
// flooder's moves and the host's states a second, the bytes a second the host sends each client,
// and the CPU time of the process (host and both clients) over the wall time.
void BM_FloodOfMovesWithASlowClient(benchmark::State& state)
{
    constexpr double HONEST_LINE_BYTES_PER_SECOND = 1024 * 1024;
    constexpr double UNLIMITED_BYTES_PER_SECOND = 1e12;
    constexpr auto FLOOD_TIME = std::chrono::seconds(20);
    constexpr auto CLIENT_PUMP = std::chrono::milliseconds(1);
    const auto frame = std::chrono::milliseconds(state.range(0));
    for (auto _ : state)
    {
        netmatch::Computer host;
        netmatch::Computer honest;
        netmatch::Computer flooder;
        const std::vector<netmatch::Computer*> all{&host, &honest, &flooder};
        nettest::SlowLines honestLine(HONEST_LINE_BYTES_PER_SECOND);
        nettest::SlowLines flooderLine(UNLIMITED_BYTES_PER_SECOND);
        const std::string honestAddress = honestLine.Address();
        const std::string flooderAddress = flooderLine.Address();
        if (!netmatch::HostLobby(host, "Moves", {SeatLocalHuman}) ||
            !netmatch::JoinLobby(host, honest, "Moves", "H", all, &honestAddress) ||
            !netmatch::JoinLobby(host, flooder, "Moves", "F", all, &flooderAddress))
        {
            state.SkipWithError("a seat was not taken");
            return;
        }
        netmatch::StartGame(host, EditionStandard);
        netmatch::PumpUntil(all, [&] { return honest.game.started && flooder.game.started; });
        const int32_t seat = flooder.mainPlayer;
        Game& game = host.game;
        game.governor = game.roleChooser = game.actingPlayer = seat;
        game.currentPlayer = game.GetPlayer(seat);
        if (ApplyLegalMove(game, {MoveKind::ChooseRole, RoleMayor}) != 1)
        {
            state.SkipWithError("the flooder cannot take the mayor");
            return;
        }
        host.play.SendGameState();
        netmatch::PumpUntil(all, [&] { return flooder.game.syncSequence == game.syncSequence; });

        const uint64_t honestBefore = honestLine.Written();
        const uint64_t flooderBefore = flooderLine.Written();
        const int32_t numberBefore = game.syncSequence;
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto nextFrame = start;
        int moves = 0;
        while (std::chrono::steady_clock::now() - start < FLOOD_TIME)
        {
            if (!flooder.play.AwaitsAnswer() && !flooder.sessionLost)
            {
                const bool placed =
                    flooder.game.GetPlayer(seat)->plantations.GetHead()->occupied != 0;
                moves +=
                    placed ? flooder.game.VacatePlantation(0) : flooder.game.OccupyPlantation(0);
                flooder.play.SendGameState();
            }
            honestLine.Work();
            flooderLine.Work();
            honest.session.Pump();
            flooder.session.Pump();
            if (std::chrono::steady_clock::now() >= nextFrame)
            {
                host.session.Pump();
                nextFrame += frame;
            }
            std::this_thread::sleep_for(CLIENT_PUMP);
        }
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const double seconds = wall.count();
        state.counters["moves_per_s"] = moves / seconds;
        state.counters["host_states_per_s"] =
            static_cast<double>(game.syncSequence - numberBefore) / seconds;
        state.counters["to_honest_bytes_per_s"] =
            static_cast<double>(honestLine.Written() - honestBefore) / seconds;
        state.counters["to_flooder_bytes_per_s"] =
            static_cast<double>(flooderLine.Written() - flooderBefore) / seconds;
        state.counters["process_cpu_per_wall"] = (ProcessCpuSeconds() - cpuBefore) / seconds;
        state.counters["honest_lost"] = honest.sessionLost ? 1 : 0;
        state.counters["flooder_removed"] = flooder.sessionLost ? 1 : 0;
    }
}
BENCHMARK(BM_FloodOfMovesWithASlowClient)->Arg(20)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A game of three seats: the host's human, a client behind a line of 16 kbit/s of real connections
// and a client on a line of its own, which chats a long line as often as the host passes its lines
// on (argument 1) or says nothing (0); every human's moves are the computer player's, each
// computer stepping the document's frame and pumping its session every millisecond. The table
// waits for the slow client from the host's taking the state that gives its seat the move to the
// host's taking the client's state that moves on, over the slow client's first 12 moves. Reported:
// the median and the longest wait in seconds.
void BM_TableWaitsForASlowClient(benchmark::State& state)
{
    constexpr double LINE_BYTES_PER_SECOND = 16000.0 / 8;
    constexpr size_t MOVES = 12;
    constexpr size_t LONG_LINE_CHARS = 980;
    constexpr auto CHAT_EVERY = std::chrono::milliseconds(1000 / NET_CHAT_LINES_PER_SECOND + 1);
    constexpr auto PASS = std::chrono::milliseconds(1);
    constexpr auto LIMIT = std::chrono::minutes(10);
    const bool chatting = state.range(0) != 0;
    const ScratchDataHome home;
    if (!home.made)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    Doc doc;
    for (auto _ : state)
    {
        // Before the computers: it carries on while they close.
        std::unique_ptr<nettest::SlowRelay> relay;
        netmatch::Computer host;
        netmatch::Computer slow;
        netmatch::Computer chatter;
        const std::vector<netmatch::Computer*> all{&host, &slow, &chatter};
        bool seated = netmatch::HostLobby(host, "Waits", {SeatLocalHuman});
        relay = std::make_unique<nettest::SlowRelay>(
            LINE_BYTES_PER_SECOND, static_cast<uint16_t>(host.session.GetListenPort()));
        const std::string address = relay->Address();
        seated = seated && netmatch::JoinLobby(host, slow, "Waits", "S", all, &address) &&
                 netmatch::JoinLobby(host, chatter, "Waits", "C", all);
        if (!seated)
        {
            state.SkipWithError("a seat was not taken");
            return;
        }
        const SeededTicks ticks(1);
        netmatch::StartGame(host, EditionStandard);
        netmatch::PumpUntil(all, [&] { return slow.game.started && chatter.game.started; });
        const int32_t seat = slow.mainPlayer;
        std::string line = "line ";
        line.resize(LONG_LINE_CHARS, 'w');
        const CString said = NetPlay::ChatLine("C", line.c_str());

        std::vector<double> waits;
        // Whether the table waits for the slow client, and since when.
        bool waiting = false;
        const auto start = std::chrono::steady_clock::now();
        auto since = start;
        auto nextLine = start;
        auto now = start;
        while (waits.size() < MOVES && now - start < LIMIT && host.game.gameOver == 0 &&
               !slow.sessionLost && !chatter.sessionLost)
        {
            if (chatting && now >= nextLine)
            {
                chatter.play.SendChat(said);
                nextLine += CHAT_EVERY;
            }
            for (netmatch::Computer* const computer : all)
            {
                netmatch::StepComputer(*computer, doc);
                computer->session.Pump();
            }
            now = std::chrono::steady_clock::now();
            const bool itsMove = host.game.actingPlayer == seat;
            if (itsMove && !waiting)
            {
                since = now;
            }
            else if (!itsMove && waiting)
            {
                waits.push_back(std::chrono::duration<double>(now - since).count());
            }
            waiting = itsMove;
            std::this_thread::sleep_for(PASS);
        }
        std::sort(waits.begin(), waits.end());
        state.counters["moves"] = static_cast<double>(waits.size());
        state.counters["median_s"] = waits.empty() ? 0.0 : waits[waits.size() / 2];
        state.counters["longest_s"] = waits.empty() ? 0.0 : waits.back();
        state.counters["lost"] = slow.sessionLost || chatter.sessionLost ? 1 : 0;
    }
}
BENCHMARK(BM_TableWaitsForASlowClient)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A state a client sends and the host's game it is judged against.
struct SentState
{
    std::unique_ptr<Game> host;
    std::vector<BYTE> packet;
    int32_t seat = -1;
};

// Every step of the last rounds of a seeded five-seat game on the random board, as states sent:
// the rules' moves chosen at random, a sale ending the trader's turn.
std::vector<SentState> LateStates()
{
    constexpr uint32_t SEED = 77;
    constexpr int32_t LAST_ROUNDS = 3;
    win32test::SetTickCount([] { return SEED; });
    std::mt19937 random(SEED);
    Game game;
    randomplay::SetUp(game, MAX_PLAYERS, randomplay::BoardKind::RandomBoard, random);
    std::vector<SentState> states;
    std::vector<int32_t> rounds;
    while (game.gameOver == 0)
    {
        const std::vector<Move> moves = randomplay::LegalMoves(game);
        SentState sent;
        sent.host.reset(ClonePlaying(game));
        sent.seat = game.actingPlayer;
        rounds.push_back(game.round);
        randomplay::ApplyMove(game, moves[random() % moves.size()]);
        const std::unique_ptr<Game> after(ClonePlaying(game));
        after->syncSequence = sent.host->syncSequence;
        sent.packet.resize(NET_MAX_STATE_PACKET);
        DWORD size = NET_MAX_STATE_PACKET;
        after->WriteSyncPacket(sent.packet.data(), &size);
        sent.packet.resize(size);
        states.push_back(std::move(sent));
    }
    win32test::ResetClocks();
    const int32_t from = game.round - LAST_ROUNDS + 1;
    std::vector<SentState> late;
    for (size_t i = 0; i < states.size(); ++i)
    {
        if (rounds[i] >= from)
        {
            late.push_back(std::move(states[i]));
        }
    }
    return late;
}

// The host's work on a client's state, as network play does it: the packet read into a copy of
// its game, and the referee's judgement. The goal: well under a millisecond, next to a frame.
void BM_JudgeAStateLateInAFiveSeatGame(benchmark::State& state)
{
    const std::vector<SentState> states = LateStates();
    std::vector<double> latencies;
    size_t next = 0;
    for (auto _ : state)
    {
        const SentState& sent = states[next++ % states.size()];
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<Game> copy(ClonePlaying(*sent.host));
        copy->syncSequence = sent.host->syncSequence;
        const bool read =
            copy->ReadSyncPacket(sent.packet.data(), static_cast<DWORD>(sent.packet.size())) ==
            SyncApplied;
        const char* const fault = FindTransitionFault(*sent.host, *copy, sent.seat);
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        if (!read || fault != nullptr)
        {
            state.SkipWithError(fault != nullptr ? fault : "a state was not read");
            return;
        }
        latencies.push_back(elapsed.count());
        state.SetIterationTime(elapsed.count() / 1000.0);
    }
    state.counters["states"] = static_cast<double>(states.size());
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_JudgeAStateLateInAFiveSeatGame)
    ->UseManualTime()
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// The host's judgement of a computer seat's whole settler turn sent as one state: a Hacienda
// draw, a plantation from the offer, two guests moved among many empty places, the turn's end.
void BM_JudgeASettlersTurnWithTwoGuests(benchmark::State& state)
{
    gametest::StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    gametest::StageSettlersTurnWithGuests(started);
    const std::unique_ptr<Game> before(ClonePlaying(game));
    if (!gametest::PlaySettlersTurnWithGuests(game))
    {
        state.SkipWithError("the turn could not be played");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const char* const fault = FindTransitionFault(*before, game, 0);
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        if (fault != nullptr)
        {
            state.SkipWithError(fault);
            return;
        }
        latencies.push_back(elapsed.count());
        state.SetIterationTime(elapsed.count() / 1000.0);
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_JudgeASettlersTurnWithTwoGuests)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// What "FindHost" does with an empty address, on a session of its own; false when it could not.
bool SearchAfresh(netmatch::Computer& client)
{
    client.session.Close();
    return client.session.CreatePeer(1) != 0 && client.session.CreateDeviceAddress() != 0 &&
           client.session.EnumHosts("") != 0;
}

// The goal: well within the time a search runs (four tries half a second apart, then a second).
void BM_SearchListsThreeHosts(benchmark::State& state)
{
    constexpr int SEARCH_PAUSE_MS = 250;
    constexpr int HOSTS = 3;
    std::vector<std::unique_ptr<netmatch::Computer>> hosts;
    netmatch::Computer client;
    std::vector<netmatch::Computer*> all{&client};
    const char* const names[HOSTS] = {"SearchA", "SearchB", "SearchC"};
    for (const char* const name : names)
    {
        hosts.push_back(std::make_unique<netmatch::Computer>());
        all.push_back(hosts.back().get());
        if (!netmatch::HostLobby(*hosts.back(), name, {SeatLocalHuman, SeatFree}))
        {
            state.SkipWithError("cannot host");
            return;
        }
    }
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!SearchAfresh(client))
        {
            state.SkipWithError("cannot search");
            return;
        }
        const bool found = netmatch::PumpUntil(all,
                                               [&]
                                               {
                                                   for (const char* const name : names)
                                                   {
                                                       if (netmatch::IndexOfHost(client, name) < 0)
                                                       {
                                                           return false;
                                                       }
                                                   }
                                                   return true;
                                               });
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        if (!found)
        {
            state.SkipWithError("a host was not found");
            return;
        }
        latencies.push_back(elapsed.count());
        state.SetIterationTime(elapsed.count() / 1000.0);
        // Players press "FindHost" now and then: back to back, the searches would meet the
        // hosts' bound on answers a second rather than the search itself.
        netmatch::PumpUntil(
            all, [] { return false; }, SEARCH_PAUSE_MS);
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_SearchListsThreeHosts)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// Connections from 127.0.0.2 that say nothing, opened until the host turns them away.
void Flood(std::vector<std::unique_ptr<dplay8::Stream>>& flood, netmatch::Computer& host)
{
    dplay8::Endpoint source;
    dplay8::Endpoint to;
    source.Parse("127.0.0.2", 0);
    to.Parse("127.0.0.1", static_cast<uint16_t>(host.session.GetListenPort()));
    constexpr int TURNED_AWAY = 8;
    int turnedAway = 0;
    std::erase_if(flood,
                  [](const auto& stream)
                  {
                      uint8_t byte = 0;
                      return stream->Read(&byte, 1) < 0;
                  });
    while (turnedAway < TURNED_AWAY && flood.size() < 4 * dplay8::MAX_PENDING_CONNECTIONS)
    {
        flood.push_back(dplay8::ConnectTcp(to, &source));
        netmatch::PumpUntil(
            {&host}, [] { return false; }, 1);
        uint8_t byte = 0;
        turnedAway += flood.back()->Read(&byte, 1) < 0 ? 1 : 0;
    }
}

// A player's try to join the host's lobby named name, and its milliseconds; he leaves after it and
// his seat is free again.
struct JoinTry
{
    bool joined;
    double ms;
};

JoinTry TryToJoin(netmatch::Computer& host, const char* name)
{
    netmatch::Computer client;
    const std::vector<netmatch::Computer*> all{&host, &client};
    const auto start = std::chrono::steady_clock::now();
    const bool joined = netmatch::JoinLobby(host, client, name, "Joiner", all);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    client.session.Close();
    netmatch::PumpUntil({&host}, [&] { return host.session.GetPlayerCount() == 1; });
    host.lobby.SendChangedSeats();
    return {joined, elapsed.count()};
}

void BM_JoinDuringAFloodFromAnotherAddress(benchmark::State& state)
{
    netmatch::Computer host;
    if (!netmatch::HostLobby(host, "Flooded", {SeatLocalHuman, SeatFree, SeatAiProfessional}))
    {
        state.SkipWithError("cannot host");
        return;
    }
    std::vector<std::unique_ptr<dplay8::Stream>> flood;
    std::vector<double> latencies;
    for (auto _ : state)
    {
        Flood(flood, host);
        const JoinTry tried = TryToJoin(host, "Flooded");
        if (!tried.joined)
        {
            state.SkipWithError("the player did not get in");
            return;
        }
        latencies.push_back(tried.ms);
        state.SetIterationTime(tried.ms / 1000.0);
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_JoinDuringAFloodFromAnotherAddress)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// A player's tries to join (search at the address, connection, seat) while connections from a
// number of addresses, as many from each as the fourth number, say nothing and are opened again
// the moment they close, on a thread of their own as another program's would be (0 addresses: no
// storm), every computer working once a frame of the given milliseconds (0: as fast as it can);
// with a third number, the storm gives up an opening not completed within that many milliseconds.
// Counted: the tries seated, the host's passes a second and the time of its work in a pass.
void BM_JoinDuringASilentStormFromManyAddresses(benchmark::State& state)
{
    netmatch::Computer host;
    if (!netmatch::HostLobby(host, "Stormed", {SeatLocalHuman, SeatFree, SeatAiProfessional}))
    {
        state.SkipWithError("cannot host");
        return;
    }
    const auto addresses = static_cast<int>(state.range(0));
    const auto frame = std::chrono::milliseconds(state.range(1));
    const auto perAddress = static_cast<int>(state.range(3));
    nettest::SilentStorm storm(host.session.GetListenPort(), addresses, perAddress,
                               static_cast<int>(state.range(2)));
    std::atomic<bool> stop{false};
    std::thread stormer(
        [&]
        {
            constexpr int WAIT_MS = 10;
            while (!stop)
            {
                storm.Renew(WAIT_MS);
            }
        });
    netmatch::PumpUntil(
        {&host}, [&] { return storm.Reopened() >= static_cast<uint64_t>(addresses * perAddress); });

    constexpr auto PASSES_WINDOW = std::chrono::seconds(2);
    int passes = 0;
    std::chrono::duration<double, std::micro> working{0};
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < PASSES_WINDOW)
    {
        const auto passStart = std::chrono::steady_clock::now();
        host.session.Pump();
        working += std::chrono::steady_clock::now() - passStart;
        ++passes;
        std::this_thread::sleep_for(frame);
    }
    netmatch::ExtraWork() = [frame] { std::this_thread::sleep_for(frame); };
    const uint64_t reopenedBefore = storm.Reopened();
    const auto triesStart = std::chrono::steady_clock::now();
    int seated = 0;
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const JoinTry tried = TryToJoin(host, "Stormed");
        seated += tried.joined ? 1 : 0;
        latencies.push_back(tried.ms);
        state.SetIterationTime(tried.ms / 1000.0);
    }
    const std::chrono::duration<double> triesTime = std::chrono::steady_clock::now() - triesStart;
    netmatch::ExtraWork() = {};
    stop = true;
    stormer.join();
    state.counters["seated"] = seated;
    state.counters["host_passes_per_s"] =
        passes / std::chrono::duration<double>(PASSES_WINDOW).count();
    state.counters["host_pass_us"] = working.count() / passes;
    state.counters["reopened_per_s"] =
        static_cast<double>(storm.Reopened() - reopenedBefore) / triesTime.count();
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_JoinDuringASilentStormFromManyAddresses)
    ->Args({0, 0, 0, 0})
    ->Args({16, 0, 0, 4})
    ->Args({100, 0, 0, 1})
    ->Args({0, 33, 0, 0})
    ->Args({16, 33, 0, 4})
    ->Args({16, 33, 20, 4})
    ->Args({100, 33, 0, 1})
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
// Valid queries to one host at a set rate a second, on a thread of its own: from 127.0.0.2, or
// spread in turn over that many addresses of 127.0.2.0/24 (a neighbour with many addresses).
class QueryFlood
{
public:
    QueryFlood(const dplay8::Endpoint& to, int rate, int addresses = 0) : m_to(to), m_rate(rate)
    {
        for (int i = 0; i < std::max(addresses, 1); ++i)
        {
            dplay8::Endpoint local;
            local.Parse(addresses == 0 ? "127.0.0.2" : ("127.0.2." + std::to_string(i + 1)).c_str(),
                        0);
            m_sockets.push_back(dplay8::DatagramSocket::OpenAt(local));
            m_open = m_open && m_sockets.back() != nullptr;
        }
        if (m_open && rate > 0)
        {
            m_thread = std::thread([this] { Run(); });
        }
    }
    QueryFlood(const QueryFlood&) = delete;
    QueryFlood& operator=(const QueryFlood&) = delete;
    ~QueryFlood()
    {
        m_stop = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }

    bool IsOpen() const { return m_open; }
    // Queries sent a second since the flood began.
    double SentRate() const
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
        return static_cast<double>(m_sent) / elapsed.count();
    }

private:
    void Run()
    {
        const std::vector<uint8_t> query = dplay8::FrameWriter(dplay8::DATAGRAM_QUERY)
                                               .U32(dplay8::WIRE_VERSION)
                                               .U32(0xF100D)
                                               .Guid(NetSession::APPLICATION)
                                               .TakeDatagram(dplay8::QUERY_BYTES);
        while (!m_stop)
        {
            const std::chrono::duration<double> elapsed =
                std::chrono::steady_clock::now() - m_start;
            const auto due = static_cast<uint64_t>(elapsed.count() * m_rate);
            while (m_sent < due)
            {
                m_sockets[m_sent % m_sockets.size()]->SendTo(m_to, query.data(), query.size());
                ++m_sent;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    dplay8::Endpoint m_to;
    int m_rate;
    std::vector<std::unique_ptr<dplay8::DatagramSocket>> m_sockets;
    bool m_open = true;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<uint64_t> m_sent{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Where the host answers searches, as any program learns it.
bool FindAnswerPort(netmatch::Computer& host, dplay8::Endpoint& at)
{
    const std::unique_ptr<dplay8::DatagramSocket> asker = dplay8::DatagramSocket::Open(0);
    const std::vector<uint8_t> query = dplay8::FrameWriter(dplay8::DATAGRAM_QUERY)
                                           .U32(dplay8::WIRE_VERSION)
                                           .U32(1)
                                           .Guid(NetSession::APPLICATION)
                                           .TakeDatagram(dplay8::QUERY_BYTES);
    dplay8::Endpoint to;
    for (DWORD i = 0; asker != nullptr && i < DPLAY8_HOST_PORT_SPAN; ++i)
    {
        to.Parse("127.0.0.1", static_cast<uint16_t>(dplay8::SearchPortBase() + i));
        asker->SendTo(to, query.data(), query.size());
    }
    return asker != nullptr &&
           netmatch::PumpUntil({&host},
                               [&]
                               {
                                   uint8_t buffer[2048];
                                   return asker->Receive(buffer, sizeof buffer, at) > 0;
                               });
}

// The computers' work once a frame each, as the application gives it, until done holds or the
// time is up; returns done(). Their frames are spread over the frame time, so that what one sends
// arrives at any point of another's frame.
bool PumpEachFrame(const std::vector<netmatch::Computer*>& computers,
                   const std::function<bool()>& done, int milliseconds)
{
    constexpr auto FRAME = std::chrono::microseconds(16667);
    const auto slice = FRAME / static_cast<int>(computers.size());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto next = std::chrono::steady_clock::now();
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        for (netmatch::Computer* const computer : computers)
        {
            next += slice;
            std::this_thread::sleep_until(next);
            computer->session.Pump();
        }
    }
    return true;
}

// A search of the local network, again and again with a pause between, while queries flood the
// host at the rate from that many addresses (0: from one). A search that ends without the host
// counts as missed and is left out of the times.
void SearchDuringAFlood(benchmark::State& state, int rate, int addresses, int pauseMs)
{
    constexpr int SEARCH_LIMIT_MS = 4000;
    netmatch::Computer host;
    netmatch::Computer client;
    const std::vector<netmatch::Computer*> all{&host, &client};
    dplay8::Endpoint hostAt;
    if (!netmatch::HostLobby(host, "QueryFlood", {SeatLocalHuman, SeatFree}) ||
        !FindAnswerPort(host, hostAt))
    {
        state.SkipWithError("cannot host");
        return;
    }
    const QueryFlood flood(hostAt, rate, addresses);
    if (!flood.IsOpen())
    {
        state.SkipWithError("cannot flood from the loopback addresses");
        return;
    }
    std::vector<double> latencies;
    int missed = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!SearchAfresh(client))
        {
            state.SkipWithError("cannot search");
            return;
        }
        const bool found = PumpEachFrame(
            all,
            [&] {
                return netmatch::IndexOfHost(client, "QueryFlood") >= 0 ||
                       client.session.IsEnumPending() == 0;
            },
            SEARCH_LIMIT_MS);
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / 1000.0);
        if (found && netmatch::IndexOfHost(client, "QueryFlood") >= 0)
        {
            latencies.push_back(elapsed.count());
        }
        else
        {
            ++missed;
        }
        // The player has the game or gave up: the search asks no more.
        client.session.Close();
        PumpEachFrame(
            all, [] { return false; }, pauseMs);
    }
    ReportLatencies(state, latencies);
    state.counters["missed"] = missed;
    state.counters["found"] = static_cast<double>(latencies.size());
    state.counters["flood_per_s"] = flood.SentRate();
}

// The goal: the search's own time, as without a flood.
void BM_SearchDuringAQueryFlood(benchmark::State& state)
{
    constexpr int SEARCH_PAUSE_MS = 250;
    SearchDuringAFlood(state, static_cast<int>(state.range(0)), 0, SEARCH_PAUSE_MS);
}
BENCHMARK(BM_SearchDuringAQueryFlood)
    ->Arg(0)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(125000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The goal: every search finds the host, in the search's own time, while a neighbour floods from
// many addresses of its own (the rate, then the number of addresses; 0 and 0 is no flood).
void BM_SearchDuringAManyAddressQueryFlood(benchmark::State& state)
{
    // While many addresses flood, the host answers an address once a second before its repeats:
    // a player searches now and then, and a search within a second of this computer's last query
    // would wait for the next second rather than measure the search.
    constexpr int SEARCH_PAUSE_MS = 1100;
    SearchDuringAFlood(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       SEARCH_PAUSE_MS);
}
BENCHMARK(BM_SearchDuringAManyAddressQueryFlood)
    ->Args({0, 0})
    ->Args({125000, 1})
    ->Args({125000, 64})
    ->Args({125000, 190})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
} // namespace
