/*
 * Checks how names the program asks for are matched to names on disk, and how files are opened and
 * replaced through that matching. A request is resolved part by part without regard to case, with
 * or without a FolderListings that remembers what folders hold. Names also pass between a code
 * page and the UTF-8 of the disk, and the code page is set beforehand, not handed to the calls.
 * Replacing a file goes through a staging file beside it. Tests that touch the disk work in a
 * TempFolder of their own, and those relying on a kept listing call SettleFolder first, since a
 * freshly changed folder is looked into again.
 */
#include "crt/PFileName.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/NameCodePage.h"
#include "support/SettledFolder.h"
#include "support/TestFiles.h"

TEST(PFileName, ExactNamesAndMissingNamesStayAsTheyAre)
{
    const TempFolder folder;
    WriteBytes(folder / "Data/Lua/Menu.lua", "x");
    EXPECT_EQ(folder / "Data/Lua/Menu.lua",
              crt::ResolveFileName((folder / "Data/Lua/Menu.lua").c_str()));
    EXPECT_EQ(folder / "Data/Lua/Gone.lua",
              crt::ResolveFileName((folder / "Data/Lua/Gone.lua").c_str()));
    // Data would match "data", but "nothing" has no match, so the request comes back whole, with
    // its lower-case "data", and is not half corrected.
    EXPECT_EQ(folder / "data/nothing/Menu.lua",
              crt::ResolveFileName((folder / "data/nothing/Menu.lua").c_str()));
}

