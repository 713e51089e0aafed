/*
 * Wraps DirectPlay 8 as one network session that can host, search for games, join one and send
 * messages. DirectPlay reports back through one message handler, which updates the session's state
 * before it passes the news on to the owner's callbacks. With its own thread pool the session does
 * this work inside Pump, which also removes peers that took no seat in time and repeats a join
 * that found the session full. A host judges each join by the players it counts, the list of peers
 * still without a seat and a record of those that left without one. Searches fill a host table
 * kept under a lock, and a join picks its target from that table by index. Closing releases
 * everything and resets the state for the next session.
 */
#include "game/net/NetSession.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The allowed time slice of one pump; the work ends as soon as there is none.
constexpr DWORD PUMP_SLICE_MS = 1000;
// How many times one search sends its query; OnEnumResponse drops the repeated answers this
// brings.
constexpr DWORD ENUM_COUNT = 4;
constexpr DWORD ALL_PROCESSORS = static_cast<DWORD>(-1);
// Room for the text of any numeric host address, IPv6 with a zone included.
constexpr DWORD MAX_HOST_TEXT = 64;

// Clearing the pointer along with the reference makes a second call harmless, which Close relies
// on when it runs over a half-built session.
void Release(auto*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

// The session carries its name in wide characters: the name's letters, read in the code page of
// the computer that hosts, so that a seeker of another language reads the same letters.
void ToWide(const char* text, uint32_t codePage, WCHAR* wide, int capacity)
{
    const std::u32string characters =
        NameCharacters(StoredName{text != nullptr ? text : "", codePage});
    // One place is kept for the terminating zero, so capacity must be at least 1; a longer name is
    // cut, not refused.
    const size_t length = std::min(characters.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < length; ++i)
    {
        wide[i] = static_cast<WCHAR>(characters[i]);
    }
    wide[length] = 0;
}

// The host an address names; empty when it names none, and so every join without one counts as
// coming from one address.
std::string HostOf(IDirectPlay8Address* address)
{
    char host[MAX_HOST_TEXT] = {};
    DWORD size = sizeof host;
    DWORD type = 0;
    if (address == nullptr ||
        FAILED(address->GetComponentByName(DPNA_KEY_HOSTNAME, host, &size, &type)) ||
        type != DPNA_DATATYPE_STRING_ANSI)
    {
        return {};
    }
    // The returned size bounds the search for the terminator, so the text is read no further than
    // what the address filled in.
    return std::string(host, strnlen(host, size));
}
} // namespace

NetSession::NetSession() = default;

// DirectPlay holds this object as its callback context, so the interfaces must be closed before
// the object goes.
NetSession::~NetSession()
{
    Close();
}

// Builds only what is missing, so it can be called again on a session that already has its peer.
// On failure Close undoes everything, including an object that was created but could not be
// initialized.
int NetSession::CreatePeer(int ownPump)
{
    if (ownPump != 0 && m_threadPool == nullptr)
    {
        if (FAILED(DirectPlay8Create(CLSID_DirectPlay8ThreadPool, IID_IDirectPlay8ThreadPool,
                                     reinterpret_cast<void**>(&m_threadPool))) ||
            FAILED(m_threadPool->Initialize(this, &NetSession::OnMessage, 0)))
        {
            Close();
            return 0;
        }
    }
    if (m_peer == nullptr)
    {
        if (FAILED(DirectPlay8Create(CLSID_DirectPlay8Peer, IID_IDirectPlay8Peer,
                                     reinterpret_cast<void**>(&m_peer))) ||
            FAILED(m_peer->Initialize(this, &NetSession::OnMessage, 0)))
        {
            Close();
            return 0;
        }
    }
    // With no worker threads on any processor, DirectPlay's work waits for DoWork, so the
    // callbacks run on the thread that calls Pump.
    if (ownPump != 0 && FAILED(m_threadPool->SetThreadCount(ALL_PROCESSORS, 0, 0)))
    {
        Close();
        return 0;
    }
    return 1;
}

// The caller owns the returned reference; null means that nothing was left to release.
IDirectPlay8Address* NetSession::MakeTcpAddress()
{
    IDirectPlay8Address* address = nullptr;
    if (FAILED(DirectPlay8Create(CLSID_DirectPlay8Address, IID_IDirectPlay8Address,
                                 reinterpret_cast<void**>(&address))))
    {
        return nullptr;
    }
    if (FAILED(address->SetSP(&CLSID_DP8SP_TCPIP)))
    {
        address->Release();
        return nullptr;
    }
    return address;
}

