#include "Core/PArchiveZIP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

#include "support/ArchiveLoads.h"
#include "support/TestFiles.h"

namespace
{
struct ZipMember
{
    std::string name;
    std::string bytes;
    bool deflate;
};

void WriteZip(const std::string& path, const std::vector<ZipMember>& members)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zip);
    for (const ZipMember& member : members)
    {
        zip_fileinfo info{};
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr,
                                              0, nullptr, member.deflate ? Z_DEFLATED : 0,
                                              member.deflate ? Z_BEST_COMPRESSION : 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, member.bytes.data(),
                                              static_cast<unsigned>(member.bytes.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
}

std::string Repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
    {
        out += piece;
    }
    return out;
}
} // namespace

TEST(PArchiveZIP, ServesStoredDeflatedAndEmptyMembersWrittenByMinizip)
{
    const TempFolder folder;
    const std::string text = Repeated("a line of text that repeats\n", 200);
    WriteZip(folder / "t.zip", {{"Lua/Menu.lua", text, true},
                                {"raw.bin", std::string("\x00\x01\x02", 3), false},
                                {"empty", "", true}});
    PArchiveZIP archive((folder / "t.zip").c_str());
    ASSERT_EQ(1, archive.IsArchiveOpened());
    // The file system finds an archive again by the path it was opened with.
    EXPECT_EQ(folder / "t.zip", std::string(archive.GetName()));
    EXPECT_EQ(1, archive.Find("Lua/Menu.lua"));
    EXPECT_EQ(text, LoadMember(archive, "Lua/Menu.lua").bytes);
    EXPECT_EQ(std::string("\x00\x01\x02", 3), LoadMember(archive, "raw.bin").bytes);
    const Loaded empty = LoadMember(archive, "empty");
    EXPECT_EQ(1, empty.result);
    EXPECT_EQ("", empty.bytes);
}

