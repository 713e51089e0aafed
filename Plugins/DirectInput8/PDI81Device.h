// The DirectInput device behind the plug-in's keyboard or mouse: the set-up and the reading rules
// that both share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dinput8/DInput8.h"

class PInput;

class PDI81Device
{
public:
    // The changes a device keeps between two reads. A typed letter takes two (its press and its
    // release), a capital two more for the shift: 256 hold a dozen seconds of typing at ten
    // letters a second, so a frame that stood still that long loses no letter. A moving mouse
    // fills them within a second or so; a read that finds more keeps none of them.
    static constexpr DWORD BUFFER_RECORDS = 256;
    // Acquire is asked again while it reports lost input, but not without end.
    static constexpr int REACQUIRE_ATTEMPTS = 8;

    // What tells the keyboard and the mouse apart in the set-up.
    struct Kind
    {
        const GUID* device;
        const DIDATAFORMAT* format;
        const char* createError; // trace message when the device cannot be made
        bool takesNoWinKey;      // whether PID_NOWINKEY reaches the cooperative level
    };

    // Creates the DirectInput device (none without a DirectInput object) and binds it to the
    // window. Failures are traced and end the set-up; the object stays usable.
    PDI81Device(IDirectInput8A* input, HWND window, uint32_t flags, const Kind& kind);
    // Unacquires and releases the DirectInput device.
    ~PDI81Device();
    PDI81Device(const PDI81Device&) = delete;
    PDI81Device& operator=(const PDI81Device&) = delete;

    // Data format, cooperative level for the window, buffer size when buffered, then acquire.
    // Also binds a device whose window was not known at its creation.
    void Bind(HWND window);

    int IsPresent() const { return m_device != nullptr ? 1 : 0; }
    // Whether the set-up for a window went through.
    bool IsBound() const { return m_bound; }
    int IsBuffered() const { return m_buffered; }

    // Buffered reading: up to BUFFER_RECORDS records, oldest first, and their count. Any result
    // but DI_OK (lost records too) re-acquires the device and answers false: the frame's records
    // are dropped.
    bool ReadRecords(DIDEVICEOBJECTDATA (&records)[BUFFER_RECORDS], DWORD& count);
    // Immediate reading of the whole state; a failed read re-acquires the device, leaves state
    // as it was and answers false.
    bool ReadState(void* state, DWORD size);

private:
    void Reacquire();

    IDirectInputDevice8A* m_device = nullptr; // owned (one reference)
    const Kind& m_kind;
    uint32_t m_flags;
    int m_buffered;
    bool m_bound = false;
};

// What the keyboard and the mouse share over their DirectInput device: a state of N keys or
// buttons now and at the previous reading (down while bit 7 is set), reads that are buffered or
// immediate by the creation flags, and binding to a window.
template <class Interface, size_t N> class PDI81DeviceOf : public Interface
{
public:
    // Binds a device made before its window was known; both states start cleared.
    void Bind(HWND window)
    {
        m_device.Bind(window);
        Flush();
    }
    bool IsBound() const { return m_device.IsBound(); }
    // Nothing without a DirectInput device. A device made before its window was active binds
    // itself once it is: its reader need not be the input object's frame (the intro movies read
    // the devices directly, and a player must be able to skip them).
    void Update() override
    {
        if (!m_device.IsPresent())
        {
            return;
        }
        if (!m_device.IsBound())
        {
            const HWND active = GetActiveWindow();
            if (active != nullptr)
            {
                Bind(active);
            }
        }
        if (m_device.IsBuffered())
        {
            ReadBuffered();
        }
        else
        {
            ReadImmediate();
        }
    }
    // Clears both states.
    void Flush() override
    {
        m_current.fill(0);
        m_previous.fill(0);
    }

protected:
    PDI81DeviceOf(PInput* parent, IDirectInput8A* input, HWND window, uint32_t flags,
                  const PDI81Device::Kind& kind)
        : Interface(parent), m_device(input, window, flags, kind)
    {
    }

    virtual void ReadBuffered() = 0;
    virtual void ReadImmediate() = 0;

    // For an index below N.
    int IsDown(size_t index) const { return (m_current[index] & DI_KEY_DOWN) != 0 ? 1 : 0; }
    int IsPressed(size_t index) const { return IsDown(index) && !WasDown(index) ? 1 : 0; }
    int IsReleased(size_t index) const { return !IsDown(index) && WasDown(index) ? 1 : 0; }

    PDI81Device m_device;
    std::array<BYTE, N> m_current{};
    std::array<BYTE, N> m_previous{};

private:
    bool WasDown(size_t index) const { return (m_previous[index] & DI_KEY_DOWN) != 0; }
};
