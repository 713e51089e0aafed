// Connections from many loopback addresses of one network (nettest::StormAddress: 127.0.1.1,
// 127.0.1.2, ..., or fd00:5e1::1, fd00:5e1::2, ... of an IPv6 network, which are local only in a
// network of the test's own: nettest::InPrivateNetwork), each opened again the moment the host
// closes it or its opening fails, as a program that keeps a lobby's places for strangers full
// would; a fiercer one also gives up an opening that the system has not completed within a while
// (the host's system dropped it for want of room) and opens again at once, rather than wait for
// the system's own second try. They say nothing, or the words given: the first words of a join,
// all at once or a byte at a time, and once welcomed a message to the host that begins what a
// player says next, after which they say nothing more. Renew does the storm's work: in every pass
// of netmatch::PumpUntil while PumpStorm lives, or on a thread of its own.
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
#include "dplay8/DPlay8Wire.h"
#include "netmatch/NetMatch.h"
#include "support/net/StormAddresses.h"
#include "support/net/WirePeer.h"

namespace nettest
{
// What each connection of a storm says: nothing, unless given.
struct StormWords
{
    // Said once the connection is open: all at once, or one byte every byteMs from its opening.
    std::vector<uint8_t> opening;
    int byteMs = 0;
    // A message of the game sent to the host once the host has welcomed the connection's join.
    std::vector<uint8_t> welcomedMessage;
};

class SilentStorm
{
public:
    // stalledMs: how long an opening may take before it is given up (0: never); network: the
    // addresses' common start (nettest::StormAddress).
    SilentStorm(int port, int addresses, int perAddress, int stalledMs = 0,
                const std::string& network = "127.0.1.", StormWords words = {})
        : m_stalled(stalledMs), m_words(std::move(words)), m_to(HostFor(network, port))
    {
        for (int address = 1; address <= addresses; ++address)
        {
            dplay8::Endpoint source;
            source.Parse(StormAddress(network, address), 0);
            for (int i = 0; i < perAddress; ++i)
            {
                m_links.push_back(Open(source, Now()));
            }
        }
    }

    // Waits up to timeoutMs for a connection to open or close, says what is due, then opens again
    // every one that was closed or failed to open.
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
            if ((open == 0 && !stalled) || (open == 1 && Speak(link, now) && Listen(link)))
            {
                m_heldPasses += link.welcomed ? 1 : 0;
                continue;
            }
            link = Open(link.source, now);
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
        return static_cast<size_t>(std::count_if(
            m_links.begin(), m_links.end(),
            [&](Link& link)
            { return link.stream != nullptr && link.stream->CheckOpen() == 1 && Listen(link); }));
    }

    // The connections opened again since the storm began: each one the host closed, and each
    // opening given up.
    uint64_t Reopened() const { return m_reopened; }
    // The joins the host has welcomed or refused since the storm began.
    uint64_t Answered() const { return m_answered; }
    // The welcomed joins that have sent their message to the host.
    uint64_t MessagesSent() const { return m_messagesSent; }
    // Grows while the storm goes on: with each connection opened again, each byte said, each
    // answer of the host's, and each pass of the storm's work in which the host held one of its
    // welcomed joins (a storm whose joins the host holds does nothing else).
    uint64_t Activity() const { return m_reopened + m_said + m_answered + m_heldPasses; }

private:
    struct Link
    {
        dplay8::Endpoint source;
        std::unique_ptr<dplay8::Stream> stream;
        std::chrono::steady_clock::time_point opened;
        dplay8::FrameReader reader;
        // The bytes of the opening words said.
        size_t said = 0;
        bool welcomed = false;
    };
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    // A connection to the host opened from source.
    Link Open(const dplay8::Endpoint& source, std::chrono::steady_clock::time_point now) const
    {
        Link link;
        link.source = source;
        link.stream = dplay8::ConnectTcp(m_to, &source);
        link.opened = now;
        return link;
    }

    // Says what is due of the opening words on the open connection; false once it is closed.
    bool Speak(Link& link, std::chrono::steady_clock::time_point now)
    {
        const std::vector<uint8_t>& opening = m_words.opening;
        size_t due = opening.size();
        if (m_words.byteMs != 0)
        {
            const auto bytes = (now - link.opened) / std::chrono::milliseconds(m_words.byteMs) + 1;
            due = std::min(due, static_cast<size_t>(bytes));
        }
        if (link.said >= due)
        {
            return true;
        }
        const long written = link.stream->Write(opening.data() + link.said, due - link.said);
        link.said += written > 0 ? static_cast<size_t>(written) : 0;
        m_said += written > 0 ? static_cast<uint64_t>(written) : 0;
        return written >= 0;
    }

    // Reads what the host sent and answers a welcome; false once the connection is closed.
    bool Listen(Link& link)
    {
        uint8_t chunk[4096];
        long size = 0;
        while ((size = link.stream->Read(chunk, sizeof chunk)) > 0)
        {
            link.reader.Feed(chunk, static_cast<size_t>(size));
        }
        bool closed = size < 0;
        dplay8::Frame frame;
        while (link.reader.Next(frame))
        {
            const bool welcome = frame.kind == dplay8::FRAME_WELCOME;
            m_answered += welcome || frame.kind == dplay8::FRAME_REFUSED ? 1 : 0;
            link.welcomed = link.welcomed || welcome;
            if (welcome && !closed && !m_words.welcomedMessage.empty())
            {
                // The welcome names the joiner's player, then the host's.
                dplay8::BodyReader body(frame.body);
                body.U32();
                const std::vector<uint8_t> sent = DataFrame(body.U32(), m_words.welcomedMessage);
                closed =
                    link.stream->Write(sent.data(), sent.size()) != static_cast<long>(sent.size());
                m_messagesSent += closed ? 0 : 1;
            }
        }
        return !closed;
    }

    std::chrono::milliseconds m_stalled;
    StormWords m_words;
    dplay8::Endpoint m_to;
    std::vector<Link> m_links;
    std::atomic<uint64_t> m_reopened{0};
    std::atomic<uint64_t> m_said{0};
    std::atomic<uint64_t> m_answered{0};
    std::atomic<uint64_t> m_messagesSent{0};
    std::atomic<uint64_t> m_heldPasses{0};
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
