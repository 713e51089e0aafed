/*
 * Moves values between a CFile and memory through one buffer, in one direction fixed at
 * construction. The number operators go through WriteUnsigned and ReadUnsigned, which set the byte
 * order, and these through Write and ReadExact to the buffer. m_begin and m_end bound the unread
 * bytes when loading, while storing uses m_end alone as the count of waiting bytes. The file's own
 * position therefore differs from the archive's until Flush brings them together, which Close and
 * normally the destructor do. A null m_file marks an archive that is closed or aborted.
 */
#include "mfc/MfcArchive.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"

namespace
{
// The length prefixes of a stored CString.
constexpr BYTE BYTE_LENGTH_LIMIT = 0xFF;   // a one-byte length is below this
constexpr WORD WORD_LENGTH_LIMIT = 0xFFFE; // a WORD length is below this
// Equal to the limit above on purpose: a plain WORD length of 0xFFFE would read back as this mark,
// so that length is stored in the DWORD form.
constexpr WORD WIDE_MARK = 0xFFFE;         // after 0xFF: a wide string follows
constexpr WORD DWORD_MARK = 0xFFFF;        // after 0xFF: a DWORD length follows
} // namespace

// m_size is declared before m_buffer and so is set when the allocation uses it. The buffer starts
// uninitialised; only bytes inside the m_begin and m_end bounds may be read.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_loading(mode == load),
      m_size(static_cast<size_t>(bufferSize > 0 ? bufferSize : 1)),
      m_buffer(std::make_unique_for_overwrite<BYTE[]>(m_size)),
      m_uncaught(std::uncaught_exceptions())
{
}

CArchive::~CArchive()
{
    // Comparing with the count taken at construction, not with zero, lets an archive made and
    // destroyed during an unwinding still flush. The file must outlive the archive unless Close or
    // Abort came first.
    if (m_file == nullptr || std::uncaught_exceptions() > m_uncaught)
    {
        return;
    }
    // A destructor cannot report a failure; Close is the way to learn of one.
    try
    {
        Flush();
    }
    catch (...)
    {
    }
}

void CArchive::RequireOpen() const
{
    if (m_file == nullptr)
    {
        throw CArchiveException(CArchiveException::genericException);
    }
}

