// The graph's sound output: an SDL audio device fed with 16-bit stereo samples, with a volume in
// hundredths of a decibel.
#pragma once

#include <atomic>
#include <cstdint>

#include "dshow/DShow.h"

namespace dshow
{
constexpr LONG SILENT_VOLUME = -10000;

// The factor a volume in hundredths of a decibel scales the samples by (0 at or below silence).
float VolumeGain(LONG volume);

class AudioOutput
{
public:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    // Opens the default device, paused; false when there is no sound device.
    bool Open();
    int Rate() const { return m_rate; }

    // Queues samples scaled by the volume. What lies beyond MAX_QUEUED_SECONDS of sound is
    // dropped, so a graph that decodes faster than it plays keeps its memory bounded.
    void Queue(const int16_t* samples, int frames);
    void SetPlaying(bool playing);
    bool IsPlaying() const;
    // Drops what is queued.
    void Clear();
    void SetVolume(LONG volume) { m_gain = VolumeGain(volume); }
    // Bytes waiting to be played.
    uint32_t QueuedBytes() const;

    static constexpr int MAX_QUEUED_SECONDS = 2;

private:
    uint32_t m_device = 0;
    int m_rate = 0;
    bool m_subsystem = false;
    std::atomic<float> m_gain{1.0f};
};
} // namespace dshow
