/*
 * Evaluates a cubic Bezier curve and measures it by summing the chords between evaluated points.
 */
#include "Core/PBezier.h"

PVector3 PBezier::GetPoint(float t) const
{
    const float u = 1.0f - t;
    return u * u * u * P0 + 3.0f * t * u * u * P1 + 3.0f * t * t * u * P2 + t * t * t * P3;
}

float PBezier::GetLength(uint32_t steps) const
{
    float length = 0.0f;
    PVector3 prev = P0;
    for (uint32_t i = 0; i < steps; ++i)
    {
        // Counts from i + 1 because prev already holds P0: 4 steps give 0.25, 0.5, 0.75 and 1.
        const float t = static_cast<float>(i + 1) / static_cast<float>(steps);
        const PVector3 cur = GetPoint(t);
        length += (cur - prev).length();
        prev = cur;
    }
    return length;
}
