// Our stand-in for the sound-buffer service over OpenAL Soft: one device with its context, static
// secondary buffers that are each an OpenAL buffer played by a source of their own, and a primary
// buffer that only takes its format. Volumes are in hundredths of a decibel. Only what the game's
// audio system calls is declared here.
#pragma once

#include <cstdint>

#include "dshow/DShow.h"
#include "win32/Win32Com.h"
#include "win32/Win32Types.h"
#include "win32/Win32Window.h"

constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

constexpr WORD WAVE_FORMAT_PCM = 1;

extern const IID IID_IDirectSound8;
extern const IID IID_IDirectSoundBuffer;
extern const IID IID_IDirectSoundBuffer8;
extern const IID IID_IDirectSound3DBuffer;
extern const IID IID_IDirectSound3DListener;

struct DSBUFFERDESC
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

struct DSBCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};

// A secondary buffer holds its samples in memory until Unlock hands them to the device. Stop
// keeps the position, Play continues from it; a one-shot buffer stops by itself at its end.
struct IDirectSoundBuffer : IUnknown
{
    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    // Bytes from the start of the buffer to what plays next.
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    // Copies up to size bytes of the format; *written gets the full size of the format.
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                         DWORD* secondBytes, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // The primary buffer takes any PCM format and keeps none of it.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // DSERR_INVALIDPARAM outside DSBVOLUME_MIN..DSBVOLUME_MAX; the volume then stays.
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
};

struct IDirectSoundBuffer8 : IDirectSoundBuffer
{
};

// The positioning interfaces: offered by mono buffers made with DSBCAPS_CTRL3D and by the primary
// buffer made with it; the game sets no 3D parameter, so they carry nothing beyond IUnknown.
struct IDirectSound3DBuffer : IUnknown
{
};
struct IDirectSound3DListener : IUnknown
{
};

struct IDirectSound8 : IUnknown
{
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    // A primary buffer (DSBCAPS_PRIMARYBUFFER) or a static secondary buffer of 8- or 16-bit PCM,
    // mono or stereo; DSERR_BADFORMAT for any other format.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
};

// Opens the default sound device (device must be null); DSERR_NODRIVER when there is none.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** sound, IUnknown* outer);
