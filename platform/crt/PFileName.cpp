#include "crt/PFileName.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crt
{
namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i)
    {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
        {
            return false;
        }
    }
    return a[i] == '\0' && i == b.size();
}

// The entry of folder whose name equals part ignoring case; empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& part)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
    {
        return {};
    }
    std::string best;
    while (const dirent* entry = ::readdir(dir))
    {
        if (EqualIgnoringCase(entry->d_name, part) && (best.empty() || best > entry->d_name))
        {
            best = entry->d_name;
        }
    }
    ::closedir(dir);
    return best;
}

bool WriteAll(int fd, const char* bytes, size_t length)
{
    for (size_t done = 0; done < length;)
    {
        const ssize_t n = ::write(fd, bytes + done, length - done);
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
} // namespace

bool IsSpecialFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string ResolveFileName(const char* path)
{
    const std::string original(path);
    if (original.empty() || Exists(original))
    {
        return original;
    }
    // Walk the path part by part; "", "." and ".." (from doubled or leading slashes and relative
    // steps) are kept as they stand.
    std::string resolved;
    size_t start = 0;
    if (original[0] == '/')
    {
        resolved = "/";
        start = 1;
    }
    while (start <= original.size())
    {
        size_t end = original.find('/', start);
        if (end == std::string::npos)
        {
            end = original.size();
        }
        const std::string part = original.substr(start, end - start);
        const bool last = end == original.size();
        std::string next = resolved + part;
        if (!part.empty() && part != "." && part != ".." && !Exists(next))
        {
            const std::string match = FindInFolder(resolved, part);
            if (match.empty())
            {
                return original;
            }
            next = resolved + match;
        }
        resolved = last ? next : next + "/";
        start = end + 1;
    }
    return resolved;
}

FILE* OpenFile(const char* path, const char* mode)
{
    const std::string resolved = ResolveFileName(path);
    if (IsSpecialFile(resolved))
    {
        errno = EISDIR;
        return nullptr;
    }
    return std::fopen(resolved.c_str(), mode);
}

bool ReplaceFileWith(const char* path, const std::function<bool(const FileSink&)>& produce)
{
    const std::string target = ResolveFileName(path);
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
    {
        return false;
    }
    bool written = ::fchmod(fd, 0644) == 0;
    const FileSink sink = [fd](const char* bytes, size_t length)
    { return WriteAll(fd, bytes, length); };
    written = written && produce(sink);
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        // The caller reports why the replacement failed: the cleanup keeps the reason.
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    return true;
}

bool ReplaceFile(const char* path, const char* bytes, size_t length)
{
    return ReplaceFileWith(path,
                           [bytes, length](const FileSink& sink) { return sink(bytes, length); });
}
} // namespace crt