UINT CArchive::Read(void* data, UINT count)
{
    RequireOpen();
    if (!m_loading)
    {
        throw CArchiveException(CArchiveException::writeOnly);
    }
    BYTE* const out = static_cast<BYTE*>(data);
    UINT done = 0;
    while (done < count)
    {
        if (m_begin == m_end)
        {
            // Emptied before the file is touched, so a read that throws leaves no stale bytes to
            // hand out.
            m_begin = m_end = 0;
            // A request at least as large as the buffer goes to the file directly.
            if (count - done >= m_size)
            {
                // With a buffer of 4096 bytes, 100 of them unread, a request for 5000 copies the
                // 100 and reads the other 4900 straight into the caller's memory.
                return done + m_file->Read(out + done, count - done);
            }
            m_end = m_file->Read(m_buffer.get(), static_cast<UINT>(m_size));
            if (m_end == 0)
            {
                break;
            }
        }
        const size_t n = count - done < m_end - m_begin ? count - done : m_end - m_begin;
        std::memcpy(out + done, m_buffer.get() + m_begin, n);
        m_begin += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::Write(const void* data, UINT count)
{
    RequireOpen();
    if (m_loading)
    {
        throw CArchiveException(CArchiveException::readOnly);
    }
    const BYTE* const in = static_cast<const BYTE*>(data);
    UINT done = 0;
    while (done < count)
    {
        // A full buffer is written only when more bytes arrive, so m_end may equal m_size between
        // calls.
        if (m_end == m_size)
        {
            m_file->Write(m_buffer.get(), static_cast<UINT>(m_end));
            m_end = 0;
        }
        // The direct path needs an empty buffer, or these bytes would overtake the waiting ones.
        // With 96 of 4096 bytes waiting, a write of 10000 first fills the buffer with 4000, writes
        // it out, then sends the remaining 6000 directly.
        if (m_end == 0 && count - done >= m_size)
        {
            m_file->Write(in + done, count - done);
            return;
        }
        const size_t n = count - done < m_size - m_end ? count - done : m_size - m_end;
        std::memcpy(m_buffer.get() + m_end, in + done, n);
        m_end += n;
        done += static_cast<UINT>(n);
    }
}

void CArchive::Flush()
{
    RequireOpen();
    if (m_loading)
    {
        // The file stands at the end of what was buffered: after 10 of 4096 buffered bytes are
        // used, it goes back by 4086.
        if (m_end > m_begin)
        {
            m_file->Seek(-static_cast<LONG>(m_end - m_begin), CFile::current);
        }
        m_begin = m_end = 0;
        return;
    }
    if (m_end > 0)
    {
        const UINT waiting = static_cast<UINT>(m_end);
        // Cleared before the write, so that if it throws, a later Flush, from Close or the
        // destructor, does not write the same bytes again.
        m_end = 0;
        m_file->Write(m_buffer.get(), waiting);
    }
    m_file->Flush();
}

void CArchive::Close()
{
    if (m_file != nullptr)
    {
        // If this throws, m_file stays set and the archive counts as open; after success a second
        // Close does nothing.
        Flush();
        m_file = nullptr;
    }
}

void CArchive::Abort()
{
    // When loading, the file stays where the buffering left it, possibly beyond the last byte
    // handed out.
    m_file = nullptr;
    m_begin = m_end = 0;
}

uint64_t CArchive::Available() const
{
    // Uses m_file unchecked, so call it only after a read has passed RequireOpen. The difference
    // is clamped because an unsigned subtraction would wrap for a position past the end.
    const uint64_t length = m_file->GetLength();
    const uint64_t position = m_file->GetPosition();
    return (m_end - m_begin) + (length > position ? length - position : 0);
}

void CArchive::ReadExact(void* data, UINT count)
{
    // The bytes of a short read are already consumed when this throws.
    if (Read(data, count) != count)
    {
        throw CArchiveException(CArchiveException::endOfFile);
    }
}

void CArchive::WriteUnsigned(uint64_t value, UINT bytes)
{
    // bytes may be at most 8. Shifting, rather than copying memory, gives the same order on every
    // host: 0x1234 in 2 bytes becomes 34 12.
    BYTE out[8];
    for (UINT i = 0; i < bytes; ++i)
    {
        out[i] = static_cast<BYTE>(value >> (8 * i));
    }
    Write(out, bytes);
}

uint64_t CArchive::ReadUnsigned(UINT bytes)
{
    BYTE in[8];
    ReadExact(in, bytes);
    uint64_t value = 0;
    for (UINT i = 0; i < bytes; ++i)
    {
        // Widened before the shift, since a BYTE promotes only to int, too narrow for the upper
        // bytes of an 8-byte value.
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

CArchive& CArchive::operator<<(BYTE value)
{
    WriteUnsigned(value, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD value)
{
    WriteUnsigned(value, 2);
    return *this;
}

CArchive& CArchive::operator<<(LONG value)
{
    WriteUnsigned(static_cast<DWORD>(value), 4);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value)
{
    WriteUnsigned(value, 4);
    return *this;
}

CArchive& CArchive::operator<<(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUnsigned(bits, 4);
    return *this;
}

CArchive& CArchive::operator<<(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUnsigned(bits, 8);
    return *this;
}

CArchive& CArchive::operator<<(const CString& value)
{
    const DWORD length = static_cast<DWORD>(value.GetLength());
    // Length 254 is stored as FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00.
    if (length < BYTE_LENGTH_LIMIT)
    {
        WriteUnsigned(length, 1);
    }
    else if (length < WORD_LENGTH_LIMIT)
    {
        WriteUnsigned(BYTE_LENGTH_LIMIT, 1);
        WriteUnsigned(length, 2);
    }
    else
    {
        WriteUnsigned(BYTE_LENGTH_LIMIT, 1);
        WriteUnsigned(DWORD_MARK, 2);
        WriteUnsigned(length, 4);
    }
    Write(static_cast<const char*>(value), length);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    // As in the other loading operators, the target is assigned only after the read succeeded, so
    // an exception leaves it unchanged.
    value = static_cast<BYTE>(ReadUnsigned(1));
    return *this;
}

CArchive& CArchive::operator>>(WORD& value)
{
    value = static_cast<WORD>(ReadUnsigned(2));
    return *this;
}

CArchive& CArchive::operator>>(LONG& value)
{
    // Back through DWORD, mirroring the store: -2 travels as FE FF FF FF.
    value = static_cast<LONG>(static_cast<DWORD>(ReadUnsigned(4)));
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value)
{
    value = static_cast<DWORD>(ReadUnsigned(4));
    return *this;
}

CArchive& CArchive::operator>>(float& value)
{
    const uint32_t bits = static_cast<uint32_t>(ReadUnsigned(4));
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

CArchive& CArchive::operator>>(double& value)
{
    const uint64_t bits = ReadUnsigned(8);
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

CArchive& CArchive::operator>>(CString& value)
{
    bool wide = false;
    uint64_t length = ReadUnsigned(1);
    // The prefix FF FE FF 03 announces a wide string of 3 characters, so 6 bytes of text follow.
    if (length == BYTE_LENGTH_LIMIT)
    {
        length = ReadUnsigned(2);
        if (length == WIDE_MARK)
        {
            // The wide form repeats the whole prefix; its WORD 0xFFFE is then a plain length.
            wide = true;
            length = ReadUnsigned(1);
            if (length == BYTE_LENGTH_LIMIT)
            {
                length = ReadUnsigned(2);
            }
        }
        if (length == DWORD_MARK)
        {
            length = ReadUnsigned(4);
        }
    }
    // Doubled in 64 bits, so it cannot wrap. The INT32_MAX limit keeps the length within the int
    // that CString takes and the byte count within a UINT.
    const uint64_t bytes = wide ? 2 * length : length;
    if (length > INT32_MAX || bytes > Available())
    {
        throw CArchiveException(CArchiveException::endOfFile);
    }
    std::string text(static_cast<size_t>(bytes), '\0');
    ReadExact(text.data(), static_cast<UINT>(bytes));
    if (wide)
    {
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned unit = static_cast<BYTE>(text[2 * i]) |
                                  static_cast<unsigned>(static_cast<BYTE>(text[2 * i + 1])) << 8;
            // Narrowing in place works because index i never passes 2 * i, the pair just read.
            // Unit 0x00E9 becomes byte E9, 0x0416 becomes "?".
            text[i] = unit < 0x100 ? static_cast<char>(unit) : '?';
        }
        text.resize(static_cast<size_t>(length));
    }
    value = CString(text.data(), static_cast<int>(text.size()));
    return *this;
}
