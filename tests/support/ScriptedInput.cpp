/*
 * Plays queued key and mouse records into device state when Update runs. Each device holds a
 * current and a previous state, and a press or release is the difference between them, so it lasts
 * only until a later snapshot. Buffered devices have the parent generate events after each record;
 * an unbuffered keyboard does so once per Update, an unbuffered mouse not at all.
 */
#include "support/ScriptedInput.h"

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PRenderSystem.h"

namespace
{
PVector2 Scale()
{
    const PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    return system != nullptr ? system->GetScale() : PVector2::UNIT;
}
} // namespace

void ScriptedKeyboard::Apply(const Record& record)
{
    // TEXT is 0x100, one past the last index of m_now, so it must leave before the array write.
    if (record.key == TEXT)
    {
        return;
    }
    m_now[record.key] = record.down;
    if (record.down)
    {
        m_lastKey = record.key;
        GetParent()->ResetTimer();
    }
}

void ScriptedKeyboard::Update()
{
    m_before = m_now;
    // Taking the queue first leaves records added during event generation for the next Update.
    const std::vector<Record> records = std::move(m_records);
    m_records.clear();
    if ((m_flags & PID_BUFFERED) == 0)
    {
        for (const Record& record : records)
        {
            Apply(record);
        }
        // A press and release in one batch cancel out for a key that was up: both states read
        // false.
        GetParent()->GenerateLLKeyEvents();
        return;
    }
    for (const Record& record : records)
    {
        m_before = m_now;
        Apply(record);
        m_typed = record.typed;
        GetParent()->GenerateLLKeyEvents();
    }
}

void ScriptedKeyboard::Flush()
{
    m_now.fill(false);
    m_before.fill(false);
}

void ScriptedMouse::Button(uint32_t button, bool down, uint32_t time)
{
    m_records.push_back({Kind::Button, button, down, time, 0, 0, 0});
}

void ScriptedMouse::Apply(const Record& record)
{
    // The snapshot is per record, so a press followed by a move in one Update no longer counts as
    // pressed.
    m_before = m_now;
    m_dx = record.dx;
    m_dy = record.dy;
    m_dz = record.dz;
    if (record.kind == Kind::Button && record.button < BUTTONS)
    {
        m_now[record.button] = record.down;
        if (record.button == 0)
        {
            // Presses and releases both count: stamps 1000 and 1080 give 80.
            m_lastClickDelta = record.time - m_lastClickTime;
            m_lastClickTime = record.time;
        }
    }
    m_x += static_cast<float>(record.dx);
    m_y += static_cast<float>(record.dy);
    m_wheel += static_cast<float>(record.dz);
}

void ScriptedMouse::Update()
{
    m_before = m_now;
    m_dx = 0;
    m_dy = 0;
    m_dz = 0;
    const std::vector<Record> records = std::move(m_records);
    m_records.clear();
    // Without buffering the device only takes a snapshot; nobody is called.
    const bool buffered = (m_flags & PID_BUFFERED) != 0;
    for (const Record& record : records)
    {
        Apply(record);
        if (buffered)
        {
            GetParent()->GenerateLLMouseEvents();
        }
    }
}

void ScriptedMouse::Flush()
{
    // With both states equal, a held button is dropped without reading as released.
    m_now.fill(false);
    m_before.fill(false);
}

int ScriptedMouse::ButtonPressed(uint32_t button)
{
    return button < BUTTONS && m_now[button] && !m_before[button] ? 1 : 0;
}

int ScriptedMouse::ButtonReleased(uint32_t button)
{
    return button < BUTTONS && !m_now[button] && m_before[button] ? 1 : 0;
}

int ScriptedMouse::ButtonDown(uint32_t button)
{
    return button < BUTTONS && m_now[button] ? 1 : 0;
}

int32_t ScriptedMouse::GetX()
{
    // At scale 0.5, client pixel 100 reads as 200; fractions are cut.
    return static_cast<int32_t>(m_x / Scale().x);
}

int32_t ScriptedMouse::GetY()
{
    return static_cast<int32_t>(m_y / Scale().y);
}

void ScriptedMouse::SetPos(float x, float y, float wheel)
{
    m_x = x;
    m_y = y;
    m_wheel = wheel;
}

void ScriptedInput::Shutdown()
{
    SetKeybDevice(nullptr);
    SetMouseDevice(nullptr);
}

void ScriptedInput::CreateKeybDevice(uint32_t flags)
{
    SetKeybDevice(new ScriptedKeyboard(this, flags));
}

void ScriptedInput::CreateMouseDevice(uint32_t flags)
{
    SetMouseDevice(new ScriptedMouse(this, flags));
}
