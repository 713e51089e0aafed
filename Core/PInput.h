// The abstract input object and devices that the input plug-in implements. The engine side polls
// the devices every frame and turns what changed into mouse and key events for the event
// processor's low-level queue: it counts presses for double clicks, repeats a held key and
// computes the modifier mask.
#pragma once

#include <cstdint>

#include "Core/PFrameListener.h"

class PEventProcessor;
class PInput;

// Device creation flags.
constexpr uint32_t PID_EXCLUSIVE = 1;
constexpr uint32_t PID_BACKGROUND = 2;
constexpr uint32_t PID_NOWINKEY = 4; // keyboard only
constexpr uint32_t PID_BUFFERED = 8;

class PIDevice
{
public:
    explicit PIDevice(PInput* parent) : m_parent(parent) {}
    PIDevice(const PIDevice&) = delete;
    PIDevice& operator=(const PIDevice&) = delete;
    virtual ~PIDevice() = default;

    PInput* GetParent() const { return m_parent; }
    void SetParent(PInput* parent) { m_parent = parent; }

    // Reads the device and has the parent make events of what changed.
    virtual void Update() = 0;
    // Forgets the current and previous states: nothing counts as pressed until the next reading.
    virtual void Flush() = 0;

private:
    PInput* m_parent; // not owned
};

class PIKeybDevice : public PIDevice
{
public:
    using PIDevice::PIDevice;

    virtual int KeyPressed(uint32_t key) = 0;
    virtual int KeyReleased(uint32_t key) = 0;
    virtual int KeyDown(uint32_t key) = 0;
    // The last key that went down, or NO_KEY.
    virtual uint32_t GetLastKey() = 0;
    // The character (Unicode) that the window system reported typed with the change last read:
    // a key press's, in the system's keyboard layout, or text that came without a key change (an
    // input method's); 0 for none. A reading of the whole state sees no moment of change and no
    // text.
    virtual char32_t GetTypedChar() = 0;

    static constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
};

class PIMouseDevice : public PIDevice
{
public:
    using PIDevice::PIDevice;

    float GetSensitivity() const { return m_sensitivity; }
    void SetSensitivity(float factor) { m_sensitivity = factor; }
    uint32_t GetDoubleClickTime() const { return m_doubleClickTime; }
    // The longest interval between two presses of button 0 that counts as a double click.
    void SetDoubleClickTime(uint32_t milliseconds) { m_doubleClickTime = milliseconds; }
    uint32_t GetLastClickDelta() const { return m_lastClickDelta; }

    virtual int ButtonPressed(uint32_t button) = 0;
    virtual int ButtonReleased(uint32_t button) = 0;
    virtual int ButtonDown(uint32_t button) = 0;
    // The cursor in virtual-screen units (device pixels divided by the render system's scale).
    virtual int32_t GetX() = 0;
    virtual int32_t GetY() = 0;
    virtual int32_t GetWheel() = 0;
    virtual int32_t GetDX() = 0;
    virtual int32_t GetDY() = 0;
    virtual int32_t GetDZ() = 0;
    // The cursor position in client pixels and the wheel sum.
    virtual void SetPos(float x, float y, float wheel) = 0;

    static constexpr uint32_t DEFAULT_DOUBLE_CLICK_TIME = 500;

protected:
    float m_sensitivity = 1.0f;
    uint32_t m_doubleClickTime = DEFAULT_DOUBLE_CLICK_TIME;
    uint32_t m_lastClickTime = 0;
    uint32_t m_lastClickDelta = 0;
};

// A devices' implementation calls the generators after every change it reads (once per change
// record in buffered mode); the keyboard records each pressed key as its last key and resets the
// key-repeat clock at each press, the mouse keeps the time between changes of button 0.
class PInput : public PFrameListener
{
public:
    PInput() = default;
    // The devices are owned: a copy would delete them twice.
    PInput(const PInput&) = delete;
    PInput& operator=(const PInput&) = delete;
    // Deletes the devices.
    ~PInput() override;

    // Reads the keyboard, then the mouse (each making its events), repeats the last pressed key
    // when it is held, then advances the key-repeat clock by dt.
    void OnLoop(float dt) override;
    // Opens the platform's input service for the process.
    virtual void Init() = 0;
    // Releases both devices and the service.
    virtual void Shutdown() = 0;
    // Create a device with the PID_ flags, replacing an existing one.
    virtual void CreateKeybDevice(uint32_t flags) = 0;
    virtual void CreateMouseDevice(uint32_t flags) = 0;

    PIKeybDevice* GetKeybDevice() const { return m_keyb; }
    PIMouseDevice* GetMouseDevice() const { return m_mouse; }
    void SetEventProcessor(PEventProcessor* processor) { m_eventProcessor = processor; }
    PEventProcessor* GetEventProcessor() const { return m_eventProcessor; }

