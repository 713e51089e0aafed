// The language files as the program reads them from Preload.paq: each names its language and code
// page, all three hold the same keys, every key the program and its screens look up, and texts
// that the program formats fit the values it passes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/PLang.h"
#include "Core/PVFS.h"
#include "game/rules/Game.h"
#include "tests/data/ArtPacks.h"
#include "tests/data/DataPacks.h"
#include "tests/support/game/GameFixture.h"

namespace
{
// The order matters: the tests pair files[i] with row i of their own tables, and files[0], the
// English file, is the one the others are compared with. A new language goes at the end and needs
// a row in each of those tables.
const char* const LANGUAGE_FILES[] = {"lang_en.txt", "lang_de.txt", "lang_ru.txt"};

// Keys looked up as they stand.
const char* const FIXED_KEYS[] = {
    // hints
    "Hint.RequireGo", "Hint.SellStuff", "Hint.SelectPhase", "Hint.SettlerHacPlantGH",
    "Hint.SettlerHacPlant", "Hint.SettlerHacGH", "Hint.SettlerHac", "Hint.SettlerPass",
    "Hint.SettlerPlantForestGH", "Hint.SettlerPlantForest", "Hint.SettlerPlantGH",
    "Hint.SettlerForestGH", "Hint.SettlerForest", "Hint.SettlerPlant", "Hint.Guesthouse",
    "Hint.Mayor", "Hint.BuilderGH", "Hint.Builder", "Hint.ChooseExtraGoodGH",
    "Hint.ChooseExtraGood", "Hint.ChooseTradeGoodGH", "Hint.ChooseTradeGood",
    "Hint.ChooseRotGoodGH", "Hint.ChooseRotGood", "Hint.ChooseLoadGoodGH", "Hint.ChooseLoadGood",
    // message boxes
    "Quit", "SessionLost", "CannotCreateServer", "CannotConnectToServer", "NoServerAvailable",
    "AbandonGame", "LoadError", "AlreadyExists", "SaveError", "DeleteGame", "DeleteError",
    "KeepChanges", "SaveNameInvalid", "SaveDamaged", "ModeRefused",
    // notes of a wait
    "Wait.Network", "Wait.HighScores",
    // plantations and goods
    "Plantation.Corn", "Plantation.Indigo", "Plantation.Sugar", "Plantation.Tobacco",
    "Plantation.Coffee", "Quarry", "Forest", "Plantation.Corn.Tip", "Plantation.Indigo.Tip",
    "Plantation.Sugar.Tip", "Plantation.Tobacco.Tip", "Plantation.Coffee.Tip", "Quarry.Tip",
    "Forest.Tip", "Corn", "Indigo", "Sugar", "Tobacco", "Coffee",
    // board tool tips
    "Meridel", "PlayerGoods", "PlayerGoods.Discard", "Governor", "PlantationSlots", "Ship",
    "TradingHouse", "TradingPostSlots", "Wharf", "SmallWharf",
    // roles
    "RoleSettler", "RoleMayor", "RoleBuilder", "RoleCraftsman", "RoleTrader", "RoleCaptain",
    "RoleProspector1", "RoleProspector2",
    // high scores
    "1st", "2nd", "3rd", "4th", "5th", "Expansion", "Expansion.Tip", "Standard", "Standard.Tip",
    "HighScoresEdition.Tip", "PlayerQty",
    // new game and lobby
    "Net.Local", "Net.Server", "Net.Client", "Type.Standard", "Type.ExpChoice", "Type.ExpRandom",
    "Net.Local.Tip", "Net.Server.Tip", "Net.Client.Tip", "Type.Standard.Tip", "Type.ExpChoice.Tip",
    "Type.ExpRandom.Tip", "Player.None", "Player.Human", "AI.Beginner", "AI.Amateur",
    "AI.Professional", "Player.Remote", "Player", "ServerIPLabel", "ServersFoundLabel", "Join",
    "FindHost", "Choose", "Start", "Join.Tip", "FindHost.Tip", "Choose.Tip", "Start.Tip",
    // chat notes
    "Chat.PlayerLeft", "Chat.HostLeft", "Chat.NotSent",
    // building menu and options
    "Privilege", "Music.Tip", "SFX.Tip", "Delay.Tip", "Resolution.800", "Resolution.1024",
    "Resolution.1152", "Resolution.1280", "Quality.Lo", "Quality.Hi", "No", "Yes", "Apply",
    "Apply.Tip", "Back", "Back.Tip", "Volume.Min", "Volume.Max", "Delay.Min", "Delay.Max",
    "SaveName", "Load", "Save", "Delete", "GameLoad",
    // tutorial pages
    "Tutorial.Rules.Summary.Text", "Tutorial.Rules.Gameboard.Text", "Tutorial.Rules.Contents.Text",
    "Tutorial.Rules.Turns.Text", "Tutorial.Rules.RoundEnd.Text", "Tutorial.Rules.Standard.Text",
    "Tutorial.Rules.Expansion.Text", "Tutorial.3D.Panel.Text", "Tutorial.3D.Colonists.Text",
    "Tutorial.3D.Camera.Text", "Tutorial.3D.Text", "Tutorial.Roles.Choose", "Tutorials", "Rules",
    "Buildings", "Roles", "3D", "Gameboard", "Contents", "Turns", "RoundEnd", "Panel", "Colonists",
    "Camera", "Up.Tip", "Down.Tip", "OK", "Settler", "Mayor", "Builder", "Craftsman", "Trader",
    "Captain", "Prospector"};

// The role tutorial's messages: role name and number of messages.
const struct
{
    const char* role;
    // Messages are numbered from 1 without gaps, so 3 for Settler asks for
    // "Tutorial.Roles.Settler.1" to "Tutorial.Roles.Settler.3".
    int messages;
} ROLE_MESSAGES[] = {{"Settler", 3}, {"Mayor", 4},   {"Builder", 4},   {"Craftsman", 3},
                     {"Trader", 3},  {"Captain", 4}, {"Prospector", 2}};

// The parameters each log command is written with, one letter a parameter: S seat, R role,
// N number, P plantation, B building, G good. The Market command is never formatted.
const struct
{
    // Also the index into LogFormatKeys, LogFormatTable and LogFormatDefaults, so the rows may
    // stand in any order.
    int32_t command;
    // The letters stand in the order in which the text must take them. An empty string and nullptr
    // differ: an empty string is a command formatted without parameters, whose text may hold no
    // conversion, while nullptr skips the formatting checks altogether.
    const char* params;
} LOG_PARAMS[] = {
    {LogSelectPhase, "SR"},
    {LogSettler, "SP"},
    {LogSettlerHospice, "S"},
    {LogSettlerConstrHut, "S"},
    {LogSettlerHacienda, "SP"},
    {LogMayor, "SN"},
    {LogBuilder, "SB"},
    {LogBuilderUniversity, "S"},
    {LogCraftsman, "SNG"},
    {LogCraftsmanPrivilege, "SG"},
    {LogCraftsmanFactory, "SN"},
    {LogTrader, "SGN"},
    {LogTraderOffice, "SGN"},
    {LogTraderMarket, nullptr},
    {LogCaptain, "SNGN"},
    {LogCaptainWharf, "SNGN"},
    {LogCaptainHarbor, "S"},
    {LogCaptainDiscard, "SNG"},
    {LogAqueductProduction, "SNG"},
    {LogChangeToForest, "S"},
    {LogBlackMarketGood, "SG"},
    {LogBlackMarketVPChip, "S"},
    {LogBlackMarketColonist, "S"},
    {LogChurchBonus, "SN"},
    {LogTradingPost, "SGN"},
    {LogSmallWharf, "SN"},
    {LogLightHouse, "S"},
    {LogSpecialtyFactory, "SN"},
    {LogUnionHall, "SN"},
    {LogResultsVPChips, "SN"},
    {LogResultsBuildingVPs, "SN"},
    {LogResultsGuildHallBonus, "SN"},
    {LogResultsResidenceBonus, "SN"},
    {LogResultsFortressBonus, "SN"},
    {LogResultsCustomsHouseBonus, "SN"},
    {LogResultsCityHallBonus, "SN"},
    {LogResultsCloisterBonus, "SN"},
    {LogResultsTotalVPs, "SN"},
    {LogResults1st, "SNNN"},
    {LogResults2nd, "SNNN"},
    {LogResults3rd, "SNNN"},
    {LogResults4th, "SNNN"},
    {LogResults5th, "SNNN"},
    {LogLibrarySettler, "SP"},
    {LogLibrarySettlerQuarry, "S"},
    {LogLibraryCraftsman, "SG"},
    {LogCraftsman2, "SNGNG"},
    {LogCraftsman3, "SNGNGNG"},
    {LogCraftsman4, "SNGNGNGNG"},
    {LogCraftsman5, "SNGNGNGNGNG"},
    {LogAqueductProduction2, "SNGNG"},
    {LogAqueductProduction3, "SNGNGNG"},
    {LogAqueductProduction4, "SNGNGNGNG"},
    {LogAqueductProduction5, "SNGNGNGNGNG"},
    {LogShipEmptied, "NG"},
    {LogTradingHouseEmptied, ""},
    {LogCaptainPrivilege, "S"},
    {LogLibraryCaptain, "S"},
    {LogLastRoundColonists, ""},
    {LogLastRoundVPChips, ""},
    {LogLastRoundBuildings, ""},
    {LogGovernor, "S"},
};
// A new log command breaks the build until it gets a row. Only the number of rows is compared, so
// each row must still name a different command.
static_assert(sizeof(LOG_PARAMS) / sizeof(LOG_PARAMS[0]) == LOG_COMMAND_COUNT);

using Texts = std::map<std::string, std::string>;

// One file as the manager read it. The map holds a key once and the vector holds it as often as
// the file does, so a difference in their sizes shows a repeated key.
struct LanguageFile
{
    std::string name;
    uint32_t codePage = 0;
    Texts texts;
    std::vector<std::string> keysInOrder;
};

// Every language file read from the packs through the language manager.
class LanguageFiles : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the packs are mounted and the files parsed a single time.
    // The file system and the manager are locals that end with this function; everything the tests
    // need is copied into strings first. The tests share the result and must not change it.
    static void SetUpTestSuite()
    {
        PVFSMgr vfs;
        datatest::MountPacks(vfs);
        PLangMgr manager;
        for (const char* file : LANGUAGE_FILES)
        {
            const uint32_t id = manager.AddLangFile(file, vfs);
            // The manager hands out only its current language, so each file is made current before
            // it is read.
            manager.SetCurrentLang(id);
            PLang* const lang = manager.GetCurrent();
            LanguageFile read{std::string(lang->GetLang()), lang->GetCodePage(), {}, {}};
            PArraySTL<PLangItem*>& items = lang->GetItemList();
            for (uint32_t i = 0; i < items.GetSize(); ++i)
            {
                const std::string key(items[i]->key);
                read.keysInOrder.push_back(key);
                // emplace keeps the first text of a repeated key and ignores later ones;
                // keysInOrder has already recorded the repetition.
                read.texts.emplace(key, std::string(items[i]->text));
            }
            files.push_back(read);
        }
    }
    // Without this a repeated run in the same process would append to the old list, giving 6 files
    // where the tests expect 3.
    static void TearDownTestSuite() { files.clear(); }
    // LogTextsFitTheParametersOfTheirCommands writes into LogFormatTable, which is shared by the
    // whole program. Resetting it after each test, also after one that stopped early, keeps a
    // language's texts out of the tests that follow.
    void TearDown() override { ResetLogFormatTable(); }

