// Slow lines in front of clients: a client joins at the lines' own port, and the host's side of
// each connection is handed to the hosting peer (dplay8test::AdoptConnection) behind a stream that
// takes at most a set number of bytes a second from the host, as a slow network would. The lines
// do their work in every pass of netmatch::PumpUntil while they live, with those of lines made
// before them. Held, they pass on nothing: what the host sends waits in its queue. A stream keeps
// what it shares with its lines while the host holds it, which may be after the lines are gone
// (a closing host still writes what it queued).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dplay8/DPlay8Stream.h"
#include "netmatch/NetMatch.h"

namespace nettest
{
// What the lines and their streams share: the bytes written in all, and whether they are held.
struct LineState
{
    uint64_t written = 0;
    bool held = false;
};

class SlowStream final : public dplay8::Stream
{
public:
    SlowStream(std::unique_ptr<dplay8::Stream> inner, double bytesPerSecond,
               std::shared_ptr<LineState> state)
        : m_inner(std::move(inner)), m_rate(bytesPerSecond), m_state(std::move(state))
    {
    }

    int GetFd() const override { return m_inner->GetFd(); }
    long Read(uint8_t* data, size_t size) override { return m_inner->Read(data, size); }
    int CheckOpen() override { return m_inner->CheckOpen(); }
    size_t CountUnsent() const override { return m_inner->CountUnsent(); }
    size_t CountUnacknowledged() const override { return m_inner->CountUnacknowledged(); }
    long Write(const uint8_t* data, size_t size) override
    {
        if (m_state->held)
        {
            return 0;
        }
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double> passed = now - m_last;
        m_last = now;
        m_budget = std::min(m_budget + passed.count() * m_rate, m_rate * BURST_SECONDS);
        const auto allowed = std::min(size, static_cast<size_t>(m_budget));
        if (allowed == 0)
        {
            return 0;
        }
        const long taken = m_inner->Write(data, allowed);
        if (taken > 0)
        {
            m_budget -= static_cast<double>(taken);
            m_state->written += static_cast<uint64_t>(taken);
        }
        return taken;
    }

private:
    // A line passes on at most this much of a second's bytes at once.
    static constexpr double BURST_SECONDS = 0.05;

    std::unique_ptr<dplay8::Stream> m_inner;
    double m_rate;
    std::shared_ptr<LineState> m_state;
    double m_budget = 0.0;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

class SlowLines
{
public:
    explicit SlowLines(double bytesPerSecond)
        : m_listener(dplay8::Listener::Open(0)), m_rate(bytesPerSecond)
    {
        netmatch::ExtraWork() = [this]
        {
            Work();
            if (m_before)
            {
                m_before();
            }
        };
    }
    SlowLines(const SlowLines&) = delete;
    SlowLines& operator=(const SlowLines&) = delete;
    ~SlowLines() { netmatch::ExtraWork() = m_before; }

    // Where a client joins: no port when the lines could not listen, and then no join succeeds.
    std::string Address() const
    {
        return "127.0.0.1:" + std::to_string(m_listener != nullptr ? m_listener->GetPort() : 0);
    }
    // What the host wrote to the lines in all.
    uint64_t Written() const { return m_state->written; }
    void Hold(bool held) { m_state->held = held; }

    // Every connection that came in goes to the host behind its line.
    void Work()
    {
        while (m_listener != nullptr)
        {
            std::unique_ptr<dplay8::Stream> stream = m_listener->Accept();
            if (stream == nullptr)
            {
                return;
            }
            // Without a host the connection is dropped, and the join it began fails.
            dplay8test::AdoptConnection(
                std::make_unique<SlowStream>(std::move(stream), m_rate, m_state));
        }
    }

private:
    // The work of the lines made before, which these do too while they live.
    std::function<void()> m_before = netmatch::ExtraWork();
    std::unique_ptr<dplay8::Listener> m_listener;
    double m_rate;
    std::shared_ptr<LineState> m_state = std::make_shared<LineState>();
};
} // namespace nettest
