// Keyboard and mouse input for the input plug-in, on SDL2's events. One input object creates
// devices for the system keyboard and the system mouse; a device reports either its whole state
// (immediate reading) or a buffer of change records (buffered reading). Devices are fed from the
// window layer's event pump (PeekMessageA): they receive input only while they are acquired and,
// at the foreground level, only while their window is the active one.
//
// Key codes are the scan codes of the PC keyboard (set 1), extended keys with 0x80 added; mouse
// records name the member of the mouse state that changed. The keyboard's records also carry the
// text the window system reports typed (SDL's text events), each character with the press that
// typed it. Result codes and identifiers are our own values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/Win32Com.h"
#include "win32/Win32Window.h"

// Results. Success codes are 0 and above.
constexpr HRESULT DI_OK = 0;
// Buffered reading: records were delivered, but some were lost because the buffer was full.
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
// Acquire of an acquired device, Unacquire of an unacquired one.
constexpr HRESULT DI_NOEFFECT = 2;
// The device lost its acquisition (its window lost the focus); reported once, by the next read.
constexpr HRESULT DIERR_INPUTLOST = -1;
constexpr HRESULT DIERR_NOTACQUIRED = -2;
constexpr HRESULT DIERR_INVALIDPARAM = -3;
// Changing the data format, cooperative level or a property of an acquired device.
constexpr HRESULT DIERR_ACQUIRED = -4;
// Acquiring a foreground device whose window is not the active one.
constexpr HRESULT DIERR_OTHERAPPHASPRIO = -5;
// Buffered reading of a device without a buffer size.
constexpr HRESULT DIERR_NOTBUFFERED = -6;
// A device identifier that names no device.
constexpr HRESULT DIERR_DEVICENOTREG = -7;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = -8;
constexpr HRESULT DIERR_NOINTERFACE = -9;
// A device without a data format cannot be acquired or read.
constexpr HRESULT DIERR_NOTINITIALIZED = -10;

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
// The property of the buffer size (a DIPROPDWORD): the number of records a buffered device keeps.
extern const GUID DIPROP_BUFFERSIZE;

// Cooperative levels: exactly one of exclusive and non-exclusive and one of foreground and
// background. Exclusive access is accepted and behaves as shared access; the system key is never
// taken by this platform, so DISCL_NOWINKEY is accepted and changes nothing.
constexpr DWORD DISCL_EXCLUSIVE = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// A device's state layout. Only the two standard formats below exist, each for its own kind of
// device.
struct DIDATAFORMAT
{
    DWORD dwDataSize; // bytes of the state that GetDeviceState fills
    DWORD dwDevType;
};
constexpr DWORD DI8DEVTYPE_KEYBOARD = 1;
constexpr DWORD DI8DEVTYPE_MOUSE = 2;

// The keyboard's state: one byte per key code, 0x80 while the key is down.
constexpr DWORD DIKEYBOARD_STATE_SIZE = 256;
extern const DIDATAFORMAT c_dfDIKeyboard;

// The mouse's state: the motion of the three axes since the last reading (the wheel is z, in
// steps of WHEEL_DELTA) and eight buttons, 0x80 while down.
constexpr DWORD DIMOUSE_BUTTONS = 8;
struct DIMOUSESTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[DIMOUSE_BUTTONS];
};
static_assert(sizeof(DIMOUSESTATE2) == 20);
extern const DIDATAFORMAT c_dfDIMouse2;
// Record offsets of the mouse: the member of the state that changed.
constexpr DWORD DIMOFS_X = offsetof(DIMOUSESTATE2, lX);
constexpr DWORD DIMOFS_Y = offsetof(DIMOUSESTATE2, lY);
constexpr DWORD DIMOFS_Z = offsetof(DIMOUSESTATE2, lZ);
constexpr DWORD DIMOFS_BUTTON0 = offsetof(DIMOUSESTATE2, rgbButtons);
constexpr LONG WHEEL_DELTA = 120;
constexpr DWORD DI_KEY_DOWN = 0x80;

