// What an archive's Load hands out, and byte patching for damaged-file tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Core/PByteOrder.h"
#include "Core/PVFS.h"

// The whole result of a Load: 0 or 1, whether a block came back, and the block (freed here) as
// text.
struct Loaded
{
    int result;
    bool hasBlock;
    std::string bytes;
};

inline Loaded LoadMember(PArchiveBase& archive, const char* name)
{
    uint8_t* buffer = reinterpret_cast<uint8_t*>(&archive); // anything but null
    uint32_t size = 0xdeadbeef;
    const int result = archive.Load(name, &buffer, &size);
    if (result == 0)
    {
        return {result, buffer != nullptr, {}};
    }
    const std::unique_ptr<uint8_t[]> block(buffer);
    return {result, block != nullptr, std::string(reinterpret_cast<char*>(buffer), size)};
}

// Writes value little-endian over the four bytes at at. A patch past the end is a mistake of the
// table that asks for it: the test fails instead of damaging memory or testing the file unpatched.
inline void PutU32(std::string& bytes, size_t at, uint32_t value)
{
    if (at > bytes.size() || bytes.size() - at < 4)
    {
        ADD_FAILURE() << "a four-byte patch at " << at << " lies past the file's " << bytes.size()
                      << " bytes";
        return;
    }
    PWriteLE32(&bytes[at], value);
}
