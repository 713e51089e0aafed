#include "win32/Win32Sync.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
struct PlatEvent
{
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool set = false;
};

PlatEvent* AsEvent(HANDLE handle)
{
    return static_cast<PlatEvent*>(handle);
}
} // namespace

HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name)
{
    if (security != nullptr || name != nullptr)
    {
        return nullptr;
    }
    auto* const event = new PlatEvent;
    event->manualReset = manualReset != 0;
    event->set = initialState != 0;
    return event;
}

BOOL SetEvent(HANDLE handle)
{
    PlatEvent* const event = AsEvent(handle);
    if (event == nullptr)
    {
        return 0;
    }
    {
        const std::lock_guard<std::mutex> hold(event->mutex);
        event->set = true;
    }
    if (event->manualReset)
    {
        event->changed.notify_all();
    }
    else
    {
        event->changed.notify_one();
    }
    return 1;
}

BOOL ResetEvent(HANDLE handle)
{
    PlatEvent* const event = AsEvent(handle);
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
    if (handle == nullptr)
    {
        return 0;
    }
    delete AsEvent(handle);
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    PlatEvent* const event = AsEvent(handle);
    if (event == nullptr)
    {
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> hold(event->mutex);
    const auto isSet = [event] { return event->set; };
    if (milliseconds == INFINITE)
    {
        event->changed.wait(hold, isSet);
    }
    else if (!event->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), isSet))
    {
        return WAIT_TIMEOUT;
    }
    if (!event->manualReset)
    {
        event->set = false;
    }
    return WAIT_OBJECT_0;
}

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    section->lock = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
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
    static const bool enabled = std::getenv("QEL_DEBUG_OUTPUT") != nullptr;
    if (enabled && text != nullptr)
    {
        std::fputs(text, stderr);
    }
}