namespace
{
// Bytes that deflate cannot shrink, so that stored and deflated members are about as long.
std::string Noise(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    for (char& c : out)
    {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}
} // namespace

TEST(PArchiveZIP, MembersOfEverySizeAroundTheReadBlockComeBackWhole)
{
    // The reader keeps 16 KiB of the file at a time: members and directory records end before, on
    // and after its edges, and a directory of many records spans several blocks.
    const TempFolder folder;
    std::vector<ZipMember> members;
    const size_t sizes[] = {0, 1, 16383, 16384, 16385, 32769, 100000};
    for (const size_t size : sizes)
    {
        for (const bool deflate : {false, true})
        {
            members.push_back({(deflate ? "deflated/" : "stored/") + std::to_string(size),
                               Noise(size, static_cast<uint32_t>(size)), deflate});
        }
    }
    for (int i = 0; i < 400; ++i)
    {
        members.push_back({"small/member-with-a-long-name-" + std::to_string(i),
                           Repeated("x", i % 7), i % 2 == 0});
    }
    WriteZip(folder / "t.zip", members);
    PArchiveZIP archive((folder / "t.zip").c_str());
    ASSERT_EQ(1, archive.IsArchiveOpened());
    // Backwards, so that every record is sought before the one it follows.
    for (auto member = members.rbegin(); member != members.rend(); ++member)
    {
        EXPECT_EQ(1, archive.Find(member->name.c_str())) << member->name;
        const Loaded loaded = LoadMember(archive, member->name.c_str());
        EXPECT_EQ(1, loaded.result) << member->name;
        EXPECT_TRUE(loaded.bytes == member->bytes) << member->name;
    }
}

TEST(PArchiveZIP, NamesAreComparedExactly)
{
    const TempFolder folder;
    // A member name of 256 bytes or more is never found, as the reader of the format would not.
    const std::string longest(255, 'l');
    const std::string tooLong(256, 't');
    WriteZip(folder / "t.zip",
             {{"Lua/Menu.lua", "x", false}, {longest, "255", false}, {tooLong, "256", false}});
    PArchiveZIP archive((folder / "t.zip").c_str());
    const struct
    {
        std::string name;
        Loaded loaded;
    } cases[] = {
        {"Lua/Menu.lua", {1, true, "x"}},
        {"lua/menu.lua", {0, false, ""}},
        {"Lua/Menu.lua ", {0, false, ""}},
        {"Lua/Menu", {0, false, ""}},
        {longest, {1, true, "255"}},
        {tooLong, {0, false, ""}},
        {std::string(300, 'a'), {0, false, ""}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.loaded.result, archive.Find(c.name.c_str())) << c.name;
        const Loaded loaded = LoadMember(archive, c.name.c_str());
        EXPECT_EQ(c.loaded.result, loaded.result) << c.name;
        EXPECT_EQ(c.loaded.hasBlock, loaded.hasBlock) << c.name;
        EXPECT_EQ(c.loaded.bytes, loaded.bytes) << c.name;
    }
}

TEST(PArchiveZIP, ServesFilesPackedByTheZipCommand)
{
    const TempFolder folder;
    const std::string text = Repeated("deflate me please ", 500);
    WriteBytes(folder / "in/data/a.txt", text);
    WriteBytes(folder / "in/data/sub/b.bin", std::string("\x00\xff", 2));
    const std::string command = "cd '" + folder / "in" + "' && zip -q -r ../made.zip data";
    ASSERT_EQ(0, std::system(command.c_str()));
    PArchiveZIP archive((folder / "made.zip").c_str());
    ASSERT_EQ(1, archive.IsArchiveOpened());
    EXPECT_EQ(text, LoadMember(archive, "data/a.txt").bytes);
    EXPECT_EQ(std::string("\x00\xff", 2), LoadMember(archive, "data/sub/b.bin").bytes);
    // Folders are members of their own, of size 0.
    EXPECT_EQ(1, archive.Find("data/sub/"));
}

TEST(PArchiveZIP, MissingFileFolderOrPipeGivesAnUnopenedArchive)
{
    const TempFolder folder;
    WriteBytes(folder / "sub.zip/x", "x");
    ASSERT_EQ(0, mkfifo((folder / "pipe.zip").c_str(), 0600));
    for (const char* name : {"none.zip", "sub.zip", "pipe.zip"})
    {
        PArchiveZIP archive((folder / name).c_str());
        EXPECT_EQ(0, archive.IsArchiveOpened()) << name;
        EXPECT_EQ(0, archive.Find("a")) << name;
        const Loaded loaded = LoadMember(archive, "a");
        EXPECT_EQ(0, loaded.result) << name;
        EXPECT_TRUE(loaded.hasBlock) << name; // left untouched
    }
}

TEST(PArchiveZIP, HoldsNothingInMemory)
{
    const TempFolder folder;
    WriteZip(folder / "t.zip", {{"a", "alpha", false}});
    PArchiveZIP archive((folder / "t.zip").c_str());
    archive.PreloadAll(nullptr);
    archive.PreloadFile("a");
    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    uint32_t size = 4;
    archive.GetBuffer("a", &buffer, &size);
    EXPECT_EQ(&marker, buffer);
    EXPECT_EQ(4u, size);
}

TEST(PArchiveZIP, DamagedMembersAreFailedLoads)
{
    const TempFolder folder;
    const std::string stored = "stored member bytes";
    const std::string text = Repeated("compressible text ", 300);
    WriteZip(folder / "good.zip", {{"stored", stored, false}, {"deflated", text, true}});
    const std::string good = ReadBytes(folder / "good.zip");
    const size_t storedAt = good.find(stored);
    ASSERT_NE(std::string::npos, storedAt);
    // The deflated data follows its local header (30 bytes and the name).
    const size_t deflatedHeader = good.find("PK\x03\x04", storedAt);
    const size_t deflatedAt = deflatedHeader + 30 + 8;
    const size_t centralDeflated = good.rfind("PK\x01\x02");

    std::string crc = good;
    crc[storedAt] ^= 0x20;
    std::string garbled = good;
    for (size_t i = deflatedAt + 2; i < deflatedAt + 12; ++i)
    {
        garbled[i] = static_cast<char>(0xff);
    }
    std::string huge = good;
    PutU32(huge, deflatedHeader + 22, 0x7fffffffu);
    PutU32(huge, centralDeflated + 24, 0x7fffffffu);
    std::string shortened = good;
    PutU32(shortened, deflatedHeader + 22, static_cast<uint32_t>(text.size() + 100));
    PutU32(shortened, centralDeflated + 24, static_cast<uint32_t>(text.size() + 100));

    const struct
    {
        const char* what;
        std::string bytes;
        const char* member;
    } cases[] = {
        {"stored bytes that fail the CRC", crc, "stored"},
        {"deflate stream that does not inflate", garbled, "deflated"},
        {"size claim the data cannot hold", huge, "deflated"},
        {"member shorter than its size", shortened, "deflated"},
    };
    for (const auto& c : cases)
    {
        WriteBytes(folder / "bad.zip", c.bytes);
        PArchiveZIP archive((folder / "bad.zip").c_str());
        ASSERT_EQ(1, archive.IsArchiveOpened()) << c.what;
        const Loaded loaded = LoadMember(archive, c.member);
        EXPECT_EQ(0, loaded.result) << c.what;
        EXPECT_FALSE(loaded.hasBlock) << c.what;
    }
}

namespace
{
// Lets the address space grow by at most that many bytes more, so that an allocation sized by a
// claim larger than that fails, ending the process, instead of passing unseen.
bool CapAddressSpaceGrowth(uint64_t bytes)
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    rlimit cap{};
    if (!(statm >> pages) || getrlimit(RLIMIT_AS, &cap) != 0)
    {
        return false;
    }
    const uint64_t limit = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + bytes;
    cap.rlim_cur = std::min<rlim_t>(limit, cap.rlim_max);
    return setrlimit(RLIMIT_AS, &cap) == 0;
}
} // namespace

