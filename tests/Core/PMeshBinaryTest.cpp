/*
 * Checks the binary form of PMesh against bytes written out by hand. StoredTriangle holds the
 * expected file and NewTriangleMesh the same mesh in memory, so storing must give the first and
 * loading must give the second. Loads run from a buffer, a disk file and an archive, and
 * ExpectSameMesh compares the results field by field. The damage test cuts the good bytes or
 * patches single words at fixed offsets, so a change to the layout of StoredTriangle moves those
 * offsets too.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/PMesh.h"
#include "Core/PPane.h"
#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/ArchiveLoads.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestMeshes.h"
#include "support/Thrown.h"

using testimages::Little32;
using testimages::LittleFloat;
using testimages::LittleVector;

namespace
{
// The triangle of NewTriangleMesh written out field by field.
std::string StoredTriangle()
{
    // One face takes 81 bytes: three vertex indices, a word, four normals, a second word, three
    // texture indices and one last byte. The vertex indices run 0, 2, 1 and the two words differ,
    // so swapped fields show up in the comparison.
    const std::string face =
        Little32(0) + Little32(2) + Little32(1) + Little32(0xabcd) + LittleVector(0, 1, 0) +
        LittleVector(0, 1, 0) + LittleVector(0.6f, 0.8f, 0) + LittleVector(0, 0.8f, 0.6f) +
        Little32(3) + Little32(0) + Little32(2) + Little32(1) + std::string(1, '\x05');
    // Each count stands right before its records, without padding: 4 + 36 bytes of vertices, 4 +
    // 81 of faces, 4 + 24 of texture pairs. Box minimum, box maximum and pivot close the file with
    // 36 more, which makes 189.
    return Little32(3) + LittleVector(0, 0, 0) + LittleVector(1, 0, 0) + LittleVector(0, 0, 1) +
           Little32(1) + face + Little32(3) + LittleFloat(0) + LittleFloat(0) + LittleFloat(1) +
           LittleFloat(0) + LittleFloat(0) + LittleFloat(-1) + LittleVector(0, 0, 0) +
           LittleVector(1, 0, 1) + LittleVector(0.5f, 0, 0.25f);
}

void LoadBytes(PMesh& mesh, const std::string& bytes)
{
    mesh.LoadFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()));
}

void ExpectSameMesh(const PMesh& expected, const PMesh& actual)
{
    // List sizes are asserted before the lists are walked, because a shorter one would be indexed
    // past its end. A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(expected.GetVertices().GetSize(), actual.GetVertices().GetSize());
    for (uint32_t i = 0; i < expected.GetVertices().GetSize(); ++i)
    {
        // Zero tolerance asks for the exact floats, since a round trip has no reason to recompute
        // them.
        ExpectNear(*expected.GetVertices()[i], *actual.GetVertices()[i], 0.0f);
    }
    ASSERT_EQ(expected.GetNumFaces(), actual.GetNumFaces());
    for (uint32_t i = 0; i < expected.GetNumFaces(); ++i)
    {
        const PMeshFace& a = *expected.GetFaces()[i];
        const PMeshFace& b = *actual.GetFaces()[i];
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(a.vertexIndex[k], b.vertexIndex[k]);
            EXPECT_EQ(a.textureIndex[k], b.textureIndex[k]);
            ExpectNear(a.cornerNormal[k], b.cornerNormal[k], 0.0f);
        }
        ExpectNear(a.normal, b.normal, 0.0f);
        EXPECT_EQ(a.edgeFlags, b.edgeFlags);
        EXPECT_EQ(a.smoothingGroup, b.smoothingGroup);
        EXPECT_EQ(a.reserved, b.reserved);
    }
    ASSERT_EQ(expected.GetTexturePairs().GetSize(), actual.GetTexturePairs().GetSize());
    for (uint32_t i = 0; i < expected.GetTexturePairs().GetSize(); ++i)
    {
        EXPECT_EQ(expected.GetTexturePairs()[i]->u, actual.GetTexturePairs()[i]->u);
        EXPECT_EQ(expected.GetTexturePairs()[i]->v, actual.GetTexturePairs()[i]->v);
    }
    ExpectNear(expected.GetBoundingBox().GetMin(), actual.GetBoundingBox().GetMin(), 0.0f);
    ExpectNear(expected.GetBoundingBox().GetMax(), actual.GetBoundingBox().GetMax(), 0.0f);
    ExpectNear(expected.GetPivot(), actual.GetPivot(), 0.0f);
}

class PMeshBinaryTest : public RecordingFixture
{
protected:
    TempFolder folder;
};
} // namespace

TEST_F(PMeshBinaryTest, StoresEveryFieldInItsPlace)
{
    const PMesh empty("empty");
    ASSERT_EQ(1, empty.Store((folder / "empty.bin").c_str()));
    // Three zero counts take 12 bytes, box and pivot 36. The damage test uses 47 bytes to stay
    // just below this size.
    EXPECT_EQ(Little32(0) + Little32(0) + Little32(0) + LittleVector(0, 0, 0) +
                  LittleVector(0, 0, 0) + LittleVector(0, 0, 0),
              ReadBytes(folder / "empty.bin"));
    EXPECT_EQ(48u, ReadBytes(folder / "empty.bin").size());

    ASSERT_EQ(1, NewTriangleMesh()->Store((folder / "triangle.bin").c_str()));
    EXPECT_EQ(189u, ReadBytes(folder / "triangle.bin").size());
    EXPECT_EQ(StoredTriangle(), ReadBytes(folder / "triangle.bin"));

    // A path in a folder that does not exist cannot be opened, and Store reports that by returning
    // 0.
    EXPECT_EQ(0, empty.Store((folder / "no such folder/empty.bin").c_str()));
}

TEST_F(PMeshBinaryTest, RoundTripsThroughBufferFileAndArchive)
{
    const auto original = NewTriangleMesh();
    const std::string path = folder / "triangle.bin";
    ASSERT_EQ(1, original->Store(path.c_str()));

    PMesh fromBuffer("b");
    // The file carries neither the name nor the material name, so both must outlast the load.
    fromBuffer.SetMaterialName("stone");
    LoadBytes(fromBuffer, StoredTriangle());
    ExpectSameMesh(*original, fromBuffer);
    EXPECT_STREQ("b", fromBuffer.GetName());
    EXPECT_STREQ("stone", fromBuffer.GetMaterialName());

    PMesh fromFile("f");
    fromFile.LoadFromFile(path.c_str());
    ExpectSameMesh(*original, fromFile);

    // An archive that holds the name is asked before the disk.
    auto* const archive = new MemoryArchive;
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    // The archived copy is the empty mesh and the disk copy the triangle, so the face count tells
    // which source was read. Erasing the entry leaves only the disk file for the second load of
    // the same path.
    archive->Put(path, Little32(0) + Little32(0) + Little32(0) + LittleVector(0, 0, 0) +
                           LittleVector(0, 0, 0) + LittleVector(0, 0, 0));
    PMesh fromArchive("a");
    fromArchive.Load(path.c_str());
    EXPECT_EQ(0u, fromArchive.GetNumFaces());
    archive->files.erase(path);
    fromArchive.Load(path.c_str());
    ExpectSameMesh(*original, fromArchive);
}

TEST_F(PMeshBinaryTest, ALoadDropsTheOldVertexBuffer)
{
    auto mesh = NewTriangleMesh();
    // This render builds a vertex buffer from the geometry held before the load.
    mesh->Render(PRM_SOLID, PMatrix4::IDENTITY);
    LoadBytes(*mesh, StoredTriangle());
    // Clearing the log here leaves only what the second render does. A count of 1 means the load
    // gave up the old buffer; 0 would mean it was still in use.
    rs->log.Clear();
    mesh->Render(PRM_SOLID, PMatrix4::IDENTITY);
    EXPECT_EQ(1u, rs->log.Count("CreateVertexBuffer"));
}

TEST_F(PMeshBinaryTest, DamagedFilesThrowAndKeepTheMesh)
{
    const std::string good = StoredTriangle();
    // Offsets: vertex count 0, face count 40, the face's first vertex index 44, its first
    // texture index 112, texture-pair count 125.
    auto patched = [&](size_t at, uint32_t value)
    {
        // Works on a copy, so each case differs from the good bytes in one word only.
        std::string bytes = good;
        PutU32(bytes, at, value);
        return bytes;
    };
    // Two faces would need the bytes up to 125 + 81 = 206 of 189. Four texture pairs fit by
    // themselves but leave 28 bytes for the last 36. The huge counts multiply to sizes that do not
    // fit in 32 bits. Index 3 is one past the three vertices, and likewise one past the three
    // pairs.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"less than the empty mesh", std::string(47, '\0')},
        {"cut in the pivot", good.substr(0, good.size() - 1)},
        {"cut in the face", good.substr(0, 100)},
        {"vertex count beyond the data", patched(0, 4)},
        {"vertex count far beyond the data", patched(0, 0xffffffffu)},
        {"face count beyond the data", patched(40, 2)},
        {"face count far beyond the data", patched(40, 0x80000000u)},
        {"texture-pair count beyond the data", patched(125, 4)},
        {"vertex index outside the list", patched(44, 3)},
        {"texture index outside the list", patched(112, 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto mesh = NewTriangleMesh();
        // A buffer has no path, so the message calls it a memory block.
        EXPECT_EQ("Damaged mesh file \"memory block\"",
                  ThrownMessage([&] { LoadBytes(*mesh, c.bytes); }));
        // Comparing with a fresh triangle shows that a failed load leaves no part of its input
        // behind.
        ExpectSameMesh(*NewTriangleMesh(), *mesh);
    }

    // A texture index means nothing while the mesh has no texture pairs.
    std::string untextured = Little32(3) + good.substr(4, 36) + good.substr(40, 85) + Little32(0) +
                             good.substr(good.size() - 36);
    // Bytes 0 to 124 are unchanged, so the first texture index is still at 112. With three pairs a
    // 7 would be refused; with none it is loaded and kept as it stands.
    PutU32(untextured, 112, 7);
    PMesh mesh("m");
    LoadBytes(mesh, untextured);
    EXPECT_EQ(1u, mesh.GetNumFaces());
    EXPECT_EQ(7u, mesh.GetFaces()[0]->textureIndex[0]);
}

TEST_F(PMeshBinaryTest, NamesTheFileItCannotRead)
{
    auto* const archive = new MemoryArchive;
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    // NO_DATA makes the archive list a name it cannot deliver. Load then reports the archive's
    // failure, not a missing disk file.
    archive->Put("listed.bin", MemoryArchive::NO_DATA);
    PMesh mesh("m");
    const std::string missing = folder / "missing.bin";
    EXPECT_EQ("Couldn't read file \"" + missing + "\"",
              ThrownMessage([&] { mesh.Load(missing.c_str()); }));
    EXPECT_EQ("Couldn't read file \"" + missing + "\"",
              ThrownMessage([&] { mesh.LoadFromFile(missing.c_str()); }));
    // A null path is reported as an empty name.
    EXPECT_EQ("Couldn't read file \"\"", ThrownMessage([&] { mesh.Load(nullptr); }));
    EXPECT_EQ("VFS error: Couldn't load mesh \"listed.bin\"",
              ThrownMessage([&] { mesh.Load("listed.bin"); }));
    // Sixty bytes end inside the face, 16 bytes after its start at 44. Damage in a disk file is
    // reported under its path.
    WriteBytes(folder / "cut.bin", StoredTriangle().substr(0, 60));
    EXPECT_EQ("Damaged mesh file \"" + (folder / "cut.bin") + "\"",
              ThrownMessage([&] { mesh.LoadFromFile((folder / "cut.bin").c_str()); }));
}
