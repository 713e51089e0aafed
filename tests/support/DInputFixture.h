// The input plug-in's input object over the real input layer, wired to the core's event processor
// as the application wires it, with a top-level window of the program made active (headless:
// input is injected with dinput8test, focus with win32test). A recorder hears every delivered
// event; a motion recorder keeps the wheel values of the mouse's motion events.
#pragma once

#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Plugins/DirectInput8/PDI81Input.h"
#include "Plugins/DirectInput8/PDI81KeybDevice.h"
#include "Plugins/DirectInput8/PDI81MouseDevice.h"
#include "dinput8/DInput8.h"
#include "support/EventRecorder.h"
#include "support/RecordingFixture.h"

// The wheel sum (z) and the wheel motion (dz) of each motion event, as "z/dz".
class WheelRecorder : public PMouseMotionListener
{
public:
    void MouseMoved(PMouseEvent* e) override { Record(*e); }
    void MouseDragged(PMouseEvent* e) override { Record(*e); }

    std::vector<std::string> lines;

private:
    void Record(const PMouseEvent& e)
    {
        lines.push_back(std::to_string(static_cast<int>(e.GetZ())) + "/" +
                        std::to_string(static_cast<int>(e.GetDZ())));
    }
};

// A popup window of 640 x 480 as the program's, its class registered first; null when it failed.
inline HWND MakeProgramWindow()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "ProgramWindow";
    if (RegisterClassA(&windowClass) == 0)
    {
        return nullptr;
    }
    return CreateWindowExA(0, "ProgramWindow", "program", WS_POPUP, 0, 0, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
}

class DInputFixture : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        win32test::ResetWindows();
        win32test::SetHeadless(true);
        dinput8test::ResetFailures();
        window = MakeProgramWindow();
        ASSERT_NE(nullptr, window);
        processor = PCore::GetInstance().GetEventProcessor();
        recorder.Register(*processor);
        processor->AddMouseMotionListener(&wheels);
        input.SetEventProcessor(processor);
    }
    void TearDown() override
    {
        input.Shutdown();
        EXPECT_EQ(0u, dinput8test::LiveObjects()) << "the input object released everything";
        dinput8test::ResetFailures();
        win32test::ResetWindows();
        RecordingFixture::TearDown();
    }

    // The engine's start-up: the service, the devices with its flags, its double-click time.
    void Start(uint32_t keyboardFlags = PID_BUFFERED | PID_NOWINKEY,
               uint32_t mouseFlags = PID_BUFFERED)
    {
        input.Init();
        input.CreateKeybDevice(keyboardFlags);
        input.CreateMouseDevice(mouseFlags);
        Mouse().SetDoubleClickTime(DOUBLE_CLICK_TIME);
    }

    // The system gives or takes the window's focus; the pump tells the window layer.
    void SetFocused(bool focused)
    {
        win32test::InjectFocus(window, focused);
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    // One frame of the main loop: the input object, then the processor; the lines delivered.
    std::vector<std::string> Run(float dt = 10.0f)
    {
        input.OnLoop(dt);
        processor->OnLoop(dt);
        return recorder.Take();
    }

    PDI81KeybDevice& Keyboard() { return *static_cast<PDI81KeybDevice*>(input.GetKeybDevice()); }
    PDI81MouseDevice& Mouse() { return *static_cast<PDI81MouseDevice*>(input.GetMouseDevice()); }

    static constexpr uint32_t DOUBLE_CLICK_TIME = 200;

    HWND window = nullptr;
    PEventProcessor* processor = nullptr;
    EventRecorder recorder;
    WheelRecorder wheels;
    PDI81Input input;
};

// The lines of an EventRecorder for key and mouse events.
inline std::string KeyLine(const char* operation, uint32_t id, uint32_t key, uint32_t mod = 0)
{
    return std::string(operation) + " " + std::to_string(id) + " key=" + std::to_string(key) +
           " mod=" + std::to_string(mod);
}

inline std::vector<std::string> KeyPressLines(uint32_t key, uint32_t mod = 0)
{
    return {KeyLine("KeyPressed", 601, key, mod), KeyLine("KeyClicked", 600, key, mod)};
}

inline std::string MouseLine(const char* operation, uint32_t id, int x, int y, uint32_t button = 0)
{
    return std::string(operation) + " " + std::to_string(id) + " (" + std::to_string(x) + ", " +
           std::to_string(y) + ") b" + std::to_string(button) + " src=\"\"";
}
