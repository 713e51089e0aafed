// The audio system's worker: its thread, which steps the fades every 100 ms while any runs and
// hands each stream its notifications, the lock it shares with the main thread, and the cache of
// every sound the system has made.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "game/audio/Sound.h"
#include "win32/Win32Sync.h"

class SoundWorker
{
public:
    struct Entry
    {
        std::string name;
        SoundHandle handle;
    };

    // The fade step interval, and the most handles the thread waits on at once.
    static constexpr uint32_t FADE_TICK_MS = 100;
    static constexpr size_t MAX_WAIT_HANDLES = 64;

    SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;
    // Stops every sound at once, ends the thread, frees every cached sound's platform objects
    // and lets go of the cache.
    ~SoundWorker();

    // Starts the thread; false when it cannot run.
    bool Start();

    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }

    // Removes every entry that only the cache holds and that is not playing.
    void Purge();
    void Insert(const std::string& name, const SoundHandle& handle);
    // The first cached sample of that name; an empty name never matches.
    const SoundHandle* FindSample(const std::string& name) const;
    // The main thread walks the cache; only it changes the cache's structure.
    const std::list<Entry>& GetCache() const { return m_cache; }

    // A sound began a fade (not one that replaces its running fade) or ended one.
    void FadeStarted();
    void FadeEnded();
    int32_t GetRunningFades() const { return m_runningFades; }

    int32_t GetSfxOffset() const { return m_sfxOffset; }
    int32_t GetMusicOffset() const { return m_musicOffset; }
    // Stores the offset under the lock and re-applies every cached sound's own volume.
    void SetSfxOffset(int32_t offset);
    void SetMusicOffset(int32_t offset);

    // One fade step of every cached sound at tick now, under the lock.
    void Tick(uint32_t now);

private:
    void Run();
    // The handles to wait on: the quit and wake events, then the streams' handles in cache order
    // (as many as fit), leaving out those the platform refused.
    std::vector<HANDLE> CollectHandles();
    // After a failed wait: remembers the handles that no longer name an event.
    void RefuseStaleHandles(const std::vector<HANDLE>& handles);
    void Notify(HANDLE handle);
    void Changed();
    void ReapplyVolumes();

    CRITICAL_SECTION m_lock;
    HANDLE m_wake;
    bool m_cacheChanged = false;
    int32_t m_runningFades = 0;
    HANDLE m_quit;
    std::thread m_thread;
    std::list<Entry> m_cache; // one reference to each sound
    int32_t m_sfxOffset = 0;
    int32_t m_musicOffset = 0;
    std::vector<HANDLE> m_refused; // worker thread only; emptied when the cache changes
};

// Holds the worker's lock for a scope.
class SoundLock
{
public:
    explicit SoundLock(SoundWorker& worker) : m_worker(worker) { m_worker.Lock(); }
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;
    ~SoundLock() { m_worker.Unlock(); }

private:
    SoundWorker& m_worker;
};
