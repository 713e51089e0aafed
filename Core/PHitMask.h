// A hit mask: a PNG of one bit per pixel that gives an irregular control its true outline. A set
// bit means "inside". The image is decoded once into packed rows (eight pixels per byte, the
// leftmost pixel in the most significant bit for a 1-bit image); nothing of the file or of the
// decoder is kept afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/PVector.h"

class PngReader;

class PMask
{
public:
    // With a name, loads it with Load.
    explicit PMask(const char* fileName = nullptr);
    PMask(const PMask&) = delete;
    PMask& operator=(const PMask&) = delete;

    // Reads the image through the virtual file system when it holds the name, else from the disk;
    // then computes the visible rectangle and refuses an image that is not 1 bit per pixel.
    // Whatever the mask held before is replaced; a failure leaves it empty.
    void Load(const char* fileName);
    // Reads the PNG from a disk file; no visible rectangle and no bit-depth check.
    void LoadFromFile(const char* fileName);
    // Reads the PNG from a memory image that the caller keeps; no visible rectangle and no
    // bit-depth check.
    void LoadFromBuffer(const uint8_t* data, uint32_t size);

    // 0 outside the image or without one; else the pixel's bit as the masked byte value.
    uint32_t Check(uint32_t x, uint32_t y) const;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint8_t GetBitDepth() const { return m_bitDepth; }
    // (0, 0, width - 1, height - 1).
    PRect GetRect() const;
    // The smallest rectangle holding every set pixel, corners inclusive, in image pixels.
    PRect GetVisibleRect() const { return m_visibleRect; }

    // The largest decoded image a mask accepts, in bytes of packed rows: far above any screen
    // image, far below what a hostile header could ask for.
    static constexpr uint64_t MAX_IMAGE_BYTES = 16u * 1024u * 1024u;
    static constexpr uint32_t MAX_SIDE = 4096;

private:
    // Reads the image that the reader is set up for and keeps its rows.
    void Decode(const PngReader& reader);
    void Clear();
    PRect ComputeVisibleRect() const;
    int CheckVLine(uint32_t x) const;
    int CheckHLine(uint32_t y) const;
    void CheckBitDepth(const char* fileName) const;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint8_t m_bitDepth = 0;
    uint32_t m_rowBytes = 0;
    std::vector<uint8_t> m_pixels; // m_height rows of m_rowBytes bytes
    PRect m_visibleRect;
};
