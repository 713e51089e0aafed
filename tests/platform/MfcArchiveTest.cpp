/*
 * Pins down the byte format that CArchive stores and loads, along with its buffering, its clean-up
 * and the exceptions it raises. Stored runs a writing function against a memory file and returns
 * the bytes, Loading feeds bytes to a reading archive, and ArchiveFailure turns a thrown archive
 * exception into its cause. Most tests combine these helpers over tables of cases. An archive must
 * be closed or flushed before its file is inspected, since written values wait in the buffer until
 * then.
 */
#include "mfc/MfcArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"
#include "mfc/MfcMemFile.h"
#include "support/TestFiles.h"

namespace
{
// The bytes that storing through write leaves in a memory file.
std::string Stored(const std::function<void(CArchive&)>& write, int bufferSize = 4096)
{
    CMemFile file;
    CArchive archive(&file, CArchive::store, bufferSize);
    write(archive);
    // Close pushes the buffered rest into the file; without it the length taken next could be too
    // short.
    archive.Close();
    std::string bytes(file.GetLength(), '\0');
    // Writing left the position at the end, so reading has to start over from the beginning.
    file.SeekToBegin();
    EXPECT_EQ(bytes.size(), file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    return bytes;
}

// A loading archive over a heap copy of exactly the given bytes, so that AddressSanitizer sees
// any read past them.
class Loading
{
public:
    explicit Loading(const std::string& bytes, int bufferSize = 4096)
        : m_bytes(new BYTE[bytes.size() + 1]),
          m_file((std::memcpy(m_bytes.get(), bytes.data(), bytes.size()), m_bytes.get()),
                 static_cast<UINT>(bytes.size())),
          m_archive(&m_file, CArchive::load, bufferSize)
    {
    }
    CArchive& operator*() { return m_archive; }
    CMemFile& File() { return m_file; }

private:
    // The order of these three members matters. They are initialised from top to bottom, so the
    // bytes are allocated and copied before the file receives their address, and destroyed in
    // reverse, so the archive goes before its file and the file before the memory.
    std::unique_ptr<BYTE[]> m_bytes;
    CMemFile m_file;
    CArchive m_archive;
};

// The cause of the CArchiveException that action throws; -1 when none is thrown.
int ArchiveFailure(const std::function<void()>& action)
{
    try
    {
        // Only CArchiveException is turned into a number. Another exception type passes through
        // and fails the calling test.
        action();
    }
    catch (const CArchiveException& e)
    {
        return e.m_cause;
    }
    return -1;
}

std::string Repeated(size_t length)
{
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i)
    {
        // The letters run from a to z and start again, so index 26 is an a once more. A lost or
        // doubled byte shifts the rest and breaks the comparison.
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}
} // namespace

TEST(MfcArchive, EveryNumberIsStoredLittleEndianAndReadsBack)
{
    // The explicit lengths in these expectations keep zero bytes that a plain literal conversion
    // would cut off.
    EXPECT_EQ(std::string("\xAB", 1), Stored([](CArchive& a) { a << BYTE(0xAB); }));
    EXPECT_EQ(std::string("\x34\x12", 2), Stored([](CArchive& a) { a << WORD(0x1234); }));
    EXPECT_EQ(std::string("\x78\x56\x34\x12", 4),
              Stored([](CArchive& a) { a << DWORD(0x12345678); }));
    EXPECT_EQ(std::string("\xFD\xFF\xFF\xFF", 4), Stored([](CArchive& a) { a << LONG(-3); }));
    // A plain int takes four bytes, just like a LONG.
    EXPECT_EQ(std::string("\x02\x00\x00\x00", 4), Stored([](CArchive& a) { a << 2; }));
    // 1.5f has the bits 0x3FC00000 and -2.5 has 0xC004000000000000; both are stored lowest byte
    // first.
    EXPECT_EQ(std::string("\x00\x00\xC0\x3F", 4), Stored([](CArchive& a) { a << 1.5f; }));
    EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\x00\x04\xC0", 8),
              Stored([](CArchive& a) { a << -2.5; }));

    // Mixed sizes in a row show that values are packed without padding: 1 + 2 + 4 + 4 + 4 + 8
    // bytes.
    Loading in(Stored(
        [](CArchive& a) {
            a << BYTE(0xFE) << WORD(0xFFFF) << LONG(INT32_MIN) << DWORD(0xFFFFFFFF) << 0.1f
              << 1e300;
        }));
    BYTE b;
    WORD w;
    LONG l;
    DWORD d;
    float f;
    double x;
    *in >> b >> w >> l >> d >> f >> x;
    EXPECT_EQ(0xFE, b);
    EXPECT_EQ(0xFFFF, w);
    EXPECT_EQ(INT32_MIN, l);
    EXPECT_EQ(0xFFFFFFFFu, d);
    // Exact comparison is right for both floating-point values, because their bits are carried
    // over without conversion.
    EXPECT_EQ(0.1f, f);
    EXPECT_EQ(1e300, x);
}

