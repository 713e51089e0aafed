#include "Plugins/DirectInput8/PDI81Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/PControl.h"
#include "Core/PEdit.h"
#include "Core/PInput.h"
#include "Core/PLang.h"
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

// Background devices are acquired even without a window; the window that becomes active later
// still takes them over, and they keep what they read from then on.
TEST_F(PDI81InputTest, BackgroundDevicesAcquiredWithoutAWindowAreBoundToTheOneThatBecameActive)
{
    Start(PID_BUFFERED | PID_BACKGROUND, PID_BUFFERED | PID_BACKGROUND);
    EXPECT_FALSE(Keyboard().IsBound());
    EXPECT_FALSE(Mouse().IsBound());
    SetFocused(true);
    Run();
    EXPECT_TRUE(Keyboard().IsBound());
    EXPECT_TRUE(Mouse().IsBound());
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 2);
    EXPECT_EQ(
        (Lines{KeyLine("KeyPressed", 601, PInput::KEY_A), KeyLine("KeyClicked", 600, PInput::KEY_A),
               MouseLine("MousePressed", 501, 0, 0, 1)}),
        Run());
    Run();
    EXPECT_EQ(1, Keyboard().KeyDown(PInput::KEY_A)) << "held across frames";
    EXPECT_EQ(1, Mouse().ButtonDown(1));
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

TEST_F(PDI81InputTest, OnlyDevicesMadeForTheBackgroundReadWithoutTheFocus)
{
    // The engine's flags reach the platform's cooperative level: every combination is one the
    // platform takes, and the background flag alone decides whether input goes on unfocused.
    const struct
    {
        uint32_t flags;
        bool readsUnfocused;
    } cases[] = {
        {PID_BUFFERED, false},
        {PID_BUFFERED | PID_NOWINKEY, false},
        {PID_BUFFERED | PID_EXCLUSIVE, false},
        {PID_BUFFERED | PID_BACKGROUND, true},
        {PID_BUFFERED | PID_BACKGROUND | PID_NOWINKEY, true},
        {PID_BUFFERED | PID_EXCLUSIVE | PID_BACKGROUND | PID_NOWINKEY, true},
    };
    for (const auto& c : cases)
    {
        SetFocused(true);
        Start(c.flags, c.flags);
        Run();
        SetFocused(false);
        dinput8test::InjectKey(PInput::KEY_A, true, 1);
        dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 2);
        const Lines lines = Run();
        const Lines expected = c.readsUnfocused ? Lines{KeyLine("KeyPressed", 601, PInput::KEY_A),
                                                        KeyLine("KeyClicked", 600, PInput::KEY_A),
                                                        MouseLine("MousePressed", 501, 0, 0, 1)}
                                                : Lines{};
        EXPECT_EQ(expected, lines) << c.flags;
        input.Shutdown();
    }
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
// has the focus; input is pushed as SDL events and pumped as the program's loop does. The render
// system records, so that edit boxes can measure their text.
class PDI81SDLInputTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RecordingFixture::SetUp();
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
        PControl::mLangMgr.Destroy();
        RecordingFixture::TearDown();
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
    // A key as SDL reports it: its place and its symbol in the layout.
    void PushKey(Uint32 type, SDL_Scancode code, SDL_Keycode symbol, Uint8 repeat = 0) const
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = WindowId();
        event.key.repeat = repeat;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = symbol;
        SDL_PushEvent(&event);
    }
    // The text the window system reports typed, in UTF-8.
    void PushText(const char* text) const
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = WindowId();
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        SDL_PushEvent(&event);
    }
    // A key pressed and released: the text it types (none when empty) right after the press.
    void PushStroke(SDL_Scancode code, SDL_Keycode symbol, const char* text) const
    {
        PushKey(SDL_KEYDOWN, code, symbol);
        if (*text != '\0')
        {
            PushText(text);
        }
        PushKey(SDL_KEYUP, code, symbol);
    }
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

// An edit box that has the focus, as the window manager hands it the key clicks.
class FocusedEdit : public PKeyListener
{
public:
    explicit FocusedEdit(PEventProcessor& processor) { processor.AddKeyListener(this); }

    void KeyClicked(PKeyEvent* e) override { edit->KeyClicked(e); }
    void KeyPressed(PKeyEvent*) override {}
    void KeyReleased(PKeyEvent*) override {}
    std::string Text() const { return edit->GetText().Str(); }

private:
    PControl m_panel{nullptr, "panel", PRect(0, 0, 1024, 768)};

public:
    PEdit* edit = new PEdit(&m_panel, "edit", PRect(0, 0, 1000, 20)); // owned by the panel
};

