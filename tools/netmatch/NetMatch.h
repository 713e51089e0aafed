// Computers of a network game: each has its own session, game, seat table and network play, and
// a document stand-in that records what the network asks of it. Several can live in one process
// (the tests) or one per process (the netmatch driver); PumpUntil gives every session its work in
// turn. Each runs the game's own lobby rules without a screen; the frame step is the document's
// own steps, with the computer player taking the turns of this computer's human seat.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "game/ai/AIPlayer.h"
#include "game/app/Doc.h"
#include "game/net/Lobby.h"
#include "game/net/NetHost.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "mfc/MfcString.h"

namespace netmatch
{
class Computer final : public NetHost, public DocHost, public LobbyOwner
{
public:
    Computer() : play(session, *this, seats), lobby(play, *this) {}

    // What the document's frame step asks of the application, while it steps this computer.
    int32_t GetLastSyncCounter() const override
    {
        return static_cast<int32_t>(play.GetLastSyncCounter());
    }
    void SendGameState() override { play.SendGameState(); }
    bool IsNetworkActive() const override { return session.IsActive() != 0; }
    bool HasNetworkSessionEnded() const override { return play.HasSessionEnded(); }
    void CloseNetwork() override { play.CloseNetwork(); }
    bool HasTutorialStep() const override { return false; }
    void PlaySound(const char*) override {}

    Game* GetNetGame() override { return &game; }
    void AddChatLine(const CString& line) override
    {
        chat.emplace_back(static_cast<const char*>(line), static_cast<size_t>(line.GetLength()));
        chatSequence.push_back(game.syncSequence);
    }
    void SetSessionLost() override { sessionLost = true; }
    void TellPlayerLeft(const CString& name) override
    {
        left.emplace_back(static_cast<const char*>(name));
    }
    void TellHostLeft() override { left.emplace_back("the host"); }
    void SetMainPlayer(int32_t seat) override { mainPlayer = seat; }
    void SaveOptions() override { ++saves; }
    CString DefaultSeatName(int seat) override
    {
        CString name;
        name.Format("Player %d", seat + 1);
        return name;
    }

    // Every seat is set up by name; what the player would see or be told is kept.
    CString LocalHumanName(int seat) override { return seats[seat].name; }
    CString ComputerName(const CString (&)[SeatTable::SEAT_COUNT]) override { return "Computer"; }
    CString StoredServerAddress() override { return serverAddress; }
    void StoreServerAddress(const CString& address) override { serverAddress = address; }
    // The set-up lives in memory alone: each keeping notes whether the session had begun nothing
    // yet (no hosted game, search or join) and the address stored by then.
    void StoreSetUp() override
    {
        keptSetUps.emplace_back(session.IsActive() == 0 && session.IsEnumPending() == 0,
                                static_cast<const char*>(serverAddress));
    }
    void ShowAddress(const CString& text) override { shownAddress = text; }
    void LockNames(bool) override {}
    void Tell(const char* key, bool) override { told.emplace_back(key); }
    bool& SessionLost() override { return sessionLost; }