TEST(MfcArchive, StringsCarryTheLengthPrefixOfTheirSize)
{
    const struct
    {
        // Up to 254 the length is a single byte. From 255 it is 0xFF and a WORD, so 300, or
        // 0x012C, gives FF 2C 01. From 65534 it is 0xFF, 0xFFFF and a DWORD, so 70000, or 0x11170,
        // ends in 70 11 01 00. The WORD form stops at 65533 because 0xFFFE marks a wide string.
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {300, std::string("\xFF\x2C\x01", 3)},
        {65533, "\xFF\xFD\xFF"},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const auto& c : cases)
    {
        const std::string text = Repeated(c.length);
        const std::string bytes =
            Stored([&](CArchive& a) { a << CString(text.data(), static_cast<int>(c.length)); });
        EXPECT_EQ(c.prefix + text, bytes) << c.length;

        // The extra byte must still be there after the string, which proves that loading took
        // neither too much nor too little.
        Loading in(bytes + "\x7F");
        // The old content has to be replaced, also when the loaded string is empty.
        CString read("old");
        BYTE after = 0;
        *in >> read >> after;
        EXPECT_EQ(static_cast<int>(c.length), read.GetLength()) << c.length;
        EXPECT_EQ(0, std::memcmp(text.data(), static_cast<const char*>(read), c.length))
            << c.length;
        EXPECT_EQ(0x7F, after) << c.length;
    }
}

TEST(MfcArchive, StringsKeepEveryByteAndReadTheWideForm)
{
    // A zero in the middle and bytes above 0x7F survive, because the stored length decides where
    // the string ends.
    const std::string raw("a\0\xFF\x80z", 5);
    Loading in(Stored([&](CArchive& a) { a << CString(raw.data(), 5); }));
    CString read;
    *in >> read;
    EXPECT_EQ(raw, std::string(static_cast<const char*>(read), 5));

    // 0xFF, 0xFFFE, then a prefix of its own and two bytes per character.
    const struct
    {
        // Wide characters up to 0xFF become that single byte and larger ones a question mark:
        // 0x00E4 gives \xE4, while 0x20AC and 0x0100 give '?'. The last case shows that the inner
        // length can itself use the longer WORD form.
        std::string bytes;
        std::string text;
    } wide[] = {
        {std::string("\xFF\xFE\xFF\x03"
                     "a\0\xE4\0\xAC\x20",
                     10),
         "a\xE4?"},
        {std::string("\xFF\xFE\xFF\x00", 4), ""},
        // The single-byte range ends at 0xFF.
        {std::string("\xFF\xFE\xFF\x04"
                     "\xFF\0\0\x01\xFF\x01"
                     "A\0",
                     12),
         "\xFF??A"},
        {std::string("\xFF\xFE\xFF\xFF\x02\x00"
                     "b\0c\0",
                     10),
         "bc"},
    };
    for (const auto& c : wide)
    {
        Loading load(c.bytes);
        CString text("old");
        *load >> text;
        EXPECT_EQ(c.text, std::string(static_cast<const char*>(text), text.GetLength())) << c.text;
    }
}

