/*
 * Wraps Linux sockets in small owning objects that do not block: TCP streams and their listener,
 * UDP sockets, and a name lookup run on a helper thread. Addresses travel between them as Endpoint
 * values, raw sockaddr bytes whose family field decides how they are read. ConnectTcp hands out a
 * stream that is still opening, so CheckOpen has to report 1 before the connection counts as made,
 * while Accept hands out open ones. The search functions work out where to send local network
 * queries and which senders may be answered. Process-wide test hooks, empty or 0 by default, can
 * replace the clock, the search targets and the search port.
 */
#include "dplay8/DPlay8Stream.h"

#include "dplay8/DPlay8.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/sockios.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace dplay8
{
namespace
{
// The hook is built at its first use, so it exists even for a caller that runs during static
// initialization. An empty function means that NowMs reads the real clock. Access is unlocked, so
// it is to be set while no other thread reads the time.
std::function<uint64_t()>& TestClock()
{
    static std::function<uint64_t()> clock;
    return clock;
}

std::vector<std::string>& TestSearchTargets()
{
    static std::vector<std::string> hosts;
    return hosts;
}

// 0 means no override. It is atomic, so one thread can move the base while another reads it.
std::atomic<uint16_t>& TestSearchPortBase()
{
    static std::atomic<uint16_t> base{0};
    return base;
}

bool MakeNonBlocking(int fd)
{
    // The flags are read first and written back with O_NONBLOCK added, since F_SETFL replaces the
    // whole set and would drop the others.
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Owns its descriptor and closes it on destruction. A connection made by ConnectTcp starts in
// state 0 and is settled by CheckOpen; an accepted one starts in state 1.
class TcpStream : public Stream
{
public:
    TcpStream(int fd, bool opening) : m_fd(fd), m_state(opening ? 0 : 1)
    {
        // Without TCP_NODELAY the system may hold back a small write until earlier data is
        // acknowledged, which delays short messages. The result is ignored because the stream
        // works without it.
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TcpStream() override { close(m_fd); }

    int GetFd() const override { return m_fd; }

    // Turns the results of recv around: its 0 is the other side's orderly end and becomes -1,
    // while "nothing waiting" becomes 0. size must be above 0, because recv gives 0 for an empty
    // request as well.
    long Read(uint8_t* data, size_t size) override
    {
        const ssize_t got = recv(m_fd, data, size, 0);
        if (got > 0)
        {
            return static_cast<long>(got);
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            return 0;
        }
        return -1;
    }

    // May take fewer bytes than offered, or 0 when the send queue is full; the caller keeps the
    // rest and offers it again. MSG_NOSIGNAL makes a broken connection an error here instead of a
    // SIGPIPE that would end the process.
    long Write(const uint8_t* data, size_t size) override
    {
        const ssize_t sent = send(m_fd, data, size, MSG_NOSIGNAL);
        if (sent >= 0)
        {
            return static_cast<long>(sent);
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    }

    // Settles the state once: as soon as it is 1 or -1, later calls return it without asking the
    // system. While it is 0, each call looks for an error first and then for a peer.
    int CheckOpen() override
    {
        if (m_state != 0)
        {
            return m_state;
        }
        // Reading the pending error clears it, so the outcome is kept.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        {
            m_state = -1;
            return m_state;
        }
        // No error does not yet mean connected, since an attempt under way reports none either.
        // Only a connected socket has a peer name: ENOTCONN keeps the state at 0, another failure
        // makes it -1.
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        {
            m_state = errno == ENOTCONN ? 0 : -1;
            return m_state;
        }
        m_state = 1;
        return m_state;
    }

    // SIOCOUTQNSD counts the bytes not sent yet; SIOCOUTQ counts those and also the bytes sent but
    // not acknowledged.
    size_t CountUnsent() const override { return QueueSize(SIOCOUTQNSD); }
    size_t CountUnacknowledged() const override { return QueueSize(SIOCOUTQ); }

private:
    // The bytes of the system's send queue that the request asks for; none when it cannot say.
    size_t QueueSize(unsigned long request) const
    {
        int bytes = 0;
        return ioctl(m_fd, request, &bytes) == 0 && bytes > 0 ? static_cast<size_t>(bytes) : 0;
    }

    int m_fd;
    // 1 open, 0 still opening, -1 failed.
    int m_state;
};

// The shared state of an in-memory pair: one queue per direction.
struct MemoryLink
{
    // queue[side] holds what that side reads, so side 0 writes into queue[1] and side 1 into
    // queue[0].
    std::deque<uint8_t> queue[2];
    bool open = true;
};

// One end of a pair, sharing the link with the other end. Nothing is locked, so both ends belong
// to one thread.
class MemoryStream : public Stream
{
public:
    MemoryStream(std::shared_ptr<MemoryLink> link, int side) : m_link(std::move(link)), m_side(side)
    {
    }
    // Ends the link for both sides but leaves the queues alone: the other end can still read what
    // was written before, while its writes fail at once.
    ~MemoryStream() override { m_link->open = false; }

    int GetFd() const override { return -1; }

    long Read(uint8_t* data, size_t size) override
    {
        std::deque<uint8_t>& in = m_link->queue[m_side];
        // The queue is looked at before the open flag, so bytes sent just before the other end
        // went away are delivered before -1 is returned.
        if (in.empty())
        {
            return m_link->open ? 0 : -1;
        }
        const size_t count = std::min(size, in.size());
        std::copy_n(in.begin(), count, data);
        in.erase(in.begin(), in.begin() + static_cast<ptrdiff_t>(count));
        return static_cast<long>(count);
    }

    // Takes everything offered, as the queue has no limit; unlike TCP it never reports a partial
    // write.
    long Write(const uint8_t* data, size_t size) override
    {
        if (!m_link->open)
        {
            return -1;
        }
        m_link->queue[1 - m_side].insert(m_link->queue[1 - m_side].end(), data, data + size);
        return static_cast<long>(size);
    }

private:
    std::shared_ptr<MemoryLink> m_link;
    int m_side;
};

// Calls visit with each IPv4 interface of this computer.
template <class Visit> void ForEachIPv4Interface(Visit visit)
{
    // When the list cannot be had, visit is not called at all and the callers go on with what they
    // already have. An interface with several IPv4 addresses is visited once for each.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        return;
    }
    for (const ifaddrs* it = interfaces; it != nullptr; it = it->ifa_next)
    {
        // An interface without an address is listed with a null ifa_addr, so the pointer is tested
        // before the family.
        if (it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_INET)
        {
            visit(*it);
        }
    }
    freeifaddrs(interfaces);
}

// The address must be AF_INET. The result is in host byte order, so masks can be applied to it and
// it can be compared with constants such as INADDR_ANY.
uint32_t IPv4Of(const sockaddr* address)
{
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// Appends the IPv4 address (port 0) unless the list has it or is full.
void AddOnce(std::vector<Endpoint>& list, uint32_t host, size_t limit)
{
    Endpoint endpoint;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(host);
    std::memcpy(endpoint.storage, &v4, sizeof v4);
    endpoint.length = sizeof v4;
    for (const Endpoint& other : list)
    {
        if (IPv4Of(reinterpret_cast<const sockaddr*>(other.storage)) == host)
        {
            return;
        }
    }
    if (list.size() < limit)
    {
        list.push_back(endpoint);
    }
}

// Takes address literals alone and never starts a lookup. The port comes out as 0, and endpoint is
// left untouched when the text is neither form.
bool ParseNumeric(const std::string& host, Endpoint& endpoint)
{
    sockaddr_in v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1)
    {
        v4.sin_family = AF_INET;
        std::memcpy(endpoint.storage, &v4, sizeof v4);
        endpoint.length = sizeof v4;
        return true;
    }
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1)
    {
        v6.sin6_family = AF_INET6;
        std::memcpy(endpoint.storage, &v6, sizeof v6);
        endpoint.length = sizeof v6;
        return true;
    }
    return false;
}
} // namespace

// The family stored in the bytes picks the layout. An empty Endpoint has family 0, is read as IPv4
// and gives port 0.
uint16_t Endpoint::GetPort() const
{
    const auto* const address = reinterpret_cast<const sockaddr*>(storage);
    if (address->sa_family == AF_INET6)
    {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(storage)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(storage)->sin_port);
}

void Endpoint::SetPort(uint16_t port)
{
    auto* const address = reinterpret_cast<sockaddr*>(storage);
    if (address->sa_family == AF_INET6)
    {
        reinterpret_cast<sockaddr_in6*>(storage)->sin6_port = htons(port);
    }
    else
    {
        reinterpret_cast<sockaddr_in*>(storage)->sin_port = htons(port);
    }
}

// The buffer has room for the longest IPv6 text and starts zeroed, so a failed conversion yields
// an empty string. An IPv4 peer of a dual-stack socket appears as "::ffff:" followed by its IPv4
// address.
std::string Endpoint::GetHost() const
{
    char text[INET6_ADDRSTRLEN] = {};
    const auto* const address = reinterpret_cast<const sockaddr*>(storage);
    if (address->sa_family == AF_INET6)
    {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(storage)->sin6_addr, text,
                  sizeof text);
    }
    else
    {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(storage)->sin_addr, text,
                  sizeof text);
    }
    return text;
}

