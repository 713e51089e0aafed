/*
 * Checks what a scene entity takes from its mesh, how it draws and how it is picked. Materials are
 * registered by name with the core's manager and meshes refer to them by that name, so a test adds
 * the material before it renders. The recording render system logs calls, line batches and the
 * last material, and tests compare these with what each render style should produce. Face counting
 * and GoMode are static members of PSceneMgr, shared by all entities.
 */
#include "Core/PEntity.h"

#include <gtest/gtest.h>

#include "Core/PMaterial.h"
#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/SceneFixture.h"
#include "support/TestImages.h"

namespace
{
class PEntityTest : public SceneFixture
{
protected:
    PMaterial* AddMaterial(const char* name, uint32_t state, const char* texture = nullptr)
    {
        // The diffuse alpha of 0.8 differs from the values a fade produces in these tests, so a
        // change to the stored material would show.
        auto* const material = new PMaterial(PRGBA(0.2f, 0.4f, 0.6f, 0.8f));
        material->SetName(name);
        material->SetState(state);
        material->SetTextureName(texture);
        PCore::GetInstance().GetMaterialMgr()->Add(material);
        return material;
    }

    // Restricts the log to calls that set drawing state or draw, so other calls do not disturb the
    // comparisons.
    const std::vector<std::string> STATE_CALLS = {"SetMaterial", "SetRenderFlag", "SetBlendMode",
                                                  "SetTexture", "DrawPrimitive"};
};
} // namespace

TEST(PEntity, SetMeshNamesAndPrioritisesAfterTheMesh)
{
    struct Case
    {
        const char* mesh;
        int32_t priority;
    };
    // Only the exact names isle and wyspa get 45; "Isle" shows that case counts. Any other mesh,
    // or none, gives 50.
    const Case cases[] = {{"isle", 45}, {"wyspa", 45}, {"house", 50}, {"Isle", 50}, {nullptr, 50}};
    for (const Case& c : cases)
    {
        PMesh mesh(c.mesh);
        PEntity entity("x", nullptr);
        // Set to a value that no case expects, so a pass proves that SetMesh writes the priority
        // even when the result is the default.
        entity.SetPriority(10);
        int user = 0;
        entity.mUserData = &user;
        entity.SetMesh(c.mesh == nullptr ? nullptr : &mesh);
        EXPECT_EQ(c.priority, entity.GetPriority()) << (c.mesh ? c.mesh : "null");
        // A null mesh clears the name, so the "x" from the constructor does not survive either.
        EXPECT_STREQ(c.mesh == nullptr ? "" : c.mesh, entity.GetName());
        EXPECT_EQ(&user, entity.mUserData);
    }
}

TEST(PEntity, ConstructorKeepsItsNameAndTheDefaultPriority)
{
    PMesh isle("isle");
    PEntity entity("body", &isle);
    EXPECT_STREQ("body", entity.GetName());
    // The mesh is called isle, yet the priority stays 50: the naming and priority rules belong to
    // SetMesh, not to the constructor.
    EXPECT_EQ(50, entity.GetPriority());
    EXPECT_EQ(&isle, entity.GetMesh());
    EXPECT_EQ(nullptr, entity.mUserData);
    EXPECT_EQ(PSIT_ENTITY, entity.GetItemType());
}

TEST_F(PEntityTest, PivotIsTheMeshsOnlyForSlots)
{
    PMesh* const mesh = AddTestMesh("hut");
    mesh->SetPivot(PVector3(1, 2, 3));
    PEntity entity("hut", mesh);
    // An ordinary entity reports a zero pivot even though its mesh has one; the slot flag decides.
    ExpectNear(PVector3::ZERO, entity.GetPivot());
    entity.SetBuildingSlot(1);
    ExpectNear(PVector3(1, 2, 3), entity.GetPivot());
    entity.SetPos(PVector3(5, 5, 5));
    // The slot turns about its pivot, which lands on the position.
    ExpectNear(PVector3(5, 5, 5), PVector3(1, 2, 3) * entity.GetTransformMatrix());
    PEntity empty("none", nullptr);
    // A slot without a mesh has no pivot to fetch and falls back to zero, with a null bounding
    // box.
    empty.SetBuildingSlot(1);
    ExpectNear(PVector3::ZERO, empty.GetPivot());
    EXPECT_NE(0u, empty.GetBoundingBox().IsNull());
}

