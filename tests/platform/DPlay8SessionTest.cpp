// Whole sessions between peers of this process over loopback: what every peer's handler is told,
// in order and with every field, from the search to the last leaving, and what each call answers
// in every state a peer can be in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "support/CaseNames.h"
#include "support/net/ListeningPort.h"

namespace
{
// An application of this process alone: the hosts and searches of test programs running beside it
// neither answer nor find its sessions.
GUID Application()
{
    // The value depends on the process id and constants alone, so separate calls agree: what Desc
    // puts into hosts, searches and joins compares equal to what the joiner tests read back from
    // the join frame.
    return GUID{static_cast<uint32_t>(getpid()), 0x5E55, 0x7E57, {9, 4, 0, 1, 0, 0, 0, 1}};
}

// What a handler is told, one line a message: player ids as "#id" (named at the end), the
// session's name and address as the message carries them.
class Transcript
{
public:
    // Registered by Computer with its own transcript as the context, which therefore has to be
    // alive and at the same address whenever a message arrives. The call appends one line and
    // returns, so it does not call back into the peer.
    static HRESULT Handle(void* context, DWORD id, void* message)
    {
        auto* const self = static_cast<Transcript*>(context);
        // Line does more than format: it also sets foundInstance and connectedAs. WorkUntil
        // conditions can therefore watch either the number of lines or these fields.
        self->lines.push_back(self->Line(id, message));
        // A join request is the one message whose result is taken from answerJoin; the others are
        // answered DPN_OK whatever that field holds.
        return id == DPN_MSGID_INDICATE_CONNECT ? self->answerJoin : DPN_OK;
    }

    // The lines with every "#id" of a named player replaced by its name.
    std::vector<std::string> Named(const std::map<DPNID, std::string>& names) const
    {
        std::vector<std::string> named;
        // Taken by value because the replacement edits the line in place, while the recorded lines
        // keep their numeric ids and this method stays const.
        for (std::string line : lines)
        {
            for (const auto& [id, name] : names)
            {
                const std::string token = "#" + std::to_string(id);
                // The search resumes behind the inserted name, so the name's own text is not
                // scanned again. With 7002 named "bea", "destroy #7002 reason 1" becomes "destroy
                // bea reason 1".
                for (size_t at = line.find(token); at != std::string::npos;
                     at = line.find(token, at + name.size()))
                {
                    line.replace(at, token.size(), name);
                }
            }
            named.push_back(line);
        }
        return named;
    }

    // Grows by one line a message and is not cleared, so tests wait for a total count and may
    // address a line by its index. The order is the order of the handler's calls.
    std::vector<std::string> lines;
    HRESULT answerJoin = DPN_OK;
    // The first session an enumeration reported.
    GUID foundInstance{};
    // Stays 0 until a join completes. A failed join reports the id 0 as well, so a wait for a
    // value other than 0 ends on success alone and otherwise runs into WorkUntil's time limit.
    DPNID connectedAs = 0;

private:
    static std::string Id(DPNID id) { return "#" + std::to_string(id); }

    static std::string Hex(uint32_t value)
    {
        // Eight digits and the terminator take nine of the sixteen bytes. Results are padded to
        // full width, so DPN_OK reads "00000000" and expected lines can be compared as plain text.
        char text[16];
        std::snprintf(text, sizeof text, "%08X", value);
        return text;
    }

    // Tells the host of an address in a form that is the same in each run: the port number varies
    // because the system picks it, so its mere presence is shown as ":port". A null address, a
    // missing host name or one that is not an ANSI string gives "(none)".
    static std::string HostOf(IDirectPlay8Address* address)
    {
        char host[256] = {};
        DWORD size = sizeof host;
        DWORD type = 0;
        if (address == nullptr ||
            address->GetComponentByName(DPNA_KEY_HOSTNAME, host, &size, &type) != DPN_OK ||
            type != DPNA_DATATYPE_STRING_ANSI)
        {
            return "(none)";
        }
        DWORD port = 0;
        // The size is passed by pointer and was used for the host name, so it is set again to the
        // room that the port variable offers.
        size = sizeof port;
        const bool hasPort =
            address->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type) == DPN_OK;
        // A listener of both kinds sees an IPv4 peer under its mapped address.
        std::string text(host);
        if (text.starts_with("::ffff:"))
        {
            text.erase(0, std::strlen("::ffff:"));
        }
        return text + (hasPort ? ":port" : "");
    }

    // Turns one message into its line by casting it to the structure that belongs to its id. A
    // field that is left out of the line here is not checked by any transcript comparison.
    std::string Line(DWORD id, void* message)
    {
        switch (id)
        {
        case DPN_MSGID_CREATE_PLAYER:
            return "create " + Id(static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer);
        case DPN_MSGID_DESTROY_PLAYER:
        {
            const auto& destroyed = *static_cast<DPNMSG_DESTROY_PLAYER*>(message);
            return "destroy " + Id(destroyed.dpnidPlayer) + " reason " +
                   std::to_string(destroyed.dwReason);
        }
        case DPN_MSGID_RECEIVE:
        {
            const auto& received = *static_cast<DPNMSG_RECEIVE*>(message);
            // The payload is raw bytes with a length and no promised terminator, so the string is
            // built from both pointer and size.
            return "receive from " + Id(received.dpnidSender) + " \"" +
                   std::string(reinterpret_cast<const char*>(received.pReceiveData),
                               received.dwReceiveDataSize) +
                   "\"";
        }
        case DPN_MSGID_INDICATE_CONNECT:
            return "join from " +
                   HostOf(static_cast<DPNMSG_INDICATE_CONNECT*>(message)->pAddressPlayer);
        case DPN_MSGID_ENUM_HOSTS_QUERY:
            return "asked";
        case DPN_MSGID_ENUM_HOSTS_RESPONSE:
        {
            const auto& response = *static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
            const DPN_APPLICATION_DESC& desc = *response.pApplicationDescription;
            // Written on each response, so with several answers it holds the instance of the
            // latest one. SearchAndJoin reads it after its search has ended.
            foundInstance = desc.guidInstance;
            std::string name;
            // A null session name leaves the text empty. The cast keeps one char a letter, which
            // is enough for the plain ASCII names used by these tests.
            for (const WCHAR* c = desc.pwszSessionName; c != nullptr && *c != 0; ++c)
            {
                name += static_cast<char>(*c);
            }
            // The user context is printed as the decimal value of its pointer. A test passes the
            // address of a local variable and looks for the same number, while a null context
            // prints as 0.
            return "found \"" + name + "\" players " + std::to_string(desc.dwCurrentPlayers) +
                   " of " + std::to_string(desc.dwMaxPlayers) + " flags " +
                   std::to_string(desc.dwFlags) + " at " + HostOf(response.pAddressSender) +
                   " context " +
                   std::to_string(reinterpret_cast<uintptr_t>(response.pvUserContext));
        }
        case DPN_MSGID_CONNECT_COMPLETE:
        {
            const auto& complete = *static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
            // Kept apart from the line so that Join and the tests can use the id without parsing
            // text.
            connectedAs = complete.dpnidLocal;
            return "connected " + Hex(static_cast<uint32_t>(complete.hResultCode)) + " as " +
                   Id(complete.dpnidLocal) + " op " + std::to_string(complete.hAsyncOp) +
                   " context " +
                   std::to_string(reinterpret_cast<uintptr_t>(complete.pvUserContext));
        }
        case DPN_MSGID_ASYNC_OP_COMPLETE:
        {
            const auto& done = *static_cast<DPNMSG_ASYNC_OP_COMPLETE*>(message);
            return "done op " + std::to_string(done.hAsyncOp) + " " +
                   Hex(static_cast<uint32_t>(done.hResultCode)) + " context " +
                   std::to_string(reinterpret_cast<uintptr_t>(done.pvUserContext));
        }
        case DPN_MSGID_TERMINATE_SESSION:
            return "terminated " +
                   Hex(static_cast<uint32_t>(
                       static_cast<DPNMSG_TERMINATE_SESSION*>(message)->hResultCode));
        default:
            // A message without a case above still leaves a line, so an unexpected one breaks the
            // exact comparison of a transcript instead of passing unnoticed.
            return "message " + Hex(id);
        }
    }
};

// A peer of this process with its transcript.
struct Computer
{
    // Passing false leaves the peer created but without a handler, which the Uninitialized stage
    // of the call table needs.
    explicit Computer(bool initialize = true)
    {
        DirectPlay8Create(CLSID_DirectPlay8Peer, IID_IDirectPlay8Peer,
                          reinterpret_cast<void**>(&peer));
        if (initialize)
        {
            // The peer is given the address of this object's transcript. The object must therefore
            // stay where it was built for as long as the peer can deliver messages.
            peer->Initialize(&transcript, &Transcript::Handle, 0);
        }
    }
    // A copy would share the peer pointer and release it a second time, and the peer would go on
    // reporting to the transcript of the first object.
    Computer(const Computer&) = delete;
    Computer& operator=(const Computer&) = delete;
    // The body runs before the members are destroyed, so the transcript still exists while the
    // peer closes. Close is also reached here for peers that a test closed itself or that were not
    // initialized, and its result is ignored.
    ~Computer()
    {
        peer->Close(0);
        peer->Release();
    }