    Game game;
    SeatTable seats;
    std::vector<std::string> chat;
    // The number of the state this computer's game held when each chat line came.
    std::vector<int32_t> chatSequence;
    bool sessionLost = false;
    // Who left the finished game, as this computer was told: a seat's name, or "the host".
    std::vector<std::string> left;
    int32_t mainPlayer = -1;
    int saves = 0;
    CString serverAddress;
    // What the lobby's address box shows.
    CString shownAddress;
    std::vector<std::string> told;
    std::vector<std::pair<bool, std::string>> keptSetUps;
    // Declared last: it binds the session's callbacks to this computer and unbinds them first.
    NetSession session;
    NetPlay play;
    Lobby lobby;
};

// Work a test adds to every pass of PumpUntil, such as a stand-in network's (none by default).
inline std::function<void()>& ExtraWork()
{
    static std::function<void()> work;
    return work;
}

// Pumps every session until done holds or the time is up; returns done().
inline bool PumpUntil(const std::vector<Computer*>& computers, const std::function<bool()>& done,
                      int milliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        if (ExtraWork())
        {
            ExtraWork()();
        }
        for (Computer* const computer : computers)
        {
            computer->session.Pump();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The host's lobby: the given seats (the rest free), hosted on a port the system chooses.
// What follows every session name: the process's id, so that an enumeration that reaches the
// hosts of other programs running beside this one (tests run in parallel) takes only its own.
// A game spread over several processes agrees on names of its own and clears it.
inline std::string& SessionSuffix()
{
    static std::string suffix = "-" + std::to_string(getpid());
    return suffix;
}

// Hosts a lobby named name (with the process's suffix) whose seats have the types, on the TCP port,
// or on one the system chooses when it is 0.
inline bool HostLobby(Computer& host, const char* name, const std::vector<int32_t>& types,
                      int port = 0)
{
    host.lobby.SetGameType(Lobby::GameHost);
    int seat = 0;
    for (const int32_t type : types)
    {
        host.seats.SetUpSeat(
            seat, type, type == SeatFree ? "" : (std::string(name) + char('A' + seat)).c_str());
        ++seat;
    }
    for (; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        host.seats.SetUpSeat(seat, SeatFree, "");
    }
    host.session.SetHostPort(port);
    return host.lobby.Host((name + SessionSuffix()).c_str());
}

inline std::string LoopbackAddress(Computer& host)
{
    return "127.0.0.1:" + std::to_string(host.session.GetListenPort());
}

// The index of the found host named name, -1 when it is not listed.
inline int IndexOfHost(Computer& client, const char* name)
{
    char found[NetSession::MAX_SESSION_NAME];
    for (int i = 0; i < client.session.GetHostCount(); ++i)
    {
        if (client.session.GetHostName(i, found, sizeof found) > 0 &&
            std::string(found) == name + SessionSuffix())
        {
            return i;
        }
    }
    return -1;
}

// Enumerates at address and returns the index of the host named name, -1 when it was not found.
// An empty address searches the local network, which goes on for its whole time: the host is
// taken as soon as it is listed.
inline int FindHost(Computer& client, const std::vector<Computer*>& all, const std::string& address,
                    const char* name)
{
    if (!client.lobby.SearchHosts(address.c_str()))
    {
        return -1;
    }
    PumpUntil(all,
              [&]
              {
                  return client.session.IsEnumPending() == 0 ||
                         (address.empty() && IndexOfHost(client, name) >= 0);
              });
    return IndexOfHost(client, name);
}

// Sets up the client's lobby for joining: its local human at the first seat, the rest free.
inline void SeatGuest(Computer& client, const char* name)
{
    client.lobby.SetGameType(Lobby::GameJoin);
    client.seats.SetUpSeat(0, SeatLocalHuman, name);
    for (int seat = 1; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        client.seats.SetUpSeat(seat, SeatFree, "");
    }
}

// A client joins the host's lobby as the screens do: enumerate (at the host's loopback address, or
// at the address given: empty searches the local network), connect, send its seat to the host,
// and take the table the host sends back. False when any step failed.
inline bool JoinLobby(Computer& host, Computer& client, const char* hostName, const char* name,
                      const std::vector<Computer*>& all, const std::string* address = nullptr)
{
    SeatGuest(client, name);
    const int index =
        FindHost(client, all, address != nullptr ? *address : LoopbackAddress(host), hostName);
    if (index < 0 || client.session.ConnectTo(index) == 0)
    {
        return false;
    }
    if (!PumpUntil(all, [&]
                   { return client.play.status.connected || client.play.status.connectFailed; }) ||
        !client.lobby.SendSeatsOnConnect())
    {
        return false;
    }
    const DPNID id = client.session.GetLocalPlayerId();
    if (!PumpUntil(all, [&] { return host.play.status.seatsChanged != 0; }))
    {
        return false;
    }
    host.lobby.SendChangedSeats();
    // The table is the host's once the client's own seat is where the host put it.
    int seat = 0;
    while (seat < SeatTable::SEAT_COUNT && static_cast<DPNID>(host.seats[seat].seatId) != id)
    {
        ++seat;
    }
    if (seat == SeatTable::SEAT_COUNT)
    {
        return false;
    }
    return PumpUntil(all,
                     [&]
                     {
                         return static_cast<DPNID>(client.seats[seat].seatId) == id &&
                                client.seats[seat].GetSeatType() == SeatLocalHuman;
                     });
}

// The host starts the game as the new-game screen does, from its seats in table order rather than
// shuffled, so that a test knows who sits where, and sends the seats and the state.
inline void StartGame(Computer& host, int32_t edition)
{
    host.game.Reset();
    host.mainPlayer = host.lobby.BeginGame(host.game, Lobby::TABLE_ORDER);
    host.game.Start(edition);
    host.play.SendGameState();
}

// One frame of a computer through the document's steps: a move that leaves no choice ends the
// turn at once (the frame lasts as long as the delay); a seat this computer plays (its local human,
// or on the host a computer seat) takes its turn; a changed game goes out to the others.
inline void StepComputer(Computer& computer, Doc& doc)
{
    Game& game = computer.game;
    Game* const own = doc.GetGame();
    DocHost* const ownHost = Doc::GetHost();
    doc.SetGame(&game);
    Doc::SetHost(&computer);
    Player* const seat = game.currentPlayer;
    if (game.gameOver == 0 && seat != nullptr)
    {
        if (doc.PlayAutoMove(false))
        {
            doc.CountDownDelay(static_cast<float>(doc.GetAiDelay()));
        }
        else if (!doc.PlayComputerTurn(false) && seat->GetSeatType() == SeatLocalHuman)
        {
            // The human's choices are the computer player's; the human then ends the turn, which
            // the computer player leaves to a human seat.
            const int32_t phase = game.phase;
            const CPickParameters& pick = LevelPickParameters[SeatAiProfessional];
            doc.ai.TakeTurn(pick.p1, pick.p2, pick.p3);
            if (phase != -1 && game.currentPlayer == seat && game.CanEndTurn() != 0)
            {
                game.EndTurn();
            }
        }
    }
    doc.SendChangedState();
    Doc::SetHost(ownHost);
    doc.SetGame(own);
    // The views have shown the new tiles.
    game.ClearPlantationEvents();
}

// The game has ended on this computer as the host ended it, and its session was not lost. A
// client whose own move ended the game has it over at once, but the log entries of that move
// went to the host with its state: the game has ended there once the host's answer brought
// them back.
inline bool HasGameEnded(Computer& computer)
{
    return !computer.sessionLost && computer.play.IsGameFinished();
}

// Plays the started game on these computers until it has ended on every one of them, a session
// is lost or the time is up; false unless every game ended.
inline bool PlayToEnd(const std::vector<Computer*>& computers, Doc& doc, int milliseconds)
{
    const auto allEnded = [&]
    {
        return std::all_of(computers.begin(), computers.end(),
                           [](Computer* computer) { return HasGameEnded(*computer); });
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!allEnded())
    {
        for (Computer* const computer : computers)
        {
            if (computer->sessionLost || std::chrono::steady_clock::now() > end)
            {
                return false;
            }
            StepComputer(*computer, doc);
            computer->session.Pump();
        }
    }
    return true;
}

// The state every computer must agree on at the end, in one line: the log's lines by their count
// and a hash of their text (FNV-1a), as every computer shows the host's log.
inline std::string Fingerprint(const Game& game)
{
    constexpr uint32_t HASH_BASIS = 2166136261u;
    constexpr uint32_t HASH_PRIME = 16777619u;
    uint32_t logHash = HASH_BASIS;
    for (ListIterator<LogLine> it(game.logLines); it.HasCurrent(); it.Next())
    {
        const CString& line = it.Current()->text;
        for (int i = 0; i <= line.GetLength(); ++i)
        {
            logHash = (logHash ^ static_cast<uint8_t>(i < line.GetLength() ? line[i] : '\n')) *
                      HASH_PRIME;
        }
    }
    std::string text;
    char field[160];
    std::snprintf(field, sizeof field,
                  "round %d over %d vp %d colonists %d ship %d seq %d log %d %08x|", game.round,
                  game.gameOver, game.vpChipSupply, game.colonistSupply, game.colonistShip,
                  game.syncSequence, game.logLines.GetCount(), logHash);
    text += field;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        const Player& player = *it.Current();
        std::snprintf(field, sizeof field,
                      "%s chips %d money %d goods %d/%d/%d/%d/%d tiles %d/%d total %d place %d|",
                      static_cast<const char*>(player.name), player.vpChips, player.doubloons,
                      player.goods[0], player.goods[1], player.goods[2], player.goods[3],
                      player.goods[4], player.GetBuildingCount(), player.GetPlantationCount(),
                      player.totalVP, player.place);
        text += field;
    }
    return text;
}
} // namespace netmatch
