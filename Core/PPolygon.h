// Convex planar polygons in 3D with clipping, splitting and the point-in-polygon test that the
// collision tests build on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Core/PMatrix.h"
#include "Core/PPlane.h"
#include "Core/PVector.h"

// The vertex storage of a polygon. Up to INLINE_CAPACITY vertices live inside the object, so the
// triangles and quadrilaterals of the collision tests, and what clipping by four planes makes of
// them, never touch the heap; a longer polygon moves its vertices to the heap.
class PPolyVertices
{
public:
    static constexpr uint32_t INLINE_CAPACITY = 12;

    // The inline slots stay unset until a vertex is added.
    PPolyVertices() : m_data(m_inline), m_size(0), m_capacity(INLINE_CAPACITY) {}
    PPolyVertices(const PPolyVertices& other) : PPolyVertices() { Assign(other); }
    PPolyVertices& operator=(const PPolyVertices& other)
    {
        if (this != &other)
        {
            Assign(other);
        }
        return *this;
    }

    uint32_t Size() const { return m_size; }
    PVector3& operator[](uint32_t index) { return m_data[index]; }
    const PVector3& operator[](uint32_t index) const { return m_data[index]; }
    void Add(const PVector3& v)
    {
        if (m_size == m_capacity)
        {
            Reserve(m_capacity * 2);
        }
        m_data[m_size++] = v;
    }
    // Keeps the storage for the next vertices.
    void Clear() { m_size = 0; }

private:
    void Reserve(uint32_t capacity)
    {
        if (capacity <= m_capacity)
        {
            return;
        }
        std::unique_ptr<PVector3[]> grown(new PVector3[capacity]);
        std::copy(m_data, m_data + m_size, grown.get());
        m_heap = std::move(grown);
        m_data = m_heap.get();
        m_capacity = capacity;
    }
    void Assign(const PPolyVertices& other)
    {
        m_size = 0;
        Reserve(other.m_size);
        std::copy(other.m_data, other.m_data + other.m_size, m_data);
        m_size = other.m_size;
    }

    // m_inline, or m_heap once the polygon has outgrown the inline slots.
    PVector3* m_data;
    uint32_t m_size;
    uint32_t m_capacity;
    std::unique_ptr<PVector3[]> m_heap;
    union
    {
        PVector3 m_inline[INLINE_CAPACITY];
    };
};

// An ordered list of vertices around a convex polygon and a cached plane. The plane is set only
// by CalcPlane, CheckPoint and IsIntersect (from the first three vertices) and by assignment;
// adding vertices and Transform leave it. Nothing checks convexity or that the first three
// vertices are not collinear.
class PPoly3D
{
public:
    PPoly3D() = default;
    PPoly3D(const PVector3& a, const PVector3& b, const PVector3& c);
    PPoly3D(const PVector3& a, const PVector3& b, const PVector3& c, const PVector3& d);
    PPoly3D(const PPoly3D&) = default;
    PPoly3D& operator=(const PPoly3D&) = default;

    int NumVertices() const { return static_cast<int>(m_vertices.Size()); }
    bool IsValid() const { return m_vertices.Size() > 2; }
    void AddVertex(const PVector3& v) { m_vertices.Add(v); }
    void AddVertex(float x, float y, float z) { m_vertices.Add(PVector3(x, y, z)); }
    // Replaces all vertices by the three.
    void Build(const PVector3& a, const PVector3& b, const PVector3& c);
    // Removes all vertices; the plane stays.
    void Destroy() { m_vertices.Clear(); }
    // A copy of the vertex; index must be below NumVertices.
    PVector3 operator[](uint32_t index) const { return m_vertices[index]; }

    // The plane through the first three vertices; with fewer vertices the plane stays as it was.
    void CalcPlane();
    PPlane GetPlane() const { return m_plane; }
    // The average of the vertices; (0, 0, 0) for a polygon without vertices.
    PVector3 CalcMidPoint() const;
    // Transforms every vertex as a point; the plane is not updated.
    void Transform(const PMatrix4& m);

    // Keeps the part whose signed values against the plane are 0 and above (Sutherland-Hodgman;
    // the winding is kept). Fewer than three vertices are left as they are.
    void ClipToPlane(const PPlane& plane);
    // ClipToPlane with the left, right, top and bottom planes, in that order.
    void ClipToFrustum(const PFrustum& frustum);
    // The same walk as ClipToPlane: the part with signed values 0 and above goes to first, the
    // rest to second, crossing points to both; both receive this polygon's stored plane. With
    // fewer than three vertices nothing happens and the outputs are not touched.
    void SplitAgainstPlane(const PPlane& plane, PPoly3D& first, PPoly3D& second) const;
    // 2 when every vertex lies on the plane (within PLANE_EPSILON), else 0 when all are on the
    // positive side or on the plane, else 1 when all are on the negative side or on it, else 3
    // (the polygon spans the plane).
    int Classify(const PPlane& plane) const;
    // 0 when p lies inside the prism over the polygon (its border within PLANE_EPSILON
    // included), else 1; the distance from the polygon's plane is not looked at. Recomputes the
    // stored plane. Works for both windings. A polygon with fewer than three vertices, or whose
    // first three are collinear (no normal), contains no point (1).
    int CheckPoint(const PVector3& p);
    // 1 when the ray's line meets the polygon, behind the origin included; 0 when it misses, when
    // it runs parallel to the plane, and for fewer than three vertices. Recomputes the plane.
    int IsIntersect(const PRay& ray);

private:
    // The part of in with signed values 0 and above, into out; fewer than three vertices are
    // copied as they are.
    static void ClipInto(const PPolyVertices& in, const PPlane& plane, PPolyVertices& out);

    PPolyVertices m_vertices;
    PPlane m_plane;
};
