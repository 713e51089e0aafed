#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dplay8/DPlay8Admission.h"
#include "dplay8/DPlay8Internal.h"
#include "dplay8/DPlay8Outbox.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"

namespace dplay8
{
namespace
{
// A link with nothing received for this long is dead; silence is broken by a keep-alive first.
// A computer that is busy for a while (loading the board or the island on a slow machine sends
// nothing meanwhile) keeps its seat; a closed program's link breaks at once anyway.
constexpr uint64_t KEEPALIVE_MS = 1000;
constexpr uint64_t LINK_TIMEOUT_MS = 20000;
// A new connection must say what it wants, and a join must be answered, within these; once many
// strangers wait at once, each has only the short time.
constexpr uint64_t HANDSHAKE_TIMEOUT_MS = 5000;
constexpr uint64_t SHORT_HANDSHAKE_MS = 1000;
constexpr uint64_t CONNECT_TIMEOUT_MS = 5000;
// A host takes at most this many connections from the system's queue in one pass.
constexpr size_t MAX_ACCEPTS_PER_PASS = 2 * MAX_PENDING_CONNECTIONS;
// An answered connection is closed once its answer left, or after this; a closing peer gives what
// it queued as long to go out, looking again after each pause.
constexpr uint64_t LINGER_MS = 2000;
constexpr auto CLOSE_PAUSE = std::chrono::milliseconds(2);
// A closing peer waits for a link while it still carries what the peer sent, up to LINGER_MS
// without progress and this long in all.
constexpr auto CLOSE_LIMIT = std::chrono::seconds(10);
// Enumeration defaults: tries, the pause between them and the wait after the last one.
constexpr DWORD ENUM_DEFAULT_COUNT = 4;
constexpr DWORD ENUM_DEFAULT_RETRY_MS = 500;
constexpr DWORD ENUM_DEFAULT_TIMEOUT_MS = 1000;
constexpr uint64_t ENUM_SYNC_SLEEP_MS = 5;
// A peer that reads nothing while this much waits for it is given up.
constexpr size_t MAX_SEND_QUEUE = 4u << 20;
constexpr size_t MAX_ENUM_ENDPOINTS = 4;
constexpr size_t READ_CHUNK = 16384;
// A host counts its answers to searches in windows of a second, and looks at the broadcast
// addresses of its networks again after a while (an interface may come up).
constexpr uint64_t ANSWER_WINDOW_MS = 1000;
constexpr uint64_t BROADCASTS_REFRESH_MS = 5000;
// A peer reads its sockets' datagrams until none waits, for at most this long in all in one pass
// of its work: a flood is read as fast as it comes, and a query that came with it is not left to
// the system to drop, while the game's frame goes on.
constexpr auto MAX_DATAGRAM_READ_TIME = std::chrono::milliseconds(4);

// The read time of a pass that the tests set (0: MAX_DATAGRAM_READ_TIME).
std::atomic<uint32_t> g_testDatagramReadMs{0};

// Called between the looks of a closing peer (DirectPlay8SetCloseStep).
std::function<void()> g_closeStep;

std::chrono::milliseconds DatagramReadTime()
{
    const uint32_t test = g_testDatagramReadMs;
    return test != 0 ? std::chrono::milliseconds(test) : MAX_DATAGRAM_READ_TIME;
}

enum class Role
{
    Incoming, // host: a connection that has not said what it wants
    Answered, // host: answered, closed once the answer left
    Client,   // host: a joined player
    Probe,    // seeker: asking one address for its session
    Joining,  // joiner: the connection to the host before the welcome
    HostLink  // client: the connection to the host
};

enum class State
{
    Idle,
    Hosting,
    Joining,
    Connected,
    Terminated,
    Closed
};

struct Connection
{
    Role role = Role::Incoming;
    std::unique_ptr<Stream> stream;
    FrameReader reader;
    Outbox out;
    uint64_t lastReceive = 0;
    uint64_t lastSend = 0;
    uint64_t deadline = 0;
    DPNID player = 0;
    DPNHANDLE op = 0;
    Endpoint endpoint;
    // Host: the address a stranger came from, and what the admission counts it as.
    std::string source;
    std::string sourceKey;
    // When the connection was opened or taken in.
    uint64_t takenIn = 0;
    bool greeted = false;
    // A stranger sent a byte.
    bool spoke = false;
    // The other side closed: what it sent before is still handled.
    bool ended = false;
    bool broken = false;
    DWORD reason = DPNDESTROYPLAYERREASON_CONNECTIONLOST;
};

struct EnumOp
{
    void* context = nullptr;
    GUID application{};
    int port = 0;
    std::unique_ptr<Resolver> resolver;
    bool resolved = false;
    uint64_t deadline = 0;
    int probes = 0;
    // A search of the local network: its queries carry the token, and answers must echo it.
    bool broadcast = false;
    uint32_t token = 0;
    std::vector<Endpoint> targets;
    uint64_t queriesLeft = 0;
    uint64_t retryMs = 0;
    uint64_t nextQuery = 0;
};

uint32_t RandomWord()
{
    static std::random_device device;
    return device();
}

// The host of an address and its port (0: none named); a port component outranks one written
// after the name.
bool ReadHostAndPort(IDirectPlay8Address* address, std::string& host, int& port)
{
    std::string text;
    if (!ReadHostName(address, text) || !SplitHostPort(text, host, port))
    {
        return false;
    }
    if (const int component = ReadPort(address); component > 0)
    {
        port = component;
    }
    return true;
}

class Peer;

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Peer*>& Registry()
{
    static std::vector<Peer*> peers;
    return peers;
}

class Peer final : public Counted<IDirectPlay8Peer>
{
public:
    Peer()
    {
        const std::lock_guard<std::mutex> guard(RegistryLock());
        Registry().push_back(this);
    }

    HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD) override
    {
        if (handler == nullptr)
        {
            return DPNERR_INVALIDPARAM;
        }
        if (m_handler != nullptr)
        {
            return DPNERR_ALREADYINITIALIZED;
        }
        m_handler = handler;
        m_context = context;
        return DPN_OK;
    }

