/*
 * Exercises the layers that carry a session over the network, from bytes up to sockets. Frames are
 * written by FrameWriter, cut out of a stream again by FrameReader and taken apart by BodyReader;
 * names, addresses and ports are checked through tables of good and bad input. The broadcast lists
 * are compared with a second reckoning made here from the system's own interface list, so their
 * results depend on the computer the tests run on. The last tests open real sockets on the
 * loopback address while descriptor 0 is free, and a pair of streams in memory.
 */
#include "dplay8/DPlay8Wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dplay8/DPlay8Internal.h"
#include "dplay8/DPlay8Stream.h"

namespace
{
using dplay8::Frame;
using dplay8::FrameReader;
using dplay8::FrameWriter;

// An IPv4 address in host order as its dotted text.
std::string HostText(uint32_t address)
{
    // inet_ntop reads the address in network order, hence the swap.
    const in_addr value{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

// The bytes as hexadecimal pairs, with a blank after the first five (length or magic, and kind).
std::string WireText(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Two digits and the closing zero that snprintf writes.
    char pair[3] = {};
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        // The blank goes in front of the sixth byte, so a datagram of just five bytes ends without
        // one. Wrapping pair in a std::string makes the plus join texts; two bare pointers could
        // not be added.
        text += (i == 5 ? " " : "") + std::string(pair);
    }
    return text;
}

// Copies of the game of other builds speak the same bytes: each kind of frame and datagram keeps
// its number, a frame its length in front, and numbers go least significant byte first.
TEST(DPlay8Frames, EveryKindIsWrittenAsEveryBuildReadsIt)
{
    using enum dplay8::FrameKind;
    // The length counts the kind and the body but not itself: one byte of kind, four of U32 and
    // two of U16 make the 07 in front of every row.
    const struct
    {
        dplay8::FrameKind kind;
        const char* bytes;
    } frames[] = {
        {FRAME_ENUM, "0700000001 04030201ab00"},    {FRAME_SESSION, "0700000002 04030201ab00"},
        {FRAME_JOIN, "0700000003 04030201ab00"},    {FRAME_WELCOME, "0700000004 04030201ab00"},
        {FRAME_REFUSED, "0700000005 04030201ab00"}, {FRAME_JOINED, "0700000006 04030201ab00"},
        {FRAME_LEFT, "0700000007 04030201ab00"},    {FRAME_DATA, "0700000008 04030201ab00"},
        {FRAME_ALIVE, "0700000009 04030201ab00"},
    };
    for (const auto& frame : frames)
    {
        EXPECT_EQ(WireText(FrameWriter(frame.kind).U32(0x01020304).U16(0xab).Take()), frame.bytes);
    }
    // The argument of TakeDatagram is a size to fill up to with zeros: five bytes of magic and
    // kind and four of the number make nine, so three zeros follow to reach 12.
    EXPECT_EQ(WireText(FrameWriter(dplay8::DATAGRAM_QUERY).U32(0x01020304).TakeDatagram(12)),
              "5144503801 04030201000000");
    EXPECT_EQ(WireText(FrameWriter(dplay8::DATAGRAM_ANSWER).TakeDatagram()), "5144503802");
}

// A stream may hand over its bytes in pieces of any size. One byte at a time is the hardest split,
// as it breaks every length and every number apart.
TEST(DPlay8Frames, FramesFedOneByteAtATimeComeOutWholeAndInOrder)
{
    std::vector<uint8_t> stream;
    // The bodies are of 0, 7 and 8 bytes, so a frame that ends with its kind is followed directly
    // by the length of the next.
    for (const auto& frame : {FrameWriter(dplay8::FRAME_ALIVE).Take(),
                              FrameWriter(dplay8::FRAME_DATA).U32(7).Bytes("abc", 3).Take(),
                              FrameWriter(dplay8::FRAME_LEFT).U32(9).U32(2).Take()})
    {
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    FrameReader reader;
    std::vector<Frame> frames;
    for (const uint8_t byte : stream)
    {
        ASSERT_TRUE(reader.Feed(&byte, 1));
        Frame frame;
        // Next gives false until the last byte of a frame is in, so the loop body runs on just
        // three of the bytes fed. Asking after each byte also shows that an early question does no
        // harm to the part already held.
        while (reader.Next(frame))
        {
            frames.push_back(frame);
        }
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].kind, dplay8::FRAME_ALIVE);
    EXPECT_TRUE(frames[0].body.empty());
    EXPECT_EQ(frames[1].kind, dplay8::FRAME_DATA);
    EXPECT_EQ(frames[1].body, (std::vector<uint8_t>{7, 0, 0, 0, 'a', 'b', 'c'}));
    dplay8::BodyReader left(frames[2].body);
    EXPECT_EQ(left.U32(), 9u);
    EXPECT_EQ(left.U32(), 2u);
    // Complete holds once the whole body has been read and no read has failed.
    EXPECT_TRUE(left.Complete());
}

TEST(DPlay8Frames, LengthsOutsideTheFrameLimitsBreakTheStream)
{
    const uint32_t tooLong = static_cast<uint32_t>(dplay8::MAX_FRAME_BODY + 1);
    // Zero is refused because even a frame without a body counts its kind, which makes 1 the
    // smallest length. The second value is one past the upper limit, and the third is the largest
    // that four bytes can hold.
    for (const uint32_t length : {0u, tooLong, 0xFFFFFFFFu})
    {
        // The length is laid out by hand, lowest byte first, because FrameWriter would put in the
        // true one. No body follows: Feed has to refuse on the header alone, before it waits for
        // bytes that such a length promises.
        const uint8_t header[] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length >> 16),
                                  static_cast<uint8_t>(length >> 24), dplay8::FRAME_DATA};
        FrameReader reader;
        EXPECT_FALSE(reader.Feed(header, sizeof header)) << length;
    }
}

