/*
 * Checks PConfig from both ends: text goes in through a memory block, a disk file or a virtual
 * file system, and comes out as ordered name and value pairs, typed values or a stored file.
 * Expected results are mostly tables of input and outcome, and pair lists are compared so that
 * order counts as well as content. Loading adds to what a configuration already holds unless the
 * caller asks for a clean start, and several tests rely on that by loading twice into one object.
 * The last tests cover the limits put on numbers and on files supplied by the user.
 */
#include "Core/PConfig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/PArchiveDIR.h"
#include "Core/PArchivePAQ.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PVFS.h"
#include "paq/PaqWriter.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
using Options = std::vector<std::pair<std::string, std::string>>;

// Walks the options by index, so comparing the result also proves the order in which they are
// kept.
Options Contents(PConfig& config)
{
    Options out;
    for (uint32_t i = 0; i < config.GetSize(); ++i)
    {
        out.emplace_back(config[i]->name.Str(), config[i]->value.Str());
    }
    return out;
}

// Hands over the exact byte count, so zero bytes inside the text reach the parser. The options
// already in the configuration stay, and a second call adds to them.
void LoadText(PConfig& config, const std::string& text)
{
    config.LoadFromBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size()));
}

} // namespace

// A name runs up to a space or an equals sign, so a tab stays in it: "name\tvalue" is one long
// name without a value and yields nothing. Blanks, equals signs and quotes before the value are
// skipped, which is how a ==""= x gives x. The value then ends at the next quote, # or ;, even
// when a # or ; stands inside quotes, and trailing blanks are kept.
TEST(PConfig, LineGrammarFromAFileAndFromMemory)
{
    const struct
    {
        const char* line;
        Options options;
    } cases[] = {
        {"a = 1", {{"a", "1"}}},
        {"a=1", {{"a", "1"}}},
        {"a 1", {{"a", "1"}}},
        {" \t a \t=\t  1", {{"a", "1"}}},
        {"renderer.width = 1024", {{"renderer.width", "1024"}}},
        {"title = \"two words\" # comment", {{"title", "two words"}}},
        {"title = \"with # inside\"", {{"title", "with "}}},
        {"title = \"with ; inside\"", {{"title", "with "}}},
        {"a = yes  ", {{"a", "yes  "}}},
        {"a = 1 ; note", {{"a", "1 "}}},
        {"a = b\"c", {{"a", "b"}}},
        {"a ==\"\"= x", {{"a", "x"}}},
        {"\"q\" = 1", {{"\"q\"", "1"}}},
        {"name\t= v", {{"name\t", "v"}}},
        {"name\tvalue", {}},
        {"name = \"\"", {}},
        {"name", {}},
        {"name =   ", {}},
        {"# a = 1", {}},
        {"; a = 1", {}},
        {"", {}},
    };
    const TempFolder folder;
    for (const auto& c : cases)
    {
        const std::string text = std::string(c.line) + "\n";
        PConfig fromMemory;
        LoadText(fromMemory, text);
        EXPECT_EQ(c.options, Contents(fromMemory)) << "memory: " << c.line;

        WriteBytes(folder / "t.cfg", text);
        // A second object, because options left from the memory load would hide a file load that
        // read nothing.
        PConfig fromFile;
        fromFile.LoadFromFile((folder / "t.cfg").c_str());
        EXPECT_EQ(c.options, Contents(fromFile)) << "file: " << c.line;
    }
}

TEST(PConfig, CarriageReturnsBeforeLineFeedsAreDroppedOnBothPaths)
{
    // The final carriage return has no line feed behind it, so it belongs to the value and stays
    // there.
    const std::string text = "fast = 1\r\nname = \"Selvan\"\r\nlast = on\r";
    const Options expected = {{"fast", "1"}, {"name", "Selvan"}, {"last", "on\r"}};
    PConfig fromMemory;
    LoadText(fromMemory, text);
    EXPECT_EQ(expected, Contents(fromMemory));
    // With its carriage return left on, the value would be "1\r", which GetBool would not take as
    // true.
    EXPECT_EQ(1, fromMemory.GetBool("fast", 1));

    const TempFolder folder;
    WriteBytes(folder / "t.cfg", text);
    PConfig fromFile;
    fromFile.LoadFromFile((folder / "t.cfg").c_str());
    EXPECT_EQ(expected, Contents(fromFile));
}