    // Owned by this object: the destructor releases it. Subject carries the same pointer without
    // owning it.
    IDirectPlay8Peer* peer = nullptr;
    Transcript transcript;
};

// Builds a TCP/IP address that the caller has to release. A null host leaves the host name out, as
// for a device to listen on; a negative port leaves the port out, whereas port 0 is added as a
// component with the value 0.
IDirectPlay8Address* Address(const char* host, int port)
{
    IDirectPlay8Address* address = nullptr;
    DirectPlay8Create(CLSID_DirectPlay8Address, IID_IDirectPlay8Address,
                      reinterpret_cast<void**>(&address));
    address->SetSP(&CLSID_DP8SP_TCPIP);
    if (host != nullptr)
    {
        address->AddComponent(DPNA_KEY_HOSTNAME, host, static_cast<DWORD>(std::strlen(host) + 1),
                              DPNA_DATATYPE_STRING_ANSI);
    }
    if (port >= 0)
    {
        const DWORD value = static_cast<DWORD>(port);
        address->AddComponent(DPNA_KEY_PORT, &value, sizeof value, DPNA_DATATYPE_DWORD);
    }
    return address;
}

// The default instance is the zero GUID, used for hosting and searching. A join that is meant to
// reach a session passes the instance it has found or read from the host. Fields not set here stay
// zero.
DPN_APPLICATION_DESC Desc(const GUID& instance = {})
{
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = Application();
    desc.guidInstance = instance;
    return desc;
}

// The port a hosting peer listens on.
int ListenPort(Computer& host)
{
    return ListeningPort(host.peer);
}

// Hosts a session named name for up to players players on a port the system chooses; returns its
// port.
int Host(Computer& host, const wchar_t* name, DWORD players)
{
    // Port 0 lets several tests and processes host at the same time without agreeing on a number;
    // the port really taken is read back at the end.
    IDirectPlay8Address* device = Address(nullptr, 0);
    DPN_APPLICATION_DESC desc = Desc();
    std::wstring session(name);
    std::vector<WCHAR> wide(session.begin(), session.end());
    // The range of a std::wstring leaves its terminator out, so it is added here; the name is
    // passed as a bare pointer with no length.
    wide.push_back(0);
    // The pointer refers to a local vector, so the description must not be used after this
    // function returns.
    desc.pwszSessionName = wide.data();
    desc.dwMaxPlayers = players;
    // An ASSERT returns without a value and so does not compile in a function that returns int.
    // After a failure here the code goes on to ask for the port, and the test is marked as failed.
    EXPECT_EQ(host.peer->Host(&desc, &device, 1, nullptr, nullptr, nullptr, 0), DPN_OK);
    device->Release();
    return ListenPort(host);
}

// Gives every peer of the process its work until done holds; false when it does not within a
// bound far beyond what the loopback takes.
bool WorkUntil(IDirectPlay8ThreadPool* pool, const std::function<bool()>& done)
{
    // The limit is measured in real time, not by the clock that the joiner fixture hands to the
    // peers. A test that holds that clock still therefore still ends when its condition is not
    // met.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before any work is done, so one that already holds costs nothing. It
    // is called once a round and may act itself: the joiner fixture accepts connections and reads
    // frames inside it.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        // Handlers run from here when the pool has no threads of its own, so the transcripts grow
        // between two tests of the condition.
        pool->DoWork(0, 0);
        // A short pause between rounds gives the loopback time to carry data and keeps the loop
        // from using a whole processor.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// DPNSEND_SYNC makes the call answer with its result instead of a pending handle, so no completion
// line appears in the transcript. DPNSEND_NOLOOPBACK keeps a message to all out of the sender's
// own transcript.
HRESULT Send(Computer& from, DPNID to, const std::string& text)
{
    // The descriptor wants a writable pointer, hence the cast. It points straight into the
    // caller's text, which may be a temporary, since that lives until the synchronous call has
    // returned.
    DPN_BUFFER_DESC buffer{static_cast<DWORD>(text.size()),
                           reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    return from.peer->SendTo(to, &buffer, 1, 0, nullptr, nullptr,
                             DPNSEND_SYNC | DPNSEND_NOLOOPBACK | DPNSEND_GUARANTEED |
                                 DPNSEND_NOCOPY);
}

// Each player's flags as the peer knows them, in the order given: "name:flags", "name:-" for one
// it does not know.
std::string Flags(Computer& computer, const std::vector<std::pair<std::string, DPNID>>& players)
{
    // Builds one line for a whole session so that a single comparison covers it, for example
    // "host:6 ana:0 bea:0". Any failure of GetPeerInfo shows as "-", not just an unknown id.
    std::string text;
    for (const auto& [name, id] : players)
    {
        DPN_PLAYER_INFO info{};
        DWORD size = sizeof info;
        const HRESULT result = computer.peer->GetPeerInfo(id, &info, &size, 0);
        text += (text.empty() ? "" : " ") + name + ":" +
                (result == DPN_OK ? std::to_string(info.dwPlayerFlags) : "-");
    }
    return text;
}

class DPlay8Session : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8ThreadPool, IID_IDirectPlay8ThreadPool,
                                    reinterpret_cast<void**>(&pool)),
                  DPN_OK);
        // Zero threads for all processors means that the test itself drives the peers through
        // DoWork. That makes the order of messages repeatable and lets the tests read transcripts
        // without a lock.
        ASSERT_EQ(pool->SetThreadCount(static_cast<DWORD>(-1), 0, 0), DPN_OK);
    }

    // Computers local to a test body are already gone at this point. The joiner of the derived
    // fixture is a member and outlives this release.
    void TearDown() override { pool->Release(); }

    // The joiner searches the host's typed address and joins the session it found.
    void SearchAndJoin(Computer& joiner, int port, void* searchContext, void* joinContext)
    {
        // Needs a joiner with an empty transcript, because the wait below counts its lines from
        // zero. The address serves both the search and the join and is released after the two.
        IDirectPlay8Address* at = Address("127.0.0.1", port);
        const DPN_APPLICATION_DESC desc = Desc();
        DPNHANDLE search = 0;
        ASSERT_EQ(joiner.peer->EnumHosts(&desc, at, nullptr, nullptr, 0, 0, 0, 0, searchContext,
                                         &search, 0),
                  DPNSUCCESS_PENDING);
        // The two lines are "found" and "done op 1". Waiting for the second one means that the
        // search has ended before the join begins, which keeps its lines out of the middle of the
        // join.
        ASSERT_TRUE(WorkUntil(pool, [&] { return joiner.transcript.lines.size() >= 2; }));
        Join(joiner, at, joiner.transcript.foundInstance, joinContext);
        at->Release();
    }

    // The joiner must not have joined before: an id left in connectedAs would end the wait at
    // once. The address stays with the caller, who releases it.
    void Join(Computer& joiner, IDirectPlay8Address* at, const GUID& instance, void* context)
    {
        const DPN_APPLICATION_DESC desc = Desc(instance);
        DPNHANDLE connect = 0;
        ASSERT_EQ(joiner.peer->Connect(&desc, at, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                       context, &connect, 0),
                  DPNSUCCESS_PENDING);
        // This is met by the "connected" line. The "done" line and news of later players may still
        // be on their way, so a test that needs them waits for its own count of lines.
        ASSERT_TRUE(WorkUntil(pool, [&] { return joiner.transcript.connectedAs != 0; }));
    }

    // The joiner joins the host's session at its loopback address, as the session's instance.
    void JoinDirect(Computer& joiner, Computer& host)
    {
        // Reads the instance from the host itself in place of a search. The joiner's transcript
        // then starts with the creations and its join is operation 1, not 2.
        DPN_APPLICATION_DESC desc{};
        DWORD size = sizeof desc;
        ASSERT_EQ(host.peer->GetApplicationDesc(&desc, &size, 0), DPN_OK);
        IDirectPlay8Address* at = Address("127.0.0.1", ListenPort(host));
        ASSERT_NO_FATAL_FAILURE(Join(joiner, at, desc.guidInstance, nullptr));
        at->Release();
    }

    IDirectPlay8ThreadPool* pool = nullptr;
};

