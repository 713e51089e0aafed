/*
 * Turns numbers, strings and small math types into bytes and back, on top of the virtual ReadData
 * and WriteData. The bytes come from or go to a file stream, a memory block, or the sink of a file
 * being replaced. Failure differs by source: the file stream goes quiet and leaves the target
 * untouched, while the memory block throws. ReadFileSerializer and WriteFileSerializer open a
 * file, hand a serializer to the caller's function and finish up after it.
 */
#include "Core/PSerializer.h"

#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <string>

#include "Core/PException.h"
#include "crt/PFileName.h"

// Values are stored as their memory image without swapping: the short 258 becomes the bytes 2, 1.
// A big-endian build would read existing files wrongly.
static_assert(std::endian::native == std::endian::little, "the byte forms are little-endian");
static_assert(sizeof(float) == 4, "floats are stored as 4 bytes");

char PSerializer::ReadByte()
{
    // Set to 0 because a file stream that has failed stores nothing; the caller then gets 0, not
    // an undefined value. The other number readers do the same.
    char value = 0;
    ReadData(&value, 1);
    return value;
}

int16_t PSerializer::ReadShort()
{
    int16_t value = 0;
    ReadData(&value, 2);
    return value;
}

int32_t PSerializer::ReadLong()
{
    int32_t value = 0;
    ReadData(&value, 4);
    return value;
}

float PSerializer::ReadFloat()
{
    float value = 0.0f;
    ReadData(&value, 4);
    return value;
}

void PSerializer::ReadFloats(float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        values[i] = ReadFloat();
    }
}

PString PSerializer::ReadPString()
{
    const int16_t length = ReadShort();
    // Checked before the read because the length comes from the data and the buffer holds only
    // MAX_STRING characters.
    if (length < 0 || length > MAX_STRING)
    {
        PString message;
        message.Format("Invalid string length %d", length);
        PTHROW(message);
    }
    // One extra byte and zero filling keep the text terminated at any permitted length. A zero
    // byte inside the text ends the string early, though all its bytes are consumed.
    std::array<char, MAX_STRING + 1> buffer{};
    ReadData(buffer.data(), length);
    return PString(buffer.data());
}

PString PSerializer::ReadNullTerminatedPString()
{
    PString text;
    // Ends at the end of the data as well as at a zero byte. On a file, CanRead turns false only
    // after a read has failed; that read yields 0, so no stray character is appended.
    while (CanRead())
    {
        const char c = ReadByte();
        if (c == '\0')
        {
            break;
        }
        text += c;
    }
    return text;
}

void PSerializer::WriteByte(char value)
{
    WriteData(&value, 1);
}

void PSerializer::WriteShort(int16_t value)
{
    WriteData(&value, 2);
}

void PSerializer::Write32(const void* value)
{
    WriteData(value, 4);
}

void PSerializer::WriteLong(int32_t value)
{
    Write32(&value);
}

void PSerializer::WriteFloat(float value)
{
    Write32(&value);
}

void PSerializer::WriteFloats(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        WriteFloat(values[i]);
    }
}

void PSerializer::WritePString(const char* text)
{
    const size_t length = std::strlen(text);
    // The same limit as in ReadPString, so whatever is written can be read back. It is tested
    // before the length is written, so a refused string leaves no partial record.
    if (length > static_cast<size_t>(MAX_STRING))
    {
        PTHROW("String too long to store");
    }
    WriteShort(static_cast<int16_t>(length));
    WriteData(text, static_cast<int>(length));
}

void PSerializer::WriteNullTerminatedPString(const char* text)
{
    WriteData(text, static_cast<int>(std::strlen(text)));
    WriteByte('\0');
}

PStreamSerializer::PStreamSerializer(const char* fileName, EMode mode) : m_mode(mode)
{
    // A failed open does not throw; callers find out from CanRead. Any mode other than READ
    // empties an existing file.
    const std::string resolved = crt::ResolveFileName(fileName);
    if (crt::IsSpecialFile(resolved))
    {
        // The stream stays closed and failed, like one whose file does not exist.
        m_stream.setstate(std::ios::failbit);
    }
    else if (m_mode == READ)
    {
        m_stream.open(resolved, std::ios::in | std::ios::binary);
    }
    else
    {
        m_stream.open(resolved, std::ios::out | std::ios::trunc | std::ios::binary);
    }
    m_opened = m_stream.is_open() ? 1 : 0;
}

PStreamSerializer::~PStreamSerializer() = default;

void PStreamSerializer::ReadData(void* data, int count)
{
    // Does nothing in the wrong mode or after a failure. A read that comes up short fails the
    // stream, so later reads leave their targets as they were.
    if (count <= 0 || m_mode != READ || !m_stream)
    {
        return;
    }
    m_stream.read(static_cast<char*>(data), count);
}