    static std::vector<LanguageFile> files;
};
std::vector<LanguageFile> LanguageFiles::files;

// The conversions of a text in order ("%s %d%%" gives "sd"), skipping flags, width and precision.
std::string Conversions(const std::string& text)
{
    // Each percent sign is followed to its conversion letter. In "%2.2d%%" the loop skips "2.2",
    // takes "d", then meets a second percent sign directly after the first and adds nothing.
    std::string found;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            continue;
        }
        ++i;
        // A space counts as a flag, as it does for printf, so a stray "100% sure" yields "s" and
        // shows up as a placeholder. Length modifiers aren't skipped: "%ld" would yield "l".
        while (i < text.size() && std::string("-+ 0123456789.").find(text[i]) != std::string::npos)
        {
            ++i;
        }
        // The bound comes first because a text may end in a percent sign or in flags; such a tail
        // adds nothing.
        if (i < text.size() && text[i] != '%')
        {
            found += text[i];
        }
    }
    return found;
}

// Makes a sample value for a parameter letter. The position varies the goods and numbers, so that
// neighbours in one line can be told apart: "SNGN" gets the numbers 11 and 13. The remainder keeps
// the good valid in long lists such as "SNGNGNGNGNG", whose last position is 10. Seat 1 is fixed
// because the log test looks for that player's name.
LogParam ParamOf(char kind, int index)
{
    switch (kind)
    {
    case 'S':
        return LogParam::Seat(1);
    case 'R':
        return LogParam::Role(RoleTrader);
    case 'P':
        return LogParam::PlantationParam(PlantationSugar);
    case 'B':
        return LogParam::BuildingParam(CityHall);
    case 'G':
        return LogParam::Good(index % GOOD_COUNT);
    default:
        return LogParam::Number(10 + index);
    }
}

