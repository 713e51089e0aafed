// PNG files from rows of packed pixels, made in memory: the image tools write their pictures with
// it, and the tests hand its files to the readers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pngencode
{
enum class Colour
{
    Grey,
    Palette,
    Rgb,
    Rgba
};

struct Format
{
    Format(uint32_t width, uint32_t height, Colour colour = Colour::Rgb, int bitDepth = 8)
        : width(width), height(height), colour(colour), bitDepth(bitDepth)
    {
    }

    uint32_t width;
    uint32_t height;
    Colour colour;
    int bitDepth;
    bool interlaced = false;
    std::vector<std::array<uint8_t, 3>> palette; // the colours of a palette image
};

// The bytes of one row: width pixels of the format's channels at its bit depth, rounded up.
size_t RowBytes(const Format& format);

// The PNG file of the rows (height rows of RowBytes bytes each, one after the other, high bits
// first in packed bytes); false when the rows do not fill the picture or libpng refuses the format.
bool Encode(const Format& format, std::span<const uint8_t> rows, std::string& out);
} // namespace pngencode
