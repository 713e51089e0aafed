#include "game/screens/menus/SavedGames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "game/rules/Game.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
std::vector<std::string> Listed()
{
    TextLineList names;
    const int count = ListSavedGames(names);
    std::vector<std::string> out;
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
    const std::string longest(MAX_SAVE_NAME_LENGTH, 'x');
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
    EXPECT_FALSE(IsValidSaveName((longest + "x").c_str()));
    EXPECT_FALSE(IsValidSaveName(nullptr));
}

class SavedGamesTest : public testing::Test
{
protected:
    void Write(const std::string& name, const std::string& bytes = "x")
    {
        std::filesystem::create_directories(user / "save");
        WriteBytes(user / ("save/" + name), bytes);
    }

    UserFolder user;
};

TEST_F(SavedGamesTest, AMissingFolderIsMadeAndListsNothing)
{
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(std::filesystem::is_directory(user / "save"));
}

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
    AITestGame t(5);
    ASSERT_TRUE(WriteSave(t.doc, "mine"));
    const std::string before = ReadBytes(user / "save/mine");
    ASSERT_FALSE(before.empty());
    // The new file cannot be made: a folder stands where it would be written.
    std::filesystem::create_directories(user / "save/.saving-mine");
    t.Seat(0)->name = "Changed";
    EXPECT_FALSE(WriteSave(t.doc, "mine"));
    EXPECT_EQ(ReadBytes(user / "save/mine"), before);
    std::filesystem::remove(user / "save/.saving-mine");
    ASSERT_TRUE(WriteSave(t.doc, "mine"));
    EXPECT_NE(ReadBytes(user / "save/mine"), before);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"mine"}));
}

TEST_F(SavedGamesTest, ListingOrWritingRemovesOnlyStaleTemporarySavesOfOurOwn)
{
    namespace fs = std::filesystem;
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
    const std::vector<std::string> stale = {".saving-left", ".saving-left.Xb3kQ9"};
    const std::vector<std::string> kept = {".saving-now", ".hidden", "game", ".saving-folder"};
    for (const auto& trigger : triggers)
    {
        SCOPED_TRACE(trigger.what);
        for (const std::string& name : stale)
        {
            Write(name);
        }
        Write(".saving-now");
        Write(".hidden");
        Write("game");
        fs::create_directories(user / "save/.saving-folder");
        for (const std::string& name : {stale[0], stale[1], std::string(".hidden"),
                                        std::string("game"), std::string(".saving-folder")})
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
            EXPECT_TRUE(fs::exists(user / ("save/" + name))) << name;
        }
    }
}

TEST_F(SavedGamesTest, NamesLeavingTheFolderAreNeitherWrittenReadNorDeleted)
{
    AITestGame t(3);
    WriteBytes(user / "victim", "keep");
    for (const char* name : {"../victim", "../../outside", "/tmp/elsewhere"})
    {
        EXPECT_FALSE(WriteSave(t.doc, name)) << name;
        EXPECT_FALSE(ReadSave(t.doc, name)) << name;
        EXPECT_FALSE(DeleteSave(name)) << name;
        EXPECT_FALSE(SaveExists(name)) << name;
    }
    EXPECT_EQ(ReadBytes(user / "victim"), "keep");
    EXPECT_FALSE(std::filesystem::exists(user / "../outside"));
}

TEST_F(SavedGamesTest, ADamagedSaveIsNotReadAndTheGameStays)
{
    AITestGame t(5);
    ASSERT_TRUE(WriteSave(t.doc, "good"));
    const std::string good = ReadBytes(user / "save/good");
    Write("cut", good.substr(0, good.size() / 3));
    Game* const before = t.doc.GetGame();
    EXPECT_FALSE(ReadSave(t.doc, "cut"));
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
    EXPECT_FALSE(DeleteSave("old"));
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
    fs::create_symlink(user / "save/good", user / "save/link");
    fs::create_symlink(user / "save/none", user / "save/dangling");
    fs::create_symlink(user / "save/folder", user / "save/folderlink");

    const std::vector<std::string> listed = Listed();
    EXPECT_EQ(listed, (std::vector<std::string>{"good", "link"}));
    for (const std::string& name : listed)
    {
        EXPECT_TRUE(IsReadableSave(name.c_str())) << name;
    }
    for (const std::string& name : listed)
    {
        EXPECT_TRUE(DeleteSave(name.c_str())) << name;
    }
    AITestGame t(3);
    EXPECT_FALSE(ReadSave(t.doc, "pipe")) << "a pipe is never opened";
}
} // namespace
