// The log's texts: every parameter kind as it is written into a line, language texts checked
// against their command's parameters, the fallbacks, and the lines a loaded game rebuilds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcMemFile.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::SetTurn;
using gametest::StartedGame;

// The commands logged since the history held that many entries.
std::vector<int32_t> CommandsSince(const Game& game, int32_t count)
{
    std::vector<int32_t> commands;
    int32_t index = 0;
    // The index counts along with the iterator, oldest entry first, so the first count entries are
    // skipped. With count 5 and eight entries, those at 5, 6 and 7 are returned.
    for (ListIterator<LogEntry> it(game.logHistory); it.HasCurrent(); it.Next(), ++index)
    {
        if (index >= count)
        {
            commands.push_back(it.Current()->command);
        }
    }
    return commands;
}

// Puts the built-in texts back after a test that replaced some.
class LogTexts : public ::testing::Test
{
protected:
    // The text table is shared between tests, so a text left replaced would show up in later ones.
    // The teardown runs even when an assertion has stopped the test body.
    void TearDown() override { ResetLogFormatTable(); }

    // Formats an entry made on the spot without logging it. The game is still needed, because it
    // turns a seat number into a name: Seat(0) becomes Ann.
    std::string Line(int32_t command, std::initializer_list<LogParam> params)
    {
        LogEntry entry(command);
        for (const LogParam& param : params)
        {
            entry.AddParam(param);
        }
        return std::string(started.game.FormatLogEntry(entry));
    }

    StartedGame started{3};
};

// Parameters fill a text in their order; without a text they are joined with a comma and a blank.
// Numbers just outside the commands, -1 and LOG_COMMAND_COUNT, give a fixed answer. A forest has
// no name here, so its line ends in a blank.
TEST_F(LogTexts, BuiltInTextsWithEveryKindOfParameter)
{
    const struct
    {
        int32_t command;
        std::initializer_list<LogParam> params;
        const char* line;
    } cases[] = {
        {LogSelectPhase,
         {LogParam::Seat(0), LogParam::Role(RoleProspector2)},
         "Ann selected a Prospector phase"},
        {LogSettler,
         {LogParam::Seat(1), LogParam::PlantationParam(PlantationQuarry)},
         "Bob selected a Quarry"},
        {LogSettler,
         {LogParam::Seat(1), LogParam::PlantationParam(PlantationForest)},
         "Bob selected a "},
        {LogBuilder,
         {LogParam::Seat(2), LogParam::BuildingParam(CityHall)},
         "Cid built a(n) CityHall"},
        {LogTrader,
         {LogParam::Seat(0), LogParam::Good(GoodCoffee), LogParam::Number(5)},
         "Ann sold a barrel of Coffee for 5 doubloon(s)"},
        {LogCaptainWharf,
         {LogParam::Seat(1), LogParam::Number(3), LogParam::Good(GoodSugar), LogParam::Number(3)},
         "Bob shipped 3 Sugar for 3 Victory Point(s) using a Wharf"},
        {LogChurchBonus,
         {LogParam::Seat(2), LogParam::Number(2)},
         "Cid received 2 extra VP chip(s) as a church bonus"},
        {LogResults2nd,
         {LogParam::Seat(0), LogParam::Number(40), LogParam::Number(-3), LogParam::Number(2)},
         "Ann took the second place with 40 Victory Points, -3 doubloons and 2 goods"},
        {LogLibraryCraftsman,
         {LogParam::Seat(1), LogParam::Good(GoodCorn)},
         "Bob took an extra Corn as a Library bonus"},
        // Commands without a built-in text list their parameters.
        {LogCraftsman2,
         {LogParam::Seat(0), LogParam::Number(1), LogParam::Good(GoodCorn), LogParam::Number(2),
          LogParam::Good(GoodCoffee)},
         "Ann, 1, Corn, 2, Coffee"},
        {LogShipEmptied, {LogParam::Number(5), LogParam::Good(GoodIndigo)}, "5, Indigo"},
        {LogGovernor, {LogParam::Seat(1)}, "Bob"},
        {LogTradingHouseEmptied, {}, ""},
        {LogLastRoundVPChips, {}, ""},
        {LogTraderMarket, {LogParam::Seat(0), LogParam::Number(1)}, "Undefined log command"},
        {LOG_COMMAND_COUNT, {LogParam::Seat(0)}, "Undefined log command"},
        {-1, {}, "Undefined log command"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Line(c.command, c.params), c.line) << c.command;
    }
}

