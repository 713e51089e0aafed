// The board's sample player in a test: it records what was played and lets the test end a sample.
#pragma once

#include <string>
#include <vector>

#include "game/audio/Sound.h"
#include "game/screens/board/BoardSounds.h"
#include "support/audio/RecordingSound.h"

// The samples played since the last Take, by name; each plays until the test ends it.
class SampleLog
{
public:
    SampleLog()
    {
        instance = this;
        SetSamplePlayer(&Play);
    }
    ~SampleLog()
    {
        SetSamplePlayer(nullptr);
        instance = nullptr;
    }
    SampleLog(const SampleLog&) = delete;
    SampleLog& operator=(const SampleLog&) = delete;

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(m_names);
        return out;
    }
    // The last sample played comes to its end.
    void EndLast() { m_sounds.back()->playing = false; }
    // Every sample played so far comes to its end.
    void EndAll()
    {
        for (soundmaker::RecordingSound* const sound : m_sounds)
        {
            sound->playing = false;
        }
    }
    soundmaker::RecordingSound& Last() { return *m_sounds.back(); }

private:
    static SoundHandle Play(const char* name, bool /*loop*/)
    {
        auto* const sound = new soundmaker::RecordingSound(nullptr);
        sound->playing = true;
        instance->m_names.push_back(name);
        instance->m_sounds.push_back(sound);
        instance->m_handles.emplace_back(sound);
        return instance->m_handles.back();
    }

    static inline SampleLog* instance = nullptr;
    std::vector<std::string> m_names;
    std::vector<soundmaker::RecordingSound*> m_sounds; // kept alive by m_handles
    std::vector<SoundHandle> m_handles;
};
