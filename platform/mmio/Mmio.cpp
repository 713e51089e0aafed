/*
 * Reads RIFF files through a buffer window described by MMIOINFO, with disk files and memory
 * images sharing the same cursor logic. The current offset is not stored but derived from the
 * window's file offset and pchNext. Seeking only moves that cursor or empties the window; the disk
 * is read later, when Fill runs. The chunk functions are built on this: mmioDescend reads headers
 * and skips chunks, and mmioAscend uses the record it filled in to leave a chunk again.
 */
#include "mmio/Mmio.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "crt/PFileName.h"

// State behind an open handle. The pointers in info lead into buffer for a disk file, so buffer
// must not be resized after opening. For a memory image they lead into the caller's bytes, which
// are not copied and must outlive the handle.
struct MmioFile
{
    FILE* disk = nullptr; // null for a memory image
    LONG size = 0;
    std::vector<char> buffer; // the I/O buffer of a disk file
    MMIOINFO info{};
};

namespace
{
constexpr LONG DISK_BUFFER_BYTES = 8192;
constexpr int64_t CHUNK_HEADER_BYTES = 8;
constexpr int64_t FORM_TYPE_BYTES = 4;

// With lBufOffset 8192 and pchNext 100 bytes into the buffer, the offset is 8292.
int64_t Position(const MmioFile& file)
{
    return file.info.lBufOffset + (file.info.pchNext - file.info.pchBuffer);
}

int64_t Buffered(const MmioFile& file)
{
    return file.info.pchEndRead - file.info.pchBuffer;
}

// Moves to an offset inside the file; a disk file keeps its buffer when the offset lies in it.
bool MoveTo(MmioFile& file, int64_t offset)
{
    if (offset < 0 || offset > file.size)
    {
        return false;
    }
    MMIOINFO& info = file.info;
    const int64_t inBuffer = offset - info.lBufOffset;
    // The end of the window counts as inside; the next read there refills. A memory image's window
    // spans the whole file, so each valid offset is handled here and the reset below, which would
    // lose its content, is reached only for disk files.
    if (inBuffer >= 0 && inBuffer <= Buffered(file))
    {
        info.pchNext = info.pchBuffer + inBuffer;
        return true;
    }
    // An empty window at the new offset makes Position return that offset, and the next Fill reads
    // from there.
    info.lBufOffset = static_cast<LONG>(offset);
    info.pchNext = info.pchBuffer;
    info.pchEndRead = info.pchBuffer;
    return true;
}

// Refills a disk file's buffer from the current offset; a memory image holds everything already.
bool Fill(MmioFile& file)
{
    if (file.disk == nullptr)
    {
        return true;
    }
    MMIOINFO& info = file.info;
    // Taken before the pointers are reset, since it depends on them. Bytes not yet consumed are
    // read again and end up at the front of the buffer.
    const int64_t offset = Position(file);
    if (std::fseek(file.disk, static_cast<long>(offset), SEEK_SET) != 0)
    {
        return false;
    }
    const size_t got =
        std::fread(info.pchBuffer, 1, static_cast<size_t>(info.cchBuffer), file.disk);
    info.lBufOffset = static_cast<LONG>(offset);
    info.lDiskOffset = static_cast<LONG>(offset + static_cast<int64_t>(got));
    info.pchNext = info.pchBuffer;
    info.pchEndRead = info.pchBuffer + got;
    // Reading nothing at the end of the file is a success with an empty window; only a stream
    // error fails.
    return got > 0 || std::ferror(file.disk) == 0;
}

bool ReadExactly(MmioFile& file, void* out, LONG bytes)
{
    return mmioRead(&file, static_cast<char*>(out), bytes) == bytes;
}

// Tests the flags in this order and uses the first one set. Without a search flag any chunk
// matches, so the caller simply enters the next one.
bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags)
{
    if ((flags & MMIO_FINDCHUNK) != 0)
    {
        return found.ckid == wanted.ckid;
    }
    if ((flags & MMIO_FINDRIFF) != 0)
    {
        return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
    }
    if ((flags & MMIO_FINDLIST) != 0)
    {
        return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
    }
    return true;
}

