#include "game/app/HighScores.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/PFont.h"
#include "crt/PFileLock.h"
#include "game/rules/Game.h"
#include "support/TestFiles.h"

namespace
{
// The record as the file stores it: every number little-endian, strings behind a length byte.
std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string ShortString(const std::string& text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}

std::string EmptyLists()
{
    std::string bytes;
    for (int i = 0; i < HighScoreTable::LIST_COUNT; ++i)
    {
        bytes += Int32(0);
    }
    return bytes;
}

std::string Options(int32_t music, int32_t sfx, int32_t delay, int32_t resolution, int32_t quality,
                    int32_t requireGo)
{
    std::string bytes = ShortString("") + Int32(music) + Int32(sfx) + Int32(delay) +
                        Int32(resolution) + Int32(quality) + Int32(requireGo);
    for (int i = 0; i < GameOptions::PLAYER_NAME_COUNT; ++i)
    {
        bytes += ShortString("");
    }
    return bytes;
}

// What a file of ours ends with: "NCP1", the number of names and each name's code page.
std::string CodePages(const std::vector<uint16_t>& codePages)
{
    std::string bytes = "NCP1" + Int32(static_cast<int32_t>(codePages.size()));
    for (const uint16_t codePage : codePages)
    {
        bytes += static_cast<char>(codePage & 0xFF);
        bytes += static_cast<char>(codePage >> 8);
    }
    return bytes;
}

// A result's game and seat as the file records them.
struct WrittenGame
{
    GameIdentity game;
    uint8_t seat = 0;
};

// What a file of ours ends with after the code pages: "GID1", the number of results and each
// result's game and seat.
std::string Games(const std::vector<WrittenGame>& results)
{
    std::string bytes = "GID1" + Int32(static_cast<int32_t>(results.size()));
    for (const WrittenGame& result : results)
    {
        bytes.append(reinterpret_cast<const char*>(result.game.bytes), GameIdentity::BYTES);
        bytes += static_cast<char>(result.seat);
    }
    return bytes;
}

// So many results of no known game, as a file of an earlier version has them.
std::string NoGames(size_t count)
{
    return Games(std::vector<WrittenGame>(count));
}

// The five seats' names of a file written in English or German.
const std::vector<uint16_t> WESTERN_SEATS(GameOptions::PLAYER_NAME_COUNT, 1252);

std::vector<int> Scores(HighScoreTable& table, int players, int edition)
{
    std::vector<int> scores;
    for (int i = 0; table.GetEntryName(i, players, edition) != nullptr; ++i)
    {
        scores.push_back(table.GetEntryScore(i, players, edition));
    }
    return scores;
}

class HighScoresTest : public testing::Test
{
protected:
    void SetUp() override { *GetOptions() = GameOptions(); }
    void TearDown() override { *GetOptions() = GameOptions(); }

    // The file at path holds an older result, and two programs of the player have read it.
    void TwoProgramsRead(const std::string& path, HighScoreTable& first, HighScoreTable& second)
    {
        table.Insert("Old", 20, 1, 3, 0);
        ASSERT_EQ(table.Save(path.c_str()), 1);
        ASSERT_EQ(first.Load(path.c_str()), HighScoresRead);
        ASSERT_EQ(second.Load(path.c_str()), HighScoresRead);
    }

