/*
 * Checks the integer view rectangle, the 3D view that maps between screen points and world space
 * through a camera, and the activation of both on a recording renderer. Most 3D cases share one
 * unturned camera, so the expected numbers can be worked out by hand. The camera's aspect is
 * separate from the view's: unless a test sets it, UpdateCameraAspect has to run before rays or
 * projections that depend on the view's shape. Screen points passed in include the view's offset,
 * while projected points come back relative to its corner.
 */
#include "Core/PView.h"

#include <gtest/gtest.h>

#include "Core/PCamera.h"
#include "Core/PRenderHelper.h"
#include "PMathExpect.h"
#include "support/RecordingFixture.h"

namespace
{
// A 3D view over a camera of the test's own.
class PlacedCameraView : public PView3D
{
public:
    // The camera is copied, so each view can change its own aspect, near distance or scale without
    // touching the one passed in.
    PlacedCameraView(int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const PCamera& camera)
        : PView3D(left, top, right, bottom), camera(camera)
    {
    }
    PCamera* GetCamera() override { return &camera; }

    PCamera camera;
};

// Counts the calls of the four-integer Set.
class CountingView : public PView
{
public:
    using PView::Set;
    // Overriding this form hides the float overloads of the base, so the using declaration brings
    // them back. They count here only if the base versions forward to this virtual function.
    void Set(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        ++sets;
        PView::Set(left, top, right, bottom);
    }

    int sets = 0;
};

// The eye stands at z = -10 and looks along +z, so the depth of a point is z + 10. With near 10
// and far 1000, the world origin lies exactly on the near plane. The aspect starts at 1, whatever
// the view's shape.
PCamera FrontViewCamera(PRS_PROJECTIONTYPE type = PRS_PERSPECTIVE)
{
    return PCamera(nullptr, PVector3(0, 0, -10), PVector3::ZERO, PVector3::UNIT_Y, 60, 10, 1000, 1,
                   type);
}

void ExpectEdges(const PView& view, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(left, view.GetLeft());
    EXPECT_EQ(top, view.GetTop());
    EXPECT_EQ(right, view.GetRight());
    EXPECT_EQ(bottom, view.GetBottom());
}
} // namespace

TEST(PView, ConstructorsAndSetTruncateTowardZero)
{
    ExpectEdges(PView(PRect(10.7f, 20.2f, 100.9f, 50.5f)), 10, 20, 100, 50);
    // Negative values tell truncation from rounding down: -0.5 becomes 0 and -1.5 becomes -1,
    // where flooring would give -1 and -2.
    ExpectEdges(PView(PVector2(-0.5f, -1.5f), PVector2(3.9f, 4.1f)), 0, -1, 3, 4);
    ExpectEdges(PView(1, 2, 3, 4), 1, 2, 3, 4);
    ExpectEdges(PView(), 0, 0, 0, 0);

    PView view;
    view.Set(PRect(-0.5f, 2.9f, 7.5f, 8.99f));
    ExpectEdges(view, 0, 2, 7, 8);
    // Edges are stored as given, without sorting: the right edge, -3, stays left of the left edge,
    // 1.
    view.Set(PVector2(1.5f, 2.5f), PVector2(-3.5f, 4.5f));
    ExpectEdges(view, 1, 2, -3, 4);
    EXPECT_EQ(PString(""), view.GetName());
    EXPECT_EQ(0u, view.GetID());
}

TEST(PView, FloatSetsGoThroughTheIntegerSet)
{
    CountingView view;
    view.Set(PRect(1, 2, 3, 4));
    view.Set(PVector2(1, 2), PVector2(3, 4));
    EXPECT_EQ(2, view.sets);
    // SetEmpty takes the same route, so an override of the integer Set sees every change made in
    // this test.
    view.SetEmpty();
    EXPECT_EQ(3, view.sets);
    ExpectEdges(view, 0, 0, 0, 0);
}