void PStreamSerializer::WriteData(const void* data, int count)
{
    if (count <= 0 || m_mode == READ || !m_stream)
    {
        return;
    }
    m_stream.write(static_cast<const char*>(data), count);
}

void PStreamSerializer::Seek(int offset, ESeek origin)
{
    // A read past the end sets the fail bit too, so Seek can no longer rewind the stream after
    // one.
    if (!m_stream)
    {
        return;
    }
    std::ios::seekdir dir;
    switch (origin)
    {
    case BEGIN:
        dir = std::ios::beg;
        break;
    case END:
        dir = std::ios::end;
        break;
    case CURRENT:
        dir = std::ios::cur;
        break;
    default:
        return;
    }
    if (m_mode == READ)
    {
        m_stream.seekg(offset, dir);
    }
    else
    {
        m_stream.seekp(offset, dir);
    }
}

int PStreamSerializer::Tell()
{
    if (!m_stream)
    {
        return -1;
    }
    const std::streamoff position = m_mode == READ ? m_stream.tellg() : m_stream.tellp();
    return static_cast<int>(position);
}

int PStreamSerializer::CanRead() const
{
    // The end is noticed only by reading past it: after exactly the last byte this still answers
    // 1, and so it does for an empty file just opened.
    return (m_stream.is_open() && !m_stream.eof()) ? 1 : 0;
}

int PStreamSerializer::Close()
{
    if (!m_stream.is_open())
    {
        return 0;
    }
    m_stream.close();
    // Tested after close, which flushes what is buffered, so a write that fails only then is
    // reported as well. A reader that ran past the end also gets 0.
    const int good = m_stream ? 1 : 0;
    m_opened = 0;
    return good;
}

void ReadFileSerializer(const char* path,
                        const std::function<void(PSerializer& serializer, uint32_t size)>& read,
                        const std::function<void()>& unmeasured)
{
    // Keeps the %s in the message below valid for a null path.
    path = path != nullptr ? path : "";
    PStreamSerializer serializer(path, PSerializer::READ);
    if (!serializer.CanRead())
    {
        PString message;
        message.Format("Couldn't read file \"%s\"", path);
        PTHROW(message);
    }
    // Measures the file by its end position and goes back to the start before read is called. If
    // seeking fails, Tell answers -1 and unmeasured runs in place of read.
    serializer.Seek(0, PSerializer::END);
    const int size = serializer.Tell();
    serializer.Seek(0, PSerializer::BEGIN);
    if (size < 0)
    {
        unmeasured();
        return;
    }
    read(serializer, static_cast<uint32_t>(size));
}

namespace
{
// The content of a file being replaced, handed to the replacement's sink in pieces.
class SinkSerializer : public PSerializer
{
public:
    // Keeps a reference to the sink, which must outlive this object.
    explicit SinkSerializer(const crt::FileSink& sink) : m_sink(sink) { m_opened = 1; }

    void ReadData(void* /*data*/, int /*count*/) override {}
    void WriteData(const void* data, int count) override
    {
        if (count <= 0)
        {
            return;
        }
        m_pending.append(static_cast<const char*>(data), static_cast<size_t>(count));
        m_written += static_cast<uint64_t>(count);
        // Pieces are at least 64 KiB except the last, not exactly that: 65000 waiting bytes plus
        // 1000 go out as one piece of 66000.
        if (m_pending.size() >= PIECE)
        {
            Flush();
        }
    }
    // Pieces already handed over cannot be revisited, so the bytes must be written in their final
    // order; going back to fill in a header has no effect.
    void Seek(int /*offset*/, ESeek /*origin*/) override {}
    // Counts waiting bytes as well as those handed over; answers -1 once the count no longer fits
    // an int.
    int Tell() override { return m_written > INT32_MAX ? -1 : static_cast<int>(m_written); }
    int CanRead() const override { return 0; }

    // Hands what waits to the sink; false once any piece failed.
    bool Flush()
    {
        // After one failure the sink is not called again, yet the pending bytes are still cleared,
        // so further writes do not pile up in memory.
        m_good = m_good && m_sink(m_pending.data(), m_pending.size());
        m_pending.clear();
        return m_good;
    }

private:
    static constexpr size_t PIECE = 64 * 1024;

    const crt::FileSink& m_sink;
    std::string m_pending;
    uint64_t m_written = 0;
    bool m_good = true;
};
} // namespace

