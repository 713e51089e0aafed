// A peer that speaks the wire by hand against a hosted session, as a hostile program or another
// computer of the local network would: from 127.0.0.1 or a loopback address of its own (127.0.0.2
// and the like). It holds no seat, for it never asks for one, and sends whatever it likes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "game/net/NetSession.h"
#include "netmatch/NetMatch.h"

namespace nettest
{
// The frame that asks to join the session instance of this game.
inline std::vector<uint8_t> JoinFrame(const GUID& instance)
{
    return dplay8::FrameWriter(dplay8::FRAME_JOIN)
        .U32(dplay8::WIRE_MAGIC)
        .U32(dplay8::WIRE_VERSION)
        .Guid(NetSession::APPLICATION)
        .Guid(instance)
        .Take();
}

// The frame that carries a message of the game to target (0: every other player), as a client
// sends it.
inline std::vector<uint8_t> DataFrame(DPNID target, const std::vector<uint8_t>& message)
{
    return dplay8::FrameWriter(dplay8::FRAME_DATA)
        .U32(target)
        .Bytes(message.data(), message.size())
        .Take();
}

class WirePeer
{
public:
    // A connection to the host's port on loopback, opened from the address from.
    WirePeer(int port, const std::vector<netmatch::Computer*>& all, const char* from = "127.0.0.1")
        : m_all(all)
    {
        dplay8::Endpoint to;
        dplay8::Endpoint source;
        EXPECT_TRUE(to.Parse("127.0.0.1", static_cast<uint16_t>(port)));
        EXPECT_TRUE(source.Parse(from, 0));
        m_stream = dplay8::ConnectTcp(to, &source);
        m_closed = m_stream == nullptr;
        EXPECT_FALSE(m_closed) << "no socket from " << from;
        EXPECT_TRUE(m_closed ||
                    netmatch::PumpUntil(m_all, [&] { return m_stream->CheckOpen() != 0; }));
    }

    // Joins the session instance and never asks for a seat; true once the host welcomed it.
    bool Join(const GUID& instance)
    {
        Send(JoinFrame(instance));
        dplay8::Frame welcome;
        return Receive(welcome) && welcome.kind == dplay8::FRAME_WELCOME;
    }

    void Send(const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        netmatch::PumpUntil(m_all,
                            [&]
                            {
                                if (m_closed)
                                {
                                    return true;
                                }
                                const long taken =
                                    m_stream->Write(bytes.data() + sent, bytes.size() - sent);
                                m_closed = taken < 0;
                                sent += taken > 0 ? static_cast<size_t>(taken) : 0;
                                return m_closed || sent == bytes.size();
                            });
    }

    // A message of the game to target (0: every other player), as the session carries it.
    void SendTo(DPNID target, const std::vector<uint8_t>& message)
    {
        Send(DataFrame(target, message));
    }

    // The next frame from the host other than a keep-alive; false when none came in time or the
    // host closed the connection before it.
    bool Receive(dplay8::Frame& frame)
    {
        bool got = false;
        netmatch::PumpUntil(m_all,
                            [&]
                            {
                                uint8_t chunk[4096];
                                long size = 0;
                                while (!m_closed &&
                                       (size = m_stream->Read(chunk, sizeof chunk)) > 0)
                                {
                                    m_reader.Feed(chunk, static_cast<size_t>(size));
                                }
                                m_closed = m_closed || size < 0;
                                while (!got && m_reader.Next(frame))
                                {
                                    got = frame.kind != dplay8::FRAME_ALIVE;
                                }
                                return got || m_closed;
                            });
        return got;
    }

    // The host ended the connection; what was still coming is read and dropped.
    bool Removed()
    {
        dplay8::Frame frame;
        while (Receive(frame))
        {
        }
        return m_closed;
    }

    // Reads what came without pumping anyone; false once the host closed the connection.
    bool StillOpen()
    {
        uint8_t chunk[4096];
        long size = 0;
        while (!m_closed && (size = m_stream->Read(chunk, sizeof chunk)) > 0)
        {
        }
        m_closed = m_closed || size < 0;
        return !m_closed;
    }

private:
    std::vector<netmatch::Computer*> m_all;
    std::unique_ptr<dplay8::Stream> m_stream;
    dplay8::FrameReader m_reader;
    bool m_closed = false;
};

// The session's instance, as an enumeration over TCP from the address from learns it.
inline GUID InstanceOf(int port, const std::vector<netmatch::Computer*>& all,
                       const char* from = "127.0.0.1")
{
    WirePeer seeker(port, all, from);
    seeker.Send(dplay8::FrameWriter(dplay8::FRAME_ENUM)
                    .U32(dplay8::WIRE_MAGIC)
                    .U32(dplay8::WIRE_VERSION)
                    .Guid(NetSession::APPLICATION)
                    .Take());
    dplay8::Frame answer;
    EXPECT_TRUE(seeker.Receive(answer));
    EXPECT_EQ(answer.kind, dplay8::FRAME_SESSION);
    dplay8::BodyReader body(answer.body);
    return body.Guid();
}
} // namespace nettest
