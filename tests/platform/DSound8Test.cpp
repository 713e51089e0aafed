#include <gtest/gtest.h>

#include <cstring>

#include "dsound8/DSound8.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"

namespace
{
using soundmaker::Level;
using soundmaker::LOOPBACK_RATE;
using soundmaker::Render;

constexpr int16_t TONE_VALUE = 8000;
// Enough frames to get past the mixer's gain ramp at the start of a sound.
constexpr int SETTLE_FRAMES = 1024;

WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate = LOOPBACK_RATE)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

class DSound8Test : public testing::Test
{
protected:
    void SetUp() override
    {
        openaltest::UseLoopbackDevice(LOOPBACK_RATE);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    }
    void TearDown() override
    {
        if (sound != nullptr)
        {
            sound->Release();
        }
    }

    // A buffer of frames frames of one 16-bit value; null when it cannot be made.
    IDirectSoundBuffer* MakeBuffer(WORD channels, int frames, int16_t value, DWORD flags = 0)
    {
        WAVEFORMATEX format = Pcm(channels, 16);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC | flags;
        desc.dwBufferBytes = static_cast<DWORD>(frames * format.nBlockAlign);
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        if (FAILED(sound->CreateSoundBuffer(&desc, &buffer, nullptr)))
        {
            return nullptr;
        }
        void* bytes = nullptr;
        DWORD length = 0;
        buffer->Lock(0, 0, &bytes, &length, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        const soundmaker::Bytes samples = soundmaker::Constant16(frames, channels, value);
        std::memcpy(bytes, samples.data(), length);
        buffer->Unlock(bytes, length, nullptr, 0);
        return buffer;
    }

    IDirectSound8* sound = nullptr;
};

TEST_F(DSound8Test, ABufferPlaysItsSamplesScaledByItsVolumeAndFallsSilentWhenStopped)
{
    IDirectSoundBuffer* const buffer = MakeBuffer(2, LOOPBACK_RATE, TONE_VALUE);
    ASSERT_NE(buffer, nullptr);
    EXPECT_LT(Level(Render(256)), soundmaker::SILENCE);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    Render(SETTLE_FRAMES);
    const double full = Level(Render(1024));
    EXPECT_GT(full, TONE_VALUE * 0.5);

    // -600 hundredths of a decibel is about half the amplitude.
    ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
    Render(SETTLE_FRAMES);
    EXPECT_NEAR(Level(Render(1024)) / full, 0.501, 0.02);

    buffer->Stop();
    Render(SETTLE_FRAMES);
    EXPECT_LT(Level(Render(1024)), soundmaker::SILENCE);
    buffer->Release();
}

TEST_F(DSound8Test, AOneShotBufferStopsAtItsEndAndALoopingOneGoesOn)
{
    IDirectSoundBuffer* const once = MakeBuffer(1, 2000, TONE_VALUE);
    IDirectSoundBuffer* const looping = MakeBuffer(1, 2000, TONE_VALUE);
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looping, nullptr);
    once->Play(0, 0, 0);
    looping->Play(0, 0, DSBPLAY_LOOPING);
    DWORD status = 0;
    once->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    looping->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Render(5000);
    once->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    looping->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
    once->Release();
    looping->Release();
}

// A lock that runs past the end goes on at the start, as a second part.
TEST_F(DSound8Test, ALockPastTheEndGoesOnAtTheStart)
{
    IDirectSoundBuffer* const buffer = MakeBuffer(2, 8, 0);
    ASSERT_NE(buffer, nullptr);
    void* whole = nullptr;
    DWORD size = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &whole, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(buffer->Unlock(whole, size, nullptr, 0), DS_OK);
    ASSERT_EQ(size, 32u);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    ASSERT_EQ(buffer->Lock(24, 16, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(first, static_cast<uint8_t*>(whole) + 24);
    EXPECT_EQ(firstBytes, 8u);
    EXPECT_EQ(second, whole);
    EXPECT_EQ(secondBytes, 8u);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    buffer->Release();
}

TEST_F(DSound8Test, StopKeepsThePositionAndRewindingStartsAgain)
{
    IDirectSoundBuffer* const buffer = MakeBuffer(2, 20000, TONE_VALUE);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(0, 0, 0);
    Render(4000);
    buffer->Stop();
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 4000u * 4);
    buffer->Play(0, 0, 0);
    Render(1000);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 5000u * 4);
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    buffer->Release();
}

TEST_F(DSound8Test, VolumesOutsideTheRangeAreRefusedAndTheOldOneStays)
{
    IDirectSoundBuffer* const buffer = MakeBuffer(1, 100, 0);
    ASSERT_NE(buffer, nullptr);
    LONG volume = 1;
    ASSERT_EQ(buffer->SetVolume(-2500), DS_OK);
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    buffer->GetVolume(&volume);
    EXPECT_EQ(volume, -2500);
    EXPECT_EQ(buffer->SetVolume(-10000), DS_OK);
    EXPECT_EQ(buffer->SetVolume(0), DS_OK);
    buffer->Release();
}

