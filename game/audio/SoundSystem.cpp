/*
 * Opens the DirectSound device, sets its output format and starts the worker, then passes
 * whole-cache requests (pause, resume, volume offsets, shutdown) on to the cached sounds. Init
 * builds everything in locals and fills the members only once all of it has succeeded, so a null
 * m_worker means the system is closed, and the calls that need it then do nothing. Shutdown goes
 * the opposite way: sounds stop first, then the worker goes, then the listener and the device.
 */
#include "game/audio/SoundSystem.h"

#include <algorithm>
#include <chrono>

#include "dsound8/DSound8.h"
#include "game/audio/SoundWorker.h"
#include "win32/Win32Time.h"

namespace
{
// The output format asked of the device: 16-bit stereo at 22050 Hz.
constexpr WORD PRIMARY_CHANNELS = 2;
constexpr DWORD PRIMARY_RATE = 22050;
constexpr WORD PRIMARY_BITS = 16;
constexpr WORD PRIMARY_EXTRA_SIZE = 18;
// How much longer than the fade a waiting shutdown lets sounds play before it stops them.
constexpr int SHUTDOWN_GRACE_MS = 500;
constexpr DWORD SHUTDOWN_POLL_MS = 10;

template <class Interface> void ReleaseAndClear(Interface*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

// Tries for a primary buffer with 3D control, which a listener needs, and settles for a plain one
// when that is refused. The caller owns the one reference returned; null means both attempts
// failed.
IDirectSoundBuffer* CreatePrimaryBuffer(IDirectSound8& sound)
{
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    if (SUCCEEDED(sound.CreateSoundBuffer(&desc, &primary, nullptr)))
    {
        return primary;
    }
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    return SUCCEEDED(sound.CreateSoundBuffer(&desc, &primary, nullptr)) ? primary : nullptr;
}

// Whether any valid sound in the cache is still playing.
bool AnyPlaying(const SoundWorker& worker)
{
    const auto& cache = worker.GetCache();
    return std::any_of(cache.begin(), cache.end(),
                       [](const SoundWorker::Entry& entry) { return entry.handle.IsPlaying(); });
}
} // namespace

SoundSystem::~SoundSystem()
{
    Shutdown(0, true);
}

bool SoundSystem::Init(HWND window)
{
    // A second Init starts afresh: the previous worker and device go before new ones are made.
    Shutdown(0, true);
    IDirectSound8* sound = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &sound, nullptr)))
    {
        return false;
    }
    // Setting the primary buffer's format below requires at least the priority level.
    if (FAILED(sound->SetCooperativeLevel(window, DSSCL_PRIORITY)))
    {
        sound->Release();
        return false;
    }
    IDirectSoundBuffer* const primary = CreatePrimaryBuffer(*sound);
    if (primary == nullptr)
    {
        sound->Release();
        return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = PRIMARY_CHANNELS;
    format.nSamplesPerSec = PRIMARY_RATE;
    format.wBitsPerSample = PRIMARY_BITS;
    // One stereo frame takes 2 * 16 / 8 = 4 bytes, which makes 22050 * 4 = 88200 bytes a second.
    format.nBlockAlign = PRIMARY_CHANNELS * PRIMARY_BITS / 8;
    format.nAvgBytesPerSec = PRIMARY_RATE * format.nBlockAlign;
    format.cbSize = PRIMARY_EXTRA_SIZE;
    primary->SetFormat(&format);
    void* listener = nullptr;
    if (FAILED(primary->QueryInterface(IID_IDirectSound3DListener, &listener)))
    {
        // Having no listener is not a failure: the member stays null and Shutdown skips it.
        listener = nullptr;
    }
    primary->Release();

    auto* const worker = new SoundWorker;
    if (!worker->Start())
    {
        delete worker;
        if (listener != nullptr)
        {
            static_cast<IDirectSound3DListener*>(listener)->Release();
        }
        sound->Release();
        return false;
    }
    m_sound = sound;
    m_listener = static_cast<IDirectSound3DListener*>(listener);
    m_worker = worker;
    return true;
}

void SoundSystem::Shutdown(int fadeMs, bool wait)
{
    if (m_worker != nullptr)
    {
        for (const SoundWorker::Entry& entry : m_worker->GetCache())
        {
            entry.handle.Stop(fadeMs);
        }
        if (wait)
        {
            // Sounds that go on (a loop, or a fade whose ticks never come) are stopped anyway.
            const auto limit = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(std::max(fadeMs, 0) + SHUTDOWN_GRACE_MS);
            // With fadeMs 2000 the wait gives up after 2500 ms. The worker's thread steps the
            // fades while this one sleeps.
            while (AnyPlaying(*m_worker) && std::chrono::steady_clock::now() < limit)
            {
                Sleep(SHUTDOWN_POLL_MS);
            }
        }
        // The worker's destructor stops whatever still plays and frees the platform objects of the
        // cached sounds, so it must run before the device is released.
        delete m_worker;
        m_worker = nullptr;
    }
    ReleaseAndClear(m_listener);
    ReleaseAndClear(m_sound);
}

SoundHandle SoundSystem::StartPlaying(const SoundHandle& handle, bool loop, int volume)
{
    if (handle.IsValid())
    {
        // The volume is set first so that playback begins at it.
        handle.Get()->SetVolume(volume, 0);
        handle.Get()->Play(loop);
    }
    return handle;
}

void SoundSystem::ForEachValid(bool streamsOnly, void (Sound::*operation)(int), int fadeMs)
{
    if (m_worker == nullptr)
    {
        return;
    }
    for (const SoundWorker::Entry& entry : m_worker->GetCache())
    {
        Sound* const sound = entry.handle.Get();
        if (sound->IsValid() && (!streamsOnly || sound->GetKind() == SoundKind::Stream))
        {
            (sound->*operation)(fadeMs);
        }
    }
}

void SoundSystem::PauseStreams(int fadeMs)
{
    ForEachValid(true, &Sound::Pause, fadeMs);
}

void SoundSystem::ResumeStreams(int fadeMs)
{
    // Sound::Resume ignores a sound that is not marked paused, so streams that were stopped stay
    // stopped.
    ForEachValid(true, &Sound::Resume, fadeMs);
}

void SoundSystem::PauseAll(int fadeMs)
{
    ForEachValid(false, &Sound::Pause, fadeMs);
}

void SoundSystem::ResumeAll(int fadeMs)
{
    ForEachValid(false, &Sound::Resume, fadeMs);
}

void SoundSystem::SetSfxVolume(int volume)
{
    if (m_worker != nullptr)
    {
        m_worker->SetSfxOffset(std::clamp(volume, SOUND_VOLUME_SILENT, SOUND_VOLUME_FULL));
    }
}

void SoundSystem::SetMusicVolume(int volume)
{
    if (m_worker != nullptr)
    {
        m_worker->SetMusicOffset(volume);
    }
}
