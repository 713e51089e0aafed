/*
 * Checks the panes through which a scene is seen: their rectangle, their list of cameras, and the
 * scale and rotation applied on top of the active camera. The plain and the orthogonal pane look
 * through the active camera itself. The perspective pane derives a second camera, the view camera,
 * from the active one plus scale and rotation, and recomputes it in GetCamera only when a change
 * was flagged. Many checks fetch a matrix first, because that settles the camera's dirty flag and
 * a flag seen later must then come from the call under test.
 */
#include "Core/PPane.h"

#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "PMathExpect.h"

namespace
{
// The camera the game gives each island pane.
PCamera* AddIslandCamera(PPane& pane)
{
    // Creating a camera doesn't make it active, hence the SetActiveCam at the end. The pane keeps
    // ownership; the returned pointer is only for setting it up.
    PCamera* const camera = pane.CreateCamera("camera01");
    camera->SetPosition(PVector3(0, 50, -80));
    camera->SetLookAt(PVector3::ZERO);
    camera->SetUp(PVector3(0, 1, 0));
    camera->SetFOV(80);
    camera->SetZNear(1);
    pane.SetActiveCam("camera01");
    return camera;
}

// A camera at the given place looking at the origin, upright.
PCamera* MakeCamera(const char* name, const PVector3& position)
{
    // The caller hands the result to a pane with AddCamera, and the pane deletes it.
    return new PCamera(name, position, PVector3::ZERO, PVector3::UNIT_Y);
}

// Counts its destruction, to see who deletes it.
class CountedCamera : public PCamera
{
public:
    // Holds a reference, so the counter must outlive the camera and therefore be declared before
    // the pane that deletes it.
    CountedCamera(const char* name, int& deaths) : PCamera(name), m_deaths(deaths) {}
    ~CountedCamera() override { ++m_deaths; }

private:
    int& m_deaths;
};
} // namespace

TEST(PPane, NewPanesHaveNoCameraAndTheDefaultState)
{
    PPane fromEdges(1, 2, 3, 4);
    // Fractions are cut off, not rounded: 1.9 becomes 1 and 4.7 becomes 4, so all three
    // constructors give the same rectangle.
    PPane fromCorners(PVector2(1.9f, 2.5f), PVector2(3.1f, 4.7f));
    PPane fromRect(PRect(1.2f, 2.2f, 3.3f, 4.4f));
    PPanePerspective perspective;
    PPaneOrthogonal orthogonal;
    PPane* const panes[] = {&fromEdges, &fromCorners, &fromRect, &perspective, &orthogonal};
    for (PPane* pane : panes)
    {
        EXPECT_EQ(PRM_TEXTURED, pane->GetRenderStyle());
        EXPECT_EQ(1.0f, pane->GetScale());
        EXPECT_EQ(1, pane->IsActive());
        EXPECT_EQ(nullptr, pane->GetActiveCamera());
        EXPECT_EQ(PString(""), pane->GetName());
        EXPECT_EQ(0u, pane->GetID());
    }
    for (PPane* pane : {&fromEdges, &fromCorners, &fromRect})
    {
        EXPECT_EQ(1, pane->GetLeft());
        EXPECT_EQ(2, pane->GetTop());
        EXPECT_EQ(3, pane->GetRight());
        EXPECT_EQ(4, pane->GetBottom());
        // With no active camera a plain pane has none to look through, so callers must expect null
        // here.
        EXPECT_EQ(nullptr, pane->GetCamera());
    }
    EXPECT_NE(0, perspective.IsEmpty());
}

