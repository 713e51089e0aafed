// BMP and TGA decoding through stb_image, built here with only those two readers.
#include "d3d8/D3DX8Image.h"

#include <climits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace d3d8
{
namespace
{

uint32_t Read16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Read32(const uint8_t* p)
{
    return Read16(p) | Read16(p + 2) << 16;
}

// The reader fills texels missing at the end of a file with black; a file that cannot hold the
// pixels its header promises is damaged, so every file is measured before it is decoded.
bool BmpHoldsItsPixels(const uint8_t* data, size_t size, UINT width, UINT height)
{
    constexpr uint32_t kCoreHeaderBytes = 12;
    constexpr uint32_t kUncompressed = 0;
    constexpr uint32_t kBitFields = 3;
    if (size < 30)
        return false;
    // The oldest header has 16-bit sizes, the depth at 24 and no compression field.
    const bool core = Read32(data + 14) == kCoreHeaderBytes;
    if (!core && size < 34)
        return false;
    const uint32_t bits = core ? Read16(data + 24) : Read16(data + 28);
    const uint32_t compression = core ? kUncompressed : Read32(data + 30);
    // The reader decodes no run-length or embedded data: anything else would be read as plain
    // pixels that are not there.
    if (compression != kUncompressed && compression != kBitFields)
        return false;
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    return uint64_t(Read32(data + 10)) + rowBytes * height <= size;
}

// Run-length files are walked packet by packet: a header byte whose low seven bits count the
// pixels less one, then one pixel to repeat (top bit set) or that many pixels.
bool TgaPacketsCoverPixels(const uint8_t* data, size_t size, size_t offset, uint64_t pixels,
                           uint64_t pixelBytes)
{
    uint64_t covered = 0;
    uint64_t at = offset;
    while (covered < pixels)
    {
        if (at >= size)
            return false;
        const uint8_t header = data[at++];
        const uint64_t count = (header & 0x7Fu) + 1;
        const uint64_t bytes = (header & 0x80u) ? pixelBytes : count * pixelBytes;
        if (at + bytes > size)
            return false;
        at += bytes;
        covered += count;
    }
    return true;
}

bool TgaHoldsItsPixels(const uint8_t* data, size_t size, UINT width, UINT height)
{
    constexpr uint8_t kRunLength = 8; // added to the plain types 1 to 3
    if (size < 18)
        return false;
    const uint8_t type = data[2];
    const bool indexed = data[1] == 1;
    // The palette, after the skipped entries before its first one, as the reader takes it.
    const uint64_t colourMap =
        indexed ? uint64_t(Read16(data + 3)) + uint64_t(Read16(data + 5)) * ((data[7] + 7) / 8) : 0;
    const uint64_t offset = 18 + data[0] + colourMap;
    const uint64_t pixels = uint64_t(width) * height;
    const uint64_t pixelBytes = (data[16] + 7) / 8;
    if (type & kRunLength)
        return offset <= size && TgaPacketsCoverPixels(data, size, offset, pixels, pixelBytes);
    return offset + pixels * pixelBytes <= size;
}

bool IsBmp(const uint8_t* data)
{
    return data[0] == 'B' && data[1] == 'M';
}

} // namespace

HRESULT DecodeBmpTga(const uint8_t* data, size_t size, bool headerOnly, Image* image)
{
    if (size > size_t(INT_MAX))
        return D3DXERR_INVALIDDATA;
    const int length = int(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return D3DXERR_INVALIDDATA;
    if (!HasImageSize(UINT(width), UINT(height)))
        return D3DXERR_INVALIDDATA;
    const bool bmp = IsBmp(data);
    const bool holds = bmp ? BmpHoldsItsPixels(data, size, UINT(width), UINT(height))
                           : TgaHoldsItsPixels(data, size, UINT(width), UINT(height));
    if (!holds)
        return D3DXERR_INVALIDDATA;
    image->width = UINT(width);
    image->height = UINT(height);
    image->fileKind = bmp ? D3DXIFF_BMP : D3DXIFF_TGA;
    image->fileFormat = (channels == 2 || channels == 4) ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    if (headerOnly)
        return D3D_OK;

    int loadedWidth = 0;
    int loadedHeight = 0;
    stbi_uc* rgba = stbi_load_from_memory(data, length, &loadedWidth, &loadedHeight, &channels, 4);
    if (!rgba)
        return D3DXERR_INVALIDDATA;
    if (loadedWidth != width || loadedHeight != height)
    {
        stbi_image_free(rgba);
        return D3DXERR_INVALIDDATA;
    }
    image->texels.resize(size_t(width) * height);
    for (size_t i = 0; i < image->texels.size(); ++i)
    {
        const stbi_uc* p = rgba + i * 4;
        image->texels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return D3D_OK;
}

} // namespace d3d8