bool Endpoint::Parse(const std::string& host, uint16_t port)
{
    // Parsing goes into a local copy, so a failure leaves this endpoint as it was.
    Endpoint parsed;
    if (!ParseNumeric(host, parsed))
    {
        return false;
    }
    *this = parsed;
    SetPort(port);
    return true;
}

bool Endpoint::IsUnicast() const
{
    const auto* const address = reinterpret_cast<const sockaddr*>(storage);
    if (length == 0 || GetPort() == 0)
    {
        return false;
    }
    if (address->sa_family == AF_INET6)
    {
        const in6_addr& host = reinterpret_cast<const sockaddr_in6*>(storage)->sin6_addr;
        return !IN6_IS_ADDR_UNSPECIFIED(&host) && !IN6_IS_ADDR_MULTICAST(&host);
    }
    const uint32_t host = ntohl(reinterpret_cast<const sockaddr_in*>(storage)->sin_addr.s_addr);
    return address->sa_family == AF_INET && host != INADDR_ANY && host != INADDR_BROADCAST &&
           !IN_MULTICAST(host);
}

// Returns before the connection is made, so a stream from here says nothing about success until
// CheckOpen does. Even a connection completed at once starts as still opening. When from is given,
// it must be of the same family as endpoint, or bind fails and no stream is returned.
std::unique_ptr<Stream> ConnectTcp(const Endpoint& endpoint, const Endpoint* from)
{
    const auto* const address = reinterpret_cast<const sockaddr*>(endpoint.storage);
    const int fd = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        return nullptr;
    }
    // The socket is made non-blocking before connect; otherwise connect would hold the caller
    // until the other side answered or the attempt timed out.
    if (!MakeNonBlocking(fd) ||
        (from != nullptr &&
         bind(fd, reinterpret_cast<const sockaddr*>(from->storage), from->length) != 0))
    {
        close(fd);
        return nullptr;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect, not a failure.
    if (connect(fd, address, endpoint.length) != 0 && errno != EINPROGRESS)
    {
        close(fd);
        return nullptr;
    }
    return std::make_unique<TcpStream>(fd, true);
}