// A whole payload fills the longest frame there is; it is read like any other.
TEST(DPlay8Frames, AFrameOfTheLongestBodyComesOutWhole)
{
    const std::vector<uint8_t> payload(dplay8::MAX_PAYLOAD, 0x5A);
    const std::vector<uint8_t> stream =
        FrameWriter(dplay8::FRAME_DATA).U32(7).Bytes(payload.data(), payload.size()).Take();
    // Ties the limits together: if MAX_PAYLOAD grew without MAX_FRAME_BODY, the longest payload
    // could be written but no reader would take it.
    ASSERT_EQ(stream.size(), dplay8::FRAME_HEADER + dplay8::MAX_FRAME_BODY);
    FrameReader reader;
    ASSERT_TRUE(reader.Feed(stream.data(), stream.size()));
    Frame frame;
    ASSERT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.kind, dplay8::FRAME_DATA);
    // The four bytes are the U32 in front of the payload.
    EXPECT_EQ(frame.body.size(), 4 + dplay8::MAX_PAYLOAD);
}

TEST(DPlay8Frames, ReadingPastTheBodyFailsForGood)
{
    // Five bytes serve one U32 and leave one over. The second U32 finds too few, gives 0 and marks
    // the reader as failed; from then on reads give 0 and Complete stays false, so a caller may
    // read all its fields first and ask once at the end.
    const std::vector<uint8_t> body{1, 0, 0, 0, 2};
    dplay8::BodyReader reader(body);
    EXPECT_EQ(reader.U32(), 1u);
    EXPECT_FALSE(reader.Complete());
    EXPECT_EQ(reader.U32(), 0u);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.U16(), 0u);
    EXPECT_FALSE(reader.Complete());
}