// A replaced text is used when its placeholders match the parameters in number, order and kind;
// otherwise the built-in English line is written. The check matters because a printf-style format
// trusts its arguments: a second %d with no number behind it would read something that was never
// passed.
TEST_F(LogTexts, LanguageTextsAreCheckedAgainstTheParameters)
{
    // A name and then a number, so a fitting text needs a string placeholder followed by a decimal
    // one.
    const std::initializer_list<LogParam> mayor = {LogParam::Seat(0), LogParam::Number(2)};
    const char* const english = "Ann received 2 colonist(s)";
    const struct
    {
        // Width, sign and precision are accepted: %-6s pads Ann to six characters, %3d writes 2
        // behind two blanks, %.2s cuts Ann to An. Length modifiers, a width taken from an
        // argument, a zero flag on a name, %x, %n, a width of 100 and a lone % at the end are
        // refused.
        const char* text;
        const char* line;
    } cases[] = {
        {"%s erhielt %d Siedler", "Ann erhielt 2 Siedler"},
        {"%-6s|%3d%%|%i", english}, // one placeholder too many
        {"%-6s|%3d%%", "Ann   |  2%"},
        {"%.2s %+d", "An +2"},
        {"%d %s", english},
        {"%s", english},
        {"%s %d %d", english},
        {"%s %n", english},
        {"%s %ld", english},
        {"%s %*d", english},
        {"%s %100d", english},
        {"%05s %d", english},
        {"%s %x", english},
        {"%s %d %", english},
        {"", english},
    };
    for (const auto& c : cases)
    {
        LogFormatTable[LogMayor] = c.text;
        EXPECT_EQ(Line(LogMayor, mayor), c.line) << c.text;
    }

    // A command without a built-in text falls back to the plain list.
    LogFormatTable[LogGovernor] = "Governor: %d";
    EXPECT_EQ(Line(LogGovernor, {LogParam::Seat(1)}), "Bob");
    LogFormatTable[LogGovernor] = "Governor: %s";
    EXPECT_EQ(Line(LogGovernor, {LogParam::Seat(1)}), "Governor: Bob");
    // Commands without parameters use their text as it stands.
    LogFormatTable[LogLastRoundColonists] = "Last round: 100%";
    // With parameters a trailing % had the text refused; here nothing is filled in, so the sign is
    // plain text.
    EXPECT_EQ(Line(LogLastRoundColonists, {}), "Last round: 100%");
}

TEST_F(LogTexts, LoggingKeepsTheEntryAndItsLine)
{
    Game& game = started.game;
    const uint32_t counter = game.changeCounter;
    const int32_t pending = game.pendingEntries.GetCount();
    game.Log(LogCaptainHarbor, {LogParam::Seat(2)});
    EXPECT_EQ(game.changeCounter, counter + 1);
    EXPECT_EQ(game.pendingEntries.GetCount(), pending + 1);
    // Both lists point to the same entry, not to two copies, so deleting it through one would
    // leave the other dangling.
    EXPECT_EQ(game.pendingEntries.GetTail(), game.logHistory.GetTail());
    EXPECT_EQ(std::string(game.logLines.GetTail()->text),
              "Cid received an extra Victory Point for a Harbor");
    // A bare line is not counted as a change of the game: the counter stays at the one step that
    // Log added.
    game.AppendLogLine("rebuilt");
    EXPECT_EQ(game.changeCounter, counter + 1);
}

