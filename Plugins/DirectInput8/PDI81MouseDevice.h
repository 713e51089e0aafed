// The input plug-in's mouse: the motion of the last record, buttons 0 to 3 now and at the
// previous reading, the wheel sum, the cursor taken from the window system and the time between
// the last two changes of button 0. In buffered mode every record is one call of the engine's
// mouse-event generator, at the cursor position its record carries.
#pragma once

#include <cstdint>

#include "Core/PInput.h"
#include "Plugins/DirectInput8/PDI81Device.h"

class PDI81MouseDevice : public PDI81DeviceOf<PIMouseDevice, DIMOUSE_BUTTONS>
{
public:
    // Without a DirectInput object the device reads nothing: buttons up, no motion, and the
    // cursor stays where SetPos put it.
    PDI81MouseDevice(PInput* parent, IDirectInput8A* input, HWND window, uint32_t flags);

    // Buttons 0 to 3; any other answers 0.
    int ButtonPressed(uint32_t button) override { return button < BUTTONS ? IsPressed(button) : 0; }
    int ButtonReleased(uint32_t button) override
    {
        return button < BUTTONS ? IsReleased(button) : 0;
    }
    int ButtonDown(uint32_t button) override { return button < BUTTONS ? IsDown(button) : 0; }
    // In virtual-screen units: client pixels divided by the render system's scale, truncated.
    int32_t GetX() override;
    int32_t GetY() override;
    int32_t GetWheel() override { return static_cast<int32_t>(m_wheel); }
    int32_t GetDX() override { return m_dx; }
    int32_t GetDY() override { return m_dy; }
    int32_t GetDZ() override { return m_dz; }
    // Client pixels and the wheel sum; the next reading takes the real cursor again.
    void SetPos(float x, float y, float wheel) override;

    static constexpr uint32_t BUTTONS = 4;

private:
    void ReadBuffered() override;
    void ReadImmediate() override;
    // After a read that lost records: buttons 0 to 3 as the device holds them now, in one
    // generator call without motion, so that a button released among the lost records (the end
    // of a drag) is released here too. The cursor stays; a device that cannot be read changes
    // nothing.
    void TakeButtonsAfterLoss();
    void ApplyRecord(const DIDEVICEOBJECTDATA& record);
    // The cursor at a screen position (when known) in the active window's client area, then the
    // wheel sum grows by dz.
    void PlaceCursor(POINT cursor, bool known);
    void ClearMotion();

    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_dz = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_wheel = 0.0f;
};
