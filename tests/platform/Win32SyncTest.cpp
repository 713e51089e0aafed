/*
 * Checks Win32-style events, waits and critical sections as built on this platform. Events are
 * made auto-reset or manual-reset, then set, reset, waited on and closed, and the result codes
 * tell which event ended a wait and whether a wait used it up. Where a second thread takes part, a
 * short sleep lets the other side block first, and the thread is joined before the handles or the
 * section are released.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "win32/Win32Sync.h"

namespace
{
TEST(Win32Event, AutoResetReleasesOneWaitThenClears)
{
    const HANDLE event = CreateEventA(nullptr, 0, 1, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // Set and then reset with no wait between: the signal is withdrawn, so the following wait runs
    // out its 10 ms.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Win32Event, ManualResetStaysSetUntilReset)
{
    const HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Win32Event, WaitWakesWhenAnotherThreadSets)
{
    const HANDLE event = CreateEventA(nullptr, 0, 0, nullptr);
    std::thread setter(
        [event]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            SetEvent(event);
        });
    // The limit turns a lost wake-up into a failed test instead of a hang.
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(event);
}

TEST(Win32Event, NullHandlesAndNamedEventsAreRefused)
{
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(CreateEventA(nullptr, 0, 0, "named"), nullptr);
}

TEST(Win32CriticalSection, TheHoldingThreadMayEnterAgain)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // A plain bool is enough: the other thread writes it inside the section, and this thread reads
    // it while holding the section or after the join.
    bool entered = false;
    std::thread other(
        [&]
        {
            EnterCriticalSection(&section);
            entered = true;
            LeaveCriticalSection(&section);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    // Entered twice, so it must be left twice before the other thread gets in.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&section);
}
TEST(Win32Event, AClosedHandleNamesNothingAnyMore)
{
    // Made set, so a wait that still reached the event would succeed rather than fail.
    const HANDLE event = CreateEventA(nullptr, 1, 1, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(CloseHandle(event));
}

TEST(Win32WaitForMultiple, AnswersTheFirstSetEventAndTakesAnAutoResetOne)
{
    const HANDLE manual = CreateEventA(nullptr, 1, 0, nullptr);
    const HANDLE automatic = CreateEventA(nullptr, 0, 1, nullptr);
    const HANDLE both[] = {manual, automatic};
    // Only the second event is set, so the answer is index 1, and the wait clears it; the next
    // call therefore times out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0, 10), WAIT_TIMEOUT);
    SetEvent(manual);
    SetEvent(automatic);
    // With both set the lowest index wins. The manual event stays set, so the same answer comes
    // again.
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0, 0), WAIT_OBJECT_0);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Win32WaitForMultiple, WakesWhenAnotherThreadSetsOneOfTheEvents)
{
    const HANDLE first = CreateEventA(nullptr, 0, 0, nullptr);
    const HANDLE second = CreateEventA(nullptr, 0, 0, nullptr);
    const HANDLE both[] = {first, second};
    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            SetEvent(second);
        });
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0, INFINITE), WAIT_OBJECT_0 + 1);
    setter.join();
    CloseHandle(first);
    CloseHandle(second);
}

TEST(Win32WaitForMultiple, FailsForBadCountsAndHandlesThatNameNoEvent)
{
    const HANDLE event = CreateEventA(nullptr, 0, 1, nullptr);
    const HANDLE closed = CreateEventA(nullptr, 0, 1, nullptr);
    CloseHandle(closed);
    const HANDLE withClosed[] = {event, closed};
    // The first event is set, yet the closed handle after it fails the whole call.
    EXPECT_EQ(WaitForMultipleObjects(2, withClosed, 0, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, withClosed, 0, 0), WAIT_FAILED);
    const std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, tooMany.data(), 0, 0), WAIT_FAILED);
    const std::vector<HANDLE> most(MAXIMUM_WAIT_OBJECTS, event);
    // The auto-reset event is still set here, which shows that the failed calls above did not use
    // it up. The same handle may fill every place.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, most.data(), 0, 0), WAIT_OBJECT_0);
    // Waiting for all events at once is refused, even for a single one.
    EXPECT_EQ(WaitForMultipleObjects(1, &event, 1, 0), WAIT_FAILED);
    CloseHandle(event);
}
} // namespace
