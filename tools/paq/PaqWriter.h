// Writes pack archives (".paq") in the layout the engine's pack reader reads: a 16-byte header
// ("PQ", version 1, a reserved byte and a reserved 32-bit field, the entry count and the offset
// of the directory), the members' bytes one after another, then the directory of 264-byte
// records (the name zero-terminated within 256 bytes, the size, the offset). Integers are
// unsigned 32-bit little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    size_t GetMemberCount() const { return m_members.size(); }

    // The whole archive; empty when it would be larger than MAX_ARCHIVE_SIZE.
    std::string Build() const;
    // Writes the archive to path; false, with the reason in error, when that fails.
    bool WriteFile(const std::string& path, std::string& error) const;

private:
    struct Member
    {
        std::string name;
        std::string bytes;
    };
    std::vector<Member> m_members;
};

// Packs every regular file below folder, named by its path relative to folder with forward
// slashes, in byte order of the names. false, with the reason in error, when a file cannot be read
// or named.
bool AddFolder(PaqWriter& writer, const std::string& folder, std::string& error);
} // namespace paq
