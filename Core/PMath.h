// Constants and small helpers shared by the engine's math types.
#pragma once

#include <cmath>
#include <cstdint>

// Tolerance of the plane and polygon tests: a point closer than this to a plane lies on it.
inline constexpr float PLANE_EPSILON = 0.01f;

// The coordinate every intersection returns when there is none; it lies outside any polygon the
// engine tests against, so a missing intersection never passes a point-in-polygon test.
inline constexpr float NO_INTERSECTION = 99999.0f;

// Truncates toward zero into a 32-bit integer. A value beyond the 32-bit range saturates and NaN
// gives 0, where a plain conversion would be undefined.
inline int32_t PTruncToInt32(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value <= -2147483648.0)
    {
        return INT32_MIN;
    }
    if (value >= 2147483647.0)
    {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// Limits the argument of asin and acos to -1..1: rounding can push a sine or cosine read from a
// rotation matrix just past 1, which would give NaN instead of the right angle.
inline float PClampUnit(float value)
{
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}
