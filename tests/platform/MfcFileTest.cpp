/*
 * Checks CFile against real files in a temporary folder: reading and seeking, the cause reported
 * when a file cannot be opened, and the writing of new files. A file opened with modeCreate leaves
 * the old content in place until Close puts the new one there; Abort or destruction without Close
 * drops what was written. FileFailure turns a thrown CFileException into its cause, so failures
 * compare as plain numbers.
 */
#include "mfc/MfcFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "support/TestFiles.h"

namespace
{
// The cause of the CFileException that action throws; -1 when none is thrown.
int FileFailure(const std::function<void()>& action)
{
    // Only CFileException is turned into a number; any other exception passes through and fails
    // the test.
    try
    {
        action();
    }
    catch (const CFileException& e)
    {
        return e.m_cause;
    }
    return -1;
}
} // namespace

TEST(MfcFile, ReadsAnExistingFileFoundRegardlessOfCase)
{
    const TempFolder folder;
    WriteBytes(folder / "Save/Game One.sav", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open((folder / "save/GAME ONE.SAV").c_str(), CFile::modeRead));
    EXPECT_EQ(10u, file.GetLength());
    // Zeroed, so the four bytes read below are followed by a '\0' and compare as text.
    char bytes[16] = {};
    EXPECT_EQ(4u, file.Read(bytes, 4));
    EXPECT_STREQ("0123", bytes);
    EXPECT_EQ(4u, file.GetPosition());

    const struct
    {
        LONG offset;
        UINT from;
        // The rows depend on their order: from position 4 after the read, 2 forward gives 6, one
        // before the end of 10 bytes gives 9, and 1 from the start leaves the file at 1 for the
        // next read.
        LONG position;
    } seeks[] = {{2, CFile::current, 6}, {-1, CFile::end, 9}, {1, CFile::begin, 1}};
    for (const auto& s : seeks)
    {
        EXPECT_EQ(s.position, file.Seek(s.offset, s.from)) << s.offset;
    }
    // Nine bytes remain from position 1 although 16 are asked for. A short count, and then 0 at
    // the end, is how Read reports the end; it does not throw.
    EXPECT_EQ(9u, file.Read(bytes, sizeof bytes));
    EXPECT_EQ(0u, file.Read(bytes, sizeof bytes));
    EXPECT_EQ(10u, file.SeekToEnd());
    // Eleven back from the end of 10 bytes would be position -1.
    EXPECT_EQ(CFileException::badSeek, FileFailure([&] { file.Seek(-11, CFile::end); }));
    EXPECT_EQ(CFileException::accessDenied, FileFailure([&] { file.Write("x", 1); }));
    file.Close();
    EXPECT_EQ("0123456789", ReadBytes(folder / "Save/Game One.sav"));
}

TEST(MfcFile, FilesThatCannotBeOpenedReportWhy)
{
    const TempFolder folder;
    WriteBytes(folder / "data/file.bin", "x");
    // Opening a pipe for reading normally waits for a writer, so Open has to refuse it without
    // waiting or this test would hang.
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    const struct
    {
        std::string name;
        UINT flags;
        // A missing parent folder gives fileNotFound, but a parent that is a file gives badPath.
        // modeWrite without modeCreate, and modeCreate without modeWrite, are both refused as
        // genericException.
        int cause;
        const char* says; // what a player is told when the program cannot start
    } cases[] = {
        {"missing.sav", CFile::modeRead, CFileException::fileNotFound, "file not found"},
        {"data", CFile::modeRead, CFileException::accessDenied, "access denied"},
        {"pipe", CFile::modeRead, CFileException::accessDenied, "access denied"},
        {"data", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied,
         "access denied"},
        {"nowhere/new.sav", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound,
         "file not found"},
        {"data/file.bin/new.sav", CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
         "bad path"},
        {"data/file.bin", CFile::modeWrite, CFileException::genericException, "file error"},
        {"data/file.bin", CFile::modeCreate, CFileException::genericException, "file error"},
    };
    for (const auto& c : cases)
    {
        CFile file;
        CFileException error;
        // With an error object passed in, Open returns false and fills it in instead of throwing.
        EXPECT_FALSE(file.Open((folder / c.name).c_str(), c.flags, &error)) << c.name;
        EXPECT_EQ(c.cause, error.m_cause) << c.name;
        EXPECT_STREQ(c.says, error.what()) << c.name;
        // The name is reported as the caller asked for it, folder included.
        EXPECT_EQ(folder / c.name, error.m_strFileName.operator const char*()) << c.name;
        // A failed Open leaves the object without a file, so using it throws.
        EXPECT_EQ(CFileException::genericException, FileFailure([&] { file.GetLength(); }));
        // The constructor has no result to return, so it throws the same cause that Open reports.
        EXPECT_EQ(c.cause, FileFailure([&] { CFile((folder / c.name).c_str(), c.flags); }))
            << c.name;
    }
    // The refused modeCreate row must not have emptied the existing file.
    EXPECT_EQ("x", ReadBytes(folder / "data/file.bin"));
}

