#include "dplay8/DPlay8Strangers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <string_view>

namespace dplay8
{
namespace
{
// A /64 network: the first 8 bytes of an IPv6 address.
constexpr size_t NETWORK_BYTES = 8;

// Whether the limit per address counts source as its network: an IPv6 address is counted as its
// /64, anything else as itself (an IPv4 connection to a listener of both kinds comes from an
// IPv4-mapped address, which stands for that one IPv4 address). An IPv6 source is read into
// address.
bool CountsAsNetwork(const std::string& source, in6_addr& address)
{
    return source.find(':') != std::string::npos &&
           inet_pton(AF_INET6, source.c_str(), &address) == 1 && !IN6_IS_ADDR_V4MAPPED(&address);
}

// What the limit per address counts a source as (CountsAsNetwork). Made for every stranger on
// every admission, so it allocates nothing.
class CountedAs
{
public:
    explicit CountedAs(const std::string& source) : m_text(source)
    {
        in6_addr address{};
        m_network = CountsAsNetwork(source, address);
        if (m_network)
        {
            std::copy(address.s6_addr, address.s6_addr + NETWORK_BYTES, m_prefix.begin());
        }
        m_hash = std::hash<std::string_view>{}(
            m_network
                ? std::string_view(reinterpret_cast<const char*>(m_prefix.data()), m_prefix.size())
                : m_text);
    }

    // Every stranger is compared with every other: the hashes tell most apart cheaply.
    bool operator==(const CountedAs& other) const
    {
        return m_hash == other.m_hash && m_network == other.m_network &&
               (m_network ? m_prefix == other.m_prefix : m_text == other.m_text);
    }

private:
    std::string_view m_text;
    bool m_network = false;
    std::array<uint8_t, NETWORK_BYTES> m_prefix{};
    size_t m_hash = 0;
};
} // namespace

std::string SourceKey(const std::string& source)
{
    in6_addr address{};
    char text[INET6_ADDRSTRLEN] = {};
    if (CountsAsNetwork(source, address))
    {
        std::fill(std::begin(address.s6_addr) + NETWORK_BYTES, std::end(address.s6_addr), 0);
        inet_ntop(AF_INET6, &address, text, sizeof text);
        return std::string(text) + "/64";
    }
    if (IN6_IS_ADDR_V4MAPPED(&address))
    {
        inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text);
        return text;
    }
    return source;
}

Admission AdmitStranger(const std::vector<Stranger>& waiting, const std::string& source,
                        const StrangerLimits& limits)
{
    std::vector<CountedAs> counted;
    counted.reserve(waiting.size() + 1);
    for (const Stranger& stranger : waiting)
    {
        counted.emplace_back(stranger.source);
    }
    counted.emplace_back(source);
    // Places by the address of each, the newcomer's counted (it is the last).
    std::vector<size_t> places(counted.size(), 0);
    for (size_t i = 0; i < counted.size(); ++i)
    {
        for (size_t j = 0; j <= i; ++j)
        {
            if (counted[i] == counted[j])
            {
                ++places[i];
                places[j] += i != j ? 1 : 0;
            }
        }
    }
    if (places.back() > limits.perAddress)
    {
        return {Admission::TurnAway};
    }
    if (waiting.size() < limits.inAll)
    {
        return {Admission::Hold};
    }
    size_t most = 0;
    for (size_t i = 0; i < waiting.size(); ++i)
    {
        if (!waiting[i].fresh)
        {
            most = std::max(most, places[i]);
        }
    }
    Admission admission{Admission::Replace, waiting.size()};
    for (size_t i = 0; i < waiting.size(); ++i)
    {
        if (!waiting[i].fresh && places[i] == most &&
            (admission.replaced == waiting.size() ||
             waiting[i].lastHeard < waiting[admission.replaced].lastHeard))
        {
            admission.replaced = i;
        }
    }
    if (admission.replaced == waiting.size())
    {
        return {Admission::TurnAway};
    }
    return admission;
}

bool StrangerHasRoom(const std::vector<Stranger>& waiting, const StrangerLimits& limits)
{
    return waiting.size() < limits.inAll ||
           std::any_of(waiting.begin(), waiting.end(),
                       [](const Stranger& stranger) { return !stranger.fresh; });
}
} // namespace dplay8
