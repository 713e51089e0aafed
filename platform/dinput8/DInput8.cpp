#include "dinput8/DInput8.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>
#include <vector>

#include "dinput8/DInput8Keys.h"
#include "win32/Win32Text.h"

const GUID IID_IDirectInput8A = {0x51E10801, 0x0800, 0x4449, {'Q', 'e', 'l', 'I', 'n', 'p', 0, 1}};
const GUID GUID_SysKeyboard = {0x51E10802, 0x0800, 0x4449, {'Q', 'e', 'l', 'K', 'e', 'y', 0, 1}};
const GUID GUID_SysMouse = {0x51E10803, 0x0800, 0x4449, {'Q', 'e', 'l', 'M', 'o', 'u', 0, 1}};
const GUID DIPROP_BUFFERSIZE = {0x51E10804, 0x0800, 0x4449, {'Q', 'e', 'l', 'B', 'u', 'f', 0, 1}};

const DIDATAFORMAT c_dfDIKeyboard = {DIKEYBOARD_STATE_SIZE, DI8DEVTYPE_KEYBOARD};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIMOUSESTATE2), DI8DEVTYPE_MOUSE};

namespace
{
constexpr DWORD LEVEL_FLAGS =
    DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
constexpr size_t FAILURE_KINDS = 5;

class Device;

// Where the window system's next text goes. It reports the text of a key press right after the
// press, from the same key event of its own; text after anything else (a key that gives no
// character, an input method's) came by itself.
enum class TextGoes
{
    ToPress,
    // After one of SDL's repeats of a held key: the engine repeats the press's text itself.
    Nowhere,
    OwnRecord
};

// Everything the layer keeps for the process; the engine runs on one thread.
struct InputState
{
    std::vector<Device*> devices; // live devices, in creation order
    unsigned liveObjects = 0;
    DWORD sequence = 0;
    std::array<HRESULT, FAILURE_KINDS> failures{};
    TextGoes text = TextGoes::OwnRecord;
};

InputState gInput;

void Observe(const SDL_Event& event);

// The layer watches the event pump while any of its objects lives, and never after: a plug-in
// that holds this code may be unloaded once it has released everything.
void Retain()
{
    if (gInput.liveObjects++ == 0)
    {
        PlatAddEventObserver(Observe);
    }
}

void Drop()
{
    if (--gInput.liveObjects == 0)
    {
        PlatRemoveEventObserver(Observe);
    }
}

HRESULT Failure(dinput8test::Call call)
{
    return gInput.failures[static_cast<size_t>(call)];
}

class Device final : public RefCounted<IDirectInputDevice8A>
{
public:
    explicit Device(DWORD type) : m_type(type)
    {
        Retain();
        gInput.devices.push_back(this);
    }
    ~Device() override
    {
        std::erase(gInput.devices, this);
        Drop();
    }

    DWORD Type() const { return m_type; }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (const HRESULT failure = Failure(dinput8test::Call::SetDataFormat); failure != DI_OK)
        {
            return failure;
        }
        if (m_acquired)
        {
            return DIERR_ACQUIRED;
        }
        if (format == nullptr || format->dwDevType != m_type || format->dwDataSize != StateSize())
        {
            return DIERR_INVALIDPARAM;
        }
        m_hasFormat = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (const HRESULT failure = Failure(dinput8test::Call::SetCooperativeLevel);
            failure != DI_OK)
        {
            return failure;
        }
        if (m_acquired)
        {
            return DIERR_ACQUIRED;
        }
        const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        const bool shared = (flags & DISCL_NONEXCLUSIVE) != 0;
        const bool foreground = (flags & DISCL_FOREGROUND) != 0;
        const bool background = (flags & DISCL_BACKGROUND) != 0;
        if ((flags & ~LEVEL_FLAGS) != 0 || exclusive == shared || foreground == background)
        {
            return DIERR_INVALIDPARAM;
        }
        const bool topLevel = IsWindow(window) && GetParent(window) == nullptr;
        if (foreground ? !topLevel : (window != nullptr && !topLevel))
        {
            return DIERR_INVALIDPARAM;
        }
        m_window = window;
        m_foreground = foreground;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override
    {
        if (const HRESULT failure = Failure(dinput8test::Call::SetProperty); failure != DI_OK)
        {
            return failure;
        }
        if (m_acquired)
        {
            return DIERR_ACQUIRED;
        }
        if (!(property == DIPROP_BUFFERSIZE) || header == nullptr ||
            header->dwSize != sizeof(DIPROPDWORD) || header->dwHeaderSize != sizeof(DIPROPHEADER) ||
            header->dwObj != 0 || header->dwHow != DIPH_DEVICE)
        {
            return DIERR_INVALIDPARAM;
        }
        const DWORD size = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        if (size > DIBUFFERSIZE_LIMIT)
        {
            return DIERR_INVALIDPARAM;
        }
        m_bufferSize = size;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        if (!m_hasFormat)
        {
            return DIERR_NOTINITIALIZED;
        }
        if (m_acquired)
        {
            return DI_NOEFFECT;
        }
        if (m_foreground && !IsActive())
        {
            return DIERR_OTHERAPPHASPRIO;
        }
        Clear();
        m_acquired = true;
        m_lost = false;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!m_acquired)
        {
            return DI_NOEFFECT;
        }
        m_acquired = false;
        Clear();
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        if (const HRESULT check = CheckReading(); check != DI_OK)
        {
            return check;
        }
        if (data == nullptr || size != StateSize())
        {
            return DIERR_INVALIDPARAM;
        }
        if (m_type == DI8DEVTYPE_KEYBOARD)
        {
            std::memcpy(data, m_keys.data(), m_keys.size());
            return DI_OK;
        }
        std::memcpy(data, &m_mouse, sizeof m_mouse);
        // The axes report the motion since the last reading.
        m_mouse.lX = 0;
        m_mouse.lY = 0;
        m_mouse.lZ = 0;
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count,
                          DWORD flags) override
    {
        const HRESULT result = TakeRecords(recordSize, records, count, flags);
        // A failed read delivers nothing, whatever the caller had room for.
        if (result < 0 && count != nullptr)
        {
            *count = 0;
        }
        return result;
    }

