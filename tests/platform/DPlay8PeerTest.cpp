// The peer's time limits and bounds, over in-memory connections handed to a host (and real ones
// on loopback where the addresses they come from matter) and a clock of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Admission.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "support/CaseNames.h"
#include "support/net/ListeningPort.h"
#include "support/net/PrivateNetwork.h"
#include "support/net/SlowRelay.h"

namespace
{
const GUID APPLICATION = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};

// A peer and the thread pool that does its work, as a program makes them.
void CreatePeerAndPool(IDirectPlay8Peer*& peer, IDirectPlay8ThreadPool*& pool)
{
    ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8Peer, IID_IDirectPlay8Peer,
                                reinterpret_cast<void**>(&peer)),
              DPN_OK);
    ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8ThreadPool, IID_IDirectPlay8ThreadPool,
                                reinterpret_cast<void**>(&pool)),
              DPN_OK);
}

// A host peer on a port the system chooses; its handler records what it was told.
class DPlay8Host : public testing::Test
{
protected:
    void SetUp() override
    {
        dplay8test::SetClock([this] { return now; });
        // Which datagrams a pass reads is counted here; a busy machine must not cut a pass short.
        dplay8test::SetDatagramReadTime(60000);
        ASSERT_NO_FATAL_FAILURE(CreatePeerAndPool(peer, pool));
        ASSERT_EQ(peer->Initialize(this, &DPlay8Host::Handle, 0), DPN_OK);
        IDirectPlay8Address* device = nullptr;
        DirectPlay8Create(CLSID_DirectPlay8Address, IID_IDirectPlay8Address,
                          reinterpret_cast<void**>(&device));
        const DWORD port = 0;
        device->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
        DPN_APPLICATION_DESC desc{};
        desc.dwSize = sizeof desc;
        desc.guidApplication = APPLICATION;
        ASSERT_EQ(peer->Host(&desc, &device, 1, nullptr, nullptr, nullptr, 0), DPN_OK);
        device->Release();
        ASSERT_EQ(messages, (std::vector<DWORD>{DPN_MSGID_CREATE_PLAYER}));
        messages.clear();
    }

    void TearDown() override
    {
        peer->Close(0);
        peer->Release();
        pool->Release();
        dplay8test::SetDatagramReadTime(0);
        dplay8test::SetClock({});
    }

    static HRESULT Handle(void* context, DWORD id, void* message)
    {
        auto* const self = static_cast<DPlay8Host*>(context);
        self->messages.push_back(id);
        if (id == DPN_MSGID_DESTROY_PLAYER)
        {
            self->reason = static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dwReason;
        }
        if (id == self->closeOn)
        {
            self->peer->Close(0);
        }
        return id == DPN_MSGID_INDICATE_CONNECT ? self->answer : DPN_OK;
    }

    // A stranger on an in-memory connection; returns the test's end.
    std::unique_ptr<dplay8::Stream> Stranger()
    {
        auto [ours, theirs] = dplay8::MakeMemoryPair();
        EXPECT_TRUE(dplay8test::AdoptConnection(std::move(theirs)));
        return std::move(ours);
    }

    static void Join(dplay8::Stream& stream, const GUID& instance)
    {
        const auto join = dplay8::FrameWriter(dplay8::FRAME_JOIN)
                              .U32(dplay8::WIRE_MAGIC)
                              .U32(dplay8::WIRE_VERSION)
                              .Guid(APPLICATION)
                              .Guid(instance)
                              .Take();
        stream.Write(join.data(), join.size());
    }

    // The session's instance, as an enumeration learns it.
    GUID Instance()
    {
        const auto seeker = Stranger();
        const auto enumerate = dplay8::FrameWriter(dplay8::FRAME_ENUM)
                                   .U32(dplay8::WIRE_MAGIC)
                                   .U32(dplay8::WIRE_VERSION)
                                   .Guid(APPLICATION)
                                   .Take();
        seeker->Write(enumerate.data(), enumerate.size());
        WorkAt(now);
        const auto frames = Received(*seeker);
        EXPECT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front().kind, dplay8::FRAME_SESSION);
        messages.clear();
        return dplay8::BodyReader(frames.front().body).Guid();
    }

    // A member that joined the session; its player in id when one is asked for.
    std::unique_ptr<dplay8::Stream> Member(DPNID* id = nullptr)
    {
        const GUID instance = Instance();
        auto member = Stranger();
        Join(*member, instance);
        WorkAt(now);
        const std::vector<dplay8::Frame> frames = Received(*member);
        EXPECT_EQ(frames.front().kind, dplay8::FRAME_WELCOME);
        if (id != nullptr)
        {
            *id = dplay8::BodyReader(frames.front().body).U32();
        }
        return member;
    }

    // A member whose connection reaches the host through the stream that wrap makes of the host's
    // end; the host's welcome goes into welcome.
    std::unique_ptr<dplay8::Stream> MemberBehind(
        const std::function<std::unique_ptr<dplay8::Stream>(std::unique_ptr<dplay8::Stream>)>& wrap,
        dplay8::Frame& welcome)
    {
        const GUID instance = Instance();
        auto [member, theirs] = dplay8::MakeMemoryPair();
        EXPECT_TRUE(dplay8test::AdoptConnection(wrap(std::move(theirs))));
        Join(*member, instance);
        WorkAt(now);
        const std::vector<dplay8::Frame> frames = Received(*member);
        welcome = frames.empty() ? dplay8::Frame{} : frames.front();
        return std::move(member);
    }

    // Frames the host sent so far.
    static std::vector<dplay8::Frame> Received(dplay8::Stream& stream)
    {
        dplay8::FrameReader reader;
        uint8_t chunk[4096];
        long got = 0;
        while ((got = stream.Read(chunk, sizeof chunk)) > 0)
        {
            reader.Feed(chunk, static_cast<size_t>(got));
        }
        std::vector<dplay8::Frame> frames;
        dplay8::Frame frame;
        while (reader.Next(frame))
        {
            frames.push_back(frame);
        }
        return frames;
    }

    void WorkAt(uint64_t time)
    {
        now = time;
        pool->DoWork(0, 0);
    }

    // The port the host listens on.
    uint16_t Port() { return ListeningPort(peer); }

    // Where the host answers searches, as a search of the test's own learns it.
    dplay8::Endpoint AnswerAt();

    uint64_t now = 1000000;
    IDirectPlay8Peer* peer = nullptr;
    IDirectPlay8ThreadPool* pool = nullptr;
    std::vector<DWORD> messages;
    HRESULT answer = DPN_OK;
    DWORD reason = 0;
    // The handler closes the peer when it is told this (0: never).
    DWORD closeOn = 0;
};

// A query of a search as any program could send it.
std::vector<uint8_t> Query(uint32_t token)
{
    return dplay8::FrameWriter(dplay8::DATAGRAM_QUERY)
        .U32(dplay8::WIRE_VERSION)
        .U32(token)
        .Guid(APPLICATION)
        .TakeDatagram(dplay8::QUERY_BYTES);
}

// A socket of the test on a loopback address, at a port of the system's choice or the one given,
// that asks hosts and counts their answers.
class Asker
{
public:
    explicit Asker(const char* host, uint16_t port = 0)
    {
        dplay8::Endpoint local;
        EXPECT_TRUE(local.Parse(host, port));
        socket = dplay8::DatagramSocket::OpenAt(local);
    }

