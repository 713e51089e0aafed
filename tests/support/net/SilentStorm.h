// Connections that say nothing, from many loopback addresses of one small network (127.0.1.1,
// 127.0.1.2, ..., or fd00:5e1::1, fd00:5e1::2, ... of an IPv6 network, which are local only in a
// network of the test's own: nettest::InPrivateNetwork), each opened again the moment the host
// closes it or its opening fails, as a program that keeps a lobby's places for strangers full
// would; a fiercer one also gives up an opening that the system has not completed within a while
// (the host's system dropped it for want of room) and opens again at once, rather than wait for
// the system's own second try. Renew does the storm's work: in every pass of netmatch::PumpUntil
// while PumpStorm lives, or on a thread of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

#include "dplay8/DPlay8Stream.h"
#include "netmatch/NetMatch.h"

namespace nettest
{
class SilentStorm
{
public:
    // stalledMs: how long an opening may take before it is given up (0: never); network: the
    // addresses' common start, to which each one's number is added.
    SilentStorm(int port, int addresses, int perAddress, int stalledMs = 0,
                const std::string& network = "127.0.1.")
        : m_stalled(stalledMs)
    {
        const bool v6 = network.find(':') != std::string::npos;
        m_to.Parse(v6 ? "::1" : "127.0.0.1", static_cast<uint16_t>(port));
        for (int address = 1; address <= addresses; ++address)
        {
            dplay8::Endpoint source;
            source.Parse(network + std::to_string(address), 0);
            for (int i = 0; i < perAddress; ++i)
            {
                m_links.push_back(Link{source, dplay8::ConnectTcp(m_to, &source), Now()});
            }
        }
    }

    // Waits up to timeoutMs for a connection to open or close, then opens again every one that
    // was closed or failed to open.
    void Renew(int timeoutMs)
    {
        std::vector<pollfd> fds;
        for (const Link& link : m_links)
        {
            const int open = link.stream != nullptr ? link.stream->CheckOpen() : -1;
            const short events = open == 0 ? POLLOUT : POLLIN;
            fds.push_back(pollfd{link.stream != nullptr ? link.stream->GetFd() : -1, events, 0});
        }
        poll(fds.data(), fds.size(), timeoutMs);
        const auto now = Now();
        for (Link& link : m_links)
        {
            const int open = link.stream != nullptr ? link.stream->CheckOpen() : -1;
            const bool stalled = m_stalled.count() != 0 && now - link.opened >= m_stalled;
            uint8_t byte = 0;
            if ((open == 0 && !stalled) || (open == 1 && link.stream->Read(&byte, 1) >= 0))
            {
                continue;
            }
            link.stream = dplay8::ConnectTcp(m_to, &link.source);
            link.opened = now;
            ++m_reopened;
        }
    }

    // Whether every connection could be started from its address (an address not local to this
    // computer's network cannot be bound).
    bool IsOpen() const
    {
        return std::all_of(m_links.begin(), m_links.end(),
                           [](const Link& link) { return link.stream != nullptr; });
    }

    // The connections open that the host has not closed: those it holds, and those the system
    // keeps for it until it takes them in.
    size_t CountOpen()
    {
        uint8_t byte = 0;
        return static_cast<size_t>(std::count_if(m_links.begin(), m_links.end(),
                                                 [&](const Link& link)
                                                 {
                                                     return link.stream != nullptr &&
                                                            link.stream->CheckOpen() == 1 &&
                                                            link.stream->Read(&byte, 1) >= 0;
                                                 }));
    }

    // The connections opened again since the storm began: each one the host closed, and each
    // opening given up.
    uint64_t Reopened() const { return m_reopened; }

private:
    struct Link
    {
        dplay8::Endpoint source;
        std::unique_ptr<dplay8::Stream> stream;
        std::chrono::steady_clock::time_point opened;
    };
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    std::chrono::milliseconds m_stalled;
    dplay8::Endpoint m_to;
    std::vector<Link> m_links;
    std::atomic<uint64_t> m_reopened{0};
};

// The storm (a SilentStorm, or any with its Renew) renewed in every pass of netmatch::PumpUntil,
// before the computers' work, while this lives (with the work of those made before it).
class PumpStorm
{
public:
    template <class Storm> explicit PumpStorm(Storm& storm)
    {
        netmatch::ExtraWork() = [this, &storm]
        {
            storm.Renew(0);
            if (m_before)
            {
                m_before();
            }
        };
    }
    PumpStorm(const PumpStorm&) = delete;
    PumpStorm& operator=(const PumpStorm&) = delete;
    ~PumpStorm() { netmatch::ExtraWork() = m_before; }

private:
    std::function<void()> m_before = netmatch::ExtraWork();
};
} // namespace nettest