    TempFolder folder;
    HighScoreTable table;
};

TEST_F(HighScoresTest, EqualScoresGoBeforeOlderOnes)
{
    table.Insert("first", 40, 1, 3, 0);
    table.Insert("low", 35, 2, 3, 0);
    table.Insert("second", 40, 1, 3, 0);
    EXPECT_STREQ(table.GetEntryName(0, 3, 0), "second");
    EXPECT_STREQ(table.GetEntryName(1, 3, 0), "first");
    EXPECT_STREQ(table.GetEntryName(2, 3, 0), "low");
    EXPECT_EQ(table.GetEntryExtra(2, 3, 0), 2);
}

TEST_F(HighScoresTest, ListsKeepTheBestTen)
{
    for (int score = 100; score > 90; --score)
    {
        table.Insert("p", score, 1, 4, 1);
    }
    table.Insert("lowest", 5, 1, 4, 1);
    EXPECT_EQ(Scores(table, 4, 1), (std::vector<int>{100, 99, 98, 97, 96, 95, 94, 93, 92, 91}));
    table.Insert("best", 200, 1, 4, 1);
    EXPECT_EQ(Scores(table, 4, 1), (std::vector<int>{200, 100, 99, 98, 97, 96, 95, 94, 93, 92}));
    EXPECT_TRUE(Scores(table, 4, 0).empty());
}

TEST_F(HighScoresTest, EachSeatCountAndEditionHasItsListAndOthersHoldNothing)
{
    const struct
    {
        int players;
        int edition;
        bool listed;
    } cases[] = {
        {3, 0, true},  {5, 0, true},  {5, 1, true},   {2, 0, false},
        {6, 0, false}, {3, 2, false}, {3, -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.players << " seats, edition " << c.edition);
        table.Insert("x", 10, 1, c.players, c.edition);
        EXPECT_EQ(table.GetList(c.players, c.edition) != nullptr, c.listed);
        // Each list holds its own result alone.
        EXPECT_EQ(Scores(table, c.players, c.edition),
                  c.listed ? std::vector<int>{10} : std::vector<int>{});
        EXPECT_EQ(table.GetEntryScore(0, c.players, c.edition), c.listed ? 10 : 0);
    }
    EXPECT_EQ(table.GetEntryName(-1, 3, 0), nullptr);
}

TEST_F(HighScoresTest, TheDefaultFileIsSixEmptyListsAndTheDefaultOptions)
{
    ASSERT_EQ(table.Save((folder / "hiscores.sff").c_str()), 1);
    EXPECT_EQ(ReadBytes(folder / "hiscores.sff"), EmptyLists() + Options(-1000, 200, 750, 1, 1, 1) +
                                                      CodePages(WESTERN_SEATS) + NoGames(0));
}

TEST_F(HighScoresTest, ALongNameGetsTheThreeByteLengthPrefix)
{
    table.Insert(std::string(300, 'n').c_str(), 7, 1, 3, 0);
    ASSERT_EQ(table.Save((folder / "hiscores.sff").c_str()), 1);
    const std::string bytes = ReadBytes(folder / "hiscores.sff");
    EXPECT_EQ(bytes.substr(4, 3), std::string("\xFF\x2C\x01", 3));
    EXPECT_EQ(bytes.substr(7, 300), std::string(300, 'n'));

    HighScoreTable reread;
    EXPECT_EQ(reread.Load((folder / "hiscores.sff").c_str()), HighScoresRead);
    EXPECT_EQ(std::string(reread.GetEntryName(0, 3, 0)), std::string(300, 'n'));
    EXPECT_EQ(reread.GetEntryScore(0, 3, 0), 7);
}

TEST_F(HighScoresTest, ValuesOutOfRangeAreClampedOnReadingAndWrittenClamped)
{
    WriteBytes(folder / "hiscores.sff", EmptyLists() + Options(-2000, 900, 0, 9, -3, 0));
    EXPECT_EQ(table.Load((folder / "hiscores.sff").c_str()), HighScoresRead);
    const GameOptions& options = *GetOptions();
    EXPECT_EQ(options.musicVolume, -1600);
    EXPECT_EQ(options.sfxVolume, 200);
    EXPECT_EQ(options.aiDelay, 1);
    EXPECT_EQ(options.resolution, 3);
    EXPECT_EQ(options.quality, 0);
    EXPECT_EQ(options.requireGo, 0);

    GetOptions()->aiDelay = 99999;
    ASSERT_EQ(table.Save((folder / "again.sff").c_str()), 1);
    EXPECT_EQ(ReadBytes(folder / "again.sff"), EmptyLists() + Options(-1600, 200, 5000, 3, 0, 0) +
                                                   CodePages(WESTERN_SEATS) + NoGames(0));

    // The other end of each range, and values at the ends, which stay as they are.
    struct Values
    {
        int32_t music, sfx, delay, resolution, quality, requireGo;
    };
    const struct
    {
        const char* what;
        std::string file;
        Values read;
    } ends[] = {
        {"past the other ends", Options(1001, -1601, 5001, -1, 2, 1), {1000, -1600, 5000, 0, 1, 1}},
        {"at the lower ends", Options(-1600, -1600, 1, 0, 0, 0), {-1600, -1600, 1, 0, 0, 0}},
        {"at the upper ends", Options(1000, 200, 5000, 3, 1, 1), {1000, 200, 5000, 3, 1, 1}},
    };
    for (const auto& end : ends)
    {
        WriteBytes(folder / "hiscores.sff", EmptyLists() + end.file);
        ASSERT_EQ(table.Load((folder / "hiscores.sff").c_str()), HighScoresRead) << end.what;
        EXPECT_EQ(options.musicVolume, end.read.music) << end.what;
        EXPECT_EQ(options.sfxVolume, end.read.sfx) << end.what;
        EXPECT_EQ(options.aiDelay, end.read.delay) << end.what;
        EXPECT_EQ(options.resolution, end.read.resolution) << end.what;
        EXPECT_EQ(options.quality, end.read.quality) << end.what;
        EXPECT_EQ(options.requireGo, end.read.requireGo) << end.what;
    }
}

// Every list, every option and every name's code page: the file holds them byte for byte as laid
// out, a new table reads them back whole, and writes the same file again.
TEST_F(HighScoresTest, AWholeFileIsWrittenFieldByFieldAndReadBackWhole)
{
    const struct
    {
        const char* name;
        int score, extra, players, edition;
        uint32_t codePage;
    } results[] = {
        {"Bo", 47, 2, 3, 0, 1252},  {"Ann", 52, 1, 3, 0, 1252}, {"Ivan", 61, 1, 4, 0, 1251},
        {"Cy", 30, 3, 5, 0, 1252},  {"Di", 30, 1, 5, 0, 1252},  {"Ed", 44, 2, 3, 1, 1252},
        {"Fay", 39, 1, 4, 1, 1251}, {"Gus", 70, 1, 5, 1, 1252}, {"Hal", 12, 4, 5, 1, 1252},
    };
    for (const auto& r : results)
    {
        table.Insert(r.name, r.score, r.extra, r.players, r.edition, r.codePage);
    }
    GameOptions& options = *GetOptions();
    options.serverAddress = "games.example";
    options.musicVolume = -300;
    options.sfxVolume = -50;
    options.aiDelay = 1200;
    options.resolution = 2;
    options.quality = 0;
    options.requireGo = 0;
    const char* const names[GameOptions::PLAYER_NAME_COUNT] = {"Ann", "Bo", "", "Cy", "Di"};
    for (int seat = 0; seat < GameOptions::PLAYER_NAME_COUNT; ++seat)
    {
        options.playerNames[seat] = names[seat];
    }
    const auto entry = [](const std::string& name, int32_t score, int32_t extra)
    { return ShortString(name) + Int32(score) + Int32(extra); };
    const std::string expected =
        Int32(2) + entry("Ann", 52, 1) + entry("Bo", 47, 2) + Int32(1) + entry("Ivan", 61, 1) +
        Int32(2) + entry("Di", 30, 1) + entry("Cy", 30, 3) + Int32(1) + entry("Ed", 44, 2) +
        Int32(1) + entry("Fay", 39, 1) + Int32(2) + entry("Gus", 70, 1) + entry("Hal", 12, 4) +
        ShortString("games.example") + Int32(-300) + Int32(-50) + Int32(1200) + Int32(2) +
        Int32(0) + Int32(0) + ShortString("Ann") + ShortString("Bo") + ShortString("") +
        ShortString("Cy") + ShortString("Di") +
        CodePages(
            {1252, 1252, 1251, 1252, 1252, 1252, 1251, 1252, 1252, 1252, 1252, 1252, 1252, 1252}) +
        NoGames(9);
    ASSERT_EQ(table.Save((folder / "hiscores.sff").c_str()), 1);
    EXPECT_EQ(ReadBytes(folder / "hiscores.sff"), expected);

    options = GameOptions();
    HighScoreTable reread;
    ASSERT_EQ(reread.Load((folder / "hiscores.sff").c_str()), HighScoresRead);
    std::vector<std::string> listed;
    for (int edition = 0; edition < HighScoreTable::EDITION_COUNT; ++edition)
    {
        for (int players = HighScoreTable::MIN_PLAYERS; players <= HighScoreTable::MAX_PLAYERS;
             ++players)
        {
            for (int i = 0; reread.GetEntryName(i, players, edition) != nullptr; ++i)
            {
                listed.push_back(std::to_string(players) + "/" + std::to_string(edition) + " " +
                                 reread.GetEntryName(i, players, edition) + " " +
                                 std::to_string(reread.GetEntryScore(i, players, edition)) + " " +
                                 std::to_string(reread.GetEntryExtra(i, players, edition)));
            }
        }
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"3/0 Ann 52 1", "3/0 Bo 47 2", "4/0 Ivan 61 1",
                                                "5/0 Di 30 1", "5/0 Cy 30 3", "3/1 Ed 44 2",
                                                "4/1 Fay 39 1", "5/1 Gus 70 1", "5/1 Hal 12 4"}));
    EXPECT_EQ(std::string(options.serverAddress), "games.example");
    EXPECT_EQ(options.musicVolume, -300);
    EXPECT_EQ(options.sfxVolume, -50);
    EXPECT_EQ(options.aiDelay, 1200);
    EXPECT_EQ(options.resolution, 2);
    EXPECT_EQ(options.quality, 0);
    EXPECT_EQ(options.requireGo, 0);
    for (int seat = 0; seat < GameOptions::PLAYER_NAME_COUNT; ++seat)
    {
        EXPECT_EQ(std::string(options.playerNames[seat]), names[seat]) << "seat " << seat;
    }
    EXPECT_FALSE(reread.HasUnwrittenResults());
    ASSERT_EQ(reread.Save((folder / "again.sff").c_str()), 1);
    EXPECT_EQ(ReadBytes(folder / "again.sff"), expected);
}

