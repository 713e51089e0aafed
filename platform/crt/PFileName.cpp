#include "crt/PFileName.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gdi/GdiCodePage.h"

namespace crt
{
namespace
{
// The permissions of a file that did not exist before.
constexpr mode_t NEW_FILE_MODE = 0644;
// As many links as the system itself follows before it gives up (ELOOP).
constexpr int MAX_LINK_HOPS = 40;

// The code page of the program's names; 0 takes them as they stand.
uint32_t gNameCodePage = 0;

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-8 form of a part of the program's path; false when it has none other than its bytes.
bool DiskForm(const std::string& part, std::string& disk)
{
    return gNameCodePage != 0 && !IsAscii(part) && PlatCodePageToUtf8(gNameCodePage, part, disk);
}

bool IsUtf8(const std::string& text)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();)
    {
        if (PlatDecodeUtf8(bytes, text.size(), at) < 0)
        {
            return false;
        }
    }
    return true;
}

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

std::string LowerAscii(const char* name)
{
    std::string lower(name);
    for (char& c : lower)
    {
        c = LowerAscii(c);
    }
    return lower;
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The file that path finally names, through any chain of symbolic links, even when the last link
// points at nothing yet: renaming over a link would replace the link itself and leave the file it
// points at stale. False when the chain is too long (or loops) or a link cannot be read.
bool FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop)
    {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        {
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof link)
        {
            return false;
        }
        const std::string next(link, static_cast<size_t>(n));
        const size_t slash = target.rfind('/');
        target = next[0] == '/' || slash == std::string::npos ? next
                                                              : target.substr(0, slash + 1) + next;
    }
    errno = ELOOP;
    return false;
}
// The mkostemp template of the file staged for target, in target's folder.
std::string StagingTemplate(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t room = NAME_MAX - std::strlen(STAGING_PREFIX) - 1 - STAGED_TAIL;
    return target.substr(0, start) + STAGING_PREFIX + target.substr(start, room) + "." +
           std::string(STAGED_TAIL, 'X');
}
} // namespace

void SetNameCodePage(uint32_t codePage)
{
    gNameCodePage = codePage;
}

std::string ProgramName(const std::string& diskName)
{
    std::string name;
    if (gNameCodePage == 0 || IsAscii(diskName) ||
        !PlatUtf8ToCodePage(gNameCodePage, diskName, name))
    {
        return diskName;
    }
    return name;
}

bool IsStagingName(const std::string& name)
{
    const size_t prefix = std::strlen(STAGING_PREFIX);
    if (name.size() < prefix + 2 + STAGED_TAIL || name.compare(0, prefix, STAGING_PREFIX) != 0 ||
        name[name.size() - STAGED_TAIL - 1] != '.')
    {
        return false;
    }
    return std::all_of(name.end() - STAGED_TAIL, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool IsSpecialFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

FolderListings::FolderListings() = default;
FolderListings::~FolderListings() = default;

bool FolderListings::Read(const std::string& folder, Listing& listing)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
    {
        return false;
    }
    listing.names.clear();
    while (const dirent* entry = ::readdir(dir))
    {
        // Where several names differ only in case, the first in byte order answers.
        const auto [at, added] = listing.names.emplace(LowerAscii(entry->d_name), entry->d_name);
        if (!added && at->second > entry->d_name)
        {
            at->second = entry->d_name;
        }
    }
    ::closedir(dir);
    return true;
}

std::string FolderListings::Find(const std::string& folder, const std::string& part)
{
    struct stat info;
    timespec now{};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 ||
        ::clock_gettime(CLOCK_REALTIME, &now) != 0)
    {
        return {};
    }
    auto kept = m_folders.find(folder);
    if (kept != m_folders.end() &&
        (kept->second.device != info.st_dev || kept->second.inode != info.st_ino ||
         !SameTime(kept->second.modified, info.st_mtim)))
    {
        m_folders.erase(kept);
        kept = m_folders.end();
    }
    if (kept == m_folders.end())
    {
        // A folder changed within the last moments may change again without its time moving
        // (file systems keep coarse times): it is searched afresh each time until it settles.
        if (info.st_mtim.tv_sec + SETTLED_SECONDS >= now.tv_sec)
        {
            return FindInFolder(folder, part);
        }
        Listing listing;
        if (!Read(folder, listing))
        {
            return {};
        }
        if (m_folders.size() >= MAX_FOLDERS)
        {
            m_folders.clear();
        }
        listing.device = info.st_dev;
        listing.inode = info.st_ino;
        listing.modified = info.st_mtim;
        kept = m_folders.emplace(folder, std::move(listing)).first;
    }
    const auto found = kept->second.names.find(LowerAscii(part.c_str()));
    return found != kept->second.names.end() ? found->second : std::string();
}