TEST(DPlay8Names, SessionNamesTravelAsUtf8AndBadBytesAreRefused)
{
    // The shortest code point of each length, the code points beside the surrogate halves and the
    // last code point there is (U+10FFFF) travel like any other.
    const std::wstring name =
        L"H\u00f6st \u0416 \U0001F600 \u0080\u0800\U00010000\uD7FF\uE000\U0010FFFF";
    std::wstring back;
    // The name has to survive both ways unchanged; encoding alone is not compared with fixed bytes
    // here.
    ASSERT_TRUE(dplay8::DecodeName(dplay8::EncodeName(name.c_str()), back));
    EXPECT_EQ(back, name);
    // Besides broken sequences, this lists longer spellings of characters that have a shorter one.
    // C1 81 carries the bits of 0x41, an 'A', and E0 9F BF those of 0x7FF, which fits two bytes;
    // taking them would give one name several byte forms. The zero character needs its length of 3
    // spelled out, or the string would end after the 'a'.
    const struct
    {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"a lead byte without its follower", "\xC3"},
        {"a byte no character starts with", "\xFF"},
        {"a zero character", std::string("a\0b", 3)},
        {"a follower that is no continuation", "\xE2\x28\xA1"},
        {"one past the last code point (0x110000)", "\xF4\x90\x80\x80"},
        {"'A' in two bytes", "\xC1\x81"},
        {"'A' in three bytes", "\xE0\x81\x81"},
        {"U+07FF in three bytes", "\xE0\x9F\xBF"},
        {"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF"},
        {"the first surrogate half (U+D800)", "\xED\xA0\x80"},
        {"the last surrogate half (U+DFFF)", "\xED\xBF\xBF"},
    };
    for (const auto& c : bad)
    {
        EXPECT_FALSE(dplay8::DecodeName(c.bytes, back)) << c.what;
    }
}

