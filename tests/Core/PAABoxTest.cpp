/*
 * Exercises the axis-aligned box: building it from an edge length or two corners, growing, moving,
 * inflating and transforming it, and asking it about points, corners and faces. A box carries a
 * null flag beside its corners, and much of what is checked is how the two interact, as some calls
 * obey the flag and others read the corners alone. UNIT_CUBE, from -1 to 1 on each axis, is the
 * usual start and is copied before a change.
 */
#include "Core/PAABox.h"

#include <gtest/gtest.h>

#include <numbers>

#include "PMathExpect.h"

namespace
{
// The flag is checked first because a null box still gives readable corners, which could match by
// chance.
void ExpectBox(const PVector3& min, const PVector3& max, const PAxisAlignedBox& box,
               float tolerance = 1e-5f)
{
    EXPECT_EQ(0u, box.IsNull());
    ExpectNear(min, box.GetMin(), tolerance);
    ExpectNear(max, box.GetMax(), tolerance);
}
} // namespace

TEST(PAxisAlignedBox, ConstructionAndSet)
{
    const PAxisAlignedBox empty;
    EXPECT_NE(0u, empty.IsNull());
    ExpectNear(PVector3::ZERO, empty.GetMin(), 0.0f);
    ExpectNear(PVector3::ZERO, empty.GetMax(), 0.0f);
    ExpectBox(PVector3(-1, -1, -1), PVector3(1, 1, 1), PAxisAlignedBox(2.0f));
    // Each axis is sorted on its own, so the resulting minimum (0, 2, -1) is neither of the
    // corners passed in.
    ExpectBox(PVector3(0, 2, -1), PVector3(1, 5, 3),
              PAxisAlignedBox(PVector3(1, 5, -1), PVector3(0, 2, 3)));
    PAxisAlignedBox box;
    box.Set(PVector3(1, 5, -1), PVector3(0, 2, 3));
    ExpectBox(PVector3(0, 2, -1), PVector3(1, 5, 3), box);
    ExpectNear(PVector3(1, 3, 4), box.GetSize());
    ExpectNear(PVector3(0.5f, 3.5f, 1), box.GetCenter());
}

TEST(PAxisAlignedBox, CombineRespectsEmptiness)
{
    // The first point replaces the zero corners of an empty box. Were they merged, the minimum
    // here would be (0, 0, 0).
    PAxisAlignedBox grown;
    grown.Combine(PVector3(1, 2, 3));
    ExpectBox(PVector3(1, 2, 3), PVector3(1, 2, 3), grown);
    grown.Combine(PVector3(-1, 5, 3));
    ExpectBox(PVector3(-1, 2, 3), PVector3(1, 5, 3), grown);

    PAxisAlignedBox fromEmpty;
    fromEmpty.Combine(UNIT_CUBE);
    ExpectBox(PVector3(-1, -1, -1), PVector3(1, 1, 1), fromEmpty, 0.0f);

    PAxisAlignedBox unchanged = UNIT_CUBE;
    unchanged.Combine(PAxisAlignedBox());
    ExpectBox(PVector3(-1, -1, -1), PVector3(1, 1, 1), unchanged, 0.0f);

    PAxisAlignedBox both = UNIT_CUBE;
    both.Combine(PAxisAlignedBox(PVector3(0, 0, 0), PVector3(3, 0.5f, 2)));
    ExpectBox(PVector3(-1, -1, -1), PVector3(3, 1, 2), both, 0.0f);
}

TEST(PAxisAlignedBox, SetNullKeepsTheCorners)
{
    PAxisAlignedBox box = UNIT_CUBE;
    box.SetNull();
    EXPECT_NE(0u, box.IsNull());
    ExpectNear(PVector3(1, 1, 1), box.GetMax(), 0.0f);
    // The old corners are still stored but must not count: merged with the point, they would leave
    // the minimum at (-1, -1, -1).
    box.Combine(PVector3(5, 5, 5));
    ExpectBox(PVector3(5, 5, 5), PVector3(5, 5, 5), box, 0.0f);
}

