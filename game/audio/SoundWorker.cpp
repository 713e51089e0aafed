/*
 * Runs the thread that moves fades along and delivers stream notifications. Each pass of Run
 * collects the handles, waits on them and acts on the result: quit ends the thread, a timeout
 * steps the fades, a sound's handle goes to Notify. A cache change or a first fade signals m_wake,
 * so that a thread in an endless wait starts a new pass with a fresh list and timeout. The lock is
 * a critical section, which its owner may enter again, so locked methods can call one another.
 */
#include "game/audio/SoundWorker.h"

#include <algorithm>
#include <system_error>

#include "win32/Win32Time.h"

namespace
{
constexpr DWORD QUIT_INDEX = 0;
constexpr DWORD FIRST_SOUND_INDEX = 2;
} // namespace

SoundWorker::SoundWorker()
    : m_wake(CreateEventA(nullptr, 0, 0, nullptr)), m_quit(CreateEventA(nullptr, 0, 0, nullptr))
{
    InitializeCriticalSection(&m_lock);
}

SoundWorker::~SoundWorker()
{
    for (const Entry& entry : m_cache)
    {
        entry.handle.Stop(0);
    }
    // The thread must be gone before the sounds are freed and the events closed, as it uses both.
    // It is not joinable when Start never got it going.
    SetEvent(m_quit);
    if (m_thread.joinable())
    {
        m_thread.join();
    }
    for (const Entry& entry : m_cache)
    {
        entry.handle.Get()->FreeResources();
        // A handle elsewhere may keep the sound alive past the cache; once detached, it no longer
        // reaches for this worker.
        entry.handle.Get()->Detach();
    }
    m_cache.clear();
    CloseHandle(m_quit);
    CloseHandle(m_wake);
    DeleteCriticalSection(&m_lock);
}

bool SoundWorker::Start()
{
    if (m_wake == nullptr || m_quit == nullptr)
    {
        return false;
    }
    try
    {
        m_thread = std::thread(&SoundWorker::Run, this);
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void SoundWorker::Purge()
{
    SoundLock lock(*this);
    const size_t before = m_cache.size();
    m_cache.remove_if(
        [](const Entry& entry)
        {
            Sound* const sound = entry.handle.Get();
            // A count of 1 is the cache's own reference, so removing the entry deletes the sound.
            // The lock keeps the worker thread from using it meanwhile.
            return sound->GetRefCount() == 1 && !(sound->IsValid() && sound->IsPlaying());
        });
    if (m_cache.size() != before)
    {
        Changed();
    }
}

void SoundWorker::Insert(const std::string& name, const SoundHandle& handle)
{
    SoundLock lock(*this);
    m_cache.push_back({name, handle});
    Changed();
}

const SoundHandle* SoundWorker::FindSample(const std::string& name) const
{
    if (name.empty())
    {
        return nullptr;
    }
    for (const Entry& entry : m_cache)
    {
        if (entry.name == name && entry.handle.Get()->GetKind() == SoundKind::Sample)
        {
            return &entry.handle;
        }
    }
    return nullptr;
}

void SoundWorker::FadeStarted()
{
    SoundLock lock(*this);
    // Only the step from 0 to 1 needs the wake: while the count stays above 0, no wait lasts
    // longer than 100 ms.
    if (++m_runningFades == 1)
    {
        SetEvent(m_wake);
    }
}

void SoundWorker::FadeEnded()
{
    SoundLock lock(*this);
    --m_runningFades;
}

void SoundWorker::SetSfxOffset(int32_t offset)
{
    SoundLock lock(*this);
    m_sfxOffset = offset;
    ReapplyVolumes();
}

void SoundWorker::SetMusicOffset(int32_t offset)
{
    SoundLock lock(*this);
    m_musicOffset = offset;
    ReapplyVolumes();
}

void SoundWorker::ReapplyVolumes()
{
    for (const Entry& entry : m_cache)
    {
        Sound* const sound = entry.handle.Get();
        if (sound->IsValid())
        {
            sound->ApplyVolume(sound->GetOwnVolume());
        }
    }
}

void SoundWorker::Tick(uint32_t now)
{
    SoundLock lock(*this);
    for (const Entry& entry : m_cache)
    {
        entry.handle.Get()->UpdateFade(now);
    }
}

void SoundWorker::Changed()
{
    m_cacheChanged = true;
    SetEvent(m_wake);
}

std::vector<HANDLE> SoundWorker::CollectHandles()
{
    SoundLock lock(*this);
    if (m_cacheChanged)
    {
        // The platform may give a closed handle's value to a new event, so refusals do not outlive
        // a cache change.
        m_refused.clear();
    }
    m_cacheChanged = false;
    std::vector<HANDLE> handles{m_quit, m_wake};
    for (const Entry& entry : m_cache)
    {
        const HANDLE handle = entry.handle.Get()->GetEventHandle();
        // Quit and wake take 2 of the 64 places, which leaves 62 for sounds.
        if (handle != nullptr && handles.size() < MAX_WAIT_HANDLES &&
            std::find(m_refused.begin(), m_refused.end(), handle) == m_refused.end())
        {
            handles.push_back(handle);
        }
    }
    return handles;
}

void SoundWorker::RefuseStaleHandles(const std::vector<HANDLE>& handles)
{
    // The streams' handles are manual-reset events: looking at them takes nothing away.
    for (size_t index = FIRST_SOUND_INDEX; index < handles.size(); ++index)
    {
        if (WaitForSingleObject(handles[index], 0) == WAIT_FAILED)
        {
            // Left in the list, a dead handle would make the following waits fail at once, over
            // and over.
            m_refused.push_back(handles[index]);
        }
    }
}

void SoundWorker::Notify(HANDLE handle)
{
    SoundLock lock(*this);
    // A changed cache makes the list stale; the still-signalled handle wakes the next pass.
    if (m_cacheChanged)
    {
        return;
    }
    for (const Entry& entry : m_cache)
    {
        Sound* const sound = entry.handle.Get();
        if (sound->GetEventHandle() == handle)
        {
            sound->OnEvent();
            return;
        }
    }
}

void SoundWorker::Run()
{
    for (;;)
    {
        const std::vector<HANDLE> handles = CollectHandles();
        DWORD timeout = INFINITE;
        {
            SoundLock lock(*this);
            if (m_runningFades >= 1)
            {
                timeout = FADE_TICK_MS;
            }
        }
        // When several are signalled the lowest index is reported, so quit comes first. Index 1,
        // the wake event, matches no branch below: starting the next pass is all it is for.
        const DWORD result =
            WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), 0, timeout);
        if (result == WAIT_OBJECT_0 + QUIT_INDEX)
        {
            return;
        }
        if (result == WAIT_TIMEOUT)
        {
            // The tick is read under the lock, so no fade can start after it.
            SoundLock lock(*this);
            // A start later than now would wrap: 1000 - 1016 gives 4294967280 elapsed, and the
            // fade would end at once.
            Tick(GetTickCount());
        }
        else if (result == WAIT_FAILED)
        {
            RefuseStaleHandles(handles);
        }
        else if (result >= WAIT_OBJECT_0 + FIRST_SOUND_INDEX &&
                 result < WAIT_OBJECT_0 + handles.size())
        {
            Notify(handles[result - WAIT_OBJECT_0]);
        }
    }
}
