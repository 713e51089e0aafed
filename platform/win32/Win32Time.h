// Clocks: the high-resolution counter, the tick count and the local time, each replaceable by a
// test so that timers and time stamps can be checked against known values.
#pragma once

#include <functional>

#include "win32/Win32Types.h"

// Reads the monotonic counter; returns 0 (and leaves *value alone) on failure.
BOOL QueryPerformanceCounter(LARGE_INTEGER* value);
// Counter ticks per second; returns 0 on failure.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds since the system started, wrapping at 2^32.
DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* time);
void Sleep(DWORD milliseconds);

namespace win32test
{
// Each hook replaces the real source until it is reset with an empty function.
void SetPerformanceCounter(std::function<BOOL(LARGE_INTEGER*)> counter);
void SetPerformanceFrequency(std::function<BOOL(LARGE_INTEGER*)> frequency);
void SetTickCount(std::function<DWORD()> tickCount);
void SetLocalTime(std::function<void(SYSTEMTIME*)> localTime);
void ResetClocks();
} // namespace win32test