HMMIO OpenDisk(const char* name)
{
    FILE* const disk = crt::OpenFile(name, "rb");
    if (disk == nullptr)
    {
        return nullptr;
    }
    // The stream is left at its end, which does no harm because Fill seeks before each read.
    const bool sized = std::fseek(disk, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(disk) : -1;
    auto* const file = new (std::nothrow) MmioFile;
    if (file == nullptr || size < 0 || size > LONG_MAX)
    {
        delete file;
        std::fclose(disk);
        return nullptr;
    }
    file->disk = disk;
    file->size = static_cast<LONG>(size);
    file->buffer.resize(DISK_BUFFER_BYTES);
    file->info.cchBuffer = DISK_BUFFER_BYTES;
    file->info.pchBuffer = file->buffer.data();
    file->info.pchNext = file->info.pchBuffer;
    file->info.pchEndRead = file->info.pchBuffer;
    return file;
}

HMMIO OpenMemory(const MMIOINFO& source)
{
    if (source.pchBuffer == nullptr || source.cchBuffer <= 0)
    {
        return nullptr;
    }
    auto* const file = new (std::nothrow) MmioFile;
    if (file == nullptr)
    {
        return nullptr;
    }
    file->size = source.cchBuffer;
    file->info.fccIOProc = FOURCC_MEM;
    file->info.cchBuffer = source.cchBuffer;
    file->info.pchBuffer = source.pchBuffer;
    file->info.pchNext = source.pchBuffer;
    // The whole image counts as already read, with lBufOffset left at 0, so Fill has nothing to do
    // for it.
    file->info.pchEndRead = source.pchBuffer + source.cchBuffer;
    return file;
}
} // namespace

HMMIO mmioOpen(const char* name, MMIOINFO* info, DWORD flags)
{
    if (flags != MMIO_READ && flags != (MMIO_READ | MMIO_ALLOCBUF))
    {
        return nullptr;
    }
    const bool memory = info != nullptr && info->fccIOProc == FOURCC_MEM;
    HMMIO file = nullptr;
    if (memory)
    {
        file = OpenMemory(*info);
    }
    else if (name != nullptr)
    {
        file = OpenDisk(name);
    }
    if (file != nullptr)
    {
        // Stored in the handle's own state so that copies made by mmioGetInfo carry it.
        file->info.hmmio = file;
    }
    if (info != nullptr)
    {
        info->wErrorRet = file == nullptr ? MMIOERR_CANNOTREAD : MMSYSERR_NOERROR;
    }
    return file;
}

