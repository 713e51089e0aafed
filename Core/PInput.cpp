/*
 * Turns the state of the keyboard and mouse into events for the event processor. Each frame OnLoop
 * updates the devices, whose implementations call the low-level generators for the changes they
 * read, and then checks whether a held key is due to repeat. The generators share a little state
 * between calls: the press count that tells a double click from a press, the repeat clock, and the
 * character that a repeat types again. The key-to-character functions stand apart and use only the
 * constant table.
 */
#include "Core/PInput.h"

#include "Core/PEvent.h"
#include "Core/PEventProcessor.h"

namespace
{
constexpr uint32_t MOUSE_BUTTONS = 3;

// One row of the fixed key tables: the characters of a key code in the US layout (plain and
// shifted) and in the German one (plain, shifted, with AltGr, with shift and AltGr).
struct KeyRow
{
    uint8_t code;
    uint8_t us;
    uint8_t usShift;
    uint8_t ger;
    uint8_t gerShift;
    uint8_t gerAlt;
    uint8_t gerShiftAlt;
};

// Each code has one row, and FindRow scans for it. Code 8, for example, gives '7' or, shifted, '&'
// in the US columns, and '7', '/', '{' and '{' in the four German ones.
constexpr KeyRow KEY_ROWS[] = {
    {2, '1', '!', '1', '!', '1', '!'},    {3, '2', '@', '2', '"', '2', '2'},
    {4, '3', '#', '3', 167, '3', '3'},    {5, '4', '$', '4', '$', '4', '$'},
    {6, '5', '%', '5', '%', '5', '%'},    {7, '6', '^', '6', '&', '6', '&'},
    {8, '7', '&', '7', '/', '{', '{'},    {9, '8', '*', '8', '(', '[', '['},
    {10, '9', '(', '9', ')', ']', ']'},   {11, '0', ')', '0', '=', '}', '}'},
    {12, '-', '_', 223, '?', '\\', '\\'}, {13, '=', '+', '\'', '\'', '\'', '\''},
    {16, 'q', 'Q', 'q', 'Q', '@', '@'},   {17, 'w', 'W', 'w', 'W', 'w', 'W'},
    {18, 'e', 'E', 'e', 'E', 'e', 'e'},   {19, 'r', 'R', 'r', 'R', 'r', 'R'},
    {20, 't', 'T', 't', 'T', 't', 'T'},   {21, 'y', 'Y', 'z', 'Z', 'z', 'Z'},
    {22, 'u', 'U', 'u', 'U', 'u', 'U'},   {23, 'i', 'I', 'i', 'I', 'i', 'I'},
    {24, 'o', 'O', 'o', 'O', 'o', 'O'},   {25, 'p', 'P', 'p', 'P', 'p', 'P'},
    {26, '[', '{', 252, 220, 252, 220},   {27, ']', '}', '+', '*', '+', '*'},
    {30, 'a', 'A', 'a', 'A', 'a', 'A'},   {31, 's', 'S', 's', 'S', 's', 'S'},
    {32, 'd', 'D', 'd', 'D', 'd', 'D'},   {33, 'f', 'F', 'f', 'F', 'f', 'F'},
    {34, 'g', 'G', 'g', 'G', 'g', 'G'},   {35, 'h', 'H', 'h', 'H', 'h', 'H'},
    {36, 'j', 'J', 'j', 'J', 'j', 'J'},   {37, 'k', 'K', 'k', 'K', 'k', 'K'},
    {38, 'l', 'L', 'l', 'L', 'l', 'L'},   {39, ';', ':', 246, 214, 246, 214},
    {40, '\'', '"', 228, 196, 228, 196},  {41, '`', '~', '^', 176, '^', 176},
    {43, '\\', '|', '#', '`', '#', '`'},  {44, 'z', 'Z', 'y', 'Y', 'y', 'Y'},
    {45, 'x', 'X', 'x', 'X', 'x', 'X'},   {46, 'c', 'C', 'c', 'C', 'c', 'C'},
    {47, 'v', 'V', 'v', 'V', 'v', 'V'},   {48, 'b', 'B', 'b', 'B', 'b', 'B'},
    {49, 'n', 'N', 'n', 'N', 'n', 'N'},   {50, 'm', 'M', 'm', 'M', 'u', 'u'},
    {51, ',', '<', ',', ';', ',', ';'},   {52, '.', '>', '.', ':', '.', ':'},
    {53, '/', '?', '-', '_', '-', '_'},   {57, ' ', ' ', ' ', ' ', ' ', ' '},
};

const KeyRow* FindRow(uint32_t key)
{
    for (const KeyRow& row : KEY_ROWS)
    {
        if (row.code == key)
        {
            return &row;
        }
    }
    return nullptr;
}

char UsChar(uint32_t key, int shift)
{
    const KeyRow* const row = FindRow(key);
    if (row == nullptr)
    {
        return 0;
    }
    return static_cast<char>(shift ? row->usShift : row->us);
}
} // namespace

