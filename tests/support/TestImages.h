// The first bytes of image files of a given size, as the recording texture manager reads them: it
// sizes textures from the header and decodes nothing else. Also the little-endian fields the
// engine's binary files are written with.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace testimages
{
inline std::string Big16(uint32_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string Little16(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

inline std::string Little32(uint32_t v)
{
    return Little16(v) + Little16(v >> 16);
}

inline std::string LittleFloat(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    return Little32(bits);
}

inline std::string LittleVector(float x, float y, float z)
{
    return LittleFloat(x) + LittleFloat(y) + LittleFloat(z);
}

inline std::string Png(uint32_t width, uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0d", 4) + "IHDR" +
           Big16(width >> 16) + Big16(width) + Big16(height >> 16) + Big16(height) +
           std::string("\x08\x06\0\0\0", 5);
}

// A start marker, an application segment to walk over, then the frame header.
inline std::string Jpeg(uint32_t width, uint32_t height)
{
    return std::string("\xff\xd8", 2) + std::string("\xff\xe0", 2) + Big16(6) + "JFIF" +
           std::string("\xff\xc0", 2) + Big16(11) + "\x08" + Big16(height) + Big16(width) +
           std::string("\x01\x01\x11\x00", 4);
}

// A negative height stores the top row first.
inline std::string Bmp(int32_t width, int32_t height)
{
    return "BM" + Little32(0) + Little32(0) + Little32(54) + Little32(40) +
           Little32(static_cast<uint32_t>(width)) + Little32(static_cast<uint32_t>(height)) +
           Little16(1) + Little16(32);
}

inline std::string Tga(uint32_t width, uint32_t height)
{
    return std::string("\0\0\x02", 3) + std::string(9, '\0') + Little16(width) + Little16(height) +
           std::string("\x20\x08", 2);
}
} // namespace testimages
