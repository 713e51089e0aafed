// Image files decoded into 32-bit texels for the texture loaders of the helper library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d8/D3DX8.h"

namespace d3d8
{

// Larger images are refused before anything is allocated for their texels.
constexpr UINT kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(4096) * 4096;

// Texels as device colours (A8R8G8B8: in memory B, G, R, A), rows top first.
struct Image
{
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> texels;
    // The format the file holds (D3DFMT_A8R8G8B8 when it has alpha, else D3DFMT_X8R8G8B8, or
    // D3DFMT_R8G8B8 for 24-bit BMP and TGA files).
    D3DFORMAT fileFormat = D3DFMT_UNKNOWN;
    D3DXIMAGE_FILEFORMAT fileKind = D3DXIFF_BMP;
    std::vector<uint8_t> scratch; // row memory of the decoders
};

bool HasImageSize(uint64_t width, uint64_t height);

// Decodes a PNG, JPEG, BMP or TGA file image; D3DXERR_INVALIDDATA for anything else, a damaged
// file or a size beyond the limits. With headerOnly, fills in only the size and formats.
HRESULT DecodeImage(const void* data, size_t size, bool headerOnly, Image* image);

// The decoders behind DecodeImage, each for its own kind of file.
HRESULT DecodePng(const uint8_t* data, size_t size, bool headerOnly, Image* image);
HRESULT DecodeJpeg(const uint8_t* data, size_t size, bool headerOnly, Image* image);
// BMP and TGA.
HRESULT DecodeBmpTga(const uint8_t* data, size_t size, bool headerOnly, Image* image);

} // namespace d3d8