int NetSession::CreateDeviceAddress()
{
    Release(m_deviceAddress);
    m_deviceAddress = MakeTcpAddress();
    if (m_deviceAddress == nullptr)
    {
        return 0;
    }
    // The port is written into the address only when it differs from GAME_PORT; otherwise the
    // address carries no port component.
    if (m_hostPort != GAME_PORT)
    {
        const DWORD port = static_cast<DWORD>(m_hostPort);
        if (FAILED(m_deviceAddress->AddComponent(DPNA_KEY_PORT, &port, sizeof port,
                                                 DPNA_DATATYPE_DWORD)))
        {
            Release(m_deviceAddress);
            return 0;
        }
    }
    return 1;
}

// Creates the peer and device address if they are missing, so hosting needs no earlier call. A
// failed start leaves them in place for another try.
int NetSession::Host(const char* sessionName, int ownPump)
{
    if ((m_peer == nullptr || (ownPump != 0 && m_threadPool == nullptr)) && !CreatePeer(ownPump))
    {
        return 0;
    }
    if (m_deviceAddress == nullptr && !CreateDeviceAddress())
    {
        return 0;
    }
    WCHAR name[MAX_SESSION_NAME];
    ToWide(sessionName, m_codePage, name, MAX_SESSION_NAME);
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = APPLICATION;
    desc.pwszSessionName = name;
    // Hosting is set first: the host's own player is created inside the call.
    m_hosting = true;
    if (FAILED(m_peer->Host(&desc, &m_deviceAddress, 1, nullptr, nullptr, nullptr, 0)))
    {
        m_hosting = false;
        return 0;
    }
    return 1;
}

// Needs the peer and device address to exist already, unlike Host, which makes them. With a thread
// pool the search only starts here and its answers arrive through later pumps; without one the
// call blocks until the search is over. An empty or null host name means a local search.
int NetSession::EnumHosts(const char* hostName)
{
    if (m_peer == nullptr || m_deviceAddress == nullptr)
    {
        return 0;
    }
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = APPLICATION;
    Release(m_hostAddress);
    // Without a host address the service searches the local network.
    const bool named = hostName != nullptr && hostName[0] != 0;
    if (named)
    {
        m_hostAddress = MakeTcpAddress();
        // The size of an ANSI string component counts its terminating zero, hence the added 1.
        if (m_hostAddress == nullptr ||
            FAILED(m_hostAddress->AddComponent(DPNA_KEY_HOSTNAME, hostName,
                                               static_cast<DWORD>(std::strlen(hostName) + 1),
                                               DPNA_DATATYPE_STRING_ANSI)))
        {
            Release(m_hostAddress);
            return 0;
        }
    }
    // Answers are appended to the table, so the last search's hosts must go before the new search
    // can bring any. Indexes handed out earlier stop being valid here.
    ClearHosts();
    int result = 1;
    if (m_threadPool != nullptr)
    {
        const HRESULT started = m_peer->EnumHosts(&desc, m_hostAddress, m_deviceAddress, nullptr, 0,
                                                  ENUM_COUNT, 0, 0, nullptr, &m_enumHandle, 0);
        // An asynchronous start reports itself as pending; any other result means there is no
        // operation to wait for or cancel.
        if (started != DPNSUCCESS_PENDING)
        {
            m_enumHandle = 0;
            result = 0;
        }
    }
    else if (FAILED(m_peer->EnumHosts(&desc, m_hostAddress, m_deviceAddress, nullptr, 0, ENUM_COUNT,
                                      0, 0, nullptr, nullptr, DPNENUMHOSTS_SYNC)))
    {
        result = 0;
    }
    Release(m_hostAddress);
    return result;
}

// The lock matters when there is no thread pool of our own: DirectPlay then delivers answers on
// its own threads while this one reads.
int NetSession::GetHostCount()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_hostCount;
}

