// The game's one audio object: the sound device and the worker with its cache. It plays sound
// effects from WAV files or memory images and music from mp3 files; without a sound device it
// stays silent and every load answers an empty handle.
#pragma once

#include <cstdint>

#include "game/audio/Sound.h"
#include "win32/Win32Window.h"

struct IDirectSound8;
struct IDirectSound3DListener;
class SoundWorker;

class SoundSystem
{
public:
    SoundSystem() = default;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;
    // Stops every sound at once.
    ~SoundSystem();

    // Opens the sound device and starts the worker; false (and silent) when there is no device.
    bool Init(HWND window);
    // Stops every sound (fading the playing ones over fadeMs), with wait set lets them finish
    // (for at most the fade and half a second more), then ends the worker and closes the device.
    void Shutdown(int fadeMs, bool wait);

    SoundHandle LoadSampleFile(const char* name);
    // data/size is a whole RIFF WAVE file image that must outlive the call; the sound is cached
    // as name followed by "#mem".
    SoundHandle LoadSampleFromMemory(const uint8_t* data, unsigned long size, const char* name);
    SoundHandle PlaySampleFile(const char* name, bool loop, int volume);
    SoundHandle PlaySampleFromMemory(const uint8_t* data, unsigned long size, const char* name,
                                     bool loop, int volume);

    // Every call makes a new stream; streams are never shared.
    SoundHandle LoadStream(const char* filename);
    SoundHandle PlayStream(const char* filename, bool loop, int volume);

    void PauseStreams(int fadeMs);
    void ResumeStreams(int fadeMs);
    void PauseAll(int fadeMs);
    void ResumeAll(int fadeMs);

    // The effects offset, clamped to -10000..0, added to every sample's volume.
    void SetSfxVolume(int volume);
    // The music offset, added to every stream's volume as it is.
    void SetMusicVolume(int volume);

    SoundWorker* GetWorker() const { return m_worker; }

private:
    // Sets the volume of a loaded sound and plays it; an empty handle stays empty.
    static SoundHandle StartPlaying(const SoundHandle& handle, bool loop, int volume);
    SoundHandle LoadSample(const char* name, const uint8_t* data, unsigned long size);
    // Pause or Resume of every valid cached sound, of every kind or of streams only.
    void ForEachValid(bool streamsOnly, void (Sound::*operation)(int), int fadeMs);

    SoundWorker* m_worker = nullptr;              // owned; null until Init succeeds
    IDirectSound8* m_sound = nullptr;             // one reference; null until Init succeeds
    IDirectSound3DListener* m_listener = nullptr; // one reference; may stay null
};