    HRESULT Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address** devices, DWORD count,
                 const void*, const void*, void*, DWORD) override
    {
        if (m_handler == nullptr)
        {
            return DPNERR_UNINITIALIZED;
        }
        if (desc == nullptr)
        {
            return DPNERR_INVALIDPARAM;
        }
        if (m_state != State::Idle)
        {
            return DPNERR_ALREADYCONNECTED;
        }
        const int port = count > 0 && devices != nullptr ? ReadPort(devices[0]) : -1;
        if (port >= 0)
        {
            m_listener = Listener::Open(static_cast<uint16_t>(port));
        }
        for (DWORD i = 0; port < 0 && i < DPLAY8_HOST_PORT_SPAN && m_listener == nullptr; ++i)
        {
            m_listener = Listener::Open(static_cast<uint16_t>(DPLAY8_GAME_PORT + i));
        }
        if (m_listener == nullptr)
        {
            return DPNERR_GENERIC;
        }
        // Searches of the local network find the session when a port of the span is free for it;
        // a typed address finds it in any case.
        for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN && m_answerSocket == nullptr; ++i)
        {
            m_answerSocket = DatagramSocket::Open(static_cast<uint16_t>(SearchPortBase() + i));
        }
        m_broadcasts = LocalBroadcasts();
        m_broadcastsAt = NowMs();
        m_answerWindow = m_broadcastsAt;
        m_answersInWindow = 0;
        m_answersBySource.clear();
        m_application = desc->guidApplication;
        m_instance = GUID{RandomWord(),
                          static_cast<uint16_t>(RandomWord()),
                          static_cast<uint16_t>(RandomWord()),
                          {}};
        for (auto& byte : m_instance.Data4)
        {
            byte = static_cast<uint8_t>(RandomWord());
        }
        m_sessionName.clear();
        for (const WCHAR* c = desc->pwszSessionName; c != nullptr && *c != 0; ++c)
        {
            m_sessionName += *c;
        }
        m_maxPlayers = desc->dwMaxPlayers;
        const SelfReference keep(*this);
        m_localId = m_hostId = NewPlayerId();
        m_players[m_localId] = Player{DPNPLAYER_LOCAL | DPNPLAYER_HOST, 0};
        m_state = State::Hosting;
        DPNMSG_CREATE_PLAYER created{sizeof created, m_localId, nullptr};
        Deliver(DPN_MSGID_CREATE_PLAYER, &created);
        return DPN_OK;
    }

    HRESULT EnumHosts(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host,
                      IDirectPlay8Address*, const void*, DWORD, DWORD enumCount,
                      DWORD retryInterval, DWORD timeOut, void* userContext, DPNHANDLE* handle,
                      DWORD flags) override
    {
        if (m_handler == nullptr)
        {
            return DPNERR_UNINITIALIZED;
        }
        if (desc == nullptr || m_state == State::Closed)
        {
            return DPNERR_INVALIDPARAM;
        }
        const bool sync = (flags & DPNENUMHOSTS_SYNC) != 0;
        if (!sync && handle == nullptr)
        {
            return DPNERR_INVALIDPARAM;
        }
        EnumOp op;
        op.context = userContext;
        op.application = desc->guidApplication;
        const uint64_t tries = enumCount != 0 ? enumCount : ENUM_DEFAULT_COUNT;
        const uint64_t retry = retryInterval != 0 ? retryInterval : ENUM_DEFAULT_RETRY_MS;
        const uint64_t now = NowMs();
        op.deadline = now + tries * retry + (timeOut != 0 ? timeOut : ENUM_DEFAULT_TIMEOUT_MS);
        if (host == nullptr)
        {
            // No host named: the local network is searched.
            if (m_seekSocket == nullptr &&
                (m_seekSocket = DatagramSocket::Open(0, DatagramSocket::Searching)) == nullptr)
            {
                return DPNERR_GENERIC;
            }
            op.broadcast = true;
            op.token = RandomWord();
            op.targets = SearchTargets();
            op.queriesLeft = tries;
            op.retryMs = retry;
            op.nextQuery = now;
        }
        else
        {
            std::string name;
            int port = 0;
            if (!ReadHostAndPort(host, name, port))
            {
                return DPNERR_INVALIDHOSTADDRESS;
            }
            op.port = port > 0 ? port : static_cast<int>(DPLAY8_GAME_PORT);
            op.resolver = std::make_unique<Resolver>(name);
        }
        const DPNHANDLE id = NewHandle();
        m_enums[id] = std::move(op);
        if (!sync)
        {
            *handle = id;
            return DPNSUCCESS_PENDING;
        }
        const SelfReference keep(*this);
        m_syncEnum = id;
        while (m_enums.count(id) != 0 && m_state != State::Closed)
        {
            Work();
            std::this_thread::sleep_for(std::chrono::milliseconds(ENUM_SYNC_SLEEP_MS));
        }
        m_syncEnum = 0;
        return DPN_OK;
    }

    HRESULT Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host,
                    IDirectPlay8Address*, const void*, const void*, const void*, DWORD, void*,
                    void* asyncContext, DPNHANDLE* handle, DWORD) override
    {
        if (m_handler == nullptr)
        {
            return DPNERR_UNINITIALIZED;
        }
        if (desc == nullptr || handle == nullptr)
        {
            return DPNERR_INVALIDPARAM;
        }
        if (m_state != State::Idle)
        {
            return DPNERR_ALREADYCONNECTED;
        }
        std::string name;
        int port = 0;
        if (!ReadHostAndPort(host, name, port))
        {
            return DPNERR_INVALIDHOSTADDRESS;
        }
        std::vector<Endpoint> endpoints;
        // Connections go to the numeric address an enumeration reported.
        Resolver resolver(name);
        if (resolver.Poll(endpoints) != 1)
        {
            return DPNERR_INVALIDHOSTADDRESS;
        }
        Endpoint endpoint = endpoints.front();
        endpoint.SetPort(static_cast<uint16_t>(port > 0 ? port : DPLAY8_GAME_PORT));
        std::unique_ptr<Stream> stream = ConnectTcp(endpoint);
        if (stream == nullptr)
        {
            return DPNERR_NOCONNECTION;
        }
        Connection& link = AddConnection(Role::Joining, std::move(stream));
        link.deadline = NowMs() + CONNECT_TIMEOUT_MS;
        link.op = NewHandle();
        m_application = desc->guidApplication;
        m_instance = desc->guidInstance;
        m_connectContext = asyncContext;
        m_state = State::Joining;
        *handle = link.op;
        return DPNSUCCESS_PENDING;
    }

    HRESULT SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*,
                   DPNHANDLE*, DWORD) override
    {
        if (m_state == State::Terminated)
        {
            return DPNERR_CONNECTIONLOST;
        }
        if (m_state != State::Hosting && m_state != State::Connected)
        {
            return DPNERR_NOCONNECTION;
        }
        std::vector<uint8_t> payload;
        for (DWORD i = 0; i < count; ++i)
        {
            if (buffers == nullptr ||
                (buffers[i].pBufferData == nullptr && buffers[i].dwBufferSize))
            {
                return DPNERR_INVALIDPARAM;
            }
            payload.insert(payload.end(), buffers[i].pBufferData,
                           buffers[i].pBufferData + buffers[i].dwBufferSize);
        }
        if (payload.size() > MAX_PAYLOAD)
        {
            return DPNERR_INVALIDPARAM;
        }
        if (target != DPNID_ALL_PLAYERS_GROUP && (target == m_localId || !m_players.count(target)))
        {
            return DPNERR_INVALIDPLAYER;
        }
        if (m_state == State::Connected)
        {
            Queue(m_hostLink,
                  FrameWriter(FRAME_DATA).U32(target).Bytes(payload.data(), payload.size()));
            return DPN_OK;
        }
        for (const auto& [id, player] : m_players)
        {
            if (id != m_localId && (target == DPNID_ALL_PLAYERS_GROUP || target == id))
            {
                Queue(player.connection,
                      FrameWriter(FRAME_DATA).U32(m_localId).Bytes(payload.data(), payload.size()));
            }
        }
        return DPN_OK;
    }

    HRESULT GetSendQueueInfo(DPNID id, DWORD* messages, DWORD* bytes, DWORD flags) override
    {
        if (flags != 0)
        {
            return DPNERR_INVALIDFLAGS;
        }
        const auto found = m_players.find(id);
        if (found == m_players.end() || id == m_localId)
        {
            return DPNERR_INVALIDPLAYER;
        }
        Connection* const link = Find(found->second.connection);
        const bool queued = link != nullptr && !link->broken;
        if (messages != nullptr)
        {
            *messages = queued ? static_cast<DWORD>(link->out.CountUnsentFrames(*link->stream)) : 0;
        }
        if (bytes != nullptr)
        {
            *bytes = queued ? static_cast<DWORD>(link->out.CountUnsentBytes(*link->stream)) : 0;
        }
        return DPN_OK;
    }

    HRESULT GetPeerInfo(DPNID id, DPN_PLAYER_INFO* info, DWORD* size, DWORD) override
    {
        if (size == nullptr)
        {
            return DPNERR_INVALIDPOINTER;
        }
        const auto found = m_players.find(id);
        if (found == m_players.end())
        {
            return DPNERR_INVALIDPLAYER;
        }
        const DWORD needed = sizeof(DPN_PLAYER_INFO);
        const DWORD capacity = *size;
        *size = needed;
        if (info == nullptr || capacity < needed)
        {
            return DPNERR_BUFFERTOOSMALL;
        }
        *info = DPN_PLAYER_INFO{needed, 0, nullptr, nullptr, 0, found->second.flags};
        return DPN_OK;
    }

    HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* desc, DWORD* size, DWORD) override
    {
        if (size == nullptr)
        {
            return DPNERR_INVALIDPOINTER;
        }
        if (m_state != State::Hosting && m_state != State::Connected)
        {
            return DPNERR_NOCONNECTION;
        }
        const DWORD needed = sizeof(DPN_APPLICATION_DESC);
        const DWORD capacity = *size;
        *size = needed;
        if (desc == nullptr || capacity < needed)
        {
            return DPNERR_BUFFERTOOSMALL;
        }
        *desc = DPN_APPLICATION_DESC{};
        desc->dwSize = needed;
        desc->guidInstance = m_instance;
        desc->guidApplication = m_application;
        return DPN_OK;
    }

    HRESULT DestroyPeer(DPNID id, const void*, DWORD, DWORD) override
    {
        if (m_state != State::Hosting)
        {
            return DPNERR_NOTHOST;
        }
        const auto found = m_players.find(id);
        if (found == m_players.end() || id == m_localId)
        {
            return DPNERR_INVALIDPLAYER;
        }
        if (Connection* const link = Find(found->second.connection))
        {
            link->broken = true;
            link->reason = DPNDESTROYPLAYERREASON_HOSTDESTROYEDPLAYER;
        }
        return DPN_OK;
    }

    HRESULT GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count, DWORD) override
    {
        if (count == nullptr)
        {
            return DPNERR_INVALIDPOINTER;
        }
        if (m_state != State::Hosting || m_listener == nullptr)
        {
            return DPNERR_NOTHOST;
        }
        const DWORD capacity = *count;
        *count = 1;
        if (addresses == nullptr || capacity < 1)
        {
            return DPNERR_BUFFERTOOSMALL;
        }
        addresses[0] = MakeAddress(m_listener->GetHost(), m_listener->GetPort());
        return addresses[0] != nullptr ? DPN_OK : DPNERR_OUTOFMEMORY;
    }

    HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD) override
    {
        if (m_enums.count(handle) != 0)
        {
            DropProbes(handle);
            m_enums.erase(handle);
            return DPN_OK;
        }
        if (m_state == State::Joining && Find(m_connectKey) != nullptr &&
            Find(m_connectKey)->op == handle)
        {
            m_connections.erase(m_connectKey);
            m_state = State::Idle;
            return DPN_OK;
        }
        return DPNERR_INVALIDHANDLE;
    }

    HRESULT Close(DWORD) override
    {
        Linger();
        m_state = State::Closed;
        m_connections.clear();
        m_enums.clear();
        m_players.clear();
        m_listener.reset();
        m_answerSocket.reset();
        m_seekSocket.reset();
        m_strangerMisses.Clear();
        m_localId = m_hostId = 0;
        return DPN_OK;
    }

    // Takes the stream only while hosting; otherwise it stays with the caller.
    bool Adopt(std::unique_ptr<Stream>&& stream)
    {
        if (m_state != State::Hosting || stream == nullptr)
        {
            return false;
        }
        AddConnection(Role::Incoming, std::move(stream)).deadline = NowMs() + HANDSHAKE_TIMEOUT_MS;
        return true;
    }

    // Everything that is ready: accepts, reads, answers, delivers, times out and writes.
    void Work()
    {
        if (m_handler == nullptr || m_state == State::Closed)
        {
            return;
        }
        const uint64_t now = NowMs();
        const bool arrivals = PollSockets();
        ReadDatagrams(now);
        ResolveEnums(now);
        ProcessFrames();
        // Newcomers are taken in once what the strangers held sent has been answered, and are
        // read and answered in the same pass: a stranger's words are always answered before a
        // newcomer may take its place.
        if (arrivals && AcceptAll())
        {
            ProcessFrames();
        }
        CheckTimers(now);
        for (auto& [key, link] : m_connections)
        {
            Flush(*link);
        }
        HandleBroken();
    }

