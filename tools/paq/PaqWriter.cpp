/*
 * Packs files and byte strings into one archive: a header, the members' bytes end to end, then a
 * directory with each member's name, size and offset. PackFolder refuses an archive placed inside
 * its own source, lets AddFolder list, sort and check the files, then has WriteFile stream the
 * result. Listing records only names and sizes; file contents are read later, in Emit. Because the
 * header and directory are computed from those recorded sizes, CopyMember fails the whole archive
 * when a file no longer has its listed length.
 */
#include "paq/PaqWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/PByteOrder.h"

namespace paq
{
namespace
{
// Member files are copied through a buffer of this size.
constexpr size_t COPY_BUFFER_SIZE = 1 << 16;

// Keeps only the low 32 bits of value. Build and WriteFile hold the archive to MAX_ARCHIVE_SIZE
// before Emit runs, so its sizes and offsets fit.
void PutU32(std::string& out, uint64_t value)
{
    PAppendLE32(out, static_cast<uint32_t>(value));
}

// Reads errno, so it has to run before another call can overwrite the cause.
std::string Reason()
{
    return std::strerror(errno);
}

// Closes the file on every way out of CopyMember. Copying is deleted because two owners would
// close the same descriptor twice.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Copies exactly size bytes of the file at path to sink. The file is opened without waiting (a
// pipe put there since the folder was listed must not block) and must still be the regular file
// of the size that was listed.
bool CopyMember(const std::string& name, const std::string& path, uint64_t size,
                const crt::FileSink& sink, const std::string& archive, std::string& error)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    // fstat asks about the opened file rather than the path, so the checks below concern the very
    // file that is read.
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0)
    {
        error = "cannot read " + name + ": " + Reason();
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = "cannot pack " + name + ": not a regular file";
        return false;
    }
    std::vector<char> buffer(COPY_BUFFER_SIZE);
    uint64_t copied = 0;
    for (;;)
    {
        const ssize_t n = ::read(file.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            error = "cannot read " + name + ": " + Reason();
            return false;
        }
        if (n == 0)
        {
            break;
        }
        copied += static_cast<uint64_t>(n);
        // Stops before surplus bytes reach the sink. With size 100000, an unchanged file may give
        // reads of 65536, 34464 and then 0 bytes; one grown to 100010 brings copied to 100010 and
        // ends here.
        if (copied > size)
        {
            break;
        }
        if (!sink(buffer.data(), static_cast<size_t>(n)))
        {
            error = "cannot write " + archive + ": " + Reason();
            return false;
        }
    }
    // Catches files that grew as well as files that ended early; an empty file passes with 0 on
    // both sides.
    if (copied != size)
    {
        error = "cannot read " + name + ": it changed while the archive was written";
        return false;
    }
    return true;
}

struct Listed
{
    std::string name;
    uint64_t size;
};

