// The one device: keeps every state, checks every call, and hands clears, draws and presents to
// the backend.
#include "d3d8/D3D8Internal.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace d3d8
{
namespace
{

// The order r, g, b, a is part of what OnCall receives, so SetMaterial and SetLight both go
// through here to keep every colour as four consecutive numbers.
void AppendColor(std::vector<double>& args, const D3DCOLORVALUE& c)
{
    args.insert(args.end(), {c.r, c.g, c.b, c.a});
}

// Adds three numbers in the order x, y, z; SetLight uses it for the position and then the
// direction.
void AppendVector(std::vector<double>& args, const D3DVECTOR& v)
{
    args.insert(args.end(), {v.x, v.y, v.z});
}

// R8G8B8 is refused by name, whatever size BytesPerTexel gives it. Any other format counts as a
// texture format when its texel size is not 0.
bool IsTextureFormat(D3DFORMAT format)
{
    return format != D3DFMT_R8G8B8 && BytesPerTexel(format) != 0;
}

// A power of two has a single bit set, and subtracting 1 clears it and sets the bits below. For
// 64, 64 & 63 is 0, so it passes; for 96, 96 & 95 is 64, so it fails. Zero would pass the bit test
// and is therefore excluded first.
bool IsPowerOfTwo(UINT value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Finds the matrix inside state that a transform type names, or null for a type the device does
// not keep. SetTransform writes through the pointer and GetTransform reads through it, so both
// accept exactly the same types.
D3DMATRIX* TransformSlot(DeviceState& state, D3DTRANSFORMSTATETYPE type)
{
    switch (type)
    {
    case D3DTS_WORLD:
        return &state.world;
    case D3DTS_VIEW:
        return &state.view;
    case D3DTS_PROJECTION:
        return &state.projection;
    default:
        // The texture transforms are consecutive enum values, so the difference is the stage:
        // D3DTS_TEXTURE3 gives index 3. The upper bound keeps the index inside the array of
        // kMaxTextureStages matrices.
        if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
            return &state.textureTransforms[type - D3DTS_TEXTURE0];
        return nullptr;
    }
}

// The light a device uses for an index that is enabled before it was ever set.
D3DLIGHT8 DefaultLight()
{
    // The braces zero every field, so specular, ambient, position, range and attenuation stay 0
    // unless set below.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

} // namespace

// Expects present parameters that are ready to use, since the viewport and depth defaults are
// taken from them without a check here. The core is moved into m_core, so the body must use the
// member and not the emptied parameter.
Device::Device(IDirect3D8* direct3d, std::shared_ptr<DeviceCore> core,
               const D3DPRESENT_PARAMETERS& parameters, D3DDISPLAYMODE desktop)
    : m_direct3d(direct3d), m_core(std::move(core)), m_parameters(parameters), m_desktop(desktop)
{
    // The device keeps its Direct3D object alive with this reference; the destructor gives it
    // back.
    m_direct3d->AddRef();
    m_core->device = this;
    m_state = DefaultDeviceState(parameters.BackBufferWidth, parameters.BackBufferHeight,
                                 parameters.EnableAutoDepthStencil != 0);
}

// Undoes the constructor in reverse: bound resources go first, then the core forgets the device,
// then the drawing surface is dropped.
Device::~Device()
{
    {
        // The lock lives in an inner block so that it is released before the Direct3D object is.
        // That object's last release then does not run with the core's mutex held.
        std::lock_guard lock(m_core->mutex);
        ResetState();
        m_core->device = nullptr;
        m_core->backend->DestroySurface();
    }
    m_direct3d->Release();
}

// Drops every binding and returns to the defaults. The caller must hold the mutex, and must have
// stored the new m_parameters first, because the back buffer size and the depth setting are read
// from there. Neither m_lost nor m_inScene is touched.
void Device::ResetState()
{
    // The loop variable is a reference to the pointer, so setting it to null clears the slot
    // itself and no released texture can be released twice.
    for (Texture*& texture : m_textures)
    {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    if (m_stream)
        m_stream->Release();
    m_stream = nullptr;
    m_streamStride = 0;
    // Replacing the whole state also clears the raw texture pointers and ids in it, which must not
    // outlive the references released above.
    m_state = DefaultDeviceState(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                                 m_parameters.EnableAutoDepthStencil != 0);
}

// Reports a call to the backend while the caller holds the mutex. Methods do this before they
// check their arguments, so the backend also sees calls that are then refused, and a failure from
// it ends the call before any state changes. Arguments travel as doubles, which hold every 32-bit
// integer exactly.
HRESULT Device::Announce(const char* name, std::vector<double> args)
{
    // The namespace must be spelled out: inside the class the plain name finds this member and
    // hides the free function.
    return d3d8::Announce(*m_core->backend, name, std::move(args));
}

// Answers from the m_lost flag alone. Once the flag is set, the answer stays D3DERR_DEVICENOTRESET
// until a Reset succeeds.
HRESULT Device::TestCooperativeLevel()
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("TestCooperativeLevel", {});
    if (FAILED(hr))
        return hr;
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// The return type has no room for an error code, so a call the backend refuses reads as 0 bytes.
UINT Device::GetAvailableTextureMem()
{
    std::lock_guard lock(m_core->mutex);
    if (FAILED(Announce("GetAvailableTextureMem", {})))
        return 0;
    return m_core->backend->GetAvailableTextureMem();
}

// The device has nothing to discard itself; the backend's answer to the announcement is the
// result.
HRESULT Device::ResourceManagerDiscardBytes(DWORD bytes)
{
    std::lock_guard lock(m_core->mutex);
    return Announce("ResourceManagerDiscardBytes", {double(bytes)});
}

// The caller receives a reference of its own and must release it. The device's own reference,
// taken in the constructor, is separate.
HRESULT Device::GetDirect3D(IDirect3D8** direct3d)
{
    if (!direct3d)
        return D3DERR_INVALIDCALL;
    m_direct3d->AddRef();
    *direct3d = m_direct3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetDeviceCaps", {});
    if (FAILED(hr))
        return hr;
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_core->caps;
    return D3D_OK;
}

// A windowed device reports the desktop mode it was given at creation. A full-screen one builds
// the mode from its present parameters, in the order width, height, refresh rate, format, so the
// answer follows each successful Reset.
HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetDisplayMode", {});
    if (FAILED(hr))
        return hr;
    if (!mode)
        return D3DERR_INVALIDCALL;
    if (m_parameters.Windowed)
        *mode = m_desktop;
    else
        *mode = {m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                 m_parameters.FullScreen_RefreshRateInHz, m_parameters.BackBufferFormat};
    return D3D_OK;
}

// Runs in a fixed order: announce, refuse calls that cannot proceed, check the parameters, remake
// the surface, and only then replace the device's own settings. A refusal by the backend, a live
// default-pool resource, bad parameters or a surface failure all leave the device lost, so draws
// do nothing until a later Reset succeeds.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args;
    // A null pointer is announced with no arguments and refused further down, since the backend is
    // told before the check.
    if (parameters)
        AppendPresentArgs(args, *parameters);
    HRESULT hr = Announce("Reset", std::move(args));
    if (FAILED(hr))
    {
        m_lost = true;
        return hr;
    }
    // This refusal leaves m_lost as it was: a device that worked before the call still works after
    // it.
    if (!parameters || m_inScene)
        return D3DERR_INVALIDCALL;
    // Default-pool resources cannot survive the new surface: their owners release them first.
    if (m_core->liveDefaultPool > 0)
    {
        m_lost = true;
        return D3DERR_INVALIDCALL;
    }
    // Checks and surface creation work on a copy, so the caller's record changes only when the
    // Reset succeeds. It then receives the parameters as checked.
    D3DPRESENT_PARAMETERS checked = *parameters;
    hr = CheckPresentParameters(*m_core->backend, checked);
    if (SUCCEEDED(hr))
        hr = m_core->backend->ResetSurface(checked);
    if (FAILED(hr))
    {
        m_lost = true;
        return hr;
    }
    *parameters = checked;
    // Must come before ResetState, which takes the viewport size and the depth default from
    // m_parameters. ResetState also unbinds all textures and the stream, so the caller has to set
    // them again.
    m_parameters = checked;
    m_lost = false;
    ResetState();
    return D3D_OK;
}

// Only a plain present of the whole back buffer to the device's own window is supported: a source
// or target rectangle, another window or a dirty region is refused, and so is a present between
// BeginScene and EndScene.
HRESULT Device::Present(const RECT* source, const RECT* dest, HWND overrideWindow,
                        const void* dirtyRegion)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("Present", {});
    if (FAILED(hr))
        return hr;
    if (source || dest || overrideWindow || dirtyRegion || m_inScene)
        return D3DERR_INVALIDCALL;
    if (m_lost)
        return D3DERR_DEVICELOST;
    const HRESULT presented = m_core->backend->Present();
    // Only this code marks the device lost. Other backend failures go back to the caller without
    // changing the device.
    if (presented == D3DERR_DEVICELOST)
        m_lost = true;
    return presented;
}

// Checks the request against the adapter's caps and the rules for usage and pool before it
// allocates. The output pointer is cleared early, so each later failure leaves null there and not
// an old value.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("CreateTexture", {double(width), double(height), double(levels),
                                                  double(usage), double(format), double(pool)});
    if (FAILED(hr))
        return hr;
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const D3DCAPS8& caps = m_core->caps;
    // The zero test has to come before the power-of-two and chain-length steps, which expect real
    // sizes.
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth ||
        height > caps.MaxTextureHeight || !IsTextureFormat(format))
        return D3DERR_INVALIDCALL;
    // A row must fit the signed 32-bit pitch of a lock, whatever largest size the adapter reports.
    if (uint64_t(width) * BytesPerTexel(format) > uint64_t(INT32_MAX))
        return D3DERR_INVALIDCALL;
    // Size rules apply only when the adapter's caps ask for them. With the power-of-two flag set,
    // 256 by 64 passes and 256 by 100 does not; the square-only test below would refuse both.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
        (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
        return D3DERR_INVALIDCALL;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height)
        return D3DERR_INVALIDCALL;
    // Masking out the two known flags leaves any unknown bit, which is refused. Each flag may be
    // given alone, but not both together.
    if ((usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET)) != 0 ||
        (usage == (D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Dynamic textures need the adapter's cap and may not be managed, so the default and system
    // memory pools remain.
    if ((usage & D3DUSAGE_DYNAMIC) &&
        (!(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) || pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    // A level count of 0 asks for the full chain, and a count above the full chain is refused. The
    // 0 is replaced here so that the texture is built with an actual count.
    const UINT fullChain = FullChainLevels(width, height);
    if (levels == 0)
        levels = fullChain;
    if (levels > fullChain)
        return D3DERR_INVALIDCALL;
    // If the allocation throws, the assignment never happens and the caller's pointer stays null.
    // Catching it here turns the exception into a result code, as callers of this interface
    // expect.
    try
    {
        *texture = new Texture(m_core, width, height, levels, usage, format, pool);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr =
        Announce("CreateVertexBuffer", {double(length), double(usage), double(fvf), double(pool)});
    if (FAILED(hr))
        return hr;
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || (usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC)) != 0)
        return D3DERR_INVALIDCALL;
    // An FVF code of 0 means the buffer makes no promise about its vertices, so the length is not
    // checked against one. Any other code must be known and the buffer must hold at least one
    // vertex: with a 24-byte vertex, a length of 23 fails and 24 passes.
    if (fvf != 0 && (FvfStride(fvf) == 0 || length < FvfStride(fvf)))
        return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    try
    {
        *buffer = new VertexBuffer(m_core, length, usage, fvf, pool);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene without an EndScene fails and leaves the first one open.
// While the flag is set, Present and Reset are refused.
HRESULT Device::BeginScene()
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("BeginScene", {});
    if (FAILED(hr))
        return hr;
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("EndScene", {});
    if (FAILED(hr))
        return hr;
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

// Validates the call, cuts the rectangles to the viewport and passes on what is left. A lost
// device still checks its arguments, then reports success without calling the backend.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args{double(count), double(flags), double(color), z, double(stencil)};
    // The loop tests rects itself because it runs before the check that count and pointer agree; a
    // null pointer with a count of 3 must not be read.
    for (DWORD i = 0; rects && i < count; ++i)
        args.insert(args.end(), {double(rects[i].x1), double(rects[i].y1), double(rects[i].x2),
                                 double(rects[i].y2)});
    const HRESULT hr = Announce("Clear", std::move(args));
    if (FAILED(hr))
        return hr;
    // A count and a pointer must come together or not at all, and at least one known clear flag is
    // needed.
    if ((count > 0) != (rects != nullptr) || flags == 0 ||
        (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_INVALIDCALL;
    const bool depth = m_parameters.EnableAutoDepthStencil != 0;
    if ((flags & D3DCLEAR_ZBUFFER) && !depth)
        return D3DERR_INVALIDCALL;
    // Stencil can be cleared only when the automatic depth buffer has the one accepted format with
    // stencil bits, D24S8.
    if ((flags & D3DCLEAR_STENCIL) &&
        (!depth || m_parameters.AutoDepthStencilFormat != D3DFMT_D24S8))
        return D3DERR_INVALIDCALL;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(z >= 0.0f && z <= 1.0f))
        return D3DERR_INVALIDCALL;
    if (m_lost)
        return D3D_OK;

    ClearCall clear{{}, flags, color, z, stencil};
    const D3DVIEWPORT8& vp = m_state.viewport;
    // The viewport's corners are converted to signed values to match the rectangle fields.
    // SetViewport keeps the viewport inside the back buffer, so these sums stay within its size.
    const LONG left = LONG(vp.X), top = LONG(vp.Y);
    const LONG right = LONG(vp.X + vp.Width), bottom = LONG(vp.Y + vp.Height);
    for (DWORD i = 0; i < count; ++i)
    {
        // With a viewport of 640 by 480 at the origin, a rectangle from (600, 400) to (700, 500)
        // becomes (600, 400) to (640, 480).
        const D3DRECT clipped{std::max(rects[i].x1, left), std::max(rects[i].y1, top),
                              std::min(rects[i].x2, right), std::min(rects[i].y2, bottom)};
        // Empty and inverted rectangles are dropped here. If none is left, the call must stop
        // below, because the backend reads an empty list as the whole viewport.
        if (clipped.x1 < clipped.x2 && clipped.y1 < clipped.y2)
            clear.rects.push_back(clipped);
    }
    // Rectangles that all fall outside the viewport clear nothing.
    if (count > 0 && clear.rects.empty())
        return D3D_OK;
    return m_core->backend->Clear(clear, m_state);
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args{double(type)};
    // The matrix is announced as 16 numbers, row by row, after the transform type.
    if (matrix)
        args.insert(args.end(), &matrix->m[0][0], &matrix->m[0][0] + 16);
    const HRESULT hr = Announce("SetTransform", std::move(args));
    if (FAILED(hr))
        return hr;
    D3DMATRIX* slot = TransformSlot(m_state, type);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    *slot = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetTransform", {double(type)});
    if (FAILED(hr))
        return hr;
    const D3DMATRIX* slot = TransformSlot(m_state, type);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

// Accepts a viewport only if it lies inside the back buffer and its depth range inside 0 to 1. A
// refused viewport leaves the current one in place.
HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args;
    if (viewport)
        args = {double(viewport->X),      double(viewport->Y), double(viewport->Width),
                double(viewport->Height), viewport->MinZ,      viewport->MaxZ};
    const HRESULT hr = Announce("SetViewport", std::move(args));
    if (FAILED(hr))
        return hr;
    if (!viewport)
        return D3DERR_INVALIDCALL;
    // The sums are made in 64 bits because 32 bits could wrap: X of 4294967295 plus a width of 2
    // would become 1 and pass the test.
    const uint64_t right = uint64_t(viewport->X) + viewport->Width;
    const uint64_t bottom = uint64_t(viewport->Y) + viewport->Height;
    if (right > m_parameters.BackBufferWidth || bottom > m_parameters.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    // MinZ at least 0, MaxZ at most 1 and MinZ not above MaxZ together bound both values. The
    // negated form also refuses NaN.
    if (!(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ))
        return D3DERR_INVALIDCALL;
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetViewport", {});
    if (FAILED(hr))
        return hr;
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

// Announces 17 numbers, four colours and then the power, and stores the material without checking
// its values.
HRESULT Device::SetMaterial(const D3DMATERIAL8* material)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args;
    if (material)
    {
        AppendColor(args, material->Diffuse);
        AppendColor(args, material->Ambient);
        AppendColor(args, material->Specular);
        AppendColor(args, material->Emissive);
        args.push_back(material->Power);
    }
    const HRESULT hr = Announce("SetMaterial", std::move(args));
    if (FAILED(hr))
        return hr;
    if (!material)
        return D3DERR_INVALIDCALL;
    m_state.material = *material;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetMaterial", {});
    if (FAILED(hr))
        return hr;
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_state.material;
    return D3D_OK;
}

// Stores a light without switching it on or off: replacing the light in an enabled slot keeps it
// enabled, and a new slot stays off until LightEnable.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light)
{
    std::lock_guard lock(m_core->mutex);
    std::vector<double> args{double(index)};
    if (light)
    {
        args.push_back(double(light->Type));
        // The colours follow the order diffuse, specular, ambient here, while SetMaterial sends
        // ambient before specular.
        AppendColor(args, light->Diffuse);
        AppendColor(args, light->Specular);
        AppendColor(args, light->Ambient);
        AppendVector(args, light->Position);
        AppendVector(args, light->Direction);
        args.insert(args.end(),
                    {light->Range, light->Falloff, light->Attenuation0, light->Attenuation1,
                     light->Attenuation2, light->Theta, light->Phi});
    }
    const HRESULT hr = Announce("SetLight", std::move(args));
    if (FAILED(hr))
        return hr;
    if (index >= kMaxLights || !light)
        return D3DERR_INVALIDCALL;
    // The negated comparison refuses a negative range and NaN; infinity passes it and needs its
    // own test.
    if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL ||
        !(light->Range >= 0.0f) || std::isinf(light->Range))
        return D3DERR_INVALIDCALL;
    m_state.lights[index].set = true;
    m_state.lights[index].light = *light;
    return D3D_OK;
}

// A slot that neither SetLight nor LightEnable has touched is an error, not a default light.
HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetLight", {double(index)});
    if (FAILED(hr))
        return hr;
    if (index >= kMaxLights || !light || !m_state.lights[index].set)
        return D3DERR_INVALIDCALL;
    *light = m_state.lights[index].light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("LightEnable", {double(index), double(enable)});
    if (FAILED(hr))
        return hr;
    if (index >= kMaxLights)
        return D3DERR_INVALIDCALL;
    LightSlot& slot = m_state.lights[index];
    // Disabling an unset light also fills the slot, so GetLight and GetLightEnable succeed for the
    // index afterwards.
    if (!slot.set)
    {
        slot.set = true;
        slot.light = DefaultLight();
    }
    // Any non-zero value is stored as 1, so enabling with 5 reads back as 1.
    slot.enabled = enable ? 1 : 0;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetLightEnable", {double(index)});
    if (FAILED(hr))
        return hr;
    if (index >= kMaxLights || !enable || !m_state.lights[index].set)
        return D3DERR_INVALIDCALL;
    *enable = m_state.lights[index].enabled;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("SetRenderState", {double(state), double(value)});
    if (FAILED(hr))
        return hr;
    // The state number indexes the array directly, so it must be checked first. Values are stored
    // unchecked, and their meaning is left to the backend.
    if (state == 0 || state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    m_state.renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetRenderState", {double(state)});
    if (FAILED(hr))
        return hr;
    if (state == 0 || state >= D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

// Binds a texture to a stage, or unbinds the stage when given null. The device accepts only its
// own texture class made over the same core.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    std::lock_guard lock(m_core->mutex);
    // The cast gives null both for a null argument and for a foreign object. Both are announced as
    // id 0, and the check below tells them apart by the original pointer.
    Texture* ours = dynamic_cast<Texture*>(texture);
    const HRESULT hr =
        Announce("SetTexture", {double(stage), ours ? double(ours->Store().id) : 0.0});
    if (FAILED(hr))
        return hr;
    if (stage >= kMaxTextureStages || (texture && (!ours || ours->Core() != m_core.get())))
        return D3DERR_INVALIDCALL;
    // The new texture is referenced before the old one is released. When the same texture is bound
    // again and the stage holds its last reference, the other order would destroy it in between.
    if (ours)
        ours->AddRef();
    if (m_textures[stage])
        m_textures[stage]->Release();
    // m_textures holds the reference, while the state passed to the backend holds the matching
    // store pointer and id. All three must change together, or a draw could read the store of a
    // released texture.
    m_textures[stage] = ours;
    m_state.textures[stage] = ours ? &ours->Store() : nullptr;
    m_state.textureIds[stage] = ours ? ours->Store().id : 0;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetTexture", {double(stage)});
    if (FAILED(hr))
        return hr;
    if (stage >= kMaxTextureStages || !texture)
        return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    // The caller owns this extra reference. A stage with nothing bound gives null and still
    // succeeds.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr =
        Announce("SetTextureStageState", {double(stage), double(type), double(value)});
    if (FAILED(hr))
        return hr;
    // Both indexes are checked before the two-level array is touched; type 0 is refused along with
    // types past the end.
    if (stage >= kMaxTextureStages || type == 0 || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    m_state.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetTextureStageState", {double(stage), double(type)});
    if (FAILED(hr))
        return hr;
    if (stage >= kMaxTextureStages || type == 0 || type >= D3DTSS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

// The common end of both draw calls, run with the mutex held by the caller. It checks the vertices
// against the current FVF code and the bytes available, then gives the backend exactly the bytes
// the primitives take.
HRESULT Device::SubmitDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* vertices,
                           size_t available, UINT stride)
{
    const DWORD fvf = m_state.vertexShader;
    const UINT fvfStride = FvfStride(fvf);
    // A stride larger than the FVF vertex is allowed, and the extra bytes are padding between
    // vertices. A smaller one would make vertices overlap.
    if (fvfStride == 0 || stride < fvfStride)
        return D3DERR_INVALIDCALL;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDCALL;
    if (primitiveCount > m_core->caps.MaxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    // A vertex count of 0 for a non-zero primitive count means the count did not fit 32 bits;
    // without this test such a draw would need 0 bytes and pass the size check.
    const UINT vertexCount = VertexCountOf(type, primitiveCount);
    if (primitiveCount > 0 && vertexCount == 0)
        return D3DERR_INVALIDCALL;
    // Two triangles of a list take 6 vertices; at a stride of 24 that is 144 bytes. The product is
    // made in 64 bits so that large counts cannot wrap below available.
    const uint64_t needed = uint64_t(vertexCount) * stride;
    if (needed > available)
        return D3DERR_INVALIDCALL;
    // Comes after the checks, so a bad draw fails even on a lost device, while a valid one
    // succeeds without drawing.
    if (primitiveCount == 0 || m_lost)
        return D3D_OK;
    return m_core->backend->Draw(
        DrawCall{type, primitiveCount, fvf, stride, {vertices, size_t(needed)}}, m_state);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr =
        Announce("DrawPrimitive", {double(type), double(startVertex), double(primitiveCount)});
    if (FAILED(hr))
        return hr;
    // A locked buffer may still be being written, so it cannot be drawn from. The null test must
    // stay first, as the next test uses the pointer.
    if (!m_stream || m_stream->IsLocked() || m_streamStride == 0)
        return D3DERR_INVALIDCALL;
    const std::vector<BYTE>& bytes = m_stream->Bytes();
    // Start vertex 4 at a stride of 32 begins at byte 128; a 320-byte buffer then leaves 192
    // bytes, enough for 6 vertices. A start exactly at the end is let through with 0 bytes left,
    // and SubmitDraw refuses it if any vertices are needed.
    const uint64_t start = uint64_t(startVertex) * m_streamStride;
    if (start > bytes.size())
        return D3DERR_INVALIDCALL;
    return SubmitDraw(type, primitiveCount, bytes.data() + start, bytes.size() - size_t(start),
                      m_streamStride);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                UINT stride)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr =
        Announce("DrawPrimitiveUP", {double(type), double(primitiveCount), double(stride)});
    if (FAILED(hr))
        return hr;
    if (!vertices || stride == 0)
        return D3DERR_INVALIDCALL;
    // The caller's memory holds exactly the vertices the primitives take.
    const uint64_t available = uint64_t(VertexCountOf(type, primitiveCount)) * stride;
    // The result is kept, not returned at once, because the stream has to be unbound whether or
    // not the draw succeeded. The backend must finish reading the vertices during the call, as the
    // memory belongs to the caller.
    const HRESULT drawn =
        SubmitDraw(type, primitiveCount, static_cast<const BYTE*>(vertices), available, stride);
    // A memory draw leaves stream 0 unbound, as the caller's memory took its place.
    if (m_stream)
        m_stream->Release();
    m_stream = nullptr;
    m_streamStride = 0;
    return drawn;
}

// Binds a vertex buffer and its stride for DrawPrimitive; a null buffer unbinds, after which
// DrawPrimitive fails. The stride is not compared with the vertex format here, since the FVF code
// may still change; SubmitDraw does that at each draw.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    std::lock_guard lock(m_core->mutex);
    VertexBuffer* ours = dynamic_cast<VertexBuffer*>(buffer);
    const HRESULT hr = Announce("SetStreamSource",
                                {double(stream), ours ? double(ours->Id()) : 0.0, double(stride)});
    if (FAILED(hr))
        return hr;
    if (stream >= m_core->caps.MaxStreams || (buffer && (!ours || ours->Core() != m_core.get())))
        return D3DERR_INVALIDCALL;
    // Taken before the old buffer is released, so that setting the bound buffer again, for example
    // with another stride, cannot destroy it.
    if (ours)
        ours->AddRef();
    if (m_stream)
        m_stream->Release();
    m_stream = ours;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetStreamSource", {double(stream)});
    if (FAILED(hr))
        return hr;
    if (stream >= m_core->caps.MaxStreams || !buffer || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = m_stream;
    // The caller must release the buffer it receives; with none bound it gets null and a success
    // result.
    if (m_stream)
        m_stream->AddRef();
    *stride = m_streamStride;
    return D3D_OK;
}

// Only FVF codes with a known vertex size are accepted as handles. A refused handle leaves the
// earlier code in force for later draws.
HRESULT Device::SetVertexShader(DWORD handle)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("SetVertexShader", {double(handle)});
    if (FAILED(hr))
        return hr;
    if (FvfStride(handle) == 0)
        return D3DERR_INVALIDCALL;
    m_state.vertexShader = handle;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetVertexShader", {});
    if (FAILED(hr))
        return hr;
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = m_state.vertexShader;
    return D3D_OK;
}

// Only 0, which means no pixel shader, is accepted; any other handle is refused after it has been
// announced.
HRESULT Device::SetPixelShader(DWORD handle)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("SetPixelShader", {double(handle)});
    if (FAILED(hr))
        return hr;
    if (handle != 0)
        return D3DERR_INVALIDCALL;
    m_state.pixelShader = handle;
    return D3D_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle)
{
    std::lock_guard lock(m_core->mutex);
    const HRESULT hr = Announce("GetPixelShader", {});
    if (FAILED(hr))
        return hr;
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = m_state.pixelShader;
    return D3D_OK;
}

} // namespace d3d8
