/*
 * Adds simple solids, planes and height grids to a mesh as textured triangles. The shape methods
 * work out corners and pass them down through AddConvexQuad or AddQuad to AddTriangle, the one
 * place where faces are made. A shape says which way is outward, and AddTriangle turns the winding
 * to suit, so corner lists need to go round a side but not in a set direction. Positions and
 * texture pairs go through two lookup maps, so faces that meet share their indices. A zero corner
 * normal means flat shading.
 */
#include "MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace meshtool
{
namespace
{
// The edges of a triangle p0 p1 p2 that a quad p0 p1 p2 p3 shows: p0-p1 and p1-p2; and of its
// second triangle p0 p2 p3: p2-p3 and p3-p0.
constexpr uint8_t FIRST_HALF_EDGES = PMESH_EDGE_AB | PMESH_EDGE_BC;
// The diagonal p0-p2 is edge CA of the first triangle and edge AB of the second; both masks leave
// it out, so a quad shows its outline alone.
constexpr uint8_t SECOND_HALF_EDGES = PMESH_EDGE_BC | PMESH_EDGE_CA;
constexpr uint8_t ALL_EDGES = PMESH_EDGE_AB | PMESH_EDGE_BC | PMESH_EDGE_CA;

// The texture of a rectangular side: corners counter-clockwise from (0, 1).
constexpr PMeshUV SIDE_UV[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

PVector3 Min(const PVector3& a, const PVector3& b)
{
    return PVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

PVector3 Max(const PVector3& a, const PVector3& b)
{
    return PVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// count must be above 0, as the sum is divided by it.
PVector3 Centre(const PVector3* points, int count)
{
    PVector3 sum;
    for (int i = 0; i < count; ++i)
    {
        sum += points[i];
    }
    return sum * (1.0f / static_cast<float>(count));
}
} // namespace

// Indexes what the mesh already holds, so new shapes join onto old vertices. Of equal entries
// emplace keeps the first index. Vertices added to the mesh by other means after this are unknown
// to the maps.
MeshBuilder::MeshBuilder(PMesh& mesh) : m_mesh(mesh)
{
    for (uint32_t i = 0; i < mesh.GetVertices().GetSize(); ++i)
    {
        const PVector3& p = *mesh.GetVertices()[i];
        m_vertices.emplace(std::make_tuple(p.x, p.y, p.z), i);
    }
    for (uint32_t i = 0; i < mesh.GetTexturePairs().GetSize(); ++i)
    {
        const PMeshUV& uv = *mesh.GetTexturePairs()[i];
        m_pairs.emplace(std::make_tuple(uv.u, uv.v), i);
    }
}

uint32_t MeshBuilder::VertexIndex(const PVector3& position)
{
    // The raw coordinates are the key, with no rounding: corners meant to be shared must be
    // computed to the very same floats.
    const auto key = std::make_tuple(position.x, position.y, position.z);
    const auto found = m_vertices.find(key);
    if (found != m_vertices.end())
    {
        return found->second;
    }
    // Taken before Add, the size is the index the new vertex will have.
    const uint32_t index = m_mesh.GetVertices().GetSize();
    m_mesh.GetVertices().Add(new PVector3(position));
    m_vertices.emplace(key, index);
    return index;
}

uint32_t MeshBuilder::PairIndex(const PMeshUV& uv)
{
    const auto key = std::make_tuple(uv.u, uv.v);
    const auto found = m_pairs.find(key);
    if (found != m_pairs.end())
    {
        return found->second;
    }
    const uint32_t index = m_mesh.GetTexturePairs().GetSize();
    m_mesh.GetTexturePairs().Add(new PMeshUV(uv));
    m_pairs.emplace(key, index);
    return index;
}

void MeshBuilder::AddTriangle(const Corner (&corners)[3], uint8_t edgeFlags,
                              const PVector3& outward)
{
    // Pointers let two corners change places while position, texture and normal stay together.
    const Corner* order[3] = {&corners[0], &corners[1], &corners[2]};
    PVector3 normal = CrossProduct(corners[1].position - corners[0].position,
                                   corners[2].position - corners[0].position);
    // Only the sign counts, so outward need not have unit length.
    if (DotProduct(normal, outward) < 0.0f)
    {
        // Exchanging corners 1 and 2 turns the face; the edge 0-1 becomes the edge 2-0.
        std::swap(order[1], order[2]);
        normal = -normal;
        // After the swap the corners run 0, 2, 1, and the edge 1-2 stays BC. A quad's first half,
        // AB and BC, therefore becomes CA and BC, with its diagonal still hidden.
        const uint8_t ab = edgeFlags & PMESH_EDGE_AB;
        const uint8_t ca = edgeFlags & PMESH_EDGE_CA;
        edgeFlags =
            static_cast<uint8_t>((edgeFlags & PMESH_EDGE_BC) | (ab != 0 ? PMESH_EDGE_CA : 0) |
                                 (ca != 0 ? PMESH_EDGE_AB : 0));
    }
    normal.Normalize();
    auto* const face = new PMeshFace;
    for (int k = 0; k < 3; ++k)
    {
        face->vertexIndex[k] = VertexIndex(order[k]->position);
        face->textureIndex[k] = PairIndex(order[k]->uv);
        // A zero normal asks for the face's own, already turned outward. A given normal is kept as
        // it is even when the face was turned.
        const PVector3& given = order[k]->normal;
        face->cornerNormal[k] =
            (given.x == 0.0f && given.y == 0.0f && given.z == 0.0f) ? normal : given;
    }
    face->normal = normal;
    face->edgeFlags = edgeFlags;
    m_mesh.GetFaces().Add(face);
}

// The corners must go round the quad, since it is split along 0-2. The halves are checked against
// outward separately.
void MeshBuilder::AddQuad(const Corner (&corners)[4], const PVector3& outward)
{
    AddTriangle({corners[0], corners[1], corners[2]}, FIRST_HALF_EDGES, outward);
    AddTriangle({corners[0], corners[2], corners[3]}, SECOND_HALF_EDGES, outward);
}

// Outward is the direction from the solid's centre to the middle of this side. That holds for a
// convex solid with centre inside it, and spares callers a winding order.
void MeshBuilder::AddConvexQuad(const PVector3 (&points)[4], const PVector3& centre)
{
    AddQuad({{points[0], SIDE_UV[0], {}},
             {points[1], SIDE_UV[1], {}},
             {points[2], SIDE_UV[2], {}},
             {points[3], SIDE_UV[3], {}}},
            Centre(points, 4) - centre);
}

void MeshBuilder::AddBox(const PVector3& a, const PVector3& b)
{
    // Sorting the coordinates lets a and b be any two opposite corners.
    const PVector3 lo = Min(a, b);
    const PVector3 hi = Max(a, b);
    const PVector3 centre = (lo + hi) * 0.5f;
    // Corners by bits: x from bit 0, y from bit 1, z from bit 2.
    auto corner = [&](int bits)
    {
        // For example bits = 5 gives hi.x, lo.y, hi.z.
        return PVector3((bits & 1) != 0 ? hi.x : lo.x, (bits & 2) != 0 ? hi.y : lo.y,
                        (bits & 4) != 0 ? hi.z : lo.z);
    };
    // Each side's corners go round it, bottom edge first.
    static constexpr int SIDES[6][4] = {
        {0, 1, 3, 2}, // z = lo
        {5, 4, 6, 7}, // z = hi
        {4, 0, 2, 6}, // x = lo
        {1, 5, 7, 3}, // x = hi
        {2, 3, 7, 6}, // y = hi
        {4, 5, 1, 0}, // y = lo
    };
    for (const auto& side : SIDES)
    {
        AddConvexQuad({corner(side[0]), corner(side[1]), corner(side[2]), corner(side[3])}, centre);
    }
}

// Builds a roof shape: a rectangular floor, two slopes that meet in a ridge along x at half depth,
// and a triangular gable at both ends. From (0, 0, 0) to (2, 3, 4) the ridge runs from (0, 3, 2)
// to (2, 3, 2).
void MeshBuilder::AddPrism(const PVector3& a, const PVector3& b)
{
    const PVector3 lo = Min(a, b);
    const PVector3 hi = Max(a, b);
    const float middle = (lo.z + hi.z) * 0.5f;
    const PVector3 ridge0(lo.x, hi.y, middle);
    const PVector3 ridge1(hi.x, hi.y, middle);
    const PVector3 base[4] = {PVector3(lo.x, lo.y, lo.z), PVector3(hi.x, lo.y, lo.z),
                              PVector3(hi.x, lo.y, hi.z), PVector3(lo.x, lo.y, hi.z)};
    // A third of the height is the centroid of the triangular cross-section, so the point lies
    // inside and the directions to floor, slopes and gables all lead outward.
    const PVector3 centre((lo.x + hi.x) * 0.5f, lo.y + (hi.y - lo.y) / 3.0f, middle);
    AddConvexQuad({base[3], base[2], base[1], base[0]}, centre);
    AddConvexQuad({base[0], base[1], ridge1, ridge0}, centre);
    AddConvexQuad({base[2], base[3], ridge0, ridge1}, centre);
    const PMeshUV gableUV[3] = {{0, 1}, {1, 1}, {0.5f, 0}};
    const PVector3 gables[2][3] = {{base[3], base[0], ridge0}, {base[1], base[2], ridge1}};
    for (const auto& gable : gables)
    {
        // A gable is a single triangle without a diagonal, so its three sides are real edges.
        AddTriangle(
            {{gable[0], gableUV[0], {}}, {gable[1], gableUV[1], {}}, {gable[2], gableUV[2], {}}},
            ALL_EDGES, Centre(gable, 3) - centre);
    }
}

// Builds the upper half of an ellipsoid that fills the box, closed by a flat floor. Walls are
// quads between rings, the top is a fan of triangles, and the floor is another fan.
void MeshBuilder::AddDome(const PVector3& a, const PVector3& b)
{
    const PVector3 lo = Min(a, b);
    const PVector3 hi = Max(a, b);
    const PVector3 base((lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f);
    // Half the width in x and z but the full height in y, because base lies on the floor.
    const PVector3 radius((hi.x - lo.x) * 0.5f, hi.y - lo.y, (hi.z - lo.z) * 0.5f);
    // Point j of ring i: ring 0 lies on the floor, ring DOME_RINGS is the top. The angles come
    // from j modulo the segments, so that the seam closes on the very same positions.
    auto corner = [&](uint32_t ring, uint32_t j)
    {
        const float up = 0.5f * std::numbers::pi_v<float> * static_cast<float>(ring) / DOME_RINGS;
        const float around = 2.0f * std::numbers::pi_v<float> *
                             static_cast<float>(j % DOME_SEGMENTS) / DOME_SEGMENTS;
        // The top is set to exactly 0 and 1, because the cosine of a rounded quarter turn is not
        // quite 0. Otherwise the segments would end in slightly different points and not share one
        // vertex.
        const float across = ring == DOME_RINGS ? 0.0f : std::cos(up);
        const PVector3 unit(across * std::cos(around), ring == DOME_RINGS ? 1.0f : std::sin(up),
                            across * std::sin(around));
        // Dividing by the radii gives the normal of an ellipsoid, not of a sphere. With radii 2,
        // 1, 2 the unit point (0.6, 0.8, 0) gives (0.3, 0.8, 0) before scaling, steeper than the
        // direction to the point itself. A zero radius is left out of the division.
        PVector3 normal(radius.x > 0.0f ? unit.x / radius.x : 0.0f,
                        radius.y > 0.0f ? unit.y / radius.y : 0.0f,
                        radius.z > 0.0f ? unit.z / radius.z : 0.0f);
        normal.Normalize();
        // The texture uses j without the modulo: at the seam the position equals that of j = 0
        // while u is 1, so the image does not run backwards over the last segment.
        return Corner{
            base + PVector3(unit.x * radius.x, unit.y * radius.y, unit.z * radius.z),
            {static_cast<float>(j) / DOME_SEGMENTS, 1.0f - static_cast<float>(ring) / DOME_RINGS},
            normal};
    };
    // Inside the dome, above its floor: every face looks away from it.
    const PVector3 inside = base + PVector3(0.0f, radius.y / 3.0f, 0.0f);
    for (uint32_t j = 0; j < DOME_SEGMENTS; ++j)
    {
        // Stops one ring short of the top, where a quad would collapse to a triangle; the cap
        // below covers that part.
        for (uint32_t ring = 0; ring + 1 < DOME_RINGS; ++ring)
        {
            const Corner quad[4] = {corner(ring, j), corner(ring, j + 1), corner(ring + 1, j + 1),
                                    corner(ring + 1, j)};
            const PVector3 points[4] = {quad[0].position, quad[1].position, quad[2].position,
                                        quad[3].position};
            AddQuad(quad, Centre(points, 4) - inside);
        }
        Corner top = corner(DOME_RINGS, j);
        // The top is one position but has no single u, so a cap triangle takes the middle of its
        // segment: 2.5 segments along for j = 2.
        top.uv.u = (static_cast<float>(j) + 0.5f) / DOME_SEGMENTS;
        const Corner cap[3] = {corner(DOME_RINGS - 1, j), corner(DOME_RINGS - 1, j + 1), top};
        const PVector3 points[3] = {cap[0].position, cap[1].position, cap[2].position};
        AddTriangle(cap, ALL_EDGES, Centre(points, 3) - inside);
        // The floor, a fan around the middle; only its rim is an edge.
        const auto floor = [&](uint32_t k)
        {
            // Reusing the wall's lowest ring makes floor and wall share vertices. The wall's
            // normal is not taken over: the empty one keeps the floor flat.
            const Corner rim = corner(0, k);
            const float around = 2.0f * std::numbers::pi_v<float> *
                                 static_cast<float>(k % DOME_SEGMENTS) / DOME_SEGMENTS;
            return Corner{
                rim.position, {0.5f + 0.5f * std::cos(around), 0.5f + 0.5f * std::sin(around)}, {}};
        };
        // Corner A is the middle, so BC is the piece of rim and the spokes AB and CA stay
        // unmarked.
        AddTriangle({{base, {0.5f, 0.5f}, {}}, floor(j), floor(j + 1)}, PMESH_EDGE_BC,
                    -PVector3::UNIT_Y);
    }
}

// The face looks up whichever way x0, x1 and z0, z1 are ordered. The texture follows the
// arguments, with (0, 1) at x0, z0.
void MeshBuilder::AddPlane(float x0, float z0, float x1, float z1, float y)
{
    AddQuad({{PVector3(x0, y, z0), {0, 1}, {}},
             {PVector3(x1, y, z0), {1, 1}, {}},
             {PVector3(x1, y, z1), {1, 0}, {}},
             {PVector3(x0, y, z1), {0, 0}, {}}},
            PVector3::UNIT_Y);
}

void MeshBuilder::AddTerrain(float x0, float z0, float x1, float z1, uint32_t columns,
                             uint32_t rows, const std::vector<float>& heights)
{
    // Points in a row, one more than cells. heights must hold (columns + 1) * (rows + 1) values,
    // row by row: with 2 columns and 3 rows that is 12, and point (1, 2) is heights[7]. With no
    // columns or no rows the loops add nothing.
    const uint32_t across = columns + 1;
    auto point = [&](uint32_t c, uint32_t r)
    {
        const float u = static_cast<float>(c) / static_cast<float>(columns);
        const float v = static_cast<float>(r) / static_cast<float>(rows);
        return Corner{PVector3(x0 + (x1 - x0) * u, heights[r * across + c], z0 + (z1 - z0) * v),
                      {u, 1.0f - v},
                      {}};
    };
    // Smooth normals: every grid point sums the normals of the cells' triangles around it.
    std::vector<PVector3> sums(heights.size());
    for (uint32_t r = 0; r < rows; ++r)
    {
        for (uint32_t c = 0; c < columns; ++c)
        {
            const uint32_t cell[4] = {r * across + c, r * across + c + 1, (r + 1) * across + c + 1,
                                      (r + 1) * across + c};
            const Corner p[4] = {point(c, r), point(c + 1, r), point(c + 1, r + 1),
                                 point(c, r + 1)};
            // The same split along 0-2 that AddQuad makes, so the normals belong to the triangles
            // really drawn.
            for (const auto& [i, j, k] : {std::make_tuple(0, 1, 2), std::make_tuple(0, 2, 3)})
            {
                PVector3 normal =
                    CrossProduct(p[j].position - p[i].position, p[k].position - p[i].position);
                // Grid directions may be reversed by the arguments; turning normals upward keeps
                // neighbours from cancelling out in the sum.
                if (normal.y < 0.0f)
                {
                    normal = -normal;
                }
                // Scaled before summing, so a triangle counts the same whatever its area. An inner
                // point gathers six of them, the point at column 0, row 0 two.
                normal.Normalize();
                for (const int corner : {i, j, k})
                {
                    sums[cell[corner]] += normal;
                }
            }
        }
    }
    for (PVector3& sum : sums)
    {
        sum.Normalize();
    }
    // A second pass, since a point's normal is complete only after the cells on all its sides have
    // been summed.
    for (uint32_t r = 0; r < rows; ++r)
    {
        for (uint32_t c = 0; c < columns; ++c)
        {
            Corner p[4] = {point(c, r), point(c + 1, r), point(c + 1, r + 1), point(c, r + 1)};
            p[0].normal = sums[r * across + c];
            p[1].normal = sums[r * across + c + 1];
            p[2].normal = sums[(r + 1) * across + c + 1];
            p[3].normal = sums[(r + 1) * across + c];
            AddQuad(p, PVector3::UNIT_Y);
        }
    }
}
} // namespace meshtool
