#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "Plugins/Direct3Dv81/PD3D81States.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/PDump.h"
#include "Core/PException.h"
#include "Core/PVertexBuffer.h"
#include "Plugins/Direct3Dv81/PD3D81Font.h"
#include "Plugins/Direct3Dv81/PD3D81IMRenderer.h"
#include "Plugins/Direct3Dv81/PD3D81RenderWindow.h"
#include "Plugins/Direct3Dv81/PD3D81Resource.h"
#include "Plugins/Direct3Dv81/PD3D81Texture.h"
#include "Plugins/Direct3Dv81/PD3D81VertexBuffer.h"
#include "d3d8/D3DX8.h"
#include "win32/Win32Window.h"

namespace
{
// The smallest display mode the mode list offers.
constexpr uint32_t MIN_MODE_WIDTH = 512;
constexpr uint32_t MIN_MODE_HEIGHT = 384;
// The desktop mode assumed when the adapter cannot say.
constexpr uint32_t FALLBACK_DESKTOP_WIDTH = 1024;
constexpr uint32_t FALLBACK_DESKTOP_HEIGHT = 768;

// Default projection: 60 degrees, square aspect, depth 10 to 1000.
constexpr float DEFAULT_FOV = 1.0471976f;
constexpr float DEFAULT_ASPECT = 1.0f;
constexpr float DEFAULT_NEAR = 10.0f;
constexpr float DEFAULT_FAR = 1000.0f;

struct CreationAttempt
{
    D3DFORMAT depthFormat;
    DWORD behaviour;
};

// Tried in order until a device is made: a 24-bit depth buffer with hardware vertex processing,
// then 16 bits, and only then software vertex processing. The movie plug-in fills a texture from
// its own thread, so every attempt is multithreaded.
constexpr CreationAttempt CREATION_ATTEMPTS[] = {
    {D3DFMT_D24X8, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DFMT_D16, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DFMT_D16, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
};

uint32_t BitsPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_R8G8B8:
        return 32;
    default:
        return 16;
    }
}

// The window's client area takes the new back buffer's size, the window centred on the screen
// again as it was made: the picture is then shown one pixel a pixel, and the pointer's place in
// the client area is its place in the back buffer.
void FitWindow(HWND window, uint32_t width, uint32_t height)
{
    RECT client{};
    RECT outer{};
    if (window == nullptr || GetClientRect(window, &client) == 0 ||
        GetWindowRect(window, &outer) == 0)
    {
        return;
    }
    if (client.right == static_cast<LONG>(width) && client.bottom == static_cast<LONG>(height))
    {
        return;
    }
    const int outerWidth = static_cast<int>(width) + (outer.right - outer.left) - client.right;
    const int outerHeight = static_cast<int>(height) + (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER);
}

D3DMATRIX ToDeviceMatrix(const PMatrix4& matrix)
{
    D3DMATRIX out;
    static_assert(sizeof out.m == sizeof matrix.m, "both are sixteen floats");
    std::memcpy(out.m, matrix.m, sizeof out.m);
    return out;
}

// A viewport value in device pixels, truncated toward zero, within what the back buffer's sizes
// can say; NaN counts as 0.
int64_t ViewportPixels(float value)
{
    constexpr float LIMIT = 4294967040.0f; // the largest float below 2^32
    if (std::isnan(value))
    {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(value, -LIMIT, LIMIT));
}

void Trace(const char* text)
{
    PDumpMsg("%s", text);
}
} // namespace

PD3D81Resource::~PD3D81Resource()
{
    if (m_registry != nullptr)
    {
        m_registry->RemoveResource(this);
    }
}

PD3D81RenderSystem::PD3D81RenderSystem() = default;

PD3D81RenderSystem::~PD3D81RenderSystem()
{
    Shutdown();
    // The base part deletes the immediate-mode renderer after this object is gone; neither it nor
    // a font that outlives the render system may reach back into the list.
    for (uint32_t i = 0; i < m_resources.GetSize(); ++i)
    {
        m_resources[i]->m_registry = nullptr;
    }
    m_resources.Clear();
}

