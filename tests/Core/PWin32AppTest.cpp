/*
 * Drives a QelLibApp through whole runs and checks in what order its hooks, window messages and
 * frame listeners run. TestApp logs from its hooks and message procedure into the shared TestLog
 * and plays one scripted step per frame; a step can post messages or inject focus, close and quit
 * events, whose lines land in the log before the next frame. Once the script is used up, the next
 * frame shuts the loop down, Go returns and the test compares the log. The log, the core and the
 * simulated windows are global, so the fixture resets them.
 */
#include "Core/PWin32App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PRenderSystem.h"
#include "support/RecordingRenderSystem.h"
#include "support/TestLog.h"
#include "win32/Win32.h"

namespace
{
constexpr UINT WM_TEST = WM_USER + 1;

// Puts each mode change into the order of messages and frames.
class ModeLoggingSystem : public RecordingRenderSystem
{
public:
    void ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                    int32_t windowed) override
    {
        TestLog().push_back("mode " + std::to_string(width) + "x" + std::to_string(height) +
                            " windowed " + std::to_string(windowed));
        RecordingRenderSystem::ChangeMode(window, width, height, windowed);
    }
};

// A listener that records its calls and runs an optional action on a given frame.
class Listener : public PFrameListener
{
public:
    explicit Listener(const char* name) : m_name(name) {}
    void OnLoop(float) override
    {
        TestLog().push_back(m_name);
        if (action)
        {
            // Moves the action out and clears the member before the call, so the action runs once
            // and may set a new one. A moved-from std::function is in an unspecified state, hence
            // the nullptr.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
    std::function<void()> action;

private:
    std::string m_name;
};

// An application whose start-up only creates its window, and whose frame hook runs a script: one
// step per frame; the loop is shut down after the last step.
class TestApp : public QelLibApp
{
public:
    explicit TestApp(const char* title = "Test") : QelLibApp(title) {}

    std::vector<std::function<void()>> frames;
    int createResult = 1;
    uint32_t width = 640;
    uint32_t height = 480;
    int32_t windowed = 1;
    // Answers WM_CREATE with -1, which fails the window's creation.
    bool refuseCreate = false;

    void SetRenderSystem(PRenderSystem* system, PRenderWindow* window)
    {
        m_renderSystem = system;
        m_renderWindow = window;
    }

protected:
    int OnCreateApp(PRenderSystemMode*) override
    {
        TestLog().push_back("create");
        if (createResult)
        {
            // Creating the window sends WM_CREATE to MsgProc before the call returns, hence
            // "create" and then "WM_CREATE" in the logs.
            _CreateWindow(m_title, width, height, windowed, GetCursor());
        }
        return createResult;
    }
    void OnCloseApp() override
    {
        // The suffix shows whether the core still exists. With the one on WM_DESTROY it pins the
        // tear-down order; a test that never creates a core sees the plain texts.
        TestLog().push_back(PCore::singleton != nullptr ? "close (core alive)" : "close");
    }
    void OnLoopApp(float) override
    {
        TestLog().push_back("frame");
        Step();
    }
    // Steps the script too; otherwise a deactivated app would never reach the step that
    // reactivates it, nor the shutdown.
    void OnLoopAppInactive(float) override
    {
        TestLog().push_back("inactive frame");
        Step();
    }
    // Logs before handing over to the base, so a message's line precedes what its handling logs,
    // such as the mode change after "WM_ACTIVATEAPP 1".
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_CREATE:
            TestLog().push_back("WM_CREATE");
            if (refuseCreate)
            {
                // CreateWindow then destroys the window and returns null; the base does not see
                // this message.
                return -1;
            }
            break;
        case WM_DESTROY:
            TestLog().push_back(PCore::singleton != nullptr ? "WM_DESTROY (core alive)"
                                                            : "WM_DESTROY");
            break;
        case WM_CLOSE:
            TestLog().push_back("WM_CLOSE");
            break;
        // WM_QUIT belongs to no window, so dispatching it does not lead here; such a line would
        // break the expected logs.
        case WM_QUIT:
            TestLog().push_back("WM_QUIT");
            break;
        case WM_ACTIVATEAPP:
            TestLog().push_back("WM_ACTIVATEAPP " + std::to_string(wParam));
            break;
        case WM_TEST:
            TestLog().push_back("WM_TEST " + std::to_string(wParam));
            break;
        default:
            break;
        }
        return QelLibApp::MsgProc(window, message, wParam, lParam);
    }

private:
    // A script of n steps gives n + 1 frames, because the extra one finds nothing left and ends
    // the loop. Two steps log three frames, unless something closes the run earlier.
    void Step()
    {
        if (m_step < frames.size())
        {
            frames[m_step++]();
            return;
        }
        Shutdown();
    }
    size_t m_step = 0;
};

