// Byte streams under the peer: non-blocking TCP connections and listeners, name resolution that
// never blocks the caller, and an in-memory stream pair that stands in for a connection in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dplay8
{
// A socket address, IPv4 or IPv6, in the system's form.
struct Endpoint
{
    uint8_t storage[128] = {};
    uint32_t length = 0;

    uint16_t GetPort() const;
    void SetPort(uint16_t port);
    // The numeric host ("127.0.0.1", "::1").
    std::string GetHost() const;
};

// One non-blocking byte stream.
class Stream
{
public:
    virtual ~Stream() = default;
    // The descriptor to poll; -1 for a stream that is always ready.
    virtual int GetFd() const = 0;
    // Bytes read (> 0), 0 when nothing is waiting, -1 when the stream ended or failed.
    virtual long Read(uint8_t* data, size_t size) = 0;
    // Bytes taken (>= 0), -1 when the stream ended or failed.
    virtual long Write(const uint8_t* data, size_t size) = 0;
    // For a connection being opened: 1 open, 0 still opening, -1 failed.
    virtual int CheckOpen() { return 1; }
};

// Starts a TCP connection; none when no socket could be made.
std::unique_ptr<Stream> ConnectTcp(const Endpoint& endpoint);

// A listening TCP socket on every address: IPv6 and IPv4 together where the system allows.
class Listener
{
public:
    ~Listener();
    // Listens on port (0: the system chooses); none when the port is taken.
    static std::unique_ptr<Listener> Open(uint16_t port);
    std::unique_ptr<Stream> Accept();
    int GetFd() const { return m_fd; }
    uint16_t GetPort() const { return m_port; }
    std::string GetHost() const { return m_host; }

private:
    Listener(int fd, uint16_t port, std::string host) : m_fd(fd), m_port(port), m_host(host) {}
    int m_fd;
    uint16_t m_port;
    std::string m_host;
};

// Splits "name", "name:port", "[v6]" or "[v6]:port"; a bare IPv6 literal has no port. False when
// the port is not a number from 1 to 65535 or the name is empty.
bool SplitHostPort(const std::string& text, std::string& host, int& port);

// Resolves a host name without blocking: numeric addresses at once, names on a helper thread
// whose result is collected by Poll.
class Resolver
{
public:
    explicit Resolver(const std::string& host);
    ~Resolver();
    // 1 done (endpoints filled, port 0), 0 still resolving, -1 failed.
    int Poll(std::vector<Endpoint>& endpoints);

private:
    struct Pending;
    std::shared_ptr<Pending> m_pending;
    std::vector<Endpoint> m_numeric;
    int m_state = 0;
};

// Two connected in-memory streams; what one writes the other reads. Destroying one ends the
// other.
std::pair<std::unique_ptr<Stream>, std::unique_ptr<Stream>> MakeMemoryPair();

// Milliseconds of a monotonic clock.
uint64_t NowMs();
} // namespace dplay8

namespace dplay8test
{
// Replaces the peers' clock until it is reset with an empty function.
void SetClock(std::function<uint64_t()> clock);
// Hands a stream to the process's hosting peer (the first, when there are several) as if it had
// just been accepted; false when no peer hosts.
bool AdoptConnection(std::unique_ptr<dplay8::Stream> stream);
} // namespace dplay8test
