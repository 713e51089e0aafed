/*
 * Checks a mask read from a PNG: single bit lookups, the rectangle around the set pixels, the
 * choice between file system and disk, and what remains after a failed load. Pictures are drawn as
 * rows of characters, where '#' is a set pixel, and encoded to PNG bytes. Those bytes go straight
 * into the mask's buffer reader, into an in-memory archive that the mask opens by name, or into a
 * temporary folder. Damaged inputs are made by cutting or patching the bytes of a good PNG, so
 * each failure case differs from a loadable file in a known way.
 */
#include "Core/PHitMask.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/PngWriter.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
using testpng::Picture;

void LoadBytes(PMask& mask, const std::string& bytes)
{
    mask.LoadFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()));
}

// Joins the corners into one text, so that a single comparison covers all four and a failure shows
// the whole rectangle. The casts drop any fraction. Corners are inclusive: a mask of 10 by 3 gives
// "0,0,9,2".
std::string Corners(const PRect& r)
{
    return std::to_string(static_cast<int>(r.x1)) + "," + std::to_string(static_cast<int>(r.y1)) +
           "," + std::to_string(static_cast<int>(r.x2)) + "," +
           std::to_string(static_cast<int>(r.y2));
}

// PNG stores its numbers with the highest byte first, so the shifts run 24, 16, 8, 0: 8000
// (0x1F40) becomes 00 00 1F 40. Bytes are overwritten in place, so the string must already reach
// at + 3.
void PutBig32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

// The header of a real PNG rewritten to another size and format, with a valid checksum, so that
// only the reader's own limits stop it.
std::string WithHeader(std::string png, uint32_t width, uint32_t height, uint8_t bitDepth)
{
    // The header's data starts after the signature (8 bytes), the chunk length (4) and the chunk
    // type (4).
    constexpr size_t IHDR_DATA = 16;
    PutBig32(png, IHDR_DATA, width);
    PutBig32(png, IHDR_DATA + 4, height);
    png[IHDR_DATA + 8] = static_cast<char>(bitDepth);
    // A PNG checksum covers the chunk type and its data but not the length, so it starts 4 bytes
    // before the data and spans 4 + 13 bytes. It has to be computed after the size and depth are
    // written, or the file would be refused for its checksum instead of its size.
    const uint32_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + IHDR_DATA - 4), 4 + 13);
    PutBig32(png, IHDR_DATA + 13, crc);
    return png;
}

// The count includes the entries "." and ".." and the descriptor that opendir itself holds, so
// only the comparison of two calls means something, not the number alone. The result is 0 if the
// directory can't be opened.
size_t OpenDescriptors()
{
    size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dir != nullptr && readdir(dir) != nullptr)
    {
        ++count;
    }
    if (dir != nullptr)
    {
        closedir(dir);
    }
    return count;
}

class PMaskVfs : public testing::Test
{
protected:
    void SetUp() override
    {
        // Shutting down before the first use gives the archive a core with nothing left in it from
        // an earlier test.
        PCore::Shutdown();
        archive = new MemoryArchive;
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    }
    void TearDown() override { PCore::Shutdown(); }

    MemoryArchive* archive = nullptr; // owned by the file system
};
} // namespace

