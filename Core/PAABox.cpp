/*
 * Keeps an axis-aligned box as two corners and an empty flag, and grows, moves, tests and
 * transforms it. Set sorts its two points per axis and clears the flag, so callers may pass
 * opposite corners in either order. Both Combine overloads and Transform check the flag before
 * they use the corners; Move, Inflate, CheckPoint and ClipPoint work on the corners whatever the
 * flag says.
 */
#include "Core/PAABox.h"

#include <algorithm>

namespace
{
PVector3 Min(const PVector3& a, const PVector3& b)
{
    return PVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

PVector3 Max(const PVector3& a, const PVector3& b)
{
    return PVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// The lower bound is tested first, so a box that Inflate shrank past itself still gives a defined
// result, where std::clamp with reversed bounds would be undefined.
void ClampInto(float& v, float lo, float hi)
{
    if (v < lo)
    {
        v = lo;
    }
    else if (v > hi)
    {
        v = hi;
    }
}
} // namespace

PAxisAlignedBox::PAxisAlignedBox(float s)
{
    const float h = s / 2.0f;
    Set(PVector3(-h), PVector3(h));
}

void PAxisAlignedBox::Set(const PVector3& a, const PVector3& b)
{
    m_min = Min(a, b);
    m_max = Max(a, b);
    m_empty = 0;
}

void PAxisAlignedBox::Move(const PVector3& offset)
{
    m_min += offset;
    m_max += offset;
}

void PAxisAlignedBox::Inflate(const PVector3& amount)
{
    // Nothing sorts the corners again after a negative amount: an axis from 0 to 2 inflated by
    // -1.5 ends with min 1.5 and max 0.5, and CheckPoint then answers 0 for every point.
    m_min -= amount;
    m_max += amount;
}

PVector3 PAxisAlignedBox::GetCorner(uint32_t index) const
{
    switch (index)
    {
    case 0:
        return PVector3(m_min.x, m_max.y, m_max.z);
    case 1:
        return PVector3(m_max.x, m_max.y, m_max.z);
    case 2:
        return PVector3(m_max.x, m_max.y, m_min.z);
    case 3:
        return PVector3(m_min.x, m_max.y, m_min.z);
    case 4:
        return PVector3(m_min.x, m_min.y, m_max.z);
    case 5:
        return PVector3(m_max.x, m_min.y, m_max.z);
    case 6:
        return PVector3(m_max.x, m_min.y, m_min.z);
    case 7:
        return PVector3(m_min.x, m_min.y, m_min.z);
    default:
        return PVector3::ZERO;
    }
}

int PAxisAlignedBox::CheckPoint(const PVector3& p) const
{
    const bool inside = m_min.x <= p.x && p.x <= m_max.x && m_min.y <= p.y && p.y <= m_max.y &&
                        m_min.z <= p.z && p.z <= m_max.z;
    return inside ? 1 : 0;
}

void PAxisAlignedBox::ClipPoint(PVector3& p) const
{
    ClampInto(p.x, m_min.x, m_max.x);
    ClampInto(p.y, m_min.y, m_max.y);
    ClampInto(p.z, m_min.z, m_max.z);
}

void PAxisAlignedBox::Combine(const PAxisAlignedBox& other)
{
    if (other.m_empty != 0)
    {
        return;
    }
    if (m_empty != 0)
    {
        Set(other.m_min, other.m_max);
        return;
    }
    Set(Min(m_min, other.m_min), Max(m_max, other.m_max));
}

void PAxisAlignedBox::Combine(const PVector3& p)
{
    if (m_empty != 0)
    {
        // The stored corners must not take part here: those of a new box are the origin, which
        // would otherwise end up inside the box.
        Set(p, p);
        return;
    }
    m_min = Min(m_min, p);
    m_max = Max(m_max, p);
}

void PAxisAlignedBox::Transform(const PMatrix4& m)
{
    if (m_empty != 0)
    {
        return;
    }
    // The bounds start from a transformed corner, not from zero, so the origin is not drawn in.
    // All eight corners are needed because a rotation can make a different one the extreme on each
    // axis: a box from -1 to 1 turned by 45 degrees about y reaches about 1.41 in x and z.
    const PVector3 first = GetCorner(0) * m;
    PVector3 lo = first;
    PVector3 hi = first;
    for (uint32_t i = 1; i < 8; ++i)
    {
        const PVector3 c = GetCorner(i) * m;
        lo = Min(lo, c);
        hi = Max(hi, c);
    }
    // Written only after the loop, because GetCorner reads both members.
    m_min = lo;
    m_max = hi;
}
