// An input object whose keyboard and mouse report what a test scripted, as change records that
// the next Update reads: in buffered mode (PID_BUFFERED) one event-generator call per record, as
// the real devices do; otherwise one call for all of them. A keyboard press carries the character
// the test says it typed, as the window system reports it. The test plug-in registers this object
// in place of the real input plug-in's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Core/PInput.h"

class ScriptedKeyboard : public PIKeybDevice
{
public:
    ScriptedKeyboard(PInput* parent, uint32_t flags) : PIKeybDevice(parent), m_flags(flags) {}

    // Queue a change of the key (its low byte) for the next Update; a press may type a character.
    void Press(uint32_t key, char32_t typed = 0) { m_records.push_back({key & 0xFF, true, typed}); }
    void Release(uint32_t key) { m_records.push_back({key & 0xFF, false, 0}); }
    // Queue text typed without a key change (buffered mode only).
    void Type(char32_t character) { m_records.push_back({TEXT, false, character}); }
    uint32_t GetFlags() const { return m_flags; }

    void Update() override;
    // Both states cleared; the last key stays.
    void Flush() override;
    int KeyPressed(uint32_t key) override { return (m_now[key & 0xFF] && !m_before[key & 0xFF]); }
    int KeyReleased(uint32_t key) override { return (!m_now[key & 0xFF] && m_before[key & 0xFF]); }
    int KeyDown(uint32_t key) override { return m_now[key & 0xFF] ? 1 : 0; }
    uint32_t GetLastKey() override { return m_lastKey; }
    // Buffered: the character of the record last read; immediate reading tells none.
    char32_t GetTypedChar() override { return m_typed; }

private:
    // The key of a record of text.
    static constexpr uint32_t TEXT = 0x100;
    struct Record
    {
        uint32_t key;
        bool down;
        char32_t typed;
    };
    void Apply(const Record& record);

    uint32_t m_flags;
    std::vector<Record> m_records;
    std::array<bool, 256> m_now{};
    std::array<bool, 256> m_before{};
    uint32_t m_lastKey = NO_KEY;
    char32_t m_typed = 0;
};

class ScriptedMouse : public PIMouseDevice
{
public:
    ScriptedMouse(PInput* parent, uint32_t flags) : PIMouseDevice(parent), m_flags(flags) {}

    // Queue records for the next Update. A button record carries the device's time stamp in
    // milliseconds; a move shifts the cursor by (dx, dy) client pixels; a wheel record turns the
    // wheel by dz.
    void Button(uint32_t button, bool down, uint32_t time);
    void Move(int32_t dx, int32_t dy)
    {
        m_records.push_back({Kind::Motion, 0, false, 0, dx, dy, 0});
    }
    void Wheel(int32_t dz) { m_records.push_back({Kind::Motion, 0, false, 0, 0, 0, dz}); }
    uint32_t GetFlags() const { return m_flags; }

    void Update() override;
    // Both button states cleared.
    void Flush() override;
    int ButtonPressed(uint32_t button) override;
    int ButtonReleased(uint32_t button) override;
    int ButtonDown(uint32_t button) override;
    // In virtual-screen units: client pixels divided by the render system's scale.
    int32_t GetX() override;
    int32_t GetY() override;
    int32_t GetWheel() override { return static_cast<int32_t>(m_wheel); }
    int32_t GetDX() override { return m_dx; }
    int32_t GetDY() override { return m_dy; }
    int32_t GetDZ() override { return m_dz; }
    // Client pixels and the wheel sum.
    void SetPos(float x, float y, float wheel) override;

    static constexpr uint32_t BUTTONS = 4;

private:
    enum class Kind
    {
        Button,
        Motion
    };
    struct Record
    {
        Kind kind;
        uint32_t button;
        bool down;
        uint32_t time;
        int32_t dx;
        int32_t dy;
        int32_t dz;
    };
    void Apply(const Record& record);

    uint32_t m_flags;
    std::vector<Record> m_records;
    std::array<bool, BUTTONS> m_now{};
    std::array<bool, BUTTONS> m_before{};
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_wheel = 0.0f;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_dz = 0;
};

class ScriptedInput : public PInput
{
public:
    void Init() override {}
    void Shutdown() override;
    void CreateKeybDevice(uint32_t flags) override;
    void CreateMouseDevice(uint32_t flags) override;

    // The devices as made by this object, or null.
    ScriptedKeyboard* Keyboard() const { return static_cast<ScriptedKeyboard*>(GetKeybDevice()); }
    ScriptedMouse* Mouse() const { return static_cast<ScriptedMouse*>(GetMouseDevice()); }
};
