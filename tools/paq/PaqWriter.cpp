#include "paq/PaqWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace paq
{
namespace
{
void PutU32(std::string& out, uint64_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}
} // namespace

bool PaqWriter::AddMember(const std::string& name, const std::string& bytes)
{
    if (name.empty() || name.size() >= NAME_SIZE || name.find('\0') != std::string::npos)
    {
        return false;
    }
    m_members.push_back({name, bytes});
    return true;
}

std::string PaqWriter::Build() const
{
    uint64_t dataSize = 0;
    for (const Member& member : m_members)
    {
        dataSize += member.bytes.size();
    }
    const uint64_t directoryAt = HEADER_SIZE + dataSize;
    if (directoryAt + m_members.size() * ENTRY_SIZE > MAX_ARCHIVE_SIZE)
    {
        return {};
    }
    std::string out;
    out.reserve(directoryAt + m_members.size() * ENTRY_SIZE);
    out += "PQ";
    out.push_back(1);
    out.push_back(0);
    PutU32(out, 0);
    PutU32(out, m_members.size());
    PutU32(out, directoryAt);
    for (const Member& member : m_members)
    {
        out += member.bytes;
    }
    uint64_t offset = HEADER_SIZE;
    for (const Member& member : m_members)
    {
        std::string name = member.name;
        name.resize(NAME_SIZE, '\0');
        out += name;
        PutU32(out, member.bytes.size());
        PutU32(out, offset);
        offset += member.bytes.size();
    }
    return out;
}

bool PaqWriter::WriteFile(const std::string& path, std::string& error) const
{
    const std::string archive = Build();
    if (archive.empty())
    {
        error = "archive larger than 2147483647 bytes";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool AddFolder(PaqWriter& writer, const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end;
         it.increment(code))
    {
        if (it->is_regular_file(code))
        {
            names.push_back(fs::relative(it->path(), folder, code).generic_string());
        }
    }
    if (code)
    {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        std::ifstream in(fs::path(folder) / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (!in.is_open() || in.bad())
        {
            error = "cannot read " + name;
            return false;
        }
        if (!writer.AddMember(name, bytes))
        {
            error = "name too long for a pack archive: " + name;
            return false;
        }
    }
    return true;
}
} // namespace paq