PRenderWindow* PD3D81RenderSystem::Init(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                                        int32_t windowed, uint32_t extra1, uint32_t extra2)
{
    // A second Init keeps the one window, which the engine may already point to.
    if (m_window == nullptr)
    {
        m_window = std::make_unique<PD3D81RenderWindow>();
    }
    m_window->Setup(width, height, bpp, windowed, extra1, extra2);
    m_window->SetHandle(window);

    if (m_d3d == nullptr)
    {
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (m_d3d == nullptr)
        {
            Trace("D3D: Couldn't create Direct3D object\n");
            PTHROW("D3D: Couldn't create Direct3D object");
        }
    }

    D3DDISPLAYMODE desktop{};
    if (FAILED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)))
    {
        Trace("D3D: Couldn't retrieve desktop display info\n");
        desktop.Width = FALLBACK_DESKTOP_WIDTH;
        desktop.Height = FALLBACK_DESKTOP_HEIGHT;
        desktop.Format = D3DFMT_X8R8G8B8;
    }

    m_presentParams = D3DPRESENT_PARAMETERS{};
    m_presentParams.BackBufferWidth = width != 0 ? width : desktop.Width;
    m_presentParams.BackBufferHeight = height != 0 ? height : desktop.Height;
    if (windowed != 0)
    {
        m_presentParams.BackBufferFormat = desktop.Format;
    }
    else
    {
        m_presentParams.BackBufferFormat = bpp == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    }
    m_presentParams.BackBufferCount = 1;
    m_presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_presentParams.Windowed = windowed;
    m_presentParams.EnableAutoDepthStencil = PD3D81_ON;
    m_presentParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    m_presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;

    // The scale follows the back buffer that is really made: a zero size takes the desktop's, and
    // a zero scale would divide by zero wherever device pixels turn back into virtual units.
    m_scale =
        PVector2(static_cast<float>(m_presentParams.BackBufferWidth) / VIRTUAL_SCREEN_WIDTH,
                 static_cast<float>(m_presentParams.BackBufferHeight) / VIRTUAL_SCREEN_HEIGHT);

    CreateDevice(window);

    if (FAILED(m_device->GetDeviceCaps(&m_caps)))
    {
        Trace("D3D: Couldn't get D3D caps\n");
        m_caps = D3DCAPS8{};
    }

    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, VIRTUAL_SCREEN_WIDTH, VIRTUAL_SCREEN_HEIGHT, 0.0f, 1.0f);
    m_crop = Crop{};
    SendProjection(projection);
    const D3DMATRIX identity = ToDeviceMatrix(PMatrix4::IDENTITY);
    m_device->SetTransform(D3DTS_WORLD, &identity);
    m_device->SetTransform(D3DTS_VIEW, &identity);

    m_device->SetRenderState(D3DRS_ZENABLE, PD3D81_OFF);
    m_device->SetRenderState(D3DRS_LIGHTING, PD3D81_OFF);
    SetDefaultStageStates();

    ClearAndPresent();
    RestoreResources();
    return m_window.get();
}

void PD3D81RenderSystem::CreateDevice(HWND window)
{
    if (m_device != nullptr)
    {
        m_device->Release();
        m_device = nullptr;
    }
    for (const CreationAttempt& attempt : CREATION_ATTEMPTS)
    {
        m_presentParams.AutoDepthStencilFormat = attempt.depthFormat;
        if (SUCCEEDED(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                          attempt.behaviour, &m_presentParams, &m_device)) &&
            m_device != nullptr)
        {
            return;
        }
        m_device = nullptr;
    }
    Trace("D3D: Couldn't create D3D device\n");
    PTHROW("D3D: Couldn't create D3D device");
}

void PD3D81RenderSystem::SetDefaultStageStates()
{
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}

void PD3D81RenderSystem::ClearAndPresent()
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void PD3D81RenderSystem::Shutdown()
{
    InvalidateResources();
    if (m_textureMgr != nullptr)
    {
        m_textureMgr->Destroy();
    }
    if (m_device != nullptr)
    {
        m_device->Release();
        m_device = nullptr;
    }
    // The managers keep the device for their own calls; after this they make none.
    if (auto* textures = dynamic_cast<PD3D81TextureMgr*>(m_textureMgr))
    {
        textures->SetDevice(nullptr);
    }
    if (auto* immediate = dynamic_cast<PD3D81IMRenderer*>(m_imRenderer))
    {
        immediate->SetDevice(nullptr);
    }
    if (m_d3d != nullptr)
    {
        m_d3d->Release();
        m_d3d = nullptr;
    }
}

