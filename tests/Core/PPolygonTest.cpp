/*
 * Tests polygons: clipping and splitting by planes, classifying, containment, line hits and vertex
 * storage. The helpers build a square and circles in the plane y = 0, and most cuts use one plane
 * that keeps x <= 0. A polygon's plane is separate state that CalcPlane derives from the vertices.
 * Polygons too long for the inline storage take the same operations, to show that copies and cuts
 * keep every vertex.
 */
#include "Core/PPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "PMathExpect.h"

namespace
{
// Keeps x <= 0: the signed value of p is -p.x.
const PPlane KEEP_NEGATIVE_X(1, 0, 0, 0);
// The corners run in the order that gives the normal (0, 1, 0), and the expected results below
// depend on that order.
PPoly3D Square()
{
    return PPoly3D(PVector3(-1, 0, -1), PVector3(1, 0, -1), PVector3(1, 0, 1), PVector3(-1, 0, 1));
}

// A regular polygon in the plane y = 0, more vertices than a polygon keeps inline.
PPoly3D Circle(int count)
{
    PPoly3D poly;
    for (int i = 0; i < count; ++i)
    {
        // The half step keeps vertices off x = 0: with 20 the angles are 9, 27, up to 81 and then
        // 99 degrees, so ten fall on each side. Without it the sixth would lie at 90 degrees, on
        // the cutting plane.
        const float a = (static_cast<float>(i) + 0.5f) * 2.0f * std::numbers::pi_v<float> /
                        static_cast<float>(count);
        poly.AddVertex(std::cos(a), 0.0f, std::sin(a));
    }
    return poly;
}

void ExpectVertices(const std::vector<PVector3>& expected, const PPoly3D& poly)
{
    // A wrong count leaves the helper here, before the loop could read past the polygon's end.
    ASSERT_EQ(static_cast<int>(expected.size()), poly.NumVertices());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(expected[i], poly[static_cast<uint32_t>(i)]);
    }
}
} // namespace

TEST(PPoly3D, ClipKeepsTheNonNegativeSideAndTheWinding)
{
    PPoly3D square = Square();
    square.ClipToPlane(KEEP_NEGATIVE_X);
    // The result begins with the input's last vertex, as the edge from last to first is handled
    // first. The edge at z = -1 adds the crossing (0, 0, -1) and the one at z = 1 adds (0, 0, 1).
    ExpectVertices({PVector3(-1, 0, 1), PVector3(-1, 0, -1), PVector3(0, 0, -1), PVector3(0, 0, 1)},
                   square);
}

TEST(PPoly3D, ClipOfAPolygonWhollyOutsideLeavesNothing)
{
    PPoly3D outside(PVector3(1, 0, 0), PVector3(2, 0, 0), PVector3(2, 0, 1));
    outside.ClipToPlane(KEEP_NEGATIVE_X);
    EXPECT_EQ(0, outside.NumVertices());
    EXPECT_FALSE(outside.IsValid());

    PPoly3D segment;
    segment.AddVertex(1, 0, 0);
    segment.AddVertex(2, 0, 0);
    // Fewer than three vertices are not clipped at all, so the segment stays although both ends
    // are outside.
    segment.ClipToPlane(KEEP_NEGATIVE_X);
    ExpectVertices({PVector3(1, 0, 0), PVector3(2, 0, 0)}, segment);
}

TEST(PPoly3D, VertexOnThePlaneCountsAsInside)
{
    const PPoly3D touching(PVector3(-1, 0, 0), PVector3(0, 0, 1), PVector3(-1, 0, 1));
    PPoly3D clipped = touching;
    clipped.ClipToPlane(KEEP_NEGATIVE_X);
    ExpectVertices({PVector3(-1, 0, 1), PVector3(-1, 0, 0), PVector3(0, 0, 1)}, clipped);

    PPoly3D first;
    PPoly3D second(PVector3(5, 5, 5), PVector3(6, 6, 6), PVector3(7, 7, 7));
    // The second output held three vertices and ends with none: a split replaces the outputs even
    // when a side is empty. The vertex at x = 0 goes to the first side alone.
    touching.SplitAgainstPlane(KEEP_NEGATIVE_X, first, second);
    EXPECT_EQ(3, first.NumVertices());
    EXPECT_EQ(0, second.NumVertices());
}

