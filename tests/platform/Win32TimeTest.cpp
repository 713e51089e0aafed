#include "win32/Win32Time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
class Win32TimeTest : public testing::Test
{
protected:
    void TearDown() override { win32test::ResetClocks(); }
};

int64_t Counter()
{
    LARGE_INTEGER value{};
    EXPECT_TRUE(QueryPerformanceCounter(&value));
    return value.QuadPart;
}

// The calendar clock the local time is read from (time() may lag it by a tick).
time_t RealSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}
} // namespace

TEST_F(Win32TimeTest, CounterRunsInNanosecondsAndNeverGoesBack)
{
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(1000000000, frequency.QuadPart);

    const int64_t before = Counter();
    const DWORD ticksBefore = GetTickCount();
    Sleep(20);
    const int64_t after = Counter();
    EXPECT_GE(after - before, 20 * 1000000);
    // The tick count is the same clock in milliseconds, cut to 32 bits.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - ticksBefore), 20u);
}

TEST_F(Win32TimeTest, TickCountIsTheCounterInMillisecondsCutTo32Bits)
{
    const int64_t first = Counter() / 1000000;
    const DWORD ticks = GetTickCount();
    const int64_t last = Counter() / 1000000;
    // Unsigned differences, so the test holds across a wrap of the tick count too.
    EXPECT_LE(static_cast<DWORD>(ticks - static_cast<DWORD>(first)),
              static_cast<DWORD>(last - first));
}

TEST_F(Win32TimeTest, LocalTimeIsTheCalendarTimeOfThisZone)
{
    const time_t before = RealSeconds();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const time_t after = RealSeconds();
    // The reading lies between the two others, so it matches one of them to the second.
    bool matched = false;
    for (const time_t seconds : {before, after})
    {
        tm local{};
        localtime_r(&seconds, &local);
        matched = matched || (local.tm_year + 1900 == now.wYear && local.tm_mon + 1 == now.wMonth &&
                              local.tm_mday == now.wDay && local.tm_wday == now.wDayOfWeek &&
                              local.tm_hour == now.wHour && local.tm_min == now.wMinute &&
                              local.tm_sec == now.wSecond);
    }
    EXPECT_TRUE(matched) << now.wYear << "/" << now.wMonth << "/" << now.wDay << " " << now.wHour
                         << ":" << now.wMinute << ":" << now.wSecond;
    EXPECT_LT(now.wMilliseconds, 1000);
}

TEST_F(Win32TimeTest, HooksReplaceEachClockUntilReset)
{
    win32test::SetPerformanceCounter(
        [](LARGE_INTEGER* value)
        {
            value->QuadPart = 77;
            return BOOL{1};
        });
    win32test::SetPerformanceFrequency([](LARGE_INTEGER*) { return BOOL{0}; });
    win32test::SetTickCount([] { return DWORD{0xFFFFFFFFu}; });
    win32test::SetLocalTime([](SYSTEMTIME* time) { time->wYear = 2002; });

    EXPECT_EQ(77, Counter());
    LARGE_INTEGER frequency{};
    EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(0xFFFFFFFFu, GetTickCount());
    SYSTEMTIME time{};
    GetLocalTime(&time);
    EXPECT_EQ(2002, time.wYear);

    win32test::ResetClocks();
    EXPECT_NE(77, Counter());
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
}
