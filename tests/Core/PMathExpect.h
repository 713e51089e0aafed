// Comparisons of the math value types for the tests, within a tolerance, and values several of
// the math tests start from.
#pragma once

#include <numbers>

#include <gtest/gtest.h>

#include "Core/PAABox.h"
#include "Core/PMatrix.h"
#include "Core/PPlane.h"
#include "Core/PVector.h"

inline constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;
// The plane y = 0 with the normal up: the signed value of a point p is -p.y.
inline const PPlane GROUND(0, 1, 0, 0);
inline const PAxisAlignedBox UNIT_CUBE(PVector3(-1, -1, -1), PVector3(1, 1, 1));

inline void ExpectNear(const PVector2& expected, const PVector2& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

inline void ExpectNear(const PVector3& expected, const PVector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void ExpectNear(const PMatrix4& expected, const PMatrix4& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i / 4 << i % 4;
    }
}

inline void ExpectNear(const PMatrix3& expected, const PMatrix3& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i / 3 << i % 3;
    }
}