TEST(PConfig, MemoryLinesEndAtLineFeedsZeroBytesAndTheEndOfTheBlock)
{
    PConfig config;
    // The length is explicit because a plain C string would stop at the zero byte. It counts 5 + 1
    // + 5 + 1 + 5 = 17 bytes, so the last line ends with the block itself.
    LoadText(config, std::string("a = 1\0b = 2\nc = 3", 17));
    EXPECT_EQ((Options{{"a", "1"}, {"b", "2"}, {"c", "3"}}), Contents(config));
    LoadText(config, "");
    // An empty block is not an error and clears nothing: the three options come from the first
    // load.
    EXPECT_EQ(3u, config.GetSize());
}

TEST(PConfig, ALaterLineOverridesInThePlaceOfTheFirst)
{
    PConfig config;
    // The bare name and the empty quotes carry no value, so neither line touches the 3 set before
    // them. The option also keeps its first position, ahead of b.
    LoadText(config, "a = 1\nb = 2\na = 3\na\na = \"\"\n");
    EXPECT_EQ((Options{{"a", "3"}, {"b", "2"}}), Contents(config));
}

TEST(PConfig, AddOptReplacesOnlyWhenAsked)
{
    PConfig config;
    config.AddOpt("a", "1", 0);
    config.AddOpt("a", "2", 0);
    EXPECT_STREQ("1", config.GetString("a", 1));
    // A null value with the replace flag set is stored as an empty string. The option still exists
    // and is not removed.
    config.AddOpt("a", nullptr, 1);
    EXPECT_STREQ("", config.GetString("a", 1));
    EXPECT_EQ(1u, config.GetSize());
}

TEST(PConfig, TypedGettersConvertTheStoredText)
{
    PConfig config;
    LoadText(config, "digits = 12abc\nletters = abc\nminus = -1\nhalf = 0.5\n"
                     "big = 99999999999\nneg = -7\n");
    // Conversion stops at the first character that does not fit, so 12abc gives 12 and 0.5 gives
    // 0. The number is read as signed and clamped to 2147483647, then returned unsigned: -7
    // becomes 4294967296 - 7 = 4294967289.
    const struct
    {
        const char* name;
        uint32_t value;
    } ints[] = {{"digits", 12},       {"letters", 0},       {"minus", 4294967295u},
                {"big", 2147483647u}, {"neg", 4294967289u}, {"half", 0}};
    for (const auto& c : ints)
    {
        EXPECT_EQ(c.value, config.GetInt(c.name, 1)) << c.name;
    }
    EXPECT_EQ(0.5f, config.GetFloat("half", 1));
    EXPECT_EQ(0.0f, config.GetFloat("letters", 1));
    EXPECT_EQ(12.0f, config.GetFloat("digits", 1));
}

TEST(PConfig, GetBoolKnowsFiveTruthsAndLowerCasesTheStoredValue)
{
    // Matching is on the whole value, so "yes " with its trailing blank is false, and so is a
    // number other than 1.
    const struct
    {
        const char* value;
        int truth;
        const char* stored;
    } cases[] = {
        {"1", 1, "1"},         {"on", 1, "on"},     {"YES", 1, "yes"}, {"True", 1, "true"},
        {"yEaH", 1, "yeah"},   {"0", 0, "0"},       {"no", 0, "no"},   {"OFF", 0, "off"},
        {"false", 0, "false"}, {"yes ", 0, "yes "}, {"2", 0, "2"},
    };
    for (const auto& c : cases)
    {
        PConfig config;
        config.AddOpt("flag", c.value, 1);
        EXPECT_EQ(c.truth, config.GetBool("flag", 1)) << c.value;
        // GetBool lower-cases the stored text in place, so a string read after it sees "yes" where
        // "YES" was added. This check has to follow the GetBool call.
        EXPECT_STREQ(c.stored, config.GetString("flag", 1)) << c.value;
    }
}

TEST(PConfig, MissingOptionsGiveDefaultsOrTheRequiredMessage)
{
    PConfig config;
    EXPECT_EQ(0, config.IsSet("renderer.width"));
    // The default is the text "null" and not a null pointer, so callers can print it without a
    // check.
    EXPECT_STREQ("null", config.GetString("renderer.width", 0));
    EXPECT_EQ(0u, config.GetInt("renderer.width", 0));
    EXPECT_EQ(0.0f, config.GetFloat("renderer.width", 0));
    EXPECT_EQ(0, config.GetBool("renderer.width", 0));
    const char* expected = "Required option (renderer.width) not defined!";
    EXPECT_EQ(expected, ThrownMessage([&] { config.GetString("renderer.width", 1); }));
    EXPECT_EQ(expected, ThrownMessage([&] { config.GetInt("renderer.width", 1); }));
    EXPECT_EQ(expected, ThrownMessage([&] { config.GetFloat("renderer.width", 1); }));
    EXPECT_EQ(expected, ThrownMessage([&] { config.GetBool("renderer.width", 1); }));
    config.AddOpt("renderer.width", "800", 1);
    EXPECT_EQ(1, config.IsSet("renderer.width"));
    // Names are case-sensitive, and GetOpt reports an unknown one with a null pointer instead of
    // an exception.
    EXPECT_EQ(nullptr, config.GetOpt("Renderer.width"));
}