// A host and two joiners through a whole session: the search, both joins, messages to all, to one
// and from a client to another (which reaches the host alone), the host removing one joiner and
// the other leaving. Every peer's handler is told exactly this, in this order.
TEST_F(DPlay8Session, EveryPeerIsToldTheWholeSessionInOrder)
{
    Computer host;
    Computer ana;
    Computer bea;
    // The description allows 4 players, which both joiners later read as "of 4" in the answer to
    // their search.
    const int port = Host(host, L"Open table", 4);
    // These variables are used for their addresses alone: three different pointers show that each
    // completion carries the context of its own call.
    int searchContext = 0;
    int anaJoin = 0;
    int beaJoin = 0;
    ASSERT_NO_FATAL_FAILURE(SearchAndJoin(ana, port, &searchContext, &anaJoin));
    ASSERT_NO_FATAL_FAILURE(SearchAndJoin(bea, port, &searchContext, &beaJoin));
    // The host is told of its own creation first, so its id is what follows "create #" in its
    // first line.
    const DPNID hostId = std::stoul(host.transcript.lines.front().substr(std::strlen("create #")));
    const DPNID anaId = ana.transcript.connectedAs;
    const DPNID beaId = bea.transcript.connectedAs;
    // Ana has two lines from the search, two creations, "connected" and "done"; the seventh is the
    // creation of Bea. Waiting for it makes sure that Ana knows Bea before the flags are read.
    ASSERT_TRUE(WorkUntil(pool, [&] { return ana.transcript.lines.size() >= 7; }));
    const std::vector<std::pair<std::string, DPNID>> players{
        {"host", hostId}, {"ana", anaId}, {"bea", beaId}};
    // Taken now and compared at the end, because the removal and the leaving below change which
    // players a peer knows.
    const std::string flags[] = {Flags(host, players), Flags(ana, players), Flags(bea, players)};

    // Every message the host sends reaches its target once; a client's reaches the host alone,
    // whatever it names.
    EXPECT_EQ(Send(host, DPNID_ALL_PLAYERS_GROUP, "to all"), DPN_OK);
    EXPECT_EQ(Send(host, anaId, "to ana"), DPN_OK);
    EXPECT_EQ(Send(ana, beaId, "ana to bea"), DPN_OK);
    EXPECT_EQ(Send(bea, DPNID_ALL_PLAYERS_GROUP, "bea to all"), DPN_OK);
    // Seven lines came from hosting and the two joins, and the two client messages make nine, even
    // though neither of them names the host.
    ASSERT_TRUE(WorkUntil(pool, [&] { return host.transcript.lines.size() >= 9; }));
    // Ana receives both the message to all and the one to her, so her seven lines become nine.
    ASSERT_TRUE(WorkUntil(pool, [&] { return ana.transcript.lines.size() >= 9; }));
    // Bea had seven lines after her join and receives the message to all as the eighth. Ana's
    // message, though sent to Bea's id, adds nothing here.
    ASSERT_TRUE(WorkUntil(pool, [&] { return bea.transcript.lines.size() >= 8; }));

    // The host removes Bea; Ana then leaves.
    EXPECT_EQ(host.peer->DestroyPeer(beaId, nullptr, 0, 0), DPN_OK);
    ASSERT_TRUE(WorkUntil(pool, [&] { return bea.transcript.lines.size() >= 9; }));
    ASSERT_TRUE(WorkUntil(pool, [&] { return ana.transcript.lines.size() >= 10; }));
    // Bea's peer has been told of the end but is not closed, so a send answers
    // DPNERR_CONNECTIONLOST. The call table shows DPNERR_NOCONNECTION for a peer that has closed.
    EXPECT_EQ(Send(bea, hostId, "too late"), DPNERR_CONNECTIONLOST);
    ana.peer->Close(0);
    // The eleventh line is Ana's destruction. Without this wait the host could still know her when
    // the next two sends are made.
    ASSERT_TRUE(WorkUntil(pool, [&] { return host.transcript.lines.size() >= 11; }));
    // A message to everyone succeeds with nobody left to receive it, while a message to the id of
    // a player who has gone is refused.
    EXPECT_EQ(Send(host, DPNID_ALL_PLAYERS_GROUP, "alone"), DPN_OK);
    EXPECT_EQ(Send(host, anaId, "gone"), DPNERR_INVALIDPLAYER);
    host.peer->Close(0);
    // One more round of work after the last close gives a stray message the chance to reach a
    // transcript before the comparisons, which allow no extra line.
    pool->DoWork(0, 0);

    const std::map<DPNID, std::string> names{{hostId, "host"}, {anaId, "ana"}, {beaId, "bea"}};
    const std::string search = std::to_string(reinterpret_cast<uintptr_t>(&searchContext));
    const std::string anaContext = std::to_string(reinterpret_cast<uintptr_t>(&anaJoin));
    const std::string beaContext = std::to_string(reinterpret_cast<uintptr_t>(&beaJoin));
    // Ana's leaving by Close is told with reason 2 and Bea's removal with reason 4. The host's own
    // Close adds no line, so the list ends with Ana.
    EXPECT_EQ(host.transcript.Named(names), (std::vector<std::string>{
                                                "create host",
                                                "asked",
                                                "join from 127.0.0.1",
                                                "create ana",
                                                "asked",
                                                "join from 127.0.0.1",
                                                "create bea",
                                                "receive from ana \"ana to bea\"",
                                                "receive from bea \"bea to all\"",
                                                "destroy bea reason 4",
                                                "destroy ana reason 2",
                                            }));
    // A joiner is told of itself first, then of the host and then of players already there, all
    // before "connected". The search took operation 1, so the join is operation 2.
    EXPECT_EQ(ana.transcript.Named(names),
              (std::vector<std::string>{
                  "found \"Open table\" players 1 of 4 flags 0 at 127.0.0.1:port context " + search,
                  "done op 1 00000000 context " + search,
                  "create ana",
                  "create host",
                  "connected 00000000 as ana op 2 context " + anaContext,
                  "done op 2 00000000 context " + anaContext,
                  "create bea",
                  "receive from host \"to all\"",
                  "receive from host \"to ana\"",
                  "destroy bea reason 4",
              }));
    // Bea searched after Ana had joined, hence "players 2". Her last line is the termination: she
    // gets no "destroy" lines for the players she leaves behind.
    EXPECT_EQ(bea.transcript.Named(names),
              (std::vector<std::string>{
                  "found \"Open table\" players 2 of 4 flags 0 at 127.0.0.1:port context " + search,
                  "done op 1 00000000 context " + search,
                  "create bea",
                  "create host",
                  "create ana",
                  "connected 00000000 as bea op 2 context " + beaContext,
                  "done op 2 00000000 context " + beaContext,
                  "receive from host \"to all\"",
                  "terminated 801580A0",
              }));
    // Read together, the three lines show two bits: 2 on a peer's own entry and 4 on the host's.
    // The host sees itself as 2 + 4 = 6, and a joiner sees another joiner as 0.
    EXPECT_EQ(flags[0], "host:6 ana:0 bea:0");
    EXPECT_EQ(flags[1], "host:4 ana:2 bea:0");
    EXPECT_EQ(flags[2], "host:4 ana:0 bea:2");
}

// A player who searches a host, joins it and leaves, again and again from the same address, is
// found and let in every time: connections that end once they have had what they asked for never
// count against their address.
TEST_F(DPlay8Session, APlayerWhoComesAndGoesFromOneAddressIsLetInEveryTime)
{
    // Beyond what one address may hold of places that end unused.
    constexpr int ROUNDS = 8;
    Computer host;
    const int port = Host(host, L"Door", 4);
    for (int round = 0; round < ROUNDS; ++round)
    {
        // Declared outside the inner block because the id is still needed once the guest, and its
        // transcript with it, is gone.
        DPNID id = 0;
        {
            // The end of this block is the leaving: the guest's destructor closes its peer.
            Computer guest;
            ASSERT_NO_FATAL_FAILURE(SearchAndJoin(guest, port, nullptr, nullptr)) << round;
            id = guest.transcript.connectedAs;
            // Index 4 follows "found", "done op 1", the guest's own creation and the host's. No
            // other player is listed there, since the guest of the round before has been seen to
            // leave.
            EXPECT_EQ(guest.transcript.lines[4],
                      "connected 00000000 as #" + std::to_string(id) + " op 2 context 0")
                << round;
        }
        // The next round starts after the host has been told of the leaving. This keeps one player
        // in the session at a time and the host's lines in whole groups of four.
        ASSERT_TRUE(WorkUntil(pool,
                              [&] {
                                  return host.transcript.lines.back() ==
                                         "destroy #" + std::to_string(id) + " reason 2";
                              }))
            << round;
    }
    // One line for the host's creation, then "asked", "join from", "create" and "destroy" in each
    // round: 1 + 4 * 8 = 33.
    EXPECT_EQ(host.transcript.lines.size(), 1u + 4u * ROUNDS);
}