    // A change the system reported; appData and the cursor go into its record.
    void Receive(DWORD offset, DWORD data, DWORD time, DWORD appData, POINT cursor)
    {
        m_pressTakesText = false;
        if (!m_acquired || !KeepFocus() || !Apply(offset, data))
        {
            return;
        }
        m_pressTakesText = Push({offset, data, time, 0, appData, cursor}) &&
                           m_type == DI8DEVTYPE_KEYBOARD && (data & DI_KEY_DOWN) != 0;
    }

    // A keyboard's typed character: the character of the press this device just recorded, when
    // ofPress and that press has none yet, else a DIKOFS_TEXT record of its own.
    void ReceiveText(char32_t character, DWORD time, bool ofPress)
    {
        const bool toPress = ofPress && m_pressTakesText;
        m_pressTakesText = false;
        if (!m_acquired || !KeepFocus())
        {
            return;
        }
        if (toPress)
        {
            m_buffer.back().dwAppData = character;
            return;
        }
        Push({DIKOFS_TEXT, 0, time, 0, character, {}});
    }

    // A foreground device loses its acquisition as soon as its window is no longer active; the
    // next read reports that once. False when the device lost it.
    bool KeepFocus()
    {
        if (m_acquired && m_foreground && !IsActive())
        {
            m_acquired = false;
            m_lost = true;
            Clear();
        }
        return m_acquired;
    }

private:
    DWORD StateSize() const
    {
        return m_type == DI8DEVTYPE_KEYBOARD ? DIKEYBOARD_STATE_SIZE : sizeof(DIMOUSESTATE2);
    }