// Returns the bytes written with the terminating zero, or 0 on failure, so an empty name gives 1.
// A name is never cut: one of 5 bytes needs a buffer of 6, and with 5 nothing is written.
int NetSession::GetHostName(int index, char* buffer, int bufferSize)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || index >= m_hostCount || buffer == nullptr)
    {
        return 0;
    }
    std::u32string characters;
    for (const WCHAR* c = m_hosts[index].name; *c != 0; ++c)
    {
        characters += static_cast<char32_t>(*c);
    }
    const CString name = ShowCharacters(characters, m_codePage);
    const int length = name.GetLength();
    if (length + 1 > bufferSize)
    {
        return 0;
    }
    std::memcpy(buffer, static_cast<const char*>(name), static_cast<size_t>(length));
    buffer[length] = 0;
    return length + 1;
}

// Opens the time window for retries. RetryConnect goes to StartConnect directly, so repeated tries
// leave this deadline where the first one put it.
int NetSession::ConnectTo(int index)
{
    if (!StartConnect(index))
    {
        return 0;
    }
    m_connectIndex = index;
    m_retryAt = 0;
    m_retryUntil = Now() + JOIN_RETRY_MS;
    return 1;
}

// Holds the lock across the call because the description and address passed to Connect live in the
// host table, which ClearHosts would release.
bool NetSession::StartConnect(int index)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_peer == nullptr || index < 0 || index >= m_hostCount)
    {
        return false;
    }
    HostRecord& host = m_hosts[index];
    DPNHANDLE handle = 0;
    const HRESULT result = m_peer->Connect(&host.desc, host.address, m_deviceAddress, nullptr,
                                           nullptr, nullptr, 0, nullptr, nullptr, &handle, 0);
    if (FAILED(result))
    {
        return false;
    }
    // The join has only started: the handle lets Close cancel it, and m_connected already reads
    // true until the completion message reports a failure.
    m_connectHandle = handle;
    m_connected = true;
    return true;
}

// Runs from Pump and does nothing until the time HandleMessage set; a time of 0 means no retry is
// waiting.
void NetSession::RetryConnect()
{
    if (m_retryAt == 0 || Now() < m_retryAt)
    {
        return;
    }
    // Cleared before the try, so each full-session answer leads to one new attempt.
    m_retryAt = 0;
    if (StartConnect(m_connectIndex))
    {
        return;
    }
    m_connected = false;
    // No completion message will come for a join that could not start, so one is made up here and
    // the owner hears of the failure through its usual callback.
    const DPNMSG_CONNECT_COMPLETE failed{sizeof failed, 0, nullptr, DPNERR_SESSIONFULL, 0};
    if (m_callbacks.connectComplete != nullptr)
    {
        m_callbacks.connectComplete(&failed, this);
    }
}

GUID NetSession::GetInstance() const
{
    DPN_APPLICATION_DESC desc{};
    DWORD size = sizeof desc;
    if (m_peer == nullptr || FAILED(m_peer->GetApplicationDesc(&desc, &size, 0)))
    {
        return GUID{};
    }
    return desc.guidInstance;
}

int NetSession::Send(const void* data, DWORD size, DPNID target)
{
    if (m_peer == nullptr)
    {
        return 0;
    }
    // The descriptor takes a non-const pointer, hence the cast. DirectPlay is told not to copy the
    // data, so the caller's buffer must stay valid during the send; the synchronous flag keeps the
    // call from returning before that.
    DPN_BUFFER_DESC buffer{size, static_cast<BYTE*>(const_cast<void*>(data))};
    return SUCCEEDED(m_peer->SendTo(target, &buffer, 1, 0, nullptr, nullptr,
                                    DPNSEND_SYNC | DPNSEND_NOLOOPBACK | DPNSEND_GUARANTEED |
                                        DPNSEND_NOCOPY))
               ? 1
               : 0;
}

// A failed query counts as nothing waiting, so NetPlay::KeepOrSend then sends at once instead of
// holding the state back.
bool NetSession::HasUnsentMessages(DPNID player)
{
    DWORD messages = 0;
    return m_peer != nullptr &&
           SUCCEEDED(m_peer->GetSendQueueInfo(player, &messages, nullptr, 0)) && messages != 0;
}

// Works only while hosting. The player stays counted, and listed if it has no seat, until the
// destroy message arrives.
int NetSession::RemovePlayer(DPNID player)
{
    return m_peer != nullptr && m_hosting && SUCCEEDED(m_peer->DestroyPeer(player, nullptr, 0, 0))
               ? 1
               : 0;
}

