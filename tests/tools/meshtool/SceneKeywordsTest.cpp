/*
 * Checks the scene keywords of a mesh description: lights, entities and water sheets. One test
 * parses a whole scene, writes it and loads it back through the engine's PSceneMgr, then compares
 * each item with the text. The other feeds in short faulty texts and compares the messages, which
 * name the line.
 */
#include "meshtool/SceneKeywords.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PArchiveDIR.h"
#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PMathExpect.h"
#include "Core/PMeshMgr.h"
#include "Core/PScene.h"
#include "Core/PVFS.h"
#include "Core/PWater.h"
#include "support/MeshToolFixture.h"
#include "support/TestFiles.h"

namespace
{
// Each entity line names a mesh described further up, since a mesh must be known before an entity
// uses it. The indented lines apply to the item above them.
const std::string ISLAND_SCENE = "meshlist mesh.defs\n"
                                 "scene scene.isl\n"
                                 "mesh isle meshes/isle.bin sand\n"
                                 "  plane -50 -50 50 50 0\n"
                                 "mesh field meshes/field.bin grass\n"
                                 "  box 0 0 0 4 1 4\n"
                                 "light 0 100 0\n"
                                 "  lightcolour 1 0.9 0.8 1\n"
                                 "  intensity 0.5\n"
                                 "  range 300\n"
                                 "entity isle 0 0 0\n"
                                 "entity field 10 0 5\n"
                                 "  slot plantation\n"
                                 "  rotate 0 1.5 0\n"
                                 "  scale 2 1 2\n"
                                 "entity field 20 0 5\n"
                                 "  slot bigbuilding\n"
                                 "water -100 -1 -100 100 0 100 8\n"
                                 "  frames w00.png w01.png\n"
                                 "  frames w02.png\n";

class SceneKeywordsTest : public meshtooltest::Fixture
{
};

using meshtooltest::ErrorOf;

// Gives an empty string when times is 0.
std::string Repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
    {
        text += line;
    }
    return text;
}
} // namespace

TEST_F(SceneKeywordsTest, WritesASceneTheEngineLoads)
{
    meshtool::Description description;
    description.Parse(ISLAND_SCENE, "island.txt");
    description.Write(folder.Path());

    PCore& core = PCore::GetInstance();
    // The archive is added first because the mesh list and the scene are both read through it. The
    // meshes are loaded before the scene, whose entities are expected to point at them.
    core.GetVFSMgr()->AddArchive(new PArchiveDIR(folder.Path().c_str()));
    core.GetMeshMgr()->LoadMeshes("mesh.defs");
    PSceneMgr& scene = *core.GetSceneMgr();
    scene.Load("scene.isl");
    // One light, three entities and one water sheet. The indices below rely on the items keeping
    // the order of the text.
    ASSERT_EQ(5u, scene.GetItemsQty());
    auto* const light = dynamic_cast<PLight*>(scene.GetItems()[0]);
    ASSERT_NE(nullptr, light);
    ExpectNear(PVector3(0, 100, 0), light->GetPos());
    // 0.5 and 300 have exact float values and can be compared as they are. 0.8 has none, so the
    // colour is compared with a tolerance.
    EXPECT_EQ(0.5f, light->GetIntensity());
    EXPECT_EQ(300.0f, light->GetRange());
    EXPECT_FLOAT_EQ(0.8f, light->GetDiffuse().b);
    auto* const isle = dynamic_cast<PEntity*>(scene.GetItems()[1]);
    ASSERT_NE(nullptr, isle);
    EXPECT_STREQ("isle", isle->GetName());
    EXPECT_EQ(45, isle->GetPriority());
    EXPECT_EQ(core.GetMeshMgr()->Find("isle"), isle->GetMesh());
    PArraySTL<PSceneItem*> slots;
    // Both queries fill the same array, so the minus 1 takes off the entry that the first one left
    // there. What remains are the plantation and the big building.
    EXPECT_EQ(1u, scene.Query(PSS_PLANTATION_SLOT, slots));
    EXPECT_EQ(2u, scene.Query(PSS_SLOT, slots) - 1);
    EXPECT_EQ(scene.GetItems()[2], slots[0]);
    ExpectNear(PVector3(10, 0, 5), slots[0]->GetPos());
    ExpectNear(PVector3(2, 1, 2), slots[0]->GetScale());
    // The y part of a quaternion that turns by an angle around y is the sine of half that angle.
    // The text says 1.5, in radians, hence 0.75.
    EXPECT_NEAR(std::sin(0.75f), slots[0]->GetRotation().y, 1e-6f);
    EXPECT_EQ(PSS_BIG_BUILDING_SLOT, scene.GetItems()[3]->GetState());
    auto* const water = dynamic_cast<PWater*>(scene.GetItems()[4]);
    ASSERT_NE(nullptr, water);
    EXPECT_EQ(8.0f, water->GetTextureDensity());
    // A second frames line adds to the first: two names and then one, so index 2 comes from the
    // second line.
    ASSERT_EQ(3u, water->GetTextures().GetSize());
    EXPECT_STREQ("w02.png", *water->GetTextures()[2]);
    ExpectNear(PVector3(100, 0, 100), water->GetBoundingBox().GetMax());
}

TEST_F(SceneKeywordsTest, ErrorsNameTheFileAndLine)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    const std::string hut = "mesh hut hut.bin wood\n";
    const Case cases[] = {
        {"intensity 2\n",
         "t.txt:1: \"intensity\" belongs to a light: a \"light\" line must come first"},
        {"light 0 0 0\nslot building\n",
         "t.txt:2: \"slot\" belongs to an entity: an \"entity\" line must come first"},
        {"light 0 0 0\nframes a.png\n",
         "t.txt:2: \"frames\" belongs to a water sheet: a \"water\" line must come first"},
        {"rotate 0 1 0\n", "t.txt:1: \"rotate\" belongs to a scene item: a \"light\", \"entity\" "
                           "or \"water\" line must come first"},
        {"entity hut 0 0 0\n", "t.txt:1: no mesh \"hut\" is described before this line"},
        {hut + "entity hut 0 0 0\nslot house\n",
         "t.txt:3: \"house\" is no slot kind: plantation, building or bigbuilding"},
        {"scene ../scene.isl\n", "t.txt:1: \"../scene.isl\" is not a path below the output folder"},
        {"light 0 0\n", "t.txt:1: \"light\" takes 3 arguments, not 2"},
        {"water 0 0 0 1 1 1 x\n", "t.txt:1: \"x\" is not a number"},
        {Repeated("light 0 0 0\n", 17), "t.txt:17: a scene holds at most 16 lights"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.error, ErrorOf(c.text)) << c.text;
    }
}
