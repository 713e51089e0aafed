/*
 * Checks what a scene item keeps for itself: its state word, transform, fade counter and answers
 * to picking, using a small box item built by Cube. The setters change bits in one state word, and
 * the picking tests show the ray checks obeying those same bits. The transform tests set scale,
 * rotation and position one by one and then check them combined in the matrix. Picking also
 * depends on the static PSceneMgr::GoMode, which a test has to set before it casts its ray.
 */
#include "Core/PSceneItem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PMathExpect.h"
#include "support/SceneFixture.h"

namespace
{
// The box runs from -1 to 1 on each axis, which is where the distance of 99 in the picking test
// comes from.
BoxItem Cube(const char* name = "cube")
{
    return BoxItem(name, PAxisAlignedBox(2.0f));
}

// Compares component by component, so q and -q count as different although they turn alike.
void ExpectNear(const PQuaternion& want, const PQuaternion& got)
{
    EXPECT_NEAR(want.x, got.x, 1e-5f);
    EXPECT_NEAR(want.y, got.y, 1e-5f);
    EXPECT_NEAR(want.z, got.z, 1e-5f);
    EXPECT_NEAR(want.w, got.w, 1e-5f);
}

// An item whose pivot lies off its origin, as a slot entity's mesh pivot does.
class PivotItem : public BoxItem
{
public:
    PivotItem() : BoxItem("pivot", PAxisAlignedBox(2.0f)) {}
    PVector3 GetPivot() const override { return PVector3(1, 0, 0); }
};
} // namespace

TEST(PSceneItem, NewItemHasTheDefaults)
{
    BoxItem item = Cube();
    EXPECT_EQ(0u, item.GetState());
    ExpectNear(PVector3::ZERO, item.GetPos());
    ExpectNear(PQuaternion(), item.GetRotation());
    ExpectNear(PVector3(1, 1, 1), item.GetScale());
    EXPECT_EQ(1.0f, item.GetColor().r);
    EXPECT_EQ(1.0f, item.GetColor().a);
    EXPECT_EQ(50, item.GetPriority());
    EXPECT_EQ(0.0f, item.GetFadeCounter());
    EXPECT_EQ(1000.0f, item.GetFadeLength());
    EXPECT_EQ(0u, item.GetID());
    EXPECT_STREQ("cube", item.GetName());
}

TEST(PSceneItem, SlotBitsExcludeEachOther)
{
    struct Case
    {
        uint32_t before;
        void (PSceneItem::*set)(int);
        int on;
        uint32_t after;
    };
    // Switching a slot kind on drops the kind held before and leaves unrelated bits: 0x2081 loses
    // 0x2000, gains 0x4000 and keeps 0x81, giving 0x4081. Switching off clears one bit alone, so
    // 0x7000 without 0x1000 is 0x6000.
    const Case cases[] = {
        {0x1000, &PSceneItem::SetBuildingSlot, 1, 0x2000},
        {0x2000, &PSceneItem::SetPlantationSlot, 0, 0x2000},
        {0x2081, &PSceneItem::SetBigBuildingSlot, 1, 0x4081},
        {0x4000, &PSceneItem::SetBigBuildingSlot, 0, 0},
        {0x7000, &PSceneItem::SetPlantationSlot, 0, 0x6000},
    };
    for (const Case& c : cases)
    {
        BoxItem item = Cube();
        item.SetState(c.before);
        (item.*c.set)(c.on);
        EXPECT_EQ(c.after, item.GetState()) << std::hex << c.before;
    }
}

