// The child's network is made through the system calls themselves (no command of the system's
// network tools, which a build machine may lack): a network namespace, as root or through a user
// namespace of its own; the loopback device brought up; a local route for the prefix added over
// rtnetlink; and binding to addresses no device holds allowed in that namespace alone. The child
// reports each result of the test's checks on a pipe as it happens, so that a child that crashes
// has already told what it found, and leaves with _exit: it runs none of the program's exit work
// (the leak check of a sanitized build among it) for what it inherited from the program.
#include "support/net/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest
{
namespace
{
// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
        {
            close(m_fd);
        }
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string Reason()
{
    return std::strerror(errno);
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
        {
            continue;
        }
        if (wrote <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A result of the test's checks as the child sends it: its kind, line, file and message, each
// number in four bytes and each text after its length.
void PutNumber(std::string& out, uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text)
{
    PutNumber(out, static_cast<uint32_t>(text.size()));
    out += text;
}

class ResultReader
{
public:
    explicit ResultReader(const std::string& bytes) : m_bytes(bytes) {}

    // The next whole result; false at the end and at a result the child did not finish sending.
    bool Next(testing::TestPartResult::Type& type, int& line, std::string& file,
              std::string& message)
    {
        uint32_t kind = 0;
        uint32_t at = 0;
        if (!Number(kind) || !Number(at) || !Text(file) || !Text(message))
        {
            return false;
        }
        type = static_cast<testing::TestPartResult::Type>(kind);
        line = static_cast<int32_t>(at);
        return true;
    }

private:
    bool Number(uint32_t& value)
    {
        if (m_bytes.size() - m_at < sizeof value)
        {
            return false;
        }
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }

    bool Text(std::string& text)
    {
        uint32_t size = 0;
        if (!Number(size) || m_bytes.size() - m_at < size)
        {
            return false;
        }
        text.assign(m_bytes, m_at, size);
        m_at += size;
        return true;
    }

    const std::string& m_bytes;
    size_t m_at = 0;
};

// In the child: sends every result of the test's checks to the parent.
class ResultSender : public testing::EmptyTestEventListener
{
public:
    explicit ResultSender(int fd) : m_fd(fd) {}

    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (result.type() == testing::TestPartResult::kSuccess)
        {
            return;
        }
        std::string record;
        PutNumber(record, static_cast<uint32_t>(result.type()));
        PutNumber(record, static_cast<uint32_t>(result.line_number()));
        PutText(record, result.file_name() != nullptr ? result.file_name() : "");
        PutText(record, result.message());
        WriteAll(m_fd, record);
    }

private:
    int m_fd;
};

// Reports in the calling test what the child's checks reported.
void Relay(testing::TestPartResult::Type type, int line, const std::string& file,
           const std::string& message)
{
    const char* const at = file.empty() ? nullptr : file.c_str();
    if (type == testing::TestPartResult::kSkip)
    {
        GTEST_SKIP() << message;
    }
    if (type == testing::TestPartResult::kFatalFailure)
    {
        GTEST_FAIL_AT(at, line) << message;
        return;
    }
    ADD_FAILURE_AT(at, line) << message;
}

bool ParsePrefix(const std::string& text, in6_addr& network, int& length)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos ||
        inet_pton(AF_INET6, text.substr(0, slash).c_str(), &network) != 1)
    {
        return false;
    }
    const std::string bits = text.substr(slash + 1);
    if (bits.empty() || bits.size() > 3 || bits.find_first_not_of("0123456789") != bits.npos)
    {
        return false;
    }
    length = std::stoi(bits);
    return length <= 128;
}

bool WriteFile(const char* path, const std::string& text)
{
    const Descriptor fd(open(path, O_WRONLY | O_CLOEXEC));
    return fd.Get() >= 0 && WriteAll(fd.Get(), text);
}

// Puts this process into a network namespace of its own: as root directly, else through a user
// namespace of its own, whose rights over the namespaces it makes are all the child needs (its
// user ids need no mapping). Empty once it is in one; else why no namespace can be made.
std::string EnterOwnNetwork()
{
    std::string refused;
    if (geteuid() == 0)
    {
        if (unshare(CLONE_NEWNET) == 0)
        {
            return {};
        }
        refused = "as root: " + Reason() + "; ";
    }
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
    {
        return refused + "in a user namespace: " + Reason();
    }
    return {};
}

// A new network namespace has its loopback device down.
void BringLoopbackUp(int& index)
{
    const Descriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(fd.Get(), 0) << Reason();
    ifreq device{};
    std::strncpy(device.ifr_name, "lo", sizeof device.ifr_name - 1);
    ASSERT_EQ(ioctl(fd.Get(), SIOCGIFFLAGS, &device), 0) << "the loopback device: " << Reason();
    device.ifr_flags = static_cast<short>(device.ifr_flags | IFF_UP);
    ASSERT_EQ(ioctl(fd.Get(), SIOCSIFFLAGS, &device), 0) << "bringing lo up: " << Reason();
    ASSERT_EQ(ioctl(fd.Get(), SIOCGIFINDEX, &device), 0) << "the index of lo: " << Reason();
    index = device.ifr_ifindex;
}

// Routes every address of network/length to the device as local, as the system routes 127.0.0.0/8
// to the loopback device.
void RouteAsLocal(const in6_addr& network, int length, int device)
{
    const Descriptor fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    ASSERT_GE(fd.Get(), 0) << "rtnetlink: " << Reason();
    struct
    {
        nlmsghdr header;
        rtmsg route;
        char attributes[RTA_SPACE(sizeof network) + RTA_SPACE(sizeof device)];
    } request{};
    request.header.nlmsg_type = RTM_NEWROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
    request.header.nlmsg_seq = 1;
    request.route.rtm_family = AF_INET6;
    request.route.rtm_dst_len = static_cast<unsigned char>(length);
    request.route.rtm_table = RT_TABLE_LOCAL;
    request.route.rtm_protocol = RTPROT_BOOT;
    request.route.rtm_scope = RT_SCOPE_HOST;
    request.route.rtm_type = RTN_LOCAL;
    size_t used = 0;
    const auto add = [&](unsigned short type, const void* data, size_t size)
    {
        auto* const attribute = reinterpret_cast<rtattr*>(request.attributes + used);
        attribute->rta_type = type;
        attribute->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        std::memcpy(RTA_DATA(attribute), data, size);
        used += RTA_SPACE(size);
    };
    add(RTA_DST, &network, sizeof network);
    add(RTA_OIF, &device, sizeof device);
    request.header.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(sizeof request.route) + used);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ASSERT_EQ(sendto(fd.Get(), &request, request.header.nlmsg_len, 0,
                     reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel),
              static_cast<ssize_t>(request.header.nlmsg_len))
        << "rtnetlink: " << Reason();
    alignas(nlmsghdr) char reply[4096];
    const ssize_t got = recv(fd.Get(), reply, sizeof reply, 0);
    ASSERT_GT(got, 0) << "rtnetlink: " << Reason();
    const auto* const answer = reinterpret_cast<const nlmsghdr*>(reply);
    ASSERT_TRUE(NLMSG_OK(answer, static_cast<uint32_t>(got)));
    ASSERT_EQ(answer->nlmsg_type, NLMSG_ERROR) << "rtnetlink answered no acknowledgement";
    const int error = static_cast<const nlmsgerr*>(NLMSG_DATA(answer))->error;
    ASSERT_EQ(error, 0) << "adding the local route: " << std::strerror(-error);
}