// A player who ends his game and hosts again at once finds his port free, though the links of the
// closed session still linger in the system: joiners who typed his address reach him there again.
TEST_F(DPlay8Session, AHostThatClosesHostsAgainAtOnceOnItsPort)
{
    // Kept outside the block so that the second host can ask for the same number after both peers
    // of the first session are gone.
    int port = 0;
    {
        Computer host;
        port = Host(host, L"First", 4);
        Computer guest;
        ASSERT_NO_FATAL_FAILURE(JoinDirect(guest, host));
        // Closed explicitly, with the guest still alive, so that the host is the side that ends
        // the connection and the guest can be seen to learn of it.
        host.peer->Close(0);
        // rfind with position 0 matches at the start of the line alone, so this asks whether the
        // last line begins with "terminated". The guest has joined, so there is a last line.
        ASSERT_TRUE(WorkUntil(
            pool, [&] { return guest.transcript.lines.back().rfind("terminated", 0) == 0; }));
    }
    Computer again;
    // Unlike Host, which passes port 0, this names the exact port. Success alone would not show
    // that it was taken, so the listening port is compared as well.
    IDirectPlay8Address* device = Address(nullptr, port);
    DPN_APPLICATION_DESC desc = Desc();
    EXPECT_EQ(again.peer->Host(&desc, &device, 1, nullptr, nullptr, nullptr, 0), DPN_OK);
    device->Release();
    EXPECT_EQ(ListenPort(again), port);
    Computer guest;
    ASSERT_NO_FATAL_FAILURE(JoinDirect(guest, again));
}

// What a host says to a joiner after its join, as the test's own host says it, and what the joiner
// is told of it after its two creations of the welcome: its players, the host's data, the others
// joining and leaving, and the end of the session for a word no sound host says.
struct HostWordsCase
{
    const char* name;
    // Frames after the join; the first is the answer to it.
    std::vector<std::vector<uint8_t>> frames;
    // The whole transcript expected after the frames, from the first line on. The test adds the
    // line for its own last message itself.
    std::vector<std::string> told;
};

// GoogleTest finds this function through the namespace of the type and prints the name; otherwise
// a failing case would be shown as the raw bytes of the structure.
void PrintTo(const HostWordsCase& c, std::ostream* out)
{
    *out << c.name;
}

// The test's host's players: the joiner, the host and one other.
constexpr DPNID JOINER = 7001;
// The expected lines spell these ids out as text, such as "#7000" and "#7001", so a change here
// has to be made in WELCOMED and in the cases too. The cases use 7003 and 7009 for further
// players, and Crowd starts at 8000.
constexpr DPNID HOST = 7000;
constexpr DPNID OTHER = 7002;

// Lays the frame out as the joiner's id, the host's id, the number of others and their ids. The
// count comes from the list, so a frame whose count and content disagree has to be written by
// hand, as "a welcome cut short" does.
std::vector<uint8_t> Welcome(DPNID local, DPNID host, std::vector<DPNID> others)
{
    dplay8::FrameWriter welcome(dplay8::FRAME_WELCOME);
    welcome.U32(local).U32(host).U32(static_cast<uint32_t>(others.size()));
    for (const DPNID other : others)
    {
        welcome.U32(other);
    }
    return welcome.Take();
}

// The text follows the sender's id without a length or terminator of its own; it runs to the end
// of the frame.
std::vector<uint8_t> Data(DPNID sender, const std::string& text)
{
    return dplay8::FrameWriter(dplay8::FRAME_DATA)
        .U32(sender)
        .Bytes(text.data(), text.size())
        .Take();
}

std::vector<uint8_t> JoinedFrame(DPNID id)
{
    return dplay8::FrameWriter(dplay8::FRAME_JOINED).U32(id).Take();
}

std::vector<uint8_t> Left(DPNID id, DWORD reason)
{
    return dplay8::FrameWriter(dplay8::FRAME_LEFT).U32(id).U32(reason).Take();
}

// Any result can be put in, also a success, which one case uses to see what a joiner makes of a
// refusal that claims DPN_OK.
std::vector<uint8_t> Refused(HRESULT result)
{
    return dplay8::FrameWriter(dplay8::FRAME_REFUSED).U32(static_cast<uint32_t>(result)).Take();
}

// What the welcome of JOINER by HOST with OTHER present leads to. The last two lines must stay the
// completion of the join, because CrowdWelcomed copies them by position.
const std::vector<std::string> WELCOMED{"create #7001", "create #7000", "create #7002",
                                        "connected 00000000 as #7001 op 1 context 0",
                                        "done op 1 00000000 context 0"};

// The complete transcript of a joiner let in by that welcome, followed by the lines a case adds.
std::vector<std::string> Welcomed(std::vector<std::string> then)
{
    std::vector<std::string> told = WELCOMED;
    told.insert(told.end(), then.begin(), then.end());
    return told;
}

// Takes the result as the eight digits that Hex prints. Failed("801584C0") gives "connected
// 801584C0 as #0 op 1 context 0" and "done op 1 801584C0 context 0"; there are no creations before
// them.
std::vector<std::string> Failed(const char* result)
{
    return {std::string("connected ") + result + " as #0 op 1 context 0",
            std::string("done op 1 ") + result + " context 0"};
}

// As many other players as a welcome may list.
std::vector<DPNID> Crowd()
{
    // The ids are distinct and apart from those of the joiner and the host, so each one has to
    // bring a creation of its own.
    std::vector<DPNID> crowd;
    for (DPNID id = 8000; id < 8000 + dplay8::MAX_WELCOME_PLAYERS; ++id)
    {
        crowd.push_back(id);
    }
    return crowd;
}

std::vector<std::string> CrowdWelcomed()
{
    std::vector<std::string> told{"create #7001", "create #7000"};
    for (const DPNID id : Crowd())
    {
        told.push_back("create #" + std::to_string(id));
    }
    // Takes the "connected" and "done" lines from the end of WELCOMED and leaves out its creation
    // of #7002, since the crowd replaces that player.
    told.insert(told.end(), WELCOMED.end() - 2, WELCOMED.end());
    return told;
}

// Two outcomes separate the bad frames. Before a valid welcome the join fails and no player is
// created; after one the session is terminated. Refusals pass their result on, except that a
// success or a missing result becomes 80004005. A welcome that lists the joiner or the host among
// the others is accepted and creates each player once.
const std::vector<HostWordsCase>& HostWordsCases()
{
    // Built on the first call and kept, so later calls hand out the same list. A frame that brings
    // no line, such as a plain keep-alive, can stand in a case without an entry in the expected
    // lines.
    static const std::vector<HostWordsCase> cases{
        {"a whole session",
         {Welcome(JOINER, HOST, {OTHER}), Data(HOST, "hello"), Data(OTHER, "relayed"),
          dplay8::FrameWriter(dplay8::FRAME_ALIVE).Take(), JoinedFrame(7003), Left(OTHER, 1),
          Data(7003, "new")},
         Welcomed({"receive from #7000 \"hello\"", "receive from #7002 \"relayed\"", "create #7003",
                   "destroy #7002 reason 1", "receive from #7003 \"new\""})},
        {"a welcome naming the joiner among the others",
         {Welcome(JOINER, HOST, {JOINER, OTHER, HOST}), Data(OTHER, "once")},
         Welcomed({"receive from #7002 \"once\""})},
        {"refused as full", {Refused(DPNERR_SESSIONFULL)}, Failed("801584C0")},
        {"refused by the host's handler",
         {Refused(DPNERR_HOSTREJECTEDCONNECTION)},
         Failed("80158260")},
        {"refused with a success", {Refused(DPN_OK)}, Failed("80004005")},
        {"a refusal without its result",
         {dplay8::FrameWriter(dplay8::FRAME_REFUSED).Take()},
         Failed("80004005")},
        {"data before the welcome", {Data(HOST, "early")}, Failed("80158440")},
        {"a welcome naming the joiner the host", {Welcome(JOINER, JOINER, {})}, Failed("80158440")},
        {"a welcome without an id", {Welcome(0, HOST, {})}, Failed("80158440")},
        {"a welcome without a host", {Welcome(JOINER, 0, {})}, Failed("80158440")},
        {"a welcome listing the most players", {Welcome(JOINER, HOST, Crowd())}, CrowdWelcomed()},
        {"a welcome listing too many players",
         {Welcome(JOINER, HOST, std::vector<DPNID>(dplay8::MAX_WELCOME_PLAYERS + 1, OTHER))},
         Failed("80158440")},
        {"a welcome cut short",
         {dplay8::FrameWriter(dplay8::FRAME_WELCOME).U32(JOINER).U32(HOST).U32(1).Take()},
         Failed("80158440")},
        {"data from the joiner itself",
         {Welcome(JOINER, HOST, {OTHER}), Data(JOINER, "echo")},
         Welcomed({"terminated 801580A0"})},
        {"data from a player never created",
         {Welcome(JOINER, HOST, {OTHER}), Data(7009, "who")},
         Welcomed({"terminated 801580A0"})},
        {"a player joining twice",
         {Welcome(JOINER, HOST, {OTHER}), JoinedFrame(OTHER)},
         Welcomed({"terminated 801580A0"})},
        {"a player joining as everyone",
         {Welcome(JOINER, HOST, {OTHER}), JoinedFrame(0)},
         Welcomed({"terminated 801580A0"})},
        {"the host leaving",
         {Welcome(JOINER, HOST, {OTHER}), Left(HOST, 1)},
         Welcomed({"terminated 801580A0"})},
        {"the joiner leaving",
         {Welcome(JOINER, HOST, {OTHER}), Left(JOINER, 1)},
         Welcomed({"terminated 801580A0"})},
        {"a player never created leaving",
         {Welcome(JOINER, HOST, {OTHER}), Left(7009, 1)},
         Welcomed({"terminated 801580A0"})},
        {"a search's answer",
         {Welcome(JOINER, HOST, {OTHER}), dplay8::FrameWriter(dplay8::FRAME_SESSION).Take()},
         Welcomed({"terminated 801580A0"})},
        {"a keep-alive with a body",
         {Welcome(JOINER, HOST, {OTHER}), dplay8::FrameWriter(dplay8::FRAME_ALIVE).U32(1).Take()},
         Welcomed({"terminated 801580A0"})},
    };
    return cases;
}

