#include "paq/PaqWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "support/TestFiles.h"

// A member file is listed with its size and read only when the archive is written: whatever
// happened to it in between must fail the write with the member's name, never write an archive
// whose directory disagrees with its data, and keep the previous archive.
TEST(PaqWriter, AMemberFileThatChangedAfterItWasListedFailsTheWriteAndKeepsTheOldArchive)
{
    const TempFolder folder;
    const std::string member = folder / "m.txt";
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::string message;
    } cases[] = {
        {"grew", [&member] { WriteBytes(member, "abcd"); },
         "cannot read m.txt: it changed while the archive was written"},
        {"shrank", [&member] { WriteBytes(member, "ab"); },
         "cannot read m.txt: it changed while the archive was written"},
        {"was removed", [&member] { std::filesystem::remove(member); },
         "cannot read m.txt: No such file or directory"},
        // Opening a pipe for reading would wait for a writer that never comes.
        {"became a pipe",
         [&member]
         {
             std::filesystem::remove(member);
             ASSERT_EQ(0, ::mkfifo(member.c_str(), 0600));
         },
         "cannot pack m.txt: not a regular file"},
    };
    const std::string archive = folder / "out.paq";
    WriteBytes(archive, "previous");
    for (const auto& c : cases)
    {
        std::filesystem::remove(member);
        WriteBytes(member, "abc");
        paq::PaqWriter writer;
        ASSERT_TRUE(writer.AddFile("m.txt", member, 3));
        c.change();
        std::string error;
        EXPECT_FALSE(writer.WriteFile(archive, error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        EXPECT_EQ("previous", ReadBytes(archive)) << c.what;
    }
}

TEST(PaqWriter, FileMembersAreCopiedBetweenMembersHeldInMemory)
{
    const TempFolder folder;
    WriteBytes(folder / "b.bin", std::string("\x00\x01\x02", 3));
    paq::PaqWriter writer;
    ASSERT_TRUE(writer.AddMember("a", "A"));
    ASSERT_TRUE(writer.AddFile("b", folder / "b.bin", 3));
    ASSERT_TRUE(writer.AddMember("c", "CC"));
    EXPECT_FALSE(writer.AddFile("", folder / "b.bin", 3));
    EXPECT_FALSE(writer.AddFile(std::string(256, 'n'), folder / "b.bin", 3));
    EXPECT_EQ(16u + 6u + 3u * 264u, writer.GetArchiveSize());

    std::string error;
    ASSERT_TRUE(writer.WriteFile(folder / "out.paq", error)) << error;
    const std::string written = ReadBytes(folder / "out.paq");
    EXPECT_EQ(writer.Build(), written);
    EXPECT_EQ(std::string("A\x00\x01\x02"
                          "CC",
                          6),
              written.substr(16, 6));
}
