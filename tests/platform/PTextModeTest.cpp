/*
 * Checks text-mode file handling: appending turns line feeds into carriage return and line feed,
 * and reading turns them back. Appending also finds the file whatever its case and refuses what is
 * not a plain file.
 */
#include "crt/PTextMode.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

TEST(PTextMode, AppendWritesLineFeedsAsCarriageReturnLineFeed)
{
    const std::string path = TempPath("textmode");
    // A file left by an earlier run would be appended to and spoil the comparison.
    std::remove(path.c_str());
    ASSERT_TRUE(crt::AppendText(path.c_str(), "one\n"));
    ASSERT_TRUE(crt::AppendText(path.c_str(), "two\n\nthree"));
    EXPECT_EQ("one\r\ntwo\r\n\r\nthree", ReadBytes(path));
    std::remove(path.c_str());
}

TEST(PTextMode, AppendToAnUnopenableFileFails)
{
    EXPECT_FALSE(crt::AppendText("/nonexistent-folder/x.txt", "x"));
}

TEST(PTextMode, ReadingDropsOnlyCarriageReturnsBeforeLineFeeds)
{
    char text[] = "a\r\nb\rc\r\r\nd\r";
    // Works in place and returns the new length; the terminating zero is not passed in. Of
    // "\r\r\n" only the second carriage return goes, and the one at the very end stays, as no line
    // feed follows it.
    const size_t length = crt::DropCarriageReturns(text, sizeof text - 1);
    EXPECT_EQ(std::string("a\nb\rc\r\nd\r"), std::string(text, length));
}

TEST(PTextMode, AppendFindsTheFileWhateverTheCaseOfItsName)
{
    TempFolder folder;
    WriteBytes(folder / "Avg.TXT", "old\r\n");
    ASSERT_TRUE(crt::AppendText((folder / "avg.txt").c_str(), "new\n"));
    EXPECT_EQ("old\r\nnew\r\n", ReadBytes(folder / "Avg.TXT"));
    EXPECT_FALSE(std::filesystem::exists(folder / "avg.txt"));
}

TEST(PTextMode, AppendNeverOpensAFolderOrAPipe)
{
    TempFolder folder;
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // Opening the pipe for writing would wait for a reader that never comes.
    EXPECT_FALSE(crt::AppendText(pipe.c_str(), "x"));
    EXPECT_FALSE(crt::AppendText(folder.Path().c_str(), "x"));
}
