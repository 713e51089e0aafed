// The class library's archive: a buffered stream of values over a CFile (a disk file or a
// CMemFile), either storing or loading. The byte forms bind saved games, the high-score file and
// the network messages, so they are fixed: every number little-endian; BYTE 1 byte, WORD 2,
// LONG (int is the same 32-bit type) and DWORD 4, float 4 and double 8 (IEEE 754); a CString as
// its length and then its bytes, without terminator, the length as one byte when below 255, else
// the byte 0xFF and a WORD when below 0xFFFE, else 0xFF, the WORD 0xFFFF and a DWORD.
//
// Loading a value past the end of the data throws CArchiveException (endOfFile); a CString whose
// length claims more bytes than the data still holds throws it before anything is allocated.
// Storing into a loading archive throws CArchiveException (readOnly), loading from a storing one
// CArchiveException (writeOnly); errors of the file come as its CFileException or
// CMemoryException. All of them are CException (caught by reference, see MfcException.h).
//
// Close writes what is buffered (storing) and ends the archive's use of the file, which stays
// open; a loading archive leaves the file right after the last byte it handed out. An archive
// destroyed without Close does the same, except while an exception unwinds, when it only lets
// go of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mfc/MfcString.h"
#include "win32/Win32Types.h"

class CFile;

class CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1
    };

    // The buffer holds bufferSize bytes (a size below 1 is taken as 1).
    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_loading ? 1 : 0; }
    BOOL IsStoring() const { return m_loading ? 0 : 1; }
    CFile* GetFile() const { return m_file; }

    // Raw bytes. Read returns how many were read, fewer only at the end of the data.
    UINT Read(void* data, UINT count);
    void Write(const void* data, UINT count);
    // Storing: hands the buffered bytes to the file. Loading: gives back to the file what was
    // buffered but not read, so the file stands right after the last byte read.
    void Flush();
    void Close();
    // Lets go of the file without writing what is buffered.
    void Abort();

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(LONG value);
    CArchive& operator<<(DWORD value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    CArchive& operator<<(const CString& value);

    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    // Also reads the wide form that a 0xFF, 0xFFFE prefix announces (a second length prefix,
    // then two bytes per character); characters beyond the single-byte range become "?".
    CArchive& operator>>(CString& value);

private:
    void RequireOpen() const;
    void ReadExact(void* data, UINT count);
    void WriteUnsigned(uint64_t value, UINT bytes);
    uint64_t ReadUnsigned(UINT bytes);
    // Bytes still to be read: those buffered and those the file holds after its position.
    uint64_t Available() const;

    CFile* m_file;
    bool m_loading;
    size_t m_size;
    std::unique_ptr<BYTE[]> m_buffer;
    size_t m_begin = 0; // loading: next byte to hand out
    size_t m_end = 0;   // loading: end of the buffered bytes; storing: bytes waiting
    int m_uncaught;     // exceptions in flight when the archive was made
};