int NetSession::GetListenPort()
{
    if (m_peer == nullptr || !m_hosting)
    {
        return 0;
    }
    IDirectPlay8Address* address = nullptr;
    DWORD count = 1;
    if (FAILED(m_peer->GetLocalHostAddresses(&address, &count, 0)))
    {
        return 0;
    }
    DWORD port = 0;
    DWORD size = sizeof port;
    DWORD type = 0;
    const HRESULT result = address->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type);
    // The address belongs to this method once the call above has succeeded, so it is released
    // whether or not it names a port.
    address->Release();
    return SUCCEEDED(result) ? static_cast<int>(port) : 0;
}

void NetSession::Pump()
{
    // Everything the peers sent before this pass began is read and handled in it.
    const uint64_t passBegan = Now();
    if (m_threadPool != nullptr)
    {
        m_threadPool->DoWork(PUMP_SLICE_MS, 0);
    }
    // Set only after the work, so a join judged during this pass still sees the start of the pass
    // before. If passes begin at 1000 and 1400, a join handled in the second is judged with 1000,
    // since messages from after that may still be unread.
    m_heardUntil = passBegan;
    if (m_hosting)
    {
        // Each call removes at most one peer and marks it, so the loop ends once no unmarked peer
        // is overdue.
        while (RemoveUnseated())
        {
        }
    }
    RetryConnect();
    if (m_callbacks.pumped != nullptr)
    {
        m_callbacks.pumped(this);
    }
}

// A seated peer leaves the list without a recorded miss, and when it later goes, ForgetUnseated
// finds nothing to count against its address.
void NetSession::SetPlayerSeated(DPNID player)
{
    std::erase_if(m_unseated, [&](const Unseated& peer) { return peer.player == player; });
}

void NetSession::ForgetUnseated(DPNID player)
{
    const auto gone = std::find_if(m_unseated.begin(), m_unseated.end(),
                                   [&](const Unseated& peer) { return peer.player == player; });
    // Seated players and the host's own player are not listed, so their leaving counts for nothing
    // here.
    if (gone == m_unseated.end())
    {
        return;
    }
    // It held a place and went without a seat.
    m_joinMisses.Missed(gone->key, Now());
    m_unseated.erase(gone);
}

// Only the first request sets the time; asking again does not lengthen the peer's protected
// period.
void NetSession::SetPlayerAskedForSeat(DPNID player)
{
    for (Unseated& peer : m_unseated)
    {
        if (peer.player == player && !peer.asked)
        {
            peer.asked = true;
            peer.askedAt = Now();
        }
    }
}

dplay8::Admission NetSession::ChooseRoom(const std::vector<Unseated>& unseated,
                                         const dplay8::MissRecord& misses, const std::string& key,
                                         int places, uint64_t now, uint64_t heard)
{
    // A pass start later than now would make peers look older than they are, so it is capped.
    heard = std::min(heard, now);
    // Holders keep the order of the unseated list, because AdmitJoin uses the chosen holder's
    // index on that list.
    std::vector<dplay8::Holder> holders;
    holders.reserve(unseated.size());
    for (const Unseated& peer : unseated)
    {
        // Age is measured against what has been heard, not against the clock. A peer listed at
        // 5000 is young while heard is below 5000 + ANSWER_MS and no longer at that exact value,
        // unless it asked for a seat and REST_MS from then has not passed.
        const bool young =
            heard < peer.since + ANSWER_MS || (peer.asked && heard < peer.askedAt + REST_MS);
        holders.push_back(
            dplay8::Holder{peer.key, peer.since, young, peer.asked && !young, peer.removing});
    }
    // Seated players can outnumber a lowered limit; the negative difference must become 0 before
    // the cast, which would turn -1 into a huge count.
    return dplay8::Admit(holders, misses, key, static_cast<size_t>(std::max(places, 0)), now);
}

