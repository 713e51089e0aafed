/*
 * Checks loading PMeshObj from T3D text, a run of words and numbers in fixed order where line
 * breaks do not matter. Normals and boxes are not in the text, so the tests compare those the
 * loader computes with values worked out by hand. The damage cases replace or cut one piece of
 * SQUARE at a time, expect an exact reason in the message, and check that the mesh loaded before
 * is still there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/PMeshObj.h"
#include "PMathExpect.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
// A square of two triangles that sinks in its second frame; labels are any words.
const std::string SQUARE = "object square\n"
                           "vec 1.5 2.5 3.5\n"
                           "nv 4\nnfr 2\nnf 2\nnuv 2\n"
                           "uv 0 0.25 0.75 9\n"
                           "uv 1 1 1 9\n"
                           "f 0 v 0 1 2 t 0 1 1 e 1 0 1 x 7\n"
                           "f 1 v 0 2 3 t 1 0 0 e 0 1 0 x 8\n"
                           "frame\n"
                           "0 x 0 y 0 z 0\n1 x 1 y 0 z 0\n2 x 1 y 1 z 0\n3 x 0 y 1 z 0\n"
                           "frame\n"
                           "0 x 0 y 0 z -1\n1 x 1 y 0 z -1\n2 x 1 y 1 z -1\n3 x 0 y 1 z -1\n";

void LoadText(PMeshObj& mesh, const std::string& text)
{
    // The last argument is the name that error messages quote, since a buffer has no path.
    mesh.LoadT3DFromBuffer(text.data(), static_cast<uint32_t>(text.size()), "s.t3d");
}
} // namespace

TEST(PMeshObjT3D, ReadsFramesAndComputesTheirNormalsAndBoxes)
{
    PMeshObj mesh("old");
    // The text names no material, so the one set here must stay.
    mesh.SetMaterial("tiles.png");
    LoadText(mesh, SQUARE);
    EXPECT_STREQ("square", mesh.GetName());
    EXPECT_STREQ("tiles.png", mesh.GetMaterial());
    ExpectNear(PVector3(1.5f, 2.5f, 3.5f), mesh.GetStoredVector());
    EXPECT_EQ(4u, mesh.GetNumVertices());
    EXPECT_EQ(2u, mesh.GetNumFrames());
    EXPECT_EQ(2u, mesh.GetNumFaces());
    EXPECT_EQ(1, mesh.IsMapped());
    EXPECT_FLOAT_EQ(0.75f, mesh.GetTexturePairs()[0]->v);

    const PMeshObjFace& first = *mesh.GetFaces()[0];
    EXPECT_EQ(2u, first.vertexIndex[2]);
    EXPECT_EQ(1u, first.textureIndex[2]);
    // The three numbers after e become bits: 1 0 1 gives 5, and 0 1 0 in the second face gives
    // PMESHOBJ_EDGE_12 alone.
    EXPECT_EQ(5, first.edgeFlags);
    EXPECT_EQ(7u, first.extra[0]);
    EXPECT_EQ(PMESHOBJ_EDGE_12, mesh.GetFaces()[1]->edgeFlags);

    const PMeshObjFrame& sunk = *mesh.GetFrames()[1];
    ExpectNear(PVector3(1, 1, -1), *sunk.positions[2]);
    ExpectNear(PVector3(0, 0, -1), sunk.box.GetMin());
    ExpectNear(PVector3(1, 1, -1), sunk.box.GetMax());
    ASSERT_EQ(2u, sunk.faceNormals.GetSize());
    // Face 1 runs through (0, 0), (1, 1) and (0, 1), counter-clockwise seen from +z, so its normal
    // points along +z.
    ExpectNear(PVector3(0, 0, 1), *sunk.faceNormals[1]);
    ASSERT_EQ(6u, sunk.cornerNormals.GetSize());
    // Corner normals are stored three per face, so index 4 is corner 1 of face 1, which is vertex
    // 2.
    ExpectNear(PVector3(0, 0, 1), *sunk.cornerNormals[4]);
}

TEST(PMeshObjT3D, CornerNormalsSmoothOverEveryFaceOfTheirVertex)
{
    // Two faces folded at right angles along the edge of vertices 0 and 1.
    const std::string fold = "o fold v 0 0 0 nv 4 nfr 1 nf 2 nuv 0\n"
                             "f 0 v 0 1 2 e 1 1 1 x 0\n"
                             "f 1 v 1 0 3 e 1 1 1 x 0\n"
                             "frame 0 x 0 y 0 z 0 1 x 1 y 0 z 0 2 x 0 y 1 z 0 3 x 0 y 0 z 1\n";
    PMeshObj mesh("m");
    LoadText(mesh, fold);
    // With a texture-pair count of 0 the face lines carry no t group at all.
    EXPECT_EQ(0, mesh.IsMapped());
    const PMeshObjFrame& frame = *mesh.GetFrames()[0];
    ExpectNear(PVector3(0, 0, 1), *frame.faceNormals[0]);
    // Face 1 goes 1, 0, 3: the edges (-1, 0, 0) and (-1, 0, 1) from vertex 1 have the cross
    // product (0, 1, 0).
    ExpectNear(PVector3(0, 1, 0), *frame.faceNormals[1]);
    const float half = std::sqrt(0.5f);
    // Vertex 0 belongs to both faces, so its normal is (0, 0, 1) + (0, 1, 0) scaled to length 1,
    // about 0.7071 in y and z. Index 4 is the same vertex seen from face 1. Vertex 2 belongs to
    // face 0 alone and keeps that face's normal.
    ExpectNear(PVector3(0, half, half), *frame.cornerNormals[0]);
    ExpectNear(PVector3(0, 0, 1), *frame.cornerNormals[2]);
    ExpectNear(PVector3(0, half, half), *frame.cornerNormals[4]);
}

TEST(PMeshObjT3D, DamagedFilesThrowAndChangeNothing)
{
    auto replaced = [](const std::string& from, const std::string& to)
    {
        // Changes the first match only, so a pattern has to be long enough to meet the right
        // place. One that is not found makes replace throw out_of_range.
        std::string text = SQUARE;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The cut ends the last vertex after its y label. A third frame runs out of text, whereas
    // 4000000 frames are refused by their count: with 4 positions, 2 face normals and 6 corner
    // normals each, they would come to 48 million vectors. Index 4 is one past the four vertices,
    // index 2 one past the two texture pairs.
    const struct
    {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"nothing", "", "the file ends early"},
        {"cut in the last frame", SQUARE.substr(0, SQUARE.size() - 8), "the file ends early"},
        {"a word where a number belongs", replaced("nv 4", "nv four"), "a number is missing"},
        {"a negative count", replaced("nf 2", "nf -2"), "a number is missing"},
        {"more frames than the file holds", replaced("nfr 2", "nfr 3"), "the file ends early"},
        {"a vertex index past the frames", replaced("v 0 2 3", "v 0 2 4"),
         "vertex index outside the frames"},
        {"a texture index past the list", replaced("t 1 0 0", "t 1 0 2"),
         "texture index outside the texture list"},
        {"a word of 256 characters", replaced("object", std::string(256, 'w')),
         "token longer than 255 characters"},
        {"frames of too many vectors", replaced("nfr 2", "nfr 4000000"),
         "too many vertices and faces in its frames"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PMeshObj mesh("m");
        LoadText(mesh, SQUARE);
        EXPECT_EQ(std::string("Damaged mesh file \"s.t3d\": ") + c.reason,
                  ThrownMessage([&] { LoadText(mesh, c.text); }));
        EXPECT_STREQ("square", mesh.GetName());
        EXPECT_EQ(2u, mesh.GetNumFrames());
    }
    PMeshObj mesh("m");
    // A word of 255 characters is still read, and as a label its content does not matter.
    LoadText(mesh, replaced("object", std::string(255, 'w')));
    EXPECT_EQ(2u, mesh.GetNumFrames());
}

TEST(PMeshObjT3D, ReadsDiskFilesAndNamesThoseItCannotOpen)
{
    const TempFolder folder;
    WriteBytes(folder / "square.t3d", SQUARE);
    PMeshObj mesh("m");
    mesh.LoadT3D((folder / "square.t3d").c_str());
    EXPECT_EQ(2u, mesh.GetNumFrames());
    // A missing file throws with the path as it was passed in.
    EXPECT_EQ("Couldn't read file \"" + (folder / "none.t3d") + "\"",
              ThrownMessage([&] { mesh.LoadT3D((folder / "none.t3d").c_str()); }));
}
