// The engine start-up, run for real: the test plug-ins beside this program stand in for the
// renderer and input plug-ins and are loaded by their names through dlopen.
#include "Core/PWin32App.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/PAnimation.h"
#include "Core/PArchiveDIR.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Core/PException.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PVFS.h"
#include "Core/PWindowMgr.h"
#include "support/RecordingRenderSystem.h"
#include "support/TestFiles.h"
#include "support/TestLog.h"
#include "support/Thrown.h"
#include "win32/Win32.h"

namespace
{
// An application that runs the engine's start-up (with or without a display mode), lets a test
// look at the result in the first frame, and ends.
class StartupApp : public QelLibApp
{
public:
    StartupApp() : QelLibApp("Startup") {}

    // Null makes the start-up read the display mode from the renderer options. Otherwise the
    // pointer must stay valid until Go has used it.
    PRenderSystemMode* mode = nullptr;
    // Runs once, in the first frame, while all services exist. A failed ASSERT inside it leaves
    // only the callback, so the application still shuts down; tests that set a flag as the last
    // step can tell that it ran to the end.
    std::function<void(StartupApp&)> check;
    // Whether any copy of a core service was still set when the window heard WM_DESTROY.
    bool servicesAtDestroy = false;

    const PArraySTL<PFrameListener*>& Listeners() const { return GetFrameListeners(); }
    // These read the application's own copies of the service pointers, which can be compared with
    // the core's and looked at again after Go has returned.
    PRenderSystem* RenderSystem() const { return m_renderSystem; }
    PRenderWindow* RenderWindow() const { return m_renderWindow; }
    PInput* Input() const { return m_input; }

protected:
    // The mode handed in is ignored in favour of the test's own, so one class covers both ways of
    // starting.
    int OnCreateApp(PRenderSystemMode*) override { return QelLibApp::OnCreateApp(mode); }
    void OnLoopApp(float) override
    {
        if (check)
        {
            check(*this);
        }
        // The check has to come first, since ending the application takes the services down with
        // it.
        Shutdown();
    }
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The pointers are looked at before the base class handles the message, so the result
        // shows how they stood when the message arrived.
        if (message == WM_DESTROY)
        {
            servicesAtDestroy =
                m_renderSystem != nullptr || m_renderHelper != nullptr || m_input != nullptr ||
                m_textureMgr != nullptr || m_renderWindow != nullptr ||
                m_eventProcessor != nullptr || m_config != nullptr || m_vfsMgr != nullptr ||
                m_fontObjMgr != nullptr || m_sceneMgr != nullptr || m_meshMgr != nullptr;
        }
        return QelLibApp::MsgProc(window, message, wParam, lParam);
    }
};

// The core, the test log, the simulated windows and the environment are shared by the whole
// process, so each test starts and ends by resetting them. Tests that loop over cases call SetUp
// again to get the same fresh start within one test.
class StartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Drops the core left by an earlier test or case, together with its archives and
        // configuration. UseConfig must therefore come after SetUp, never before it.
        PCore::Shutdown();
        TestLog().clear();
        win32test::ResetWindows();
        // The default screen is wider than 1024, so windows get a caption unless a case sets
        // another size after this call.
        win32test::SetHeadless(true);
        win32test::SetScreenSize(1280, 1024);
        // The plug-ins are loaded into this process and see its environment, so a refusal left
        // from an earlier case would stop the next start.
        unsetenv("QEL_TEST_RENDERER_REFUSE");
        unsetenv("QEL_TEST_INPUT_REFUSE");
        unsetenv("QEL_TEST_INPUT_NO_MOUSE");
    }
    void TearDown() override
    {
        PCore::Shutdown();
        win32test::ResetWindows();
        unsetenv("QEL_TEST_RENDERER_REFUSE");
        unsetenv("QEL_TEST_INPUT_REFUSE");
        unsetenv("QEL_TEST_INPUT_NO_MOUSE");
    }

    // Makes "QelLib.cfg" with the given lines reachable through the engine's file system.
    void UseConfig(const std::string& lines)
    {
        // Every call writes the same file name in the fixture's folder, so a looping test replaces
        // the options of the case before.
        WriteBytes(m_folder / "QelLib.cfg", lines);
        // Must run before Go, because the start-up looks for the configuration through this file
        // system. The archive is handed over and not deleted here.
        PCore::GetInstance().GetVFSMgr()->AddArchive(new PArchiveDIR(m_folder.Path().c_str()));
    }

    TempFolder m_folder;
};

