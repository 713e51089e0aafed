/*
 * Tests the virtual file system manager, which keeps a list of archives and asks them for a name
 * in the order they were added. Real pack and folder archives check the lookup on disk, while a
 * fake archive shows which object was asked, preloaded or deleted. The manager owns what is added
 * to it, so tests hand over heap objects and count destructions through a shared integer. The last
 * fixture covers LoadFromVFSOrDisk, which uses the manager inside the PCore singleton and falls
 * back to the disk.
 */
#include "Core/PVFS.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/PArchiveDIR.h"
#include "Core/PArchivePAQ.h"
#include "Core/PCore.h"
#include "paq/PaqWriter.h"
#include "support/MemoryArchive.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
// An archive that holds the names it is given and counts its own destruction.
class FakeArchive : public PArchiveBase
{
public:
    // The counter is written by the destructor, so it must outlive the archive. Tests therefore
    // declare it before the manager, which deletes its archives when it goes out of scope.
    FakeArchive(const char* archiveName, std::vector<std::string> names, int* destroyed)
        : m_names(std::move(names)), m_destroyed(destroyed)
    {
        m_name = archiveName;
        // Marks the archive as open; an unopened one is expected to be passed over in lookups.
        m_opened = 1;
    }
    ~FakeArchive() override { ++*m_destroyed; }

    int Find(const char* name) override
    {
        for (const std::string& held : m_names)
        {
            if (held == name)
            {
                return 1;
            }
        }
        return 0;
    }
    int Load(const char* name, uint8_t** buffer, uint32_t* size) override
    {
        if (Find(name) == 0)
        {
            return 0;
        }
        // The content names both the archive and the file, as in "fake:a", so a test can tell from
        // the bytes alone which archive answered.
        const std::string content = std::string(m_name) + ":" + name;
        *buffer = new uint8_t[content.size()];
        std::copy(content.begin(), content.end(), *buffer);
        if (size != nullptr)
        {
            *size = static_cast<uint32_t>(content.size());
        }
        return 1;
    }
    void PreloadAll(PProgressIndicator*) override { ++preloads; }
    void PreloadFile(const char*) override {}
    void GetBuffer(const char*, uint8_t**, uint32_t*) override {}

    int preloads = 0;

private:
    std::vector<std::string> m_names;
    int* m_destroyed;
};

// The caller owns a loaded block and frees it with delete[], which the unique_ptr does after the
// text has been copied. The bytes have no terminator, so the string is built from the size. A
// buffer that is still null means that nothing was loaded.
std::string LoadText(PVFSMgr& vfs, const char* name)
{
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    vfs.Load(name, &buffer, &size);
    const std::unique_ptr<uint8_t[]> block(buffer);
    return buffer == nullptr ? "<none>" : std::string(reinterpret_cast<char*>(buffer), size);
}
} // namespace

TEST(PVFSMgr, TheArchiveAddedFirstServesANameUntilItIsRemoved)
{
    const TempFolder folder;
    paq::PaqWriter writer;
    writer.AddMember("shared.txt", "from pack");
    std::string error;
    ASSERT_TRUE(writer.WriteFile(folder / "Main.paq", error)) << error;
    WriteBytes(folder / "data/shared.txt", "from folder");
    WriteBytes(folder / "data/only.txt", "folder only");

    PVFSMgr vfs;
    // Both archives hold shared.txt, so the order of these two calls decides which copy is served.
    vfs.AddArchive(new PArchivePAQ((folder / "Main.paq").c_str()));
    vfs.AddArchive(new PArchiveDIR((folder / "data").c_str()));
    EXPECT_EQ("from pack", LoadText(vfs, "shared.txt"));
    EXPECT_EQ("folder only", LoadText(vfs, "only.txt"));
    EXPECT_EQ(vfs[1], vfs.Find("only.txt"));

    // The pack is known by the full path it was constructed with. Once it is gone, the folder's
    // copy of the same name becomes visible.
    vfs.RemoveArchiveByName((folder / "Main.paq").c_str());
    EXPECT_EQ(1u, vfs.GetSize());
    EXPECT_EQ("from folder", LoadText(vfs, "shared.txt"));
}

TEST(PVFSMgr, AnEmptyManagerFindsNothingAndLeavesOutputsAlone)
{
    PVFSMgr vfs;
    EXPECT_EQ(nullptr, vfs.Find("a"));
    // The outputs start with recognisable values, so a failed Load that cleared or overwrote them
    // would be noticed.
    uint8_t marker = 0;
    uint8_t* buffer = &marker;
    uint32_t size = 12;
    EXPECT_EQ(nullptr, vfs.Load("a", &buffer, &size));
    EXPECT_EQ(&marker, buffer);
    EXPECT_EQ(12u, size);
}

