// A sound effect: a static sound buffer filled from a WAV sample.
#pragma once

#include "game/audio/Sound.h"

struct IDirectSoundBuffer8;
struct IDirectSound3DBuffer;

class WaveSound : public Sound
{
public:
    // Takes over one reference to each interface; either may be null.
    WaveSound(SoundWorker* worker, IDirectSoundBuffer8* buffer, IDirectSound3DBuffer* buffer3d);
    ~WaveSound() override;

    bool IsValid() override { return m_buffer != nullptr; }
    bool IsPlaying() override;
    void ApplyVolume(int volume) override;
    void DoPlay(bool loop) override;
    void DoStop() override;
    void DoPause() override;
    void DoResume() override { DoPlay(m_loop); }
    void FreeResources() override;
    HANDLE GetEventHandle() override { return nullptr; }
    void OnEvent() override {}
    SoundKind GetKind() const override { return SoundKind::Sample; }

    IDirectSoundBuffer8* GetBuffer() const { return m_buffer; }
    bool Has3D() const { return m_buffer3d != nullptr; }

private:
    IDirectSoundBuffer8* m_buffer;    // one reference
    IDirectSound3DBuffer* m_buffer3d; // one reference; mono samples only
    bool m_loop = false;
};