TEST_F(HighScoresTest, AFileCutInTheOptionsKeepsItsScoresAndIsSetAside)
{
    // A list out of order: what was read still comes in the table's order.
    std::string bytes = Int32(2) + ShortString("bob") + Int32(47) + Int32(2) + ShortString("ann") +
                        Int32(52) + Int32(1);
    for (int i = 1; i < HighScoreTable::LIST_COUNT; ++i)
    {
        bytes += Int32(0);
    }
    bytes += ShortString("host") + Int32(-3000);
    WriteBytes(folder / "hiscores.sff", bytes);

    EXPECT_EQ(table.Load((folder / "hiscores.sff").c_str()), HighScoresDamaged);
    EXPECT_EQ(Scores(table, 3, 0), (std::vector<int>{52, 47}));
    EXPECT_STREQ(table.GetEntryName(0, 3, 0), "ann");
    EXPECT_EQ(GetOptions()->musicVolume, -1600);
    EXPECT_EQ(GetOptions()->aiDelay, 750);
    EXPECT_FALSE(std::filesystem::exists(folder / "hiscores.sff"));
    EXPECT_EQ(ReadBytes(folder / "hiscores.sff.bad"), bytes);
}

TEST_F(HighScoresTest, ADamagedCountIsDamageNotAnAllocation)
{
    WriteBytes(folder / "hiscores.sff", Int32(-1) + std::string(40, '\0'));
    EXPECT_EQ(table.Load((folder / "hiscores.sff").c_str()), HighScoresDamaged);
    EXPECT_EQ(table.GetEntryName(0, 3, 0), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "hiscores.sff.bad"));
}

TEST_F(HighScoresTest, AMissingFileLeavesEmptyTablesAndTheOptions)
{
    GetOptions()->aiDelay = 1234;
    table.Insert("gone", 10, 1, 5, 1);
    EXPECT_EQ(table.Load((folder / "none.sff").c_str()), HighScoresMissing);
    EXPECT_EQ(table.GetEntryName(0, 5, 1), nullptr);
    EXPECT_EQ(GetOptions()->aiDelay, 1234);
}

TEST_F(HighScoresTest, ASaveThatCannotBeWrittenIsReportedAndKeepsTheOldFile)
{
    table.Insert("kept", 10, 1, 3, 0);
    ASSERT_EQ(table.Save((folder / "hiscores.sff").c_str()), 1);
    const std::string before = ReadBytes(folder / "hiscores.sff");
    table.Insert("new", 20, 1, 3, 0);
    EXPECT_EQ(table.Save((folder / "missing/hiscores.sff").c_str()), 0);
    EXPECT_EQ(ReadBytes(folder / "hiscores.sff"), before);
}

TEST_F(HighScoresTest, AnEntryCutShortIsDroppedAndTheWholeOnesBeforeItStay)
{
    const std::string first = ShortString("ann") + Int32(52) + Int32(1);
    const std::string last = ShortString("bob") + Int32(47) + Int32(2);
    const std::string head = Int32(2) + first;
    // Every cut from the last entry's length byte up to its final byte.
    for (size_t kept = 0; kept < last.size(); ++kept)
    {
        SCOPED_TRACE("bytes of the last entry kept: " + std::to_string(kept));
        WriteBytes(folder / "hiscores.sff", head + last.substr(0, kept));
        ASSERT_EQ(table.Load((folder / "hiscores.sff").c_str()), HighScoresDamaged);
        EXPECT_EQ(Scores(table, 3, 0), (std::vector<int>{52}));
        EXPECT_STREQ(table.GetEntryName(0, 3, 0), "ann");
        ASSERT_EQ(table.Save((folder / "hiscores.sff").c_str()), 1);
        EXPECT_EQ(ReadBytes(folder / "hiscores.sff").substr(0, 4 + first.size() + 4),
                  Int32(1) + first + Int32(0));
    }
}

TEST_F(HighScoresTest, AFolderPipeOrDeviceLinkInPlaceOfTheFileIsSetAsideAndSavesWork)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
    };
    const std::string path = folder / "hiscores.sff";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(path + HighScoreTable::DAMAGED_SUFFIX);
        c.make(path);
        EXPECT_EQ(table.Load(path.c_str()), HighScoresDamaged);
        EXPECT_TRUE(std::filesystem::exists(
            std::filesystem::symlink_status(path + HighScoreTable::DAMAGED_SUFFIX)));
        table.Insert("after", 30, 1, 4, 1);
        ASSERT_EQ(table.Save(path.c_str()), 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        ASSERT_EQ(table.Load(path.c_str()), HighScoresRead);
        EXPECT_STREQ(table.GetEntryName(0, 4, 1), "after");
        table.Clear();
    }
}

// A list as the file holds it: the count, then each entry's name, score and place.
std::string List(const std::vector<std::pair<std::string, int>>& entries)
{
    std::string bytes = Int32(static_cast<int32_t>(entries.size()));
    for (const auto& [name, score] : entries)
    {
        bytes += ShortString(name) + Int32(score) + Int32(1);
    }
    return bytes;
}

// A file whose only entries are the list of four seats in the standard edition, given as its
// bytes or as names and scores of winners.
std::string FileWithFourSeatList(const std::string& list)
{
    std::string bytes = Int32(0) + list;
    for (int i = 2; i < HighScoreTable::LIST_COUNT; ++i)
    {
        bytes += Int32(0);
    }
    return bytes + Options(-1000, 200, 750, 1, 1, 1);
}

std::string FileWithFourSeatList(const std::vector<std::pair<std::string, int>>& entries)
{
    return FileWithFourSeatList(List(entries));
}

std::vector<std::string> Names(HighScoreTable& table, int players, int edition)
{
    std::vector<std::string> names;
    for (int i = 0; table.GetEntryName(i, players, edition) != nullptr; ++i)
    {
        names.push_back(table.GetEntryName(i, players, edition));
    }
    return names;
}