TEST(PVFSMgr, AnUnopenedArchiveNeverHidesALaterOne)
{
    const TempFolder folder;
    int destroyed = 0;
    PVFSMgr vfs;
    // A pack whose file is missing is still accepted into the list and comes first in the search,
    // yet the lookup must go on to the next archive.
    vfs.AddArchive(new PArchivePAQ((folder / "missing.paq").c_str()));
    vfs.AddArchive(new FakeArchive("fake", {"a"}, &destroyed));
    EXPECT_EQ("fake:a", LoadText(vfs, "a"));
}

TEST(PVFSMgr, NameOperationsMatchExactlyAndActOnTheFirstOnly)
{
    int destroyed = 0;
    // Two archives share one name so that each operation has to choose. The lower-case spelling
    // matches neither, as names are compared by case.
    auto* first = new FakeArchive("Selvan.paq", {}, &destroyed);
    auto* second = new FakeArchive("Selvan.paq", {}, &destroyed);
    PVFSMgr vfs;
    vfs.AddArchive(first);
    vfs.AddArchive(second);

    EXPECT_EQ(nullptr, vfs.GetArchive("selvan.paq"));
    EXPECT_EQ(first, vfs.GetArchive("Selvan.paq"));
    vfs.PreloadArchive("selvan.paq", nullptr);
    vfs.PreloadArchive("Selvan.paq", nullptr);
    EXPECT_EQ(1, first->preloads);
    EXPECT_EQ(0, second->preloads);

    vfs.RemoveArchiveByName("selvan.paq");
    EXPECT_EQ(0, destroyed);
    // Only the first match is deleted, so the count is 1 and the name now leads to the second
    // archive. The pointer in first must not be used after this.
    vfs.RemoveArchiveByName("Selvan.paq");
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(second, vfs.GetArchive("Selvan.paq"));

    vfs.PreloadAllArchives();
    EXPECT_EQ(1, second->preloads);
}

TEST(PVFSMgr, RemoveArchiveDeletesOnlyArchivesInItsList)
{
    int destroyed = 0;
    PVFSMgr vfs;
    auto* mounted = new FakeArchive("mounted", {}, &destroyed);
    // This archive lives on the stack and is never added. The manager must look for the pointer in
    // its list before deleting, as deleting this object would be undefined behaviour.
    FakeArchive outside("outside", {}, &destroyed);
    vfs.AddArchive(mounted);
    // A null archive is ignored and takes no place in the list.
    vfs.AddArchive(nullptr);
    EXPECT_EQ(1u, vfs.GetSize());

    vfs.RemoveArchive(nullptr);
    vfs.RemoveArchive(&outside);
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1u, vfs.GetSize());

    vfs.RemoveArchive(mounted);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0u, vfs.GetSize());
}

TEST(PVFSMgr, DestroyAndTheDestructorDeleteEveryArchive)
{
    int destroyed = 0;
    {
        PVFSMgr vfs;
        vfs.AddArchive(new FakeArchive("a", {}, &destroyed));
        vfs.AddArchive(new FakeArchive("b", {}, &destroyed));
        // Destroy empties the list but leaves the manager usable. The archive added afterwards is
        // deleted by the destructor at the end of this block, which brings the count to 3.
        vfs.Destroy();
        EXPECT_EQ(2, destroyed);
        EXPECT_EQ(0u, vfs.GetSize());
        vfs.AddArchive(new FakeArchive("c", {}, &destroyed));
    }
    EXPECT_EQ(3, destroyed);
}

namespace
{
class LoadFromVFSOrDiskTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Shuts down a core that an earlier test may have left, since archives already mounted
        // there would be searched before this one.
        PCore::Shutdown();
        archive = new MemoryArchive;
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    }
    void TearDown() override { PCore::Shutdown(); }

    // What the load did: "block:<bytes>" or "disk".
    std::string Source(const char* name)
    {
        // Stays empty if neither callback runs, so that case differs from both a block and the
        // disk.
        std::string seen;
        LoadFromVFSOrDisk(
            name, "thing",
            [&](const uint8_t* data, uint32_t size)
            { seen = "block:" + std::string(reinterpret_cast<const char*>(data), size); },
            [&] { seen = "disk"; });
        return seen;
    }

    MemoryArchive* archive = nullptr; // owned by the virtual file system
};
} // namespace

TEST_F(LoadFromVFSOrDiskTest, TakesTheArchiveBeforeTheDisk)
{
    archive->Put("a.bin", "abc");
    archive->Put("empty.bin", "");
    // This name is found in the archive but has no data. That is an error and must not lead to the
    // disk, unlike a name the archive does not hold. An empty file is a valid block of size 0, and
    // a null name goes to the disk.
    archive->Put("listed.bin", MemoryArchive::NO_DATA);
    EXPECT_EQ("block:abc", Source("a.bin"));
    EXPECT_EQ("block:", Source("empty.bin"));
    EXPECT_EQ("disk", Source("b.bin"));
    EXPECT_EQ("disk", Source(nullptr));
    EXPECT_EQ("VFS error: Couldn't load thing \"listed.bin\"",
              ThrownMessage([&] { Source("listed.bin"); }));
}