TEST(PPane, CamerasAreFoundByExactNameAndActivatedOnlyOnRequest)
{
    PPane pane;
    PCamera* const first = pane.CreateCamera("cam");
    // A second camera under the same name is accepted, but searches by name return the one added
    // first.
    PCamera* const second = MakeCamera("cam", PVector3(0, 0, -5));
    pane.AddCamera(second);
    PCamera* const other = pane.CreateCamera("other");
    EXPECT_EQ(PString("cam"), first->GetName());
    EXPECT_EQ(nullptr, pane.GetCamera());

    EXPECT_EQ(first, pane.GetCameraByName("cam"));
    EXPECT_EQ(nullptr, pane.GetCameraByName("Cam"));
    // Null because no camera is active yet. Once one is, the same kind of call returns the active
    // one, so the result doesn't tell whether the name was found.
    EXPECT_EQ(nullptr, pane.SetActiveCam("missing"));
    EXPECT_EQ(first, pane.SetActiveCam("cam"));
    EXPECT_EQ(other, pane.SetActiveCam("other"));
    // A name that no camera has keeps the active one.
    EXPECT_EQ(other, pane.SetActiveCam("Other"));
    EXPECT_EQ(other, pane.GetCamera());
    EXPECT_EQ(other, pane.GetActiveCamera());
}

TEST(PPane, DestroyDeletesEveryCameraAndLeavesNoneActive)
{
    int deaths = 0;
    PPane pane;
    pane.AddCamera(new CountedCamera("a", deaths));
    pane.AddCamera(new CountedCamera("b", deaths));
    pane.SetActiveCam("b");
    // Deletes the listed cameras and also drops the active pointer, which would otherwise point at
    // a deleted camera.
    pane.Destroy();
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(nullptr, pane.GetActiveCamera());
    EXPECT_EQ(nullptr, pane.GetCameraByName("a"));
    // A new camera makes the pane usable again.
    pane.AddCamera(new CountedCamera("c", deaths));
    EXPECT_NE(nullptr, pane.SetActiveCam("c"));

    {
        PPanePerspective owner;
        owner.AddCamera(new CountedCamera("d", deaths));
    }
    // The cameras a, b and d are gone; c still belongs to the outer pane. The destructor of a
    // derived pane thus deletes its cameras too.
    EXPECT_EQ(3, deaths);
}

TEST(PPane, RectangleChangesGiveTheActiveCameraTheAspect)
{
    PPane pane;
    PCamera* const active = MakeCamera("a", PVector3(0, 0, -10));
    PCamera* const idle = MakeCamera("b", PVector3(0, 0, -10));
    pane.AddCamera(active);
    pane.AddCamera(idle);
    pane.Set(0, 0, 800, 600);
    // No camera is active yet, so the new rectangle reaches none of them.
    EXPECT_EQ(1.0f, active->GetAspect());

    pane.SetActiveCam("a");
    // Settles the projection matrix, so that the dirty flag checked below comes from Set.
    active->GetProjMatrix();
    pane.Set(0, 0, 800, 600);
    // The aspect is height over width, 600 / 800 = 0.75, the reverse of the usual ratio.
    EXPECT_FLOAT_EQ(0.75f, active->GetAspect());
    EXPECT_NE(0, active->IsProjMatrixDirty());
    // The bottom edge is cut to 50 before the division, which gives exactly 0.5.
    pane.Set(PRect(0, 0, 100, 50.9f));
    EXPECT_FLOAT_EQ(0.5f, active->GetAspect());
    pane.Set(PVector2(0, 0), PVector2(10, 30));
    EXPECT_FLOAT_EQ(3.0f, active->GetAspect());
    EXPECT_EQ(1.0f, idle->GetAspect());

    // Every listed camera, active or not.
    pane.Set(0, 0, 1024, 768);
    pane.UpdateCameraAspect();
    EXPECT_FLOAT_EQ(0.75f, idle->GetAspect());
    EXPECT_NE(0, idle->IsViewMatrixDirty());
    EXPECT_NE(0, idle->IsProjMatrixDirty());
}

