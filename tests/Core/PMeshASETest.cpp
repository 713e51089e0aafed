/*
 * These tests load ASE text into a PMesh and check the geometry, normals and texture data that
 * come out. The texts are put together from the pieces below and then cut short or altered, mostly
 * in memory through LoadText, with one test going through a file on disk. They separate two kinds
 * of bad input: a text that ends or lacks a section before the geometry is complete leaves an
 * empty mesh, while an index or count that contradicts the rest throws with the file's name. They
 * also fix the change from the file's axes to the engine's, which swaps y and z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/PException.h"
#include "Core/PMesh.h"
#include "PMathExpect.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
// Opens the object and gives the node position, which becomes the mesh's pivot. The brace of
// GEOMOBJECT stays open here and is closed by TAIL.
const std::string HEAD = "*3DSMAX_ASCIIEXPORT 200\n"
                         "*GEOMOBJECT {\n"
                         "  *NODE_NAME \"tri\"\n"
                         "  *NODE_TM {\n"
                         "    *NODE_NAME \"tri\"\n"
                         "    *TM_POS 1.0 2.0 3.0\n"
                         "  }\n";

// One triangle over the file's points (0, 0, 0), (1, 0, 0), (0, 1, 0), edges AB and CA visible.
const std::string TRIANGLE = "  *MESH {\n"
                             "    *MESH_NUMVERTEX 3\n"
                             "    *MESH_NUMFACES 1\n"
                             "    *MESH_VERTEX_LIST {\n"
                             "      *MESH_VERTEX 0 0.0 0.0 0.0\n"
                             "      *MESH_VERTEX 1 1.0 0.0 0.0\n"
                             "      *MESH_VERTEX 2 0.0 1.0 0.0\n"
                             "    }\n"
                             "    *MESH_FACE_LIST {\n"
                             "      *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 0 CA: 7\n"
                             "        *MESH_SMOOTHING 4,5 *MESH_MTLID 0\n"
                             "    }\n";

// Only point 0 has values that differ from zero, so it alone checks how u and v are stored. The
// triangle uses the three different indices 4, 5 and 6, so that a change in their order is
// visible.
const std::string TEXTURES = "    *MESH_NUMTVERTEX 7\n"
                             "    *MESH_TVERTLIST {\n"
                             "      *MESH_TVERT 0 0.25 0.75 0.0\n"
                             "      *MESH_TVERT 1 0 0 0\n"
                             "      *MESH_TVERT 2 0 0 0\n"
                             "      *MESH_TVERT 3 0 0 0\n"
                             "      *MESH_TVERT 4 0 0 0\n"
                             "      *MESH_TVERT 5 0 0 0\n"
                             "      *MESH_TVERT 6 0 0 0\n"
                             "    }\n"
                             "    *MESH_NUMTVFACES 1\n"
                             "    *MESH_TFACELIST {\n"
                             "      *MESH_TFACE 0 4 5 6\n"
                             "    }\n";

// Closes the mesh and its object; the texture section, when used, goes in before it.
const std::string TAIL = "  }\n}\n";

// The length is passed along with the text, and "t.ase" is the name that shows up in error
// messages.
void LoadText(PMesh& mesh, const std::string& text, int smoothing = 0)
{
    mesh.LoadASEFromBuffer(text.data(), static_cast<uint32_t>(text.size()), smoothing, "t.ase");
}

// Two triangles sharing the file's vertex 0 at right angles: one in the file's xy plane (group
// 1), one in its xz plane (group 2).
std::string Hinge()
{
    return HEAD +
           "*MESH_NUMVERTEX 4 *MESH_NUMFACES 2 *MESH_VERTEX_LIST {\n"
           "*MESH_VERTEX 0 0 0 0 *MESH_VERTEX 1 1 0 0 *MESH_VERTEX 2 0 1 0 *MESH_VERTEX 3 0 0 1 }\n"
           "*MESH_FACE_LIST {\n"
           "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1\n"
           "*MESH_FACE 1: A: 0 B: 3 C: 1 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 2\n"
           "}\n" +
           TAIL;
}
} // namespace

TEST(PMeshASE, ReadsATriangleWithItsSwapsEdgesAndTextures)
{
    PMesh mesh("tri");
    mesh.SetMaterialName("stone");
    LoadText(mesh, HEAD + TRIANGLE + TEXTURES + TAIL);
    ASSERT_EQ(3u, mesh.GetVertices().GetSize());
    ExpectNear(PVector3(0, 0, 0), *mesh.GetVertices()[0]);
    ExpectNear(PVector3(1, 0, 0), *mesh.GetVertices()[1]);
    // The file's point (0, 1, 0) arrives as (0, 0, 1), and the position 1 2 3 likewise becomes the
    // pivot (1, 3, 2).
    ExpectNear(PVector3(0, 0, 1), *mesh.GetVertices()[2]);
    ExpectNear(PVector3(1, 3, 2), mesh.GetPivot());
    ASSERT_EQ(1u, mesh.GetNumFaces());
    const PMeshFace& face = *mesh.GetFaces()[0];
    // Swapping two axes mirrors the triangle, so the second and third corners are exchanged as
    // well: 0, 1, 2 becomes 0, 2, 1. Without this the normal would point to -y.
    EXPECT_EQ(0u, face.vertexIndex[0]);
    EXPECT_EQ(2u, face.vertexIndex[1]);
    EXPECT_EQ(1u, face.vertexIndex[2]);
    // Any number other than zero makes an edge visible, so "CA: 7" sets its flag and "BC: 0" does
    // not.
    EXPECT_EQ(PMESH_EDGE_CA | PMESH_EDGE_AB, face.edgeFlags);
    // Of the list "4,5" only the first group is kept.
    EXPECT_EQ(4, face.smoothingGroup);
    EXPECT_EQ(0u, face.reserved);
    ExpectNear(PVector3(0, 1, 0), face.normal);
    for (const PVector3& normal : face.cornerNormal)
    {
        ExpectNear(PVector3(0, 1, 0), normal);
    }
    ASSERT_EQ(7u, mesh.GetTexturePairs().GetSize());
    EXPECT_FLOAT_EQ(0.25f, mesh.GetTexturePairs()[0]->u);
    // The v coordinate is stored with its sign turned: 0.75 in the file, -0.75 in the mesh.
    EXPECT_FLOAT_EQ(-0.75f, mesh.GetTexturePairs()[0]->v);
    EXPECT_EQ(4u, face.textureIndex[0]);
    // Texture corners are exchanged just like the vertex corners, 4, 5, 6 to 4, 6, 5, so that each
    // stays with its vertex.
    EXPECT_EQ(6u, face.textureIndex[1]);
    EXPECT_EQ(5u, face.textureIndex[2]);
    ExpectNear(PVector3(0, 0, 0), mesh.GetBoundingBox().GetMin());
    ExpectNear(PVector3(1, 0, 1), mesh.GetBoundingBox().GetMax());
    EXPECT_STREQ("tri", mesh.GetName());
    EXPECT_STREQ("stone", mesh.GetMaterialName());
}

TEST(PMeshASE, OnlyTheFirstMeshObjectIsRead)
{
    PMesh mesh("m");
    // It has its own position, counts and vertex, so anything taken from it would change the pivot
    // or the number of vertices.
    const std::string second = "*GEOMOBJECT { *NODE_NAME \"b\" *TM_POS 9 9 9 *MESH_NUMVERTEX 1 "
                               "*MESH_NUMFACES 0 *MESH_VERTEX_LIST { *MESH_VERTEX 0 5 5 5 } }\n";
    LoadText(mesh, HEAD + TRIANGLE + TAIL + second);
    EXPECT_EQ(3u, mesh.GetVertices().GetSize());
    EXPECT_EQ(1u, mesh.GetNumFaces());
    ExpectNear(PVector3(1, 3, 2), mesh.GetPivot());
    // Without texture sections the texture list stays empty and the indices 0.
    EXPECT_TRUE(mesh.GetTexturePairs().IsEmpty());
    EXPECT_EQ(0u, mesh.GetFaces()[0]->textureIndex[0]);
}

TEST(PMeshASE, AMissingSmoothingNumberIsGroupZero)
{
    std::string text = HEAD + TRIANGLE + TAIL;
    // The keyword is now followed directly by the next keyword, which must not be taken for a
    // number.
    text.replace(text.find("4,5"), 3, "");
    PMesh mesh("m");
    LoadText(mesh, text);
    ASSERT_EQ(1u, mesh.GetNumFaces());
    EXPECT_EQ(0, mesh.GetFaces()[0]->smoothingGroup);
}

TEST(PMeshASE, DegenerateFacesHaveNoNormalAndAddNothing)
{
    std::string text = Hinge();
    text.replace(text.find("B: 3"), 4, "B: 0"); // the second face has corners 0, 0, 1
    PMesh mesh("m");
    LoadText(mesh, text);
    ASSERT_EQ(2u, mesh.GetNumFaces());
    // Two equal corners give an edge of length zero and so a zero cross product. The normal stays
    // zero instead of being divided by its length.
    ExpectNear(PVector3::ZERO, mesh.GetFaces()[1]->normal);
    // The broken face also uses vertex 0, but adds nothing to the normal there.
    ExpectNear(PVector3(0, 1, 0), mesh.GetFaces()[0]->cornerNormal[0]);
}

TEST(PMeshASE, SmoothingGroupsLeanSharedCornersToTheirOwnFace)
{
    // The first face's normal is (0, 1, 0) in engine axes, the second's (0, 0, 1).
    const float half = std::sqrt(0.5f);
    PMesh plain("plain");
    LoadText(plain, Hinge(), 0);
    ExpectNear(PVector3(0, 1, 0), plain.GetFaces()[0]->normal);
    ExpectNear(PVector3(0, 0, 1), plain.GetFaces()[1]->normal);
    // Without smoothing, a corner takes the normalized sum over all faces at its vertex, whatever
    // their groups: (0, 1, 0) + (0, 0, 1) gives about (0, 0.707, 0.707).
    ExpectNear(PVector3(0, half, half), plain.GetFaces()[0]->cornerNormal[0]);
    ExpectNear(PVector3(0, half, half), plain.GetFaces()[1]->cornerNormal[0]);
    ExpectNear(PVector3(0, 1, 0), plain.GetFaces()[0]->cornerNormal[1]); // vertex 2, one face

    // With smoothing: the normalized sum of that vertex normal and the face's own normal.
    PMesh smooth("smooth");
    LoadText(smooth, Hinge(), 1);
    // The sum (0, 1.707, 0.707) has length 1.848, which gives about (0, 0.924, 0.383), leaning
    // towards the first face.
    const PVector3 first =
        PVector3(0, half + 1, half) * (1.0f / PVector3(0, half + 1, half).length());
    ExpectNear(first, smooth.GetFaces()[0]->cornerNormal[0]);
    // The second face adds its own normal along z, so its result is the same with y and z
    // exchanged.
    ExpectNear(PVector3(0, first.z, first.y), smooth.GetFaces()[1]->cornerNormal[0]);
    ExpectNear(PVector3(0, 1, 0), smooth.GetFaces()[0]->cornerNormal[1]);
}

TEST(PMeshASE, AFileWithoutASectionLoadsAsAnEmptyMesh)
{
    const std::string whole = HEAD + TRIANGLE + TAIL;
    // Most cases cut the whole text just before a keyword. With fewer vertices than announced,
    // even the two complete ones are dropped. The last case repeats the list keyword before four
    // numbers: a reader that compared only the beginning would take it for *MESH_VERTEX and load a
    // vertex.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"nothing", ""},
        {"a face cut before a corner", whole.substr(0, whole.find("C: 2"))},
        {"a face cut before its edges", whole.substr(0, whole.find("AB:"))},
        {"no node position", whole.substr(0, whole.find("*TM_POS"))},
        {"no vertex list", whole.substr(0, whole.find("*MESH_VERTEX_LIST"))},
        {"fewer vertices than announced", whole.substr(0, whole.find("*MESH_VERTEX 2"))},
        {"no face list", whole.substr(0, whole.find("*MESH_FACE_LIST"))},
        {"a face without its smoothing group", whole.substr(0, whole.find("*MESH_SMOOTHING"))},
        {"an exact keyword only", HEAD + "*MESH_NUMVERTEX 1 *MESH_NUMFACES 0 *MESH_VERTEX_LIST "
                                         "*MESH_VERTEX_LIST 0 1 2 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto mesh = std::make_unique<PMesh>("m");
        // A complete mesh is loaded first, so the checks also show that a failed load leaves
        // nothing of the earlier content.
        LoadText(*mesh, HEAD + TRIANGLE + TAIL);
        LoadText(*mesh, c.text);
        EXPECT_TRUE(mesh->GetVertices().IsEmpty());
        EXPECT_EQ(0u, mesh->GetNumFaces());
        EXPECT_TRUE(mesh->GetTexturePairs().IsEmpty());
    }
}

// The texture section is read after the geometry: cut short, it leaves the geometry whole and the
// texture points read before the cut, and no face takes texture corners.
TEST(PMeshASE, AShortTextureListKeepsTheGeometryAndThePointsRead)
{
    const std::string textured = HEAD + TRIANGLE + TEXTURES + TAIL;
    PMesh mesh("m");
    // Seven points are announced and three remain before the cut.
    LoadText(mesh, textured.substr(0, textured.find("*MESH_TVERT 3")));
    EXPECT_EQ(3u, mesh.GetVertices().GetSize());
    EXPECT_EQ(1u, mesh.GetNumFaces());
    ASSERT_EQ(3u, mesh.GetTexturePairs().GetSize());
    EXPECT_EQ(0.25f, mesh.GetTexturePairs()[0]->u);
    EXPECT_EQ(-0.75f, mesh.GetTexturePairs()[0]->v);
}

TEST(PMeshASE, DamagedFilesThrowNamingTheFile)
{
    const std::string whole = HEAD + TRIANGLE + TEXTURES + TAIL;
    // Works on a copy, so each case starts from the whole text. Only the first occurrence is
    // changed, and it has to exist: for a missing one, replace would throw std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to)
    {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Indices count from 0, so the first invalid ones are 3 for three vertices and 7 for seven
    // texture points. In the last case both the count and an added entry speak of a second texture
    // triangle, while the mesh has one face.
    const struct
    {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a vertex index past the list", replaced("C: 2", "C: 3"),
         "vertex index outside the vertex list"},
        {"a negative vertex index", replaced("A: 0", "A: -1"),
         "vertex index outside the vertex list"},
        {"a texture index past the list", replaced("0 4 5 6", "0 4 5 7"),
         "texture index outside the texture list"},
        {"more texture triangles than faces",
         replaced("*MESH_NUMTVFACES 1", "*MESH_NUMTVFACES 2") + "*MESH_TFACE 1 0 0 0",
         "more texture triangles than faces"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PMesh mesh("m");
        EXPECT_EQ(std::string("Damaged mesh file \"t.ase\": ") + c.reason,
                  ThrownMessage([&] { LoadText(mesh, c.text); }));
    }
}

TEST(PMeshASE, TokensOfAnyLengthArePassedOver)
{
    // Exporters write whole paths after these keywords; a token can be as long as the file.
    const std::string scene =
        "*SCENE {\n  *SCENE_FILENAME \"C:\\" + std::string(300, 'd') + "\\island.max\"\n}\n";
    // The unquoted run of 100000 characters is a single token, so a reader with a buffer of fixed
    // size would overflow or split it.
    const std::string material = "*MATERIAL_LIST { *BITMAP \"" + std::string(64, 'b') + ".png\" " +
                                 std::string(100000, 'x') + " }\n";
    PMesh mesh("m");
    // Both blocks stand before the object, so the reader has to get past them to find any
    // geometry.
    LoadText(mesh, scene + material + HEAD + TRIANGLE + TEXTURES + TAIL);
    EXPECT_EQ(1u, mesh.GetNumFaces());
    EXPECT_EQ(3u, mesh.GetVertices().GetSize());
    EXPECT_EQ(7u, mesh.GetTexturePairs().GetSize());
}

TEST(PMeshASE, ReadsDiskFilesAndNamesThoseItCannotOpen)
{
    const TempFolder folder;
    const std::string path = folder / "tri.ase";
    WriteBytes(path, HEAD + TRIANGLE + TAIL);
    PMesh mesh("m");
    mesh.LoadASE(path.c_str(), 1);
    EXPECT_EQ(1u, mesh.GetNumFaces());
    const std::string missing = folder / "missing.ase";
    EXPECT_EQ("Error: Couldn't loiad mesh file: \"" + missing + "\"",
              ThrownMessage([&] { mesh.LoadASE(missing.c_str(), 0); }));
    // The triangle from the first load is gone, so a file that cannot be opened also leaves the
    // mesh without faces.
    EXPECT_EQ(0u, mesh.GetNumFaces());
}