// Builds an entry with one sample value for each letter and has the game format it with the text
// now in LogFormatTable, so the caller sets the table first. params must not be null; an empty
// string gives an entry without parameters.
std::string FormatLine(const Game& game, int32_t command, const char* params)
{
    LogEntry entry(command);
    for (int i = 0; params[i] != '\0'; ++i)
    {
        entry.AddParam(ParamOf(params[i], i));
    }
    return std::string(game.FormatLogEntry(entry));
}

TEST_F(LanguageFiles, EachNamesItsLanguageAndCodePageAndIsWrittenInIt)
{
    // One text with letters beyond ASCII each, as single bytes of the file's code page.
    const struct
    {
        // The expected texts are bytes, not UTF-8. The code page has to match as well because the
        // same byte stands for different letters: F6 is an o with umlaut in 1252 and a Cyrillic
        // letter in 1251.
        const char* language;
        uint32_t codePage;
        const char* key;
        const char* text;
    } cases[] = {
        {"English", 1252, "Delete", "Delete"},
        {"Deutsch", 1252, "Delete", "L\xF6schen"},
        {"\xD0\xF3\xF1\xF1\xEA\xE8\xE9", 1251, "Delete", "\xD3\xE4\xE0\xEB\xE8\xF2\xFC"},
    };
    // The loop runs over files but also indexes two tables of three rows, so any other count must
    // stop the test. It also keeps an empty list from passing.
    ASSERT_EQ(files.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ(files[i].name, cases[i].language) << LANGUAGE_FILES[i];
        EXPECT_EQ(files[i].codePage, cases[i].codePage) << LANGUAGE_FILES[i];
        EXPECT_EQ(files[i].texts.at(cases[i].key), cases[i].text) << LANGUAGE_FILES[i];
    }
}