// Answers a join before its player exists. Session full tells the joiner to try again for a while,
// as HandleMessage does on its side; a rejection ends its attempt.
HRESULT NetSession::AdmitJoin(const DPNMSG_INDICATE_CONNECT& message)
{
    if (m_refuseJoins)
    {
        return DPNERR_HOSTREJECTEDCONNECTION;
    }
    // Peers on their way out no longer count; what the limit leaves beside the players that hold
    // a seat (the host's own among them) is for peers without one.
    const int removing = CountRemoving();
    const int unseated = static_cast<int>(m_unseated.size()) - removing;
    // The player count still includes peers being removed. With 8 players, a limit of 8 and 3
    // listed peers of which 1 is leaving, 8 - 1 - 2 gives 5 seated and leaves 3 places for peers
    // without a seat.
    const int seated = m_playerCount - removing - unseated;
    const std::string key = dplay8::SourceKey(HostOf(message.pAddressPlayer));
    // A joiner has answered late only if a whole pass after its time was up brought nothing from
    // it: a host whose pass came late (a long frame, a busy computer) has not yet read what its
    // joiners sent in time.
    const dplay8::Admission admission =
        ChooseRoom(m_unseated, m_joinMisses, key, m_playerLimit - seated, Now(), m_heardUntil);
    if (admission.verdict == dplay8::Admission::Wait)
    {
        return DPNERR_SESSIONFULL;
    }
    if (admission.verdict == dplay8::Admission::TurnAway)
    {
        return DPNERR_HOSTREJECTEDCONNECTION;
    }
    if (admission.verdict == dplay8::Admission::Replace)
    {
        // The peer stays listed until the session reports it gone.
        m_unseated[admission.replaced].removing = true;
        // The removal comes after the mark and is the last use of the index, since the destroy
        // message it leads to erases the entry.
        RemovePlayer(m_unseated[admission.replaced].player);
    }
    // Kept for OnCreatePlayer, which stores it with the new peer; the create message itself is not
    // asked for the address.
    m_joiningKey = key;
    return DPN_OK;
}

// Stops after one removal because the destroy message erases from the list being walked; Pump
// calls again for the rest. A peer is due exactly at since + SEAT_GRACE_MS.
bool NetSession::RemoveUnseated()
{
    const uint64_t now = Now();
    for (Unseated& peer : m_unseated)
    {
        if (!peer.removing && peer.since + SEAT_GRACE_MS <= now)
        {
            // The peer stays listed until the session reports it gone.
            peer.removing = true;
            // The mark set before this call keeps the next pass over the list from choosing the
            // same peer again.
            RemovePlayer(peer.player);
            return true;
        }
    }
    return false;
}

int NetSession::CountRemoving() const
{
    return static_cast<int>(std::count_if(m_unseated.begin(), m_unseated.end(),
                                          [](const Unseated& peer) { return peer.removing; }));
}

uint64_t NetSession::Now() const
{
    if (m_clock)
    {
        return m_clock();
    }
    // The steady clock does not follow changes to the system time, so waits and deadlines hold.
    // Its origin is arbitrary; only differences between two readings mean anything.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Can be called on a session in any stage of building, and again after that. Running operations
// are cancelled first, then the peer is closed, and the thread pool goes last because it carries
// the peer's work.
void NetSession::Close()
{
    if (m_peer != nullptr)
    {
        if (m_enumHandle != 0)
        {
            m_peer->CancelAsyncOperation(m_enumHandle, DPNCANCEL_ENUM);
        }
        if (m_connectHandle != 0)
        {
            m_peer->CancelAsyncOperation(m_connectHandle, DPNCANCEL_CONNECT);
        }
        // Only this session's close shows its wait.
        DirectPlay8SetCloseStep(m_closeWait);
        m_peer->Close(0);
        DirectPlay8SetCloseStep(nullptr);
        Release(m_peer);
    }
    ClearHosts();
    Release(m_deviceAddress);
    Release(m_hostAddress);
    if (m_threadPool != nullptr)
    {
        m_threadPool->Close(0);
        Release(m_threadPool);
    }
    // The state is reset only after the closing calls, because messages handled during them still
    // change the counts and lists.
    m_localPlayer = 0;
    m_hostPlayer = 0;
    m_enumHandle = 0;
    m_connectHandle = 0;
    m_terminated = false;
    m_connected = false;
    m_hosting = false;
    // The next session starts afresh: no players and joins accepted.
    m_playerCount = 0;
    // The largest value stands for no limit until one is set.
    m_playerLimit = INT32_MAX;
    m_refuseJoins = false;
    m_answerSearches = true;
    m_unseated.clear();
    m_joinMisses.Clear();
    m_joiningKey.clear();
    m_connectIndex = -1;
    m_retryAt = 0;
    m_retryUntil = 0;
}

void NetSession::ClearHosts()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < m_hostCount; ++i)
    {
        Release(m_hosts[i].address);
    }
    m_hostCount = 0;
}