TEST_F(HighScoresTest, EqualScoresListByPlaceWhateverOrderTheyArriveIn)
{
    struct Result
    {
        const char* name;
        int score;
        int place;
    };
    const struct
    {
        const char* what;
        std::vector<Result> inserted;
        std::vector<std::string> listed;
    } cases[] = {
        {"two seats tied, the better place arriving first",
         {{"Ann", 25, 1}, {"Nigel", 18, 2}, {"Igrok", 18, 3}, {"Bo", 9, 4}},
         {"Ann", "Nigel", "Igrok", "Bo"}},
        {"two seats tied, the worse place arriving first",
         {{"Bo", 9, 4}, {"Igrok", 18, 3}, {"Ann", 25, 1}, {"Nigel", 18, 2}},
         {"Ann", "Nigel", "Igrok", "Bo"}},
        {"three seats tied, worst place first",
         {{"Cy", 30, 4}, {"Bea", 30, 3}, {"Al", 30, 2}},
         {"Al", "Bea", "Cy"}},
        {"three seats tied, arriving out of order",
         {{"Bea", 30, 3}, {"Cy", 30, 4}, {"Al", 30, 2}},
         {"Al", "Bea", "Cy"}},
        {"a game's tie among an older game's tie of the same score",
         {{"old1", 30, 1}, {"old3", 30, 3}, {"new3", 30, 3}, {"new2", 30, 2}},
         {"old1", "new2", "new3", "old3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        table.Clear();
        for (const Result& result : c.inserted)
        {
            table.Insert(result.name, result.score, result.place, 4, 0);
        }
        EXPECT_EQ(Names(table, 4, 0), c.listed);
    }
}

TEST_F(HighScoresTest, AnOlderFileWithTiesOutOfPlaceOrderListsThemByPlace)
{
    const std::string list = Int32(3) + ShortString("Igrok") + Int32(18) + Int32(3) +
                             ShortString("Nigel") + Int32(18) + Int32(2) + ShortString("Ann") +
                             Int32(25) + Int32(1);
    const std::string path = folder / "hiscores.sff";
    WriteBytes(path, FileWithFourSeatList(list));
    ASSERT_EQ(table.Load(path.c_str()), HighScoresRead);
    EXPECT_EQ(Names(table, 4, 0), (std::vector<std::string>{"Ann", "Nigel", "Igrok"}));
    EXPECT_EQ(table.GetEntryExtra(1, 4, 0), 2);
}

TEST_F(HighScoresTest, AListLongerThanTenOrOutOfOrderKeepsItsTenBestInTheTablesOrder)
{
    std::vector<std::pair<std::string, int>> rising;
    for (int score = 1; score <= 1000; ++score)
    {
        rising.emplace_back("p" + std::to_string(score), score);
    }
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, int>> file;
        std::vector<std::string> kept;
    } cases[] = {
        {"a thousand in rising order",
         rising,
         {"p1000", "p999", "p998", "p997", "p996", "p995", "p994", "p993", "p992", "p991"}},
        {"a short list out of order",
         {{"low", 5}, {"top", 40}, {"mid", 20}},
         {"top", "mid", "low"}},
        {"equal scores keep the file's order",
         {{"a", 30}, {"b", 30}, {"c", 40}, {"d", 30}},
         {"c", "a", "b", "d"}},
        {"eleven in order lose the last",
         {{"s10", 10},
          {"s9", 9},
          {"s8", 8},
          {"s7", 7},
          {"s6", 6},
          {"s5", 5},
          {"s4", 4},
          {"s3", 3},
          {"s2", 2},
          {"s1", 1},
          {"s0", 0}},
         {"s10", "s9", "s8", "s7", "s6", "s5", "s4", "s3", "s2", "s1"}},
    };
    const std::string path = folder / "hiscores.sff";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(path, FileWithFourSeatList(c.file));
        ASSERT_EQ(table.Load(path.c_str()), HighScoresRead);
        EXPECT_EQ(Names(table, 4, 0), c.kept);
        EXPECT_TRUE(Names(table, 3, 0).empty());
    }
}

TEST_F(HighScoresTest, AResultAfterAFullListIsReadTakesItsPlaceAndTheWorstGoes)
{
    const std::string path = folder / "hiscores.sff";
    std::vector<std::pair<std::string, int>> full;
    for (int score = 10; score >= 1; --score)
    {
        full.emplace_back("s" + std::to_string(score), score);
    }
    WriteBytes(path, FileWithFourSeatList(full));
    ASSERT_EQ(table.Load(path.c_str()), HighScoresRead);
    table.Insert("new", 5, 1, 4, 0);
    EXPECT_EQ(Names(table, 4, 0), (std::vector<std::string>{"s10", "s9", "s8", "s7", "s6", "new",
                                                            "s5", "s4", "s3", "s2"}));
    ASSERT_EQ(table.Save(path.c_str()), 1);
    EXPECT_EQ(ReadBytes(path).substr(4, 4), Int32(HighScoreTable::LIST_LENGTH));
}

TEST_F(HighScoresTest, EachDamagedFileGoesAsideWithoutCostingTheEarlierOnes)
{
    const std::string path = folder / "hiscores.sff";
    // Six damaged files in turn: the first three keep their copies, the newest takes the last.
    for (int damage = 1; damage <= 6; ++damage)
    {
        WriteBytes(path, Int32(-damage));
        ASSERT_EQ(table.Load(path.c_str()), HighScoresDamaged) << damage;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    const struct
    {
        const char* name;
        int damage;
    } copies[] = {{".bad", 1}, {".bad.1", 2}, {".bad.2", 3}, {".bad.3", 6}};
    static_assert(std::size(copies) == HighScoreTable::DAMAGED_COPIES);
    for (const auto& copy : copies)
    {
        EXPECT_EQ(ReadBytes(path + copy.name), Int32(-copy.damage)) << copy.name;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".bad.4"));
}

TEST_F(HighScoresTest, LoadingOrSavingRemovesOnlyStaleStagedCopiesAndNoFileOfThePlayer)
{
    namespace fs = std::filesystem;
    const std::string path = folder / "hiscores.sff";
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const std::vector<std::string> stale = {".saving-hiscores.sff.Ab3xY9",
                                            ".saving-hiscores.sff.000000"};
    // Old like them: the player's own copies, names of the same length and shape under another
    // prefix, the damaged copies, and staged-looking names of another shape.
    const std::vector<std::string> players = {
        "hiscores.sff.backup",        "hiscores.sff.2024q1",         "hiscores.sff.Ab3xY9",
        "notes123.txt.backup",        ".backup-hiscores.sff.Ab3xY9", "x.saving-hiscores.sff.Ab3xY",
        ".saving-hiscores.sff.Ab3xY", ".saving-hiscores.sff.Ab-xY9", "hiscores.sff.bad",
        "hiscores.sff.bad.1",         ".saving-hiscores.sff"};
    // A copy being written now, and a folder and a link under staged names.
    const std::string fresh = ".saving-hiscores.sff.q1w2e3";
    const std::string stagedFolder = ".saving-hiscores.sff.Folder";
    const std::string stagedLink = ".saving-hiscores.sff.Linked";
    const struct
    {
        const char* what;
        std::function<void()> act;
    } triggers[] = {
        {"loading", [&] { table.Load(path.c_str()); }},
        {"saving", [&] { ASSERT_EQ(table.Save(path.c_str()), 1); }},
    };
    for (const auto& trigger : triggers)
    {
        SCOPED_TRACE(trigger.what);
        for (const std::string& name : stale)
        {
            WriteBytes(folder / name, "left");
            fs::last_write_time(folder / name, hourAgo);
        }
        for (const std::string& name : players)
        {
            WriteBytes(folder / name, "kept");
            fs::last_write_time(folder / name, hourAgo);
        }
        WriteBytes(folder / fresh, "now");
        fs::create_directories(folder / stagedFolder);
        fs::last_write_time(folder / stagedFolder, hourAgo);
        WriteBytes(folder / "elsewhere/notes.txt", "notes");
        fs::last_write_time(folder / "elsewhere/notes.txt", hourAgo);
        fs::remove(folder / stagedLink);
        fs::create_symlink("elsewhere/notes.txt", folder / stagedLink);
        trigger.act();
        for (const std::string& name : stale)
        {
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        }
        for (const std::string& name : players)
        {
            EXPECT_EQ(ReadBytes(folder / name), "kept") << name;
        }
        EXPECT_EQ(ReadBytes(folder / fresh), "now");
        EXPECT_TRUE(fs::is_directory(folder / stagedFolder));
        EXPECT_TRUE(fs::is_symlink(folder / stagedLink));
        EXPECT_EQ(ReadBytes(folder / "elsewhere/notes.txt"), "notes");
    }
}

