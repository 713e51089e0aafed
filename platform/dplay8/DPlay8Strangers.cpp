#include "dplay8/DPlay8Strangers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>

namespace dplay8
{
namespace
{
// The address a source counts as: its /64 for an IPv6 address, the address itself otherwise (an
// IPv4 connection to a listener of both kinds comes from an IPv4-mapped address, which stands for
// one IPv4 address alone).
std::string CountedAs(const std::string& source)
{
    constexpr size_t NETWORK_BYTES = 8;
    in6_addr address{};
    if (inet_pton(AF_INET6, source.c_str(), &address) != 1 || IN6_IS_ADDR_V4MAPPED(&address))
    {
        return source;
    }
    std::fill(address.s6_addr + NETWORK_BYTES, address.s6_addr + sizeof address.s6_addr, 0);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &address, text, sizeof text);
    return std::string(text) + "/64";
}
} // namespace

Admission AdmitStranger(const std::vector<Stranger>& waiting, const std::string& source,
                        const StrangerLimits& limits)
{
    const std::string newcomer = CountedAs(source);
    // Places by address, the newcomer's counted.
    std::map<std::string, size_t> places{{newcomer, 1}};
    std::vector<std::string> counted;
    counted.reserve(waiting.size());
    for (const Stranger& stranger : waiting)
    {
        counted.push_back(CountedAs(stranger.source));
        ++places[counted.back()];
    }
    if (places[newcomer] > limits.perAddress)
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
        if (!waiting[i].unread)
        {
            most = std::max(most, places[counted[i]]);
        }
    }
    Admission admission{Admission::Replace, waiting.size()};
    for (size_t i = 0; i < waiting.size(); ++i)
    {
        if (!waiting[i].unread && places[counted[i]] == most &&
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
                       [](const Stranger& stranger) { return !stranger.unread; });
}
} // namespace dplay8
