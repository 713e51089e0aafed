// The Direct3D object: adapter queries and device creation over one backend.
#include "d3d8/D3D8Internal.h"

#include <atomic>
#include <new>

namespace d3d8
{

// Packs the call's name and its arguments, turned into doubles, into a CallInfo for the backend.
// The methods below call this before checking their arguments, so a backend also hears of bad
// calls, and a failed result ends the call early everywhere except in GetAdapterCount.
HRESULT Announce(D3D8Backend& backend, const char* name, std::vector<double> args)
{
    return backend.OnCall(CallInfo{name, std::move(args)});
}

// One atomic counter serves the whole process, so threads asking at once get different ids.
// Counting starts at 1, which leaves 0 free.
uint64_t NextResourceId()
{
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Adds 13 values in a fixed order after whatever args already holds. The window handle is reduced
// to 1 or 0, for present or null.
void AppendPresentArgs(std::vector<double>& args, const D3DPRESENT_PARAMETERS& parameters)
{
    args.insert(args.end(),
                {double(parameters.BackBufferWidth), double(parameters.BackBufferHeight),
                 double(parameters.BackBufferFormat), double(parameters.BackBufferCount),
                 double(parameters.MultiSampleType), double(parameters.SwapEffect),
                 parameters.hDeviceWindow ? 1.0 : 0.0, double(parameters.Windowed),
                 double(parameters.EnableAutoDepthStencil),
                 double(parameters.AutoDepthStencilFormat), double(parameters.Flags),
                 double(parameters.FullScreen_RefreshRateInHz),
                 double(parameters.FullScreen_PresentationInterval)});
}

namespace
{

bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8 ||
           format == D3DFMT_D32;
}

// Width, height and format must match exactly, while the refresh rate is not compared. With an
// empty mode list nothing matches, so every full-screen request fails.
bool IsModeListed(D3D8Backend& backend, UINT width, UINT height, D3DFORMAT format)
{
    for (const D3DDISPLAYMODE& mode : backend.GetModes())
        if (mode.Width == width && mode.Height == height && mode.Format == format)
            return true;
    return false;
}

} // namespace

// Checks the parameters and fills in defaults in place. A failure can come after some fields have
// changed, so a caller that must keep its input passes a copy, as CreateDevice does. Example:
// windowed, size 0 by 0, unknown format and count 0 on a 1920x1080 X8R8G8B8 desktop becomes
// 1920x1080, X8R8G8B8, count 1.
HRESULT CheckPresentParameters(D3D8Backend& backend, D3DPRESENT_PARAMETERS& parameters)
{
    // The range covers discard, flip and copy. A zero-filled structure has swap effect 0, below
    // the range, and is refused.
    if (parameters.SwapEffect < D3DSWAPEFFECT_DISCARD || parameters.SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (parameters.BackBufferCount > 3 || parameters.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    if (parameters.EnableAutoDepthStencil && !IsDepthFormat(parameters.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;

    // The desktop mode is read for full-screen requests too, so a failing query ends both kinds.
    D3DDISPLAYMODE desktop{};
    const HRESULT hr = backend.GetDisplayMode(&desktop);
    if (FAILED(hr))
        return hr;
    if (parameters.Windowed)
    {
        // A windowed back buffer is copied to the desktop, so it has the desktop's format.
        if (parameters.BackBufferFormat == D3DFMT_UNKNOWN)
            parameters.BackBufferFormat = desktop.Format;
        // Runs after an unknown format has been replaced, so only an explicit format that differs
        // from the desktop's fails here.
        if (parameters.BackBufferFormat != desktop.Format)
            return D3DERR_INVALIDCALL;
        if (parameters.BackBufferWidth == 0)
            parameters.BackBufferWidth = desktop.Width;
        if (parameters.BackBufferHeight == 0)
            parameters.BackBufferHeight = desktop.Height;
    }
    else if (!IsModeListed(backend, parameters.BackBufferWidth, parameters.BackBufferHeight,
                           parameters.BackBufferFormat))
    {
        return D3DERR_INVALIDCALL;
    }
    // Zero back buffers means one, and the caller sees the corrected count.
    if (parameters.BackBufferCount == 0)
        parameters.BackBufferCount = 1;
    return D3D_OK;
}

namespace
{

// Shares ownership of the backend with the core of each device it creates, so the backend stays
// alive until the last of them is gone.
class Direct3D final : public RefCounted<IDirect3D8>
{
public:
    explicit Direct3D(std::shared_ptr<D3D8Backend> backend) : m_backend(std::move(backend)) {}

    UINT GetAdapterCount() override
    {
        // The result is dropped because a plain count has no way to report a failure.
        Announce(*m_backend, "GetAdapterCount", {});
        return 1;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                 D3DADAPTER_IDENTIFIER8* identifier) override
    {
        const HRESULT hr =
            Announce(*m_backend, "GetAdapterIdentifier", {double(adapter), double(flags)});
        if (FAILED(hr))
            return hr;
        if (adapter != D3DADAPTER_DEFAULT || !identifier)
            return D3DERR_INVALIDCALL;
        m_backend->GetIdentifier(identifier);
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override
    {
        // A refused call shows up as zero modes, since the return type cannot hold an HRESULT.
        if (FAILED(Announce(*m_backend, "GetAdapterModeCount", {double(adapter)})))
            return 0;
        return adapter == D3DADAPTER_DEFAULT ? UINT(m_backend->GetModes().size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        const HRESULT hr =
            Announce(*m_backend, "EnumAdapterModes", {double(adapter), double(mode)});
        if (FAILED(hr))
            return hr;
        if (adapter != D3DADAPTER_DEFAULT || !displayMode)
            return D3DERR_INVALIDCALL;
        // The range check and the read use the same local list, so a mode change between them
        // cannot put the index out of range.
        const std::vector<D3DDISPLAYMODE> modes = m_backend->GetModes();
        if (mode >= modes.size())
            return D3DERR_INVALIDCALL;
        *displayMode = modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override
    {
        const HRESULT hr = Announce(*m_backend, "GetAdapterDisplayMode", {double(adapter)});
        if (FAILED(hr))
            return hr;
        if (adapter != D3DADAPTER_DEFAULT || !displayMode)
            return D3DERR_INVALIDCALL;
        return m_backend->GetDisplayMode(displayMode);
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        const HRESULT hr = Announce(*m_backend, "GetDeviceCaps", {double(adapter), double(type)});
        if (FAILED(hr))
            return hr;
        if (adapter != D3DADAPTER_DEFAULT || !caps)
            return D3DERR_INVALIDCALL;
        // Bad arguments are reported before an unsupported device type, so a null caps pointer
        // gives D3DERR_INVALIDCALL for any type.
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        m_backend->GetCaps(caps);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override
    {
        // Built before any null check, so the announcement carries 4 values when parameters is
        // null and 17 otherwise.
        std::vector<double> args{double(adapter), double(type), focusWindow ? 1.0 : 0.0,
                                 double(behaviorFlags)};
        if (parameters)
            AppendPresentArgs(args, *parameters);
        const HRESULT announced = Announce(*m_backend, "CreateDevice", std::move(args));
        if (FAILED(announced))
            return announced;
        if (!device || !parameters || adapter != D3DADAPTER_DEFAULT)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        // From here on a failure leaves the caller's device pointer null; the earlier returns do
        // not touch it.
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        constexpr DWORD processing = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                     D3DCREATE_MIXED_VERTEXPROCESSING;
        // Exactly one vertex processing flag must be set. Software and hardware together give a
        // value equal to none of the three and are refused, while other behaviour flags are masked
        // out and pass.
        const DWORD chosen = behaviorFlags & processing;
        if (chosen != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
            chosen != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            chosen != D3DCREATE_MIXED_VERTEXPROCESSING)
            return D3DERR_INVALIDCALL;

        // Works on a copy, so a failed creation leaves the caller's structure as it was. The
        // completed values are written back only on success.
        D3DPRESENT_PARAMETERS checked = *parameters;
        HRESULT hr = CheckPresentParameters(*m_backend, checked);
        if (FAILED(hr))
            return hr;
        D3DDISPLAYMODE desktop{};
        hr = m_backend->GetDisplayMode(&desktop);
        if (FAILED(hr))
            return hr;
        // The surface comes before the device object, so a failure here has no device to undo. The
        // caps read below then come from a backend whose surface exists.
        hr = m_backend->CreateSurface(focusWindow, behaviorFlags, checked);
        if (FAILED(hr))
            return hr;

        auto core = std::make_shared<DeviceCore>();
        core->backend = m_backend;
        m_backend->GetCaps(&core->caps);
        *parameters = checked;
        *device = new Device(this, std::move(core), checked, desktop);
        return D3D_OK;
    }

private:
    ~Direct3D() override = default;

    std::shared_ptr<D3D8Backend> m_backend;
};

} // namespace

IDirect3D8* CreateDirect3D(std::shared_ptr<D3D8Backend> backend)
{
    return new Direct3D(std::move(backend));
}

} // namespace d3d8
