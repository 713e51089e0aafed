// The addresses a storm of connections comes from: the numbered addresses of one network, local
// to this computer (every address of 127.0.0.0/8 is) or to a network of the test's own
// (nettest::InPrivateNetwork), and the host's loopback address of the same family.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "dplay8/DPlay8Stream.h"

namespace nettest
{
// The address numbered number (from 1) of network: an IPv6 prefix ending in "::" ("fd00:5e1::")
// takes the number as its last group, an IPv4 network given by its first bytes and a dot
// ("127.0.1.", "127.1.") takes it in the bytes it leaves, the last byte lowest. A network of three
// bytes has room for 255 addresses, one of two bytes for 65535.
inline std::string StormAddress(const std::string& network, int number)
{
    if (network.find(':') != std::string::npos)
    {
        return network + std::to_string(number);
    }
    const auto given = std::count(network.begin(), network.end(), '.');
    std::string address;
    for (auto byte = given; byte < 4; ++byte)
    {
        const int shift = 8 * static_cast<int>(3 - byte);
        address += (address.empty() ? "" : ".") + std::to_string((number >> shift) & 0xFF);
    }
    return network + address;
}

// Where a storm from network reaches the host listening on port: the loopback address of the
// network's family.
inline dplay8::Endpoint HostFor(const std::string& network, int port)
{
    dplay8::Endpoint to;
    to.Parse(network.find(':') != std::string::npos ? "::1" : "127.0.0.1",
             static_cast<uint16_t>(port));
    return to;
}
} // namespace nettest
