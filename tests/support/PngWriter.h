// Real PNG files written with libpng in memory, for the readers that decode them.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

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
inline void Append(png_structp png, png_bytep data, size_t length)
{
    std::string* const out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

inline void Flush(png_structp) {}

// The packed row of one picture row; characters beyond the image's width are left out.
inline std::vector<uint8_t> PackRow(const std::string& row, int bitDepth, uint32_t rowBytes)
{
    std::vector<uint8_t> packed(rowBytes, 0);
    const uint32_t maxValue = (1u << bitDepth) - 1;
    const size_t width = static_cast<size_t>(rowBytes) * 8 / bitDepth;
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

inline bool Write(png_structp png, png_infop info, const Picture& picture, uint32_t width,
                  std::vector<std::vector<uint8_t>>& rows, std::vector<png_bytep>& pointers)
{
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        return false;
    }
    const int colourType = picture.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, width, static_cast<uint32_t>(picture.rows.size()), picture.bitDepth,
                 colourType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[2] = {{0, 0, 0}, {255, 255, 255}};
    if (picture.palette)
    {
        png_set_PLTE(png, info, colours, 2);
    }
    const uint32_t rowBytes = (width * picture.bitDepth + 7) / 8;
    for (const std::string& row : picture.rows)
    {
        rows.push_back(PackRow(row, picture.bitDepth, rowBytes));
    }
    for (std::vector<uint8_t>& row : rows)
    {
        pointers.push_back(row.data());
    }
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
} // namespace detail

// The PNG file of the picture; empty when libpng refuses it.
inline std::string Encode(const Picture& picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    png_set_write_fn(png, &out, detail::Append, detail::Flush);
    const uint32_t width = picture.rows.empty() ? 0 : static_cast<uint32_t>(picture.rows[0].size());
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    const bool written = detail::Write(png, info, picture, width, rows, pointers);
    png_destroy_write_struct(&png, &info);
    return written ? out : std::string();
}

// A 1-bit greyscale PNG of the rows.
inline std::string Mask(const std::vector<std::string>& rows)
{
    return Encode({rows});
}
} // namespace testpng
