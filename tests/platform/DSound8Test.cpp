/*
 * Checks a DirectSound 8 implementation from the outside: what its calls return, which interfaces
 * it hands out, and what is heard when its buffers play. The fixture opens a device on a loopback
 * output, so sound time moves by the frames a test asks Render for and not by the clock, which
 * lets play positions be checked to the exact byte. Tests make buffers through the shared helpers,
 * play them, render past the mixer's gain ramp and then measure the level or compare samples.
 * References are counted by hand, so a test releases what it made before the fixture releases the
 * device. The tests outside the fixture open the device themselves, because opening and closing it
 * is what they examine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "dsound8/DSound8.h"
#include "support/CallAnswers.h"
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

// Builds a PCM format whose derived fields agree with its inputs: 2 channels of 16 bits give a
// block of 4 bytes, and 1 channel of 24 bits a block of 3. It checks nothing, so tests also use it
// for formats that are to be refused. The rate defaults to the loopback's own, so one buffer frame
// is used up per rendered frame.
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

// Each of the interfaces asked of the object is answered by the object itself, counted once.
void ExpectAnswersForItself(IUnknown& object, std::initializer_list<IID> iids)
{
    for (const IID& iid : iids)
    {
        void* self = nullptr;
        EXPECT_EQ(object.QueryInterface(iid, &self), S_OK);
        // Comparing raw addresses works because the object is expected to return its own first
        // interface, not a separate part such as a 3D interface.
        EXPECT_EQ(self, static_cast<void*>(&object));
        if (self != nullptr)
        {
            // Gives back the reference the successful query added, so the object's count is the
            // same after the loop as before it.
            object.Release();
        }
    }
}

// Holds one open device per test. The buffers a test makes belong to that test, which releases
// them in its own body.
class DSound8Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // The loopback has to be chosen before the device is opened, since opening is what picks
        // the output.
        openaltest::UseLoopbackDevice(LOOPBACK_RATE);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp's assertion failed, and then there may be no device to
        // release.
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
        // The size is in bytes, not frames: 2000 mono frames of 16 bits make 4000 bytes, and 2000
        // stereo frames 8000.
        desc.dwBufferBytes = static_cast<DWORD>(frames * format.nBlockAlign);
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        if (FAILED(sound->CreateSoundBuffer(&desc, &buffer, nullptr)))
        {
            return nullptr;
        }
        void* bytes = nullptr;
        DWORD length = 0;
        // With DSBLOCK_ENTIREBUFFER the zero offset and zero size do not limit the lock: length
        // comes back as the whole buffer, 32 bytes for 8 stereo frames. A lock of everything from
        // the start cannot wrap, so no second part is asked for.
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
    // As many frames as the loopback plays in a second, all of one value, so the loop's join makes
    // no step in the signal and the level stays steady.
    IDirectSoundBuffer* const buffer = MakeBuffer(2, LOOPBACK_RATE, TONE_VALUE);
    ASSERT_NE(buffer, nullptr);
    // A buffer that was made but not yet played must add nothing to the mix.
    EXPECT_LT(Level(Render(256)), soundmaker::SILENCE);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    Render(SETTLE_FRAMES);
    // The measured level becomes the reference for the ratio below, so the test needs no exact
    // figure for how the mixer scales a full-volume sound; half the tone's value is just a floor.
    const double full = Level(Render(1024));
    EXPECT_GT(full, TONE_VALUE * 0.5);

    // -600 hundredths of a decibel is about half the amplitude.
    ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
    Render(SETTLE_FRAMES);
    // The gain is 10 to the power of volume / 2000, so -600 gives 10^-0.3, about 0.501. The
    // settling render before it keeps the slide from the old gain out of the measurement.
    EXPECT_NEAR(Level(Render(1024)) / full, 0.501, 0.02);

    buffer->Stop();
    // Stopping may fade out over some frames, so these are rendered and dropped before silence is
    // demanded.
    Render(SETTLE_FRAMES);
    EXPECT_LT(Level(Render(1024)), soundmaker::SILENCE);
    buffer->Release();
}

TEST_F(DSound8Test, AOneShotBufferStopsAtItsEndAndALoopingOneGoesOn)
{
    // Both buffers hold the same 2000 frames and differ in the play flag alone.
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
    // 5000 frames are two and a half times the buffer's length: the one-shot ended at frame 2000,
    // while the looping one is halfway through its third round.
    Render(5000);
    once->GetStatus(&status);
    // The playing bit must clear by itself at the end of the data, as nobody called Stop.
    EXPECT_EQ(status, 0u);
    looping->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
    once->Release();
    looping->Release();
}

// A lock that runs past the end goes on at the start, as a second part.
TEST_F(DSound8Test, ALockPastTheEndGoesOnAtTheStart)
{
    // 8 stereo frames of 16 bits are 32 bytes, the size the offsets below are worked out from.
    IDirectSoundBuffer* const buffer = MakeBuffer(2, 8, 0);
    ASSERT_NE(buffer, nullptr);
    void* whole = nullptr;
    DWORD size = 0;
    // The whole buffer is locked first to learn its base address, against which the two parts of
    // the wrapped lock are compared.
    ASSERT_EQ(buffer->Lock(0, 0, &whole, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(buffer->Unlock(whole, size, nullptr, 0), DS_OK);
    ASSERT_EQ(size, 32u);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // Bytes 24 to 40 are asked of a 32-byte buffer: the first part takes the 8 bytes from 24 to
    // the end, and the remaining 8 come from the start.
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
    // 20000 frames are far more than the test renders, so the buffer cannot reach its end and stop
    // by itself.
    IDirectSoundBuffer* const buffer = MakeBuffer(2, 20000, TONE_VALUE);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(0, 0, 0);
    Render(4000);
    buffer->Stop();
    DWORD play = 0;
    DWORD write = 0;
    buffer->GetCurrentPosition(&play, &write);
    // Positions are in bytes: 4000 rendered frames of 4 bytes each put the play position at 16000.
    EXPECT_EQ(play, 4000u * 4);
    EXPECT_EQ(write, play) << "nothing is written ahead of what plays";
    // Playing again after Stop must go on from byte 16000, so 1000 more frames lead to 20000. A
    // start from the beginning would give 4000.
    buffer->Play(0, 0, 0);
    Render(1000);
    // The write position may be left out by passing null.
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 5000u * 4);
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    // A stopped buffer moved elsewhere plays on from there.
    ASSERT_EQ(buffer->SetCurrentPosition(400), DS_OK);
    buffer->Play(0, 0, 0);
    Render(100);
    buffer->GetCurrentPosition(&play, nullptr);
    // Byte 400 is frame 100; with 100 more frames rendered the position is frame 200, which is
    // byte 800.
    EXPECT_EQ(play, 800u);
    buffer->Release();
}

TEST_F(DSound8Test, VolumesOutsideTheRangeAreRefusedAndTheOldOneStays)
{
    IDirectSoundBuffer* const buffer = MakeBuffer(1, 100, 0);
    ASSERT_NE(buffer, nullptr);
    // 1 is not a volume a buffer can have, so a GetVolume that wrote nothing would show in the
    // check below.
    LONG volume = 1;
    ASSERT_EQ(buffer->SetVolume(-2500), DS_OK);
    // The accepted range runs from -10000 to 0 with both ends included. The values one step
    // outside each end are tried here and the ends themselves further down.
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
    // Mono and the 3D flag are both needed for the interface, so each case after the first drops
    // one of the two.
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
        // A stereo buffer with the 3D flag is still made; it is the later query for the interface
        // that fails.
        ASSERT_NE(buffer, nullptr);
        void* positioning = nullptr;
        EXPECT_EQ(SUCCEEDED(buffer->QueryInterface(IID_IDirectSound3DBuffer, &positioning)),
                  test.offers)
            << test.channels << " channels, flags " << test.flags;
        if (positioning != nullptr)
        {
            // The positioning interface leads back to its buffer.
            auto* const part = static_cast<IDirectSound3DBuffer*>(positioning);
            void* back = nullptr;
            EXPECT_EQ(part->QueryInterface(IID_IDirectSoundBuffer, &back), S_OK);
            // Going to the 3D interface and back must end at the same address, so both are views
            // of one sound and not copies.
            EXPECT_EQ(back, static_cast<void*>(buffer));
            if (back != nullptr)
            {
                static_cast<IDirectSoundBuffer*>(back)->Release();
            }
            // Each successful query added a reference, so the returned buffer pointer, the 3D part
            // and the original buffer are released one by one.
            part->Release();
        }
        void* buffer8 = nullptr;
        // The newer buffer interface is expected in all three cases, whatever the channels and
        // flags.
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
    // The tag alone is changed, so the refusal cannot come from the channels, the sample size or
    // the rate.
    adpcm.wFormatTag = 2;
    WAVEFORMATEX wideSamples = Pcm(1, 24);
    WAVEFORMATEX surround = Pcm(6, 16);
    WAVEFORMATEX misaligned = Pcm(2, 16);
    // A stereo 16-bit frame takes 4 bytes, so a block of 3 contradicts the other fields.
    misaligned.nBlockAlign = 3;
    // The byte counts of the cases refused for their format are whole numbers of frames, so size
    // is not what gets them refused: 99 bytes are 33 frames of 3, and 120 bytes are 10 frames of
    // 12. The case that is too small holds one whole mono frame in a valid format, and so answers
    // with a different error.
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
        // The description takes a pointer to a format that is not const, so each case passes a
        // local copy.
        WAVEFORMATEX format = test.format;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_STATIC;
        desc.dwBufferBytes = test.bytes;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), test.result) << test.what;
        // A buffer must come back exactly when the call reports success.
        EXPECT_EQ(buffer != nullptr, test.result == DS_OK) << test.what;
        if (buffer != nullptr)
        {
            buffer->Release();
        }
    }
}

TEST_F(DSound8Test, ThePrimaryBufferTakesAFormatAndOffersTheListenerOnlyWhenAskedFor)
{
    // The second round leaves out the 3D flag, and with it the listener must no longer be offered.
    for (const DWORD flags : {DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, DSBCAPS_PRIMARYBUFFER})
    {
        // A primary buffer is described without size or format, which stay zero and null here; its
        // format is set afterwards through SetFormat.
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        IDirectSoundBuffer* primary = nullptr;
        ASSERT_EQ(sound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        const WAVEFORMATEX format = Pcm(2, 16);
        EXPECT_EQ(primary->SetFormat(&format), DS_OK);
        // The primary answers for these two interfaces with its own address. The listener is left
        // out of the list, as its answer depends on the flags and its address is not checked.
        ExpectAnswersForItself(*primary, {IID_IUnknown, IID_IDirectSoundBuffer});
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

// Works without the fixture, whose own device would count as one more user and keep the output
// open.
TEST(DSound8DeviceTest, TheDeviceClosesWithItsLastUser)
{
    openaltest::UseLoopbackDevice(LOOPBACK_RATE);
    IDirectSound8* first = nullptr;
    IDirectSound8* second = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &first, nullptr), DS_OK);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DS_OK);
    // Room for one stereo frame, a sample per side.
    int16_t frame[2] = {};
    first->Release();
    // Rendering serves as the probe for an open device: it must still succeed after the first
    // release and fail after the second.
    EXPECT_TRUE(openaltest::RenderSamples(frame, 1)) << "one user is left";
    second->Release();
    EXPECT_FALSE(openaltest::RenderSamples(frame, 1));
    openaltest::UseLoopbackDevice(0);
}

TEST_F(DSound8Test, TheDeviceAnswersForItselfAndRefusesABufferOnceTheMixerHasNoVoiceLeft)
{
    ExpectAnswersForItself(*sound, {IID_IUnknown, IID_IDirectSound8});
    // The mixer plays a bounded number of sounds at once; the buffer past them is refused and
    // nothing of it is left, and a released buffer makes room again.
    constexpr int MAX_TRIED = 4096;
    WAVEFORMATEX format = Pcm(1, 16);
    // The 8 bytes are 4 mono frames. The buffers are kept tiny since their number is what counts
    // here, not their sound.
    const DSBUFFERDESC desc{sizeof desc, DSBCAPS_STATIC, 8, 0, &format, GUID_NULL};
    std::vector<IDirectSoundBuffer*> made;
    HRESULT refused = DS_OK;
    // The bound ends the loop even if no buffer is ever refused; refused then still holds DS_OK
    // and the check after the loop fails.
    while (made.size() < MAX_TRIED)
    {
        // Starts as a non-null value that is never followed, so finding null after a refusal shows
        // that the call itself cleared it.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        refused = sound->CreateSoundBuffer(&desc, &buffer, nullptr);
        if (FAILED(refused))
        {
            EXPECT_EQ(buffer, nullptr);
            break;
        }
        if (buffer == nullptr)
        {
            ADD_FAILURE() << "a buffer was made as nothing";
            break;
        }
        made.push_back(buffer);
    }
    // Running out of voices has to be reported as lack of memory, not as a bad argument, since the
    // same description worked in the rounds before.
    EXPECT_EQ(refused, DSERR_OUTOFMEMORY);
    EXPECT_GT(made.size(), 16u);
    made.back()->Release();
    made.pop_back();
    // All the other buffers are still held at this point, so success here can come only from the
    // voice that was just released.
    IDirectSoundBuffer* const again = MakeBuffer(1, 8, 0);
    EXPECT_NE(again, nullptr);
    if (again != nullptr)
    {
        again->Release();
    }
    for (IDirectSoundBuffer* const buffer : made)
    {
        buffer->Release();
    }
}

TEST(DSound8DeviceTest, OpeningFailsCleanlyWithoutASoundDevice)
{
    openaltest::SetDeviceMissing(true);
    // A non-null start value, so the null checked below must have been written by the failing
    // call.
    IDirectSound8* sound = reinterpret_cast<IDirectSound8*>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);
    // The switch outlives this test, so it is turned back for the tests that open a device after
    // it.
    openaltest::SetDeviceMissing(false);
}

TEST_F(DSound8Test, EveryCallAnswersBadArgumentsAndCallsItCannotTakeWithItsOwnError)
{
    // 8 stereo frames are 32 bytes. The table's limits follow from that: offset 32 is just past
    // the end, 33 bytes are more than the buffer holds, and 28 is where the last frame starts.
    IDirectSoundBuffer* const buffer = MakeBuffer(2, 8, 0);
    ASSERT_NE(buffer, nullptr);
    DSBUFFERDESC primaryDesc{};
    primaryDesc.dwSize = sizeof primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = Pcm(2, 16);
    WAVEFORMATEX surround = Pcm(6, 16);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 400;
    desc.lpwfxFormat = &format;
    DSBUFFERDESC shortDesc = desc;
    // One byte less than the full record; the size field is how a caller says which layout it
    // passes.
    shortDesc.dwSize = sizeof desc - 1;
    DSBUFFERDESC noFormat = desc;
    noFormat.lpwfxFormat = nullptr;
    DSBUFFERDESC huge = desc;
    // 0x10000000 is 268,435,456 bytes, or 256 MB. The format is valid, so the size alone decides
    // the refusal.
    huge.dwBufferBytes = 0x10000000;
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    DSBCAPS shortCaps{};
    shortCaps.dwSize = sizeof caps - 1;
    IDirectSoundBuffer* made = nullptr;
    IDirectSound8* device = nullptr;
    void* object = nullptr;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    DWORD value = 0;
    LONG volume = 0;
    // Any object stands for an outer one: none may be given.
    auto* const outer = static_cast<IUnknown*>(buffer);
    // Which GUID this is does not matter: the case needs one that is not null, to ask for a
    // particular device instead of the default.
    const GUID someDevice = IID_IDirectSound8;
    // The calls are stored as lambdas that capture by reference and run in table order, so order
    // matters. The lock of the whole buffer fills first, firstBytes, second and secondBytes, and
    // the Unlock right after it reads them. A new case placed between the two must not write to
    // these variables, and one placed later would change what is checked after the loop.
    const CallAnswer cases[] = {
        {"DirectSoundCreate8 into null",
         [&] { return DirectSoundCreate8(nullptr, nullptr, nullptr); }, DSERR_INVALIDPARAM},
        {"DirectSoundCreate8 of a named device",
         [&] { return DirectSoundCreate8(&someDevice, &device, nullptr); }, DSERR_INVALIDPARAM},
        {"DirectSoundCreate8 inside another object",
         [&] { return DirectSoundCreate8(nullptr, &device, outer); }, DSERR_INVALIDPARAM},
        {"device QueryInterface into null",
         [&] { return sound->QueryInterface(IID_IDirectSound8, nullptr); }, E_POINTER},
        {"device QueryInterface for a buffer",
         [&] { return sound->QueryInterface(IID_IDirectSoundBuffer, &object); }, E_NOINTERFACE},
        {"SetCooperativeLevel 0", [&] { return sound->SetCooperativeLevel(nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"SetCooperativeLevel 3", [&] { return sound->SetCooperativeLevel(nullptr, 3); },
         DSERR_INVALIDPARAM},
        {"SetCooperativeLevel normal",
         [&] { return sound->SetCooperativeLevel(nullptr, DSSCL_NORMAL); }, DS_OK},
        {"SetCooperativeLevel priority",
         [&] { return sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY); }, DS_OK},
        {"CreateSoundBuffer without a description",
         [&] { return sound->CreateSoundBuffer(nullptr, &made, nullptr); }, DSERR_INVALIDPARAM},
        {"CreateSoundBuffer into null",
         [&] { return sound->CreateSoundBuffer(&desc, nullptr, nullptr); }, DSERR_INVALIDPARAM},
        {"CreateSoundBuffer inside another object",
         [&] { return sound->CreateSoundBuffer(&desc, &made, outer); }, DSERR_INVALIDPARAM},
        {"CreateSoundBuffer of a short description",
         [&] { return sound->CreateSoundBuffer(&shortDesc, &made, nullptr); }, DSERR_INVALIDPARAM},
        {"CreateSoundBuffer without a format",
         [&] { return sound->CreateSoundBuffer(&noFormat, &made, nullptr); }, DSERR_BADFORMAT},
        {"CreateSoundBuffer of 256 MB",
         [&] { return sound->CreateSoundBuffer(&huge, &made, nullptr); }, DSERR_INVALIDPARAM},
        {"buffer QueryInterface into null",
         [&] { return buffer->QueryInterface(IID_IDirectSoundBuffer, nullptr); }, E_POINTER},
        {"buffer QueryInterface for the device",
         [&] { return buffer->QueryInterface(IID_IDirectSound8, &object); }, E_NOINTERFACE},
        {"buffer QueryInterface for the listener",
         [&] { return buffer->QueryInterface(IID_IDirectSound3DListener, &object); },
         E_NOINTERFACE},
        {"buffer GetCaps into null", [&] { return buffer->GetCaps(nullptr); }, DSERR_INVALIDPARAM},
        {"buffer GetCaps into a short record", [&] { return buffer->GetCaps(&shortCaps); },
         DSERR_INVALIDPARAM},
        {"buffer GetFormat into nothing", [&] { return buffer->GetFormat(nullptr, 0, nullptr); },
         DSERR_INVALIDPARAM},
        {"buffer GetVolume into null", [&] { return buffer->GetVolume(nullptr); },
         DSERR_INVALIDPARAM},
        {"buffer GetStatus into null", [&] { return buffer->GetStatus(nullptr); },
         DSERR_INVALIDPARAM},
        {"buffer Lock of no bytes",
         [&] { return buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"buffer Lock at the end",
         [&] { return buffer->Lock(32, 4, &first, &firstBytes, nullptr, nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"buffer Lock of more than it holds",
         [&] { return buffer->Lock(0, 33, &first, &firstBytes, nullptr, nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"buffer Lock into null",
         [&] { return buffer->Lock(0, 4, nullptr, &firstBytes, nullptr, nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"buffer Lock without a size",
         [&] { return buffer->Lock(0, 4, &first, nullptr, nullptr, nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"buffer Lock of all of it",
         [&] { return buffer->Lock(0, 32, &first, &firstBytes, &second, &secondBytes, 0); }, DS_OK},
        {"buffer Unlock of all of it",
         [&] { return buffer->Unlock(first, firstBytes, second, secondBytes); }, DS_OK},
        {"buffer SetCurrentPosition at the end", [&] { return buffer->SetCurrentPosition(32); },
         DSERR_INVALIDPARAM},
        {"buffer SetCurrentPosition before the end", [&] { return buffer->SetCurrentPosition(28); },
         DS_OK},
        {"buffer SetFormat", [&] { return buffer->SetFormat(&format); }, DSERR_INVALIDCALL},
        {"primary QueryInterface into null",
         [&] { return primary->QueryInterface(IID_IDirectSoundBuffer, nullptr); }, E_POINTER},
        {"primary QueryInterface for a secondary",
         [&] { return primary->QueryInterface(IID_IDirectSoundBuffer8, &object); }, E_NOINTERFACE},
        {"primary GetCaps into null", [&] { return primary->GetCaps(nullptr); },
         DSERR_INVALIDPARAM},
        {"primary GetCaps into a short record", [&] { return primary->GetCaps(&shortCaps); },
         DSERR_INVALIDPARAM},
        {"primary GetCurrentPosition", [&] { return primary->GetCurrentPosition(&value, &value); },
         DSERR_INVALIDCALL},
        {"primary GetFormat", [&] { return primary->GetFormat(&format, sizeof format, &value); },
         DSERR_INVALIDCALL},
        {"primary GetVolume", [&] { return primary->GetVolume(&volume); }, DSERR_INVALIDCALL},
        {"primary GetStatus into null", [&] { return primary->GetStatus(nullptr); },
         DSERR_INVALIDPARAM},
        {"primary Lock",
         [&] { return primary->Lock(0, 4, &first, &firstBytes, nullptr, nullptr, 0); },
         DSERR_INVALIDCALL},
        {"primary Play", [&] { return primary->Play(0, 0, 0); }, DSERR_INVALIDCALL},
        {"primary SetCurrentPosition", [&] { return primary->SetCurrentPosition(0); },
         DSERR_INVALIDCALL},
        {"primary SetFormat of nothing", [&] { return primary->SetFormat(nullptr); },
         DSERR_BADFORMAT},
        {"primary SetFormat of 6 channels", [&] { return primary->SetFormat(&surround); },
         DSERR_BADFORMAT},
        {"primary SetVolume", [&] { return primary->SetVolume(0); }, DSERR_INVALIDCALL},
        {"primary Stop", [&] { return primary->Stop(); }, DSERR_INVALIDCALL},
        {"primary Unlock", [&] { return primary->Unlock(first, 4, nullptr, 0); },
         DSERR_INVALIDCALL},
    };
    for (const CallAnswer& c : cases)
    {
        // Points object at a known non-null address before each call. A query for an interface
        // that is not offered must reset it to null, and the other calls must leave it as it is.
        object = &value;
        EXPECT_EQ(c.make(), c.result) << c.call;
        EXPECT_EQ(object, c.result == E_NOINTERFACE ? nullptr : &value) << c.call;
    }
    // What was refused left nothing made.
    EXPECT_EQ(made, nullptr);
    // The calls refused for a named device or an outer object were given this pointer and must not
    // have set it.
    EXPECT_EQ(device, nullptr);
    // These values are from the one lock that succeeded: all 32 bytes in a single part, with no
    // second part because nothing wrapped. They also show that the refused lock on the primary,
    // later in the table, left firstBytes alone.
    EXPECT_EQ(firstBytes, 32u);
    EXPECT_EQ(secondBytes, 0u);
    EXPECT_EQ(second, nullptr);
    primary->Release();
    buffer->Release();
}

TEST_F(DSound8Test, CapsAndFormatDescribeEachBufferAsMade)
{
    IDirectSoundBuffer* const buffer = MakeBuffer(1, 50, 0, DSBCAPS_CTRL3D);
    ASSERT_NE(buffer, nullptr);
    DSBCAPS caps;
    // Filling the record with 0xAB first means that the zeros expected below must have been
    // written by GetCaps. The size is set after the fill, as a record that states too small a size
    // is refused.
    std::memset(&caps, 0xAB, sizeof caps);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwFlags, DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC | DSBCAPS_CTRL3D);
    // 50 mono frames of 2 bytes each.
    EXPECT_EQ(caps.dwBufferBytes, 100u);
    EXPECT_EQ(caps.dwUnlockTransferRate, 0u);
    EXPECT_EQ(caps.dwPlayCpuOverhead, 0u);

    // The whole format comes back, with no extra bytes; a short copy takes only what fits.
    WAVEFORMATEX expected = Pcm(1, 16);
    WAVEFORMATEX format;
    std::memset(&format, 0xAB, sizeof format);
    DWORD written = 0;
    ASSERT_EQ(buffer->GetFormat(&format, sizeof format, &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    // The whole record is compared byte for byte, including cbSize, which Pcm leaves at zero.
    EXPECT_EQ(std::memcmp(&format, &expected, sizeof format), 0);
    std::memset(&format, 0xAB, sizeof format);
    written = 0;
    // 4 bytes hold just the format tag and the channel count, 2 bytes each. The rate after them
    // must keep its 0xAB fill, while written still reports the size of the full format.
    ASSERT_EQ(buffer->GetFormat(&format, 4, &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 0xABABABABu);
    written = 0;
    // With no destination but a place for the size, the call is a valid question about how much
    // room is needed. Leaving out both is an error, as the table of bad calls shows.
    EXPECT_EQ(buffer->GetFormat(nullptr, 0, &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    buffer->Release();

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    std::memset(&caps, 0xAB, sizeof caps);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(primary->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwFlags, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D);
    EXPECT_EQ(caps.dwBufferBytes, 0u);
    // Starts at a non-zero value, so the zero below must come from the call.
    DWORD status = 7;
    EXPECT_EQ(primary->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    primary->Release();
}

// A buffer of the pattern's frames, each side of a stereo buffer its own, a mono buffer the
// pattern's left side; 8-bit samples keep the top byte, offset by 128.
IDirectSoundBuffer* MakePatternBuffer(IDirectSound8& sound, WORD channels, WORD bits)
{
    // Works like the fixture's MakeBuffer, but each sample differs by frame and side, so a
    // shifted, swapped or dropped sample can be told apart. It returns null if the buffer cannot
    // be made.
    WAVEFORMATEX format = Pcm(channels, bits);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
    desc.dwBufferBytes = soundmaker::PATTERN_FRAMES * format.nBlockAlign;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(sound.CreateSoundBuffer(&desc, &buffer, nullptr)))
    {
        return nullptr;
    }
    void* bytes = nullptr;
    DWORD length = 0;
    buffer->Lock(0, 0, &bytes, &length, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    auto* const out = static_cast<uint8_t*>(bytes);
    for (int frame = 0; frame < soundmaker::PATTERN_FRAMES; ++frame)
    {
        for (int side = 0; side < channels; ++side)
        {
            const int16_t value = soundmaker::PatternSample(frame, side);
            // Samples are interleaved: frame 3, side 1 of a stereo buffer is sample 7, at byte 7
            // when 8-bit and at byte 14 when 16-bit.
            const int at = frame * channels + side;
            if (bits == 8)
            {
                // 8-bit PCM is unsigned with its middle at 128. The shift leaves -128 to 127 and
                // the offset moves that to 0 to 255: 1000 becomes 3 and is stored as 131, -1000
                // becomes -4 and is stored as 124.
                out[at] = static_cast<uint8_t>((value >> 8) + 128);
            }
            else
            {
                std::memcpy(out + at * 2, &value, sizeof value);
            }
        }
    }
    buffer->Unlock(bytes, length, nullptr, 0);
    return buffer;
}

TEST_F(DSound8Test, ALoopingStereoBufferIsHeardSampleForSampleAtItsVolumeAndNotOnceReleased)
{
    using soundmaker::PATTERN_FRAMES;
    // Each gain is 10 to the power of volume / 2000: -600 gives 0.501187 and -2000 gives 0.1.
    const struct
    {
        const char* what;
        WORD bits;
        LONG volume;
        double gain;
    } cases[] = {{"16-bit, full", 16, 0, 1.0},
                 {"16-bit, -600", 16, -600, 0.501187},
                 {"8-bit, full", 8, 0, 1.0},
                 {"8-bit, -2000", 8, -2000, 0.1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Gives the 16-bit value the buffer really holds for a sample. An 8-bit buffer lost the
        // low byte when it was filled, so 1000 was kept as 3 steps of 256 and is expected back as
        // 768.
        const auto stored = [&c](int frame, int side)
        {
            const int16_t value = soundmaker::PatternSample(frame, side);
            return c.bits == 8 ? static_cast<int16_t>((value >> 8) * 256) : value;
        };
        IDirectSoundBuffer* const buffer = MakePatternBuffer(*sound, 2, c.bits);
        ASSERT_NE(buffer, nullptr);
        // Set before Play, so the sound starts out towards its final gain and the settling render
        // covers the whole ramp.
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        Render(SETTLE_FRAMES);
        // Two lengths of the pattern hold each frame twice and cross the loop's join, wherever the
        // settling render left the position.
        EXPECT_EQ(
            soundmaker::SamplesUnlike(Render(PATTERN_FRAMES * 2), PATTERN_FRAMES, c.gain, stored),
            0u);
        // Released while still looping, without Stop: letting go of the last reference has to
        // silence the sound by itself.
        buffer->Release();
        Render(SETTLE_FRAMES);
        EXPECT_LT(Level(Render(256)), soundmaker::SILENCE);
    }
}

// The mixer shapes a mono sound on its way to the middle of the stereo mix, but it is heard
// alike on either side.
TEST_F(DSound8Test, AMonoBufferIsHeardAlikeOnBothSides)
{
    for (const WORD bits : {WORD{16}, WORD{8}})
    {
        SCOPED_TRACE(bits);
        IDirectSoundBuffer* const buffer = MakePatternBuffer(*sound, 1, bits);
        ASSERT_NE(buffer, nullptr);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        Render(SETTLE_FRAMES);
        const std::vector<int16_t> heard = Render(soundmaker::PATTERN_FRAMES * 2);
        // Render returns interleaved stereo, so two rounds of the pattern give four values for
        // each pattern frame, even from a mono buffer.
        ASSERT_EQ(heard.size(), soundmaker::PATTERN_FRAMES * 4u);
        int unlike = 0;
        for (size_t frame = 0; frame < heard.size() / 2; ++frame)
        {
            // The two sides may differ by the mixer's dither, so they are compared within that
            // tolerance and not for equality.
            unlike += std::abs(heard[frame * 2] - heard[frame * 2 + 1]) <= soundmaker::DITHER_STEPS
                          ? 0
                          : 1;
        }
        EXPECT_EQ(unlike, 0);
        // Two silent sides would also be alike, so the sound must be clearly audible for the
        // comparison to mean anything.
        EXPECT_GT(Level(heard), 2000.0);
        buffer->Release();
    }
}
} // namespace
