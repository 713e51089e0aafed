// The classes behind the Direct3D 8 interfaces, shared by the files that implement them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "d3d8/D3D8Backend.h"

namespace d3d8
{

class Device;

// What a device's resources share with it. Resources keep the core alive, so a texture that
// outlives its device (the engine frees fonts after the renderer released the device) still
// finds a mutex and a backend to talk to.
struct DeviceCore
{
    std::recursive_mutex mutex;
    std::shared_ptr<D3D8Backend> backend;
    D3DCAPS8 caps{};
    int liveDefaultPool = 0;  // textures and vertex buffers in D3DPOOL_DEFAULT
    Device* device = nullptr; // null once the device was released
};

// Sends a call to the backend first; a failure there is the call's answer.
HRESULT Announce(D3D8Backend& backend, const char* name, std::vector<double> args);

// The number of levels of a full mip chain for that size.
UINT FullChainLevels(UINT width, UINT height);

class Texture final : public RefCounted<IDirect3DTexture8>
{
public:
    // Makes the memory of every level; throws std::bad_alloc when it cannot.
    Texture(std::shared_ptr<DeviceCore> core, UINT width, UINT height, UINT levels, DWORD usage,
            D3DFORMAT format, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    const TextureStore& Store() const { return m_store; }
    const DeviceCore* Core() const { return m_core.get(); }
    // Writes a level whatever its pool (the loaders fill textures no caller may lock); refused
    // while the level is locked.
    HRESULT Fill(UINT level, const std::function<void(BYTE* bits, UINT pitch)>& writer);

private:
    ~Texture() override;

    std::shared_ptr<DeviceCore> m_core;
    TextureStore m_store;
    std::vector<DWORD> m_lockFlags; // per level
    std::vector<bool> m_locked;     // per level
};

class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer8>
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    VertexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage, DWORD fvf,
                 D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    uint64_t Id() const { return m_id; }
    bool IsLocked() const { return m_isLocked; }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    const DeviceCore* Core() const { return m_core.get(); }

private:
    ~VertexBuffer() override;

    std::shared_ptr<DeviceCore> m_core;
    uint64_t m_id;
    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
    std::vector<BYTE> m_bytes;
    bool m_isLocked = false;
};

class Device final : public RefCounted<IDirect3DDevice8>
{
public:
    // parameters were checked and the surface made; direct3d gets a reference.
    Device(IDirect3D8* direct3d, std::shared_ptr<DeviceCore> core,
           const D3DPRESENT_PARAMETERS& parameters, D3DDISPLAYMODE desktop);

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow,
                    const void* dirtyRegion) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    HRESULT GetPixelShader(DWORD* handle) override;

private:
    ~Device() override;

    // Drops the bound textures and stream source and returns every state to its default.
    void ResetState();
    HRESULT Announce(const char* name, std::vector<double> args);
    HRESULT SubmitDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* vertices,
                       size_t available, UINT stride);

    IDirect3D8* m_direct3d; // one reference
    std::shared_ptr<DeviceCore> m_core;
    D3DPRESENT_PARAMETERS m_parameters;
    D3DDISPLAYMODE m_desktop;
    DeviceState m_state;
    std::array<Texture*, kMaxTextureStages> m_textures{}; // one reference each
    VertexBuffer* m_stream = nullptr;                     // one reference
    UINT m_streamStride = 0;
    bool m_inScene = false;
    bool m_lost = false;
};

// Checks present parameters against the adapter and fills in what they leave to it (a zero
// windowed size takes the desktop's, a zero back-buffer count becomes 1).
HRESULT CheckPresentParameters(D3D8Backend& backend, D3DPRESENT_PARAMETERS& parameters);

// The present parameters as call arguments, in field order.
void AppendPresentArgs(std::vector<double>& args, const D3DPRESENT_PARAMETERS& parameters);

// A new resource id, unique in the process.
uint64_t NextResourceId();

} // namespace d3d8