private:
    struct Player
    {
        DWORD flags = 0;
        uint64_t connection = 0;
    };

    // Keeps the peer alive while a handler called from inside one of its calls may release it.
    class SelfReference
    {
    public:
        explicit SelfReference(Peer& peer) : m_peer(peer) { m_peer.AddRef(); }
        SelfReference(const SelfReference&) = delete;
        SelfReference& operator=(const SelfReference&) = delete;
        ~SelfReference() { m_peer.Release(); }

    private:
        Peer& m_peer;
    };

    ~Peer() override
    {
        const std::lock_guard<std::mutex> guard(RegistryLock());
        auto& peers = Registry();
        peers.erase(std::remove(peers.begin(), peers.end(), this), peers.end());
    }

    HRESULT Deliver(DWORD messageId, void* message)
    {
        if (m_handler == nullptr || m_state == State::Closed)
        {
            return DPN_OK;
        }
        return m_handler(m_context, messageId, message);
    }

    DPNID NewPlayerId()
    {
        // Never 0 (everyone) and never 1 to 5, the numbers of seats filled before a session.
        constexpr DPNID LAST_SEAT_NUMBER = 5;
        DPNID id = 0;
        while (id <= LAST_SEAT_NUMBER || m_players.count(id) != 0)
        {
            id = RandomWord();
        }
        return id;
    }

    DPNHANDLE NewHandle() { return ++m_lastHandle; }

    Connection& AddConnection(Role role, std::unique_ptr<Stream> stream)
    {
        auto link = std::make_unique<Connection>();
        link->role = role;
        link->stream = std::move(stream);
        link->lastReceive = link->lastSend = link->takenIn = NowMs();
        Connection& added = *link;
        const uint64_t key = ++m_lastKey;
        m_connections[key] = std::move(link);
        if (role == Role::Joining)
        {
            m_connectKey = key;
        }
        return added;
    }

    Connection* Find(uint64_t key)
    {
        const auto found = m_connections.find(key);
        return found != m_connections.end() ? found->second.get() : nullptr;
    }

    std::vector<uint64_t> Keys() const
    {
        std::vector<uint64_t> keys;
        for (const auto& entry : m_connections)
        {
            keys.push_back(entry.first);
        }
        return keys;
    }

    void Queue(uint64_t key, FrameWriter& frame) { Queue(key, std::move(frame)); }
    void Queue(uint64_t key, FrameWriter&& frame, Outbox::Says says = Outbox::Says::Words)
    {
        Connection* const link = Find(key);
        if (link == nullptr || link->broken)
        {
            return;
        }
        if (!link->out.Add(frame.Take(), says, MAX_SEND_QUEUE))
        {
            link->broken = true;
            return;
        }
        link->lastSend = NowMs();
        Flush(*link);
    }

    // What is queued still goes out before the connections close and reaches the other side: the
    // last words of a session (a game's final state, a chat line) rather than die in a queue. What
    // the other side still sends meanwhile is read and passed over, and a connection is let go only
    // once the other side has acknowledged all it was told (keep-alives aside) or has closed: a
    // late word of the other side (a keep-alive) that then makes the system reset the connection
    // finds nothing left to throw away. A broken link sends nothing more. The time is the system's,
    // not the tests' clock.
    void Linger()
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // Per connection still closing: what it had left to deliver when last looked at, and
        // when that last shrank.
        std::map<uint64_t, std::pair<size_t, Clock::time_point>> left;
        for (;;)
        {
            const auto now = Clock::now();
            bool carrying = false;
            for (auto& [key, link] : m_connections)
            {
                if (!Drain(*link))
                {
                    continue;
                }
                const size_t backlog = link->out.CountUndelivered(*link->stream);
                const auto [seen, added] = left.try_emplace(key, backlog, now);
                if (backlog < seen->second.first)
                {
                    seen->second = {backlog, now};
                }
                carrying =
                    carrying || now - seen->second.second < std::chrono::milliseconds(LINGER_MS);
            }
            if (!carrying || now - start >= CLOSE_LIMIT)
            {
                return;
            }
            if (g_closeStep)
            {
                g_closeStep();
            }
            std::this_thread::sleep_for(CLOSE_PAUSE);
        }
    }

    // One look at a closing connection: writes what is queued, and reads and passes over what the
    // other side sends. False once it is done.
    bool Drain(Connection& link)
    {
        Flush(link);
        if (link.broken || link.stream->CheckOpen() != 1)
        {
            return false;
        }
        uint8_t chunk[READ_CHUNK];
        long got = 0;
        for (size_t total = 0; total < MAX_READ_PER_WORK; total += static_cast<size_t>(got))
        {
            got = link.stream->Read(chunk, sizeof chunk);
            if (got <= 0)
            {
                break;
            }
        }
        return got >= 0 && !link.out.IsHeard(*link.stream);
    }

    void Flush(Connection& link)
    {
        if (link.broken)
        {
            return;
        }
        const int open = link.stream->CheckOpen();
        if (open <= 0)
        {
            link.broken = open < 0;
            return;
        }
        link.broken = !link.out.Flush(*link.stream);
    }

    // Serves the connections that are ready; true when connections wait at the listener.
    bool PollSockets()
    {
        std::vector<pollfd> fds;
        std::vector<uint64_t> owners;
        if (m_listener != nullptr)
        {
            fds.push_back(pollfd{m_listener->GetFd(), POLLIN, 0});
            owners.push_back(0);
        }
        for (const auto& [key, link] : m_connections)
        {
            const int fd = link->stream->GetFd();
            if (fd >= 0)
            {
                fds.push_back(pollfd{fd, static_cast<short>(POLLIN | POLLOUT), 0});
                owners.push_back(key);
            }
        }
        if (!fds.empty() && poll(fds.data(), fds.size(), 0) < 0)
        {
            return false;
        }
        bool arrivals = false;
        for (size_t i = 0; i < fds.size(); ++i)
        {
            if (owners[i] == 0)
            {
                arrivals = (fds[i].revents & POLLIN) != 0;
            }
            else if (fds[i].revents != 0)
            {
                Service(owners[i]);
            }
        }
        // Memory streams have nothing to poll: they are always served.
        for (const uint64_t key : Keys())
        {
            if (Connection* const link = Find(key); link != nullptr && link->stream->GetFd() < 0)
            {
                Service(key);
            }
        }
        return arrivals;
    }

    // Takes in the connections waiting at the listener while there is room for them, reading each
    // at once; true when one was taken in. A stranger is young within FIRST_WORDS_MS of being taken
    // in (so always during the pass that took it in, whose words are still to be answered); one
    // that spoke and is young no more has stalled. Once no newcomer, even from an address not seen
    // before, could take a place (Admit), the rest wait in the system's queue for a later pass.
    bool AcceptAll()
    {
        // A handler called in this pass may have closed the session.
        if (m_listener == nullptr)
        {
            return false;
        }
        const uint64_t now = NowMs();
        const uint64_t firstTaken = m_lastKey + 1;
        Endpoint from;
        // A storm's connections, turned away or pushing out one another, come back as fast as
        // they go: so many a pass keep the host's frames to their pace, and a player's
        // connection waits no longer than a few passes behind all the system's queue holds.
        for (size_t taken = 0; taken < MAX_ACCEPTS_PER_PASS; ++taken)
        {
            std::vector<uint64_t> keys;
            std::vector<Holder> waiting;
            for (const auto& [key, link] : m_connections)
            {
                if (link->role == Role::Incoming && !link->broken)
                {
                    const bool young = now < link->takenIn + FIRST_WORDS_MS;
                    keys.push_back(key);
                    waiting.push_back(Holder{link->sourceKey, link->lastReceive, young,
                                             link->spoke && !young, false});
                }
            }
            const Admission room =
                Admit(waiting, m_strangerMisses, {}, MAX_PENDING_CONNECTIONS, now);
            if (room.verdict == Admission::Wait || room.verdict == Admission::TurnAway)
            {
                break;
            }
            std::unique_ptr<Stream> stream = m_listener->Accept(&from);
            if (stream == nullptr)
            {
                break;
            }
            const std::string source = from.GetHost();
            std::string sourceKey = SourceKey(source);
            const Admission admission =
                Admit(waiting, m_strangerMisses, sourceKey, MAX_PENDING_CONNECTIONS, now);
            if (admission.verdict == Admission::Wait || admission.verdict == Admission::TurnAway)
            {
                continue;
            }
            // The stranger that makes room is closed with the pass's other broken links.
            if (admission.verdict == Admission::Replace)
            {
                Find(keys[admission.replaced])->broken = true;
            }
            Connection& link = AddConnection(Role::Incoming, std::move(stream));
            link.source = source;
            link.sourceKey = std::move(sourceKey);
            link.deadline = now + HANDSHAKE_TIMEOUT_MS;
            // What it sent while it waited in the system's queue is read at once.
            Service(m_lastKey);
            // A place taken in place of another is always near the limit.
            if (waiting.size() + 1 < PENDING_NEAR_LIMIT)
            {
                continue;
            }
            for (auto& [key, other] : m_connections)
            {
                if (other->role == Role::Incoming)
                {
                    other->deadline = std::min(other->deadline, now + SHORT_HANDSHAKE_MS);
                }
            }
        }
        return m_lastKey >= firstTaken;
    }

    // Completes an opening connection and reads what waits.
    void Service(uint64_t key)
    {
        Connection& link = *Find(key);
        if (link.broken || link.ended)
        {
            return;
        }
        const int open = link.stream->CheckOpen();
        if (open < 0)
        {
            link.broken = true;
            return;
        }
        if (open == 0)
        {
            return;
        }
        if (!link.greeted)
        {
            Greet(key, link);
        }
        uint8_t chunk[READ_CHUNK];
        size_t total = 0;
        while (total < MAX_READ_PER_WORK)
        {
            const long got = link.stream->Read(chunk, sizeof chunk);
            if (got < 0)
            {
                link.ended = true;
                return;
            }
            if (got == 0)
            {
                return;
            }
            total += static_cast<size_t>(got);
            link.lastReceive = NowMs();
            link.spoke = true;
            if (!link.reader.Feed(chunk, static_cast<size_t>(got)))
            {
                link.broken = true;
                return;
            }
        }
    }

    // The first words of the side that opened the connection.
    void Greet(uint64_t key, Connection& link)
    {
        link.greeted = true;
        if (link.role == Role::Probe)
        {
            Queue(key, FrameWriter(FRAME_ENUM)
                           .U32(WIRE_MAGIC)
                           .U32(WIRE_VERSION)
                           .Guid(m_enums[link.op].application));
        }
        else if (link.role == Role::Joining)
        {
            Queue(key, FrameWriter(FRAME_JOIN)
                           .U32(WIRE_MAGIC)
                           .U32(WIRE_VERSION)
                           .Guid(m_application)
                           .Guid(m_instance));
        }
    }

    void ProcessFrames()
    {
        for (const uint64_t key : Keys())
        {
            Frame frame;
            for (;;)
            {
                Connection* const link = Find(key);
                if (link == nullptr || link->broken || m_state == State::Closed ||
                    !link->reader.Next(frame))
                {
                    break;
                }
                HandleFrame(key, frame);
            }
            if (Connection* const link = Find(key); link != nullptr && link->ended)
            {
                link->broken = true;
            }
        }
    }

    void HandleFrame(uint64_t key, const Frame& frame)
    {
        Connection& link = *Find(key);
        if (frame.kind == FRAME_ALIVE && frame.body.empty() && link.role != Role::Incoming)
        {
            return;
        }
        switch (link.role)
        {
        case Role::Incoming:
            if (frame.kind == FRAME_ENUM)
            {
                AnswerEnum(key, frame);
                return;
            }
            if (frame.kind == FRAME_JOIN)
            {
                AnswerJoin(key, frame);
                return;
            }
            break;
        case Role::Answered:
            return;
        case Role::Client:
            if (frame.kind == FRAME_DATA)
            {
                TakeClientData(key, frame);
                return;
            }
            break;
        case Role::Probe:
            if (frame.kind == FRAME_SESSION)
            {
                ReportSession(key, frame);
                return;
            }
            break;
        case Role::Joining:
            if (frame.kind == FRAME_WELCOME && Welcome(key, frame))
            {
                return;
            }
            if (frame.kind == FRAME_REFUSED)
            {
                BodyReader body(frame.body);
                const auto result = static_cast<HRESULT>(body.U32());
                FailConnect(body.Complete() && FAILED(result) ? result : DPNERR_GENERIC);
                return;
            }
            break;
        case Role::HostLink:
            if (FollowHost(frame))
            {
                return;
            }
            break;
        }
        if (Connection* const broken = Find(key))
        {
            broken->broken = true;
        }
    }

    void AnswerEnum(uint64_t key, const Frame& frame)
    {
        BodyReader body(frame.body);
        const uint32_t magic = body.U32();
        const uint32_t version = body.U32();
        const GUID application = body.Guid();
        Connection& link = *Find(key);
        if (!body.Complete() || magic != WIRE_MAGIC || version != WIRE_VERSION)
        {
            link.broken = true;
            return;
        }
        link.role = Role::Answered;
        link.deadline = NowMs() + LINGER_MS;
        if (m_state != State::Hosting || !(application == m_application))
        {
            return;
        }
        DPNMSG_ENUM_HOSTS_QUERY query{sizeof query, nullptr, nullptr};
        if (FAILED(Deliver(DPN_MSGID_ENUM_HOSTS_QUERY, &query)) || m_state != State::Hosting)
        {
            return;
        }
        FrameWriter answer(FRAME_SESSION);
        Queue(key, WriteSession(answer, MAX_NAME_BYTES));
    }

    // The session as an enumeration reports it, the name cut to limit bytes.
    FrameWriter& WriteSession(FrameWriter& frame, size_t limit) const
    {
        const std::string name = CutName(EncodeName(m_sessionName.c_str()), limit);
        return frame.Guid(m_instance)
            .Guid(m_application)
            .U32(m_maxPlayers)
            .U32(static_cast<uint32_t>(m_players.size()))
            .U32(0)
            .U16(static_cast<uint16_t>(name.size()))
            .Bytes(name.data(), name.size());
    }

    // Reads what WriteSession wrote, up to the end of the body; false when it does not parse.
    static bool ReadSession(BodyReader& body, size_t limit, DPN_APPLICATION_DESC& desc,
                            std::wstring& name)
    {
        desc = DPN_APPLICATION_DESC{};
        desc.dwSize = sizeof desc;
        desc.guidInstance = body.Guid();
        desc.guidApplication = body.Guid();
        desc.dwMaxPlayers = body.U32();
        desc.dwCurrentPlayers = body.U32();
        desc.dwFlags = body.U32();
        const uint16_t nameBytes = body.U16();
        return nameBytes <= limit && DecodeName(body.Text(nameBytes), name) && body.Complete();
    }

    // Hands a host found by an enumeration to the handler.
    void ReportHost(const EnumOp& op, DPN_APPLICATION_DESC& desc, std::wstring& name,
                    const Endpoint& at)
    {
        desc.pwszSessionName = name.data();
        IDirectPlay8Address* const sender = MakeAddress(at.GetHost(), at.GetPort());
        DPNMSG_ENUM_HOSTS_RESPONSE response{sizeof response, sender, nullptr, &desc, op.context, 0};
        Deliver(DPN_MSGID_ENUM_HOSTS_RESPONSE, &response);
        if (sender != nullptr)
        {
            sender->Release();
        }
    }

    // The datagrams waiting on the host's and the seeker's sockets, for a bounded time in all.
    void ReadDatagrams(uint64_t now)
    {
        constexpr size_t CAPACITY = QUERY_BYTES + 1;
        constexpr size_t BATCH = 32;
        uint8_t buffers[BATCH * CAPACITY];
        size_t lengths[BATCH];
        Endpoint from[BATCH];
        if (m_answerSocket != nullptr && now >= m_broadcastsAt + BROADCASTS_REFRESH_MS)
        {
            m_broadcasts = LocalBroadcasts();
            m_broadcastsAt = now;
        }
        // The two sockets take turns, a batch each, so that a flood on one leaves the other its
        // share of the pass's time.
        bool waiting[2] = {true, true};
        const auto end = std::chrono::steady_clock::now() + DatagramReadTime();
        while ((waiting[0] || waiting[1]) && std::chrono::steady_clock::now() < end)
        {
            for (const bool hostSide : {true, false})
            {
                // A handler may close the peer, and its sockets with it.
                DatagramSocket* const socket = hostSide ? m_answerSocket.get() : m_seekSocket.get();
                bool& more = waiting[hostSide ? 0 : 1];
                const size_t got =
                    more && socket != nullptr
                        ? socket->ReceiveMany(buffers, CAPACITY, BATCH, lengths, from)
                        : 0;
                more = got > 0;
                for (size_t i = 0; i < got; ++i)
                {
                    HandleDatagram(hostSide, buffers + i * CAPACITY, lengths[i], from[i], now);
                }
            }
        }
    }

