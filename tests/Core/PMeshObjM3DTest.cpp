/*
 * Checks loading PMeshObj from its M3D form, a header of 13 words with counts and offsets,
 * followed by the parts they lead to. Fish builds a complete sample by hand, the constants say
 * where its parts begin, and the damage cases overwrite header words or face indices. A load must
 * check parts against the file size and indices against their lists, and leave the mesh as it was
 * when it throws. Buffer tests run without a fixture, while the archive test needs the core's
 * virtual file system. Resizing a part of the sample shifts the constants behind it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/PMeshObj.h"
#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/ArchiveLoads.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Thrown.h"

using testimages::Little32;
using testimages::LittleVector;

namespace
{
// Offsets of the sample's parts.
constexpr uint32_t MATERIAL_AT = 69;
// The offsets add up part by part: the material name takes 11 bytes with its zero byte, so the
// face begins at 69 + 11 = 80. The face takes 33 bytes and the three pairs 24, which gives 113 and
// 137.
constexpr uint32_t FACES_AT = 80;
constexpr uint32_t PAIRS_AT = 113;
constexpr uint32_t FRAMES_AT = 137;

// A fish of one triangle in two frames, written out by hand; the unread header words hold junk.
std::string Fish()
{
    std::string header;
    for (int i = 0; i < 5; ++i)
    {
        header += Little32(0xdeadbeef);
    }
    // These eight words fill bytes 20 to 51: material offset, face count and offset, pair count
    // and offset, vertices per frame, frame count and frame offset. The damage cases patch them by
    // position, such as the frame count at 44.
    header += Little32(MATERIAL_AT) + Little32(1) + Little32(FACES_AT) + Little32(3) +
              Little32(PAIRS_AT) + Little32(3) + Little32(2) + Little32(FRAMES_AT);
    // Vertex indices count up and texture indices count down, so a mix-up of the two shows. The
    // single byte of edge flags leaves what follows off four-byte alignment.
    const std::string face = Little32(0) + Little32(1) + Little32(2) + Little32(2) + Little32(1) +
                             Little32(0) + std::string(1, '\x03') + Little32(11) + Little32(12);
    const std::string pairs =
        LittleVector(0.5f, 0.25f, 1) + LittleVector(0, 0, 1); // (0.5, 0.25), (1, 0), (0, 1)
    auto frame = [](float z, uint32_t value)
    {
        // Three positions, four normals (one for the face, three for its corners), box minimum and
        // maximum, and one word: nine vectors and 4 bytes, 112 in all. The z value moves the whole
        // triangle, so the frames can be told apart.
        return LittleVector(0, 0, z) + LittleVector(1, 0, z) + LittleVector(0, 1, z) +
               LittleVector(0, 0, 1) + LittleVector(0, 0, 1) + LittleVector(0, 0, 1) +
               LittleVector(0, 0, 1) + LittleVector(0, 0, z) + LittleVector(1, 1, z) +
               Little32(value);
    };
    // The name follows the header directly and has no offset of its own. Its zero byte and the
    // vector after it put the material at 52 + 5 + 12 = 69.
    return header + "fish" + std::string(1, '\0') + LittleVector(7, 8, 9) + "scales.png" +
           std::string(1, '\0') + face + pairs + frame(0, 5) + frame(3, 6);
}

// A fresh engine core with its virtual file system.
class PMeshObjM3DFiles : public RecordingFixture
{
};

void LoadBytes(PMeshObj& mesh, const std::string& bytes)
{
    mesh.LoadM3DFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<uint32_t>(bytes.size()));
}
} // namespace

TEST(PMeshObjM3D, ReadsEveryPartAtItsOffset)
{
    const std::string fish = Fish();
    // Guards the sample itself: if an edit changes its length, the constants no longer fit and the
    // checks below would mislead.
    ASSERT_EQ(FRAMES_AT + 2 * 112, fish.size());
    PMeshObj mesh("old");
    // The file holds no wire colour, so this one must survive the load, while the old name is
    // replaced.
    mesh.SetWireColor(PRGBA::RED);
    LoadBytes(mesh, fish);
    EXPECT_STREQ("fish", mesh.GetName());
    EXPECT_STREQ("scales.png", mesh.GetMaterial());
    EXPECT_EQ(PRGBA::RED, mesh.GetWireColor());
    ExpectNear(PVector3(7, 8, 9), mesh.GetStoredVector());
    EXPECT_EQ(3u, mesh.GetNumVertices());
    ASSERT_EQ(1u, mesh.GetNumFaces());
    const PMeshObjFace& face = *mesh.GetFaces()[0];
    EXPECT_EQ(1u, face.vertexIndex[1]);
    EXPECT_EQ(2u, face.textureIndex[0]);
    EXPECT_EQ(3, face.edgeFlags);
    EXPECT_EQ(11u, face.extra[0]);
    EXPECT_EQ(12u, face.extra[1]);
    ASSERT_EQ(3u, mesh.GetTexturePairs().GetSize());
    EXPECT_FLOAT_EQ(0.25f, mesh.GetTexturePairs()[0]->v);
    ASSERT_EQ(2u, mesh.GetNumFrames());
    const PMeshObjFrame& second = *mesh.GetFrames()[1];
    ASSERT_EQ(3u, second.positions.GetSize());
    // The second frame was built with z = 3 and value 6, so none of these results can come from
    // the first.
    ExpectNear(PVector3(1, 0, 3), *second.positions[1]);
    ASSERT_EQ(1u, second.faceNormals.GetSize());
    ASSERT_EQ(3u, second.cornerNormals.GetSize());
    ExpectNear(PVector3(1, 1, 3), second.box.GetMax());
    EXPECT_EQ(6, second.value);
}

TEST(PMeshObjM3D, DamagedFilesThrowAndChangeNothing)
{
    const std::string fish = Fish();
    auto patched = [&](size_t at, uint32_t value)
    {
        std::string bytes = fish;
        PutU32(bytes, at, value);
        return bytes;
    };
    // This sample is 79 bytes long and ends in a name without its zero byte. With the counts at
    // zero, the offsets 80, 113 and 137 past its end raise no error of their own, and the name is
    // what fails.
    std::string unterminated = fish.substr(0, MATERIAL_AT) + "scales.png";
    PutU32(unterminated, 6 * 4, 0); // no faces,
    PutU32(unterminated, 8 * 4, 0); // pairs or frames to find past the name
    PutU32(unterminated, 11 * 4, 0);
    // The cut at 51 is one byte short of the header, 55 leaves "fis" without a zero byte, and 60
    // leaves 3 bytes for a vector of 12. Nine faces would reach byte 80 + 9 * 33 = 377 of 361.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"shorter than the header", fish.substr(0, 51), "shorter than its header"},
        {"a name without its end", fish.substr(0, 55), "a name runs past the end"},
        {"no room for the vector", fish.substr(0, 60), "records run past the end"},
        {"a material past the end", patched(20, 400), "records run past the end"},
        {"a material without its end", unterminated, "a name runs past the end"},
        {"faces past the end", patched(24, 9), "records run past the end"},
        {"a face offset past the end", patched(28, 0xfffffff0u), "records run past the end"},
        {"texture pairs past the end", patched(32, 100), "records run past the end"},
        {"frames past the end", patched(44, 3), "records run past the end"},
        {"frames of huge records", patched(40, 0x40000000u), "records run past the end"},
        // Each block one byte short of its whole records: the face is 33 bytes, a texture pair
        // 8, a frame 112.
        {"the face one byte short", patched(28, static_cast<uint32_t>(fish.size()) - 32),
         "records run past the end"},
        {"the pairs one byte short", patched(36, static_cast<uint32_t>(fish.size()) - 23),
         "records run past the end"},
        {"the frames one byte short", patched(48, static_cast<uint32_t>(fish.size()) - 223),
         "records run past the end"},
        {"a vertex index past the frames", patched(FACES_AT + 8, 3),
         "vertex index outside the frames"},
        {"a negative vertex index", patched(FACES_AT, 0xffffffffu),
         "vertex index outside the frames"},
        {"a texture index past the list", patched(FACES_AT + 12, 3),
         "texture index outside the texture list"},
        {"one texture pair, the face naming the third", patched(32, 1),
         "texture index outside the texture list"},
    };
    // Two of the cases aim at overflow. In 32 bits the face offset 0xfffffff0 plus 33 wraps to 17,
    // and 0x40000000 positions of 12 bytes wrap to 0, so a check done in 32 bits would let both
    // through.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PMeshObj mesh("m");
        // Starting from a loaded fish lets the checks after the throw tell a kept mesh from an
        // emptied one.
        LoadBytes(mesh, fish);
        EXPECT_EQ(std::string("Damaged mesh file \"memory block\": ") + c.reason,
                  ThrownMessage([&] { LoadBytes(mesh, c.bytes); }));
        EXPECT_STREQ("fish", mesh.GetName());
        EXPECT_EQ(2u, mesh.GetNumFrames());
    }
}

TEST_F(PMeshObjM3DFiles, LoadTakesTheArchiveBeforeTheDisk)
{
    const TempFolder folder;
    const std::string path = folder / "fish.m3d";
    std::string renamed = Fish();
    // The name begins right after the 52-byte header, and one of the same length keeps the offsets
    // valid.
    renamed.replace(52, 4, "disk");
    WriteBytes(path, renamed);
    PMeshObj mesh("m");
    mesh.LoadM3DFromFile(path.c_str());
    EXPECT_STREQ("disk", mesh.GetName());

    auto* const archive = new MemoryArchive;
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    // One path now leads to two different files, and the mesh name tells which was read.
    archive->Put(path, Fish());
    archive->Put("listed.m3d", MemoryArchive::NO_DATA);
    mesh.Load(path.c_str());
    EXPECT_STREQ("fish", mesh.GetName());
    EXPECT_EQ("VFS error: Couldn't load mesh \"listed.m3d\"",
              ThrownMessage([&] { mesh.Load("listed.m3d"); }));
    const std::string missing = folder / "missing.m3d";
    EXPECT_EQ("Couldn't read file \"" + missing + "\"",
              ThrownMessage([&] { mesh.Load(missing.c_str()); }));
    EXPECT_EQ("Damaged mesh file \"listed.m3d\": shorter than its header",
              ThrownMessage(
                  [&]
                  {
                      // Five bytes take the place of the missing data, so the archive now delivers
                      // and the parser fails. The message carries the archive's name for the file,
                      // not "memory block".
                      archive->Put("listed.m3d", "short");
                      mesh.Load("listed.m3d");
                  }));
}
