/*
 * Checks how a mesh list is parsed, loaded and kept. A list is text with one mesh per line:
 * PMeshListLine takes a line apart into name, file and material, and PMeshMgr loads the named file
 * for each complete line. The fixture stores one triangle mesh and puts its bytes into an archive
 * as triangle.bin, so the lists can name it without a path. Names gives the mesh names in list
 * order for comparison. The manager owns its meshes and deletes them when the list is replaced or
 * the manager goes.
 */
#include "Core/PMeshMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestFiles.h"
#include "support/TestMeshes.h"
#include "support/Thrown.h"

TEST(PMeshListLine, TakesThreeBracketedFields)
{
    // A field runs from < to the next >, so text between fields is skipped and a further < is
    // kept: <a<b> gives a<b. The missing > after hut.bin makes the file field swallow <wood and
    // leaves no material. A last field left open at the end of the line still counts. A # or ; in
    // the first column turns the line off; a # after blanks does not.
    const struct
    {
        const char* line;
        int used;
        const char* name;
        const char* file;
        const char* material;
    } cases[] = {
        {"<hut><hut.bin><wood>", 1, "hut", "hut.bin", "wood"},
        {"mesh <big hut> = <meshes/hut 2.bin> uses <dark wood> ; end", 1, "big hut",
         "meshes/hut 2.bin", "dark wood"},
        {"<hut><hut.bin><wood>\r", 1, "hut", "hut.bin", "wood"},
        {"   #<hut><hut.bin><wood>", 1, "hut", "hut.bin", "wood"},
        {"<a<b><c><d>", 1, "a<b", "c", "d"},
        {"#<hut><hut.bin><wood>", 0, "", "", ""},
        {";<hut><hut.bin><wood>", 0, "", "", ""},
        {"", 0, "", "", ""},
        {"<hut><hut.bin>", 0, "hut", "hut.bin", ""},
        {"<hut><><wood>", 0, "hut", "", "wood"},
        {"<hut><hut.bin><wood", 1, "hut", "hut.bin", "wood"},
        {"<hut><hut.bin <wood>", 0, "hut", "hut.bin <wood", ""},
        {"<hut", 0, "hut", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        PMeshListLine fields;
        // Rejected lines have their fields checked too: <hut><><wood> returns 0 for its empty
        // file, yet its name and material are stored.
        EXPECT_EQ(c.used, fields.Parse(c.line));
        EXPECT_STREQ(c.name, fields.name);
        EXPECT_STREQ(c.file, fields.file);
        EXPECT_STREQ(c.material, fields.material);
    }
}

namespace
{
class PMeshMgrTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first, since the archive goes into the core it sets up.
        RecordingFixture::SetUp();
        archive = new MemoryArchive;
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
        // A failed assertion in SetUp skips the test body, so no test runs without its triangle.
        ASSERT_EQ(1, NewTriangleMesh()->Store((folder / "triangle.bin").c_str()));
        archive->Put("triangle.bin", ReadBytes(folder / "triangle.bin"));
    }

    PMeshMgr& Meshes() { return *PCore::GetInstance().GetMeshMgr(); }

    void LoadText(const std::string& text)
    {
        // The size comes from the string, so a zero byte inside the text does not cut it short.
        Meshes().LoadFromBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                                static_cast<uint32_t>(text.size()));
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Meshes().GetCount(); ++i)
        {
            names.emplace_back(Meshes().GetMesh(i)->GetName());
        }
        return names;
    }

    TempFolder folder;
    MemoryArchive* archive = nullptr; // owned by the virtual file system
};
} // namespace

TEST_F(PMeshMgrTest, AddsTheMeshOfEveryCompleteLineLoadedNamedAndCentred)
{
    using namespace std::string_literals;
    // The s suffix keeps the text beyond the zero byte, where a plain literal would stop. Three
    // lines count: <half> and <well> lack fields, and the # before the first hut stands after
    // blanks, so that line is used.
    LoadText("# meshes of the island\n"
             "\n"
             "<half><triangle.bin>\n"
             "  # <hut><triangle.bin><wood>\r\n"
             "<well>\0<lost><triangle.bin><stone>\n"
             "<hut><triangle.bin><stone>"s);
    // A zero byte ends a line as a line feed does.
    EXPECT_EQ((std::vector<std::string>{"hut", "lost", "hut"}), Names());
    // Names may repeat. Find returns the first match, the one with wood, while the second hut
    // stays reachable by its index.
    PMesh* const hut = Meshes().Find("hut");
    ASSERT_NE(nullptr, hut);
    EXPECT_EQ(Meshes().GetMesh(0), hut);
    EXPECT_STREQ("wood", hut->GetMaterialName());
    EXPECT_STREQ("stone", Meshes().GetMesh(2)->GetMaterialName());
    EXPECT_EQ(1u, hut->GetNumFaces());
    // The stored box runs from (0, 0, 0) to (1, 0, 1), so its centre (0.5, 0, 0.5) is subtracted.
    // The pivot (0.5, 0, 0.25) therefore becomes (0, 0, -0.25).
    ExpectNear(PVector3(-0.5f, 0, -0.5f), hut->GetBoundingBox().GetMin());
    ExpectNear(PVector3(0.5f, 0, 0.5f), hut->GetBoundingBox().GetMax());
    ExpectNear(PVector3(0, 0, -0.25f), hut->GetPivot());
    // Find is case-sensitive, and an incomplete line leaves no entry behind.
    EXPECT_EQ(nullptr, Meshes().Find("Hut"));
    EXPECT_EQ(nullptr, Meshes().Find("well"));
}

