/*
 * These tests check the geometry helpers: snapping to a grid, naming a dominant axis, and
 * collisions between boxes, rays, meshes and a view volume. The ray tests come in two forms, one
 * answering yes or no and one giving the distance from a reference point to the nearest hit, or -1
 * for a miss. A matrix places the box or mesh before testing, while the ray or volume stays as
 * given. Shapes that are empty, flat or badly indexed must count as no hit and not disturb the
 * rest.
 */
#include "Core/PTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Core/PMesh.h"
#include "PMathExpect.h"

namespace
{
// The view volume -1 <= x <= 1, -1 <= y <= 1, any z, its planes facing inward.
const PFrustum SLAB(PPlane(-1, 0, 0, -1), PPlane(1, 0, 0, -1), PPlane(0, 1, 0, -1),
                    PPlane(0, -1, 0, -1));

// Builds a square in the plane z = 0 from two triangles that share the diagonal from corner 0 to
// corner 2. Vertices and faces are allocated singly and handed to the mesh; the caller deletes
// only the mesh.
PMesh* NewQuadMesh()
{
    PMesh* mesh = new PMesh("quad");
    for (const PVector3& v :
         {PVector3(-1, -1, 0), PVector3(1, -1, 0), PVector3(1, 1, 0), PVector3(-1, 1, 0)})
    {
        mesh->GetVertices().Add(new PVector3(v));
    }
    mesh->GetFaces().Add(new PMeshFace{{0, 1, 2}});
    mesh->GetFaces().Add(new PMeshFace{{0, 2, 3}});
    return mesh;
}
} // namespace

TEST(PTools, PSnapGoesToTheNearestGridPointFromTheOffset)
{
    struct Case
    {
        float step, value, offset, expected;
    };
    // The value is measured from the offset, rounded to whole steps and moved back: 14 with offset
    // 3 is 1.1 steps, so 1, giving 13. Halves go away from zero, so 15 becomes 20 and -15 becomes
    // -20.
    const Case cases[] = {
        {10, 14, 0, 10},
        {10, 15, 0, 20},
        {10, -15, 0, -20},
        {10, -14, 0, -10},
        {10, 14, 3, 13},
        {10, 3, 3, 3},
        {10, 0, 3, 3},
        {0.5f, 1.3f, 0, 1.5f},
        // No grid without a positive step: the value stays.
        {0, 14, 3, 14},
        {-10, 14, 0, 14},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(c.expected, PTools::PSnap(c.step, c.value, c.offset))
            << c.step << " " << c.value << " " << c.offset;
    }
    // The vector form snaps each component with its own step, here 10, 1 and 10.
    ExpectNear(PVector3(10, 1, -20),
               PTools::PSnap(PVector3(10, 1, 10), PVector3(14, 1.4f, -15), PVector3(0, 0, 0)));
}

TEST(PTools, GetOrientationNamesTheDominantAxis)
{
    struct Case
    {
        PVector3 direction;
        uint32_t expected;
    };
    // The codes are 3 for x, 2 for y and 1 for z, chosen by absolute size, so (-5, 4, 1) gives 3.
    // On a tie z wins over y and y over x: (1, 1, 0) gives 2 and (-2, 1, 2) gives 1. The zero
    // vector is a tie of all three and gives 1.
    const Case cases[] = {
        {PVector3(1, 1, 0), 2}, {PVector3(1, 0, 1), 1},  {PVector3(2, 1, 1), 3},
        {PVector3(0, 0, 0), 1}, {PVector3(0, -3, 1), 2}, {PVector3(-2, 1, 2), 1},
        {PVector3(0, 1, 1), 1}, {PVector3(-5, 4, 1), 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, PTools::GetOrientation(c.direction));
    }
}

