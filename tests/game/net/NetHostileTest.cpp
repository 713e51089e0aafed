// A peer that speaks the wire by hand, as a hostile program would, against a hosted game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "netmatch/NetMatch.h"

namespace
{
using netmatch::Computer;
using netmatch::PumpUntil;

// A raw connection to a host on loopback.
class RawPeer
{
public:
    RawPeer(int port, const std::vector<Computer*>& computers) : m_computers(computers)
    {
        std::vector<dplay8::Endpoint> endpoints;
        dplay8::Resolver resolver("127.0.0.1");
        EXPECT_EQ(resolver.Poll(endpoints), 1);
        endpoints.front().SetPort(static_cast<uint16_t>(port));
        m_stream = dplay8::ConnectTcp(endpoints.front());
        EXPECT_TRUE(PumpUntil(m_computers, [&] { return m_stream->CheckOpen() != 0; }));
    }

    void Send(const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        PumpUntil(m_computers,
                  [&]
                  {
                      const long taken = m_stream->Write(bytes.data() + sent, bytes.size() - sent);
                      sent += taken > 0 ? static_cast<size_t>(taken) : 0;
                      return taken < 0 || sent == bytes.size();
                  });
    }

    // The next frame from the host; false when none came or the host closed the connection.
    bool Receive(dplay8::Frame& frame)
    {
        return PumpUntil(m_computers,
                         [&]
                         {
                             uint8_t chunk[4096];
                             const long got = m_stream->Read(chunk, sizeof chunk);
                             if (got > 0)
                             {
                                 m_reader.Feed(chunk, static_cast<size_t>(got));
                             }
                             m_closed = m_closed || got < 0;
                             return m_reader.Next(frame) || m_closed;
                         }) &&
               !m_closed;
    }

    // The host hung up (what was still coming is read and dropped).
    bool HostClosed()
    {
        dplay8::Frame frame;
        while (Receive(frame))
        {
        }
        return m_closed;
    }

private:
    std::vector<Computer*> m_computers;
    std::unique_ptr<dplay8::Stream> m_stream;
    dplay8::FrameReader m_reader;
    bool m_closed = false;
};

std::vector<uint8_t> Data(DPNID target, const std::vector<uint8_t>& payload)
{
    return dplay8::FrameWriter(dplay8::FRAME_DATA)
        .U32(target)
        .Bytes(payload.data(), payload.size())
        .Take();
}

// A lobby with a stranger that joined the session but never asked for a seat, then the game.
class NetHostile : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        ASSERT_TRUE(netmatch::JoinLobby(host, client, "Ana", "Bea", all));
        port = host.session.GetListenPort();
        RawPeer seeker(port, all);
        seeker.Send(dplay8::FrameWriter(dplay8::FRAME_ENUM)
                        .U32(dplay8::WIRE_MAGIC)
                        .U32(dplay8::WIRE_VERSION)
                        .Guid(NetSession::APPLICATION)
                        .Take());
        dplay8::Frame answer;
        ASSERT_TRUE(seeker.Receive(answer));
        ASSERT_EQ(answer.kind, dplay8::FRAME_SESSION);
        dplay8::BodyReader body(answer.body);
        instance = body.Guid();

        stranger = std::make_unique<RawPeer>(port, all);
        stranger->Send(dplay8::FrameWriter(dplay8::FRAME_JOIN)
                           .U32(dplay8::WIRE_MAGIC)
                           .U32(dplay8::WIRE_VERSION)
                           .Guid(NetSession::APPLICATION)
                           .Guid(instance)
                           .Take());
        dplay8::Frame welcome;
        ASSERT_TRUE(stranger->Receive(welcome));
        ASSERT_EQ(welcome.kind, dplay8::FRAME_WELCOME);
        ASSERT_EQ(host.session.GetPlayerCount(), 3);

        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(all, [&] { return client.game.started != 0; }));
        sequence = client.game.syncSequence;
        counter = client.game.changeCounter;
    }

    // Nothing was taken over and the game goes on everywhere.
    void ExpectGameGoesOn()
    {
        EXPECT_EQ(host.game.syncSequence, sequence);
        EXPECT_EQ(client.game.syncSequence, sequence);
        EXPECT_EQ(client.game.changeCounter, counter);
        EXPECT_FALSE(host.sessionLost);
        EXPECT_FALSE(client.sessionLost);
        host.game.MarkChanged();
        host.play.SendGameState();
        EXPECT_TRUE(PumpUntil(all, [&] { return client.game.syncSequence == sequence + 1; }));
    }

    Computer host;
    Computer client;
    std::vector<Computer*> all{&host, &client};
    int port = 0;
    GUID instance{};
    std::unique_ptr<RawPeer> stranger;
    int32_t sequence = 0;
    uint32_t counter = 0;
};