// The renderer options needed when no mode is passed. The last line ends with a line break too, so
// tests can append options directly.
const char* const WINDOWED_800 = "renderer.width 800\nrenderer.height 600\nrenderer.bpp 32\n"
                                 "renderer.windowed 1\n";
} // namespace

TEST_F(StartupTest, RegistersFiveFrameListenersInOrder)
{
    UseConfig(WINDOWED_800);
    StartupApp app;
    // Stays false if the callback never runs or an ASSERT leaves it early, which would otherwise
    // go unnoticed for the steps after it.
    bool checked = false;
    app.check = [&](StartupApp& started)
    {
        PCore& core = PCore::GetInstance();
        const auto& listeners = started.Listeners();
        ASSERT_EQ(5u, listeners.GetSize());
        // The cast gives a non-const reference for indexing; the list is only read.
        auto& list = const_cast<PArraySTL<PFrameListener*>&>(listeners);
        // An object with several base classes can have a different address for each of them, so
        // the pointers are converted to the listener type before comparing. The order in the list
        // is the order checked here: input, events, windows, scene, animation.
        EXPECT_EQ(static_cast<PFrameListener*>(core.GetInput()), list[0]);
        EXPECT_EQ(static_cast<PFrameListener*>(core.GetEventProcessor()), list[1]);
        EXPECT_EQ(static_cast<PFrameListener*>(started.GetWindowMgr()), list[2]);
        EXPECT_EQ(static_cast<PFrameListener*>(core.GetSceneMgr()), list[3]);
        EXPECT_EQ(static_cast<PFrameListener*>(core.GetAnimationMgr()), list[4]);
        EXPECT_EQ(core.GetRenderSystem(), core.GetSceneMgr()->GetRenderSystem());
        EXPECT_EQ(core.GetRenderWindow(), started.RenderWindow());
        EXPECT_EQ(core.GetEventProcessor(), core.GetInput()->GetEventProcessor());
        checked = true;
    };
    app.Go();
    EXPECT_TRUE(checked);
}

TEST_F(StartupTest, NoServiceCopyOutlivesTheCore)
{
    UseConfig(WINDOWED_800);
    StartupApp app;
    bool started = false;
    // Records that the service existed while running. Without it, the null checks after Go would
    // also pass for an application that never started.
    app.check = [&](StartupApp& running) { started = running.RenderSystem() != nullptr; };
    app.Go();
    ASSERT_TRUE(started);
    // The plug-ins deleted their objects with the core, before the window was destroyed.
    EXPECT_FALSE(app.servicesAtDestroy);
    // The application object outlives the core, so its copies must have been cleared, not left
    // pointing at deleted objects.
    EXPECT_EQ(nullptr, app.RenderSystem());
    EXPECT_EQ(nullptr, app.Input());
}

TEST_F(StartupTest, WindowManagerListensToEveryKindOfEvent)
{
    UseConfig(WINDOWED_800);
    StartupApp app;
    app.check = [](StartupApp& started)
    {
        PEventProcessor& processor = *PCore::GetInstance().GetEventProcessor();
        PWindowMgr* const manager = started.GetWindowMgr();
        // The size is asserted before index 0 is read, and exactly one entry also shows that the
        // manager was not registered twice.
        ASSERT_EQ(1u, processor.GetMouseListeners().GetSize());
        EXPECT_EQ(static_cast<PMouseListener*>(manager), processor.GetMouseListeners()[0]);
        ASSERT_EQ(1u, processor.GetKeyListeners().GetSize());
        EXPECT_EQ(static_cast<PKeyListener*>(manager), processor.GetKeyListeners()[0]);
        ASSERT_EQ(1u, processor.GetMouseMotionListeners().GetSize());
        EXPECT_EQ(static_cast<PMouseMotionListener*>(manager),
                  processor.GetMouseMotionListeners()[0]);
        ASSERT_EQ(1u, processor.GetActionListeners().GetSize());
        EXPECT_EQ(static_cast<PActionListener*>(manager), processor.GetActionListeners()[0]);
        // The link runs both ways: the processor knows the manager as a listener, and the manager
        // knows the processor it listens to.
        EXPECT_EQ(&processor, manager->GetEventProcessor());
    };
    app.Go();
}

