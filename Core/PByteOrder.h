// The little-endian 16- and 32-bit fields of the files the engine reads and its tools write (pack
// archives, sound and image headers), put together byte by byte whatever the machine's own order.
#pragma once

#include <cstdint>

inline uint16_t PReadLE16(const void* at)
{
    const uint8_t* const bytes = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t PReadLE32(const void* at)
{
    const uint8_t* const bytes = static_cast<const uint8_t*>(at);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void PWriteLE16(void* at, uint16_t value)
{
    uint8_t* const bytes = static_cast<uint8_t*>(at);
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void PWriteLE32(void* at, uint32_t value)
{
    uint8_t* const bytes = static_cast<uint8_t*>(at);
    PWriteLE16(bytes, static_cast<uint16_t>(value));
    PWriteLE16(bytes + 2, static_cast<uint16_t>(value >> 16));
}

// Appends the field to a byte container (a std::string or a std::vector of bytes).
template <class Bytes> void PAppendLE16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<typename Bytes::value_type>(value));
    out.push_back(static_cast<typename Bytes::value_type>(value >> 8));
}

template <class Bytes> void PAppendLE32(Bytes& out, uint32_t value)
{
    PAppendLE16(out, static_cast<uint16_t>(value));
    PAppendLE16(out, static_cast<uint16_t>(value >> 16));
}