// Two programs of the player read the file at start-up and each finishes a game: each result goes
// into the file as the other left it, and each program then shows both.
TEST_F(HighScoresTest, ProgramsSavingOneAfterTheOtherEachAddTheirResultsToTheFileAsItStands)
{
    const std::string path = folder / "hiscores.sff";
    HighScoreTable first;
    HighScoreTable second;
    ASSERT_NO_FATAL_FAILURE(TwoProgramsRead(path, first, second));

    first.Insert("First", 30, 1, 3, 0);
    first.Insert("First", 12, 1, 5, 1);
    GetOptions()->aiDelay = 300;
    ASSERT_EQ(first.Save(path.c_str()), 1);
    // The second program changed an option: its own are written, and the file's older ones are
    // not taken.
    GetOptions()->aiDelay = 1234;
    second.Insert("Second", 25, 2, 3, 0);
    ASSERT_EQ(second.Save(path.c_str()), 1);
    EXPECT_EQ(GetOptions()->aiDelay, 1234);
    const std::vector<std::string> both = {"First", "Second", "Old"};
    EXPECT_EQ(Names(second, 3, 0), both) << "the table holds what was written";
    EXPECT_EQ(Names(second, 5, 1), std::vector<std::string>{"First"});

    // Saved again, with nothing new, the first program adds nothing twice and keeps the second's.
    ASSERT_EQ(first.Save(path.c_str()), 1);
    EXPECT_EQ(Names(first, 3, 0), both);
    *GetOptions() = GameOptions();
    HighScoreTable read;
    ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
    EXPECT_EQ(Names(read, 3, 0), both);
    EXPECT_EQ(Names(read, 5, 1), std::vector<std::string>{"First"});
    EXPECT_EQ(GetOptions()->aiDelay, 1234);
}

// A seat's result at the end of a game.
struct SeatResult
{
    const char* name;
    int32_t points;
    int32_t place;
};

// A finished game of these seats, in this order, under the identity (none: a game played on one
// computer alone).
std::unique_ptr<Game> FinishedGame(const std::vector<SeatResult>& seats,
                                   const GameIdentity& identity = {})
{
    auto game = std::make_unique<Game>();
    int32_t id = 1;
    for (const SeatResult& seat : seats)
    {
        auto* const player = new Player(id++, seat.name);
        player->totalVP = seat.points;
        player->place = seat.place;
        game->AddPlayer(player);
    }
    game->identity = identity;
    return game;
}

GameIdentity Identity(uint8_t first)
{
    GameIdentity identity;
    identity.bytes[0] = first;
    identity.bytes[GameIdentity::BYTES - 1] = 0xA5;
    return identity;
}

// One player hosts a network game in one program and joins it from another: both programs enter
// every result of the game, and each stands in the file once, whichever program saves first and
// whether or not its table already took the other's results from the file.
TEST_F(HighScoresTest, TheResultsOfOneGameThatTwoProgramsEnterStandInTheFileOnce)
{
    const std::string path = folder / "hiscores.sff";
    HighScoreTable host;
    HighScoreTable guest;
    ASSERT_NO_FATAL_FAILURE(TwoProgramsRead(path, host, guest));
    const auto game =
        FinishedGame({{"Ana", 41, 1}, {"Bea", 41, 2}, {"Computer", 30, 3}}, Identity(7));

    host.InsertGame(*game);
    ASSERT_EQ(host.Save(path.c_str()), 1);
    guest.InsertGame(*game);
    ASSERT_EQ(guest.Save(path.c_str()), 1);
    const std::vector<std::string> once = {"Ana", "Bea", "Computer", "Old"};
    EXPECT_EQ(Names(guest, 3, 0), once) << "the table holds what was written";
    ASSERT_EQ(host.Save(path.c_str()), 1);
    EXPECT_EQ(Names(host, 3, 0), once);
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written.substr(written.find("GID1")),
              Games({{Identity(7), 0}, {Identity(7), 1}, {Identity(7), 2}, {}}))
        << "each result's game and seat, the older result of none";

    HighScoreTable late;
    ASSERT_EQ(late.Load(path.c_str()), HighScoresRead);
    late.InsertGame(*game);
    EXPECT_EQ(Names(late, 3, 0), once) << "before its save";
    ASSERT_EQ(late.Save(path.c_str()), 1);
    HighScoreTable read;
    ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
    EXPECT_EQ(Names(read, 3, 0), once);
}

// Results of separate games stay apart however alike they are: two games played on this computer
// alone, in one program or in two, or two network games; so do alike results of two seats of one
// game, each of which stands once when two programs enter the game.
TEST_F(HighScoresTest, AlikeResultsOfSeparateGamesOrSeatsAreAllKept)
{
    const std::vector<SeatResult> seats = {{"Ann", 30, 1}, {"Bo", 20, 2}, {"Cy", 10, 3}};
    const auto alone = FinishedGame(seats);
    const auto againAlone = FinishedGame(seats);
    const auto network = FinishedGame(seats, Identity(1));
    const auto otherNetwork = FinishedGame(seats, Identity(2));
    const auto seatsAlike =
        FinishedGame({{"Zed", 40, 1}, {"Ann", 30, 2}, {"Ann", 30, 2}}, Identity(3));
    const std::vector<std::string> twice = {"Ann", "Ann", "Bo", "Bo", "Cy", "Cy"};
    // Each game entered by the program of that number, which saves at once.
    using Entered = std::vector<std::pair<int, const Game*>>;
    const struct
    {
        const char* what;
        Entered entered;
        std::vector<std::string> names;
    } cases[] = {
        {"two games played alone in one program", {{0, alone.get()}, {0, againAlone.get()}}, twice},
        {"two games played alone in two programs",
         {{0, alone.get()}, {1, againAlone.get()}},
         twice},
        {"two network games", {{0, network.get()}, {1, otherNetwork.get()}}, twice},
        {"alike seats of one game in two programs",
         {{0, seatsAlike.get()}, {1, seatsAlike.get()}},
         {"Zed", "Ann", "Ann"}},
    };
    const std::string path = folder / "hiscores.sff";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        HighScoreTable programs[2];
        for (HighScoreTable& program : programs)
        {
            ASSERT_EQ(program.Load(path.c_str()), HighScoresMissing);
        }
        for (const auto& [program, game] : c.entered)
        {
            programs[program].InsertGame(*game);
            ASSERT_EQ(programs[program].Save(path.c_str()), 1);
        }
        HighScoreTable read;
        ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
        EXPECT_EQ(Names(read, 3, 0), c.names);
    }
}

