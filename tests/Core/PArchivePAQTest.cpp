/*
 * Writes packs with the project's own writer or byte by byte, opens them with the reader and
 * compares what comes back. A pack is a 16-byte header, member data, and a directory of 264-byte
 * entries that the header points to. Opening checks the directory and throws on damage, while a
 * file that is absent or not a regular file merely leaves the archive unopened. Load gives the
 * caller a copy; GetBuffer and the preload calls keep members in memory, where they are counted
 * and later served without the disk.
 */
#include "Core/PArchivePAQ.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "Core/PException.h"
#include "Core/PUtils.h"
#include "paq/PaqWriter.h"
#include "support/ArchiveLoads.h"
#include "support/TestFiles.h"

namespace
{
using Members = std::vector<std::pair<std::string, std::string>>;

// A refused name is reported with EXPECT_TRUE because the ASSERT macros return without a value and
// cannot be used in a function that returns one.
std::string BuildPack(const Members& members)
{
    paq::PaqWriter writer;
    for (const auto& [name, bytes] : members)
    {
        EXPECT_TRUE(writer.AddMember(name, bytes)) << name;
    }
    return writer.Build();
}

// The file name is fixed, so a second pack in the same folder would overwrite the first. A test
// that needs two packs at once uses two folders.
std::string WritePack(const TempFolder& folder, const Members& members)
{
    const std::string path = folder / "test.paq";
    WriteBytes(path, BuildPack(members));
    return path;
}

class RecordingIndicator : public PProgressIndicator
{
public:
    // The caption is copied at each call, as the archive changes it from member to member.
    void OnProgress(float fraction) override { calls.emplace_back(caption.Str(), fraction); }
    std::vector<std::pair<std::string, float>> calls;
};
} // namespace

TEST(PArchivePAQ, WrittenMembersReadBackIgnoringLetterCase)
{
    const TempFolder folder;
    PArchivePAQ archive(WritePack(folder, {{"Lua/MenuMain.LUA", "print(1)"},
                                           {"b.bin", std::string("\x01\x00\x02", 3)}})
                            .c_str());
    ASSERT_EQ(1, archive.IsArchiveOpened());
    for (const char* name : {"lua/menumain.lua", "LUA/MENUMAIN.LUA", "Lua/MenuMain.LUA"})
    {
        EXPECT_EQ(1, archive.Find(name)) << name;
        const Loaded loaded = LoadMember(archive, name);
        EXPECT_EQ(1, loaded.result);
        EXPECT_EQ("print(1)", loaded.bytes);
    }
    // The length is given because the content holds a zero byte, at which a plain literal would
    // end.
    EXPECT_EQ(std::string("\x01\x00\x02", 3), LoadMember(archive, "B.BIN").bytes);
    // The whole name has to match; leaving out the extension is a miss.
    EXPECT_EQ(0, archive.Find("lua/menumain"));
    // The ends of the alphabet in either case, in the pack and in the name asked for.
    const TempFolder edges;
    PArchivePAQ alphabet(WritePack(edges, {{"Az/zA.zip", "z"}}).c_str());
    for (const char* name : {"az/za.zip", "AZ/ZA.ZIP", "aZ/Za.ZiP"})
    {
        EXPECT_EQ(1, alphabet.Find(name)) << name;
        EXPECT_EQ("z", LoadMember(alphabet, name).bytes) << name;
    }
    EXPECT_EQ(0, archive.Find(std::string(300, 'a').c_str()));
    // A name as long as the directory's field leaves no room for its end.
    EXPECT_EQ(0, archive.Find(std::string(paq::NAME_SIZE, 'a').c_str()));
}

