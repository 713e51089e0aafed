// An exclusive lock that the programs of one account hold while they read, change and rewrite a
// file they share, so that one program never writes its older copy over another's change. It is an
// advisory lock (flock) on a lock file of its own beside the shared file: the lock file holds
// nothing and stays for the next program, under a name no player would choose (LOCK_PREFIX and the
// file's name), which no sweep of staged copies takes. The system drops the lock when its holder
// ends, however it ends.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace crt
{
inline constexpr const char* LOCK_PREFIX = ".lock-";

class FileLock
{
public:
    enum State
    {
        // This object holds the lock until it is destroyed.
        Held,
        // Nobody can hold it: the lock file cannot be created (a missing or read-only folder), or
        // something other than a plain file stands under its name (a link is never followed).
        Unavailable,
        // Another holder kept it for the whole wait.
        Busy
    };

    // Takes the lock of the file at path, waiting at most wait while another holder has it. While
    // it waits it calls whileWaiting (when given) between its tries, on this thread: a program
    // keeps its window drawn meanwhile.
    FileLock(const char* path, std::chrono::milliseconds wait,
             const std::function<void()>& whileWaiting = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State GetState() const { return m_state; }

    // The lock file of the file at path: in the same folder, its name behind LOCK_PREFIX.
    static std::string LockFileName(const char* path);

private:
    int m_fd = -1;
    State m_state = Unavailable;
};
} // namespace crt