TEST(PFileName, EachPartOfThePathIsMatchedIgnoringCase)
{
    const TempFolder folder;
    WriteBytes(folder / "Data/Lua/MenuMain.lua", "x");
    // Only the names are replaced: in "data//lua/./menumain.lua" the doubled slash and the "."
    // stay where they were asked. The last row ends on a folder, which resolves just as a file
    // does.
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

TEST(PFileName, OnlyAWholeNameMatchesNotAPrefixOrALongerName)
{
    const TempFolder folder;
    WriteBytes(folder / "Lua/Menu.lua", "x");
    // The four near misses also keep "lua" as asked although Lua exists, because one part without
    // a match leaves the whole path alone.
    const struct
    {
        const char* asked;
        const char* found; // what the name resolves to
    } cases[] = {
        {"lua/menu.lua", "Lua/Menu.lua"},         {"LUA/MENU.LUA", "Lua/Menu.lua"},
        {"lua/menu.luac", "lua/menu.luac"},       {"lua/menu.lu", "lua/menu.lu"},
        {"lua/menu.lua.bak", "lua/menu.lua.bak"}, {"lua/Menu", "lua/Menu"},
    };
    // The same answers from a fresh look into the folder and from a kept listing of it.
    crt::FolderListings listings;
    // Resolving looks into the root for "Lua" and into Lua for the file, so both folders have to
    // be settled. Otherwise the second check below would take a fresh look and not test a kept
    // listing.
    ASSERT_TRUE(SettleFolder(folder / "Lua"));
    ASSERT_TRUE(SettleFolder(folder.Path()));
    for (const auto& c : cases)
    {
        const std::string asked = folder / c.asked;
        EXPECT_EQ(folder / c.found, crt::ResolveFileName(asked.c_str())) << c.asked;
        EXPECT_EQ(folder / c.found, crt::ResolveFileName(asked.c_str(), listings)) << c.asked;
    }
}

// Find gives the name as it stands on disk, or an empty string when nothing matches.
TEST(PFileName, AKeptListingIsReadAgainOnceItsFolderChanges)
{
    const TempFolder folder;
    WriteBytes(folder / "Old.txt", "x");
    crt::FolderListings listings;
    ASSERT_TRUE(SettleFolder(folder.Path()));
    EXPECT_EQ("Old.txt", listings.Find(folder.Path(), "OLD.TXT"));
    // The miss comes before New.txt is made, so that the same question afterwards shows a
    // remembered miss is not repeated once the folder has changed.
    EXPECT_EQ("", listings.Find(folder.Path(), "NEW.TXT"));
    WriteBytes(folder / "New.txt", "x");
    EXPECT_EQ("New.txt", listings.Find(folder.Path(), "NEW.TXT"));
    // A folder changed a moment ago is looked into afresh, even when its time has not moved.
    std::filesystem::remove(folder / "Old.txt");
    EXPECT_EQ("", listings.Find(folder.Path(), "OLD.TXT"));
    WriteBytes(folder / "Later.txt", "x");
    EXPECT_EQ("Later.txt", listings.Find(folder.Path(), "later.TXT"));
    // A folder that does not exist is answered like a name that is not found.
    EXPECT_EQ("", listings.Find(folder / "missing", "x"));
}

// The listings are kept for a bounded number of folders: once that many are kept, all are dropped
// and read again when needed. A folder that changes but keeps its time shows which listing is
// still kept.
TEST(PFileName, KeptListingsAreDroppedOnceTheirLimitOfFoldersIsReached)
{
    // This has to equal the limit inside FolderListings: "first" and the 255 folders of the loop
    // fill it, and "beyond" is the one too many. With another limit there, the checks at and
    // beyond the limit no longer fall in the right place.
    constexpr int KEPT_FOLDERS = 256;
    const TempFolder folder;
    const std::string first = folder / "first";
    WriteBytes(first + "/Old.txt", "x");
    crt::FolderListings listings;
    ASSERT_TRUE(SettleFolder(first));
    ASSERT_EQ("Old.txt", listings.Find(first, "OLD.TXT"));
    // The rename makes the listing stale on purpose. Settling the folder again gives it back the
    // time the listing was taken with, so the old name is found only as long as the listing is
    // still kept, and the new one only after a fresh read.
    std::filesystem::rename(first + "/Old.txt", first + "/New.txt");
    ASSERT_TRUE(SettleFolder(first));
    ASSERT_EQ("Old.txt", listings.Find(first, "OLD.TXT")) << "the listing is kept";

    // Counting starts at 1 because "first" already takes one place: 1 to 255 brings the number of
    // kept folders to 256.
    for (int i = 1; i < KEPT_FOLDERS; ++i)
    {
        const std::string other = folder / std::to_string(i);
        std::filesystem::create_directory(other);
        ASSERT_TRUE(SettleFolder(other));
        // The lookup finds nothing, but it is what makes the listings take in this folder and
        // count it.
        EXPECT_EQ("", listings.Find(other, "x"));
    }
    EXPECT_EQ("Old.txt", listings.Find(first, "OLD.TXT")) << "kept at the limit";
    const std::string beyond = folder / "beyond";
    std::filesystem::create_directory(beyond);
    ASSERT_TRUE(SettleFolder(beyond));
    // This lookup is the 257th folder and makes the listings drop what they hold, "first"
    // included.
    EXPECT_EQ("", listings.Find(beyond, "x"));
    EXPECT_EQ("", listings.Find(first, "OLD.TXT")) << "dropped beyond it and read again";
    EXPECT_EQ("New.txt", listings.Find(first, "NEW.TXT"));
}

// The three names differ in case alone, so this test needs a file system that tells case apart.
TEST(PFileName, AnExactMatchWinsAndOtherwiseTheFirstNameInByteOrder)
{
    const TempFolder folder;
    WriteBytes(folder / "readme.txt", "lower");
    WriteBytes(folder / "README.txt", "upper");
    WriteBytes(folder / "ReadMe.txt", "mixed");
    EXPECT_EQ(folder / "ReadMe.txt", crt::ResolveFileName((folder / "ReadMe.txt").c_str()));
    // No name is spelled "readme.TXT", so byte order decides. Capitals sort before small letters:
    // README.txt comes before ReadMe.txt at the second letter, and both come before readme.txt at
    // the first.
    EXPECT_EQ(folder / "README.txt", crt::ResolveFileName((folder / "readme.TXT").c_str()));
    // The kept listing must pick the same name as the fresh look, whatever order the folder gives
    // its entries in.
    crt::FolderListings listings;
    ASSERT_TRUE(SettleFolder(folder.Path()));
    EXPECT_EQ(folder / "README.txt",
              crt::ResolveFileName((folder / "readme.TXT").c_str(), listings));
}

TEST(PFileName, AnEntrysNameComesBackInTheCodePageWhenItIsUtf8ThatTheCodePageHolds)
{
    // Each row gives a code page, the bytes of a name on disk and the bytes the program gets for
    // it. In page 1251, for example, "Ё" becomes A8 and "№" becomes B9. Page 0 means no
    // conversion, so the UTF-8 bytes pass through.
    const struct
    {
        uint32_t codePage;
        std::string disk;
        // Some literals are split, as before "5" and "e", because a hex escape takes in all hex
        // digits that follow it: "\xB95" would be one escape and not two characters.
        std::string program;
    } cases[] = {
        {1251, "Сохранение Б", "\xD1\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 \xC1"},
        {1251, "Ёлка №5",
         "\xA8\xEB\xEA\xE0 \xB9"
         "5"},
        // Named in code-page bytes by an earlier version: not UTF-8, so as it stands.
        {1251, "\xD1\xEE\xF5 \xC1", "\xD1\xEE\xF5 \xC1"},
        {1252, "Größe",
         "Gr\xF6\xDF"
         "e"},
        // Letters Western lacks: the bytes, which open the same file again.
        {1252, "Сохранение", "Сохранение"},
        {1251, "Größe", "Größe"},
        {1252, "plain", "plain"},
        {0, "Größe", "Größe"},
    };
    for (const auto& c : cases)
    {
        // ProgramName takes no code page, so the page of the row reaches it through this object,
        // which has to exist before the call.
        const NameCodePage codePage(c.codePage);
        EXPECT_EQ(crt::ProgramName(c.disk), c.program) << c.codePage << " " << c.disk;
    }
}

TEST(PFileName, ANameIsFoundUnderItsUtf8FormFirstThenUnderItsOwnBytes)
{
    const TempFolder folder;
    const NameCodePage codePage(1252);
    // The system names the player's folder in UTF-8; the program's names are Western bytes.
    const std::string saves = folder / "Jürgen/save/";
    // The same word is stored twice, once in UTF-8 and once in Western bytes, with different
    // content. A request in Western bytes could mean either file, and the checks below expect the
    // UTF-8 one.
    WriteBytes(saves + "Größe", "utf-8");
    WriteBytes(saves + "Gr\xF6\xDF"
                       "e",
               "older");
    // This name exists in Western bytes alone, so it can be found only by falling back to the
    // bytes as asked.
    WriteBytes(saves + "Alt\xE9", "older only");
    EXPECT_EQ(crt::ResolveFileName((saves + "Gr\xF6\xDF"
                                            "e")
                                       .c_str()),
              saves + "Größe");
    // Case is ignored in the converted name too: "g", "R" and "E" differ from the name on disk,
    // while the two converted letters are the same.
    EXPECT_EQ(crt::ResolveFileName((saves + "gR\xF6\xDF"
                                            "E")
                                       .c_str()),
              saves + "Größe");
    EXPECT_EQ(crt::ResolveFileName((saves + "Alt\xE9").c_str()), saves + "Alt\xE9");
    crt::FolderListings listings;
    ASSERT_TRUE(SettleFolder(folder / "Jürgen/save"));
    EXPECT_EQ(crt::ResolveFileName((saves + "ALT\xE9").c_str(), listings), saves + "Alt\xE9");

    // Starts with text in it, so that the empty string expected next proves NewFileName clears it
    // when there is no older file to give up.
    std::string superseded = "stale";
    // No file of this name exists yet, so the new one gets the UTF-8 form, C4 becoming "Ä".
    EXPECT_EQ(crt::NewFileName((saves + "Neu \xC4").c_str(), &superseded), saves + "Neu Ä");
    EXPECT_EQ(superseded, "");
    // The UTF-8 file is already there and is the one to write. The file in Western bytes beside it
    // is a different file and is not reported as superseded.
    EXPECT_EQ(crt::NewFileName((saves + "Gr\xF6\xDF"
                                        "e")
                                   .c_str(),
                               &superseded),
              saves + "Größe");
    EXPECT_EQ(superseded, "");
    // Here the older name is the only one on disk. The new name is the UTF-8 form, and the old
    // path is handed back so that the caller can remove it after writing.
    EXPECT_EQ(crt::NewFileName((saves + "Alt\xE9").c_str(), &superseded), saves + "Alté");
    EXPECT_EQ(superseded, saves + "Alt\xE9");
    // A byte Western leaves undefined has no UTF-8 form: the name stays as it is, and so does a
    // file an earlier version named so.
    EXPECT_EQ(crt::NewFileName((saves + "a\x81").c_str()), saves + "a\x81");
    WriteBytes(saves + "b\x81", "older");
    // The old and the new name are the same, so nothing is superseded; reporting it would name the
    // very file about to be written.
    EXPECT_EQ(crt::NewFileName((saves + "b\x81").c_str(), &superseded), saves + "b\x81");
    EXPECT_EQ(superseded, "");
    // A link keeps its name, so that it still points where it did.
    std::filesystem::create_symlink(saves + "Alt\xE9", saves + "Link\xE9");
    // Without the rule for links this would give the UTF-8 form and report the link as superseded,
    // just as for "Alt\xE9" above.
    EXPECT_EQ(crt::NewFileName((saves + "Link\xE9").c_str(), &superseded), saves + "Link\xE9");
    EXPECT_EQ(superseded, "");

    // Rewriting the file an earlier version named moves it to its UTF-8 name.
    ASSERT_TRUE(crt::ReplaceFile((saves + "Alt\xE9").c_str(), "new", 3));
    EXPECT_EQ(ReadBytes(saves + "Alté"), "new");
    // The old name has to go, or two versions of one file would stand side by side.
    EXPECT_FALSE(std::filesystem::exists(saves + "Alt\xE9"));
    ASSERT_TRUE(crt::ReplaceFile((saves + "Neu \xC4").c_str(), "made", 4));
    EXPECT_EQ(ReadBytes(saves + "Neu Ä"), "made");

    // Replaces the page set by the object at the top of the test; with 0 the byte C5 is not turned
    // into "Å".
    crt::SetNameCodePage(0);
    EXPECT_EQ(crt::NewFileName((saves + "Neu \xC5").c_str()), saves + "Neu \xC5")
        << "without a code page names stay as they are";
}

TEST(PFileName, OpenFileFindsOtherCaseAndRefusesFoldersAndPipes)
{
    const TempFolder folder;
    WriteBytes(folder / "Sub/File.bin", "abc");
    FILE* file = crt::OpenFile((folder / "sub/file.BIN").c_str(), "rb");
    ASSERT_NE(nullptr, file);
    // One byte larger than the content: asking for four and getting three shows where the file
    // ends, and the last byte stays zero and ends the string for the comparison.
    char bytes[4] = {};
    EXPECT_EQ(3u, std::fread(bytes, 1, sizeof bytes, file));
    EXPECT_STREQ("abc", bytes);
    std::fclose(file);

    // On Linux fopen can open a folder for reading, so the refusal has to come from a check of its
    // own.
    EXPECT_EQ(nullptr, crt::OpenFile((folder / "sub").c_str(), "rb"));
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    // A plain open for reading would wait here until something opened the pipe for writing.
    EXPECT_EQ(nullptr, crt::OpenFile((folder / "pipe").c_str(), "rb"));
    EXPECT_EQ(nullptr, crt::OpenFile((folder / "missing").c_str(), "rb"));

    EXPECT_TRUE(crt::IsSpecialFile(folder / "Sub"));
    EXPECT_TRUE(crt::IsSpecialFile(folder / "pipe"));
    EXPECT_TRUE(crt::IsSpecialFile("/dev/null"));
    EXPECT_FALSE(crt::IsSpecialFile(folder / "Sub/File.bin"));
    // A missing name is not special, which lets callers tell it from a folder, pipe or device that
    // stands in the way.
    EXPECT_FALSE(crt::IsSpecialFile(folder / "missing"));
}

TEST(PFileName, ReplaceFileWritesTheWholeContentUnderTheExistingName)
{
    const TempFolder folder;
    // The old content is longer than the new, so any bytes left over from it would show in the
    // comparison.
    WriteBytes(folder / "Options.cfg", "old content that is longer");
    ASSERT_TRUE(crt::ReplaceFile((folder / "options.cfg").c_str(), "new", 3));
    EXPECT_EQ("new", ReadBytes(folder / "Options.cfg"));
    // Empty content is valid: it makes an empty file and is not taken for a failure.
    ASSERT_TRUE(crt::ReplaceFile((folder / "fresh.cfg").c_str(), "", 0));
    EXPECT_EQ("", ReadBytes(folder / "fresh.cfg"));
    // No temporary file is left behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++files;
    }
    // The two are Options.cfg and fresh.cfg. A third would be a leftover staging file, or an
    // "options.cfg" made beside the name that was already there.
    EXPECT_EQ(2u, files);
}

