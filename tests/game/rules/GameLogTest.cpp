/*
 * Exercises the game log: how an entry becomes text, how replacement texts are checked, how
 * entries and lines are stored and trimmed, and how lines are read back. Log turns one command
 * with its parameters into an entry in the history, an entry waiting to be sent and a visible
 * line, while FormatLogEntry only builds text. The fixture gives each test a fresh game of three
 * seats, so seats 0, 1 and 2 read as Ann, Bob and Cid. The table of replacement texts lies outside
 * the game and is shared between tests.
 */
#include "game/rules/GameLog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::StartedGame;

class GameLogTest : public testing::Test
{
protected:
    // A new game does not undo changes to LogFormatTable. Without this reset the last text a test
    // had put there would still apply in the tests that run after it.
    void TearDown() override { ResetLogFormatTable(); }

    // Formats an entry without logging it, so history, lines and counter stay as they were. The
    // game is needed to turn seat numbers into player names.
    CString Format(int32_t command, std::initializer_list<LogParam> params)
    {
        LogEntry entry(command);
        for (const LogParam& param : params)
        {
            entry.AddParam(param);
        }
        return started.game.FormatLogEntry(entry);
    }

    StartedGame started{3};
};

TEST_F(GameLogTest, BuiltInTexts)
{
    const struct
    {
        int32_t command;
        std::initializer_list<LogParam> params;
        const char* text;
    } cases[] = {
        {LogSelectPhase,
         {LogParam::Seat(1), LogParam::Role(RoleProspector2)},
         "Bob selected a Prospector phase"},
        {LogSettler,
         {LogParam::Seat(0), LogParam::PlantationParam(PlantationForest)},
         "Ann selected a "},
        {LogBuilder,
         {LogParam::Seat(2), LogParam::BuildingParam(CustomsHouse)},
         "Cid built a(n) CustomsHouse"},
        {LogChurchBonus,
         {LogParam::Seat(0), LogParam::Number(2)},
         "Ann received 2 extra VP chip(s) as a church bonus"},
        {LogCaptain,
         {LogParam::Seat(1), LogParam::Number(3), LogParam::Good(GoodCoffee), LogParam::Number(3)},
         "Bob shipped 3 Coffee for 3 Victory Point(s)"},
        {LogTraderMarket, {LogParam::Seat(0), LogParam::Number(1)}, "Undefined log command"},
        {LOG_COMMAND_COUNT, {}, "Undefined log command"},
        {-5, {}, "Undefined log command"},
        {LogTradingHouseEmptied, {}, ""},
        // Commands without a built-in text show their parameters.
        {LogCraftsman2,
         {LogParam::Seat(2), LogParam::Number(2), LogParam::Good(GoodCorn), LogParam::Number(1),
          LogParam::Good(GoodCoffee)},
         "Cid, 2, Corn, 1, Coffee"},
        {LogShipEmptied, {LogParam::Number(5), LogParam::Good(GoodSugar)}, "5, Sugar"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(Format(c.command, c.params), c.text) << c.command;
    }
}

TEST_F(GameLogTest, LanguageTextsAreCheckedAgainstTheParameters)
{
    const struct
    {
        const char* text;
        const char* line;
    } cases[] = {
        {"%s hat %d Kolonist(en) erhalten", "Bob hat 4 Kolonist(en) erhalten"},
        {"%-5s|%3d%%", "Bob  |  4%"},
        {"%d %s", "Bob received 4 colonist(s)"},    // kinds swapped
        {"%s %s", "Bob received 4 colonist(s)"},    // a number shown as text
        {"%s", "Bob received 4 colonist(s)"},       // too few
        {"%s %d %d", "Bob received 4 colonist(s)"}, // too many
        {"%s %d %s", "Bob received 4 colonist(s)"}, // too many, the last a text
        {"%s %n", "Bob received 4 colonist(s)"},    // writes memory
        {"%s %ld", "Bob received 4 colonist(s)"},   // another width
        {"%s %999d", "Bob received 4 colonist(s)"}, // unbounded width
        {"%s %*d", "Bob received 4 colonist(s)"},   // width from the arguments
        {"%#s %d", "Bob received 4 colonist(s)"},   // no such flag for text
        {"%s %d %", "Bob received 4 colonist(s)"},  // cut short
        {"", "Bob received 4 colonist(s)"},         // empty text
    };
    for (const auto& c : cases)
    {
        LogFormatTable[LogMayor] = c.text;
        EXPECT_STREQ(Format(LogMayor, {LogParam::Seat(1), LogParam::Number(4)}), c.line) << c.text;
    }
    // The check follows each command's own parameters: a single text, too few for LogMayor, is
    // right for a command that carries only a seat.
    LogFormatTable[LogGovernor] = "%s is the governor";
    EXPECT_STREQ(Format(LogGovernor, {LogParam::Seat(2)}), "Cid is the governor");
}

TEST_F(GameLogTest, LongNamesAreNeverCut)
{
    // The sentence adds 35 characters to the 600 of the name, so the result has to grow with its
    // parts instead of stopping at a fixed length.
    const CString name(std::string(600, 'x').c_str());
    started.Seat(0)->name = name;
    EXPECT_STREQ(Format(LogLightHouse, {LogParam::Seat(0)}),
                 name + " earned a doubloon for a Lighthouse");
}

TEST_F(GameLogTest, EntriesAreKeptSentAndFormatted)
{
    Game& game = started.game;
    const uint32_t counter = game.changeCounter;
    const int32_t pending = game.pendingEntries.GetCount();
    game.Log(LogLightHouse, {LogParam::Seat(0)});
    EXPECT_EQ(game.changeCounter, counter + 1);
    EXPECT_EQ(game.pendingEntries.GetCount(), pending + 1);
    // The two lists are compared by pointer: they share one entry object and do not hold copies.
    EXPECT_EQ(game.pendingEntries.GetTail(), game.logHistory.GetTail());
    EXPECT_STREQ(game.logLines.GetTail()->text, "Ann earned a doubloon for a Lighthouse");
    // A line appended directly is only text on this side. It leaves the change counter alone, so
    // it does not count as a change to the game.
    game.AppendLogLine("quiet");
    EXPECT_EQ(game.changeCounter, counter + 1);
}

// However long a game runs or however much a peer's state brings, the log in play keeps its
// newest entries and lines, each line still its entry's, and the entries still to be sent.
TEST_F(GameLogTest, TheLogInPlayKeepsItsNewestEntriesAndLines)
{
    Game& game = started.game;
    // Starting the game may have left entries waiting. Clearing them makes the final count depend
    // only on what is logged below.
    game.pendingEntries.RemoveAll();
    for (int32_t i = 0; i < MAX_LOG_IN_PLAY; ++i)
    {
        game.Log(LogMayor, {LogParam::Seat(0), LogParam::Number(i)});
    }
    // A peer's state whose entries alone fill the log, read by a game with entries of its own:
    // they replace the oldest.
    StartedGame receiver{3};
    Game& peer = receiver.game;
    peer.Log(LogMayor, {LogParam::Seat(0), LogParam::Number(1)});
    StartedGame other{3};
    for (int32_t i = 0; i < MAX_LOG_IN_PLAY; ++i)
    {
        other.game.Log(LogMayor, {LogParam::Seat(1), LogParam::Number(i)});
    }
    // One mebibyte has to hold a whole state with a full log. The length goes in as the room
    // available and is then passed on as the size of the packet written.
    std::vector<BYTE> packet(1 << 20);
    DWORD length = static_cast<DWORD>(packet.size());
    ASSERT_EQ(other.game.WriteSyncPacket(packet.data(), &length), 1);
    ASSERT_EQ(peer.ReadSyncPacket(packet.data(), length), SyncApplied);
    // This is one entry more than the limit, so the entry numbered 0 has to go and the one
    // numbered 1 becomes the oldest.
    game.Log(LogMayor, {LogParam::Seat(2), LogParam::Number(7)});
    for (Game* const bounded : {&game, &peer})
    {
        EXPECT_EQ(bounded->logHistory.GetCount(), MAX_LOG_IN_PLAY);
        ASSERT_EQ(bounded->logLines.GetCount(), MAX_LOG_IN_PLAY);
        // Comparing both ends shows that entries and lines are trimmed in step. If only one list
        // lost its head, each line would stand beside the wrong entry.
        EXPECT_STREQ(bounded->logLines.GetHead()->text,
                     bounded->FormatLogEntry(*bounded->logHistory.GetHead()));
        EXPECT_STREQ(bounded->logLines.GetTail()->text,
                     bounded->FormatLogEntry(*bounded->logHistory.GetTail()));
    }
    EXPECT_STREQ(game.logLines.GetTail()->text, "Cid received 7 colonist(s)");
    EXPECT_EQ(game.pendingEntries.GetCount(), MAX_LOG_IN_PLAY);
    // The entry dropped from the history must leave the waiting list as well, so both lists still
    // begin with the same object.
    EXPECT_EQ(game.pendingEntries.GetHead(), game.logHistory.GetHead());
}

TEST_F(GameLogTest, LogTextByLines)
{
    Game& game = started.game;
    // The started game may already have lines of its own, and Reset clears them so that index 0 is
    // the first line added here.
    game.Reset();
    for (const char* line : {"one", "two", "three"})
    {
        game.AddLogLine(line);
    }
    const struct
    {
        int32_t first, count;
        // Each line ends with a line break, the last one too. A count beyond the end is cut to
        // what is there, so 5 lines from index 1 give two; a start at or past the end, or a count
        // of 0, gives an empty text.
        const char* text;
    } cases[] = {{0, 2, "one\ntwo\n"}, {1, 5, "two\nthree\n"}, {3, 1, ""}, {9, 2, ""}, {0, 0, ""}};
    for (const auto& c : cases)
    {
        EXPECT_STREQ(game.GetLogText(c.first, c.count), c.text) << c.first << " " << c.count;
    }
}

TEST_F(GameLogTest, TileEventsUntilTheViewsClearThem)
{
    Game& game = started.game;
    game.AddPlantationEvent(2, 4, -1);
    ASSERT_EQ(game.plantationEvents.GetCount(), 1);
    // The second argument comes back as the event's building. Reading the event does not remove
    // it; the list keeps it until it is cleared explicitly.
    EXPECT_EQ(game.plantationEvents.GetHead()->building, 4);
    game.ClearPlantationEvents();
    EXPECT_TRUE(game.plantationEvents.IsEmpty());
}
} // namespace
