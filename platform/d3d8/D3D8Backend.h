// The seam between the one device implementation, which keeps all state and owns all resource
// memory, and a backend that draws (OpenGL) or records (tests). The device calls the backend on
// the thread that calls the device; only Draw, Clear, Present and the creation calls need a
// current drawing context, and a backend must touch no texture memory except from those.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "d3d8/D3D8.h"

namespace d3d8
{

// Light indices the device accepts: 0 to kMaxLights - 1.
constexpr DWORD kMaxLights = 32;
constexpr DWORD kMaxTextureStages = 8;

// Bytes per texel of a texture format; 0 for a format that cannot hold a texture.
UINT BytesPerTexel(D3DFORMAT format);
// Bytes per vertex of an FVF code; 0 for a code the layer does not know.
UINT FvfStride(DWORD fvf);
// Vertices that count primitives of a type take; 0 for an unknown type and for a count whose
// vertices do not fit 32 bits.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

// One mip level: texels in the texture's format, rows of pitch bytes, top row first.
struct TextureLevel
{
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    std::vector<BYTE> bytes;
};

// The memory of one texture. The device writes it through locks (on any thread; callers keep a
// texture that another thread fills out of drawing with their own lock); version grows with every
// writing unlock, so a backend uploads when the version it last saw is older.
struct TextureStore
{
    uint64_t id = 0; // unique per process, never reused
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    DWORD usage = 0;
    std::vector<TextureLevel> levels;
    std::atomic<uint64_t> version{0};
};

struct LightSlot
{
    bool set = false; // SetLight (or LightEnable, which sets the default light) was called
    BOOL enabled = 0;
    D3DLIGHT8 light{};
};

// Everything a draw depends on. Texture pointers stay valid while bound (the device holds a
// reference); the stream source is given to Draw as bytes.
struct DeviceState
{
    std::array<DWORD, D3DRS_COUNT> renderStates{};
    std::array<std::array<DWORD, D3DTSS_COUNT>, kMaxTextureStages> stageStates{};
    std::array<const TextureStore*, kMaxTextureStages> textures{};
    // The ids of the bound textures (0 for none): a copy of the state can name its textures
    // after they are gone.
    std::array<uint64_t, kMaxTextureStages> textureIds{};
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    std::array<D3DMATRIX, kMaxTextureStages> textureTransforms{};
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    std::array<LightSlot, kMaxLights> lights{};
    DWORD vertexShader = 0; // the FVF code
    DWORD pixelShader = 0;
    UINT backBufferWidth = 0;
    UINT backBufferHeight = 0;
};

// The state of a device right after creation or Reset, for a back buffer of the given size.
DeviceState DefaultDeviceState(UINT backBufferWidth, UINT backBufferHeight, bool depthBuffer);

// A draw handed to the backend: the vertices of exactly the primitives to draw.
struct DrawCall
{
    D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
    UINT primitiveCount = 0;
    DWORD fvf = 0;
    UINT stride = 0;
    std::span<const BYTE> vertices;
};

struct ClearCall
{
    std::vector<D3DRECT> rects; // already clipped to the viewport; empty: the whole viewport
    DWORD flags = 0;
    D3DCOLOR color = 0;
    float z = 1.0f;
    DWORD stencil = 0;
};

// A device call as the backend sees it before the device acts on it: its name (the method's) and
// its arguments in order, with pointers to records spread out field by field, resources as their
// ids (0 for null) and window handles as 1 or 0. For example CreateDevice: adapter, type, focus
// window, behaviour, then the present parameters (width, height, format, count, multisample,
// swap effect, window, windowed, auto depth, depth format, flags, refresh, interval); Reset: the
// present parameters; LockRect: texture id, level, flags, then the rect when given;
// VertexBufferLock: buffer id, offset, size, flags.
struct CallInfo
{
    const char* name = "";
    std::vector<double> args;
};

class D3D8Backend
{
public:
    virtual ~D3D8Backend() = default;

    // Every call of the Direct3D object, the device and its resources, before the device acts
    // on it. A failure result makes the call fail with it and change nothing. Texture locks come
    // here from whichever thread locks, so this must be safe to call from any thread.
    virtual HRESULT OnCall(const CallInfo& call) = 0;

    // Adapter 0, the only adapter.
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
    virtual std::vector<D3DDISPLAYMODE> GetModes() = 0;
    virtual void GetIdentifier(D3DADAPTER_IDENTIFIER8* identifier) = 0;
    virtual void GetCaps(D3DCAPS8* caps) = 0;
    virtual UINT GetAvailableTextureMem() = 0;

    // The device's drawing surface: made at creation, remade at Reset, dropped at destruction.
    virtual HRESULT CreateSurface(HWND window, DWORD behaviorFlags,
                                  const D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual HRESULT ResetSurface(const D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual void DestroySurface() = 0;

    virtual HRESULT Clear(const ClearCall& clear, const DeviceState& state) = 0;
    virtual HRESULT Draw(const DrawCall& draw, const DeviceState& state) = 0;
    // D3DERR_DEVICELOST marks the device lost until a successful Reset.
    virtual HRESULT Present() = 0;

    // A texture's memory is going away (its last reference was released, on the releasing
    // thread); a backend drops what it made of it later, on its drawing thread.
    virtual void TextureDestroyed(uint64_t textureId) = 0;
};

using BackendFactory = std::function<std::shared_ptr<D3D8Backend>()>;

// Chooses the backend of every later Direct3DCreate8; an empty factory restores the default.
// Answers the factory chosen before.
BackendFactory SetBackendFactory(BackendFactory factory);
// The default backend factory (the recording backend while none is set, until a drawing backend
// registers itself). Answers the default set before.
BackendFactory SetDefaultBackendFactory(BackendFactory factory);

// A Direct3D object over a given backend (its one reference belongs to the caller).
IDirect3D8* CreateDirect3D(std::shared_ptr<D3D8Backend> backend);

} // namespace d3d8