TEST(PFileName, ReplaceFileKeepsThePermissionsOfTheOldFile)
{
    const TempFolder folder;
    for (const mode_t mode : {0600, 0640, 0755})
    {
        SCOPED_TRACE(mode);
        // The number is written in decimal, so 0600 gives "file384" and 0755 gives "file493"; each
        // mode gets a file of its own.
        const std::string path = folder / ("file" + std::to_string(mode));
        WriteBytes(path, "old");
        // chmod is not subject to the umask, so the old file has exactly this mode before it is
        // replaced.
        ASSERT_EQ(0, ::chmod(path.c_str(), mode));
        ASSERT_TRUE(crt::ReplaceFile(path.c_str(), "new", 3));
        struct stat info;
        ASSERT_EQ(0, ::stat(path.c_str(), &info));
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        EXPECT_EQ(mode, info.st_mode & 07777);
        EXPECT_EQ("new", ReadBytes(path));
    }
}

TEST(PFileName, ReplaceFileThroughALinkWritesTheFileItPointsAt)
{
    const TempFolder folder;
    WriteBytes(folder / "real/options.cfg", "old");
    ASSERT_EQ(0, ::chmod((folder / "real/options.cfg").c_str(), 0600));
    const struct
    {
        const char* link;
        // The text stored in the link. When relative it counts from the folder the link is in, so
        // "../dangling.cfg" in real/up.cfg leads to dangling.cfg in the root. That file does not
        // exist yet and is made by the write.
        std::string pointsAt;
        const char* file; // what gets the new content
    } cases[] = {
        {"relative.cfg", "real/options.cfg", "real/options.cfg"},
        {"absolute.cfg", folder / "real/options.cfg", "real/options.cfg"},
        {"chain.cfg", "relative.cfg", "real/options.cfg"},
        {"real/up.cfg", "../dangling.cfg", "dangling.cfg"},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(0, ::symlink(c.pointsAt.c_str(), (folder / c.link).c_str())) << c.link;
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.link);
        // Three of the links end at the same file, so the content names the link; otherwise a
        // write that went astray could pass on what the link before it had written.
        const std::string content = std::string("new through ") + c.link;
        ASSERT_TRUE(crt::ReplaceFile((folder / c.link).c_str(), content.data(), content.size()));
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_symlink(folder / c.link, error));
        // The link must still hold the same text, not merely be a link.
        EXPECT_EQ(c.pointsAt, std::filesystem::read_symlink(folder / c.link, error).string());
        EXPECT_EQ(content, ReadBytes(folder / c.file));
    }
    struct stat info;
    ASSERT_EQ(0, ::stat((folder / "real/options.cfg").c_str(), &info));
    // The mode given before the links were followed has survived three replacements of the file.
    EXPECT_EQ(0600u, info.st_mode & 07777);
}