// A name longer than its room is cut before the character that would not fit whole.
TEST(DPlay8Names, ALongNameIsCutAtACharactersStart)
{
    // The limit counts bytes, not characters. The euro sign takes three, so two of them cut at 4
    // or 5 bytes both leave one, and only 6 keeps the pair. A character of four bytes with room
    // for 3 leaves nothing at all. In the row ending in "b" the literal is split because b is a
    // hexadecimal digit and would otherwise be read into the escape before it.
    const struct
    {
        std::string bytes;
        size_t limit;
        std::string cut;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abc", 8, "abc"},
        {"abcdef", 4, "abcd"},
        {"abcdef", 0, ""},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9"
         "b",
         3, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80x", 3, ""},
        {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(dplay8::CutName(c.bytes, c.limit), c.cut) << c.bytes << " in " << c.limit;
    }
}

// A port of 0 in a valid row means that the text names none. The host and port of rows that are
// not valid are fillers.
struct HostPortCase
{
    const char* text;
    bool valid;
    const char* host;
    int port;
};

TEST(DPlay8Addresses, HostNamesMayCarryAPort)
{
    // More than one colon without brackets makes the whole text an IPv6 host, so such a host needs
    // brackets to carry a port. A colon after a name promises a port: nothing, 0, 70000 or a
    // trailing letter behind it refuses the whole text instead of falling back to the host alone.
    const HostPortCase cases[] = {{"example.org", true, "example.org", 0},
                                  {"10.0.0.2:2400", true, "10.0.0.2", 2400},
                                  {"[::1]:9", true, "::1", 9},
                                  {"::1", true, "::1", 0},
                                  {"[fe80::1]", true, "fe80::1", 0},
                                  {"host:", false, "", 0},
                                  {"host:0", false, "", 0},
                                  {"host:70000", false, "", 0},
                                  {":80", false, "", 0},
                                  {"[::1", false, "", 0},
                                  {"host:8x", false, "", 0},
                                  {"", false, "", 0}};
    for (const HostPortCase& c : cases)
    {
        std::string host;
        // Starts at a value no row expects, so a text without a port passes only if SplitHostPort
        // sets 0 itself.
        int port = -1;
        EXPECT_EQ(dplay8::SplitHostPort(c.text, host, port), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// The port a device or host address names: a number within the range of ports, or none.
TEST(DPlay8Addresses, APortIsReadOnlyAsANumberWithinTheRange)
{
    struct PortCase
    {
        const char* what;
        DWORD type; // 0: no port component
        std::vector<BYTE> bytes;
        int port;
    };
    // The numbers are given lowest byte first: 0x31 and 0x67 make 0x6731, which is 26417. The wide
    // "8" is four bytes long, just like a DWORD, and would read as port 8 if the size alone
    // decided; the type has to be looked at.
    const PortCase cases[] = {
        {"none", 0, {}, -1},
        {"26417", DPNA_DATATYPE_DWORD, {0x31, 0x67, 0, 0}, 26417},
        {"65535", DPNA_DATATYPE_DWORD, {0xFF, 0xFF, 0, 0}, 65535},
        {"65536", DPNA_DATATYPE_DWORD, {0, 0, 1, 0}, -1},
        {"\"80\" as text", DPNA_DATATYPE_STRING_ANSI, {'8', '0', 0}, -1},
        {"\"8\" as wide text", DPNA_DATATYPE_STRING, {'8', 0, 0, 0}, -1},
    };
    for (const PortCase& c : cases)
    {
        IDirectPlay8Address* const address = dplay8::MakeHostAddress("10.0.0.2");
        ASSERT_NE(address, nullptr);
        if (c.type != 0)
        {
            ASSERT_EQ(address->AddComponent(DPNA_KEY_PORT, c.bytes.data(),
                                            static_cast<DWORD>(c.bytes.size()), c.type),
                      DPN_OK)
                << c.what;
        }
        EXPECT_EQ(dplay8::ReadPort(address), c.port) << c.what;
        // MakeHostAddress hands over a reference that the caller has to release, one for each row.
        address->Release();
    }
    EXPECT_EQ(dplay8::ReadPort(nullptr), -1);
}

struct AskerCase
{
    const char* host;
    int port;
    dplay8::Asker verdict;
};

TEST(DPlay8Addresses, SearchesAreAnsweredOnlyToOneComputerAtAPortAboveTheSystemServices)
{
    // The broadcast addresses are handed in rather than read from the system, so the verdicts are
    // the same on every computer.
    std::vector<dplay8::Endpoint> broadcasts(2);
    ASSERT_TRUE(broadcasts[0].Parse("10.77.0.255", 0));
    ASSERT_TRUE(broadcasts[1].Parse("192.168.1.255", 0));
    using dplay8::Asker;
    const AskerCase cases[] = {{"10.77.0.5", 26417, Asker::Answerable},
                               {"127.0.0.2", 1024, Asker::Answerable},
                               {"::1", 40000, Asker::Answerable},
                               {"10.77.0.255", 26417, Asker::Broadcast},
                               {"192.168.1.255", 5000, Asker::Broadcast},
                               {"10.77.0.255", 80, Asker::Broadcast},
                               {"255.255.255.255", 26417, Asker::NotOneComputer},
                               {"0.0.0.0", 26417, Asker::NotOneComputer},
                               {"224.0.0.1", 26417, Asker::NotOneComputer},
                               {"239.255.255.250", 1900, Asker::NotOneComputer},
                               {"::", 40000, Asker::NotOneComputer},
                               {"ff02::1", 40000, Asker::NotOneComputer},
                               {"10.77.0.5", 0, Asker::NotOneComputer},
                               {"10.77.0.5", 1023, Asker::ServicePort},
                               {"10.77.0.5", 7, Asker::ServicePort},
                               {"127.0.0.1", 19, Asker::ServicePort}};
    for (const AskerCase& c : cases)
    {
        dplay8::Endpoint from;
        ASSERT_TRUE(from.Parse(c.host, static_cast<uint16_t>(c.port)));
        EXPECT_EQ(dplay8::CheckSearchAsker(from, broadcasts), c.verdict) << c.host << ":" << c.port;
    }
}

TEST(DPlay8Addresses, TheLocalBroadcastAddressesHoldTheLoopbackNetworksOnce)
{
    const std::vector<dplay8::Endpoint> broadcasts = dplay8::LocalBroadcasts();
    std::vector<std::string> hosts;
    for (const dplay8::Endpoint& broadcast : broadcasts)
    {
        hosts.push_back(broadcast.GetHost());
    }
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "127.255.255.255"), 1);
    // Sorting puts equal hosts side by side, where adjacent_find sees them.
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ(std::adjacent_find(hosts.begin(), hosts.end()), hosts.end());
    // An address in this list makes CheckSearchAsker give Broadcast for whoever asks from it, so
    // the loopback address itself must not be there.
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "127.0.0.1"), 0);
}

// The IPv4 addresses of this computer's interfaces, read from the system, each as its text and
// the numbers the system gives with it.
struct Interface
{
    uint32_t address;
    uint32_t netmask;      // all ones without a mask
    std::string broadcast; // empty without one
    unsigned flags;
};