TEST(PTools, BoxesCollideWhenTheyOverlapOrTouch)
{
    struct Case
    {
        const char* name;
        PAxisAlignedBox other;
        int expected;
    };
    const Case cases[] = {
        {"sharing a face", PAxisAlignedBox(PVector3(1, -1, -1), PVector3(3, 1, 1)), 1},
        {"overlapping", PAxisAlignedBox(PVector3(0.5f, 0.5f, 0.5f), PVector3(3, 3, 3)), 1},
        {"inside", PAxisAlignedBox(0.5f), 1},
        {"apart on x", PAxisAlignedBox(PVector3(1.1f, -1, -1), PVector3(3, 1, 1)), 0},
        {"apart on y only", PAxisAlignedBox(PVector3(-1, 2, -1), PVector3(1, 3, 1)), 0},
        {"empty", PAxisAlignedBox(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both argument orders are tried, since the answer must not depend on which box comes
        // first.
        EXPECT_EQ(c.expected, PTools::CheckCollision(UNIT_CUBE, c.other));
        EXPECT_EQ(c.expected, PTools::CheckCollision(c.other, UNIT_CUBE));
    }
    // Two empty boxes do not collide even though they are equal.
    const PAxisAlignedBox empty;
    EXPECT_EQ(0, PTools::CheckCollision(empty, empty));
}

TEST(PTools, RayAgainstBoxTestsTheWholeLine)
{
    struct Case
    {
        const char* name;
        PRay ray;
        PVector3 reference;
        PMatrix4 m;
        int hit;
        float distance;
    };
    const PVector3 start(0, 0, -10);
    // The line extends both ways, so a ray pointing away hits as well. Distances are in units of
    // space, not multiples of the direction: length 5 still gives 9. From the reference z = 0.5
    // the faces at z = -1 and 1 are 1.5 and 0.5 away, so 0.5 is returned. Turned by 45 degrees,
    // the cube reaches x = 1.414; the line at x = 1.2 meets its side 0.214 before the centre
    // plane, 9.786 from the start.
    const Case cases[] = {
        {"towards", PRay(start, PVector3(0, 0, 1)), start, PMatrix4::IDENTITY, 1, 9},
        {"away", PRay(start, PVector3(0, 0, -1)), start, PMatrix4::IDENTITY, 1, 9},
        {"long direction", PRay(start, PVector3(0, 0, 5)), start, PMatrix4::IDENTITY, 1, 9},
        {"two units beside", PRay(PVector3(3, 0, -10), PVector3(0, 0, 1)), start,
         PMatrix4::IDENTITY, 0, -1},
        {"nearest to the reference", PRay(start, PVector3(0, 0, 1)), PVector3(0, 0, 0.5f),
         PMatrix4::IDENTITY, 1, 0.5f},
        {"from inside", PRay(PVector3::ZERO, PVector3(1, 0, 0)), PVector3::ZERO, PMatrix4::IDENTITY,
         1, 1},
        {"box moved onto the ray", PRay(PVector3(3, 0, -10), PVector3(0, 0, 1)),
         PVector3(3, 0, -10), PMatrix4Translate(PVector3(3, 0, 0)), 1, 9},
        {"corner of the turned box", PRay(PVector3(1.2f, 0, -10), PVector3(0, 0, 1)),
         PVector3(1.2f, 0, -10), PMatrix4RotY(std::numbers::pi_v<float> / 4), 1,
         10 - (std::numbers::sqrt2_v<float> - 1.2f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hit, PTools::CheckCollision(c.ray, UNIT_CUBE, c.m));
        EXPECT_NEAR(c.distance, PTools::CheckCollision(c.ray, UNIT_CUBE, c.reference, c.m), 1e-4f);
    }
}

TEST(PTools, EmptyBoxesAreNeverHit)
{
    const PRay ray(PVector3(0, 0, -10), PVector3(0, 0, 1));
    // This box held real corners before SetNull, so the test also shows that leftover corners are
    // not used.
    PAxisAlignedBox nulled = UNIT_CUBE;
    nulled.SetNull();
    for (const PAxisAlignedBox& box : {PAxisAlignedBox(), nulled})
    {
        EXPECT_EQ(0, PTools::CheckCollision(ray, box, PMatrix4::IDENTITY));
        EXPECT_EQ(-1.0f, PTools::CheckCollision(ray, box, ray.origin, PMatrix4::IDENTITY));
        EXPECT_EQ(0, PTools::CheckCollision(SLAB, box, PMatrix4::IDENTITY));
    }
}

TEST(PTools, DegenerateFacesAreNeverHit)
{
    // A box without height has four side faces whose first three corners are collinear.
    const PAxisAlignedBox flat(PVector3(-1, 0, -1), PVector3(1, 0, 1));
    const PRay past(PVector3(5, 5, -10), PVector3(0, 0, 1));
    EXPECT_EQ(0, PTools::CheckCollision(past, flat, PMatrix4::IDENTITY));
    EXPECT_EQ(-1.0f, PTools::CheckCollision(past, flat, past.origin, PMatrix4::IDENTITY));
    // Falling from y = 5 onto the box at y = 0 gives distance 5: the top and bottom faces still
    // count when the side faces are skipped.
    const PRay down(PVector3(0.5f, 5, 0), PVector3(0, -1, 0));
    EXPECT_EQ(1, PTools::CheckCollision(down, flat, PMatrix4::IDENTITY));
    EXPECT_FLOAT_EQ(5, PTools::CheckCollision(down, flat, down.origin, PMatrix4::IDENTITY));

    // All three points lie on the line x = y = z, and the second face repeats one vertex, so
    // neither has an area or a usable normal. The ray passes through (5, 5, 5), on that same line
    // but beyond the points, where a test built on zero cross products could report a hit.
    PMesh slivers("slivers");
    for (const PVector3& v : {PVector3(0, 0, 0), PVector3(1, 1, 1), PVector3(2, 2, 2)})
    {
        slivers.GetVertices().Add(new PVector3(v));
    }
    slivers.GetFaces().Add(new PMeshFace{{0, 1, 2}});
    slivers.GetFaces().Add(new PMeshFace{{1, 1, 1}});
    EXPECT_EQ(0, PTools::CheckCollision(past, slivers, PMatrix4::IDENTITY));
    EXPECT_EQ(-1.0f, PTools::CheckCollision(past, slivers, past.origin, PMatrix4::IDENTITY));
}

TEST(PTools, FrustumAgainstBoxNeedsAFaceReachingIn)
{
    struct Case
    {
        const char* name;
        PAxisAlignedBox box;
        PMatrix4 m;
        int expected;
    };
    // The enclosing box has no corner inside the volume, so testing corners alone would miss it;
    // its faces do cut through. The matrix cases shift x from 5..6 to -0.5..0.5, which is inside,
    // and y up by 3, which is outside.
    const Case cases[] = {
        {"inside", PAxisAlignedBox(PVector3(-0.5f, -0.5f, 4), PVector3(0.5f, 0.5f, 5)),
         PMatrix4::IDENTITY, 1},
        {"beside", PAxisAlignedBox(PVector3(5, 0, 0), PVector3(6, 1, 1)), PMatrix4::IDENTITY, 0},
        {"straddling a side", PAxisAlignedBox(PVector3(0.5f, 0, 0), PVector3(1.5f, 1, 1)),
         PMatrix4::IDENTITY, 1},
        {"enclosing the volume", PAxisAlignedBox(20), PMatrix4::IDENTITY, 1},
        {"moved in by the matrix", PAxisAlignedBox(PVector3(5, 0, 0), PVector3(6, 1, 1)),
         PMatrix4Translate(PVector3(-5.5f, 0, 0)), 1},
        {"moved out by the matrix", PAxisAlignedBox(1), PMatrix4Translate(PVector3(0, 3, 0)), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, PTools::CheckCollision(SLAB, c.box, c.m));
    }
}

TEST(PTools, RayAgainstMeshWalksItsTriangles)
{
    PMesh* mesh = NewQuadMesh();
    // This point lies strictly inside the first triangle, away from the shared diagonal, so the
    // result does not hang on how edges are treated.
    const PVector3 start(0.5f, 0.25f, -10);
    const PRay towards(start, PVector3(0, 0, 1));
    const PRay away(start, PVector3(0, 0, -1));
    const PRay beside(PVector3(3, 0, -10), PVector3(0, 0, 1));
    const PMatrix4 pushed = PMatrix4Translate(PVector3(0, 0, 5));

    EXPECT_EQ(1, PTools::CheckCollision(towards, *mesh, PMatrix4::IDENTITY));
    EXPECT_EQ(1, PTools::CheckCollision(away, *mesh, PMatrix4::IDENTITY));
    EXPECT_EQ(0, PTools::CheckCollision(beside, *mesh, PMatrix4::IDENTITY));
    EXPECT_FLOAT_EQ(10, PTools::CheckCollision(towards, *mesh, start, PMatrix4::IDENTITY));
    EXPECT_FLOAT_EQ(10, PTools::CheckCollision(away, *mesh, start, PMatrix4::IDENTITY));
    // The matrix moves the square from z = 0 to z = 5, so the distance grows from 10 to 15.
    EXPECT_FLOAT_EQ(15, PTools::CheckCollision(towards, *mesh, start, pushed));
    EXPECT_EQ(-1.0f, PTools::CheckCollision(beside, *mesh, start, PMatrix4::IDENTITY));
    delete mesh;
}

TEST(PTools, MeshWithoutUsableFacesIsNeverHit)
{
    // The ray runs straight through the lone vertex at the origin, which must not count as a hit
    // without a face.
    const PRay ray(PVector3(0, 0, -10), PVector3(0, 0, 1));
    PMesh bare("bare");
    bare.GetVertices().Add(new PVector3(0, 0, 0));
    EXPECT_EQ(0, PTools::CheckCollision(ray, bare, PMatrix4::IDENTITY));
    EXPECT_EQ(-1.0f, PTools::CheckCollision(ray, bare, ray.origin, PMatrix4::IDENTITY));
    EXPECT_EQ(0, PTools::CheckCollision(SLAB, bare, PMatrix4::IDENTITY));

    // A face naming a vertex beyond the list is passed over; the good face still counts.
    PMesh* mesh = NewQuadMesh();
    // The bad face goes in front, so the walk meets it first and must carry on to the good ones.
    // Index 7 is beyond the four vertices.
    mesh->GetFaces().Insert(new PMeshFace{{0, 1, 7}}, 0);
    EXPECT_EQ(1, PTools::CheckCollision(ray, *mesh, PMatrix4::IDENTITY));
    EXPECT_FLOAT_EQ(10, PTools::CheckCollision(ray, *mesh, ray.origin, PMatrix4::IDENTITY));
    PMesh broken("broken");
    broken.GetVertices().Add(new PVector3(0, 0, 0));
    // With a single vertex, 4 is simply too large, and 0xFFFFFFFF would wrap to 0 if a bounds
    // check added one to it.
    broken.GetFaces().Add(new PMeshFace{{0, 4, 0xFFFFFFFFu}});
    EXPECT_EQ(0, PTools::CheckCollision(ray, broken, PMatrix4::IDENTITY));
    EXPECT_EQ(0, PTools::CheckCollision(SLAB, broken, PMatrix4::IDENTITY));
    delete mesh;
}

TEST(PTools, FrustumAgainstMesh)
{
    PMesh* mesh = NewQuadMesh();
    EXPECT_EQ(1, PTools::CheckCollision(SLAB, *mesh, PMatrix4::IDENTITY));
    // Moved by 1.5 the square covers x from 0.5 to 2.5 and still reaches into the volume, whose z
    // is unlimited; moved by 5 it covers 4 to 6 and is outside.
    EXPECT_EQ(1, PTools::CheckCollision(SLAB, *mesh, PMatrix4Translate(PVector3(1.5f, 0, 9))));
    EXPECT_EQ(0, PTools::CheckCollision(SLAB, *mesh, PMatrix4Translate(PVector3(5, 0, 0))));
    delete mesh;
}
