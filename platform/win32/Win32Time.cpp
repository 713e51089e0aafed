/*
 * Answers clock queries from the system's monotonic and real-time clocks, unless a test hook is
 * installed, which then answers alone. Counter and frequency have separate hooks, so a test that
 * converts ticks to seconds must keep the two consistent. Sleep has no hook and waits in real
 * time.
 */
#include "win32/Win32Time.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace
{
constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;

std::function<BOOL(LARGE_INTEGER*)> gCounter;
std::function<BOOL(LARGE_INTEGER*)> gFrequency;
std::function<DWORD()> gTickCount;
std::function<void(SYSTEMTIME*)> gLocalTime;

int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
}
} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* value)
{
    if (gCounter)
    {
        return gCounter(value);
    }
    value->QuadPart = MonotonicNanoseconds();
    return 1;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (gFrequency)
    {
        return gFrequency(frequency);
    }
    // Must match the counter's unit, nanoseconds: a difference of 1500000000 ticks is 1.5 seconds.
    frequency->QuadPart = NANOSECONDS_PER_SECOND;
    return 1;
}

DWORD GetTickCount()
{
    if (gTickCount)
    {
        return gTickCount();
    }
    // The narrowing makes the wrap: 4294967296 ms, about 49.7 days, reads as 0 again.
    return static_cast<DWORD>(static_cast<uint64_t>(MonotonicNanoseconds() / 1000000));
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (gLocalTime)
    {
        gLocalTime(time);
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds)
{
    // The nanosecond part must stay below one second: 2500 ms becomes 2 s and 500000000 ns.
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts the sleep, the remaining time is written back into wait, so the
    // next round sleeps only the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

namespace win32test
{
void SetPerformanceCounter(std::function<BOOL(LARGE_INTEGER*)> counter)
{
    gCounter = std::move(counter);
}

void SetPerformanceFrequency(std::function<BOOL(LARGE_INTEGER*)> frequency)
{
    gFrequency = std::move(frequency);
}

void SetTickCount(std::function<DWORD()> tickCount)
{
    gTickCount = std::move(tickCount);
}

void SetLocalTime(std::function<void(SYSTEMTIME*)> localTime)
{
    gLocalTime = std::move(localTime);
}

void ResetClocks()
{
    gCounter = nullptr;
    gFrequency = nullptr;
    gTickCount = nullptr;
    gLocalTime = nullptr;
}
} // namespace win32test
