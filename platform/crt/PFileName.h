// File names as the Windows program met them: letter case does not matter. A name is looked up
// exactly first; only when that fails is each missing part of the path matched without regard to
// the case of ASCII letters in its folder, so data authored with a different case is still found.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>

namespace crt
{
// The listings of the folders that case-blind lookups have read. Each is kept while its folder
// stays unchanged (same folder, same modification time), so a name missing from a folder of many
// files costs a status query instead of a read of the whole folder.
class FolderListings
{
public:
    FolderListings();
    ~FolderListings();
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    // The entry of folder ("" for the current one) whose name equals part ignoring the case of
    // ASCII letters, the first in byte order where several do; empty when there is none.
    std::string Find(const std::string& folder, const std::string& part);

private:
    // A folder changed less than this long ago is read anew each time.
    static constexpr time_t SETTLED_SECONDS = 2;
    // Beyond this many folders every listing is dropped and read again when needed.
    static constexpr size_t MAX_FOLDERS = 256;

    struct Listing
    {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        std::unordered_map<std::string, std::string> names; // lower-case name -> entry
    };

    static bool Read(const std::string& folder, Listing& listing);

    std::unordered_map<std::string, Listing> m_folders;
};

// Names the program gives files are bytes in its language's code page; on disk they are UTF-8, so
// that the desktop's other programs show them. Set the code page once the language is known; 0
// (the start) takes names as they stand.
void SetNameCodePage(uint32_t codePage);
// The name an entry on disk has inside the program: a UTF-8 name whose characters the code page
// has, in the code page; any other name as its bytes, which find the same entry again: one an
// earlier version wrote in code-page bytes, or one with characters the code page lacks.
std::string ProgramName(const std::string& diskName);

// The path of an existing file or folder that matches path, exactly or ignoring the case of ASCII
// letters part by part; path unchanged when nothing matches. A part outside ASCII is looked for
// under its UTF-8 form first and then under its bytes as they stand (a file an earlier version
// named, or a folder the system named). Where several names in a folder match, the one that sorts
// first byte by byte is taken, so the choice never depends on the order the folder lists them in.
std::string ResolveFileName(const char* path);
// The same, reading folders through listings kept by the caller.
std::string ResolveFileName(const char* path, FolderListings& listings);

// True when path names a folder, a pipe or a device. None of them opens as a file: a folder never
// did on the original platform, and opening a pipe could wait forever for the other end. Readers
// that open a stream themselves test the resolved name with this first.
bool IsSpecialFile(const std::string& path);

// The path a file written at path gets: the one there (ResolveFileName), else the name in its
// folder (found regardless of case) in its UTF-8 form. A plain file that an earlier version named
// in code-page bytes moves to its UTF-8 name: superseded, when given, receives the old path, to be
// removed once the new content stands (empty when nothing moves).
std::string NewFileName(const char* path, std::string* superseded = nullptr);

// Opens the file that ResolveFileName finds, with the mode of fopen. Only regular files open: a
// folder, a pipe or a device gives null, as does every other failure.
FILE* OpenFile(const char* path, const char* mode);
FILE* OpenFile(const char* path, const char* mode, FolderListings& listings);

// A file's new content is staged beside it under a name no player would choose: this tag, the
// file's name (cut to fit the folder's limit), a dot and STAGED_TAIL random letters or digits.
inline constexpr const char* STAGING_PREFIX = ".saving-";
inline constexpr size_t STAGED_TAIL = 6;
// Whether name has the shape of a staged file's name; only such names are ever swept.
bool IsStagingName(const std::string& name);

// Writes length bytes as the whole new content of the file at path (at its NewFileName; a file
// that moves leaves its old name once the new one stands): the bytes go to a staged file in the
// same folder, created new (never through a link, never over an entry that is already there), which
// then replaces the old file, so a failure never leaves a half-written file and never costs the
// previous one. The new file keeps the old one's permissions (a new file gets 0644), and a symbolic
// link stays a link: the file it points at gets the new content. Returns false when any step fails;
// the old file is then unchanged.
bool ReplaceFile(const char* path, const char* bytes, size_t length);

// Appends bytes to the file being written; false when the write fails (errno says why).
using FileSink = std::function<bool(const char* bytes, size_t length)>;
// ReplaceFile for content too large to hold at once: produce writes the new content piece by
// piece through the sink it is given and returns false when anything fails, which keeps the old
// file as it was. errno says why the last step failed when the failure was not produce's own.
// produce must not throw.
bool ReplaceFileWith(const char* path, const std::function<bool(const FileSink&)>& produce);
} // namespace crt
