/*
 * Checks the values a light holds, the flag that marks them as changed, and how a light is drawn;
 * then does the same kind of checks for a group of scene items. Setters raise the flag, and the
 * render system clears it when it takes the values, so tests that watch for a change clear it
 * first. Drawing is judged by the last batch the recording render system kept. A group passes
 * moves, turns and scaling on to its members.
 */
#include "Core/PLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PMathExpect.h"
#include "support/SceneFixture.h"

namespace
{
class PLightTest : public SceneFixture
{
protected:
    // The one line batch drawn last: its vertex count and the colour of its first vertex.
    void ExpectLines(size_t vertices, const PRGBA& colour) const
    {
        // Reading the last element of an empty list is undefined, so this check leaves the helper
        // early. It does not end the test that called it.
        ASSERT_FALSE(rs->imDraws.empty());
        const RecordedBatch& batch = rs->imDraws.back();
        EXPECT_EQ(uint32_t{PRS_LINELIST}, batch.type);
        ASSERT_EQ(vertices, batch.vertices.size());
        EXPECT_EQ(PRSPackColor(colour), batch.vertices[0].colour);
    }
};
} // namespace

TEST_F(PLightTest, ALightOfTheSceneHasTheDefaults)
{
    PLight* const light = Scene().CreateLight("lamp");
    ASSERT_NE(nullptr, light);
    EXPECT_STREQ("light", light->GetName());
    EXPECT_EQ(PLT_POINT, light->GetType());
    EXPECT_EQ(PRSPackColor(PRGBA::BLACK), PRSPackColor(light->GetAmbient()));
    EXPECT_EQ(PRSPackColor(PRGBA::BLACK), PRSPackColor(light->GetSpecular()));
    EXPECT_EQ(PRSPackColor(PRGBA::WHITE), PRSPackColor(light->GetDiffuse()));
    EXPECT_EQ(1.0f, light->GetIntensity());
    EXPECT_EQ(1000.0f, light->GetRange());
    EXPECT_EQ(1, light->IsEnabled());
    ExpectNear(PVector3::ZERO, light->GetDir());
    EXPECT_EQ(1.0f, light->GetFalloff());
    EXPECT_EQ(40, light->GetPriority());
    EXPECT_EQ(PSIT_LIGHT, light->GetItemType());
    // The render system took the values when the light was added.
    EXPECT_EQ(0, light->IsModified());
    EXPECT_EQ(light, rs->lightSlots[0]);
}

TEST(PLight, ConstructorAppliesOnlyTheColour)
{
    PLight light("named", PVector3(1, 2, 3), PRGBA::RED);
    EXPECT_STREQ("", light.GetName());
    ExpectNear(PVector3::ZERO, light.GetPos());
    EXPECT_EQ(PRSPackColor(PRGBA::RED), PRSPackColor(light.GetDiffuse()));
    // A new light already counts as modified, so its first values are not missed.
    EXPECT_EQ(1, light.IsModified());
}

TEST(PLight, EveryChangeSetsTheModifiedFlag)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to plain function pointers.
        void (*change)(PLight&);
    };
    const Case cases[] = {
        {"type", [](PLight& l) { l.SetType(PLT_SPOT); }},
        {"ambient", [](PLight& l) { l.SetAmbient(PRGBA::RED); }},
        {"diffuse", [](PLight& l) { l.SetDiffuse(PRGBA::RED); }},
        {"specular", [](PLight& l) { l.SetSpecular(PRGBA::RED); }},
        {"intensity", [](PLight& l) { l.SetIntensity(0.5f); }},
        {"range", [](PLight& l) { l.SetRange(300.0f); }},
        {"falloff", [](PLight& l) { l.SetFalloff(2.0f); }},
        {"enable", [](PLight& l) { l.SetEnable(0); }},
        {"direction", [](PLight& l) { l.SetDir(PVector3(0, -1, 0)); }},
        {"move", [](PLight& l) { l.Move(PVector3(1, 2, 3)); }},
        {"position", [](PLight& l) { l.SetPos(PVector3(1, 2, 3)); }},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh light with the flag cleared, so a flag left by the constructor or
        // by another setter cannot hide one that fails to raise it.
        PLight light;
        light.ClearModified();
        c.change(light);
        EXPECT_EQ(1, light.IsModified()) << c.what;
    }
    PLight moved;
    moved.Move(PVector3(1, 2, 3));
    ExpectNear(PVector3(1, 2, 3), moved.GetPos());
}