TEST_F(LanguageFiles, HoldTheSameKeysEachOnce)
{
    ASSERT_EQ(files.size(), 3u);
    for (const LanguageFile& file : files)
    {
        EXPECT_EQ(file.keysInOrder.size(), file.texts.size()) << file.name << ": a key twice";
        // The two loops check both directions against the first file: nothing of it is lacking,
        // and nothing is added. Together they make the key sets of all three files equal, without
        // comparing the second and third with each other.
        for (const auto& [key, text] : files[0].texts)
        {
            EXPECT_EQ(file.texts.count(key), 1u) << file.name << " lacks " << key;
        }
        for (const auto& [key, text] : file.texts)
        {
            EXPECT_EQ(files[0].texts.count(key), 1u) << file.name << " has more: " << key;
        }
    }
}

TEST_F(LanguageFiles, HoldEveryKeyTheGameLooksUp)
{
    std::vector<std::string> wanted(std::begin(FIXED_KEYS), std::end(FIXED_KEYS));
    for (const char* key : LogFormatKeys)
    {
        wanted.emplace_back(key);
    }
    // Five keys for each building: the bare key for its name and four suffixed ones. A new
    // building type is asked for in every language as soon as BUILDING_COUNT grows.
    for (int32_t type = 0; type < BUILDING_COUNT; ++type)
    {
        for (const char* suffix : {"", ".Tip", ".ListTip", ".LongName", ".Tutorial"})
        {
            wanted.push_back(artpacks::BuildingKey(type) + suffix);
        }
    }
    // Reused for both patterns below. The longest key, "Tutorial.Roles.Prospector.2", has 27
    // characters and fits with room to spare.
    char key[64];
    // Name01 to Name37. DefaultPlayerNamesDifferFromEachOther expects the same 37, so both change
    // together.
    for (int n = 1; n <= 37; ++n)
    {
        std::snprintf(key, sizeof key, "Name%2.2d", n);
        wanted.emplace_back(key);
    }
    for (const auto& role : ROLE_MESSAGES)
    {
        for (int n = 1; n <= role.messages; ++n)
        {
            std::snprintf(key, sizeof key, "Tutorial.Roles.%s.%d", role.role, n);
            wanted.emplace_back(key);
        }
    }
    for (const LanguageFile& file : files)
    {
        for (const std::string& want : wanted)
        {
            // Doesn't stop at the first gap, so one run lists every lacking key of every language.
            EXPECT_EQ(file.texts.count(want), 1u) << file.name << " lacks " << want;
        }
    }
}