TEST(PView, SizeCentreAndAspectComeFromTheEdges)
{
    const PView view(100, 50, 300, 250);
    EXPECT_EQ(200u, view.GetWidth());
    EXPECT_EQ(200u, view.GetHeight());
    // Relative to the view's own corner, not (200, 150).
    ExpectNear(PVector2(100, 100), view.GetCenter(), 0);
    // Halved as whole numbers.
    ExpectNear(PVector2(2, 1), PView(0, 0, 5, 3).GetCenter(), 0);
    // The aspect is height over width: 768 / 1024 = 0.75.
    EXPECT_FLOAT_EQ(0.75f, PView(0, 0, 1024, 768).GetAspect());
    // The width is unsigned, so reversed edges wrap: 0 - 10 becomes 4294967296 - 10.
    EXPECT_EQ(4294967286u, PView(10, 0, 0, 5).GetWidth());
}

TEST(PView, EmptyWhenEitherPairOfEdgesMeets)
{
    struct Case
    {
        PView view;
        bool empty;
    };
    // Only equal edges count as empty. A view with both pairs reversed, such as (3, 4, 1, 2), does
    // not.
    const Case cases[] = {
        {PView(5, 1, 5, 9), true},  {PView(1, 5, 9, 5), true},  {PView(), true},
        {PView(1, 2, 3, 4), false}, {PView(3, 4, 1, 2), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.empty, c.view.IsEmpty() != 0);
    }
}

TEST(PView, ConvertsToPlatformAndFloatRectangles)
{
    const PView view(10, 20, 30, 40);
    const tagRECT rc = view;
    EXPECT_EQ(10, rc.left);
    EXPECT_EQ(20, rc.top);
    EXPECT_EQ(30, rc.right);
    EXPECT_EQ(40, rc.bottom);
    const PRect rect = view;
    EXPECT_EQ(10.0f, rect.x1);
    EXPECT_EQ(20.0f, rect.y1);
    EXPECT_EQ(30.0f, rect.x2);
    EXPECT_EQ(40.0f, rect.y2);
    EXPECT_EQ(40.0f, view.GetRect().y2);
}

TEST(PView, CopyTakesNameIdentifierAndEdges)
{
    PView view(1, 2, 3, 4);
    view.SetName("main");
    view.SetID(9);
    const PView copy(view);
    EXPECT_EQ(PString("main"), copy.GetName());
    EXPECT_EQ(9u, copy.GetID());
    ExpectEdges(copy, 1, 2, 3, 4);
    PView assigned;
    assigned = view;
    ExpectEdges(assigned, 1, 2, 3, 4);
    EXPECT_EQ(9u, assigned.GetID());
}

TEST(PView, PlainViewHasIdentityMatrices)
{
    PView view(0, 0, 1024, 768);
    ExpectNear(PMatrix4::IDENTITY, view.GetProjMatrix(), 0);
    ExpectNear(PMatrix4::IDENTITY, view.GetViewMatrix(), 0);
}

TEST(PView3D, MatricesAreTheCamerasAndTheAspectIsTheViews)
{
    PlacedCameraView view(0, 0, 1024, 768, FrontViewCamera());
    // The camera was built with aspect 1. This call hands it the view's 768 / 1024 and leaves both
    // of its matrices marked for rebuilding, and the projection read below already uses the new
    // value.
    view.UpdateCameraAspect();
    EXPECT_FLOAT_EQ(0.75f, view.camera.GetAspect());
    EXPECT_NE(0, view.camera.IsViewMatrixDirty());
    EXPECT_NE(0, view.camera.IsProjMatrixDirty());
    ExpectNear(PMatrix4PerspectiveFovLH(60, 0.75f, 10, 1000), view.GetProjMatrix());
    ExpectNear(PMatrix4View(PVector3(0, 0, -10), PVector3::ZERO, PVector3::UNIT_Y),
               view.GetViewMatrix());
}

