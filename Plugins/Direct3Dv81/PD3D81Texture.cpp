/*
 * Wraps Direct3D textures for the engine: it creates empty ones, decodes images from memory or a
 * file, gives the processor access to the pixels and binds a texture to stage 0. A new device
 * texture goes through Attach, which takes over its reference, and Release gives that up after
 * ending an open lock. The flags kept by Attach later decide how Lock opens the texture.
 * CreateTexture reports failure with a null result, while a failed decode throws.
 */
#include "Plugins/Direct3Dv81/PD3D81Texture.h"

#include "Core/PDump.h"
#include "Core/PException.h"
#include "Core/PString.h"
#include "d3d8/D3DX8.h"

namespace
{
// Bit 0 of the load flags asks for the whole mipmap chain.
constexpr uint32_t LOAD_MIPMAPS = 1;

void TraceCreationFailure(HRESULT result, uint32_t width, uint32_t height)
{
    if (result == E_OUTOFMEMORY)
    {
        PDumpMsg("D3D: Couldn't create texture ( out of mem )\n");
    }
    else if (result == D3DERR_OUTOFVIDEOMEMORY)
    {
        PDumpMsg("D3D: Couldn't create texture ( out of vid mem )\n");
    }
    else if (result == D3DERR_INVALIDCALL)
    {
        PDumpMsg("D3D: Couldn't create texture ( invalid call )\n");
    }
    // The size is logged for every failure, after the reason when that is one of the three known
    // codes.
    PDumpMsg("D3D: Couldn't create texture (%d, %d)\n", static_cast<int>(width),
             static_cast<int>(height));
}
} // namespace

PRS_FORMAT PD3D81EngineFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        return PRS_FMT_A8R8G8B8;
    case D3DFMT_X8R8G8B8:
        return PRS_FMT_X8R8G8B8;
    case D3DFMT_R5G6B5:
        return PRS_FMT_R5G6B5;
    case D3DFMT_X1R5G5B5:
        return PRS_FMT_X1R5G5B5;
    default:
        return PRS_FMT_UNKNOWN;
    }
}

// Not an exact inverse of PD3D81EngineFormat: an unknown engine format becomes A8R8G8B8, while an
// unlisted device format is reported as unknown.
D3DFORMAT PD3D81DeviceFormat(uint32_t format)
{
    switch (format)
    {
    case PRS_FMT_X8R8G8B8:
        return D3DFMT_X8R8G8B8;
    case PRS_FMT_R5G6B5:
        return D3DFMT_R5G6B5;
    case PRS_FMT_X1R5G5B5:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_A8R8G8B8;
    }
}

PD3D81Texture::~PD3D81Texture()
{
    Release();
}

// Takes over the caller's reference without adding one, so the caller must not release the
// texture. Passing null just empties the object.
void PD3D81Texture::Attach(IDirect3DTexture8* texture, uint32_t flags, bool reportFormat)
{
    Release();
    m_texture = texture;
    m_dynamic = static_cast<int32_t>(flags);
    D3DSURFACE_DESC desc{};
    if (m_texture != nullptr && SUCCEEDED(m_texture->GetLevelDesc(0, &desc)))
    {
        // The size is read from the device texture because D3DX may adjust the requested one, for
        // example to a power of two.
        m_width = desc.Width;
        m_height = desc.Height;
        if (reportFormat)
        {
            m_format = PD3D81EngineFormat(desc.Format);
        }
    }
}

void PD3D81Texture::Release()
{
    if (m_texture == nullptr)
    {
        return;
    }
    // A data pointer that is still set means a lock is open, and it has to end before the
    // reference goes.
    if (m_data != nullptr)
    {
        m_texture->UnlockRect(0);
        m_data = nullptr;
        m_pitch = 0;
    }
    m_texture->Release();
    m_texture = nullptr;
}

// Returns 1 on success and 0 on failure, with the pointer and pitch cleared. Rows are m_pitch
// bytes apart, which can be more than the width needs. For a static texture the pointer starts at
// the corner of the given area; a dynamic one ignores the area and is locked whole.
int PD3D81Texture::Lock(const RECT* area)
{
    m_data = nullptr;
    m_pitch = 0;
    if (m_texture == nullptr)
    {
        return 0;
    }
    D3DLOCKED_RECT locked{};
    if (m_dynamic == 0)
    {
        // A static texture is locked to be read back.
        if (FAILED(m_texture->LockRect(0, &locked, area, D3DLOCK_READONLY)))
        {
            return 0;
        }
    }
    else if (FAILED(m_texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)) &&
             FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
    {
        return 0;
    }
    // After a discarding lock the old pixels are undefined, so the caller has to write the whole
    // surface. The plain second attempt serves the managed texture that CreateTexture falls back
    // to, which is not dynamic and cannot be discarded.
    m_data = locked.pBits;
    m_pitch = static_cast<uint32_t>(locked.Pitch);
    return 1;
}