TEST(PPane, MovesShiftTheActiveCamerasPositionAndLookAt)
{
    struct Case
    {
        const char* move;
        // Moves shift position and look-at point by the same amount, so the viewing direction
        // stays. MoveInX has the opposite sign to the others: 5 shifts x by -5. LookAt carries the
        // position along: from (0, 0, -10) to (1, 2, -7).
        std::function<void(PPane&)> apply;
        PVector3 position;
        PVector3 lookAt;
    };
    const Case cases[] = {
        {"MoveInX", [](PPane& p) { p.MoveInX(5); }, PVector3(-5, 0, -10), PVector3(-5, 0, 0)},
        {"MoveInY", [](PPane& p) { p.MoveInY(2); }, PVector3(0, 2, -10), PVector3(0, 2, 0)},
        {"MoveInZ", [](PPane& p) { p.MoveInZ(4); }, PVector3(0, 0, -6), PVector3(0, 0, 4)},
        {"MoveForward", [](PPane& p) { p.MoveForward(3); }, PVector3(0, 0, -7), PVector3(0, 0, 3)},
        {"LookAt", [](PPane& p) { p.LookAt(PVector3(1, 2, 3)); }, PVector3(1, 2, -7),
         PVector3(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.move);
        PPane pane;
        pane.AddCamera(MakeCamera("a", PVector3(0, 0, -10)));
        PCamera* const camera = pane.SetActiveCam("a");
        // Clears the dirty flag, so that the check after the move shows that the move set it.
        camera->GetViewMatrix();
        c.apply(pane);
        ExpectNear(c.position, camera->GetPosition());
        ExpectNear(c.lookAt, camera->GetLookAt());
        EXPECT_NE(0, camera->IsViewMatrixDirty());
        ExpectNear(c.lookAt, pane.GetLookAt());
    }
}

TEST(PPane, MoveForwardStaysAtItsHeight)
{
    PPane pane;
    pane.AddCamera(new PCamera("down45", PVector3(0, 10, -10), PVector3::ZERO, PVector3::UNIT_Y));
    pane.AddCamera(new PCamera("down", PVector3(0, 10, 0), PVector3::ZERO, PVector3::UNIT_Z));

    PCamera* const slanted = pane.SetActiveCam("down45");
    // The camera looks down at 45 degrees, but the step follows the direction flattened to the
    // ground and made unit again: a full 10 along z, not 7.07, with the height unchanged.
    pane.MoveForward(10);
    ExpectNear(PVector3(0, 10, 0), slanted->GetPosition());
    ExpectNear(PVector3(0, 0, 10), slanted->GetLookAt());

    PCamera* const straight = pane.SetActiveCam("down");
    // Looking straight down leaves no horizontal direction. The camera then stays exactly where it
    // is; the tolerance of 0 would also catch a division by that zero length.
    pane.MoveForward(10);
    ExpectNear(PVector3(0, 10, 0), straight->GetPosition(), 0);
    ExpectNear(PVector3::ZERO, straight->GetLookAt(), 0);
}

TEST(PPane, PlainPaneStoresScaleButIgnoresRotation)
{
    PPane pane;
    pane.SetScale(2);
    // Scale adds to the stored value, 2 + 0.5 = 2.5; it doesn't multiply.
    pane.Scale(0.5f);
    EXPECT_FLOAT_EQ(2.5f, pane.GetScale());
    // Accepted but without effect: only the perspective pane keeps a rotation.
    pane.SetRotate(1, 2);
    pane.Rotate(1, 2);
    EXPECT_EQ(0.0f, pane.GetRotateX());
    EXPECT_EQ(0.0f, pane.GetRotateY());
    pane.SetActive(0);
    EXPECT_EQ(0, pane.IsActive());
    pane.SetRenderStyle(PRM_WIREFRAME);
    EXPECT_EQ(PRM_WIREFRAME, pane.GetRenderStyle());
}

TEST(PPane, DescriptionCopiesTheActiveCameraAndScale)
{
    PPane pane;
    AddIslandCamera(pane);
    pane.SetScale(1.7f);
    pane.SetRotate(0.3f, 0.4f);
    // The active camera's matrix is settled here, yet the copy in the description is dirty:
    // copying a camera this way doesn't take the cached matrix along, unlike the assignment
    // further down.
    pane.GetActiveCamera()->GetViewMatrix();
    const PPaneDesc desc = pane.GetDesc();
    EXPECT_EQ(0.0f, desc.rotateX);
    EXPECT_EQ(0.0f, desc.rotateY);
    EXPECT_FLOAT_EQ(1.7f, desc.scale);
    EXPECT_EQ(PString("camera01"), desc.camera.GetName());
    ExpectNear(PVector3(0, 50, -80), desc.camera.GetPosition(), 0);
    EXPECT_NE(0, desc.camera.IsViewMatrixDirty());

    PPaneDesc other(0.5f, 0.6f, 3.0f);
    other.camera = PCamera("other", PVector3(1, 2, 3), PVector3::ZERO, PVector3::UNIT_Y);
    other.camera.GetViewMatrix();
    // Overwrites the active camera in place, name included, so it can now be found as "other". The
    // rotation in the description is dropped by a plain pane.
    pane.SetDesc(other);
    EXPECT_EQ(PString("other"), pane.GetActiveCamera()->GetName());
    ExpectNear(PVector3(1, 2, 3), pane.GetActiveCamera()->GetPosition(), 0);
    // Assigned, so the cached matrix comes along.
    EXPECT_EQ(0, pane.GetActiveCamera()->IsViewMatrixDirty());
    EXPECT_EQ(3.0f, pane.GetScale());
    EXPECT_EQ(0.0f, pane.GetDesc().rotateX);
}

TEST(PPanePerspective, UnturnedUnscaledViewCameraMatchesTheActiveCamera)
{
    PPanePerspective pane;
    PCamera* const active = AddIslandCamera(pane);
    PCamera* const view = pane.GetCamera();
    // The view camera is an object of its own; changing it must not alter the active one.
    EXPECT_NE(active, view);
    ExpectNear(active->GetPosition(), view->GetPosition());
    ExpectNear(active->GetLookAt(), view->GetLookAt());
    ExpectNear(active->GetUp(), view->GetUp());
    EXPECT_EQ(80.0f, view->GetFOV());
    EXPECT_EQ(1.0f, view->GetZNear());
    ExpectNear(active->GetViewMatrix(), pane.GetViewMatrix());
}

TEST(PPanePerspective, ScaleMovesTheViewCameraAlongItsViewingDirection)
{
    struct Case
    {
        float scale;
        // Distance moved along the viewing direction, 50 * (scale - 1): scale 2 gives 50, scale
        // 0.5 gives -25. Position and look-at point both move, and the active camera stays as it
        // was.
        float forward;
    };
    const Case cases[] = {{2.0f, 50.0f}, {0.5f, -25.0f}, {1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        PPanePerspective pane;
        PCamera* const active = AddIslandCamera(pane);
        pane.SetScale(c.scale);
        const PVector3 direction = active->GetDirection();
        const PCamera* const view = pane.GetCamera();
        ExpectNear(active->GetPosition() + direction * c.forward, view->GetPosition(), 1e-4f);
        ExpectNear(direction * c.forward, view->GetLookAt(), 1e-4f);
        ExpectNear(PVector3(0, 50, -80), active->GetPosition(), 0);
    }
}

TEST(PPanePerspective, RotationTurnsTheViewCameraAboutTheLookAtPoint)
{
    PPanePerspective pane;
    PCamera* const active = AddIslandCamera(pane);
    pane.SetRotate(0, std::numbers::pi_v<float> / 2);
    const PCamera* const view = pane.GetCamera();
    // A quarter turn about the vertical axis through the look-at point takes (0, 50, -80) to (-80,
    // 50, 0): same height, same distance.
    ExpectNear(PVector3(-80, 50, 0), view->GetPosition(), 1e-4f);
    ExpectNear(PVector3::ZERO, view->GetLookAt(), 1e-5f);
    ExpectNear(PVector3(0, 1, 0), view->GetUp(), 1e-5f);
    ExpectNear(PVector3(0, 50, -80), active->GetPosition(), 0);
}

TEST(PPanePerspective, GameSettingsGiveTheIslandViewpoint)
{
    PPanePerspective pane;
    AddIslandCamera(pane);
    pane.SetScale(1.3f);
    // 6.95 is more than a full turn and is used as it is. Scale 1.3 moves the camera 50 * 0.3 = 15
    // forward, which is why the look-at point lies 15 from the origin.
    pane.SetRotate(-0.32f, 6.95f);
    const PCamera* const view = pane.GetCamera();
    ExpectNear(PVector3(-47.68f, 18.75f, -60.58f), view->GetPosition(), 0.01f);
    ExpectNear(PVector3(9.01f, -3.55f, 11.45f), view->GetLookAt(), 0.01f);
}

TEST(PPanePerspective, ViewCameraIsRecomputedOnlyAfterAChange)
{
    PPanePerspective pane;
    PCamera* const active = AddIslandCamera(pane);
    PCamera* const view = pane.GetCamera();
    // Settled here, so a recomputation by the next GetCamera would show as a dirty flag.
    view->GetViewMatrix();

    // Moving the active camera behind the pane's back is not seen until the pane changes.
    active->SetPosition(PVector3(0, 10, -10));
    pane.GetCamera();
    EXPECT_EQ(0, view->IsViewMatrixDirty());
    ExpectNear(PVector3(0, 50, -80), view->GetPosition(), 0);

    // Each change leaves the values as they are, so only the flag can cause the recomputation.
    // Even SetActiveCam with an unknown name raises it.
    const std::function<void(PPane&)> changes[] = {
        [](PPane& p) { p.Rotate(0, 0); },
        [](PPane& p) { p.SetRotate(0, 0); },
        [](PPane& p) { p.Scale(0); },
        [](PPane& p) { p.SetScale(1); },
        [](PPane& p) { p.MoveInX(0); },
        [](PPane& p) { p.MoveInY(0); },
        [](PPane& p) { p.MoveInZ(0); },
        [](PPane& p) { p.MoveForward(0); },
        [](PPane& p) { p.LookAt(PVector3(0)); },
        [](PPane& p) { p.SetActiveCam("none"); },
        [](PPane& p) { p.Set(0, 0, 8, 6); },
        [](PPane& p) { p.UpdateCameraAspect(); },
    };
    for (const auto& change : changes)
    {
        active->SetPosition(PVector3(0, 10, -10));
        // Uses up the flag left by the previous change; otherwise that one could hide a change
        // that fails to flag.
        pane.GetCamera();
        // Plants a wrong position in the view camera, which survives unless the change forces a
        // recomputation.
        view->SetPosition(PVector3(1, 1, 1));
        change(pane);
        ExpectNear(PVector3(0, 10, -10), pane.GetCamera()->GetPosition(), 1e-5f);
    }
}

TEST(PPanePerspective, RotationsAddUpWithoutLimits)
{
    // The last two arguments are the starting rotation about x and y.
    PPanePerspective pane(PVector3::ZERO, PVector3::ZERO, PVector3::ZERO, 0.5f, 0.25f);
    EXPECT_EQ(0.5f, pane.GetRotateX());
    EXPECT_EQ(0.25f, pane.GetRotateY());
    pane.SetRotate(0, 0);
    pane.Rotate(0.1f, 0.2f);
    pane.Rotate(0.1f, 0.2f);
    EXPECT_FLOAT_EQ(0.2f, pane.GetRotateX());
    EXPECT_FLOAT_EQ(0.4f, pane.GetRotateY());
    // Sums are not wrapped at a full turn or clamped: 0.2 + 10 = 10.2 and 0.4 - 20 = -19.6.
    pane.Rotate(10, -20);
    EXPECT_FLOAT_EQ(10.2f, pane.GetRotateX());
    EXPECT_FLOAT_EQ(-19.6f, pane.GetRotateY());
}

TEST(PPanePerspective, DescriptionRoundTripsAndLeavesTheChangedFlag)
{
    PPanePerspective pane;
    AddIslandCamera(pane);
    // Uses up the flag, so that the stale view camera below is due to SetDesc alone. A caller who
    // wants the new state shown must follow SetDesc with a call that flags a change.
    pane.GetCamera();

    PPaneDesc desc(0.1f, 0.2f, 1.5f);
    desc.camera = PCamera("desc", PVector3(0, 20, -20), PVector3::ZERO, PVector3::UNIT_Y);
    pane.SetDesc(desc);
    // Nothing flagged the change: the view camera still shows the former state.
    ExpectNear(PVector3(0, 50, -80), pane.GetCamera()->GetPosition(), 0);

    const PPaneDesc back = pane.GetDesc();
    EXPECT_EQ(0.1f, back.rotateX);
    EXPECT_EQ(0.2f, back.rotateY);
    EXPECT_EQ(1.5f, back.scale);
    EXPECT_EQ(PString("desc"), back.camera.GetName());
    ExpectNear(PVector3(0, 20, -20), back.camera.GetPosition(), 0);
    ExpectNear(PVector3::ZERO, back.camera.GetLookAt(), 0);
    ExpectNear(PVector3::UNIT_Y, back.camera.GetUp(), 0);
}

TEST(PPaneOrthogonal, ScaleDrivesTheOrthogonalViewScaleAndIsClamped)
{
    struct Case
    {
        float start;
        // Scale subtracts here, the reverse of the plain pane: 1.5 and Scale(1) give 0.5. Results
        // below 0.01, and not-a-number, become 0.01, so the view scale stays positive.
        std::function<void(PPane&)> apply;
        float scale;
        // The camera gets 100 times the pane's scale: 0.5 gives 50, and the lower limit 0.01 gives
        // 1.
        float viewScale;
    };
    const Case cases[] = {
        {1.0f, [](PPane& p) { p.SetScale(0); }, 0.01f, 1.0f},
        {1.0f, [](PPane& p) { p.SetScale(NAN); }, 0.01f, 1.0f},
        {1.0f, [](PPane& p) { p.SetScale(2); }, 2.0f, 200.0f},
        {1.5f, [](PPane& p) { p.Scale(1); }, 0.5f, 50.0f},
        {1.5f, [](PPane& p) { p.Scale(-1); }, 2.5f, 250.0f},
        {0.5f, [](PPane& p) { p.Scale(3); }, 0.01f, 1.0f},
    };
    for (const Case& c : cases)
    {
        PPaneOrthogonal pane;
        pane.AddCamera(MakeCamera("o", PVector3(0, 500, 0)));
        PCamera* const camera = pane.SetActiveCam("o");
        pane.SetScale(c.start);
        // Both matrices are settled after the starting scale, so the dirty flags below come from
        // the call under test.
        camera->GetViewMatrix();
        camera->GetProjMatrix();
        c.apply(pane);
        EXPECT_FLOAT_EQ(c.scale, pane.GetScale());
        EXPECT_FLOAT_EQ(c.viewScale, camera->GetOrthoViewScale());
        EXPECT_NE(0, camera->IsViewMatrixDirty());
        EXPECT_NE(0, camera->IsProjMatrixDirty());
    }
}

TEST(PPaneOrthogonal, LooksThroughTheActiveCameraWithoutRotation)
{
    PPaneOrthogonal pane;
    PCamera* const camera = MakeCamera("o", PVector3(0, 0, -50));
    pane.AddCamera(camera);
    pane.SetActiveCam("o");
    pane.SetRotate(1, 1);
    // The active camera itself, not a derived copy, so changes to it show at once.
    EXPECT_EQ(camera, pane.GetCamera());
    EXPECT_EQ(0.0f, pane.GetRotateX());
}