TEST_F(NetHostile, ForgedTruncatedAndOversizedMessagesChangeNothing)
{
    // A state for the acting seat, which the stranger does not hold, sent to all and to one.
    std::vector<uint8_t> state(NET_STATE_BUFFER_BYTES);
    const DWORD type = NetMsgGameState;
    std::memcpy(state.data(), &type, sizeof type);
    std::unique_ptr<Game> forged(host.game.Clone());
    forged->syncSequence = host.game.syncSequence;
    forged->GetPlayer(0)->vpChips = 49;
    DWORD size = NET_MAX_STATE_PACKET;
    ASSERT_EQ(forged->WriteSyncPacket(state.data() + NET_TYPE_BYTES, &size), 1);
    state.resize(size + NET_TYPE_BYTES);
    stranger->Send(Data(DPNID_ALL_PLAYERS_GROUP, state));
    stranger->Send(Data(client.session.GetLocalPlayerId(), state));
    // A seat message in the game, a chat line that is too long and one of three bytes.
    stranger->Send(Data(DPNID_ALL_PLAYERS_GROUP, {2, 0, 0, 0, 1, 2, 3}));
    std::vector<uint8_t> chat(NET_CHAT_BUFFER_BYTES + 10, 'z');
    chat[0] = NetMsgChat;
    chat[1] = chat[2] = chat[3] = 0;
    stranger->Send(Data(client.session.GetLocalPlayerId(), chat));
    stranger->Send(Data(client.session.GetLocalPlayerId(), {3, 0, 0}));
    PumpUntil(
        all, [] { return false; }, 200);
    EXPECT_TRUE(host.chat.empty());
    EXPECT_TRUE(client.chat.empty());
    EXPECT_EQ(host.game.GetPlayer(0)->vpChips, client.game.GetPlayer(0)->vpChips);
    EXPECT_NE(client.game.GetPlayer(0)->vpChips, 49);
    ExpectGameGoesOn();
}

TEST_F(NetHostile, GarbageOnTheWireRemovesTheStrangerAndTheOthersPlayOn)
{
    // A message to the host that is no message, then a frame longer than any frame.
    stranger->Send(Data(host.session.GetLocalPlayerId(), {7}));
    EXPECT_TRUE(stranger->HostClosed());
    EXPECT_TRUE(PumpUntil(all, [&] { return host.session.GetPlayerCount() == 2; }));
    RawPeer oversized(port, all);
    oversized.Send({0xFF, 0xFF, 0xFF, 0x7F, dplay8::FRAME_DATA, 0, 0});
    EXPECT_TRUE(oversized.HostClosed());
    RawPeer truncated(port, all);
    truncated.Send({5, 0, 0, 0, dplay8::FRAME_JOIN, 1});
    RawPeer lateJoiner(port, all);
    lateJoiner.Send(dplay8::FrameWriter(dplay8::FRAME_JOIN)
                        .U32(dplay8::WIRE_MAGIC)
                        .U32(dplay8::WIRE_VERSION)
                        .Guid(NetSession::APPLICATION)
                        .Guid(instance)
                        .Take());
    dplay8::Frame answer;
    ASSERT_TRUE(lateJoiner.Receive(answer));
    EXPECT_EQ(answer.kind, dplay8::FRAME_REFUSED) << "the game has started";
    EXPECT_EQ(host.session.GetPlayerCount(), 2);
    ExpectGameGoesOn();
}
} // namespace
