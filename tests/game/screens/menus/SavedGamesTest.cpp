/*
 * Runs the functions that list, check, write, read and delete saves against real files in the save
 * folder below a user folder that the fixture makes anew for each test. The tests plant entries by
 * hand, through the raw-byte Write or filesystem calls, act through the save functions, and then
 * look at the disk, at the listing or at a loaded game. Where it matters which file was read, the
 * games differ in their number of players, so the loaded count tells. Tests of names in other
 * alphabets set the code page with a scoped NameCodePage before they touch a save.
 */
#include "game/screens/menus/SavedGames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "game/rules/Game.h"
#include "support/FileSizeLimit.h"
#include "support/NameCodePage.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
// Lists through the real function and copies the names out, so that tests can compare whole
// vectors. The returned count must match the names handed back. Listing also changes the disk: it
// makes a missing folder and clears old staged saves.
std::vector<std::string> Listed()
{
    TextLineList names;
    const int count = ListSavedGames(names);
    std::vector<std::string> out;
    // GetNext returns the entry at pos and moves pos on, so the loop has no step of its own.
    for (POSITION pos = names.GetHeadPosition(); pos != nullptr;)
    {
        out.push_back(static_cast<const char*>(*names.GetNext(pos)));
    }
    EXPECT_EQ(count, static_cast<int>(out.size()));
    return out;
}

TEST(SaveNameTest, OnlyAPlainFileInsideTheSavesFolderIsAName)
{
    struct Case
    {
        const char* name;
        bool valid;
    };
    // The cases keep a pointer into this string, so it must outlive them.
    const std::string longest(MAX_SAVE_NAME_LENGTH, 'x');
    // Device names are refused in either case and with an ending: "nul.sav", "Com7" and even "lpt1
    // .txt" with its space. A name that merely resembles one passes, such as "console" or "COM0".
    // Two dots in a row are refused anywhere, a single dot only in front.
    const Case cases[] = {
        {"my game", true},    {"Spiel 3 - Runde 12", true},
        {"a.b", true},        {"console", true},
        {"COM0", true},       {longest.c_str(), true},
        {"", false},          {"../escape", false},
        {"a..b", false},      {"..", false},
        {".", false},         {".hidden", false},
        {"a/b", false},       {"/etc/passwd", false},
        {"a\\b", false},      {"c:game", false},
        {"tab\there", false}, {"del\x7f", false},
        {"CON", false},       {"nul.sav", false},
        {"Com7", false},      {"lpt1 .txt", false},
        {"aux", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidSaveName(c.name), c.valid) << '"' << c.name << '"';
    }
    // One character past the limit is the first length refused; the longest itself passes above.
    EXPECT_FALSE(IsValidSaveName((longest + "x").c_str()));
    EXPECT_FALSE(IsValidSaveName(nullptr));
}

class SavedGamesTest : public testing::Test
{
protected:
    // Puts raw bytes in the saves folder without asking the rule of names, so tests can plant
    // files that WriteSave would refuse. The name is simply joined to the path: "../target.sav"
    // lands beside the saves folder.
    void Write(const std::string& name, const std::string& bytes = "x")
    {
        std::filesystem::create_directories(user / "save");
        WriteBytes(user / ("save/" + name), bytes);
    }

    UserFolder user;
};

// Nothing calls Write here, so the folder does not exist until the listing makes it.
TEST_F(SavedGamesTest, AMissingFolderIsMadeAndListsNothing)
{
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(std::filesystem::is_directory(user / "save"));
}

// Beta and beta differ only in case and must come out in that order, though a plain byte sort
// would put both Beta and Zeta before alpha. The two files need a file system that tells case
// apart.
TEST_F(SavedGamesTest, NamesSortWithoutRegardToCaseAndSkipFoldersAndHiddenFiles)
{
    for (const char* name : {"gamma", "Beta", "alpha", "beta", ".saving-alpha", "Zeta"})
    {
        Write(name);
    }
    std::filesystem::create_directories(user / "save/folder");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha", "Beta", "beta", "gamma", "Zeta"}));
}

