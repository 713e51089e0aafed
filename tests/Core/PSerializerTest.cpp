/*
 * Pins down the binary format and the failure behaviour of the memory and file serializers, and of
 * the helpers that read or replace a whole file. Byte-exact tables fix the layout, and round trips
 * then check that reading mirrors writing. The two kinds fail differently: a memory read past the
 * end throws, while a stream read returns zero and leaves the stream unusable. Stream write errors
 * surface in the result of Close, so the tests check that result and close a stream before looking
 * at its file.
 */
#include "Core/PSerializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "Core/PException.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
// Takes ints so that values such as 0xfe can be listed without a narrowing error. Zero bytes are
// kept, since the string is built by push_back and not from a C string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
    {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// The pointer holds only while the string lives unchanged, so callers keep the bytes in a named
// string and don't pass a temporary.
const uint8_t* Data(const std::string& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

// Takes a plain function pointer, so the lambdas in the table may not capture anything. The file
// is reused for each case, which works because opening for WRITE empties it.
std::string Written(const TempFolder& folder, void (*write)(PSerializer&))
{
    const std::string path = folder / "out.bin";
    PStreamSerializer out(path.c_str(), PSerializer::WRITE);
    write(out);
    // Close flushes the buffered bytes; reading the file before it could find it short or empty.
    EXPECT_EQ(1, out.Close());
    return ReadBytes(path);
}
} // namespace

TEST(PSerializer, EachTypeHasItsExactByteForm)
{
    const TempFolder folder;
    // Numbers are stored low byte first: -2 as a short is 0xfffe, so fe ff, and 1.0f is
    // 0x3f800000, so 00 00 80 3f. A plain string has a two-byte length and no terminator. The
    // colour's 2.0 is stored as it is, not limited to 1.
    const struct
    {
        const char* what;
        void (*write)(PSerializer&);
        std::string bytes;
    } cases[] = {
        {"byte", [](PSerializer& s) { s.WriteByte('\xfe'); }, Bytes({0xfe})},
        {"short", [](PSerializer& s) { s.WriteShort(-2); }, Bytes({0xfe, 0xff})},
        {"long", [](PSerializer& s) { s.WriteLong(0x01020304); }, Bytes({4, 3, 2, 1})},
        {"float", [](PSerializer& s) { s.WriteFloat(1.0f); }, Bytes({0, 0, 0x80, 0x3f})},
        {"string", [](PSerializer& s) { s.WritePString("abc"); }, Bytes({3, 0, 'a', 'b', 'c'})},
        {"empty string", [](PSerializer& s) { s.WritePString(""); }, Bytes({0, 0})},
        {"terminated string", [](PSerializer& s) { s.WriteNullTerminatedPString("abc"); },
         Bytes({'a', 'b', 'c', 0})},
        // The unit quaternion in its stored order w, x, y, z: w first.
        {"unit quaternion", [](PSerializer& s) { s.WritePQuaternion(PQuaternion()); },
         Bytes({0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"vector", [](PSerializer& s) { s.WritePVector3(PVector3(1.0f, 2.0f, -2.0f)); },
         Bytes({0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0, 0xc0})},
        // Alpha first, as the colour keeps it.
        {"colour", [](PSerializer& s) { s.WritePRGBA(PRGBA(1.0f, 0.0f, 2.0f, 0.5f)); },
         Bytes({0, 0, 0, 0x3f, 0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0x40})},
        {"box",
         [](PSerializer& s)
         {
             PAxisAlignedBox box;
             // The corners are given mixed up; the bytes hold the ordered box, minimum (0, 0, 0)
             // and then maximum (1, 2, 0).
             box.Set(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 2.0f, 0.0f));
             s.WritePAxisAlignedBox(box);
         },
         Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0, 0})},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bytes, Written(folder, c.write)) << c.what;
    }
}