// In the child: the test's body in a network of its own where the prefix is local.
void RunInOwnNetwork(const std::string& prefix, const in6_addr& network, int length,
                     const std::function<void()>& body)
{
    const std::string refused = EnterOwnNetwork();
    if (!refused.empty())
    {
        GTEST_SKIP() << "the addresses of " << prefix
                     << " are made local only in a network namespace of the test's own, and this "
                        "system makes none for it ("
                     << refused << ")";
    }
    int loopback = 0;
    ASSERT_NO_FATAL_FAILURE(BringLoopbackUp(loopback));
    ASSERT_NO_FATAL_FAILURE(RouteAsLocal(network, length, loopback));
    // Sockets bind to the prefix's addresses although no device holds them.
    ASSERT_TRUE(WriteFile("/proc/sys/net/ipv6/ip_nonlocal_bind", "1"))
        << "ip_nonlocal_bind: " << Reason();
    body();
}

[[noreturn]] void RunChild(int report, const std::string& prefix, const in6_addr& network,
                           int length, const std::function<void()>& body)
{
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    // The parent shows what the child found; printed here too, each failure would show twice.
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new ResultSender(report));
    RunInOwnNetwork(prefix, network, length, body);
    std::fflush(nullptr);
    _exit(0);
}
} // namespace

void InPrivateNetwork(const std::string& ipv6Prefix, const std::function<void()>& body)
{
    in6_addr network{};
    int length = 0;
    ASSERT_TRUE(ParsePrefix(ipv6Prefix, network, length)) << ipv6Prefix << " is no IPv6 prefix";
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << Reason();
    // What the program has printed so far would be printed again by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        RunChild(ends[1], ipv6Prefix, network, length, body);
    }
    close(ends[1]);
    const Descriptor reading(ends[0]);
    ASSERT_GT(child, 0) << "fork: " << Reason();

    std::string reported;
    char chunk[4096];
    for (;;)
    {
        const ssize_t got = read(reading.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        reported.append(chunk, static_cast<size_t>(got));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }

    ResultReader results(reported);
    testing::TestPartResult::Type type{};
    int line = 0;
    std::string file;
    std::string message;
    while (results.Next(type, line, file, message))
    {
        Relay(type, line, file, message);
    }
    if (WIFSIGNALED(status))
    {
        ADD_FAILURE() << "the test's process in its own network ended on signal "
                      << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
    }
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        ADD_FAILURE() << "the test's process in its own network ended with status "
                      << WEXITSTATUS(status);
    }
}
} // namespace nettest