TEST(PLight, TransformIsThePositionAloneAndTheBoxAFiveUnitCube)
{
    PLight light;
    light.SetPos(PVector3(4, 5, 6));
    // The turn and the scaling are there to be ignored. The matrix holds just the position, and
    // the box keeps its 5 units in spite of the factor 3. The box is local: it stays around the
    // origin and not around (4, 5, 6).
    light.Rotate(1.0f, 0.5f, 0.2f);
    light.Scale(PVector3(3, 3, 3));
    ExpectNear(PMatrix4Translate(PVector3(4, 5, 6)), light.GetTransformMatrix());
    ExpectNear(PVector3(-2.5f, -2.5f, -2.5f), light.GetBoundingBox().GetMin());
    ExpectNear(PVector3(2.5f, 2.5f, 2.5f), light.GetBoundingBox().GetMax());
}

TEST(PLight, AssignCopiesEveryLightValueAndSetsTheFlag)
{
    // The values differ from the defaults, for example a range of 12 against 1000 and an intensity
    // of 0.25 against 1, so a value that is not copied shows up.
    PLight source;
    source.SetType(PLT_DIRECTIONAL);
    source.SetAmbient(PRGBA::BLUE);
    source.SetSpecular(PRGBA::GREEN);
    source.SetIntensity(0.25f);
    source.SetRange(12.0f);
    source.SetEnable(0);
    source.SetDir(PVector3(0, -1, 0));
    source.SetFalloff(3.0f);
    source.SetPos(PVector3(7, 8, 9));
    source.SetState(0x41);
    PLight copy;
    // Cleared so that the flag seen at the end can come only from Assign.
    copy.ClearModified();
    copy.Assign(source);
    EXPECT_EQ(PLT_DIRECTIONAL, copy.GetType());
    EXPECT_EQ(PRSPackColor(PRGBA::BLUE), PRSPackColor(copy.GetAmbient()));
    EXPECT_EQ(PRSPackColor(PRGBA::GREEN), PRSPackColor(copy.GetSpecular()));
    EXPECT_EQ(0.25f, copy.GetIntensity());
    EXPECT_EQ(12.0f, copy.GetRange());
    EXPECT_EQ(0, copy.IsEnabled());
    ExpectNear(PVector3(0, -1, 0), copy.GetDir());
    EXPECT_EQ(3.0f, copy.GetFalloff());
    ExpectNear(PVector3(7, 8, 9), copy.GetPos());
    EXPECT_EQ(0x41u, copy.GetState());
    EXPECT_EQ(1, copy.IsModified());
}