TEST(PConfig, LoadFailuresThrowAndKeepWhatWasThere)
{
    const TempFolder folder;
    PConfig config;
    config.AddOpt("kept", "1", 1);
    const std::string missing = folder / "missing.cfg";
    EXPECT_EQ("Error opening file: \"" + missing + "\"",
              ThrownMessage([&] { config.LoadFromFile(missing.c_str()); }));
    EXPECT_EQ("Null data buffer", ThrownMessage([&] { config.LoadFromBuffer(nullptr, 4); }));
    // Both failed loads left the earlier option in place.
    EXPECT_EQ((Options{{"kept", "1"}}), Contents(config));
}

TEST(PConfig, LoadTakesTheArchiveFirstThenTheDisk)
{
    const TempFolder folder;
    WriteBytes(folder / "data/QelLib.cfg", "a = archive\r\nb = 2\r\n");
    WriteBytes(folder / "QelLib.cfg", "a = disk\n");
    PVFSMgr vfs;
    PConfig config;
    config.AddOpt("old", "x", 1);

    // The file system has no archive yet, so the full path is opened on disk. The 0 keeps the
    // option that was there before.
    config.Load((folder / "QelLib.cfg").c_str(), 0, vfs);
    EXPECT_EQ((Options{{"old", "x"}, {"a", "disk"}}), Contents(config));

    vfs.AddArchive(new PArchiveDIR((folder / "data").c_str()));
    // The archive is rooted at the data folder, so the bare file name finds its copy there. The
    // option a takes the new value in its old place, and b is appended.
    config.Load("QelLib.cfg", 0, vfs);
    EXPECT_EQ((Options{{"old", "x"}, {"a", "archive"}, {"b", "2"}}), Contents(config));

    // The 1 drops the earlier options before loading, which is why old is gone.
    config.Load("QelLib.cfg", 1, vfs);
    EXPECT_EQ((Options{{"a", "archive"}, {"b", "2"}}), Contents(config));
}

TEST(PConfig, LoadWithoutFileSystemUsesTheEngineCores)
{
    const TempFolder folder;
    WriteBytes(folder / "data/QelLib.cfg", "a = core\n");
    PCore::GetInstance().GetVFSMgr()->AddArchive(new PArchiveDIR((folder / "data").c_str()));
    PConfig config;
    config.Load("QelLib.cfg", 1);
    EXPECT_EQ((Options{{"a", "core"}}), Contents(config));
    // The core is shared by the whole process, so it is shut down here to keep an archive on a
    // temporary folder away from later tests.
    PCore::Shutdown();
}

TEST(PConfig, LoadReportsAnArchiveThatHandsOutNoData)
{
    const TempFolder folder;
    paq::PaqWriter writer;
    writer.AddMember("QelLib.cfg", "a = 1\n");
    std::string error;
    ASSERT_TRUE(writer.WriteFile(folder / "cfg.paq", error));
    PVFSMgr vfs;
    vfs.AddArchive(new PArchivePAQ((folder / "cfg.paq").c_str()));
    // The pack loses its data after it was opened: it still lists the file but cannot read it.
    WriteBytes(folder / "cfg.paq", "PQ");
    PConfig config;
    EXPECT_EQ("VFS error: Couldn't load configuration \"QelLib.cfg\"",
              ThrownMessage([&] { config.Load("QelLib.cfg", 1, vfs); }));
}

TEST(PConfig, StoreWritesLinesThatLoadBackInOrder)
{
    const TempFolder folder;
    PConfig config;
    config.AddOpt("renderer.width", "1024", 1);
    config.AddOpt("title", "two words", 1);
    config.AddOpt("quote", "say \"hi\"", 1);
    ASSERT_EQ(1, config.Store((folder / "out.cfg").c_str()));
    // Store wraps each value in quotes and ends lines with a carriage return and a line feed.
    // Quotes inside a value are written as they are.
    EXPECT_EQ("renderer.width = \"1024\"\r\ntitle = \"two words\"\r\nquote = \"say \"hi\"\"\r\n",
              ReadBytes(folder / "out.cfg"));

    PConfig back;
    back.LoadFromFile((folder / "out.cfg").c_str());
    // The quote in front of hi ends the value when it is read back, so only "say " survives.
    // Values without quotes return unchanged.
    EXPECT_EQ((Options{{"renderer.width", "1024"}, {"title", "two words"}, {"quote", "say "}}),
              Contents(back));
}