void PD3D81Texture::Unlock()
{
    if (m_texture == nullptr)
    {
        return;
    }
    m_texture->UnlockRect(0);
    // Clearing the pointer also tells Release that no lock is left to end.
    m_data = nullptr;
    m_pitch = 0;
}

PD3D81TextureMgr::PD3D81TextureMgr(IDirect3DDevice8* device) : m_device(device) {}

PD3D81TextureMgr::~PD3D81TextureMgr()
{
    // Calls the base version directly, leaving out the device calls that Destroy makes.
    PItemMgr::Destroy();
}

void PD3D81TextureMgr::Destroy()
{
    if (m_device != nullptr)
    {
        // The device holds a reference to the bound texture, so it is unbound first; otherwise
        // deleting the items would not free it. The discard with 0 then evicts all managed
        // textures from video memory.
        m_device->SetTexture(0, nullptr);
        m_device->ResourceManagerDiscardBytes(0);
    }
    PItemMgr::Destroy();
}

void PD3D81TextureMgr::SetTexture(PTexture* texture)
{
    if (m_device == nullptr)
    {
        return;
    }
    const auto* const ours = dynamic_cast<const PD3D81Texture*>(texture);
    // Null, or a texture of another class, unbinds stage 0.
    m_device->SetTexture(0, ours != nullptr ? ours->GetDeviceTexture() : nullptr);
}

PTexture* PD3D81TextureMgr::CreateTexture(uint32_t width, uint32_t height, PRS_FORMAT format,
                                          uint32_t flags)
{
    const D3DFORMAT deviceFormat = PD3D81DeviceFormat(format);
    IDirect3DTexture8* created = nullptr;
    // Starting from a failure code sends a missing device down the same path as a failed creation,
    // logged as an invalid call.
    HRESULT result = D3DERR_INVALIDCALL;
    if (m_device != nullptr)
    {
        // Non-zero flags ask for a texture the processor writes, zero for a render target. Either
        // way there is a single level.
        if (flags != 0)
        {
            result = D3DXCreateTexture(m_device, width, height, 1, D3DUSAGE_DYNAMIC, deviceFormat,
                                       D3DPOOL_DEFAULT, &created);
            // A device without dynamic textures still gets one the processor can write.
            if (FAILED(result))
            {
                result = D3DXCreateTexture(m_device, width, height, 1, 0, deviceFormat,
                                           D3DPOOL_MANAGED, &created);
            }
        }
        else
        {
            result = D3DXCreateTexture(m_device, width, height, 1, D3DUSAGE_RENDERTARGET,
                                       deviceFormat, D3DPOOL_DEFAULT, &created);
        }
    }
    if (FAILED(result) || created == nullptr)
    {
        TraceCreationFailure(result, width, height);
        return nullptr;
    }
    auto* const texture = new PD3D81Texture; // owned by the list
    texture->Attach(created, flags, true);
    AddItem(texture, MANUAL_NAME);
    return texture;
}

PTexture* PD3D81TextureMgr::LoadFromMemory(const char* name, const void* data, uint32_t size,
                                           uint32_t flags)
{
    if (data == nullptr || size == 0)
    {
        return nullptr;
    }
    // The size and format come from the image itself, and the final 0 before the null pointers
    // turns colour keying off. Direct3D keeps a system memory copy of managed textures, so they
    // survive a device reset.
    return Decode(name, flags,
                  [&](UINT levels, IDirect3DTexture8** created)
                  {
                      return D3DXCreateTextureFromFileInMemoryEx(
                          m_device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, levels, 0,
                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                          nullptr, created);
                  });
}

PTexture* PD3D81TextureMgr::LoadFromFile(const char* name, uint32_t flags)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    return Decode(name, flags,
                  [&](UINT levels, IDirect3DTexture8** created)
                  {
                      return D3DXCreateTextureFromFileExA(
                          m_device, name, D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, D3DFMT_UNKNOWN,
                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                          created);
                  });
}

PTexture* PD3D81TextureMgr::Decode(const char* name, uint32_t flags, const Decoder& decode)
{
    IDirect3DTexture8* created = nullptr;
    // Only bit 0 counts: flags 3 give the full chain, which for 256 by 256 is nine levels, and
    // flags 2 give one level.
    const UINT levels = (flags & LOAD_MIPMAPS) != 0 ? D3DX_DEFAULT : 1;
    if (m_device == nullptr || FAILED(decode(levels, &created)) || created == nullptr)
    {
        PString message;
        message.Format("Error loading texture \"%s\"", name != nullptr ? name : "");
        PTHROW(static_cast<const char*>(message));
    }
    // Not listed: the engine's loader adds it under its name.
    auto* const texture = new PD3D81Texture;
    // The 0 marks the texture as static, so Lock opens it read-only, and the false leaves m_format
    // untouched.
    texture->Attach(created, 0, false);
    return texture;
}
