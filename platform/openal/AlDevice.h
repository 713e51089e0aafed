// The process's one OpenAL device and context, shared by the sound buffers and the music graphs:
// the first user opens it, the last one closes it. Tests swap the real device for OpenAL's
// loopback device, which plays only what they render, or for a missing one.
#pragma once

#include <cstdarg>
#include <cstdint>

// The library's error header uses va_list without declaring it.
#include <alsa/error.h>

namespace openal
{
// Opens the device and makes its context current for the process on first use; false (and
// nothing held) when no device can be opened.
bool AcquireDevice();
void ReleaseDevice();

// While one lives, the ALSA library's own error messages (which it prints while OpenAL looks for
// a device: nine lines on a computer without a sound card) are held instead of printed. Closed
// with a device found, it prints them as the library would have; closed without one, it drops
// them: AcquireDevice reports that, and its caller says what it means. Afterwards the library's
// messages go to the handler it had before, its own printing unless the program set another.
class DeviceMessages
{
public:
    DeviceMessages();
    // Closes as with a device found, unless closed already.
    ~DeviceMessages();
    DeviceMessages(const DeviceMessages&) = delete;
    DeviceMessages& operator=(const DeviceMessages&) = delete;

    void Close(bool opened);

private:
    bool m_closed = false;
    snd_lib_error_handler_t m_previous;
};

// The gain for a volume in hundredths of a decibel: 10^(volume / 2000), 0 at or below -10000.
float VolumeGain(int32_t volume);
} // namespace openal

namespace openaltest
{
// Devices opened from now on are OpenAL's loopback device at this rate (16-bit stereo), which
// plays only what RenderSamples asks of it; 0 returns to the default device.
void UseLoopbackDevice(int rate);
// With missing set, opening a device fails as on a machine without sound.
void SetDeviceMissing(bool missing);
// Mixes count frames of 16-bit stereo from the open loopback device; false without one.
bool RenderSamples(int16_t* frames, int count);
} // namespace openaltest
