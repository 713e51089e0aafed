// The recording render system's textures and texture manager. Images are not decoded: a texture
// takes its size from the image file's header (PNG, JPEG, BMP, TGA), read from memory or from the
// disk; anything else is an image that cannot be loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/PTexture.h"

class RecordingLog;

// The width and height in an image file's header; false when the bytes are no image of a known
// kind, are cut short, or give a size of 0 or above MAX_IMAGE_SIDE.
bool ReadImageSize(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height);
constexpr uint32_t MAX_IMAGE_SIDE = 4096;

class RecordingTexture : public PTexture
{
public:
    RecordingTexture(RecordingLog& log, uint32_t width, uint32_t height, PRS_FORMAT format,
                     int dynamic, uint32_t flags);

    void Release() override;
    int Lock(const RECT* area) override;
    void Unlock() override;

    // The flags it was loaded or created with (bit 0: mipmaps).
    uint32_t GetLoadFlags() const { return m_loadFlags; }
    bool IsReleased() const { return m_released; }
    // Bytes per texel of its format.
    uint32_t BytesPerTexel() const;

private:
    RecordingLog& m_log;
    uint32_t m_loadFlags;
    bool m_released = false;
    std::vector<uint8_t> m_texels; // made on the first lock
};

class RecordingTextureMgr : public PTextureMgr
{
public:
    explicit RecordingTextureMgr(RecordingLog& log) : m_log(log) {}

    void SetTexture(PTexture* texture) override;
    // Fails (null) for a width or height of 0 or above MAX_IMAGE_SIDE.
    PTexture* CreateTexture(uint32_t width, uint32_t height, PRS_FORMAT format,
                            uint32_t flags) override;
    PTexture* LoadFromMemory(const char* name, const void* data, uint32_t size,
                             uint32_t flags) override;
    PTexture* LoadFromFile(const char* name, uint32_t flags) override;

    PTexture* GetBound() const { return m_bound; }
    // When set, the loaders return null instead of a texture (a loader that gives nothing).
    bool loadersReturnNull = false;

private:
    RecordingLog& m_log;
    PTexture* m_bound = nullptr;
};