    // Update of the keyboard, then of the mouse, each when it exists.
    void UpdateData();
    // Flush of the keyboard, then of the mouse, each when it exists.
    void FlushAll();
    void ResetTimer() { m_repeatClock = 0.0f; }
    float GetRepeatClock() const { return m_repeatClock; }
    // Presses of button 0 since the last double click.
    uint32_t GetPressCount() const { return m_pressCount; }

    // The event generators; without an event processor, or without the device they read, they
    // make nothing.
    // Button 0: a press is a double click (507) when it follows within the double-click time and
    // some press was counted, else a press (501); its release (502) only after a counted press.
    // Buttons 1 and 2: press and release. Then any motion: a move (503) and a drag (506) for each
    // held button 0 to 2.
    void GenerateLLMouseEvents();
    // For every key code in ascending order: pressed gives 601 then 600 with the keyboard's typed
    // character, released gives 602. Text typed without a key change gives 601 then 600 for
    // KEY_NONE with its character.
    void GenerateLLKeyEvents();
    // Auto-repeat: while the last pressed key is held and the clock is past REPEAT_DELAY, 601 and
    // 600 for it with the character its press typed, and the clock goes back by REPEAT_INTERVAL.
    void GenerateMultipleKeyEvents();

    // PMOD_ bits of the shift, control and alt keys held on the keyboard; 0 without one.
    uint32_t GetModifiers() const;

    // Fixed key-to-character tables (Windows-1252), apart from the system's translation: a US
    // layout, the same with y and z exchanged, and a German one in which alt stands for AltGr.
    // Codes not in the tables give 0.
    static char GetKeyChar(uint32_t key, int shift, int alt);
    static char GetKeyCharUSA(uint32_t key, int shift, int alt);
    static char GetKeyCharGER(uint32_t key, int shift, int alt);

    static constexpr float REPEAT_DELAY = 500.0f;   // milliseconds
    static constexpr float REPEAT_INTERVAL = 50.0f; // milliseconds
    // Device key codes (the keyboard's set-1 scan codes, extended keys with 0x80 added) of the
    // keys the engine, the game and their tests name.
    // The key code of text typed without a key change: no key has it.
    static constexpr uint32_t KEY_NONE = 0x00;
    static constexpr uint32_t KEY_ESCAPE = 0x01;
    static constexpr uint32_t KEY_1 = 0x02;
    static constexpr uint32_t KEY_BACKSPACE = 0x0E;
    static constexpr uint32_t KEY_TAB = 0x0F;
    static constexpr uint32_t KEY_Y = 0x15;
    static constexpr uint32_t KEY_RETURN = 0x1C;
    static constexpr uint32_t KEY_LCONTROL = 0x1D;
    static constexpr uint32_t KEY_A = 0x1E;
    static constexpr uint32_t KEY_S = 0x1F;
    static constexpr uint32_t KEY_LSHIFT = 0x2A;
    static constexpr uint32_t KEY_Z = 0x2C;
    static constexpr uint32_t KEY_C = 0x2E;
    static constexpr uint32_t KEY_B = 0x30;
    static constexpr uint32_t KEY_RSHIFT = 0x36;
    static constexpr uint32_t KEY_LALT = 0x38;
    static constexpr uint32_t KEY_SPACE = 0x39;
    static constexpr uint32_t KEY_F1 = 0x3B;
    static constexpr uint32_t KEY_NUMPAD_ENTER = 0x9C;
    static constexpr uint32_t KEY_RCONTROL = 0x9D;
    static constexpr uint32_t KEY_RALT = 0xB8;
    static constexpr uint32_t KEY_LEFT = 0xCB;
    static constexpr uint32_t KEY_RIGHT = 0xCD;
    static constexpr uint32_t KEY_COUNT = 256;

protected:
    // Take ownership of a new device, deleting the one it replaces (null deletes it only).
    void SetKeybDevice(PIKeybDevice* device);
    void SetMouseDevice(PIMouseDevice* device);

private:
    void CreateMouseEvent(uint32_t id, uint32_t button);
    void CreateKeyEvent(uint32_t id, uint32_t key, uint32_t modifiers, char32_t typed);

    PIKeybDevice* m_keyb = nullptr;              // owned
    PIMouseDevice* m_mouse = nullptr;            // owned
    PEventProcessor* m_eventProcessor = nullptr; // not owned
    uint32_t m_pressCount = 0;
    float m_repeatClock = 0.0f; // milliseconds
    // The character the last pressed key typed, which its repeats type again.
    char32_t m_repeatedChar = 0;
};
