#include "dplay8/DPlay8Admission.h"

#include <algorithm>
#include <arpa/inet.h>
#include <iterator>
#include <netinet/in.h>

namespace dplay8
{
namespace
{
// A /64 network: the first 8 bytes of an IPv6 address.
constexpr size_t NETWORK_BYTES = 8;

// Whether source counts as its network: an IPv6 address is counted as its /64, anything else as
// itself (an IPv4 connection to a listener of both kinds comes from an IPv4-mapped address, which
// stands for that one IPv4 address). An IPv6 source is read into address.
bool CountsAsNetwork(const std::string& source, in6_addr& address)
{
    return source.find(':') != std::string::npos &&
           inet_pton(AF_INET6, source.c_str(), &address) == 1 && !IN6_IS_ADDR_V4MAPPED(&address);
}

// Where a holder stands in the order of giving way (rule 5).
struct Rank
{
    bool stalled = false;
    size_t weight = 0;
    uint64_t heard = 0;

    bool GivesWayBefore(const Rank& other) const
    {
        if (stalled != other.stalled)
        {
            return stalled;
        }
        if (weight != other.weight)
        {
            return weight > other.weight;
        }
        return heard < other.heard;
    }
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

void MissRecord::Missed(const std::string& key, uint64_t now)
{
    auto found = m_byAddress.find(key);
    if (found == m_byAddress.end())
    {
        if (m_byAddress.size() >= MAX_RECORDED_ADDRESSES)
        {
            m_byAddress.erase(m_order.front());
            m_order.pop_front();
        }
        m_order.push_back(key);
        found = m_byAddress.emplace(m_order.back(), Entry{0, now, std::prev(m_order.end())}).first;
    }
    Entry& entry = found->second;
    if (entry.latest + MISS_MEMORY_MS <= now)
    {
        entry.misses = 0;
    }
    // Rule 3 needs no more.
    entry.misses = std::min(entry.misses + 1, MAX_PENDING_PER_ADDRESS + 1);
    entry.latest = now;
    m_order.splice(m_order.end(), m_order, entry.order);
}

size_t MissRecord::Misses(std::string_view key, uint64_t now) const
{
    const auto found = m_byAddress.find(key);
    if (found == m_byAddress.end() || found->second.latest + MISS_MEMORY_MS <= now)
    {
        return 0;
    }
    return found->second.misses;
}

void MissRecord::Clear()
{
    m_byAddress.clear();
    m_order.clear();
}

Admission Admit(const std::vector<Holder>& holders, const MissRecord& misses, std::string_view key,
                size_t places, uint64_t now)
{
    // An address's weight (rule 2): its misses, the places it holds now and the newcomer.
    const auto weight = [&](std::string_view address, size_t missed)
    {
        const auto held = std::count_if(holders.begin(), holders.end(),
                                        [&](const Holder& holder)
                                        { return !holder.leaving && holder.key == address; });
        return missed + static_cast<size_t>(held) + (address == key ? 1 : 0);
    };
    const size_t own = weight(key, misses.Misses(key, now));
    if (own > MAX_PENDING_PER_ADDRESS)
    {
        return {Admission::TurnAway};
    }
    const auto holding = std::count_if(holders.begin(), holders.end(),
                                       [](const Holder& holder) { return !holder.leaving; });
    if (static_cast<size_t>(holding) < places)
    {
        return {Admission::Hold};
    }
    // The holder that gives way (rule 5).
    Admission admission{Admission::Replace, holders.size()};
    Rank best;
    bool shieldLapses = false;
    for (size_t i = 0; i < holders.size(); ++i)
    {
        const Holder& holder = holders[i];
        if (holder.leaving)
        {
            continue;
        }
        const size_t missed = misses.Misses(holder.key, now);
        const Rank rank{holder.stalled, weight(holder.key, missed), holder.heard};
        const bool shielded = holder.young && missed == 0;
        shieldLapses = shieldLapses || (shielded && rank.weight == own);
        const bool givesWay =
            holder.stalled || rank.weight > own || (rank.weight == own && !shielded);
        if (givesWay && (admission.replaced == holders.size() || rank.GivesWayBefore(best)))
        {
            admission.replaced = i;
            best = rank;
        }
    }
    if (admission.replaced < holders.size())
    {
        return admission;
    }
    return {shieldLapses ? Admission::Wait : Admission::TurnAway};
}
} // namespace dplay8