    HRESULT TakeRecords(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags)
    {
        if (const HRESULT check = CheckReading(); check != DI_OK)
        {
            return check;
        }
        if (m_bufferSize == 0)
        {
            return DIERR_NOTBUFFERED;
        }
        if (count == nullptr || recordSize != sizeof(DIDEVICEOBJECTDATA) ||
            (flags & ~DIGDD_PEEK) != 0)
        {
            return DIERR_INVALIDPARAM;
        }
        const bool peek = (flags & DIGDD_PEEK) != 0;
        const DWORD taken = static_cast<DWORD>(std::min<size_t>(*count, m_buffer.size()));
        if (records != nullptr)
        {
            std::copy_n(m_buffer.begin(), taken, records);
        }
        *count = taken;
        const HRESULT result = m_overflow ? DI_BUFFEROVERFLOW : DI_OK;
        if (!peek)
        {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + taken);
            m_overflow = false;
            m_pressTakesText = false;
        }
        return result;
    }

    // Appends a record, numbered in the order of all devices' records; false when there is no
    // buffer or it is full (it keeps the older records; the reader learns that some were lost).
    bool Push(DIDEVICEOBJECTDATA record)
    {
        if (m_bufferSize == 0)
        {
            return false;
        }
        if (m_buffer.size() >= m_bufferSize)
        {
            m_overflow = true;
            return false;
        }
        record.dwSequence = ++gInput.sequence;
        m_buffer.push_back(record);
        return true;
    }

    bool IsActive() const { return m_window != nullptr && GetActiveWindow() == m_window; }

    HRESULT CheckReading()
    {
        if (!m_hasFormat)
        {
            return DIERR_NOTINITIALIZED;
        }
        KeepFocus();
        if (m_lost)
        {
            m_lost = false;
            return DIERR_INPUTLOST;
        }
        return m_acquired ? DI_OK : DIERR_NOTACQUIRED;
    }

    // Changes the state; false when the record changes nothing (a key that is already down, an
    // axis that did not move, an offset outside the state).
    bool Apply(DWORD offset, DWORD data)
    {
        if (m_type == DI8DEVTYPE_KEYBOARD)
        {
            const BYTE value = static_cast<BYTE>(data & DI_KEY_DOWN);
            if (offset >= m_keys.size() || m_keys[offset] == value)
            {
                return false;
            }
            m_keys[offset] = value;
            return true;
        }
        const LONG motion = static_cast<LONG>(data);
        switch (offset)
        {
        case DIMOFS_X:
            m_mouse.lX += motion;
            return motion != 0;
        case DIMOFS_Y:
            m_mouse.lY += motion;
            return motion != 0;
        case DIMOFS_Z:
            m_mouse.lZ += motion;
            return motion != 0;
        default:
            break;
        }
        if (offset < DIMOFS_BUTTON0 || offset >= DIMOFS_BUTTON0 + DIMOUSE_BUTTONS)
        {
            return false;
        }
        BYTE& button = m_mouse.rgbButtons[offset - DIMOFS_BUTTON0];
        const BYTE value = static_cast<BYTE>(data & DI_KEY_DOWN);
        if (button == value)
        {
            return false;
        }
        button = value;
        return true;
    }

    void Clear()
    {
        m_keys.fill(0);
        m_mouse = DIMOUSESTATE2{};
        m_buffer.clear();
        m_overflow = false;
        m_pressTakesText = false;
    }

    DWORD m_type;
    bool m_hasFormat = false;
    bool m_acquired = false;
    bool m_lost = false;
    // Until a cooperative level is set the device takes input in the background.
    bool m_foreground = false;
    bool m_overflow = false;
    // The last record is a keyboard press without a character, and nothing came since.
    bool m_pressTakesText = false;
    HWND m_window = nullptr; // not owned
    DWORD m_bufferSize = 0;
    std::deque<DIDEVICEOBJECTDATA> m_buffer;
    std::array<BYTE, DIKEYBOARD_STATE_SIZE> m_keys{};
    DIMOUSESTATE2 m_mouse{};
};

class InputObject final : public RefCounted<IDirectInput8A>
{
public:
    InputObject() { Retain(); }
    ~InputObject() override { Drop(); }

    HRESULT CreateDevice(REFGUID device, IDirectInputDevice8A** created, void* outer) override
    {
        if (const HRESULT failure = Failure(dinput8test::Call::CreateDevice); failure != DI_OK)
        {
            return failure;
        }
        if (created == nullptr || outer != nullptr)
        {
            return DIERR_INVALIDPARAM;
        }
        *created = nullptr;
        if (device == GUID_SysKeyboard)
        {
            *created = new Device(DI8DEVTYPE_KEYBOARD);
        }
        else if (device == GUID_SysMouse)
        {
            *created = new Device(DI8DEVTYPE_MOUSE);
        }
        else
        {
            return DIERR_DEVICENOTREG;
        }
        return DI_OK;
    }
};

void Deliver(DWORD type, DWORD offset, DWORD data, DWORD time, DWORD appData, POINT cursor = {})
{
    for (Device* const device : gInput.devices)
    {
        if (device->Type() == type)
        {
            device->Receive(offset, data, time, appData, cursor);
        }
    }
}

// The window layer has placed the pointer by the event before its observers hear it, so the
// cursor now is where this change happened.
void DeliverMouse(DWORD offset, DWORD data, DWORD time)
{
    POINT cursor{};
    const DWORD state = GetCursorPos(&cursor) ? DIMS_CURSOR : 0;
    Deliver(DI8DEVTYPE_MOUSE, offset, data, time, state, cursor);
}

void DeliverCharacter(char32_t character, DWORD time, bool ofPress)
{
    for (Device* const device : gInput.devices)
    {
        if (device->Type() == DI8DEVTYPE_KEYBOARD)
        {
            device->ReceiveText(character, time, ofPress);
        }
    }
}

