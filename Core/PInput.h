// The abstract input object and devices that the input plug-in implements. The engine side polls
// the devices every frame; turning their state into events comes with the event code.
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

class PInput : public PFrameListener
{
public:
    PInput() = default;
    PInput(const PInput&) = delete;
    PInput& operator=(const PInput&) = delete;
    // Deletes the devices.
    ~PInput() override;

    // Polls the devices and advances the key-repeat clock.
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

protected:
    // Take ownership of a new device, deleting the one it replaces (null deletes it only).
    void SetKeybDevice(PIKeybDevice* device);
    void SetMouseDevice(PIMouseDevice* device);

private:
    PIKeybDevice* m_keyb = nullptr;              // owned
    PIMouseDevice* m_mouse = nullptr;            // owned
    PEventProcessor* m_eventProcessor = nullptr; // not owned
    float m_repeatClock = 0.0f;                  // milliseconds
};