TEST_F(LanguageFiles, DefaultPlayerNamesDifferFromEachOther)
{
    for (const LanguageFile& file : files)
    {
        std::set<std::string> names;
        for (const auto& [key, text] : file.texts)
        {
            // rfind from position 0 is a test for the prefix. With the length it selects "Name"
            // and two more characters, as in "Name07"; "SaveName" has another beginning and stays
            // out.
            if (key.size() == 6 && key.rfind("Name", 0) == 0)
            {
                EXPECT_TRUE(names.insert(text).second) << file.name << ": " << text << " twice";
            }
        }
        // Counts different texts, so it fails when names are lacking, added or repeated. The check
        // inside the loop tells which name was repeated.
        EXPECT_EQ(names.size(), 37u) << file.name;
    }
}

TEST_F(LanguageFiles, OnlyFormattedTextsHoldPlaceholders)
{
    for (const LanguageFile& file : files)
    {
        for (const auto& [key, text] : file.texts)
        {
            // Log texts do take values; LogTextsFitTheParametersOfTheirCommands compares them with
            // their parameters.
            if (key.rfind("StrLog", 0) == 0)
            {
                continue;
            }
            // The high-score view formats "PlayerQty" with the seat count, the chat
            // "Chat.PlayerLeft" with the name of who left.
            const char* const expected =
                key == "PlayerQty" ? "d" : (key == "Chat.PlayerLeft" ? "s" : "");
            // An escaped percent sign yields no conversion, so plain texts may show "%%".
            EXPECT_EQ(Conversions(text), expected) << file.name << " " << key << ": " << text;
        }
    }
}

