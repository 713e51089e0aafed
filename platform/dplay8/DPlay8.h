// Our stand-in for the peer-to-peer network service: sessions over TCP in a star through the host,
// host enumeration at a typed address (over TCP) or on the local network (a UDP broadcast when no
// host address is given), guaranteed in-order messages. It runs no threads: a thread
// pool object set to zero threads hands out all the work in its DoWork, and every message handler
// runs inside that call (or inside the synchronous call that caused it, such as Host). Only what
// the game's network session calls is declared here; the numeric values are ours except where the
// game relies on one.
#pragma once

#include <cstdint>
#include <functional>

#include "win32/Win32Com.h"
#include "win32/Win32Text.h"
#include "win32/Win32Types.h"

using DPNID = uint32_t;
using DPNHANDLE = uint32_t;
using PDPNHANDLE = DPNHANDLE*;

// The target that reaches every other player of the session.
constexpr DPNID DPNID_ALL_PLAYERS_GROUP = 0;

// Results.
constexpr HRESULT DPN_OK = S_OK;
constexpr HRESULT DPNSUCCESS_PENDING = 0x0015800E;
constexpr HRESULT DPNERR_GENERIC = E_FAIL;
constexpr HRESULT DPNERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DPNERR_INVALIDPOINTER = E_POINTER;
constexpr HRESULT DPNERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DPNERR_ALREADYCONNECTED = static_cast<HRESULT>(0x80158050u);
constexpr HRESULT DPNERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x80158060u);
constexpr HRESULT DPNERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x80158070u);
constexpr HRESULT DPNERR_CONNECTIONLOST = static_cast<HRESULT>(0x801580A0u);
constexpr HRESULT DPNERR_DOESNOTEXIST = static_cast<HRESULT>(0x80158120u);
constexpr HRESULT DPNERR_HOSTREJECTEDCONNECTION = static_cast<HRESULT>(0x80158260u);
constexpr HRESULT DPNERR_INVALIDAPPLICATION = static_cast<HRESULT>(0x80158290u);
constexpr HRESULT DPNERR_INVALIDHANDLE = static_cast<HRESULT>(0x80158300u);
constexpr HRESULT DPNERR_INVALIDHOSTADDRESS = static_cast<HRESULT>(0x80158310u);
constexpr HRESULT DPNERR_INVALIDINSTANCE = static_cast<HRESULT>(0x80158330u);
constexpr HRESULT DPNERR_INVALIDFLAGS = static_cast<HRESULT>(0x80158360u);
constexpr HRESULT DPNERR_INVALIDPLAYER = static_cast<HRESULT>(0x80158380u);
// The host can make no place for the joiner now, but may shortly.
constexpr HRESULT DPNERR_SESSIONFULL = static_cast<HRESULT>(0x801584C0u);
constexpr HRESULT DPNERR_NOCONNECTION = static_cast<HRESULT>(0x80158440u);
constexpr HRESULT DPNERR_NOTHOST = static_cast<HRESULT>(0x80158490u);
constexpr HRESULT DPNERR_NOTREADY = static_cast<HRESULT>(0x801584A0u);
constexpr HRESULT DPNERR_TIMEDOUT = static_cast<HRESULT>(0x80158500u);
constexpr HRESULT DPNERR_UNINITIALIZED = static_cast<HRESULT>(0x80158520u);
constexpr HRESULT DPNERR_UNSUPPORTED = static_cast<HRESULT>(0x80158530u);
constexpr HRESULT DPNERR_USERCANCEL = static_cast<HRESULT>(0x80158560u);

// Message identifiers handed to the message handler.
constexpr DWORD DPN_MSGID_ASYNC_OP_COMPLETE = 0xFFFF0001;
constexpr DWORD DPN_MSGID_CONNECT_COMPLETE = 0xFFFF0005;
constexpr DWORD DPN_MSGID_CREATE_PLAYER = 0xFFFF0007;
constexpr DWORD DPN_MSGID_DESTROY_PLAYER = 0xFFFF0009;
constexpr DWORD DPN_MSGID_ENUM_HOSTS_QUERY = 0xFFFF000B;
constexpr DWORD DPN_MSGID_ENUM_HOSTS_RESPONSE = 0xFFFF000C;
constexpr DWORD DPN_MSGID_INDICATE_CONNECT = 0xFFFF000E;
constexpr DWORD DPN_MSGID_RECEIVE = 0xFFFF0011;
constexpr DWORD DPN_MSGID_TERMINATE_SESSION = 0xFFFF0016;