TEST(PSceneItem, TestsAnswerTheirBitsAndVisibilityAnswersOneOrZero)
{
    BoxItem item = Cube();
    item.SetState(0x40 | 0x20 | 0x1 | 0x200 | 0x4000);
    EXPECT_EQ(0x1u, item.IsSel());
    EXPECT_EQ(0x20u, item.IsFrozen());
    EXPECT_EQ(0x40u, item.IsLocked());
    EXPECT_EQ(0x200u, item.IsAlphaFading());
    EXPECT_EQ(0x4000u, item.IsBigBuildingSlot());
    EXPECT_EQ(0x4000u, item.IsSlot());
    EXPECT_EQ(1, item.IsVisible());
    // Bit 0x80 means hidden, so this call sets it and the state goes from 0x4261 to 0x42e1.
    item.SetVisible(0);
    EXPECT_EQ(0x80u, item.GetState() & 0x80u);
    EXPECT_EQ(0, item.IsVisible());
    // The first mask is cleared and the second set: 0x42e1 without 0x41 is 0x42a0, and 0x2 makes
    // it 0x42a2.
    item.ChangeState(0x41, 0x2);
    EXPECT_EQ(0x42a2u, item.GetState());
}

TEST(PSceneItem, ScaleMultipliesAndNeverFallsBelowTheMinimum)
{
    BoxItem item = Cube();
    // From a scale of 1, the factors 0 and -1 would give 0 and -1; both are raised to 0.0001.
    // Later factors multiply that stored minimum, hence 0.0003 from a factor of 3.
    item.Scale(PVector3(0, 2, -1));
    ExpectNear(PVector3(0.0001f, 2, 0.0001f), item.GetScale());
    item.Scale(PVector3(3, 0.5f, 2));
    ExpectNear(PVector3(0.0003f, 1, 0.0002f), item.GetScale());
    // SetScale stores what it is given.
    item.SetScale(PVector3(0, -1, 0));
    ExpectNear(PVector3(0, -1, 0), item.GetScale());
}

TEST(PSceneItem, RotationsAccumulate)
{
    BoxItem none = Cube();
    none.Rotate(0, 0, 0);
    ExpectNear(PQuaternion(), none.GetRotation());

    BoxItem twice = Cube();
    twice.Rotate(0.3f, 0, 0);
    twice.Rotate(0.3f, 0, 0);
    BoxItem once = Cube();
    once.Rotate(0.6f, 0, 0);
    ExpectNear(once.GetRotation(), twice.GetRotation());
    // Half of the 0.6 goes into the sine and cosine.
    ExpectNear(PQuaternion(std::sin(0.3f), 0, 0, std::cos(0.3f)), once.GetRotation());

    // A quarter turn about y, with the half-angle formulas.
    BoxItem y = Cube();
    y.Rotate(0, static_cast<float>(M_PI / 2), 0);
    ExpectNear(PQuaternion(0, std::sin(static_cast<float>(M_PI / 4)), 0,
                           std::cos(static_cast<float>(M_PI / 4))),
               y.GetRotation());
}

TEST(PSceneItem, TransformTakesPivotScaleRotationThenPosition)
{
    PivotItem item;
    // Unequal scales make the order visible: turning before scaling would take (1, 1, 1) to (-1,
    // 1, 1), then (-2, 3, 4), and end at (8, 23, 34).
    item.SetScale(PVector3(2, 3, 4));
    item.Rotate(0, 0, static_cast<float>(M_PI / 2));
    item.SetPos(PVector3(10, 20, 30));
    const PMatrix4 m = item.GetTransformMatrix();
    // (2, 1, 1): minus the pivot (1, 1, 1), scaled (2, 3, 4), a quarter turn about z takes
    // (x, y) to (-y, x), then moved.
    ExpectNear(PVector3(7, 22, 34), PVector3(2, 1, 1) * m);
    // The pivot itself lands on the position.
    ExpectNear(PVector3(10, 20, 30), PVector3(1, 0, 0) * m);
}

TEST(PSceneItem, FadeRisesByFrameTimeOverLengthWithoutLimit)
{
    BoxItem item = Cube();
    item.Animate(40.0f);
    EXPECT_EQ(0.0f, item.GetFadeCounter());
    item.SetAlphaFading(1, 1000.0f);
    // 25 frames of 40 over a length of 1000 add up to 1; the frame after them adds 0.04 instead of
    // stopping there.
    for (int frame = 0; frame < 25; ++frame)
    {
        item.Animate(40.0f);
    }
    EXPECT_NEAR(1.0f, item.GetFadeCounter(), 1e-5f);
    item.Animate(40.0f);
    EXPECT_NEAR(1.04f, item.GetFadeCounter(), 1e-5f);
    // Switching off restarts the counter as well.
    item.SetAlphaFading(0, 500.0f);
    EXPECT_EQ(0.0f, item.GetFadeCounter());
    EXPECT_EQ(500.0f, item.GetFadeLength());
    EXPECT_EQ(0u, item.IsAlphaFading());
}