TEST(PConfig, StoreReportsAFileItCannotWrite)
{
    const TempFolder folder;
    PConfig config;
    config.AddOpt("a", "1", 1);
    // Store does not create missing folders and reports the failure by returning 0, where loading
    // throws.
    EXPECT_EQ(0, config.Store((folder / "no/such/folder.cfg").c_str()));
}

TEST(PConfig, CountsHoldWithinWhatTheCallerCanUse)
{
    const struct
    {
        const char* line;
        uint32_t count;
    } cases[] = {
        {"", 20},       {"n = 7", 7},    {"n = 7 segments", 7},  {"n = 0", 0},
        {"n = 31", 31}, {"n = 32", 31},  {"n = 2000000000", 31}, {"n = 99999999999", 31},
        {"n = -1", 0},  {"n = many", 0},
    };
    for (const auto& c : cases)
    {
        PConfig config;
        LoadText(config, c.line);
        // The arguments are the name, the default for a missing option and the upper limit. The -1
        // has to be judged as a signed number: taken from GetInt as 4294967295 it would be held at
        // 31 instead of 0.
        EXPECT_EQ(c.count, config.GetCount("n", 20, 31)) << c.line;
    }
}

TEST(PConfig, MeasuresHoldWithinWhatTheScreenCanShow)
{
    // The value 1e39 exceeds the float range and ends at the limit like infinity. NaN compares
    // false with both bounds, so it needs an outcome of its own, which is 0.
    const struct
    {
        const char* line;
        float measure;
    } cases[] = {
        {"", 30.0f},           {"n = 12.5", 12.5f},    {"n = 0", 0.0f},      {"n = 384", 384.0f},
        {"n = 384.5", 384.0f}, {"n = 100000", 384.0f}, {"n = 1e39", 384.0f}, {"n = inf", 384.0f},
        {"n = -2", 0.0f},      {"n = -inf", 0.0f},     {"n = nan", 0.0f},    {"n = wide", 0.0f},
    };
    for (const auto& c : cases)
    {
        PConfig config;
        LoadText(config, c.line);
        EXPECT_EQ(c.measure, config.GetMeasure("n", 30.0f, 384.0f)) << c.line;
    }
}

// An empty reason means success, and a missing file counts as that, with empty text. On a refusal
// the caller's text is emptied too, so nothing from an earlier read can be mistaken for the file.
// A FIFO without a writer can block on opening and /dev/zero has no end, so the kind of file must
// be settled before reading.
TEST(PConfig, OnlyARegularUserFileOfAConfigurationsSizeIsRead)
{
    namespace fs = std::filesystem;
    const TempFolder folder;
    const std::string path = folder / "QelLib.cfg";
    const std::string tooLarge = "it holds more than 1048576 bytes";
    const std::string special = "it is not a regular file (a folder, a pipe or a device)";
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::string reason;
        size_t bytes;
    } cases[] = {
        {"missing", [] {}, "", 0},
        {"small", [&] { WriteBytes(path, "game.language 2\n"); }, "", 16},
        {"exactly the limit",
         [&] { WriteBytes(path, std::string(PConfig::MAX_USER_FILE_SIZE, '#')); }, "",
         PConfig::MAX_USER_FILE_SIZE},
        {"a byte past the limit",
         [&] { WriteBytes(path, std::string(PConfig::MAX_USER_FILE_SIZE + 1, '#')); }, tooLarge, 0},
        {"sparse 2 GB",
         [&]
         {
             WriteBytes(path, "");
             // Growing an empty file this way reserves almost no disk space on file systems with
             // sparse files. The size is 2147483648 bytes, one more than a signed 32-bit integer
             // holds, and the wide type keeps the shift from overflowing.
             fs::resize_file(path, uintmax_t{2} << 30);
         },
         tooLarge, 0},
        {"folder", [&] { fs::create_directories(path); }, special, 0},
        {"FIFO", [&] { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); }, special, 0},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", path); }, special, 0},
    };
    for (const auto& c : cases)
    {
        // Each case may leave a file, folder, FIFO or link at the same path. A link is removed
        // itself and its target is left alone.
        fs::remove_all(path);
        c.make();
        std::string text = "left from before";
        EXPECT_EQ(c.reason, PConfig::ReadUserFile(path.c_str(), text).Str()) << c.what;
        EXPECT_EQ(c.bytes, text.size()) << c.what;
    }
}
