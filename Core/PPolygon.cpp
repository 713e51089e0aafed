#include "Core/PPolygon.h"

namespace
{
// Walks the polygon's edges against a plane, starting with the edge from the last vertex to the
// first, and reports every vertex with its side (inside: signed value 0 and above) and every
// crossing point between an inside and an outside vertex.
template <class Inside, class Outside, class Crossing>
void WalkAgainstPlane(const PPolyVertices& vertices, const PPlane& plane, Inside inside,
                      Outside outside, Crossing crossing)
{
    const uint32_t count = vertices.Size();
    PVector3 prev = vertices[count - 1];
    float dPrev = plane.Classify(prev);
    for (uint32_t i = 0; i < count; ++i)
    {
        const PVector3& cur = vertices[i];
        const float dCur = plane.Classify(cur);
        const bool prevInside = dPrev >= 0.0f;
        if (prevInside)
        {
            inside(prev);
        }
        else
        {
            outside(prev);
        }
        if (prevInside != (dCur >= 0.0f))
        {
            const float t = -dPrev / (dCur - dPrev);
            crossing(prev + t * (cur - prev));
        }
        prev = cur;
        dPrev = dCur;
    }
}
} // namespace

void PPoly3D::ClipInto(const PPolyVertices& in, const PPlane& plane, PPolyVertices& out)
{
    out.Clear();
    if (in.Size() < 3)
    {
        out = in;
        return;
    }
    const auto keep = [&out](const PVector3& v) { out.Add(v); };
    WalkAgainstPlane(
        in, plane, keep, [](const PVector3&) {}, keep);
}

PPoly3D::PPoly3D(const PVector3& a, const PVector3& b, const PVector3& c)
{
    Build(a, b, c);
}

PPoly3D::PPoly3D(const PVector3& a, const PVector3& b, const PVector3& c, const PVector3& d)
{
    Build(a, b, c);
    AddVertex(d);
}

void PPoly3D::Build(const PVector3& a, const PVector3& b, const PVector3& c)
{
    m_vertices.Clear();
    m_vertices.Add(a);
    m_vertices.Add(b);
    m_vertices.Add(c);
}

void PPoly3D::CalcPlane()
{
    if (m_vertices.Size() < 3)
    {
        return;
    }
    m_plane.Construct(m_vertices[0], m_vertices[1], m_vertices[2]);
}

PVector3 PPoly3D::CalcMidPoint() const
{
    const uint32_t count = m_vertices.Size();
    if (count == 0)
    {
        return PVector3::ZERO;
    }
    PVector3 sum;
    for (uint32_t i = 0; i < count; ++i)
    {
        sum += m_vertices[i];
    }
    return sum / static_cast<float>(count);
}

void PPoly3D::Transform(const PMatrix4& m)
{
    for (uint32_t i = 0; i < m_vertices.Size(); ++i)
    {
        m_vertices[i] = m_vertices[i] * m;
    }
}

void PPoly3D::ClipToPlane(const PPlane& plane)
{
    if (m_vertices.Size() < 3)
    {
        return;
    }
    PPolyVertices out;
    ClipInto(m_vertices, plane, out);
    m_vertices = out;
}

void PPoly3D::ClipToFrustum(const PFrustum& frustum)
{
    if (m_vertices.Size() < 3)
    {
        return;
    }
    // Four clips between two buffers, copied back once.
    PPolyVertices a;
    PPolyVertices b;
    ClipInto(m_vertices, frustum.GetLeft(), a);
    ClipInto(a, frustum.GetRight(), b);
    ClipInto(b, frustum.GetTop(), a);
    ClipInto(a, frustum.GetBottom(), b);
    m_vertices = b;
}

void PPoly3D::SplitAgainstPlane(const PPlane& plane, PPoly3D& first, PPoly3D& second) const
{
    if (m_vertices.Size() < 3)
    {
        return;
    }
    // Built aside: first or second may be this polygon itself.
    PPolyVertices front;
    PPolyVertices back;
    WalkAgainstPlane(
        m_vertices, plane, [&front](const PVector3& v) { front.Add(v); },
        [&back](const PVector3& v) { back.Add(v); },
        [&front, &back](const PVector3& v)
        {
            front.Add(v);
            back.Add(v);
        });
    const PPlane ownPlane = m_plane;
    first.m_vertices = front;
    first.m_plane = ownPlane;
    second.m_vertices = back;
    second.m_plane = ownPlane;
}

int PPoly3D::Classify(const PPlane& plane) const
{
    const uint32_t count = m_vertices.Size();
    uint32_t positive = 0;
    uint32_t negative = 0;
    uint32_t on = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float c = plane.Classify(m_vertices[i]);
        if (c > PLANE_EPSILON)
        {
            ++positive;
        }
        else if (c < -PLANE_EPSILON)
        {
            ++negative;
        }
        else
        {
            ++on;
        }
    }
    if (on == count)
    {
        return 2;
    }
    if (positive + on == count)
    {
        return 0;
    }
    return negative + on == count ? 1 : 3;
}

int PPoly3D::CheckPoint(const PVector3& p)
{
    const uint32_t count = m_vertices.Size();
    if (count < 3)
    {
        return 1;
    }
    CalcPlane();
    const PVector3 normal = m_plane.GetNormal();
    // Collinear corners give the zero normal, and every edge plane would be zero too and accept
    // any point: such a sliver (a side of a flat box, a degenerate mesh triangle) contains none.
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
    {
        return 1;
    }
    PVector3 prev = m_vertices[count - 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        const PVector3& cur = m_vertices[i];
        // The plane through the edge that stands upright on the polygon; for either winding
        // the polygon's inside lies on its positive side.
        const PPlane edge(prev, cur, cur + normal);
        if (edge.Classify(p) < -PLANE_EPSILON)
        {
            return 1;
        }
        prev = cur;
    }
    return 0;
}

int PPoly3D::IsIntersect(const PRay& ray)
{
    if (m_vertices.Size() < 3)
    {
        return 0;
    }
    CalcPlane();
    if (DotProduct(m_plane.GetNormal(), ray.direction) == 0.0f)
    {
        return 0;
    }
    PVector3 dir = ray.direction;
    dir.Normalize();
    return CheckPoint(m_plane.IntersectRay(ray.origin, dir)) == 0 ? 1 : 0;
}