// Gathers what the two tests below reckon with, in the order the system lists it. Everything is
// copied out as numbers and text, because freeifaddrs takes the list away before the return.
std::vector<Interface> IPv4Interfaces()
{
    const auto number = [](const sockaddr* address)
    { return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr); };
    std::vector<Interface> found;
    ifaddrs* interfaces = nullptr;
    EXPECT_EQ(0, getifaddrs(&interfaces));
    for (const ifaddrs* it = interfaces; it != nullptr; it = it->ifa_next)
    {
        // The system may list an interface without an address, so the pointer is tested before the
        // family is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET)
        {
            continue;
        }
        // All ones stands for a network of this one address: its complement is 0, and no highest
        // address is worked out from it.
        Interface entry{number(it->ifa_addr), UINT32_MAX, "", it->ifa_flags};
        if (it->ifa_netmask != nullptr && it->ifa_netmask->sa_family == AF_INET)
        {
            entry.netmask = number(it->ifa_netmask);
        }
        // On a point-to-point link this same field holds the address of the other end. The flags
        // are kept for that reason, and callers test IFF_BROADCAST before they use the text.
        if (it->ifa_broadaddr != nullptr && it->ifa_broadaddr->sa_family == AF_INET)
        {
            entry.broadcast = HostText(number(it->ifa_broadaddr));
        }
        found.push_back(entry);
    }
    freeifaddrs(interfaces);
    return found;
}

std::vector<std::string> HostsOf(const std::vector<dplay8::Endpoint>& endpoints)
{
    std::vector<std::string> hosts;
    for (const dplay8::Endpoint& endpoint : endpoints)
    {
        hosts.push_back(endpoint.GetHost());
    }
    return hosts;
}

// Keeps the first of equal hosts in its place and drops what comes after the limit is reached.
// Both matter, as the lists are compared element by element.
void AddOnce(std::vector<std::string>& hosts, const std::string& host, size_t limit)
{
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end() && hosts.size() < limit)
    {
        hosts.push_back(host);
    }
}

// A search of the local network asks every network at once, then this computer, then the
// broadcast address of each interface that is up, each address once and in the system's order.
TEST(DPlay8Addresses, ASearchAsksTheWholeNetworkThisComputerAndEachInterfacesNetworkOnce)
{
    // These two come first and take up two of the places that MAX_SEARCH_TARGETS allows.
    std::vector<std::string> expected = {"255.255.255.255", "127.0.0.1"};
    for (const Interface& entry : IPv4Interfaces())
    {
        if (!entry.broadcast.empty() && (entry.flags & IFF_BROADCAST) != 0 &&
            (entry.flags & IFF_UP) != 0)
        {
            AddOnce(expected, entry.broadcast, dplay8::MAX_SEARCH_TARGETS);
        }
    }
    EXPECT_EQ(HostsOf(dplay8::SearchTargets()), expected);
}

// The addresses a search of the local network may come to this computer at: each interface's
// broadcast address and the highest address of its network unless that network has only one or
// two addresses, each once and in the system's order.
TEST(DPlay8Addresses, TheLocalBroadcastsAreEachInterfacesBroadcastAndHighestAddressOnce)
{
    std::vector<std::string> expected;
    for (const Interface& entry : IPv4Interfaces())
    {
        // Unlike for a search, IFF_UP is not asked for here.
        if (!entry.broadcast.empty() && (entry.flags & IFF_BROADCAST) != 0)
        {
            AddOnce(expected, entry.broadcast, dplay8::MAX_LOCAL_BROADCASTS);
        }
        // The complement of the mask is the highest host number: 255 for a /24, 1 for a /31 and 0
        // for a /32. The last two have no address to spare for a broadcast.
        if (~entry.netmask > 1)
        {
            AddOnce(expected, HostText(entry.address | ~entry.netmask),
                    dplay8::MAX_LOCAL_BROADCASTS);
        }
    }
    EXPECT_EQ(HostsOf(dplay8::LocalBroadcasts()), expected);
}