// The file carries no type marks, so the reads must repeat the writes in exactly the same order.
// Exact comparison of floats is right here because their bits are stored unchanged.
TEST(PSerializer, EveryTypeRoundTripsThroughAFile)
{
    const TempFolder folder;
    const std::string path = folder / "round.bin";
    const float floats[] = {-1.5f, 0.25f, 3e10f};
    {
        PStreamSerializer out(path.c_str(), PSerializer::WRITE);
        out.WriteByte('x');
        out.WriteShort(-12345);
        out.WriteLong(-123456789);
        out.WriteFloat(0.1f);
        out.WriteFloats(floats, 3);
        out.WritePQuaternion(PQuaternion(0.1f, 0.2f, 0.3f, 0.4f));
        out.WritePRGBA(PRGBA(0.1f, 0.2f, 0.3f, 0.4f));
        out.WritePString("abc");
        out.WriteNullTerminatedPString("abc");
        // The longest string that may be written; one character more throws.
        out.WritePString(std::string(PSerializer::MAX_STRING, 's').c_str());
        ASSERT_EQ(1, out.Close());
    }
    PStreamSerializer in(path.c_str(), PSerializer::READ);
    ASSERT_EQ(1, in.CanRead());
    EXPECT_EQ('x', in.ReadByte());
    EXPECT_EQ(-12345, in.ReadShort());
    EXPECT_EQ(-123456789, in.ReadLong());
    EXPECT_EQ(0.1f, in.ReadFloat());
    float back[3] = {};
    in.ReadFloats(back, 3);
    EXPECT_EQ(floats[0], back[0]);
    EXPECT_EQ(floats[2], back[2]);
    const PQuaternion q = in.ReadPQuaternion();
    // Four different values are checked by name, since the stored order, w first, differs from the
    // constructor's x, y, z, w and a mix-up would otherwise pass unseen.
    EXPECT_EQ(0.1f, q.x);
    EXPECT_EQ(0.2f, q.y);
    EXPECT_EQ(0.3f, q.z);
    EXPECT_EQ(0.4f, q.w);
    const PRGBA colour = in.ReadPRGBA();
    EXPECT_EQ(0.1f, colour.r);
    EXPECT_EQ(0.2f, colour.g);
    EXPECT_EQ(0.3f, colour.b);
    EXPECT_EQ(0.4f, colour.a);
    EXPECT_STREQ("abc", in.ReadPString());
    EXPECT_STREQ("abc", in.ReadNullTerminatedPString());
    EXPECT_EQ(std::string(PSerializer::MAX_STRING, 's'), in.ReadPString().Str());
    // Every byte has been read exactly: the end has not been met yet.
    EXPECT_EQ(1, in.CanRead());
    // A stream learns of its end only from a read that fails, so CanRead turns 0 after this extra
    // byte. A memory block reports 0 as soon as its last byte is taken.
    in.ReadByte();
    EXPECT_EQ(0, in.CanRead());
}

// The stored corners (1, 0, 0) and (0, 2, -1) are sorted axis by axis, giving minimum (0, 0, -1)
// and maximum (1, 2, 0), so a file with swapped corners still yields a valid box.
TEST(PSerializer, BoxCornersAreOrderedOnReading)
{
    const std::string bytes =
        Bytes({0, 0, 0x80, 0x3f, 0, 0, 0, 0,    0, 0, 0,    0,      // (1, 0, 0)
               0, 0, 0,    0,    0, 0, 0, 0x40, 0, 0, 0x80, 0xbf}); // (0, 2, -1)
    PMemSerializer in(Data(bytes), static_cast<uint32_t>(bytes.size()), PSerializer::READ);
    const PAxisAlignedBox box = in.ReadPAxisAlignedBox();
    EXPECT_FALSE(box.IsNull());
    const PVector3 min = box.GetMin();
    const PVector3 max = box.GetMax();
    EXPECT_EQ(0.0f, min.x);
    EXPECT_EQ(-1.0f, min.z);
    EXPECT_EQ(1.0f, max.x);
    EXPECT_EQ(2.0f, max.y);
    EXPECT_EQ(0.0f, max.z);
}

