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
    // An IPv4 or IPv6 address literal and a port; false for anything else.
    bool Parse(const std::string& host, uint16_t port);
    // An address one computer has: not the wildcard, a broadcast or a multicast group, and with a
    // port.
    bool IsUnicast() const;
};

// What a peer reads from one connection in one pass of its work.
constexpr size_t MAX_READ_PER_WORK = 1u << 20;
// What a host answers of searches of the local network in one second: to one address, and in
// all. One address that floods the host with queries spends its own budget and leaves the rest
// for everyone else. Many addresses that flood together get their first answers, but their
// repeats take no more than a quarter of the second's answers: the rest is kept for addresses
// that ask for the first time in the second, as a player's search does (it asks twice a second
// and needs one answer). So a search is answered while up to 195 other addresses flood in any
// order of their queries, and up to 255 when each asks first and repeats later.
constexpr uint32_t MAX_ANSWERS_PER_SOURCE = 16;
constexpr uint32_t MAX_ANSWERS_PER_SECOND = 256;
constexpr uint32_t MAX_REPEAT_ANSWERS_PER_SECOND = MAX_ANSWERS_PER_SECOND / 4;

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
    // Bytes written that the system holds and has not put on the line yet.
    virtual size_t CountUnsent() const { return 0; }
    // Bytes written that the other side has not acknowledged yet: 0 once everything written
    // reached the other side.
    virtual size_t CountUnacknowledged() const { return 0; }
};

// Starts a TCP connection, from the local address from when one is given; none when no socket could
// be made.
std::unique_ptr<Stream> ConnectTcp(const Endpoint& endpoint, const Endpoint* from = nullptr);

// A listening TCP socket on every address: IPv6 and IPv4 together where the system allows.
class Listener
{
public:
    ~Listener();
    // Listens on port (0: the system chooses); none when the port is taken.
    static std::unique_ptr<Listener> Open(uint16_t port);
    // The next waiting connection and, when asked, the address it came from.
    std::unique_ptr<Stream> Accept(Endpoint* from = nullptr);
    int GetFd() const { return m_fd; }
    uint16_t GetPort() const { return m_port; }
    std::string GetHost() const { return m_host; }

private:
    Listener(int fd, uint16_t port, std::string host) : m_fd(fd), m_port(port), m_host(host) {}
    int m_fd;
    uint16_t m_port;
    std::string m_host;
};

// A non-blocking UDP socket over IPv4; only one opened to send searches may send to broadcast
// addresses.
class DatagramSocket
{
public:
    enum Use
    {
        Answering, // unicast only, with room for the queries of a flood between two passes
        Searching  // may send to broadcast addresses
    };
    ~DatagramSocket();
    // Bound to port on every address (0: the system chooses); none when the port is taken.
    static std::unique_ptr<DatagramSocket> Open(uint16_t port, Use use = Answering);
    // From the local address given (port 0: the system chooses).
    static std::unique_ptr<DatagramSocket> OpenAt(const Endpoint& local, Use use = Answering);
    bool SendTo(const Endpoint& to, const uint8_t* data, size_t size);
    // The next datagram: its whole length (larger than capacity when it was cut), or -1 when none
    // is waiting.
    long Receive(uint8_t* data, size_t capacity, Endpoint& from);
    // Up to count waiting datagrams at once, the i-th into data + i * capacity: their whole
    // lengths and where they came from. The number received, 0 when none is waiting.
    size_t ReceiveMany(uint8_t* data, size_t capacity, size_t count, size_t* lengths,
                       Endpoint* from);
    int GetFd() const { return m_fd; }
    uint16_t GetPort() const { return m_port; }

private:
    DatagramSocket(int fd, uint16_t port) : m_fd(fd), m_port(port) {}
    int m_fd;
    uint16_t m_port;
};

// Where a search of the local network is sent, port 0: the limited broadcast address, the
// broadcast address of every IPv4 interface that is up, and this computer (127.0.0.1), at most
// MAX_SEARCH_TARGETS of them.
std::vector<Endpoint> SearchTargets();
constexpr size_t MAX_SEARCH_TARGETS = 16;

// Every broadcast address of this computer's IPv4 interfaces (port 0): the one an interface
// names and the highest address of its network, at most MAX_LOCAL_BROADCASTS.
std::vector<Endpoint> LocalBroadcasts();
constexpr size_t MAX_LOCAL_BROADCASTS = 64;
// Whether a host may answer a search query that came from this address. A query with a forged
// source would otherwise turn the answer into a broadcast to a whole network, or into traffic for
// a system service.
enum class Asker
{
    Answerable,
    NotOneComputer, // the wildcard, the limited broadcast, a multicast group or no port
    Broadcast,      // one of the given broadcast addresses
    ServicePort     // a port below FIRST_ASKER_PORT
};
Asker CheckSearchAsker(const Endpoint& from, const std::vector<Endpoint>& broadcasts);
constexpr uint16_t FIRST_ASKER_PORT = 1024;

// The first UDP port of the span where hosts answer searches and searches are sent:
// DPLAY8_GAME_PORT, unless a test process moved it.
uint16_t SearchPortBase();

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
// Sends this process's searches of the local network to these IPv4 addresses alone, until it is
// reset with an empty list.
void SetSearchTargets(std::vector<std::string> hosts);
// Moves this process's UDP span (hosts' answers and searches alike) to start at base, until it is
// reset with 0. Test programs that host many sessions at once take a span of their own, so that
// test processes running side by side do not fill one another's span.
void SetSearchPortBase(uint16_t base);
// Lets a pass of a peer's work read its sockets for up to ms milliseconds, until it is reset
// with 0: a test that counts which datagrams one pass reads must not depend on how busy the
// machine is.
void SetDatagramReadTime(uint32_t ms);
// Hands a datagram to every peer of the process as if it had come from 127.0.0.1: to the hosts'
// sockets, or to the seekers' with the token of their search written into it.
void ReceiveDatagram(const uint8_t* data, size_t size, bool toSeeker);
// Hands a stream to the process's hosting peer (the first, when there are several) as if it had
// just been accepted; false when no peer hosts.
bool AdoptConnection(std::unique_ptr<dplay8::Stream> stream);
} // namespace dplay8test
