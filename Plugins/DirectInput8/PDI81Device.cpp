/*
 * Sets up one DirectInput device and reads it, recovering when access to it is lost. The
 * constructor creates the device and calls Bind, which may run again later for another window.
 * Both read methods try to re-acquire after a failure but do not repeat the read, so the caller
 * gets data at a later read at the earliest. They use the device without a null check, so
 * IsPresent must hold first.
 */
#include "Plugins/DirectInput8/PDI81Device.h"

#include "Core/PDump.h"
#include "Core/PInput.h"

// The kind is kept by reference and used again by each Bind, so it must outlive this object.
PDI81Device::PDI81Device(IDirectInput8A* input, HWND window, uint32_t flags, const Kind& kind)
    : m_kind(kind), m_flags(flags), m_buffered((flags & PID_BUFFERED) != 0 ? 1 : 0)
{
    if (input == nullptr)
    {
        return;
    }
    if (input->CreateDevice(*kind.device, &m_device, nullptr) != DI_OK)
    {
        m_device = nullptr;
        PDumpMsg("%s", kind.createError);
        return;
    }
    Bind(window);
}

PDI81Device::~PDI81Device()
{
    if (m_device != nullptr)
    {
        m_device->Unacquire();
        m_device->Release();
    }
}

void PDI81Device::Bind(HWND window)
{
    if (m_device == nullptr)
    {
        return;
    }
    // Cleared first, so a set-up that stops early leaves the device unbound and Update tries again
    // with the active window.
    m_bound = false;
    // The level and the buffer can only change while the device is not acquired.
    m_device->Unacquire();
    if (m_device->SetDataFormat(m_kind.format) != DI_OK)
    {
        PDumpMsg("Error setting DirectInput data format\n");
        return;
    }
    DWORD level = (m_flags & PID_EXCLUSIVE) != 0 ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE;
    level |= (m_flags & PID_BACKGROUND) != 0 ? DISCL_BACKGROUND : DISCL_FOREGROUND;
    if (m_kind.takesNoWinKey && (m_flags & PID_NOWINKEY) != 0)
    {
        level |= DISCL_NOWINKEY;
    }
    if (m_device->SetCooperativeLevel(window, level) != DI_OK)
    {
        PDumpMsg("Error setting DirectInput cooperative level\n");
        return;
    }
    if (m_buffered)
    {
        // DirectInput's buffer size is zero by default, so buffered reads depend on this property.
        DIPROPDWORD size{};
        size.diph.dwSize = sizeof(DIPROPDWORD);
        size.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        size.diph.dwObj = 0;
        size.diph.dwHow = DIPH_DEVICE;
        size.dwData = BUFFER_RECORDS;
        if (m_device->SetProperty(DIPROP_BUFFERSIZE, &size.diph) != DI_OK)
        {
            PDumpMsg("Error setting DirectInput property\n");
            return;
        }
    }
    m_bound = window != nullptr;
    // A device that cannot be acquired now is acquired again by the reads.
    m_device->Acquire();
}

bool PDI81Device::ReadRecords(DIDEVICEOBJECTDATA (&records)[BUFFER_RECORDS], DWORD& count)
{
    // Goes in as the room in records and comes back as the number read.
    count = BUFFER_RECORDS;
    if (m_device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0) != DI_OK)
    {
        Reacquire();
        count = 0;
        return false;
    }
    return true;
}

bool PDI81Device::ReadState(void* state, DWORD size)
{
    if (m_device->GetDeviceState(size, state) != DI_OK)
    {
        Reacquire();
        return false;
    }
    return true;
}

void PDI81Device::Reacquire()
{
    for (int attempt = 0; attempt < REACQUIRE_ATTEMPTS; ++attempt)
    {
        // Any other result, success or a different error, ends the loop. The outcome is not
        // reported; the next read shows it.
        if (m_device->Acquire() != DIERR_INPUTLOST)
        {
            return;
        }
    }
}
