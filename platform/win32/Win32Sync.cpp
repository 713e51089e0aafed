/*
 * Builds events from a mutex, a condition and a flag, kept in a process-wide table under handle
 * numbers, and critical sections from recursive mutexes on the heap. Waits and signals look up the
 * event first and keep a shared reference while they work. SetEvent raises the flag, then wakes
 * single-event waiters through the event's own condition and multi-event waiters through the
 * table's. A multi-event wait locks an event while holding anyMutex, so code holding an event's
 * mutex must not take anyMutex.
 */
#include "win32/Win32Sync.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
struct PlatEvent
{
    // Guards the set flag; manualReset is fixed before the event enters the table.
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool set = false;
};

using EventRef = std::shared_ptr<PlatEvent>;

// The open events by handle number. A wait holds its events, so closing a handle while another
// thread waits on it never frees what that thread is using. Waits on several events sleep on one
// shared condition, which every SetEvent wakes.
struct EventTable
{
    // Guards the map and nextHandle, not the events' own flags.
    std::mutex mutex;
    std::unordered_map<uintptr_t, EventRef> events;
    // Starts at 1 because a zero handle would be null, which CreateEventA returns for failure.
    uintptr_t nextHandle = 1;
    std::mutex anyMutex;
    std::condition_variable anyChanged;
};

EventTable& Table()
{
    // Built on first use, which C++ makes thread-safe.
    static EventTable table;
    return table;
}

EventRef FindEvent(HANDLE handle)
{
    EventTable& table = Table();
    const std::lock_guard<std::mutex> hold(table.mutex);
    const auto found = table.events.find(reinterpret_cast<uintptr_t>(handle));
    // The reference is copied while the table is locked, so a CloseHandle right after cannot
    // destroy the event under the caller.
    return found == table.events.end() ? nullptr : found->second;
}

// Takes the event when it is set: an auto-reset event clears.
bool TakeIfSet(PlatEvent& event)
{
    // Testing and clearing under one lock keeps two waiters from both taking a single auto-reset
    // signal.
    const std::lock_guard<std::mutex> hold(event.mutex);
    if (!event.set)
    {
        return false;
    }
    if (!event.manualReset)
    {
        event.set = false;
    }
    return true;
}
} // namespace

HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name)
{
    // Only unnamed events with default security are supported; anything else is refused.
    if (security != nullptr || name != nullptr)
    {
        return nullptr;
    }
    auto event = std::make_shared<PlatEvent>();
    event->manualReset = manualReset != 0;
    event->set = initialState != 0;
    EventTable& table = Table();
    const std::lock_guard<std::mutex> hold(table.mutex);
    const uintptr_t handle = table.nextHandle++;
    table.events.emplace(handle, std::move(event));
    return reinterpret_cast<HANDLE>(handle);
}

BOOL SetEvent(HANDLE handle)
{
    const EventRef event = FindEvent(handle);
    if (event == nullptr)
    {
        return 0;
    }
    {
        // Changing the flag under the lock keeps a waiter from missing it between its check and
        // its sleep. The block ends before anyMutex is taken.
        const std::lock_guard<std::mutex> hold(event->mutex);
        event->set = true;
    }
    // A manual-reset event lets every waiter through; an auto-reset event satisfies just one, so
    // one wake is enough.
    if (event->manualReset)
    {
        event->changed.notify_all();
    }
    else
    {
        event->changed.notify_one();
    }
    EventTable& table = Table();
    {
        // Taking the lock orders this wake after a waiter's last look at its events.
        const std::lock_guard<std::mutex> hold(table.anyMutex);
    }
    // Wakes all, because the sleepers may be waiting for different events; each looks at its own
    // again.
    table.anyChanged.notify_all();
    return 1;
}

BOOL ResetEvent(HANDLE handle)
{
    const EventRef event = FindEvent(handle);
    if (event == nullptr)
    {
        return 0;
    }
    const std::lock_guard<std::mutex> hold(event->mutex);
    event->set = false;
    return 1;
}

BOOL CloseHandle(HANDLE handle)
{
    EventTable& table = Table();
    const std::lock_guard<std::mutex> hold(table.mutex);
    // Removes only the table's reference. A second close of the same handle finds nothing and
    // returns 0.
    return table.events.erase(reinterpret_cast<uintptr_t>(handle)) == 1 ? 1 : 0;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const EventRef event = FindEvent(handle);
    if (event == nullptr)
    {
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> hold(event->mutex);
    // Checked before sleeping and after each wake, so an event already set returns at once, a zero
    // timeout is a plain poll, and spurious wakes are ignored.
    const auto isSet = [&event] { return event->set; };
    if (milliseconds == INFINITE)
    {
        event->changed.wait(hold, isSet);
    }
    else if (!event->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), isSet))
    {
        return WAIT_TIMEOUT;
    }
    // The mutex is still held from the wait, so no other thread can take the same signal first.
    if (!event->manualReset)
    {
        event->set = false;
    }
    return WAIT_OBJECT_0;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    // Waiting for all events at once is not supported and fails.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr || waitAll != 0)
    {
        return WAIT_FAILED;
    }
    std::vector<EventRef> events;
    events.reserve(count);
    for (DWORD index = 0; index < count; ++index)
    {
        // Every handle is resolved before any event is taken, so one unknown handle fails the call
        // without using up a signal.
        events.push_back(FindEvent(handles[index]));
        if (events.back() == nullptr)
        {
            return WAIT_FAILED;
        }
    }
    EventTable& table = Table();
    // A fixed end time keeps wakes for unrelated events from stretching the wait; INFINITE does
    // not use it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> hold(table.anyMutex);
    bool timedOut = false;
    for (;;)
    {
        // The lowest index wins: with events 1 and 3 set, the result is WAIT_OBJECT_0 + 1 and
        // event 3 stays set.
        for (DWORD index = 0; index < count; ++index)
        {
            if (TakeIfSet(*events[index]))
            {
                return WAIT_OBJECT_0 + index;
            }
        }
        // Acted on only after one more look, so an event set right at the deadline still counts.
        if (timedOut)
        {
            return WAIT_TIMEOUT;
        }
        if (milliseconds == INFINITE)
        {
            table.anyChanged.wait(hold);
        }
        else
        {
            timedOut = table.anyChanged.wait_until(hold, deadline) == std::cv_status::timeout;
        }
    }
}

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    // Recursive, so the owning thread may enter again; each enter needs its own leave.
    section->lock = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    // No thread may hold or be waiting for the lock at this point.
    delete static_cast<std::recursive_mutex*>(section->lock);
    section->lock = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    static_cast<std::recursive_mutex*>(section->lock)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

void OutputDebugStringA(const char* text)
{
    // The environment is read once, on the first call; later changes have no effect.
    static const bool enabled = std::getenv("QEL_DEBUG_OUTPUT") != nullptr;
    if (enabled && text != nullptr)
    {
        std::fputs(text, stderr);
    }
}
