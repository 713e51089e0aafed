// Binary streams: the byte form of every value the engine keeps in its binary files. The typed
// reads and writes are built on five raw operations that a file and a memory form provide, so one
// record reader serves files and memory blocks. All values are little-endian; floats are IEEE 754
// single precision.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>

#include "Core/PAABox.h"
#include "Core/PColor.h"
#include "Core/PQuaternion.h"
#include "Core/PString.h"
#include "Core/PVector.h"

class PSerializer
{
public:
    enum EMode : int32_t
    {
        READ = 0,
        WRITE = 1
    };
    enum ESeek : int32_t
    {
        BEGIN = 0,
        END = 1,
        CURRENT = 2
    };

    // A string stored with WritePString holds at most this many bytes.
    static constexpr int32_t MAX_STRING = 16383;

    virtual void ReadData(void* data, int count) = 0;
    virtual void WriteData(const void* data, int count) = 0;
    virtual void Seek(int offset, ESeek origin) = 0;
    virtual int Tell() = 0;
    virtual int CanRead() const { return m_opened; }

    char ReadByte();
    int16_t ReadShort();
    int32_t ReadLong();
    float ReadFloat();
    // count floats one after another; the vectors, quaternions, colours and boxes are stored this
    // way: a vector x, y, z; a quaternion w, x, y, z; a colour alpha, red, green, blue; a box its
    // minimum corner, then its maximum corner.
    void ReadFloats(float* values, int count);
    // A 16-bit length, then that many bytes. Throws PException for a length outside
    // 0..MAX_STRING. A zero byte in the text ends the result early (the rest is still consumed).
    PString ReadPString();
    // Bytes up to and including a zero byte; the result is the bytes before it. Stops at the end
    // of the data when no zero byte comes.
    PString ReadNullTerminatedPString();
    PVector3 ReadPVector3();
    PQuaternion ReadPQuaternion();
    PRGBA ReadPRGBA();
    // The corners are ordered on reading (the box is built with Set), and the box is never empty.
    PAxisAlignedBox ReadPAxisAlignedBox();

    void WriteByte(char value);
    void WriteShort(int16_t value);
    void WriteLong(int32_t value);
    void WriteFloat(float value);
    void WriteFloats(const float* values, int count);
    // Throws PException for a text longer than MAX_STRING bytes: its length would not read back.
    void WritePString(const char* text);
    void WriteNullTerminatedPString(const char* text);
    void WritePVector3(const PVector3& v);
    // w first, then x, y, z: the one value whose stored order differs from its order in memory.
    void WritePQuaternion(const PQuaternion& q);
    void WritePRGBA(const PRGBA& colour);
    // The empty flag is not stored.
    void WritePAxisAlignedBox(const PAxisAlignedBox& box);

protected:
    PSerializer() = default;
    // Serializers live as local objects of the function that reads or writes; never deleted
    // through this type.
    ~PSerializer() = default;

    int32_t m_opened = 0;

private:
    void Write32(const void* value);
};

// A file on the disk, opened for reading (READ) or created empty for writing (any other mode). A
// folder, a pipe or a device is not opened.
class PStreamSerializer : public PSerializer
{
public:
    PStreamSerializer(const char* fileName, EMode mode);
    ~PStreamSerializer();

    void ReadData(void* data, int count) override;
    void WriteData(const void* data, int count) override;
    void Seek(int offset, ESeek origin) override;
    // -1 when the stream has failed.
    int Tell() override;
    // 1 while the file is open and no read has wanted more bytes than remained.
    int CanRead() const override;

    // Closes the file; 1 when it was open and every write reached it, else 0. Writers call it to
    // learn whether their file is complete.
    int Close();

private:
    std::fstream m_stream;
    EMode m_mode;
};

// Opens a disk file for binary reading and hands read the serializer, at the first byte, and the
// file's size. A null path is the empty one, which no file has. Throws PException "Couldn't read
// file \"path\"" when the file cannot be opened; when its size cannot be learned, calls
// unmeasured, which throws the reader's own error, and reads nothing.
void ReadFileSerializer(const char* path,
                        const std::function<void(PSerializer& serializer, uint32_t size)>& read,
                        const std::function<void()>& unmeasured);

// Writes a disk file whole: write hands the file its content through the serializer, which goes
// to a temporary file beside it that replaces the file only once everything was written. Returns
// 1 when the file was replaced; 0, with the old file unchanged, when it could not be written (a
// null or empty path names no file). An exception that write throws leaves the old file unchanged
// as well and is passed on. The serializer only writes, in order: it reads nothing and does not
// seek.
int WriteFileSerializer(const char* path,
                        const std::function<void(PSerializer& serializer)>& write);

// A memory block for reading; the memory stays the caller's. A read that would leave the block
// throws PException; a seek may move anywhere, and a read from outside the block then throws.
class PMemSerializer : public PSerializer
{
public:
    // The mode is accepted for symmetry with the file form; a memory block is only ever read.
    PMemSerializer(const uint8_t* data, uint32_t size, EMode mode);
    ~PMemSerializer() = default;

    void ReadData(void* data, int count) override;
    // Does nothing: the memory form is for reading only.
    void WriteData(const void* data, int count) override;
    void Seek(int offset, ESeek origin) override;
    int Tell() override;
    int CanRead() const override;

private:
    const uint8_t* m_start;
    int64_t m_position = 0; // from the start; kept as a number so a seek never forms a bad pointer
    uint32_t m_size;
};
