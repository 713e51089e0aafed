#include "mfc/MfcMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The whole content of file, read from its start; the position is left at the end.
std::string Content(CMemFile& file)
{
    std::string bytes(file.GetLength(), '\0');
    file.SeekToBegin();
    EXPECT_EQ(bytes.size(), file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    return bytes;
}
} // namespace

TEST(MfcMemFile, GrowsAsItIsWrittenAndSeeksAnywhereFromZero)
{
    CMemFile file(4);
    const std::string text = "a text longer than the growth step";
    file.Write(text.data(), static_cast<UINT>(text.size()));
    EXPECT_EQ(text.size(), file.GetLength());
    EXPECT_EQ(text.size(), file.GetPosition());
    EXPECT_EQ(text, Content(file));

    // Overwrite inside, then write past the end: the gap reads as zero bytes.
    EXPECT_EQ(2, file.Seek(2, CFile::begin));
    file.Write("T", 1);
    EXPECT_EQ(40, file.Seek(6, CFile::end));
    file.Write("!", 1);
    EXPECT_EQ(41u, file.GetLength());
    EXPECT_EQ("a Text longer than the growth step" + std::string(6, '\0') + "!", Content(file));

    const struct
    {
        LONG offset;
        UINT from;
        LONG position;
    } seeks[] = {
        {0, CFile::begin, 0},
        {5, CFile::current, 5},
        {-1, CFile::end, 40},
        {-41, CFile::end, 0},
    };
    for (const auto& s : seeks)
    {
        EXPECT_EQ(s.position, file.Seek(s.offset, s.from)) << s.offset;
    }
    try
    {
        file.Seek(-1, CFile::begin);
        ADD_FAILURE() << "a position before the start was taken";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(CFileException::badSeek, e.m_cause);
    }
    EXPECT_EQ(0u, file.GetPosition());

    // Reads stop at the end, also from a position past it.
    char bytes[8];
    file.Seek(-3, CFile::end);
    EXPECT_EQ(3u, file.Read(bytes, sizeof bytes));
    file.Seek(100, CFile::begin);
    EXPECT_EQ(0u, file.Read(bytes, sizeof bytes));
}

TEST(MfcMemFile, TheGapBeforeAWritePastTheEndIsZeroWhateverTheBlockHeld)
{
    constexpr UINT STEP = 64;
    // A block of the file's size freed just before is what the allocator most likely hands the
    // file next, with its old bytes still in it.
    void* const used = std::malloc(STEP);
    ASSERT_NE(nullptr, used);
    std::memset(used, 'J', STEP);
    std::free(used);
    CMemFile file(STEP);
    file.Write("x", 1);
    file.Seek(STEP - 8, CFile::begin);
    file.Write("!", 1);
    EXPECT_EQ("x" + std::string(STEP - 9, '\0') + "!", Content(file));
}

TEST(MfcMemFile, AttachedBytesAreReadAndWrittenInPlaceWithoutGrowing)
{
    BYTE block[6] = {'s', 'h', 'i', 'p', 's', '!'};
    CMemFile file(block, sizeof block);
    EXPECT_EQ(6u, file.GetLength());
    EXPECT_EQ("ships!", Content(file));

    file.Seek(4, CFile::begin);
    file.Write("S?", 2);
    EXPECT_EQ(0, std::memcmp(block, "shipS?", 6));
    EXPECT_THROW(file.Write("x", 1), CMemoryException);
    file.Seek(5, CFile::begin);
    EXPECT_THROW(file.Write("xy", 2), CMemoryException);
    EXPECT_EQ(0, std::memcmp(block, "shipS?", 6));
    EXPECT_EQ(6u, file.GetLength());

    // Detach gives the caller's bytes back and leaves the file empty; they are not freed.
    EXPECT_EQ(block, file.Detach());
    EXPECT_EQ(0u, file.GetLength());
    EXPECT_EQ(0u, file.GetPosition());
}

TEST(MfcMemFile, AttachedBytesWithAGrowthStepMoveWhenWrittenPastTheEnd)
{
    BYTE block[3] = {'a', 'b', 'c'};
    CMemFile file;
    file.Attach(block, sizeof block, 16);
    file.SeekToEnd();
    file.Write("def", 3);
    EXPECT_EQ("abcdef", Content(file));
    EXPECT_EQ(0, std::memcmp(block, "abc", 3));

    // The grown block is the file's own: the caller frees it after Detach.
    BYTE* const owned = file.Detach();
    ASSERT_NE(nullptr, owned);
    EXPECT_NE(block, owned);
    EXPECT_EQ(0, std::memcmp(owned, "abcdef", 6));
    std::free(owned);

    // Attached again without a step, the same file no longer grows.
    file.Attach(block, sizeof block);
    file.SeekToEnd();
    EXPECT_THROW(file.Write("g", 1), CMemoryException);
    EXPECT_EQ("abc", Content(file));
}

TEST(MfcMemFile, ReadOnlyBytesRefuseWrites)
{
    const BYTE block[4] = {1, 2, 3, 4};
    CMemFile file;
    file.Attach(block, sizeof block);
    BYTE read[4] = {};
    EXPECT_EQ(4u, file.Read(read, 4));
    EXPECT_EQ(4, read[3]);
    file.SeekToBegin();
    try
    {
        file.Write("x", 1);
        ADD_FAILURE() << "read-only bytes were written";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(CFileException::accessDenied, e.m_cause);
    }
    EXPECT_EQ(1, block[0]);
    CMemFile view(block, sizeof block);
    EXPECT_EQ(4u, view.GetLength());
    EXPECT_THROW(view.Write("x", 1), CFileException);

    // Attaching again makes the file writable; attaching null gives an empty file.
    BYTE writable[1] = {0};
    file.Attach(writable, 1);
    file.Write("w", 1);
    EXPECT_EQ('w', writable[0]);
    file.Attach(static_cast<BYTE*>(nullptr), 10);
    EXPECT_EQ(0u, file.GetLength());
}

TEST(MfcMemFile, GrownBytesCanBeDetachedOrReleasedByClose)
{
    CMemFile file(1024);
    file.Write("packet", 6);
    BYTE* const bytes = file.Detach();
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, std::memcmp(bytes, "packet", 6));
    std::free(bytes);
    EXPECT_EQ(0u, file.GetLength());

    // The file grows again after Detach and after Close.
    file.Write("again", 5);
    EXPECT_EQ("again", Content(file));
    file.Close();
    EXPECT_EQ(0u, file.GetLength());
    file.Write("third", 5);
    EXPECT_EQ("third", Content(file));

    // A file made without a growth step cannot take a byte.
    CMemFile fixed(0);
    EXPECT_THROW(fixed.Write("x", 1), CMemoryException);
    fixed.Write("", 0);
    EXPECT_EQ(0u, fixed.GetLength());
}
