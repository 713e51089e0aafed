// The peer's time limits, over an in-memory connection handed to a host and a clock of the test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"

namespace
{
const GUID APPLICATION = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};

// A host peer on a port the system chooses; its handler records what it was told.
class DPlay8Host : public testing::Test
{
protected:
    void SetUp() override
    {
        dplay8test::SetClock([this] { return now; });
        ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8Peer, IID_IDirectPlay8Peer,
                                    reinterpret_cast<void**>(&peer)),
                  DPN_OK);
        ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8ThreadPool, IID_IDirectPlay8ThreadPool,
                                    reinterpret_cast<void**>(&pool)),
                  DPN_OK);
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

    // A member that joined the session.
    std::unique_ptr<dplay8::Stream> Member()
    {
        const GUID instance = Instance();
        auto member = Stranger();
        Join(*member, instance);
        WorkAt(now);
        EXPECT_EQ(Received(*member).front().kind, dplay8::FRAME_WELCOME);
        return member;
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

    uint64_t now = 1000000;
    IDirectPlay8Peer* peer = nullptr;
    IDirectPlay8ThreadPool* pool = nullptr;
    std::vector<DWORD> messages;
    HRESULT answer = DPN_OK;
    DWORD reason = 0;
};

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

    // Then it falls silent.
    WorkAt(now);
    WorkAt(now + 4000);
    EXPECT_EQ(messages.back(), DPN_MSGID_CREATE_PLAYER);
    WorkAt(now + 1500);
    EXPECT_EQ(messages.back(), DPN_MSGID_DESTROY_PLAYER);
    EXPECT_EQ(reason, DPNDESTROYPLAYERREASON_CONNECTIONLOST);
}

TEST_F(DPlay8Host, AFrameAClientMayNotSendEndsItsLink)
{
    const auto member = Member();
    const auto forged = dplay8::FrameWriter(dplay8::FRAME_JOINED).U32(77).Take();
    member->Write(forged.data(), forged.size());
    WorkAt(now);
    EXPECT_EQ(messages.back(), DPN_MSGID_DESTROY_PLAYER);
    Received(*member);
    uint8_t byte = 0;
    EXPECT_EQ(member->Read(&byte, 1), -1);
}
} // namespace
