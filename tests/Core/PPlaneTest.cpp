/*
 * Tests planes, rays and frustums. A plane is built from three points or four coefficients, and
 * the signed value of p is -(normal . p + D), so points on the side the normal faces come out
 * negative. Classify2, Dist, Intersect and Project are all checked against that sign, which is the
 * opposite of the common one. A plane also stores a point of its own, apart from its coefficients.
 */
#include "Core/PPlane.h"

#include <gtest/gtest.h>

#include "PMathExpect.h"

TEST(PPlane, ThreePointsGiveAUnitNormalByTheirOrder)
{
    struct Case
    {
        PVector3 p1, p2, p3;
        PVector3 normal;
        float d;
    };
    // The normal is the unit vector along (p3 - p1) x (p2 - p1), so swapping the last two points
    // flips it. D is -(normal . p1): in the third case -(-1 * 5) = 5.
    const Case cases[] = {
        {PVector3(0, 0, 0), PVector3(1, 0, 0), PVector3(0, 0, 1), PVector3(0, 1, 0), 0},
        {PVector3(0, 0, 0), PVector3(0, 0, 1), PVector3(1, 0, 0), PVector3(0, -1, 0), 0},
        {PVector3(0, 0, 5), PVector3(3, 0, 5), PVector3(0, 2, 5), PVector3(0, 0, -1), 5},
        // Collinear points: the zero normal.
        {PVector3(0, 0, 0), PVector3(1, 1, 1), PVector3(2, 2, 2), PVector3(0, 0, 0), 0},
    };
    for (const Case& c : cases)
    {
        const PPlane p(c.p1, c.p2, c.p3);
        ExpectNear(c.normal, p.GetNormal());
        EXPECT_FLOAT_EQ(c.d, p.D());
        EXPECT_FLOAT_EQ(c.d, p.GetDist());
        ExpectNear(c.p1, p.GetPoint(), 0.0f);
        // Starts from unrelated coefficients, so that anything Construct failed to replace would
        // show.
        PPlane built(1, 2, 3, 4);
        built.Construct(c.p1, c.p2, c.p3);
        ExpectNear(c.normal, PVector3(built.A(), built.B(), built.C()));
    }
}

TEST(PPlane, SignedValueIsNegativeOnTheNormalsSide)
{
    struct Case
    {
        PVector3 p;
        float signedValue;
        int side;
    };
    // Side 1 is a negative value, 0 a positive one and 2 on the plane. A distance of 0.01 still
    // counts as on the plane, and 0.02 no longer does.
    const Case cases[] = {
        {PVector3(0, 5, 0), -5, 1},           {PVector3(0, -5, 0), 5, 0},
        {PVector3(3, 0.005f, 9), -0.005f, 2}, {PVector3(0, 0.01f, 0), -0.01f, 2},
        {PVector3(0, -0.02f, 0), 0.02f, 0},
    };
    const PPlane plane(PVector3(0, 0, 0), PVector3(1, 0, 0), PVector3(0, 0, 1));
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(c.signedValue, plane.Classify(c.p));
        EXPECT_EQ(c.side, plane.Classify2(c.p));
        EXPECT_FLOAT_EQ(std::fabs(c.signedValue), plane.Dist(c.p));
    }
}

TEST(PPlane, InvertNegatesEverySignedValueAndKeepsThePoint)
{
    // A slanted plane, so that each of A, B and C is non-zero and counts.
    PPlane plane(PVector3(0, 1, 0), PVector3(1, 1, 2), PVector3(0, 2, 3));
    const PPlane original = plane;
    // Taken before Invert changes the plane in place, so both ways of negating start from the same
    // coefficients.
    const PPlane negated = -plane;
    plane.Invert();
    for (const PVector3& p : {PVector3(0, 5, 0), PVector3(2, -1, 3), PVector3(0, 0, 4)})
    {
        EXPECT_FLOAT_EQ(-original.Classify(p), plane.Classify(p));
        EXPECT_FLOAT_EQ(-original.Classify(p), negated.Classify(p));
    }
    ExpectNear(-original.GetNormal(), plane.GetNormal(), 0.0f);
    ExpectNear(-original.GetNormal(), negated.GetNormal(), 0.0f);
    ExpectNear(PVector3(0, 1, 0), plane.GetPoint(), 0.0f);
    ExpectNear(PVector3(0, 1, 0), negated.GetPoint(), 0.0f);
    // Setting coefficients leaves the stored point alone, so GetPoint need not lie on the plane:
    // (0, 1, 0) is not on z = -2.
    plane.Construct(0, 0, 1, 2);
    ExpectNear(PVector3(0, 1, 0), plane.GetPoint(), 0.0f);
    EXPECT_EQ(2.0f, plane.D());
}