TEST_F(LanguageFiles, LogTextsFitTheParametersOfTheirCommands)
{
    // Log lines need a running game for the player names. Its seat 1, which ParamOf uses, must be
    // Bob for the last check below.
    const gametest::StartedGame started(3);
    for (const LanguageFile& file : files)
    {
        for (const auto& log : LOG_PARAMS)
        {
            const std::string key = LogFormatKeys[log.command];
            const auto found = file.texts.find(key);
            // Ends the test on a lacking key because the iterator is read next. It stands before
            // the skip, so the Market command needs a text even though that text is never
            // formatted.
            ASSERT_NE(found, file.texts.end()) << file.name << " lacks " << key;
            const std::string& text = found->second;
            if (log.params == nullptr)
            {
                continue;
            }
            std::string expected;
            for (const char* p = log.params; *p != '\0'; ++p)
            {
                // Numbers are passed as integers and everything else as a name, so "SNGN" expects
                // "sdsd". The order counts too: a translation can't move the good before its
                // number.
                expected += *p == 'N' ? 'd' : 's';
            }
            EXPECT_EQ(Conversions(text), expected) << file.name << " " << key << ": " << text;

            // The game's own check takes the text: the line differs from its fallback.
            LogFormatTable[log.command] = "";
            // With an empty text in the table the game writes its fallback line. Formatting the
            // same parameters with the real text must then give something else, or the game has
            // refused that text.
            const std::string fallback = FormatLine(started.game, log.command, log.params);
            LogFormatTable[log.command] = text.c_str();
            const std::string line = FormatLine(started.game, log.command, log.params);
            // A text equal to the built-in default may rightly produce the fallback line, so the
            // comparison is left out for it.
            if (text != LogFormatDefaults[log.command])
            {
                EXPECT_NE(line, fallback) << file.name << " " << key << ": " << text;
            }
            // When the first parameter isn't a seat, the search is for an empty string, which is
            // found in any line, so the check applies only to lines that begin with a seat.
            EXPECT_NE(line.find(*log.params == 'S' ? "Bob" : ""), std::string::npos) << line;
        }
    }
}
// The names a log text takes by parameter kind, as this language writes them.
std::vector<std::string> NamesOf(const Texts& texts, char kind)
{
    // Seats and numbers fall to the default and give an empty list, so the caller checks no
    // agreement for them.
    std::vector<std::string> keys;
    switch (kind)
    {
    case 'R':
        keys = {"RoleSettler", "RoleMayor",   "RoleBuilder",     "RoleCraftsman",
                "RoleTrader",  "RoleCaptain", "RoleProspector1", "RoleProspector2"};
        break;
    case 'P':
        keys = {"Plantation.Corn",    "Plantation.Indigo", "Plantation.Sugar",
                "Plantation.Tobacco", "Plantation.Coffee", "Quarry"};
        break;
    case 'B':
        for (const std::string& key : artpacks::BuildingKeys())
        {
            keys.push_back(key + ".LongName");
        }
        break;
    case 'G':
        keys = {"Corn", "Indigo", "Sugar", "Tobacco", "Coffee"};
        break;
    default:
        break;
    }
    std::vector<std::string> names;
    for (const std::string& key : keys)
    {
        // at() throws when a key is lacking, which fails the test instead of quietly checking
        // fewer names.
        names.push_back(texts.at(key));
    }
    return names;
}