TEST(PArchivePAQ, TheWriterLaysOutBytesExactlyAndTheReaderTakesTheDirectoryFromAnywhere)
{
    // Fills a name up to the 256 bytes of its directory field with zeros, the first of which ends
    // it.
    const auto name = [](const std::string& text)
    { return text + std::string(256 - text.size(), '\0'); };
    // The first 8 bytes of a pack. The entry count and the directory's offset follow, 4 bytes each
    // with the low byte first.
    const std::string header = std::string("PQ\x01\x00\x00\x00\x00\x00", 8);
    // One member "Ab" of two bytes: the data right behind the header, then the directory.
    const std::string written = header + std::string("\x01\x00\x00\x00\x12\x00\x00\x00", 8) + "xy" +
                                name("Ab") + std::string("\x02\x00\x00\x00\x10\x00\x00\x00", 8);
    // The data starts at 16 and takes 2 bytes, so the directory is at 18, the 0x12 in the header.
    // The entry gives size 2, then offset 0x10.
    EXPECT_EQ(written, BuildPack({{"Ab", "xy"}}));

    // The directory first, then a gap, then the data of two members in the other order.
    const std::string handMade =
        header + std::string("\x02\x00\x00\x00\x10\x00\x00\x00", 8) + name("First") +
        std::string("\x03\x00\x00\x00\x24\x02\x00\x00", 8) + name("second") +
        std::string("\x02\x00\x00\x00\x21\x02\x00\x00", 8) + "-22-111";
    // The directory fills 16 to 0x21f, as 2 * 264 is 528. After a dash at 0x220 come \"22\" at
    // 0x221, another dash, and \"111\" at 0x224, which ends at 0x227.
    ASSERT_EQ(0x227u, handMade.size());
    const TempFolder folder;
    WriteBytes(folder / "hand.paq", handMade);
    PArchivePAQ archive((folder / "hand.paq").c_str());
    EXPECT_EQ("111", LoadMember(archive, "first").bytes);
    EXPECT_EQ("22", LoadMember(archive, "SECOND").bytes);
}

TEST(PArchivePAQ, MissingMemberLoadsAsNullAndLeavesGetBufferOutputsAlone)
{
    const TempFolder folder;
    PArchivePAQ archive(WritePack(folder, {{"a", "1"}}).c_str());
    const Loaded loaded = LoadMember(archive, "b");
    EXPECT_EQ(0, loaded.result);
    EXPECT_FALSE(loaded.hasBlock);

    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    uint32_t size = 77;
    archive.GetBuffer("b", &buffer, &size);
    // An unknown name leaves the outputs as they were, unlike the folder archive, whose GetBuffer
    // writes null and zero.
    EXPECT_EQ(&marker, buffer);
    EXPECT_EQ(77u, size);
}

TEST(PArchivePAQ, EmptyMemberGivesABlockOfSizeZero)
{
    const TempFolder folder;
    PArchivePAQ archive(WritePack(folder, {{"empty.txt", ""}, {"after", "x"}}).c_str());
    // The block is there though it holds nothing, so an empty member can be told from a missing
    // one.
    const Loaded loaded = LoadMember(archive, "empty.txt");
    EXPECT_EQ(1, loaded.result);
    EXPECT_TRUE(loaded.hasBlock);
    EXPECT_EQ("", loaded.bytes);
    EXPECT_EQ("x", LoadMember(archive, "after").bytes);
}

TEST(PArchivePAQ, DuplicateNamesServeTheFirstAndPreloadFileTakesTheNextUnloaded)
{
    const TempFolder folder;
    PArchivePAQ archive(
        WritePack(folder, {{"Same", "first"}, {"same", "second"}, {"other", "o"}}).c_str());
    EXPECT_EQ("first", LoadMember(archive, "same").bytes);

    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // GetBuffer brings the first of the two equal names into memory and keeps it there.
    archive.GetBuffer("SAME", &buffer, &size);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ("first", std::string(reinterpret_cast<char*>(buffer), size));

    // With the first in memory, PreloadFile loads the second, so a full preload reads only the
    // third member.
    archive.PreloadFile("same");
    RecordingIndicator indicator;
    archive.PreloadAll(&indicator);
    ASSERT_EQ(1u, indicator.calls.size());
    EXPECT_EQ("other", indicator.calls[0].first);
    // The fraction is the number of members read by this call over the number in the pack, so one
    // read out of three gives 1/3 although the member is the last.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, indicator.calls[0].second);
    EXPECT_EQ("first", LoadMember(archive, "same").bytes);
}

TEST(PArchivePAQ, PreloadAllReportsEachMemberAfterReadingIt)
{
    const TempFolder folder;
    PArchivePAQ archive(
        WritePack(folder, {{"A.txt", "a"}, {"b.txt", "bb"}, {"c.txt", ""}, {"d.txt", "dddd"}})
            .c_str());
    RecordingIndicator indicator;
    archive.PreloadAll(&indicator);
    // The captions are the names in lower case, so A.txt is reported as a.txt. The empty member
    // counts as a step like the others.
    const std::vector<std::pair<std::string, float>> expected = {
        {"a.txt", 0.25f}, {"b.txt", 0.5f}, {"c.txt", 0.75f}, {"d.txt", 1.0f}};
    EXPECT_EQ(expected, indicator.calls);

    RecordingIndicator again;
    archive.PreloadAll(&again);
    // With each member already in memory there is nothing to read, and so nothing to report.
    EXPECT_TRUE(again.calls.empty());
    // The indicator is optional.
    archive.PreloadAll(nullptr);
}