    void Ask(const dplay8::Endpoint& to, int count, uint32_t token = 1)
    {
        const std::vector<uint8_t> query = Query(token);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_TRUE(socket->SendTo(to, query.data(), query.size()));
        }
    }

    // The answers that came since the last call, and where the last came from; with a token, only
    // the answers that echo it.
    int Answers(uint32_t token = 0)
    {
        int answers = 0;
        uint8_t buffer[2048];
        dplay8::Endpoint from;
        long got = 0;
        while ((got = socket->Receive(buffer, sizeof buffer, from)) >= 0)
        {
            dplay8::Frame datagram;
            if (dplay8::ReadDatagram(buffer, static_cast<size_t>(got), datagram) &&
                datagram.kind == static_cast<dplay8::FrameKind>(dplay8::DATAGRAM_ANSWER) &&
                (token == 0 || dplay8::BodyReader(datagram.body).U32() == token))
            {
                ++answers;
                answeredFrom = from;
            }
        }
        return answers;
    }

    std::unique_ptr<dplay8::DatagramSocket> socket;
    dplay8::Endpoint answeredFrom;
};

dplay8::Endpoint DPlay8Host::AnswerAt()
{
    Asker asker("127.0.0.9");
    dplay8::Endpoint to;
    for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN; ++i)
    {
        EXPECT_TRUE(to.Parse("127.0.0.1", static_cast<uint16_t>(dplay8::SearchPortBase() + i)));
        asker.Ask(to, 1);
    }
    WorkAt(now);
    EXPECT_EQ(asker.Answers(), 1);
    messages.clear();
    return asker.answeredFrom;
}

TEST_F(DPlay8Host, AFloodOfQueriesFromOneAddressLeavesAnswersForAnother)
{
    const dplay8::Endpoint host = AnswerAt();
    Asker flooder("127.0.0.2");
    Asker quiet("127.0.0.3");
    // More than the host answers in a second in all, and in each pass more than it once read.
    constexpr int BURST = 200;
    flooder.Ask(host, BURST);
    WorkAt(now);
    flooder.Ask(host, BURST);
    WorkAt(now);
    flooder.Ask(host, BURST);
    quiet.Ask(host, 1);
    WorkAt(now);
    EXPECT_EQ(quiet.Answers(), 1) << "read in the same pass as the flood before it";
    EXPECT_EQ(flooder.Answers(), static_cast<int>(dplay8::MAX_ANSWERS_PER_SOURCE));
    // The next second brings the flooder its budget again, and no more.
    flooder.Ask(host, BURST);
    WorkAt(now + 1000);
    EXPECT_EQ(flooder.Answers(), static_cast<int>(dplay8::MAX_ANSWERS_PER_SOURCE));
}

// The i-th of many loopback addresses of the test's own, none of them 127.0.0.x.
std::string FloodAddress(int i)
{
    constexpr int PER_BLOCK = 250;
    return "127.1." + std::to_string(i / PER_BLOCK) + "." + std::to_string(i % PER_BLOCK + 1);
}

TEST_F(DPlay8Host, ManyAddressesTogetherAreAnsweredNoMoreThanTheCapInAll)
{
    const dplay8::Endpoint host = AnswerAt();
    // A second later, a window of its own; more addresses ask than the host answers in one.
    now += 1000;
    const int addresses = static_cast<int>(dplay8::MAX_ANSWERS_PER_SECOND) + 20;
    std::vector<std::unique_ptr<Asker>> askers;
    for (int i = 0; i < addresses; ++i)
    {
        askers.push_back(std::make_unique<Asker>(FloodAddress(i).c_str()));
        askers.back()->Ask(host, 2);
        WorkAt(now);
    }
    int answers = 0;
    for (const auto& asker : askers)
    {
        answers += asker->Answers();
    }
    EXPECT_EQ(answers, static_cast<int>(dplay8::MAX_ANSWERS_PER_SECOND));
}

TEST_F(DPlay8Host, ASearchIsAnsweredWhileManyOtherAddressesFloodUpToTheBound)
{
    const dplay8::Endpoint host = AnswerAt();
    struct Case
    {
        int flooders;
        bool answered;
    };
    // Each flooder asks its first query and every repeat before the next one asks: the order
    // that leaves a newcomer the least room in the second.
    const Case cases[] = {{1, true}, {64, true}, {195, true}, {196, false}};
    for (const Case& c : cases)
    {
        // A second later, a window of its own.
        now += 1000;
        std::vector<std::unique_ptr<Asker>> flood;
        int flooded = 0;
        for (int i = 0; i < c.flooders; ++i)
        {
            flood.push_back(std::make_unique<Asker>(FloodAddress(i).c_str()));
            flood.back()->Ask(host, static_cast<int>(dplay8::MAX_ANSWERS_PER_SOURCE) + 4);
            WorkAt(now);
            flooded += flood.back()->Answers() > 0 ? 1 : 0;
        }
        Asker search("127.0.0.3");
        search.Ask(host, 1);
        WorkAt(now);
        EXPECT_EQ(search.Answers() == 1, c.answered) << c.flooders << " flooding addresses";
        EXPECT_EQ(flooded, c.flooders) << "every flooding address had its first answer";
    }
}

// Sends a query whose IPv4 source is forged, through a raw socket; false when that is not allowed.
bool SendForged(const char* source, uint16_t sourcePort, const dplay8::Endpoint& to, uint32_t token)
{
    const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    if (raw < 0)
    {
        return false;
    }
    const std::vector<uint8_t> query = Query(token);
    constexpr size_t IP_BYTES = 20;
    constexpr size_t UDP_BYTES = 8;
    std::vector<uint8_t> packet(IP_BYTES + UDP_BYTES);
    const auto total = static_cast<uint16_t>(packet.size() + query.size());
    const auto udpLength = static_cast<uint16_t>(UDP_BYTES + query.size());
    sockaddr_in target{};
    std::memcpy(&target, to.storage, sizeof target);
    // Version 4, five words of header, time to live 64, UDP; the system fills in the checksum.
    packet[0] = 0x45;
    packet[2] = static_cast<uint8_t>(total >> 8);
    packet[3] = static_cast<uint8_t>(total);
    packet[8] = 64;
    packet[9] = IPPROTO_UDP;
    inet_pton(AF_INET, source, &packet[12]);
    std::memcpy(&packet[16], &target.sin_addr, 4);
    packet[20] = static_cast<uint8_t>(sourcePort >> 8);
    packet[21] = static_cast<uint8_t>(sourcePort);
    std::memcpy(&packet[22], &target.sin_port, 2);
    packet[24] = static_cast<uint8_t>(udpLength >> 8);
    packet[25] = static_cast<uint8_t>(udpLength);
    packet.insert(packet.end(), query.begin(), query.end());
    const bool sent =
        sendto(raw, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target),
               sizeof target) == static_cast<ssize_t>(packet.size());
    close(raw);
    return sent;
}

struct ForgedCase
{
    const char* source;
    bool servicePort;
    int answers;
};