// The test plays the host of a joiner: it takes the joiner's connection, reads its join and says
// its words; the peers' clock is the test's.
class DPlay8JoinerBase : public DPlay8Session
{
protected:
    void SetUp() override
    {
        // Installed before the connect below, so the start of the join is already measured by the
        // test's clock. The function refers to this fixture and has to be taken out again in
        // TearDown.
        dplay8test::SetClock([this] { return now; });
        DPlay8Session::SetUp();
        // Port 0 lets the system choose, and the joiner is then sent to the number that GetPort
        // reports.
        listener = dplay8::Listener::Open(0);
        ASSERT_NE(listener, nullptr);
        IDirectPlay8Address* at = Address("127.0.0.1", listener->GetPort());
        const DPN_APPLICATION_DESC desc = Desc(INSTANCE);
        DPNHANDLE connect = 0;
        ASSERT_EQ(joiner.peer->Connect(&desc, at, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                       nullptr, &connect, 0),
                  DPNSUCCESS_PENDING);
        // The join is still pending at this point: the connection is accepted and the join frame
        // read in the two waits that follow.
        at->Release();
        // Accept gives null while no connection waits, so the condition polls it and keeps the
        // first stream it returns.
        ASSERT_TRUE(WorkUntil(pool, [&] { return (line = listener->Accept()) != nullptr; }));
        // The comma runs Read for its effect and then looks at what it collected. After this the
        // join is the first entry of sent, and whatever a test says comes after it.
        ASSERT_TRUE(WorkUntil(pool, [&] { return Read(), !sent.empty(); }));
    }

    void TearDown() override
    {
        DPlay8Session::TearDown();
        // The installed function captures this fixture, so it is removed before the fixture is
        // destroyed. The joiner closes later, as a member, and then no longer calls it.
        dplay8test::SetClock({});
    }

    // Takes what the joiner sent since; false once its connection ended.
    bool Read()
    {
        // Reads until the line has nothing more for now, then takes the complete frames out.
        // Frames that arrived ahead of the end of the connection are still collected in the call
        // that returns false.
        uint8_t chunk[4096];
        long got = 0;
        // A positive count is data, 0 means nothing is waiting and a negative value means that the
        // connection has ended; the last two stop the loop and the result tells them apart.
        while ((got = line->Read(chunk, sizeof chunk)) > 0)
        {
            reader.Feed(chunk, static_cast<size_t>(got));
        }
        dplay8::Frame frame;
        // One read may carry several frames or a part of one. The rest stays in the reader until a
        // later call feeds it further bytes.
        while (reader.Next(frame))
        {
            sent.push_back(frame);
        }
        return got >= 0;
    }

    // The result of the write is ignored, because a test may speak to a joiner that has already
    // closed its side, as with the last word after a session has ended.
    void Say(const std::vector<uint8_t>& frame) { line->Write(frame.data(), frame.size()); }

    // The kinds of the frames the joiner sent, in order.
    std::vector<int> SentKinds() const
    {
        std::vector<int> kinds;
        for (const dplay8::Frame& frame : sent)
        {
            kinds.push_back(frame.kind);
        }
        return kinds;
    }

    static constexpr GUID INSTANCE = {0xAB, 0xCD, 0xEF, {8, 7, 6, 5, 4, 3, 2, 1}};
    // Counted in milliseconds, as the tests take 1000 for a second. It stands still unless a test
    // moves it, so the real time spent waiting triggers no keep-alive and no time limit.
    uint64_t now = 5000000;
    // Built and initialized with the fixture, before SetUp runs. Being declared above the line and
    // the listener, it is destroyed after them.
    Computer joiner;
    std::unique_ptr<dplay8::Listener> listener;
    std::unique_ptr<dplay8::Stream> line;
    dplay8::FrameReader reader;
    // Collects the frames of the whole test, beginning with the join. Nothing is removed, so its
    // size can be compared to tell whether a new frame has come.
    std::vector<dplay8::Frame> sent;
};

// Adds the parameter to the shared fixture. The two tests of time use the base directly, as
// GetParam has no value in a test made with TEST_F.
class DPlay8Joiner : public DPlay8JoinerBase, public testing::WithParamInterface<HostWordsCase>
{
};

// The joiner's words past its join: keep-alives once it has heard nothing for a second, and no
// more once the host has been silent for the link's limit, which ends the session. Until it is
// welcomed it says nothing more than its join, and gives up at the connection's limit.
TEST_F(DPlay8JoinerBase, SpeaksOnlyToKeepTheLinkAliveAndGivesUpOnASilentHost)
{
    constexpr uint64_t SECOND = 1000;
    const uint64_t start = now;
    // Moves the clock to 999, 1999, 2999, 3999 and 4999 ms after the start, with one round of work
    // each time. Several seconds of silence pass, yet the joiner is still within its limit of 5000
    // ms.
    for (now = start + SECOND - 1; now < start + 5 * SECOND; now += SECOND)
    {
        pool->DoWork(0, 0);
    }
    // Exactly the limit: the join has to fail at 5000 ms without a further millisecond.
    now = start + 5 * SECOND;
    ASSERT_TRUE(WorkUntil(pool, [&] { return joiner.transcript.lines.size() >= 2; }));
    EXPECT_EQ(joiner.transcript.lines, Failed("80158500"));
    ASSERT_TRUE(WorkUntil(pool, [&] { return !Read(); }));
    // The join is the sole frame, although more than a second passed several times. Keep-alives
    // begin with the welcome, not with the connection.
    EXPECT_EQ(SentKinds(), std::vector<int>{dplay8::FRAME_JOIN});
}

TEST_F(DPlay8JoinerBase, KeepsAWelcomedLinkAliveEverySecondUntilTheHostIsSilentTooLong)
{
    constexpr uint64_t SECOND = 1000;
    constexpr uint64_t LINK_LIMIT = 20 * SECOND;
    Say(Welcome(JOINER, HOST, {OTHER}));
    // The welcome has to be taken in before the clock moves, so that both the keep-alives and the
    // limit of silence are counted from the time saved next.
    ASSERT_TRUE(WorkUntil(pool, [&] { return joiner.transcript.lines.size() >= WELCOMED.size(); }));
    const uint64_t welcomed = now;
    // Each second of silence brings one keep-alive, read before the next second.
    for (uint64_t second = 1; second * SECOND < LINK_LIMIT; ++second)
    {
        // One millisecond before the second is full the peers get a round of work, so a timer that
        // is close but not yet due is tried as well.
        now = welcomed + second * SECOND - 1;
        pool->DoWork(0, 0);
        now = welcomed + second * SECOND;
        // Counts the frames read so far; the wait below ends when one more has arrived. Reading it
        // before the next second keeps the joiner's frames in step with the clock.
        const size_t heard = sent.size();
        ASSERT_TRUE(WorkUntil(pool, [&] { return Read(), sent.size() > heard; })) << second;
    }
    // At 19999 ms the session must still stand, which the unchanged transcript shows; at 20000 ms
    // the line must close.
    now = welcomed + LINK_LIMIT - 1;
    pool->DoWork(0, 0);
    EXPECT_EQ(joiner.transcript.lines, WELCOMED);
    now = welcomed + LINK_LIMIT;
    ASSERT_TRUE(WorkUntil(pool, [&] { return !Read(); }));
    EXPECT_EQ(joiner.transcript.lines, Welcomed({"terminated 801580A0"}));
    // 20000 / 1000 = 20 entries: the join in front and the 19 keep-alives of the loop. The second
    // in which the link is given up brings no further one.
    std::vector<int> kinds(LINK_LIMIT / SECOND, dplay8::FRAME_ALIVE);
    kinds.front() = dplay8::FRAME_JOIN;
    EXPECT_EQ(SentKinds(), kinds);
}