// The context is the pointer given to Initialize, which leads from DirectPlay's plain callback
// back to the session.
HRESULT NetSession::OnMessage(void* context, DWORD messageId, void* message)
{
    return static_cast<NetSession*>(context)->HandleMessage(messageId, message);
}

// For a join request the returned code decides whether the peer gets in, and for a search query
// whether it is answered; other messages return success.
HRESULT NetSession::HandleMessage(DWORD messageId, void* message)
{
    switch (messageId)
    {
    case DPN_MSGID_RECEIVE:
        if (m_callbacks.receive != nullptr)
        {
            // Returning success gives the message's buffer back to DirectPlay, so the receiver
            // must copy whatever it wants to keep.
            m_callbacks.receive(static_cast<DPNMSG_RECEIVE*>(message), this);
        }
        break;
    case DPN_MSGID_ENUM_HOSTS_RESPONSE:
        OnEnumResponse(*static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message));
        break;
    case DPN_MSGID_ENUM_HOSTS_QUERY:
        // A failure leaves the query unanswered, which every seeker takes as no game there.
        return m_answerSearches ? DPN_OK : DPNERR_HOSTREJECTEDCONNECTION;
    case DPN_MSGID_INDICATE_CONNECT:
        // A full session makes room by removing a peer that holds no seat, so that such peers
        // never keep out one who would take a seat.
        return AdmitJoin(*static_cast<DPNMSG_INDICATE_CONNECT*>(message));
    case DPN_MSGID_CONNECT_COMPLETE:
    {
        // The window is checked against the full pause, the longest that can be drawn. For a pause
        // of 200 ms the draw adds 0 to 100 to a fixed 100, so the next try comes 100 to 200 ms
        // from now.
        const auto* const complete = static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
        // A host that can make no place yet may make one shortly: the join tries again, for a
        // while, before the player hears of it.
        if (complete->hResultCode == DPNERR_SESSIONFULL &&
            Now() + JOIN_RETRY_PAUSE_MS < m_retryUntil)
        {
            // Tries at a steady pace could meet a storm's own pace every time: a place freed just
            // after each try would always go to the storm.
            m_retryAt =
                Now() + JOIN_RETRY_PAUSE_MS / 2 + m_retryJitter() % (JOIN_RETRY_PAUSE_MS / 2 + 1);
            // The owner is told nothing yet and m_connected stays true; RetryConnect takes over
            // from the next pump.
            break;
        }
        if (SUCCEEDED(complete->hResultCode))
        {
            m_localPlayer = complete->dpnidLocal;
            m_connected = true;
        }
        else
        {
            // A refused or failed join leaves no session behind.
            m_connected = false;
        }
        if (m_callbacks.connectComplete != nullptr)
        {
            m_callbacks.connectComplete(complete, this);
        }
        break;
    }
    case DPN_MSGID_CREATE_PLAYER:
        OnCreatePlayer(*static_cast<DPNMSG_CREATE_PLAYER*>(message));
        break;
    case DPN_MSGID_DESTROY_PLAYER:
    {
        const auto* const destroyed = static_cast<DPNMSG_DESTROY_PLAYER*>(message);
        // The count covers the local player too and is lowered before the callback, so the owner
        // finds it up to date.
        --m_playerCount;
        ForgetUnseated(destroyed->dpnidPlayer);
        if (m_localPlayer == destroyed->dpnidPlayer)
        {
            m_localPlayer = 0;
        }
        if (m_hostPlayer == destroyed->dpnidPlayer)
        {
            m_hostPlayer = 0;
        }
        if (m_callbacks.destroyPlayer != nullptr)
        {
            m_callbacks.destroyPlayer(destroyed, this);
        }
        break;
    }
    case DPN_MSGID_TERMINATE_SESSION:
        // Only noted here; the peer object stays until Close, which also clears the flag.
        m_terminated = true;
        if (m_callbacks.terminateSession != nullptr)
        {
            m_callbacks.terminateSession(this);
        }
        break;
    case DPN_MSGID_ASYNC_OP_COMPLETE:
    {
        const DPNHANDLE handle = static_cast<DPNMSG_ASYNC_OP_COMPLETE*>(message)->hAsyncOp;
        // A handle of 0 means no operation is running, so it must not match an idle member.
        if (handle != 0 && handle == m_enumHandle)
        {
            // Cleared before the callback, which may start a new search; clearing it afterwards
            // would lose the new search's handle.
            m_enumHandle = 0;
            if (m_callbacks.asyncOpComplete != nullptr)
            {
                m_callbacks.asyncOpComplete(this);
            }
        }
        else if (handle != 0 && handle == m_connectHandle)
        {
            m_connectHandle = 0;
        }
        break;
    }
    default:
        break;
    }
    return DPN_OK;
}

