// A slow line of real connections in front of a host: a client connects to the relay, which
// connects to the host and passes the bytes on each way at most at a set rate, on a thread of its
// own, so that the line carries on while a computer of the test is busy (a host closing). Its
// connections take in as little as the system allows, so that what the host has written and the
// line has not carried yet waits in the host's system, as it does before a slow network (the slow
// lines of SlowLine.h keep it in the host's own queue instead, where no close of the system's can
// lose it). When one side's connection ends, closed or reset, what the relay read of it still goes
// on, and then the other side's connection ends too. Held, the line carries nothing.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nettest
{
class SlowRelay
{
public:
    // A line of bytesPerSecond each way to the host listening on hostPort of this computer.
    SlowRelay(double bytesPerSecond, uint16_t hostPort)
        : m_rate(bytesPerSecond), m_hostPort(hostPort)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The connections it accepts take their receive buffer from it.
        SetSmallReceiveBuffer(m_listener);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, BACKLOG) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            close(m_listener);
            m_listener = -1;
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;
    ~SlowRelay()
    {
        m_stop = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
        for (const Pair& pair : m_pairs)
        {
            close(pair.client);
            close(pair.host);
        }
        if (m_listener >= 0)
        {
            close(m_listener);
        }
    }

    // Where a client connects: no port when the relay could not listen, and then nothing joins.
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    uint16_t Port() const { return m_port; }
    void Hold(bool held) { m_held = held; }

private:
    static constexpr int BACKLOG = 16;
    // The line passes on at most this much of a second's bytes at once.
    static constexpr double BURST_SECONDS = 0.05;
    // The most a segment carries: what every host takes, as a slow line's packets are.
    static constexpr size_t SEGMENT = 536;
    static constexpr auto PASS = std::chrono::milliseconds(1);

    // The bytes of one direction: read from one connection, not yet written to the other.
    struct Pipe
    {
        int from = -1;
        int to = -1;
        std::vector<uint8_t> bytes;
        double budget = 0.0;
        // The source ended; then the end was passed on.
        bool ended = false;
        bool passed = false;
    };
    struct Pair
    {
        int client = -1;
        int host = -1;
        Pipe down;
        Pipe up;
    };

    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    // The system makes it as small as it allows.
    static void SetSmallReceiveBuffer(int fd)
    {
        const int smallest = 1;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    }

    void Run()
    {
        auto last = std::chrono::steady_clock::now();
        while (!m_stop)
        {
            Accept();
            const auto now = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(now - last).count();
            last = now;
            for (Pair& pair : m_pairs)
            {
                if (!m_held)
                {
                    Carry(pair.down, seconds);
                    Carry(pair.up, seconds);
                }
            }
            std::erase_if(m_pairs,
                          [](const Pair& pair)
                          {
                              const bool over = pair.down.passed && pair.up.passed;
                              if (over)
                              {
                                  close(pair.client);
                                  close(pair.host);
                              }
                              return over;
                          });
            std::this_thread::sleep_for(PASS);
        }
    }

    void Accept()
    {
        for (;;)
        {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0)
            {
                return;
            }
            // Its opening never waits: where the host's queue of connections is full, the system
            // tries again for seconds, and the line goes on carrying the other pairs meanwhile.
            // What the client says waits in the relay until the opening is complete.
            const int host = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            SetSmallReceiveBuffer(host);
            const sockaddr_in to = Loopback(m_hostPort);
            if (host < 0 ||
                (connect(host, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
                 errno != EINPROGRESS))
            {
                close(client);
                close(host);
                continue;
            }
            // Its reads and writes never wait either (MSG_DONTWAIT).
            Pair pair;
            pair.client = client;
            pair.host = host;
            pair.down.from = host;
            pair.down.to = client;
            pair.up.from = client;
            pair.up.to = host;
            m_pairs.push_back(pair);
        }
    }

    // Carries a pipe's bytes a segment at a time: what one read took crosses the line whole,
    // once the line has had the time to carry it, as a packet does. A line that passed on a
    // frame a few bytes at a time would make a player's one message a trickle, and a pause of
    // the relay's thread in the middle of it a message begun and left.
    void Carry(Pipe& pipe, double seconds)
    {
        const double most =
            std::max(m_rate * BURST_SECONDS, static_cast<double>(pipe.bytes.size()));
        pipe.budget = std::min(pipe.budget + seconds * m_rate, most);
        if (!pipe.bytes.empty() && pipe.budget >= static_cast<double>(pipe.bytes.size()))
        {
            const ssize_t sent =
                send(pipe.to, pipe.bytes.data(), pipe.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
            {
                pipe.bytes.erase(pipe.bytes.begin(), pipe.bytes.begin() + sent);
                pipe.budget -= static_cast<double>(sent);
            }
            else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            {
                // Nothing reaches a side that is gone.
                pipe.bytes.clear();
                pipe.ended = true;
            }
        }
        if (!pipe.ended && pipe.bytes.empty())
        {
            uint8_t segment[SEGMENT];
            const ssize_t got = recv(pipe.from, segment, sizeof segment, MSG_DONTWAIT);
            if (got > 0)
            {
                pipe.bytes.assign(segment, segment + got);
            }
            else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            {
                pipe.ended = true;
            }
        }
        if (pipe.ended && pipe.bytes.empty() && !pipe.passed)
        {
            shutdown(pipe.to, SHUT_WR);
            pipe.passed = true;
        }
    }

    double m_rate;
    uint16_t m_hostPort;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_stop{false};
    // The thread's own.
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};
} // namespace nettest