TEST_P(DPlay8Joiner, IsToldWhatTheHostsWordsMean)
{
    const HostWordsCase& c = GetParam();
    // The frames are written one after another without work in between, so the joiner may find
    // several of them in a single read and has to keep their order.
    for (const std::vector<uint8_t>& frame : c.frames)
    {
        Say(frame);
    }
    ASSERT_TRUE(WorkUntil(pool, [&] { return joiner.transcript.lines.size() >= c.told.size(); }));
    // A last word of the host shows that the joiner takes nothing more from what it was told; a
    // joiner whose session ended has closed its connection.
    const bool ends =
        c.told.back().starts_with("terminated") || c.told.back().starts_with("done op 1 8");
    // Said in all cases. A joiner still in its session has to report it as one more line, while
    // one whose session has ended must add nothing.
    Say(Data(HOST, "last"));
    std::vector<std::string> told = c.told;
    // A failed join is recognized by its last line beginning with "done op 1 8": failing results
    // have the top bit set and so start with 8 or higher, as in 80158440, while a success reads
    // 00000000.
    if (ends)
    {
        // Waiting for the end of the connection also collects the last frames the joiner sent,
        // which the count below relies on.
        ASSERT_TRUE(WorkUntil(pool, [&] { return !Read(); }));
    }
    else
    {
        told.push_back("receive from #7000 \"last\"");
        ASSERT_TRUE(WorkUntil(pool, [&] { return joiner.transcript.lines.size() >= told.size(); }));
        // Picks up whatever the joiner has sent up to now, so that the check for a single frame
        // does not miss an unread one.
        Read();
    }
    EXPECT_EQ(joiner.transcript.lines, told);
    // The clock has not moved, so no keep-alive is due and the join is the single frame expected,
    // whatever the host said.
    ASSERT_EQ(sent.size(), 1u);
    // The body is read in the order in which it is laid out: magic, version, application,
    // instance. Complete then confirms that the frame held exactly these fields.
    dplay8::BodyReader join(sent.front().body);
    EXPECT_EQ(sent.front().kind, dplay8::FRAME_JOIN);
    EXPECT_EQ(join.U32(), dplay8::WIRE_MAGIC);
    EXPECT_EQ(join.U32(), dplay8::WIRE_VERSION);
    EXPECT_TRUE(join.Guid() == Application());
    EXPECT_TRUE(join.Guid() == INSTANCE);
    EXPECT_TRUE(join.Complete());
}

INSTANTIATE_TEST_SUITE_P(Words, DPlay8Joiner, testing::ValuesIn(HostWordsCases()),
                         CaseName<HostWordsCase>);

// Where the peer a call is made on stands.
enum Stage
{
    // The order is the column order of STAGE_NAMES and of the answers in CallCase. A new stage
    // belongs before STAGE_COUNT and needs an entry in both, since an entry left out of such an
    // array becomes a null pointer.
    Uninitialized, // made, never initialized
    Idle,          // initialized, in no session
    Hosting,       // hosting a session that one client joined
    Joined,        // a client of such a session
    Orphaned,      // a client whose host closed the session
    Closed,        // hosted and closed
    STAGE_COUNT
};

const char* const STAGE_NAMES[STAGE_COUNT] = {"uninitialized", "idle",     "hosting",
                                              "joined",        "orphaned", "closed"};

// The peer a call is made on, and the ids it may name.
struct Subject
{
    // Borrowed from the Computer that the test made for this one call, which closes and releases
    // it.
    IDirectPlay8Peer* peer;
    // Itself, the other player of its session (a number no player has, outside a session) and a
    // number no player has.
    DPNID self;
    // Outside a session the test sets this to one more than the stranger, so that a call naming it
    // meets an unknown id and not the value 0.
    DPNID other;
    DPNID stranger;
};

std::string ResultName(HRESULT result)
{
    // A result not listed here turns into a text that no table entry contains, so it shows as a
    // failed comparison.
    static const std::map<HRESULT, std::string> names{
        {DPN_OK, "OK"},
        {DPNSUCCESS_PENDING, "PENDING"},
        {DPNERR_GENERIC, "GENERIC"},
        {DPNERR_INVALIDPARAM, "INVALIDPARAM"},
        {DPNERR_INVALIDPOINTER, "INVALIDPOINTER"},
        {DPNERR_ALREADYCONNECTED, "ALREADYCONNECTED"},
        {DPNERR_ALREADYINITIALIZED, "ALREADYINITIALIZED"},
        {DPNERR_BUFFERTOOSMALL, "BUFFERTOOSMALL"},
        {DPNERR_CONNECTIONLOST, "CONNECTIONLOST"},
        {DPNERR_INVALIDFLAGS, "INVALIDFLAGS"},
        {DPNERR_INVALIDHANDLE, "INVALIDHANDLE"},
        {DPNERR_INVALIDHOSTADDRESS, "INVALIDHOSTADDRESS"},
        {DPNERR_INVALIDPLAYER, "INVALIDPLAYER"},
        {DPNERR_NOCONNECTION, "NOCONNECTION"},
        {DPNERR_NOTHOST, "NOTHOST"},
        {DPNERR_UNINITIALIZED, "UNINITIALIZED"},
    };
    const auto found = names.find(result);
    return found != names.end() ? found->second
                                : "0x" + std::to_string(static_cast<uint32_t>(result));
}

// An empty list is passed as one announced buffer with a null descriptor pointer, which is the
// mistake that "send without buffers" is about. Unlike Send, this does not ask to suppress the
// loopback.
HRESULT SendBuffers(const Subject& on, DPNID to, const std::vector<DPN_BUFFER_DESC>& buffers)
{
    return on.peer->SendTo(to, buffers.empty() ? nullptr : buffers.data(),
                           buffers.empty() ? 1 : static_cast<DWORD>(buffers.size()), 0, nullptr,
                           nullptr, DPNSEND_SYNC | DPNSEND_GUARANTEED);
}

// Starts a search at the address, which it releases, and cancels it; what the start answered.
HRESULT Search(const Subject& on, IDirectPlay8Address* at)
{
    const DPN_APPLICATION_DESC desc = Desc();
    DPNHANDLE handle = 0;
    const HRESULT result =
        on.peer->EnumHosts(&desc, at, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0);
    at->Release();
    // If the search did not start, the handle is still 0 and this call fails, which is ignored. If
    // it did, the search must not run on after the case.
    on.peer->CancelAsyncOperation(handle, 0);
    return result;
}

// One call with what it answers: its result, and any size or count it hands back.
struct CallCase
{
    const char* name;
    // Called once on a peer prepared for it alone, so a call may change the state of the peer, as
    // hosting or removing a player does.
    std::function<std::string(const Subject&)> call;
    // The answer in each stage.
    const char* answers[STAGE_COUNT];
};

// The bytes of the longest message and one more.
std::vector<BYTE>& Bytes()
{
    // One shared block serves all the send cases. It is not const because buffer descriptors take
    // a writable pointer.
    static std::vector<BYTE> bytes(dplay8::MAX_PAYLOAD + 1, 'x');
    return bytes;
}

// Serves for any number handed back next to a result, such as an operation handle: "PENDING 1".
std::string Sized(HRESULT result, DWORD size)
{
    return ResultName(result) + " " + std::to_string(size);
}

// A size handed back for a structure of whole bytes: "whole", "short" for one byte less.
std::string Sized(HRESULT result, DWORD size, DWORD whole)
{
    // Words in place of byte counts keep the table independent of how large the structures are on
    // the platform. Any other size is printed as a number and so matches neither word.
    return ResultName(result) + " " +
           (size == whole       ? "whole"
            : size + 1 == whole ? "short"
                                : std::to_string(size));
}

