// The music, sample and cursor-effect hooks' sound side, and every call the application makes
// into the audio system, kept together.
#include "game/app/GameApp.h"

#include <cstdio>

#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "game/app/HighScores.h"

namespace
{
constexpr int32_t SILENT_OPTION = -1600;
constexpr int32_t SILENT_OFFSET = -5000;
} // namespace

// The disk path is filled in only when no archive claims the name, which includes the case of no
// PCore or no file system yet: "click.wav" then gives "data/click.wav".
SampleSource FindSample(const char* name)
{
    SampleSource source;
    PVFSMgr* const vfs = PCore::singleton != nullptr ? PCore::singleton->GetVFSMgr() : nullptr;
    PArchiveBase* const archive = vfs != nullptr ? vfs->Find(name) : nullptr;
    if (archive != nullptr)
    {
        uint8_t* buffer = nullptr;
        archive->GetBuffer(name, &buffer, &source.size);
        // Set even when the buffer comes back null, so that the caller takes the sample as missing
        // instead of trying the disk.
        source.inArchive = true;
        source.data = buffer;
        if (buffer == nullptr)
        {
            source.size = 0;
        }
        return source;
    }
    source.diskPath = "data/";
    source.diskPath += name;
    return source;
}

// Only the exact value -1600 is replaced: -1600 gives -5000, while -1599 passes through as it is.
int32_t VolumeOffset(int32_t optionsVolume)
{
    return optionsVolume == SILENT_OPTION ? SILENT_OFFSET : optionsVolume;
}

void GameApp::StartAudio()
{
    // A failed Init is reported but does not stop the start-up; the volumes are set either way.
    if (!m_sound.Init(m_window))
    {
        std::fprintf(stderr, "Selvan: %s\n", NO_SOUND);
    }
    m_sound.SetMusicVolume(GetOptions()->musicVolume);
    m_sound.SetSfxVolume(GetOptions()->sfxVolume);
}

void GameApp::PauseAudio()
{
    m_sound.PauseAll(0);
    m_sound.PauseStreams(0);
}

// Undoes PauseAudio in the reverse order, streams first.
void GameApp::ResumeAudio()
{
    m_sound.ResumeStreams(0);
    m_sound.ResumeAll(0);
}

void GameApp::PlayMusic(const char* name, int volume)
{
    const CString requested(name);
    // Returns before the volumes are set as well, so the running stream is left untouched.
    if (requested == m_musicName)
    {
        return;
    }
    if (m_music.IsPlaying())
    {
        m_music.Stop(MUSIC_FADE_MS);
    }
    // An empty name only stops the current music and starts nothing.
    if (!requested.IsEmpty())
    {
        m_music = m_sound.PlayStream(requested, true, volume);
    }
    m_sound.SetMusicVolume(VolumeOffset(GetOptions()->musicVolume));
    m_sound.SetSfxVolume(VolumeOffset(GetOptions()->sfxVolume));
    // Kept even if PlayStream started nothing, so the same name asked again does not retry.
    m_musicName = requested;
}

void GameApp::PlaySound(const char* name)
{
    PlaySample(name, false);
}

SoundHandle PlaySample(const char* name, bool loop)
{
    GameApp* const app = GetApp();
    // Tested before FindSample, which appends the name to a path.
    if (app == nullptr || name == nullptr)
    {
        return SoundHandle();
    }
    const SampleSource source = FindSample(name);
    const int volume = GetOptions()->sfxVolume;
    if (source.inArchive)
    {
        // An archive that lists the sample but yields no bytes: the sample is missing.
        if (source.data == nullptr)
        {
            return SoundHandle();
        }
        return app->GetSoundSystem().PlaySampleFromMemory(source.data, source.size, name, loop,
                                                          volume);
    }
    return app->GetSoundSystem().PlaySampleFile(source.diskPath, loop, volume);
}

void PlayClickSound(const PString& name, bool loop)
{
    PlaySample(name, loop);
}