// A stranger's query is answered with the session only when it is whole and speaks this wire's
// magic and version for this application; any other query gets no answer.
TEST_F(DPlay8Host, OnlyAWholeQueryOfThisWireAndApplicationIsAnswered)
{
    const GUID other{0x5e1, 0x7a, 0x11, {1, 2, 3, 4, 5, 6, 7, 8}};
    const struct
    {
        const char* name;
        uint32_t magic;
        uint32_t version;
        GUID application;
        bool whole;
        size_t answers;
    } cases[] = {
        {"a sound query", dplay8::WIRE_MAGIC, dplay8::WIRE_VERSION, APPLICATION, true, 1},
        {"another magic", dplay8::WIRE_MAGIC + 1, dplay8::WIRE_VERSION, APPLICATION, true, 0},
        {"another version", dplay8::WIRE_MAGIC, dplay8::WIRE_VERSION + 1, APPLICATION, true, 0},
        {"another magic and version", dplay8::WIRE_MAGIC ^ 0xFF, dplay8::WIRE_VERSION + 1,
         APPLICATION, true, 0},
        {"cut short", dplay8::WIRE_MAGIC, dplay8::WIRE_VERSION, APPLICATION, false, 0},
        {"another application", dplay8::WIRE_MAGIC, dplay8::WIRE_VERSION, other, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto seeker = Stranger();
        dplay8::FrameWriter query(dplay8::FRAME_ENUM);
        query.U32(c.magic).U32(c.version);
        if (c.whole)
        {
            query.Guid(c.application);
        }
        const auto bytes = query.Take();
        seeker->Write(bytes.data(), bytes.size());
        WorkAt(now);
        const auto frames = Received(*seeker);
        ASSERT_EQ(frames.size(), c.answers);
        if (c.answers != 0)
        {
            EXPECT_EQ(frames.front().kind, dplay8::FRAME_SESSION);
        }
    }
}

TEST_F(DPlay8Host, AQueryFromABroadcastSourceOrASystemPortIsNotAnswered)
{
    const dplay8::Endpoint host = AnswerAt();
    // Where the answers would arrive: every address of this computer, at an ordinary port and at
    // a port of the system's services.
    Asker ordinary("0.0.0.0");
    std::unique_ptr<Asker> service;
    for (uint16_t port = 1000; port < dplay8::FIRST_ASKER_PORT && service == nullptr; ++port)
    {
        service = std::make_unique<Asker>("0.0.0.0", port);
        service = service->socket != nullptr ? std::move(service) : nullptr;
    }
    if (!SendForged("127.0.0.2", ordinary.socket->GetPort(), host, 1) || service == nullptr)
    {
        GTEST_SKIP() << "forging a source needs raw sockets and ports below 1024";
    }
    WorkAt(now);
    ASSERT_EQ(ordinary.Answers(1), 1) << "a query from another address is answered";
    const ForgedCase cases[] = {{"127.255.255.255", false, 0},
                                {"255.255.255.255", false, 0},
                                {"127.0.0.2", true, 0},
                                {"127.0.0.3", false, 1}};
    uint32_t token = 2;
    for (const ForgedCase& c : cases)
    {
        Asker& observer = c.servicePort ? *service : ordinary;
        ASSERT_TRUE(SendForged(c.source, observer.socket->GetPort(), host, token));
        WorkAt(now);
        EXPECT_EQ(observer.Answers(token), c.answers) << c.source << " service " << c.servicePort;
        ++token;
    }
}

TEST_F(DPlay8Host, AStrangerThatSaysNothingIsDroppedAtTheHandshakeLimit)
{
    const auto stranger = Stranger();
    WorkAt(now + 4000);
    uint8_t byte = 0;
    EXPECT_EQ(stranger->Read(&byte, 1), 0);
    WorkAt(now + 1000);
    EXPECT_EQ(stranger->Read(&byte, 1), -1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DPlay8Host, AJoinAgainstAnotherSessionOrRefusedByTheHandlerIsAnswered)
{
    const auto other = Stranger();
    Join(*other, GUID{});
    WorkAt(now);
    auto frames = Received(*other);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, dplay8::FRAME_REFUSED);
    EXPECT_EQ(static_cast<HRESULT>(dplay8::BodyReader(frames[0].body).U32()),
              DPNERR_INVALIDINSTANCE);
    EXPECT_TRUE(messages.empty()) << "the handler is not asked about another session";

    answer = DPNERR_HOSTREJECTEDCONNECTION;
    const GUID instance = Instance();
    const auto refused = Stranger();
    Join(*refused, instance);
    WorkAt(now);
    frames = Received(*refused);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(static_cast<HRESULT>(dplay8::BodyReader(frames[0].body).U32()),
              DPNERR_HOSTREJECTEDCONNECTION);
    EXPECT_EQ(messages, (std::vector<DWORD>{DPN_MSGID_INDICATE_CONNECT}));
    WorkAt(now);
    uint8_t byte = 0;
    EXPECT_EQ(refused->Read(&byte, 1), -1) << "closed once answered";
}

// The session's description names the instance that an enumeration reports, which every computer
// in the session knows alike, and the application; a peer in no session has none to give.
TEST_F(DPlay8Host, TheApplicationDescNamesTheInstanceThatEnumerationsReport)
{
    DPN_APPLICATION_DESC desc{};
    DWORD size = sizeof desc;
    ASSERT_EQ(peer->GetApplicationDesc(&desc, &size, 0), DPN_OK);
    EXPECT_TRUE(desc.guidInstance == Instance());
    EXPECT_TRUE(desc.guidApplication == APPLICATION);
    size = sizeof desc - 1;
    EXPECT_EQ(peer->GetApplicationDesc(&desc, &size, 0), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, sizeof desc);
    EXPECT_EQ(peer->GetApplicationDesc(nullptr, &size, 0), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(peer->GetApplicationDesc(&desc, nullptr, 0), DPNERR_INVALIDPOINTER);

    IDirectPlay8Peer* idle = nullptr;
    IDirectPlay8ThreadPool* idlePool = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreatePeerAndPool(idle, idlePool));
    ASSERT_EQ(idle->Initialize(this, &DPlay8Host::Handle, 0), DPN_OK);
    size = sizeof desc;
    EXPECT_EQ(idle->GetApplicationDesc(&desc, &size, 0), DPNERR_NOCONNECTION);
    idle->Close(0);
    idle->Release();
    idlePool->Release();
}

TEST_F(DPlay8Host, KeepAlivesHoldAQuietLinkAndSilenceEndsIt)
{
    const auto member = Member();
    EXPECT_EQ(messages, (std::vector<DWORD>{DPN_MSGID_INDICATE_CONNECT, DPN_MSGID_CREATE_PLAYER}));

    // The member answers every keep-alive for a while: the link holds.
    const auto alive = dplay8::FrameWriter(dplay8::FRAME_ALIVE).Take();
    for (int second = 0; second < 10; ++second)
    {
        WorkAt(now + 1000);
        member->Write(alive.data(), alive.size());
    }
    EXPECT_EQ(messages.back(), DPN_MSGID_CREATE_PLAYER);
    EXPECT_FALSE(Received(*member).empty()) << "the host kept the link alive";

    // Then it falls silent: a computer busy for a while keeps its seat.
    WorkAt(now);
    WorkAt(now + 19000);
    EXPECT_EQ(messages.back(), DPN_MSGID_CREATE_PLAYER);
    WorkAt(now + 1500);
    EXPECT_EQ(messages.back(), DPN_MSGID_DESTROY_PLAYER);
    EXPECT_EQ(reason, DPNDESTROYPLAYERREASON_CONNECTIONLOST);
}

TEST_F(DPlay8Host, AFrameAClientMayNotSendEndsItsLink)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> frame;
    } cases[] = {
        {"a join announced, which only the host sends",
         dplay8::FrameWriter(dplay8::FRAME_JOINED).U32(77).Take()},
        {"data too short to name the player it is for",
         dplay8::FrameWriter(dplay8::FRAME_DATA).Bytes("hi", 2).Take()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto member = Member();
        messages.clear();
        member->Write(c.frame.data(), c.frame.size());
        WorkAt(now);
        EXPECT_EQ(messages, (std::vector<DWORD>{DPN_MSGID_DESTROY_PLAYER}));
        Received(*member);
        uint8_t byte = 0;
        EXPECT_EQ(member->Read(&byte, 1), -1);
    }
}

