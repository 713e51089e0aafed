#include "crt/PFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace crt
{
namespace
{
// Only the account's own programs take the lock.
constexpr mode_t LOCK_FILE_MODE = 0600;
// How often a waiting program tries again: a holder keeps the lock for a read and a write of a
// small file.
constexpr std::chrono::milliseconds RETRY_EVERY{5};

bool IsPlainFile(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The lock file, created new where none stands; -1 when it cannot be had as a plain file. Neither
// open follows a link, and an entry that is no plain file is refused before it is opened.
int OpenLockFile(const std::string& name)
{
    int fd =
        ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, LOCK_FILE_MODE);
    if (fd < 0 && errno == EEXIST)
    {
        struct stat info;
        if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        {
            return -1;
        }
        fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd >= 0 && !IsPlainFile(fd))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

std::string FileLock::LockFileName(const char* path)
{
    const std::string file(path);
    const size_t slash = file.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return file.substr(0, nameAt) + LOCK_PREFIX + file.substr(nameAt);
}

FileLock::FileLock(const char* path, std::chrono::milliseconds wait,
                   const std::function<void()>& whileWaiting)
{
    m_fd = OpenLockFile(LockFileName(path));
    if (m_fd < 0)
    {
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            // A folder whose system keeps no such locks: nobody can hold one there.
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUp)
        {
            ::close(m_fd);
            m_fd = -1;
            m_state = Busy;
            return;
        }
        if (whileWaiting)
        {
            whileWaiting();
        }
        std::this_thread::sleep_for(RETRY_EVERY);
    }
    m_state = Held;
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the lock file releases the lock.
    if (m_fd >= 0)
    {
        ::close(m_fd);
    }
}
} // namespace crt
