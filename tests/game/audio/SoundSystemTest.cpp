/*
 * Runs the sound system on a loopback device, which plays only what a test renders, and on a
 * missing device. A test starts a looping sample through the system and then watches the handle,
 * the worker's offsets or the volume of the sound buffer. Init creates the worker that the other
 * calls rely on. Shutdown and a second Init take that worker away, while handles still held keep
 * their objects alive but invalid.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "dsound8/DSound8.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundWorker.h"
#include "game/audio/WaveSound.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"

namespace
{
using soundmaker::LOOPBACK_RATE;

const soundmaker::Bytes LOOP =
    soundmaker::Wave({1, 2, LOOPBACK_RATE, 16}, soundmaker::Constant16(4000, 2, 6000));

class SoundSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device has to be chosen before Init, which opens it.
        openaltest::UseLoopbackDevice(LOOPBACK_RATE);
        ASSERT_TRUE(system.Init(nullptr));
    }
    SoundHandle PlayLoop(int volume = 0)
    {
        return system.PlaySampleFromMemory(LOOP.data(), static_cast<unsigned long>(LOOP.size()),
                                           "loop", true, volume);
    }
    LONG BufferVolume(const SoundHandle& handle)
    {
        // DirectSound volumes run from -10000 to 0, so the starting value 1 shows when GetVolume
        // wrote nothing. The cast requires a handle that holds a sample.
        LONG volume = 1;
        static_cast<WaveSound*>(handle.Get())->GetBuffer()->GetVolume(&volume);
        return volume;
    }

    SoundSystem system;
};

// Init reports failure and leaves no worker. The calls after it must cope with that: loads return
// empty handles and the rest does nothing.
TEST(SoundSystemDeviceTest, WithoutASoundDeviceTheSystemStaysSilentAndEveryLoadIsEmpty)
{
    openaltest::SetDeviceMissing(true);
    SoundSystem system;
    EXPECT_FALSE(system.Init(nullptr));
    EXPECT_EQ(system.GetWorker(), nullptr);
    EXPECT_FALSE(system
                     .PlaySampleFromMemory(LOOP.data(), static_cast<unsigned long>(LOOP.size()),
                                           "loop", true, 0)
                     .IsValid());
    EXPECT_FALSE(system.PlaySampleFile("sound/none.wav", false, 0).IsValid());
    EXPECT_FALSE(system.PlayStream("music/none.mp3", true, 0).IsValid());
    system.PauseAll(0);
    system.ResumeAll(0);
    system.SetSfxVolume(-100);
    system.SetMusicVolume(-100);
    openaltest::SetDeviceMissing(false);
}

TEST_F(SoundSystemTest, TheEffectsOffsetIsClampedAndTheMusicOffsetIsNot)
{
    system.SetSfxVolume(200);
    EXPECT_EQ(system.GetWorker()->GetSfxOffset(), 0);
    // The effects offset is held within -10000 and 0, so 200 becomes 0 and -20000 becomes -10000,
    // while a music offset of 1000 is kept as given.
    system.SetSfxVolume(-20000);
    EXPECT_EQ(system.GetWorker()->GetSfxOffset(), -10000);
    system.SetMusicVolume(1000);
    EXPECT_EQ(system.GetWorker()->GetMusicOffset(), 1000);
}

TEST_F(SoundSystemTest, ASampleGetsItsVolumePlusTheEffectsOffsetAndASumOutOfRangeIsRefused)
{
    const SoundHandle handle = PlayLoop(-500);
    ASSERT_TRUE(handle.IsPlaying());
    EXPECT_EQ(BufferVolume(handle), -500);
    // The buffer gets the sum of both values: -500 - 1000 = -1500.
    system.SetSfxVolume(-1000);
    EXPECT_EQ(BufferVolume(handle), -1500);
    // Here the sum is -500 - 9800 = -10300, below the lowest volume, so the buffer keeps its
    // former -1500.
    system.SetSfxVolume(-9800);
    EXPECT_EQ(BufferVolume(handle), -1500);
}

TEST_F(SoundSystemTest, PauseAllAndResumeAllHoldAndContinueEverySound)
{
    const SoundHandle handle = PlayLoop();
    system.PauseAll(0);
    EXPECT_FALSE(handle.IsPlaying());
    EXPECT_TRUE(handle.Get()->IsPaused());
    // Resuming only the streams must leave this paused sample alone.
    system.ResumeStreams(0);
    EXPECT_FALSE(handle.IsPlaying());
    system.ResumeAll(0);
    EXPECT_TRUE(handle.IsPlaying());
}

TEST_F(SoundSystemTest, AShutdownLeavesHeldHandlesAsObjectsThatAreNoLongerValid)
{
    const SoundHandle handle = PlayLoop();
    ASSERT_TRUE(handle.IsValid());
    system.Shutdown(0, true);
    EXPECT_EQ(system.GetWorker(), nullptr);
    // Nothing holds the sound device any more: it is closed.
    int16_t frame[2] = {};
    EXPECT_FALSE(openaltest::RenderSamples(frame, 1));
    // A second shutdown finds no worker and must change nothing.
    system.Shutdown(0, true);
    EXPECT_NE(handle.Get(), nullptr);
    EXPECT_FALSE(handle.IsValid());
    // The object outlives the worker through the handle, and playing it has no effect.
    handle.Get()->Play(true);
    EXPECT_FALSE(handle.IsPlaying());
}

TEST_F(SoundSystemTest, AWaitingShutdownEndsSoonAfterTheFadeEvenWhenASoundGoesOn)
{
    const SoundHandle handle = PlayLoop();
    // The loopback device plays only what is rendered, so the looping sound never ends.
    const auto start = std::chrono::steady_clock::now();
    system.Shutdown(100, true);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The bound lies well above the 100 ms fade, yet fails a shutdown that waits for the loop to
    // end.
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(SoundSystemTest, ASecondInitStartsFromScratch)
{
    const SoundHandle handle = PlayLoop();
    // A repeated Init drops the old sounds: the earlier handle turns invalid and the cache is
    // empty, but new sounds play.
    ASSERT_TRUE(system.Init(nullptr));
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(system.GetWorker()->GetCache().empty());
    EXPECT_TRUE(PlayLoop().IsPlaying());
}
} // namespace