// A file of an earlier version records no games: its results load whole and stay, apart from a
// later game's alike result. So do the results of a file whose games do not fit them, which loads
// whole all the same; a game whose results the file holds with their games is entered once.
TEST_F(HighScoresTest, ResultsOfAFileWithoutFittingGamesLoadAndStayApartFromLaterGames)
{
    const std::string path = folder / "hiscores.sff";
    const auto game = FinishedGame({{"Ann", 30, 1}, {"Bo", 20, 2}, {"Cy", 10, 3}}, Identity(9));
    table.InsertGame(*game);
    ASSERT_EQ(table.Save(path.c_str()), 1);
    const std::string whole = ReadBytes(path);
    const size_t codePages = whole.find("NCP1");
    const size_t games = whole.find("GID1");
    ASSERT_NE(games, std::string::npos);
    // The first result's seat, after the tag, the count and its game.
    const size_t firstSeat = games + 8 + GameIdentity::BYTES;
    const struct
    {
        const char* what;
        std::string bytes;
        int copies;
    } cases[] = {
        {"as written", whole, 1},
        {"an earlier version's file, without code pages", whole.substr(0, codePages), 2},
        {"the previous version's file, without games", whole.substr(0, games), 2},
        {"code pages that do not fit the names, the games after them",
         whole.substr(0, codePages) + "NCP1" + Int32(0) + whole.substr(games), 2},
        {"a count that does not fit the results",
         whole.substr(0, games) + "GID1" + Int32(2) + whole.substr(games + 8), 2},
        {"a seat beyond the seats",
         whole.substr(0, firstSeat) + '\x05' + whole.substr(firstSeat + 1), 2},
        {"cut short", whole.substr(0, whole.size() - 1), 2},
        {"another tag", whole.substr(0, games) + "XID1" + whole.substr(games + 4), 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        HighScoreTable read;
        ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
        EXPECT_EQ(Names(read, 3, 0), (std::vector<std::string>{"Ann", "Bo", "Cy"}));
        read.InsertGame(*game);
        ASSERT_EQ(read.Save(path.c_str()), 1);
        HighScoreTable again;
        ASSERT_EQ(again.Load(path.c_str()), HighScoresRead);
        const std::vector<std::string> names = Names(again, 3, 0);
        for (const char* name : {"Ann", "Bo", "Cy"})
        {
            EXPECT_EQ(std::count(names.begin(), names.end(), name), c.copies) << name;
        }
    }
}

// Only the results since the table last read the file are the program's own: one that a save could
// not write goes in at the next save, once, and one entered before a reading is not.
TEST_F(HighScoresTest, AResultASaveCouldNotWriteGoesInAtTheNextSaveOnce)
{
    const std::string path = folder / "hiscores.sff";
    table.Insert("Old", 20, 1, 4, 0);
    ASSERT_EQ(table.Save(path.c_str()), 1);
    const std::string before = ReadBytes(path);
    table.Insert("Forgotten", 50, 1, 4, 0);
    ASSERT_EQ(table.Load(path.c_str()), HighScoresRead);

    table.Insert("Mine", 30, 1, 4, 0);
    {
        const crt::FileLock otherProgram(path.c_str(), HighScoreTable::LOCK_WAIT);
        ASSERT_EQ(otherProgram.GetState(), crt::FileLock::Held);
        EXPECT_EQ(table.Save(path.c_str(), std::chrono::milliseconds(20)), 0)
            << "the lock stayed taken";
        EXPECT_EQ(ReadBytes(path), before);
    }
    HighScoreTable other;
    ASSERT_EQ(other.Load(path.c_str()), HighScoresRead);
    other.Insert("Other", 25, 1, 4, 0);
    ASSERT_EQ(other.Save(path.c_str()), 1);

    ASSERT_EQ(table.Save(path.c_str()), 1);
    ASSERT_EQ(table.Save(path.c_str()), 1);
    HighScoreTable read;
    ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
    EXPECT_EQ(Names(read, 4, 0), (std::vector<std::string>{"Mine", "Other", "Old"}));
}

// What stands under the lock's name and is no plain file (a folder, a link) is no lock anyone
// holds: the save goes on without one, rather than never writing the player's results again.
TEST_F(HighScoresTest, WhatIsNoLockFileUnderTheLocksNameKeepsNoSaveFromBeingWritten)
{
    const std::string path = folder / "hiscores.sff";
    const std::string lockName = crt::FileLock::LockFileName(path.c_str());
    const std::string elsewhere = folder / "elsewhere";
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a folder", [&] { std::filesystem::create_directory(lockName); }},
        {"a link", [&] { std::filesystem::create_symlink(elsewhere, lockName); }},
    };
    for (const auto& [what, make] : cases)
    {
        SCOPED_TRACE(what);
        std::filesystem::remove(path);
        std::filesystem::remove(lockName);
        make();
        table.Insert(what, 30, 1, 4, 0);
        ASSERT_EQ(table.Save(path.c_str()), 1);
        HighScoreTable read;
        ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
        EXPECT_EQ(Names(read, 4, 0).front(), what);
        EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "the link was not followed";
    }
}

// With no file to add to, or a damaged one (set aside as on loading), the table is written as it
// is: what it read and its new results.
TEST_F(HighScoresTest, AFileMissingOrDamagedWhenSavingIsWrittenFromTheTable)
{
    const std::string path = folder / "hiscores.sff";
    const struct
    {
        const char* what;
        std::function<void()> harm;
        bool setAside;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(path); }, false},
        {"damaged", [&] { WriteBytes(path, Int32(-1)); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path + HighScoreTable::DAMAGED_SUFFIX);
        WriteBytes(path, FileWithFourSeatList({{"Read", 20}}));
        ASSERT_EQ(table.Load(path.c_str()), HighScoresRead);
        table.Insert("New", 30, 1, 4, 0);
        c.harm();
        ASSERT_EQ(table.Save(path.c_str()), 1);
        EXPECT_EQ(std::filesystem::exists(path + HighScoreTable::DAMAGED_SUFFIX), c.setAside);
        HighScoreTable read;
        ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
        EXPECT_EQ(Names(read, 4, 0), (std::vector<std::string>{"New", "Read"}));
    }
}