TEST_F(PLightTest, RendersItsCubeInOrangeOrWhiteWhenSelected)
{
    PLight light;
    light.SetPos(PVector3(1, 0, 0));
    light.Render(PRM_SOLID);
    // A cube has 12 edges, and a line list takes two vertices for each, which makes 24.
    ExpectLines(24, PRGBA(1.0f, 0.8f, 0.0f, 1.0f));
    EXPECT_EQ(PRSPackColor(PRGBA(1.0f, 0.8f, 0.0f, 1.0f)), PRSPackColor(light.GetColor()));
    // The cube is placed by the light's position.
    float minX = 100.0f;
    // Both start values lie outside the cube, so the first vertex replaces them.
    float maxX = -100.0f;
    for (const RecordedVertex& v : rs->imDraws.back().vertices)
    {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    // The light is at x = 1 and the cube reaches 2.5 to each side: 1 - 2.5 = -1.5 and 1 + 2.5 =
    // 3.5.
    EXPECT_EQ(-1.5f, minX);
    EXPECT_EQ(3.5f, maxX);

    light.SetSel(1);
    light.Render(PRM_WIREFRAME);
    ExpectLines(24, PRGBA::WHITE);
    EXPECT_EQ(PRSPackColor(PRGBA::WHITE), PRSPackColor(light.GetColor()));

    // The list still holds the earlier batches, so a hidden light is recognised by a count that
    // does not grow.
    const size_t draws = rs->imDraws.size();
    light.SetVisible(0);
    light.Render(PRM_TEXTURED);
    EXPECT_EQ(draws, rs->imDraws.size());
}

TEST(PSceneGroup, EmptyGroup)
{
    PSceneGroup group;
    EXPECT_STREQ("selected", group.GetName());
    EXPECT_EQ(PSIT_GROUP, group.GetItemType());
    EXPECT_EQ(50, group.GetPriority());
    EXPECT_EQ(nullptr, group.GetFirst());
    EXPECT_EQ(1, group.IsEmpty());
    // Without members there is nothing to enclose, so the box is null and not a point at the
    // origin.
    EXPECT_NE(0u, group.GetBoundingBox().IsNull());
    group.Move(PVector3(1, 1, 1));
    EXPECT_EQ(1, group.IsEmpty());
}

TEST(PSceneGroup, MovesRotatesAndScalesItsMembers)
{
    BoxItem a("a", PAxisAlignedBox(2.0f));
    BoxItem b("b", PAxisAlignedBox(2.0f));
    a.SetPos(PVector3(1, 0, 0));
    b.SetPos(PVector3(3, 0, 0));
    PSceneGroup group;
    // The group holds the addresses of local items. They are declared before it and so are
    // destroyed after it.
    group.GetItemList() << &a << &b;
    EXPECT_EQ(&a, group.GetFirst());
    // Members' boxes placed at their positions: (0..4, -1..1, -1..1).
    ExpectNear(PVector3(0, -1, -1), group.GetBoundingBox().GetMin());
    ExpectNear(PVector3(4, 1, 1), group.GetBoundingBox().GetMax());
    // The position is the centre of the common box: (0 + 4) / 2 = 2 along x.
    ExpectNear(PVector3(2, 0, 0), group.GetPos());
    ExpectNear(PVector3(2, 0, 0), group.GetCenter());

    // The group goes from (2, 0, 0) to the origin, and each member is shifted by the same -2: 1
    // becomes -1 and 3 becomes 1. The distance between them stays.
    group.SetPos(PVector3::ZERO);
    ExpectNear(PVector3(-1, 0, 0), a.GetPos());
    ExpectNear(PVector3(1, 0, 0), b.GetPos());

    group.Scale(PVector3(2, 1, 1));
    ExpectNear(PVector3(2, 1, 1), b.GetScale());
    group.Rotate(0.5f, 0, 0);
    // The rotation is a quaternion, whose x part for a turn about the x axis is the sine of half
    // the angle: 0.5 / 2 = 0.25.
    EXPECT_NEAR(std::sin(0.25f), a.GetRotation().x, 1e-6f);
    EXPECT_NEAR(std::sin(0.25f), b.GetRotation().x, 1e-6f);
}

TEST_F(PLightTest, GroupIsNeverHitAndOutlinesEachMembersCorners)
{
    BoxItem a("a", PAxisAlignedBox(2.0f));
    PSceneGroup group;
    group.GetItemList() << &a;
    const PRay ray(PVector3(0, 0, -100), PVector3(0, 0, 1));
    EXPECT_EQ(1, a.CheckCollision(ray));
    // The same ray hits the member but not the group, so picking finds the items themselves. The
    // distance -1 stands for no hit.
    EXPECT_EQ(0, group.CheckCollision(ray));
    EXPECT_EQ(0, group.CheckCollision(view.MakeFrustum(PRect(0, 0, 1024, 768))));
    EXPECT_EQ(-1.0f, group.GetCollisionDist(ray));

    group.Render(PRM_SOLID);
    // One member has 8 corners with three short lines each: 8 * 3 * 2 = 48 vertices.
    ExpectLines(48, PRGBA::WHITE);
}