// Connections already accepted have descriptors of their own and stay open.
Listener::~Listener()
{
    close(m_fd);
}

std::unique_ptr<Listener> Listener::Open(uint16_t port)
{
    // One dual-stack socket where IPv6 exists, else IPv4 alone.
    int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool bound = false;
    if (fd >= 0)
    {
        const int zero = 0;
        // Has to be set before bind. With IPV6_V6ONLY off, the one socket also takes IPv4
        // connections, whose addresses arrive in IPv4-mapped form.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        const int one = 1;
        // Lets a restarted host bind its port again while old connections on it are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        bound = bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
        // A taken port ends the attempt here. Going on to IPv4 could succeed on the same number
        // and leave a listener that IPv6 callers miss.
        if (!bound && errno == EADDRINUSE)
        {
            close(fd);
            return nullptr;
        }
        if (!bound)
        {
            close(fd);
        }
    }
    // Reached when no IPv6 socket could be made, or when its bind failed for a reason other than a
    // taken port.
    if (!bound)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
        {
            return nullptr;
        }
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(port);
        if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        {
            close(fd);
            return nullptr;
        }
    }
    // Openings the system completes for the host between two passes of its work (a frame or two
    // apart): a storm from a few dozen addresses fits with room for a player's, which would
    // otherwise be dropped and tried again by his system only a second later.
    constexpr int BACKLOG = 128;
    if (listen(fd, BACKLOG) != 0 || !MakeNonBlocking(fd))
    {
        close(fd);
        return nullptr;
    }
    Endpoint local;
    socklen_t length = sizeof local.storage;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(local.storage), &length) != 0)
    {
        close(fd);
        return nullptr;
    }
    local.length = length;
    return std::unique_ptr<Listener>(new Listener(fd, local.GetPort(), local.GetHost()));
}

