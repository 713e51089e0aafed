// Image decoding for the texture loaders: PNG through libpng, JPEG through libjpeg, the kind of
// file told by its first bytes.
#include "d3d8/D3DX8Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

namespace d3d8
{
namespace
{

// Deflate turns one byte into at most 1032, so a PNG cannot hold more rows than this many times
// its own size.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Every 8 x 8 block of a JPEG's full-resolution channel costs at least a bit of its first scan:
// twice that many pixels per byte is more than any complete file can hold.
constexpr uint64_t kMaxJpegPixelsPerByte = 1024;

// The bytes of a PNG's rows before compression (each with its filter byte), from its header:
// width and height at 16 and 20, bit depth at 24, colour type at 25.
uint64_t PngRowBytes(const uint8_t* data, uint64_t width, uint64_t height)
{
    static const uint64_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t depth = data[24];
    const uint64_t channels = data[25] < 7 ? kChannels[data[25]] : 0;
    return height * (1 + (width * channels * depth + 7) / 8);
}

} // namespace

bool HasImageSize(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

HRESULT DecodeImage(const void* data, size_t size, bool headerOnly, Image* image)
{
    if (!data || size < 4 || !image)
        return D3DXERR_INVALIDDATA;
    const auto* bytes = static_cast<const uint8_t*>(data);
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0)
        return DecodePng(bytes, size, headerOnly, image);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return DecodeJpeg(bytes, size, headerOnly, image);
    // DDS files carry compressed and volume formats the layer does not hold.
    if (std::memcmp(bytes, "DDS ", 4) == 0)
        return D3DXERR_INVALIDDATA;
    // BMP files start with "BM"; TGA files have no signature and are tried last.
    return DecodeBmpTga(bytes, size, headerOnly, image);
}

HRESULT DecodePng(const uint8_t* data, size_t size, bool headerOnly, Image* image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return D3DXERR_INVALIDDATA;
    if (!HasImageSize(png.width, png.height) ||
        PngRowBytes(data, png.width, png.height) > uint64_t(size) * kMaxDeflateRatio)
    {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    image->width = png.width;
    image->height = png.height;
    image->fileKind = D3DXIFF_PNG;
    image->fileFormat = (png.format & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (headerOnly)
    {
        png_image_free(&png);
        return D3D_OK;
    }
    // B, G, R, A in memory is a device colour read as a little-endian 32-bit value.
    png.format = PNG_FORMAT_BGRA;
    image->texels.assign(size_t(png.width) * png.height, 0);
    if (!png_image_finish_read(&png, nullptr, image->texels.data(), 0, nullptr))
    {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

namespace
{

// Progressive files with thousands of scans take minutes to decode and are never real images.
constexpr int kMaxJpegScans = 256;

struct JpegErrors
{
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings are not shown. libjpeg decodes a file whose data ends early (at the end of the file or
// at a marker) as if the rest were grey and only warns; such a file is damaged, and a short one
// claiming a large image would cost its full size.
void OnJpegMessage(j_common_ptr info, int level)
{
    constexpr int kWarning = -1;
    const int code = info->err->msg_code;
    if (level == kWarning && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        OnJpegError(info);
}

void OnJpegProgress(j_common_ptr info)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans)
        OnJpegError(info);
}

// Everything that changes after setjmp lives behind the pointers, so a jump back leaves no local
// in an unknown state.
bool ReadJpeg(jpeg_decompress_struct* info, JpegErrors* errors, const uint8_t* data, size_t size,
              bool headerOnly, Image* image)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_create_decompress(info);
    info->progress = &errors->progress;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!HasImageSize(info->image_width, info->image_height) ||
        uint64_t(info->image_width) * info->image_height > uint64_t(size) * kMaxJpegPixelsPerByte)
        return false;
    image->width = info->image_width;
    image->height = info->image_height;
    image->fileKind = D3DXIFF_JPG;
    image->fileFormat = D3DFMT_X8R8G8B8;
    if (headerOnly)
        return true;
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_components != 3 || info->output_width != image->width ||
        info->output_height != image->height)
        return false;
    // Rows are added as they are decoded, so a file that turns out damaged early costs little.
    image->texels.clear();
    image->texels.reserve(size_t(image->width) * image->height);
    image->scratch.assign(size_t(image->width) * 3, 0);
    while (info->output_scanline < info->output_height)
    {
        JSAMPROW rows[1] = {image->scratch.data()};
        if (jpeg_read_scanlines(info, rows, 1) != 1)
            return false;
        image->texels.resize(image->texels.size() + image->width);
        uint32_t* row = image->texels.data() + image->texels.size() - image->width;
        for (UINT x = 0; x < image->width; ++x)
        {
            const uint8_t* rgb = image->scratch.data() + x * 3;
            row[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

HRESULT DecodeJpeg(const uint8_t* data, size_t size, bool headerOnly, Image* image)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.progress.progress_monitor = OnJpegProgress;
    const bool read = ReadJpeg(&info, &errors, data, size, headerOnly, image);
    jpeg_destroy_decompress(&info);
    return read ? D3D_OK : D3DXERR_INVALIDDATA;
}

} // namespace d3d8