TEST(PView3D, RayThroughTheCentreRunsAlongTheViewingAxis)
{
    struct Case
    {
        PView view;
        PVector2 centre;
    };
    // Both views are 200 x 100, so the same camera must give the same ray. In the second, (150,
    // 70) less the corner (50, 20) is again the middle, (100, 50).
    const Case cases[] = {
        {PView(0, 0, 200, 100), PVector2(100, 50)},
        // The view's offset is removed from the screen point.
        {PView(50, 20, 250, 120), PVector2(150, 70)},
    };
    for (const Case& c : cases)
    {
        PlacedCameraView view(c.view.GetLeft(), c.view.GetTop(), c.view.GetRight(),
                              c.view.GetBottom(), FrontViewCamera());
        const PRay ray = view.MakeRay(c.centre);
        ExpectNear(PVector3(0, 0, -10), ray.origin);
        ExpectNear(PVector3(0, 0, 1), ray.direction);
    }
}

TEST(PView3D, PerspectiveRayThroughACornerIsUnitLengthAndProjectsBack)
{
    // The aspect of 0.5 is given directly and matches the 200 x 100 view, so no UpdateCameraAspect
    // is needed here.
    PCamera camera(nullptr, PVector3(30, 40, -50), PVector3(5, 0, 10), PVector3::UNIT_Y, 60, 1,
                   1000, 0.5f);
    PlacedCameraView view(50, 20, 250, 120, camera);
    const PVector2 points[] = {PVector2(50, 20), PVector2(250, 120), PVector2(80, 100)};
    for (const PVector2& p : points)
    {
        const PRay ray = view.MakeRay(p);
        ExpectNear(PVector3(30, 40, -50), ray.origin, 1e-3f);
        EXPECT_NEAR(1.0f, ray.direction.length(), 1e-5f);
        // The 40 is a distance along the unit ray, not a depth along the viewing axis.
        const PVector3 far = view.Get3DVector(p, 40);
        ExpectNear(ray.origin + ray.direction * 40, far, 1e-4f);
        // Project3D answers relative to the view's corner.
        ExpectNear(PVector2(p.x - 50, p.y - 20), view.Project3D(far), 1e-2f);
    }
    // The top-left corner, worked out: (-1 / m00, 1 / m11, 1) for an unturned camera.
    PlacedCameraView straight(0, 0, 200, 100, FrontViewCamera());
    straight.camera.SetAspect(0.5f);
    // With an angle of 60, m00 is 1 / tan 60° = 0.57735027, and m11 is m00 / 0.5 = 1.1547005. The
    // unscaled direction is about (-1.732, 0.866, 1), which is then brought to unit length.
    PVector3 expected(-1.0f / 0.57735027f, 1.0f / 1.1547005f, 1.0f);
    ExpectNear(expected.Normalize(), straight.MakeRay(PVector2(0, 0)).direction);
}

TEST(PView3D, OrthogonalRaysAreParallelAndStartAcrossTheView)
{
    PlacedCameraView view(0, 0, 200, 100, FrontViewCamera(PRS_ORTHOGONAL));
    view.UpdateCameraAspect();
    // The view spans 100 units vertically and 200 across; the origin lies one unit forward.
    const PRay corner = view.MakeRay(PVector2(0, 0));
    // At the top-left corner x is -200 / 2 and y is +100 / 2, since screen y runs down and world y
    // runs up. The eye's z of -10 plus one unit gives -9.
    ExpectNear(PVector3(-100, 50, -9), corner.origin, 1e-3f);
    ExpectNear(PVector3(0, 0, 1), corner.direction);
    const PRay centre = view.MakeRay(PVector2(100, 50));
    ExpectNear(PVector3(0, 0, -9), centre.origin, 1e-3f);
    ExpectNear(PVector3(0, 0, 1), centre.direction);
}