TEST(PPoly3D, SplitSendsEachSideToItsOutputAndCrossingsToBoth)
{
    PPoly3D square = Square();
    square.CalcPlane();
    PPoly3D first;
    PPoly3D second;
    square.SplitAgainstPlane(KEEP_NEGATIVE_X, first, second);
    ExpectVertices({PVector3(-1, 0, 1), PVector3(-1, 0, -1), PVector3(0, 0, -1), PVector3(0, 0, 1)},
                   first);
    ExpectVertices({PVector3(0, 0, -1), PVector3(1, 0, -1), PVector3(1, 0, 1), PVector3(0, 0, 1)},
                   second);
    ExpectNear(PVector3(0, 1, 0), first.GetPlane().GetNormal());
    ExpectNear(PVector3(0, 1, 0), second.GetPlane().GetNormal());

    // Into itself: the halves are built before the outputs are written.
    square.SplitAgainstPlane(KEEP_NEGATIVE_X, square, second);
    ExpectVertices({PVector3(-1, 0, 1), PVector3(-1, 0, -1), PVector3(0, 0, -1), PVector3(0, 0, 1)},
                   square);
}

TEST(PPoly3D, SplitOfTooFewVerticesLeavesTheOutputsAlone)
{
    PPoly3D segment;
    segment.AddVertex(-1, 0, 0);
    segment.AddVertex(1, 0, 0);
    PPoly3D first(PVector3(1, 1, 1), PVector3(2, 2, 2), PVector3(3, 3, 3));
    PPoly3D second;
    // Unlike a split with an empty side, this one returns before writing, so the old three
    // vertices remain.
    segment.SplitAgainstPlane(KEEP_NEGATIVE_X, first, second);
    EXPECT_EQ(3, first.NumVertices());
    EXPECT_EQ(0, second.NumVertices());
}

TEST(PPoly3D, ClassifyAgainstAPlaneWithTolerance)
{
    struct Case
    {
        const char* name;
        float y0, y1, y2; // signed values are -y
        int expected;
    };
    // Results: 0 positive, 1 negative, 2 in the plane, 3 on both sides. A vertex within the
    // tolerance takes no side, so y = -0.005 with two at -1 is still positive.
    const Case cases[] = {
        {"in the plane", 0, 0, 0, 2},
        {"positive with one on the plane", -0.005f, -1, -1, 0},
        {"negative with one on the plane", -0.005f, 1, 1, 1},
        {"all negative", 1, 2, 3, 1},
        {"spanning", 1, -0.005f, -1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PPoly3D t(PVector3(0, c.y0, 0), PVector3(1, c.y1, 0), PVector3(0, c.y2, 1));
        EXPECT_EQ(c.expected, t.Classify(GROUND));
    }
}

TEST(PPoly3D, CheckPointAcceptsThePrismOverThePolygonForBothWindings)
{
    struct Case
    {
        const char* name;
        PVector3 p;
        int expected;
    };
    // Here 0 means inside and 1 outside. Height over the polygon is ignored, and a point 0.005
    // beyond an edge is still accepted. The slanted edge is x + z = 3, so (2, 0, 2) lies about
    // 0.71 beyond it.
    const Case cases[] = {
        {"centre", PVector3(1, 0, 1), 0},
        {"above the centre", PVector3(1, 50, 1), 0},
        {"corner", PVector3(0, 0, 0), 0},
        {"0.005 outside an edge", PVector3(1, 0, -0.005f), 0},
        {"0.5 outside an edge", PVector3(1, 0, -0.5f), 1},
        {"beyond the slanted edge", PVector3(2, 0, 2), 1},
    };
    const PVector3 a(0, 0, 0), b(3, 0, 0), c(0, 0, 3);
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.name);
        PPoly3D one(a, b, c);
        // The reversed order flips the normal, and the edge planes must flip with it to keep
        // facing the same way.
        PPoly3D other(a, c, b);
        EXPECT_EQ(cs.expected, one.CheckPoint(cs.p));
        EXPECT_EQ(cs.expected, other.CheckPoint(cs.p));
    }
}