// A program started with its standard input closed gets descriptor 0 for its next socket, which
// is as good as any other: each kind of socket made while descriptor 0 is free works.
class DPlay8StreamsOnDescriptorZero : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(listener, nullptr);
        ASSERT_TRUE(at.Parse("127.0.0.1", listener->GetPort()));
        // Without a copy of standard input there would be no way to put it back, so this comes
        // before the close.
        ASSERT_GE(input, 0);
        // The system gives out the lowest free descriptor, so the next one opened in the test is
        // 0.
        close(0);
    }
    void TearDown() override
    {
        // By now the streams local to the test are gone and have closed their descriptors, so 0
        // can be given back to standard input.
        dup2(input, 0);
        close(input);
    }

    // The stream the listener takes in, waiting for it a while.
    std::unique_ptr<dplay8::Stream> Accepted()
    {
        std::unique_ptr<dplay8::Stream> accepted;
        // Accept does not wait and gives null while nobody has connected. The tries, a millisecond
        // apart, end after about five seconds, and the caller then gets null.
        for (int tries = 0; tries < 5000 && accepted == nullptr; ++tries)
        {
            accepted = listener->Accept();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return accepted;
    }

    // Members are set up before SetUp runs, while 0 is still taken, so the listener and the copy
    // of standard input both get other descriptors and leave 0 to the socket under test.
    const std::unique_ptr<dplay8::Listener> listener = dplay8::Listener::Open(0);
    dplay8::Endpoint at;
    const int input = dup(0);
    const uint8_t hello[2] = {'h', 'i'};
};

TEST_F(DPlay8StreamsOnDescriptorZero, AConnectionOpensAndCarriesBytes)
{
    const std::unique_ptr<dplay8::Stream> stream = dplay8::ConnectTcp(at);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFd(), 0);
    ASSERT_NE(Accepted(), nullptr);
    EXPECT_EQ(stream->CheckOpen(), 1);
    EXPECT_EQ(stream->Write(hello, sizeof hello), 2);
}

TEST_F(DPlay8StreamsOnDescriptorZero, AListenerTakesInAConnection)
{
    // Takes descriptor 0 for the moment, so that the connecting stream gets another. Closing it
    // after the connection is made leaves 0 to the accepted stream, which is the one looked at
    // here.
    const int placeholder = open("/dev/null", O_RDONLY);
    const std::unique_ptr<dplay8::Stream> stream = dplay8::ConnectTcp(at);
    close(placeholder);
    ASSERT_NE(stream, nullptr);
    const std::unique_ptr<dplay8::Stream> accepted = Accepted();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->GetFd(), 0);
    EXPECT_EQ(accepted->Write(hello, sizeof hello), 2);
}

TEST_F(DPlay8StreamsOnDescriptorZero, ADatagramSocketSendsAndReceives)
{
    const std::unique_ptr<dplay8::DatagramSocket> socket = dplay8::DatagramSocket::Open(0);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->GetFd(), 0);
    dplay8::Endpoint self;
    // The socket was opened with port 0, which lets the system choose, so the port has to be asked
    // for before it can send to itself.
    ASSERT_TRUE(self.Parse("127.0.0.1", socket->GetPort()));
    ASSERT_TRUE(socket->SendTo(self, hello, sizeof hello));
    uint8_t got[4] = {};
    dplay8::Endpoint from;
    long size = -1;
    // A negative size means that nothing has come yet; the datagram may take a moment even on the
    // loopback address.
    for (int tries = 0; tries < 5000 && size < 0; ++tries)
    {
        size = socket->Receive(got, sizeof got, from);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(size, 2);
}

TEST(DPlay8Streams, MemoryPairCarriesBytesBothWaysAndEndsWithEitherSide)
{
    auto [left, right] = dplay8::MakeMemoryPair();
    const uint8_t hello[] = {'h', 'i'};
    EXPECT_EQ(left->Write(hello, sizeof hello), 2);
    uint8_t got[8] = {};
    EXPECT_EQ(right->Read(got, sizeof got), 2);
    // An empty but open stream gives 0, while one whose other side is gone gives -1. Callers need
    // the two apart to know whether to try again.
    EXPECT_EQ(right->Read(got, sizeof got), 0);
    // Destroying one side is what ends the pair; after that both reading and writing fail on the
    // side that is left.
    left.reset();
    EXPECT_EQ(right->Read(got, sizeof got), -1);
    EXPECT_EQ(right->Write(hello, sizeof hello), -1);
}
} // namespace