TEST_F(StartupTest, StartsPluginsRendererAndDevicesInOrder)
{
    UseConfig(WINDOWED_800);
    StartupApp app;
    // No check is set, so the first frame goes straight to shutdown and the log holds one complete
    // start and stop.
    app.Go();
    const std::vector<std::string> expected = {
        "renderer start", "input start", "renderer init", "input init", "keyboard 12", "mouse 8",
        // Shutdown: the core releases the device and deletes the fonts (the default one), then
        // each plug-in deletes its own object, the last loaded first.
        "renderer shutdown", "font deleted", "input stop", "input deleted", "renderer stop",
        "renderer deleted"};
    EXPECT_EQ(expected, TestLog());
}

TEST_F(StartupTest, StartsTheRenderSystemWithTheDefaultViewAndFont)
{
    UseConfig(WINDOWED_800);
    StartupApp app;
    std::vector<std::string> calls;
    PVector2 scale;
    app.check = [&](StartupApp& started)
    {
        RecordingRenderSystem* const system = RecordingRenderSystem::FromCore();
        ASSERT_NE(nullptr, system);
        // Copied here because the render system is deleted during shutdown, before the comparisons
        // after Go. The copy also leaves out the calls that shutdown itself makes.
        calls = system->log.calls;
        scale = system->GetScale();
        EXPECT_EQ(started.GetHwnd(), system->window.window);
        EXPECT_NE(nullptr, system->GetTextureMgr());
        EXPECT_NE(nullptr, system->GetIMRenderer());
    };
    app.Go();
    // The default view over the whole virtual screen, made current with scaling on; the default
    // font at 12 units is 9.375 pixels at this scale, rounded up.
    const std::vector<std::string> expected = {"Init(800, 600, 32, 1, 0, 0)",
                                               "SetViewport((0, 0, 1024, 768), 1)",
                                               "SetTransform(2)",
                                               "SetTransform(1)",
                                               "SetTransform(0)",
                                               "CreateTextureMgr()",
                                               "CreateIMRenderer()",
                                               "CreateFont(\"Arial\", 10, 0)"};
    EXPECT_EQ(expected, calls);
    // 800 / 1024 and 600 / 768 are both 0.78125, so the virtual screen is scaled evenly.
    EXPECT_EQ(0.78125f, scale.x);
    EXPECT_EQ(0.78125f, scale.y);
}

TEST_F(StartupTest, MissingRequiredOptionNamesIt)
{
    // The other three options are present, so the message can only be about the one left out.
    UseConfig("renderer.width 800\nrenderer.height 600\nrenderer.windowed 1\n");
    StartupApp app;
    EXPECT_EQ("Required option (renderer.bpp) not defined!", ThrownMessage([&] { app.Go(); }));
}

TEST_F(StartupTest, PassedModeSkipsTheRendererOptions)
{
    UseConfig("# nothing about the renderer\n");
    // Every value differs from the 800 x 600, 32-bit, windowed set used elsewhere, so none of them
    // can be mistaken for it.
    PRenderSystemMode mode{640, 480, 16, 0};
    StartupApp app;
    // The mode is a local that lives past Go, as the stored pointer requires.
    app.mode = &mode;
    bool checked = false;
    app.check = [&](StartupApp& started)
    {
        ASSERT_NE(nullptr, started.RenderWindow());
        EXPECT_EQ(640u, started.RenderWindow()->GetWidth());
        EXPECT_EQ(480u, started.RenderWindow()->GetHeight());
        EXPECT_EQ(16u, started.RenderWindow()->GetBpp());
        EXPECT_EQ(0, started.RenderWindow()->IsWindowed());
        checked = true;
    };
    app.Go();
    EXPECT_TRUE(checked);
}

