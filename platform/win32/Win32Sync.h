// Events, critical sections and the debugger output: what the movie player and its streaming
// thread share, and what the audio worker waits on. An event is a flag with a waiting list; a
// handle is a number that names one until it is closed, so a closed or made-up handle is refused
// rather than followed.
#pragma once

#include "win32/Win32Types.h"

using HANDLE = void*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// An unnamed event; the security record and the name are not supported and must be null.
// A manual-reset event stays set until ResetEvent; an auto-reset one releases one wait and clears.
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Closes an event handle; the handle must not be used afterwards.
BOOL CloseHandle(HANDLE handle);
// WAIT_OBJECT_0 when the event is (or becomes) set within the time, WAIT_TIMEOUT otherwise,
// WAIT_FAILED for a null handle. INFINITE waits for as long as it takes.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// Waits until any of the events is set (waitAll must be false): WAIT_OBJECT_0 + the index of the
// first set one, which an auto-reset event then clears; WAIT_TIMEOUT; WAIT_FAILED for a count of 0
// or above MAXIMUM_WAIT_OBJECTS, or for a handle that names no open event.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// A recursive lock, as the thread that holds it may enter it again.
struct CRITICAL_SECTION
{
    void* lock;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Developer messages. They go to standard error only while QEL_DEBUG_OUTPUT is set in the
// environment; a player never sees them.
void OutputDebugStringA(const char* text);