TEST_F(DSound8Test, OnlyMonoBuffersMadeForPositioningOfferThePositioningInterface)
{
    struct Case
    {
        WORD channels;
        DWORD flags;
        bool offers;
    };
    for (const Case& test :
         {Case{1, DSBCAPS_CTRL3D, true}, Case{2, DSBCAPS_CTRL3D, false}, Case{1, 0, false}})
    {
        IDirectSoundBuffer* const buffer = MakeBuffer(test.channels, 100, 0, test.flags);
        ASSERT_NE(buffer, nullptr);
        void* positioning = nullptr;
        EXPECT_EQ(SUCCEEDED(buffer->QueryInterface(IID_IDirectSound3DBuffer, &positioning)),
                  test.offers)
            << test.channels << " channels, flags " << test.flags;
        if (positioning != nullptr)
        {
            static_cast<IDirectSound3DBuffer*>(positioning)->Release();
        }
        void* buffer8 = nullptr;
        EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundBuffer8, &buffer8), S_OK);
        static_cast<IDirectSoundBuffer8*>(buffer8)->Release();
        buffer->Release();
    }
}

TEST_F(DSound8Test, BuffersOfFormatsOrSizesTheDeviceCannotPlayAreRefused)
{
    struct Case
    {
        const char* what;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    };
    WAVEFORMATEX adpcm = Pcm(1, 16);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX wideSamples = Pcm(1, 24);
    WAVEFORMATEX surround = Pcm(6, 16);
    WAVEFORMATEX misaligned = Pcm(2, 16);
    misaligned.nBlockAlign = 3;
    const Case cases[] = {
        {"non-PCM", adpcm, 100, DSERR_BADFORMAT},
        {"24-bit", wideSamples, 99, DSERR_BADFORMAT},
        {"6 channels", surround, 120, DSERR_BADFORMAT},
        {"bad block alignment", misaligned, 120, DSERR_BADFORMAT},
        {"too small", Pcm(1, 16), 2, DSERR_INVALIDPARAM},
        {"8-bit stereo", Pcm(2, 8), 100, DS_OK},
        // The rates a sound may have, from 100 to 200,000 a second, both ends included.
        {"99 a second", Pcm(1, 16, 99), 100, DSERR_BADFORMAT},
        {"100 a second", Pcm(1, 16, 100), 100, DS_OK},
        {"200,000 a second", Pcm(1, 16, 200000), 100, DS_OK},
        {"200,001 a second", Pcm(1, 16, 200001), 100, DSERR_BADFORMAT},
    };
    for (const Case& test : cases)
    {
        WAVEFORMATEX format = test.format;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_STATIC;
        desc.dwBufferBytes = test.bytes;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), test.result) << test.what;
        EXPECT_EQ(buffer != nullptr, test.result == DS_OK) << test.what;
        if (buffer != nullptr)
        {
            buffer->Release();
        }
    }
}

TEST_F(DSound8Test, ThePrimaryBufferTakesAFormatAndOffersTheListenerOnlyWhenAskedFor)
{
    for (const DWORD flags : {DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, DSBCAPS_PRIMARYBUFFER})
    {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        IDirectSoundBuffer* primary = nullptr;
        ASSERT_EQ(sound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        const WAVEFORMATEX format = Pcm(2, 16);
        EXPECT_EQ(primary->SetFormat(&format), DS_OK);
        void* listener = nullptr;
        const bool offered =
            SUCCEEDED(primary->QueryInterface(IID_IDirectSound3DListener, &listener));
        EXPECT_EQ(offered, (flags & DSBCAPS_CTRL3D) != 0);
        if (listener != nullptr)
        {
            static_cast<IDirectSound3DListener*>(listener)->Release();
        }
        primary->Release();
    }
}

TEST(DSound8DeviceTest, TheDeviceClosesWithItsLastUser)
{
    openaltest::UseLoopbackDevice(LOOPBACK_RATE);
    IDirectSound8* first = nullptr;
    IDirectSound8* second = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &first, nullptr), DS_OK);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DS_OK);
    int16_t frame[2] = {};
    first->Release();
    EXPECT_TRUE(openaltest::RenderSamples(frame, 1)) << "one user is left";
    second->Release();
    EXPECT_FALSE(openaltest::RenderSamples(frame, 1));
    openaltest::UseLoopbackDevice(0);
}

TEST(DSound8DeviceTest, OpeningFailsCleanlyWithoutASoundDevice)
{
    openaltest::SetDeviceMissing(true);
    IDirectSound8* sound = reinterpret_cast<IDirectSound8*>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);
    openaltest::SetDeviceMissing(false);
}
} // namespace
