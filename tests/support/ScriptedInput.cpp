#include "support/ScriptedInput.h"

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PRenderSystem.h"
#include "win32/Win32Keyboard.h"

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
    constexpr uint32_t CAPS_LOCK = 0x3A;
    m_now[record.key] = record.down;
    if (record.down)
    {
        m_lastKey = record.key;
        GetParent()->ResetTimer();
        m_capsLock = m_capsLock != (record.key == CAPS_LOCK);
    }
    Mirror();
}

void ScriptedKeyboard::Mirror() const
{
    // The right-hand control and alt keys are extended codes, which have no virtual key of their
    // own in the scan-code map.
    struct Side
    {
        uint32_t key;
        UINT generic;
        UINT sided;
    };
    constexpr Side SIDES[] = {
        {PInput::KEY_LSHIFT, VK_SHIFT, VK_LSHIFT},
        {PInput::KEY_RSHIFT, VK_SHIFT, VK_RSHIFT},
        {PInput::KEY_LCONTROL, VK_CONTROL, VK_LCONTROL},
        {PInput::KEY_RCONTROL, VK_CONTROL, VK_RCONTROL},
        {PInput::KEY_LALT, VK_MENU, VK_LMENU},
        {PInput::KEY_RALT, VK_MENU, VK_RMENU},
    };
    BYTE state[KEYBOARD_STATE_SIZE] = {};
    for (uint32_t key = 0; key < m_now.size(); ++key)
    {
        if (m_now[key])
        {
            state[MapVirtualKeyExA(key, MAPVK_VSC_TO_VK, GetKeyboardLayout(0))] = KEY_DOWN;
        }
    }
    for (const Side& side : SIDES)
    {
        if (m_now[side.key])
        {
            state[side.generic] = KEY_DOWN;
            state[side.sided] = KEY_DOWN;
        }
    }
    // A key without a virtual key marked slot 0, which stands for no key.
    state[0] = 0;
    state[VK_CAPITAL] = static_cast<BYTE>(state[VK_CAPITAL] | (m_capsLock ? KEY_TOGGLED : 0));
    SetKeyboardState(state);
}

void ScriptedKeyboard::Update()
{
    m_before = m_now;
    if ((m_flags & PID_BUFFERED) == 0)
    {
        for (const Record& record : m_records)
        {
            Apply(record);
        }
        m_records.clear();
        GetParent()->GenerateLLKeyEvents();
        return;
    }
    const std::vector<Record> records = std::move(m_records);
    m_records.clear();
    for (const Record& record : records)
    {
        m_before = m_now;
        Apply(record);
        // The parent reads its modifiers from this keyboard's held keys.
        m_keyState = GetParent()->GetModifiers() | (m_capsLock ? PKS_CAPSLOCK : 0);
        GetParent()->GenerateLLKeyEvents();
    }
}

void ScriptedKeyboard::Flush()
{
    m_now.fill(false);
    m_before.fill(false);
    Mirror();
}

void ScriptedMouse::Button(uint32_t button, bool down, uint32_t time)
{
    m_records.push_back({Kind::Button, button, down, time, 0, 0, 0});
}

void ScriptedMouse::Apply(const Record& record)
{
    m_before = m_now;
    m_dx = record.dx;
    m_dy = record.dy;
    m_dz = record.dz;
    if (record.kind == Kind::Button && record.button < BUTTONS)
    {
        m_now[record.button] = record.down;
        if (record.button == 0)
        {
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