class PWin32AppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        win32test::SetHeadless(true);
        win32test::SetScreenSize(1280, 1024);
        TestLog().clear();
    }
    void TearDown() override
    {
        // Also runs after a failed test. ResetWindows lets the next app register its window class
        // again, and ResetClocks drops a frequency function that would make the next constructor
        // throw.
        PCore::Shutdown();
        win32test::ResetWindows();
        win32test::ResetClocks();
    }
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(PWin32AppTest, ConstructionSetsTheApplicationAndOwnsAWindowManager)
{
    {
        TestApp app(nullptr);
        EXPECT_EQ(&app, QelLibApp::gWin32App);
        EXPECT_NE(nullptr, app.GetWindowMgr());
        EXPECT_TRUE(app.IsActive());
        EXPECT_FALSE(app.IsQuitting());
        EXPECT_EQ(nullptr, app.GetHwnd());
    }
    EXPECT_EQ(nullptr, QelLibApp::gWin32App);
}

// Covers two ways the counter can be unusable: the query fails, or it succeeds with a frequency of
// 0, by which no tick count can be divided.
TEST_F(PWin32AppTest, ConstructionFailsWithoutAUsableCounter)
{
    struct Case
    {
        std::function<BOOL(LARGE_INTEGER*)> frequency;
        const char* message;
    };
    const Case cases[] = {
        {[](LARGE_INTEGER*) { return 0; }, "Couldn't get timer frequency"},
        {[](LARGE_INTEGER* f)
         {
             f->QuadPart = 0;
             return 1;
         },
         "Incorrect timer frequency"},
    };
    for (const Case& c : cases)
    {
        win32test::SetPerformanceFrequency(c.frequency);
        try
        {
            TestApp app;
            ADD_FAILURE() << "no exception for " << c.message;
        }
        catch (const PException& e)
        {
            EXPECT_STREQ(c.message, e.GetMessage());
        }
        // No destructor runs for an object whose constructor threw, so the constructor itself must
        // leave no pointer to the dead app behind.
        EXPECT_EQ(nullptr, QelLibApp::gWin32App);
    }
}

TEST_F(PWin32AppTest, FailedStartUpEndsGoAtOnce)
{
    TestApp app;
    app.createResult = 0;
    EXPECT_EQ(0u, app.Go());
    EXPECT_EQ(Log{"create"}, TestLog());
}