// Several buildings answer the same action, and the order of their lines is fixed here. The
// history length is noted before each action, which keeps earlier lines out of the comparison.
TEST_F(LogTexts, LinesOfOneActionInTheirOrder)
{
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    for (const int32_t id : {Lighthouse, Library, Harbour, Church, University})
    {
        Give(ann, id);
    }

    ann->goods[GoodCorn] = 2;
    SetTurn(game, RoleCaptain, 0, 0);
    int32_t count = game.logHistory.GetCount();
    ASSERT_EQ(game.LoadShip(GoodCorn, 0), 1);
    EXPECT_EQ(CommandsSince(game, count),
              (std::vector<int32_t>{LogLightHouse, LogCaptain, LogCaptainPrivilege,
                                    LogLibraryCaptain, LogCaptainHarbor}));

    Give(ann, SmallWharf);
    ann->goods[GoodSugar] = 2;
    // Clears the mark left by the load above, so that Ann can ship again without a new turn.
    game.shippedThisTurn = 0;
    count = game.logHistory.GetCount();
    ASSERT_EQ(game.AddToSmallWharf(ann, GoodSugar), 1);
    ASSERT_EQ(game.AddToSmallWharf(ann, GoodSugar), 1);
    // The two calls together leave two lines; the captain, privilege and Library lines of the
    // ordinary load do not come again.
    EXPECT_EQ(CommandsSince(game, count), (std::vector<int32_t>{LogCaptainHarbor, LogLightHouse}));

    ann->doubloons = 20;
    game.builtThisTurn = 0;
    SetTurn(game, RoleBuilder, 0, 0);
    count = game.logHistory.GetCount();
    ASSERT_EQ(game.Build(Fortress), 1);
    EXPECT_EQ(CommandsSince(game, count),
              (std::vector<int32_t>{LogChurchBonus, LogBuilder, LogBuilderUniversity}));
}

TEST_F(LogTexts, LinesByRange)
{
    Game game;
    for (const char* text : {"a", "b", "c"})
    {
        game.AddLogLine(text);
    }
    const struct
    {
        int32_t first;
        int32_t count;
        // A count past the end is cut, so first 1 with count 5 gives two lines; a start at or past
        // the end gives an empty text.
        const char* text;
    } cases[] = {
        {0, 2, "a\nb\n"}, {1, 5, "b\nc\n"}, {2, 1, "c\n"}, {3, 1, ""}, {7, 2, ""}, {0, 0, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(std::string(game.GetLogText(c.first, c.count)), c.text) << c.first << c.count;
    }
}

TEST_F(LogTexts, LoadedGameWritesItsLinesInTheCurrentLanguage)
{
    Game& game = started.game;
    game.Log(LogMayor, {LogParam::Seat(1), LogParam::Number(3)});
    CMemFile file;
    {
        // The inner scope ends the archive before the file is read: a storing CArchive buffers its
        // data and writes the rest when it is destroyed.
        CArchive ar(&file, CArchive::store);
        game.Serialize(ar);
        game.SerializeLog(ar);
    }
    // The texts change between saving and loading, so the German lines below must come from saved
    // entries formatted again, not from stored English text.
    LogFormatTable[LogMayor] = "%s erhielt %d Siedler";
    LogFormatTable[LogGovernor] = "%s ist Gouverneur";
    file.SeekToBegin();
    Game loaded;
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    loaded.SerializeLog(ar);
    // The governor's line was logged when the game started, the mayor's above. Rebuilding them
    // raises no change count and queues no pending entry.
    EXPECT_EQ(std::string(loaded.GetLogText(0, 2)), "Ann ist Gouverneur\nBob erhielt 3 Siedler\n");
    EXPECT_EQ(loaded.changeCounter, 0u);
    EXPECT_TRUE(loaded.pendingEntries.IsEmpty());
}
} // namespace