TEST(MfcFile, ANewFileReplacesTheOldOneOnlyAtClose)
{
    const TempFolder folder;
    WriteBytes(folder / "Save/Game.sav", "old content");
    // Spelled differently from the file on disk, so the new content has to find and replace
    // "Game.sav" and not create a second file beside it.
    const std::string asked = folder / "save/game.SAV";

    CFile file(asked.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write("new", 3);
    file.Write(" bytes", 6);
    // 3 + 6 bytes. Going back to the start and writing "N" then overwrites one byte, so "new
    // bytes" becomes "New bytes" at the same length.
    EXPECT_EQ(9u, file.GetLength());
    EXPECT_EQ(0, file.Seek(0, CFile::begin));
    file.Write("N", 1);
    EXPECT_EQ(1u, file.GetPosition());
    EXPECT_EQ(CFileException::accessDenied, FileFailure(
                                                [&]
                                                {
                                                    // The file was opened for writing alone, so reading
                                                    // is refused.
                                                    char c;
                                                    file.Read(&c, 1);
                                                }));
    // All the writes are done, yet anyone reading the file still sees the old content.
    EXPECT_EQ("old content", ReadBytes(folder / "Save/Game.sav"));
    file.Close();
    EXPECT_EQ("New bytes", ReadBytes(folder / "Save/Game.sav"));
    // One entry means that the old spelling was kept and that no working file stays behind after
    // Close.
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(folder / "Save"),
                                std::filesystem::directory_iterator()));

    // A new name lands in the folder found regardless of case.
    CFile other((folder / "SAVE/second.sav").c_str(), CFile::modeCreate | CFile::modeWrite);
    other.Write("2", 1);
    other.Close();
    EXPECT_EQ("2", ReadBytes(folder / "Save/second.sav"));
}

TEST(MfcFile, AFileNotClosedKeepsTheOldContent)
{
    const TempFolder folder;
    WriteBytes(folder / "hiscores.sff", "previous");
    {
        // The inner scope ends without Close, so the destructor runs on a half-written file and
        // must not put it in place.
        CFile file((folder / "hiscores.sff").c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write("half", 4);
    }
    EXPECT_EQ("previous", ReadBytes(folder / "hiscores.sff"));

    CFile aborted((folder / "hiscores.sff").c_str(), CFile::modeCreate | CFile::modeWrite);
    aborted.Write("half", 4);
    aborted.Abort();
    EXPECT_EQ("previous", ReadBytes(folder / "hiscores.sff"));
    // After Abort the object counts as not open: Write throws, while the Close below must pass
    // without throwing.
    EXPECT_EQ(CFileException::genericException, FileFailure([&] { aborted.Write("x", 1); }));
    aborted.Close();

    CFile fresh((folder / "fresh.sff").c_str(), CFile::modeCreate | CFile::modeWrite);
    // There was no earlier file under this name, so dropping the new one must leave nothing at
    // all, not even an empty file.
    fresh.Abort();
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.sff"));
}

TEST(MfcFile, RemoveDeletesRegardlessOfCaseAndReportsFailures)
{
    const TempFolder folder;
    WriteBytes(folder / "Hiscores.sff", "x");
    CFile::Remove((folder / "HISCORES.SFF").c_str());
    EXPECT_FALSE(std::filesystem::exists(folder / "Hiscores.sff"));
    // The file is already gone, so a second removal reports that instead of passing silently.
    EXPECT_EQ(CFileException::fileNotFound,
              FileFailure([&] { CFile::Remove((folder / "hiscores.sff").c_str()); }));
    std::filesystem::create_directory(folder / "save");
    // Remove is for files; a folder is refused, even an empty one, and stays.
    EXPECT_EQ(CFileException::accessDenied,
              FileFailure([&] { CFile::Remove((folder / "save").c_str()); }));
    EXPECT_TRUE(std::filesystem::exists(folder / "save"));
}

// A name without a folder is made in the current folder; a file flushes only while open.
TEST(MfcFile, ABareNameIsMadeInTheCurrentFolderAndOnlyAnOpenFileFlushes)
{
    const TempFolder folder;
    // The current folder is the test's own until the test ends, however it ends.
    const struct CurrentFolder
    {
        // Member initialisers run before the constructor's body, so this stores the old folder
        // before the change.
        std::filesystem::path before = std::filesystem::current_path();
        explicit CurrentFolder(const std::string& path) { std::filesystem::current_path(path); }
        // current is declared after folder, so it is destroyed first and the process has left the
        // temporary folder before folder itself is destroyed.
        ~CurrentFolder() { std::filesystem::current_path(before); }
    } current(folder / "");
    CFile file;
    CFileException error;
    ASSERT_TRUE(file.Open("Bare.sav", CFile::modeCreate | CFile::modeWrite, &error))
        << error.what();
    file.Write("bare", 4);
    // -1 means that Flush threw nothing; the same call after Close throws, as there is no open
    // file left.
    EXPECT_EQ(-1, FileFailure([&] { file.Flush(); }));
    file.Close();
    EXPECT_EQ("bare", ReadBytes(folder / "Bare.sav"));
    EXPECT_EQ(CFileException::genericException, FileFailure([&] { file.Flush(); }));
}