TEST_F(SavedGamesTest, AThousandSavesAreAllListed)
{
    // Written from the last to the first, so the order of creation cannot pass for a sorted one.
    // The zeros pad to three digits: 7 gives "save007" and 42 gives "save042", which makes the
    // order of text that of the numbers.
    for (int i = 999; i >= 0; --i)
    {
        Write("save" + std::string(i < 100 ? "0" : "") + std::string(i < 10 ? "0" : "") +
              std::to_string(i));
    }
    const std::vector<std::string> names = Listed();
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.front(), "save000");
    EXPECT_EQ(names.back(), "save999");
}

TEST_F(SavedGamesTest, AFailedSaveKeepsTheOldSaveOfThatName)
{
    const struct
    {
        const char* what;
        // Tries to save over "mine" under a condition that must make it fail, and returns what
        // WriteSave said.
        std::function<bool(Doc& doc)> save;
    } failures[] = {
        {"a full disk",
         [](Doc& doc)
         {
             // No file grows past a few bytes.
             const FileSizeLimit full(16);
             return WriteSave(doc, "mine");
         }},
        {"a game played past the last round a save may hold",
         [](Doc& doc)
         {
             const int32_t round = doc.GetGame()->round;
             // The round is out of range only during the write; the old value goes back before the
             // result is returned.
             doc.GetGame()->round = MAX_ROUND + 1;
             const bool saved = WriteSave(doc, "mine");
             doc.GetGame()->round = round;
             return saved;
         }},
    };
    AITestGame t(5);
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.what);
        t.Seat(0)->name = failure.what;
        ASSERT_TRUE(WriteSave(t.doc, "mine"));
        const std::string before = ReadBytes(user / "save/mine");
        // The game changes between the good save and the failing one, so the file is compared with
        // the state before the change.
        t.Seat(0)->name = "Changed";
        EXPECT_FALSE(failure.save(t.doc));
        EXPECT_EQ(ReadBytes(user / "save/mine"), before);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"mine"}));
    }
}

// What a shared pack of saves could hold beside a save: an entry under the name the save of
// "game1" would once have been staged as.
TEST_F(SavedGamesTest, AnEntryUnderAStagingNameIsNeverWrittenThrough)
{
    namespace fs = std::filesystem;
    const struct
    {
        const char* what;
        // Makes the entry at the given path. An ASSERT in here leaves only the lambda, not the
        // test.
        std::function<void(const std::string& path)> plant;
        // The kind the entry must still have after the save, which shows that it was neither
        // replaced nor removed.
        fs::file_type kind;
    } plants[] = {
        {"a link to a file of the player",
         [](const std::string& path) { fs::create_symlink("../../my-notes.txt", path); },
         fs::file_type::symlink},
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         fs::file_type::directory},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         fs::file_type::fifo},
    };
    AITestGame t(4);
    for (const auto& plant : plants)
    {
        // The second spelling must save over the existing "game1" and keep that spelling on disk:
        // the checks below expect one file, "game1", for both.
        for (const char* typed : {"game1", "GAME1"})
        {
            SCOPED_TRACE(std::string(plant.what) + ", saved as " + typed);
            // Each run starts from an empty folder, since making a link, folder or pipe fails
            // where one already stands. Removing a link leaves its target alone.
            fs::remove_all(user / "save");
            // The planted link's target is relative to the saves folder, so "../../my-notes.txt"
            // is this file, one level above the user folder.
            WriteBytes(user / "../my-notes.txt", "notes");
            Write("game1", "a save from the pack");
            plant.plant(user / "save/.saving-game1");
            ASSERT_TRUE(WriteSave(t.doc, typed));
            EXPECT_EQ(ReadBytes(user / "../my-notes.txt"), "notes");
            // symlink_status looks at the entry itself; status would follow the link and report
            // the notes file.
            EXPECT_EQ(fs::symlink_status(user / "save/.saving-game1").type(), plant.kind);
            EXPECT_EQ(fs::symlink_status(user / "save/game1").type(), fs::file_type::regular);
            EXPECT_EQ(Listed(), (std::vector<std::string>{"game1"}));
            // The pack's "game1" held plain text, so a successful load shows that the new save
            // took its place.
            EXPECT_TRUE(ReadSave(t.doc, "game1"));
        }
    }
}

