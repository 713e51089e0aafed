/*
 * Classifies points against a plane and finds crossings and projections, all from the signed value
 * that Classify returns.
 */
#include "Core/PPlane.h"

int PPlane::Classify2(const PVector3& p) const
{
    const float c = Classify(p);
    if (c > PLANE_EPSILON)
    {
        return 0;
    }
    return c < -PLANE_EPSILON ? 1 : 2;
}

float PPlane::Dist(const PVector3& p) const
{
    const float c = Classify(p);
    return c < 0.0f ? -c : c;
}

void PPlane::Invert()
{
    m_a = -m_a;
    m_b = -m_b;
    m_c = -m_c;
    m_d = -m_d;
}

PPlane PPlane::operator-() const
{
    PPlane p(*this);
    p.Invert();
    return p;
}

PVector3 PPlane::Intersect(const PVector3& a, const PVector3& b) const
{
    const float da = Classify(a);
    const float db = Classify(b);
    if (da == db)
    {
        return PVector3::ZERO;
    }
    // Signed values -1 at a and 3 at b give t = 0.25.
    const float t = -da / (db - da);
    return a + t * (b - a);
}

PVector3 PPlane::Project(const PVector3& p) const
{
    // Classify is the negated distance along a unit normal, so adding it leads back to the plane.
    return p + (Classify(p) - PLANE_EPSILON) * GetNormal();
}
