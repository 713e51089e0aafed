#include "Plugins/DirectInput8/PDI81Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/PInput.h"
#include "support/DInputFixture.h"
#include "win32/Win32Module.h"

namespace
{
using Lines = std::vector<std::string>;

using PDI81InputTest = DInputFixture;

TEST_F(PDI81InputTest, InitTakesTheActiveWindowForBothDevices)
{
    SetFocused(true);
    Start();
    EXPECT_NE(nullptr, input.GetDirectInput());
    EXPECT_EQ(window, input.GetWindow());
    EXPECT_EQ(3u, dinput8test::LiveObjects()) << "the service and two devices";
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 2);
    EXPECT_EQ(
        (Lines{KeyLine("KeyPressed", 601, PInput::KEY_A), KeyLine("KeyClicked", 600, PInput::KEY_A),
               MouseLine("MousePressed", 501, 0, 0, 1)}),
        Run())
        << "the keyboard is read before the mouse";
}

// Headless and never placed, the pointer cannot be read: a record then says nothing of it.
TEST_F(PDI81InputTest, ARecordWithoutAPointerLeavesTheCursorWhereItWas)
{
    SetFocused(true);
    Start();
    Mouse().SetPos(33.0f, 44.0f, 0.0f);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 1);
    EXPECT_EQ((Lines{MouseLine("MousePressed", 501, 33, 44, 1)}), Run());
}

TEST_F(PDI81InputTest, WithoutTheServiceDevicesExistAndReadNothing)
{
    dinput8test::SetFailure(dinput8test::Call::Create, DIERR_OLDDIRECTINPUTVERSION);
    SetFocused(true);
    Start();
    EXPECT_EQ(nullptr, input.GetDirectInput());
    EXPECT_EQ(nullptr, input.GetWindow());
    ASSERT_NE(nullptr, input.GetKeybDevice());
    ASSERT_NE(nullptr, input.GetMouseDevice());
    EXPECT_EQ(0u, dinput8test::LiveObjects()) << "no device of the platform was asked for";
    Mouse().SetPos(33.0f, 44.0f, 0.0f);
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectMouse(DIMOFS_BUTTON0, DI_KEY_DOWN, 2);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(0, Keyboard().KeyDown(PInput::KEY_A));
    EXPECT_EQ(0, Mouse().ButtonDown(0));
    EXPECT_EQ(0, Mouse().GetDX());
    EXPECT_EQ(33, Mouse().GetX());
    EXPECT_EQ(44, Mouse().GetY());
}

TEST_F(PDI81InputTest, DevicesWaitForTheWindowThatWasNotActiveAtInit)
{
    Start();
    EXPECT_EQ(nullptr, input.GetWindow());
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    EXPECT_TRUE(Run().empty());
    EXPECT_TRUE(Run().empty());

    SetFocused(true);
    EXPECT_TRUE(Run().empty()) << "the frame that binds the devices";
    EXPECT_EQ(window, input.GetWindow());
    dinput8test::InjectKey(PInput::KEY_A, true, 2);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 3);
    EXPECT_EQ(
        (Lines{KeyLine("KeyPressed", 601, PInput::KEY_A), KeyLine("KeyClicked", 600, PInput::KEY_A),
               MouseLine("MousePressed", 501, 0, 0, 1)}),
        Run());
    SetFocused(false);
    Run();
    EXPECT_EQ(window, input.GetWindow()) << "bound once, kept";
}

// The intro movies read the devices without a frame of the input object: a key must still reach
// the program once its window is active.
TEST_F(PDI81InputTest, ADirectReadBindsTheDevicesToTheWindowThatBecameActive)
{
    Start();
    SetFocused(true);
    input.UpdateData();
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 2);
    input.UpdateData();
    processor->OnLoop(10.0f);
    EXPECT_EQ(
        (Lines{KeyLine("KeyPressed", 601, PInput::KEY_A), KeyLine("KeyClicked", 600, PInput::KEY_A),
               MouseLine("MousePressed", 501, 0, 0, 1)}),
        recorder.Take());

    Run();
    EXPECT_EQ(window, input.GetWindow());
    EXPECT_EQ(1, Keyboard().KeyDown(PInput::KEY_A))
        << "the frame's binding kept what the devices read";
}