public:
    // One datagram that came to the host's socket or to the seeker's; size is its whole length.
    void HandleDatagram(bool hostSide, const uint8_t* data, size_t size, const Endpoint& from,
                        uint64_t now)
    {
        Frame datagram;
        // Nothing of ours is longer than a query.
        if (size > QUERY_BYTES || !ReadDatagram(data, size, datagram) || !from.IsUnicast())
        {
            return;
        }
        const auto kind = static_cast<uint8_t>(datagram.kind);
        if (hostSide && kind == DATAGRAM_QUERY && size == QUERY_BYTES)
        {
            AnswerQuery(now, from, datagram);
        }
        else if (!hostSide && kind == DATAGRAM_ANSWER)
        {
            ReportAnswer(from, datagram);
        }
    }

    // The token of the peer's first search of the local network, 0 when none runs.
    uint32_t SearchToken() const
    {
        for (const auto& [handle, op] : m_enums)
        {
            if (op.broadcast)
            {
                return op.token;
            }
        }
        return 0;
    }

private:
    void AnswerQuery(uint64_t now, const Endpoint& from, const Frame& datagram)
    {
        BodyReader body(datagram.body);
        const uint32_t version = body.U32();
        const uint32_t token = body.U32();
        const GUID application = body.Guid();
        size_t paddingSize = 0;
        const uint8_t* const padding = body.Rest(&paddingSize);
        if (body.Failed() || version != WIRE_VERSION || m_state != State::Hosting ||
            !(application == m_application) ||
            std::any_of(padding, padding + paddingSize, [](uint8_t byte) { return byte != 0; }) ||
            CheckSearchAsker(from, m_broadcasts) != Asker::Answerable)
        {
            return;
        }
        if (now >= m_answerWindow + ANSWER_WINDOW_MS)
        {
            m_answerWindow = now;
            m_answersInWindow = 0;
            m_answersBySource.clear();
        }
        // Only answered addresses are counted, so the table holds at most as many as the cap.
        // An address answered before in the window asks again: it is answered only while the
        // window's answers leave room for the addresses yet to ask.
        const std::string source = from.GetHost();
        const auto counted = m_answersBySource.find(source);
        const bool repeat = counted != m_answersBySource.end();
        const uint32_t room = repeat ? MAX_REPEAT_ANSWERS_PER_SECOND : MAX_ANSWERS_PER_SECOND;
        if ((repeat && counted->second >= MAX_ANSWERS_PER_SOURCE) || m_answersInWindow >= room)
        {
            return;
        }
        ++m_answersBySource[source];
        ++m_answersInWindow;
        DPNMSG_ENUM_HOSTS_QUERY query{sizeof query, nullptr, nullptr};
        if (FAILED(Deliver(DPN_MSGID_ENUM_HOSTS_QUERY, &query)) || m_state != State::Hosting)
        {
            return;
        }
        FrameWriter answer(DATAGRAM_ANSWER);
        answer.U32(token).U16(m_listener->GetPort());
        const std::vector<uint8_t> bytes = WriteSession(answer, ANSWER_NAME_BYTES).TakeDatagram();
        m_answerSocket->SendTo(from, bytes.data(), bytes.size());
    }

    void ReportAnswer(const Endpoint& from, const Frame& datagram)
    {
        BodyReader body(datagram.body);
        const uint32_t token = body.U32();
        const uint16_t port = body.U16();
        DPN_APPLICATION_DESC desc{};
        std::wstring name;
        if (!ReadSession(body, ANSWER_NAME_BYTES, desc, name) || port == 0)
        {
            return;
        }
        for (const auto& [handle, op] : m_enums)
        {
            if (op.broadcast && op.token == token && desc.guidApplication == op.application)
            {
                // The host is where the answer came from, at the port it names.
                Endpoint at = from;
                at.SetPort(port);
                ReportHost(op, desc, name, at);
                return;
            }
        }
    }

    void AnswerJoin(uint64_t key, const Frame& frame)
    {
        BodyReader body(frame.body);
        const uint32_t magic = body.U32();
        const uint32_t version = body.U32();
        const GUID application = body.Guid();
        const GUID instance = body.Guid();
        Connection& link = *Find(key);
        if (!body.Complete() || magic != WIRE_MAGIC || version != WIRE_VERSION)
        {
            link.broken = true;
            return;
        }
        HRESULT answer = DPN_OK;
        if (!(application == m_application))
        {
            answer = DPNERR_INVALIDAPPLICATION;
        }
        else if (!(instance == m_instance))
        {
            answer = DPNERR_INVALIDINSTANCE;
        }
        else
        {
            IDirectPlay8Address* const from = MakeHostAddress(link.source);
            DPNMSG_INDICATE_CONNECT indication{sizeof indication, from, nullptr};
            answer = Deliver(DPN_MSGID_INDICATE_CONNECT, &indication);
            if (from != nullptr)
            {
                from->Release();
            }
        }
        Connection* const joiner = Find(key);
        if (joiner == nullptr || m_state != State::Hosting)
        {
            return;
        }
        if (FAILED(answer))
        {
            joiner->role = Role::Answered;
            joiner->deadline = NowMs() + LINGER_MS;
            Queue(key, FrameWriter(FRAME_REFUSED).U32(static_cast<uint32_t>(answer)));
            return;
        }
        const DPNID id = NewPlayerId();
        joiner->role = Role::Client;
        joiner->player = id;
        FrameWriter welcome(FRAME_WELCOME);
        welcome.U32(id).U32(m_localId).U32(static_cast<uint32_t>(m_players.size() - 1));
        for (const auto& [other, player] : m_players)
        {
            if (other != m_localId)
            {
                welcome.U32(other);
                Queue(player.connection, FrameWriter(FRAME_JOINED).U32(id));
            }
        }
        Queue(key, welcome);
        m_players[id] = Player{0, key};
        DPNMSG_CREATE_PLAYER created{sizeof created, id, nullptr};
        Deliver(DPN_MSGID_CREATE_PLAYER, &created);
    }

    // A client's data goes to the host alone, whatever player it names: everything the game
    // shares passes through the host, which judges it first, so the host hands nothing of a
    // client's on to the other clients.
    void TakeClientData(uint64_t key, const Frame& frame)
    {
        BodyReader body(frame.body);
        body.U32();
        size_t size = 0;
        const uint8_t* const payload = body.Rest(&size);
        if (body.Failed())
        {
            Find(key)->broken = true;
            return;
        }
        DeliverData(Find(key)->player, payload, size);
    }

    void DeliverData(DPNID sender, const uint8_t* payload, size_t size)
    {
        // The handler reads its own copy, freed when it returns.
        std::vector<uint8_t> data(payload, payload + size);
        DPNMSG_RECEIVE received{sizeof received,          sender, nullptr, data.data(),
                                static_cast<DWORD>(size), 0};
        Deliver(DPN_MSGID_RECEIVE, &received);
    }

    void ReportSession(uint64_t key, const Frame& frame)
    {
        BodyReader body(frame.body);
        DPN_APPLICATION_DESC desc{};
        std::wstring name;
        const bool valid = ReadSession(body, MAX_NAME_BYTES, desc, name);
        Connection& link = *Find(key);
        const DPNHANDLE op = link.op;
        const Endpoint at = link.endpoint;
        link.broken = true;
        const auto found = m_enums.find(op);
        if (!valid || found == m_enums.end() ||
            !(desc.guidApplication == found->second.application))
        {
            return;
        }
        ReportHost(found->second, desc, name, at);
    }

    bool Welcome(uint64_t key, const Frame& frame)
    {
        BodyReader body(frame.body);
        const DPNID local = body.U32();
        const DPNID host = body.U32();
        const uint32_t count = body.U32();
        if (count > MAX_WELCOME_PLAYERS)
        {
            return false;
        }
        std::vector<DPNID> others;
        for (uint32_t i = 0; i < count; ++i)
        {
            others.push_back(body.U32());
        }
        if (!body.Complete() || local == 0 || host == 0 || local == host)
        {
            return false;
        }
        Connection& link = *Find(key);
        const DPNHANDLE op = link.op;
        link.role = Role::HostLink;
        m_hostLink = key;
        m_connectKey = 0;
        m_state = State::Connected;
        m_localId = local;
        m_hostId = host;
        m_players[local] = Player{DPNPLAYER_LOCAL, key};
        m_players[host] = Player{DPNPLAYER_HOST, key};
        for (const DPNID other : others)
        {
            m_players.emplace(other, Player{0, key});
        }
        std::vector<DPNID> order{local, host};
        for (const DPNID other : others)
        {
            if (other != local && other != host)
            {
                order.push_back(other);
            }
        }
        for (const DPNID id : order)
        {
            DPNMSG_CREATE_PLAYER created{sizeof created, id, nullptr};
            Deliver(DPN_MSGID_CREATE_PLAYER, &created);
            if (m_state != State::Connected)
            {
                return true;
            }
        }
        DPNMSG_CONNECT_COMPLETE complete{sizeof complete, op, m_connectContext, DPN_OK, local};
        Deliver(DPN_MSGID_CONNECT_COMPLETE, &complete);
        if (m_state != State::Closed)
        {
            DPNMSG_ASYNC_OP_COMPLETE done{sizeof done, op, m_connectContext, DPN_OK};
            Deliver(DPN_MSGID_ASYNC_OP_COMPLETE, &done);
        }
        return true;
    }

    void FailConnect(HRESULT result)
    {
        Connection* const link = Find(m_connectKey);
        const DPNHANDLE op = link != nullptr ? link->op : 0;
        m_connections.erase(m_connectKey);
        m_connectKey = 0;
        m_state = State::Idle;
        DPNMSG_CONNECT_COMPLETE complete{sizeof complete, op, m_connectContext, result, 0};
        Deliver(DPN_MSGID_CONNECT_COMPLETE, &complete);
        if (m_state != State::Closed)
        {
            DPNMSG_ASYNC_OP_COMPLETE done{sizeof done, op, m_connectContext, result};
            Deliver(DPN_MSGID_ASYNC_OP_COMPLETE, &done);
        }
    }

    bool FollowHost(const Frame& frame)
    {
        BodyReader body(frame.body);
        if (frame.kind == FRAME_DATA)
        {
            const DPNID sender = body.U32();
            size_t size = 0;
            const uint8_t* const payload = body.Rest(&size);
            if (body.Failed() || m_players.count(sender) == 0 || sender == m_localId)
            {
                return false;
            }
            DeliverData(sender, payload, size);
            return true;
        }
        if (frame.kind == FRAME_JOINED)
        {
            const DPNID id = body.U32();
            if (!body.Complete() || id == 0 || m_players.count(id) != 0)
            {
                return false;
            }
            m_players[id] = Player{0, m_hostLink};
            DPNMSG_CREATE_PLAYER created{sizeof created, id, nullptr};
            Deliver(DPN_MSGID_CREATE_PLAYER, &created);
            return true;
        }
        if (frame.kind == FRAME_LEFT)
        {
            const DPNID id = body.U32();
            const DWORD reason = body.U32();
            if (!body.Complete() || id == m_localId || id == m_hostId || m_players.erase(id) == 0)
            {
                return false;
            }
            DPNMSG_DESTROY_PLAYER destroyed{sizeof destroyed, id, nullptr, reason};
            Deliver(DPN_MSGID_DESTROY_PLAYER, &destroyed);
            return true;
        }
        return false;
    }

    void ResolveEnums(uint64_t now)
    {
        std::vector<DPNHANDLE> handles;
        for (const auto& entry : m_enums)
        {
            handles.push_back(entry.first);
        }
        for (const DPNHANDLE handle : handles)
        {
            const auto found = m_enums.find(handle);
            if (found == m_enums.end())
            {
                continue;
            }
            EnumOp& op = found->second;
            if (op.broadcast)
            {
                if (op.queriesLeft > 0 && now >= op.nextQuery)
                {
                    SendQueries(op);
                    --op.queriesLeft;
                    op.nextQuery = now + op.retryMs;
                }
                if (now >= op.deadline)
                {
                    CompleteEnum(handle);
                }
                continue;
            }
            std::vector<Endpoint> endpoints;
            const int state = op.resolved ? 1 : op.resolver->Poll(endpoints);
            if (!op.resolved && state != 0)
            {
                op.resolved = true;
                endpoints.resize(std::min(endpoints.size(), MAX_ENUM_ENDPOINTS));
                for (Endpoint endpoint : endpoints)
                {
                    for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN && op.port + i <= 65535; ++i)
                    {
                        endpoint.SetPort(static_cast<uint16_t>(op.port + i));
                        std::unique_ptr<Stream> stream = ConnectTcp(endpoint);
                        if (stream != nullptr)
                        {
                            Connection& probe = AddConnection(Role::Probe, std::move(stream));
                            probe.op = handle;
                            probe.endpoint = endpoint;
                            ++op.probes;
                        }
                    }
                }
            }
            if ((op.resolved && op.probes == 0) || now >= op.deadline)
            {
                CompleteEnum(handle);
            }
        }
    }

    // One query to every port of the span at every target.
    void SendQueries(const EnumOp& op)
    {
        const std::vector<uint8_t> query = FrameWriter(DATAGRAM_QUERY)
                                               .U32(WIRE_VERSION)
                                               .U32(op.token)
                                               .Guid(op.application)
                                               .TakeDatagram(QUERY_BYTES);
        for (Endpoint target : op.targets)
        {
            for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN; ++i)
            {
                target.SetPort(static_cast<uint16_t>(SearchPortBase() + i));
                // A target without a route (no network) refuses at once; the others still go.
                m_seekSocket->SendTo(target, query.data(), query.size());
            }
        }
    }

    void DropProbes(DPNHANDLE handle)
    {
        for (const uint64_t key : Keys())
        {
            if (Connection* const link = Find(key);
                link != nullptr && link->role == Role::Probe && link->op == handle)
            {
                m_connections.erase(key);
            }
        }
    }

    void CompleteEnum(DPNHANDLE handle)
    {
        const auto found = m_enums.find(handle);
        if (found == m_enums.end())
        {
            return;
        }
        void* const context = found->second.context;
        DropProbes(handle);
        m_enums.erase(found);
        if (handle == m_syncEnum)
        {
            return;
        }
        DPNMSG_ASYNC_OP_COMPLETE done{sizeof done, handle, context, DPN_OK};
        Deliver(DPN_MSGID_ASYNC_OP_COMPLETE, &done);
    }

    void CheckTimers(uint64_t now)
    {
        for (const uint64_t key : Keys())
        {
            Connection* const link = Find(key);
            if (link == nullptr || link->broken)
            {
                continue;
            }
            switch (link->role)
            {
            case Role::Incoming:
                link->broken = now >= link->deadline;
                break;
            case Role::Answered:
                link->broken = link->out.IsWritten() || now >= link->deadline;
                break;
            case Role::Joining:
                if (now >= link->deadline)
                {
                    FailConnect(DPNERR_TIMEDOUT);
                }
                break;
            case Role::Client:
            case Role::HostLink:
                if (link->lastReceive + LINK_TIMEOUT_MS <= now)
                {
                    link->broken = true;
                }
                else if (link->lastSend + KEEPALIVE_MS <= now)
                {
                    Queue(key, FrameWriter(FRAME_ALIVE), Outbox::Says::AliveOnly);
                }
                break;
            case Role::Probe:
                break;
            }
        }
    }

    // What a lost or dropped connection means for the session.
    void HandleBroken()
    {
        for (const uint64_t key : Keys())
        {
            Connection* const link = Find(key);
            if (link == nullptr || !link->broken || m_state == State::Closed)
            {
                continue;
            }
            const Role role = link->role;
            const DPNID player = link->player;
            const DWORD reason = link->reason;
            const DPNHANDLE op = link->op;
            if (role == Role::Joining)
            {
                FailConnect(DPNERR_NOCONNECTION);
                continue;
            }
            if (role == Role::Incoming && m_state == State::Hosting)
            {
                // It held a place and ended before it said what it wanted.
                m_strangerMisses.Missed(link->sourceKey, NowMs());
            }
            m_connections.erase(key);
            if (role == Role::Probe)
            {
                if (const auto found = m_enums.find(op); found != m_enums.end())
                {
                    --found->second.probes;
                }
            }
            else if (role == Role::Client && m_players.erase(player) != 0)
            {
                for (const auto& [id, other] : m_players)
                {
                    if (id != m_localId)
                    {
                        Queue(other.connection, FrameWriter(FRAME_LEFT).U32(player).U32(reason));
                    }
                }
                DPNMSG_DESTROY_PLAYER destroyed{sizeof destroyed, player, nullptr, reason};
                Deliver(DPN_MSGID_DESTROY_PLAYER, &destroyed);
            }
            else if (role == Role::HostLink && m_state == State::Connected)
            {
                m_state = State::Terminated;
                DPNMSG_TERMINATE_SESSION ended{sizeof ended, DPNERR_CONNECTIONLOST};
                Deliver(DPN_MSGID_TERMINATE_SESSION, &ended);
            }
        }
    }

    PFNDPNMESSAGEHANDLER m_handler = nullptr;
    void* m_context = nullptr;
    State m_state = State::Idle;
    GUID m_application{};
    GUID m_instance{};
    std::wstring m_sessionName;
    DWORD m_maxPlayers = 0;
    std::unique_ptr<Listener> m_listener;
    // Hosting: the strangers' misses by address.
    MissRecord m_strangerMisses;
    // The host's socket for searches of the local network, and the seeker's.
    std::unique_ptr<DatagramSocket> m_answerSocket;
    std::unique_ptr<DatagramSocket> m_seekSocket;
    uint64_t m_answerWindow = 0;
    uint32_t m_answersInWindow = 0;
    // The addresses answered in the current window and how often.
    std::map<std::string, uint32_t> m_answersBySource;
    // Where no answer may go: this computer's broadcast addresses, as last looked at.
    std::vector<Endpoint> m_broadcasts;
    uint64_t m_broadcastsAt = 0;
    std::map<uint64_t, std::unique_ptr<Connection>> m_connections;
    std::map<DPNID, Player> m_players;
    std::map<DPNHANDLE, EnumOp> m_enums;
    DPNID m_localId = 0;
    DPNID m_hostId = 0;
    uint64_t m_hostLink = 0;
    uint64_t m_connectKey = 0;
    void* m_connectContext = nullptr;
    DPNHANDLE m_syncEnum = 0;
    uint64_t m_lastKey = 0;
    DPNHANDLE m_lastHandle = 0;
};