TEST(PSerializer, StringLengthsOutsideTheLimitThrow)
{
    // Low byte first, the lengths are 0xffff, 0x4000 and 0x8000. The first and last would be
    // negative as signed 16-bit numbers and must not slip under an upper limit.
    for (const std::string& bytes :
         {Bytes({0xff, 0xff, 'a'}), Bytes({0x00, 0x40, 'a'}), Bytes({0x00, 0x80})})
    {
        PMemSerializer in(Data(bytes), static_cast<uint32_t>(bytes.size()), PSerializer::READ);
        EXPECT_THROW(in.ReadPString(), PException);
    }
    const TempFolder folder;
    PStreamSerializer out((folder / "long.bin").c_str(), PSerializer::WRITE);
    // A string that is too long is refused, not cut short.
    EXPECT_THROW(out.WritePString(std::string(PSerializer::MAX_STRING + 1, 'x').c_str()),
                 PException);
}

TEST(PSerializer, AZeroByteEndsAStoredStringButItsBytesAreConsumed)
{
    // The length 4 covers a, 0, b, c. The text stops at the zero, yet the position moves on by 2 +
    // 4 = 6, so the next read starts at z and ends at 8.
    const std::string bytes = Bytes({4, 0, 'a', 0, 'b', 'c', 'z', 0});
    PMemSerializer in(Data(bytes), static_cast<uint32_t>(bytes.size()), PSerializer::READ);
    EXPECT_STREQ("a", in.ReadPString());
    EXPECT_STREQ("z", in.ReadNullTerminatedPString());
    EXPECT_EQ(8, in.Tell());
}

TEST(PSerializer, MemoryReadsPastTheEndThrowAndTerminatedStringsStopThere)
{
    const std::string bytes = Bytes({1, 2, 3});
    PMemSerializer in(Data(bytes), 3, PSerializer::READ);
    // Four bytes are wanted and three are there. The failed read must not move the position, so
    // the short after it still starts at byte 0.
    EXPECT_THROW(in.ReadLong(), PException);
    EXPECT_EQ(0, in.Tell());
    EXPECT_EQ(0x0201, in.ReadShort());
    EXPECT_THROW(in.ReadShort(), PException);
    // One byte is left, too few even for the two-byte length.
    EXPECT_THROW(in.ReadPString(), PException);

    in.Seek(0, PSerializer::BEGIN);
    // No terminator is stored, so the end of the block ends the string and all three bytes come
    // back without an exception.
    EXPECT_EQ(bytes, in.ReadNullTerminatedPString().Str());
    EXPECT_EQ(3, in.Tell());

    // A stored length that runs past the end of the block.
    const std::string truncated = Bytes({10, 0, 'a', 'b'});
    PMemSerializer shortText(Data(truncated), 4, PSerializer::READ);
    EXPECT_THROW(shortText.ReadPString(), PException);

    // From 3 this would land at -2, before the block. The seek itself doesn't throw; the position
    // just counts as unreadable.
    in.Seek(-5, PSerializer::CURRENT);
    EXPECT_EQ(0, in.CanRead());
    EXPECT_THROW(in.ReadByte(), PException);
    EXPECT_STREQ("", in.ReadNullTerminatedPString());
}

TEST(PSerializer, MemoryPositionsAndReadiness)
{
    const std::string bytes(8, '\x11');
    PMemSerializer in(Data(bytes), 8, PSerializer::READ);
    EXPECT_EQ(1, in.CanRead());
    in.ReadLong();
    in.ReadLong();
    EXPECT_EQ(0, in.CanRead());
    EXPECT_EQ(8, in.Tell());
    in.Seek(-2, PSerializer::END);
    EXPECT_EQ(6, in.Tell());
    in.Seek(1, PSerializer::CURRENT);
    EXPECT_EQ(7, in.Tell());
    in.Seek(3, PSerializer::BEGIN);
    EXPECT_EQ(3, in.Tell());
    // 7 is none of the three origins, so the call is ignored and the position stays at 3.
    in.Seek(5, static_cast<PSerializer::ESeek>(7));
    EXPECT_EQ(3, in.Tell());

    // A null block counts as empty even though a size of 8 is claimed, so nothing is read through
    // the pointer.
    PMemSerializer none(nullptr, 8, PSerializer::READ);
    EXPECT_EQ(0, none.CanRead());
    EXPECT_THROW(none.ReadByte(), PException);
}