PInput::~PInput()
{
    // Passing null deletes the device. The derived part of this object is already destroyed by
    // now, so a device's destructor must not rely on it.
    SetKeybDevice(nullptr);
    SetMouseDevice(nullptr);
}

void PInput::OnLoop(float dt)
{
    UpdateData();
    // Runs after the update, so that a press which has just reset the clock is not repeated at
    // once. The clock also advances while no key is held, which is why each press has to reset it.
    GenerateMultipleKeyEvents();
    m_repeatClock += dt;
}

void PInput::UpdateData()
{
    if (m_keyb != nullptr)
    {
        m_keyb->Update();
    }
    if (m_mouse != nullptr)
    {
        m_mouse->Update();
    }
}

// Only the devices are told to forget; this method itself leaves the press count and the repeated
// character as they are.
void PInput::FlushAll()
{
    if (m_keyb != nullptr)
    {
        m_keyb->Flush();
    }
    if (m_mouse != nullptr)
    {
        m_mouse->Flush();
    }
}

uint32_t PInput::GetModifiers() const
{
    if (m_keyb == nullptr)
    {
        return 0;
    }
    uint32_t mask = 0;
    if (m_keyb->KeyDown(KEY_LSHIFT) || m_keyb->KeyDown(KEY_RSHIFT))
    {
        mask |= PMOD_SHIFT;
    }
    if (m_keyb->KeyDown(KEY_LCONTROL) || m_keyb->KeyDown(KEY_RCONTROL))
    {
        mask |= PMOD_CTRL;
    }
    if (m_keyb->KeyDown(KEY_LALT) || m_keyb->KeyDown(KEY_RALT))
    {
        mask |= PMOD_ALT;
    }
    return mask;
}

void PInput::GenerateLLKeyEvents()
{
    if (m_keyb == nullptr || m_eventProcessor == nullptr)
    {
        return;
    }
    // Read once, so all events made by this call carry the same modifier mask.
    const uint32_t modifiers = GetModifiers();
    const char32_t typed = m_keyb->GetTypedChar();
    bool pressed = false;
    for (uint32_t key = 0; key < KEY_COUNT; ++key)
    {
        if (m_keyb->KeyPressed(key))
        {
            CreateKeyEvent(KE_KEY_PRESSED, key, modifiers, typed);
            CreateKeyEvent(KE_KEY_CLICKED, key, modifiers, typed);
            // Stored even when it is 0, so that a key that types nothing does not repeat the
            // character of an earlier key.
            m_repeatedChar = typed;
            pressed = true;
        }
        if (m_keyb->KeyReleased(key))
        {
            CreateKeyEvent(KE_KEY_RELEASED, key, modifiers, 0);
        }
    }
    // Reached with text only when no key went down in this call; otherwise the press events above
    // have already carried the character. The repeated character stays unchanged, so such text
    // does not auto-repeat.
    if (!pressed && typed != 0)
    {
        CreateKeyEvent(KE_KEY_PRESSED, KEY_NONE, modifiers, typed);
        CreateKeyEvent(KE_KEY_CLICKED, KEY_NONE, modifiers, typed);
    }
}

void PInput::GenerateMultipleKeyEvents()
{
    if (m_keyb == nullptr || m_eventProcessor == nullptr)
    {
        return;
    }
    const uint32_t modifiers = GetModifiers();
    const uint32_t key = m_keyb->GetLastKey();
    // NO_KEY lies outside the key codes, so it must not reach KeyDown.
    if (key == PIKeybDevice::NO_KEY)
    {
        return;
    }
    // Only the last pressed key repeats: if A is held while B is pressed and released, A does not
    // resume. At 16 ms a frame the first repeat comes when the clock reads 512; it drops to 462
    // and passes 500 again three frames later, at 510. One call makes at most one repeat.
    if (m_keyb->KeyDown(key) && m_repeatClock > REPEAT_DELAY)
    {
        CreateKeyEvent(KE_KEY_PRESSED, key, modifiers, m_repeatedChar);
        CreateKeyEvent(KE_KEY_CLICKED, key, modifiers, m_repeatedChar);
        m_repeatClock -= REPEAT_INTERVAL;
    }
}

