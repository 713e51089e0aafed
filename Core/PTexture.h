// Images on the graphics device and the registry that creates, loads, finds and binds them. Both
// are implemented by the renderer; the engine fixes the data every texture carries and the rule
// by which a texture named by a file is found or loaded.
#pragma once

#include <cstdint>

#include "Core/PBaseItem.h"
#include "win32/Win32Types.h"

// Pixel format of PTextureMgr::CreateTexture; any value not listed (0 and 1 included) is 32-bit
// ARGB with alpha.
enum PRS_FORMAT : uint32_t
{
    PRS_FMT_UNKNOWN = 0,
    PRS_FMT_A8R8G8B8 = 1,
    PRS_FMT_X8R8G8B8 = 2,
    PRS_FMT_R5G6B5 = 3,
    PRS_FMT_X1R5G5B5 = 4
};

// A device image. The item name is the file name it was loaded from; the manager gives the
// identifier. Implementations set the members directly.
class PTexture : public PBaseItem
{
public:
    PTexture() = default;
    PTexture(const PTexture&) = default;
    PTexture& operator=(const PTexture&) = default;
    // Releases the device texture.
    ~PTexture() override = default;

    // Releases the device texture and forgets it; the object stays.
    virtual void Release() = 0;
    // Locks level 0 for writing and fills pitch and data: a dynamic texture whole, discarding its
    // contents, a static one over area. Non-zero on success, 0 when the device refuses or there is
    // no device texture.
    virtual int Lock(const RECT* area) = 0;
    // Unlocks level 0 and clears pitch and data.
    virtual void Unlock() = 0;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // Set for textures made with CreateTexture; 0 for loaded ones.
    PRS_FORMAT GetFormat() const { return m_format; }
    uint32_t GetPitch() const { return m_pitch; }
    void* GetData() const { return m_data; }
    int IsDynamic() const { return m_dynamic; }
    int IsLocked() const { return m_locked; }

protected:
    uint32_t m_width = 0;  // texels of the top level as created on the device
    uint32_t m_height = 0; // texels
    PRS_FORMAT m_format = PRS_FMT_UNKNOWN;
    uint32_t m_pitch = 0;   // bytes per row of the locked area; 0 when not locked
    int32_t m_locked = 0;   // kept for the accessor; no implementation sets it
    void* m_data = nullptr; // first byte of the locked area; null when not locked
    int32_t m_dynamic = 0;  // non-zero: locks discard the previous contents
};

// The registry of textures; it owns every texture in its list.
class PTextureMgr : public PItemMgr
{
public:
    // The item name of every texture made with CreateTexture.
    static constexpr const char* MANUAL_NAME = "Manually created";

    // The inherited Destroy deletes every texture (an implementation releases each device
    // texture first) and empties the list; identifiers keep counting.

    // Binds the texture to stage 0 for the following draws; null unbinds.
    virtual void SetTexture(PTexture* texture) = 0;
    // An empty one-level texture, added to the list as MANUAL_NAME; non-zero flags make it
    // dynamic. Null when the device cannot create it.
    virtual PTexture* CreateTexture(uint32_t width, uint32_t height, PRS_FORMAT format,
                                    uint32_t flags) = 0;
    // Decodes an image file held in memory at its own size; flags bit 0 builds the full mipmap
    // chain. Not added to the list. Throws PException "Error loading texture \"name\"" when the
    // image cannot be decoded.
    virtual PTexture* LoadFromMemory(const char* name, const void* data, uint32_t size,
                                     uint32_t flags) = 0;
    // The same from a disk file.
    virtual PTexture* LoadFromFile(const char* name, uint32_t flags) = 0;

    // The texture of that name, loaded on first use (the flags matter only then); null for a null
    // name. Every loading failure is a PException.
    PTexture* ForceFind(const char* name, uint32_t flags);

protected:
    // Loads the file, from the virtual file system when it holds the name, else from the disk,
    // and registers it under the name.
    PTexture* Load(const char* name, uint32_t flags);
};
