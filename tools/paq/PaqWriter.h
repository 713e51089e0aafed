// Writes pack archives (".paq") in the layout the engine's pack reader reads: a 16-byte header
// ("PQ", version 1, a reserved byte and a reserved 32-bit field, the entry count and the offset
// of the directory), the members' bytes one after another, then the directory of 264-byte
// records (the name zero-terminated within 256 bytes, the size, the offset). Integers are
// unsigned 32-bit little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crt/PFileName.h"

namespace paq
{
constexpr size_t HEADER_SIZE = 16;
constexpr size_t ENTRY_SIZE = 264;
constexpr size_t NAME_SIZE = 256;
// Offsets pass through the readers' signed 32-bit stream positions.
constexpr uint64_t MAX_ARCHIVE_SIZE = INT32_MAX;

class PaqWriter
{
public:
    // Adds a member; false (nothing added) when the name is empty, holds a zero byte or is longer
    // than 255 bytes. Members keep the order they were added in; names are stored as given, and
    // a name given twice gives two entries.
    bool AddMember(const std::string& name, const std::string& bytes);
    // Adds a member whose size bytes are read from the file at path only while the archive is
    // written, so that no more than a small buffer of it is ever held. The same names as
    // AddMember are refused.
    bool AddFile(const std::string& name, const std::string& path, uint64_t size);
    size_t GetMemberCount() const { return m_members.size(); }
    // The size of the whole archive, known before any member file is read.
    uint64_t GetArchiveSize() const;

    // The whole archive; empty when it would be larger than MAX_ARCHIVE_SIZE or a member file
    // cannot be read.
    std::string Build() const;
    // Writes the archive to a temporary file beside path and renames it over path once it is
    // complete, so a failure leaves any previous archive as it was. false, with the reason in
    // error ("cannot read b.txt: Permission denied"), when that fails.
    bool WriteFile(const std::string& path, std::string& error) const;

private:
    struct Member
    {
        std::string name;
        std::string bytes; // the member itself, or nothing when it comes from a file
        std::string path;  // the file the member is read from; empty for a member in memory
        uint64_t size;
    };

    // Puts the whole archive through sink; false, with the reason in error, when a member file
    // cannot be read or sink fails (archive names the output in that message).
    bool Emit(const crt::FileSink& sink, const std::string& archive, std::string& error) const;
    static bool ValidName(const std::string& name);

    std::vector<Member> m_members;
};

// Adds every file below folder, named by its path inside folder with forward slashes, in byte
// order of the names. Only sizes are taken here: the files are read when the archive is written.
// A symbolic link to a file is packed as a copy of that file under the link's own name, wherever
// the file lies. false, with the file and the reason in error, when the folder cannot be listed,
// a link is broken or leads to a folder, an entry is no regular file (a pipe, a device), a name
// is longer than 255 bytes, or two names differ only in letter case (the reader would serve only
// one of them).
bool AddFolder(PaqWriter& writer, const std::string& folder, std::string& error);

// Packs folder into the archive at archive, which must not lie inside folder (a later run would
// pack the earlier output). false, with the reason in error, when anything fails; any previous
// archive is then left as it was.
bool PackFolder(const std::string& archive, const std::string& folder, std::string& error);
} // namespace paq