TEST(PSceneItem, AssignKeepsNamePriorityAndFade)
{
    BoxItem source = Cube("source");
    source.SetState(0x2081);
    source.SetPos(PVector3(1, 2, 3));
    source.Rotate(0.5f, 0, 0);
    source.SetScale(PVector3(2, 2, 2));
    source.SetColor(PRGBA::RED);
    source.SetPriority(70);
    BoxItem target = Cube("target");
    target.SetPriority(30);
    target.SetAlphaFading(1, 200.0f);
    // The fade stands at 100 / 200 = 0.5 before the copy. Assign replaces the state, fading bit
    // 0x200 included, yet leaves this counter as it was.
    target.Animate(100.0f);
    target.Assign(source);
    EXPECT_EQ(0x2081u, target.GetState());
    ExpectNear(PVector3(1, 2, 3), target.GetPos());
    ExpectNear(source.GetRotation(), target.GetRotation());
    ExpectNear(PVector3(2, 2, 2), target.GetScale());
    EXPECT_EQ(0.0f, target.GetColor().g);
    EXPECT_STREQ("target", target.GetName());
    EXPECT_EQ(30, target.GetPriority());
    EXPECT_EQ(0.5f, target.GetFadeCounter());
}

TEST(PSceneItem, PriorityIsComparedSigned)
{
    BoxItem item = Cube();
    item.SetPriority(0xffffffffu);
    EXPECT_EQ(-1, item.GetPriority());
}

class PSceneItemPicking : public SceneFixture
{
};

TEST_F(PSceneItemPicking, HiddenFrozenAndNonSlotsInGoModeAreNeverHit)
{
    struct Case
    {
        uint32_t state;
        int goMode;
        bool hit;
    };
    // Hidden (0x80) and frozen (0x20) block a hit in either mode, and go mode also demands a slot
    // bit. Selection, lock and fading (0x41 | 0x200) make no difference. The last row leaves the
    // static GoMode at 0.
    const Case cases[] = {
        {0, 0, true},       {0x80, 0, false},  {0x20, 0, false},
        {0x1000, 1, true},  {0, 1, false},     {0x1080, 1, false},
        {0x1020, 1, false}, {0x2000, 1, true}, {0x41 | 0x200, 0, true},
    };
    const PRay ray(PVector3(0, 0, -100), PVector3(0, 0, 1));
    for (const Case& c : cases)
    {
        PSceneMgr::GoMode = c.goMode;
        BoxItem item = Cube();
        item.SetState(c.state);
        EXPECT_EQ(c.hit ? 1 : 0, item.CheckCollision(ray)) << std::hex << c.state;
        // From z = -100 to the near face at z = -1 is 99; a miss is reported as -1.
        EXPECT_EQ(c.hit ? 99.0f : -1.0f, item.GetCollisionDist(ray)) << std::hex << c.state;
    }
}

TEST_F(PSceneItemPicking, RayTestsUseTheTransformedBox)
{
    BoxItem item = Cube();
    // The box now covers x from 9 to 11, so the ray at x = 0 passes beside it.
    item.SetPos(PVector3(10, 0, 0));
    EXPECT_EQ(0, item.CheckCollision(PRay(PVector3(0, 0, -100), PVector3(0, 0, 1))));
    EXPECT_EQ(1, item.CheckCollision(PRay(PVector3(10, 0, -100), PVector3(0, 0, 1))));
    // Scaled by 30 before the move, the box covers x from -20 to 40 and reaches the first ray.
    item.SetScale(PVector3(30, 1, 1));
    EXPECT_EQ(1, item.CheckCollision(PRay(PVector3(0, 0, -100), PVector3(0, 0, 1))));
    EXPECT_EQ(1, item.CheckCollision(view.MakeFrustum(PRect(0, 0, 1024, 768))));
}
