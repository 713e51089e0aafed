/*
 * Tests the sound cache and the worker's thread with recording sounds in place of real ones.
 * Without Start the worker is a plain container, so purging, lookup and offsets are checked step
 * by step. After Start its thread steps fades and passes on stream events, and the tests wait for
 * the results with a time limit. From then on sounds are shared between threads, and a SoundLock
 * guards most reads and changes of them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/audio/SoundWorker.h"
#include "support/audio/RecordingSound.h"

namespace
{
using soundmaker::RecordingSound;

// Waits up to five seconds for the condition.
bool Eventually(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the time, so one that already holds succeeds without a sleep.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The cache holds the only reference to the sound. The returned pointer is therefore valid only
// until a purge drops the entry or the worker goes.
RecordingSound* Cache(SoundWorker& worker, const char* name, SoundKind kind = SoundKind::Sample)
{
    auto* const sound = new RecordingSound(&worker);
    sound->kind = kind;
    worker.Insert(name, SoundHandle(sound));
    return sound;
}

TEST(SoundWorkerTest, APurgeRemovesEveryIdleEntryThatOnlyTheCacheHolds)
{
    SoundWorker worker;
    RecordingSound* const idle = Cache(worker, "idle");
    RecordingSound* const playing = Cache(worker, "playing");
    playing->playing = true;
    RecordingSound* const paused = Cache(worker, "paused");
    paused->playing = true;
    // A paused sound no longer counts as playing, so it goes with the purge.
    paused->Pause(0);
    RecordingSound* const held = Cache(worker, "held");
    // A second reference is enough to keep an idle sound.
    const SoundHandle holder(held);
    RecordingSound* const broken = Cache(worker, "broken");
    // An invalid sound is removed even though its playing flag is set.
    broken->valid = false;
    broken->playing = true;
    static_cast<void>(idle);

    worker.Purge();
    std::vector<std::string> left;
    for (const SoundWorker::Entry& entry : worker.GetCache())
    {
        left.push_back(entry.name);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"playing", "held"}));
}

TEST(SoundWorkerTest, SamplesAreFoundByTheirExactNameOnly)
{
    SoundWorker worker;
    RecordingSound* const first = Cache(worker, "sound/click.wav");
    // The second entry under the same name must not hide the first one.
    Cache(worker, "sound/click.wav");
    Cache(worker, "music/menu.mp3", SoundKind::Stream);
    Cache(worker, "");
    const SoundHandle* const found = worker.FindSample("sound/click.wav");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Get(), first);
    EXPECT_EQ(worker.FindSample("sound/CLICK.wav"), nullptr);
    EXPECT_EQ(worker.FindSample("music/menu.mp3"), nullptr);
    // An entry with an empty name exists, yet an empty name never finds a sample.
    EXPECT_EQ(worker.FindSample(""), nullptr);
}

TEST(SoundWorkerTest, OffsetsReapplyEveryValidSoundsOwnVolume)
{
    SoundWorker worker;
    RecordingSound* const quiet = Cache(worker, "quiet");
    quiet->SetVolume(-800, 0);
    RecordingSound* const gone = Cache(worker, "gone");
    gone->valid = false;
    worker.SetSfxOffset(-300);
    EXPECT_EQ(worker.GetSfxOffset(), -300);
    // The sound receives its own volume again, not the sum -1100. The first -800 comes from
    // SetVolume, the second from the new offset.
    EXPECT_EQ(quiet->applied, (std::vector<int>{-800, -800}));
    EXPECT_TRUE(gone->applied.empty());
    worker.SetMusicOffset(1000);
    EXPECT_EQ(worker.GetMusicOffset(), 1000);
    // A changed music offset reapplies the volume of this sample as well, which makes three calls.
    EXPECT_EQ(quiet->applied.size(), 3u);
}

TEST(SoundWorkerTest, TheThreadStepsFadesToTheirEndAndThenGoesIdle)
{
    SoundWorker worker;
    ASSERT_TRUE(worker.Start());
    RecordingSound* const sound = Cache(worker, "fading");
    sound->Play(false);
    sound->Stop(150);
    ASSERT_TRUE(Eventually(
        [&]
        {
            // The thread changes the counter, so it is read under the lock, which is released
            // again between two tries.
            SoundLock lock(worker);
            return sound->stops == 1;
        }));
    EXPECT_EQ(worker.GetRunningFades(), 0);
    SoundLock lock(worker);
    EXPECT_EQ(sound->applied.back(), SOUND_VOLUME_SILENT);
}

TEST(SoundWorkerTest, TheThreadHandsAStreamItsSignalledEvent)
{
    SoundWorker worker;
    ASSERT_TRUE(worker.Start());
    // An auto-reset event, not signalled at first: one SetEvent ends one wait, so exactly one
    // event may reach the stream.
    const HANDLE event = CreateEventA(nullptr, 0, 0, nullptr);
    auto* const stream = new RecordingSound(&worker);
    // The kind and the handle are set before the insertion, because the thread can look at the
    // sound right after it.
    stream->kind = SoundKind::Stream;
    stream->eventHandle = event;
    worker.Insert("stream", SoundHandle(stream));
    // Once the thread has looked at the cache after the insertion, it waits on the handle.
    ASSERT_TRUE(Eventually([&] { return stream->handleRequests >= 1; }));
    SetEvent(event);
    EXPECT_TRUE(Eventually([&] { return stream->events == 1; }));
    SoundLock lock(worker);
    // Taken off the stream under the lock before it is closed, so that the thread does not pick up
    // a closed handle.
    stream->eventHandle = nullptr;
    CloseHandle(event);
}

TEST(SoundWorkerTest, AStaleHandleNeverMakesTheThreadSpin)
{
    SoundWorker worker;
    RecordingSound* const stream = Cache(worker, "stream", SoundKind::Stream);
    const HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
    // A wait on a closed handle fails at once instead of blocking, which could keep the thread's
    // loop running without a pause.
    CloseHandle(event);
    stream->eventHandle = event;
    ASSERT_TRUE(worker.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A spinning thread would have asked thousands of times.
    EXPECT_LT(stream->handleRequests, 10);
}

TEST(SoundWorkerTest, DestructionStopsEverySoundFreesItAndCutsItLoose)
{
    bool deleted = false;
    SoundHandle held;
    {
        SoundWorker worker;
        ASSERT_TRUE(worker.Start());
        auto* const sound = new RecordingSound(&worker, &deleted);
        // This handle is declared outside the block, so the sound survives the worker that is
        // destroyed at its end.
        held = SoundHandle(sound);
        worker.Insert("held", held);
        sound->Play(true);
    }
    EXPECT_FALSE(deleted);
    auto* const sound = static_cast<RecordingSound*>(held.Get());
    EXPECT_EQ(sound->stops, 1);
    EXPECT_FALSE(held.IsValid());
    // The detached sound ignores the call, so the number of plays stays at 1.
    held.Get()->Play(false);
    EXPECT_EQ(sound->plays, 1);
    held.Release();
    EXPECT_TRUE(deleted);
}
} // namespace
