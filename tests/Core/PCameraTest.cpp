/*
 * Checks a camera that caches a view and a projection matrix, each with its own dirty flag.
 * Setters and moves raise the flags, and reading a matrix rebuilds it if needed and clears its
 * flag. Tests of the flags therefore read both matrices first, to start from a clean camera. The
 * rest covers the camera's axes, the choice of projection, what copying and assigning carry over,
 * and the predefined cameras.
 */
#include "Core/PCamera.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "PMathExpect.h"

namespace
{
// At (0, 0, -10) looking at the origin, upright.
PCamera FrontCamera()
{
    // The remaining values are left to the constructor's defaults; the projection test below
    // counts on a field of view of 60 and planes at 10 and 1000.
    return PCamera("front", PVector3(0, 0, -10), PVector3::ZERO, PVector3::UNIT_Y);
}
} // namespace

TEST(PCamera, DefaultCameraHasTheDocumentedValues)
{
    PCamera camera;
    EXPECT_EQ(PString(""), camera.GetName());
    EXPECT_EQ(0u, camera.GetID());
    // Position and look-at coincide and up is zero, so a default camera has no viewing direction
    // until these are set.
    ExpectNear(PVector3::ZERO, camera.GetPosition(), 0);
    ExpectNear(PVector3::ZERO, camera.GetLookAt(), 0);
    ExpectNear(PVector3::ZERO, camera.GetUp(), 0);
    EXPECT_EQ(60.0f, camera.GetFOV());
    EXPECT_EQ(10.0f, camera.GetZNear());
    EXPECT_EQ(1000.0f, camera.GetZFar());
    EXPECT_EQ(1.0f, camera.GetAspect());
    EXPECT_EQ(PRS_PERSPECTIVE, camera.GetProjType());
    EXPECT_EQ(100.0f, camera.GetOrthoViewScale());
    // The flags are integers, and any non-zero value means dirty, hence the comparison with 0
    // instead of 1.
    EXPECT_NE(0, camera.IsViewMatrixDirty());
    EXPECT_NE(0, camera.IsProjMatrixDirty());
}

TEST(PCamera, AxesOfAnUprightCameraPointLeftUpAndForward)
{
    const PCamera camera = FrontCamera();
    ExpectNear(PVector3(0, 0, 1), camera.GetZ());
    ExpectNear(PVector3(0, 0, 1), camera.GetDirection());
    // The x axis equals forward cross up: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). It points to the
    // viewer's left, which decides the sign of movements along it.
    ExpectNear(PVector3(-1, 0, 0), camera.GetX());
    ExpectNear(PVector3(0, 1, 0), camera.GetY());
}

