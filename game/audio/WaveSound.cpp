/*
 * Plays samples from static DirectSound buffers and makes those buffers. The loading calls meet in
 * LoadSample, which looks the name up in the worker's cache and then hands back the cached sound,
 * copies its buffer into a new one, or reads the WAV through WaveFile. The copy lets one sample
 * sound several times at once, since a buffer has a single play position. The finished WaveSound
 * owns its interfaces and is passed to the worker under the sample's name.
 */
#include "game/audio/WaveSound.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dsound8/DSound8.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundWorker.h"
#include "game/audio/WaveFile.h"

namespace
{
constexpr char MEMORY_SUFFIX[] = "#mem";
// The part of a wave format a sound buffer is made with.
constexpr DWORD BUFFER_FORMAT_BYTES = 18;

// Copies the whole content of one buffer into the locked bytes of another of the same size.
bool CopyBuffer(IDirectSoundBuffer8& source, uint8_t* target, DWORD size)
{
    void* bytes = nullptr;
    DWORD length = 0;
    if (FAILED(source.Lock(0, 0, &bytes, &length, nullptr, nullptr, DSBLOCK_ENTIREBUFFER)))
    {
        return false;
    }
    // Copies no more than either buffer holds; a difference in length is reported after the
    // unlock, and LoadSample then drops the new buffer.
    std::memcpy(target, bytes, std::min(size, length));
    source.Unlock(bytes, length, nullptr, 0);
    return length == size;
}
} // namespace

WaveSound::WaveSound(SoundWorker* worker, IDirectSoundBuffer8* buffer,
                     IDirectSound3DBuffer* buffer3d)
    : Sound(worker), m_buffer(buffer), m_buffer3d(buffer3d)
{
}

WaveSound::~WaveSound()
{
    FreeResources();
}

bool WaveSound::IsPlaying()
{
    DWORD status = 0;
    // A missing buffer or a failed status call counts as not playing.
    return m_buffer != nullptr && SUCCEEDED(m_buffer->GetStatus(&status)) &&
           (status & DSBSTATUS_PLAYING) != 0;
}

void WaveSound::ApplyVolume(int volume)
{
    if (m_buffer != nullptr && GetWorker() != nullptr)
    {
        // DirectSound volumes are hundredths of a decibel, so levels add up: -600 with an offset
        // of -400 gives -1000, which is 10 dB down.
        m_buffer->SetVolume(volume + GetWorker()->GetSfxOffset());
    }
}

void WaveSound::DoPlay(bool loop)
{
    if (m_buffer != nullptr)
    {
        // Play starts from the buffer's current position, which is what lets DoResume go on after
        // DoPause.
        m_buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    }
    m_loop = loop;
}

void WaveSound::DoStop()
{
    if (m_buffer != nullptr)
    {
        m_buffer->Stop();
        // Stop leaves the position where it was; moving it to 0 makes the next DoPlay start from
        // the beginning.
        m_buffer->SetCurrentPosition(0);
    }
}

void WaveSound::DoPause()
{
    if (m_buffer != nullptr)
    {
        m_buffer->Stop();
    }
}

// The pointers are nulled after the release, so the destructor can follow an earlier call without
// releasing twice.
void WaveSound::FreeResources()
{
    if (m_buffer3d != nullptr)
    {
        m_buffer3d->Release();
        m_buffer3d = nullptr;
    }
    if (m_buffer != nullptr)
    {
        m_buffer->Release();
        m_buffer = nullptr;
    }
}

SoundHandle SoundSystem::LoadSampleFile(const char* name)
{
    return LoadSample(name, nullptr, 0);
}

SoundHandle SoundSystem::LoadSampleFromMemory(const uint8_t* data, unsigned long size,
                                              const char* name)
{
    // A null name becomes an empty one, because LoadSample refuses null. A named image gets the
    // suffix, "click" becoming "click#mem", so that its cache name differs from that of a file
    // called "click".
    std::string cacheName = name != nullptr ? name : "";
    if (!cacheName.empty())
    {
        cacheName += MEMORY_SUFFIX;
    }
    return LoadSample(cacheName.c_str(), data, size);
}

SoundHandle SoundSystem::PlaySampleFile(const char* name, bool loop, int volume)
{
    return StartPlaying(LoadSampleFile(name), loop, volume);
}