// Flags. The game's send passes SYNC | NOLOOPBACK | GUARANTEED | NOCOPY = 0x80000029.
constexpr DWORD DPNSEND_NOCOPY = 0x0001;
constexpr DWORD DPNSEND_GUARANTEED = 0x0008;
constexpr DWORD DPNSEND_NOLOOPBACK = 0x0020;
constexpr DWORD DPNSEND_SYNC = 0x80000000;
constexpr DWORD DPNENUMHOSTS_SYNC = 0x80000000;
constexpr DWORD DPNCANCEL_CONNECT = 0x0001;
constexpr DWORD DPNCANCEL_ENUM = 0x0004;
constexpr DWORD DPNPLAYER_LOCAL = 0x0002;
constexpr DWORD DPNPLAYER_HOST = 0x0004;
constexpr DWORD DPNDESTROYPLAYERREASON_NORMAL = 0x0001;
constexpr DWORD DPNDESTROYPLAYERREASON_CONNECTIONLOST = 0x0002;
constexpr DWORD DPNDESTROYPLAYERREASON_HOSTDESTROYEDPLAYER = 0x0004;

// Address components. A host name may carry a port (“name:port”, “[v6]:port”); the port
// component, when present, takes precedence.
extern const WCHAR* const DPNA_KEY_HOSTNAME;
extern const WCHAR* const DPNA_KEY_PORT;
constexpr DWORD DPNA_DATATYPE_STRING = 0x0001;
constexpr DWORD DPNA_DATATYPE_DWORD = 0x0002;
constexpr DWORD DPNA_DATATYPE_STRING_ANSI = 0x0005;

// The one service provider: TCP/IP over IPv4 and IPv6.
extern const GUID CLSID_DP8SP_TCPIP;
extern const CLSID CLSID_DirectPlay8Peer;
extern const CLSID CLSID_DirectPlay8ThreadPool;
extern const CLSID CLSID_DirectPlay8Address;
extern const IID IID_IDirectPlay8Peer;
extern const IID IID_IDirectPlay8ThreadPool;
extern const IID IID_IDirectPlay8Address;

// The port a host listens on when its device address names none; when it is taken the host takes
// the next free one of HOST_PORT_SPAN ports. An enumeration asks every port of that span. Every
// host also answers searches of the local network on the first free UDP port of the same span.
constexpr DWORD DPLAY8_GAME_PORT = 26417;
constexpr DWORD DPLAY8_HOST_PORT_SPAN = 16;

struct DPN_APPLICATION_DESC
{
    DWORD dwSize;
    DWORD dwFlags;
    GUID guidInstance;
    GUID guidApplication;
    DWORD dwMaxPlayers;
    DWORD dwCurrentPlayers;
    WCHAR* pwszSessionName;
    WCHAR* pwszPassword;
    void* pvReservedData;
    DWORD dwReservedDataSize;
    void* pvApplicationReservedData;
    DWORD dwApplicationReservedDataSize;
};

struct DPN_BUFFER_DESC
{
    DWORD dwBufferSize;
    BYTE* pBufferData;
};

struct DPN_PLAYER_INFO
{
    DWORD dwSize;
    DWORD dwInfoFlags;
    WCHAR* pwszName;
    void* pvData;
    DWORD dwDataSize;
    DWORD dwPlayerFlags;
};

struct IDirectPlay8Address;

struct DPNMSG_RECEIVE
{
    DWORD dwSize;
    DPNID dpnidSender;
    void* pvPlayerContext;
    BYTE* pReceiveData;
    DWORD dwReceiveDataSize;
    DPNHANDLE hBufferHandle;
};

struct DPNMSG_CREATE_PLAYER
{
    DWORD dwSize;
    DPNID dpnidPlayer;
    void* pvPlayerContext;
};

struct DPNMSG_DESTROY_PLAYER
{
    DWORD dwSize;
    DPNID dpnidPlayer;
    void* pvPlayerContext;
    DWORD dwReason;
};

struct DPNMSG_ENUM_HOSTS_QUERY
{
    DWORD dwSize;
    IDirectPlay8Address* pAddressSender;
    IDirectPlay8Address* pAddressDevice;
};

struct DPNMSG_ENUM_HOSTS_RESPONSE
{
    DWORD dwSize;
    IDirectPlay8Address* pAddressSender;
    IDirectPlay8Address* pAddressDevice;
    const DPN_APPLICATION_DESC* pApplicationDescription;
    void* pvUserContext;
    DWORD dwRoundTripLatencyMS;
};

// A join to a hosted session, before the host answers it: pAddressPlayer holds the host it came
// from (no port), for the call only. A join the handler accepts has its player created right after
// the call, before any other message is delivered, unless the session was closed meanwhile.
struct DPNMSG_INDICATE_CONNECT
{
    DWORD dwSize;
    IDirectPlay8Address* pAddressPlayer;
    IDirectPlay8Address* pAddressDevice;
};

