/*
 * Implements the DirectSound buffers on top of OpenAL. DirectSoundCreate8 opens the OpenAL device
 * and hands out a Device, which makes primary and secondary buffers; each buffer holds a reference
 * to the Device, so OpenAL stays open until the last of them is gone. A secondary buffer keeps its
 * samples in its own memory: Lock gives out pointers into that memory, and Unlock copies the
 * samples to OpenAL if they have changed. Playing, stopping and seeking act on the buffer's OpenAL
 * source, whose state is also where status and position are read from.
 */
#include "dsound8/DSound8.h"

#include <AL/al.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "dshow/DShowObjects.h"
#include "openal/AlDevice.h"

namespace
{
// Our identifiers share one base and differ in the first field; only this program reads them.
constexpr GUID Ours(uint32_t serial)
{
    return GUID{serial, 0x7165, 0x6C00, {0x51, 0x45, 0x4C, 0x44, 0x53, 0x4E, 0x44, 0x38}};
}

constexpr DWORD MIN_BUFFER_BYTES = 4;
// Sizes up to this limit fit the signed integers OpenAL takes for sizes and byte offsets, so the
// casts below lose nothing.
constexpr DWORD MAX_BUFFER_BYTES = 0x0FFFFFFF;
constexpr DWORD MIN_RATE = 100;
constexpr DWORD MAX_RATE = 200000;

// Stores the address of the IUnknown base, so the interface asked for must begin at that same
// address in the object.
HRESULT Answer(IUnknown* self, void** object)
{
    *object = self;
    self->AddRef();
    return S_OK;
}

HRESULT Refuse(void** object)
{
    if (object != nullptr)
    {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

// A positioning interface whose life is its buffer's.
template <class Interface> class Part : public Interface
{
public:
    explicit Part(IUnknown& owner) : m_owner(owner) {}
    virtual ~Part() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // The buffer answers for its parts, so a query through the 3D interface leads back to the
        // same buffer and obeys the same conditions as a query on the buffer itself.
        return m_owner.QueryInterface(iid, object);
    }
    ULONG AddRef() override { return m_owner.AddRef(); }
    ULONG Release() override { return m_owner.Release(); }

private:
    IUnknown& m_owner;
};

ALenum AlFormat(const WAVEFORMATEX& format)
{
    if (format.nChannels == 1)
    {
        return format.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    return format.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

bool Playable(const WAVEFORMATEX* format)
{
    // The null test must come first. The block size must agree with the other fields: 16-bit
    // stereo needs 2 * 16 / 8 = 4. This also means it is never zero, which Upload relies on when
    // it divides by it.
    return format != nullptr && format->wFormatTag == WAVE_FORMAT_PCM &&
           (format->nChannels == 1 || format->nChannels == 2) &&
           (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
           format->nSamplesPerSec >= MIN_RATE && format->nSamplesPerSec <= MAX_RATE &&
           format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8;
}

class Device;

// A static buffer: the samples in memory, an OpenAL buffer with their copy, and a source that
// plays it. Holds a reference to its device, which keeps the OpenAL context.
class SecondaryBuffer : public dshow::RefCounted<IDirectSoundBuffer8>
{
public:
    SecondaryBuffer(IDirectSound8& device, const DSBUFFERDESC& desc)
        : m_device(device), m_format(*desc.lpwfxFormat), m_flags(desc.dwFlags),
          m_data(desc.dwBufferBytes, static_cast<uint8_t>(m_format.wBitsPerSample == 8 ? 0x80 : 0)),
          m_3d(*this)
    {
        // The format was copied as a plain WAVEFORMATEX without any bytes that follow it, so
        // cbSize is cleared to match. The samples start as silence, which is 0x80 for unsigned
        // 8-bit samples and 0 for signed 16-bit ones.
        m_device.AddRef();
        m_format.cbSize = 0;
    }
    ~SecondaryBuffer() override
    {
        // The source goes before the buffer, because OpenAL refuses to delete a buffer still
        // attached to a source. The device is released last, since these calls need its context.
        // An id of zero means Create did not get that far.
        if (m_source != 0)
        {
            alSourceStop(m_source);
            alDeleteSources(1, &m_source);
        }
        if (m_buffer != 0)
        {
            alDeleteBuffers(1, &m_buffer);
        }
        m_device.Release();
    }

    bool Create()
    {
        // Clears an error left by earlier calls, which would otherwise be taken for a failure of
        // alGenBuffers.
        alGetError();
        alGenBuffers(1, &m_buffer);
        if (alGetError() != AL_NO_ERROR)
        {
            m_buffer = 0;
            return false;
        }
        alGenSources(1, &m_source);
        if (alGetError() != AL_NO_ERROR)
        {
            m_source = 0;
            return false;
        }
        // Sounds are heard where the listener is: no positioning is ever set.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        // Uploads the initial silence, so the source has a buffer to play even before the first
        // Unlock, and the fingerprint matches from the start.
        return Upload();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
        {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer || iid == IID_IDirectSoundBuffer8)
        {
            return Answer(this, object);
        }
        // The 3D interface needs both the 3D flag at creation and a mono format; a stereo buffer
        // refuses it even with the flag set.
        if (iid == IID_IDirectSound3DBuffer && (m_flags & DSBCAPS_CTRL3D) != 0 &&
            m_format.nChannels == 1)
        {
            return Answer(&m_3d, object);
        }
        return Refuse(object);
    }

    HRESULT GetCaps(DSBCAPS* caps) override
    {
        // The caller must fill in dwSize before the call; a smaller structure is refused rather
        // than written past its end.
        if (caps == nullptr || caps->dwSize < sizeof(DSBCAPS))
        {
            return DSERR_INVALIDPARAM;
        }
        caps->dwFlags = m_flags;
        caps->dwBufferBytes = static_cast<DWORD>(m_data.size());
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        ALint offset = 0;
        // Both cursors get the same value. The offset counts bytes in the copy OpenAL plays, and
        // is 0 once the sound has played to its end.
        alGetSourcei(m_source, AL_BYTE_OFFSET, &offset);
        if (play != nullptr)
        {
            *play = static_cast<DWORD>(offset);
        }
        if (write != nullptr)
        {
            *write = static_cast<DWORD>(offset);
        }
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (format == nullptr && written == nullptr)
        {
            return DSERR_INVALIDPARAM;
        }
        if (format != nullptr)
        {
            // Copies no more than the caller has room for. With a null format, the call only
            // reports the size needed.
            std::memcpy(format, &m_format, std::min<size_t>(size, sizeof m_format));
        }
        if (written != nullptr)
        {
            *written = sizeof m_format;
        }
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override
    {
        if (volume == nullptr)
        {
            return DSERR_INVALIDPARAM;
        }
        *volume = m_volume;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr)
        {
            return DSERR_INVALIDPARAM;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        *status = 0;
        // A source paused by Stop counts as not playing. The looping flag is reported only during
        // playback, although m_looping keeps its value after a stop.
        if (state == AL_PLAYING)
        {
            *status = DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
        }
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                 DWORD* secondBytes, DWORD flags) override
    {
        const DWORD size = static_cast<DWORD>(m_data.size());
        if ((flags & DSBLOCK_ENTIREBUFFER) != 0)
        {
            offset = 0;
            bytes = size;
        }
        if (first == nullptr || firstBytes == nullptr || offset >= size || bytes > size ||
            bytes == 0)
        {
            return DSERR_INVALIDPARAM;
        }
        // The range may wrap past the end. In a buffer of 1000 bytes, a lock of 300 at offset 900
        // gives 100 bytes at 900 and then 200 from the start. As bytes never exceeds the size, the
        // two parts do not overlap. A caller that passes no second pointer learns from firstBytes
        // that it got only the head.
        const DWORD head = std::min(bytes, size - offset);
        *first = m_data.data() + offset;
        *firstBytes = head;
        if (second != nullptr && secondBytes != nullptr)
        {
            *second = head < bytes ? m_data.data() : nullptr;
            *secondBytes = bytes - head;
        }
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        // Looping is set on the source before its state is checked, so a call during playback
        // changes it without a restart. The first two arguments are ignored.
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
        alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        // Playing again only changes the looping; a paused source continues where it was.
        if (state != AL_PLAYING)
        {
            alSourcePlay(m_source);
        }
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (position >= m_data.size())
        {
            return DSERR_INVALIDPARAM;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        // Rewinding puts a paused or stopped source back in its initial state, so the next Play
        // starts from the beginning. Otherwise the offset is set directly: a playing source jumps
        // there at once, and a stopped one begins there when it is next played.
        if (position == 0 && state != AL_PLAYING)
        {
            alSourceRewind(m_source);
        }
        else
        {
            alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(position));
        }
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        {
            return DSERR_INVALIDPARAM;
        }
        // Keeps the caller's own number, so GetVolume returns exactly what was set instead of
        // converting the gain back.
        m_volume = volume;
        alSourcef(m_source, AL_GAIN, openal::VolumeGain(volume));
        return DS_OK;
    }
    HRESULT Stop() override
    {
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        // Pauses instead of stopping, because a stopped OpenAL source would start over while a
        // DirectSound buffer resumes where it was. Only SetCurrentPosition(0) or an upload sends
        // it back to the start.
        if (state == AL_PLAYING)
        {
            alSourcePause(m_source);
        }
        return DS_OK;
    }
    // A lock that only read the samples (a copy of this buffer into another) leaves the sound
    // playing; changed samples go to OpenAL.
    HRESULT Unlock(void*, DWORD, void*, DWORD) override
    {
        // Unlock is not told reliably what was written, so its arguments are ignored and the whole
        // buffer is hashed; the cost grows with the size of the buffer, not of the lock.
        if (Fingerprint() == m_uploaded)
        {
            return DS_OK;
        }
        return Upload() ? DS_OK : DSERR_INVALIDCALL;
    }

private:
    // FNV-1a over the samples.
    uint64_t Fingerprint() const
    {
        uint64_t hash = 0xCBF29CE484222325u;
        for (const uint8_t byte : m_data)
        {
            // The product wraps at 64 bits, which is well defined for unsigned numbers and part of
            // the hash.
            hash = (hash ^ byte) * 0x100000001B3u;
        }
        return hash;
    }

    // Hands the samples to OpenAL; the source stops, as a playing source's buffer is fixed.
    bool Upload()
    {
        m_uploaded = Fingerprint();
        // The buffer must be detached before it is filled, as OpenAL does not accept new data for
        // a buffer in use by a source. The source stays stopped afterwards until Play is called;
        // its gain and looping are settings of the source and survive.
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        // OpenAL takes whole sample frames only. With 4-byte frames, 1003 bytes are cut to 1000;
        // the remaining 3 stay in m_data and are never heard.
        const size_t whole = m_data.size() - m_data.size() % m_format.nBlockAlign;
        alGetError();
        alBufferData(m_buffer, AlFormat(m_format), m_data.data(), static_cast<ALsizei>(whole),
                     static_cast<ALsizei>(m_format.nSamplesPerSec));
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
        return alGetError() == AL_NO_ERROR;
    }

    IDirectSound8& m_device;
    // Must stay declared before m_data, whose initial value is chosen from the sample size in this
    // format.
    WAVEFORMATEX m_format;
    DWORD m_flags;
    std::vector<uint8_t> m_data;
    Part<IDirectSound3DBuffer> m_3d;
    ALuint m_buffer = 0;
    ALuint m_source = 0;
    LONG m_volume = 0;
    bool m_looping = false;
    uint64_t m_uploaded = 0; // the fingerprint of the samples OpenAL has
};

// The primary buffer takes the output format and offers the listener; it plays nothing itself.
class PrimaryBuffer : public dshow::RefCounted<IDirectSoundBuffer>
{
public:
    PrimaryBuffer(IDirectSound8& device, DWORD flags)
        : m_device(device), m_flags(flags), m_listener(*this)
    {
        m_device.AddRef();
    }
    ~PrimaryBuffer() override { m_device.Release(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
        {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer)
        {
            return Answer(this, object);
        }
        // The listener is offered only by a primary buffer created with the 3D flag.
        if (iid == IID_IDirectSound3DListener && (m_flags & DSBCAPS_CTRL3D) != 0)
        {
            return Answer(&m_listener, object);
        }
        return Refuse(object);
    }
    HRESULT GetCaps(DSBCAPS* caps) override
    {
        if (caps == nullptr || caps->dwSize < sizeof(DSBCAPS))
        {
            return DSERR_INVALIDPARAM;
        }
        caps->dwFlags = m_flags;
        caps->dwBufferBytes = 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT GetVolume(LONG*) override { return DSERR_INVALIDCALL; }
    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr)
        {
            return DSERR_INVALIDPARAM;
        }
        *status = 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override
    {
        return DSERR_INVALIDCALL;
    }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    // OpenAL mixes at the device's own rate; the format asked for is checked and not kept.
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        // A null format is answered with DSERR_BADFORMAT too, as Playable tests for it.
        return Playable(format) ? DS_OK : DSERR_BADFORMAT;
    }
    HRESULT SetVolume(LONG) override { return DSERR_INVALIDCALL; }
    HRESULT Stop() override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }

private:
    IDirectSound8& m_device;
    DWORD m_flags;
    Part<IDirectSound3DListener> m_listener;
};

// The device: while it lives the process's OpenAL device stays open.
class Device : public dshow::RefCounted<IDirectSound8>
{
public:
    // Pairs with the AcquireDevice in DirectSoundCreate8. Buffers hold references to this object,
    // so their sources and buffers are deleted before this runs.
    ~Device() override { openal::ReleaseDevice(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
        {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IDirectSound8)
        {
            return Answer(this, object);
        }
        return Refuse(object);
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        return level == DSSCL_NORMAL || level == DSSCL_PRIORITY ? DS_OK : DSERR_INVALIDPARAM;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                              IUnknown* outer) override
    {
        if (desc == nullptr || buffer == nullptr || outer != nullptr ||
            desc->dwSize < sizeof(DSBUFFERDESC))
        {
            return DSERR_INVALIDPARAM;
        }
        *buffer = nullptr;
        // The primary buffer is settled before the format and size checks, because those fields
        // are not used for it.
        if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0)
        {
            auto* const primary = new (std::nothrow) PrimaryBuffer(*this, desc->dwFlags);
            *buffer = primary;
            return primary != nullptr ? DS_OK : DSERR_OUTOFMEMORY;
        }
        if (!Playable(desc->lpwfxFormat))
        {
            return DSERR_BADFORMAT;
        }
        if (desc->dwBufferBytes < MIN_BUFFER_BYTES || desc->dwBufferBytes > MAX_BUFFER_BYTES)
        {
            return DSERR_INVALIDPARAM;
        }
        auto* const secondary = new (std::nothrow) SecondaryBuffer(*this, *desc);
        if (secondary == nullptr)
        {
            return DSERR_OUTOFMEMORY;
        }
        if (!secondary->Create())
        {
            // Create may have made the OpenAL buffer but not the source; releasing the object lets
            // its destructor delete what exists and give back the device reference.
            secondary->Release();
            return DSERR_OUTOFMEMORY;
        }
        *buffer = secondary;
        return DS_OK;
    }
};
} // namespace

// Each identifier needs a serial of its own, or QueryInterface would answer one interface with
// another.
const IID IID_IDirectSound8 = Ours(0x600);
const IID IID_IDirectSoundBuffer = Ours(0x601);
const IID IID_IDirectSoundBuffer8 = Ours(0x602);
const IID IID_IDirectSound3DBuffer = Ours(0x603);
const IID IID_IDirectSound3DListener = Ours(0x604);

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** sound, IUnknown* outer)
{
    // Only the default device can be asked for, by a null device, and aggregation is not
    // supported.
    if (sound == nullptr || device != nullptr || outer != nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    *sound = nullptr;
    if (!openal::AcquireDevice())
    {
        return DSERR_NODRIVER;
    }
    auto* const made = new (std::nothrow) Device;
    if (made == nullptr)
    {
        // No Device exists to do this in its destructor, so the acquired OpenAL device is given
        // back by hand.
        openal::ReleaseDevice();
        return DSERR_OUTOFMEMORY;
    }
    *sound = made;
    return DS_OK;
}
