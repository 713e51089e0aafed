#include "Core/PGizmo.h"

#include <gtest/gtest.h>

#include "PMathExpect.h"
#include "support/SceneFixture.h"

namespace
{
class PGizmoTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        gizmo.AddArrow(PVector3::ZERO, PVector3(10, 0, 0), "x", 1.0f);
        gizmo.AddArrow(PVector3::ZERO, PVector3(0, 10, 0), "y", 1.0f);
        gizmo.AddArrow(PVector3::ZERO, PVector3(0, 0, 10), "z", 1.0f);
        gizmo.SetPos(PVector3(0, 0, 0));
    }

    // The screen point of a point given in the gizmo's own coordinates.
    PVector2 OnScreen(const PVector3& local)
    {
        const PMatrix4 m = view.CalcAntiScale(gizmo.GetPos()) * PMatrix4Translate(gizmo.GetPos());
        return view.Project3D(local * m);
    }

    // The tail colour of each arrow drawn.
    std::vector<uint32_t> ArrowColours() const
    {
        std::vector<uint32_t> colours;
        for (const RecordedText& text : rs->texts)
        {
            colours.push_back(PRSPackColor(text.colour));
        }
        return colours;
    }

    PAxisObj gizmo;
};
} // namespace

TEST(PAxisObj, ColoursByIndex)
{
    const PRGBA expected[] = {PRGBA::YELLOW, PRGBA::BLUE,  PRGBA::GREEN,
                              PRGBA::RED,    PRGBA::WHITE, PRGBA::WHITE};
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(PRSPackColor(expected[i]), PRSPackColor(PAxisObj::GetColor(i))) << i;
    }
}

TEST(PAxisArrow, BoxHoldsACubeOfTheWidthAtEachEnd)
{
    const PAxisArrow arrow(PVector3(1, 0, 0), PVector3(5, 2, 0), "a", 2.0f);
    ExpectNear(PVector3(0, -1, -1), arrow.GetBox().GetMin());
    ExpectNear(PVector3(6, 3, 1), arrow.GetBox().GetMax());
}

TEST_F(PGizmoTest, TheArrowUnderTheMouseTurnsRed)
{
    struct Case
    {
        PVector2 mouse;
        int32_t hit;
        std::vector<uint32_t> colours;
    };
    const uint32_t yellow = PRSPackColor(PRGBA::YELLOW);
    const uint32_t blue = PRSPackColor(PRGBA::BLUE);
    const uint32_t green = PRSPackColor(PRGBA::GREEN);
    const uint32_t red = PRSPackColor(PRGBA::RED);
    const Case cases[] = {
        {PVector2(5, 5), -1, {yellow, blue, green}},
        {OnScreen(PVector3(0, 10, 0)), 1, {yellow, red, green}},
        {OnScreen(PVector3(10, 0, 0)), 0, {red, blue, green}},
        // All three share the cube at their tails: the lowest index wins the tie.
        {SCREEN_CENTRE, 0, {red, blue, green}},
    };
    for (const Case& c : cases)
    {
        rs->texts.clear();
        EXPECT_EQ(c.hit, gizmo.CheckIntersection(c.mouse)) << c.mouse.x << ", " << c.mouse.y;
        gizmo.Render(c.mouse);
        EXPECT_EQ(c.colours, ArrowColours()) << c.mouse.x << ", " << c.mouse.y;
    }
    ASSERT_EQ(3u, rs->texts.size());
    EXPECT_EQ("z", rs->texts[2].text);
    EXPECT_EQ("Arial", rs->texts[2].face);
}