// Both messages are posted in frame 1 and handled before frame 2, so the queue is emptied between
// frames, not read one message per frame.
TEST_F(PWin32AppTest, WaitingMessagesAreHandledBeforeTheNextFrame)
{
    TestApp app;
    app.frames = {[&]
                  {
                      PostMessageA(app.GetHwnd(), WM_TEST, 1, 0);
                      PostMessageA(app.GetHwnd(), WM_TEST, 2, 0);
                  },
                  [] {}};
    app.Go();
    const Log expected = {"create", "WM_CREATE", "frame", "WM_TEST 1", "WM_TEST 2",
                          "frame",  "frame",     "close", "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}

TEST_F(PWin32AppTest, CloseEndsTheLoopThenTheCoreGoesThenTheWindow)
{
    TestApp app;
    // The core must exist before the run, or the log could not show it present in OnCloseApp and
    // gone by WM_DESTROY.
    PCore::GetInstance();
    app.frames = {[&] { win32test::InjectCloseRequest(app.GetHwnd()); },
                  [] { ADD_FAILURE() << "a frame ran after WM_CLOSE"; }};
    app.Go();
    const Log expected = {"create",   "WM_CREATE",          "frame",
                          "WM_CLOSE", "close (core alive)", "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
    EXPECT_EQ(nullptr, PCore::singleton);
    EXPECT_EQ(nullptr, app.GetHwnd());
}

// Unlike the usual message loop, this one does not stop on WM_QUIT: both steps run and only
// Shutdown in the third frame ends it.
TEST_F(PWin32AppTest, QuitMessageIsDispatchedAndTheLoopGoesOn)
{
    TestApp app;
    app.frames = {[] { PostQuitMessage(0); }, [] {}};
    app.Go();
    const Log expected = {"create", "WM_CREATE", "frame", "frame", "frame", "close", "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}

// The request reaches the window as WM_CLOSE, so the expected log equals that of the close button.
TEST_F(PWin32AppTest, SystemQuitRequestEndsTheLoopAsTheCloseButtonDoes)
{
    TestApp app;
    PCore::GetInstance();
    app.frames = {[] { win32test::InjectQuitRequest(); },
                  [] { ADD_FAILURE() << "a frame ran after the quit request"; }};
    EXPECT_EQ(0u, app.Go());
    const Log expected = {"create",   "WM_CREATE",          "frame",
                          "WM_CLOSE", "close (core alive)", "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
    EXPECT_EQ(nullptr, PCore::singleton);
}

// WM_TEST is taken from the queue before the second frame shuts down. WM_DESTROY comes later but
// is sent, not queued, so its parameter does not replace the 42.
TEST_F(PWin32AppTest, GoReturnsTheParameterOfTheLastMessage)
{
    TestApp app;
    app.frames = {[&] { PostMessageA(app.GetHwnd(), WM_TEST, 42, 0); }};
    EXPECT_EQ(42u, app.Go());
}

TEST_F(PWin32AppTest, DeactivationSwitchesToTheInactiveHookAndReactivationReappliesTheMode)
{
    ModeLoggingSystem system;
    RecordingRenderWindow window;
    // The expected mode line takes 800x600 from here, not the app window's 640x480, which tells
    // the two sources apart.
    window.Setup(800, 600, 32, 1, 0, 0);
    TestApp app;
    Listener listener("listener");
    app.AddFrameListener(&listener);
    app.frames = {[&]
                  {
                      app.SetRenderSystem(&system, &window);
                      win32test::InjectFocus(app.GetHwnd(), false);
                  },
                  [&] { win32test::InjectFocus(app.GetHwnd(), true); }, [] {}};
    app.Go();
    const Log expected = {"create",
                          "WM_CREATE",
                          "listener",
                          "frame",
                          "WM_ACTIVATEAPP 0",
                          "listener",
                          "inactive frame",
                          "WM_ACTIVATEAPP 1",
                          "mode 800x600 windowed 1",
                          "listener",
                          "frame",
                          "listener",
                          "frame",
                          "close",
                          "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}

TEST_F(PWin32AppTest, ActivationWithoutRenderSystemOnlyChangesTheFlag)
{
    TestApp app;
    app.frames = {[&] { win32test::InjectFocus(app.GetHwnd(), true); }};
    app.Go();
    const Log expected = {"create", "WM_CREATE", "frame",     "WM_ACTIVATEAPP 1",
                          "frame",  "close",     "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}

// A step sets second's action after the listener pass of its own frame, so it fires one frame
// later: set in frame 1, it fires in frame 2.
TEST_F(PWin32AppTest, ListenerThatChangesTheListEndsThePass)
{
    TestApp app;
    Listener first("first");
    Listener second("second");
    Listener third("third");
    Listener added("added");
    app.AddFrameListener(&first);
    app.AddFrameListener(&second);
    app.AddFrameListener(&third);
    // Frame 1: all three (the flag set during start-up is cleared before the pass).
    // Frame 2: second adds a listener, so third is skipped. Frame 3: second removes itself.
    app.frames = {[&] { second.action = [&] { app.AddFrameListener(&added); }; },
                  [&] { second.action = [&] { app.RemoveFrameListener(&second); }; }, [] {}};
    app.Go();
    // Frame 4 runs the changed list in full: second is gone and added stands at the end, giving
    // first, third, added.
    const Log expected = {"create", "WM_CREATE", "first", "second", "third",  "frame",
                          "first",  "second",    "frame", "first",  "second", "frame",
                          "first",  "third",     "added", "frame",  "close",  "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}

TEST_F(PWin32AppTest, RemovingAnAbsentListenerChangesNothingInTheList)
{
    TestApp app;
    Listener a("a");
    Listener b("b");
    app.AddFrameListener(&a);
    app.RemoveFrameListener(&b);
    ASSERT_EQ(1u, app.GetFrameListeners().GetSize());
    EXPECT_EQ(&a, const_cast<PArraySTL<PFrameListener*>&>(app.GetFrameListeners())[0]);
}

TEST_F(PWin32AppTest, EmptyListenerListRunsOnlyTheHook)
{
    TestApp app;
    app.frames = {[] {}};
    app.Go();
    const Log expected = {"create", "WM_CREATE", "frame", "frame", "close", "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}

TEST_F(PWin32AppTest, WindowIsCentredAndCaptionedOnlyOnWideScreens)
{
    struct Case
    {
        int screenWidth;
        int screenHeight;
        uint32_t width;
        uint32_t height;
        int32_t windowed;
        RECT outer;
        bool captioned;
    };
    // The position is half the space left over: 1280 - 806 = 474 gives left 237, and 1024 - 625 =
    // 399 gives top 199. The requested size is the outer size, so right is 237 + 806 = 1043.
    // Windowed mode alone brings no caption: the screen 1024 wide gets none.
    const Case cases[] = {
        {1280, 1024, 806, 625, 1, {237, 199, 1043, 824}, true},
        {1024, 768, 800, 600, 1, {112, 84, 912, 684}, false},
        {1280, 1024, 800, 600, 0, {240, 212, 1040, 812}, false},
        // Larger than the screen: still centred, so the position is negative.
        {1024, 768, 1280, 1024, 0, {-128, -128, 1152, 896}, false},
    };
    for (const Case& c : cases)
    {
        // An earlier round's window class would make this round's registration fail, so the
        // windows are reset before the screen is set up anew.
        win32test::ResetWindows();
        win32test::SetHeadless(true);
        win32test::SetScreenSize(c.screenWidth, c.screenHeight);
        TestApp app;
        app.width = c.width;
        app.height = c.height;
        app.windowed = c.windowed;
        app.frames = {[&]
                      {
                          RECT outer{};
                          RECT client{};
                          GetWindowRect(app.GetHwnd(), &outer);
                          GetClientRect(app.GetHwnd(), &client);
                          EXPECT_EQ(c.outer.left, outer.left);
                          EXPECT_EQ(c.outer.top, outer.top);
                          EXPECT_EQ(c.outer.right, outer.right);
                          EXPECT_EQ(c.outer.bottom, outer.bottom);
                          // Judges by the frame: with a caption there are borders, so the client
                          // area is narrower than the window; without one the widths are equal.
                          const bool captioned =
                              client.right - client.left < outer.right - outer.left;
                          EXPECT_EQ(c.captioned, captioned) << c.screenWidth << " " << c.windowed;
                          EXPECT_TRUE(IsWindowVisible(app.GetHwnd()));
                      }};
        app.Go();
    }
}

TEST_F(PWin32AppTest, NullTitleGivesAnEmptyWindowTitle)
{
    TestApp app(nullptr);
    app.frames = {[&]
                  {
                      // Starts non-empty, so a call that wrote nothing would not pass for an empty
                      // title.
                      char title[16] = "x";
                      GetWindowTextA(app.GetHwnd(), title, sizeof title);
                      EXPECT_STREQ("", title);
                  }};
    app.Go();
}

// The first app's run is over and its window gone, but its window class stays registered, and the
// second app's attempt fails on that.
TEST_F(PWin32AppTest, SecondWindowClassRegistrationFails)
{
    TestApp first;
    first.frames = {[] {}};
    first.Go();
    TestLog().clear();

    TestApp second;
    try
    {
        second.Go();
        ADD_FAILURE() << "no exception";
    }
    catch (const PException& e)
    {
        EXPECT_STREQ("Couldn't register window class", e.GetMessage());
        EXPECT_STREQ("Core/PWin32App.cpp", e.GetFile());
        EXPECT_EQ(0u, e.GetCode());
    }
}

// MsgProc answers WM_CREATE with -1, so the creation call returns null and Go throws. No handle to
// the destroyed window may remain.
TEST_F(PWin32AppTest, WindowThatCannotBeCreatedThrows)
{
    TestApp app;
    app.refuseCreate = true;
    try
    {
        app.Go();
        ADD_FAILURE() << "no exception";
    }
    catch (const PException& e)
    {
        EXPECT_STREQ("Couldn't create window", e.GetMessage());
        EXPECT_STREQ("Core/PWin32App.cpp", e.GetFile());
        EXPECT_EQ(0u, e.GetCode());
    }
    EXPECT_EQ(nullptr, app.GetHwnd());
}

TEST_F(PWin32AppTest, RunsOnARealWindow)
{
    win32test::SetHeadless(false);
    win32test::SetScreenSize(0, 0);
    TestApp app("Real window");
    app.frames = {[&]
                  {
                      // A failed ASSERT leaves only this lambda, so no close is injected; the next
                      // frame then finds the script used up and still ends the loop.
                      ASSERT_NE(nullptr, PlatGetSDLWindow(app.GetHwnd()));
                      win32test::InjectCloseRequest(app.GetHwnd());
                  }};
    app.Go();
    const Log expected = {"create", "WM_CREATE", "frame", "WM_CLOSE", "close", "WM_DESTROY"};
    EXPECT_EQ(expected, TestLog());
}
