// One peer-to-peer session of up to five seats over TCP/IP. The session runs no threads of its
// own: it creates a thread pool with zero threads and does all network work inside Pump, which
// the application calls every frame, so every message reaches the game on the main thread. The
// messages it cares about become six plain callbacks that the network play binds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Admission.h"
#include "game/rules/NameCodePage.h"

class NetSession;

using NetReceiveCallback = void (*)(const DPNMSG_RECEIVE* message, NetSession* session);
using NetCreatePlayerCallback = void (*)(const DPNMSG_CREATE_PLAYER* message, NetSession* session);
using NetDestroyPlayerCallback = void (*)(const DPNMSG_DESTROY_PLAYER* message,
                                          NetSession* session);
using NetAsyncOpCompleteCallback = void (*)(NetSession* session);
using NetConnectCompleteCallback = void (*)(const DPNMSG_CONNECT_COMPLETE* message,
                                            NetSession* session);
using NetTerminateSessionCallback = void (*)(NetSession* session);
using NetPumpedCallback = void (*)(NetSession* session);

struct NetCallbacks
{
    NetReceiveCallback receive = nullptr;
    NetCreatePlayerCallback createPlayer = nullptr;
    NetDestroyPlayerCallback destroyPlayer = nullptr;
    NetAsyncOpCompleteCallback asyncOpComplete = nullptr;
    NetConnectCompleteCallback connectComplete = nullptr;
    NetTerminateSessionCallback terminateSession = nullptr;
    // Called at the end of every Pump, once the network's work of the frame is done.
    NetPumpedCallback pumped = nullptr;
};

class NetSession
{
public:
    // At most this many hosts are listed; the first responses win.
    static constexpr int MAX_HOSTS = 10;
    // Session names are at most this many characters, terminator included.
    static constexpr int MAX_SESSION_NAME = 128;
    // The port the next Host listens on: the game's port (with its span of fallbacks), or any
    // port the system chooses (0) or an exact one.
    static constexpr int GAME_PORT = -1;
    // The game's identifier: only sessions of this game are hosted and found under it.
    static constexpr GUID APPLICATION = {
        0x5E1FA2B7, 0x0C4D, 0x4E8A, {0x9B, 0x21, 0x6D, 0x3C, 0x70, 0x15, 0xA4, 0xE2}};

    NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;
    ~NetSession();

    int CreatePeer(int ownPump);
    int CreateDeviceAddress();
    int Host(const char* sessionName, int ownPump);
    // Starts an asynchronous enumeration at a host name or address (“name”, “name:port”,
    // “[v6]:port”); an empty or missing name searches the local network.
    int EnumHosts(const char* hostName);
    int GetHostCount();
    // The session name of a found host in buffer, in this computer's code page (SetCodePage); the
    // length written including the terminator, or 0 (buffer untouched) for an index outside the
    // list or a buffer too small for the name.
    int GetHostName(int index, char* buffer, int bufferSize);
    int ConnectTo(int index);
    int Send(const void* data, DWORD size, DPNID target);
    void Pump();
    void Close();

    int IsHost() const { return m_hosting ? 1 : 0; }
    int IsActive() const { return m_hosting || m_connected ? 1 : 0; }
    int IsEnumPending() const { return m_enumHandle != 0 ? 1 : 0; }
    int IsTerminated() const { return m_terminated ? 1 : 0; }
    DPNID GetLocalPlayerId() const { return m_localPlayer; }
    DPNID GetHostPlayerId() const { return m_hostPlayer; }
    int GetPlayerCount() const { return m_playerCount; }
    // The instance of the session hosted or joined, the same on every computer in it; all zero
    // without one.
    GUID GetInstance() const;
    void SetAcceptJoins(int accept) { m_refuseJoins = accept == 0; }
    // A hosted session answers searches, until its game is under way: a seeker who picked it
    // then could only be refused, as no one joins a game once it began.
    void SetAnswerSearches(int answer) { m_answerSearches = answer != 0; }
    // Joins are refused once the session holds this many players, counting the players still
    // joining; the join policy keeps it at the seats a peer may still take. A join that finds the
    // session full while a peer holds no seat may take that peer's place, by the admission policy
    // of dplay8/DPlay8Admission.h (ChooseRoom).
    void SetPlayerLimit(int limit) { m_playerLimit = limit; }
    // The host has seated the player. A peer not seated within SEAT_GRACE_MS of joining is removed.
    void SetPlayerSeated(DPNID player);
    static constexpr uint64_t SEAT_GRACE_MS = 4000;
    // The host has begun to receive the player's request for a seat: the rest follows at once.
    void SetPlayerAskedForSeat(DPNID player);