TEST(PArchiveZIP, ACompressedSizeBeyondTheFileIsRefusedBeforeAnyBlockIsMade)
{
    const TempFolder folder;
    const std::string stored = "stored member bytes";
    // The member after it gives a whole read block behind the stored bytes, so that a claim not
    // held against the file would be read and served.
    WriteZip(folder / "good.zip", {{"stored", stored, false}, {"after", Noise(20000, 7), false}});
    const std::string good = ReadBytes(folder / "good.zip");
    const uint32_t fileSize = static_cast<uint32_t>(good.size());
    // The stored member's local header opens the file; its directory record opens the directory.
    const size_t central = PReadLE32(&good[good.rfind("PK\x05\x06") + 16]);
    ASSERT_EQ(0, good.compare(central, 4, "PK\x01\x02"));
    const auto storedSize = static_cast<uint32_t>(stored.size());

    const struct
    {
        const char* what;
        uint32_t compressed;
        uint32_t uncompressed;
    } cases[] = {
        {"one byte more than the file", fileSize + 1, storedSize},
        {"the most the field holds", UINT32_MAX, storedSize},
        {"the most the field holds, 4 GiB uncompressed", UINT32_MAX, UINT32_MAX},
    };
    for (const auto& c : cases)
    {
        // Both sizes, in the local header and again in the directory record.
        std::string bytes = good;
        PutU32(bytes, 18, c.compressed);
        PutU32(bytes, 22, c.uncompressed);
        PutU32(bytes, central + 20, c.compressed);
        PutU32(bytes, central + 24, c.uncompressed);
        WriteBytes(folder / "bad.zip", bytes);
        PArchiveZIP archive((folder / "bad.zip").c_str());
        ASSERT_EQ(1, archive.IsArchiveOpened()) << c.what;
        // The load runs in a child that may grow by a gibibyte at most: a block made for a claim
        // of 4 GiB ends it.
        EXPECT_EXIT(
            {
                if (!CapAddressSpaceGrowth(uint64_t{1} << 30))
                {
                    _exit(2);
                }
                const Loaded loaded = LoadMember(archive, "stored");
                _exit(loaded.result == 0 && !loaded.hasBlock ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
    }
}