struct DIPROPHEADER
{
    DWORD dwSize;       // of the whole property record
    DWORD dwHeaderSize; // of this header
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPDWORD
{
    DIPROPHEADER diph;
    DWORD dwData;
};
static_assert(sizeof(DIPROPHEADER) == 16 && sizeof(DIPROPDWORD) == 20);
// The property applies to the whole device (dwObj 0).
constexpr DWORD DIPH_DEVICE = 0;
// The largest buffer a device keeps.
constexpr DWORD DIBUFFERSIZE_LIMIT = 4096;

// One change record of a buffered device: the key code or mouse offset, the new value (0x80 or 0
// for keys and buttons, the relative motion for axes), the time in milliseconds and a sequence
// number that orders the records of all devices. A keyboard record also carries the character
// that the window system reported typed with the change (a press of a key that gives one, in the
// keyboard layout of the system, dead keys composed): a reader that takes the records after
// several changes still has each press's own character. Text that comes without a key change of
// its own (an input method's) is a record of its own, at offset DIKOFS_TEXT. A mouse record
// carries the pointer's screen position at the change (GetCursorPos then), so that each of
// several clicks read together lands where it was aimed.
struct DIDEVICEOBJECTDATA
{
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    DWORD dwAppData; // keyboard: the Unicode character typed, 0 for none; mouse: DIMS_ bits
    POINT ptCursor;  // mouse, with DIMS_CURSOR: the pointer on the screen; else (0, 0)
};
// The keyboard record of text typed without a key change; its dwData is 0.
constexpr DWORD DIKOFS_TEXT = DIKEYBOARD_STATE_SIZE;
// The pointer's position could be read at the change.
constexpr DWORD DIMS_CURSOR = 0x01;
static_assert(sizeof(DIDEVICEOBJECTDATA) == 28);
// GetDeviceData leaves the records in the buffer.
constexpr DWORD DIGDD_PEEK = 0x01;
// As the record count: every record (with no record array: flush the buffer).
constexpr DWORD DI_ALL_RECORDS = 0xFFFFFFFF;

class IDirectInputDevice8A
{
public:
    virtual ULONG AddRef() = 0;
    // Drops the caller's reference; the last one unacquires and frees the device.
    virtual ULONG Release() = 0;
    // c_dfDIKeyboard for the keyboard, c_dfDIMouse2 for the mouse. Not while acquired.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // A foreground level needs a top-level window; a background one may pass none. Not while
    // acquired.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DIPROP_BUFFERSIZE with a DIPROPDWORD for the whole device, at most DIBUFFERSIZE_LIMIT. Not
    // while acquired.
    virtual HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) = 0;
    // Starts receiving input with a cleared state and an empty buffer.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // Copies the state (size: the data format's) and starts the motion of the axes again from 0.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Buffered reading: moves up to *count records (size: the record's size) into records, oldest
    // first, and sets *count to the number delivered. DIGDD_PEEK leaves them in the buffer; no
    // record array with *count DI_ALL_RECORDS empties the buffer and counts what it held.
    virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count,
                                  DWORD flags) = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};

class IDirectInput8A
{
public:
    virtual ULONG AddRef() = 0;
    // Drops the caller's reference; devices it created live on until their own release.
    virtual ULONG Release() = 0;
    // GUID_SysKeyboard or GUID_SysMouse; no aggregation (outer must be null).
    virtual HRESULT CreateDevice(REFGUID device, IDirectInputDevice8A** created, void* outer) = 0;

protected:
    virtual ~IDirectInput8A() = default;
};

// Creates the input object: version DIRECTINPUT_VERSION, interface IID_IDirectInput8A, a module
// handle, no aggregation.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** created,
                           void* outer);

namespace dinput8test
{
// Input as the system would report it, reaching every acquired device of its kind that may
// receive it now, exactly as SDL's events do; a key change comes with the character it typed
// (Unicode, 0 for none).
void InjectKey(BYTE code, bool down, DWORD time, char32_t typed = 0);
// Text typed without a key change: a DIKOFS_TEXT record for each character.
void InjectText(char32_t character, DWORD time);
// A mouse record: the offset (DIMOFS_X, DIMOFS_Y, DIMOFS_Z or a button's) and its data, at the
// cursor position that GetCursorPos reports now.
void InjectMouse(DWORD offset, DWORD data, DWORD time);

// The next calls of this kind fail with the result given, until ResetFailures.
enum class Call
{
    Create,
    CreateDevice,
    SetDataFormat,
    SetCooperativeLevel,
    SetProperty
};
void SetFailure(Call call, HRESULT result);
void ResetFailures();

// Live input objects and devices (released ones no longer count).
unsigned LiveObjects();
} // namespace dinput8test