// Programs that finish games at the same moment, each saving a run of results: every result of
// every one is in the file afterwards, which reads whole. The results fill the six lists exactly,
// so none falls off a list.
TEST_F(HighScoresTest, ProgramsSavingAtOnceLoseNoResultAndLeaveAWholeFile)
{
    constexpr int PROGRAMS = 3;
    constexpr int SAVES_EACH = 20;
    static_assert(PROGRAMS * SAVES_EACH ==
                  HighScoreTable::LIST_COUNT * HighScoreTable::LIST_LENGTH);
    const std::string path = folder / "hiscores.sff";
    ASSERT_EQ(table.Save(path.c_str()), 1);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> programs;
    for (int program = 0; program < PROGRAMS; ++program)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            close(start[1]);
            HighScoreTable own;
            bool saved = own.Load(path.c_str()) == HighScoresRead;
            char go = 0;
            // All go once the test closes its end.
            saved = saved && read(start[0], &go, 1) == 0;
            for (int save = 0; saved && save < SAVES_EACH; ++save)
            {
                const int result = program * SAVES_EACH + save;
                const int list = result % HighScoreTable::LIST_COUNT;
                own.Insert(("p" + std::to_string(program) + "s" + std::to_string(save)).c_str(),
                           result, 1, HighScoreTable::MIN_PLAYERS + list % 3, list / 3);
                saved = own.Save(path.c_str()) == 1;
            }
            _exit(saved ? 0 : 1);
        }
        programs.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t pid : programs)
    {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save succeeded";
    }
    HighScoreTable read;
    ASSERT_EQ(read.Load(path.c_str()), HighScoresRead);
    EXPECT_FALSE(std::filesystem::exists(path + HighScoreTable::DAMAGED_SUFFIX));
    std::vector<std::string> kept;
    for (int edition = 0; edition < HighScoreTable::EDITION_COUNT; ++edition)
    {
        for (int players = HighScoreTable::MIN_PLAYERS; players <= HighScoreTable::MAX_PLAYERS;
             ++players)
        {
            const std::vector<std::string> names = Names(read, players, edition);
            kept.insert(kept.end(), names.begin(), names.end());
        }
    }
    std::vector<std::string> missing;
    for (int program = 0; program < PROGRAMS; ++program)
    {
        for (int save = 0; save < SAVES_EACH; ++save)
        {
            const std::string name = "p" + std::to_string(program) + "s" + std::to_string(save);
            if (std::find(kept.begin(), kept.end(), name) == kept.end())
            {
                missing.push_back(name);
            }
        }
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(kept.size(), static_cast<size_t>(PROGRAMS * SAVES_EACH));
}

constexpr uint32_t WESTERN_FONTS = 0;
constexpr uint32_t CYRILLIC_FONTS = 204;

// The program reads the file before it has chosen its language, then shows the names in it.
class HighScoresLanguageTest : public HighScoresTest
{
protected:
    void TearDown() override
    {
        PFontObjMgr::DefaultCharset = WESTERN_FONTS;
        HighScoresTest::TearDown();
    }

    void Write(uint32_t fonts, const std::string& file)
    {
        PFontObjMgr::DefaultCharset = fonts;
        ASSERT_EQ(table.Save((folder / file).c_str()), 1);
        *GetOptions() = GameOptions();
    }

    // The result's name and the first seat's, as the language shows them.
    std::pair<std::string, std::string> Read(uint32_t fonts, const std::string& file,
                                             HighScoreTable& read)
    {
        PFontObjMgr::DefaultCharset = WESTERN_FONTS;
        EXPECT_EQ(read.Load((folder / file).c_str()), HighScoresRead);
        PFontObjMgr::DefaultCharset = fonts;
        read.ShowNames();
        const char* const name = read.GetEntryName(0, 3, 0);
        return {name != nullptr ? name : "(none)", std::string(GetOptions()->playerNames[0])};
    }
};