    // A welcome on the line in a session of five: its frame's length and kind, the joiner's and
    // the host's numbers, a count and the numbers of three other joiners at most.
    static constexpr uint64_t WELCOME_BYTES = 4 + 1 + 4 + 4 + 4 + 3 * 4;
    // The first part of a request for a seat on the line: a data frame's length, kind and target,
    // the message's type and a code page for each of five seats.
    static constexpr uint64_t FIRST_PART_BYTES = 4 + 1 + 4 + 4 + 5 * 2;
    // The player's program reads the welcome at its next frame and answers at the one after, some
    // 30 frames a second.
    static constexpr uint64_t PLAYER_FRAME_MS = 1000 / 30;
    // A joiner is young, its words possibly still on a slow line, this long after it was
    // welcomed: the welcome crosses the line to the player's computer, which answers within two
    // of its frames with the first part of its request for a seat; as long again as the line
    // takes covers its delays. Some 220 ms.
    static constexpr uint64_t ANSWER_MS =
        2 * (dplay8::SlowestLineMs(WELCOME_BYTES) + dplay8::SlowestLineMs(FIRST_PART_BYTES)) +
        2 * PLAYER_FRAME_MS;
    // The second part of a request for a seat on the line: a data frame's length, kind and target,
    // the message's type and five seats, each with two numbers, its kind and a name of 32 letters
    // at most as players type them, after its length.
    static constexpr uint64_t SEATS_BYTES = 4 + 1 + 4 + 4 + 5 * (4 + 4 + 1 + 1 + 32);
    // A request for a seat begun is young this much longer: its second part follows the first at
    // once, and crosses the slowest line in half of this. Past that, the joiner has stalled, and
    // gives way first. Some 270 ms.
    static constexpr uint64_t REST_MS = 2 * dplay8::SlowestLineMs(SEATS_BYTES);
    // A joiner told that no place could be made yet tries again after a pause of at most this (at
    // least half of it, drawn at random), until this much time has passed since the player
    // pressed Join.
    static constexpr uint64_t JOIN_RETRY_PAUSE_MS = 80;
    static constexpr uint64_t JOIN_RETRY_MS = 5000;

    // A peer in the host's session that holds no seat yet.
    struct Unseated
    {
        DPNID player = 0;
        // The address it joined from, as the admission counts it (dplay8::SourceKey).
        std::string key;
        uint64_t since = 0;
        // When the first part of its request for a seat came, if it came.
        bool asked = false;
        uint64_t askedAt = 0;
        bool removing = false;
    };
    // What becomes of a join from the address key (a dplay8::SourceKey) at now while these peers
    // hold no seat, with places for so many peers without a seat in all and these joins' misses:
    // the admission policy of dplay8/DPlay8Admission.h, a joiner young for ANSWER_MS after its
    // welcome and REST_MS after it asked, then stalled if it asked, as far as the host has heard
    // (what they sent before heard is read). Replace names the index in unseated of the peer to
    // remove; Wait, that the joiner should try again shortly.
    static dplay8::Admission ChooseRoom(const std::vector<Unseated>& unseated,
                                        const dplay8::MissRecord& misses, const std::string& key,
                                        int places, uint64_t now, uint64_t heard);
    // The session's time in milliseconds of a monotonic clock, which tests may replace (an empty
    // function restores it).
    uint64_t Now() const;
    void SetClock(std::function<uint64_t()> clock) { m_clock = std::move(clock); }
    // Called again and again, on this thread, while Close waits for the session's connections to
    // deliver what they still carry (seconds at most): the application keeps its window drawn.
    void SetCloseWait(std::function<void()> step) { m_closeWait = std::move(step); }
    // The host removes a player it cannot seat or that broke the protocol.
    int RemovePlayer(DPNID player);
    // Some message to the player is not wholly on the line yet: this program or the system
    // still holds a byte of it.
    bool HasUnsentMessages(DPNID player);

