/*
 * Answers keyboard-state and key-translation calls from one process-wide state table and constant
 * US-layout tables. Each GetKeyboardState first refreshes the modifiers and caps lock from SDL,
 * until SetKeyboardState installs a caller's own table; after that SDL is not asked again before
 * ResetKeyboard. ToAsciiEx reads only the state array passed to it, not the shared table. A caller
 * with a scan code therefore goes through MapVirtualKeyExA, takes a state, then translates.
 */
#include "win32/Win32Keyboard.h"

#include <SDL.h>

#include <array>
#include <cstring>

struct PlatKeyboardLayout
{
};

namespace
{
// Only the address matters: it serves as the layout handle.
PlatKeyboardLayout gUsLayout;

struct KeyboardState
{
    // Indexed by virtual key; all zero means every key up and caps lock off.
    std::array<BYTE, KEYBOARD_STATE_SIZE> keys{};
    // Set by SetKeyboardState and cleared by ResetKeyboard; while true, FollowSystem leaves the
    // table alone.
    bool replaced = false;
};
KeyboardState gKeyboard;

// Virtual keys of the scan codes 0x00 to 0x58 (US layout).
constexpr std::array<BYTE, 0x59> SCAN_TO_VK = {
    0,
    VK_ESCAPE,
    '1',
    '2',
    '3',
    '4',
    '5',
    '6',
    '7',
    '8',
    '9',
    '0',
    VK_OEM_MINUS,
    VK_OEM_PLUS,
    VK_BACK,
    VK_TAB,
    'Q',
    'W',
    'E',
    'R',
    'T',
    'Y',
    'U',
    'I',
    'O',
    'P',
    VK_OEM_4,
    VK_OEM_6,
    VK_RETURN,
    VK_CONTROL,
    'A',
    'S',
    'D',
    'F',
    'G',
    'H',
    'J',
    'K',
    'L',
    VK_OEM_1,
    VK_OEM_7,
    VK_OEM_3,
    VK_SHIFT,
    VK_OEM_5,
    'Z',
    'X',
    'C',
    'V',
    'B',
    'N',
    'M',
    VK_OEM_COMMA,
    VK_OEM_PERIOD,
    VK_OEM_2,
    VK_SHIFT,
    VK_MULTIPLY,
    VK_MENU,
    VK_SPACE,
    VK_CAPITAL,
    VK_F1,
    VK_F1 + 1,
    VK_F1 + 2,
    VK_F1 + 3,
    VK_F1 + 4,
    VK_F1 + 5,
    VK_F1 + 6,
    VK_F1 + 7,
    VK_F1 + 8,
    VK_F1 + 9,
    VK_NUMLOCK,
    VK_SCROLL,
    VK_HOME,
    VK_UP,
    VK_PRIOR,
    VK_SUBTRACT,
    VK_LEFT,
    VK_CLEAR,
    VK_RIGHT,
    VK_ADD,
    VK_END,
    VK_DOWN,
    VK_NEXT,
    VK_INSERT,
    VK_DELETE,
    0,
    0,
    0,
    VK_F11,
    VK_F12,
};

// A printing key other than a letter: its character without and with shift, and with control.
struct PrintingKey
{
    UINT virtualKey;
    char plain;
    char shifted;
    char control; // 0: none
};

// Searched in order by virtual key. A key missing here, such as an arrow or a function key, gives
// no character.
constexpr PrintingKey PRINTING_KEYS[] = {
    {'1', '1', '!', 0},
    {'2', '2', '@', 0},
    {'3', '3', '#', 0},
    {'4', '4', '$', 0},
    {'5', '5', '%', 0},
    {'6', '6', '^', 0},
    {'7', '7', '&', 0},
    {'8', '8', '*', 0},
    {'9', '9', '(', 0},
    {'0', '0', ')', 0},
    {VK_OEM_MINUS, '-', '_', 0},
    {VK_OEM_PLUS, '=', '+', 0},
    {VK_OEM_4, '[', '{', 0x1B},
    {VK_OEM_6, ']', '}', 0x1D},
    {VK_OEM_5, '\\', '|', 0x1C},
    {VK_OEM_1, ';', ':', 0},
    {VK_OEM_7, '\'', '"', 0},
    {VK_OEM_3, '`', '~', 0},
    {VK_OEM_COMMA, ',', '<', 0},
    {VK_OEM_PERIOD, '.', '>', 0},
    {VK_OEM_2, '/', '?', 0},
    {VK_MULTIPLY, '*', '*', 0},
    {VK_ADD, '+', '+', 0},
    {VK_SUBTRACT, '-', '-', 0},
    {VK_SPACE, ' ', ' ', ' '},
    {VK_TAB, '\t', '\t', 0},
    {VK_RETURN, '\r', '\r', '\n'},
    {VK_ESCAPE, 0x1B, 0x1B, 0x1B},
    {VK_BACK, '\b', '\b', 0x7F},
};

// Combines the three entries, so a caller's state that marks only the generic key or only one side
// still counts as held.
bool Down(const BYTE* state, UINT generic, UINT left, UINT right)
{
    return ((state[generic] | state[left] | state[right]) & KEY_DOWN) != 0;
}

// The generic entry stays down while either side is held, so letting go of one of two held shift
// keys does not end the shift.
void SetDown(UINT generic, UINT left, UINT right, bool leftDown, bool rightDown)
{
    gKeyboard.keys[left] = leftDown ? KEY_DOWN : 0;
    gKeyboard.keys[right] = rightDown ? KEY_DOWN : 0;
    gKeyboard.keys[generic] = (leftDown || rightDown) ? KEY_DOWN : 0;
}

// The modifier keys and the caps-lock toggle as SDL last saw them.
void FollowSystem()
{
    if (gKeyboard.replaced || SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    const SDL_Keymod mods = SDL_GetModState();
    SetDown(VK_SHIFT, VK_LSHIFT, VK_RSHIFT, (mods & KMOD_LSHIFT) != 0, (mods & KMOD_RSHIFT) != 0);
    SetDown(VK_CONTROL, VK_LCONTROL, VK_RCONTROL, (mods & KMOD_LCTRL) != 0,
            (mods & KMOD_RCTRL) != 0);
    SetDown(VK_MENU, VK_LMENU, VK_RMENU, (mods & KMOD_LALT) != 0, (mods & KMOD_RALT) != 0);
    // Overwrites the whole byte: only the toggle is reported for caps lock, not whether the key is
    // held.
    gKeyboard.keys[VK_CAPITAL] = (mods & KMOD_CAPS) != 0 ? KEY_TOGGLED : 0;
}
} // namespace

HKL GetKeyboardLayout(DWORD /*thread*/)
{
    return &gUsLayout;
}

BOOL GetKeyboardState(BYTE* state)
{
    if (state == nullptr)
    {
        return 0;
    }
    // Nothing else brings SDL's modifiers into the table, so this must come before the copy.
    FollowSystem();
    std::memcpy(state, gKeyboard.keys.data(), KEYBOARD_STATE_SIZE);
    return 1;
}

BOOL SetKeyboardState(const BYTE* state)
{
    if (state == nullptr)
    {
        return 0;
    }
    std::memcpy(gKeyboard.keys.data(), state, KEYBOARD_STATE_SIZE);
    // Without this the next GetKeyboardState would overwrite the caller's modifiers with SDL's.
    gKeyboard.replaced = true;
    return 1;
}

UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL /*layout*/)
{
    // The table has 0x59 entries, so 0x58 (F12) is the last code accepted. For example, 0x1E gives
    // 'A'.
    if (mapType != MAPVK_VSC_TO_VK || code >= SCAN_TO_VK.size())
    {
        return 0;
    }
    return SCAN_TO_VK[code];
}

