#include "crt/PFileName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "support/TestFiles.h"

TEST(PFileName, ExactNamesAndMissingNamesStayAsTheyAre)
{
    const TempFolder folder;
    WriteBytes(folder / "Data/Lua/Menu.lua", "x");
    EXPECT_EQ(folder / "Data/Lua/Menu.lua",
              crt::ResolveFileName((folder / "Data/Lua/Menu.lua").c_str()));
    EXPECT_EQ(folder / "Data/Lua/Gone.lua",
              crt::ResolveFileName((folder / "Data/Lua/Gone.lua").c_str()));
    EXPECT_EQ(folder / "data/nothing/Menu.lua",
              crt::ResolveFileName((folder / "data/nothing/Menu.lua").c_str()));
}

TEST(PFileName, EachPartOfThePathIsMatchedIgnoringCase)
{
    const TempFolder folder;
    WriteBytes(folder / "Data/Lua/MenuMain.lua", "x");
    const struct
    {
        const char* asked;
        const char* found;
    } cases[] = {
        {"data/lua/menumain.lua", "Data/Lua/MenuMain.lua"},
        {"DATA/LUA/MENUMAIN.LUA", "Data/Lua/MenuMain.lua"},
        {"Data/lua/MenuMain.lua", "Data/Lua/MenuMain.lua"},
        {"data//lua/./menumain.lua", "Data//Lua/./MenuMain.lua"},
        {"data/lua", "Data/Lua"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(folder / c.found, crt::ResolveFileName((folder / c.asked).c_str())) << c.asked;
    }
}

TEST(PFileName, AnExactMatchWinsAndOtherwiseTheFirstNameInByteOrder)
{
    const TempFolder folder;
    WriteBytes(folder / "readme.txt", "lower");
    WriteBytes(folder / "README.txt", "upper");
    WriteBytes(folder / "ReadMe.txt", "mixed");
    EXPECT_EQ(folder / "ReadMe.txt", crt::ResolveFileName((folder / "ReadMe.txt").c_str()));
    EXPECT_EQ(folder / "README.txt", crt::ResolveFileName((folder / "readme.TXT").c_str()));
}

TEST(PFileName, OpenFileFindsOtherCaseAndRefusesFoldersAndPipes)
{
    const TempFolder folder;
    WriteBytes(folder / "Sub/File.bin", "abc");
    FILE* file = crt::OpenFile((folder / "sub/file.BIN").c_str(), "rb");
    ASSERT_NE(nullptr, file);
    char bytes[4] = {};
    EXPECT_EQ(3u, std::fread(bytes, 1, sizeof bytes, file));
    EXPECT_STREQ("abc", bytes);
    std::fclose(file);

    EXPECT_EQ(nullptr, crt::OpenFile((folder / "sub").c_str(), "rb"));
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    EXPECT_EQ(nullptr, crt::OpenFile((folder / "pipe").c_str(), "rb"));
    EXPECT_EQ(nullptr, crt::OpenFile((folder / "missing").c_str(), "rb"));

    EXPECT_TRUE(crt::IsSpecialFile(folder / "Sub"));
    EXPECT_TRUE(crt::IsSpecialFile(folder / "pipe"));
    EXPECT_TRUE(crt::IsSpecialFile("/dev/null"));
    EXPECT_FALSE(crt::IsSpecialFile(folder / "Sub/File.bin"));
    EXPECT_FALSE(crt::IsSpecialFile(folder / "missing"));
}

TEST(PFileName, ReplaceFileWritesTheWholeContentUnderTheExistingName)
{
    const TempFolder folder;
    WriteBytes(folder / "Options.cfg", "old content that is longer");
    ASSERT_TRUE(crt::ReplaceFile((folder / "options.cfg").c_str(), "new", 3));
    EXPECT_EQ("new", ReadBytes(folder / "Options.cfg"));
    ASSERT_TRUE(crt::ReplaceFile((folder / "fresh.cfg").c_str(), "", 0));
    EXPECT_EQ("", ReadBytes(folder / "fresh.cfg"));
    // No temporary file is left behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++files;
    }
    EXPECT_EQ(2u, files);
}

TEST(PFileName, ReplaceFileReportsAFolderItCannotWriteIn)
{
    const TempFolder folder;
    WriteBytes(folder / "plain", "x");
    EXPECT_FALSE(crt::ReplaceFile((folder / "plain/options.cfg").c_str(), "x", 1));
    EXPECT_FALSE(crt::ReplaceFile((folder / "missing/options.cfg").c_str(), "x", 1));
}

TEST(PFileName, ReplaceFileOverAFolderFailsAndKeepsTheFolder)
{
    const TempFolder folder;
    WriteBytes(folder / "target/inside", "kept");
    EXPECT_FALSE(crt::ReplaceFile((folder / "target").c_str(), "x", 1));
    EXPECT_EQ("kept", ReadBytes(folder / "target/inside"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++files;
    }
    EXPECT_EQ(1u, files);
}