TEST(MfcArchive, TruncatedDataThrowsEndOfFileAndNeverReadsPastIt)
{
    const struct
    {
        const char* what;
        // Each entry ends before the value it announces is complete. The huge claimed lengths must
        // also end as a plain end of file, not as a failed allocation.
        std::string bytes;
        std::function<void(CArchive&)> load;
    } cases[] = {
        {"BYTE of nothing", "",
         [](CArchive& a)
         {
             BYTE v;
             a >> v;
         }},
        {"WORD of 1 byte", "\x01",
         [](CArchive& a)
         {
             WORD v;
             a >> v;
         }},
        {"LONG of 3 bytes", "\x01\x02\x03",
         [](CArchive& a)
         {
             LONG v;
             a >> v;
         }},
        {"DWORD of 3 bytes", "\x01\x02\x03",
         [](CArchive& a)
         {
             DWORD v;
             a >> v;
         }},
        {"float of 2 bytes", "\x01\x02",
         [](CArchive& a)
         {
             float v;
             a >> v;
         }},
        {"double of 7 bytes", "1234567",
         [](CArchive& a)
         {
             double v;
             a >> v;
         }},
        {"string without prefix", "",
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"string of 5 with 4",
         "\x05"
         "abcd",
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"WORD length cut", "\xFF\x01",
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"DWORD length cut", "\xFF\xFF\xFF\x01\x00",
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"4 GB claimed in 10 bytes",
         std::string("\xFF\xFF\xFF\xF0\xFF\xFF\xFF"
                     "abc",
                     10),
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"wide string of 2 with 3 bytes",
         std::string("\xFF\xFE\xFF\x02"
                     "a\0b",
                     7),
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"wide 2 GB claimed", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10),
         [](CArchive& a)
         {
             CString v;
             a >> v;
         }},
        {"second value cut", "\x01\x02\x03\x04\x05",
         [](CArchive& a)
         {
             DWORD v;
             // The first DWORD uses four of the five bytes, so it is the second read that fails.
             a >> v >> v;
         }},
    };
    // A buffer of 1 is smaller than most of the values, 4 matches some of them, and 4096 holds
    // each input whole.
    for (const int bufferSize : {1, 4, 4096})
    {
        for (const auto& c : cases)
        {
            Loading in(c.bytes, bufferSize);
            // A result of -1 would mean that the load went through without an exception.
            EXPECT_EQ(CArchiveException::endOfFile, ArchiveFailure([&] { c.load(*in); }))
                << c.what << ", buffer " << bufferSize;
        }
    }
}

TEST(MfcArchive, SmallBuffersGiveTheSameBytesOverMemoryAndDisk)
{
    const std::string longText = Repeated(300);
    const auto write = [&](CArchive& a)
    {
        a << BYTE(1) << WORD(0x0203) << LONG(-4) << DWORD(0x05060708) << 9.5f << 10.25;
        a << CString("Anna") << CString(longText.c_str()) << CString();
        // Write adds no length prefix, so these nine characters are stored as they are.
        a.Write("raw bytes", 9);
    };
    const std::string expected = Stored(write);
    // The numbers take 23 bytes, the strings 5, 303 and 1 with their prefixes, and the raw bytes
    // 9, which makes 341.
    ASSERT_EQ(1 + 2 + 4 + 4 + 4 + 8 + 5 + 303 + 1 + 9, static_cast<int>(expected.size()));

    const TempFolder folder;
    // Sizes such as 3 and 7 do not divide the value sizes, so numbers and strings straddle buffer
    // boundaries.
    for (const int bufferSize : {1, 3, 7, 16, 4096})
    {
        EXPECT_EQ(expected, Stored(write, bufferSize)) << bufferSize;

        const std::string path = folder / ("game" + std::to_string(bufferSize) + ".sav");
        {
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive archive(&file, CArchive::store, bufferSize);
            write(archive);
            // The archive has to close first, because its buffered rest still goes through the
            // open file.
            archive.Close();
            file.Close();
        }
        EXPECT_EQ(expected, ReadBytes(path)) << bufferSize;

        CFile file(path.c_str(), CFile::modeRead);
        CArchive archive(&file, CArchive::load, bufferSize);
        BYTE b;
        WORD w;
        LONG l;
        DWORD d;
        float f;
        double x;
        CString name, text, empty;
        char raw[10] = {};
        archive >> b >> w >> l >> d >> f >> x >> name >> text >> empty;
        // Unlike the typed operators, Read reports a short count at the end instead of throwing.
        // The tenth byte of raw stays zero and terminates the text compared below.
        EXPECT_EQ(9u, archive.Read(raw, 10)) << bufferSize;
        EXPECT_EQ(0u, archive.Read(raw, 1)) << bufferSize;
        EXPECT_EQ(1, b);
        EXPECT_EQ(0x0203, w);
        EXPECT_EQ(-4, l);
        EXPECT_EQ(0x05060708u, d);
        EXPECT_EQ(9.5f, f);
        EXPECT_EQ(10.25, x);
        EXPECT_EQ("Anna", name);
        EXPECT_EQ(longText.c_str(), text);
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_STREQ("raw bytes", raw);
    }
}

