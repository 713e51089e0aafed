// Our stand-in for the multimedia file functions: buffered reading of RIFF files from the disk or
// from a file image in memory ("MEM " I/O), with the chunk descent the WAV reader uses. Only
// reading is supported.
#pragma once

#include <cstdint>

#include "win32/Win32Types.h"

using FOURCC = DWORD;
using MMRESULT = UINT;
using HMMIO = struct MmioFile*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) |
           static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8 |
           static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16 |
           static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24;
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

constexpr DWORD MMIO_READ = 0x0;
constexpr DWORD MMIO_ALLOCBUF = 0x10000;
constexpr UINT MMIO_FINDCHUNK = 0x10;
constexpr UINT MMIO_FINDRIFF = 0x20;
constexpr UINT MMIO_FINDLIST = 0x40;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 266;
constexpr MMRESULT MMIOERR_CANNOTREAD = 267;

constexpr int MMIO_SEEK_SET = 0;
constexpr int MMIO_SEEK_CUR = 1;

// A chunk: its id, the size of its data, the form or list type of a "RIFF" or "LIST" chunk, and
// the file offset of its data.
struct MMCKINFO
{
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};

// The I/O buffer of an open file: the bytes from pchNext up to pchEndRead are read and not yet
// consumed; lBufOffset is the file offset of pchBuffer. With fccIOProc FOURCC_MEM, pchBuffer and
// cchBuffer name the file image to open.
struct MMIOINFO
{
    DWORD dwFlags;
    FOURCC fccIOProc;
    UINT wErrorRet;
    LONG cchBuffer;
    char* pchBuffer;
    char* pchNext;
    char* pchEndRead;
    char* pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    HMMIO hmmio;
};

// Opens a file for reading, or the memory image that info names; null on failure (the reason in
// info->wErrorRet when info is given).
HMMIO mmioOpen(const char* name, MMIOINFO* info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read (fewer at the end of the file), -1 on failure.
LONG mmioRead(HMMIO file, char* buffer, LONG bytes);
// The new offset, -1 when it lies outside the file.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Enters the chunk at the current offset, or with MMIO_FINDCHUNK / MMIO_FINDRIFF / MMIO_FINDLIST
// the first chunk of that id (and form type) from there, inside parent when one is given. A
// chunk's size is cut to the bytes that really remain in the file and in its parent, and a search
// never steps past either end.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Moves past the end of a chunk entered by mmioDescend (and its pad byte).
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);
// Copies the I/O buffer's state out, and takes it back (the caller consumed up to pchNext).
MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, UINT flags);
MMRESULT mmioSetInfo(HMMIO file, const MMIOINFO* info, UINT flags);
// Refills the I/O buffer from the file at pchNext; at the end of the file it stays empty.
MMRESULT mmioAdvance(HMMIO file, MMIOINFO* info, UINT flags);