TEST(PArchivePAQ, PreloadedMembersAreServedFromMemory)
{
    const TempFolder folder;
    const std::string path = WritePack(folder, {{"a", "alpha"}, {"b", "beta"}});
    PArchivePAQ archive(path.c_str());
    archive.PreloadAll(nullptr);
    // Emptying the file on the disk does not reach preloaded members.
    WriteBytes(path, "");

    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint32_t size = 0;
    archive.GetBuffer("a", &first, &size);
    archive.GetBuffer("A", &second, nullptr);
    ASSERT_NE(nullptr, first);
    // Both spellings lead to the same member, and the block is the archive's own, so the test does
    // not free it.
    EXPECT_EQ(first, second);
    EXPECT_EQ("alpha", std::string(reinterpret_cast<char*>(first), size));

    uint8_t* copyA = nullptr;
    uint8_t* copyB = nullptr;
    ASSERT_EQ(1, archive.Load("a", &copyA, nullptr));
    ASSERT_EQ(1, archive.Load("a", &copyB, nullptr));
    const std::unique_ptr<uint8_t[]> ownA(copyA);
    const std::unique_ptr<uint8_t[]> ownB(copyB);
    // Each Load makes a new copy, separate from the other and from the block in memory. The caller
    // may change or free it without harm to the cache.
    EXPECT_NE(copyA, copyB);
    EXPECT_NE(first, copyA);
    EXPECT_EQ("beta", LoadMember(archive, "b").bytes);
}

TEST(PArchivePAQ, AMemberThatCanNoLongerBeReadIsAFailedLoad)
{
    const TempFolder folder;
    const std::string path = WritePack(folder, {{"a", "alpha"}, {"b", "beta"}});
    PArchivePAQ archive(path.c_str());
    // Load does not keep the member in memory: the GetBuffer of the same name at the end has to go
    // back to the file, and fails.
    EXPECT_EQ("alpha", LoadMember(archive, "a").bytes);
    // The file shrinks under the open archive: the members now lie past its end.
    WriteBytes(path, std::string("PQ\x01\x00", 4));

    const Loaded loaded = LoadMember(archive, "b");
    EXPECT_EQ(0, loaded.result);
    EXPECT_FALSE(loaded.hasBlock);

    RecordingIndicator indicator;
    archive.PreloadAll(&indicator);
    // A member that could not be read is not reported as progress.
    EXPECT_TRUE(indicator.calls.empty());
    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    archive.GetBuffer("a", &buffer, nullptr);
    // The name is known but its bytes cannot be read, so the output becomes null. Only an unknown
    // name leaves it untouched.
    EXPECT_EQ(nullptr, buffer);
}

TEST(PArchivePAQ, MissingFileFolderOrPipeGivesAnUnopenedArchive)
{
    const TempFolder folder;
    WriteBytes(folder / "sub.paq/a", "a");
    // The pipe has no writer, and a blocking open would wait for one, so the test ends only if the
    // constructor does not get stuck there.
    ASSERT_EQ(0, mkfifo((folder / "pipe.paq").c_str(), 0600));
    for (const char* name : {"none.paq", "sub.paq", "pipe.paq"})
    {
        PArchivePAQ archive((folder / name).c_str());
        // These cases do not throw. The caller has to ask whether the archive opened, and lookups
        // on an unopened one find nothing and leave the outputs alone.
        EXPECT_EQ(0, archive.IsArchiveOpened()) << name;
        EXPECT_EQ(folder / name, std::string(archive.GetName()));
        EXPECT_EQ(0, archive.Find("a")) << name;
        uint8_t marker = 0;
        uint8_t* buffer = &marker;
        uint32_t size = 5;
        EXPECT_EQ(0, archive.Load("a", &buffer, &size)) << name;
        EXPECT_EQ(&marker, buffer) << name;
        EXPECT_EQ(5u, size) << name;
        RecordingIndicator indicator;
        archive.PreloadAll(&indicator);
        EXPECT_TRUE(indicator.calls.empty()) << name;
    }
}

TEST(PArchivePAQ, ShortFilesThatAgreeWithTheSignatureAreEmptyPacks)
{
    const TempFolder folder;
    // The signature is compared only as far as the file reaches, so even an empty file passes. The
    // last one stops before the entry count and therefore has no members; the four bytes behind
    // its signature are not checked.
    for (const std::string& bytes : {std::string(), std::string("P"), std::string("PQ"),
                                     std::string("PQ\x01\x00\x07\x07\x07\x07", 8)})
    {
        WriteBytes(folder / "short.paq", bytes);
        PArchivePAQ archive((folder / "short.paq").c_str());
        EXPECT_EQ(1, archive.IsArchiveOpened()) << bytes.size();
        EXPECT_EQ(0, archive.Find("a"));
    }
}

