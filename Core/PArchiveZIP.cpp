#include "Core/PArchiveZIP.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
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

// The ZIP file as minizip reads it: through a block of its own rather than a stdio stream.
// minizip reads the directory a few bytes at a time and seeks before every record, also backwards;
// a stdio stream drops its buffer at each seek and reads it again, two system calls per record.
// Here a seek only moves the position, the block is the aligned piece of the file around it, and a
// read within the block or past the end of the file costs none.
struct ZipInput
{
    static constexpr size_t BLOCK = 16384;

    int file = -1;
    uint64_t size = 0; // as it was when opened
    uint64_t at = 0;
    uint64_t blockStart = 0;
    size_t blockBytes = 0;
    bool failed = false;
    uint8_t block[BLOCK];
};

// Reads up to count bytes at offset, retrying after a signal; false on a read error.
bool ReadAt(ZipInput& input, uint8_t* target, size_t count, uint64_t offset, size_t& got)
{
    for (;;)
    {
        const ssize_t n = pread(input.file, target, count, static_cast<off_t>(offset));
        if (n >= 0)
        {
            got = static_cast<size_t>(n);
            return true;
        }
        if (errno != EINTR)
        {
            input.failed = true;
            return false;
        }
    }
}

voidpf ZCALLBACK OpenZip(voidpf, const void* path, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    {
        return nullptr;
    }
    // The block needs no clearing: only what was read into it is ever copied out.
    std::unique_ptr<ZipInput> input(new ZipInput);
    input->file = open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    if (input->file < 0 || fstat(input->file, &status) != 0)
    {
        if (input->file >= 0)
        {
            close(input->file);
        }
        return nullptr;
    }
    input->size = static_cast<uint64_t>(status.st_size);
    return input.release();
}

uLong ZCALLBACK ReadZip(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& input = *static_cast<ZipInput*>(stream);
    auto* target = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size && input.at < input.size)
    {
        if (input.at >= input.blockStart && input.at < input.blockStart + input.blockBytes)
        {
            const size_t offset = static_cast<size_t>(input.at - input.blockStart);
            const size_t count = std::min<size_t>(size - done, input.blockBytes - offset);
            std::memcpy(target + done, input.block + offset, count);
            done += count;
            input.at += count;
            continue;
        }
        size_t got = 0;
        // A read as large as the block goes straight to its target.
        const bool direct = size - done >= ZipInput::BLOCK;
        const uint64_t blockStart = input.at - input.at % ZipInput::BLOCK;
        const size_t blockWanted =
            static_cast<size_t>(std::min<uint64_t>(ZipInput::BLOCK, input.size - blockStart));
        if (direct ? !ReadAt(input, target + done, size - done, input.at, got)
                   : !ReadAt(input, input.block, blockWanted, blockStart, got))
        {
            break;
        }
        if (got == 0)
        {
            break;
        }
        if (direct)
        {
            done += got;
            input.at += got;
        }
        else
        {
            input.blockStart = blockStart;
            input.blockBytes = got;
            // A file cut short since it was opened ends where the read did.
            if (input.at >= blockStart + got)
            {
                break;
            }
        }
    }
    return static_cast<uLong>(done);
}

uLong ZCALLBACK WriteZip(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellZip(voidpf, voidpf stream)
{
    return static_cast<ZipInput*>(stream)->at;
}

long ZCALLBACK SeekZip(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& input = *static_cast<ZipInput*>(stream);
    uint64_t base = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = input.at;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = input.size;
        break;
    default:
        return -1;
    }
    // As with a stream, a position past the end is allowed; reading there gives nothing.
    if (offset > static_cast<uint64_t>(INT64_MAX) - base)
    {
        return -1;
    }
    input.at = base + offset;
    return 0;
}

int ZCALLBACK CloseZip(voidpf, voidpf stream)
{
    const std::unique_ptr<ZipInput> input(static_cast<ZipInput*>(stream));
    return close(input->file);
}

int ZCALLBACK ErrorZip(voidpf, voidpf stream)
{
    return static_cast<ZipInput*>(stream)->failed ? 1 : 0;
}
} // namespace

PArchiveZIP::PArchiveZIP(const char* path)
{
    m_name = path;
    const std::string resolved = crt::ResolveFileName(path);
    zlib_filefunc64_def functions{OpenZip, ReadZip,  WriteZip, TellZip,
                                  SeekZip, CloseZip, ErrorZip, nullptr};
    m_handle = crt::IsSpecialFile(resolved) ? nullptr : unzOpen2_64(resolved.c_str(), &functions);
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