// A link the player made for a save survives saving: the new bytes go to the file it points at,
// and the link is not replaced by a regular file.
TEST_F(SavedGamesTest, ASaveThatIsALinkToAFileIsSavedThrough)
{
    namespace fs = std::filesystem;
    AITestGame t(3);
    WriteBytes(user / "kept/elsewhere.sav", "old");
    fs::create_directories(user / "save");
    fs::create_symlink("../kept/elsewhere.sav", user / "save/linked");
    ASSERT_TRUE(WriteSave(t.doc, "linked"));
    EXPECT_TRUE(fs::is_symlink(user / "save/linked"));
    EXPECT_NE(ReadBytes(user / "kept/elsewhere.sav"), "old");
    EXPECT_TRUE(ReadSave(t.doc, "linked"));
}

TEST_F(SavedGamesTest, ListingOrWritingRemovesOnlyStaleStagedSaves)
{
    namespace fs = std::filesystem;
    // Old enough to count as left behind, while a file written during the test is not.
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    AITestGame t(3);
    const struct
    {
        const char* what;
        std::function<void()> act;
    } triggers[] = {
        {"listing", [] { Listed(); }},
        {"writing", [&] { ASSERT_TRUE(WriteSave(t.doc, "other")); }},
    };
    // A staged save is named ".saving-", the save's name, a dot and six letters or digits. The
    // second one belongs to "other", the very name that the writing trigger saves.
    const std::vector<std::string> stale = {".saving-left.Xb3kQ9", ".saving-other.000000"};
    // Besides a staged save being written now: the player's files, names that only look alike, a
    // folder and a link under a staging name (and the old file the link points at).
    const std::vector<std::string> kept = {
        ".saving-now.Ab3xY9", ".hidden",      "game",
        "game.Xb3kQ9",        ".saving-left", ".saving-folder.Ab3xY9",
        ".saving-link.Ab3xY9"};
    for (const auto& trigger : triggers)
    {
        SCOPED_TRACE(trigger.what);
        // The folder and the link, kept[5] and kept[6], are made separately below. Writing the
        // files again in the second round also gives kept[0] a fresh time.
        for (const std::string& name : {stale[0], stale[1], kept[0], kept[1], kept[2], kept[3],
                                        kept[4], std::string("../target.sav")})
        {
            Write(name);
        }
        fs::create_directories(user / "save/.saving-folder.Ab3xY9");
        // The link is still there in the second round, and create_symlink fails on an existing
        // path.
        fs::remove(user / "save/.saving-link.Ab3xY9");
        fs::create_symlink("../target.sav", user / "save/.saving-link.Ab3xY9");
        // kept[0] is left out, so its fresh time is what must save it; the others must stay in
        // spite of their age. last_write_time follows links, so the link's target is aged under
        // its own name.
        for (const std::string& name : {stale[0], stale[1], kept[1], kept[2], kept[3], kept[4],
                                        kept[5], std::string("../target.sav")})
        {
            fs::last_write_time(user / ("save/" + name), hourAgo);
        }
        trigger.act();
        for (const std::string& name : stale)
        {
            EXPECT_FALSE(fs::exists(user / ("save/" + name))) << name;
        }
        for (const std::string& name : kept)
        {
            // Asks about the entry itself, so the link counts as present by its own existence and
            // not by its target's.
            EXPECT_TRUE(fs::exists(fs::symlink_status(user / ("save/" + name)))) << name;
        }
        EXPECT_EQ(ReadBytes(user / "target.sav"), "x");
    }
}

