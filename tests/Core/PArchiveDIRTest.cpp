/*
 * Runs the folder-backed archive against real files in temporary folders. Find and Load go to the
 * disk, and Load hands the caller a block to free. GetBuffer instead keeps what its first lookup
 * of a name gave, a miss included, and lends out the archive's own block. The tests hold these two
 * ways apart, and cover names in another letter case, names too long for a cache record, and
 * things on the disk that are not regular files.
 */
#include "Core/PArchiveDIR.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

#include "support/SettledFolder.h"
#include "support/TestFiles.h"

namespace
{
// The size is passed on because it alone says where the bytes end; a terminator is not relied on.
std::string Text(const uint8_t* buffer, uint32_t size)
{
    return std::string(reinterpret_cast<const char*>(buffer), size);
}
} // namespace

TEST(PArchiveDIR, FindsAndLoadsFilesBelowItsFolder)
{
    const TempFolder folder;
    WriteBytes(folder / "data/lua/MenuMain.lua", "menu");
    WriteBytes(folder / "data/empty", "");
    PArchiveDIR archive((folder / "data").c_str());
    EXPECT_EQ(1, archive.IsArchiveOpened());
    EXPECT_EQ(1, archive.Find("lua/MenuMain.lua"));
    EXPECT_EQ(0, archive.Find("lua/Missing.lua"));
    // A folder exists under this name, but only files count as found.
    EXPECT_EQ(0, archive.Find("lua"));

    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(1, archive.Load("lua/MenuMain.lua", &buffer, &size));
    // The caller owns what Load returns and frees it with delete[], which this unique_ptr does.
    const std::unique_ptr<uint8_t[]> block(buffer);
    EXPECT_EQ("menu", Text(buffer, size));

    uint8_t* empty = nullptr;
    ASSERT_EQ(1, archive.Load("empty", &empty, &size));
    const std::unique_ptr<uint8_t[]> emptyBlock(empty);
    // An empty file is a successful load, so it gives a real block; a null pointer would look like
    // a failure.
    EXPECT_NE(nullptr, empty);
    EXPECT_EQ(0u, size);
}

TEST(PArchiveDIR, NamesAuthoredInAnotherCaseAreFound)
{
    const TempFolder folder;
    WriteBytes(folder / "data/Lua/MenuMain.lua", "menu");
    PArchiveDIR archive((folder / "data").c_str());
    // Both the folder and the file differ in case from the disk, so each part of the path has to
    // be matched.
    EXPECT_EQ(1, archive.Find("lua/menumain.LUA"));
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(1, archive.Load("LUA/MENUMAIN.lua", &buffer, &size));
    const std::unique_ptr<uint8_t[]> block(buffer);
    EXPECT_EQ("menu", Text(buffer, size));
}

TEST(PArchiveDIR, AFileAddedAfterAMissedLookupIsFound)
{
    const TempFolder folder;
    WriteBytes(folder / "data/Menu.lua", "menu");
    ASSERT_TRUE(SettleFolder(folder / "data"));
    PArchiveDIR archive((folder / "data").c_str());
    EXPECT_EQ(0, archive.Find("menu.luac"));
    // This miss must not be remembered: the same name has to be found once the file has been
    // written.
    EXPECT_EQ(0, archive.Find("LATER.lua"));
    WriteBytes(folder / "data/Later.lua", "later");
    EXPECT_EQ(1, archive.Find("LATER.lua"));
    EXPECT_EQ(1, archive.Find("menu.LUA"));
}

TEST(PArchiveDIR, MissingFolderStaysOpenedAndFindsNothing)
{
    const TempFolder folder;
    PArchiveDIR archive((folder / "nowhere").c_str());
    // A missing folder is not an opening error; it shows only in lookups that find nothing.
    EXPECT_EQ(1, archive.IsArchiveOpened());
    EXPECT_EQ(0, archive.Find("a"));
    // The address of a local serves as a mark: if the pointer still holds it afterwards, the
    // failed call left the output alone.
    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    uint32_t size = 9;
    EXPECT_EQ(0, archive.Load("a", &buffer, &size));
    EXPECT_EQ(&marker, buffer);
    EXPECT_EQ(9u, size);
}

