// A peer that joins a hosted session by hand over the wire, from a loopback address of its own
// (127.0.0.2 and the like) as another computer of the local network would. It holds no seat, for
// it never asks for one, and sends whatever it likes.
#pragma once

#include <memory>
#include <vector>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "game/net/NetSession.h"
#include "netmatch/NetMatch.h"

namespace nettest
{
class WirePeer
{
public:
    // Learns the session's instance on the host's port and joins it from the address from.
    WirePeer(int port, const std::vector<netmatch::Computer*>& all, const char* from) : m_all(all)
    {
        Link probe = Open(port, from);
        Write(probe, dplay8::FrameWriter(dplay8::FRAME_ENUM)
                         .U32(dplay8::WIRE_MAGIC)
                         .U32(dplay8::WIRE_VERSION)
                         .Guid(NetSession::APPLICATION)
                         .Take());
        dplay8::Frame session;
        if (!Read(probe, session) || session.kind != dplay8::FRAME_SESSION)
        {
            return;
        }
        dplay8::BodyReader body(session.body);
        const GUID instance = body.Guid();
        m_link = Open(port, from);
        Write(m_link, dplay8::FrameWriter(dplay8::FRAME_JOIN)
                          .U32(dplay8::WIRE_MAGIC)
                          .U32(dplay8::WIRE_VERSION)
                          .Guid(NetSession::APPLICATION)
                          .Guid(instance)
                          .Take());
        dplay8::Frame welcome;
        m_joined = Read(m_link, welcome) && welcome.kind == dplay8::FRAME_WELCOME;
    }

    bool Joined() const { return m_joined; }

    // A message of the game to target (0: every other player), as the session carries it.
    void SendTo(DPNID target, const std::vector<uint8_t>& message)
    {
        Write(m_link, dplay8::FrameWriter(dplay8::FRAME_DATA)
                          .U32(target)
                          .Bytes(message.data(), message.size())
                          .Take());
    }

    // The host ended the connection; what was still coming is read and dropped.
    bool Removed()
    {
        dplay8::Frame frame;
        while (Read(m_link, frame))
        {
        }
        return m_link.closed;
    }

private:
    struct Link
    {
        std::unique_ptr<dplay8::Stream> stream;
        dplay8::FrameReader reader;
        bool closed = true;
    };

    Link Open(int port, const char* from)
    {
        dplay8::Endpoint to;
        dplay8::Endpoint source;
        Link link;
        if (!to.Parse("127.0.0.1", static_cast<uint16_t>(port)) || !source.Parse(from, 0))
        {
            return link;
        }
        link.stream = dplay8::ConnectTcp(to, &source);
        link.closed = link.stream == nullptr ||
                      !netmatch::PumpUntil(m_all, [&] { return link.stream->CheckOpen() != 0; });
        return link;
    }

    void Write(Link& link, const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        netmatch::PumpUntil(m_all,
                            [&]
                            {
                                if (link.closed)
                                {
                                    return true;
                                }
                                const long taken =
                                    link.stream->Write(bytes.data() + sent, bytes.size() - sent);
                                link.closed = taken < 0;
                                sent += taken > 0 ? static_cast<size_t>(taken) : 0;
                                return link.closed || sent == bytes.size();
                            });
    }

    // The next frame other than a keep-alive; false when none came in time or the connection
    // ended.
    bool Read(Link& link, dplay8::Frame& frame)
    {
        bool got = false;
        netmatch::PumpUntil(m_all,
                            [&]
                            {
                                uint8_t chunk[4096];
                                long size = 0;
                                while (!link.closed &&
                                       (size = link.stream->Read(chunk, sizeof chunk)) > 0)
                                {
                                    link.reader.Feed(chunk, static_cast<size_t>(size));
                                }
                                link.closed = link.closed || size < 0;
                                while (!got && link.reader.Next(frame))
                                {
                                    got = frame.kind != dplay8::FRAME_ALIVE;
                                }
                                return got || link.closed;
                            });
        return got;
    }

    std::vector<netmatch::Computer*> m_all;
    Link m_link;
    bool m_joined = false;
};
} // namespace nettest