int WriteFileSerializer(const char* path, const std::function<void(PSerializer& serializer)>& write)
{
    if (path == nullptr || path[0] == '\0')
    {
        return 0;
    }
    // The replacement must not be left by an exception: it is kept and thrown once the
    // temporary file is gone.
    std::exception_ptr failure;
    const bool replaced = crt::ReplaceFileWith(path,
                                               [&](const crt::FileSink& sink)
                                               {
                                                   try
                                                   {
                                                       SinkSerializer out(sink);
                                                       write(out);
                                                       // Hands over the tail shorter than a piece. The
                                                       // failure flag sticks, so this also reports a piece
                                                       // that failed earlier during write.
                                                       return out.Flush();
                                                   }
                                                   catch (...)
                                                   {
                                                       failure = std::current_exception();
                                                       // Reports failure to the replacement, so content cut
                                                       // short by an exception does not count as complete.
                                                       return false;
                                                   }
                                               });
    if (failure != nullptr)
    {
        // The caller sees the exception thrown by write itself; a return of 0 stands for an
        // unusable path or a replacement that failed without one.
        std::rethrow_exception(failure);
    }
    return replaced ? 1 : 0;
}

// The block is not copied, so it must outlive the serializer. The mode is ignored: this kind only
// reads, and WriteData does nothing.
PMemSerializer::PMemSerializer(const uint8_t* data, uint32_t size, EMode /*mode*/)
    : m_start(data), m_size(size)
{
    m_opened = data != nullptr ? 1 : 0;
}

void PMemSerializer::ReadData(void* data, int count)
{
    // Reading nothing succeeds even at the very end, as for an empty string stored last in the
    // block.
    if (count == 0)
    {
        return;
    }
    // Checked before copying, so a refused read changes neither target nor position. With 10 bytes
    // and position 8, a count of 2 succeeds and 3 throws.
    if (m_start == nullptr || count < 0 || m_position < 0 || m_position + count > m_size)
    {
        PTHROW("Read past the end of the data block");
    }
    std::memcpy(data, m_start + m_position, static_cast<size_t>(count));
    m_position += count;
}

void PMemSerializer::WriteData(const void*, int) {}

void PMemSerializer::Seek(int offset, ESeek origin)
{
    switch (origin)
    {
    case BEGIN:
        m_position = offset;
        break;
    case END:
        // The offset is added, so stepping back from the end takes a negative one: -4 in a block
        // of 100 gives 96. Positions outside the block are accepted here and refused by the next
        // read.
        m_position = static_cast<int64_t>(m_size) + offset;
        break;
    case CURRENT:
        m_position += offset;
        break;
    default:
        break;
    }
}

int PMemSerializer::Tell()
{
    return static_cast<int>(m_position);
}

int PMemSerializer::CanRead() const
{
    // An unsigned comparison, as the position past the start: a position before the start never
    // reads.
    return (m_opened != 0 && static_cast<uint64_t>(m_position) < m_size) ? 1 : 0;
}

PVector3 PSerializer::ReadPVector3()
{
    float v[3];
    ReadFloats(v, 3);
    return PVector3(v[0], v[1], v[2]);
}

PQuaternion PSerializer::ReadPQuaternion()
{
    float v[4];
    ReadFloats(v, 4);
    // Stored with w first, while the constructor takes it last.
    return PQuaternion(v[1], v[2], v[3], v[0]);
}

PRGBA PSerializer::ReadPRGBA()
{
    float v[4];
    ReadFloats(v, 4);
    // Alpha comes first in the data and last in the constructor, as with w above.
    return PRGBA(v[1], v[2], v[3], v[0]);
}

PAxisAlignedBox PSerializer::ReadPAxisAlignedBox()
{
    // Two separate statements fix the order, minimum then maximum as WritePAxisAlignedBox stores
    // them; as arguments of one call the reads could run in either order.
    const PVector3 a = ReadPVector3();
    const PVector3 b = ReadPVector3();
    PAxisAlignedBox box;
    box.Set(a, b);
    return box;
}

void PSerializer::WritePVector3(const PVector3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    WriteFloats(values, 3);
}

void PSerializer::WritePQuaternion(const PQuaternion& q)
{
    // This order must match ReadPQuaternion; changing one side alone would scramble stored
    // rotations.
    const float values[4] = {q.w, q.x, q.y, q.z};
    WriteFloats(values, 4);
}

void PSerializer::WritePRGBA(const PRGBA& colour)
{
    const float values[4] = {colour.a, colour.r, colour.g, colour.b};
    WriteFloats(values, 4);
}

void PSerializer::WritePAxisAlignedBox(const PAxisAlignedBox& box)
{
    WritePVector3(box.GetMin());
    WritePVector3(box.GetMax());
}
