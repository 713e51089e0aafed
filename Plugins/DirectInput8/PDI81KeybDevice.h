// The input plug-in's keyboard: the state of the 256 key codes now and at the previous reading.
// In buffered mode every change record is one call of the engine's key-event generator, so that
// each call sees exactly one key change, in the order the keys changed, with the character the
// window system reported typed by it; text typed without a key change is a call of its own, in
// its place among the changes.
#pragma once

#include <cstdint>

#include "Core/PInput.h"
#include "Plugins/DirectInput8/PDI81Device.h"

class PDI81KeybDevice : public PDI81DeviceOf<PIKeybDevice, DIKEYBOARD_STATE_SIZE>
{
public:
    // Without a DirectInput object the device reads nothing and every key stays up.
    PDI81KeybDevice(PInput* parent, IDirectInput8A* input, HWND window, uint32_t flags);

    // The key is taken modulo 256.
    int KeyPressed(uint32_t key) override { return IsPressed(key & 0xFF); }
    int KeyReleased(uint32_t key) override { return IsReleased(key & 0xFF); }
    int KeyDown(uint32_t key) override { return IsDown(key & 0xFF); }
    // The last key read going down in buffered mode, NO_KEY before any; a flush keeps it.
    uint32_t GetLastKey() override { return static_cast<uint32_t>(m_lastKey); }
    // Buffered: the character of the record last read (0 before the first and for a release).
    // An immediate reading sees no moment of change and tells none.
    char32_t GetTypedChar() override { return m_typed; }

private:
    void ReadBuffered() override;
    void ReadImmediate() override;
    // After a read that lost records: the keys as the device holds them now, in one generator
    // call without a character, so that a key released among the lost records is released here
    // too (its repeat stops) and one pressed among them is down. A device that cannot be read
    // changes nothing.
    void TakeStateAfterLoss();

    int32_t m_lastKey = -1;
    char32_t m_typed = 0;
};
