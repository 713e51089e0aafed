// Picking and culling geometry: planes, rays and the four-sided view frustum.
#pragma once

#include "Core/PMath.h"
#include "Core/PVector.h"

// The plane A x + B y + C z + D = 0 with (A, B, C) its normal, and a point of the plane kept for
// callers. The signed value of a point p is -(A p.x + B p.y + C p.z + D): positive on the side
// the normal points away from. Clipping, splitting, the point-in-polygon test and frustum
// culling all use this sign.
class PPlane
{
public:
    // Zero normal and point; D is 0 as well.
    constexpr PPlane() : m_a(0.0f), m_b(0.0f), m_c(0.0f), m_d(0.0f) {}
    constexpr PPlane(float a, float b, float c, float d) : m_a(a), m_b(b), m_c(c), m_d(d) {}
    // The plane through three points; see Construct.
    PPlane(const PVector3& p1, const PVector3& p2, const PVector3& p3) { Construct(p1, p2, p3); }
    constexpr PPlane(const PPlane&) = default;
    PPlane& operator=(const PPlane&) = default;

    // Normal (p3 - p1) x (p2 - p1), normalised (three collinear points give the zero normal),
    // D = -(normal . p1) and the point p1.
    void Construct(const PVector3& p1, const PVector3& p2, const PVector3& p3)
    {
        const PVector3 n = CrossProduct(p3 - p1, p2 - p1).Normalize();
        m_a = n.x;
        m_b = n.y;
        m_c = n.z;
        m_d = -DotProduct(n, p1);
        m_point = p1;
    }
    // Sets the coefficients; the point stays.
    void Construct(float a, float b, float c, float d)
    {
        m_a = a;
        m_b = b;
        m_c = c;
        m_d = d;
    }

    float A() const { return m_a; }
    float B() const { return m_b; }
    float C() const { return m_c; }
    float D() const { return m_d; }
    float GetDist() const { return m_d; }
    PVector3 GetNormal() const { return PVector3(m_a, m_b, m_c); }
    PVector3 GetPoint() const { return m_point; }

    // The signed value of p.
    float Classify(const PVector3& p) const { return -(m_a * p.x + m_b * p.y + m_c * p.z + m_d); }
    // 0 above PLANE_EPSILON, 1 below -PLANE_EPSILON, 2 on the plane (within it, inclusive).
    int Classify2(const PVector3& p) const;
    // The absolute signed value.
    float Dist(const PVector3& p) const;

    // Negates A, B, C and D; the point stays.
    void Invert();
    PPlane operator-() const;

    // Where the line through a and b crosses the plane; not limited to the segment (both ends on
    // one side extrapolate). Ends with equal signed values give (0, 0, 0).
    PVector3 Intersect(const PVector3& a, const PVector3& b) const;
    // Where the line through origin along dir meets the plane. The line is tested, not the
    // half-line: the picking code counts a plane behind the origin as met, and the polygon test
    // after it decides. A direction parallel to the plane gives NO_INTERSECTION on every axis.
    PVector3 IntersectRay(const PVector3& origin, const PVector3& dir) const
    {
        const float e = dir.x * m_a + dir.y * m_b + dir.z * m_c;
        if (e == 0.0f)
        {
            return PVector3(NO_INTERSECTION);
        }
        return origin + (Classify(origin) / e) * dir;
    }
    // p's projection onto the plane, moved PLANE_EPSILON to the positive side (for a unit normal
    // its signed value is +PLANE_EPSILON), so that it counts as inside when clipped.
    PVector3 Project(const PVector3& p) const;

private:
    float m_a;
    float m_b;
    float m_c;
    float m_d;
    PVector3 m_point;
};

// A line with an origin and a direction that need not be of unit length.
class PRay
{
public:
    constexpr PRay() = default;
    constexpr PRay(const PVector3& origin_, const PVector3& direction_)
        : origin(origin_), direction(direction_)
    {
    }
    constexpr PRay(const PRay&) = default;
    PRay& operator=(const PRay&) = default;

    PVector3 origin;
    PVector3 direction;
};

// The four side planes of a view volume, facing so that the visible side has signed values of
// 0 and above. There is no near and no far plane.
class PFrustum
{
public:
    constexpr PFrustum() = default;
    constexpr PFrustum(const PPlane& left, const PPlane& right, const PPlane& top,
                       const PPlane& bottom)
        : m_left(left), m_right(right), m_top(top), m_bottom(bottom)
    {
    }
    constexpr PFrustum(const PFrustum&) = default;
    PFrustum& operator=(const PFrustum&) = default;

    void Set(const PPlane& left, const PPlane& right, const PPlane& top, const PPlane& bottom)
    {
        *this = PFrustum(left, right, top, bottom);
    }
    void SetLeft(const PPlane& p) { m_left = p; }
    void SetRight(const PPlane& p) { m_right = p; }
    void SetTop(const PPlane& p) { m_top = p; }
    void SetBottom(const PPlane& p) { m_bottom = p; }
    const PPlane& GetLeft() const { return m_left; }
    const PPlane& GetRight() const { return m_right; }
    const PPlane& GetTop() const { return m_top; }
    const PPlane& GetBottom() const { return m_bottom; }

private:
    PPlane m_left;
    PPlane m_right;
    PPlane m_top;
    PPlane m_bottom;
};