TEST_F(PDI81InputTest, AFailedSetUpStepLeavesADeviceThatMakesNoEvents)
{
    SetFocused(true);
    const dinput8test::Call steps[] = {
        dinput8test::Call::CreateDevice,
        dinput8test::Call::SetDataFormat,
        dinput8test::Call::SetCooperativeLevel,
        dinput8test::Call::SetProperty,
    };
    for (const dinput8test::Call step : steps)
    {
        dinput8test::SetFailure(step, DIERR_INVALIDPARAM);
        Start();
        dinput8test::ResetFailures();
        ASSERT_NE(nullptr, input.GetKeybDevice());
        ASSERT_NE(nullptr, input.GetMouseDevice());
        dinput8test::InjectKey(PInput::KEY_A, true, 1);
        dinput8test::InjectMouse(DIMOFS_BUTTON0, DI_KEY_DOWN, 2);
        EXPECT_TRUE(Run().empty()) << static_cast<int>(step);
        EXPECT_TRUE(Run().empty()) << static_cast<int>(step);
        input.Shutdown();
        EXPECT_EQ(0u, dinput8test::LiveObjects()) << static_cast<int>(step);
    }
}

TEST_F(PDI81InputTest, ReplacedDevicesAndServiceAreReleased)
{
    SetFocused(true);
    Start();
    input.Init();
    input.CreateKeybDevice(PID_BUFFERED);
    input.CreateMouseDevice(PID_BUFFERED);
    EXPECT_EQ(3u, dinput8test::LiveObjects());
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    EXPECT_EQ((Lines{KeyLine("KeyPressed", 601, PInput::KEY_A),
                     KeyLine("KeyClicked", 600, PInput::KEY_A)}),
              Run());
    input.Shutdown();
    EXPECT_EQ(nullptr, input.GetDirectInput());
    EXPECT_EQ(nullptr, input.GetKeybDevice());
    EXPECT_EQ(nullptr, input.GetMouseDevice());
    EXPECT_EQ(0u, dinput8test::LiveObjects());
}

// The built plug-in, loaded from beside this program.
TEST(PDI81PluginTest, EntriesRegisterTheInputObjectAndTakeItBack)
{
    PCore::Shutdown();
    const HMODULE module = LoadLibraryA("QelDI81.dll");
    ASSERT_NE(nullptr, module);
    const auto start = reinterpret_cast<void (*)()>(GetProcAddress(module, "PStartPlugin"));
    const auto stop = reinterpret_cast<void (*)()>(GetProcAddress(module, "PStopPlugin"));
    ASSERT_NE(nullptr, start);
    ASSERT_NE(nullptr, stop);

    stop();
    start();
    ASSERT_NE(nullptr, PCore::singleton) << "the core is made when missing";
    PInput* const registered = PCore::singleton->GetInput();
    EXPECT_NE(nullptr, dynamic_cast<PDI81Input*>(registered));
    EXPECT_EQ(nullptr, registered->GetKeybDevice()) << "no devices before the engine asks";
    stop();
    EXPECT_EQ(nullptr, PCore::singleton->GetInput());
    stop();
    EXPECT_TRUE(FreeLibrary(module));
    PCore::Shutdown();
}

// The engine loads the plug-in as the application does, over a real (offscreen) SDL window that
// has the focus; input is pushed as SDL events and pumped as the program's loop does.
class PDI81SDLInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PCore::Shutdown();
        win32test::ResetWindows();
        window = MakeProgramWindow();
        ASSERT_NE(nullptr, window);
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = WindowId();
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&focus);
        Pump();

        PCore& core = PCore::GetInstance();
        core.LoadPlugin("QelDI81.dll");
        input = core.GetInput();
        ASSERT_NE(nullptr, dynamic_cast<PDI81Input*>(input));
        recorder.Register(*core.GetEventProcessor());
        input->SetEventProcessor(core.GetEventProcessor());
        core.InitInput();
        input->CreateKeybDevice(PID_BUFFERED | PID_NOWINKEY);
        input->CreateMouseDevice(PID_BUFFERED);
    }
    void TearDown() override
    {
        PCore::Shutdown();
        win32test::ResetWindows();
    }

    static void Pump()
    {
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }
    Uint32 WindowId() const { return SDL_GetWindowID(PlatGetSDLWindow(window)); }
    // Pumps the events, then runs the engine's input frame and delivers what it made.
    void Frame()
    {
        Pump();
        input->OnLoop(10.0f);
        PCore::GetInstance().GetEventProcessor()->OnLoop(10.0f);
    }

    HWND window = nullptr;
    PInput* input = nullptr;
    EventRecorder recorder;
};

// After the engine shut down and unloaded the plug-in, SDL's events go nowhere.
TEST_F(PDI81SDLInputTest, EngineLoadsThePluginAndSDLKeysBecomeKeyEvents)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    Frame();
    EXPECT_TRUE(recorder.Recorded(
        {KeyLine("KeyPressed", 601, PInput::KEY_A), KeyLine("KeyClicked", 600, PInput::KEY_A)}));

    PCore::Shutdown();
    SDL_PushEvent(&key);
    Pump();
    EXPECT_EQ(nullptr, PCore::singleton);
}