TEST(PPlane, IntersectExtrapolatesTheSegmentsLine)
{
    struct Case
    {
        PVector3 a, b, expected;
    };
    // The crossing is a + t * (b - a) with t = va / (va - vb), for signed values va and vb. In the
    // fourth case they are -3 and 1, so t = 0.75 and x = 2 + 0.75 * 2 = 3.5. A segment that does
    // not reach the plane gets t outside 0 to 1. The zero vector for equal values looks just like
    // a real crossing at the origin.
    const Case cases[] = {
        {PVector3(0, 1, 0), PVector3(0, -1, 0), PVector3(0, 0, 0)},
        {PVector3(0, 1, 0), PVector3(0, 2, 0), PVector3(0, 0, 0)},
        {PVector3(1, 1, 0), PVector3(1, 2, 0), PVector3(1, 0, 0)},
        {PVector3(2, 3, 0), PVector3(4, -1, 2), PVector3(3.5f, 0, 1.5f)},
        // Equal signed values: no crossing.
        {PVector3(1, 1, 0), PVector3(2, 1, 7), PVector3(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        ExpectNear(c.expected, GROUND.Intersect(c.a, c.b));
    }
}

TEST(PPlane, IntersectRayMeetsTheLineBehindTheOriginToo)
{
    ExpectNear(PVector3(0, 0, 0), GROUND.IntersectRay(PVector3(0, 5, 0), PVector3(0, -1, 0)));
    ExpectNear(PVector3(0, 0, 0), GROUND.IntersectRay(PVector3(0, 5, 0), PVector3(0, 1, 0)));
    ExpectNear(PVector3(2, 0, 3), GROUND.IntersectRay(PVector3(0, 4, -1), PVector3(1, -2, 2)));
    // A ray parallel to the plane has no crossing and yields this marker point, unlike Intersect,
    // which yields zero.
    ExpectNear(PVector3(99999.0f, 99999.0f, 99999.0f),
               GROUND.IntersectRay(PVector3(0, 5, 0), PVector3(1, 0, 0)), 0.0f);
}

TEST(PPlane, ProjectLandsJustOnThePositiveSide)
{
    const PVector3 projected = GROUND.Project(PVector3(0, 5, 0));
    // The result is pushed 0.01 past the plane, against the normal, whichever side the point
    // started on.
    ExpectNear(PVector3(0, -0.01f, 0), projected);
    EXPECT_NEAR(0.01f, GROUND.Classify(projected), 1e-6f);
    ExpectNear(PVector3(3, -0.01f, 4), GROUND.Project(PVector3(3, -2, 4)));
}

TEST(PRayAndPFrustum, HoldWhatTheyAreGiven)
{
    const PRay none;
    ExpectNear(PVector3::ZERO, none.origin, 0.0f);
    ExpectNear(PVector3::ZERO, none.direction, 0.0f);
    const PRay ray(PVector3(1, 2, 3), PVector3(0, 0, 2));
    ExpectNear(PVector3(0, 0, 2), ray.direction, 0.0f);

    // Each plane carries its own number in A and D, so a getter or setter that reaches the wrong
    // slot is seen.
    const PPlane l(1, 0, 0, 1), r(2, 0, 0, 2), t(3, 0, 0, 3), b(4, 0, 0, 4);
    PFrustum f(l, r, t, b);
    EXPECT_EQ(1.0f, f.GetLeft().A());
    EXPECT_EQ(2.0f, f.GetRight().A());
    EXPECT_EQ(3.0f, f.GetTop().A());
    EXPECT_EQ(4.0f, f.GetBottom().A());
    f.SetLeft(b);
    f.SetRight(t);
    f.SetTop(r);
    f.SetBottom(l);
    EXPECT_EQ(4.0f, f.GetLeft().D());
    EXPECT_EQ(1.0f, f.GetBottom().D());
    f.Set(l, r, t, b);
    EXPECT_EQ(1.0f, f.GetLeft().D());
}