namespace
{
// Counts its own deletion, so that a test sees who owns it.
class CountedMesh : public PMesh
{
public:
    // Keeps a reference to the caller's counter, which has to outlive the mesh.
    explicit CountedMesh(int& deletions) : PMesh("counted"), m_deletions(deletions) {}
    ~CountedMesh() override { ++m_deletions; }

private:
    int& m_deletions;
};
} // namespace

TEST_F(PMeshMgrTest, TheManagerDeletesTheMeshesItHoldsWhenReplacedOrGone)
{
    // Declared outside the block, because the meshes still write to it while the manager is
    // destroyed.
    int deletions = 0;
    {
        PMeshMgr meshes;
        // This mesh goes when LoadMeshes replaces the list, the two added later when the manager
        // leaves the block: 1 deletion, then 3.
        meshes.Add(new CountedMesh(deletions));
        archive->Put("mesh.defs", "<a><triangle.bin><m>\n");
        meshes.LoadMeshes("mesh.defs");
        EXPECT_EQ(1, deletions);
        ASSERT_EQ(1u, meshes.GetCount());
        meshes.Add(new CountedMesh(deletions));
        meshes.Add(new CountedMesh(deletions));
    }
    EXPECT_EQ(3, deletions);
}

TEST_F(PMeshMgrTest, LoadMeshesReplacesTheListFromArchiveOrDisk)
{
    archive->Put("mesh.defs", "<a><triangle.bin><m>\n<b><triangle.bin><m>\n");
    Meshes().LoadMeshes("mesh.defs");
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names());

    // The last line of a disk file counts without its line feed.
    WriteBytes(folder / "mesh.defs", "<c><triangle.bin><m>\r\n<d><triangle.bin><m>");
    // The archive does not hold this full path, so the file comes from disk.
    Meshes().LoadMeshes((folder / "mesh.defs").c_str());
    EXPECT_EQ((std::vector<std::string>{"c", "d"}), Names());

    // LoadFromFile adds to the list instead of replacing it, so c and d are there twice.
    Meshes().LoadFromFile((folder / "mesh.defs").c_str());
    EXPECT_EQ((std::vector<std::string>{"c", "d", "c", "d"}), Names());
}

TEST_F(PMeshMgrTest, FailuresNameTheFileAndKeepTheEarlierMeshes)
{
    archive->Put("listed.defs", MemoryArchive::NO_DATA);
    LoadText("<a><triangle.bin><m>\n");
    EXPECT_EQ("VFS error: Couldn't load mesh definition file \"listed.defs\"",
              ThrownMessage([&] { Meshes().LoadMeshes("listed.defs"); }));
    // The old list is cleared before the failure, so mesh a is gone although nothing replaced it.
    EXPECT_TRUE(Names().empty());

    const std::string missing = folder / "missing.defs";
    EXPECT_EQ("Error opening file: \"" + missing + "\"",
              ThrownMessage([&] { Meshes().LoadMeshes(missing.c_str()); }));

    const std::string absent = folder / "absent.bin";
    // The second line fails, so the first mesh stays and the third line is not reached.
    const std::string list = "<a><triangle.bin><m>\n<b><" + absent + "><m>\n<c><triangle.bin><m>\n";
    EXPECT_EQ("Couldn't read file \"" + absent + "\"", ThrownMessage([&] { LoadText(list); }));
    EXPECT_EQ(std::vector<std::string>{"a"}, Names());
}

TEST_F(PMeshMgrTest, StepsThroughTheListWrappingAround)
{
    PMesh outsider("outsider");
    // An empty list has nothing to step to, so the result is null.
    EXPECT_EQ(nullptr, Meshes().GetNextMesh(&outsider));
    EXPECT_EQ(nullptr, Meshes().GetPrevMesh(nullptr));
    EXPECT_EQ(nullptr, Meshes().GetMesh(0));

    LoadText("<a><triangle.bin><m>\n<b><triangle.bin><m>\n<c><triangle.bin><m>\n");
    PMesh* const a = Meshes().GetMesh(0);
    PMesh* const b = Meshes().GetMesh(1);
    PMesh* const c = Meshes().GetMesh(2);
    EXPECT_EQ(nullptr, Meshes().GetMesh(3));
    EXPECT_EQ(b, Meshes().GetNextMesh(a));
    EXPECT_EQ(a, Meshes().GetNextMesh(c));
    EXPECT_EQ(c, Meshes().GetPrevMesh(a));
    EXPECT_EQ(a, Meshes().GetPrevMesh(b));
    // A mesh outside the list steps to an end of it: next gives the first, previous the last.
    EXPECT_EQ(a, Meshes().GetNextMesh(&outsider));
    EXPECT_EQ(c, Meshes().GetPrevMesh(&outsider));
    // The manager is itself the list that GetMeshList returns, seen through its base class.
    EXPECT_EQ(&Meshes().GetMeshList(), static_cast<PArraySTL<PMesh*>*>(&Meshes()));
}