// A pointer placed by its position (entering the window elsewhere, a tablet, a remote desktop)
// comes without relative motion from SDL; the engine's pointer goes there all the same and hovers.
TEST_F(PDI81SDLInputTest, APointerPlacedByItsPositionMovesTheEnginesPointerThere)
{
    const auto motion = [&](int x, int y, int xrel, int yrel)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = xrel;
        event.motion.yrel = yrel;
        SDL_PushEvent(&event);
    };
    motion(50, 60, 5, 0);
    Frame();
    EXPECT_TRUE(recorder.Recorded({MouseLine("MouseMoved", 503, 50, 60)}));

    // One record per axis that moved, each seeing the pointer where it is now.
    motion(200, 120, 0, 0);
    Frame();
    EXPECT_TRUE(recorder.Recorded(
        {MouseLine("MouseMoved", 503, 200, 120), MouseLine("MouseMoved", 503, 200, 120)}));
    PIMouseDevice* const mouse = input->GetMouseDevice();
    EXPECT_EQ(200, mouse->GetX());
    EXPECT_EQ(120, mouse->GetY());
    EXPECT_EQ(60, mouse->GetDY()) << "the step from where the pointer was";
}

// On a slow machine a click on one place and then on another are pumped into the same frame: each
// press and release must reach the engine where its own click was.
TEST_F(PDI81SDLInputTest, ClicksPumpedIntoOneFrameLandWhereEachWasMade)
{
    const auto click = [&](int x, int y)
    {
        SDL_Event event{};
        event.button.windowID = WindowId();
        event.button.button = SDL_BUTTON_RIGHT;
        event.button.x = x;
        event.button.y = y;
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        {
            event.type = type;
            SDL_PushEvent(&event);
        }
    };
    click(40, 30);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = WindowId();
    motion.motion.x = 300;
    motion.motion.y = 200;
    motion.motion.xrel = 260;
    motion.motion.yrel = 170;
    SDL_PushEvent(&motion);
    click(300, 200);
    Frame();
    EXPECT_TRUE(recorder.Recorded(
        {MouseLine("MousePressed", 501, 40, 30, 1), MouseLine("MouseReleased", 502, 40, 30, 1),
         MouseLine("MouseMoved", 503, 300, 200), MouseLine("MouseMoved", 503, 300, 200),
         MouseLine("MousePressed", 501, 300, 200, 1),
         MouseLine("MouseReleased", 502, 300, 200, 1)}));
}

// The characters of the typed keys, read when their events are handled, as an edit box reads them.
class Typed : public PKeyListener
{
public:
    void KeyClicked(PKeyEvent* e) override
    {
        if (const char c = e->GetKeyChar())
        {
            text += c;
        }
    }
    void KeyPressed(PKeyEvent*) override {}
    void KeyReleased(PKeyEvent*) override {}

    std::string text;
};

// A quick typist presses and lets go of shift within one frame, and the frame's events are handled
// after all of its input was pumped, when shift is up again: each character still follows the
// shift its key went down with.
TEST_F(PDI81SDLInputTest, KeysTypedWithinOneFrameKeepTheShiftTheyWentDownWith)
{
    Typed typed;
    PCore::GetInstance().GetEventProcessor()->AddKeyListener(&typed);
    const auto key = [&](Uint32 type, SDL_Scancode code, Uint16 mod)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = WindowId();
        event.key.keysym.scancode = code;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    };
    const struct
    {
        SDL_Scancode code;
        bool shift;
    } strokes[] = {{SDL_SCANCODE_A, true},     {SDL_SCANCODE_B, true},     {SDL_SCANCODE_C, false},
                   {SDL_SCANCODE_SLASH, true}, {SDL_SCANCODE_1, true},     {SDL_SCANCODE_6, true},
                   {SDL_SCANCODE_7, true},     {SDL_SCANCODE_SLASH, false}};
    for (const auto& stroke : strokes)
    {
        const Uint16 mod = stroke.shift ? KMOD_LSHIFT : KMOD_NONE;
        if (stroke.shift)
        {
            key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, mod);
        }
        key(SDL_KEYDOWN, stroke.code, mod);
        key(SDL_KEYUP, stroke.code, mod);
        if (stroke.shift)
        {
            key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE);
        }
    }
    // Caps lock as the system reports it with the key, on for one letter.
    key(SDL_KEYDOWN, SDL_SCANCODE_D, KMOD_CAPS);
    key(SDL_KEYUP, SDL_SCANCODE_D, KMOD_CAPS);
    Frame();
    EXPECT_EQ(typed.text, "ABc?!^&/D");
}
} // namespace
