#include "openal/AlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <mutex>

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

bool Open(SharedDevice& shared)
{
    if (shared.missing)
    {
        return false;
    }
    const bool loopback = shared.loopbackRate > 0;
    ALCdevice* const device = loopback ? OpenLoopback(shared) : alcOpenDevice(nullptr);
    if (device == nullptr)
    {
        return false;
    }
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,
                                         ALC_SHORT_SOFT,
                                         ALC_FREQUENCY,
                                         shared.loopbackRate,
                                         0};
    ALCcontext* const context = alcCreateContext(device, loopback ? loopbackAttributes : nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE)
    {
        if (context != nullptr)
        {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return false;
    }
    shared.device = device;
    shared.context = context;
    return true;
}
} // namespace

namespace openal
{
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
