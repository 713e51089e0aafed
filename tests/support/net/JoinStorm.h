// Joins that say nothing once the host has welcomed them, as a program that keeps a lobby's places
// full would: a valid join opened at a set rate, from many loopback addresses of one small network
// in turn (nettest::StormAddress: 127.0.1.1, 127.0.1.2, ..., or fd00:5e1::1, ... of an IPv6 network
// that is local only in a network of the test's own: nettest::InPrivateNetwork), each kept open
// until the host closes it.
// What the host sends is read and dropped. Renew does the storm's work, in every pass of
// netmatch::PumpUntil while a nettest::PumpStorm lives.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "support/net/StormAddresses.h"
#include "support/net/WirePeer.h"

namespace nettest
{
class JoinStorm
{
public:
    // joinsPerSecond joins to the session instance hosted on port, from addresses addresses of
    // network (their common start: nettest::StormAddress) in turn.
    JoinStorm(int port, const GUID& instance, int addresses, double joinsPerSecond,
              const std::string& network = "127.0.1.")
        : m_join(JoinFrame(instance)), m_rate(joinsPerSecond), m_start(Now()),
          m_to(HostFor(network, port))
    {
        for (int address = 1; address <= addresses; ++address)
        {
            dplay8::Endpoint source;
            m_open = m_open && source.Parse(StormAddress(network, address), 0);
            m_sources.push_back(source);
        }
    }

    // Opens the joins that are due, sends each one's join once it is open, and lets go of those
    // the host closed. The argument only matches the other storms': nothing here waits.
    void Renew(int = 0)
    {
        const std::chrono::duration<double> elapsed = Now() - m_start;
        const auto due = static_cast<uint64_t>(elapsed.count() * m_rate);
        for (; m_opened < due && !m_sources.empty(); ++m_opened)
        {
            const dplay8::Endpoint& source = m_sources[m_opened % m_sources.size()];
            std::unique_ptr<dplay8::Stream> stream = dplay8::ConnectTcp(m_to, &source);
            m_open = m_open && stream != nullptr;
            if (stream != nullptr)
            {
                m_links.emplace_back();
                m_links.back().stream = std::move(stream);
            }
        }
        for (Link& link : m_links)
        {
            const int open = link.stream->CheckOpen();
            link.closed = open < 0;
            if (open == 1 && !link.sent)
            {
                link.closed = link.stream->Write(m_join.data(), m_join.size()) !=
                              static_cast<long>(m_join.size());
                link.sent = true;
            }
            uint8_t chunk[4096];
            long size = 0;
            while (open == 1 && !link.closed && (size = link.stream->Read(chunk, sizeof chunk)) > 0)
            {
                link.reader.Feed(chunk, static_cast<size_t>(size));
            }
            link.closed = link.closed || size < 0;
            dplay8::Frame frame;
            while (link.reader.Next(frame))
            {
                m_welcomed += frame.kind == dplay8::FRAME_WELCOME ? 1 : 0;
                m_answered +=
                    frame.kind == dplay8::FRAME_WELCOME || frame.kind == dplay8::FRAME_REFUSED ? 1
                                                                                               : 0;
            }
        }
        std::erase_if(m_links, [](const Link& link) { return link.closed; });
    }

    // Whether every join could be started from its address (an address not local to this
    // computer's network cannot be bound).
    bool IsOpen() const { return m_open; }

    // The joins the host has welcomed since the storm began.
    uint64_t Welcomed() const { return m_welcomed; }
    // The joins the host has welcomed or refused since the storm began.
    uint64_t Answered() const { return m_answered; }

private:
    struct Link
    {
        std::unique_ptr<dplay8::Stream> stream;
        dplay8::FrameReader reader;
        bool sent = false;
        bool closed = false;
    };
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    std::vector<uint8_t> m_join;
    double m_rate;
    std::chrono::steady_clock::time_point m_start;
    dplay8::Endpoint m_to;
    std::vector<dplay8::Endpoint> m_sources;
    std::vector<Link> m_links;
    uint64_t m_opened = 0;
    uint64_t m_welcomed = 0;
    uint64_t m_answered = 0;
    bool m_open = true;
};
} // namespace nettest