TEST_F(DPlay8Host, AClientsDataReachesTheHostAloneWhateverPlayerItNames)
{
    DPNID other = 0;
    const auto sender = Member();
    const auto receiver = Member(&other);
    Received(*sender);
    messages.clear();
    for (const DPNID target : {other, static_cast<DPNID>(DPNID_ALL_PLAYERS_GROUP)})
    {
        const auto data = dplay8::FrameWriter(dplay8::FRAME_DATA).U32(target).Bytes("hi", 2).Take();
        sender->Write(data.data(), data.size());
    }
    WorkAt(now);
    EXPECT_EQ(messages, (std::vector<DWORD>{DPN_MSGID_RECEIVE, DPN_MSGID_RECEIVE}));
    for (const dplay8::Frame& frame : Received(*receiver))
    {
        EXPECT_NE(frame.kind, dplay8::FRAME_DATA) << "the host passed a client's data on";
    }
}

// A member that never stops sending keep-alives, after its join. It stops at a limit far past any
// sound bound, so that a host without one fails the test rather than hanging it.
class EndlessSender : public dplay8::Stream
{
public:
    explicit EndlessSender(const GUID& instance)
        : m_join(dplay8::FrameWriter(dplay8::FRAME_JOIN)
                     .U32(dplay8::WIRE_MAGIC)
                     .U32(dplay8::WIRE_VERSION)
                     .Guid(APPLICATION)
                     .Guid(instance)
                     .Take()),
          m_alive(dplay8::FrameWriter(dplay8::FRAME_ALIVE).Take())
    {
    }

    int GetFd() const override { return -1; }
    long Read(uint8_t* data, size_t size) override
    {
        if (read >= STOP)
        {
            return 0;
        }
        for (size_t i = 0; i < size; ++i, ++read)
        {
            data[i] = read < m_join.size() ? m_join[read]
                                           : m_alive[(read - m_join.size()) % m_alive.size()];
        }
        return static_cast<long>(size);
    }
    long Write(const uint8_t*, size_t size) override { return static_cast<long>(size); }

    static constexpr size_t STOP = 4 * dplay8::MAX_READ_PER_WORK;
    size_t read = 0;

private:
    std::vector<uint8_t> m_join;
    std::vector<uint8_t> m_alive;
};

TEST_F(DPlay8Host, AMemberThatKeepsSendingIsReadOnlyUpToTheBoundInOnePass)
{
    const auto quiet = Member();
    auto owned = std::make_unique<EndlessSender>(Instance());
    EndlessSender* const endless = owned.get();
    ASSERT_TRUE(dplay8test::AdoptConnection(std::move(owned)));
    const auto data = dplay8::FrameWriter(dplay8::FRAME_DATA).U32(0).Bytes("hi", 2).Take();
    quiet->Write(data.data(), data.size());
    messages.clear();

    WorkAt(now);
    EXPECT_GE(endless->read, dplay8::MAX_READ_PER_WORK);
    EXPECT_LT(endless->read, 2 * dplay8::MAX_READ_PER_WORK);
    // The other member was served in the same pass, and the sender is a member like any other.
    EXPECT_EQ(messages, (std::vector<DWORD>{DPN_MSGID_RECEIVE, DPN_MSGID_INDICATE_CONNECT,
                                            DPN_MSGID_CREATE_PLAYER}));
    const size_t first = endless->read;
    WorkAt(now);
    EXPECT_LT(endless->read - first, 2 * dplay8::MAX_READ_PER_WORK);
    EXPECT_EQ(messages.back(), DPN_MSGID_CREATE_PLAYER);
}

// The host's end of a member's connection that takes only as many bytes as the test lets through.
class GatedStream : public dplay8::Stream
{
public:
    GatedStream(std::unique_ptr<dplay8::Stream> inner, size_t& room)
        : m_inner(std::move(inner)), m_room(room)
    {
    }
    int GetFd() const override { return -1; }
    long Read(uint8_t* data, size_t size) override { return m_inner->Read(data, size); }
    long Write(const uint8_t* data, size_t size) override
    {
        const long taken = m_inner->Write(data, std::min(size, m_room));
        m_room -= taken > 0 ? static_cast<size_t>(taken) : 0;
        return taken;
    }

private:
    std::unique_ptr<dplay8::Stream> m_inner;
    size_t& m_room;
};

// A host with a member whose connection takes only as many bytes as room lets through.
class DPlay8GatedHost : public DPlay8Host
{
protected:
    void SetUp() override
    {
        DPlay8Host::SetUp();
        dplay8::Frame welcome;
        member = MemberBehind([this](std::unique_ptr<dplay8::Stream> theirs)
                              { return std::make_unique<GatedStream>(std::move(theirs), room); },
                              welcome);
        ASSERT_EQ(welcome.kind, dplay8::FRAME_WELCOME);
        dplay8::BodyReader reader(welcome.body);
        id = reader.U32();
        hostId = reader.U32();
    }

    size_t room = SIZE_MAX;
    std::unique_ptr<dplay8::Stream> member;
    DPNID id = 0;
    DPNID hostId = 0;
};

TEST_F(DPlay8GatedHost, TheSendQueueOfAPlayerCountsTheMessagesAndBytesNotWhollyWritten)
{
    DWORD messages = 7;
    DWORD bytes = 7;
    ASSERT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages, 0u);
    EXPECT_EQ(bytes, 0u);

    room = 0;
    const std::vector<uint8_t> payload(300, 'x');
    size_t queued = 0;
    for (const DWORD size : {10u, 300u})
    {
        DPN_BUFFER_DESC buffer{size, const_cast<BYTE*>(payload.data())};
        ASSERT_EQ(peer->SendTo(id, &buffer, 1, 0, nullptr, nullptr, 0), DPN_OK);
        queued += dplay8::FrameWriter(dplay8::FRAME_DATA)
                      .U32(0)
                      .Bytes(payload.data(), size)
                      .Take()
                      .size();
    }
    ASSERT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages, 2u);
    EXPECT_EQ(bytes, queued);
    // A message partly written is still unsent; the first written whole leaves the count.
    room = 1;
    WorkAt(now);
    ASSERT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages, 2u);
    EXPECT_EQ(bytes, queued - 1);
    room = queued - 2;
    WorkAt(now);
    ASSERT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages, 1u);
    EXPECT_EQ(bytes, 1u);
    room = SIZE_MAX;
    WorkAt(now);
    ASSERT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages, 0u);
    EXPECT_EQ(bytes, 0u);

    EXPECT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 1), DPNERR_INVALIDFLAGS);
    EXPECT_EQ(peer->GetSendQueueInfo(id + 1, &messages, &bytes, 0), DPNERR_INVALIDPLAYER);
    EXPECT_EQ(peer->GetSendQueueInfo(hostId, &messages, &bytes, 0), DPNERR_INVALIDPLAYER)
        << "nothing is sent to this computer's own player";

    // A link the host drops sends nothing more: what it held counts for nothing.
    room = 0;
    DPN_BUFFER_DESC buffer{10, const_cast<BYTE*>(payload.data())};
    ASSERT_EQ(peer->SendTo(id, &buffer, 1, 0, nullptr, nullptr, 0), DPN_OK);
    ASSERT_EQ(peer->DestroyPeer(id, nullptr, 0, 0), DPN_OK);
    ASSERT_EQ(peer->GetSendQueueInfo(id, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages, 0u);
    EXPECT_EQ(bytes, 0u);
}