TEST_F(StartupTest, WindowedOptionAcceptsTheTrueWords)
{
    // Upper and lower case are treated alike, and "yeah" counts as true although it is not the
    // word "yes". A number other than 1, such as 2, counts as false.
    const struct
    {
        const char* value;
        int32_t windowed;
    } cases[] = {{"Yes", 1}, {"ON", 1}, {"1", 1}, {"yeah", 1}, {"2", 0}, {"no", 0}};
    for (const auto& c : cases)
    {
        // Without this reset, the second case would start on the core and archives of the first.
        SetUp();
        UseConfig(std::string("renderer.width 800\nrenderer.height 600\nrenderer.bpp 32\n") +
                  "renderer.windowed " + c.value + "\n");
        StartupApp app;
        // Neither outcome is -1, so a case whose callback never ran fails instead of passing as
        // "not windowed".
        int32_t windowed = -1;
        app.check = [&](StartupApp& started) { windowed = started.RenderWindow()->IsWindowed(); };
        app.Go();
        EXPECT_EQ(c.windowed, windowed) << c.value;
    }
}

TEST_F(StartupTest, CaptionOnlyOnScreensWiderThan1024)
{
    // The limit itself is excluded: a 1024-wide screen gives a bare 800 x 600 window, and 1280
    // adds the frame on both sides and the caption on top. The client area stays 800 x 600 in
    // both.
    const struct
    {
        int screenWidth;
        int screenHeight;
        LONG outerWidth;
        LONG outerHeight;
    } cases[] = {
        {1280, 1024, 800 + 2 * FRAME_SIZE, 600 + CAPTION_HEIGHT + 2 * FRAME_SIZE},
        {1024, 768, 800, 600},
    };
    for (const auto& c : cases)
    {
        SetUp();
        // Has to follow SetUp, which puts the screen back to 1280 x 1024.
        win32test::SetScreenSize(c.screenWidth, c.screenHeight);
        UseConfig(WINDOWED_800);
        StartupApp app;
        RECT outer{};
        RECT client{};
        uint32_t renderWidth = 0;
        app.check = [&](StartupApp& started)
        {
            // Measured during the run, because the window is destroyed before Go returns.
            GetWindowRect(started.GetHwnd(), &outer);
            GetClientRect(started.GetHwnd(), &client);
            renderWidth = started.RenderWindow()->GetWidth();
        };
        app.Go();
        EXPECT_EQ(c.outerWidth, outer.right - outer.left) << c.screenWidth;
        EXPECT_EQ(c.outerHeight, outer.bottom - outer.top) << c.screenWidth;
        EXPECT_EQ(800, client.right - client.left) << c.screenWidth;
        EXPECT_EQ(600, client.bottom - client.top) << c.screenWidth;
        EXPECT_EQ(800u, renderWidth) << c.screenWidth;
    }
}

TEST_F(StartupTest, MouseStartsAtTheCursorAndKeepsItsSensitivityUnlessSet)
{
    const struct
    {
        const char* extra;
        float sensitivity;
    } cases[] = {{"", 1.0f}, {"input.mouse.sensitivity 2.5\n", 2.5f}};
    for (const auto& c : cases)
    {
        SetUp();
        // The captioned 806 x 625 window stands at (237, 199); its client area at (240, 221).
        win32test::SetCursorPos(600, 500);
        UseConfig(std::string(WINDOWED_800) + c.extra);
        StartupApp app;
        app.check = [&](StartupApp& started)
        {
            PIMouseDevice* const mouse = started.Input()->GetMouseDevice();
            ASSERT_NE(nullptr, mouse);
            EXPECT_EQ(c.sensitivity, mouse->GetSensitivity());
            EXPECT_EQ(200u, mouse->GetDoubleClickTime());
            // (360, 279) client pixels at a scale of 0.78125.
            EXPECT_EQ(460, mouse->GetX());
            EXPECT_EQ(357, mouse->GetY());
            ASSERT_NE(nullptr, started.Input()->GetKeybDevice());
        };
        app.Go();
    }
}