std::unique_ptr<Stream> Listener::Accept(Endpoint* from)
{
    Endpoint peer;
    socklen_t length = sizeof peer.storage;
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so both flags are
    // asked for here. No connection waiting and a failed accept look the same to the caller: null.
    const int fd = accept4(m_fd, reinterpret_cast<sockaddr*>(peer.storage), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
    {
        return nullptr;
    }
    if (from != nullptr)
    {
        peer.length = length;
        *from = peer;
    }
    return std::make_unique<TcpStream>(fd, false);
}

DatagramSocket::~DatagramSocket()
{
    close(m_fd);
}

std::unique_ptr<DatagramSocket> DatagramSocket::Open(uint16_t port, Use use)
{
    Endpoint any;
    any.Parse("0.0.0.0", port);
    return OpenAt(any, use);
}

// The socket is IPv4, so local must be too, or bind fails and null is returned.
std::unique_ptr<DatagramSocket> DatagramSocket::OpenAt(const Endpoint& local, Use use)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        return nullptr;
    }
    if (use == Searching)
    {
        // Without SO_BROADCAST the system refuses to send to a broadcast address.
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    }
    else
    {
        // Queries wait between two passes of the peer's work, a frame apart: the system's default
        // room holds a few hundred, and a flood would leave none for the query of a real
        // searcher. The system grants what its limit allows.
        constexpr int ANSWERING_RECEIVE_BYTES = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ANSWERING_RECEIVE_BYTES,
                   sizeof ANSWERING_RECEIVE_BYTES);
    }
    Endpoint bound;
    socklen_t length = sizeof bound.storage;
    if (bind(fd, reinterpret_cast<const sockaddr*>(local.storage), local.length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(bound.storage), &length) != 0)
    {
        close(fd);
        return nullptr;
    }
    bound.length = length;
    return std::unique_ptr<DatagramSocket>(new DatagramSocket(fd, bound.GetPort()));
}

// True only when the whole datagram was taken. A full send buffer gives false as well, and nothing
// is kept for a later try.
bool DatagramSocket::SendTo(const Endpoint& to, const uint8_t* data, size_t size)
{
    return sendto(m_fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to.storage),
                  to.length) == static_cast<ssize_t>(size);
}

// An empty datagram returns 0, so only a negative result means that nothing was received.
long DatagramSocket::Receive(uint8_t* data, size_t capacity, Endpoint& from)
{
    socklen_t length = sizeof from.storage;
    // A datagram longer than the buffer reports its whole length, so that it is known as cut.
    const ssize_t got = recvfrom(m_fd, data, capacity, MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(from.storage), &length);
    if (got < 0)
    {
        return -1;
    }
    from.length = length;
    return static_cast<long>(got);
}

