// The input plug-in's keyboard: the state of the 256 key codes now and at the previous reading.
// In buffered mode every change record is one call of the engine's key-event generator, so that
// each call sees exactly one key change, in the order the keys changed.
#pragma once

#include <array>
#include <cstdint>

#include "Core/PInput.h"
#include "Plugins/DirectInput8/PDI81Device.h"

class PDI81KeybDevice : public PIKeybDevice
{
public:
    // Without a DirectInput object the device reads nothing and every key stays up.
    PDI81KeybDevice(PInput* parent, IDirectInput8A* input, HWND window, uint32_t flags);

    // Binds a device made before its window was known.
    void Bind(HWND window);

    void Update() override;
    // Clears both states; the last pressed key stays.
    void Flush() override;
    // The key is taken modulo 256.
    int KeyPressed(uint32_t key) override;
    int KeyReleased(uint32_t key) override;
    int KeyDown(uint32_t key) override;
    // The last key read going down in buffered mode, NO_KEY before any.
    uint32_t GetLastKey() override { return static_cast<uint32_t>(m_lastKey); }

private:
    void ReadBuffered();
    void ReadImmediate();
    bool IsDown(const std::array<BYTE, DIKEYBOARD_STATE_SIZE>& state, uint32_t key) const
    {
        return (state[key & 0xFF] & DI_KEY_DOWN) != 0;
    }

    PDI81Device m_device;
    std::array<BYTE, DIKEYBOARD_STATE_SIZE> m_current{};
    std::array<BYTE, DIKEYBOARD_STATE_SIZE> m_previous{};
    int32_t m_lastKey = -1;
};