SoundHandle SoundSystem::PlaySampleFromMemory(const uint8_t* data, unsigned long size,
                                              const char* name, bool loop, int volume)
{
    return StartPlaying(LoadSampleFromMemory(data, size, name), loop, volume);
}

SoundHandle SoundSystem::LoadSample(const char* name, const uint8_t* data, unsigned long size)
{
    if (m_sound == nullptr || m_worker == nullptr || name == nullptr)
    {
        return SoundHandle();
    }
    // The lock object lives until the function returns, so it covers the lookup, the filling and
    // the insertion.
    SoundLock lock(*m_worker);
    m_worker->Purge();
    const SoundHandle* const found = m_worker->FindSample(name);
    // A cached sample without a buffer has nothing to copy: it is read again.
    const SoundHandle cached = found != nullptr && found->IsValid() ? *found : SoundHandle();

    WaveFile reader;
    WAVEFORMATEX format{};
    DWORD bytes = 0;
    IDirectSoundBuffer8* source = nullptr;
    if (cached.Get() == nullptr)
    {
        const HRESULT opened = data == nullptr || size < 1
                                   ? reader.Open(name, nullptr, WAVEFILE_READ)
                                   : reader.OpenFromMemory(data, size, nullptr, WAVEFILE_READ);
        if (FAILED(opened))
        {
            return SoundHandle();
        }
        std::memcpy(&format, reader.GetFormat(), BUFFER_FORMAT_BYTES);
        bytes = static_cast<DWORD>(reader.GetSize());
    }
    else
    {
        // Held only by the cache and this lookup, and quiet: the cached sound itself serves.
        if (cached.Get()->GetRefCount() == 2 && !cached.IsPlaying())
        {
            return cached;
        }
        // The cached sound is in use elsewhere, so its buffer becomes the source of a copy. Format
        // and size are asked of that buffer, and the WAV is not read again.
        source = static_cast<WaveSound*>(cached.Get())->GetBuffer();
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        if (FAILED(source->GetFormat(&format, BUFFER_FORMAT_BYTES, nullptr)) ||
            FAILED(source->GetCaps(&caps)))
        {
            return SoundHandle();
        }
        bytes = caps.dwBufferBytes;
    }

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
    // DirectSound allows 3D control on mono buffers only, so other samples get volume control
    // alone.
    if (format.nChannels == 1)
    {
        desc.dwFlags |= DSBCAPS_CTRL3D;
        desc.guid3DAlgorithm = GUID_NULL;
    }
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* created = nullptr;
    if (FAILED(m_sound->CreateSoundBuffer(&desc, &created, nullptr)))
    {
        return SoundHandle();
    }

    void* locked = nullptr;
    DWORD lockedBytes = 0;
    bool filled = SUCCEEDED(
        created->Lock(0, 0, &locked, &lockedBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER));
    if (filled)
    {
        auto* const target = static_cast<uint8_t*>(locked);
        if (source != nullptr)
        {
            filled = CopyBuffer(*source, target, lockedBytes);
        }
        else
        {
            // A short read would leave part of the buffer unfilled: the load fails instead.
            unsigned long read = 0;
            filled = SUCCEEDED(reader.Read(target, lockedBytes, &read)) && read == lockedBytes;
        }
        created->Unlock(locked, lockedBytes, nullptr, 0);
    }
    if (!filled)
    {
        created->Release();
        return SoundHandle();
    }

    void* buffer8 = nullptr;
    if (FAILED(created->QueryInterface(IID_IDirectSoundBuffer8, &buffer8)))
    {
        buffer8 = nullptr;
    }
    void* buffer3d = nullptr;
    // A buffer made without DSBCAPS_CTRL3D has no 3D interface, so null is the normal outcome for
    // it.
    if (FAILED(created->QueryInterface(IID_IDirectSound3DBuffer, &buffer3d)))
    {
        buffer3d = nullptr;
    }
    // Each successful query added a reference of its own, and the WaveSound takes those over; the
    // one from CreateSoundBuffer is no longer needed.
    created->Release();
    const SoundHandle handle(new WaveSound(m_worker, static_cast<IDirectSoundBuffer8*>(buffer8),
                                           static_cast<IDirectSound3DBuffer*>(buffer3d)));
    m_worker->Insert(name, handle);
    return handle;
}
