/*
 * Builds each kind of shape that MeshBuilder offers into an empty PMesh and checks the geometry
 * that comes out. The tests compare vertex, face and texture pair counts first, since a point
 * stored twice or a missing triangle shows up there. Two helpers then walk the faces: one checks
 * indices and normals, the other turns the wireframe flags into a collection of edges that a test
 * can count. No test depends on which order the builder adds its vertices in, so they look corners
 * up by position.
 */
#include "meshtool/MeshShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "Core/PMathExpect.h"

namespace
{
using meshtool::MeshBuilder;

PVector3 Position(const PMesh& mesh, uint32_t index)
{
    return *mesh.GetVertices()[index];
}

// Every face's normal is its unit cross product (p1 - p0) x (p2 - p0), which points away from the
// centre (or up, for surfaces), and every index lies inside its list.
void ExpectFacesPointOut(const PMesh& mesh, const PVector3* centre)
{
    // The side test at the end of the loop looks only at a sign, so it suits convex shapes with
    // the centre strictly inside, and surfaces that nowhere overhang.
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        SCOPED_TRACE(i);
        const PMeshFace& face = *mesh.GetFaces()[i];
        for (int k = 0; k < 3; ++k)
        {
            // These assertions must come before Position, which indexes the vertex list directly.
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_LT(face.vertexIndex[k], mesh.GetVertices().GetSize());
            ASSERT_LT(face.textureIndex[k], mesh.GetTexturePairs().GetSize());
        }
        const PVector3 p0 = Position(mesh, face.vertexIndex[0]);
        PVector3 cross = CrossProduct(Position(mesh, face.vertexIndex[1]) - p0,
                                      Position(mesh, face.vertexIndex[2]) - p0);
        cross.Normalize();
        ExpectNear(cross, face.normal);
        EXPECT_NEAR(1.0f, face.normal.length(), 1e-5f);
        const PVector3 middle =
            (p0 + Position(mesh, face.vertexIndex[1]) + Position(mesh, face.vertexIndex[2])) *
            (1.0f / 3.0f);
        const PVector3 outward = centre != nullptr ? middle - *centre : PVector3::UNIT_Y;
        EXPECT_GT(DotProduct(face.normal, outward), 0.0f);
    }
}

// The edges the wireframe draws, as pairs of vertex indices (smaller first).
std::multiset<std::pair<uint32_t, uint32_t>> DrawnEdges(const PMesh& mesh)
{
    // A multiset keeps repeats, so a caller can tell an edge drawn by two faces from one drawn
    // once. Neighbouring faces run along their shared edge in opposite directions, and putting the
    // smaller index first makes both give the same pair.
    std::multiset<std::pair<uint32_t, uint32_t>> edges;
    // Each row holds a flag and the two corners of the face that its edge joins: CA runs from
    // corner 2 to corner 0.
    const PMeshEdge table[] = {{PMESH_EDGE_CA, 2, 0}, {PMESH_EDGE_BC, 1, 2}, {PMESH_EDGE_AB, 0, 1}};
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        const PMeshFace& face = *mesh.GetFaces()[i];
        for (const PMeshEdge& edge : table)
        {
            if ((face.edgeFlags & edge.flag) != 0)
            {
                const uint32_t a = face.vertexIndex[edge.from];
                const uint32_t b = face.vertexIndex[edge.to];
                edges.insert({std::min(a, b), std::max(a, b)});
            }
        }
    }
    return edges;
}
} // namespace

TEST(MeshShapes, BoxSharesItsCornersAndFacesOutward)
{
    PMesh mesh("box");
    // The larger corner comes first here, yet the bounding box must still run from (0, 1, 0) to
    // (2, 3, 4).
    MeshBuilder(mesh).AddBox(PVector3(2, 3, 4), PVector3(0, 1, 0));
    mesh.CalcBoundingBox();
    // Six sides of two triangles make 12 faces. Sides that did not share corners would need 6 x 4
    // = 24 vertices instead of 8.
    EXPECT_EQ(8u, mesh.GetVertices().GetSize());
    EXPECT_EQ(12u, mesh.GetNumFaces());
    EXPECT_EQ(4u, mesh.GetTexturePairs().GetSize());
    ExpectNear(PVector3(0, 1, 0), mesh.GetBoundingBox().GetMin());
    ExpectNear(PVector3(2, 3, 4), mesh.GetBoundingBox().GetMax());
    const PVector3 centre(1, 2, 2);
    ExpectFacesPointOut(mesh, &centre);
    // Flat sides: each corner takes its face's normal.
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        for (const PVector3& normal : mesh.GetFaces()[i]->cornerNormal)
        {
            ExpectNear(mesh.GetFaces()[i]->normal, normal);
        }
    }
    // The twelve edges of the box, each drawn by the two sides that meet there; no diagonal.
    const auto edges = DrawnEdges(mesh);
    EXPECT_EQ(24u, edges.size());
    for (const auto& edge : edges)
    {
        EXPECT_EQ(2u, edges.count(edge));
        const PVector3 d = Position(mesh, edge.first) - Position(mesh, edge.second);
        // An edge of the box runs along one axis, so exactly two of its three differences are
        // zero. The diagonal of a side would have only one zero.
        EXPECT_EQ(2, (d.x == 0.0f) + (d.y == 0.0f) + (d.z == 0.0f));
    }
}

