// A sound that plays nothing: it records what the shared playing logic asks of its kind, so that
// fades, pauses and volumes can be checked without a device.
#pragma once

#include <atomic>
#include <vector>

#include "game/audio/Sound.h"

namespace soundmaker
{
class RecordingSound : public Sound
{
public:
    explicit RecordingSound(SoundWorker* worker, bool* deleted = nullptr)
        : Sound(worker), m_deleted(deleted)
    {
    }
    ~RecordingSound() override
    {
        if (m_deleted != nullptr)
        {
            *m_deleted = true;
        }
    }

    bool IsValid() override { return valid; }
    bool IsPlaying() override { return playing; }
    void ApplyVolume(int volume) override { applied.push_back(volume); }
    void DoPlay(bool) override
    {
        playing = true;
        ++plays;
    }
    void DoStop() override
    {
        playing = false;
        ++stops;
    }
    void DoPause() override
    {
        playing = false;
        ++pauses;
    }
    void DoResume() override
    {
        playing = true;
        ++resumes;
    }
    void FreeResources() override { valid = false; }
    HANDLE GetEventHandle() override
    {
        ++handleRequests;
        return eventHandle;
    }
    void OnEvent() override { ++events; }
    SoundKind GetKind() const override { return kind; }

    bool valid = true;
    bool playing = false;
    SoundKind kind = SoundKind::Sample;
    HANDLE eventHandle = nullptr;
    std::vector<int> applied;
    int plays = 0;
    int stops = 0;
    int pauses = 0;
    int resumes = 0;
    std::atomic<int> events{0};
    std::atomic<int> handleRequests{0};

private:
    bool* m_deleted;
};
} // namespace soundmaker
