/*
 * Checks the fades, pauses and reference counting of a single sound without audio output or
 * waiting. A recording sound notes each volume and operation that reaches it, and the test moves
 * the tick count and steps the fade itself. A fade keeps a start time and two levels, and the
 * worker counts how many are running. Fades to or from silence use a floor of -4000 for their
 * ramp, so expected levels follow from simple proportions.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/audio/SoundWorker.h"
#include "support/audio/RecordingSound.h"
#include "win32/Win32Time.h"

namespace
{
using soundmaker::RecordingSound;

// Sounds on a worker whose thread never runs, on a tick count the test sets.
class SoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock reads the tick member on each call, so a test moves time by assigning to it.
        win32test::SetTickCount([this] { return tick; });
        sound = new RecordingSound(&worker);
        // This handle keeps the raw pointer valid until TearDown.
        handle = SoundHandle(sound);
    }
    void TearDown() override
    {
        handle.Release();
        // The clock function captures this fixture and must not outlive it.
        win32test::ResetClocks();
    }
    // Does the worker thread's part: time moves first, then the fade is brought up to that time.
    void StepTo(uint32_t now)
    {
        tick = now;
        sound->UpdateFade(now);
    }

    uint32_t tick = 5000;
    SoundWorker worker;
    RecordingSound* sound = nullptr;
    SoundHandle handle;
};

TEST_F(SoundTest, AFadeOutRunsLinearlyToTheFloorThenEndsSilentAndStopsOnce)
{
    sound->Play(false);
    sound->Stop(1000);
    EXPECT_EQ(worker.GetRunningFades(), 1);
    // Halfway through 1000 ms the ramp from 0 to -4000 stands at -2000. At the end it drops from
    // the floor to full silence, and only then is the sound stopped.
    StepTo(5500);
    EXPECT_EQ(sound->GetOwnVolume(), -2000);
    EXPECT_EQ(sound->applied.back(), -2000);
    EXPECT_EQ(sound->stops, 0);
    StepTo(6000);
    EXPECT_EQ(sound->GetOwnVolume(), SOUND_VOLUME_SILENT);
    EXPECT_EQ(sound->applied.back(), SOUND_VOLUME_SILENT);
    EXPECT_EQ(sound->stops, 1);
    EXPECT_EQ(worker.GetRunningFades(), 0);
    // A step after the end must not stop the sound a second time.
    StepTo(7000);
    EXPECT_EQ(sound->stops, 1);
    EXPECT_FALSE(sound->IsFading());
}

TEST_F(SoundTest, AFadedResumeStartsSilentAndRisesFromTheFloorToTheOwnLevel)
{
    sound->SetVolume(-1000, 0);
    sound->Play(true);
    sound->Pause(0);
    EXPECT_EQ(sound->pauses, 1);
    // The sound is set to silence before it resumes its ramp; otherwise a moment at the old level
    // could be heard.
    sound->Resume(500);
    EXPECT_EQ(sound->applied.back(), SOUND_VOLUME_SILENT);
    EXPECT_EQ(sound->resumes, 1);
    StepTo(5100);
    // From -4000 to -1000 over 500 ms: a fifth of the way.
    EXPECT_EQ(sound->GetOwnVolume(), -3400);
    StepTo(5500);
    EXPECT_EQ(sound->GetOwnVolume(), -1000);
    EXPECT_FALSE(sound->IsFading());
    EXPECT_TRUE(sound->playing) << "the end of a fade up leaves the sound playing";
    EXPECT_EQ(sound->pauses, 1);
    EXPECT_EQ(sound->stops, 0);
}

TEST_F(SoundTest, AFadedResumeAtFullVolumeGivesTheRampOfTheFloor)
{
    sound->Play(true);
    sound->Pause(0);
    sound->Resume(500);
    // A fifth of the way from -4000 to 0 is -3200.
    StepTo(5100);
    EXPECT_EQ(sound->GetOwnVolume(), -3200);
    // The fade ended at 5500; a late step must land on the target level, not beyond it.
    StepTo(5600);
    EXPECT_EQ(sound->GetOwnVolume(), 0);
}

TEST_F(SoundTest, AResumeAfterAFadingPauseReturnsToTheOwnLevel)
{
    sound->SetVolume(-700, 0);
    sound->Play(true);
    sound->Pause(200);
    StepTo(5200);
    EXPECT_EQ(sound->pauses, 1);
    // The fade has overwritten the current level with silence, so the resume can only return to
    // -700 if that level was remembered apart from it.
    EXPECT_EQ(sound->GetOwnVolume(), SOUND_VOLUME_SILENT);
    sound->Resume(0);
    EXPECT_EQ(sound->GetOwnVolume(), -700);
    EXPECT_EQ(sound->applied.back(), -700);
    EXPECT_TRUE(sound->playing);
}

// A sound that never played is not marked as paused, so the resume finds nothing to continue.
TEST_F(SoundTest, PausingASoundThatIsNotPlayingDoesNothingAndSoDoesTheResume)
{
    sound->Pause(0);
    EXPECT_FALSE(sound->IsPaused());
    sound->Resume(0);
    EXPECT_EQ(sound->pauses, 0);
    EXPECT_EQ(sound->resumes, 0);
}

TEST_F(SoundTest, VolumesAreClampedToSilenceAndFull)
{
    struct Case
    {
        int asked;
        int stored;
    };
    for (const Case& test : {Case{300, 0}, Case{-12000, -10000}, Case{-500, -500}, Case{0, 0}})
    {
        sound->SetVolume(test.asked, 0);
        EXPECT_EQ(sound->GetOwnVolume(), test.stored) << test.asked;
        EXPECT_EQ(sound->applied.back(), test.stored) << test.asked;
    }
}

TEST_F(SoundTest, FadesRunAcrossTheWrapOfTheTickCountAndFromTickZero)
{
    // From 0xFFFFFF00, 500 ticks later the counter has wrapped to 244; unsigned subtraction still
    // gives 500 elapsed, half of the way from -4000 to 0. A start at tick 0 must not be taken for
    // no fade.
    for (const uint32_t start : {0xFFFFFF00u, 0u})
    {
        tick = start;
        sound->SetVolume(-4000, 0);
        sound->SetVolume(0, 1000);
        StepTo(start + 500);
        EXPECT_TRUE(sound->IsFading()) << start;
        EXPECT_EQ(sound->GetOwnVolume(), -2000) << start;
        StepTo(start + 1000);
        EXPECT_FALSE(sound->IsFading()) << start;
        EXPECT_EQ(sound->GetOwnVolume(), 0) << start;
    }
}

TEST_F(SoundTest, AFadeThatReplacesARunningOneIsCountedOnce)
{
    sound->Play(false);
    sound->SetVolume(-3000, 400);
    // The stop replaces the volume fade while that is running. The count stays 1, and the fade
    // ends after the new 300 ms, not the old 400.
    sound->Stop(300);
    EXPECT_EQ(worker.GetRunningFades(), 1);
    StepTo(5300);
    EXPECT_EQ(worker.GetRunningFades(), 0);
    EXPECT_EQ(sound->stops, 1);
}

TEST_F(SoundTest, StopWithoutAFadeOrOfASilentSoundActsAtOnce)
{
    // The sound was never played, so there is nothing to fade and the stop acts immediately
    // despite its 500 ms.
    sound->Stop(500);
    EXPECT_EQ(sound->stops, 1);
    EXPECT_EQ(worker.GetRunningFades(), 0);
    sound->Play(false);
    sound->Stop(0);
    EXPECT_EQ(sound->stops, 2);
}

// The shortest fade is one millisecond: every operation that takes a fade starts one for it,
// and none for no time at all, or less.
TEST_F(SoundTest, EveryOperationFadesForAMillisecondAndActsAtOnceForNone)
{
    // A fade down leaves the applied volume at -600 until its first step, while a faded resume
    // applies silence at once. Zero and negative times start no fade.
    const struct
    {
        const char* operation;
        void (Sound::*call)(int);
        int fadeMs;
        bool fades;
        int volume; // applied right after the call
    } cases[] = {{"stop", &Sound::Stop, 1, true, -600},
                 {"stop", &Sound::Stop, 0, false, -600},
                 {"pause", &Sound::Pause, 1, true, -600},
                 {"pause", &Sound::Pause, 0, false, -600},
                 {"resume", &Sound::Resume, 1, true, SOUND_VOLUME_SILENT},
                 {"resume", &Sound::Resume, 0, false, -600},
                 {"resume", &Sound::Resume, -5, false, -600}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.operation << " over " << c.fadeMs << " ms");
        // Undoes the level the previous case left behind, since all cases share one sound.
        sound->SetVolume(-600, 0);
        sound->Play(true);
        if (c.call == &Sound::Resume)
        {
            // Only a paused sound can be resumed, so this case needs a pause first.
            sound->Pause(0);
        }
        (sound->*c.call)(c.fadeMs);
        EXPECT_EQ(sound->IsFading(), c.fades);
        EXPECT_EQ(worker.GetRunningFades(), c.fades ? 1 : 0);
        EXPECT_EQ(sound->applied.back(), c.volume);
        // One step past the fade ends whatever runs.
        StepTo(tick + 1);
        EXPECT_FALSE(sound->IsFading());
        EXPECT_EQ(worker.GetRunningFades(), 0);
    }
    const struct
    {
        int fadeMs;
        bool fades;
        // With 1 ms the old -600 is still applied right after the call; without a fade -900 is
        // applied at once. Both reach -900 after the step.
        int volume;
    } volumes[] = {{1, true, -600}, {0, false, -900}, {-1, false, -900}};
    for (const auto& c : volumes)
    {
        SCOPED_TRACE(c.fadeMs);
        sound->SetVolume(-600, 0);
        sound->SetVolume(-900, c.fadeMs);
        EXPECT_EQ(sound->IsFading(), c.fades);
        EXPECT_EQ(sound->applied.back(), c.volume);
        StepTo(tick + 1);
        EXPECT_EQ(sound->GetOwnVolume(), -900);
    }
}

TEST_F(SoundTest, ADetachedSoundIgnoresEveryOperation)
{
    // Cuts the sound off from its worker; later operations must neither reach the recorder nor
    // start a fade.
    sound->Detach();
    sound->Play(false);
    sound->SetVolume(-100, 0);
    sound->Stop(100);
    EXPECT_EQ(sound->plays, 0);
    EXPECT_TRUE(sound->applied.empty());
    EXPECT_EQ(sound->stops, 0);
}

TEST(SoundHandleTest, HandlesCountTheSoundAndTheLastOneDeletesIt)
{
    SoundWorker worker;
    bool deleted = false;
    // The flag lies outside the sound, so it can still be read once the sound is gone.
    auto* const sound = new RecordingSound(&worker, &deleted);
    SoundHandle first(sound);
    {
        const SoundHandle copy = first;
        EXPECT_EQ(sound->GetRefCount(), 2u);
    }
    EXPECT_EQ(sound->GetRefCount(), 1u);
    SoundHandle& same = first;
    // Self-assignment at a count of 1: letting go of the old sound before taking the new one would
    // delete it here.
    first = same;
    EXPECT_FALSE(deleted);
    EXPECT_EQ(sound->GetRefCount(), 1u);
    SoundHandle second;
    second = first;
    first.Release();
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_FALSE(deleted);
    // Assigning an empty handle gives up the last reference, which deletes the sound; the raw
    // pointer must not be used after this.
    second = SoundHandle();
    EXPECT_TRUE(deleted);
}

TEST(SoundHandleTest, AnEmptyOrInvalidHandleIsNeitherValidNorPlaying)
{
    SoundWorker worker;
    const SoundHandle empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsPlaying());
    // Stopping an empty handle must do nothing.
    empty.Stop(0);
    auto* const sound = new RecordingSound(&worker);
    const SoundHandle held(sound);
    sound->playing = true;
    EXPECT_TRUE(held.IsPlaying());
    // The sound still says it is playing, but validity is asked first, and the stop does not reach
    // it either.
    sound->valid = false;
    EXPECT_FALSE(held.IsPlaying());
    held.Stop(0);
    EXPECT_EQ(sound->stops, 0);
}
} // namespace
