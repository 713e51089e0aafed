/*
 * Takes the text of a mesh description through Parse and Write, then loads the written files with
 * the engine's own mesh and material managers, so that writer and reader are checked against each
 * other. Further tests feed in faulty text or block the output and compare the full message of the
 * DescriptionError. The last one writes each description twice, the second time under a file size
 * limit, and expects the folder to stay as the first write left it.
 */
#include "meshtool/MeshTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/PArchiveDIR.h"
#include "Core/PCore.h"
#include "Core/PMathExpect.h"
#include "Core/PMeshMgr.h"
#include "Core/PVFS.h"
#include "support/FileSizeLimit.h"
#include "support/MeshToolFixture.h"
#include "support/TestFiles.h"

namespace
{
// The indented lines apply to the mesh or material named last above them. The counts and boxes
// expected in WritesWhatTheEngineLoads follow from these numbers, so the two must change together.
const std::string ISLAND = "# The test island\n"
                           "meshlist mesh.defs\n"
                           "materiallist materials.dat\n"
                           "\n"
                           "material wood   # a comment after the words\n"
                           "  ambient 0.1 0.2 0.3 1\n"
                           "  diffuse 0.6 0.4 0.2 0.5\n"
                           "  power 8\n"
                           "  texture tex/wood.png\n"
                           "  twosided\n"
                           "  transparent\n"
                           "material grass\n"
                           "  unlit\n"
                           "mesh hut meshes/hut.bin wood\n"
                           "  box 0 0 0 2 1 2\n"
                           "  prism 0 1 0 2 2 2\n"
                           "  pivot 1 0 1\n"
                           "mesh field meshes/field.bin grass\n"
                           "  terrain 0 0 2 2 2 2  0 0 0  0 1 0  0 0 0\n"
                           "mesh bush meshes/bush.bin grass\n"
                           "  dome -1 0 -1 1 2 1\n";

class MeshToolTest : public meshtooltest::Fixture
{
};

using meshtooltest::ErrorOf;
} // namespace

