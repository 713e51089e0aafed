// Cubic Bezier curves in 3D over four control points.
#pragma once

#include <cstdint>

#include "Core/PVector.h"

// Starts at P0 (parameter 0) and ends at P3 (parameter 1); P1 and P2 shape it. Callers set the
// control points directly.
class PBezier
{
public:
    PBezier() = default;
    PBezier(const PVector3& p0, const PVector3& p1, const PVector3& p2, const PVector3& p3)
        : P0(p0), P1(p1), P2(p2), P3(p3)
    {
    }
    PBezier(const PBezier&) = default;
    PBezier& operator=(const PBezier&) = default;

    // The point at t (the cubic Bernstein form); t is not limited to 0..1.
    PVector3 GetPoint(float t) const;
    // The length of the chain of steps straight segments through the points at i / steps; 0 for
    // no steps. The chain never exceeds the curve's true length, and more steps come closer.
    float GetLength(uint32_t steps) const;

    PVector3 P0;
    PVector3 P1;
    PVector3 P2;
    PVector3 P3;
};
