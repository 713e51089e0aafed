// What the stand-in's files share: object makers and address helpers.
#pragma once

#include <cstdint>
#include <string>

#include "dplay8/DPlay8.h"

namespace dplay8
{
// An object of the service: one reference when made, deleted at its last Release.
template <class Interface> using Counted = RefCounted<Interface>;

IDirectPlay8Address* NewAddress();
IDirectPlay8Peer* NewPeer();
IDirectPlay8ThreadPool* NewThreadPool();
// A TCP/IP address with a numeric host and a port, or with the host alone.
IDirectPlay8Address* MakeAddress(const std::string& host, uint16_t port);
IDirectPlay8Address* MakeHostAddress(const std::string& host);
// The host name component (ANSI or wide) as bytes; false when there is none.
bool ReadHostName(IDirectPlay8Address* address, std::string& host);
// The port component, -1 when there is none.
int ReadPort(IDirectPlay8Address* address);
} // namespace dplay8