TEST(PArchivePAQ, DamagedFilesFailToOpenWithTheArchiveError)
{
    const std::string good = BuildPack({{"first", "12345678"}, {"second", "abc"}});
    // The data is 8 + 3 = 11 bytes long, so the directory starts at 27 and its second entry at
    // 291. The whole file has 555 bytes.
    const size_t directory = paq::HEADER_SIZE + 11;
    const size_t second = directory + paq::ENTRY_SIZE;
    // Returns a copy of the good pack with one 32-bit number replaced, so that each case has a
    // single fault.
    const auto patched = [&good](size_t at, uint32_t value)
    {
        std::string bytes = good;
        PutU32(bytes, at, value);
        return bytes;
    };
    std::string unterminated = good;
    // The name field is filled to its last byte, which leaves no zero to end the name.
    unterminated.replace(directory, paq::NAME_SIZE, std::string(paq::NAME_SIZE, 'n'));
    // The sizes sit close to the limits. The second member starts at 24, so a size of 532 ends at
    // 556, one byte too far. A size of 0xfffffff0 added to 24 in 32 bits would wrap to 8 and seem
    // to fit.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong first byte", "XQ" + good.substr(2)},
        {"wrong second byte", "PX" + good.substr(2)},
        {"more entries than the file holds", patched(8, 3)},
        {"entry count that overflows", patched(8, 0xffffffffu)},
        {"directory past the end", patched(12, 100000)},
        {"directory running past the end", patched(12, directory + 8)},
        {"member offset past the end", patched(second + 260, 1000)},
        {"member size past the end",
         patched(second + 256, static_cast<uint32_t>(good.size() - (paq::HEADER_SIZE + 8) + 1))},
        {"member size and offset that wrap", patched(second + 256, 0xfffffff0u)},
        {"name without terminator", unterminated},
        {"header cut inside the entry count", good.substr(0, 10)},
        {"directory cut short", good.substr(0, good.size() - 1)},
    };
    const TempFolder folder;
    const std::string path = folder / "bad.paq";
    for (const auto& c : cases)
    {
        WriteBytes(path, c.bytes);
        try
        {
            PArchivePAQ archive(path.c_str());
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << c.what << ": opened";
        }
        catch (const PException& e)
        {
            EXPECT_EQ("Invalid PAQ archive file: \"" + path + "\"", e.GetMessage().Str()) << c.what;
            EXPECT_EQ("Core/PArchivePAQ.cpp", e.GetFile().Str());
            EXPECT_EQ(0u, e.GetCode());
        }
    }
}

TEST(PArchivePAQ, AFolderPackedByTheWriterReadsBackWhole)
{
    const TempFolder folder;
    WriteBytes(folder / "in/lua/MenuMain.lua", "menu");
    WriteBytes(folder / "in/empty.txt", "");
    // The first byte is zero, so a step that treated the content as a C string would lose all of
    // it.
    WriteBytes(folder / "in/b.bin", std::string("\x00\x01", 2));
    paq::PaqWriter writer;
    std::string error;
    ASSERT_TRUE(paq::AddFolder(writer, folder / "in", error)) << error;
    ASSERT_TRUE(writer.WriteFile(folder / "out.paq", error)) << error;
    // The folder lua is not a member of its own; it lives on only in the name of the file inside
    // it.
    EXPECT_EQ(3u, writer.GetMemberCount());

    PArchivePAQ archive((folder / "out.paq").c_str());
    RecordingIndicator indicator;
    archive.PreloadAll(&indicator);
    // Members are stored in byte order of their names, relative to the folder.
    const std::vector<std::pair<std::string, float>> expected = {
        {"b.bin", 1.0f / 3.0f}, {"empty.txt", 2.0f / 3.0f}, {"lua/menumain.lua", 1.0f}};
    EXPECT_EQ(expected, indicator.calls);
    EXPECT_EQ("menu", LoadMember(archive, "lua/MenuMain.lua").bytes);
    EXPECT_EQ(std::string("\x00\x01", 2), LoadMember(archive, "b.bin").bytes);
    EXPECT_EQ("", LoadMember(archive, "empty.txt").bytes);
}