TEST(PMask, BitsArePackedMostSignificantFirstAndOutsideIsClear)
{
    PMask mask;
    LoadBytes(mask, testpng::Mask({"#........#", "..#.......", ".........."}));
    // Check returns the bit in its place within the byte, not 0 or 1. For x = 9 that is byte 1 of
    // the row and 0x80 >> (9 % 8) = 0x40. A row of 10 pixels fills two bytes, so x = 10 would
    // still land inside the row's storage; the width has to stop it.
    const struct
    {
        uint32_t x;
        uint32_t y;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0x80},       {1, 0, 0}, {9, 0, 0x40},
        {2, 1, 0x20},       {0, 1, 0}, {10, 0, 0}, // the width
        {0, 3, 0},                                 // the height
        {0xFFFFFFFF, 0, 0},                        // a negative coordinate
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(mask.Check(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    EXPECT_EQ(mask.GetWidth(), 10u);
    EXPECT_EQ(mask.GetHeight(), 3u);
    EXPECT_EQ(mask.GetBitDepth(), 1);
    EXPECT_EQ(Corners(mask.GetRect()), "0,0,9,2");
}

TEST_F(PMaskVfs, VisibleRectangleIsTheBoundingBoxOfTheSetPixels)
{
    // Both corners are inclusive, so one set pixel gives a rectangle whose corners are equal. A
    // mask without any set pixel gives its last pixel: 4 by 3 yields "3,2,3,2".
    const struct
    {
        Picture picture;
        const char* rect;
    } cases[] = {
        {{{"....", "....", "...."}}, "3,2,3,2"},
        {{{"........", "........", "........", "........", "........", "........", "........",
           ".....#.."}},
         "5,7,5,7"},
        {{{"......", "..#...", "....#.", "......"}}, "2,1,4,2"},
        {{{"#..", "...", "..#"}}, "0,0,2,2"},
        {{{"..##", "..##"}, 1, true}, "2,0,3,1"}, // palette index 1 is set
        {{{"........", ".#......", "......#."}, 1, false, true}, "1,1,6,2"}, // interlaced
    };
    for (const auto& c : cases)
    {
        // The same name gets new bytes in each round, so every mask must be read afresh from the
        // archive.
        archive->Put("mask.png", testpng::Encode(c.picture));
        const PMask mask("mask.png");
        EXPECT_EQ(Corners(mask.GetVisibleRect()), c.rect) << c.rect;
    }
}

TEST_F(PMaskVfs, LoadReadsTheFileSystemFirstThenTheDisk)
{
    // One name exists in both places with different pictures, 1 pixel wide in the archive and 3 on
    // disk, so the width tells which one was read.
    const TempFolder folder;
    const std::string onDisk = folder / "disk.png";
    WriteBytes(onDisk, testpng::Mask({"...", ".#."}));
    archive->Put(onDisk, testpng::Mask({"#"}));
    archive->Put("only.png", testpng::Mask({"..#"}));

    const struct
    {
        std::string name;
        uint32_t width;
    } cases[] = {{onDisk, 1}, {"only.png", 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PMask(c.name.c_str()).GetWidth(), c.width) << c.name;
    }
    // With the archive entry gone the same name falls through to the disk, whose picture has its
    // set pixel at 1,1.
    archive->files.erase(onDisk);
    const PMask fromDisk(onDisk.c_str());
    EXPECT_EQ(Corners(fromDisk.GetVisibleRect()), "1,1,1,1");
}

TEST_F(PMaskVfs, FailuresGiveTheirMessagesAndLeaveNoImage)
{
    const TempFolder folder;
    const std::string notPng = folder / "text.png";
    WriteBytes(notPng, "not a picture at all");
    const std::string shortFile = folder / "short.png";
    // Only the first 4 of the signature's 8 bytes.
    WriteBytes(shortFile, "\x89PNG");
    const std::string cutOnDisk = folder / "cut.png";
    const std::string whole = testpng::Mask({"#...", ".#..", "..#.", "...#"});
    // The closing chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the chunk
    // before it.
    WriteBytes(cutOnDisk, whole.substr(0, whole.size() - 20));
    archive->Put("cut.png", whole.substr(0, 40));
    // Every pixel is there, but the closing chunk is missing or damaged.
    archive->Put("noend.png", whole.substr(0, whole.size() - 12));
    std::string badEnd = whole;
    // The last byte belongs to the closing chunk's checksum, so flipping one bit damages that
    // chunk and nothing else.
    badEnd.back() ^= 1;
    archive->Put("badend.png", badEnd);
    archive->Put("empty.png", "");
    // An entry with zero bytes and an entry that is listed but yields no data are different
    // failures: the first reaches the decoder, the second ends with the file system's message.
    archive->Put("listed.png", MemoryArchive::NO_DATA);
    archive->Put("grey8.png", testpng::Encode({{"#.", ".#"}, 8}));
    archive->Put("grey4.png", testpng::Encode({{"#.", ".#"}, 4}));
    archive->Put("huge.png", WithHeader(whole, PMask::MAX_SIDE + 1, 4, 1));
    // 8000 * 8000 pixels of 2 bytes would need 128,000,000 bytes. The dense picture below needs
    // 2049 rows of 4096 * 2 bytes, which is 16,785,408, one row more than 16 MiB.
    archive->Put("heavy.png", WithHeader(whole, 8000, 8000, 16));
    // A whole, readable picture within the side limit whose pixels need more than the byte limit:
    // refused before its pixels are read, not read and then found of the wrong depth.
    archive->Put("dense.png",
                 testpng::Encode({std::vector<std::string>(2049, std::string(4096, '.')), 16}));

    const struct
    {
        std::string name;
        std::string message;
    } cases[] = {
        {"missing.png", "load_png: Couldn't find PNG file \"missing.png\""},
        {folder.Path(), "load_png: Couldn't find PNG file \"" + folder.Path() + "\""},
        {notPng, "load_png: Not a PNG file"},
        {shortFile, "load_png: Not a PNG file"},
        {cutOnDisk, "load_png: Error reading file"},
        {"cut.png", "load_png: Error reading file"},
        {"noend.png", "load_png: Error reading file"},
        {"badend.png", "load_png: Error reading file"},
        {"empty.png", "load_png: Error reading file"},
        {"listed.png", "VFS error: Couldn't load PNG \"listed.png\""},
        {"grey8.png", "Mask \"grey8.png\" should have 1 bit per pixel data format"},
        {"grey4.png", "Mask \"grey4.png\" should have 1 bit per pixel data format"},
        {"huge.png", "load_png: Error reading file"},
        {"heavy.png", "load_png: Error reading file"},
        {"dense.png", "load_png: Error reading file"},
    };
    for (const auto& c : cases)
    {
        // The mask first holds a good picture with all pixels set, so the zero width and the clear
        // bit after the failure show that the old image was dropped rather than kept.
        PMask mask;
        LoadBytes(mask, testpng::Mask({"##", "##"}));
        EXPECT_EQ(ThrownMessage([&] { mask.Load(c.name.c_str()); }), c.message) << c.name;
        EXPECT_EQ(mask.GetWidth(), 0u) << c.name;
        EXPECT_EQ(mask.Check(0, 0), 0u) << c.name;
    }
}

// A damaged chunk that no pixel depends on, such as a comment, only draws a warning from the
// decoder: the mask loads whole.
TEST(PMask, AWarningOfTheDecoderLeavesTheMaskWhole)
{
    std::string png = testpng::Mask({"#..", "..#"});
    // A comment with a wrong checksum, after the header (signature 8 bytes, header chunk 25).
    const std::string comment = std::string("\0\0\0\x09tEXtComment\0x", 4 + 4 + 9) + std::string(4, '\0');
    // The header must be the first chunk of a PNG, so offset 33 is the earliest place where
    // another chunk may stand.
    png.insert(8 + 25, comment);
    PMask mask;
    EXPECT_EQ(ThrownMessage([&] { LoadBytes(mask, png); }), "<nothing thrown>");
    EXPECT_EQ(mask.GetWidth(), 3u);
    EXPECT_NE(mask.Check(0, 0), 0u);
    EXPECT_EQ(mask.Check(1, 0), 0u);
    EXPECT_NE(mask.Check(2, 1), 0u);
}

// The readers for a buffer and for a file only decode. An 8-bit picture passes, though Load
// refuses it by name, and the visible rectangle stays at zeros even where a pixel is set.
TEST(PMask, LowLevelReadersSkipTheRectangleAndTheDepthCheck)
{
    PMask mask;
    LoadBytes(mask, testpng::Encode({{"#.", ".#"}, 8}));
    EXPECT_EQ(mask.GetBitDepth(), 8);
    EXPECT_EQ(Corners(mask.GetVisibleRect()), "0,0,0,0");

    const TempFolder folder;
    WriteBytes(folder / "m.png", testpng::Mask({"....", "...#"}));
    // Reusing the object shows that size and depth come from the new picture: the depth goes from
    // 8 back to 1. Load would have given "3,1,3,1" for this picture.
    mask.LoadFromFile((folder / "m.png").c_str());
    EXPECT_EQ(mask.GetWidth(), 4u);
    EXPECT_EQ(mask.GetBitDepth(), 1);
    EXPECT_NE(mask.Check(3, 1), 0u);
    EXPECT_EQ(Corners(mask.GetVisibleRect()), "0,0,0,0");

    EXPECT_EQ(ThrownMessage([&] { mask.LoadFromBuffer(nullptr, 100); }),
              "load_png: Error reading file");
}

TEST_F(PMaskVfs, LoadingAgainReplacesTheImageAndTheFileIsNotKeptOpen)
{
    const TempFolder folder;
    WriteBytes(folder / "a.png", testpng::Mask({"#..", "..."}));
    WriteBytes(folder / "b.png", testpng::Mask({".....", ".....", "....#"}));
    // Counted after the files are written, so that only the mask's own loading can change the
    // number.
    const size_t before = OpenDescriptors();
    PMask mask((folder / "a.png").c_str());
    EXPECT_EQ(OpenDescriptors(), before);
    mask.Load((folder / "b.png").c_str());
    EXPECT_EQ(mask.GetWidth(), 5u);
    EXPECT_EQ(mask.GetHeight(), 3u);
    // This pixel is set in the first picture and clear in the second. Likewise the rectangle must
    // start anew: one grown from the old picture would be "0,0,4,2".
    EXPECT_EQ(mask.Check(0, 0), 0u);
    EXPECT_EQ(Corners(mask.GetVisibleRect()), "4,2,4,2");
    EXPECT_EQ(OpenDescriptors(), before);
}
