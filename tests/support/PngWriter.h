// Real PNG files written with libpng in memory, for the readers that decode them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PngEncode.h"

namespace testpng
{
// One picture: rows of characters, '#' a set pixel and anything else a clear one. The written
// image is greyscale (set = the brightest value) at the given bit depth, or a palette image with
// index 1 for set pixels when palette is true.
struct Picture
{
    std::vector<std::string> rows;
    int bitDepth = 1;
    bool palette = false;
    bool interlaced = false;
};

namespace detail
{
// The packed row of one picture row; characters beyond the image's width are left out.
inline std::vector<uint8_t> PackRow(const std::string& row, int bitDepth, size_t rowBytes)
{
    std::vector<uint8_t> packed(rowBytes, 0);
    const uint32_t maxValue = (1u << bitDepth) - 1;
    const size_t width = rowBytes * 8 / bitDepth;
    for (size_t x = 0; x < row.size() && x < width; ++x)
    {
        const uint32_t value = row[x] == '#' ? maxValue : 0;
        const size_t bit = x * bitDepth;
        if (bitDepth == 16)
        {
            packed[x * 2] = static_cast<uint8_t>(value >> 8);
            packed[x * 2 + 1] = static_cast<uint8_t>(value);
            continue;
        }
        packed[bit / 8] |= static_cast<uint8_t>(value << (8 - bitDepth - bit % 8));
    }
    return packed;
}
} // namespace detail

// The PNG file of the picture; empty when libpng refuses it.
inline std::string Encode(const Picture& picture)
{
    pngencode::Format format(
        picture.rows.empty() ? 0 : static_cast<uint32_t>(picture.rows[0].size()),
        static_cast<uint32_t>(picture.rows.size()),
        picture.palette ? pngencode::Colour::Palette : pngencode::Colour::Grey, picture.bitDepth);
    format.interlaced = picture.interlaced;
    if (picture.palette)
    {
        format.palette = {{0, 0, 0}, {255, 255, 255}};
    }
    std::vector<uint8_t> rows;
    for (const std::string& row : picture.rows)
    {
        const std::vector<uint8_t> packed =
            detail::PackRow(row, picture.bitDepth, pngencode::RowBytes(format));
        rows.insert(rows.end(), packed.begin(), packed.end());
    }
    std::string out;
    return pngencode::Encode(format, rows, out) ? out : std::string();
}

// A 1-bit greyscale PNG of the rows.
inline std::string Mask(const std::vector<std::string>& rows)
{
    return Encode({rows});
}
} // namespace testpng