TEST(PCamera, MovesShiftPositionAndLookAtAlongTheCameraAxes)
{
    struct Case
    {
        const char* move;
        std::function<void(PCamera&)> apply;
        PVector3 position;
        PVector3 lookAt;
    };
    // MoveInX(5) ends at x = -5 because the camera's x axis points left. MoveInZ(4) takes the
    // position from -10 to -6 and the look-at from 0 to 4, so their distance stays 10. Move adds a
    // world vector to both points, while MovePos and MoveLookAt shift one of them and so turn the
    // camera.
    const Case cases[] = {
        {"MoveInX", [](PCamera& c) { c.MoveInX(5); }, PVector3(-5, 0, -10), PVector3(-5, 0, 0)},
        {"MoveInY", [](PCamera& c) { c.MoveInY(2); }, PVector3(0, 2, -10), PVector3(0, 2, 0)},
        {"MoveInZ", [](PCamera& c) { c.MoveInZ(4); }, PVector3(0, 0, -6), PVector3(0, 0, 4)},
        {"Move", [](PCamera& c) { c.Move(PVector3(1, 2, 3)); }, PVector3(1, 2, -7),
         PVector3(1, 2, 3)},
        {"MovePos", [](PCamera& c) { c.MovePos(PVector3(1, 2, 3)); }, PVector3(1, 2, -7),
         PVector3(0, 0, 0)},
        {"MoveLookAt", [](PCamera& c) { c.MoveLookAt(PVector3(1, 2, 3)); }, PVector3(0, 0, -10),
         PVector3(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.move);
        PCamera camera = FrontCamera();
        // Reading both matrices clears both flags; otherwise the checks below could not tell what
        // the move itself had flagged.
        camera.GetViewMatrix();
        camera.GetProjMatrix();
        c.apply(camera);
        ExpectNear(c.position, camera.GetPosition());
        ExpectNear(c.lookAt, camera.GetLookAt());
        EXPECT_NE(0, camera.IsViewMatrixDirty());
        // Moving must not cost a new projection matrix, since that does not depend on where the
        // camera stands.
        EXPECT_EQ(0, camera.IsProjMatrixDirty());
    }
}

TEST(PCamera, EachSetterFlagsOnlyTheMatricesItAffects)
{
    struct Case
    {
        const char* setter;
        std::function<void(PCamera&)> apply;
        bool viewDirty;
        bool projDirty;
    };
    // The first three change the view alone and the next four the projection alone. Aspect and
    // orthogonal scale flag both, so a change to either also makes the next read rebuild the view
    // matrix.
    const Case cases[] = {
        {"SetPosition", [](PCamera& c) { c.SetPosition(PVector3(1, 2, 3)); }, true, false},
        {"SetLookAt", [](PCamera& c) { c.SetLookAt(PVector3(1, 2, 3)); }, true, false},
        {"SetUp", [](PCamera& c) { c.SetUp(PVector3::UNIT_X); }, true, false},
        {"SetFOV", [](PCamera& c) { c.SetFOV(45); }, false, true},
        {"SetZNear", [](PCamera& c) { c.SetZNear(1); }, false, true},
        {"SetZFar", [](PCamera& c) { c.SetZFar(50); }, false, true},
        {"SetProjectionType", [](PCamera& c) { c.SetProjectionType(PRS_ORTHOGONAL); }, false, true},
        {"SetAspect", [](PCamera& c) { c.SetAspect(0.75f); }, true, true},
        {"SetOrthoViewScale", [](PCamera& c) { c.SetOrthoViewScale(20); }, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setter);
        PCamera camera = FrontCamera();
        camera.GetViewMatrix();
        camera.GetProjMatrix();
        // Without a clean start a flag left over from construction would pass for the setter's
        // work, so the test stops here if either is still set.
        ASSERT_EQ(0, camera.IsViewMatrixDirty());
        ASSERT_EQ(0, camera.IsProjMatrixDirty());
        c.apply(camera);
        EXPECT_EQ(c.viewDirty, camera.IsViewMatrixDirty() != 0);
        EXPECT_EQ(c.projDirty, camera.IsProjMatrixDirty() != 0);
    }
}

TEST(PCamera, ViewMatrixIsTheLookAtMatrixRecomputedOnlyAfterAChange)
{
    PCamera camera = FrontCamera();
    ExpectNear(PMatrix4View(PVector3(0, 0, -10), PVector3::ZERO, PVector3::UNIT_Y),
               camera.GetViewMatrix());
    EXPECT_EQ(0, camera.IsViewMatrixDirty());
    // The second read finds the flag clear and must return the same matrix from the cache.
    ExpectNear(PMatrix4View(PVector3(0, 0, -10), PVector3::ZERO, PVector3::UNIT_Y),
               camera.GetViewMatrix());
    EXPECT_EQ(0, camera.IsViewMatrixDirty());

    // A change after the matrix was cached has to reach the next read; a setter that forgot the
    // flag would hand back the old view.
    camera.SetPosition(PVector3(3, 4, -20));
    ExpectNear(PMatrix4View(PVector3(3, 4, -20), PVector3::ZERO, PVector3::UNIT_Y),
               camera.GetViewMatrix());
}

TEST(PCamera, ProjectionIsPerspectiveOnlyForTypeOne)
{
    struct Case
    {
        // A plain number, cast below, so that values other than the perspective and orthogonal
        // types can be tried too. Every type in the table except 1 yields the orthogonal matrix.
        uint32_t type;
        PMatrix4 expected;
    };
    // The first argument differs in meaning: the perspective matrix takes the field of view, 60,
    // and the orthogonal one the view scale, 40.
    const Case cases[] = {
        {1, PMatrix4PerspectiveFovLH(60, 0.75f, 10, 1000)},
        {0, PMatrix4OrthogonalLH(40, 0.75f, 10, 1000)},
        {2, PMatrix4OrthogonalLH(40, 0.75f, 10, 1000)},
        {3, PMatrix4OrthogonalLH(40, 0.75f, 10, 1000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        PCamera camera = FrontCamera();
        // Aspect and scale are moved off their defaults of 1 and 100, so a projection that ignored
        // them would not match.
        camera.SetAspect(0.75f);
        camera.SetOrthoViewScale(40);
        camera.SetProjectionType(static_cast<PRS_PROJECTIONTYPE>(c.type));
        ExpectNear(c.expected, camera.GetProjMatrix());
        EXPECT_EQ(0, camera.IsProjMatrixDirty());
    }
}

namespace
{
// Every value a camera holds, with its name and identifier.
std::vector<float> Fields(const PCamera& c)
{
    // Flattening the camera into floats lets one vector comparison cover it. The name becomes 1 if
    // it is "side" and 0 otherwise. Matrices and dirty flags are not included, so the caching test
    // checks those separately. A value added to the camera should be added here and to the
    // expected list in the same order.
    const PVector3 p = c.GetPosition();
    const PVector3 l = c.GetLookAt();
    const PVector3 u = c.GetUp();
    return {p.x,
            p.y,
            p.z,
            l.x,
            l.y,
            l.z,
            u.x,
            u.y,
            u.z,
            c.GetFOV(),
            c.GetZNear(),
            c.GetZFar(),
            c.GetAspect(),
            static_cast<float>(c.GetProjType()),
            c.GetOrthoViewScale(),
            static_cast<float>(c.GetID()),
            c.GetName() == PString("side") ? 1.0f : 0.0f};
}
} // namespace

TEST(PCamera, CopiesAndAssignmentsTakeEveryValue)
{
    // Each value set here differs from the default camera's, so one that a copy left out would
    // show.
    PCamera source("side", PVector3(1, 2, 3), PVector3(4, 5, 6), PVector3(0, 0, 1), 50.0f, 2.0f,
                   300.0f, 0.75f, PRS_ORTHOGONAL);
    source.SetID(9);
    source.SetOrthoViewScale(40.0f);
    // After the nine vector components and the four lens values come the projection type
    // (PRS_ORTHOGONAL is 2), the orthogonal scale, the identifier and the 1 for a matching name.
    const std::vector<float> expected = {1,     2,    3,      4,     5,    6,     0,    0,   1,
                                         50.0f, 2.0f, 300.0f, 0.75f, 2.0f, 40.0f, 9.0f, 1.0f};
    // Confirms the source first, so that a later failure points at the copying and not at the
    // constructor or setters.
    ASSERT_EQ(expected, Fields(source));
    const PCamera copy(source);
    EXPECT_EQ(expected, Fields(copy));
    PCamera assigned;
    assigned = source;
    EXPECT_EQ(expected, Fields(assigned));
    PCamera viaAssign;
    viaAssign.Assign(source);
    EXPECT_EQ(expected, Fields(viaAssign));
}

TEST(PCamera, CopyRecomputesButAssignmentKeepsTheCache)
{
    PCamera source = FrontCamera();
    source.SetID(7);
    source.SetFOV(45);
    source.SetOrthoViewScale(30);
    // These reads fill the source's cache and clear its flags. Only a clean source can show the
    // difference between copying and assigning.
    const PMatrix4 view = source.GetViewMatrix();
    const PMatrix4 proj = source.GetProjMatrix();

    const PCamera copy(source);
    EXPECT_EQ(PString("front"), copy.GetName());
    EXPECT_EQ(7u, copy.GetID());
    EXPECT_EQ(45.0f, copy.GetFOV());
    EXPECT_EQ(30.0f, copy.GetOrthoViewScale());
    // The copy constructor takes the values but marks both matrices dirty, so the copy rebuilds
    // them on first use.
    EXPECT_NE(0, copy.IsViewMatrixDirty());
    EXPECT_NE(0, copy.IsProjMatrixDirty());

    PCamera assigned;
    assigned.Assign(source);
    EXPECT_EQ(PString("front"), assigned.GetName());
    // Assignment also takes the cached matrices and their clean flags. The tolerance of 0 below
    // asks for exactly the source's matrices.
    EXPECT_EQ(0, assigned.IsViewMatrixDirty());
    EXPECT_EQ(0, assigned.IsProjMatrixDirty());
    ExpectNear(view, assigned.GetViewMatrix(), 0);
    ExpectNear(proj, assigned.GetProjMatrix(), 0);

    // The flags are carried over as they are: assigning from the still dirty copy leaves the
    // target dirty.
    PCamera other;
    other = copy;
    EXPECT_NE(0, other.IsViewMatrixDirty());
    EXPECT_EQ(45.0f, other.GetFOV());
}

TEST(PCamera, PresetsHaveTheirNamesPlacesAndProjections)
{
    struct Case
    {
        // Held by reference, so the checks read the predefined camera itself and not a copy of it.
        const PCamera& camera;
        const char* name;
        PVector3 position;
        // The cameras above and below the origin look along the y axis, so they need z as up. With
        // UNIT_Y, up would be parallel to the viewing direction and their cross product, the x
        // axis, would be zero.
        PVector3 up;
        float zNear;
        PRS_PROJECTIONTYPE type;
    };
    const Case cases[] = {
        {PCamera::CAM_PERSPECTIVE, "Perspective", PVector3(0, 60, -100), PVector3::UNIT_Y, 1,
         PRS_PERSPECTIVE},
        {PCamera::CAM_ORTHOGONAL, "Orthogonal", PVector3(0, 60, -100), PVector3::UNIT_Y, 10,
         PRS_ORTHOGONAL},
        {PCamera::CAM_ORTHOUP, "Up", PVector3(0, 500, 0), PVector3::UNIT_Z, 10, PRS_ORTHOGONAL},
        {PCamera::CAM_ORTHODOWN, "Down", PVector3(0, -500, 0), PVector3::UNIT_Z, 10,
         PRS_ORTHOGONAL},
        {PCamera::CAM_ORTHOLEFT, "Left", PVector3(-500, 0, 0), PVector3::UNIT_Y, 10,
         PRS_ORTHOGONAL},
        {PCamera::CAM_ORTHORIGHT, "Right", PVector3(500, 0, 0), PVector3::UNIT_Y, 10,
         PRS_ORTHOGONAL},
        {PCamera::CAM_ORTHOFRONT, "Front", PVector3(0, 0, -500), PVector3::UNIT_Y, 10,
         PRS_ORTHOGONAL},
        {PCamera::CAM_ORTHOBACK, "Back", PVector3(0, 0, 500), PVector3::UNIT_Y, 10, PRS_ORTHOGONAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PString(c.name), c.camera.GetName());
        ExpectNear(c.position, c.camera.GetPosition(), 0);
        ExpectNear(PVector3::ZERO, c.camera.GetLookAt(), 0);
        ExpectNear(c.up, c.camera.GetUp(), 0);
        EXPECT_EQ(c.zNear, c.camera.GetZNear());
        EXPECT_EQ(c.type, c.camera.GetProjType());
        EXPECT_EQ(80.0f, c.camera.GetFOV());
        EXPECT_EQ(1000.0f, c.camera.GetZFar());
        EXPECT_EQ(1.0f, c.camera.GetAspect());
        EXPECT_EQ(100.0f, c.camera.GetOrthoViewScale());
        EXPECT_EQ(0u, c.camera.GetID());
    }
}
