// One peer-to-peer session of up to five seats over TCP/IP. The session runs no threads of its
// own: it creates a thread pool with zero threads and does all network work inside Pump, which
// the application calls every frame, so every message reaches the game on the main thread. The
// messages it cares about become six plain callbacks that the network play binds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Strangers.h"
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
    // session full while a peer holds no seat may take that peer's place: the host removes it
    // (ChooseRoom says whose).
    void SetPlayerLimit(int limit) { m_playerLimit = limit; }
    // The host has seated the player. A peer not seated within SEAT_GRACE_MS of joining is removed.
    void SetPlayerSeated(DPNID player);
    static constexpr uint64_t SEAT_GRACE_MS = 4000;
    // The host has begun to receive the player's request for a seat: it is no longer removed to
    // make room for a newcomer (its time to be seated still runs).
    void SetPlayerAskedForSeat(DPNID player);

    // A peer in the host's session that holds no seat yet.
    struct Unseated
    {
        DPNID player = 0;
        // The address it joined from.
        std::string address;
        uint64_t since = 0;
        bool asked = false;
        bool removing = false;
    };
    // The joins the host welcomed within the last SEAT_GRACE_MS whose player has not been seated,
    // the peer still holding its place or removed already: what each address has done lately.
    // The places held now do not show it, since an address whose joins keep being pushed out
    // holds no more of them than the player it pushes out.
    class WelcomedJoins
    {
    public:
        // Remembers the join from address (a numeric host) welcomed at time for player; the
        // oldest is forgotten once MAX_REMEMBERED are remembered.
        void Remember(const std::string& address, uint64_t time, DPNID player);
        // The player was seated.
        void Forget(DPNID player);
        // Forgets the joins welcomed SEAT_GRACE_MS or longer before now.
        void Prune(uint64_t now);
        void Clear() { m_joins.clear(); }
        // The joins remembered from each address (dplay8::SourceKey), valid while these are
        // unchanged.
        std::unordered_map<std::string_view, size_t> CountByAddress() const;

        // No more than dplay8::MAX_PENDING_PER_ADDRESS joins of one address are remembered at a
        // time (ChooseRoom refuses a further one), so this holds every join of a storm from 128
        // addresses (or IPv6 /64s); one from more addresses makes the host forget its oldest joins
        // first. Counting them all on each join stays cheap at hundreds of joins a second.
        static constexpr size_t MAX_REMEMBERED = 512;

    private:
        struct Join
        {
            std::string address; // dplay8::SourceKey
            uint64_t time = 0;
            DPNID player = 0;
        };
        std::deque<Join> m_joins;
    };
    // What becomes of a join from address while these peers hold no seat (in the order they
    // joined), with places for so many peers without a seat in all, and these joins welcomed
    // lately. An address's weight is its joins welcomed lately, the newcomer's counted; an IPv6
    // /64 is one address, as it is for strangers (dplay8::SourceKey). A newcomer whose weight
    // passes the bound of a stranger's address (dplay8::MAX_PENDING_PER_ADDRESS) is refused;
    // else a free place holds it. Else of the peers that have not asked for a seat (which keep
    // their place) and are not being removed, the one of the address of the greatest weight gives
    // way, the oldest of equals; but where that weight is below the newcomer's own, or no peer may
    // give way, the newcomer is refused. An address that keeps joining, however many of its joins
    // were pushed out, cannot push out another address's joiner. Replace names the index in
    // unseated of the peer to remove.
    static dplay8::Admission ChooseRoom(const std::vector<Unseated>& unseated,
                                        const WelcomedJoins& welcomed, const std::string& address,
                                        int places);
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
    // Whether a join from the address given in the message is let in, making room when needed.
    bool AdmitJoin(const DPNMSG_INDICATE_CONNECT& message);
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
    WelcomedJoins m_welcomed;
    // The address of the join just let in, until its player is created.
    std::string m_joiningAddress;
    std::function<uint64_t()> m_clock;
    std::function<void()> m_closeWait;
    NetCallbacks m_callbacks;
    void* m_context = nullptr;
};