class ThreadPool final : public Counted<IDirectPlay8ThreadPool>
{
public:
    HRESULT Initialize(void*, PFNDPNMESSAGEHANDLER handler, DWORD) override
    {
        return handler != nullptr ? DPN_OK : DPNERR_INVALIDPARAM;
    }
    HRESULT Close(DWORD) override { return DPN_OK; }
    HRESULT SetThreadCount(DWORD, DWORD threads, DWORD) override
    {
        return threads == 0 ? DPN_OK : DPNERR_UNSUPPORTED;
    }
    HRESULT DoWork(DWORD, DWORD) override
    {
        std::vector<Peer*> peers;
        {
            const std::lock_guard<std::mutex> guard(RegistryLock());
            peers = Registry();
            for (Peer* const peer : peers)
            {
                peer->AddRef();
            }
        }
        for (Peer* const peer : peers)
        {
            peer->Work();
            peer->Release();
        }
        return DPN_OK;
    }
};
} // namespace

IDirectPlay8Peer* NewPeer()
{
    return new (std::nothrow) Peer;
}

IDirectPlay8ThreadPool* NewThreadPool()
{
    return new (std::nothrow) ThreadPool;
}
} // namespace dplay8

void DirectPlay8SetCloseStep(std::function<void()> step)
{
    dplay8::g_closeStep = std::move(step);
}