TEST_F(MeshToolTest, WritesWhatTheEngineLoads)
{
    meshtool::Description description;
    description.Parse(ISLAND, "island.txt");
    description.Write(folder.Path());
    // One line for each mesh, in the order of the description: its name, its file and its
    // material.
    EXPECT_EQ("<hut> <meshes/hut.bin> <wood>\n<field> <meshes/field.bin> <grass>\n"
              "<bush> <meshes/bush.bin> <grass>\n",
              ReadBytes(folder / "mesh.defs"));

    // The engine reads the list through its file system, loading and centring every mesh.
    PCore::GetInstance().GetVFSMgr()->AddArchive(new PArchiveDIR(folder.Path().c_str()));
    PMeshMgr& meshes = *PCore::GetInstance().GetMeshMgr();
    meshes.LoadMeshes("mesh.defs");
    ASSERT_EQ(3u, meshes.GetCount());
    PMesh* const hut = meshes.Find("hut");
    ASSERT_NE(nullptr, hut);
    EXPECT_STREQ("wood", hut->GetMaterialName());
    // The box has 12 faces and the prism 8. Of their 8 + 6 vertices the four at y = 1, where the
    // roof sits on the box, are shared, which leaves 10.
    EXPECT_EQ(20u, hut->GetNumFaces());
    EXPECT_EQ(10u, hut->GetVertices().GetSize());
    // As described the hut fills (0, 0, 0) to (2, 2, 2). Loading moves its centre (1, 1, 1) to the
    // origin, and the pivot moves along: (1, 0, 1) becomes (0, -1, 0).
    ExpectNear(PVector3(-1, -1, -1), hut->GetBoundingBox().GetMin());
    ExpectNear(PVector3(1, 1, 1), hut->GetBoundingBox().GetMax());
    ExpectNear(PVector3(0, -1, 0), hut->GetPivot());
    PMesh* const field = meshes.Find("field");
    ASSERT_NE(nullptr, field);
    // A terrain of 2 x 2 cells has two triangles in each cell and 3 x 3 points.
    EXPECT_EQ(8u, field->GetNumFaces());
    EXPECT_EQ(9u, field->GetVertices().GetSize());
    PMesh* const bush = meshes.Find("bush");
    ASSERT_NE(nullptr, bush);
    EXPECT_EQ(48u, bush->GetNumFaces());
    // Centring shifts both corners alike, so the size still shows the 2 x 2 x 2 of the dome line.
    ExpectNear(PVector3(2, 2, 2),
               bush->GetBoundingBox().GetMax() - bush->GetBoundingBox().GetMin());

    PMaterialMgr materials;
    materials.LoadFromFile((folder / "materials.dat").c_str());
    ASSERT_EQ(2u, materials.GetMaterials().GetSize());
    const PMaterial& wood = *materials.Get("wood");
    EXPECT_EQ(PRGBA(0.1f, 0.2f, 0.3f, 1), wood.GetAmbient());
    EXPECT_EQ(PRGBA(0.6f, 0.4f, 0.2f, 0.5f), wood.GetDiffuse());
    // The text gives wood no specular colour and grass no diffuse one, so these two checks pin the
    // defaults, black and white.
    EXPECT_EQ(PRGBA::BLACK, wood.GetSpecular());
    EXPECT_FLOAT_EQ(8.0f, wood.GetPower());
    EXPECT_STREQ("tex/wood.png", wood.GetTextureName());
    EXPECT_EQ(uint32_t(PMAT_TWOSIDED | PMAT_TRANSPARENT), wood.GetState());
    // Comparing the whole state, not one bit, also shows that the flags of wood do not carry over
    // to the material after it.
    EXPECT_EQ(uint32_t(PMAT_UNLIT), materials.Get("grass")->GetState());
    EXPECT_EQ(PRGBA::WHITE, materials.Get("grass")->GetDiffuse());
}

TEST_F(MeshToolTest, InputErrorsNameTheFileAndLine)
{
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"box 0 0 0 1 1 1", "t.txt:1: \"box\" belongs to a mesh: a \"mesh\" line must come first"},
        {"# note\n\n  power 3",
         "t.txt:3: \"power\" belongs to a material: a \"material\" line must come first"},
        {"mesh a a.bin m\ncube 0 0 0 1 1 1", "t.txt:2: unknown keyword \"cube\""},
        {"mesh a a.bin m\nbox 0 0 0 1 1", "t.txt:2: \"box\" takes 6 arguments, not 5"},
        {"mesh a a.bin", "t.txt:1: \"mesh\" takes 3 arguments, not 2"},
        {"mesh a a.bin m\nplane 0 0 1 one 0", "t.txt:2: \"one\" is not a number"},
        {"mesh a a.bin m\nplane 0 0 1 1 nan", "t.txt:2: \"nan\" is not a number"},
        {"mesh a<b a.bin m",
         "t.txt:1: \"a<b\" holds \"<\" or \">\", which the mesh list cannot hold"},
        {"mesh a ../a.bin m", "t.txt:1: \"../a.bin\" is not a path below the output folder"},
        {"meshlist /tmp/mesh.defs",
         "t.txt:1: \"/tmp/mesh.defs\" is not a path below the output folder"},
        {"mesh a a.bin m\nterrain 0 0 1 1",
         "t.txt:2: \"terrain\" takes at least 7 arguments, not 4"},
        {"mesh a a.bin m\nterrain 0 0 1 1 1 1 0 0 0",
         "t.txt:2: terrain of 1 x 1 cells needs 4 heights, not 3"},
        {"mesh a a.bin m\nterrain 0 0 1 1 0 1 0 0",
         "t.txt:2: terrain needs 1 to 1024 columns and rows"},
        {"mesh a a.bin m\nterrain 0 0 1 1 -1 1 0 0 0 0", "t.txt:2: \"-1\" is not a count"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.message, ErrorOf(c.text));
    }
}

