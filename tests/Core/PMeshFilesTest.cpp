/*
 * Checks that a disk file is read byte for byte into a string, and that unreadable paths give
 * false.
 */
#include "Core/PMeshFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"

TEST(PMeshFiles, ReadsADiskFileWhole)
{
    const TempFolder folder;
    // The explicit length keeps the zero byte and the c after it.
    const std::string bytes("a\r\nb\0c", 6);
    WriteBytes(folder / "f.txt", bytes);
    std::string text = "old";
    EXPECT_TRUE(PMeshFiles::ReadDiskFile((folder / "f.txt").c_str(), text));
    EXPECT_EQ(bytes, text);
    EXPECT_FALSE(PMeshFiles::ReadDiskFile((folder / "missing.txt").c_str(), text));
    EXPECT_FALSE(PMeshFiles::ReadDiskFile(folder.Path().c_str(), text));
}