namespace
{
// The entry of folder (ending in "/", or "" for the current one) that the program's part names:
// its UTF-8 form, then its bytes, each exactly before regardless of case; empty when none is.
std::string MatchPart(const std::string& folder, const std::string& part, FolderListings* listings)
{
    std::string disk;
    const bool converted = DiskForm(part, disk);
    if (converted && Exists(folder + disk))
    {
        return disk;
    }
    if (Exists(folder + part))
    {
        return part;
    }
    const std::string* const candidates[] = {converted ? &disk : nullptr, &part};
    for (const std::string* candidate : candidates)
    {
        if (candidate == nullptr)
        {
            continue;
        }
        std::string match = listings != nullptr ? listings->Find(folder, *candidate)
                                                : FindInFolder(folder, *candidate);
        if (!match.empty())
        {
            return match;
        }
    }
    return {};
}

// The name as it stands when it exists (and no part of it has another form on disk), else
// matched part by part, through listings when the caller keeps them.
std::string Resolve(const char* path, FolderListings* listings)
{
    const std::string original(path);
    if (original.empty() || ((gNameCodePage == 0 || IsAscii(original)) && Exists(original)))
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
        if (!part.empty() && part != "." && part != "..")
        {
            const std::string match = MatchPart(resolved, part, listings);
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

FILE* Open(const std::string& resolved, const char* mode)
{
    if (IsSpecialFile(resolved))
    {
        errno = EISDIR;
        return nullptr;
    }
    return std::fopen(resolved.c_str(), mode);
}
} // namespace

std::string ResolveFileName(const char* path)
{
    return Resolve(path, nullptr);
}

std::string ResolveFileName(const char* path, FolderListings& listings)
{
    return Resolve(path, &listings);
}

std::string NewFileName(const char* path, std::string* superseded)
{
    if (superseded != nullptr)
    {
        superseded->clear();
    }
    const std::string resolved = ResolveFileName(path);
    const size_t slash = resolved.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
    std::string disk;
    if (::access(resolved.c_str(), F_OK) == 0)
    {
        // Only a name that is not UTF-8 was written in code-page bytes; only a plain file moves,
        // so a link keeps pointing where it did.
        struct stat info;
        const std::string name = resolved.substr(folder.size());
        if (IsUtf8(name) || !DiskForm(name, disk) || ::lstat(resolved.c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
        {
            return resolved;
        }
        if (superseded != nullptr)
        {
            *superseded = resolved;
        }
        return folder + disk;
    }
    const std::string original(path);
    const size_t cut = original.rfind('/');
    const std::string name = cut == std::string::npos ? original : original.substr(cut + 1);
    const std::string target = DiskForm(name, disk) ? disk : name;
    if (cut == std::string::npos)
    {
        return target;
    }
    const std::string parent = cut == 0 ? "/" : ResolveFileName(original.substr(0, cut).c_str());
    return (parent == "/" ? parent : parent + "/") + target;
}

FILE* OpenFile(const char* path, const char* mode)
{
    return Open(ResolveFileName(path), mode);
}

FILE* OpenFile(const char* path, const char* mode, FolderListings& listings)
{
    return Open(ResolveFileName(path, listings), mode);
}

bool ReplaceFileWith(const char* path, const std::function<bool(const FileSink&)>& produce)
{
    std::string superseded;
    std::string target;
    if (!FollowLinks(NewFileName(path, &superseded), target))
    {
        return false;
    }
    // The new file takes the old one's permissions: a private file stays private.
    struct stat old;
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NEW_FILE_MODE;
    std::string temporary = StagingTemplate(target);
    // A fresh name each try, created only where no entry stands: a link, a folder or a pipe
    // planted under a staging name is never opened, let alone written through.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        return false;
    }
    bool written = ::fchmod(fd, mode) == 0;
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
    if (!superseded.empty())
    {
        ::unlink(superseded.c_str());
    }
    return true;
}

bool ReplaceFile(const char* path, const char* bytes, size_t length)
{
    return ReplaceFileWith(path,
                           [bytes, length](const FileSink& sink) { return sink(bytes, length); });
}
} // namespace crt
