// Solid shapes added to a static mesh: boxes, roof prisms, domes, flat planes and terrain patches.
// Every shape is made of triangles whose corners wind so that (p1 - p0) x (p2 - p0) points out of
// the shape, with the outer edges of each quad visible in wireframe and its diagonal hidden.
// Positions and texture pairs that several faces share are stored once.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Core/PMesh.h"

namespace meshtool
{
class MeshBuilder
{
public:
    // Adds to the mesh's lists; the mesh stays the caller's.
    explicit MeshBuilder(PMesh& mesh);

    // The box between two corners (in any order), each side's texture over 0..1.
    void AddBox(const PVector3& a, const PVector3& b);
    // A roof over the box between a and b: a rectangle at the lower height, two slopes meeting
    // in a ridge along x at the upper height over the middle of the z range, and two gables.
    void AddPrism(const PVector3& a, const PVector3& b);
    // The upper half of the ellipsoid that fills the box between a and b, standing on the box's
    // floor with its top at the box's top: a bush or a tree's crown. Smooth normals over the curved
    // part, a flat floor, and DOME_SEGMENTS sides around.
    void AddDome(const PVector3& a, const PVector3& b);
    static constexpr uint32_t DOME_SEGMENTS = 8;
    static constexpr uint32_t DOME_RINGS = 3;
    // A rectangle facing up at height y over x0..x1 and z0..z1, its texture over 0..1.
    void AddPlane(float x0, float z0, float x1, float z1, float y);
    // A grid of columns x rows cells over x0..x1 and z0..z1 facing up, with a height for every
    // grid point (row by row, each row along x: (columns + 1) x (rows + 1) heights), smooth
    // normals and its texture over 0..1 across the whole patch.
    void AddTerrain(float x0, float z0, float x1, float z1, uint32_t columns, uint32_t rows,
                    const std::vector<float>& heights);

    // One corner of a triangle; a zero normal takes the face normal.
    struct Corner
    {
        PVector3 position;
        PMeshUV uv;
        PVector3 normal;
    };
    // Adds the triangle wound so that its normal points along outward (the second and third
    // corners, and with them the edge flags, are exchanged when needed).
    void AddTriangle(const Corner (&corners)[3], uint8_t edgeFlags, const PVector3& outward);
    // Two triangles p0 p1 p2 and p0 p2 p3; the diagonal p0-p2 stays hidden.
    void AddQuad(const Corner (&corners)[4], const PVector3& outward);

private:
    uint32_t VertexIndex(const PVector3& position);
    uint32_t PairIndex(const PMeshUV& uv);
    // The convex shapes point their faces away from their centre.
    void AddConvexQuad(const PVector3 (&points)[4], const PVector3& centre);

    PMesh& m_mesh;
    std::map<std::tuple<float, float, float>, uint32_t> m_vertices;
    std::map<std::tuple<float, float>, uint32_t> m_pairs;
};
} // namespace meshtool
