// The class library's binary file. A file is opened in one of two ways:
//  - modeRead: an existing regular file, found through the case-insensitive name lookup of the
//    C runtime stand-in (a folder, a pipe or a device does not open);
//  - modeCreate | modeWrite: a file to be written whole. The bytes are kept in memory and become
//    the file's content only at Close, through a temporary file in the same folder that replaces
//    the old one: a failure or a crash while writing never leaves a half-written file and never
//    costs the previous one. A file destroyed or aborted before Close leaves the old file as it
//    was, so Close must be called to keep what was written.
// Other combinations of flags do not open. Failures throw CFileException; Open instead reports
// them by its result.
#pragma once

#include <memory>
#include <string>

#include "mfc/MfcException.h"
#include "win32/Win32Types.h"

class CMemFile;

class CFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000
    };
    enum SeekPosition : UINT
    {
        begin = 0,
        current = 1,
        end = 2
    };

    CFile();
    // Opens the file; throws CFileException when it cannot.
    CFile(const char* fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Returns 0 when the file cannot be opened, with the cause in *error when one is given. A file
    // still open is closed (as by Abort) first.
    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);

    // Reads up to count bytes at the position; returns how many were read, fewer only at the end.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    // Returns the new position. A position before the start throws (badSeek); one past the end
    // is allowed: nothing is read there, and a write fills the gap with zero bytes.
    virtual LONG Seek(LONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetLength() const;
    virtual DWORD GetPosition() const;
    virtual void Flush();
    // Ends the use of the file; a file being created takes its new content here (see above).
    virtual void Close();
    // Like Close, but never throws, and a file being created keeps its old content.
    virtual void Abort();

    // Deletes the file (found regardless of letter case); throws CFileException when it cannot.
    static void Remove(const char* fileName);

private:
    bool IsOpen() const { return m_fd >= 0 || m_staged != nullptr; }
    [[noreturn]] void Fail(int cause) const;
    void FailUnlessReading() const;

    int m_fd = -1; // the open file of modeRead
    // The content of a file being created, written to m_fileName by Close.
    std::unique_ptr<CMemFile> m_staged;
    std::string m_fileName;
};
