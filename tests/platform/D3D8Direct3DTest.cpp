/*
 * Runs the adapter queries and device creation of the Direct3D 8 layer against a scripted backend.
 * Tests set the script or the present parameters first, then call the interface and compare result
 * codes, filled-in structures and the surface parameters the backend was handed. A script change
 * has to come before the call it is meant to steer. Devices that a test creates are released in
 * that test; the fixture's own device is released only by the last test, which shows that the
 * Direct3D object outlives it.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "d3d8/D3D8Recording.h"
#include "support/CallAnswers.h"
#include "support/D3D8Fixture.h"

namespace
{

using D3D8Direct3D = D3D8Fixture;

// The index of the depth format among CreateDevice's arguments: adapter, type, focus window,
// behaviour, then the present parameters in field order.
constexpr size_t kCreateDepthFormatArg = 4 + 9;

TEST_F(D3D8Direct3D, AnswersAdapterQueriesFromTheScript)
{
    // The two modes differ in refresh rate and format, so that index 1 can only mean 75 Hz in
    // X1R5G5B5. Index 2 is one past the end and is refused rather than clamped.
    backend->Script().modes = {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 75, D3DFMT_X1R5G5B5}};
    backend->Script().desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    EXPECT_EQ(2u, direct3d->GetAdapterModeCount(0));
    EXPECT_EQ(0u, direct3d->GetAdapterModeCount(1));
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(D3D_OK, direct3d->EnumAdapterModes(0, 1, &mode));
    EXPECT_EQ(75u, mode.RefreshRate);
    EXPECT_EQ(D3DFMT_X1R5G5B5, mode.Format);
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d->EnumAdapterModes(0, 2, &mode));
    EXPECT_EQ(D3D_OK, direct3d->GetAdapterDisplayMode(0, &mode));
    EXPECT_EQ(1280u, mode.Width);
    D3DCAPS8 caps{};
    EXPECT_EQ(D3D_OK, direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    EXPECT_EQ(2048u, caps.MaxTextureWidth);
    // The HAL is the one device type that answers here. The reference type gives
    // D3DERR_NOTAVAILABLE, a different code from the D3DERR_INVALIDCALL of a bad adapter or
    // pointer.
    EXPECT_EQ(D3DERR_NOTAVAILABLE, direct3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps));
}

TEST_F(D3D8Direct3D, EveryCallRefusesAnotherAdapterAndNowhereToAnswer)
{
    D3DADAPTER_IDENTIFIER8 identifier{};
    D3DDISPLAYMODE mode{};
    D3DCAPS8 caps{};
    D3DPRESENT_PARAMETERS p = WindowedParameters(800, 600);
    IDirect3DDevice8* made = nullptr;
    const DWORD hardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // The lambdas capture by reference, so the refused calls share the same mode, caps and made. A
    // single check after the run then tells whether one of them wrote something.
    const std::vector<CallAnswer> cases = {
        {"GetAdapterIdentifier of adapter 1",
         [&] { return direct3d->GetAdapterIdentifier(1, 0, &identifier); }, D3DERR_INVALIDCALL},
        {"GetAdapterIdentifier into null",
         [&] { return direct3d->GetAdapterIdentifier(0, 0, nullptr); }, D3DERR_INVALIDCALL},
        {"EnumAdapterModes of adapter 1", [&] { return direct3d->EnumAdapterModes(1, 0, &mode); },
         D3DERR_INVALIDCALL},
        {"EnumAdapterModes into null", [&] { return direct3d->EnumAdapterModes(0, 0, nullptr); },
         D3DERR_INVALIDCALL},
        {"GetAdapterDisplayMode of adapter 1",
         [&] { return direct3d->GetAdapterDisplayMode(1, &mode); }, D3DERR_INVALIDCALL},
        {"GetAdapterDisplayMode into null",
         [&] { return direct3d->GetAdapterDisplayMode(0, nullptr); }, D3DERR_INVALIDCALL},
        {"GetDeviceCaps of adapter 1",
         [&] { return direct3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps); }, D3DERR_INVALIDCALL},
        {"GetDeviceCaps into null",
         [&] { return direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr); }, D3DERR_INVALIDCALL},
        {"CreateDevice on adapter 1",
         [&] { return direct3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, hardware, &p, &made); },
         D3DERR_INVALIDCALL},
        {"CreateDevice without parameters",
         [&]
         { return direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, hardware, nullptr, &made); },
         D3DERR_INVALIDCALL},
        {"CreateDevice into null",
         [&] { return direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, hardware, &p, nullptr); },
         D3DERR_INVALIDCALL},
        {"CreateDevice of the reference rasteriser",
         [&] { return direct3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, hardware, &p, &made); },
         D3DERR_NOTAVAILABLE},
    };
    ExpectAnswers(cases);
    // Refused calls leave their outputs as they were: made still null, mode and caps still zero
    // from their initialisation.
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(0u, mode.Width);
    EXPECT_EQ(0u, caps.MaxTextureWidth);
}

TEST_F(D3D8Direct3D, WindowedCreationFillsInTheDesktopSizeFormatAndOneBackBuffer)
{
    // Zero size, unknown format and zero buffers ask for defaults. CreateDevice writes its choices
    // back into p, which is why p is not const and is inspected afterwards.
    D3DPRESENT_PARAMETERS p = WindowedParameters(0, 0);
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.BackBufferCount = 0;
    // Only the desktop's format is changed here; the 1024 x 768 at 60 Hz expected below are
    // already in the script.
    backend->Script().desktop.Format = D3DFMT_R5G6B5;
    IDirect3DDevice8* made = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made));
    EXPECT_EQ(1024u, p.BackBufferWidth);
    EXPECT_EQ(768u, p.BackBufferHeight);
    EXPECT_EQ(D3DFMT_R5G6B5, p.BackBufferFormat);
    EXPECT_EQ(1u, p.BackBufferCount);
    // The surface is made with what was filled in, and a windowed device reports the desktop.
    const D3DPRESENT_PARAMETERS madeWith = *backend->SurfaceParameters();
    EXPECT_EQ(D3DFMT_R5G6B5, madeWith.BackBufferFormat);
    EXPECT_EQ(1u, madeWith.BackBufferCount);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(D3D_OK, made->GetDisplayMode(&mode));
    EXPECT_EQ(1024u, mode.Width);
    EXPECT_EQ(768u, mode.Height);
    EXPECT_EQ(60u, mode.RefreshRate);
    EXPECT_EQ(D3DFMT_R5G6B5, mode.Format);
    D3DVIEWPORT8 viewport{};
    // The new device's viewport spans the back buffer, so it must follow the filled-in width of
    // 1024 and not the 0 that was asked for.
    made->GetViewport(&viewport);
    EXPECT_EQ(1024u, viewport.Width);
    made->Release();
}

TEST_F(D3D8Direct3D, CreationChecksThePresentParameters)
{
    struct Case
    {
        const char* name;
        // A plain function pointer: the lambdas below convert to it because they capture nothing,
        // so a case cannot use locals of the test.
        void (*change)(D3DPRESENT_PARAMETERS&);
        DWORD behavior;
        HRESULT result;
    };
    const Case cases[] = {
        {"windowed", [](D3DPRESENT_PARAMETERS&) {}, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3D_OK},
        {"full screen listed mode",
         [](D3DPRESENT_PARAMETERS& p)
         {
             // Full screen is judged by the list of modes and not by the desktop. R5G6B5 passes
             // here, while the same format in a window is refused further down.
             p.Windowed = 0;
             p.BackBufferFormat = D3DFMT_R5G6B5;
         },
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, D3D_OK},
        {"full screen unlisted size",
         [](D3DPRESENT_PARAMETERS& p)
         {
             p.Windowed = 0;
             // One pixel off the 800 the parameters start with: a size must match a listed mode,
             // and no nearest mode is chosen.
             p.BackBufferWidth = 801;
         },
         D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"windowed in another format than the desktop",
         [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_R5G6B5; },
         D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"depth buffer of a colour format",
         [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_A8R8G8B8; },
         D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"no swap effect", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = D3DSWAPEFFECT(0); },
         D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"no vertex processing", [](D3DPRESENT_PARAMETERS&) {}, D3DCREATE_MULTITHREADED,
         D3DERR_INVALIDCALL},
        {"two kinds of vertex processing", [](D3DPRESENT_PARAMETERS&) {},
         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        // Each case starts from fresh parameters, because both the change and CreateDevice itself
        // write into them.
        D3DPRESENT_PARAMETERS p = WindowedParameters(800, 600);
        c.change(p);
        IDirect3DDevice8* made = nullptr;
        EXPECT_EQ(c.result,
                  direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, c.behavior, &p, &made))
            << c.name;
        // Result and pointer have to agree: a device on success, null on refusal.
        EXPECT_EQ(c.result == D3D_OK, made != nullptr) << c.name;
        if (made)
            made->Release();
    }
}

TEST_F(D3D8Direct3D, ADepthFormatTheBackendRefusesFallsBackToTheNextAttempt)
{
    // The failure is bound to a condition, so the same backend refuses D24X8 and still accepts D16
    // in the second attempt.
    backend->FailCall("CreateDevice", 0, D3DERR_NOTAVAILABLE,
                      [](const d3d8::CallInfo& call)
                      {
                          // Arguments are recorded as numbers, hence the comparison with a double.
                          // The depth format sits at index 4 + 9 = 13, so a call needs at least 14
                          // arguments before it may be looked at.
                          return call.args.size() > kCreateDepthFormatArg &&
                                 call.args[kCreateDepthFormatArg] == double(D3DFMT_D24X8);
                      });
    IDirect3DDevice8* made = nullptr;
    D3DPRESENT_PARAMETERS p = WindowedParameters(800, 600);
    // The layer tries no other format by itself: the backend's refusal comes back unchanged, and
    // the next attempt is the caller's.
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made));
    EXPECT_EQ(nullptr, made);
    p.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made));
    // Asserted, since the next line dereferences the parameters and they are empty while no
    // surface exists.
    ASSERT_TRUE(backend->SurfaceParameters());
    EXPECT_EQ(D3DFMT_D16, backend->SurfaceParameters()->AutoDepthStencilFormat);
    made->Release();
}

TEST_F(D3D8Direct3D, ReleasingTheDeviceDropsItsSurfaceButKeepsTheDirect3DObject)
{
    device->Release();
    // The device is gone after this release, so the fixture's pointer is cleared to keep it from
    // being used or released again.
    device = nullptr;
    EXPECT_FALSE(backend->SurfaceParameters());
    EXPECT_EQ(1u, direct3d->GetAdapterCount());
}

} // namespace