// The characters of the window system's text (UTF-8), for every keyboard; the first belongs to
// the press just before when ofPress.
void DeliverText(const char* text, DWORD time, bool ofPress)
{
    wchar_t characters[SDL_TEXTINPUTEVENT_TEXT_SIZE] = {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, characters,
                                          static_cast<int>(std::size(characters)));
    // The count includes the terminator.
    for (int i = 0; i + 1 < count; ++i)
    {
        DeliverCharacter(static_cast<char32_t>(characters[i]), time, ofPress);
    }
}

// SDL's numbering of the mouse buttons to the device's: left, right, middle, then the side ones.
int MouseButton(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// A key whose symbol in the layout is a printing character; the others (modifiers, cursor,
// function and control keys) type nothing of their own.
bool GivesCharacter(SDL_Keycode symbol)
{
    constexpr SDL_Keycode FIRST_PRINTING = 0x20;
    constexpr SDL_Keycode DELETE_CHARACTER = 0x7F;
    return (symbol & SDLK_SCANCODE_MASK) == 0 && symbol >= FIRST_PRINTING &&
           symbol != DELETE_CHARACTER;
}

void Observe(const SDL_Event& event)
{
    const TextGoes text = gInput.text;
    gInput.text = TextGoes::OwnRecord;
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // A held key changes once; SDL's own repeats are no changes.
        if (event.key.repeat != 0)
        {
            gInput.text = TextGoes::Nowhere;
            return;
        }
        const BYTE code = PlatKeyCodeOfScancode(event.key.keysym.scancode);
        if (code == 0)
        {
            return;
        }
        const bool press = event.type == SDL_KEYDOWN;
        Deliver(DI8DEVTYPE_KEYBOARD, code, press ? DI_KEY_DOWN : 0, event.key.timestamp, 0);
        if (press && GivesCharacter(event.key.keysym.sym))
        {
            gInput.text = TextGoes::ToPress;
        }
        return;
    }
    case SDL_TEXTINPUT:
        if (text != TextGoes::Nowhere)
        {
            DeliverText(event.text.text, event.text.timestamp, text == TextGoes::ToPress);
        }
        return;
    case SDL_MOUSEMOTION:
        if (event.motion.xrel != 0)
        {
            DeliverMouse(DIMOFS_X, static_cast<DWORD>(event.motion.xrel), event.motion.timestamp);
        }
        if (event.motion.yrel != 0)
        {
            DeliverMouse(DIMOFS_Y, static_cast<DWORD>(event.motion.yrel), event.motion.timestamp);
        }
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const int button = MouseButton(event.button.button);
        if (button >= 0)
        {
            DeliverMouse(DIMOFS_BUTTON0 + static_cast<DWORD>(button),
                         event.type == SDL_MOUSEBUTTONDOWN ? DI_KEY_DOWN : 0,
                         event.button.timestamp);
        }
        return;
    }
    case SDL_MOUSEWHEEL:
    {
        const LONG steps =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (steps != 0)
        {
            DeliverMouse(DIMOFS_Z, static_cast<DWORD>(steps * WHEEL_DELTA), event.wheel.timestamp);
        }
        return;
    }
    case SDL_WINDOWEVENT:
        // A focus lost and regained between two reads still costs the acquisition.
        for (Device* const device : gInput.devices)
        {
            device->KeepFocus();
        }
        return;
    default:
        return;
    }
}
} // namespace

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** created,
                           void* outer)
{
    if (const HRESULT failure = Failure(dinput8test::Call::Create); failure != DI_OK)
    {
        return failure;
    }
    if (created == nullptr || instance == nullptr || outer != nullptr)
    {
        return DIERR_INVALIDPARAM;
    }
    *created = nullptr;
    if (version != DIRECTINPUT_VERSION)
    {
        return DIERR_OLDDIRECTINPUTVERSION;
    }
    if (!(iid == IID_IDirectInput8A))
    {
        return DIERR_NOINTERFACE;
    }
    *created = static_cast<IDirectInput8A*>(new InputObject);
    return DI_OK;
}

namespace dinput8test
{
void InjectKey(BYTE code, bool down, DWORD time, char32_t typed)
{
    Deliver(DI8DEVTYPE_KEYBOARD, code, down ? DI_KEY_DOWN : 0, time, typed);
}

void InjectText(char32_t character, DWORD time)
{
    DeliverCharacter(character, time, false);
}

void InjectMouse(DWORD offset, DWORD data, DWORD time)
{
    DeliverMouse(offset, data, time);
}

void SetFailure(Call call, HRESULT result)
{
    gInput.failures[static_cast<size_t>(call)] = result;
}

void ResetFailures()
{
    gInput.failures.fill(DI_OK);
}

unsigned LiveObjects()
{
    return gInput.liveObjects;
}
} // namespace dinput8test
