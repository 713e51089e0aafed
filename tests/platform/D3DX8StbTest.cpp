#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d8/D3DX8Image.h"
#include "support/ImageFiles.h"

namespace
{
using imagefiles::Bytes;
using imagefiles::kTexels;

const std::vector<uint32_t> kOpaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFF102030, 0xFF808080};

const std::vector<uint32_t> kRuns = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                     0xFF0000FF, 0xFF0000FF, 0xFF808080};

// A run-length true-colour TGA of 24 bits, top-down, from packets given as written: a header byte
// and its pixels.
Bytes RunLengthTga(uint32_t width, uint32_t height, const Bytes& packets)
{
    Bytes out{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    imagefiles::Put16(out, width);
    imagefiles::Put16(out, height);
    out.push_back(24);
    out.push_back(0x20);
    out.insert(out.end(), packets.begin(), packets.end());
    return out;
}

// kRuns in three packets: two raw pixels, a run of three that crosses into the second row, one
// raw pixel.
const Bytes kRunPackets = {0x01, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x82,
                           0xFF, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80};

// A 24-bit BMP with the oldest, 12-byte header (16-bit sizes, no compression field), bottom-up.
Bytes CoreBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels)
{
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    Bytes out{'B', 'M'};
    imagefiles::Put32(out, 26 + rowBytes * height);
    imagefiles::Put32(out, 0);
    imagefiles::Put32(out, 26);
    imagefiles::Put32(out, 12);
    imagefiles::Put16(out, width);
    imagefiles::Put16(out, height);
    imagefiles::Put16(out, 1);
    imagefiles::Put16(out, 24);
    for (uint32_t y = height; y-- > 0;)
    {
        const size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x)
            for (int shift : {0, 8, 16})
                out.push_back(uint8_t(texels[y * width + x] >> shift));
        out.resize(start + rowBytes, 0);
    }
    return out;
}

TEST(D3DX8Stb, BmpAndTgaDecodeEveryTexel)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        D3DXIMAGE_FILEFORMAT kind;
        D3DFORMAT format;
        const std::vector<uint32_t>& texels;
    };
    const Case cases[] = {
        {"bmp 24", imagefiles::Bmp(3, 2, kTexels, 24), D3DXIFF_BMP, D3DFMT_R8G8B8, kOpaque},
        {"bmp 32", imagefiles::Bmp(3, 2, kTexels, 32), D3DXIFF_BMP, D3DFMT_A8R8G8B8, kTexels},
        {"tga 24", imagefiles::Tga(3, 2, kTexels, 24), D3DXIFF_TGA, D3DFMT_R8G8B8, kOpaque},
        {"tga 32", imagefiles::Tga(3, 2, kTexels, 32), D3DXIFF_TGA, D3DFMT_A8R8G8B8, kTexels},
        {"tga run-length", RunLengthTga(3, 2, kRunPackets), D3DXIFF_TGA, D3DFMT_R8G8B8, kRuns},
        {"bmp of the oldest header", CoreBmp(3, 2, kTexels), D3DXIFF_BMP, D3DFMT_R8G8B8, kOpaque},
    };
    for (const Case& c : cases)
    {
        d3d8::Image image;
        ASSERT_EQ(D3D_OK, d3d8::DecodeImage(c.bytes.data(), c.bytes.size(), false, &image))
            << c.name;
        EXPECT_EQ(3u, image.width) << c.name;
        EXPECT_EQ(2u, image.height) << c.name;
        EXPECT_EQ(c.kind, image.fileKind) << c.name;
        EXPECT_EQ(c.format, image.fileFormat) << c.name;
        EXPECT_EQ(c.texels, image.texels) << c.name;
    }
}

TEST(D3DX8Stb, DamagedAndOversizedFilesAreRefused)
{
    Bytes bmp = imagefiles::Bmp(3, 2, kTexels, 24);
    Bytes wideBmp = bmp;
    wideBmp[18] = 0x20; // width 20000 (0x4E20), little-endian
    wideBmp[19] = 0x4E;
    Bytes hugeTga = imagefiles::Tga(3, 2, kTexels, 32);
    hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = 0xFF; // 65535 x 65535
    Bytes badDepth = imagefiles::Tga(3, 2, kTexels, 32);
    badDepth[16] = 7;
    // Compression values the reader does not decode, on a 4096 x 4096 header with 4 bytes of
    // pixels: read as plain pixels they would make a texture of 64 MB.
    const auto compressedBmp = [](uint32_t compression)
    {
        Bytes bmp = imagefiles::Bmp(1, 1, {0xFF000000}, 24);
        for (const size_t at : {18, 22})
        {
            bmp[at] = 0x00;
            bmp[at + 1] = 0x10;
        }
        for (int i = 0; i < 4; ++i)
            bmp[30 + i] = uint8_t(compression >> (8 * i));
        return bmp;
    };
    // One run of 128 pixels where 4096 x 4096 are promised; the run is complete, the image not.
    const Bytes shortRuns = RunLengthTga(4096, 4096, {0xFF, 0x10, 0x20, 0x30, 0x00});
    Bytes cutRuns = RunLengthTga(3, 2, kRunPackets);
    cutRuns.pop_back();
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"bmp cut in its pixels", Bytes(bmp.begin(), bmp.begin() + 60)},
        {"bmp cut in its header", Bytes(bmp.begin(), bmp.begin() + 20)},
        {"bmp 20000 wide", wideBmp},
        {"tga 65535 square", hugeTga},
        {"tga of 7 bits", badDepth},
        {"bmp of compression 0xFFFFFFFF", compressedBmp(0xFFFFFFFF)},
        {"bmp of run-length compression", compressedBmp(1)},
        {"bmp of embedded png", compressedBmp(5)},
        {"tga whose runs stop short of its size", shortRuns},
        {"tga cut inside its last packet", cutRuns},
        {"tga of runs without packets", RunLengthTga(3, 2, {})},
    };
    for (const Case& c : cases)
    {
        d3d8::Image image;
        EXPECT_EQ(D3DXERR_INVALIDDATA,
                  d3d8::DecodeImage(c.bytes.data(), c.bytes.size(), false, &image))
            << c.name;
    }
}
} // namespace
