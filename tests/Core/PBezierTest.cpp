/*
 * Checks a cubic curve set by four control points: its ends, points along it and the length of a
 * chain of straight segments. STRAIGHT has evenly spaced points, so its value at t is simply (3t,
 * 0, 0). ARCH bends, and its expected values come from the Bernstein weights.
 */
#include "Core/PBezier.h"

#include <gtest/gtest.h>

#include "PMathExpect.h"

namespace
{
const PBezier STRAIGHT(PVector3(0, 0, 0), PVector3(1, 0, 0), PVector3(2, 0, 0), PVector3(3, 0, 0));
const PBezier ARCH(PVector3(0, 0, 0), PVector3(0, 1, 0), PVector3(1, 1, 0), PVector3(1, 0, 0));
} // namespace

TEST(PBezier, EndsAreTheOuterControlPointsExactly)
{
    const PBezier curve(PVector3(0.1f, 0.2f, 0.3f), PVector3(5, 6, 7), PVector3(-8, 9, 1),
                        PVector3(0.7f, 0.8f, 0.9f));
    ExpectNear(curve.P0, curve.GetPoint(0), 0.0f);
    ExpectNear(curve.P3, curve.GetPoint(1), 0.0f);
    const PBezier zero;
    ExpectNear(PVector3::ZERO, zero.GetPoint(0.5f), 0.0f);
}

TEST(PBezier, PointsFollowTheBernsteinForm)
{
    ExpectNear(PVector3(1.5f, 0, 0), STRAIGHT.GetPoint(0.5f));
    // The parameter is not clamped: at t = 2 the line runs on to x = 3 * 2 = 6.
    ExpectNear(PVector3(6, 0, 0), STRAIGHT.GetPoint(2));
    ExpectNear(PVector3(0.5f, 0.75f, 0), ARCH.GetPoint(0.5f));
    // At t = 0.25 the last three weights are 0.421875, 0.140625 and 0.015625, so x = 0.140625 +
    // 0.015625 and y = 0.421875 + 0.140625.
    ExpectNear(PVector3(0.15625f, 0.5625f, 0), ARCH.GetPoint(0.25f));
}

TEST(PBezier, LengthOfTheSegmentChain)
{
    // Zero steps give length 0 and one step gives the chord between the ends.
    EXPECT_FLOAT_EQ(0.0f, ARCH.GetLength(0));
    EXPECT_FLOAT_EQ(1.0f, ARCH.GetLength(1));
    for (uint32_t steps : {1u, 2u, 7u, 100u})
    {
        EXPECT_FLOAT_EQ(3.0f, STRAIGHT.GetLength(steps));
    }
    // More steps come closer from below; the control polygon (3) bounds the curve.
    const float coarse = ARCH.GetLength(2);
    const float fine = ARCH.GetLength(64);
    // Two steps meet at the midpoint (0.5, 0.75), giving two equal chords of about 0.901.
    EXPECT_FLOAT_EQ(2.0f * std::sqrt(0.5f * 0.5f + 0.75f * 0.75f), coarse);
    EXPECT_GT(fine, coarse);
    EXPECT_LT(fine, 3.0f);
    EXPECT_NEAR(fine, ARCH.GetLength(256), 1e-3f);
}