TEST(MeshShapes, PrismIsARoofOverItsFootprint)
{
    PMesh mesh("roof");
    MeshBuilder(mesh).AddPrism(PVector3(0, 0, 0), PVector3(4, 2, 4));
    mesh.CalcBoundingBox();
    // Four corners of the footprint and two ends of the ridge. The faces are two for the floor,
    // two for each slope and one for each gable: 2 + 4 + 2 = 8.
    EXPECT_EQ(6u, mesh.GetVertices().GetSize());
    EXPECT_EQ(8u, mesh.GetNumFaces());
    ExpectNear(PVector3(4, 2, 4), mesh.GetBoundingBox().GetMax());
    const PVector3 centre(2, 2.0f / 3.0f, 2);
    ExpectFacesPointOut(mesh, &centre);
    const float half = std::sqrt(0.5f);
    bool slope = false;
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        const PVector3 n = mesh.GetFaces()[i]->normal;
        // The slope climbs from z = 0 to the ridge at z = 2 while y goes from 0 to 2, which is 45
        // degrees, so its normal is (0, 0.707, -0.707). Finding it also shows that the ridge runs
        // along x.
        slope = slope || (std::fabs(n.y - half) < 1e-5f && std::fabs(n.z + half) < 1e-5f);
    }
    EXPECT_TRUE(slope);
}

TEST(MeshShapes, DomeFillsItsBoxAsAClosedSmoothHalfEllipsoid)
{
    PMesh mesh("bush");
    MeshBuilder(mesh).AddDome(PVector3(3, 2, 1), PVector3(-1, 0, -2));
    mesh.CalcBoundingBox();
    constexpr uint32_t SEGMENTS = MeshBuilder::DOME_SEGMENTS;
    constexpr uint32_t RINGS = MeshBuilder::DOME_RINGS;
    // Every ring's points once, the top and the middle of the floor.
    EXPECT_EQ(SEGMENTS * RINGS + 2, mesh.GetVertices().GetSize());
    // Each segment has two triangles in each of the RINGS - 1 bands, one more up to the top and
    // one to the middle of the floor.
    EXPECT_EQ(SEGMENTS * (2 * (RINGS - 1) + 2), mesh.GetNumFaces());
    ExpectNear(PVector3(-1, 0, -2), mesh.GetBoundingBox().GetMin());
    ExpectNear(PVector3(3, 2, 1), mesh.GetBoundingBox().GetMax());
    const PVector3 base(1, 0, -0.5f);
    // This point is raised above the floor because base lies in the floor's own plane, where the
    // outward test would give 0 and fail.
    const PVector3 inside(1, 0.5f, -0.5f);
    ExpectFacesPointOut(mesh, &inside);

    // Closed: every edge, drawn or not, belongs to exactly two faces, the seam's too.
    std::multiset<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        const PMeshFace& face = *mesh.GetFaces()[i];
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = face.vertexIndex[k];
            const uint32_t b = face.vertexIndex[(k + 1) % 3];
            // The pairs hold vertex indices, not positions, so a seam built from duplicate
            // vertices would leave edges that count only once.
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    }
    for (const auto& edge : edges)
    {
        EXPECT_EQ(2u, edges.count(edge)) << edge.first << "-" << edge.second;
    }

    // The floor is flat and faces down; the curved part's corners carry the ellipsoid's normal,
    // which at the top points straight up.
    bool top = false;
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        const PMeshFace& face = *mesh.GetFaces()[i];
        if (face.normal.y < -0.999f)
        {
            for (const PVector3& normal : face.cornerNormal)
            {
                ExpectNear(PVector3(0, -1, 0), normal);
            }
            continue;
        }
        for (int k = 0; k < 3; ++k)
        {
            const PVector3 p = Position(mesh, face.vertexIndex[k]) - base;
            // The normal of an ellipsoid follows (x/a², y/b², z/c²). The half sizes are 2, 2 and
            // 1.5, hence the divisors 4, 4 and 2.25. At the top p is (0, 2, 0), which gives (0,
            // 0.5, 0) and, normalized, straight up.
            PVector3 expected(p.x / 4.0f, p.y / 4.0f, p.z / 2.25f);
            expected.Normalize();
            ExpectNear(expected, face.cornerNormal[k]);
            top = top || (p.y > 1.999f && face.cornerNormal[k].y > 0.999f);
        }
    }
    EXPECT_TRUE(top);
    // Only the rim of the floor is an edge of the wireframe: no spoke to its middle.
    const uint32_t middle = [&]
    {
        for (uint32_t i = 0; i < mesh.GetVertices().GetSize(); ++i)
        {
            // The exact comparison works because 1, 0 and -0.5 have exact float values.
            if (Position(mesh, i).x == base.x && Position(mesh, i).y == 0.0f &&
                Position(mesh, i).z == base.z)
            {
                return i;
            }
        }
        // With no match the result is one past the last index, which the assertion below reports.
        return mesh.GetVertices().GetSize();
    }();
    ASSERT_LT(middle, mesh.GetVertices().GetSize());
    for (const auto& edge : DrawnEdges(mesh))
    {
        EXPECT_TRUE(edge.first != middle && edge.second != middle);
    }
}