// A name typed or defaulted in one language, read in another: the text where that language's code
// page has it, else a result's name in letters it has and a seat's name empty (the seat takes the
// language's default); written again there and read in its own language, it comes back whole.
TEST_F(HighScoresLanguageTest, NamesKeepTheirTextAcrossLanguagesAndComeBackWhole)
{
    struct Case
    {
        const char* what;
        uint32_t writtenIn;
        uint32_t readIn;
        std::string name;
        std::string shownResult;
        std::string shownSeat;
    };
    const Case cases[] = {
        {"Игрок 1, Russian to German", CYRILLIC_FONTS, WESTERN_FONTS, "\xC8\xE3\xF0\xEE\xEA 1",
         "Igrok 1", ""},
        {"Игрок 1, Russian to Russian", CYRILLIC_FONTS, CYRILLIC_FONTS, "\xC8\xE3\xF0\xEE\xEA 1",
         "\xC8\xE3\xF0\xEE\xEA 1", "\xC8\xE3\xF0\xEE\xEA 1"},
        {"Jürgen, German to Russian", WESTERN_FONTS, CYRILLIC_FONTS, "J\xFCrgen", "Juergen", ""},
        {"Jürgen, German to English", WESTERN_FONTS, WESTERN_FONTS, "J\xFCrgen", "J\xFCrgen",
         "J\xFCrgen"},
        {"Ann, English to Russian", WESTERN_FONTS, CYRILLIC_FONTS, "Ann", "Ann", "Ann"},
        {"€ Bob, German to Russian", WESTERN_FONTS, CYRILLIC_FONTS, "\x80 Bob", "\x88 Bob",
         "\x88 Bob"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from no file: a save adds to the file that stands.
        std::filesystem::remove(folder / "first.sff");
        std::filesystem::remove(folder / "second.sff");
        table.Clear();
        PFontObjMgr::DefaultCharset = c.writtenIn;
        table.Insert(c.name.c_str(), 50, 1, 3, 0);
        GetOptions()->playerNames[0] = c.name.c_str();
        Write(c.writtenIn, "first.sff");

        HighScoreTable other;
        EXPECT_EQ(Read(c.readIn, "first.sff", other), std::make_pair(c.shownResult, c.shownSeat));
        PFontObjMgr::DefaultCharset = c.readIn;
        ASSERT_EQ(other.Save((folder / "second.sff").c_str()), 1);
        *GetOptions() = GameOptions();

        HighScoreTable back;
        EXPECT_EQ(Read(c.writtenIn, "second.sff", back), std::make_pair(c.name, c.name))
            << "written again in the other language";
    }
}

// Results of the same score typed in different languages keep their own code pages: the file's
// list of code pages follows the names in the order they come back.
TEST_F(HighScoresLanguageTest, TiedResultsFromTwoLanguagesKeepTheirOwnCodePages)
{
    PFontObjMgr::DefaultCharset = CYRILLIC_FONTS;
    table.Insert("\xC8\xE3\xF0\xEE\xEA 1", 50, 1, 3, 0);
    PFontObjMgr::DefaultCharset = WESTERN_FONTS;
    table.Insert("J\xFCrgen", 50, 1, 3, 0);
    table.Insert("Ann", 50, 1, 3, 0);
    Write(WESTERN_FONTS, "tied.sff");
    HighScoreTable read;
    Read(CYRILLIC_FONTS, "tied.sff", read);
    std::vector<std::string> names;
    for (int i = 0; read.GetEntryName(i, 3, 0) != nullptr; ++i)
    {
        names.push_back(read.GetEntryName(i, 3, 0));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Juergen", "\xC8\xE3\xF0\xEE\xEA 1"}));
}

// A network game's result of a player of another language is entered in that player's code page:
// shown in the running language's letters, and whole again where its own language reads the file.
TEST_F(HighScoresLanguageTest, AResultInAnotherCodePageIsShownInTheseLettersAndKeptWhole)
{
    PFontObjMgr::DefaultCharset = WESTERN_FONTS;
    table.Insert("\xC8\xE3\xF0\xEE\xEA 1", 50, 1, 3, 0, NAME_CODE_PAGE_CYRILLIC);
    EXPECT_STREQ(table.GetEntryName(0, 3, 0), "Igrok 1");
    Write(WESTERN_FONTS, "network.sff");
    HighScoreTable read;
    EXPECT_EQ(Read(CYRILLIC_FONTS, "network.sff", read).first, "\xC8\xE3\xF0\xEE\xEA 1");
}

// A file of an earlier version names no code page, nor does one whose list of code pages does not
// fit its names: each loads whole, its names shown in the running language's code page as those
// versions showed them, and the next save records that code page.
TEST_F(HighScoresLanguageTest, AFileWithoutFittingCodePagesLoadsWithItsNamesAsTheyWere)
{
    const std::string igrok = "\xC8\xE3\xF0\xEE\xEA 1";
    const std::string layout = Int32(1) + ShortString(igrok) + Int32(50) + Int32(1) + Int32(0) +
                               Int32(0) + Int32(0) + Int32(0) + Int32(0) + ShortString("") +
                               Int32(-1000) + Int32(200) + Int32(750) + Int32(1) + Int32(1) +
                               Int32(1) + ShortString(igrok) + ShortString("") + ShortString("") +
                               ShortString("") + ShortString("");
    const std::vector<uint16_t> russian(6, 1251);
    const std::string ending = CodePages(russian);
    const struct
    {
        const char* what;
        std::string trailer;
    } cases[] = {
        {"an earlier version's file", ""},
        {"a count that does not fit the names", "NCP1" + Int32(5) + ending.substr(8)},
        {"cut short", ending.substr(0, ending.size() - 1)},
        {"another tag", "XCP1" + ending.substr(4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(folder / "old.sff", layout + c.trailer);
        HighScoreTable read;
        EXPECT_EQ(Read(WESTERN_FONTS, "old.sff", read), std::make_pair(igrok, igrok));
        *GetOptions() = GameOptions();
    }
    WriteBytes(folder / "old.sff", layout);
    HighScoreTable read;
    EXPECT_EQ(Read(CYRILLIC_FONTS, "old.sff", read), std::make_pair(igrok, igrok));
    ASSERT_EQ(read.Save((folder / "new.sff").c_str()), 1);
    EXPECT_EQ(ReadBytes(folder / "new.sff"), layout + CodePages(russian) + NoGames(1))
        << "the layout earlier versions read, then the code pages and the result of no game";
}

// "Игрок Ёжиков" and "Вася" as Windows-1251 writes them.
const std::string IGROK_YOZHIKOV = "\xC8\xE3\xF0\xEE\xEA \xA8\xE6\xE8\xEA\xEE\xE2";
const std::string VASYA = "\xC2\xE0\xF1\xFF";

// A name as the file holds it, with the code page its list of code pages records for it.
struct Recorded
{
    std::string name;
    uint16_t codePage;
};

struct RecordedResult
{
    Recorded name;
    int32_t score;
    int32_t place;
};

// A whole file of ours: the six lists in the table's order, the options with the computer delay
// and the seats' names given, then the code page of every name in the order the names stand.
std::string RecordedFile(const std::vector<std::vector<RecordedResult>>& lists,
                         const std::vector<Recorded>& seats, int32_t delay)
{
    std::string bytes;
    std::vector<uint16_t> codePages;
    for (const std::vector<RecordedResult>& list : lists)
    {
        bytes += Int32(static_cast<int32_t>(list.size()));
        for (const RecordedResult& result : list)
        {
            bytes += ShortString(result.name.name) + Int32(result.score) + Int32(result.place);
            codePages.push_back(result.name.codePage);
        }
    }
    bytes +=
        ShortString("") + Int32(-1000) + Int32(200) + Int32(delay) + Int32(1) + Int32(1) + Int32(1);
    for (const Recorded& seat : seats)
    {
        bytes += ShortString(seat.name);
        codePages.push_back(seat.codePage);
    }
    return bytes + CodePages(codePages);
}

// A file of the previous version, which listed ties in the order they arrived: read, ties come in
// place order and every name in the code page the file records for it, in each language; written
// again once an option changed, only the order of the ties differs.
TEST_F(HighScoresLanguageTest, AnOlderFilesTiesComeInPlaceOrderEachNameInItsOwnCodePage)
{
    const Recorded igrok{IGROK_YOZHIKOV, 1251};
    const Recorded vasya{VASYA, 1251};
    const Recorded ann{"Ann", 1252};
    const Recorded nigel{"Nigel", 1252};
    const Recorded juergen{"J\xFCrgen", 1252};
    const std::vector<std::vector<RecordedResult>> asWritten = {
        {{igrok, 40, 1}, {ann, 31, 2}},
        {{ann, 25, 1}, {nigel, 18, 3}, {igrok, 18, 2}, {{"Bo", 1252}, 9, 4}},
        {},
        {},
        {},
        {{juergen, 40, 3}, {vasya, 40, 2}, {ann, 40, 1}, {igrok, 12, 4}},
    };
    const std::vector<std::vector<RecordedResult>> ranked = {
        asWritten[0], {asWritten[1][0], asWritten[1][2], asWritten[1][1], asWritten[1][3]}, {}, {},
        {},           {asWritten[5][2], asWritten[5][1], asWritten[5][0], asWritten[5][3]},
    };
    const std::vector<Recorded> seats = {vasya, juergen, {"", 1252}, {"", 1252}, {"", 1252}};
    const struct
    {
        const char* what;
        uint32_t fonts;
        std::string threeSeatsFirst;
        std::vector<std::string> fourSeats;
        std::vector<std::string> fiveSeatsExpansion;
        std::string firstSeat;
    } cases[] = {
        {"in Russian",
         CYRILLIC_FONTS,
         IGROK_YOZHIKOV,
         {"Ann", IGROK_YOZHIKOV, "Nigel", "Bo"},
         {"Ann", VASYA, "Juergen", IGROK_YOZHIKOV},
         VASYA},
        {"in English",
         WESTERN_FONTS,
         "Igrok Yozhikov",
         {"Ann", "Igrok Yozhikov", "Nigel", "Bo"},
         {"Ann", "Vasya", "J\xFCrgen", "Igrok Yozhikov"},
         ""},
    };
    const std::string path = folder / "hiscores.sff";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(path, RecordedFile(asWritten, seats, 750));
        HighScoreTable read;
        EXPECT_EQ(Read(c.fonts, "hiscores.sff", read),
                  std::make_pair(c.threeSeatsFirst, c.firstSeat));
        EXPECT_EQ(Names(read, 4, 0), c.fourSeats);
        EXPECT_EQ(Names(read, 5, 1), c.fiveSeatsExpansion);

        GetOptions()->aiDelay = 500;
        ASSERT_EQ(read.Save(path.c_str()), 1);
        EXPECT_EQ(ReadBytes(path), RecordedFile(ranked, seats, 500) + NoGames(10));
        *GetOptions() = GameOptions();
    }
}
} // namespace