void PInput::GenerateLLMouseEvents()
{
    if (m_mouse == nullptr || m_eventProcessor == nullptr)
    {
        return;
    }
    PIMouseDevice& mouse = *m_mouse;
    if (mouse.ButtonPressed(0))
    {
        // The count matters as well as the time: the click delta starts at 0, so without it the
        // very first press could pass as a double click. Two quick presses give a press and a
        // double click, which sets the count back to 0; a quick third one is then a plain press
        // again. A delta equal to the double-click time is already too long.
        if (mouse.GetLastClickDelta() < mouse.GetDoubleClickTime() && m_pressCount != 0)
        {
            CreateMouseEvent(ME_MOUSE_DOUBLECLICKED, 0);
            m_pressCount = 0;
        }
        else
        {
            CreateMouseEvent(ME_MOUSE_PRESSED, 0);
            ++m_pressCount;
        }
    }
    // The release that ends a double click makes no event.
    if (mouse.ButtonReleased(0) && m_pressCount != 0)
    {
        CreateMouseEvent(ME_MOUSE_RELEASED, 0);
    }
    for (uint32_t button = 1; button < MOUSE_BUTTONS; ++button)
    {
        if (mouse.ButtonPressed(button))
        {
            CreateMouseEvent(ME_MOUSE_PRESSED, button);
        }
        if (mouse.ButtonReleased(button))
        {
            CreateMouseEvent(ME_MOUSE_RELEASED, button);
        }
    }
    // A change in GetDZ alone is enough for a move event, and for a drag event for each held
    // button. The move event itself carries button 0 whether or not that button is down.
    if (mouse.GetDX() != 0 || mouse.GetDY() != 0 || mouse.GetDZ() != 0)
    {
        CreateMouseEvent(ME_MOUSE_MOVED, 0);
        for (uint32_t button = 0; button < MOUSE_BUTTONS; ++button)
        {
            if (mouse.ButtonDown(button))
            {
                CreateMouseEvent(ME_MOUSE_DRAGGED, button);
            }
        }
    }
}

// Uses the mouse and the event processor without a test, so a caller must have checked both, as
// GenerateLLMouseEvents does.
void PInput::CreateMouseEvent(uint32_t id, uint32_t button)
{
    PIMouseDevice& mouse = *m_mouse;
    m_eventProcessor->FireLLEvent(new PMouseEvent(
        id, static_cast<float>(mouse.GetX()), static_cast<float>(mouse.GetY()),
        static_cast<float>(mouse.GetWheel()), static_cast<float>(mouse.GetDX()),
        static_cast<float>(mouse.GetDY()), static_cast<float>(mouse.GetDZ()), button, 0));
}

// Needs an event processor, which both key generators check for before they call it.
void PInput::CreateKeyEvent(uint32_t id, uint32_t key, uint32_t modifiers, char32_t typed)
{
    m_eventProcessor->FireLLEvent(new PKeyEvent(id, key, modifiers, 0, typed));
}

char PInput::GetKeyChar(uint32_t key, int shift, int /*alt*/)
{
    return UsChar(key, shift);
}

char PInput::GetKeyCharUSA(uint32_t key, int shift, int /*alt*/)
{
    // Code 21 (KEY_Y) is looked up as 44 and gives 'z', and code 44 gives 'y'; all other codes
    // pass unchanged.
    if (key == KEY_Y)
    {
        key = KEY_Z;
    }
    else if (key == KEY_Z)
    {
        key = KEY_Y;
    }
    return UsChar(key, shift);
}

char PInput::GetKeyCharGER(uint32_t key, int shift, int alt)
{
    const KeyRow* const row = FindRow(key);
    if (row == nullptr)
    {
        return 0;
    }
    // Alt selects its own pair of columns, and shift then chooses within it: code 16 gives 'q',
    // 'Q' with shift, and '@' with alt.
    if (alt)
    {
        return static_cast<char>(shift ? row->gerShiftAlt : row->gerAlt);
    }
    // Codes above 127 turn negative where char is signed, so convert through unsigned char before
    // comparing or indexing with the result.
    return static_cast<char>(shift ? row->gerShift : row->ger);
}

void PInput::SetKeybDevice(PIKeybDevice* device)
{
    // Setting the current device again must do nothing, since the delete below would otherwise
    // leave the member pointing at a destroyed object.
    if (device == m_keyb)
    {
        return;
    }
    delete m_keyb;
    m_keyb = device;
}

void PInput::SetMouseDevice(PIMouseDevice* device)
{
    if (device == m_mouse)
    {
        return;
    }
    delete m_mouse;
    m_mouse = device;
}
