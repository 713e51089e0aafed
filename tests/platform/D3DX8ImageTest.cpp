/*
 * Checks the decoder that turns BMP, TGA, PNG and JPEG files in memory into 32-bit texels. Helpers
 * build small files from known texels, and the tests decode them and compare size, format and
 * colours. Further files are cut short, altered, or given headers that claim another size, and
 * must be refused with D3DXERR_INVALIDDATA. The limits are tested from both sides, so that large
 * but honest images are still accepted.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "d3d8/D3DX8Image.h"
#include "support/ImageFiles.h"

namespace
{
using imagefiles::Bytes;
using imagefiles::kTexels;

// A PNG whose header claims another size, with the header's checksum made right again.
Bytes PngClaiming(uint32_t width, uint32_t height)
{
    Bytes png = imagefiles::Png(3, 2, kTexels, true);
    // Signature (8), chunk length (4), "IHDR" (4), then width and height big-endian.
    for (int i = 0; i < 4; ++i)
    {
        // The shift takes the highest byte first: 8192 is 0x00002000 and is stored as 00 00 20 00.
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk's type and its 13 bytes of data, so 17 bytes from offset 12,
    // and is stored right behind them at 29. Without this step the file would be refused for its
    // checksum and the claimed size would never be tried.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// A JPEG whose frame header claims another size.
Bytes JpegClaiming(uint16_t width, uint16_t height)
{
    Bytes jpeg = imagefiles::Jpeg(8, 8, std::vector<uint32_t>(64, 0xFF336699));
    // Looks for the baseline frame marker FF C0, starting behind the two bytes that open the file.
    // After the marker come a length of 2 bytes and a precision of 1, so the height is at 5 and
    // the width at 7. The bound keeps the last write, at i + 8, inside the file. JPEG headers have
    // no checksum to renew.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

TEST(D3DX8Image, PngKeepsEveryTexelAndItsAlpha)
{
    const Bytes png = imagefiles::Png(3, 2, kTexels, true);
    d3d8::Image image;
    ASSERT_EQ(D3D_OK, d3d8::DecodeImage(png.data(), png.size(), false, &image));
    EXPECT_EQ(3u, image.width);
    EXPECT_EQ(2u, image.height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, image.fileFormat);
    EXPECT_EQ(D3DXIFF_PNG, image.fileKind);
    EXPECT_EQ(kTexels, image.texels);
}

TEST(D3DX8Image, EachFileKindIsToldApart)
{
    const struct
    {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"bmp", imagefiles::Bmp(3, 2, kTexels, 24)},
        {"tga", imagefiles::Tga(3, 2, kTexels, 24)},
        {"png", imagefiles::Png(3, 2, kTexels, true)},
        {"jpeg", imagefiles::Jpeg(8, 8, std::vector<uint32_t>(64, 0xFF336699))},
    };
    // A set keeps each kind once, so four entries at the end mean that no two files were taken for
    // the same kind.
    std::set<D3DXIMAGE_FILEFORMAT> kinds;
    for (const auto& file : files)
    {
        d3d8::Image image;
        ASSERT_EQ(D3D_OK, d3d8::DecodeImage(file.bytes.data(), file.bytes.size(), false, &image))
            << file.name;
        kinds.insert(image.fileKind);
    }
    EXPECT_EQ(4u, kinds.size());
}

TEST(D3DX8Image, PngWithoutAlphaIsOpaque)
{
    const Bytes png = imagefiles::Png(3, 2, kTexels, false);
    d3d8::Image image;
    ASSERT_EQ(D3D_OK, d3d8::DecodeImage(png.data(), png.size(), false, &image));
    EXPECT_EQ(D3DFMT_X8R8G8B8, image.fileFormat);
    // The colours stay as they were and the top byte of each texel is filled with FF.
    const std::vector<uint32_t> opaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                          0xFFFFFFFF, 0xFF102030, 0xFF808080};
    EXPECT_EQ(opaque, image.texels);
}

TEST(D3DX8Image, JpegDecodesCloseToItsColours)
{
    // Two flat halves: away from their edge the colours survive the compression closely.
    std::vector<uint32_t> texels(32 * 16, 0xFF3366CC);
    // Recolours columns 16 to 31 of each row, so the edge falls between two 8 x 8 blocks.
    for (size_t row = 0; row < 16; ++row)
        std::fill(texels.begin() + row * 32 + 16, texels.begin() + row * 32 + 32, 0xFFE0E020);
    const Bytes jpeg = imagefiles::Jpeg(32, 16, texels);
    d3d8::Image image;
    ASSERT_EQ(D3D_OK, d3d8::DecodeImage(jpeg.data(), jpeg.size(), false, &image));
    EXPECT_EQ(D3DXIFF_JPG, image.fileKind);
    EXPECT_EQ(D3DFMT_X8R8G8B8, image.fileFormat);
    ASSERT_EQ(texels.size(), image.texels.size());
    // An index is x + 32 * y, so these are the points (4, 4) and (10, 12) in the left half and
    // (20, 4) and (28, 12) in the right one. Each colour channel may be off by 4, as JPEG does not
    // keep values exactly.
    for (size_t i :
         {size_t(4 + 32 * 4), size_t(10 + 32 * 12), size_t(20 + 32 * 4), size_t(28 + 32 * 12)})
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((texels[i] >> shift) & 0xFF), int((image.texels[i] >> shift) & 0xFF), 4)
                << "texel " << i << " shift " << shift;
    EXPECT_EQ(0xFFu, image.texels[0] >> 24);
}

TEST(D3DX8Image, FlatImagesThatCompressWellStillDecode)
{
    // The densest files there are: one colour over a large image.
    const std::vector<uint32_t> flat(1024 * 1024, 0xFF336699);
    for (const Bytes& file :
         {imagefiles::Png(1024, 1024, flat, true), imagefiles::Jpeg(1024, 1024, flat)})
    {
        d3d8::Image image;
        ASSERT_EQ(D3D_OK, d3d8::DecodeImage(file.data(), file.size(), false, &image))
            << file.size() << " bytes";
        EXPECT_EQ(flat.size(), image.texels.size());
    }
}

TEST(D3DX8Image, HeaderOnlyReadsTheSizeAlone)
{
    const Bytes png = imagefiles::Png(3, 2, kTexels, true);
    d3d8::Image image;
    ASSERT_EQ(D3D_OK, d3d8::DecodeImage(png.data(), png.size(), true, &image));
    EXPECT_EQ(3u, image.width);
    EXPECT_TRUE(image.texels.empty());
    const Bytes jpeg = imagefiles::Jpeg(8, 4, std::vector<uint32_t>(32, 0xFF000000));
    // The same image is passed again, so the second call must replace the size left by the first.
    ASSERT_EQ(D3D_OK, d3d8::DecodeImage(jpeg.data(), jpeg.size(), true, &image));
    EXPECT_EQ(8u, image.width);
    EXPECT_EQ(4u, image.height);
}

// A JPEG of varied texels, which take many bytes to code.
Bytes NoisyJpeg(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> texels(size_t(width) * height);
    // A fixed seed gives the same texels, and so the same file, on each run.
    uint32_t seed = 12345;
    for (uint32_t& texel : texels)
    {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves 24 bits for the colour, and the top byte stays FF.
        texel = 0xFF000000u | (seed >> 8);
    }
    return imagefiles::Jpeg(width, height, texels);
}

TEST(D3DX8Image, DamagedFilesAreRefused)
{
    const Bytes png = imagefiles::Png(3, 2, kTexels, true);
    const Bytes jpeg = imagefiles::Jpeg(8, 8, std::vector<uint32_t>(64, 0xFF336699));
    const Bytes noisy = NoisyJpeg(64, 64);
    // Keeps three fifths of the file, which ends amid the pixel data because noise takes up most
    // of it. The end marker added next makes the file look properly finished, so only the count of
    // missing rows can give it away.
    Bytes cutAtMarker(noisy.begin(), noisy.begin() + noisy.size() * 3 / 5);
    cutAtMarker.insert(cutAtMarker.end(), {0xFF, 0xD9});
    Bytes badPixels = png;
    badPixels[badPixels.size() - 20] ^= 0xFF; // inside the compressed data, whose checksum fails
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The signature and header of a PNG take 8 + 25 = 33 bytes, so the cut at 40 leaves the header
    // whole and the next chunk broken off. The JPEG made of markers alone opens and closes
    // correctly but has no frame in between.
    const Case cases[] = {
        {"empty", {}},
        {"three bytes", {0x89, 'P', 'N'}},
        {"png cut after its header", Bytes(png.begin(), png.begin() + 40)},
        {"png with damaged pixels", badPixels},
        {"jpeg cut in its header", Bytes(jpeg.begin(), jpeg.begin() + 30)},
        {"jpeg markers only", {0xFF, 0xD8, 0xFF, 0xD9}},
        // libjpeg would fill the missing rows with grey and only warn.
        {"jpeg cut in its pixels", Bytes(noisy.begin(), noisy.begin() + noisy.size() * 3 / 5)},
        {"jpeg whose pixels stop at its end marker", cutAtMarker},
        {"dds", {'D', 'D', 'S', ' ', 124, 0, 0, 0}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png of zero width", PngClaiming(0, 2)},
    };
    for (const Case& c : cases)
    {
        d3d8::Image image;
        EXPECT_EQ(D3DXERR_INVALIDDATA,
                  d3d8::DecodeImage(c.bytes.data(), c.bytes.size(), false, &image))
            << c.name;
    }
}

// A progressive file decodes over at most 256 scans; one more and it is refused.
TEST(D3DX8Image, ProgressiveJpegOfMoreThan256ScansIsRefused)
{
    // The DC of the three components at once, then the AC coefficients of the first one band by
    // band, each in five steps of successive approximation.
    std::vector<jpeg_scan_info> scans = {{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    // Each band adds 5 scans to the first one: 1 + 5 * 51 = 256, so the loop ends after band 51.
    // The condition is only tested between bands, and the count comes out exact because 255
    // divides by 5.
    for (int band = 1; scans.size() < 256; ++band)
    {
        // Sends the coefficient without its lowest 4 bits. The inner loop then adds these one at a
        // time, from 4 down to 0.
        scans.push_back({1, {0, 0, 0, 0}, band, band, 0, 4});
        for (int bit = 4; bit > 0; --bit)
        {
            scans.push_back({1, {0, 0, 0, 0}, band, band, bit, bit - 1});
        }
    }
    ASSERT_EQ(256u, scans.size());
    const std::vector<uint32_t> texels(64, 0xFF336699);
    d3d8::Image image;
    const Bytes most = imagefiles::Jpeg(8, 8, texels, scans);
    EXPECT_EQ(D3D_OK, d3d8::DecodeImage(most.data(), most.size(), false, &image));
    EXPECT_EQ(8u, image.width);
    // Band 63 has not been sent yet, so this scan is valid in itself and the file can only be
    // refused for the number of its scans.
    scans.push_back({1, {0, 0, 0, 0}, 63, 63, 0, 0});
    const Bytes tooMany = imagefiles::Jpeg(8, 8, texels, scans);
    EXPECT_EQ(D3DXERR_INVALIDDATA,
              d3d8::DecodeImage(tooMany.data(), tooMany.size(), false, &image));
}

TEST(D3DX8Image, OversizedImagesAreRefusedFromTheirHeaders)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // 20000 is over the side limit of 16384, while 8192 x 8192 keeps to it and fails by its
    // 67108864 pixels. 0x7FFFFFFF rows would pass for a modest pixel count in a check that
    // overflowed. 60000 still fits the 16 bits that a JPEG has for each side.
    const Case cases[] = {
        {"png wider than the side limit", PngClaiming(20000, 2)},
        {"png beyond the pixel limit", PngClaiming(8192, 8192)},
        {"png of 2^31 rows", PngClaiming(1, 0x7FFFFFFF)},
        {"jpeg beyond the pixel limit", JpegClaiming(60000, 60000)},
        // Within the limits, but far more pixels than a file of a few hundred bytes can code.
        {"short jpeg claiming 4096 x 4096", JpegClaiming(4096, 4096)},
        {"short png claiming 4096 x 4096", PngClaiming(4096, 4096)},
    };
    for (const Case& c : cases)
    {
        d3d8::Image image;
        EXPECT_EQ(D3DXERR_INVALIDDATA,
                  d3d8::DecodeImage(c.bytes.data(), c.bytes.size(), false, &image))
            << c.name;
        // A refusal must not leave texels behind in the image.
        EXPECT_TRUE(image.texels.empty()) << c.name;
    }
    // Both limits are met exactly and then passed by one: 4096 x 4096 is 16777216 pixels and
    // allowed, one column more is not, and a side may be 16384 but not 16385.
    EXPECT_TRUE(d3d8::HasImageSize(4096, 4096));
    EXPECT_TRUE(d3d8::HasImageSize(16384, 1));
    EXPECT_FALSE(d3d8::HasImageSize(16385, 1));
    EXPECT_FALSE(d3d8::HasImageSize(4097, 4096));
}
} // namespace