    void SetHostPort(int port) { m_hostPort = port; }
    // The code page of this computer's texts: the session's name is read in it when hosting and
    // a found host's name is written in it, with letters it has for those it lacks.
    void SetCodePage(uint32_t codePage) { m_codePage = codePage; }
    // The port the hosted session listens on, 0 when not hosting.
    int GetListenPort();

    void SetCallbacks(const NetCallbacks& callbacks) { m_callbacks = callbacks; }
    // Whatever the callbacks need to find their computer's state.
    void SetContext(void* context) { m_context = context; }
    void* GetContext() const { return m_context; }

    static HRESULT OnMessage(void* context, DWORD messageId, void* message);

private:
    struct HostRecord
    {
        DPN_APPLICATION_DESC desc = {};
        WCHAR name[MAX_SESSION_NAME] = {};
        IDirectPlay8Address* address = nullptr; // owned reference
    };

    HRESULT HandleMessage(DWORD messageId, void* message);
    void OnEnumResponse(const DPNMSG_ENUM_HOSTS_RESPONSE& response);
    void OnCreatePlayer(const DPNMSG_CREATE_PLAYER& message);
    void ClearHosts();
    // The answer to a join from the address given in the message: DPN_OK when it is let in,
    // making room when needed; DPNERR_SESSIONFULL when a place may be made shortly.
    HRESULT AdmitJoin(const DPNMSG_INDICATE_CONNECT& message);
    // Starts a join of the found host index; false when it could not start.
    bool StartConnect(int index);
    // A join told to wait tries again once its pause is over.
    void RetryConnect();
    // Removes a peer that holds no seat whose time is up; false when there is none.
    bool RemoveUnseated();
    int CountRemoving() const;
    void ForgetUnseated(DPNID player);
    static IDirectPlay8Address* MakeTcpAddress();

    IDirectPlay8ThreadPool* m_threadPool = nullptr;
    IDirectPlay8Peer* m_peer = nullptr;
    IDirectPlay8Address* m_deviceAddress = nullptr;
    IDirectPlay8Address* m_hostAddress = nullptr;
    DPNHANDLE m_enumHandle = 0;
    DPNHANDLE m_connectHandle = 0;
    DPNID m_hostPlayer = 0;
    DPNID m_localPlayer = 0;
    bool m_hosting = false;
    bool m_connected = false;
    bool m_terminated = false;
    std::mutex m_lock; // guards the host list
    HostRecord m_hosts[MAX_HOSTS];
    int m_hostCount = 0;
    int m_playerCount = 0;
    int m_playerLimit = INT32_MAX;
    bool m_refuseJoins = false;
    bool m_answerSearches = true;
    int m_hostPort = GAME_PORT;
    uint32_t m_codePage = NAME_CODE_PAGE_WESTERN;
    std::vector<Unseated> m_unseated;
    // The joins that ended without a seat, by address.
    dplay8::MissRecord m_joinMisses;
    // When the latest whole pass began: what the peers sent before then has been read.
    uint64_t m_heardUntil = 0;
    // The address of the join just let in (dplay8::SourceKey), until its player is created.
    std::string m_joiningKey;
    // Joining: the host to try again, when, and until when.
    int m_connectIndex = -1;
    uint64_t m_retryAt = 0;
    uint64_t m_retryUntil = 0;
    std::minstd_rand m_retryJitter{static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count())};
    std::function<uint64_t()> m_clock;
    std::function<void()> m_closeWait;
    NetCallbacks m_callbacks;
    void* m_context = nullptr;
};
