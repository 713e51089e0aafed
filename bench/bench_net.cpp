// The time from a move on one computer to the state applied on every other, over loopback, with
// five computers: the host and four clients. The mover is a client, so each state goes through
// the host to the other three. Reported as the median and the 99th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "netmatch/NetMatch.h"

namespace
{
constexpr int CLIENTS = 4;
constexpr int32_t MOVER_SEAT = 1;

void BM_MoveToAppliedFivePeers(benchmark::State& state)
{
    netmatch::Computer host;
    std::vector<std::unique_ptr<netmatch::Computer>> clients;
    std::vector<netmatch::Computer*> all{&host};
    for (int i = 0; i < CLIENTS; ++i)
    {
        clients.push_back(std::make_unique<netmatch::Computer>());
        all.push_back(clients.back().get());
    }
    const char* const names[CLIENTS] = {"B", "C", "D", "E"};
    if (!netmatch::HostLobby(host, "Bench", {SeatLocalHuman}))
    {
        state.SkipWithError("cannot host");
        return;
    }
    for (int i = 0; i < CLIENTS; ++i)
    {
        if (!netmatch::JoinLobby(host, *clients[i], "Bench", names[i], all))
        {
            state.SkipWithError("cannot join");
            return;
        }
    }
    netmatch::StartGame(host, EditionStandard);
    netmatch::PumpUntil(all, [&] { return clients.back()->game.started != 0; });
    // The first client's seat acts on every computer, so its states are taken.
    for (netmatch::Computer* const computer : all)
    {
        computer->game.actingPlayer = MOVER_SEAT;
    }
    netmatch::Computer& mover = *clients.front();
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Player* const player = mover.game.GetPlayer(MOVER_SEAT);
        player->doubloons = player->doubloons == 2 ? 3 : 2;
        mover.game.MarkChanged();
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
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
    {
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    }
}
BENCHMARK(BM_MoveToAppliedFivePeers)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);
} // namespace