TEST(MeshShapes, PlaneShowsItsFourSides)
{
    PMesh mesh("ground");
    MeshBuilder(mesh).AddPlane(-1, -2, 1, 2, 0.5f);
    EXPECT_EQ(4u, mesh.GetVertices().GetSize());
    ASSERT_EQ(2u, mesh.GetNumFaces());
    ExpectFacesPointOut(mesh, nullptr);
    ExpectNear(PVector3(0, 1, 0), mesh.GetFaces()[0]->normal);
    // Two triangles have six edges between them. The diagonal belongs to both and must not be
    // drawn, which leaves four.
    EXPECT_EQ(4u, DrawnEdges(mesh).size());
}

TEST(MeshShapes, TerrainSmoothsItsNormalsAcrossCells)
{
    // Two cells along x: flat, then rising by 1 over 1.
    PMesh mesh("hill");
    // Two columns and one row of cells need 3 x 2 = 6 heights, with x running fastest: each row
    // reads 0, 0, 1.
    MeshBuilder(mesh).AddTerrain(0, 0, 2, 1, 2, 1, {0, 0, 1, 0, 0, 1});
    EXPECT_EQ(6u, mesh.GetVertices().GetSize());
    ASSERT_EQ(4u, mesh.GetNumFaces());
    EXPECT_EQ(6u, mesh.GetTexturePairs().GetSize());
    ExpectFacesPointOut(mesh, nullptr);
    const float half = std::sqrt(0.5f);
    PVector3 ridge;
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        const PMeshFace& face = *mesh.GetFaces()[i];
        for (int k = 0; k < 3; ++k)
        {
            const PVector3 p = Position(mesh, face.vertexIndex[k]);
            if (p.x == 0.0f)
            {
                // Corners at x = 0 touch only the flat cell, and those at x = 2 only the slope, so
                // neither is blended.
                ExpectNear(PVector3(0, 1, 0), face.cornerNormal[k]);
            }
            if (p.x == 2.0f)
            {
                ExpectNear(PVector3(-half, half, 0), face.cornerNormal[k]);
            }
            if (p.x == 1.0f)
            {
                ridge = face.cornerNormal[k];
            }
        }
    }
    // At x = 1 the flat normal (0, 1, 0) and the slope's (-0.707, 0.707, 0) are blended, so the
    // result leans towards -x and its y lies above 0.707. The bounds hold whatever weights the
    // blend uses.
    EXPECT_LT(ridge.x, 0.0f);
    EXPECT_GT(ridge.y, half);
    EXPECT_NEAR(1.0f, ridge.length(), 1e-5f);
    // Seven edges, the one between the cells drawn by both.
    EXPECT_EQ(8u, DrawnEdges(mesh).size());
}

TEST(MeshShapes, ShapesAddedLaterShareWhatTheMeshHolds)
{
    PMesh mesh("two");
    MeshBuilder(mesh).AddPlane(0, 0, 1, 1, 0);
    MeshBuilder(mesh).AddPlane(1, 0, 2, 1, 0);
    // The planes meet along x = 1, so 4 + 4 - 2 = 6 vertices remain. Each plane has its own
    // builder, so the second can find the shared points only in the mesh itself.
    EXPECT_EQ(6u, mesh.GetVertices().GetSize());
    EXPECT_EQ(4u, mesh.GetTexturePairs().GetSize());
    EXPECT_EQ(4u, mesh.GetNumFaces());
}