TEST_F(MeshToolTest, OutputErrorsNameTheFile)
{
    meshtool::Description unlisted;
    // Parse accepts a material without a materiallist line. Only Write refuses it, having no file
    // to put the material in.
    unlisted.Parse("material stone\n", "t.txt");
    EXPECT_THROW(unlisted.Write(folder.Path()), meshtool::DescriptionError);

    // A file stands where the mesh's folder would have to be.
    WriteBytes(folder / "meshes", "not a folder");
    meshtool::Description blocked;
    blocked.Parse("mesh a meshes/a.bin m\n", "t.txt");
    try
    {
        blocked.Write(folder.Path());
        // Reached only when Write returns normally, so a missing exception cannot pass unnoticed.
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const meshtool::DescriptionError& e)
    {
        EXPECT_EQ("cannot write " + (folder / "meshes/a.bin"), e.what());
    }

    meshtool::Description description;
    try
    {
        meshtool::ParseFile(description, folder / "missing.txt");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const meshtool::DescriptionError& e)
    {
        EXPECT_EQ("cannot read " + (folder / "missing.txt"), e.what());
    }
    // With Windows line ends the carriage return must not stick to the last word, or "1" would no
    // longer read as a number.
    WriteBytes(folder / "one.txt", "mesh a a.bin m\r\nbox 0 0 0 1 1 1\r\n");
    meshtool::ParseFile(description, folder / "one.txt");
    // The failed ParseFile above left no mesh in this description, so one mesh is all it holds
    // now.
    ASSERT_EQ(1u, description.Meshes().size());
    EXPECT_EQ(12u, description.Meshes()[0].mesh->GetNumFaces());
}

TEST_F(MeshToolTest, AFailedWriteKeepsTheFileOfTheRunBefore)
{
    // Each description writes one file longer than the limit, after files that fit under it (an
    // empty mesh is 48 bytes).
    const std::string longName(80, 'n');
    // In the second case the mesh's name with its brackets already takes 82 bytes in mesh.defs,
    // over the limit of 64, while the 48 bytes of the empty mesh file still fit.
    const struct
    {
        std::string text;
        const char* file;
    } cases[] = {
        {"mesh hut hut.msh wood\nbox 0 0 0 1 1 1\n", "hut.msh"},
        {"meshlist mesh.defs\nmesh " + longName + " e.msh m\n", "mesh.defs"},
        {"scene scene.isl\nlight 0 0 0\n", "scene.isl"},
        {"materiallist materials.dat\nmaterial stone\n", "materials.dat"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A new folder for each case keeps the files of one case out of the next one's count.
        const TempFolder out;
        meshtool::Description description;
        description.Parse(c.text, "t.txt");
        // This first write runs without a limit and makes the files that the second one must leave
        // alone.
        description.Write(out.Path());
        const std::string before = ReadBytes(out / c.file);
        // A directory_iterator built without arguments is the end position, so the distance is the
        // number of entries.
        const size_t files = std::distance(std::filesystem::directory_iterator(out.Path()),
                                           std::filesystem::directory_iterator());
        try
        {
            // The limit exists only inside the try block and is destroyed before the handler runs.
            const FileSizeLimit limit(64);
            description.Write(out.Path());
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const meshtool::DescriptionError& e)
        {
            EXPECT_EQ("cannot write " + (out / c.file), e.what());
        }
        // Equal bytes show that the old file was not cut short or overwritten, and the equal entry
        // count after it that no partly written file remains.
        EXPECT_EQ(before, ReadBytes(out / c.file));
        // Nothing is left beside the files.
        EXPECT_EQ(files, size_t(std::distance(std::filesystem::directory_iterator(out.Path()),
                                              std::filesystem::directory_iterator())));
    }
}