TEST(PArchiveDIR, GetBufferCachesTheFirstReadWhileLoadSeesTheDisk)
{
    const TempFolder folder;
    WriteBytes(folder / "a.txt", "old");
    PArchiveDIR archive(folder.Path().c_str());
    uint8_t* first = nullptr;
    uint32_t size = 0;
    archive.GetBuffer("a.txt", &first, &size);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("old", Text(first, size));

    // The new content differs in length too, so a cached size of 3 cannot pass for the 5 bytes now
    // on the disk.
    WriteBytes(folder / "a.txt", "newer");
    uint8_t* second = nullptr;
    archive.GetBuffer("a.txt", &second, &size);
    EXPECT_EQ(first, second);
    EXPECT_EQ("old", Text(second, size));

    uint8_t* loaded = nullptr;
    ASSERT_EQ(1, archive.Load("a.txt", &loaded, &size));
    const std::unique_ptr<uint8_t[]> block(loaded);
    EXPECT_EQ("newer", Text(loaded, size));
}

TEST(PArchiveDIR, GetBufferOfAMissingFileStaysNullEvenAfterItAppears)
{
    const TempFolder folder;
    PArchiveDIR archive(folder.Path().c_str());
    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    uint32_t size = 3;
    archive.GetBuffer("late.txt", &buffer, &size);
    // Unlike a failed Load, a failed GetBuffer does write its outputs: null and zero.
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(0u, size);

    WriteBytes(folder / "late.txt", "here");
    buffer = &marker;
    archive.GetBuffer("late.txt", &buffer, &size);
    // The miss was cached under this name, so the file stays out of GetBuffer's reach although
    // Find sees it.
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(1, archive.Find("late.txt"));
}

TEST(PArchiveDIR, NamesLongerThanTheCacheRecordAreAFailedLoadNotAnOverflow)
{
    const TempFolder folder;
    const std::string longName(300, 'n');
    PArchiveDIR archive(folder.Path().c_str());
    // Preloading comes first, so that the long name passes through both calls that deal with the
    // cache.
    archive.PreloadFile(longName.c_str());
    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    uint32_t size = 3;
    archive.GetBuffer(longName.c_str(), &buffer, &size);
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(0u, size);
}

TEST(PArchiveDIR, ANameThatFillsTheCacheRecordIsNeverCachedUnderItsCutName)
{
    // Names of the record's size and longer, 256 and 300 bytes; a file name on the disk holds 255
    // at most, so the longer one runs through a folder.
    const std::string folderOf200 = "d/" + std::string(200, 'n') + "/";
    for (const std::string& longName :
         {"d/" + std::string(DirEntry::NAME_SIZE - 2, 'n'), folderOf200 + std::string(97, 'n')})
    {
        const TempFolder folder;
        // The name as a record one byte short of it would hold it: another file of its own.
        const std::string cutName = longName.substr(0, DirEntry::NAME_SIZE - 1);
        WriteBytes(folder / longName, "long");
        WriteBytes(folder / cutName, "cut");
        PArchiveDIR archive(folder.Path().c_str());
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        // The file exists and could be read, but its name does not fit a record together with its
        // terminator, so it is refused.
        archive.GetBuffer(longName.c_str(), &buffer, &size);
        EXPECT_EQ(nullptr, buffer) << longName.size();
        EXPECT_EQ(0u, size) << longName.size();
        // Had the long name been stored cut to 255 bytes, this lookup would meet that record and
        // give its result instead of this file's own content.
        archive.GetBuffer(cutName.c_str(), &buffer, &size);
        ASSERT_NE(nullptr, buffer) << longName.size();
        EXPECT_EQ("cut", Text(buffer, size)) << longName.size();
    }
}

TEST(PArchiveDIR, FilesThatCannotBeReadAsFilesAreAFailedLoad)
{
    const TempFolder folder;
    WriteBytes(folder / "sub/x", "x");
    // A blocking open of a pipe with no writer waits, so a Load that tried one would hang here
    // instead of failing.
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    PArchiveDIR archive(folder.Path().c_str());
    for (const char* name : {"sub", "pipe"})
    {
        EXPECT_EQ(0, archive.Find(name)) << name;
        uint8_t marker = 0;
        uint8_t* buffer = &marker;
        EXPECT_EQ(0, archive.Load(name, &buffer, nullptr)) << name;
        EXPECT_EQ(&marker, buffer);
    }
}

TEST(PArchiveDIR, NamesAreJoinedWithoutNormalising)
{
    const TempFolder folder;
    WriteBytes(folder / "a.txt", "a");
    PArchiveDIR archive(folder.Path().c_str());
    // A leading slash gives a double slash, which the file system reads as one.
    EXPECT_EQ(1, archive.Find("/a.txt"));
    // The dot is likewise left for the file system to resolve.
    EXPECT_EQ(1, archive.Find("./a.txt"));
}