struct DPNMSG_CONNECT_COMPLETE
{
    DWORD dwSize;
    DPNHANDLE hAsyncOp;
    void* pvUserContext;
    HRESULT hResultCode;
    DPNID dpnidLocal;
};

struct DPNMSG_TERMINATE_SESSION
{
    DWORD dwSize;
    HRESULT hResultCode;
};

struct DPNMSG_ASYNC_OP_COMPLETE
{
    DWORD dwSize;
    DPNHANDLE hAsyncOp;
    void* pvUserContext;
    HRESULT hResultCode;
};

using PFNDPNMESSAGEHANDLER = HRESULT (*)(void* context, DWORD messageId, void* message);

// An address: the service provider and named components. Objects count their references and
// delete themselves at the last Release.
struct IDirectPlay8Address
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT Duplicate(IDirectPlay8Address** copy) = 0;
    virtual HRESULT SetSP(const GUID* serviceProvider) = 0;
    virtual HRESULT AddComponent(const WCHAR* key, const void* data, DWORD size, DWORD type) = 0;
    // Copies a component into data (size: capacity in, bytes needed out; DPNERR_BUFFERTOOSMALL
    // when it does not fit).
    virtual HRESULT GetComponentByName(const WCHAR* key, void* data, DWORD* size, DWORD* type) = 0;

protected:
    ~IDirectPlay8Address() = default;
};

struct IDirectPlay8Peer
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
    // Starts a session; the host's own player is created (local and host flags) before it returns.
    virtual HRESULT Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address** deviceAddresses,
                         DWORD deviceCount, const void* security, const void* credentials,
                         void* playerContext, DWORD flags) = 0;
    virtual HRESULT EnumHosts(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host,
                              IDirectPlay8Address* device, const void* userData, DWORD userDataSize,
                              DWORD enumCount, DWORD retryInterval, DWORD timeOut,
                              void* userContext, DPNHANDLE* handle, DWORD flags) = 0;
    virtual HRESULT Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host,
                            IDirectPlay8Address* device, const void* security,
                            const void* credentials, const void* userConnectData,
                            DWORD userConnectDataSize, void* playerContext, void* asyncContext,
                            DPNHANDLE* handle, DWORD flags) = 0;
    // Guaranteed and in order; the data is taken before it returns. Never delivered to the sender.
    // A client's message reaches the host alone, whatever the target: the host relays nothing.
    virtual HRESULT SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD bufferCount,
                           DWORD timeOut, void* asyncContext, DPNHANDLE* handle, DWORD flags) = 0;
    virtual HRESULT GetPeerInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
    // The session hosted or joined (size: capacity in, bytes needed out): its instance, the same on
    // every computer in it, and its application; the other fields are zero.
    virtual HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* desc, DWORD* size, DWORD flags) = 0;
    // The messages to a player, and their bytes, that are queued and not yet wholly handed to the
    // network (either pointer may be null); flags must be 0. A client's messages all go through
    // the host, so every other player's queue is its link to the host.
    virtual HRESULT GetSendQueueInfo(DPNID player, DWORD* messages, DWORD* bytes, DWORD flags) = 0;
    // The host removes a player from the session; the player's computer sees the session end.
    virtual HRESULT DestroyPeer(DPNID player, const void* data, DWORD size, DWORD flags) = 0;
    // The addresses a host listens on (one per listening socket, numeric host and port).
    virtual HRESULT GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count,
                                          DWORD flags) = 0;
    virtual HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD flags) = 0;
    // Ends the session: what is queued on its connections still goes out, for a bounded time, and
    // then everything ends; no message is delivered from here on.
    virtual HRESULT Close(DWORD flags) = 0;

protected:
    ~IDirectPlay8Peer() = default;
};

struct IDirectPlay8ThreadPool
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
    virtual HRESULT Close(DWORD flags) = 0;
    // Only zero threads are supported: all work is done inside DoWork.
    virtual HRESULT SetThreadCount(DWORD processor, DWORD threads, DWORD flags) = 0;
    // Does the pending work of every peer of the process and returns as soon as there is none:
    // sockets are polled without waiting.
    virtual HRESULT DoWork(DWORD allowedMilliseconds, DWORD flags) = 0;

protected:
    ~IDirectPlay8ThreadPool() = default;
};

// Makes a peer, a thread pool or an address (the class) and answers the asked interface with one
// reference. The object-model's own class factory belongs to the movie layer and makes only its
// filter graphs, so the network objects have this factory of their own.
HRESULT DirectPlay8Create(REFCLSID clsid, REFIID iid, void** object);

// While a peer's Close waits for its connections to deliver what they still carry (seconds at
// most), it calls the step between its looks, on the closing thread: a program keeps its window
// drawn with it. One step for the process; an empty one for none.
void DirectPlay8SetCloseStep(std::function<void()> step);