MMRESULT mmioClose(HMMIO file, UINT)
{
    if (file == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    if (file->disk != nullptr)
    {
        std::fclose(file->disk);
    }
    delete file;
    return MMSYSERR_NOERROR;
}

// Copies from the window in steps and refills it whenever it runs empty, so a request may be
// larger than the buffer. A disk error returns -1 even if some bytes were copied already.
LONG mmioRead(HMMIO file, char* buffer, LONG bytes)
{
    if (file == nullptr || buffer == nullptr || bytes < 0)
    {
        return -1;
    }
    MMIOINFO& info = file->info;
    LONG done = 0;
    while (done < bytes)
    {
        if (info.pchNext == info.pchEndRead)
        {
            if (file->disk == nullptr || !Fill(*file))
            {
                return file->disk == nullptr ? done : -1;
            }
            // Still empty after a successful refill means the end of the file, so the shorter
            // count is returned.
            if (info.pchNext == info.pchEndRead)
            {
                break;
            }
        }
        const LONG step =
            static_cast<LONG>(std::min<int64_t>(bytes - done, info.pchEndRead - info.pchNext));
        std::memcpy(buffer + done, info.pchNext, static_cast<size_t>(step));
        info.pchNext += step;
        done += step;
    }
    return done;
}

LONG mmioSeek(HMMIO file, LONG offset, int origin)
{
    if (file == nullptr || (origin != MMIO_SEEK_SET && origin != MMIO_SEEK_CUR))
    {
        return -1;
    }
    const int64_t target = origin == MMIO_SEEK_SET ? offset : Position(*file) + offset;
    return MoveTo(*file, target) ? static_cast<LONG>(target) : -1;
}

// Walks sibling chunks from the current offset, not from the parent's start. The caller's chunk
// serves as the search pattern and is overwritten only on a match. On success the position is just
// after the 8-byte header, or after the form type as well for RIFF and LIST. On failure the
// position may have moved, so seek back before searching for another chunk.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags)
{
    if (file == nullptr || chunk == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    // A parent with data offset 8 and size 36 ends the search at 44, or earlier if the file is
    // shorter.
    const int64_t limit =
        parent == nullptr
            ? file->size
            : std::min<int64_t>(file->size, int64_t{parent->dwDataOffset} + parent->cksize);
    for (;;)
    {
        const int64_t start = Position(*file);
        if (start + CHUNK_HEADER_BYTES > limit)
        {
            return MMIOERR_CHUNKNOTFOUND;
        }
        MMCKINFO found{};
        DWORD header[2];
        if (!ReadExactly(*file, header, sizeof header))
        {
            return MMIOERR_CHUNKNOTFOUND;
        }
        found.ckid = header[0];
        const int64_t dataOffset = start + CHUNK_HEADER_BYTES;
        const int64_t remaining = limit - dataOffset;
        // Remembered before the size is clamped: a header claiming 1000 bytes where 200 remain
        // gives a size of 200, and the walk must not go on from there.
        const bool cut = int64_t{header[1]} > remaining;
        found.cksize = static_cast<DWORD>(std::min<int64_t>(header[1], remaining));
        found.dwDataOffset = static_cast<DWORD>(dataOffset);
        const bool hasForm = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (hasForm && (found.cksize < FORM_TYPE_BYTES ||
                        !ReadExactly(*file, &found.fccType, sizeof found.fccType)))
        {
            return MMIOERR_CHUNKNOTFOUND;
        }
        if (Matches(found, *chunk, flags))
        {
            *chunk = found;
            return MMSYSERR_NOERROR;
        }
        // A chunk that claims more than remains is the last one there is.
        if (cut)
        {
            return MMIOERR_CHUNKNOTFOUND;
        }
        // Chunks are padded to an even length, so data at 20 with size 5 puts the next header at
        // 26. The limit applies in case the last pad byte is absent.
        const int64_t next = dataOffset + found.cksize + (found.cksize & 1);
        if (!MoveTo(*file, std::min<int64_t>(next, limit)))
        {
            return MMIOERR_CHUNKNOTFOUND;
        }
    }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT)
{
    if (file == nullptr || chunk == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    // Computed from the chunk record, so it does not matter how much of the data was read. Data at
    // 44 with size 7 ends at 52, pad byte included.
    const int64_t end = int64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
    return MoveTo(*file, std::min<int64_t>(end, file->size)) ? MMSYSERR_NOERROR
                                                             : MMIOERR_CANNOTSEEK;
}

// The copied pointers refer to the live buffer, so a caller can consume bytes directly and report
// its progress through mmioSetInfo. A refill overwrites those bytes.
MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, UINT)
{
    if (file == nullptr || info == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    *info = file->info;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO file, const MMIOINFO* info, UINT)
{
    if (file == nullptr || info == nullptr || info->pchNext < file->info.pchBuffer ||
        info->pchNext > file->info.pchEndRead)
    {
        return MMSYSERR_INVALPARAM;
    }
    // Only the read pointer is taken over; changes to other fields of the caller's copy are
    // ignored.
    file->info.pchNext = info->pchNext;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO file, MMIOINFO* info, UINT)
{
    if (file == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    // The caller's progress must be stored before the refill, because Fill starts at pchNext.
    if (info != nullptr && mmioSetInfo(file, info, 0) != MMSYSERR_NOERROR)
    {
        return MMSYSERR_INVALPARAM;
    }
    // For a memory image this changes nothing, so a caller that has consumed everything finds
    // pchNext still equal to pchEndRead and must take that as the end.
    const bool filled = Fill(*file);
    if (info != nullptr)
    {
        *info = file->info;
    }
    return filled ? MMSYSERR_NOERROR : MMIOERR_CANNOTREAD;
}
