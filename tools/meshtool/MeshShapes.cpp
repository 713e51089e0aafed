#include "MeshShapes.h"

#include <algorithm>

namespace meshtool
{
namespace
{
// The edges of a triangle p0 p1 p2 that a quad p0 p1 p2 p3 shows: p0-p1 and p1-p2; and of its
// second triangle p0 p2 p3: p2-p3 and p3-p0.
constexpr uint8_t FIRST_HALF_EDGES = PMESH_EDGE_AB | PMESH_EDGE_BC;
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
    const auto key = std::make_tuple(position.x, position.y, position.z);
    const auto found = m_vertices.find(key);
    if (found != m_vertices.end())
    {
        return found->second;
    }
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
    const Corner* order[3] = {&corners[0], &corners[1], &corners[2]};
    PVector3 normal = CrossProduct(corners[1].position - corners[0].position,
                                   corners[2].position - corners[0].position);
    if (DotProduct(normal, outward) < 0.0f)
    {
        // Exchanging corners 1 and 2 turns the face; the edge 0-1 becomes the edge 2-0.
        std::swap(order[1], order[2]);
        normal = -normal;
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
        const PVector3& given = order[k]->normal;
        face->cornerNormal[k] =
            (given.x == 0.0f && given.y == 0.0f && given.z == 0.0f) ? normal : given;
    }
    face->normal = normal;
    face->edgeFlags = edgeFlags;
    m_mesh.GetFaces().Add(face);
}

void MeshBuilder::AddQuad(const Corner (&corners)[4], const PVector3& outward)
{
    AddTriangle({corners[0], corners[1], corners[2]}, FIRST_HALF_EDGES, outward);
    AddTriangle({corners[0], corners[2], corners[3]}, SECOND_HALF_EDGES, outward);
}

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
    const PVector3 lo = Min(a, b);
    const PVector3 hi = Max(a, b);
    const PVector3 centre = (lo + hi) * 0.5f;
    // Corners by bits: x from bit 0, y from bit 1, z from bit 2.
    auto corner = [&](int bits)
    {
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

void MeshBuilder::AddPrism(const PVector3& a, const PVector3& b)
{
    const PVector3 lo = Min(a, b);
    const PVector3 hi = Max(a, b);
    const float middle = (lo.z + hi.z) * 0.5f;
    const PVector3 ridge0(lo.x, hi.y, middle);
    const PVector3 ridge1(hi.x, hi.y, middle);
    const PVector3 base[4] = {PVector3(lo.x, lo.y, lo.z), PVector3(hi.x, lo.y, lo.z),
                              PVector3(hi.x, lo.y, hi.z), PVector3(lo.x, lo.y, hi.z)};
    const PVector3 centre((lo.x + hi.x) * 0.5f, lo.y + (hi.y - lo.y) / 3.0f, middle);
    AddConvexQuad({base[3], base[2], base[1], base[0]}, centre);
    AddConvexQuad({base[0], base[1], ridge1, ridge0}, centre);
    AddConvexQuad({base[2], base[3], ridge0, ridge1}, centre);
    const PMeshUV gableUV[3] = {{0, 1}, {1, 1}, {0.5f, 0}};
    const PVector3 gables[2][3] = {{base[3], base[0], ridge0}, {base[1], base[2], ridge1}};
    for (const auto& gable : gables)
    {
        AddTriangle(
            {{gable[0], gableUV[0], {}}, {gable[1], gableUV[1], {}}, {gable[2], gableUV[2], {}}},
            ALL_EDGES, Centre(gable, 3) - centre);
    }
}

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
            for (const auto& [i, j, k] : {std::make_tuple(0, 1, 2), std::make_tuple(0, 2, 3)})
            {
                PVector3 normal =
                    CrossProduct(p[j].position - p[i].position, p[k].position - p[i].position);
                if (normal.y < 0.0f)
                {
                    normal = -normal;
                }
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