TEST(PView3D, ProjectionOutsideTheDepthRangeGoesFarOffScreen)
{
    PlacedCameraView view(0, 0, 200, 100, FrontViewCamera());
    view.UpdateCameraAspect();
    // The world origin has a depth of exactly 10, so a point on the near plane still counts as
    // inside.
    ExpectNear(PVector2(100, 50), view.Project3D(PVector3::ZERO));
    // Nearer than the near plane, behind the eye, beyond the far plane.
    const PVector3 outside[] = {PVector3(0, 0, -5), PVector3(0, 0, -20), PVector3(0, 0, 1000)};
    for (const PVector3& p : outside)
    {
        // The fixed answer equals a normalised position of (9999, 9999): (9999 + 1) / 2 * 200
        // across and (1 - 9999) / 2 * 100 down. It is the same for every rejected point, so the
        // direction in which the point lay is lost.
        ExpectNear(PVector2(5000 * 200, -4999 * 100), view.Project3D(p));
    }
}

TEST(PView3D, ZeroDepthCountsAsOneHundredth)
{
    // In the eye's plane w is exactly 0; with a near distance below 0.01 the point survives
    // the depth test and is divided by 0.01.
    PCamera camera = FrontViewCamera();
    // The replacement depth of 0.01 has to pass the near test as well, so the near distance must
    // be smaller than that.
    camera.SetZNear(0.001f);
    PlacedCameraView view(0, 0, 200, 100, camera);
    view.UpdateCameraAspect();
    const PVector2 p = view.Project3D(PVector3(5, 0, -10));
    // 5 * 0.57735027 / 0.01 is about 288.7, which lands near pixel 28967; the half-pixel tolerance
    // allows for float error at that size.
    EXPECT_NEAR((5 * 0.57735027f / 0.01f + 1) / 2 * 200, p.x, 0.5f);
    EXPECT_FLOAT_EQ(50.0f, p.y);

    // The default near distance puts the same point under the off-screen rule.
    PlacedCameraView nearView(0, 0, 200, 100, FrontViewCamera());
    // Here 0.01 is nearer than the near distance of 10, so the point is rejected before its x
    // matters.
    ExpectNear(PVector2(5000 * 200, -4999 * 100), nearView.Project3D(PVector3(5, 0, -10)));
}

TEST(PView3D, OrthogonalProjectionHasNoDivisionAndNoDepthTest)
{
    PlacedCameraView view(0, 0, 200, 100, FrontViewCamera(PRS_ORTHOGONAL));
    view.UpdateCameraAspect();
    // x = 100 and y = 50 are the edges of the 200 x 100 span, so they land on the top-right
    // corner. The depths of 5010 here and -2990 below are both outside the camera's range and
    // change nothing.
    ExpectNear(PVector2(200, 0), view.Project3D(PVector3(100, 50, 5000)), 1e-3f);
    ExpectNear(PVector2(50, 25), view.Project3D(PVector3(-50, 25, -3000)), 1e-3f);
}

TEST(PView3D, FrustumOfTheWholeViewHasItsPlanesThroughTheEye)
{
    PlacedCameraView view(0, 0, 200, 100, FrontViewCamera());
    view.UpdateCameraAspect();
    const PFrustum frustum = view.MakeFrustum(view.GetRect());
    const PPlane planes[] = {frustum.GetLeft(), frustum.GetRight(), frustum.GetTop(),
                             frustum.GetBottom()};
    for (const PPlane& plane : planes)
    {
        // The four side planes meet at the eye, and their positive side faces inward, so the point
        // looked at classifies above zero.
        EXPECT_NEAR(0.0f, plane.Classify(PVector3(0, 0, -10)), 1e-4f);
        EXPECT_GT(plane.Classify(PVector3::ZERO), 0.0f);
    }
    // A point beyond each edge lies on the outer side of that edge's plane only.
    const PVector3 outside[] = {PVector3(-100, 0, 0), PVector3(100, 0, 0), PVector3(0, 100, 0),
                                PVector3(0, -100, 0)};
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ(i == j, planes[j].Classify(outside[i]) < 0.0f) << i << " " << j;
        }
    }
}

