#include "Plugins/DirectInput8/PDI81MouseDevice.h"

#include <algorithm>
#include <limits>

#include "Core/PCore.h"
#include "Core/PRenderSystem.h"

namespace
{
// The mouse takes no system key: PID_NOWINKEY does not reach it.
const PDI81Device::Kind MOUSE = {&GUID_SysMouse, &c_dfDIMouse2,
                                 "Error creating DirectInput mouse interface\n", false};

constexpr uint32_t UNKNOWN_CLICK_DELTA = std::numeric_limits<uint32_t>::max();

PVector2 Scale()
{
    const PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    return system != nullptr ? system->GetScale() : PVector2::UNIT;
}
} // namespace

PDI81MouseDevice::PDI81MouseDevice(PInput* parent, IDirectInput8A* input, HWND window,
                                   uint32_t flags)
    : PDI81DeviceOf(parent, input, window, flags, MOUSE)
{
}

void PDI81MouseDevice::ReadImmediate()
{
    // Zeroed first: a failed read gives no motion and no buttons.
    DIMOUSESTATE2 state{};
    m_device.ReadState(&state, sizeof state);
    m_previous = m_current;
    std::copy_n(state.rgbButtons, BUTTONS, m_current.begin());
    m_dx = state.lX;
    m_dy = state.lY;
    m_dz = state.lZ;
    POINT cursor{};
    const bool known = GetCursorPos(&cursor) != 0;
    PlaceCursor(cursor, known);
}

void PDI81MouseDevice::ReadBuffered()
{
    DIDEVICEOBJECTDATA records[PDI81Device::BUFFER_RECORDS];
    DWORD count = 0;
    if (!m_device.ReadRecords(records, count))
    {
        TakeButtonsAfterLoss();
        return;
    }
    ClearMotion();
    m_previous = m_current;
    for (DWORD i = 0; i < count; ++i)
    {
        m_previous = m_current;
        ClearMotion();
        ApplyRecord(records[i]);
        PlaceCursor(records[i].ptCursor, (records[i].dwAppData & DIMS_CURSOR) != 0);
        GetParent()->GenerateLLMouseEvents();
    }
}

void PDI81MouseDevice::TakeButtonsAfterLoss()
{
    DIMOUSESTATE2 state{};
    if (!m_device.ReadState(&state, sizeof state))
    {
        return;
    }
    m_previous = m_current;
    std::copy_n(state.rgbButtons, BUTTONS, m_current.begin());
    // The lost motion is not made up: this call tells the buttons only.
    ClearMotion();
    // When button 0 changed among the lost records is not known: a press taken from the state
    // is never the second of a double click.
    m_lastClickDelta = UNKNOWN_CLICK_DELTA;
    GetParent()->GenerateLLMouseEvents();
}

void PDI81MouseDevice::ApplyRecord(const DIDEVICEOBJECTDATA& record)
{
    const int32_t motion = static_cast<int32_t>(record.dwData);
    const BYTE button = static_cast<BYTE>(record.dwData & 0xFF);
    switch (record.dwOfs)
    {
    case DIMOFS_X:
        m_dx = motion;
        break;
    case DIMOFS_Y:
        m_dy = motion;
        break;
    case DIMOFS_Z:
        m_dz = motion;
        break;
    case DIMOFS_BUTTON0:
        m_current[0] = button;
        // Measured between any two changes of button 0, release to press as well.
        m_lastClickDelta = record.dwTimeStamp - m_lastClickTime;
        m_lastClickTime = record.dwTimeStamp;
        break;
    case DIMOFS_BUTTON0 + 1:
    case DIMOFS_BUTTON0 + 2:
    case DIMOFS_BUTTON0 + 3:
        m_current[record.dwOfs - DIMOFS_BUTTON0] = button;
        break;
    default:
        // Buttons 4 to 7 are not kept.
        break;
    }
}

void PDI81MouseDevice::PlaceCursor(POINT cursor, bool known)
{
    // Without an active window there is no client area to measure from: the cursor stays.
    if (known && ScreenToClient(GetActiveWindow(), &cursor))
    {
        m_x = static_cast<float>(cursor.x);
        m_y = static_cast<float>(cursor.y);
    }
    m_wheel += static_cast<float>(m_dz);
}

void PDI81MouseDevice::ClearMotion()
{
    m_dx = 0;
    m_dy = 0;
    m_dz = 0;
}

int32_t PDI81MouseDevice::GetX()
{
    return static_cast<int32_t>(m_x / Scale().x);
}

int32_t PDI81MouseDevice::GetY()
{
    return static_cast<int32_t>(m_y / Scale().y);
}

void PDI81MouseDevice::SetPos(float x, float y, float wheel)
{
    m_x = x;
    m_y = y;
    m_wheel = wheel;
}