TEST_F(PEntityTest, RenderSetsTheMaterialStatesInOrder)
{
    auto* const archive = new MemoryArchive;
    archive->Put("stone.png", testimages::Png(8, 8));
    // The archive must be in place before Render, where the material's texture name has to lead to
    // the image.
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    AddMaterial("stone", 0, "stone.png");
    PEntity entity("e", AddTestMesh("m", true, "stone"));
    entity.Render(PRM_TEXTURED);
    // The order is part of the check. After the draw the texture is unbound, flags 64, 128, 32, 16
    // and 8 go to 0, and flags 2 and 1 end at 1 and 2, so the next entity starts from known
    // values.
    const std::vector<std::string> expected = {
        "SetMaterial(\"stone\")",
        "SetRenderFlag(2, 1)",
        "SetRenderFlag(1, 2)",
        "SetRenderFlag(2048, 128)",
        "SetRenderFlag(8, 0)",
        "SetTexture(\"stone.png\")",
        "SetRenderFlag(32, 1)",
        "SetRenderFlag(16, 1)",
        "SetRenderFlag(256, 1)",
        "SetRenderFlag(128, 1)",
        "SetBlendMode(1, 5, 6)",
        "SetRenderFlag(64, 1)",
        "DrawPrimitive(3, buffer, 0, 2)",
        "SetTexture(0)",
        "SetRenderFlag(64, 0)",
        "SetRenderFlag(128, 0)",
        "SetRenderFlag(32, 0)",
        "SetRenderFlag(16, 0)",
        "SetRenderFlag(8, 0)",
        "SetRenderFlag(2, 1)",
        "SetRenderFlag(1, 2)",
    };
    EXPECT_EQ(expected, Calls(STATE_CALLS));
    EXPECT_EQ(2u, PSceneMgr::mFaceCounter);
}

TEST_F(PEntityTest, MaterialFlagsChooseLightingCullingAndAlphaTest)
{
    AddMaterial("glass", PMAT_UNLIT | PMAT_TWOSIDED | PMAT_TRANSPARENT);
    PEntity entity("e", AddTestMesh("m", true, "glass"));
    PSceneMgr::mFaceCounter = 0;
    entity.Render(PRM_SOLID);
    const std::vector<std::string> calls = Calls(STATE_CALLS);
    // Only the six calls before drawing are compared, and the copy needs at least that many in the
    // log. Against the plain material, flag 2 changes from 1 to 0, flag 1 from 2 to 0 and flag 8
    // from 0 to 4.
    const std::vector<std::string> head(calls.begin(), calls.begin() + 6);
    // An unlit material turns lighting off: an entity drawn before may have left it on.
    const std::vector<std::string> expected = {"SetMaterial(\"glass\")", "SetRenderFlag(2, 0)",
                                               "SetRenderFlag(1, 0)", "SetRenderFlag(2048, 128)",
                                               "SetRenderFlag(8, 4)",
                                               // Solid style binds no texture.
                                               "SetTexture(0)"};
    EXPECT_EQ(expected, head);
    EXPECT_EQ(2u, PSceneMgr::mFaceCounter);
}

TEST_F(PEntityTest, WireframeTurnsLightingOffAndCountsNoFaces)
{
    // No material of this name is registered, so there is no SetMaterial call and the lighting
    // flag comes first.
    PEntity entity("e", AddTestMesh("m", true, "unknown"));
    entity.SetSel(1);
    PSceneMgr::mFaceCounter = 0;
    entity.Render(PRM_WIREFRAME);
    const std::vector<std::string> calls = Calls(STATE_CALLS);
    // Without its material the mesh draws with whatever material was set last.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("SetRenderFlag(2, 0)", calls[0]);
    EXPECT_EQ(0u, PSceneMgr::mFaceCounter);
    ASSERT_FALSE(rs->imDraws.empty());
    // A selected entity has white lines, an unselected one dark green.
    EXPECT_EQ(PRSPackColor(PRGBA::WHITE), rs->imDraws[0].vertices[0].colour);
    entity.SetSel(0);
    entity.Render(PRM_WIREFRAME);
    // The batches of both renders are still in the list, so the last one belongs to the unselected
    // entity.
    EXPECT_EQ(PRSPackColor(PRGBA(0, 0.5f, 0, 1)), rs->imDraws.back().vertices[0].colour);
}

TEST_F(PEntityTest, FadingSetsTheDiffuseAlphaOfACopy)
{
    PMaterial* const stone = AddMaterial("stone", 0);
    PEntity entity("e", AddTestMesh("m", true, "stone"));
    struct Case
    {
        float frameTime;
        float alpha;
    };
    // With a fade of 1000, a frame of 500 gives 500 / 1000 = 0.5, while 1200 runs past the end and
    // is held at 1. The result replaces the material's own 0.8 and is not multiplied by it.
    const Case cases[] = {{500.0f, 0.5f}, {1200.0f, 1.0f}};
    for (const Case& c : cases)
    {
        entity.SetAlphaFading(1, 1000.0f);
        entity.Animate(c.frameTime);
        entity.Render(PRM_SOLID);
        ASSERT_NE(nullptr, rs->material);
        EXPECT_FLOAT_EQ(c.alpha, rs->material->GetDiffuse().a);
        // The registered material is found by name and can serve several meshes, so fading it
        // directly would fade them all.
        EXPECT_EQ(0.8f, stone->GetDiffuse().a);
    }
}

