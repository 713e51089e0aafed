// The key codes of SDL's keys: scan codes of the PC keyboard (set 1) in the US position of the
// key, extended keys (the second block of cursor keys, the right-hand modifiers, the keypad's
// divide and enter) with 0x80 added.
#pragma once

#include "win32/Win32Types.h"

// The key code of an SDL scan code; 0 for a key without one.
BYTE PlatKeyCodeOfScancode(int scancode);
