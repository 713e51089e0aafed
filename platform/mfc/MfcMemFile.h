// A file in memory. It either owns a block that grows as it is written, or it is attached to the
// caller's bytes:
//  - CMemFile(growBytes): an empty file whose block grows in steps of at least growBytes (0: it
//    cannot grow at all); the block is freed with the file.
//  - Attach(buffer, size, growBytes): the file is the caller's size bytes (all of them readable).
//    With growBytes 0 it never grows: writing past the end throws CMemoryException. Otherwise the
//    content moves to a block of the file's own when a write passes the end. Attached bytes are
//    never freed by the file.
//  - Attach(const buffer, size), and the constructor of the same form: read-only bytes; any
//    write throws CFileException (accessDenied).
// Detach hands the block over: the caller's own bytes after Attach, or the file's grown block,
// which the caller then releases with free(). The file is empty afterwards. Close (and Abort)
// release the block and leave the file empty.
#pragma once

#include <cstddef>

#include "mfc/MfcFile.h"

class CMemFile : public CFile
{
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    CMemFile(const BYTE* buffer, UINT size);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    void Attach(const BYTE* buffer, UINT size);
    BYTE* Detach();

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    LONG Seek(LONG offset, UINT from) override;
    DWORD GetLength() const override { return static_cast<DWORD>(m_length); }
    DWORD GetPosition() const override { return static_cast<DWORD>(m_position); }
    void Flush() override {}
    void Close() override { Release(); }
    void Abort() override { Release(); }

private:
    friend class CFile; // a file being created keeps its bytes in a memory file

    const BYTE* Data() const { return m_data; }
    void Grow(size_t needed);
    void Release();

    BYTE* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_length = 0;
    size_t m_position = 0;
    UINT m_growBytes = 0;
    bool m_owned = true; // m_data came from malloc and is freed by the file
    bool m_readOnly = false;
};