// The answers also fix which check comes first. A host call without a description answers
// INVALIDPARAM even where a valid one answers ALREADYCONNECTED, and a send in an orphaned session
// answers CONNECTIONLOST whatever its arguments. Moving a check in the peer therefore changes
// entries of this table.
const std::vector<CallCase>& CallCases()
{
    static const std::vector<CallCase> cases{
        // clang-format off
        {"initialize without a handler",
         [](const Subject& on) { return ResultName(on.peer->Initialize(nullptr, nullptr, 0)); },
         {"INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM"}},
        {"initialize",
         [](const Subject& on) { return ResultName(on.peer->Initialize(nullptr, &Transcript::Handle, 0)); },
         {"OK", "ALREADYINITIALIZED", "ALREADYINITIALIZED", "ALREADYINITIALIZED", "ALREADYINITIALIZED", "ALREADYINITIALIZED"}},
        {"host without a description",
         [](const Subject& on) { return ResultName(on.peer->Host(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0)); },
         {"UNINITIALIZED", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM"}},
        {"host",
         [](const Subject& on) {
             const DPN_APPLICATION_DESC desc = Desc();
             // Port 0 again, so that the stages and cases do not compete for a port.
             IDirectPlay8Address* device = Address(nullptr, 0);
             const HRESULT result = on.peer->Host(&desc, &device, 1, nullptr, nullptr, nullptr, 0);
             device->Release();
             return ResultName(result);
         },
         {"UNINITIALIZED", "OK", "ALREADYCONNECTED", "ALREADYCONNECTED", "ALREADYCONNECTED", "ALREADYCONNECTED"}},
        {"search without a description",
         [](const Subject& on) {
             DPNHANDLE handle = 0;
             return ResultName(on.peer->EnumHosts(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0));
         },
         {"UNINITIALIZED", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM"}},
        {"search without a handle",
         [](const Subject& on) {
             // Description and address are both valid here, so the missing handle is the sole
             // reason for INVALIDPARAM.
             const DPN_APPLICATION_DESC desc = Desc();
             IDirectPlay8Address* at = Address("127.0.0.1", 1);
             const HRESULT result = on.peer->EnumHosts(&desc, at, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, 0);
             at->Release();
             return ResultName(result);
         },
         {"UNINITIALIZED", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM"}},
        {"search an address without a host",
         [](const Subject& on) {
             const DPN_APPLICATION_DESC desc = Desc();
             IDirectPlay8Address* at = Address(nullptr, 1);
             DPNHANDLE handle = 0;
             const HRESULT result = on.peer->EnumHosts(&desc, at, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0);
             at->Release();
             // The handle is part of the answer to show that a refused search leaves it at 0.
             return Sized(result, handle);
         },
         {"UNINITIALIZED 0", "INVALIDHOSTADDRESS 0", "INVALIDHOSTADDRESS 0", "INVALIDHOSTADDRESS 0", "INVALIDHOSTADDRESS 0", "INVALIDPARAM 0"}},
        {"search an address, then cancel it twice",
         [](const Subject& on) {
             const DPN_APPLICATION_DESC desc = Desc();
             IDirectPlay8Address* at = Address("127.0.0.1", 1);
             DPNHANDLE handle = 0;
             // An idle or hosting peer gives handle 1. A peer that joined has already used 1 for
             // its connect, so its search is number 2.
             const HRESULT result = on.peer->EnumHosts(&desc, at, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0);
             at->Release();
             // Stored first because the operands of + have no fixed order of evaluation. Written
             // in one expression, the second cancel could run before the first and the two answers
             // would change places.
             const HRESULT first = on.peer->CancelAsyncOperation(handle, 0);
             return Sized(result, handle) + " " + ResultName(first) + " " +
                    ResultName(on.peer->CancelAsyncOperation(handle, 0));
         },
         {"UNINITIALIZED 0 INVALIDHANDLE INVALIDHANDLE", "PENDING 1 OK INVALIDHANDLE", "PENDING 1 OK INVALIDHANDLE",
          "PENDING 2 OK INVALIDHANDLE", "PENDING 2 OK INVALIDHANDLE", "INVALIDPARAM 0 INVALIDHANDLE INVALIDHANDLE"}},
        {"search a host named in wide letters",
         [](const Subject& on)
         {
             IDirectPlay8Address* at = Address(nullptr, 1);
             const std::wstring host = L"127.0.0.1";
             // The size is in bytes and includes the terminator: 10 letters times the size of one
             // WCHAR.
             at->AddComponent(DPNA_KEY_HOSTNAME, host.c_str(),
                              static_cast<DWORD>((host.size() + 1) * sizeof(WCHAR)),
                              DPNA_DATATYPE_STRING);
             return ResultName(Search(on, at));
         },
         {"UNINITIALIZED", "PENDING", "PENDING", "PENDING", "PENDING", "INVALIDPARAM"}},
        {"search a host named by a number",
         [](const Subject& on)
         {
             IDirectPlay8Address* at = Address(nullptr, 1);
             const DWORD host = 0x7F000001;
             // The host name is present but typed as a number. The search refuses it with
             // INVALIDHOSTADDRESS, just as it does an address without a host.
             at->AddComponent(DPNA_KEY_HOSTNAME, &host, sizeof host, DPNA_DATATYPE_DWORD);
             return ResultName(Search(on, at));
         },
         {"UNINITIALIZED", "INVALIDHOSTADDRESS", "INVALIDHOSTADDRESS", "INVALIDHOSTADDRESS",
          "INVALIDHOSTADDRESS", "INVALIDPARAM"}},
        {"join without a handle",
         [](const Subject& on) {
             const DPN_APPLICATION_DESC desc = Desc();
             IDirectPlay8Address* at = Address("127.0.0.1", 1);
             // The missing handle is noticed ahead of the session: hosting and joined peers answer
             // INVALIDPARAM and not ALREADYCONNECTED.
             const HRESULT result = on.peer->Connect(&desc, at, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0);
             at->Release();
             return ResultName(result);
         },
         {"UNINITIALIZED", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM", "INVALIDPARAM"}},
        {"join an address without a host",
         [](const Subject& on) {
             const DPN_APPLICATION_DESC desc = Desc();
             IDirectPlay8Address* at = Address(nullptr, 1);
             DPNHANDLE handle = 0;
             // Here the order is the other way round: a peer with a session answers
             // ALREADYCONNECTED, and just the idle one gets as far as the address and finds no
             // host in it.
             const HRESULT result = on.peer->Connect(&desc, at, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &handle, 0);
             at->Release();
             return Sized(result, handle);
         },
         {"UNINITIALIZED 0", "INVALIDHOSTADDRESS 0", "ALREADYCONNECTED 0", "ALREADYCONNECTED 0", "ALREADYCONNECTED 0", "ALREADYCONNECTED 0"}},
        {"send to all",
         [](const Subject& on) { return ResultName(SendBuffers(on, DPNID_ALL_PLAYERS_GROUP, {{3, Bytes().data()}})); },
         {"NOCONNECTION", "NOCONNECTION", "OK", "OK", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send without buffers",
         [](const Subject& on) { return ResultName(SendBuffers(on, on.other, {})); },
         {"NOCONNECTION", "NOCONNECTION", "INVALIDPARAM", "INVALIDPARAM", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send a second buffer without its bytes",
         [](const Subject& on) { return ResultName(SendBuffers(on, on.other, {{3, Bytes().data()}, {3, nullptr}})); },
         {"NOCONNECTION", "NOCONNECTION", "INVALIDPARAM", "INVALIDPARAM", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send an empty buffer without bytes",
         [](const Subject& on) { return ResultName(SendBuffers(on, on.other, {{3, Bytes().data()}, {0, nullptr}})); },
         {"NOCONNECTION", "NOCONNECTION", "OK", "OK", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send the longest message in two buffers",
         [](const Subject& on) {
             // The limit applies to the sum of the buffers. Two halves make exactly MAX_PAYLOAD as
             // long as that is an even number; an odd one would leave the message a byte short of
             // the limit.
             const auto half = static_cast<DWORD>(dplay8::MAX_PAYLOAD / 2);
             return ResultName(SendBuffers(on, on.other, {{half, Bytes().data()}, {half, Bytes().data()}}));
         },
         {"NOCONNECTION", "NOCONNECTION", "OK", "OK", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send a message one byte longer",
         [](const Subject& on) {
             const auto half = static_cast<DWORD>(dplay8::MAX_PAYLOAD / 2);
             // The extra byte goes into the second buffer, so each buffer alone is far below the
             // limit and the total alone is what is refused.
             return ResultName(SendBuffers(on, on.other, {{half, Bytes().data()}, {half + 1, Bytes().data()}}));
         },
         {"NOCONNECTION", "NOCONNECTION", "INVALIDPARAM", "INVALIDPARAM", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send to itself",
         [](const Subject& on) { return ResultName(SendBuffers(on, on.self, {{3, Bytes().data()}})); },
         {"NOCONNECTION", "NOCONNECTION", "INVALIDPLAYER", "INVALIDPLAYER", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send to a stranger",
         [](const Subject& on) { return ResultName(SendBuffers(on, on.stranger, {{3, Bytes().data()}})); },
         {"NOCONNECTION", "NOCONNECTION", "INVALIDPLAYER", "INVALIDPLAYER", "CONNECTIONLOST", "NOCONNECTION"}},
        {"send queue of the other",
         [](const Subject& on) {
             // Starting from 9 shows whether the call wrote the counts: a refusal leaves "9 9" and
             // a success gives "0 0". An orphaned peer still answers for its host, whose id it
             // keeps.
             DWORD messages = 9;
             DWORD bytes = 9;
             const HRESULT result = on.peer->GetSendQueueInfo(on.other, &messages, &bytes, 0);
             return Sized(result, messages) + " " + std::to_string(bytes);
         },
         {"INVALIDPLAYER 9 9", "INVALIDPLAYER 9 9", "OK 0 0", "OK 0 0", "OK 0 0", "INVALIDPLAYER 9 9"}},
        {"send queue with flags",
         [](const Subject& on) { return ResultName(on.peer->GetSendQueueInfo(on.other, nullptr, nullptr, 1)); },
         {"INVALIDFLAGS", "INVALIDFLAGS", "INVALIDFLAGS", "INVALIDFLAGS", "INVALIDFLAGS", "INVALIDFLAGS"}},
        {"send queue of itself and of a stranger",
         [](const Subject& on) {
             // A peer has a queue towards other players alone, so its own id is refused like that
             // of a stranger, also while it hosts.
             return ResultName(on.peer->GetSendQueueInfo(on.self, nullptr, nullptr, 0)) + " " +
                    ResultName(on.peer->GetSendQueueInfo(on.stranger, nullptr, nullptr, 0));
         },
         {"INVALIDPLAYER INVALIDPLAYER", "INVALIDPLAYER INVALIDPLAYER", "INVALIDPLAYER INVALIDPLAYER",
          "INVALIDPLAYER INVALIDPLAYER", "INVALIDPLAYER INVALIDPLAYER", "INVALIDPLAYER INVALIDPLAYER"}},
        {"player info without a size",
         [](const Subject& on) { return ResultName(on.peer->GetPeerInfo(on.self, nullptr, nullptr, 0)); },
         {"INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER"}},
        {"player info of a stranger",
         [](const Subject& on) {
             DPN_PLAYER_INFO info{};
             DWORD size = sizeof info;
             const HRESULT result = on.peer->GetPeerInfo(on.stranger, &info, &size, 0);
             // The size is reported to show that a refusal for the player leaves it as it was.
             return Sized(result, size, sizeof info);
         },
         {"INVALIDPLAYER whole", "INVALIDPLAYER whole", "INVALIDPLAYER whole", "INVALIDPLAYER whole", "INVALIDPLAYER whole", "INVALIDPLAYER whole"}},
        {"own player info in a short buffer, then in its size",
         [](const Subject& on) {
             DPN_PLAYER_INFO info{};
             // One byte too few. Where the player is known, the call answers BUFFERTOOSMALL and
             // writes the needed size, with which the second call succeeds; where it is not, the
             // size stays short.
             DWORD size = sizeof info - 1;
             const HRESULT first = on.peer->GetPeerInfo(on.self, &info, &size, 0);
             // Saved before the second call, which gets the same variable and may write to it.
             const DWORD needed = size;
             const HRESULT second = on.peer->GetPeerInfo(on.self, &info, &size, 0);
             // The flags show whether the structure was filled: 6 for a host, 2 for a client, also
             // after its host has gone, and 0 where both calls failed.
             return Sized(first, needed, sizeof info) + " " + Sized(second, info.dwPlayerFlags);
         },
         {"INVALIDPLAYER short INVALIDPLAYER 0", "INVALIDPLAYER short INVALIDPLAYER 0", "BUFFERTOOSMALL whole OK 6",
          "BUFFERTOOSMALL whole OK 2", "BUFFERTOOSMALL whole OK 2", "INVALIDPLAYER short INVALIDPLAYER 0"}},
        {"session without a size",
         [](const Subject& on) { return ResultName(on.peer->GetApplicationDesc(nullptr, nullptr, 0)); },
         {"INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER"}},
        {"session in a short buffer, then in its size",
         [](const Subject& on) {
             DPN_APPLICATION_DESC desc{};
             // The same two steps as for the player info, with one difference: an orphaned peer no
             // longer has a session to describe, though it still knows its own player.
             DWORD size = sizeof desc - 1;
             const HRESULT first = on.peer->GetApplicationDesc(&desc, &size, 0);
             const DWORD needed = size;
             const HRESULT second = on.peer->GetApplicationDesc(&desc, &size, 0);
             // A failed second call leaves the zeroed description untouched, which reads as size 0
             // and "other".
             return Sized(first, needed, sizeof desc) + " " + Sized(second, desc.dwSize, sizeof desc) +
                    (desc.guidApplication == Application() ? " ours" : " other");
         },
         {"NOCONNECTION short NOCONNECTION 0 other", "NOCONNECTION short NOCONNECTION 0 other", "BUFFERTOOSMALL whole OK whole ours",
          "BUFFERTOOSMALL whole OK whole ours", "NOCONNECTION short NOCONNECTION 0 other", "NOCONNECTION short NOCONNECTION 0 other"}},
        {"remove the other",
         [](const Subject& on) { return ResultName(on.peer->DestroyPeer(on.other, nullptr, 0, 0)); },
         {"NOTHOST", "NOTHOST", "OK", "NOTHOST", "NOTHOST", "NOTHOST"}},
        {"remove itself and a stranger",
         [](const Subject& on) {
             // A peer that does not host is refused before the id is looked at. A host gets
             // INVALIDPLAYER for itself too, so it cannot end its session this way.
             return ResultName(on.peer->DestroyPeer(on.self, nullptr, 0, 0)) + " " +
                    ResultName(on.peer->DestroyPeer(on.stranger, nullptr, 0, 0));
         },
         {"NOTHOST NOTHOST", "NOTHOST NOTHOST", "INVALIDPLAYER INVALIDPLAYER", "NOTHOST NOTHOST", "NOTHOST NOTHOST", "NOTHOST NOTHOST"}},
        {"addresses without a count",
         [](const Subject& on) { return ResultName(on.peer->GetLocalHostAddresses(nullptr, nullptr, 0)); },
         {"INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER", "INVALIDPOINTER"}},
        {"addresses without room",
         [](const Subject& on) {
             DWORD count = 0;
             // No room is offered, so a host answers with the number of addresses needed, which is
             // 1 for the single device it was given. Other stages leave the count at 0.
             const HRESULT result = on.peer->GetLocalHostAddresses(nullptr, &count, 0);
             return Sized(result, count);
         },
         {"NOTHOST 0", "NOTHOST 0", "BUFFERTOOSMALL 1", "NOTHOST 0", "NOTHOST 0", "NOTHOST 0"}},
        {"cancel an operation never begun",
         [](const Subject& on) { return ResultName(on.peer->CancelAsyncOperation(77, 0)); },
         {"INVALIDHANDLE", "INVALIDHANDLE", "INVALIDHANDLE", "INVALIDHANDLE", "INVALIDHANDLE", "INVALIDHANDLE"}},
        // clang-format on
    };
    return cases;
}

// Every call answers each stage of the peer it is made on with its own result.
TEST_F(DPlay8Session, EveryCallAnswersWhatItsArgumentsAndThePeersStageCallFor)
{
    constexpr DPNID STRANGER = 0x5A5A5A5A;
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
    {
        for (const CallCase& c : CallCases())
        {
            // New peers for each pair of stage and call, so what one case does to its peer cannot
            // reach the next. The host and the client take part in some stages only and otherwise
            // stay idle.
            Computer host;
            Computer client;
            Computer subject(stage != Uninitialized);
            // The ids of a peer without a session: 0 for itself and two numbers no player has. The
            // branches below replace them where the stage has players.
            Subject on{subject.peer, 0, STRANGER + 1, STRANGER};
            if (stage == Hosting || stage == Closed)
            {
                // The Closed stage begins by hosting too, so that its calls can name an id which
                // was valid before the close.
                ASSERT_NO_FATAL_FAILURE(Host(subject, L"Called", 4));
                // No work is done between hosting and this read: the host's own creation has to be
                // in the transcript by the time Host returns.
                on.self =
                    std::stoul(subject.transcript.lines.front().substr(std::strlen("create #")));
            }
            if (stage == Hosting)
            {
                ASSERT_NO_FATAL_FAILURE(JoinDirect(client, subject));
                on.other = client.transcript.connectedAs;
            }
            if (stage == Joined || stage == Orphaned)
            {
                // Joined and orphaned peers are built the same way, as clients of the separate
                // host. The orphaned one loses that host in the next step.
                ASSERT_NO_FATAL_FAILURE(Host(host, L"Called", 4));
                ASSERT_NO_FATAL_FAILURE(JoinDirect(subject, host));
                on.self = subject.transcript.connectedAs;
                on.other =
                    std::stoul(host.transcript.lines.front().substr(std::strlen("create #")));
            }
            if (stage == Orphaned)
            {
                host.peer->Close(0);
                // Until the subject has been told of the end it would still answer as a joined
                // peer. Its transcript has lines from the join, so the last one can be read.
                ASSERT_TRUE(WorkUntil(
                    pool,
                    [&] { return subject.transcript.lines.back().starts_with("terminated"); }));
            }
            if (stage == Closed)
            {
                // Self keeps the id from the time of hosting, and the table expects the closed
                // peer to answer INVALIDPLAYER for it.
                subject.peer->Close(0);
            }
            EXPECT_EQ(c.call(on), c.answers[stage]) << c.name << ", " << STAGE_NAMES[stage];
        }
    }
}
} // namespace
