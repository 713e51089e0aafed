/*
 * Turns rows of packed pixels into a PNG file held in a string, using libpng. Encode checks that
 * the rows fill the picture, converts the palette and creates the libpng structures, then Write
 * sends header, palette and rows through Append into a local string. The work is split in two
 * because libpng reports errors by longjmp: objects with destructors stay in Encode, which also
 * frees the structures on both outcomes.
 */
#include "PngEncode.h"

#include <png.h>

#include <csetjmp>
#include <utility>

namespace pngencode
{
namespace
{
// Samples per pixel: a palette pixel is a single index, so it counts as one just like grey.
int Channels(Colour colour)
{
    switch (colour)
    {
    case Colour::Rgb:
        return 3;
    case Colour::Rgba:
        return 4;
    case Colour::Grey:
    case Colour::Palette:
        break;
    }
    return 1;
}

int ColourType(Colour colour)
{
    switch (colour)
    {
    case Colour::Palette:
        return PNG_COLOR_TYPE_PALETTE;
    case Colour::Rgb:
        return PNG_COLOR_TYPE_RGB;
    case Colour::Rgba:
        return PNG_COLOR_TYPE_RGBA;
    case Colour::Grey:
        break;
    }
    return PNG_COLOR_TYPE_GRAY;
}

void Append(png_structp png, png_bytep data, size_t length)
{
    std::string* const out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Given to libpng because a null flush function makes it fall back to its own, which treats the io
// pointer as a FILE while here it is a string.
void FlushNothing(png_structp) {}

// Everything with a destructor lives in the caller: libpng leaves through longjmp on a failure.
bool Write(png_structp png, png_infop info, const Format& format, const uint8_t* rows,
           size_t rowBytes, const png_color* palette, std::string& out)
{
    // An error in any libpng call below jumps back to this point with a nonzero value, so it has
    // to be set before the first of them.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        return false;
    }
    png_set_write_fn(png, &out, Append, FlushNothing);
    png_set_IHDR(png, info, format.width, format.height, format.bitDepth, ColourType(format.colour),
                 format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (format.colour == Colour::Palette)
    {
        png_set_PLTE(png, info, palette, static_cast<int>(format.palette.size()));
    }
    png_write_info(png, info);
    // 7 for Adam7 and 1 otherwise. libpng picks the pixels of each pass itself, so every pass must
    // be given all the rows.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
    {
        for (uint32_t y = 0; y < format.height; ++y)
        {
            png_write_row(png, rows + static_cast<size_t>(y) * rowBytes);
        }
    }
    png_write_end(png, nullptr);
    return true;
}
} // namespace

size_t RowBytes(const Format& format)
{
    // Adding 7 before dividing rounds up to whole bytes: 10 grey pixels of 1 bit give (10 + 7) / 8
    // = 2 bytes. The cast makes the product size_t.
    return (static_cast<size_t>(format.width) * Channels(format.colour) * format.bitDepth + 7) / 8;
}

bool Encode(const Format& format, std::span<const uint8_t> rows, std::string& out)
{
    const size_t rowBytes = RowBytes(format);
    // Write steps through a bare pointer by rowBytes for height rows, so this check is what keeps
    // it inside the span.
    if (rows.size() != rowBytes * format.height)
    {
        return false;
    }
    std::vector<png_color> palette;
    for (const std::array<uint8_t, 3>& colour : format.palette)
    {
        palette.push_back({colour[0], colour[1], colour[2]});
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // Collected apart from out, so the caller's string keeps its contents when encoding fails
    // partway.
    std::string written;
    const bool encoded =
        info != nullptr && Write(png, info, format, rows.data(), rowBytes, palette.data(), written);
    // Reached on success and failure alike; libpng accepts null for either structure, as after a
    // failed creation.
    png_destroy_write_struct(&png, &info);
    if (encoded)
    {
        out = std::move(written);
    }
    return encoded;
}
} // namespace pngencode