TEST_F(PGizmoTest, ArrowsTurnDepthOffWhileDrawing)
{
    // Each arrow turns depth writing and testing off around its own drawing (the arrow's
    // drawing turns lighting off and on inside), and back on in the reverse order.
    gizmo.Render(PVector2(5, 5));
    const std::vector<std::string> arrow = {
        "SetRenderFlag(32, 0)", "SetRenderFlag(16, 0)", "SetRenderFlag(2, 0)",
        "SetRenderFlag(2, 1)",  "SetRenderFlag(16, 1)", "SetRenderFlag(32, 1)",
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
    {
        expected.insert(expected.end(), arrow.begin(), arrow.end());
    }
    EXPECT_EQ(expected, Calls({"SetRenderFlag"}));
}

TEST_F(PGizmoTest, DraggingMovesOnlyAlongTheAllowedAxes)
{
    struct Case
    {
        uint32_t direction;
        bool x, y, z;
    };
    const Case cases[] = {{0, false, false, false},
                          {1, true, false, false},
                          {2, false, true, false},
                          {5, true, false, true},
                          {7, true, true, true}};
    const PVector3 start(0, 0, 0);
    for (const Case& c : cases)
    {
        PDragHelper drag;
        drag.StartDragging(static_cast<PDIRECTION>(c.direction), start, SCREEN_CENTRE);
        EXPECT_EQ(1, drag.IsDragging());
        ExpectNear(start, drag.GetCurrentPos(SCREEN_CENTRE), 1e-3f);
        const PVector3 moved = drag.GetCurrentPos(PVector2(712, 184));
        EXPECT_EQ(c.x, moved.x != 0.0f) << c.direction;
        EXPECT_EQ(c.y, moved.y != 0.0f) << c.direction;
        EXPECT_EQ(c.z, std::abs(moved.z) > 1e-3f) << c.direction;
        drag.EndDragging();
        EXPECT_EQ(0, drag.IsDragging());
        EXPECT_EQ(c.direction, static_cast<uint32_t>(drag.GetDir()));
    }
}

TEST_F(PGizmoTest, DragDistanceIsMeasuredAgainEveryCall)
{
    PDragHelper drag;
    drag.StartDragging(PDIR_X, PVector3::ZERO, SCREEN_CENTRE);
    const PVector3 first = drag.GetCurrentPos(PVector2(712, 384));
    const PVector3 second = drag.GetCurrentPos(PVector2(712, 384));
    // Moved along x only, the object is farther from the camera than at the start, so the
    // same mouse point reaches farther along its ray the second time.
    EXPECT_GT((first - view.camera.GetPosition()).length(), 100.0f);
    EXPECT_GT(second.x, first.x);
}

TEST_F(PGizmoTest, TheGrabbedPointStaysUnderTheMouseUntilTheDragEnds)
{
    // The object is grabbed beside itself: it must not jump to the mouse, and the point of it
    // that was grabbed follows the mouse wherever it goes.
    const PVector3 object(20, 10, 0);
    const PVector2 grabbedAt(542, 364);
    const PVector3 grabbed =
        view.Get3DVector(grabbedAt, (view.camera.GetPosition() - object).length());
    PDragHelper drag;
    drag.StartDragging(static_cast<PDIRECTION>(PDIR_X | PDIR_Y | PDIR_Z), object, grabbedAt);
    ExpectNear(object, drag.GetCurrentPos(grabbedAt), 1e-3f);
    const PVector2 path[] = {{600, 300}, {100, 700}, {512, 384}, {542, 364}};
    for (const PVector2& mouse : path)
    {
        const PVector3 position = drag.GetCurrentPos(mouse);
        ExpectNear(mouse, view.Project3D(position + (grabbed - object)), 0.05f);
    }
    // Once the drag has ended the helper keeps no grab: the point under the mouse is the
    // position.
    drag.EndDragging();
    const PVector2 later(300, 200);
    ExpectNear(later, view.Project3D(drag.GetCurrentPos(later)), 0.05f);
}

TEST(PDragHelper, WithoutA3DViewTheObjectStaysWhereItWas)
{
    PCore::Shutdown();
    PDragHelper drag;
    drag.StartDragging(PDIR_X, PVector3(1, 2, 3), SCREEN_CENTRE);
    EXPECT_EQ(1, drag.IsDragging());
    ExpectNear(PVector3(1, 2, 3), drag.GetCurrentPos(PVector2(700, 100)));
}
