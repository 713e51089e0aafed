// Small image files built in memory for the image loaders: PNG through libpng, JPEG through
// libjpeg, BMP and TGA byte by byte. Texels are device colours (0xAARRGGBB), rows top first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "Core/PByteOrder.h"

#include "PngEncode.h"

namespace imagefiles
{

using Bytes = std::vector<uint8_t>;

// A 3 x 2 picture's texels: opaque, half and fully transparent primaries, white, a faint colour
// and grey.
inline const std::vector<uint32_t> kTexels = {0xFFFF0000, 0x8000FF00, 0x000000FF,
                                              0xFFFFFFFF, 0x40102030, 0xFF808080};

inline Bytes Png(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels, bool alpha)
{
    std::vector<uint8_t> rows;
    for (uint32_t c : texels)
    {
        rows.push_back(uint8_t(c >> 16));
        rows.push_back(uint8_t(c >> 8));
        rows.push_back(uint8_t(c));
        if (alpha)
            rows.push_back(uint8_t(c >> 24));
    }
    const pngencode::Format format(width, height,
                                   alpha ? pngencode::Colour::Rgba : pngencode::Colour::Rgb);
    std::string file;
    if (!pngencode::Encode(format, rows, file))
    {
        ADD_FAILURE() << "a " << width << " x " << height << " test PNG could not be made from "
                      << texels.size() << " texels";
        return {};
    }
    return Bytes(file.begin(), file.end());
}

// A JPEG at the highest quality; its colours come back within a few steps of the given ones.
// scans: a progressive file's scans in order; none for a baseline file.
inline Bytes Jpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels,
                  const std::vector<jpeg_scan_info>& scans = {})
{
    // Every row is read from the texels: too few would be read past their end.
    if (texels.size() != static_cast<size_t>(width) * height)
    {
        ADD_FAILURE() << "a " << width << " x " << height << " test JPEG needs as many texels, not "
                      << texels.size();
        return {};
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (!scans.empty())
    {
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(width * 3);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t c = texels[y * width + x];
            row[x * 3] = uint8_t(c >> 16);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(memory, memory + size);
    std::free(memory);
    return out;
}

inline void Put16(Bytes& out, uint32_t v)
{
    PAppendLE16(out, static_cast<uint16_t>(v));
}

inline void Put32(Bytes& out, uint32_t v)
{
    PAppendLE32(out, v);
}

// An uncompressed bottom-up BMP of 24 bits (rows padded to 4 bytes) or 32 bits with alpha.
inline Bytes Bmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels, int bits)
{
    const uint32_t rowBytes = (width * (bits / 8) + 3) & ~3u;
    const uint32_t headerBytes = bits == 32 ? 14 + 108 : 14 + 40;
    Bytes out{'B', 'M'};
    Put32(out, headerBytes + rowBytes * height);
    Put32(out, 0);
    Put32(out, headerBytes);
    Put32(out, headerBytes - 14);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, bits == 32 ? 3 : 0); // bit fields for 32 bits, else none
    Put32(out, rowBytes * height);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (bits == 32)
    {
        Put32(out, 0x00FF0000); // red mask
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000); // alpha mask
        Put32(out, 0x73524742); // "sRGB"
        out.resize(out.size() + 48, 0);
    }
    for (uint32_t y = height; y-- > 0;)
    {
        const size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t c = texels[y * width + x];
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
            if (bits == 32)
                out.push_back(uint8_t(c >> 24));
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

// An uncompressed true-colour TGA, top-down, of 24 or 32 bits.
inline Bytes Tga(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels, int bits)
{
    Bytes out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.push_back(uint8_t(bits));
    out.push_back(uint8_t(0x20 | (bits == 32 ? 8 : 0))); // top-down, alpha bits
    for (uint32_t c : texels)
    {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
        if (bits == 32)
            out.push_back(uint8_t(c >> 24));
    }
    return out;
}
} // namespace imagefiles