// What stands before a name in a log text must not ask the name to agree with it: articles
// (a/an, der/die/das) and counts agree with the noun after them, and Russian puts a noun into the
// case the words before it govern. A name stands after a colon, or after words that take any
// name unchanged ("barrel(s) of", "Fass", a quoted name in Russian). Empty when the place is good.
std::string AgreementFault(const std::string& language, const std::string& before)
{
    // Applies to every language. The text before the name is still unformatted, so a number shows
    // as "%d ": "%s gets %d " is a fault, while "%s gets %d barrel(s) of " is not.
    if (before.size() >= 3 && before.compare(before.size() - 3, 3, "%d ") == 0)
    {
        return "a count right before the name";
    }
    if (language == "English" || language == "Deutsch")
    {
        // Finds the last word by starting the search before the trailing space. In "%s builds a "
        // of 12 characters it starts at position 10, finds the space at 9, and takes "a ", which
        // is then trimmed. With fewer than two characters the subtraction wraps to a huge value,
        // which find_last_of treats as the end of the string, so the whole text is taken.
        const size_t space = before.find_last_of(' ', before.size() - 2);
        std::string word = before.substr(space == std::string::npos ? 0 : space + 1);
        while (!word.empty() && word.back() == ' ')
        {
            word.pop_back();
        }
        for (char& c : word)
        {
            // tolower is undefined for negative values, and letters beyond ASCII are negative
            // where char is signed, hence the cast. Lowering lets an article at the start of a
            // sentence match the list.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        static const std::set<std::string> ARTICLES = {
            "a",     "an",      "ein",      "eine",     "einen", "einem", "einer",
            "eines", "der",     "die",      "das",      "den",   "dem",   "des",
            "neue",  "weitere", "weiteres", "weiteren", "neuen", "neues", "neuer"};
        return ARTICLES.count(word) != 0
                   ? "the article or adjective \"" + word + "\" before the name"
                   : "";
    }
    // Any language not named above falls under this rule, so a fourth language would need its own
    // branch. AB is the opening angle quote in code page 1251, after which a name can stay
    // undeclined.
    const bool free = (before.size() >= 2 && before.compare(before.size() - 2, 2, ": ") == 0) ||
                      (!before.empty() && before.back() == '\xAB');
    return free ? "" : "the name where it would have to be declined";
}

TEST_F(LanguageFiles, EveryLogTextReadsWithEveryNameItCanTake)
{
    for (const LanguageFile& file : files)
    {
        for (const auto& log : LOG_PARAMS)
        {
            const std::string& text = file.texts.at(LogFormatKeys[log.command]);
            if (log.params == nullptr)
            {
                continue;
            }
            size_t at = 0;
            for (int i = 0; log.params[i] != '\0'; ++i)
            {
                // Walks the text and the parameter letters side by side, so the n-th percent sign
                // belongs to the n-th letter. A "%%" in a log text would shift the pairing.
                at = text.find('%', at);
                ASSERT_NE(at, std::string::npos) << text;
                const std::string before = text.substr(0, at);
                // Steps over a conversion of two characters, so this test relies on log texts
                // using bare "%s" and "%d" without flags or width.
                at += 2;
                for (const std::string& name : NamesOf(file.texts, log.params[i]))
                {
                    // The line the log shows, with this name in this place.
                    std::string line = before + name + text.substr(at);
                    // The verdict depends only on the words before the name. Going through the
                    // names puts a complete line into each message, so a translator sees how the
                    // fault reads.
                    EXPECT_EQ(AgreementFault(file.name, before), "")
                        << file.name << " " << LogFormatKeys[log.command] << ": " << line;
                }
            }
        }
    }
}

TEST_F(LanguageFiles, TheStorageStepsTextsSayThatAPressThrowsGoodsAway)
{
    // What the texts must say (the act of a press), and what they said when they had it backwards.
    const struct
    {
        // Matched as exact bytes in the file's code page, including case: "Throw away" at the
        // start of a sentence would not be found. In these literals a hex escape runs on while hex
        // digits follow, so a letter from a to f directly after one would need a split string.
        const char* act;
        const char* keeping;
    } cases[] = {{"throw away", "goods to keep"},
                 {"wegzuwerfen", "die du beh\xE4ltst"},
                 {"\xE2\xFB\xE1\xF0\xEE\xF1\xE8\xF2\xFC",
                  "\xEE\xF1\xF2\xE0\xE2\xE8\xF2\xE5 \xF1\xE5\xE1\xE5"}};
    ASSERT_EQ(files.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i)
    {
        // The two hints and the tool tip describe the same press, so all three must name the act
        // and none may hold the opposite wording.
        for (const char* key :
             {"Hint.ChooseRotGood", "Hint.ChooseRotGoodGH", "PlayerGoods.Discard"})
        {
            const std::string& text = files[i].texts.at(key);
            EXPECT_NE(text.find(cases[i].act), std::string::npos) << files[i].name << " " << key;
            EXPECT_EQ(text.find(cases[i].keeping), std::string::npos)
                << files[i].name << " " << key;
        }
    }
}
} // namespace