// A member that takes nothing while its messages pile up past the bound of a link's queue is
// dropped, rather than kept on with a message missing.
TEST_F(DPlay8GatedHost, AMemberWhoseQueueOutgrowsTheBoundIsDroppedNotLeftMissingAMessage)
{
    room = 0;
    // Full messages: the last of these passes the bound of 4 MiB, the one before does not.
    constexpr int MESSAGES = 64;
    std::vector<BYTE> payload(dplay8::MAX_PAYLOAD, 'x');
    DPN_BUFFER_DESC buffer{static_cast<DWORD>(payload.size()), payload.data()};
    for (int i = 1; i < MESSAGES; ++i)
    {
        ASSERT_EQ(peer->SendTo(id, &buffer, 1, 0, nullptr, nullptr, 0), DPN_OK);
    }
    WorkAt(now);
    ASSERT_EQ(messages.back(), DPN_MSGID_CREATE_PLAYER) << "the queue is within its bound";
    ASSERT_EQ(peer->SendTo(id, &buffer, 1, 0, nullptr, nullptr, 0), DPN_OK);
    WorkAt(now);
    EXPECT_EQ(messages.back(), DPN_MSGID_DESTROY_PLAYER);
}

// How fast the host's end of a member's connection takes bytes once the test meters it: so many
// for every millisecond since then. At 0 it takes nothing for a time far past any sound bound and
// then everything, so that a host that waited on it without a bound fails the test rather than
// hanging it.
struct Meter
{
    size_t bytesPerMs = SIZE_MAX;
    std::chrono::steady_clock::time_point since;
    size_t taken = 0;
    static constexpr auto GIVE_UP = std::chrono::seconds(60);
};

class MeteredStream : public dplay8::Stream
{
public:
    MeteredStream(std::unique_ptr<dplay8::Stream> inner, std::shared_ptr<Meter> meter)
        : m_inner(std::move(inner)), m_meter(std::move(meter))
    {
    }
    int GetFd() const override { return -1; }
    long Read(uint8_t* data, size_t size) override { return m_inner->Read(data, size); }
    long Write(const uint8_t* data, size_t size) override
    {
        Meter& meter = *m_meter;
        const auto passed = std::chrono::steady_clock::now() - meter.since;
        const auto ms = static_cast<size_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(passed).count());
        size_t room = size;
        if (meter.bytesPerMs == 0)
        {
            room = passed >= Meter::GIVE_UP ? size : 0;
        }
        else if (meter.bytesPerMs != SIZE_MAX)
        {
            room = meter.bytesPerMs * ms - std::min(meter.bytesPerMs * ms, meter.taken);
        }
        const long taken = m_inner->Write(data, std::min(size, room));
        meter.taken += taken > 0 ? static_cast<size_t>(taken) : 0;
        return taken;
    }

private:
    std::unique_ptr<dplay8::Stream> m_inner;
    std::shared_ptr<Meter> m_meter;
};

// Each data message of the frames by its first byte and its size.
std::vector<std::string> DataMessages(const std::vector<dplay8::Frame>& frames)
{
    std::vector<std::string> messages;
    for (const dplay8::Frame& frame : frames)
    {
        dplay8::BodyReader body(frame.body);
        body.U32();
        size_t size = 0;
        const uint8_t* const bytes = body.Rest(&size);
        if (frame.kind == dplay8::FRAME_DATA && size != 0)
        {
            messages.push_back(static_cast<char>(bytes[0]) + std::to_string(size));
        }
    }
    return messages;
}

// A host that closes while its messages to a member still wait for a slow line lets them go out
// first, whole and in order; a member that takes nothing keeps the close waiting only for a
// bounded time.
struct ClosingCase
{
    const char* name;
    size_t bytesPerMs;
    // The messages the member gets of the four sent.
    size_t delivered;
};

class DPlay8HostClosing : public DPlay8Host, public testing::WithParamInterface<ClosingCase>
{
};

TEST_P(DPlay8HostClosing, LetsWhatIsQueuedToAMemberGoOutWithinABound)
{
    const auto meter = std::make_shared<Meter>();
    dplay8::Frame welcome;
    const auto member =
        MemberBehind([&](std::unique_ptr<dplay8::Stream> theirs)
                     { return std::make_unique<MeteredStream>(std::move(theirs), meter); },
                     welcome);
    ASSERT_EQ(welcome.kind, dplay8::FRAME_WELCOME);
    const DPNID id = dplay8::BodyReader(welcome.body).U32();

    meter->bytesPerMs = GetParam().bytesPerMs;
    meter->since = std::chrono::steady_clock::now();
    const std::vector<std::string> sent{"a8000", "b8000", "c8000", "d8000"};
    for (const std::string& message : sent)
    {
        std::vector<BYTE> payload(8000, static_cast<BYTE>(message[0]));
        DPN_BUFFER_DESC buffer{static_cast<DWORD>(payload.size()), payload.data()};
        ASSERT_EQ(peer->SendTo(id, &buffer, 1, 0, nullptr, nullptr, 0), DPN_OK);
    }
    DWORD queued = 0;
    ASSERT_EQ(peer->GetSendQueueInfo(id, &queued, nullptr, 0), DPN_OK);
    ASSERT_GT(queued, 0u) << "the line holds the messages";
    messages.clear();
    // A program draws its window between the looks of the close.
    int steps = 0;
    DirectPlay8SetCloseStep([&] { ++steps; });
    ASSERT_EQ(peer->Close(0), DPN_OK);
    DirectPlay8SetCloseStep(nullptr);
    EXPECT_TRUE(messages.empty()) << "a closing peer tells its handler nothing";
    EXPECT_GT(steps, 0) << "the close waited for the line";

    const auto delivered = static_cast<ptrdiff_t>(GetParam().delivered);
    EXPECT_EQ(DataMessages(Received(*member)),
              std::vector<std::string>(sent.begin(), sent.begin() + delivered));
    uint8_t byte = 0;
    EXPECT_EQ(member->Read(&byte, 1), -1) << "the connection ended";
}

INSTANTIATE_TEST_SUITE_P(Lines, DPlay8HostClosing,
                         testing::Values(ClosingCase{"a slow line", 64, 4},
                                         ClosingCase{"a line that takes nothing", 0, 0}),
                         CaseName<ClosingCase>);