void PD3D81RenderSystem::ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                                    int32_t windowed)
{
    if (m_device != nullptr)
    {
        ClearAndPresent();
    }
    auto* const ours = dynamic_cast<PD3D81RenderWindow*>(window);
    PD3D81RenderWindow* const target = ours != nullptr ? ours : m_window.get();
    if (target != nullptr)
    {
        target->SetMode(width, height, windowed);
    }
    if (width == 0 || height == 0 || m_device == nullptr)
    {
        return;
    }
    // Coming back to the program asks again for the mode in use: a working device needs no reset,
    // and one would fail while a movie holds its dynamic texture.
    if (width == m_presentParams.BackBufferWidth && height == m_presentParams.BackBufferHeight &&
        windowed == m_presentParams.Windowed && m_device->TestCooperativeLevel() == D3D_OK)
    {
        return;
    }

    InvalidateResources();
    // What is bound keeps its device object alive after the owner's release: the immediate-mode
    // renderer's buffer stays the stream source after its last batch, and the reset refuses to
    // run while a default-pool buffer or texture lives.
    m_device->SetStreamSource(0, nullptr, 0);
    m_device->SetTexture(0, nullptr);
    m_presentParams.BackBufferWidth = width;
    m_presentParams.BackBufferHeight = height;
    m_presentParams.Windowed = windowed;
    if (FAILED(m_device->Reset(&m_presentParams)))
    {
        Trace("D3D: Couldn't reset D3D device\n");
        PTHROW("Direct3D: Cannot reset device");
    }
    RestoreResources();
    SetDefaultStageStates();
    m_scale = PVector2(static_cast<float>(width) / VIRTUAL_SCREEN_WIDTH,
                       static_cast<float>(height) / VIRTUAL_SCREEN_HEIGHT);
    if (target != nullptr)
    {
        FitWindow(target->GetHandle(), width, height);
    }
}

void PD3D81RenderSystem::GetInfo(PRenderSystemInfo& info)
{
    if (m_d3d == nullptr)
    {
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (m_d3d == nullptr)
        {
            Trace("D3D: Couldn't create Direct3D object\n");
            return;
        }
    }
    D3DADAPTER_IDENTIFIER8 identifier{};
    if (SUCCEEDED(
            m_d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier)))
    {
        info.driverName = identifier.Driver;
        info.description = identifier.Description;
    }

    // Every distinct size and format, in the adapter's order; the refresh rate plays no part.
    std::vector<D3DDISPLAYMODE> taken;
    const UINT count = m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        if (FAILED(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
        {
            continue;
        }
        if (mode.Width < MIN_MODE_WIDTH || mode.Height < MIN_MODE_HEIGHT)
        {
            continue;
        }
        bool seen = false;
        for (const D3DDISPLAYMODE& other : taken)
        {
            seen = seen || (other.Width == mode.Width && other.Height == mode.Height &&
                            other.Format == mode.Format);
        }
        if (!seen)
        {
            taken.push_back(mode);
        }
    }
    for (const D3DDISPLAYMODE& mode : taken)
    {
        auto* const entry = new PRenderSystemMode; // owned by the caller
        entry->width = mode.Width;
        entry->height = mode.Height;
        entry->bpp = BitsPerPixel(mode.Format);
        entry->windowed = 1;
        info.modes.Add(entry);
    }
}

PTextureMgr* PD3D81RenderSystem::CreateTextureMgr()
{
    delete m_textureMgr;
    m_textureMgr = new PD3D81TextureMgr(m_device);
    return m_textureMgr;
}

PFontObj* PD3D81RenderSystem::CreateFont(const char* face, uint32_t size, uint32_t flags)
{
    // The caller owns the font; until it is handed out it is ours to delete.
    auto font = std::make_unique<PD3D81FontObj>(face, size, flags, m_device);
    AddResource(font.get());
    font->Restore();
    return font.release();
}

void PD3D81RenderSystem::CreateIMRenderer()
{
    delete m_imRenderer;
    m_imRenderer = nullptr;
    auto* const renderer = new PD3D81IMRenderer(m_device);
    m_imRenderer = renderer;
    AddResource(renderer);
    renderer->Restore();
}

void PD3D81RenderSystem::BeginScene()
{
    if (m_device != nullptr)
    {
        m_device->BeginScene();
    }
}

void PD3D81RenderSystem::EndScene()
{
    if (m_device != nullptr)
    {
        m_device->EndScene();
    }
}

void PD3D81RenderSystem::Present()
{
    if (m_device != nullptr)
    {
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

void PD3D81RenderSystem::Clear(const PRGBA& colour)
{
    if (m_device != nullptr)
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, PRSPackColor(colour), 1.0f,
                        0);
    }
}

PVertexBuffer* PD3D81RenderSystem::CreateVertexBuffer()
{
    return new PD3D81VertexBuffer(m_device);
}

