#include "Core/PArchiveZIP.h"

#include <filesystem>
#include <memory>
#include <unzip.h>

#include "Core/PDump.h"
#include "crt/PFileName.h"

namespace
{
// The largest expansion that deflate can reach; a member claiming more than this over its stored
// bytes is damaged, and its claim must not size an allocation.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
// minizip finds no member whose name has this many bytes or more.
constexpr uLong MAX_NAME = 256;
} // namespace

PArchiveZIP::PArchiveZIP(const char* path)
{
    m_name = path;
    const std::string resolved = crt::ResolveFileName(path);
    m_handle = crt::IsSpecialFile(resolved) ? nullptr : unzOpen(resolved.c_str());
    m_opened = m_handle != nullptr ? 1 : 0;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(resolved, error);
    m_fileSize = error ? 0 : size;
    if (m_handle == nullptr)
    {
        return;
    }
    // The index holds only records that were really read, so its size follows the file's.
    for (int status = unzGoToFirstFile(m_handle); status == UNZ_OK;
         status = unzGoToNextFile(m_handle))
    {
        unz_file_info info{};
        char memberName[MAX_NAME + 1] = {};
        unz_file_pos pos{};
        if (unzGetCurrentFileInfo(m_handle, &info, memberName, MAX_NAME, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename >= MAX_NAME || unzGetFilePos(m_handle, &pos) != UNZ_OK)
        {
            continue;
        }
        m_members.emplace(memberName, MemberPos{pos.pos_in_zip_directory, pos.num_of_file});
    }
}

PArchiveZIP::~PArchiveZIP()
{
    if (m_handle != nullptr)
    {
        unzClose(m_handle);
    }
    m_opened = 0;
}

bool PArchiveZIP::Locate(const char* name)
{
    const auto found = m_members.find(name);
    if (found == m_members.end())
    {
        return false;
    }
    unz_file_pos pos{};
    pos.pos_in_zip_directory = found->second.directoryOffset;
    pos.num_of_file = found->second.index;
    return unzGoToFilePos(m_handle, &pos) == UNZ_OK;
}

int PArchiveZIP::Find(const char* name)
{
    if (m_opened == 0 || m_handle == nullptr)
    {
        return 0;
    }
    return Locate(name) ? 1 : 0;
}

int PArchiveZIP::Load(const char* name, uint8_t** buffer, uint32_t* size)
{
    if (m_opened == 0 || m_handle == nullptr)
    {
        return 0;
    }
    if (!Locate(name))
    {
        *buffer = nullptr;
        return 0;
    }
    if (unzOpenCurrentFile(m_handle) != UNZ_OK)
    {
        *buffer = nullptr;
        PDumpMsg("Error opening file \"%s\" in archive \"%s\"\n", name,
                 static_cast<const char*>(m_name));
        return 0;
    }
    unz_file_info info{};
    const bool described =
        unzGetCurrentFileInfo(m_handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    const uint64_t claimed = info.uncompressed_size;
    const bool plausible = described && info.compressed_size <= m_fileSize &&
                           claimed <= (info.compressed_size + 1) * MAX_DEFLATE_RATIO &&
                           claimed <= UINT32_MAX;
    std::unique_ptr<uint8_t[]> block;
    bool whole = false;
    if (plausible)
    {
        const auto bytes = static_cast<uint32_t>(claimed);
        block.reset(new uint8_t[bytes]);
        // unzReadCurrentFile takes an unsigned count but answers in an int: read in pieces that
        // the answer can hold. It stops at the claimed size, so a stream holding more than its
        // claim gives the claimed bytes, which the checksum on closing then covers.
        constexpr uint32_t PIECE = 1u << 30;
        uint32_t done = 0;
        whole = true;
        while (whole && done < bytes)
        {
            const uint32_t want = bytes - done < PIECE ? bytes - done : PIECE;
            const int got = unzReadCurrentFile(m_handle, block.get() + done, want);
            whole = got == static_cast<int>(want);
            done += whole ? want : 0;
        }
    }
    // Closing checks the CRC once every byte has been read.
    const bool intact = unzCloseCurrentFile(m_handle) == UNZ_OK;
    if (!whole || !intact)
    {
        *buffer = nullptr;
        PDumpMsg("Error reading file \"%s\" in archive \"%s\"\n", name,
                 static_cast<const char*>(m_name));
        return 0;
    }
    if (size != nullptr)
    {
        *size = static_cast<uint32_t>(claimed);
    }
    *buffer = block.release();
    return 1;
}

void PArchiveZIP::PreloadAll(PProgressIndicator*) {}

void PArchiveZIP::PreloadFile(const char*) {}

void PArchiveZIP::GetBuffer(const char*, uint8_t**, uint32_t*) {}