// The one rule of names stands in front of every way to a save: no name reaches outside the
// saves folder, nor a file in it that is not a save.
TEST_F(SavedGamesTest, NoEntryPointTakesANameTheRuleRefuses)
{
    AITestGame t(3);
    // Lies outside the saves folder as the target of "../hiscores.sff"; its bytes are compared at
    // the end.
    WriteBytes(user / "hiscores.sff", "scores");
    Write("game", "a save");
    const struct
    {
        const char* name;
        // A name a folder can hold lies in the saves folder as a bait for every entry point.
        bool inFolder;
    } names[] = {
        {"../hiscores.sff", false},
        {"../save/game", false},
        {"..", false},
        {"", false},
        {"/tmp/qel-elsewhere", false},
        {"sub/../game", false},
        {".hidden", true},
        {".saving-game.Ab3xY9", true},
        {"a..b", true},
        {"CON", true},
        {"tab\there", true},
        {"c:game", true},
    };
    for (const auto& n : names)
    {
        if (n.inFolder)
        {
            Write(n.name, "bait");
        }
    }
    // Taken before any entry point runs, so the "list" entry and the last check see the folder
    // with its baits untouched.
    const std::vector<std::string> listed = Listed();
    const struct
    {
        const char* entry;
        // Returns whether the entry point accepted the name; for every one of them that must be
        // false.
        std::function<bool(const char* name)> take;
    } entries[] = {
        {"list", [&](const char* name)
         { return std::find(listed.begin(), listed.end(), name) != listed.end(); }},
        {"exists", [](const char* name) { return SaveExists(name); }},
        {"readable", [](const char* name) { return IsReadableSave(name); }},
        {"read", [&](const char* name) { return ReadSave(t.doc, name); }},
        {"write", [&](const char* name) { return WriteSave(t.doc, name); }},
        {"delete", [](const char* name) { return DeleteSave(name); }},
    };
    for (const auto& n : names)
    {
        for (const auto& entry : entries)
        {
            EXPECT_FALSE(entry.take(n.name)) << entry.entry << " \"" << n.name << '"';
        }
        if (n.inFolder)
        {
            // A refusal alone is not enough: the write and the delete must also have left the bait
            // as it was.
            EXPECT_EQ(ReadBytes(user / ("save/" + std::string(n.name))), "bait") << n.name;
        }
    }
    EXPECT_EQ(ReadBytes(user / "hiscores.sff"), "scores");
    EXPECT_EQ(ReadBytes(user / "save/game"), "a save");
    EXPECT_FALSE(std::filesystem::exists("/tmp/qel-elsewhere"));
    EXPECT_EQ(listed, (std::vector<std::string>{"game"}));
}

TEST_F(SavedGamesTest, ADamagedSaveIsNotReadAndTheGameStays)
{
    AITestGame t(5);
    ASSERT_TRUE(WriteSave(t.doc, "good"));
    const std::string good = ReadBytes(user / "save/good");
    // The first third of a real save: it begins correctly and ends too early.
    Write("cut", good.substr(0, good.size() / 3));
    Game* const before = t.doc.GetGame();
    EXPECT_FALSE(ReadSave(t.doc, "cut"));
    // Compares the pointers, so a failed read must leave the very same Game object in the
    // document, not an equal one.
    EXPECT_EQ(t.doc.GetGame(), before);
    EXPECT_TRUE(ReadSave(t.doc, "good"));
    EXPECT_EQ(t.doc.GetGame()->playerCount, 5);
}

TEST_F(SavedGamesTest, DeletingRemovesTheFileOnceAndThenFails)
{
    Write("old");
    EXPECT_TRUE(SaveExists("old"));
    EXPECT_TRUE(DeleteSave("old"));
    EXPECT_FALSE(SaveExists("old"));
    // The second delete finds no file and has to report that.
    EXPECT_FALSE(DeleteSave("old"));
}

// The entries of the saves folder as they stand on disk.
std::vector<std::string> OnDisk(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted by their bytes for
    // comparison.
    std::sort(names.begin(), names.end());
    return names;
}