void PD3D81RenderSystem::SetViewport(const PRect& rect, int scaled)
{
    if (rect.x1 == rect.x2 || rect.y1 == rect.y2)
    {
        return;
    }
    PRect area = rect;
    if (scaled != 0)
    {
        area.Scale(GetScale());
    }
    // The whole viewport, and the part of it on the back buffer.
    const int64_t left = ViewportPixels(area.x1);
    const int64_t top = ViewportPixels(area.y1);
    const int64_t width = ViewportPixels(std::fabs(area.x2 - area.x1));
    const int64_t height = ViewportPixels(std::fabs(area.y2 - area.y1));
    const int64_t backWidth = m_presentParams.BackBufferWidth;
    const int64_t backHeight = m_presentParams.BackBufferHeight;
    const int64_t cutLeft = std::clamp<int64_t>(left, 0, backWidth);
    const int64_t cutTop = std::clamp<int64_t>(top, 0, backHeight);
    const int64_t cutRight = std::clamp<int64_t>(left + width, cutLeft, backWidth);
    const int64_t cutBottom = std::clamp<int64_t>(top + height, cutTop, backHeight);
    D3DVIEWPORT8 viewport{};
    viewport.X = static_cast<DWORD>(cutLeft);
    viewport.Y = static_cast<DWORD>(cutTop);
    viewport.Width = static_cast<DWORD>(cutRight - cutLeft);
    viewport.Height = static_cast<DWORD>(cutBottom - cutTop);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    if (m_device == nullptr || FAILED(m_device->SetViewport(&viewport)))
    {
        PTHROW("Direct3D: Cannot set viewport");
    }
    // Projected x from -1 to 1 spans the whole viewport; on the cut one the same pixels lie at
    // x * width / cut width + (2 (left - cut left) + width) / cut width - 1, and so for y, whose
    // 1 is the top.
    Crop crop;
    if (viewport.Width > 0 && viewport.Height > 0)
    {
        const auto cutWidth = static_cast<float>(viewport.Width);
        const auto cutHeight = static_cast<float>(viewport.Height);
        crop.scaleX = static_cast<float>(width) / cutWidth;
        crop.scaleY = static_cast<float>(height) / cutHeight;
        crop.moveX = static_cast<float>(2 * (left - cutLeft) + width) / cutWidth - 1.0f;
        crop.moveY = 1.0f - static_cast<float>(2 * (top - cutTop) + height) / cutHeight;
    }
    if (!(crop == m_crop))
    {
        m_crop = crop;
        SendProjection(m_projection);
    }
}

void PD3D81RenderSystem::SendProjection(const D3DMATRIX& projection)
{
    m_projection = projection;
    D3DMATRIX sent = projection;
    for (auto& row : sent.m)
    {
        row[0] = row[0] * m_crop.scaleX + row[3] * m_crop.moveX;
        row[1] = row[1] * m_crop.scaleY + row[3] * m_crop.moveY;
    }
    m_device->SetTransform(D3DTS_PROJECTION, &sent);
}

void PD3D81RenderSystem::SetTransform(uint32_t type, const PMatrix4& matrix)
{
    D3DTRANSFORMSTATETYPE state;
    switch (type)
    {
    case PRS_WORLD:
        state = D3DTS_WORLD;
        break;
    case PRS_VIEW:
        state = D3DTS_VIEW;
        break;
    case PRS_PROJECTION:
        state = D3DTS_PROJECTION;
        break;
    default:
        return;
    }
    if (m_device == nullptr)
    {
        return;
    }
    const D3DMATRIX device = ToDeviceMatrix(matrix);
    if (state == D3DTS_PROJECTION)
    {
        SendProjection(device);
        return;
    }
    m_device->SetTransform(state, &device);
}

PMatrix4 PD3D81RenderSystem::GetTransform(uint32_t)
{
    return PMatrix4::IDENTITY;
}

void PD3D81RenderSystem::SetDefaultProjection()
{
    if (m_device == nullptr)
    {
        return;
    }
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, DEFAULT_FOV, DEFAULT_ASPECT, DEFAULT_NEAR, DEFAULT_FAR);
    SendProjection(projection);
}

uint32_t PD3D81RenderSystem::GetAvailableTextureMem()
{
    return m_device != nullptr ? m_device->GetAvailableTextureMem() : 0;
}

void PD3D81RenderSystem::AddResource(PD3D81Resource* resource)
{
    if (resource == nullptr || m_resources.Find(resource) >= 0)
    {
        return;
    }
    if (resource->m_registry != nullptr)
    {
        resource->m_registry->RemoveResource(resource);
    }
    m_resources.Add(resource);
    resource->m_registry = this;
}

void PD3D81RenderSystem::RemoveResource(PD3D81Resource* resource)
{
    if (resource == nullptr || m_resources.Find(resource) < 0)
    {
        return;
    }
    m_resources.Remove(resource);
    resource->m_registry = nullptr;
}

void PD3D81RenderSystem::InvalidateResources()
{
    for (uint32_t i = 0; i < m_resources.GetSize(); ++i)
    {
        m_resources[i]->Invalidate();
    }
}

void PD3D81RenderSystem::RestoreResources()
{
    for (uint32_t i = 0; i < m_resources.GetSize(); ++i)
    {
        m_resources[i]->Restore();
    }
    for (uint32_t slot = 0; slot < LIGHT_SLOTS; ++slot)
    {
        if (m_lights[slot] != nullptr)
        {
            SendLight(slot);
        }
    }
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}