TEST(PFileName, ReplaceFileRefusesALinkThatLoops)
{
    const TempFolder folder;
    ASSERT_EQ(0, ::symlink("b.cfg", (folder / "a.cfg").c_str()));
    ASSERT_EQ(0, ::symlink("a.cfg", (folder / "b.cfg").c_str()));
    // Following a.cfg leads to b.cfg and back again, so the search for the real file has to end in
    // failure, and the link must not be replaced by a plain file.
    EXPECT_FALSE(crt::ReplaceFile((folder / "a.cfg").c_str(), "x", 1));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "a.cfg"));
}

TEST(PFileName, ReplaceFileReportsAFolderItCannotWriteIn)
{
    const TempFolder folder;
    WriteBytes(folder / "plain", "x");
    // "plain" is a file used as a folder, and "missing" does not exist: ReplaceFile reports
    // failure for both and does not create folders.
    EXPECT_FALSE(crt::ReplaceFile((folder / "plain/options.cfg").c_str(), "x", 1));
    EXPECT_FALSE(crt::ReplaceFile((folder / "missing/options.cfg").c_str(), "x", 1));
}

TEST(PFileName, ReplaceFileOverAFolderFailsAndKeepsTheFolder)
{
    const TempFolder folder;
    WriteBytes(folder / "target/inside", "kept");
    // The new content cannot take the place of a folder, so the failure comes at the final step at
    // the latest.
    EXPECT_FALSE(crt::ReplaceFile((folder / "target").c_str(), "x", 1));
    EXPECT_EQ("kept", ReadBytes(folder / "target/inside"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++files;
    }
    // Only "target" is left, so a failed replacement also cleans up its staging file.
    EXPECT_EQ(1u, files);
}

TEST(PFileName, TheNewContentIsStagedInAFreshFileUnderAStagingNameBesideTheFile)
{
    const TempFolder folder;
    WriteBytes(folder / "hiscores.sff", "old");
    std::vector<std::string> staged;
    // ReplaceFileWith calls back with a sink that takes the content. The staging file already
    // exists during the callback, so listing the folder there catches its name, which is gone once
    // the call returns.
    const bool replaced = crt::ReplaceFileWith(
        (folder / "hiscores.sff").c_str(),
        [&](const crt::FileSink& sink)
        {
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            {
                const std::string name = entry.path().filename().string();
                if (name != "hiscores.sff")
                {
                    staged.push_back(name);
                    EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << name;
                }
            }
            // The callback passes on whether the sink took the bytes, and its result tells
            // ReplaceFileWith whether the content is complete.
            return sink("new", 3);
        });
    ASSERT_TRUE(replaced);
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_TRUE(crt::IsStagingName(staged[0])) << staged[0];
    // The end of the name is random, so only the tag, the file's own name and the dot can be
    // compared.
    EXPECT_TRUE(staged[0].starts_with(std::string(crt::STAGING_PREFIX) + "hiscores.sff."))
        << staged[0];
    EXPECT_EQ("new", ReadBytes(folder / "hiscores.sff"));
    EXPECT_FALSE(std::filesystem::exists(folder / staged[0]));
}

TEST(PFileName, AFileWithTheLongestNameIsStagedAndReplaced)
{
    const TempFolder folder;
    // The tag ".saving-" and the tail of a dot and six characters add 15 bytes. With a name that
    // is already as long as a folder entry may be, the whole name cannot go into the staging name.
    const std::string name(NAME_MAX, 'n');
    ASSERT_TRUE(crt::ReplaceFile((folder / name).c_str(), "new", 3));
    EXPECT_EQ("new", ReadBytes(folder / name));
}

TEST(PFileName, OnlyTheTagTheFileNameAndSixLettersOrDigitsMakeAStagingName)
{
    // In ".saving-.saving-x.zzzzzz.Q1w2E3" the file being replaced is itself called
    // ".saving-x.zzzzzz": the first tag and the last tail count, and whatever lies between is the
    // file name. That part must not be empty, which is why ".saving-.Ab3xY9" is refused.
    const struct
    {
        const char* name;
        bool staged;
    } cases[] = {
        {".saving-hiscores.sff.Ab3xY9", true},
        {".saving-game1.000000", true},
        {".saving-.saving-x.zzzzzz.Q1w2E3", true},
        // The player's copies and the names of earlier writers: other prefixes, same shape.
        {"hiscores.sff.Ab3xY9", false},
        {"hiscores.sff.backup", false},
        {"notes123.txt.backup", false},
        {".backup-hiscores.sff.Ab3xY9", false},
        {"x.saving-hiscores.sff.Ab3xY9", false},
        {".Saving-hiscores.sff.Ab3xY9", false},
        // The tag without the random tail, or a tail of another shape.
        {".saving-game1", false},
        {".saving-hiscores.sff.Ab3xY", false},
        {".saving-hiscores.sff.Ab3xY90", false},
        {".saving-hiscores.sff.Ab-xY9", false},
        {".saving-hiscores.sffXAb3xY9", false},
        {".saving-.Ab3xY9", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(crt::IsStagingName(c.name), c.staged) << '"' << c.name << '"';
    }
}