// A name is given in the bytes of the language's code page, stored on disk as UTF-8 and listed in
// code page bytes again.
TEST_F(SavedGamesTest, NamesInEachLanguageAreUtf8OnDiskAndListAndLoadBackEqual)
{
    // 62 letters and 2 more make the 64 bytes of the limit. In UTF-8 the same name takes 62 x 2 +
    // 2 + 3 = 129 bytes, so the limit must count the code page's bytes and not those on disk.
    const std::string longestCyrillic = std::string(62, '\xC6') + "\xA8\xB9";
    std::string longestCyrillicUtf8;
    for (int i = 0; i < 62; ++i)
    {
        longestCyrillicUtf8 += "Ж";
    }
    longestCyrillicUtf8 += "Ё№";
    const std::string longestWestern(MAX_SAVE_NAME_LENGTH, '\xDC');
    std::string longestWesternUtf8;
    for (size_t i = 0; i < MAX_SAVE_NAME_LENGTH; ++i)
    {
        longestWesternUtf8 += "Ü";
    }
    const struct
    {
        const char* language;
        uint32_t codePage;
        // In code page bytes. Some literals below are split after an escape because a hex escape
        // takes in every hex digit that follows: "\xDF" and "e" in one literal would be read as a
        // single number.
        std::string name;
        std::string onDisk;
    } cases[] = {
        {"English", 1252, "Round 3", "Round 3"},
        {"German", 1252,
         "Gr\xF6\xDF"
         "e \xDC"
         "berfahrt",
         "Größe Überfahrt"},
        {"German", 1252, longestWestern, longestWesternUtf8},
        {"Russian", 1251, "Round 3", "Round 3"},
        {"Russian", 1251, "\xD1\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 \xC1", "Сохранение Б"},
        {"Russian", 1251,
         "\xA8\xEB\xEA\xE0 \xB9"
         "5",
         "Ёлка №5"},
        {"Russian", 1251, longestCyrillic, longestCyrillicUtf8},
    };
    ASSERT_EQ(longestCyrillic.size(), MAX_SAVE_NAME_LENGTH);
    AITestGame t(5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.language) + " " + c.onDisk);
        std::filesystem::remove_all(user / "save");
        // Holds for the rest of this round, so writing, listing, loading and deleting all read the
        // name in the same code page.
        const NameCodePage codePage(c.codePage);
        ASSERT_TRUE(WriteSave(t.doc, c.name.c_str()));
        EXPECT_EQ(OnDisk(user / "save"), (std::vector<std::string>{c.onDisk}));
        EXPECT_EQ(Listed(), (std::vector<std::string>{c.name}));
        EXPECT_TRUE(SaveExists(c.name.c_str()));

        // Starts with 3 players, so the 5 found after loading can only come from the file.
        AITestGame loaded(3);
        ASSERT_TRUE(ReadSave(loaded.doc, c.name.c_str()));
        EXPECT_EQ(loaded.doc.GetGame()->playerCount, 5);
        // Saved again, the loaded game gives the same file.
        ASSERT_TRUE(WriteSave(loaded.doc, "again"));
        EXPECT_EQ(ReadBytes(user / "save/again"), ReadBytes(user / ("save/" + c.onDisk)));
        EXPECT_TRUE(DeleteSave(c.name.c_str()));
        EXPECT_EQ(OnDisk(user / "save"), (std::vector<std::string>{"again"}));
    }
}

