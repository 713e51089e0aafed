/*
 * Turns DirectInput keyboard data into the current and previous key states and has the parent
 * generate key events from them. Immediate reading compares two whole snapshots, while buffered
 * reading replays the change records one by one. When the records are lost, a snapshot takes their
 * place.
 */
#include "Plugins/DirectInput8/PDI81KeybDevice.h"

#include <array>

namespace
{
const PDI81Device::Kind KEYBOARD = {&GUID_SysKeyboard, &c_dfDIKeyboard,
                                    "Error creating DirectInput keyboard interface\n", true};
} // namespace

PDI81KeybDevice::PDI81KeybDevice(PInput* parent, IDirectInput8A* input, HWND window, uint32_t flags)
    : PDI81DeviceOf(parent, input, window, flags, KEYBOARD)
{
}

void PDI81KeybDevice::ReadImmediate()
{
    // A failed read below leaves the current state alone, so both states match and no key looks
    // pressed or released.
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
        TakeStateAfterLoss();
        return;
    }
    // Also without records: a key held since the last frame is no new press.
    m_previous = m_current;
    for (DWORD i = 0; i < count; ++i)
    {
        const DIDEVICEOBJECTDATA& record = records[i];
        // Text typed without a key change changes no key.
        const bool text = record.dwOfs == DIKOFS_TEXT;
        // An offset past the key array would write outside it.
        if (!text && record.dwOfs >= DIKEYBOARD_STATE_SIZE)
        {
            continue;
        }
        // Copied for each record, so a key tapped within one frame shows as a press in one call
        // and a release in the next.
        m_previous = m_current;
        m_typed = static_cast<char32_t>(record.dwAppData);
        if (!text)
        {
            m_current[record.dwOfs] = static_cast<BYTE>(record.dwData & 0xFF);
        }
        if (!text && record.dwData != 0)
        {
            m_lastKey = static_cast<int32_t>(record.dwOfs);
            GetParent()->ResetTimer();
        }
        GetParent()->GenerateLLKeyEvents();
    }
}

void PDI81KeybDevice::TakeStateAfterLoss()
{
    // Read into a local array, so a failure leaves both states untouched.
    std::array<BYTE, DIKEYBOARD_STATE_SIZE> state{};
    if (!m_device.ReadState(state.data(), DIKEYBOARD_STATE_SIZE))
    {
        return;
    }
    m_previous = m_current;
    m_current = state;
    // The state tells which keys are down, not what they typed.
    m_typed = 0;
    GetParent()->GenerateLLKeyEvents();
}