TEST(PPoly3D, IsIntersectTestsTheWholeLine)
{
    struct Case
    {
        const char* name;
        PRay ray;
        int expected;
    };
    // Here 1 is a hit, the reverse of CheckPoint's meaning. The direction need not have unit
    // length and its sign does not matter. A parallel line is never a hit, even when it runs
    // through the polygon.
    const Case cases[] = {
        {"down through", PRay(PVector3(0, 5, 0), PVector3(0, -1, 0)), 1},
        {"long direction", PRay(PVector3(0.5f, 5, 0.5f), PVector3(0, -7, 0)), 1},
        {"pointing away", PRay(PVector3(0, 5, 0), PVector3(0, 1, 0)), 1},
        {"beside", PRay(PVector3(3, 5, 0), PVector3(0, -1, 0)), 0},
        {"parallel above", PRay(PVector3(0, 5, 0), PVector3(1, 0, 0)), 0},
        {"parallel inside the plane", PRay(PVector3(-5, 0, 0), PVector3(1, 0, 0)), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PPoly3D square = Square();
        EXPECT_EQ(c.expected, square.IsIntersect(c.ray));
    }
}

TEST(PPoly3D, TooFewVerticesContainNothing)
{
    PPoly3D segment;
    segment.AddVertex(-1, 0, 0);
    segment.AddVertex(1, 0, 0);
    // Both calls answer no: 1 is outside for CheckPoint, and 0 is a miss for IsIntersect.
    EXPECT_EQ(1, segment.CheckPoint(PVector3(0, 0, 0)));
    EXPECT_EQ(0, segment.IsIntersect(PRay(PVector3(0, 1, 0), PVector3(0, -1, 0))));
    segment.CalcPlane();
    ExpectNear(PVector3::ZERO, segment.GetPlane().GetNormal(), 0.0f);
}

TEST(PPoly3D, CollinearCornersContainNothing)
{
    // Without a normal every edge plane is zero and would accept any point.
    PPoly3D sliver(PVector3(0, 0, 0), PVector3(1, 0, 0), PVector3(2, 0, 0));
    EXPECT_EQ(1, sliver.CheckPoint(PVector3(1, 0, 0)));
    // The marker point that a plane returns for a parallel ray; accepting it would turn a miss
    // into a hit.
    EXPECT_EQ(1, sliver.CheckPoint(PVector3(99999.0f, 99999.0f, 99999.0f)));
    PPoly3D point(PVector3(1, 2, 3), PVector3(1, 2, 3), PVector3(1, 2, 3));
    EXPECT_EQ(1, point.CheckPoint(PVector3(1, 2, 3)));
}

TEST(PPoly3D, MidPointIsTheAverageAndZeroWithoutVertices)
{
    const PPoly3D t(PVector3(0, 0, 0), PVector3(3, 0, 0), PVector3(0, 3, 6));
    ExpectNear(PVector3(1, 1, 2), t.CalcMidPoint());
    // No vertices would mean dividing by a count of zero, so the result is the zero vector
    // instead.
    ExpectNear(PVector3::ZERO, PPoly3D().CalcMidPoint(), 0.0f);
}

TEST(PPoly3D, TransformMovesTheVerticesButNotThePlane)
{
    PPoly3D square = Square();
    square.CalcPlane();
    square.Transform(PMatrix4Translate(PVector3(0, 5, 0)));
    ExpectNear(PVector3(-1, 5, -1), square[0]);
    // The plane is stale after Transform: D stays 0 although the square now lies at y = 5.
    // CalcPlane must run again, and then D = -(1 * 5) = -5.
    EXPECT_EQ(0.0f, square.GetPlane().D());
    square.CalcPlane();
    EXPECT_FLOAT_EQ(-5.0f, square.GetPlane().D());
}

TEST(PPoly3D, BuildAndDestroyReplaceTheVertices)
{
    PPoly3D five = Square();
    five.AddVertex(PVector3(0, 0, 2));
    ASSERT_EQ(5, five.NumVertices());
    five.Build(PVector3(1, 0, 0), PVector3(2, 0, 0), PVector3(3, 0, 0));
    ExpectVertices({PVector3(1, 0, 0), PVector3(2, 0, 0), PVector3(3, 0, 0)}, five);

    PPoly3D many = Circle(20);
    many.CalcPlane();
    // Destroy drops the vertices but keeps the plane computed before, as the normal below shows.
    many.Destroy();
    EXPECT_EQ(0, many.NumVertices());
    ExpectNear(PVector3(0, 1, 0), many.GetPlane().GetNormal());
    many.Build(PVector3(1, 0, 0), PVector3(2, 0, 0), PVector3(3, 0, 0));
    ExpectVertices({PVector3(1, 0, 0), PVector3(2, 0, 0), PVector3(3, 0, 0)}, many);
}

TEST(PPoly3D, LongPolygonsCopyAndClipWhole)
{
    const PPoly3D circle = Circle(20);
    ASSERT_EQ(20, circle.NumVertices());
    PPoly3D copy = circle;
    PPoly3D assigned = Square();
    assigned = circle;
    for (uint32_t i = 0; i < 20; ++i)
    {
        ExpectNear(circle[i], copy[i], 0.0f);
        ExpectNear(circle[i], assigned[i], 0.0f);
    }
    // The vertices are evenly spaced around the origin, so their average is zero up to rounding.
    ExpectNear(PVector3::ZERO, circle.CalcMidPoint());

    // Ten vertices lie at x < 0, and the cut adds two.
    copy.ClipToPlane(KEEP_NEGATIVE_X);
    ASSERT_EQ(12, copy.NumVertices());
    for (uint32_t i = 0; i < 12; ++i)
    {
        // The small margin allows for rounding in the two computed crossings, which should lie at
        // x = 0.
        EXPECT_LE(copy[i].x, 1e-6f);
    }
    PPoly3D big = Circle(40);
    big.ClipToPlane(KEEP_NEGATIVE_X);
    // Twenty of the forty vertices lie at x < 0, and the two crossings make 22.
    EXPECT_EQ(22, big.NumVertices());
}

TEST(PPoly3D, ClipToFrustumAppliesTheFourPlanes)
{
    // The kept side has -(A * x + B * y + C * z + D) >= 0. The first plane gives x + 1 >= 0 and
    // the second 1 - x >= 0; the other two bound z to -1 and 1 likewise.
    const PFrustum box(PPlane(-1, 0, 0, -1), PPlane(1, 0, 0, -1), PPlane(0, 0, 1, -1),
                       PPlane(0, 0, -1, -1));
    PPoly3D big(PVector3(-2, 0, -2), PVector3(2, 0, -2), PVector3(2, 0, 2), PVector3(-2, 0, 2));
    big.ClipToFrustum(box);
    ASSERT_EQ(4, big.NumVertices());
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(1.0f, std::fabs(big[i].x));
        EXPECT_FLOAT_EQ(1.0f, std::fabs(big[i].z));
    }
    PPoly3D away(PVector3(3, 0, 0), PVector3(4, 0, 0), PVector3(4, 0, 1));
    away.ClipToFrustum(box);
    EXPECT_EQ(0, away.NumVertices());
}
