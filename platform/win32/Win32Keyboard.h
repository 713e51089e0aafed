// The keyboard layout and the translation of keys into characters. There is one layout, US
// English, and its characters are bytes of the Windows-1252 code page (all of them ASCII).
//
// Keys come in two numberings: scan codes (set 1, as the input devices report them) and virtual
// keys (what the keyboard state is indexed by). Our virtual-key values follow the character codes
// for letters and digits; the others are our own.
#pragma once

#include "win32/Win32Types.h"

struct PlatKeyboardLayout;
using HKL = PlatKeyboardLayout*;

constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_1 = 0xBA;      // ; :
constexpr UINT VK_OEM_PLUS = 0xBB;   // = +
constexpr UINT VK_OEM_COMMA = 0xBC;  // , <
constexpr UINT VK_OEM_MINUS = 0xBD;  // - _
constexpr UINT VK_OEM_PERIOD = 0xBE; // . >
constexpr UINT VK_OEM_2 = 0xBF;      // / ?
constexpr UINT VK_OEM_3 = 0xC0;      // ` ~
constexpr UINT VK_OEM_4 = 0xDB;      // [ {
constexpr UINT VK_OEM_5 = 0xDC;      // \ |
constexpr UINT VK_OEM_6 = 0xDD;      // ] }
constexpr UINT VK_OEM_7 = 0xDE;      // ' "

// MapVirtualKeyExA: from a scan code to a virtual key, left and right keys not told apart.
constexpr UINT MAPVK_VSC_TO_VK = 1;

// The keyboard state has one byte per virtual key: KEY_DOWN while the key is held, KEY_TOGGLED
// while a lock key (caps lock) is on.
constexpr BYTE KEY_DOWN = 0x80;
constexpr BYTE KEY_TOGGLED = 0x01;
constexpr unsigned KEYBOARD_STATE_SIZE = 256;

// The layout of the process (the thread argument is not used); never null.
HKL GetKeyboardLayout(DWORD thread);

// Copies the 256-byte keyboard state. Until SetKeyboardState replaces it, the state follows the
// system: while SDL's video runs, the shift, control and alt keys (generic, left and right) and
// the caps-lock toggle are read from SDL at every call; without it every key is up.
BOOL GetKeyboardState(BYTE* state);
// Replaces the keyboard state with 256 bytes; from then on it is what GetKeyboardState reports.
BOOL SetKeyboardState(const BYTE* state);

// MAPVK_VSC_TO_VK of a scan code 0x01 to 0x58: the virtual key; 0 for any other code or map type
// (extended keys, 0x80 and above, have no mapping).
UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL layout);

// Translates a virtual key with the given keyboard state into one character in *buffer (result 1)
// or none (result 0). Shift gives the upper row, caps lock inverts shift for letters only, control
// gives the control codes of letters (1 to 26) and of [ \ ] (27 to 29) and nothing for the other
// printing keys; alt alone changes nothing, control with alt gives nothing. Space, tab, return,
// escape and backspace give 32, 9, 13, 27 and 8. scanCode and flags are not used.
int ToAsciiEx(UINT virtualKey, UINT scanCode, const BYTE* state, WORD* buffer, UINT flags,
              HKL layout);

namespace win32test
{
// The keyboard state follows the system again, every key up.
void ResetKeyboard();
} // namespace win32test
