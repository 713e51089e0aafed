/*
 * Plays 16-bit stereo sound through SDL's audio queue. Open starts the audio subsystem and opens a
 * paused device; Queue scales and appends samples, and SetPlaying lets them run. Without a device
 * the playback calls do nothing, so a graph can run silently.
 */
#include "dshow/DShowAudio.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace dshow
{
namespace
{
constexpr int PREFERRED_RATE = 44100;
constexpr int CHANNELS = 2;
constexpr int BYTES_PER_FRAME = CHANNELS * static_cast<int>(sizeof(int16_t));
} // namespace

float VolumeGain(LONG volume)
{
    if (volume <= SILENT_VOLUME)
    {
        return 0.0f;
    }
    if (volume >= 0)
    {
        return 1.0f;
    }
    // Dividing by 100 gives decibels and by 20 the exponent of an amplitude ratio: -600 is -6 dB,
    // 10^-0.3, about half.
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

AudioOutput::~AudioOutput()
{
    if (m_device != 0)
    {
        SDL_CloseAudioDevice(m_device);
    }
    if (m_subsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioOutput::Open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        return false;
    }
    // Set before the device is opened, so the destructor quits the subsystem even when opening
    // fails.
    m_subsystem = true;
    SDL_AudioSpec wanted{};
    wanted.freq = PREFERRED_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = CHANNELS;
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the device takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0)
    {
        return false;
    }
    m_rate = PREFERRED_RATE;
    return true;
}

void AudioOutput::Queue(const int16_t* samples, int frames)
{
    if (m_device == 0 || frames <= 0)
    {
        return;
    }
    const Uint32 limit = static_cast<Uint32>(MAX_QUEUED_SECONDS * m_rate * BYTES_PER_FRAME);
    // Only what already waits is measured: below 2 * 44100 * 4 = 352800 bytes the whole block goes
    // in, so the queue can pass the limit by up to one block.
    if (SDL_GetQueuedAudioSize(m_device) >= limit)
    {
        return;
    }
    // Read once, so a volume change from another thread takes effect between blocks, not within
    // one.
    const float gain = m_gain;
    const size_t count = static_cast<size_t>(frames) * CHANNELS;
    std::vector<int16_t> scaled(samples, samples + count);
    if (gain < 1.0f)
    {
        for (int16_t& sample : scaled)
        {
            sample = static_cast<int16_t>(std::lround(sample * gain));
        }
    }
    SDL_QueueAudio(m_device, scaled.data(), static_cast<Uint32>(count * sizeof(int16_t)));
}

uint32_t AudioOutput::QueuedBytes() const
{
    return m_device == 0 ? 0 : SDL_GetQueuedAudioSize(m_device);
}

void AudioOutput::SetPlaying(bool playing)
{
    if (m_device != 0)
    {
        SDL_PauseAudioDevice(m_device, playing ? 0 : 1);
    }
}

bool AudioOutput::IsPlaying() const
{
    return m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING;
}

void AudioOutput::Clear()
{
    if (m_device != 0)
    {
        SDL_ClearQueuedAudio(m_device);
    }
}
} // namespace dshow
