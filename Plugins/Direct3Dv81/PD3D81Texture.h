// Device textures and the texture manager of the plug-in: empty textures to fill (the movie
// plug-in writes a dynamic one every frame), textures decoded from image files on disk or in
// memory, binding to stage 0, and locking for reading or writing.
#pragma once

#include <cstdint>
#include <functional>

#include "Core/PTexture.h"
#include "d3d8/D3D8.h"

class PD3D81Texture : public PTexture
{
public:
    PD3D81Texture() = default;
    // A copy would release the device texture twice.
    PD3D81Texture(const PD3D81Texture&) = delete;
    PD3D81Texture& operator=(const PD3D81Texture&) = delete;
    ~PD3D81Texture() override;

    void Release() override;
    // A dynamic texture locks the whole level, discarding it (or, when the device refuses that,
    // plainly); a static one locks the area for reading. 0 when there is no device texture or
    // the device refuses.
    int Lock(const RECT* area) override;
    void Unlock() override;

    // Takes over one reference of the device texture and reads its size from level 0. The flags
    // are those of the creation request (non-zero: dynamic); format reports the level's format
    // when true, else stays unknown as for loaded images.
    void Attach(IDirect3DTexture8* texture, uint32_t flags, bool reportFormat);
    IDirect3DTexture8* GetDeviceTexture() const { return m_texture; }

private:
    IDirect3DTexture8* m_texture = nullptr; // one reference
};

class PD3D81TextureMgr : public PTextureMgr
{
public:
    explicit PD3D81TextureMgr(IDirect3DDevice8* device);
    ~PD3D81TextureMgr() override;

    // Unbinds stage 0, has the device evict the managed textures, then deletes every texture.
    void Destroy() override;
    void SetTexture(PTexture* texture) override;
    PTexture* CreateTexture(uint32_t width, uint32_t height, PRS_FORMAT format,
                            uint32_t flags) override;
    PTexture* LoadFromMemory(const char* name, const void* data, uint32_t size,
                             uint32_t flags) override;
    PTexture* LoadFromFile(const char* name, uint32_t flags) override;

    // The render system takes the device away when it releases it; the textures left are then
    // only deleted, with no device call.
    void SetDevice(IDirect3DDevice8* device) { m_device = device; }

private:
    // Decodes an image into a managed texture of that many mip levels.
    using Decoder = std::function<HRESULT(UINT levels, IDirect3DTexture8** created)>;
    // The texture the decoder makes; throws PException "Error loading texture" with the name when
    // it fails.
    PTexture* Decode(const char* name, uint32_t flags, const Decoder& decode);

    IDirect3DDevice8* m_device; // not owned
};

// The engine format of a device format: 0 for any format the engine does not name.
PRS_FORMAT PD3D81EngineFormat(D3DFORMAT format);
// The device format of an engine format: anything not named is A8R8G8B8.
D3DFORMAT PD3D81DeviceFormat(uint32_t format);
