/*
 * Feeds small hand-made pictures to pngencode::Encode and reads the resulting bytes back through
 * libpng, so the encoder is judged by the pixels another reader sees. The accepted cases go
 * through DecodeRgba, which brings every colour type and depth to the same RGBA form for
 * comparison. The refused cases stop at Encode's result and check that the output string was left
 * alone.
 */
#include "PngEncode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace
{
// The file's pixels as 8-bit RGBA, rows top first; empty when libpng cannot read it.
std::vector<uint8_t> DecodeRgba(const std::string& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so RGBA must be set before the buffer is sized.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        return {};
    }
    return pixels;
}

struct EncodeCase
{
    const char* name;
    pngencode::Format format;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> rgba;
};

pngencode::Format Interlaced(pngencode::Format format)
{
    format.interlaced = true;
    return format;
}

pngencode::Format WithPalette(pngencode::Format format)
{
    format.palette = {{10, 20, 30}, {200, 100, 50}};
    return format;
}

TEST(PngEncode, WritesEveryColourAndDepthTheToolsAndTestsUse)
{
    using pngencode::Colour;
    using pngencode::Format;
    // In the grey case a row takes one whole byte: 0b10100000 is white, black, white, and the five
    // low bits are padding. In the palette case 0b01000000 picks entry 0, then entry 1. The
    // interlaced case passes its rows in plain order and expects them back unchanged.
    const EncodeCase cases[] = {
        {"rgb", Format(2, 1), {255, 0, 0, 0, 255, 0}, {255, 0, 0, 255, 0, 255, 0, 255}},
        {"rgba", Format(1, 1, Colour::Rgba), {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"1-bit grey, packed high bits first",
         Format(3, 2, Colour::Grey, 1),
         {0b10100000, 0b01000000},
         {255, 255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 255,
          0,   0,   0,   255, 255, 255, 255, 255, 0,   0,   0,   255}},
        {"1-bit palette",
         WithPalette(Format(2, 1, Colour::Palette, 1)),
         {0b01000000},
         {10, 20, 30, 255, 200, 100, 50, 255}},
        {"interlaced rgb",
         Interlaced(Format(3, 3)),
         {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
          15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
         {1,  2,   3,  255, 4,  5,   6,  255, 7,  8,   9,  255, 10, 11,  12, 255, 13, 14,
          15, 255, 16, 17,  18, 255, 19, 20,  21, 255, 22, 23,  24, 255, 25, 26,  27, 255}},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string file;
        ASSERT_TRUE(pngencode::Encode(c.format, c.rows, file));
        EXPECT_EQ(DecodeRgba(file), c.rgba);
    }
}

TEST(PngEncode, RefusesRowsThatDoNotFillThePictureAndSizesLibpngRejects)
{
    using pngencode::Colour;
    using pngencode::Format;
    // The first two fail on length: 2x2 RGB needs 12 bytes, not 9, and one grey pixel needs one
    // byte, not two. The last two have a fitting length, so the format itself must be refused.
    const EncodeCase cases[] = {
        {"a row short", Format(2, 2), std::vector<uint8_t>(9), {}},
        {"a byte too many", Format(1, 1, Colour::Grey, 1), {0, 0}, {}},
        {"no width", Format(0, 1), {}, {}},
        {"a depth RGB has not", Format(1, 1, Colour::Rgb, 1), {0}, {}},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string file = "kept";
        EXPECT_FALSE(pngencode::Encode(c.format, c.rows, file));
        EXPECT_EQ(file, "kept");
    }
}
} // namespace