// Keeps one entry per session instance, however often a host answers. Answers past MAX_HOSTS are
// dropped.
void NetSession::OnEnumResponse(const DPNMSG_ENUM_HOSTS_RESPONSE& response)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const DPN_APPLICATION_DESC* const desc = response.pApplicationDescription;
    if (m_hostCount >= MAX_HOSTS || desc == nullptr || response.pAddressSender == nullptr)
    {
        return;
    }
    for (int i = 0; i < m_hostCount; ++i)
    {
        if (m_hosts[i].desc.guidInstance == desc->guidInstance)
        {
            return;
        }
    }
    HostRecord& host = m_hosts[m_hostCount];
    // The message's address is only lent for the callback, so the table takes its own copy, which
    // ClearHosts releases.
    if (FAILED(response.pAddressSender->Duplicate(&host.address)))
    {
        host.address = nullptr;
        return;
    }
    host.desc = *desc;
    int length = 0;
    for (const WCHAR* c = desc->pwszSessionName;
         c != nullptr && *c != 0 && length < MAX_SESSION_NAME - 1; ++c)
    {
        host.name[length++] = *c;
    }
    host.name[length] = 0;
    // The structure copy above still points into the message. StartConnect uses this description
    // much later, so the name must point to the record's own copy and the other pointers be
    // cleared with their sizes.
    host.desc.pwszSessionName = host.name;
    host.desc.pwszPassword = nullptr;
    host.desc.pvReservedData = nullptr;
    host.desc.dwReservedDataSize = 0;
    host.desc.pvApplicationReservedData = nullptr;
    host.desc.dwApplicationReservedDataSize = 0;
    // Raised last, so a slot counts as a host only once it is complete.
    ++m_hostCount;
}

void NetSession::OnCreatePlayer(const DPNMSG_CREATE_PLAYER& message)
{
    ++m_playerCount;
    DWORD size = 0;
    // The first call only asks for the size: the player's information is a structure followed by
    // data of varying length.
    if (m_peer != nullptr &&
        m_peer->GetPeerInfo(message.dpnidPlayer, nullptr, &size, 0) == DPNERR_BUFFERTOOSMALL &&
        size >= sizeof(DPN_PLAYER_INFO))
    {
        // The buffer lives for this message only.
        std::vector<BYTE> buffer(size);
        auto* const info = reinterpret_cast<DPN_PLAYER_INFO*>(buffer.data());
        // DirectPlay expects the structure's size to be filled in before it writes to the buffer.
        info->dwSize = sizeof(DPN_PLAYER_INFO);
        if (SUCCEEDED(m_peer->GetPeerInfo(message.dpnidPlayer, info, &size, 0)))
        {
            if ((info->dwPlayerFlags & DPNPLAYER_LOCAL) != 0)
            {
                m_localPlayer = message.dpnidPlayer;
            }
            if ((info->dwPlayerFlags & DPNPLAYER_HOST) != 0)
            {
                m_hostPlayer = message.dpnidPlayer;
            }
        }
    }
    // Needs the local id found just above; without it the host's own player would be listed as a
    // peer without a seat and later removed.
    if (m_hosting && message.dpnidPlayer != m_localPlayer)
    {
        m_unseated.push_back(Unseated{message.dpnidPlayer, m_joiningKey, Now()});
    }
    m_joiningKey.clear();
    // The callback comes last, so an owner that seats the peer at once finds it already on the
    // list to take off.
    if (m_callbacks.createPlayer != nullptr)
    {
        m_callbacks.createPlayer(&message, this);
    }
}