TEST_F(SavedGamesTest, ASaveNamedInCodePageBytesListsLoadsAndTakesItsUtf8NameWhenSavedOver)
{
    const NameCodePage codePage(1251);
    const std::string name = "\xD1\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 \xC1";
    AITestGame four(4);
    ASSERT_TRUE(WriteSave(four.doc, "made"));
    // Leaves a file whose name on disk is the raw 1251 bytes, which are not valid UTF-8.
    std::filesystem::rename(user / "save/made", user / ("save/" + name));

    EXPECT_EQ(Listed(), (std::vector<std::string>{name}));
    EXPECT_TRUE(SaveExists(name.c_str()));
    AITestGame t(5);
    ASSERT_TRUE(ReadSave(t.doc, name.c_str()));
    EXPECT_EQ(t.doc.GetGame()->playerCount, 4);

    // Saving over it must leave one file, now under the UTF-8 name, and not a second one beside
    // the old.
    ASSERT_TRUE(WriteSave(t.doc, name.c_str()));
    EXPECT_EQ(OnDisk(user / "save"), (std::vector<std::string>{"Сохранение Б"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{name}));

    // Back to the raw bytes, to show that deleting finds such a file too.
    std::filesystem::rename(user / "save/Сохранение Б", user / ("save/" + name));
    EXPECT_TRUE(DeleteSave(name.c_str()));
    EXPECT_TRUE(OnDisk(user / "save").empty());
}

TEST_F(SavedGamesTest, ASaveInLettersTheLanguageLacksListsUnderItsBytesAndStaysThatFile)
{
    AITestGame four(4);
    const std::string russian = "Сохранение Б";
    {
        // The block ends this code page before the western one is set.
        const NameCodePage cyrillic(1251);
        ASSERT_TRUE(WriteSave(four.doc, "\xD1\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 \xC1"));
    }
    const NameCodePage western(1252);
    ASSERT_EQ(OnDisk(user / "save"), (std::vector<std::string>{russian}));
    // 1252 has no Cyrillic letters, so the name cannot be converted and the UTF-8 bytes themselves
    // serve as the name.
    EXPECT_EQ(Listed(), (std::vector<std::string>{russian}));
    AITestGame t(5);
    ASSERT_TRUE(ReadSave(t.doc, russian.c_str()));
    EXPECT_EQ(t.doc.GetGame()->playerCount, 4);
    // The listed bytes must lead back to the same file; encoding them once more would make a
    // second one.
    ASSERT_TRUE(WriteSave(t.doc, russian.c_str()));
    EXPECT_EQ(OnDisk(user / "save"), (std::vector<std::string>{russian}));
    EXPECT_TRUE(DeleteSave(russian.c_str()));
    EXPECT_TRUE(OnDisk(user / "save").empty());
}

TEST_F(SavedGamesTest, OfTwoFilesOfOneNameTheUtf8OneListsLoadsAndGoesFirst)
{
    const NameCodePage codePage(1252);
    const std::string name = "Gr\xF6\xDF"
                             "e";
    AITestGame four(4);
    AITestGame five(5);
    // The game of five takes the UTF-8 name; the game of four is saved as "older" and then renamed
    // to the raw bytes, so both files stand for the same name.
    ASSERT_TRUE(WriteSave(five.doc, name.c_str()));
    ASSERT_TRUE(WriteSave(four.doc, "older"));
    std::filesystem::rename(user / "save/older", user / ("save/" + name));
    ASSERT_EQ(OnDisk(user / "save"), (std::vector<std::string>{"Größe", name}));

    EXPECT_EQ(Listed(), (std::vector<std::string>{name}));
    AITestGame t(3);
    ASSERT_TRUE(ReadSave(t.doc, name.c_str()));
    EXPECT_EQ(t.doc.GetGame()->playerCount, 5);
    EXPECT_TRUE(DeleteSave(name.c_str()));
    // Deleting takes the UTF-8 file alone. The raw one then shows up under the same name, and
    // loading gives its 4 players.
    EXPECT_EQ(OnDisk(user / "save"), (std::vector<std::string>{name}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{name}));
    ASSERT_TRUE(ReadSave(t.doc, name.c_str()));
    EXPECT_EQ(t.doc.GetGame()->playerCount, 4);
}

TEST_F(SavedGamesTest, OnlyNamesTheLoaderAcceptsAreListedAndEachListedOneCanBeDeleted)
{
    namespace fs = std::filesystem;
    const std::string tooLong(MAX_SAVE_NAME_LENGTH + 1, 'x');
    for (const std::string& name :
         {std::string("good"), std::string("line\nbreak"), tooLong, std::string("CON"),
          std::string("a..b"), std::string("tab\there"), std::string("c:game")})
    {
        Write(name);
    }
    ASSERT_EQ(mkfifo((user / "save/pipe").c_str(), 0600), 0);
    fs::create_directories(user / "save/folder");
    // A link is judged by what it leads to: this one reaches a regular file and is listed, while
    // the dangling one and the one to a folder are not.
    fs::create_symlink(user / "save/good", user / "save/link");
    fs::create_symlink(user / "save/none", user / "save/dangling");
    fs::create_symlink(user / "save/folder", user / "save/folderlink");

    const std::vector<std::string> listed = Listed();
    EXPECT_EQ(listed, (std::vector<std::string>{"good", "link"}));
    for (const std::string& name : listed)
    {
        // The files hold just "x", so being readable here says nothing about holding a valid game.
        // This loop must run before the deletes, which take away the link's target.
        EXPECT_TRUE(IsReadableSave(name.c_str())) << name;
    }
    for (const std::string& name : listed)
    {
        // "good" goes first, so "link" is already dangling when its turn comes and must still be
        // deletable.
        EXPECT_TRUE(DeleteSave(name.c_str())) << name;
    }
    AITestGame t(3);
    // Opening a pipe for reading normally waits for a writer, so a load that tried would hang the
    // test instead of failing it.
    EXPECT_FALSE(ReadSave(t.doc, "pipe")) << "a pipe is never opened";
}
} // namespace
