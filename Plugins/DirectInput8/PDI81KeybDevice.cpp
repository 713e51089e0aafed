#include "Plugins/DirectInput8/PDI81KeybDevice.h"

#include "Core/PEvent.h"

namespace
{
const PDI81Device::Kind KEYBOARD = {&GUID_SysKeyboard, &c_dfDIKeyboard,
                                    "Error creating DirectInput keyboard interface\n", true};

// A record's modifier and lock keys are the engine's key state bit for bit.
static_assert(DIKS_SHIFT == PMOD_SHIFT && DIKS_CONTROL == PMOD_CTRL && DIKS_ALT == PMOD_ALT &&
              DIKS_CAPSLOCK == PKS_CAPSLOCK);
constexpr DWORD KEY_STATE_BITS = DIKS_SHIFT | DIKS_CONTROL | DIKS_ALT | DIKS_CAPSLOCK;
} // namespace

PDI81KeybDevice::PDI81KeybDevice(PInput* parent, IDirectInput8A* input, HWND window, uint32_t flags)
    : PDI81DeviceOf(parent, input, window, flags, KEYBOARD)
{
}

void PDI81KeybDevice::ReadImmediate()
{
    m_previous = m_current;
    m_device.ReadState(m_current.data(), DIKEYBOARD_STATE_SIZE);
    GetParent()->GenerateLLKeyEvents();
}

void PDI81KeybDevice::ReadBuffered()
{
    DIDEVICEOBJECTDATA records[PDI81Device::BUFFER_RECORDS];
    DWORD count = 0;
    if (!m_device.ReadRecords(records, count))
    {
        return;
    }
    // Also without records: a key held since the last frame is no new press.
    m_previous = m_current;
    for (DWORD i = 0; i < count; ++i)
    {
        const DIDEVICEOBJECTDATA& record = records[i];
        if (record.dwOfs >= DIKEYBOARD_STATE_SIZE)
        {
            continue;
        }
        m_previous = m_current;
        m_current[record.dwOfs] = static_cast<BYTE>(record.dwData & 0xFF);
        m_keyState = record.dwAppData & KEY_STATE_BITS;
        if (record.dwData != 0)
        {
            m_lastKey = static_cast<int32_t>(record.dwOfs);
            GetParent()->ResetTimer();
        }
        GetParent()->GenerateLLKeyEvents();
    }
}