TEST(PView3D, AntiScaleGrowsWithDepthOrOrthogonalViewScale)
{
    PlacedCameraView perspective(0, 0, 200, 100, FrontViewCamera());
    ExpectNear(PMatrix4Scale(0.11225855f), perspective.CalcAntiScale(PVector3::ZERO));
    // Depth counts, not distance from the eye: z = 10 is 20 units deep, twice the origin's 10, so
    // the factor doubles although x and y moved as well.
    ExpectNear(PMatrix4Scale(0.2245171f), perspective.CalcAntiScale(PVector3(50, -30, 10)));

    PlacedCameraView orthogonal(0, 0, 200, 100, FrontViewCamera(PRS_ORTHOGONAL));
    ExpectNear(PMatrix4Scale(1.5f), orthogonal.CalcAntiScale(PVector3::ZERO));
    // In an orthogonal view the position plays no part in these results, and raising the view
    // scale to 20 lowers the factor from 1.5 to 0.3.
    orthogonal.camera.SetOrthoViewScale(20);
    ExpectNear(PMatrix4Scale(0.3f), orthogonal.CalcAntiScale(PVector3::ZERO));

    // A projection type that is neither perspective nor orthogonal leaves the scale at identity.
    PlacedCameraView other(0, 0, 200, 100, FrontViewCamera(static_cast<PRS_PROJECTIONTYPE>(3)));
    ExpectNear(PMatrix4::IDENTITY, other.CalcAntiScale(PVector3(1, 2, 3)), 0);
}

using PViewActivation = RecordingFixture;

TEST_F(PViewActivation, PlainViewBecomesCurrentWithIdentityTransforms)
{
    rs->UseDisplay(800, 600);
    // Zero matrices are put in first, so the identities found later must have been written by
    // Activate.
    rs->transforms[PRS_PROJECTION] = PMatrix4::ZERO;
    rs->transforms[PRS_VIEW] = PMatrix4::ZERO;
    rs->transforms[PRS_WORLD] = PMatrix4::ZERO;
    rs->log.Clear();
    PView view(0, 0, 1024, 768);
    view.Activate();
    // The log keeps the rectangle as the view passed it, in virtual 1024 x 768 units; the scaled
    // result is read from rs->viewport instead.
    const std::vector<std::string> expected = {"SetViewport((0, 0, 1024, 768), 1)",
                                               "SetTransform(2)", "SetTransform(1)",
                                               "SetTransform(0)"};
    EXPECT_EQ(expected, rs->log.calls);
    // Scaled to the device.
    EXPECT_EQ(800.0f, rs->viewport.x2);
    EXPECT_EQ(600.0f, rs->viewport.y2);
    for (const PMatrix4& m : rs->transforms)
    {
        ExpectNear(PMatrix4::IDENTITY, m, 0);
    }
    EXPECT_EQ(&view, PCore::GetInstance().GetRenderHelper()->GetCurrentView());
}

TEST_F(PViewActivation, ThreeDimensionalViewActivatesWithItsCamerasMatrices)
{
    PlacedCameraView view(100, 50, 300, 250, FrontViewCamera());
    view.Activate();
    // A tolerance of 0 asks for the camera's matrices unchanged. Only the world transform is reset
    // to identity.
    ExpectNear(view.camera.GetProjMatrix(), rs->transforms[PRS_PROJECTION], 0);
    ExpectNear(view.camera.GetViewMatrix(), rs->transforms[PRS_VIEW], 0);
    ExpectNear(PMatrix4::IDENTITY, rs->transforms[PRS_WORLD], 0);
    EXPECT_EQ(100.0f, rs->viewport.x1);
    EXPECT_EQ(250.0f, rs->viewport.y2);
    EXPECT_EQ(&view, PCore::GetInstance().GetRenderHelper()->GetCurrentView());
}