// A fast typist's keys and the text the window system reports for them are pumped into one frame,
// each key still down when the next goes down: the edit box gets the characters of the layout in
// the order typed, in the language's code page, and the keys that steer act as keys.
TEST_F(PDI81SDLInputTest, TheEditBoxGetsTheTextTypedInTheOrderTyped)
{
    FocusedEdit box(*PCore::GetInstance().GetEventProcessor());
    // "Jü" on a German layout (the ü key is where US keyboards have "["), shift held for the J.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_J, SDLK_j);
    PushText("J");
    PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFTBRACKET, 0xFC);
    PushText("ü");
    PushKey(SDL_KEYUP, SDL_SCANCODE_J, SDLK_j);
    // A dead key types nothing; the key after it types what the system composed.
    PushStroke(SDL_SCANCODE_EQUALS, SDLK_EQUALS, "");
    PushStroke(SDL_SCANCODE_E, SDLK_e, "é");
    PushKey(SDL_KEYUP, SDL_SCANCODE_LEFTBRACKET, 0xFC);
    // A mistyped x taken back; SDL's own repeat of a held key and its text are no new press.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x);
    PushText("x");
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, 1);
    PushText("x");
    PushKey(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x);
    PushStroke(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "");
    // Text an input method sends after the keys, and a character the code page lacks.
    PushText("ßЖ€");
    PushStroke(SDL_SCANCODE_RETURN, SDLK_RETURN, "");
    Frame();
    EXPECT_EQ("J\xFC\xE9\xDF\x80", box.Text());
    std::vector<std::string> events;
    const auto add = [&events](const std::vector<std::string>& lines)
    { events.insert(events.end(), lines.begin(), lines.end()); };
    const auto released = [](uint32_t key)
    { return std::vector<std::string>{KeyLine("KeyReleased", 602, key)}; };
    add(KeyPressLines(PInput::KEY_LSHIFT, PMOD_SHIFT));
    add(KeyPressLines(0x24, PMOD_SHIFT));
    add(released(PInput::KEY_LSHIFT));
    add(KeyPressLines(0x1A));
    add(released(0x24));
    for (const uint32_t key : {0x0Du, 0x12u})
    {
        add(KeyPressLines(key));
        add(released(key));
    }
    add(released(0x1A));
    for (const uint32_t key : {0x2Du, PInput::KEY_BACKSPACE})
    {
        add(KeyPressLines(key));
        add(released(key));
    }
    for (int character = 0; character < 3; ++character)
    {
        add(KeyPressLines(PInput::KEY_NONE));
    }
    add(KeyPressLines(PInput::KEY_RETURN));
    add(released(PInput::KEY_RETURN));
    // Each of the 11 clicks tells the screen, once the key events are delivered.
    events.insert(events.end(), 11, "ActionPerformed 701 src=\"edit\" action=\"\" ext=0");
    EXPECT_TRUE(recorder.Recorded(events));
}

// A frame that stood still for a dozen seconds on a loaded machine while a person typed a line at
// ten letters a second: every letter reaches the edit box, in the order typed.
TEST_F(PDI81SDLInputTest, AFrameThatStoodStillWhileALineWasTypedGetsEveryLetter)
{
    FocusedEdit box(*PCore::GetInstance().GetEventProcessor());
    const std::string name = "Lilli Tiedemann of 2345678 Quay Road West sends her regards to every "
                             "player at the table and wishes them luck";
    for (const char c : name)
    {
        const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        SDL_Scancode code = SDL_SCANCODE_SPACE;
        if (std::isalpha(static_cast<unsigned char>(c)) != 0)
        {
            code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
        }
        else if (std::isdigit(static_cast<unsigned char>(c)) != 0)
        {
            code = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
        }
        if (capital)
        {
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
        }
        PushStroke(code, lower, std::string(1, c).c_str());
        if (capital)
        {
            PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
        }
    }
    Frame();
    EXPECT_EQ(name, box.Text());
}

// A Russian game takes Cyrillic letters in its code page; a held key repeats its own letter.
TEST_F(PDI81SDLInputTest, ARussianGameTakesCyrillicAndAHeldKeyRepeatsItsLetter)
{
    const std::string language = "<CodePage> <1251>\n";
    PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFileFromBuffer(
        reinterpret_cast<const uint8_t*>(language.data()), static_cast<uint32_t>(language.size())));
    FocusedEdit box(*PCore::GetInstance().GetEventProcessor());
    const struct
    {
        SDL_Scancode code;
        SDL_Keycode symbol;
        const char* text;
    } strokes[] = {{SDL_SCANCODE_B, 0x438, "И"},
                   {SDL_SCANCODE_U, 0x433, "г"},
                   {SDL_SCANCODE_H, 0x440, "р"},
                   {SDL_SCANCODE_J, 0x43E, "о"},
                   {SDL_SCANCODE_R, 0x43A, "к"}};
    for (const auto& stroke : strokes)
    {
        PushStroke(stroke.code, stroke.symbol, stroke.text);
    }
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON, 0x436);
    PushText("ж");
    Frame();
    EXPECT_EQ("\xC8\xE3\xF0\xEE\xEA\xE6", box.Text());
    // Held past the repeat delay (frames of 10 ms: the first repeat comes in the 51st frame after
    // the press, the second in the 56th); SDL's own repeats of the key type nothing.
    constexpr int FRAMES_TO_ONE_REPEAT = 53;
    for (int frame = 0; frame < FRAMES_TO_ONE_REPEAT; ++frame)
    {
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON, 0x436, 1);
        PushText("ж");
        Frame();
    }
    EXPECT_EQ("\xC8\xE3\xF0\xEE\xEA\xE6\xE6", box.Text());
}
} // namespace
