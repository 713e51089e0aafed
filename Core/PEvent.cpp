#include "Core/PEvent.h"

#include "Core/PInput.h"

#include "win32/Win32Keyboard.h"

namespace
{
const char* MouseEventName(uint32_t id)
{
    switch (id)
    {
    case ME_MOUSE_CLICKED:
        return "ME_MOUSE_CLICKED";
    case ME_MOUSE_PRESSED:
        return "ME_MOUSE_PRESSED";
    case ME_MOUSE_RELEASED:
        return "ME_MOUSE_RELEASED";
    case ME_MOUSE_MOVED:
        return "ME_MOUSE_MOVED";
    case ME_MOUSE_ENTERED:
        return "ME_MOUSE_ENTERED";
    case ME_MOUSE_EXITED:
        return "ME_MOUSE_EXITED";
    case ME_MOUSE_DRAGGED:
        return "ME_MOUSE_DRAGGED";
    case ME_MOUSE_DOUBLECLICKED:
        return "ME_MOUSE_DOUBLECLICKED";
    default:
        return "ME_UNKNOWN";
    }
}

// Sets the modifier keys and the caps-lock toggle of a keyboard state to a key state; the keys held
// on one side are cleared with the rest, so that only the key state counts.
void ApplyKeyState(uint32_t keyState, BYTE* state)
{
    const struct
    {
        uint32_t bit;
        UINT generic;
        UINT left;
        UINT right;
    } modifiers[] = {{PMOD_SHIFT, VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                     {PMOD_CTRL, VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                     {PMOD_ALT, VK_MENU, VK_LMENU, VK_RMENU}};
    for (const auto& modifier : modifiers)
    {
        state[modifier.generic] = (keyState & modifier.bit) != 0 ? KEY_DOWN : 0;
        state[modifier.left] = 0;
        state[modifier.right] = 0;
    }
    const BYTE lock = (keyState & PKS_CAPSLOCK) != 0 ? KEY_TOGGLED : 0;
    state[VK_CAPITAL] = static_cast<BYTE>((state[VK_CAPITAL] & ~KEY_TOGGLED) | lock);
}
} // namespace

PString PMouseEvent::GetString() const
{
    PString text;
    text.Format("%s (x = %d, y = %d, z = %d, button = %ld)", MouseEventName(GetID()),
                static_cast<int>(m_x), static_cast<int>(m_y), static_cast<int>(m_z),
                static_cast<long>(m_button));
    return text;
}

PString PKeyEvent::GetString() const
{
    const int key = static_cast<int>(m_key);
    PString name;
    switch (GetID())
    {
    case KE_KEY_CLICKED:
        name.Format("KE_KEY_CLICKED (%d)", key);
        break;
    case KE_KEY_PRESSED:
        name.Format("KE_KEY_PRESSED (%d)", key);
        break;
    case KE_KEY_RELEASED:
        name.Format("KE_KEY_RELEASED (%d)", key);
        break;
    default:
        name = "KE_UNKNOWN";
        break;
    }
    PString text;
    text.Format("%s (%d)", static_cast<const char*>(name), key);
    return text;
}

char PKeyEvent::GetKeyChar() const
{
    // The system would answer backspace with character 8; the GUI treats it as a key, not text.
    if (m_key == PInput::KEY_BACKSPACE)
    {
        return 0;
    }
    const HKL layout = GetKeyboardLayout(0);
    BYTE state[KEYBOARD_STATE_SIZE] = {};
    GetKeyboardState(state);
    if (m_keyState.has_value())
    {
        ApplyKeyState(*m_keyState, state);
    }
    const UINT virtualKey = MapVirtualKeyExA(m_key, MAPVK_VSC_TO_VK, layout);
    if (virtualKey == 0)
    {
        return 0;
    }
    WORD buffer[2] = {};
    if (ToAsciiEx(virtualKey, m_key, state, buffer, 0, layout) == 0)
    {
        return 0;
    }
    return static_cast<char>(buffer[0]);
}

PString PActionEvent::GetString() const
{
    PString text;
    text.Format("%s (\"%s\")",
                GetID() == AE_ACTION_PERFORMED ? "AE_ACTION_PERFORMED" : "AE_UNKNOWN",
                static_cast<const char*>(m_action));
    return text;
}