// A host that closes while its messages to a member behind a slow line of real connections still
// wait in its system, and the member speaks once the host has closed (a keep-alive): the member
// gets every message whole before the connection ends. The line carries what the host's system
// holds in about twice the time a close waits without progress: a close that watched only its own
// queue, not what the other side acknowledges, would let go halfway.
TEST_F(DPlay8Host, AClosingHostsMessagesReachAMemberBehindASlowLineThatSpeaksAfterTheClose)
{
    constexpr double LINE_BYTES_PER_SECOND = 4 * 1024;
    constexpr auto LIMIT = std::chrono::seconds(60);
    nettest::SlowRelay line(LINE_BYTES_PER_SECOND, Port());
    const GUID instance = Instance();
    dplay8::Endpoint at;
    ASSERT_TRUE(at.Parse("127.0.0.1", line.Port()));
    const auto member = dplay8::ConnectTcp(at);
    ASSERT_NE(member, nullptr);
    const auto until = std::chrono::steady_clock::now() + LIMIT;
    while (member->CheckOpen() == 0 && std::chrono::steady_clock::now() < until)
    {
        WorkAt(now);
    }
    Join(*member, instance);
    dplay8::FrameReader reader;
    dplay8::Frame welcome;
    while (!reader.Next(welcome) && std::chrono::steady_clock::now() < until)
    {
        WorkAt(now);
        uint8_t chunk[4096];
        const long got = member->Read(chunk, sizeof chunk);
        reader.Feed(chunk, static_cast<size_t>(std::max(got, 0L)));
    }
    ASSERT_EQ(welcome.kind, dplay8::FRAME_WELCOME);
    const DPNID id = dplay8::BodyReader(welcome.body).U32();

    const std::vector<std::string> sent{"a4000", "b4000", "c4000", "d4000"};
    for (const std::string& message : sent)
    {
        std::vector<BYTE> payload(4000, static_cast<BYTE>(message[0]));
        DPN_BUFFER_DESC buffer{static_cast<DWORD>(payload.size()), payload.data()};
        ASSERT_EQ(peer->SendTo(id, &buffer, 1, 0, nullptr, nullptr, 0), DPN_OK);
    }
    // What the line has not carried yet, in the host's queue or its system's, is counted.
    DWORD queued = 0;
    DWORD queuedBytes = 0;
    ASSERT_EQ(peer->GetSendQueueInfo(id, &queued, &queuedBytes, 0), DPN_OK);
    ASSERT_GT(queued, 0u);
    EXPECT_GT(queuedBytes, 0u);
    ASSERT_EQ(peer->Close(0), DPN_OK);
    const std::vector<uint8_t> alive = dplay8::FrameWriter(dplay8::FRAME_ALIVE).Take();
    ASSERT_EQ(member->Write(alive.data(), alive.size()), static_cast<long>(alive.size()));

    // Everything until the connection ends.
    for (long read = 0; read >= 0 && std::chrono::steady_clock::now() < until;)
    {
        uint8_t chunk[4096];
        read = member->Read(chunk, sizeof chunk);
        reader.Feed(chunk, static_cast<size_t>(std::max(read, 0L)));
    }
    std::vector<dplay8::Frame> frames;
    for (dplay8::Frame frame; reader.Next(frame);)
    {
        frames.push_back(frame);
    }
    EXPECT_EQ(DataMessages(frames), sent);
}

// Strangers on loopback from the addresses given, one connection at a time, each taken in by the
// host before the next; the ones the host holds read nothing yet, the others read their end.
class Strangers
{
public:
    void Open(IDirectPlay8ThreadPool* pool, uint16_t port, const std::string& from, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_NO_FATAL_FAILURE(OpenUnheard(port, from, 1));
            for (int pass = 0; pass < 100 && m_streams.back()->CheckOpen() == 0; ++pass)
            {
                pool->DoWork(0, 0);
            }
            ASSERT_EQ(m_streams.back()->CheckOpen(), 1);
            pool->DoWork(0, 0);
        }
    }

    // Opens them without giving the host its work: the system completes each opening for the host
    // while it has room.
    void OpenUnheard(uint16_t port, const std::string& from, int count)
    {
        dplay8::Endpoint source;
        dplay8::Endpoint to;
        ASSERT_TRUE(source.Parse(from, 0));
        ASSERT_TRUE(to.Parse(from.find(':') == std::string::npos ? "127.0.0.1" : "::1", port));
        for (int i = 0; i < count; ++i)
        {
            m_streams.push_back(dplay8::ConnectTcp(to, &source));
            ASSERT_NE(m_streams.back(), nullptr);
        }
    }

    // From 127.0.0.2 to 127.0.0.9, each address at its limit but the last, one short of it: every
    // place the host has but one.
    void OpenAllPlacesButOne(IDirectPlay8ThreadPool* pool, uint16_t port)
    {
        for (int address = 2; address < 9; ++address)
        {
            Open(pool, port, "127.0.0." + std::to_string(address), 4);
        }
        Open(pool, port, "127.0.0.9", 3);
    }

    // The connections opened, once all are or a while has passed.
    int CountOpen()
    {
        const auto open = [&]
        {
            return static_cast<int>(std::count_if(m_streams.begin(), m_streams.end(),
                                                  [](const auto& stream)
                                                  { return stream->CheckOpen() == 1; }));
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (open() < static_cast<int>(m_streams.size()) &&
               std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return open();
    }

    void Send(const std::vector<uint8_t>& bytes)
    {
        for (const auto& stream : m_streams)
        {
            EXPECT_EQ(stream->Write(bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
        }
    }

    dplay8::Stream& At(size_t index) { return *m_streams.at(index); }

    int CountHeld()
    {
        int held = 0;
        for (const auto& stream : m_streams)
        {
            uint8_t byte = 0;
            held += stream->Read(&byte, 1) == 0 ? 1 : 0;
        }
        return held;
    }

private:
    std::vector<std::unique_ptr<dplay8::Stream>> m_streams;
};

TEST_F(DPlay8Host, PendingConnectionsAreHeldUpToTheirLimitsInAllAndPerAddress)
{
    const uint16_t port = Port();
    Strangers flood;
    flood.Open(pool, port, "127.0.0.2", 10);
    EXPECT_EQ(flood.CountHeld(), static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS));

    // Many addresses fill the host up to its limit and no further: once those held have had
    // their time to speak, each beyond the limit takes the place of one.
    Strangers many;
    for (int address = 3; address < 10; ++address)
    {
        many.Open(pool, port, "127.0.0." + std::to_string(address), 4);
    }
    now += dplay8::FIRST_WORDS_MS;
    for (int address = 10; address < 13; ++address)
    {
        many.Open(pool, port, "127.0.0." + std::to_string(address), 4);
    }
    EXPECT_EQ(flood.CountHeld() + many.CountHeld(),
              static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS));
}

TEST_F(DPlay8Host, StrangersFromTheAddressesOfOneIPv6NetworkAreHeldAsFromOneAddress)
{
    nettest::InPrivateNetwork(
        "fd00:5e1::/48",
        [this]
        {
            // The fixture's host listens in the test program's network, and this one in the
            // private network. The first is left alone: its sockets are the program's too.
            ASSERT_NO_FATAL_FAILURE(SetUp());
            const uint16_t port = Port();
            Strangers one;
            Strangers other;
            for (int address = 1; address <= 10; ++address)
            {
                one.Open(pool, port, "fd00:5e1::" + std::to_string(address), 1);
                other.Open(pool, port, "fd00:5e1:0:1::" + std::to_string(address), 1);
            }
            EXPECT_EQ(one.CountHeld(), static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS));
            EXPECT_EQ(other.CountHeld(), static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS))
                << "another network is another address";
        });
}

// Connections of an address that end before they say what they want are its misses: once they
// reach its bound, its next is turned away at once, and a player's from another address is held.
TEST_F(DPlay8Host, AnAddressWhoseStrangersEndUnusedIsTurnedAwayUntilTheyAreForgotten)
{
    const uint16_t port = Port();
    Strangers unused;
    unused.Open(pool, port, "127.0.0.2", static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS));
    ASSERT_EQ(unused.CountHeld(), static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS));
    // Their time to speak runs out.
    now += 10000;
    WorkAt(now);
    ASSERT_EQ(unused.CountHeld(), 0);

    Strangers again;
    again.Open(pool, port, "127.0.0.2", 1);
    Strangers player;
    player.Open(pool, port, "127.0.0.3", 1);
    EXPECT_EQ(again.CountHeld(), 0) << "its address is turned away";
    EXPECT_EQ(player.CountHeld(), 1);

    now += dplay8::MISS_MEMORY_MS;
    Strangers later;
    later.Open(pool, port, "127.0.0.2", 1);
    EXPECT_EQ(later.CountHeld(), 1) << "its misses are forgotten";
}