void dplay8test::SetDatagramReadTime(uint32_t ms)
{
    dplay8::g_testDatagramReadMs = ms;
}

bool dplay8test::AdoptConnection(std::unique_ptr<dplay8::Stream> stream)
{
    std::vector<dplay8::Peer*> peers;
    {
        const std::lock_guard<std::mutex> guard(dplay8::RegistryLock());
        peers = dplay8::Registry();
    }
    for (dplay8::Peer* const peer : peers)
    {
        if (peer->Adopt(std::move(stream)))
        {
            return true;
        }
    }
    return false;
}

void dplay8test::ReceiveDatagram(const uint8_t* data, size_t size, bool toSeeker)
{
    std::vector<dplay8::Peer*> peers;
    {
        const std::lock_guard<std::mutex> guard(dplay8::RegistryLock());
        peers = dplay8::Registry();
        for (dplay8::Peer* const peer : peers)
        {
            peer->AddRef();
        }
    }
    // A port an asker may use where nothing of ours listens.
    constexpr uint16_t FROM_PORT = dplay8::FIRST_ASKER_PORT;
    dplay8::Endpoint from;
    from.Parse("127.0.0.1", FROM_PORT);
    for (dplay8::Peer* const peer : peers)
    {
        std::vector<uint8_t> bytes(data, data + size);
        // The token of an answer follows the magic and the kind.
        constexpr size_t TOKEN_AT = dplay8::FRAME_HEADER + 1;
        const uint32_t token = peer->SearchToken();
        if (toSeeker && token != 0 && bytes.size() >= TOKEN_AT + sizeof token)
        {
            for (size_t i = 0; i < sizeof token; ++i)
            {
                bytes[TOKEN_AT + i] = static_cast<uint8_t>(token >> (8 * i));
            }
        }
        peer->HandleDatagram(!toSeeker, bytes.data(), bytes.size(), from, dplay8::NowMs());
        peer->Release();
    }
}