// Fetches a batch with one system call. No more than 64 come back however large count is, so a
// full batch does not mean that the socket is drained. data must hold count * capacity bytes, and
// lengths and from count entries each.
size_t DatagramSocket::ReceiveMany(uint8_t* data, size_t capacity, size_t count, size_t* lengths,
                                   Endpoint* from)
{
    constexpr size_t MAX_BATCH = 64;
    count = std::min(count, MAX_BATCH);
    mmsghdr messages[MAX_BATCH] = {};
    iovec parts[MAX_BATCH] = {};
    for (size_t i = 0; i < count; ++i)
    {
        // Each datagram gets its own slot: with a capacity of 1500, the third one (i = 2) starts
        // at byte 3000.
        parts[i] = iovec{data + i * capacity, capacity};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = from[i].storage;
        // Goes in as the room for the address and comes back as its real length, which is read
        // after the call.
        messages[i].msg_hdr.msg_namelen = sizeof from[i].storage;
    }
    const int got = recvmmsg(m_fd, messages, static_cast<unsigned>(count), MSG_TRUNC, nullptr);
    if (got <= 0)
    {
        return 0;
    }
    for (int i = 0; i < got; ++i)
    {
        from[i].length = messages[i].msg_hdr.msg_namelen;
        // A cut datagram reports its whole length, as with Receive.
        lengths[i] = messages[i].msg_len;
        // Makes sure that a cut datagram shows a length above capacity even if the reported one
        // does not: with a capacity of 1500, a flagged length of 1500 becomes 1501, while 1800
        // stays.
        if ((messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0 && lengths[i] <= capacity)
        {
            lengths[i] = capacity + 1;
        }
    }
    return static_cast<size_t>(got);
}

std::vector<Endpoint> SearchTargets()
{
    if (!TestSearchTargets().empty())
    {
        std::vector<Endpoint> targets(TestSearchTargets().size());
        for (size_t i = 0; i < targets.size(); ++i)
        {
            targets[i].Parse(TestSearchTargets()[i], 0);
        }
        return targets;
    }
    // These two come first, so the limit on the list can only leave out interface addresses: of 16
    // places, 14 remain for them.
    std::vector<Endpoint> targets(2);
    targets[0].Parse("255.255.255.255", 0);
    targets[1].Parse("127.0.0.1", 0);
    ForEachIPv4Interface(
        [&](const ifaddrs& entry)
        {
            // The flag is tested because a point-to-point link keeps its peer's address in the
            // same field; without it that peer would be taken for a broadcast address.
            if (entry.ifa_broadaddr != nullptr && (entry.ifa_flags & IFF_BROADCAST) != 0 &&
                (entry.ifa_flags & IFF_UP) != 0 && entry.ifa_broadaddr->sa_family == AF_INET)
            {
                AddOnce(targets, IPv4Of(entry.ifa_broadaddr), MAX_SEARCH_TARGETS);
            }
        });
    return targets;
}

// Unlike SearchTargets, this also lists interfaces that are down. Both the named and the computed
// address are added, as an interface may name one that differs from the top of its network; when
// they are equal, AddOnce keeps one.
std::vector<Endpoint> LocalBroadcasts()
{
    std::vector<Endpoint> broadcasts;
    ForEachIPv4Interface(
        [&](const ifaddrs& entry)
        {
            if (entry.ifa_broadaddr != nullptr && (entry.ifa_flags & IFF_BROADCAST) != 0 &&
                entry.ifa_broadaddr->sa_family == AF_INET)
            {
                AddOnce(broadcasts, IPv4Of(entry.ifa_broadaddr), MAX_LOCAL_BROADCASTS);
            }
            // Networks of one or two addresses have no broadcast address.
            const uint32_t mask =
                entry.ifa_netmask != nullptr && entry.ifa_netmask->sa_family == AF_INET
                    ? IPv4Of(entry.ifa_netmask)
                    : UINT32_MAX;
            if ((~mask) > 1)
            {
                AddOnce(broadcasts, IPv4Of(entry.ifa_addr) | ~mask, MAX_LOCAL_BROADCASTS);
            }
        });
    return broadcasts;
}

// The checks go from the address to the port, so a broadcast source is reported as Broadcast even
// with a low port. Of the remaining sources, port 1023 gives ServicePort and 1024 gives
// Answerable.
Asker CheckSearchAsker(const Endpoint& from, const std::vector<Endpoint>& broadcasts)
{
    if (!from.IsUnicast())
    {
        return Asker::NotOneComputer;
    }
    const auto* const address = reinterpret_cast<const sockaddr*>(from.storage);
    for (const Endpoint& broadcast : broadcasts)
    {
        const auto* const other = reinterpret_cast<const sockaddr*>(broadcast.storage);
        if (address->sa_family == AF_INET && other->sa_family == AF_INET &&
            IPv4Of(other) == IPv4Of(address))
        {
            return Asker::Broadcast;
        }
    }
    return from.GetPort() < FIRST_ASKER_PORT ? Asker::ServicePort : Asker::Answerable;
}

uint16_t SearchPortBase()
{
    // Read once into a local, so a reset between the test and the return cannot yield 0.
    const uint16_t base = TestSearchPortBase();
    return base != 0 ? base : static_cast<uint16_t>(DPLAY8_GAME_PORT);
}

// port stays 0 when the text names none. On false, host and port may already have been written and
// are not to be used.
bool SplitHostPort(const std::string& text, std::string& host, int& port)
{
    port = 0;
    std::string portText;
    if (!text.empty() && text[0] == '[')
    {
        const size_t close = text.find(']');
        if (close == std::string::npos)
        {
            return false;
        }
        // For "[::1]:80" the bracket closes at index 4: host is the three characters "::1" and
        // portText is "80".
        host = text.substr(1, close - 1);
        if (close + 1 < text.size())
        {
            if (text[close + 1] != ':')
            {
                return false;
            }
            portText = text.substr(close + 2);
        }
    }
    else if (const size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos)
    {
        // Exactly one colon separates a name from a port.
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    else
    {
        // No colon is a plain name; two or more can only be a bare IPv6 literal, whose last group
        // must not be taken for a port.
        host = text;
    }
    if (host.empty())
    {
        return false;
    }
    // A colon with nothing behind it, as in "name:", is an error and not a missing port.
    if (text.size() > 0 && portText.empty() && text.back() == ':')
    {
        return false;
    }
    if (!portText.empty())
    {
        // Digits alone, so signs and spaces fail, and five at most, so stoi sees no more than
        // 99999 and cannot overflow. The range check then refuses 0 and 65536 and above.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
        {
            return false;
        }
        port = std::stoi(portText);
        if (port < 1 || port > 65535)
        {
            return false;
        }
    }
    return true;
}

// The result shared by the resolver and its thread, whichever lives longer. done and endpoints are
// read and written under lock.
struct Resolver::Pending
{
    std::mutex lock;
    bool done = false;
    std::vector<Endpoint> endpoints;
};

// A literal is finished here with no thread. For a name m_state stays 0, and Poll looks at the
// shared result instead.
Resolver::Resolver(const std::string& host)
{
    Endpoint numeric;
    if (ParseNumeric(host, numeric))
    {
        m_numeric.push_back(numeric);
        m_state = 1;
        return;
    }
    // The lookup may take long; the thread owns its share of the result and ends on its own
    // when the resolver was given up.
    m_pending = std::make_shared<Pending>();
    std::thread(
        [pending = m_pending, host]
        {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            // One socket type is asked for; otherwise getaddrinfo would list each address once per
            // type.
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            std::vector<Endpoint> endpoints;
            if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0)
            {
                for (const addrinfo* info = found; info != nullptr; info = info->ai_next)
                {
                    Endpoint endpoint;
                    if (info->ai_addrlen <= sizeof endpoint.storage)
                    {
                        std::memcpy(endpoint.storage, info->ai_addr, info->ai_addrlen);
                        endpoint.length = info->ai_addrlen;
                        endpoints.push_back(endpoint);
                    }
                }
                freeaddrinfo(found);
            }
            // The lock is taken only after the lookup, so Poll never waits for the name server,
            // just for this short handover.
            const std::lock_guard<std::mutex> guard(pending->lock);
            pending->endpoints = std::move(endpoints);
            pending->done = true;
        })
        .detach();
}

Resolver::~Resolver() = default;

// Can be called again after it is done and gives the same answer, as the result is copied out and
// kept. A failed lookup and one without a usable address both end as an empty list, hence -1.
int Resolver::Poll(std::vector<Endpoint>& endpoints)
{
    if (m_state == 1)
    {
        endpoints = m_numeric;
        return 1;
    }
    const std::lock_guard<std::mutex> guard(m_pending->lock);
    if (!m_pending->done)
    {
        return 0;
    }
    endpoints = m_pending->endpoints;
    return endpoints.empty() ? -1 : 1;
}

std::pair<std::unique_ptr<Stream>, std::unique_ptr<Stream>> MakeMemoryPair()
{
    auto link = std::make_shared<MemoryLink>();
    return {std::make_unique<MemoryStream>(link, 0), std::make_unique<MemoryStream>(link, 1)};
}

uint64_t NowMs()
{
    if (TestClock())
    {
        return TestClock()();
    }
    // The steady clock does not jump when the system time is set, so differences between two calls
    // are true durations. Its start is arbitrary: the value is no date.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
} // namespace dplay8

void dplay8test::SetClock(std::function<uint64_t()> clock)
{
    dplay8::TestClock() = std::move(clock);
}

void dplay8test::SetSearchTargets(std::vector<std::string> hosts)
{
    dplay8::TestSearchTargets() = std::move(hosts);
}

void dplay8test::SetSearchPortBase(uint16_t base)
{
    // Takes effect at the next SearchPortBase call; sockets already bound keep their ports.
    dplay8::TestSearchPortBase() = base;
}