TEST(MfcArchive, FlushAndCloseLeaveTheFileRightAfterWhatWasUsed)
{
    // Loading: the file stands after the bytes handed out, not after the buffered ones.
    Loading in("\x01\x02\x03\x04\x05\x06\x07\x08", 16);
    WORD w;
    *in >> w;
    // The buffer of 16 is larger than the data, so loading one WORD already drew in all eight
    // bytes.
    EXPECT_EQ(8u, in.File().GetPosition());
    (*in).Flush();
    // Flush moves the file back over the six bytes that were buffered but not used, and loading
    // then goes on with the third byte.
    EXPECT_EQ(2u, in.File().GetPosition());
    BYTE b;
    *in >> b;
    EXPECT_EQ(3, b);
    (*in).Close();
    EXPECT_EQ(3u, in.File().GetPosition());
    // Close lets go of the file, which GetFile shows by returning null.
    EXPECT_EQ(nullptr, (*in).GetFile());

    // Storing: nothing reaches the file before Flush; the file stays open after Close.
    CMemFile file;
    CArchive out(&file, CArchive::store, 64);
    EXPECT_TRUE(out.IsStoring());
    EXPECT_FALSE(out.IsLoading());
    out << DWORD(1);
    EXPECT_EQ(0u, file.GetLength());
    out.Flush();
    EXPECT_EQ(4u, file.GetLength());
    out << WORD(2);
    out.Close();
    EXPECT_EQ(6u, file.GetLength());
    // The caller still owns the open file, so a direct write lands right after the archive's
    // bytes.
    file.Write("x", 1);
    EXPECT_EQ(7u, file.GetLength());
}

TEST(MfcArchive, AnArchiveDestroyedWithoutCloseWritesUnlessAnExceptionUnwinds)
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        // The destructor stores these four buffered bytes when the block ends normally.
        archive << DWORD(7);
    }
    EXPECT_EQ(4u, file.GetLength());

    try
    {
        CArchive archive(&file, CArchive::store);
        archive << DWORD(8);
        // The archive is destroyed while this exception unwinds, so its buffered DWORD is dropped
        // and the length stays at 4 instead of growing to 8.
        throw CArchiveException(CArchiveException::genericException);
    }
    catch (const CException&)
    {
    }
    EXPECT_EQ(4u, file.GetLength());

    CArchive aborted(&file, CArchive::store);
    aborted << DWORD(9);
    // Abort discards the buffered value and lets go of the file, so nothing is added later.
    aborted.Abort();
    EXPECT_EQ(4u, file.GetLength());
    EXPECT_EQ(nullptr, aborted.GetFile());
}

TEST(MfcArchive, UsingAnArchiveTheWrongWayThrows)
{
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    Loading loading("\x01\x02\x03\x04");
    CArchive closed(&file, CArchive::store);
    closed.Close();
    const struct
    {
        const char* what;
        std::function<void()> action;
        // Direction errors have causes of their own: readOnly for storing into a loading archive,
        // writeOnly for loading from a storing one. Using a closed archive gives genericException.
        int cause;
    } cases[] = {
        {"store into a loading archive", [&] { *loading << BYTE(1); }, CArchiveException::readOnly},
        {"raw write into a loading archive", [&] { (*loading).Write("x", 1); },
         CArchiveException::readOnly},
        {"load from a storing archive",
         [&]
         {
             DWORD v;
             storing >> v;
         },
         CArchiveException::writeOnly},
        {"raw read from a storing archive",
         [&]
         {
             char c;
             storing.Read(&c, 1);
         },
         CArchiveException::writeOnly},
        {"store after Close", [&] { closed << BYTE(1); }, CArchiveException::genericException},
        {"flush after Close", [&] { closed.Flush(); }, CArchiveException::genericException},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.cause, ArchiveFailure(c.action)) << c.what;
    }
    // Closing twice is allowed and does not throw.
    closed.Close();
    DWORD v = 0;
    *loading >> v;
    // The refused stores consumed none of the loading archive's input, so its four bytes still
    // read as one intact little-endian DWORD.
    EXPECT_EQ(0x04030201u, v);
}

TEST(MfcArchive, FileErrorsReachTheCallerAsExceptions)
{
    // A fixed memory file that is full.
    BYTE block[4] = {};
    CMemFile fixed(block, sizeof block);
    // The buffer holds a single WORD, so the data cannot gather there. The first two values fill
    // the four-byte block, and the third finds no room.
    CArchive archive(&fixed, CArchive::store, 2);
    archive << WORD(1) << WORD(2);
    EXPECT_THROW(archive << WORD(3), CMemoryException);

    // Read-only bytes.
    const BYTE readOnly[2] = {1, 2};
    CMemFile view;
    view.Attach(readOnly, sizeof readOnly);
    // With a buffer of one byte the WORD cannot wait in memory, so the refused file write surfaces
    // inside the operator itself.
    CArchive viewArchive(&view, CArchive::store, 1);
    EXPECT_THROW(viewArchive << WORD(1), CFileException);
}
