/*
 * Keeps a byte buffer behind the file interface, with capacity, length and position tracked apart.
 * Write calls Grow when the end of the data passes the capacity, and Grow turns a borrowed buffer
 * into an owned one. Release brings the object back to an empty, owned, writable state, which
 * Attach, Detach and the destructor build on.
 */
#include "mfc/MfcMemFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// A memory file holds at most what its 32-bit length can say.
constexpr size_t MAX_LENGTH = UINT32_MAX;
} // namespace

CMemFile::CMemFile(UINT growBytes) : m_growBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::CMemFile(const BYTE* buffer, UINT size)
{
    Attach(buffer, size);
}

CMemFile::~CMemFile()
{
    Release();
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    Release();
    m_data = buffer;
    m_capacity = m_length = buffer != nullptr ? size : 0;
    m_growBytes = growBytes;
    m_owned = false;
}

void CMemFile::Attach(const BYTE* buffer, UINT size)
{
    // The cast only lets both forms share one path. The flag must be set afterwards, because the
    // inner Attach calls Release, which clears it.
    Attach(const_cast<BYTE*>(buffer), size, 0);
    m_readOnly = true;
}

BYTE* CMemFile::Detach()
{
    BYTE* const data = m_data;
    // Cleared first, so that Release resets the rest of the state without freeing the block being
    // handed out.
    m_data = nullptr;
    Release();
    return data;
}

void CMemFile::Release()
{
    if (m_owned)
    {
        std::free(m_data);
    }
    m_data = nullptr;
    m_capacity = m_length = m_position = 0;
    // An empty file counts as owning its null block, so the first Grow can pass it to realloc,
    // which then acts like malloc.
    m_owned = true;
    m_readOnly = false;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (m_position >= m_length)
    {
        return 0;
    }
    const size_t n = count < m_length - m_position ? count : m_length - m_position;
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (m_readOnly)
    {
        throw CFileException(CFileException::accessDenied);
    }
    if (count == 0)
    {
        return;
    }
    const size_t end = m_position + count;
    if (end > m_capacity)
    {
        Grow(end);
    }
    // Seek may leave the position past the end. The gap is zeroed here, since grown memory holds
    // arbitrary bytes.
    if (m_position > m_length)
    {
        std::memset(m_data + m_length, 0, m_position - m_length);
    }
    std::memcpy(m_data + m_position, buffer, count);
    m_position = end;
    if (end > m_length)
    {
        m_length = end;
    }
}

LONG CMemFile::Seek(LONG offset, UINT from)
{
    const int64_t base = from == begin ? 0 : (from == current ? m_position : m_length);
    const int64_t position = base + offset;
    if (position < 0 || position > INT32_MAX)
    {
        throw CFileException(CFileException::badSeek);
    }
    m_position = static_cast<size_t>(position);
    return static_cast<LONG>(position);
}

void CMemFile::Grow(size_t needed)
{
    if (m_growBytes == 0 || needed > MAX_LENGTH)
    {
        throw CMemoryException();
    }
    // Doubling keeps a long run of small writes linear; the step is the least growth.
    size_t capacity = needed > 2 * m_capacity ? needed : 2 * m_capacity;
    // Rounds up to a whole number of steps: with a step of 1024 and a capacity of 1024, needing
    // 1025 gives 2048 and needing 3000 gives 3072.
    capacity = (capacity + m_growBytes - 1) / m_growBytes * m_growBytes;
    if (capacity > MAX_LENGTH)
    {
        capacity = MAX_LENGTH;
    }
    BYTE* data = nullptr;
    // Only an owned block may go to realloc; attached bytes are copied and left to the caller. The
    // members change after the null check, so a failed allocation leaves the old content in place.
    if (m_owned)
    {
        data = static_cast<BYTE*>(std::realloc(m_data, capacity));
    }
    else if ((data = static_cast<BYTE*>(std::malloc(capacity))) != nullptr && m_length > 0)
    {
        std::memcpy(data, m_data, m_length);
    }
    if (data == nullptr)
    {
        throw CMemoryException();
    }
    m_data = data;
    m_capacity = capacity;
    m_owned = true;
}