int ToAsciiEx(UINT virtualKey, UINT /*scanCode*/, const BYTE* state, WORD* buffer, UINT /*flags*/,
              HKL /*layout*/)
{
    if (state == nullptr || buffer == nullptr)
    {
        return 0;
    }
    const bool shift = Down(state, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    const bool control = Down(state, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    const bool alt = Down(state, VK_MENU, VK_LMENU, VK_RMENU);
    const bool capsLock = (state[VK_CAPITAL] & KEY_TOGGLED) != 0;
    // The US layout has no characters on control with alt.
    if (control && alt)
    {
        return 0;
    }

    char c = 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
    {
        const int letter = static_cast<int>(virtualKey - 'A');
        if (control)
        {
            // Control with C: 'C' - 'A' is 2, plus 1 gives code 3.
            c = static_cast<char>(letter + 1);
        }
        else
        {
            // Shift and caps lock cancel out: either one alone gives a capital, both together a
            // small letter.
            c = static_cast<char>((shift != capsLock ? 'A' : 'a') + letter);
        }
    }
    else
    {
        for (const PrintingKey& key : PRINTING_KEYS)
        {
            if (key.virtualKey == virtualKey)
            {
                // Control wins over shift: control with [ gives 27 whether or not shift is held.
                c = control ? key.control : (shift ? key.shifted : key.plain);
                break;
            }
        }
    }
    // Zero stands for no character, either an unlisted key or one without a control code; the
    // buffer is then left unwritten.
    if (c == 0)
    {
        return 0;
    }
    *buffer = static_cast<WORD>(static_cast<unsigned char>(c));
    return 1;
}

namespace win32test
{
void ResetKeyboard()
{
    gKeyboard = KeyboardState{};
}
} // namespace win32test
