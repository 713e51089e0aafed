/*
 * Samples held in memory or on disk are played through a SoundSystem on a loopback device, and the
 * rendered output is measured to see what is really heard. Sound moves on only as far as a test
 * calls Render, which makes the end of a sample predictable. The cache listing shows when a sound
 * is copied, kept or dropped, which depends on whether it is still playing and whether a handle
 * holds it. Looping sounds serve for level measurements, since they cannot run out between two
 * renders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dsound8/DSound8.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundWorker.h"
#include "game/audio/WaveSound.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"

namespace
{
using soundmaker::Bytes;
using soundmaker::Level;
using soundmaker::LOOPBACK_RATE;
using soundmaker::Render;

constexpr int16_t VALUE = 6000;
constexpr int SHORT_FRAMES = 2000;
// Rendered and thrown away after a start, stop or volume change, so that the following measurement
// does not catch the transition.
constexpr int SETTLE_FRAMES = 1024;

// A constant value in every frame makes the expected level simply VALUE times the gain.
const Bytes STEREO =
    soundmaker::Wave({1, 2, LOOPBACK_RATE, 16}, soundmaker::Constant16(SHORT_FRAMES, 2, VALUE));
const Bytes MONO =
    soundmaker::Wave({1, 1, LOOPBACK_RATE, 16}, soundmaker::Constant16(SHORT_FRAMES, 1, VALUE));
// 8-bit WAVE samples are unsigned with silence at 0x80, so 0xC0 is 64 above the middle, half of
// full scale.
const Bytes MONO8_WAVE = soundmaker::Wave({1, 1, LOOPBACK_RATE, 8}, Bytes(SHORT_FRAMES, 0xC0));

class WaveSoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device has to be chosen before Init opens it.
        openaltest::UseLoopbackDevice(LOOPBACK_RATE);
        ASSERT_TRUE(system.Init(nullptr));
    }
    SoundHandle Play(const Bytes& image, const char* name, bool loop = false, int volume = 0)
    {
        return system.PlaySampleFromMemory(image.data(), static_cast<unsigned long>(image.size()),
                                           name, loop, volume);
    }
    // Names come in cache order, and the tests compare that order as well.
    std::vector<std::string> CachedNames() const
    {
        std::vector<std::string> names;
        for (const SoundWorker::Entry& entry : system.GetWorker()->GetCache())
        {
            names.push_back(entry.name);
        }
        return names;
    }

    SoundSystem system;
};

TEST_F(WaveSoundTest, AMemoryImageIsCachedApartFromAFileOfTheSameName)
{
    const std::string folder = soundmaker::ScratchPath("wavesound_files");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/plant.wav";
    soundmaker::WriteFile(path, STEREO);
    const SoundHandle fromMemory = system.LoadSampleFromMemory(
        STEREO.data(), static_cast<unsigned long>(STEREO.size()), path.c_str());
    ASSERT_TRUE(fromMemory.IsValid());
    const SoundHandle fromFile = system.LoadSampleFile(path.c_str());
    ASSERT_TRUE(fromFile.IsValid());
    EXPECT_NE(fromFile.Get(), fromMemory.Get());
    // Samples from memory are cached under their name with "#mem" added, so the same path can
    // stand for both sources.
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{path + "#mem", path}));
}

TEST_F(WaveSoundTest, MonoSamplesGetPositioningAndStereoSamplesDoNot)
{
    const SoundHandle mono =
        system.LoadSampleFromMemory(MONO.data(), static_cast<unsigned long>(MONO.size()), "mono");
    const SoundHandle stereo = system.LoadSampleFromMemory(
        STEREO.data(), static_cast<unsigned long>(STEREO.size()), "stereo");
    ASSERT_TRUE(mono.IsValid());
    ASSERT_TRUE(stereo.IsValid());
    // Mono is the layout that can be placed in space; stereo already fixes its two sides.
    EXPECT_TRUE(static_cast<WaveSound*>(mono.Get())->Has3D());
    EXPECT_FALSE(static_cast<WaveSound*>(stereo.Get())->Has3D());
}

TEST_F(WaveSoundTest, ASampleStillSoundingIsCopiedAndIdleCopiesGoAtTheNextLoad)
{
    SoundHandle first = Play(STEREO, "click");
    // The first click is still sounding, so this one needs a sound of its own under the same name.
    const SoundHandle second = Play(STEREO, "click");
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"click#mem", "click#mem"}));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(first.IsPlaying());
    ASSERT_TRUE(second.IsPlaying());
    // From here nobody holds the first sound, but it stays cached until a later load clears it
    // out.
    first.Release();
    // 6000 frames are well past the end of a 2000-frame sample.
    Render(SHORT_FRAMES * 3);
    EXPECT_FALSE(second.IsPlaying());
    // Still held, so it stays; the other one goes.
    Play(MONO, "other").Release();
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"click#mem", "other#mem"}));
}

TEST_F(WaveSoundTest, ASampleThatFinishedAndIsHeldByNobodyIsReadAgain)
{
    Play(STEREO, "click").Release();
    Render(SHORT_FRAMES * 3);
    const SoundHandle again = Play(STEREO, "click");
    // One entry, not two: the finished and unheld sound was dropped before the new one was added.
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"click#mem"}));
    EXPECT_TRUE(again.IsPlaying());
}

TEST_F(WaveSoundTest, ACopyOfAHeldSampleSoundsLikeTheOriginal)
{
    // This one is never played. Being held is enough for the next play to get a copy.
    const SoundHandle original = system.LoadSampleFromMemory(
        STEREO.data(), static_cast<unsigned long>(STEREO.size()), "click");
    const SoundHandle played = Play(STEREO, "click", true);
    ASSERT_TRUE(played.IsValid());
    EXPECT_NE(played.Get(), original.Get());
    Render(SETTLE_FRAMES);
    // The wide margin of 30 percent tells a copy with sound from a silent one; exact gains are
    // checked in the mix test.
    EXPECT_NEAR(Level(Render(1024)), VALUE, VALUE * 0.3);
}

TEST_F(WaveSoundTest, TheLevelFollowsTheVolumeAndAStoppedSampleIsSilent)
{
    const SoundHandle handle = Play(STEREO, "loop", true);
    Render(SETTLE_FRAMES);
    const double full = Level(Render(1024));
    EXPECT_GT(full, VALUE * 0.5);
    handle.Get()->SetVolume(-600, 0);
    Render(SETTLE_FRAMES);
    // Volume is in hundredths of a decibel: -600 is -6 dB, a factor of 10^(-6/20) = 0.501.
    // Dividing by the full level leaves out whatever gain the output adds.
    EXPECT_NEAR(Level(Render(1024)) / full, 0.501, 0.02);
    handle.Stop(0);
    Render(SETTLE_FRAMES);
    EXPECT_LT(Level(Render(1024)), soundmaker::SILENCE);
    EXPECT_FALSE(handle.IsPlaying());
}

TEST_F(WaveSoundTest, EightBitMonoSamplesPlay)
{
    const SoundHandle handle = Play(MONO8_WAVE, "eight", true);
    ASSERT_TRUE(handle.IsPlaying());
    Render(SETTLE_FRAMES);
    EXPECT_GT(Level(Render(1024)), 1000.0);
}

TEST_F(WaveSoundTest, BrokenOrUnplayableSamplesGiveAnEmptyHandleAndAreNotCached)
{
    Bytes cut = STEREO;
    // Thirty bytes end inside the format, so the image cannot be parsed.
    cut.resize(30);
    // A well-formed file in a non-PCM format: it can be read but not played.
    const Bytes adpcm = soundmaker::Riff(
        "WAVE", {soundmaker::Chunk("fmt ", soundmaker::FormatData({2, 1, LOOPBACK_RATE, 4})),
                 soundmaker::Chunk("data", Bytes(100, 1))});
    // The format is fine, but there is nothing to play.
    const Bytes empty = soundmaker::Wave({1, 1, LOOPBACK_RATE, 16}, Bytes{});
    for (const Bytes* image : std::vector<const Bytes*>{&cut, &adpcm, &empty})
    {
        EXPECT_FALSE(Play(*image, "broken").IsValid());
    }
    EXPECT_FALSE(
        system.PlaySampleFile(soundmaker::ScratchPath("missing.wav").c_str(), false, 0).IsValid());
    EXPECT_TRUE(CachedNames().empty());
}

TEST_F(WaveSoundTest, TheMixHoldsEverySampleOfEachSoundAtItsVolume)
{
    std::vector<int16_t> samples;
    for (int frame = 0; frame < soundmaker::PATTERN_FRAMES; ++frame)
    {
        // Left then right for each frame, the interleaved order of stereo PCM.
        samples.push_back(soundmaker::PatternSample(frame, 0));
        samples.push_back(soundmaker::PatternSample(frame, 1));
    }
    const Bytes pattern = soundmaker::Wave({1, 2, LOOPBACK_RATE, 16}, soundmaker::Pcm16(samples));
    const std::string path = soundmaker::ScratchPath("wavesound_pattern.wav");
    soundmaker::WriteFile(path, pattern);
    // The gain is copies * 10^((volume + sfxOffset) / 2000). For example, -200 with an offset of
    // -400 gives -600 and 0.501187, and two copies at -600 give 1.002374.
    const struct
    {
        const char* what;
        int copies; // sounds of the pattern playing at once
        bool fromFile;
        int volume;
        int sfxOffset;
        double gain;
    } cases[] = {{"one from memory", 1, false, 0, 0, 1.0},
                 {"one from the file", 1, true, 0, 0, 1.0},
                 {"one at -600", 1, false, -600, 0, 0.501187},
                 {"one at -200 with the effects 400 lower", 1, true, -200, -400, 0.501187},
                 {"the first and a copy of it", 2, false, 0, 0, 2.0},
                 {"the first and a copy of it from the file", 2, true, -600, 0, 1.002374}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set in every case, because the system is shared and the offset of an earlier case would
        // otherwise stay.
        system.SetSfxVolume(c.sfxOffset);
        std::vector<SoundHandle> playing;
        for (int copy = 0; copy < c.copies; ++copy)
        {
            // No frame is rendered between the starts, so two copies run in step and their samples
            // add up to exactly twice the value.
            playing.push_back(c.fromFile ? system.PlaySampleFile(path.c_str(), true, c.volume)
                                         : Play(pattern, "pattern", true, c.volume));
            ASSERT_TRUE(playing.back().IsPlaying());
        }
        Render(SETTLE_FRAMES);
        // Two full periods are rendered, so the point where the loop joins is compared as well.
        EXPECT_EQ(soundmaker::SamplesUnlike(Render(soundmaker::PATTERN_FRAMES * 2),
                                            soundmaker::PATTERN_FRAMES, c.gain,
                                            soundmaker::PatternSample),
                  0u);
        for (const SoundHandle& sound : playing)
        {
            // These sounds loop, so one left running would be mixed into the next case.
            sound.Stop(0);
        }
        Render(SETTLE_FRAMES);
    }
    std::remove(path.c_str());
}
} // namespace
