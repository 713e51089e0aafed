// The sounds of the audio system: the reference-counted base, the playing logic that samples and
// music streams share (fades, pause and resume, volumes), and the handle the game holds them by.
// Volumes are signed hundredths of a decibel: 0 full volume, -10000 silence.
#pragma once

#include <cstdint>

#include "win32/Win32Sync.h"

class SoundWorker;

enum class SoundKind
{
    Sample = 0,
    Stream = 1
};

enum class FadeEndAction
{
    None = 0,
    Pause = 1,
    Stop = 2
};

constexpr int SOUND_VOLUME_SILENT = -10000;
constexpr int SOUND_VOLUME_FULL = 0;

// Counted by the cache of the system that made it and by every handle; deleted with the last.
// The counts change on the main thread only.
class SoundBase
{
public:
    SoundBase() = default;
    SoundBase(const SoundBase&) = delete;
    SoundBase& operator=(const SoundBase&) = delete;
    virtual ~SoundBase() = default;

    virtual bool IsValid() = 0;
    virtual void Play(bool loop) = 0;
    virtual void Stop(int fadeMs) = 0;
    virtual void Pause(int fadeMs) = 0;
    virtual void Resume(int fadeMs) = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetVolume(int volume, int fadeMs) = 0;

    void AddRef() { ++m_references; }
    // Deletes the sound when this was the last reference.
    void ReleaseRef();
    uint32_t GetRefCount() const { return m_references; }

private:
    uint32_t m_references = 0;
};

class Sound : public SoundBase
{
public:
    explicit Sound(SoundWorker* worker) : m_worker(worker) {}

    void Play(bool loop) override;
    void Stop(int fadeMs) override;
    void Pause(int fadeMs) override;
    void Resume(int fadeMs) override;
    void SetVolume(int volume, int fadeMs) override;

    // Hands the platform the volume plus the kind's category offset.
    virtual void ApplyVolume(int volume) = 0;
    virtual void DoPlay(bool loop) = 0;
    // Stops and rewinds.
    virtual void DoStop() = 0;
    // Stops and keeps the position.
    virtual void DoPause() = 0;
    virtual void DoResume() = 0;
    // Lets go of the platform objects; the sound is no longer valid afterwards.
    virtual void FreeResources() = 0;
    // The handle the worker waits on for this sound's notifications; null when it has none.
    virtual HANDLE GetEventHandle() = 0;
    // One notification of the handle, on the worker thread under the worker's lock.
    virtual void OnEvent() = 0;
    virtual SoundKind GetKind() const = 0;

    // One step of a running fade at tick now (milliseconds of the tick count), under the worker's
    // lock; nothing while no fade runs.
    void UpdateFade(uint32_t now);

    // Cuts the sound loose from a worker that is going away: from then on every operation does
    // nothing.
    void Detach() { m_worker = nullptr; }

    int GetOwnVolume() const { return m_volume; }
    bool IsPaused() const { return m_paused; }
    bool IsFading() const { return m_fading; }

protected:
    SoundWorker* GetWorker() const { return m_worker; }

private:
    void StartFade(int target, int durationMs, FadeEndAction endAction);

    SoundWorker* m_worker; // not owned: the system's worker outlives every sound it plays
    // The volume now, moved by fades; before the category offset.
    int m_volume = SOUND_VOLUME_FULL;
    // The volume last asked for, which a resume returns to.
    int m_level = SOUND_VOLUME_FULL;
    bool m_paused = false;
    bool m_fading = false;
    uint32_t m_fadeStart = 0;
    uint32_t m_fadeDuration = 0;
    int m_fadeFrom = 0;
    int m_fadeTo = 0;
    FadeEndAction m_fadeEnd = FadeEndAction::None;
};

// A value that holds one reference to a sound, or nothing.
class SoundHandle
{
public:
    SoundHandle() = default;
    explicit SoundHandle(Sound* sound);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // Lets go of the sound; the handle is empty afterwards.
    void Release();
    bool IsValid() const;
    bool IsPlaying() const;
    void Stop(int fadeMs) const;
    Sound* Get() const { return m_sound; }

private:
    Sound* m_sound = nullptr;
};
