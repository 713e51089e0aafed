// Readers that open files by name get each fuzz input through one scratch file per process. It
// lives in a memory-backed folder and is rewritten in place, so an input costs a truncation and a
// write: no new file, no folder, no disk.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class FuzzFile
{
public:
    // The file is made at once, private to the user, and removed when the fuzzer exits.
    explicit FuzzFile(const char* suffix)
        : m_path(Folder() + "/qel_fuzz_" + std::to_string(::getpid()) + suffix)
    {
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    ~FuzzFile()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
        ::unlink(m_path.c_str());
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    const std::string& Path() const { return m_path; }

    // The input becomes the whole content of the file; false when it could not be written.
    bool Write(const uint8_t* data, size_t size)
    {
        if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        {
            return false;
        }
        size_t done = 0;
        while (done < size)
        {
            const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    // /dev/shm keeps the file in memory; a system without it falls back to TMPDIR, then /tmp.
    static std::string Folder()
    {
        struct stat info;
        if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) &&
            ::access("/dev/shm", W_OK) == 0)
        {
            return "/dev/shm";
        }
        const char* const temporary = std::getenv("TMPDIR");
        return temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp";
    }

    std::string m_path;
    int m_fd = -1;
};

// The process's scratch file. A target keeps to one suffix: the first call makes the file.
inline FuzzFile& ScratchFile(const char* suffix)
{
    static FuzzFile file(suffix);
    return file;
}

// The scratch file holding the input, or null when it could not be written.
inline const char* FuzzInputFile(const char* suffix, const uint8_t* data, size_t size)
{
    FuzzFile& file = ScratchFile(suffix);
    return file.Write(data, size) ? file.Path().c_str() : nullptr;
}

// The same file named first and written after, for targets that keep its path.
inline const std::string& FuzzFilePath(const char* suffix)
{
    return ScratchFile(suffix).Path();
}

inline bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    FuzzFile& file = ScratchFile("");
    return path == file.Path() && file.Write(data, size);
}