// The serializer is given a const pointer, and writes to it are dropped: neither the bytes nor the
// position change, and nothing is reported.
TEST(PSerializer, MemoryWritesLeaveTheBlockUnchanged)
{
    std::string bytes = "abcd";
    PMemSerializer block(Data(bytes), 4, PSerializer::WRITE);
    block.WriteLong(0);
    block.WritePString("zz");
    EXPECT_EQ("abcd", bytes);
    EXPECT_EQ(0, block.Tell());
}

TEST(PSerializer, StreamOverAMissingFileFolderOrPipeReadsNothing)
{
    const TempFolder folder;
    // Writing a file below it makes "sub" a folder, which is then used as a path that exists but
    // isn't a plain file.
    WriteBytes(folder / "sub/x", "x");
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    // A pipe without a writer would block the open forever.
    for (const char* name : {"missing.bin", "sub", "pipe"})
    {
        PStreamSerializer in((folder / name).c_str(), PSerializer::READ);
        EXPECT_EQ(0, in.CanRead()) << name;
        EXPECT_EQ(-1, in.Tell()) << name;
        EXPECT_EQ(0, in.ReadLong()) << name;
        EXPECT_EQ(0, in.Close()) << name;
    }
    // The same must hold for writing, where opening a pipe waits for a reader. The first name
    // fails because its parent folder doesn't exist.
    for (const char* name : {"no/such/folder.bin", "sub", "pipe"})
    {
        PStreamSerializer out((folder / name).c_str(), PSerializer::WRITE);
        out.WriteLong(1);
        EXPECT_EQ(-1, out.Tell()) << name;
        EXPECT_EQ(0, out.Close()) << name;
    }
}

// The file holds the longs 1 and 2. From 6 only two bytes remain, so the last long fails and
// returns 0. That failure is final for the object: Tell gives -1, and even a seek to the start
// doesn't revive it.
TEST(PSerializer, StreamSeeksAndAFailedReadEndsReading)
{
    const TempFolder folder;
    WriteBytes(folder / "in.bin", Bytes({1, 0, 0, 0, 2, 0, 0, 0}));
    PStreamSerializer in((folder / "in.bin").c_str(), PSerializer::READ);
    in.Seek(-4, PSerializer::END);
    EXPECT_EQ(4, in.Tell());
    EXPECT_EQ(2, in.ReadLong());
    in.Seek(0, PSerializer::BEGIN);
    EXPECT_EQ(1, in.ReadLong());
    in.Seek(2, PSerializer::CURRENT);
    EXPECT_EQ(6, in.Tell());
    EXPECT_EQ(0, in.ReadLong());
    EXPECT_EQ(0, in.CanRead());
    EXPECT_EQ(-1, in.Tell());
    in.Seek(0, PSerializer::BEGIN);
    EXPECT_EQ(-1, in.Tell());
}

TEST(PSerializer, StreamWriteEmptiesAnExistingFile)
{
    const TempFolder folder;
    WriteBytes(folder / "old.bin", "old content");
    PStreamSerializer out((folder / "old.bin").c_str(), PSerializer::WRITE);
    out.WriteByte('n');
    EXPECT_EQ(1, out.Tell());
    EXPECT_EQ(1, out.Close());
    EXPECT_EQ("n", ReadBytes(folder / "old.bin"));
}

TEST(PSerializer, CloseReportsAWriteThatDidNotReachTheFile)
{
    const TempFolder folder;
    const std::string path = folder / "out.bin";
    // 32 bytes wait in the stream's buffer and fail only when Close flushes them; 400,000 bytes
    // fail on the way.
    for (const size_t longs : {size_t{8}, size_t{100000}})
    {
        SCOPED_TRACE(longs);
        // Declared before the stream, so it is destroyed after it and still applies while the
        // stream closes.
        const FileSizeLimit limit(16);
        PStreamSerializer out(path.c_str(), PSerializer::WRITE);
        for (size_t i = 0; i < longs; ++i)
        {
            out.WriteLong(static_cast<int32_t>(i));
        }
        EXPECT_EQ(0, out.Close());
    }
}

