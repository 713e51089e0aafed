// One computer of a network game over loopback, without a window: "netmatch host NAME SEED
// [JOINERS]" hosts a game of two computer seats and two (or JOINERS, 1 to 3) joining humans on a
// port the system chooses and prints "port N"; "netmatch join ADDRESS NAME SEED" joins the host
// named NAME at ADDRESS, or found on the local network when ADDRESS is empty. Every human's moves
// are the computer player's. Each prints "final " and the end state in one line and exits 0 when
// its game ended, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aimatch/HeadlessGame.h"
#include "netmatch/NetMatch.h"

namespace
{
// Long enough for a sanitized program on a busy machine to find the game and take its seat.
constexpr int LOBBY_TIME_MS = 60000;
constexpr int GAME_TIME_MS = 120000;
// After its game ended a computer stays a moment, so that what it sent last leaves before it does.
constexpr int LINGER_MS = 500;
constexpr int DEFAULT_JOINERS = 2;
constexpr int MAX_JOINERS = 3;

int Finish(netmatch::Computer& computer, bool played)
{
    std::printf("final %s\n", netmatch::Fingerprint(computer.game).c_str());
    if (!played)
    {
        std::fprintf(stderr, "netmatch: game not ended: session %s, acting seat %d, phase %d\n",
                     computer.sessionLost ? "lost" : "open", computer.game.actingPlayer,
                     computer.game.phase);
    }
    std::fflush(stdout);
    return played ? 0 : 1;
}

int Host(const char* name, int joiners, Doc& doc)
{
    netmatch::Computer host;
    // A computer seat, a free seat for each joiner, another computer seat.
    std::vector<int32_t> seats(static_cast<size_t>(joiners) + 2, SeatFree);
    seats.front() = SeatAiProfessional;
    seats.back() = SeatAiAmateur;
    if (!netmatch::HostLobby(host, name, seats))
    {
        return 1;
    }
    std::printf("port %d\n", host.session.GetListenPort());
    std::fflush(stdout);
    const auto seated = [&]
    {
        host.lobby.SendChangedSeats();
        int remote = 0;
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            remote += host.seats[seat].GetSeatType() == SeatRemoteHuman ? 1 : 0;
        }
        return remote == joiners;
    };
    if (!netmatch::PumpUntil({&host}, seated, LOBBY_TIME_MS))
    {
        std::fprintf(stderr, "netmatch: not every one of the %d joiners took a seat\n", joiners);
        return 1;
    }
    netmatch::StartGame(host, EditionStandard);
    const bool played = netmatch::PlayToEnd({&host}, doc, GAME_TIME_MS);
    // The clients leave once they have the final state.
    netmatch::PumpUntil(
        {&host}, [&] { return host.session.GetPlayerCount() <= 1; }, LOBBY_TIME_MS);
    return Finish(host, played);
}

int Join(const char* address, const char* name, Doc& doc)
{
    netmatch::Computer client;
    netmatch::SeatGuest(client, "Guest");
    // A host still busy with its own start on a loaded machine may leave one search unanswered: the
    // joiner searches again, as a person would, for as long as the lobby waits.
    const auto searchEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(LOBBY_TIME_MS);
    int index = netmatch::FindHost(client, {&client}, address, name);
    while (index < 0 && std::chrono::steady_clock::now() < searchEnd)
    {
        index = netmatch::FindHost(client, {&client}, address, name);
    }
    if (index < 0)
    {
        std::fprintf(stderr, "netmatch: no game named %s found\n", name);
        return 1;
    }
    if (client.session.ConnectTo(index) == 0 ||
        !netmatch::PumpUntil(
            {&client}, [&] { return client.play.status.connected != 0; }, LOBBY_TIME_MS))
    {
        std::fprintf(stderr, "netmatch: could not join the game named %s\n", name);
        return 1;
    }
    client.lobby.SendSeatsOnConnect();
    // A session lost in the lobby ends the wait at once: no start comes any more.
    if (!netmatch::PumpUntil(
            {&client}, [&] { return client.game.started != 0 || client.sessionLost; },
            LOBBY_TIME_MS))
    {
        std::fprintf(stderr, "netmatch: the game named %s never started\n", name);
        return 1;
    }
    if (client.game.started == 0)
    {
        std::fprintf(stderr, "netmatch: the game named %s lost the session before it started\n",
                     name);
        return 1;
    }
    const bool played = netmatch::PlayToEnd({&client}, doc, GAME_TIME_MS);
    netmatch::PumpUntil(
        {&client}, [] { return false; }, LINGER_MS);
    return Finish(client, played);
}
} // namespace

int main(int argc, char** argv)
{
    const bool host = (argc == 4 || argc == 5) && std::strcmp(argv[1], "host") == 0;
    const bool join = argc == 5 && std::strcmp(argv[1], "join") == 0;
    const int joiners = host && argc == 5 ? std::atoi(argv[4]) : DEFAULT_JOINERS;
    if ((!host && !join) || joiners < 1 || joiners > MAX_JOINERS)
    {
        std::fprintf(stderr, "usage: netmatch host NAME SEED [JOINERS] | netmatch join ADDRESS "
                             "NAME SEED\n");
        return 2;
    }
    netmatch::SessionSuffix().clear();
    const SeededTicks ticks(
        static_cast<uint32_t>(std::strtoul(argv[3 + (join ? 1 : 0)], nullptr, 10)));
    Doc doc;
    return host ? Host(argv[2], joiners, doc) : Join(argv[2], argv[3], doc);
}
