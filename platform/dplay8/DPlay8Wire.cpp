/*
 * Turns typed fields into the little-endian bytes of frames and datagrams, and received bytes back
 * into fields. A writer reserves the header, appends kind and body, and fills the header in when
 * the bytes are taken. For a stream, Feed appends and checks, then Next is called until it returns
 * false; a datagram is read in one step. Both yield a Frame whose body a BodyReader walks, with
 * errors collected until the end.
 */
#include "dplay8/DPlay8Wire.h"

#include <cstring>

#include "gdi/GdiCodePage.h"

namespace dplay8
{
// The four header bytes stay zero until Take or TakeDatagram patches them, so the kind sits at
// index 4 and the body starts at index 5.
FrameWriter::FrameWriter(FrameKind kind) : m_bytes(FRAME_HEADER, 0)
{
    m_bytes.push_back(kind);
}

FrameWriter::FrameWriter(DatagramKind kind) : m_bytes(FRAME_HEADER, 0)
{
    m_bytes.push_back(kind);
}

FrameWriter& FrameWriter::U16(uint16_t value)
{
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

FrameWriter& FrameWriter::U32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    return *this;
}

FrameWriter& FrameWriter::Guid(const GUID& value)
{
    U32(value.Data1).U16(value.Data2).U16(value.Data3);
    return Bytes(value.Data4, sizeof value.Data4);
}

FrameWriter& FrameWriter::Bytes(const void* data, size_t size)
{
    const auto* const bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return *this;
}

// The length leaves out the header itself: JOINED with its one u32 is 9 bytes in all, so the
// header becomes 05 00 00 00. The bytes are moved out, so a writer is good for one Take.
std::vector<uint8_t> FrameWriter::Take()
{
    const auto length = static_cast<uint32_t>(m_bytes.size() - FRAME_HEADER);
    for (size_t i = 0; i < FRAME_HEADER; ++i)
    {
        m_bytes[i] = static_cast<uint8_t>(length >> (8 * i));
    }
    return std::move(m_bytes);
}

std::vector<uint8_t> FrameWriter::TakeDatagram(size_t size)
{
    for (size_t i = 0; i < FRAME_HEADER; ++i)
    {
        m_bytes[i] = static_cast<uint8_t>(WIRE_MAGIC >> (8 * i));
    }
    // size is a minimum: a longer datagram is left whole, and the default 0 pads nothing.
    if (m_bytes.size() < size)
    {
        m_bytes.resize(size, 0);
    }
    return std::move(m_bytes);
}

bool ReadDatagram(const uint8_t* data, size_t size, Frame& datagram)
{
    if (size < FRAME_HEADER + 1)
    {
        return false;
    }
    const uint32_t magic = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                           static_cast<uint32_t>(data[2]) << 16 |
                           static_cast<uint32_t>(data[3]) << 24;
    if (magic != WIRE_MAGIC)
    {
        return false;
    }
    // Datagram kinds share this field with frame kinds, so a QUERY (1) reads as FRAME_ENUM;
    // compare it with DatagramKind values.
    datagram.kind = static_cast<FrameKind>(data[FRAME_HEADER]);
    datagram.body.assign(data + FRAME_HEADER + 1, data + size);
    return true;
}

std::string CutName(const std::string& bytes, size_t limit)
{
    if (bytes.size() <= limit)
    {
        return bytes;
    }
    // bytes[end] is the first byte dropped. If it continues a character, that character goes
    // whole: 61 C3 A9 with limit 2 steps back from A9 to C3 and keeps only 61.
    size_t end = limit;
    // Continuation bytes belong to the character before them.
    while (end > 0 && (static_cast<uint8_t>(bytes[end]) & 0xC0) == 0x80)
    {
        --end;
    }
    return bytes.substr(0, end);
}

bool BodyReader::Take(void* out, size_t size)
{
    // m_offset never passes the end, so the subtraction cannot wrap, while m_offset + size could
    // for a huge size. A failed read zeroes the output, so the integer readers return 0.
    if (m_failed || m_body.size() - m_offset < size)
    {
        m_failed = true;
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, m_body.data() + m_offset, size);
    m_offset += size;
    return true;
}

uint16_t BodyReader::U16()
{
    uint8_t bytes[2];
    Take(bytes, sizeof bytes);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t BodyReader::U32()
{
    uint8_t bytes[4];
    Take(bytes, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

GUID BodyReader::Guid()
{
    GUID value{};
    value.Data1 = U32();
    value.Data2 = U16();
    value.Data3 = U16();
    Take(value.Data4, sizeof value.Data4);
    return value;
}

std::string BodyReader::Text(size_t bytes)
{
    std::string text(bytes, '\0');
    if (!Take(text.data(), bytes))
    {
        text.clear();
    }
    return text;
}

// The pointer leads into the vector given to the constructor, so it lasts only while that is alive
// and unchanged. After a failed read the size is 0.
const uint8_t* BodyReader::Rest(size_t* size)
{
    *size = m_failed ? 0 : m_body.size() - m_offset;
    const uint8_t* const rest = m_body.data() + m_offset;
    m_offset += *size;
    return rest;
}

bool FrameReader::Feed(const uint8_t* data, size_t size)
{
    if (m_start > 0 && m_start == m_buffer.size())
    {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
    // Every frame's length is checked as soon as its header is in, so the buffer never holds more
    // than the frames already complete and one frame of at most MAX_FRAME_BODY bytes.
    size_t at = m_start;
    while (at + FRAME_HEADER <= m_buffer.size())
    {
        const uint32_t length = static_cast<uint32_t>(m_buffer[at]) |
                                static_cast<uint32_t>(m_buffer[at + 1]) << 8 |
                                static_cast<uint32_t>(m_buffer[at + 2]) << 16 |
                                static_cast<uint32_t>(m_buffer[at + 3]) << 24;
        if (length == 0 || length > MAX_FRAME_BODY)
        {
            return false;
        }
        at += FRAME_HEADER + length;
    }
    return true;
}

// Relies on Feed having returned true: the length is not checked again here, and a length of 0
// would put the body's end before its start.
bool FrameReader::Next(Frame& frame)
{
    const size_t available = m_buffer.size() - m_start;
    if (available < FRAME_HEADER)
    {
        return false;
    }
    const uint8_t* const header = m_buffer.data() + m_start;
    const size_t length = static_cast<size_t>(header[0]) | static_cast<size_t>(header[1]) << 8 |
                          static_cast<size_t>(header[2]) << 16 |
                          static_cast<size_t>(header[3]) << 24;
    if (available < FRAME_HEADER + length)
    {
        return false;
    }
    frame.kind = static_cast<FrameKind>(header[FRAME_HEADER]);
    frame.body.assign(header + FRAME_HEADER + 1, header + FRAME_HEADER + length);
    m_start += FRAME_HEADER + length;
    if (m_start == m_buffer.size())
    {
        m_buffer.clear();
        m_start = 0;
    }
    else if (m_start > MAX_FRAME_BODY)
    {
        // Taken bytes are erased in bulk, once more than MAX_FRAME_BODY of them lie in front, so
        // that small frames do not each shift the rest of the buffer.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(m_start));
        m_start = 0;
    }
    return true;
}

std::string EncodeName(const wchar_t* name)
{
    std::string bytes;
    for (const wchar_t* c = name; c != nullptr && *c != 0; ++c)
    {
        PlatEncodeUtf8(static_cast<char32_t>(*c), bytes);
    }
    return bytes;
}

bool DecodeName(const std::string& bytes, std::wstring& name)
{
    // Only UTF-8 proper is a name: a longer form than a code point needs would give one name
    // several byte forms, and code points past the last one or the surrogate halves of UTF-16 are
    // no characters (the decoder refuses them all); a NUL would cut the name short.
    name.clear();
    const auto* const text = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t at = 0; at < bytes.size();)
    {
        const long code = PlatDecodeUtf8(text, bytes.size(), at);
        // 0 is an encoded NUL, which is refused like a decoding error. On failure name keeps the
        // characters decoded so far, so use it only after true.
        if (code <= 0)
        {
            return false;
        }
        name += static_cast<wchar_t>(code);
    }
    return true;
}
} // namespace dplay8
