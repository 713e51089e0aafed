/*
 * Checks the render system's whole life on a recording device: how it makes the device, what it
 * sets at the start, how it changes modes, maps viewports and transforms, and keeps its list of
 * resources. Device calls are read from the backend's log, while window sizes and scales are read
 * from the objects themselves. Resources that write into a journal show the order of the calls
 * around a reset and a shutdown. Failures are armed on the backend before the call that should
 * meet them, and many tests clear the log or journal after Init to leave out its calls.
 */
#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PIMRenderer.h"
#include "Core/PVector.h"
#include "Plugins/Direct3Dv81/PD3D81RenderWindow.h"
#include "Plugins/Direct3Dv81/PD3D81Resource.h"
#include "d3d8/D3DX8.h"
#include "support/D3D81Fixture.h"
#include "support/Thrown.h"
#include "win32/Win32Window.h"

namespace
{
// Where CreateDevice's recorded arguments keep the behaviour and the depth format.
constexpr size_t CREATE_BEHAVIOUR_ARG = 3;
constexpr size_t CREATE_DEPTH_ARG = 13;
// Both masks carry the multithreaded flag, so comparing a recorded behaviour with them also checks
// that the flag is kept when the device falls back to software.
constexpr DWORD HARDWARE = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr DWORD SOFTWARE = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

// A default-pool object that writes what is done to it into a shared journal.
class JournalResource : public PD3D81Resource
{
public:
    // Only a reference to the journal is kept, so the journal must outlive the resource; the tests
    // declare it first.
    JournalResource(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal)
    {
    }
    void Invalidate() override { m_journal.push_back(m_name + " invalidate"); }
    void Restore() override { m_journal.push_back(m_name + " restore"); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

// Compares bytes, so there is no tolerance, and 0 and -0 differ. Expected matrices have to come
// from the same D3DX calls with the same arguments.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Also requires the depth range 0 to 1. As the structure starts zeroed, a GetViewport that wrote
// nothing fails on MaxZ, even when an empty viewport is expected.
testing::AssertionResult ViewportIs(IDirect3DDevice8* device, DWORD x, DWORD y, DWORD width,
                                    DWORD height)
{
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    if (viewport.X == x && viewport.Y == y && viewport.Width == width &&
        viewport.Height == height && viewport.MinZ == 0.0f && viewport.MaxZ == 1.0f)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "viewport (" << viewport.X << ", " << viewport.Y << ", " << viewport.Width << ", "
           << viewport.Height << ", " << viewport.MinZ << ".." << viewport.MaxZ << "), expected ("
           << x << ", " << y << ", " << width << ", " << height << ", 0..1)";
}
} // namespace

using PD3D81RenderSystemTest = D3D81Fixture;

// In a window the back buffer takes the desktop's format and the requested depth is ignored. On
// the full screen 32 bits give X8R8G8B8 and the other depths tried, 24 and 16, give R5G6B5. A
// width or height of 0 is replaced by the desktop's, each by itself, so 0 x 600 becomes 1024 x
// 600.
TEST_F(PD3D81RenderSystemTest, PresentParametersFollowTheModeAndTheDesktop)
{
    struct Case
    {
        uint32_t width, height, bpp;
        int32_t windowed;
        D3DFORMAT desktopFormat;
        UINT expectedWidth, expectedHeight;
        D3DFORMAT expectedFormat;
    };
    const Case cases[] = {
        {800, 600, 32, 1, D3DFMT_X8R8G8B8, 800, 600, D3DFMT_X8R8G8B8},
        {800, 600, 32, 1, D3DFMT_R5G6B5, 800, 600, D3DFMT_R5G6B5},
        {0, 0, 32, 1, D3DFMT_X8R8G8B8, 1024, 768, D3DFMT_X8R8G8B8},
        {0, 600, 16, 1, D3DFMT_X8R8G8B8, 1024, 600, D3DFMT_X8R8G8B8},
        {800, 600, 32, 0, D3DFMT_R5G6B5, 800, 600, D3DFMT_X8R8G8B8},
        {800, 600, 24, 0, D3DFMT_X8R8G8B8, 800, 600, D3DFMT_R5G6B5},
        {800, 600, 16, 0, D3DFMT_X8R8G8B8, 800, 600, D3DFMT_R5G6B5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << "x" << c.bpp << " windowed " << c.windowed);
        // This backend and the render system below hide the fixture's own, so each case starts
        // with a device that was never made before.
        auto backend = std::make_shared<d3d8::RecordingBackend>();
        backend->Script().desktop.Format = c.desktopFormat;
        d3d8::SetBackendFactory([backend] { return backend; });
        PD3D81RenderSystem system;
        system.Init(nullptr, c.width, c.height, c.bpp, c.windowed, 0, 0);

        const D3DPRESENT_PARAMETERS made = *backend->SurfaceParameters();
        EXPECT_EQ(made.BackBufferWidth, c.expectedWidth);
        EXPECT_EQ(made.BackBufferHeight, c.expectedHeight);
        EXPECT_EQ(made.BackBufferFormat, c.expectedFormat);
        EXPECT_EQ(made.BackBufferCount, 1u);
        EXPECT_EQ(made.SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_EQ(made.Windowed, c.windowed);
        EXPECT_EQ(made.EnableAutoDepthStencil, 1);
        EXPECT_EQ(made.AutoDepthStencilFormat, D3DFMT_D24X8);
        EXPECT_EQ(made.Flags, static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
        EXPECT_EQ(made.MultiSampleType, D3DMULTISAMPLE_NONE);
        EXPECT_EQ(made.FullScreen_RefreshRateInHz, 0u);
        EXPECT_EQ(made.hDeviceWindow, nullptr);
    }
}

// Three attempts at most, each giving up one thing: hardware with 24-bit depth, hardware with
// 16-bit depth, software with 16-bit depth. Software is not tried with 24 bits, even when hardware
// processing was the only thing refused.
TEST_F(PD3D81RenderSystemTest, DeviceCreationFallsBackToSixteenBitDepthThenSoftware)
{
    struct Case
    {
        const char* refused; // which attempts the adapter refuses
        std::function<bool(const d3d8::CallInfo&)> refuse;
        std::vector<std::pair<DWORD, DWORD>> attempts; // behaviour, depth format
    };
    const Case cases[] = {
        {"nothing", [](const d3d8::CallInfo&) { return false; }, {{HARDWARE, D3DFMT_D24X8}}},
        {"24-bit depth",
         [](const d3d8::CallInfo& call)
         { return call.args[CREATE_DEPTH_ARG] == static_cast<double>(D3DFMT_D24X8); },
         {{HARDWARE, D3DFMT_D24X8}, {HARDWARE, D3DFMT_D16}}},
        {"hardware vertex processing",
         [](const d3d8::CallInfo& call) { return call.args[CREATE_BEHAVIOUR_ARG] == HARDWARE; },
         {{HARDWARE, D3DFMT_D24X8}, {HARDWARE, D3DFMT_D16}, {SOFTWARE, D3DFMT_D16}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refused);
        auto backend = std::make_shared<d3d8::RecordingBackend>();
        // The count 0 makes the failure last for all calls the predicate picks, whereas a count of
        // 1 fails only once.
        backend->FailCall("CreateDevice", 0, D3DERR_NOTAVAILABLE, c.refuse);
        d3d8::SetBackendFactory([backend] { return backend; });
        PD3D81RenderSystem system;
        system.Init(nullptr, 800, 600, 32, 1, 0, 0);

        const std::vector<d3d8::RecordedCall> calls = backend->CallsNamed("CreateDevice");
        ASSERT_EQ(calls.size(), c.attempts.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ(calls[i].args[CREATE_BEHAVIOUR_ARG], c.attempts[i].first) << i;
            EXPECT_EQ(calls[i].args[CREATE_DEPTH_ARG], c.attempts[i].second) << i;
        }
        ASSERT_NE(system.GetDevice(), nullptr);
        // The stored parameters must name the depth format that succeeded, because a later reset
        // works from a format the adapter accepts.
        EXPECT_EQ(system.GetPresentParameters().AutoDepthStencilFormat,
                  static_cast<D3DFORMAT>(c.attempts.back().second));
    }
}

// With each attempt refused, Init throws only after the third and leaves no device behind. A
// missing Direct3D object is found earlier and has its own message.
TEST_F(PD3D81RenderSystemTest, InitWithoutDirect3DOrDeviceEndsTheStartUp)
{
    backend->FailCall("CreateDevice", 0, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(ThrownMessage([&] { system->Init(nullptr, 800, 600, 32, 1, 0, 0); }),
              "D3D: Couldn't create D3D device");
    EXPECT_EQ(backend->CountCalls("CreateDevice"), 3u);
    EXPECT_EQ(system->GetDevice(), nullptr);

    // The factory returns a null backend here, which stands for a machine on which Direct3D cannot
    // be created at all.
    d3d8::SetBackendFactory([] { return std::shared_ptr<d3d8::D3D8Backend>(); });
    PD3D81RenderSystem noDirect3D;
    EXPECT_EQ(ThrownMessage([&] { noDirect3D.Init(nullptr, 800, 600, 32, 1, 0, 0); }),
              "D3D: Couldn't create Direct3D object");
    EXPECT_EQ(noDirect3D.GetDevice(), nullptr);
}

// Neither query is vital. Without a desktop mode, the zero sizes fall back to 1024 x 768, and
// without caps the structure stays zero, so code that reads MaxTextureWidth must cope with 0.
TEST_F(PD3D81RenderSystemTest, FailedDesktopAndCapsQueriesAreReportedAndInitGoesOn)
{
    backend->FailCall("GetAdapterDisplayMode", 0, E_FAIL);
    backend->FailCall("GetDeviceCaps", 0, E_FAIL);
    PRenderWindow* const window = system->Init(nullptr, 0, 0, 32, 1, 0, 0);

    ASSERT_NE(window, nullptr);
    ASSERT_NE(system->GetDevice(), nullptr);
    EXPECT_EQ(backend->SurfaceParameters()->BackBufferWidth, 1024u);
    EXPECT_EQ(backend->SurfaceParameters()->BackBufferHeight, 768u);
    EXPECT_EQ(system->GetCaps().MaxTextureWidth, 0u);
}

// The scale is the back buffer's size divided by 1024 x 768. For 0 x 384 on this desktop that is
// 1280 / 1024 = 1.25 and 384 / 768 = 0.5; dividing the requested 0 would give a scale of zero.
TEST_F(PD3D81RenderSystemTest, InitScaleComesFromTheBackBufferAndIsNeverZero)
{
    // This desktop differs from the 1024 x 768 fallback, so a scale of 1.25 can only come from the
    // desktop.
    backend->Script().desktop.Width = 1280;
    backend->Script().desktop.Height = 960;
    system->EnableScaling(1);
    struct Case
    {
        uint32_t width, height;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {2048, 1536, 2.0f, 2.0f},
        {512, 384, 0.5f, 0.5f},
        {0, 0, 1.25f, 1.25f},
        {0, 384, 1.25f, 0.5f},
    };
    PRenderWindow* first = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PRenderWindow* const window = system->Init(nullptr, c.width, c.height, 32, 1, 0, 0);
        // One window for the render system's life: the engine keeps the first pointer.
        first = first != nullptr ? first : window;
        EXPECT_EQ(window, first);
        // The window keeps the size as requested, 0 included; only the back buffer gets the
        // replacement.
        EXPECT_EQ(window->GetWidth(), c.width);
        EXPECT_FLOAT_EQ(system->GetScale().x, c.scaleX);
        EXPECT_FLOAT_EQ(system->GetScale().y, c.scaleY);
    }
}

// The start-up projection spans 1024 x 768 units although the mode is 800 x 600, since drawing
// code works in that virtual screen size.
TEST_F(PD3D81RenderSystemTest, InitSetsTheScreenProjectionStatesAndShowsOneClearedFrame)
{
    PRenderWindow* const window = system->Init(nullptr, 800, 600, 32, 1, 7, 9);

    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidth(), 800u);
    EXPECT_EQ(window->GetHeight(), 600u);
    EXPECT_EQ(window->GetBpp(), 32u);
    EXPECT_EQ(window->IsWindowed(), 1);

    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, 1024.0f, 768.0f, 0.0f, 1.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DMATRIX matrix;
    Device()->GetTransform(D3DTS_PROJECTION, &matrix);
    EXPECT_TRUE(SameMatrix(matrix, ortho));
    Device()->GetTransform(D3DTS_WORLD, &matrix);
    EXPECT_TRUE(SameMatrix(matrix, identity));
    Device()->GetTransform(D3DTS_VIEW, &matrix);
    EXPECT_TRUE(SameMatrix(matrix, identity));

    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(StageState(D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(StageState(D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(StageState(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(StageState(D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));

    // One clear of colour and depth and one Present: the window shows a black frame at once,
    // before the engine draws its first.
    const std::vector<d3d8::RecordedCall> clears = backend->CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    ASSERT_TRUE(clears[0].clear.has_value());
    EXPECT_EQ(clears[0].clear->flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(clears[0].clear->color, 0u);
    EXPECT_EQ(clears[0].clear->z, 1.0f);
    EXPECT_EQ(backend->CountCalls("Present"), 1u);
}

// Resources registered before Init are kept. In a mode change all of them are invalidated before
// the device is reset and restored after it, both in the order of registration, because Direct3D 8
// rejects a reset while default-pool objects remain.
TEST_F(PD3D81RenderSystemTest, ChangeModeResetsTheDeviceAroundTheResources)
{
    std::vector<std::string> journal;
    JournalResource first("first", journal);
    JournalResource second("second", journal);
    system->AddResource(&first);
    system->AddResource(&second);
    system->EnableScaling(1);
    PRenderWindow* const window = system->Init(nullptr, 800, 600, 32, 0, 0, 0);
    // Start-up entries are dropped here so that the journal holds the mode change alone.
    journal.clear();
    backend->ClearLog();

    system->ChangeMode(window, 1280, 1024, 1);

    EXPECT_EQ(journal, (std::vector<std::string>{"first invalidate", "second invalidate",
                                                 "first restore", "second restore"}));
    EXPECT_EQ(backend->CountCalls("Reset"), 1u);
    const D3DPRESENT_PARAMETERS made = *backend->SurfaceParameters();
    EXPECT_EQ(made.BackBufferWidth, 1280u);
    EXPECT_EQ(made.BackBufferHeight, 1024u);
    EXPECT_EQ(made.Windowed, 1);
    // The format chosen for full screen stays.
    EXPECT_EQ(made.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(made.AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(window->GetWidth(), 1280u);
    EXPECT_EQ(window->GetHeight(), 1024u);
    EXPECT_EQ(window->IsWindowed(), 1);
    // The scale follows the new back buffer: 1280 / 1024 is 1.25, and the height gives 1024 / 768.
    EXPECT_FLOAT_EQ(system->GetScale().x, 1.25f);
    EXPECT_FLOAT_EQ(system->GetScale().y, 1024.0f / 768.0f);
    // A reset puts device states back to their defaults, so the start-up states have to be set
    // again after it.
    EXPECT_EQ(StageState(D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
}

// An unchanged mode spares the resources a needless release and rebuild, but still presents a
// frame. A lost device needs the reset even at the same size, and its resources go through the
// same invalidate and restore.
TEST_F(PD3D81RenderSystemTest, ChangeModeToTheModeInUseResetsOnlyALostDevice)
{
    std::vector<std::string> journal;
    JournalResource resource("resource", journal);
    system->AddResource(&resource);
    PRenderWindow* const window = system->Init(nullptr, 800, 600, 32, 1, 0, 0);
    journal.clear();
    backend->ClearLog();

    system->ChangeMode(window, 800, 600, 1);
    EXPECT_EQ(backend->CountCalls("Reset"), 0u);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(backend->CountCalls("Present"), 1u);

    backend->LoseDevice();
    system->Present();
    system->ChangeMode(window, 800, 600, 1);
    EXPECT_EQ(backend->CountCalls("Reset"), 1u);
    EXPECT_EQ(journal, (std::vector<std::string>{"resource invalidate", "resource restore"}));
}

// A size with a zero in it cannot make a back buffer, so the device is left as it is. The window
// still records the new values, and the scale stays 800 / 1024 because it belongs to the old back
// buffer, not to the window.
TEST_F(PD3D81RenderSystemTest, ChangeModeToAZeroSizeOnlyStoresClearsAndPresents)
{
    system->EnableScaling(1);
    PRenderWindow* const window = system->Init(nullptr, 800, 600, 32, 1, 0, 0);
    backend->ClearLog();

    system->ChangeMode(window, 0, 600, 0);

    EXPECT_EQ(window->GetWidth(), 0u);
    EXPECT_EQ(window->GetHeight(), 600u);
    EXPECT_EQ(window->IsWindowed(), 0);
    EXPECT_EQ(backend->CountCalls("Clear"), 1u);
    EXPECT_EQ(backend->CountCalls("Present"), 1u);
    EXPECT_EQ(backend->CountCalls("Reset"), 0u);
    EXPECT_FLOAT_EQ(system->GetScale().x, 800.0f / 1024.0f);
}

// The error is thrown to the caller and not swallowed, since no drawing is possible until a reset
// succeeds.
TEST_F(PD3D81RenderSystemTest, AFailedResetThrows)
{
    PRenderWindow* const window = system->Init(nullptr, 800, 600, 32, 1, 0, 0);
    backend->FailCall("Reset", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { system->ChangeMode(window, 1024, 768, 1); }),
              "Direct3D: Cannot reset device");
}

// The program's window: a popup, or a captioned one as on a screen wider than 1024 pixels.
TEST_F(PD3D81RenderSystemTest, ANewModeGivesTheWindowItsSizeCentredOnTheScreen)
{
    struct Case
    {
        DWORD style;
        RECT outer; // of an 800 x 600 client area on a 1280 x 1024 screen
    };
    // The popup has no frame, so its left edge is (1280 - 800) / 2 = 240 and its top (1024 - 600)
    // / 2 = 212. The caption and borders add 6 and 25 pixels, which makes 806 x 625: left is 474 /
    // 2 = 237, and top is 399 / 2 = 199.5, cut to 199.
    const Case cases[] = {
        {WS_POPUP, {240, 212, 1040, 812}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, {237, 199, 1043, 824}},
    };
    win32test::ResetWindows();
    win32test::SetHeadless(true);
    win32test::SetScreenSize(1280, 1024);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ProgramWindow";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    for (const Case& c : cases)
    {
        // The window starts away from the centre and with the size of the old mode, so both its
        // position and its size must change for the checks to hold.
        const HWND handle = CreateWindowExA(0, "ProgramWindow", "", c.style, 10, 10, 1030, 793,
                                            nullptr, nullptr, nullptr, nullptr);
        PRenderWindow* const window = system->Init(handle, 1024, 768, 32, 1, 0, 0);
        system->ChangeMode(window, 800, 600, 1);
        RECT client{};
        RECT outer{};
        GetClientRect(handle, &client);
        GetWindowRect(handle, &outer);
        EXPECT_EQ((std::vector<LONG>{client.right, client.bottom}), (std::vector<LONG>{800, 600}));
        EXPECT_EQ((std::vector<LONG>{outer.left, outer.top, outer.right, outer.bottom}),
                  (std::vector<LONG>{c.outer.left, c.outer.top, c.outer.right, c.outer.bottom}))
            << c.style;
        // The device is let go before its window is destroyed, and the next case starts the same
        // render system again on a new window.
        system->Shutdown();
        DestroyWindow(handle);
    }
    win32test::ResetWindows();
}

// Modes count as equal when size and format match, so the 75 Hz entry is dropped. R5G6B5 and
// X1R5G5B5 are different formats of 16 bits each, which is why 640 x 480 x 16 appears twice. The
// limit of 512 x 384 is inclusive: 511 wide or 383 high is left out. The adapter's order is kept.
TEST_F(PD3D81RenderSystemTest, ModeListTakesEachLargeEnoughSizeAndFormatOnce)
{
    backend->Script().modes = {
        {640, 480, 60, D3DFMT_X8R8G8B8},  {640, 480, 75, D3DFMT_X8R8G8B8},
        {640, 480, 60, D3DFMT_R5G6B5},    {640, 480, 60, D3DFMT_X1R5G5B5},
        {512, 384, 60, D3DFMT_R5G6B5},    {320, 240, 60, D3DFMT_X8R8G8B8},
        {511, 384, 60, D3DFMT_R5G6B5},    {800, 383, 60, D3DFMT_R5G6B5},
        {1024, 768, 60, D3DFMT_A8R8G8B8},
    };
    backend->Script().driver = "driver name";
    backend->Script().description = "adapter description";
    PRenderSystemInfo info;
    system->GetInfo(info);

    EXPECT_STREQ(info.driverName.Str().c_str(), "driver name");
    EXPECT_STREQ(info.description.Str().c_str(), "adapter description");
    struct Expected
    {
        uint32_t width, height, bpp;
    };
    const Expected expected[] = {
        {640, 480, 32}, {640, 480, 16}, {640, 480, 16}, {512, 384, 16}, {1024, 768, 32}};
    ASSERT_EQ(info.modes.GetSize(), std::size(expected));
    for (uint32_t i = 0; i < info.modes.GetSize(); ++i)
    {
        EXPECT_EQ(info.modes[i]->width, expected[i].width) << i;
        EXPECT_EQ(info.modes[i]->height, expected[i].height) << i;
        EXPECT_EQ(info.modes[i]->bpp, expected[i].bpp) << i;
        EXPECT_EQ(info.modes[i]->windowed, 1) << i;
    }
    // The list holds pointers, and the caller has to delete the modes it was given.
    info.modes.DeleteAll();
}

// GetInfo works without Init and does not throw when Direct3D is missing; it leaves the structure
// empty. The factory is replaced after the fixture made the render system, so GetInfo must ask for
// Direct3D itself.
TEST_F(PD3D81RenderSystemTest, ModeListWithoutDirect3DIsEmpty)
{
    d3d8::SetBackendFactory([] { return std::shared_ptr<d3d8::D3D8Backend>(); });
    PRenderSystemInfo info;
    system->GetInfo(info);
    EXPECT_EQ(info.modes.GetSize(), 0u);
    EXPECT_TRUE(info.driverName.IsEmpty());
}

// 300 different widths, all above the minimum size, must all come through; reading the last, 599 +
// 300 = 899, shows that none was cut off or overwritten.
TEST_F(PD3D81RenderSystemTest, ModeListHasNoFixedLimit)
{
    std::vector<D3DDISPLAYMODE> modes;
    for (UINT width = 600; width < 900; ++width)
    {
        modes.push_back({width, 480, 60, D3DFMT_X8R8G8B8});
    }
    backend->Script().modes = modes;
    PRenderSystemInfo info;
    system->GetInfo(info);

    ASSERT_EQ(info.modes.GetSize(), 300u);
    EXPECT_EQ(info.modes[299]->width, 899u);
    info.modes.DeleteAll();
}

TEST_F(PD3D81RenderSystemTest, ViewportIsScaledTruncatedCutAndIgnoredWhenEmpty)
{
    system->EnableScaling(1);
    system->Init(nullptr, 1280, 960, 32, 1, 0, 0);
    struct Case
    {
        PRect rect;
        int scaled;
        DWORD x, y, width, height;
    };
    const Case cases[] = {
        {PRect(0, 0, 1024, 768), 1, 0, 0, 1280, 960},
        {PRect(10.9f, 20.5f, 110.9f, 70.5f), 0, 10, 20, 100, 50},
        {PRect(100, 100, 200, 150), 1, 125, 125, 125, 62},
        // Parts off the back buffer are cut away, on every side.
        {PRect(-10, -20, 100, 50), 0, 0, 0, 100, 50},
        {PRect(-10, -10, 100, 100), 1, 0, 0, 125, 125},
        {PRect(1200, 900, 1400, 1000), 0, 1200, 900, 80, 60},
        {PRect(-50, 100, 1500, 200), 0, 0, 100, 1280, 100},
        {PRect(-300, -300, -100, -100), 0, 0, 0, 0, 0},
        {PRect(300, 200, 100, 100), 0, 300, 200, 200, 100},
    };
    // The device keeps its viewport from one case to the next, so each case must really send its
    // own, including the one that lies wholly off the screen and is sent as 0 x 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x1 << ", " << c.rect.y1 << ", " << c.rect.x2
                                        << ", " << c.rect.y2 << " scaled " << c.scaled);
        system->SetViewport(c.rect, c.scaled);
        EXPECT_TRUE(ViewportIs(Device(), c.x, c.y, c.width, c.height));
    }

    // A rectangle of no width or no height is ignored, unlike one that is cut down to nothing. The
    // viewport of the last case stays, whose reversed corners gave the origin 300, 200 and the
    // positive size 200 x 100.
    system->SetViewport(PRect(50, 50, 50, 400), 0);
    system->SetViewport(PRect(50, 60, 400, 60), 0);
    EXPECT_TRUE(ViewportIs(Device(), 300, 200, 200, 100));

    backend->FailCall("SetViewport", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { system->SetViewport(PRect(0, 0, 10, 10), 0); }),
              "Direct3D: Cannot set viewport");
}

// The device cannot take a viewport that reaches past the back buffer, so it gets the visible part
// and the projection is adjusted to keep the picture in place. In the uncut viewport the visible x
// runs from -0.5 to 1, with its centre at 0.25, so the new x is (x - 0.25) * 4/3, which is 4/3 x -
// 1/3 w.
TEST_F(PD3D81RenderSystemTest, CutViewportKeepsTheVisiblePartOfTheProjectedPicture)
{
    system->Init(nullptr, 1280, 960, 32, 1, 0, 0);
    D3DMATRIX started;
    Device()->GetTransform(D3DTS_PROJECTION, &started);
    const PMatrix4 projection(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 0.5f, 0.25f, 0, 4);
    // 400 x 200 from x -100: the 300 pixels on the back buffer show what they showed uncut, so
    // projected x is stretched by 4/3 and moved left by 1/3 of w.
    system->SetViewport(PRect(-100, 760, 300, 960), 0);
    system->SetTransform(2, projection);
    D3DMATRIX sent;
    Device()->GetTransform(D3DTS_PROJECTION, &sent);
    // The x column is worked out row by row: 2 * 4/3 = 8/3, then 0 - 1/3 * 1 = -1/3, and 0.5 * 4/3
    // - 4/3 = -2/3. The y, z and w columns stay as given.
    const float cut[16] = {8.0f / 3,  0, 0, 0, 0,         3,     0, 0,
                           -1.0f / 3, 0, 1, 1, -2.0f / 3, 0.25f, 0, 4};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(cut[i], (&sent._11)[i]) << "element " << i;
    }
    // Half of it past the bottom: y keeps its top, is stretched by 2 and moved down by w.
    system->SetViewport(PRect(0, 860, 1280, 1060), 0);
    // SetTransform was not called again, so SetViewport itself must send the projection anew,
    // worked out from the one given and not from the one already cut. That is why x is back at 2
    // here.
    Device()->GetTransform(D3DTS_PROJECTION, &sent);
    EXPECT_FLOAT_EQ(2.0f, sent._11);
    EXPECT_FLOAT_EQ(6.0f, sent._22);
    EXPECT_FLOAT_EQ(-1.0f, sent._32);
    EXPECT_FLOAT_EQ(0.25f * 2.0f - 4.0f, sent._42);
    // A new start is uncut: it sends the projection a first start sends.
    system->Init(nullptr, 1280, 960, 32, 1, 0, 0);
    Device()->GetTransform(D3DTS_PROJECTION, &sent);
    EXPECT_EQ(std::memcmp(&sent, &started, sizeof sent), 0);
    system->SetTransform(2, projection);
    system->SetViewport(PRect(0, 860, 1280, 1060), 0);
    // A viewport on the back buffer gives the projection back unchanged.
    system->SetViewport(PRect(0, 0, 1024, 768), 1);
    Device()->GetTransform(D3DTS_PROJECTION, &sent);
    // The bytes must match exactly, which holds only if the given matrix was stored; undoing the
    // stretch by arithmetic could leave rounding errors.
    EXPECT_EQ(std::memcmp(&sent, projection.m, sizeof sent), 0);
}

// The type numbers 0, 1 and 2 mean world, view and projection; 3 is ignored without a device call.
// GetTransform does not return what was set but the identity, so callers must keep their own copy
// of a matrix.
TEST_F(PD3D81RenderSystemTest, TransformsGoToTheDeviceUnchangedAndReadBackAsIdentity)
{
    Start();
    const PMatrix4 matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const struct
    {
        uint32_t type;
        D3DTRANSFORMSTATETYPE state;
    } cases[] = {{0, D3DTS_WORLD}, {1, D3DTS_VIEW}, {2, D3DTS_PROJECTION}};
    for (const auto& c : cases)
    {
        system->SetTransform(c.type, matrix);
        D3DMATRIX sent;
        Device()->GetTransform(c.state, &sent);
        EXPECT_EQ(std::memcmp(&sent, matrix.m, sizeof sent), 0) << c.type;
        EXPECT_EQ(std::memcmp(system->GetTransform(c.type).m, PMatrix4::IDENTITY.m,
                              sizeof(PMatrix4::IDENTITY.m)),
                  0);
    }
    backend->ClearLog();
    system->SetTransform(3, matrix);
    EXPECT_EQ(backend->CountCalls("SetTransform"), 0u);

    system->SetDefaultProjection();
    D3DXMATRIX perspective;
    // The angle 1.0471976 is 60 degrees in radians, with square aspect and depths from 10 to 1000.
    // The byte comparison needs exactly these values.
    D3DXMatrixPerspectiveFovLH(&perspective, 1.0471976f, 1.0f, 10.0f, 1000.0f);
    D3DMATRIX sent;
    Device()->GetTransform(D3DTS_PROJECTION, &sent);
    EXPECT_TRUE(SameMatrix(sent, perspective));
}

// Clear wipes colour and depth together, with the farthest depth 1. The colour is packed with
// alpha on top and cut: 0.25 gives 3F, 0.5 gives 7F and 1 gives FF.
TEST_F(PD3D81RenderSystemTest, FrameCallsReachTheDevice)
{
    Start();
    system->Clear(PRGBA(0.25f, 0.5f, 1.0f, 1.0f));
    system->BeginScene();
    system->EndScene();
    system->Present();

    const std::vector<d3d8::RecordedCall> clears = backend->CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    ASSERT_TRUE(clears[0].clear.has_value());
    EXPECT_EQ(clears[0].clear->color, 0xFF3F7FFFu);
    EXPECT_EQ(clears[0].clear->flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(clears[0].clear->z, 1.0f);
    EXPECT_EQ(clears[0].clear->stencil, 0u);
    EXPECT_EQ(backend->CountCalls("BeginScene"), 1u);
    EXPECT_EQ(backend->CountCalls("EndScene"), 1u);
    EXPECT_EQ(backend->CountCalls("Present"), 1u);
    EXPECT_EQ(system->GetAvailableTextureMem(), backend->Script().textureMemory);
    EXPECT_TRUE(system->GetAmbientLight() == PRGBA::WHITE);
}

// Adding a resource twice must not list it twice, or it would be invalidated twice. A deleted
// resource takes itself off the list; otherwise InvalidateResources would call through a dangling
// pointer.
TEST_F(PD3D81RenderSystemTest, ResourceListHoldsEachLiveResourceOnce)
{
    Start();
    std::vector<std::string> journal;
    auto kept = std::make_unique<JournalResource>("kept", journal);
    auto dropped = std::make_unique<JournalResource>("dropped", journal);
    system->AddResource(kept.get());
    system->AddResource(dropped.get());
    system->AddResource(kept.get());
    ASSERT_EQ(system->GetResources().GetSize(), 2u);

    dropped.reset();
    ASSERT_EQ(system->GetResources().GetSize(), 1u);
    system->InvalidateResources();
    EXPECT_EQ(journal, std::vector<std::string>{"kept invalidate"});

    // Listed by another render system, it moves there.
    {
        PD3D81RenderSystem other;
        other.AddResource(kept.get());
        EXPECT_EQ(system->GetResources().GetSize(), 0u);
        EXPECT_EQ(other.GetResources().GetSize(), 1u);
        // Removing a resource that is no longer listed has no effect, so the second call is
        // allowed.
        other.RemoveResource(kept.get());
        other.RemoveResource(kept.get());
        EXPECT_EQ(other.GetResources().GetSize(), 0u);
    }
    // Deleted after that render system, it reaches neither.
    kept.reset();
    EXPECT_EQ(system->GetResources().GetSize(), 0u);
}

// The single journal entry shows that the first Shutdown invalidates the font and that neither the
// second one nor the destructor reaches it after its deletion.
TEST_F(PD3D81RenderSystemTest, ShutdownTwiceReleasesNothingTwiceAndSkipsDestroyedResources)
{
    Start();
    system->CreateTextureMgr();
    system->CreateIMRenderer();
    std::vector<std::string> journal;
    auto font = std::make_unique<JournalResource>("font", journal);
    system->AddResource(font.get());

    // The engine shuts the render system down, deletes its fonts, then stops the plug-in.
    system->Shutdown();
    EXPECT_EQ(system->GetDevice(), nullptr);
    EXPECT_EQ(system->GetDirect3D(), nullptr);
    font.reset();
    system->Shutdown();
    system.reset();

    EXPECT_EQ(journal, std::vector<std::string>{"font invalidate"});
}

// The survivor is deleted at the end of the test, after its render system. The render system must
// therefore clear the link when it goes, or the resource would try to leave a list that no longer
// exists.
TEST_F(PD3D81RenderSystemTest, ResourcesOutlivingTheRenderSystemAreLetGo)
{
    Start();
    std::vector<std::string> journal;
    JournalResource survivor("survivor", journal);
    system->AddResource(&survivor);
    system.reset();
    EXPECT_EQ(journal, std::vector<std::string>{"survivor invalidate"});
}

// The immediate renderer is the one entry in the list; the texture manager is not listed. A vertex
// buffer object starts empty and does not register either.
TEST_F(PD3D81RenderSystemTest, FactoriesMakeTheManagersAndRegisterTheImmediateRenderer)
{
    Start();
    EXPECT_NE(system->CreateTextureMgr(), nullptr);
    EXPECT_EQ(system->GetTextureMgr(), system->GetTextureMgr());
    system->CreateIMRenderer();
    ASSERT_NE(system->GetIMRenderer(), nullptr);
    EXPECT_EQ(system->GetResources().GetSize(), 1u);
    EXPECT_EQ(backend->CountCalls("CreateVertexBuffer"), 1u);

    std::unique_ptr<PVertexBuffer> buffer(system->CreateVertexBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetCount(), 0u);
    EXPECT_EQ(system->GetResources().GetSize(), 1u);
}

TEST_F(PD3D81RenderSystemTest, FontsAreRegisteredUntilTheyAreDeleted)
{
    Start();
    std::unique_ptr<PFontObj> font(system->CreateFont("Arial", 12, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(system->GetResources().GetSize(), 1u);
    font.reset();
    EXPECT_EQ(system->GetResources().GetSize(), 0u);

    // A font whose letters buffer cannot be made is not handed out, nor left in the list.
    FailNext("CreateVertexBuffer", 1, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ThrownMessage([&] { font.reset(system->CreateFont("Arial", 12, 0)); }),
              "Couldn't create vertex buffer for the letters");
    // The throw comes before the assignment, so the pointer stays null, and the half-made font has
    // already left the list.
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(system->GetResources().GetSize(), 0u);
}

// Walks through the engine's own shutdown with real fonts. The core uses the render system but
// does not own it: the fixture still holds it after PCore::Shutdown and deletes it last.
TEST_F(PD3D81RenderSystemTest, EngineShutdownOrderReachesNoDeletedFont)
{
    PCore::Shutdown();
    PCore& core = PCore::GetInstance();
    core.SetRenderSystem(system.get());
    system->EnableScaling(1);
    core.InitRenderSystem(nullptr, 1024, 768, 32, 1);
    system->CreateTextureMgr();
    system->CreateIMRenderer();
    core.GetFontObjMgr()->SetFont("Arial", 12, 0);
    core.GetFontObjMgr()->SetFont("Arial", 14, PFONT_BOLD);
    // The immediate renderer and the two fonts make three. Once the core has deleted its fonts,
    // one entry remains.
    ASSERT_EQ(system->GetResources().GetSize(), 3u);

    // The core shuts the device down, deletes the fonts, then the plug-in deletes the render
    // system, which shuts down once more.
    PCore::Shutdown();
    EXPECT_EQ(system->GetResources().GetSize(), 1u);
    system.reset();
}
