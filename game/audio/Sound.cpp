#include "game/audio/Sound.h"

#include <algorithm>

#include "game/audio/SoundWorker.h"
#include "win32/Win32Time.h"

namespace
{
// Fades run between volumes no quieter than this; a fade to silence jumps there at its end.
constexpr int FADE_FLOOR = -4000;

int ClampVolume(int volume)
{
    return std::clamp(volume, SOUND_VOLUME_SILENT, SOUND_VOLUME_FULL);
}
} // namespace

void SoundBase::ReleaseRef()
{
    if (--m_references == 0)
    {
        delete this;
    }
}

void Sound::Play(bool loop)
{
    if (m_worker == nullptr)
    {
        return;
    }
    SoundLock lock(*m_worker);
    m_paused = false;
    DoPlay(loop);
}

void Sound::Stop(int fadeMs)
{
    if (m_worker == nullptr)
    {
        return;
    }
    SoundLock lock(*m_worker);
    m_paused = false;
    if (fadeMs > 0 && IsPlaying())
    {
        StartFade(SOUND_VOLUME_SILENT, fadeMs, FadeEndAction::Stop);
    }
    else
    {
        DoStop();
    }
}

void Sound::Pause(int fadeMs)
{
    if (m_worker == nullptr)
    {
        return;
    }
    SoundLock lock(*m_worker);
    if (!IsPlaying())
    {
        return;
    }
    if (fadeMs > 0)
    {
        StartFade(SOUND_VOLUME_SILENT, fadeMs, FadeEndAction::Pause);
    }
    else
    {
        DoPause();
    }
    m_paused = true;
}

void Sound::Resume(int fadeMs)
{
    if (m_worker == nullptr)
    {
        return;
    }
    SoundLock lock(*m_worker);
    if (!m_paused)
    {
        return;
    }
    m_paused = false;
    if (fadeMs > 0)
    {
        m_volume = SOUND_VOLUME_SILENT;
        ApplyVolume(m_volume);
        DoResume();
        StartFade(m_level, fadeMs, FadeEndAction::None);
        return;
    }
    // A pause that faded out left the sound silent: it comes back at its own level.
    m_volume = m_level;
    ApplyVolume(m_volume);
    DoResume();
}

void Sound::SetVolume(int volume, int fadeMs)
{
    if (m_worker == nullptr)
    {
        return;
    }
    SoundLock lock(*m_worker);
    m_level = ClampVolume(volume);
    if (fadeMs > 0)
    {
        StartFade(m_level, fadeMs, FadeEndAction::None);
        return;
    }
    m_volume = m_level;
    ApplyVolume(m_volume);
}

void Sound::StartFade(int target, int durationMs, FadeEndAction endAction)
{
    // A fade that replaces a running one is still the same one running fade.
    if (!m_fading)
    {
        m_worker->FadeStarted();
    }
    m_fading = true;
    m_fadeStart = GetTickCount();
    m_fadeDuration = static_cast<uint32_t>(durationMs);
    m_fadeFrom = m_volume;
    m_fadeTo = target;
    m_fadeEnd = endAction;
}

void Sound::UpdateFade(uint32_t now)
{
    if (!m_fading || m_worker == nullptr)
    {
        return;
    }
    // The elapsed time, not the end tick, is compared: the tick count wraps at 2^32.
    const uint32_t elapsed = now - m_fadeStart;
    if (elapsed >= m_fadeDuration)
    {
        m_fading = false;
        m_worker->FadeEnded();
        m_volume = m_fadeTo;
        ApplyVolume(m_volume);
        if (m_fadeEnd == FadeEndAction::Pause)
        {
            DoPause();
        }
        else if (m_fadeEnd == FadeEndAction::Stop)
        {
            DoStop();
        }
        return;
    }
    const int64_t from = std::max(m_fadeFrom, FADE_FLOOR);
    const int64_t to = std::max(m_fadeTo, FADE_FLOOR);
    m_volume = static_cast<int>(from + (to - from) * elapsed / m_fadeDuration);
    ApplyVolume(m_volume);
}

SoundHandle::SoundHandle(Sound* sound) : m_sound(sound)
{
    if (m_sound != nullptr)
    {
        m_sound->AddRef();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other) : SoundHandle(other.m_sound) {}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    // The new sound is counted before the old one lets go, so a self-assignment keeps it.
    Sound* const sound = other.m_sound;
    if (sound != nullptr)
    {
        sound->AddRef();
    }
    Release();
    m_sound = sound;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Release();
}

void SoundHandle::Release()
{
    Sound* const sound = m_sound;
    m_sound = nullptr;
    if (sound != nullptr)
    {
        sound->ReleaseRef();
    }
}

bool SoundHandle::IsValid() const
{
    return m_sound != nullptr && m_sound->IsValid();
}

bool SoundHandle::IsPlaying() const
{
    return IsValid() && m_sound->IsPlaying();
}

void SoundHandle::Stop(int fadeMs) const
{
    if (IsValid())
    {
        m_sound->Stop(fadeMs);
    }
}