// A storm whose connections are all turned away comes back as fast as they go: one pass of the
// host takes at most twice its places from the system's queue, and the next pass the rest.
TEST_F(DPlay8Host, APassTakesAtMostTwiceItsPlacesFromTheSystemsQueue)
{
    const uint16_t port = Port();
    Strangers unused;
    unused.Open(pool, port, "127.0.0.2", static_cast<int>(dplay8::MAX_PENDING_PER_ADDRESS));
    now += 10000;
    WorkAt(now);
    ASSERT_EQ(unused.CountHeld(), 0);

    constexpr int QUEUED = 80;
    Strangers storm;
    storm.OpenUnheard(port, "127.0.0.2", QUEUED);
    ASSERT_EQ(storm.CountOpen(), QUEUED);
    WorkAt(now);
    EXPECT_EQ(storm.CountHeld(), QUEUED - 2 * static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS))
        << "those still waiting in the system's queue";
    WorkAt(now);
    EXPECT_EQ(storm.CountHeld(), 0);
}

TEST_F(DPlay8Host, NearTheLimitStrangersHaveOnlyASecondToSpeak)
{
    const uint16_t port = Port();
    Strangers few;
    few.Open(pool, port, "127.0.0.2", 2);
    WorkAt(now + 1500);
    EXPECT_EQ(few.CountHeld(), 2) << "a few strangers have the whole handshake time";

    // One short of the limit, every stranger keeps the whole time; the one that reaches it cuts
    // every stranger's time short.
    Strangers crowd;
    for (int address = 3; address < 8; ++address)
    {
        crowd.Open(pool, port, "127.0.0." + std::to_string(address), 4);
    }
    crowd.Open(pool, port, "127.0.0.8", 1);
    ASSERT_EQ(few.CountHeld() + crowd.CountHeld(),
              static_cast<int>(dplay8::PENDING_NEAR_LIMIT) - 1);
    WorkAt(now + 1000);
    EXPECT_EQ(few.CountHeld() + crowd.CountHeld(),
              static_cast<int>(dplay8::PENDING_NEAR_LIMIT) - 1);
    crowd.Open(pool, port, "127.0.0.8", 1);
    WorkAt(now + 1000);
    EXPECT_EQ(few.CountHeld() + crowd.CountHeld(), 0);
}

TEST_F(DPlay8Host, ANewcomerToAFullHostTakesThePlaceOfTheLongestSilentOfTheAddressHoldingMost)
{
    const uint16_t port = Port();
    // Two places for each of 14 addresses, then four for 127.0.0.2, later: every place is taken.
    Strangers early;
    for (int address = 3; address < 17; ++address)
    {
        early.Open(pool, port, "127.0.0." + std::to_string(address), 2);
    }
    now += 100;
    std::vector<Strangers> most(4);
    for (Strangers& one : most)
    {
        one.Open(pool, port, "127.0.0.2", 1);
        now += 10;
    }
    const auto heldOf = [&]
    {
        std::vector<int> held;
        for (Strangers& one : most)
        {
            held.push_back(one.CountHeld());
        }
        return held;
    };
    ASSERT_EQ(early.CountHeld(), 28);
    ASSERT_EQ(heldOf(), (std::vector<int>{1, 1, 1, 1}));

    // Every one held has had its time to speak.
    now += dplay8::FIRST_WORDS_MS;
    Strangers newcomers;
    newcomers.Open(pool, port, "127.0.0.20", 1);
    EXPECT_EQ(heldOf(), (std::vector<int>{0, 1, 1, 1})) << "127.0.0.2's silent longest made room";
    EXPECT_EQ(early.CountHeld(), 28) << "though the others have been silent longer";
    EXPECT_EQ(newcomers.CountHeld(), 1);

    // A byte from the second of 127.0.0.2, and nothing more: it began to speak and stopped, so
    // it gives way before those silent longer.
    now += 100;
    most[1].Send({0});
    WorkAt(now);
    newcomers.Open(pool, port, "127.0.0.21", 1);
    EXPECT_EQ(heldOf(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(newcomers.CountHeld(), 2);

    // Three from three more addresses come in one pass: each takes the place of one still held.
    Strangers together;
    for (int address = 22; address < 25; ++address)
    {
        together.OpenUnheard(port, "127.0.0." + std::to_string(address), 1);
    }
    ASSERT_EQ(together.CountOpen(), 3);
    WorkAt(now);
    EXPECT_EQ(together.CountHeld(), 3);
    int held = early.CountHeld() + newcomers.CountHeld() + together.CountHeld();
    for (const int one : heldOf())
    {
        held += one;
    }
    EXPECT_EQ(held, static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS));
}

// The connection taken in last, in a pass before the newcomer's, has had its words read like any
// other: once its time to speak has passed, having begun to speak and stopped, it gives up its
// place before those silent longer.
TEST_F(DPlay8Host, TheLastTakenInBeforeTheNewcomersPassGivesWayWhenItStalled)
{
    const uint16_t port = Port();
    // Every address at its limit, the last place taken later than the others.
    Strangers early;
    early.OpenAllPlacesButOne(pool, port);
    now += 100;
    Strangers last;
    last.Open(pool, port, "127.0.0.9", 1);
    ASSERT_EQ(early.CountHeld() + last.CountHeld(),
              static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS));
    // It has sent a byte since, and nothing more.
    now += dplay8::FIRST_WORDS_MS;
    last.Send({0});
    WorkAt(now);

    Strangers newcomer;
    newcomer.Open(pool, port, "127.0.0.20", 1);
    EXPECT_EQ(last.CountHeld(), 0) << "the one that stalled kept its place";
    EXPECT_EQ(early.CountHeld(), static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS) - 1);
    EXPECT_EQ(newcomer.CountHeld(), 1);
}

TEST_F(DPlay8Host, AJoinIsAnsweredBeforeAnyComingInBehindItMayTakeItsPlace)
{
    const uint16_t port = Port();
    const GUID instance = Instance();
    // Every place is held by a stranger the host has read, the last a player's that speaks only
    // once it has been read.
    Strangers early;
    early.OpenAllPlacesButOne(pool, port);
    Strangers late;
    late.Open(pool, port, "127.0.0.20", 1);
    ASSERT_EQ(early.CountHeld() + late.CountHeld(),
              static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS));
    // The late player speaks once its time to speak has passed.
    now += dplay8::FIRST_WORDS_MS;
    Join(late.At(0), instance);
    // A player's join that speaks at once, and behind it more strangers than the host has places,
    // each from an address of its own, all opened before the host's next pass.
    Strangers prompt;
    prompt.OpenUnheard(port, "127.0.0.21", 1);
    ASSERT_EQ(prompt.CountOpen(), 1);
    Join(prompt.At(0), instance);
    constexpr int BEHIND = 40;
    Strangers behind;
    for (int address = 1; address <= BEHIND; ++address)
    {
        behind.OpenUnheard(port, "127.0.1." + std::to_string(address), 1);
    }
    ASSERT_EQ(behind.CountOpen(), BEHIND);

    // Each is answered in the pass that takes it in or reads its words.
    WorkAt(now);
    for (Strangers* const player : {&late, &prompt})
    {
        const std::vector<dplay8::Frame> frames = Received(player->At(0));
        ASSERT_FALSE(frames.empty()) << "a player's connection is unanswered or was closed";
        EXPECT_EQ(frames.front().kind, dplay8::FRAME_WELCOME);
    }
    // Those taken in have had their time to speak.
    WorkAt(now + dplay8::FIRST_WORDS_MS);
    EXPECT_EQ(early.CountHeld() + behind.CountHeld(),
              static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS))
        << "every one behind was taken in, in place of another";
}

