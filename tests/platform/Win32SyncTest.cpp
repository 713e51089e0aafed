#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "win32/Win32Sync.h"

namespace
{
TEST(Win32Event, AutoResetReleasesOneWaitThenClears)
{
    const HANDLE event = CreateEventA(nullptr, 0, 1, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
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
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&section);
}
} // namespace