TEST(PAxisAlignedBox, CheckPointIncludesTheFacesAndIgnoresEmptiness)
{
    struct Case
    {
        PVector3 p;
        int expected;
    };
    const Case cases[] = {
        {PVector3(0, 0, 0), 1}, {PVector3(1, 0, 0), 1},      {PVector3(-1, -1, -1), 1},
        {PVector3(0, 1, 0), 1}, {PVector3(1.001f, 0, 0), 0}, {PVector3(0, 0, -1.5f), 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, UNIT_CUBE.CheckPoint(c.p));
    }
    // The flag is not consulted: both corners of an empty box are zero, so the origin passes.
    EXPECT_EQ(1, PAxisAlignedBox().CheckPoint(PVector3::ZERO));
}

TEST(PAxisAlignedBox, CornersAreNumberedTopFirst)
{
    const PAxisAlignedBox box(PVector3(1, 2, 3), PVector3(4, 5, 6));
    const PVector3 expected[] = {
        PVector3(1, 5, 6), PVector3(4, 5, 6), PVector3(4, 5, 3), PVector3(1, 5, 3),
        PVector3(1, 2, 6), PVector3(4, 2, 6), PVector3(4, 2, 3), PVector3(1, 2, 3),
    };
    for (uint32_t i = 0; i < 8; ++i)
    {
        ExpectNear(expected[i], box.GetCorner(i), 0.0f);
    }
    // An index past the last corner gives the zero vector.
    ExpectNear(PVector3::ZERO, box.GetCorner(8), 0.0f);
}

TEST(PAxisAlignedBox, FaceTableListsTheCornersOfEachSide)
{
    struct Case
    {
        int face;
        float PVector3::*axis;
        float value;
    };
    // Box (1, 2, 3)..(4, 5, 6).
    const Case cases[] = {
        {0, &PVector3::y, 5}, {1, &PVector3::x, 4}, {2, &PVector3::z, 3},
        {3, &PVector3::x, 1}, {4, &PVector3::z, 6}, {5, &PVector3::y, 2},
    };
    const PAxisAlignedBox box(PVector3(1, 2, 3), PVector3(4, 5, 6));
    for (const Case& c : cases)
    {
        // The four corners of a face share one coordinate: face 0 must list corners whose y is 5.
        // Their order within the face is not checked.
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(c.value, box.GetCorner(BoxFaceCorners[c.face][k]).*c.axis)
                << "face " << c.face;
        }
    }
}

TEST(PAxisAlignedBox, TransformBoundsTheTransformedCorners)
{
    PAxisAlignedBox turned = UNIT_CUBE;
    // An eighth of a turn brings the cube's upright edges onto the x and z axes, the square root
    // of 2 from the centre, so the bounds grow.
    turned.Transform(PMatrix4RotY(std::numbers::pi_v<float> / 4));
    ExpectBox(PVector3(-1.414214f, -1, -1.414214f), PVector3(1.414214f, 1, 1.414214f), turned);

    PAxisAlignedBox moved = UNIT_CUBE;
    moved.Transform(PMatrix4Translate(PVector3(1, 2, 3)));
    ExpectBox(PVector3(0, 1, 2), PVector3(2, 3, 4), moved);

    PAxisAlignedBox empty;
    // A null box is not moved, so its corners stay at zero.
    empty.Transform(PMatrix4Translate(PVector3(1, 2, 3)));
    EXPECT_NE(0u, empty.IsNull());
    ExpectNear(PVector3::ZERO, empty.GetMin(), 0.0f);
}

TEST(PAxisAlignedBox, MoveInflateAndClipPoint)
{
    PAxisAlignedBox box = UNIT_CUBE;
    box.Move(PVector3(1, 0, 0));
    // Inflate adds its amount on both sides: y goes from -1..1 to -2..2, z to -3..3.
    box.Inflate(PVector3(0, 1, 2));
    ExpectBox(PVector3(0, -2, -3), PVector3(2, 2, 3), box, 0.0f);
    PVector3 inside(1, 1, 1);
    box.ClipPoint(inside);
    ExpectNear(PVector3(1, 1, 1), inside, 0.0f);
    PVector3 outside(-5, 7, 3.5f);
    box.ClipPoint(outside);
    ExpectNear(PVector3(0, 2, 3), outside, 0.0f);
}