// A player's connection is taken in before the player's words have crossed a slow line; the host
// works again a millisecond later with more newcomers behind it than it has places.
TEST_F(DPlay8Host, AStrangerKeepsItsPlaceWhileItsFirstWordsCrossASlowLine)
{
    const uint16_t port = Port();
    const GUID instance = Instance();
    Strangers early;
    early.OpenAllPlacesButOne(pool, port);
    now += dplay8::FIRST_WORDS_MS;
    const uint64_t taken = now;
    Strangers player;
    player.Open(pool, port, "127.0.0.20", 1);
    ASSERT_EQ(early.CountHeld() + player.CountHeld(),
              static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS));
    Strangers behind;
    for (int address = 1; address <= static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS); ++address)
    {
        behind.OpenUnheard(port, "127.0.1." + std::to_string(address), 1);
    }
    ASSERT_EQ(behind.CountOpen(), static_cast<int>(dplay8::MAX_PENDING_CONNECTIONS));

    WorkAt(taken + 1);
    EXPECT_EQ(early.CountHeld(), 0) << "those held since before gave way";
    ASSERT_EQ(player.CountHeld(), 1) << "the player's place went to a newcomer";
    // On a line of 16 kbit/s the handshake's last segment and then the join (45 bytes), each with
    // 52 bytes of headers, cross in some 75 ms; the host works meanwhile.
    constexpr uint64_t JOIN_CROSSES_MS = (52 + 45 + 52) * 8 / 16 + 1;
    WorkAt(taken + JOIN_CROSSES_MS / 2);
    WorkAt(taken + JOIN_CROSSES_MS - 1);
    ASSERT_EQ(player.CountHeld(), 1)
        << "the player's place went to a newcomer before his words came";
    Join(player.At(0), instance);
    WorkAt(taken + JOIN_CROSSES_MS);
    const std::vector<dplay8::Frame> frames = Received(player.At(0));
    ASSERT_FALSE(frames.empty()) << "the player's join is unanswered";
    EXPECT_EQ(frames.front().kind, dplay8::FRAME_WELCOME);
}

TEST_F(DPlay8Host, ALoneJoinThatSpeaksAtOnceIsAnsweredInThePassThatTakesItIn)
{
    const GUID instance = Instance();
    Strangers joiner;
    joiner.OpenUnheard(Port(), "127.0.0.2", 1);
    ASSERT_EQ(joiner.CountOpen(), 1);
    Join(joiner.At(0), instance);
    WorkAt(now);
    const std::vector<dplay8::Frame> frames = Received(joiner.At(0));
    ASSERT_FALSE(frames.empty()) << "the join waits for the host's next pass";
    EXPECT_EQ(frames.front().kind, dplay8::FRAME_WELCOME);
}

TEST_F(DPlay8Host, AHandlerThatClosesThePeerInAPassWithConnectionsWaitingEndsThemAll)
{
    const auto member = Member();
    Strangers waiting;
    waiting.OpenUnheard(Port(), "127.0.0.2", 1);
    ASSERT_EQ(waiting.CountOpen(), 1);
    closeOn = DPN_MSGID_RECEIVE;
    const auto data = dplay8::FrameWriter(dplay8::FRAME_DATA).U32(0).Bytes("hi", 2).Take();
    member->Write(data.data(), data.size());
    WorkAt(now);
    EXPECT_EQ(messages.back(), DPN_MSGID_RECEIVE);
    EXPECT_EQ(waiting.CountHeld(), 0);
}

TEST_F(DPlay8Host, TheSystemKeepsAStormOfConnectionsAndAPlayersForTheHostsNextPass)
{
    // Twice as many as the host has places, from 16 addresses, then a player's. A connection the
    // system had no room for would be tried again only a second later.
    const uint16_t port = Port();
    Strangers storm;
    for (int address = 1; address <= 16; ++address)
    {
        storm.OpenUnheard(port, "127.0.1." + std::to_string(address), 4);
    }
    storm.OpenUnheard(port, "127.0.0.1", 1);
    EXPECT_EQ(storm.CountOpen(), static_cast<int>(2 * dplay8::MAX_PENDING_CONNECTIONS + 1));
}
struct TriesCase
{
    DWORD count;
    DWORD retryMs;
    DWORD timeOutMs;
    int queries;
};

HRESULT CountCompletions(void* context, DWORD id, void*)
{
    *static_cast<int*>(context) += id == DPN_MSGID_ASYNC_OP_COMPLETE ? 1 : 0;
    return DPN_OK;
}

TEST(DPlay8Search, ASearchSendsOneQueryATryForItsCountAndNoMore)
{
    uint64_t now = 1000000;
    dplay8test::SetClock([&] { return now; });
    dplay8test::SetSearchTargets({"127.0.0.1"});
    // A socket of the test where the search asks.
    std::unique_ptr<dplay8::DatagramSocket> listener;
    for (DWORD i = 0; i < DPLAY8_HOST_PORT_SPAN && listener == nullptr; ++i)
    {
        listener =
            dplay8::DatagramSocket::Open(static_cast<uint16_t>(dplay8::SearchPortBase() + i));
    }
    ASSERT_NE(listener, nullptr) << "no free port in the span";
    IDirectPlay8Peer* peer = nullptr;
    IDirectPlay8ThreadPool* pool = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreatePeerAndPool(peer, pool));
    int completions = 0;
    ASSERT_EQ(peer->Initialize(&completions, &CountCompletions, 0), DPN_OK);
    DPN_APPLICATION_DESC desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = APPLICATION;

    // The defaults are four tries half a second apart, then a second.
    const TriesCase cases[] = {{0, 0, 0, 4}, {1, 100, 100, 1}, {3, 200, 1000, 3}};
    for (const TriesCase& c : cases)
    {
        DPNHANDLE handle = 0;
        ASSERT_EQ(peer->EnumHosts(&desc, nullptr, nullptr, nullptr, 0, c.count, c.retryMs,
                                  c.timeOutMs, nullptr, &handle, 0),
                  DPNSUCCESS_PENDING);
        int queries = 0;
        completions = 0;
        constexpr uint64_t STEP_MS = 50;
        for (int step = 0; step < 100 && completions == 0; ++step)
        {
            pool->DoWork(0, 0);
            uint8_t buffer[2048];
            dplay8::Endpoint from;
            while (listener->Receive(buffer, sizeof buffer, from) >= 0)
            {
                ++queries;
            }
            now += STEP_MS;
        }
        EXPECT_EQ(completions, 1) << c.count;
        EXPECT_EQ(queries, c.queries) << c.count;
    }
    peer->Close(0);
    peer->Release();
    pool->Release();
    dplay8test::SetSearchTargets({});
    dplay8test::SetClock({});
}
} // namespace
