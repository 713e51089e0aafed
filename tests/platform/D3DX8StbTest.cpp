#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d8/D3DX8Image.h"
#include "support/ImageFiles.h"

namespace
{

using imagefiles::Bytes;

const std::vector<uint32_t> kTexels = {0xFFFF0000, 0x8000FF00, 0x000000FF,
                                       0xFFFFFFFF, 0x40102030, 0xFF808080};
const std::vector<uint32_t> kOpaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFF102030, 0xFF808080};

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