TEST(PArchivePAQ, TheWriterRefusesNamesThePackCannotHold)
{
    paq::PaqWriter writer;
    EXPECT_FALSE(writer.AddMember("", "x"));
    // 256 bytes would fill the field and leave no room for the terminator, so 255 is the longest
    // name.
    EXPECT_FALSE(writer.AddMember(std::string(256, 'n'), "x"));
    // A zero inside the name would end it early, and the reader would know the member as \"a\".
    EXPECT_FALSE(writer.AddMember(std::string("a\0b", 3), "x"));
    EXPECT_TRUE(writer.AddMember(std::string(255, 'n'), "x"));
    // A refused member leaves nothing behind in the writer.
    EXPECT_EQ(1u, writer.GetMemberCount());
}

TEST(PArchivePAQ, MembersThatShareBytesAreRefusedSoPreloadingStaysWithinTheFile)
{
    // Eight data bytes behind the header, then one directory entry per range (offset, size).
    const auto pack = [](const std::vector<std::pair<uint32_t, uint32_t>>& ranges)
    {
        std::string bytes =
            std::string("PQ\x01\x00\x00\x00\x00\x00", 8) + std::string(8, '\0') + "01234567";
        PutU32(bytes, 8, static_cast<uint32_t>(ranges.size()));
        PutU32(bytes, 12, static_cast<uint32_t>(bytes.size()));
        for (size_t i = 0; i < ranges.size(); ++i)
        {
            std::string record(paq::ENTRY_SIZE, '\0');
            record[0] = static_cast<char>('a' + i);
            // An entry stores the size before the offset, the reverse of the order in a range.
            PutU32(record, paq::NAME_SIZE, ranges[i].second);
            PutU32(record, paq::NAME_SIZE + 4, ranges[i].first);
            bytes += record;
        }
        return bytes;
    };
    // Two members overlap if they have a byte in common: 16 with size 5 reaches byte 20, where the
    // other begins, while size 4 stops at 19. Empty members cover no byte and so never overlap.
    // Lying over the directory is allowed, since only members are held against each other.
    const struct
    {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        bool opens;
    } cases[] = {
        {"two entries on the same bytes", {{16, 8}, {16, 8}}, false},
        {"one member inside another", {{16, 8}, {18, 2}}, false},
        {"members sharing one byte", {{20, 4}, {16, 5}}, false},
        {"one of many entries on a used byte", {{16, 1}, {17, 1}, {18, 1}, {17, 2}}, false},
        {"members side by side", {{20, 4}, {16, 4}}, true},
        {"empty members anywhere", {{16, 0}, {16, 8}, {20, 0}, {20, 0}}, true},
        {"a member over the directory", {{16, 8}, {24, 16}}, true},
    };
    const TempFolder folder;
    const std::string path = folder / "ranges.paq";
    for (const auto& c : cases)
    {
        const std::string bytes = pack(c.ranges);
        WriteBytes(path, bytes);
        try
        {
            PArchivePAQ archive(path.c_str());
            EXPECT_TRUE(c.opens) << c.what;
            archive.PreloadAll(nullptr);
            // As no byte belongs to two members, their sizes together cannot exceed the file. Two
            // entries on the same 8 bytes would otherwise take 16 in memory, and more entries
            // would multiply it further.
            EXPECT_LE(archive.GetPreloadedBytes(), bytes.size()) << c.what;
        }
        catch (const PException& e)
        {
            EXPECT_FALSE(c.opens) << c.what;
            EXPECT_EQ("Invalid PAQ archive file: \"" + path + "\"", e.GetMessage().Str()) << c.what;
        }
    }
}

TEST(PArchivePAQ, ThePreloadedByteCountGrowsOncePerMemberHeldInMemory)
{
    const TempFolder folder;
    PArchivePAQ archive(
        WritePack(folder, {{"a", "12345"}, {"empty", ""}, {"b", "xyz"}, {"A", "dup"}}).c_str());
    EXPECT_EQ(0u, archive.GetPreloadedBytes());
    EXPECT_EQ("12345", LoadMember(archive, "a").bytes);
    // Load hands its copy to the caller and keeps nothing, so the count stays at zero.
    EXPECT_EQ(0u, archive.GetPreloadedBytes());
    archive.PreloadFile("a");
    EXPECT_EQ(5u, archive.GetPreloadedBytes());
    uint8_t* buffer = nullptr;
    archive.GetBuffer("B", &buffer, nullptr);
    // The 3 bytes of b join the 5 of a, as GetBuffer also keeps what it reads.
    EXPECT_EQ(8u, archive.GetPreloadedBytes());
    archive.PreloadAll(nullptr);
    archive.PreloadAll(nullptr);
    // The first full preload adds the empty member with 0 bytes and the duplicate A with 3, which
    // makes 11. The second finds everything in memory and adds nothing.
    EXPECT_EQ(11u, archive.GetPreloadedBytes());
}