TEST_F(StartupTest, APluginThatRegistersOrMakesNothingIsNamed)
{
    const struct
    {
        const char* refuse;
        const char* message;
    } cases[] = {
        {"QEL_TEST_RENDERER_REFUSE", "Couldn't start plug-in \"QelD3D81.dll\""},
        {"QEL_TEST_INPUT_REFUSE", "Couldn't start plug-in \"QelDI81.dll\""},
        // The input plug-in registers but makes no mouse.
        {"QEL_TEST_INPUT_NO_MOUSE", "Couldn't start plug-in \"QelDI81.dll\""},
    };
    for (const auto& c : cases)
    {
        SetUp();
        // The value is replaced if already set. The next SetUp or the final TearDown removes it,
        // so only one refusal is active at a time.
        setenv(c.refuse, "1", 1);
        UseConfig(WINDOWED_800);
        StartupApp app;
        EXPECT_EQ(c.message, ThrownMessage([&] { app.Go(); }));
        // The exception leaves Go without reaching the shutdown in OnLoopApp, so the core is taken
        // down here while the application still exists.
        PCore::Shutdown();
    }
}

TEST_F(StartupTest, TheUsersOptionsStandOverTheConfigurationAtEveryLoad)
{
    // The sensitivity stands in both files with different values, and "kept" only in the
    // program's, so the test can tell replacing single options from replacing the whole file.
    UseConfig(std::string(WINDOWED_800) + "input.mouse.sensitivity 2.5\nkept 1\n");
    const TempFolder user;
    WriteBytes(user / "QelLib.cfg", "input.mouse.sensitivity 4\n");
    StartupApp app;
    // Called before Go, so the user's value of 4 is already in place when the start-up sets up the
    // mouse.
    app.SetUserConfigFile((user / "QelLib.cfg").c_str());
    // The file is read once: what happens to it later changes nothing.
    std::filesystem::remove(user / "QelLib.cfg");
    float sensitivity = 0.0f;
    std::string reloaded;
    std::string kept;
    app.check = [&](StartupApp& started)
    {
        sensitivity = started.Input()->GetMouseDevice()->GetSensitivity();
        // Loads the program's file a second time, which holds 2.5. The user's options have to be
        // laid over it again, from memory, since their file is gone.
        started.LoadConfiguration();
        PConfig& config = *PCore::GetInstance().GetConfig();
        reloaded = config.GetString("input.mouse.sensitivity", 1).Str();
        kept = config.GetString("kept", 1).Str();
    };
    app.Go();
    EXPECT_EQ(4.0f, sensitivity) << "read by the engine's start-up after its own load";
    EXPECT_EQ("4", reloaded);
    EXPECT_EQ("1", kept) << "what the user's file leaves out stays the program's";
}

TEST_F(StartupTest, AUserFileThatIsNoFileIsNamedOnceAndTheStartUpGoesOn)
{
    UseConfig(std::string(WINDOWED_800) + "input.mouse.sensitivity 2.5\n");
    const TempFolder user;
    const std::string path = user / "QelLib.cfg";
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // does here. The file's kind must be checked before it is opened, or the test would hang.
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    StartupApp app;
    float sensitivity = 0.0f;
    app.check = [&](StartupApp& started)
    { sensitivity = started.Input()->GetMouseDevice()->GetSensitivity(); };
    // Capturing covers both the call that names the file and the whole run. Comparing the full
    // text then shows that the message appears once and is not repeated at a later load.
    testing::internal::CaptureStderr();
    app.SetUserConfigFile(path.c_str());
    app.Go();
    EXPECT_EQ("Ignoring \"" + path +
                  "\": it is not a regular file (a folder, a pipe or a device); the program's own "
                  "configuration stands\n",
              testing::internal::GetCapturedStderr());
    // The program's own 2.5 applies, neither the user's file nor the plain default of 1.
    EXPECT_EQ(2.5f, sensitivity);
}
