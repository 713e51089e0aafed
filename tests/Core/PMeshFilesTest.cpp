#include "Core/PMeshFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
class PMeshFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        archive = new MemoryArchive;
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    }
    void TearDown() override { PCore::Shutdown(); }

    // What LoadNamed did: "block:<bytes>" or "disk".
    std::string Source(const char* name)
    {
        std::string seen;
        PMeshFiles::LoadNamed(
            name, "thing",
            [&](const uint8_t* data, uint32_t size)
            { seen = "block:" + std::string(reinterpret_cast<const char*>(data), size); },
            [&] { seen = "disk"; });
        return seen;
    }

    MemoryArchive* archive = nullptr; // owned by the virtual file system
};
} // namespace

TEST_F(PMeshFilesTest, TakesTheArchiveBeforeTheDisk)
{
    archive->Put("a.bin", "abc");
    archive->Put("empty.bin", "");
    archive->Put("listed.bin", MemoryArchive::NO_DATA);
    EXPECT_EQ("block:abc", Source("a.bin"));
    EXPECT_EQ("block:", Source("empty.bin"));
    EXPECT_EQ("disk", Source("b.bin"));
    EXPECT_EQ("VFS error: Couldn't load thing \"listed.bin\"",
              ThrownMessage([&] { Source("listed.bin"); }));
}

TEST(PMeshFiles, ReadsADiskFileWhole)
{
    const TempFolder folder;
    const std::string bytes("a\r\nb\0c", 6);
    WriteBytes(folder / "f.txt", bytes);
    std::string text = "old";
    EXPECT_TRUE(PMeshFiles::ReadDiskFile((folder / "f.txt").c_str(), text));
    EXPECT_EQ(bytes, text);
    EXPECT_FALSE(PMeshFiles::ReadDiskFile((folder / "missing.txt").c_str(), text));
    EXPECT_FALSE(PMeshFiles::ReadDiskFile(folder.Path().c_str(), text));
}
