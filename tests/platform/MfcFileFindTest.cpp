/*
 * Checks CFileFind: first the pattern matching alone, then the listing of real folders made by the
 * tests. A search goes through FindFile and then FindNextFile for each entry, and the getters
 * describe the entry reached last. The last test adds a code page and checks which entry a listed
 * name opens.
 */
#include "mfc/MfcFileFind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "crt/PFileName.h"
#include "support/NameCodePage.h"
#include "support/TestFiles.h"

TEST(MfcFileFind, PatternsMatchLikeTheOriginalPlatform)
{
    const struct
    {
        const char* name;
        const char* pattern;
        // "*.*" also takes names without a dot, and "read*.*" takes "readme", yet "*.sav" needs
        // its dot. A '?' stands for exactly one character, so "gme" fails "g?me". For "abcabd" and
        // "*abd" the star must try again at index 3 after the match begun at index 0 breaks off at
        // 'c'.
        bool matches;
    } cases[] = {
        {"game.sav", "*.*", true},
        {"game", "*.*", true},
        {".", "*.*", true},
        {"..", "*.*", true},
        {"Game.SAV", "*.sav", true},
        {"game.sav2", "*.sav", false},
        {"game", "*", true},
        {"game", "g?me", true},
        {"gme", "g?me", false},
        {"a.b.c", "*.c", true},
        {"abc", "a*c*", true},
        {"abcabd", "*abd", true},
        {"readme", "read*.*", true},
        {"readme.txt", "read*.*", true},
        {"x.txt", "read*.*", false},
        {"", "*", true},
        {"a", "", false},
        {"save1", "SAVE?", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.matches, CFileFind::MatchesPattern(c.name, c.pattern))
            << c.name << " ~ " << c.pattern;
    }
}

TEST(MfcFileFind, ListsTheFolderInNameOrderWithItsFolders)
{
    const TempFolder folder;
    WriteBytes(folder / "Save/b game", "1");
    WriteBytes(folder / "Save/A game.sav", "2");
    std::filesystem::create_directory(folder / "Save/old");

    CFileFind finder;
    std::string listed;
    // FindFile only prepares the first entry. FindNextFile steps onto an entry and tells whether
    // another follows, so the body must still handle the entry for which it returns false.
    for (BOOL more = finder.FindFile((folder / "save/*.*").c_str()); more;)
    {
        more = finder.FindNextFile();
        listed += std::string(finder.GetFileName()) + (finder.IsDirectory() ? "/" : "") +
                  (finder.IsDots() ? "(dots)" : "") + ";";
    }
    // "b game" was written first, so the order comes from the names and not from creation. The dot
    // entries lead the list.
    EXPECT_EQ("./(dots);../(dots);A game.sav;b game;old/;", listed);
    // The search asked for "save", but the path carries the folder's real spelling.
    EXPECT_EQ(folder / "Save/old", std::string(finder.GetFilePath()));
    // Stepping past the end fails and leaves the last entry current.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ("old", std::string(finder.GetFileName()));

    // A new search may start on the same finder without Close. The name is empty until the first
    // FindNextFile, which returns false here because the single match is also the last.
    ASSERT_TRUE(finder.FindFile((folder / "SAVE/*.SAV").c_str()));
    EXPECT_EQ("", std::string(finder.GetFileName()));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ("A game.sav", std::string(finder.GetFileName()));
    EXPECT_EQ(folder / "Save/A game.sav", std::string(finder.GetFilePath()));
    EXPECT_FALSE(finder.IsDirectory());

    finder.Close();
    EXPECT_EQ("", std::string(finder.GetFileName()));
    // No match and a missing folder both give false, not an exception, and a failed search leaves
    // nothing to step to.
    EXPECT_FALSE(finder.FindFile((folder / "save/*.txt").c_str()));
    EXPECT_FALSE(finder.FindFile((folder / "missing/*.*").c_str()));
    EXPECT_FALSE(finder.FindNextFile());
}

TEST(MfcFileFind, NamesComeInTheCodePageAndTwoEntriesOfOneNameListOnce)
{
    const TempFolder folder;
    const NameCodePage codePage(1251);
    std::filesystem::create_directory(folder / "Ёлка");
    // These bytes are the name of the folder above in code page 1251, so the disk holds two
    // entries that read as one name.
    WriteBytes(folder / "\xA8\xEB\xEA\xE0", "older, of the same name");
    WriteBytes(folder / "\xC1\xEE\xE9", "older only");
    // This name has letters that code page 1251 lacks, so the listing is expected to give it back
    // in UTF-8, unchanged.
    WriteBytes(folder / "Größe", "letters Cyrillic lacks");

    CFileFind finder;
    // Each name with what its path opens: a folder, or a file's content. Of the two entries of
    // one name the folder, named in UTF-8, is the one the name opens.
    std::vector<std::pair<std::string, std::string>> listed;
    for (BOOL more = finder.FindFile((folder / "*.*").c_str()); more;)
    {
        more = finder.FindNextFile();
        if (!finder.IsDots())
        {
            // The finder's path is in the code page; ResolveFileName turns it into the path on
            // disk, which the standard file calls need.
            const std::string path = crt::ResolveFileName(finder.GetFilePath());
            listed.emplace_back(std::string(finder.GetFileName()),
                                finder.IsDirectory() ? "folder " + path : ReadBytes(path));
        }
    }
    // Four entries give three rows. The rows are in byte order: 'G' comes before \xA8, and \xA8
    // before \xC1.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Größe", "letters Cyrillic lacks"},
        {"\xA8\xEB\xEA\xE0", "folder " + folder / "Ёлка"},
        {"\xC1\xEE\xE9", "older only"},
    };
    EXPECT_EQ(listed, expected);
}
