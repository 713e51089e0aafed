// The port a hosting peer listens on, as the address it listens at names it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dplay8/DPlay8.h"

inline uint16_t ListeningPort(IDirectPlay8Peer* peer)
{
    IDirectPlay8Address* address = nullptr;
    DWORD count = 1;
    EXPECT_EQ(peer->GetLocalHostAddresses(&address, &count, 0), DPN_OK);
    DWORD port = 0;
    DWORD size = sizeof port;
    DWORD type = 0;
    address->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type);
    address->Release();
    return static_cast<uint16_t>(port);
}
