// The music, sample and cursor-effect hooks' sound side, and every call the application makes
// into the audio system, kept together.
#include "game/app/GameApp.h"

#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "game/app/HighScores.h"

namespace
{
constexpr int32_t SILENT_OPTION = -1600;
constexpr int32_t SILENT_OFFSET = -5000;
} // namespace

SampleSource FindSample(const char* name)
{
    SampleSource source;
    PVFSMgr* const vfs = PCore::singleton != nullptr ? PCore::singleton->GetVFSMgr() : nullptr;
    PArchiveBase* const archive = vfs != nullptr ? vfs->Find(name) : nullptr;
    if (archive != nullptr)
    {
        uint8_t* buffer = nullptr;
        archive->GetBuffer(name, &buffer, &source.size);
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

int32_t VolumeOffset(int32_t optionsVolume)
{
    return optionsVolume == SILENT_OPTION ? SILENT_OFFSET : optionsVolume;
}

void GameApp::StartAudio() {}

void GameApp::PauseAudio() {}

void GameApp::ResumeAudio() {}

void GameApp::PlayMusic(const char* name, int /*volume*/)
{
    const CString requested(name);
    if (requested == m_musicName)
    {
        return;
    }
    m_musicName = requested;
}

void GameApp::PlaySound(const char* name)
{
    PlaySample(PString(name), false);
}

void PlaySample(const PString& name, bool /*loop*/)
{
    const SampleSource source = FindSample(name);
    static_cast<void>(source);
}
