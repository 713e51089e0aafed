#include "openal/AlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr int32_t SILENT_VOLUME = -10000;
constexpr float HUNDREDTHS_PER_DECADE = 2000.0f;

struct SharedDevice
{
    std::mutex mutex;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int users = 0;
    int loopbackRate = 0;
    bool missing = false;
    // No default device could be opened: the game runs without sound and does not ask again,
    // which would only repeat the sound libraries' complaints.
    bool unavailable = false;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

SharedDevice& Shared()
{
    static SharedDevice shared;
    return shared;
}

ALCdevice* OpenLoopback(SharedDevice& shared)
{
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE)
    {
        return nullptr;
    }
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    shared.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || shared.render == nullptr)
    {
        return nullptr;
    }
    return open(nullptr);
}

// The ALSA library's messages while they are held, with their lock: the library may report from
// any thread that uses it.
std::mutex HeldMessagesLock;
std::vector<std::string> HeldMessages;

// Formats a message as the library's own handler prints it.
extern "C" void HoldLibraryMessage(const char* file, int line, const char* function, int err,
                                   const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char message[1400];
    std::snprintf(message, sizeof message, "ALSA lib %s:%d:(%s) %s%s%s", file, line, function, text,
                  err != 0 ? ": " : "", err != 0 ? snd_strerror(err) : "");
    const std::lock_guard<std::mutex> hold(HeldMessagesLock);
    HeldMessages.emplace_back(message);
}

// Creates the device's context and makes it current; null, with the device closed, when either
// fails.
ALCcontext* StartContext(ALCdevice* device, const ALCint* attributes)
{
    ALCcontext* const context = alcCreateContext(device, attributes);
    if (context != nullptr && alcMakeContextCurrent(context) != ALC_FALSE)
    {
        return context;
    }
    if (context != nullptr)
    {
        alcDestroyContext(context);
    }
    alcCloseDevice(device);
    return nullptr;
}

bool Open(SharedDevice& shared)
{
    const bool loopback = shared.loopbackRate > 0;
    if (shared.missing || (!loopback && shared.unavailable))
    {
        return false;
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    if (loopback)
    {
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     shared.loopbackRate,
                                     0};
        device = OpenLoopback(shared);
        context = device != nullptr ? StartContext(device, attributes) : nullptr;
    }
    else
    {
        // Looking for a device, the ALSA library complains of every card and name it misses.
        openal::DeviceMessages messages;
        device = alcOpenDevice(nullptr);
        context = device != nullptr ? StartContext(device, nullptr) : nullptr;
        messages.Close(context != nullptr);
        shared.unavailable = context == nullptr;
    }
    if (context == nullptr)
    {
        return false;
    }
    shared.device = device;
    shared.context = context;
    return true;
}
} // namespace

namespace openal
{
// The library has no call that reads its handler back, but it exports the variable its reports
// go through: what it holds is the handler set last, or the library's own printing.
DeviceMessages::DeviceMessages() : m_previous(snd_lib_error)
{
    {
        const std::lock_guard<std::mutex> hold(HeldMessagesLock);
        HeldMessages.clear();
    }
    snd_lib_error_set_handler(HoldLibraryMessage);
}

DeviceMessages::~DeviceMessages()
{
    Close(true);
}

void DeviceMessages::Close(bool opened)
{
    if (m_closed)
    {
        return;
    }
    m_closed = true;
    // The handler from before again: what the library reports from now on is a real fault.
    snd_lib_error_set_handler(m_previous);
    std::vector<std::string> held;
    {
        const std::lock_guard<std::mutex> hold(HeldMessagesLock);
        held.swap(HeldMessages);
    }
    if (!opened)
    {
        return;
    }
    // A device was found after all: what the library said on the way is shown as it would have.
    for (const std::string& message : held)
    {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

bool AcquireDevice()
{
    SharedDevice& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.mutex);
    if (shared.users == 0 && !Open(shared))
    {
        return false;
    }
    ++shared.users;
    return true;
}

void ReleaseDevice()
{
    SharedDevice& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.mutex);
    if (shared.users == 0 || --shared.users > 0)
    {
        return;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(shared.context);
    alcCloseDevice(shared.device);
    shared.context = nullptr;
    shared.device = nullptr;
}

float VolumeGain(int32_t volume)
{
    if (volume <= SILENT_VOLUME)
    {
        return 0.0f;
    }
    return std::pow(10.0f, static_cast<float>(volume) / HUNDREDTHS_PER_DECADE);
}
} // namespace openal

namespace openaltest
{
void UseLoopbackDevice(int rate)
{
    SharedDevice& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.mutex);
    shared.loopbackRate = rate;
}

void SetDeviceMissing(bool missing)
{
    SharedDevice& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.mutex);
    shared.missing = missing;
}

bool RenderSamples(int16_t* frames, int count)
{
    SharedDevice& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.mutex);
    if (shared.device == nullptr || shared.loopbackRate == 0 || shared.render == nullptr)
    {
        return false;
    }
    shared.render(shared.device, frames, count);
    return true;
}
} // namespace openaltest