TEST(WriteFileSerializer, ReplacesTheFileOnlyOnceEverythingIsWritten)
{
    const TempFolder folder;
    const std::string path = folder / "list.dat";
    WriteBytes(path, "old content");
    auto longs = [](size_t count)
    {
        // The count is captured by value because the returned lambda outlives this call.
        return [count](PSerializer& out)
        {
            for (size_t i = 0; i < count; ++i)
            {
                out.WriteLong(static_cast<int32_t>(i));
            }
        };
    };
    {
        // Both a write that fails on the way and one that fails only at the end.
        const FileSizeLimit limit(16);
        // Five longs are 20 bytes, just over the limit of 16, and 100000 are 400,000.
        EXPECT_EQ(0, WriteFileSerializer(path.c_str(), longs(5)));
        EXPECT_EQ(0, WriteFileSerializer(path.c_str(), longs(100000)));
    }
    EXPECT_EQ(0, WriteFileSerializer(nullptr, longs(1)));
    EXPECT_EQ(0, WriteFileSerializer("", longs(1)));
    EXPECT_EQ(0, WriteFileSerializer((folder / "none/list.dat").c_str(), longs(1)));
    EXPECT_EQ("old content", ReadBytes(path));

    const std::string tooLong(PSerializer::MAX_STRING + 1, 'x');
    // The exception from the callback reaches the caller. The long written before it must not show
    // up in the target file.
    EXPECT_THROW(WriteFileSerializer(path.c_str(),
                                     [&](PSerializer& out)
                                     {
                                         out.WriteLong(1);
                                         out.WritePString(tooLong.c_str());
                                     }),
                 PException);
    EXPECT_EQ("old content", ReadBytes(path));

    int told = 0;
    EXPECT_EQ(1, WriteFileSerializer(path.c_str(),
                                     [&](PSerializer& out)
                                     {
                                         out.WritePString("ab");
                                         told = out.Tell();
                                     }));
    // Two bytes of length and two of text, so the callback sees positions counted from the start
    // of its own output.
    EXPECT_EQ(4, told);
    EXPECT_EQ(Bytes({2, 0, 'a', 'b'}), ReadBytes(path));
    // No temporary file is left beside it.
    size_t files = 0;
    // The count also covers the failed and interrupted attempts above, which shared this folder.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++files;
    }
    EXPECT_EQ(1u, files);
}

// The read callback gets a serializer at position 0 and the size in bytes. The last callback must
// not run for a plain file; FAIL there records the failure and returns from the lambda alone.
TEST(ReadFileSerializer, HandsTheWholeFileFromItsFirstByte)
{
    const TempFolder folder;
    WriteBytes(folder / "f.bin", Bytes({7, 0, 0, 0, 9}));
    int32_t first = 0;
    uint32_t seenSize = 0;
    ReadFileSerializer((folder / "f.bin").c_str(),
                       [&](PSerializer& serializer, uint32_t size)
                       {
                           first = serializer.ReadLong();
                           seenSize = size;
                       },
                       [] { FAIL() << "a plain file has a size"; });
    EXPECT_EQ(7, first);
    EXPECT_EQ(5u, seenSize);
}

// A null path is reported as an empty name, and a folder is refused like a missing file. In all
// three cases the read callback must not run.
TEST(ReadFileSerializer, AFileThatCannotBeOpenedIsNamedInTheError)
{
    const TempFolder folder;
    const std::string missing = folder / "missing.bin";
    const auto read = [](PSerializer&, uint32_t) { FAIL() << "nothing to read"; };
    EXPECT_EQ("Couldn't read file \"" + missing + "\"",
              ThrownMessage([&] { ReadFileSerializer(missing.c_str(), read, [] {}); }));
    EXPECT_EQ("Couldn't read file \"\"",
              ThrownMessage([&] { ReadFileSerializer(nullptr, read, [] {}); }));
    EXPECT_EQ("Couldn't read file \"" + folder.Path() + "\"",
              ThrownMessage([&] { ReadFileSerializer(folder.Path().c_str(), read, [] {}); }));
}