// The names in the folder at path, "." and ".." left out.
bool ListFolder(const std::string& path, const std::string& shown, std::vector<std::string>& names,
                std::string& error)
{
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
    {
        error = "cannot list " + shown + ": " + Reason();
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call so that an older value is not taken for a failure.
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
        {
            names.push_back(name);
        }
        errno = 0;
    }
    // Saved first, because closedir may overwrite errno.
    const int failure = errno;
    ::closedir(dir);
    if (failure != 0)
    {
        error = "cannot list " + shown + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

// Lists every file below folder/prefix into files, named by its path inside folder.
bool Walk(const std::string& folder, const std::string& prefix, std::vector<Listed>& files,
          std::string& error)
{
    std::vector<std::string> names;
    // ListFolder closes its folder before the loop below descends, so deep nesting does not pile
    // up open folders.
    if (!ListFolder(prefix.empty() ? folder : folder + "/" + prefix,
                    prefix.empty() ? folder : prefix, names, error))
    {
        return false;
    }
    for (const std::string& entry : names)
    {
        // With prefix "a" and entry "b.txt" the member is named "a/b.txt", and the path puts the
        // folder in front of that.
        const std::string name = prefix.empty() ? entry : prefix + "/" + entry;
        const std::string path = folder + "/" + name;
        struct stat own;
        // lstat describes a link itself, so only real folders are entered; a link to a folder
        // could lead back to one above it.
        if (::lstat(path.c_str(), &own) != 0)
        {
            error = "cannot read " + name + ": " + Reason();
            return false;
        }
        if (S_ISDIR(own.st_mode))
        {
            if (!Walk(folder, name, files, error))
            {
                return false;
            }
            continue;
        }
        // A link is followed to what it names; a broken one is an error, not a file to skip.
        struct stat target;
        if (::stat(path.c_str(), &target) != 0)
        {
            error = "cannot read " + name + ": " + Reason();
            return false;
        }
        if (S_ISDIR(target.st_mode))
        {
            error = "cannot pack " + name + ": links to folders are not followed";
            return false;
        }
        if (!S_ISREG(target.st_mode))
        {
            error = "cannot pack " + name + ": not a regular file";
            return false;
        }
        files.push_back({name, static_cast<uint64_t>(target.st_size)});
    }
    return true;
}

// Only ASCII letters change, whatever the locale; other bytes, such as those of UTF-8 sequences,
// stay as they are.
std::string Lowered(std::string name)
{
    for (char& c : name)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// The folder of path, as the operating system resolves it (links followed); empty when it does
// not exist.
std::string RealFolderOf(const std::string& path)
{
    // The archive may not exist yet, so its folder is resolved instead: "out.paq" gives ".",
    // "/out.paq" gives "/" and "a/b/out.paq" gives "a/b".
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) != nullptr ? resolved : "";
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}
} // namespace

// A name has at most NAME_SIZE - 1 bytes, so the padding in Emit leaves at least one zero after
// it. A zero inside the name could not be told from that padding.
bool PaqWriter::ValidName(const std::string& name)
{
    return !name.empty() && name.size() < NAME_SIZE && name.find('\0') == std::string::npos;
}

bool PaqWriter::AddMember(const std::string& name, const std::string& bytes)
{
    if (!ValidName(name))
    {
        return false;
    }
    // The empty path marks a member whose bytes are held in memory; Emit chooses its source by it.
    m_members.push_back({name, bytes, {}, bytes.size()});
    return true;
}

// Notes the path and size without opening the file. The path must not be empty, or Emit would take
// the member for one held in memory.
bool PaqWriter::AddFile(const std::string& name, const std::string& path, uint64_t size)
{
    if (!ValidName(name))
    {
        return false;
    }
    m_members.push_back({name, {}, path, size});
    return true;
}

uint64_t PaqWriter::GetArchiveSize() const
{
    uint64_t size = HEADER_SIZE + m_members.size() * ENTRY_SIZE;
    for (const Member& member : m_members)
    {
        size += member.size;
    }
    return size;
}

bool PaqWriter::Emit(const crt::FileSink& sink, const std::string& archive,
                     std::string& error) const
{
    const auto put = [&sink, &archive, &error](const std::string& bytes)
    {
        if (sink(bytes.data(), bytes.size()))
        {
            return true;
        }
        error = "cannot write " + archive + ": " + Reason();
        return false;
    };
    // The directory's place follows from the sizes before any member is copied, so the output is
    // written straight through. Members of 10 and 5 bytes put it at HEADER_SIZE + 15, with offsets
    // HEADER_SIZE and HEADER_SIZE + 10.
    const uint64_t directoryAt = GetArchiveSize() - m_members.size() * ENTRY_SIZE;
    // The fields appended here come to 16 bytes, which HEADER_SIZE must equal for the offsets to
    // hold.
    std::string header = "PQ";
    header.push_back(1);
    header.push_back(0);
    PutU32(header, 0);
    PutU32(header, m_members.size());
    PutU32(header, directoryAt);
    if (!put(header))
    {
        return false;
    }
    for (const Member& member : m_members)
    {
        const bool copied = member.path.empty() ? put(member.bytes)
                                                : CopyMember(member.name, member.path, member.size,
                                                             sink, archive, error);
        if (!copied)
        {
            return false;
        }
    }
    std::string directory;
    directory.reserve(m_members.size() * ENTRY_SIZE);
    uint64_t offset = HEADER_SIZE;
    // Must visit the members in the same order as the data loop, since offsets are running sums.
    // Each entry is NAME_SIZE bytes plus two 32-bit numbers, and ENTRY_SIZE has to match that.
    for (const Member& member : m_members)
    {
        std::string name = member.name;
        name.resize(NAME_SIZE, '\0');
        directory += name;
        PutU32(directory, member.size);
        PutU32(directory, offset);
        offset += member.size;
    }
    return put(directory);
}

// An empty result means failure: the archive is too large or a member file could not be copied.
// Success is never empty, because even without members the header is written.
std::string PaqWriter::Build() const
{
    if (GetArchiveSize() > MAX_ARCHIVE_SIZE)
    {
        return {};
    }
    std::string out;
    out.reserve(GetArchiveSize());
    const crt::FileSink append = [&out](const char* bytes, size_t length)
    {
        out.append(bytes, length);
        return true;
    };
    std::string error;
    return Emit(append, {}, error) ? out : std::string();
}

bool PaqWriter::WriteFile(const std::string& path, std::string& error) const
{
    // Refused from the sizes alone, before any member is read.
    if (GetArchiveSize() > MAX_ARCHIVE_SIZE)
    {
        error = "cannot write " + path + ": the archive would be larger than 2147483647 bytes";
        return false;
    }
    // Cleared so that an empty error after a failure shows that Emit gave no reason; the cause is
    // then taken from errno.
    error.clear();
    const bool written =
        crt::ReplaceFileWith(path.c_str(), [this, &path, &error](const crt::FileSink& sink)
                             { return Emit(sink, path, error); });
    if (!written && error.empty())
    {
        error = "cannot write " + path + ": " + Reason();
    }
    return written;
}

bool AddFolder(PaqWriter& writer, const std::string& folder, std::string& error)
{
    std::vector<Listed> files;
    if (!Walk(folder, {}, files, error))
    {
        return false;
    }
    // Folder listings come in no fixed order; sorting makes the member order depend on the names
    // alone.
    std::sort(files.begin(), files.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    std::map<std::string, std::string> byLowered;
    for (const Listed& file : files)
    {
        // emplace keeps the earlier entry when the key is taken: "Data/A.txt" and "data/a.txt"
        // both become "data/a.txt", so the second is refused and both are named. Files added
        // before a failure stay in the writer.
        const auto [seen, added] = byLowered.emplace(Lowered(file.name), file.name);
        if (!added)
        {
            error = "cannot pack " + seen->second + " and " + file.name +
                    ": names that differ only in letter case";
            return false;
        }
        if (!writer.AddFile(file.name, folder + "/" + file.name, file.size))
        {
            // Length is the only cause left here, as listed names are neither empty nor able to
            // contain a zero byte.
            error = "cannot pack " + file.name + ": name longer than 255 bytes";
            return false;
        }
    }
    return true;
}

bool PackFolder(const std::string& archive, const std::string& folder, std::string& error)
{
    const std::string realFolder = RealPath(folder);
    const std::string realTarget = RealFolderOf(archive);
    // An archive inside the folder could be listed as one of its own members. The added "/" keeps
    // siblings apart: for "/data/in", a target folder "/data/in/sub" is refused but "/data/in2" is
    // not. A path that cannot be resolved skips this test.
    if (!realFolder.empty() && !realTarget.empty() &&
        (realTarget == realFolder || realTarget.rfind(realFolder + "/", 0) == 0))
    {
        error = "cannot write " + archive + ": it lies inside the folder " + folder +
                " that is being packed";
        return false;
    }
    PaqWriter writer;
    return AddFolder(writer, folder, error) && writer.WriteFile(archive, error);
}
} // namespace paq