TEST_F(PEntityTest, SlotsDrawTheirBoxInTheirKindsColourOutsideGoMode)
{
    struct Case
    {
        uint32_t state;
        int goMode;
        size_t lineBatches;
        PRGBA colour;
    };
    // Each of the three state bits has its own colour. GoMode hides the box even with the bit set,
    // and a state of 0 has no box.
    const Case cases[] = {
        {0x1000, 0, 1, PRGBA(0, 0.8f, 0, 1)},
        {0x2000, 0, 1, PRGBA(0.7f, 0.7f, 0.7f, 1)},
        {0x4000, 0, 1, PRGBA(0.9f, 0.9f, 0.9f, 1)},
        {0x1000, 1, 0, PRGBA()},
        {0, 0, 0, PRGBA()},
    };
    PMesh* const mesh = AddTestMesh("m");
    for (const Case& c : cases)
    {
        PSceneMgr::GoMode = c.goMode;
        rs->imDraws.clear();
        PEntity entity("e", mesh);
        entity.SetState(c.state);
        entity.Render(PRM_SOLID);
        ASSERT_EQ(c.lineBatches, rs->imDraws.size()) << std::hex << c.state;
        if (c.lineBatches != 0)
        {
            // A box has 12 edges with two end points each, which makes 24 vertices.
            EXPECT_EQ(24u, rs->imDraws[0].vertices.size());
            EXPECT_EQ(PRSPackColor(c.colour), rs->imDraws[0].vertices[0].colour);
        }
    }
}

TEST_F(PEntityTest, HiddenOrMeshlessEntitiesDrawNothing)
{
    PEntity none("e", nullptr);
    none.Render(PRM_TEXTURED);
    PEntity hidden("h", AddTestMesh("m"));
    hidden.SetVisible(0);
    hidden.Render(PRM_TEXTURED);
    // The whole log is checked, not just the state calls, so nothing at all may reach the render
    // system.
    EXPECT_TRUE(rs->log.calls.empty());
}

TEST_F(PEntityTest, PickedByItsTrianglesNotItsBox)
{
    // Starts 100 units in front of the origin and looks along z, so a mesh lying at z = 0 is hit
    // at distance 100.
    const PRay ray(PVector3(0, 0, -100), PVector3(0, 0, 1));
    PEntity square("square", AddTestMesh("square"));
    EXPECT_EQ(1, square.CheckCollision(ray));
    EXPECT_FLOAT_EQ(100.0f, square.GetCollisionDist(ray));
    // The ray meets the triangle's box at its upper right, where the triangle is not.
    PEntity triangle("triangle", AddTestMesh("triangle", false));
    // After this shift the ray passes through the mesh's own point (1.5, 1.5).
    triangle.SetPos(PVector3(-1.5f, -1.5f, 0));
    EXPECT_EQ(0, triangle.CheckCollision(ray));
    PEntity none("none", nullptr);
    EXPECT_EQ(0, none.CheckCollision(ray));
    // -1 stands for no hit, as 0 would be a valid distance.
    EXPECT_EQ(-1.0f, none.GetCollisionDist(ray));
    // A selection rectangle picks by the box first, then by the triangles.
    const PFrustum whole = view.MakeFrustum(PRect(0, 0, 1024, 768));
    const PFrustum corner = view.MakeFrustum(PRect(0, 0, 10, 10));
    EXPECT_EQ(1, square.CheckCollision(whole));
    EXPECT_EQ(0, square.CheckCollision(corner));
    EXPECT_EQ(0, none.CheckCollision(whole));
    // A hidden entity is never picked, however its triangles lie.
    square.SetVisible(0);
    EXPECT_EQ(0, square.CheckCollision(whole));
}

TEST(PEntity, AssignCopiesTheMeshReferenceButNotNameOrPriority)
{
    PMesh isle("isle");
    PEntity source("source", nullptr);
    // SetMesh has renamed the source to "isle" and given it priority 45. Both differ from the
    // target's values, so copying either would show.
    source.SetMesh(&isle);
    source.SetState(0x1001);
    PEntity target("target", nullptr);
    target.Assign(source);
    EXPECT_EQ(&isle, target.GetMesh());
    EXPECT_EQ(0x1001u, target.GetState());
    EXPECT_STREQ("target", target.GetName());
    EXPECT_EQ(50, target.GetPriority());
}
