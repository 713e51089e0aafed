/*
 * These tests check a height grid: its defaults, the box around it and the geometry it draws.
 * SetMap supplies the points row by row, the spacing turns column and row numbers into x and z,
 * and Render emits a line batch followed by a triangle batch. The drawing tests read those batches
 * from the fixture's recorder, which keeps accumulating until it is cleared. SetMap has to come
 * before SetSpacing, because it puts the spacing back to its default.
 */
#include "Core/PSurface.h"

#include <gtest/gtest.h>

#include "PMathExpect.h"
#include "support/SceneFixture.h"

TEST(PSurface, NewSurface)
{
    PSurface surface("grid");
    EXPECT_EQ(PSIT_SURFACE, surface.GetItemType());
    EXPECT_EQ(50, surface.GetPriority());
    // Colours are compared in packed form, the same form in which the recorded vertices hold them
    // further down.
    EXPECT_EQ(PRSPackColor(PRGBA(0, 0.5f, 0, 1)), PRSPackColor(surface.GetColor()));
    EXPECT_EQ(PRSPackColor(PRGBA(0, 1, 0, 0.3f)), PRSPackColor(surface.GetFillColor()));
    ExpectNear(PVector2(2, 2), surface.GetSpacing());
    EXPECT_EQ(nullptr, surface.GetHMap());
    EXPECT_EQ(0u, surface.GetWidth());
    EXPECT_EQ(0u, surface.GetHeight());
}

TEST(PSurface, BoxCoversTheHeightsAndFollowsTheSpacing)
{
    PSurface surface("grid");
    surface.SetSpacing(PVector2(5, 5));
    // Three columns by two rows: index 4 is column 1 of row 1, the height 7. At spacing 2 the box
    // reaches x = (3 - 1) * 2 = 4 and z = (2 - 1) * 2 = 2, while y runs from the lowest height,
    // -3, to the highest, 7.
    const float heights[] = {1, -3, 2, 0, 7, 0};
    surface.SetMap(3, 2, heights);
    // SetMap resets the spacing.
    ExpectNear(PVector2(2, 2), surface.GetSpacing());
    ExpectNear(PVector3(0, -3, 0), surface.GetBoundingBox().GetMin());
    ExpectNear(PVector3(4, 7, 2), surface.GetBoundingBox().GetMax());
    // Changing the spacing must refresh the box without a new SetMap: x becomes 2 * 1 and z
    // becomes 1 * 3, and the heights stay.
    surface.SetSpacing(PVector2(1, 3));
    ExpectNear(PVector3(2, 7, 3), surface.GetBoundingBox().GetMax());
    EXPECT_EQ(7.0f, surface.GetHMap()[4]);
    surface.Destroy();
    EXPECT_EQ(0u, surface.GetWidth());
    EXPECT_NE(0u, surface.GetBoundingBox().IsNull());
}

class PSurfaceTest : public SceneFixture
{
};

TEST_F(PSurfaceTest, LinesAndCellsOfTheGrid)
{
    struct Case
    {
        uint32_t width;
        uint32_t height;
        size_t lineVertices;
        size_t cellVertices;
    };
    // A w by h grid has h * (w - 1) + w * (h - 1) lines of 2 vertices and (w - 1) * (h - 1) cells
    // of 6. For 3 by 2 that is 7 lines, 14 vertices, and 2 cells, 12 vertices. A single point or
    // an empty grid has neither.
    const Case cases[] = {
        {3, 2, 14, 12}, {1, 1, 0, 0}, {0, 0, 0, 0}, {2, 3, 14, 12}, {4, 4, 48, 54}};
    // Sixteen heights are enough for the largest case, 4 by 4; the smaller grids read only the
    // front of the array.
    const float heights[16] = {};
    for (const Case& c : cases)
    {
        rs->imDraws.clear();
        PSurface surface("grid");
        surface.SetMap(c.width, c.height, heights);
        surface.Render(PRM_SOLID);
        size_t lines = 0;
        size_t cells = 0;
        for (const RecordedBatch& batch : rs->imDraws)
        {
            (batch.type == PRS_LINELIST ? lines : cells) += batch.vertices.size();
        }
        EXPECT_EQ(c.lineVertices, lines) << c.width << "x" << c.height;
        EXPECT_EQ(c.cellVertices, cells) << c.width << "x" << c.height;
    }
}

// Every vertex of a small grid with uneven heights and spacing, in the order drawn: each point's
// lines to its right and lower neighbours, then each cell as two triangles.
TEST_F(PSurfaceTest, EveryLineAndCellVertexOfAGrid)
{
    const float heights[] = {1, -3, 2, 0, 7, 5};
    PSurface surface("grid");
    surface.SetMap(3, 2, heights);
    surface.SetSpacing(PVector2(2, 3));
    surface.Render(PRM_SOLID);
    ASSERT_EQ(2u, rs->imDraws.size());
    // Points in the last column have no right neighbour and points in the last row no lower one,
    // so (4, 2, 0) starts one line and (4, 5, 3) starts none.
    const std::vector<PVector3> lines = {{0, 1, 0}, {2, -3, 0}, {0, 1, 0}, {0, 0, 3}, {2, -3, 0},
                                         {4, 2, 0}, {2, -3, 0}, {2, 7, 3}, {4, 2, 0}, {4, 5, 3},
                                         {0, 0, 3}, {2, 7, 3},  {2, 7, 3}, {4, 5, 3}};
    // Each cell is split along the diagonal from its first corner to the opposite one, so both
    // triangles begin at the same point, such as (0, 1, 0) for the first cell.
    const std::vector<PVector3> cells = {{0, 1, 0}, {2, -3, 0}, {2, 7, 3},  {0, 1, 0},
                                         {2, 7, 3}, {0, 0, 3},  {2, -3, 0}, {4, 2, 0},
                                         {4, 5, 3}, {2, -3, 0}, {4, 5, 3},  {2, 7, 3}};
    const struct
    {
        uint32_t type;
        const std::vector<PVector3>& points;
    } batches[] = {{PRS_LINELIST, lines}, {PRS_TRIANGLELIST, cells}};
    for (size_t b = 0; b < 2; ++b)
    {
        const RecordedBatch& drawn = rs->imDraws[b];
        EXPECT_EQ(batches[b].type, drawn.type);
        // The sizes must match before the loop, which indexes the expected points by the drawn
        // count.
        ASSERT_EQ(batches[b].points.size(), drawn.vertices.size()) << b;
        for (size_t i = 0; i < drawn.vertices.size(); ++i)
        {
            ExpectNear(batches[b].points[i], drawn.vertices[i].position);
        }
    }
}

TEST_F(PSurfaceTest, SelectionChangesOnlyTheLineColour)
{
    const float heights[4] = {0, 0, 0, 1};
    PSurface surface("grid");
    surface.SetMap(2, 2, heights);
    surface.SetColor(PRGBA::RED);
    surface.SetPos(PVector3(10, 0, 0));
    surface.Render(PRM_SOLID);
    surface.SetSel(1);
    surface.Render(PRM_SOLID);
    // Two renders give two batches each: 0 and 1 are the unselected lines and cells, 2 and 3 the
    // selected ones. The red set above shows only in batch 2.
    ASSERT_EQ(4u, rs->imDraws.size());
    EXPECT_EQ(PRSPackColor(PRGBA(0, 0.5f, 0, 1)), rs->imDraws[0].vertices[0].colour);
    EXPECT_EQ(PRSPackColor(PRGBA::RED), rs->imDraws[2].vertices[0].colour);
    EXPECT_EQ(PRSPackColor(PRGBA(0, 1, 0, 0.3f)), rs->imDraws[3].vertices[0].colour);
    // The cells: (0, 0), (1, 0), (1, 1) then (0, 0), (1, 1), (0, 1), placed by the transform.
    ExpectNear(PVector3(12, 1, 2), rs->imDraws[1].vertices[2].position);
    ExpectNear(PVector3(10, 0, 2), rs->imDraws[1].vertices[5].position);
    // The whole state of a drawing, and what it leaves behind: culling back on, blending,
    // depth, alpha test off, lighting on.
    rs->log.Clear();
    surface.Render(PRM_SOLID);
    // The list is compared whole and in order, so an added, dropped or moved call of these three
    // kinds fails the test.
    EXPECT_EQ(
        (std::vector<std::string>{
            "SetTexture(0)", "SetRenderFlag(2, 0)", "SetRenderFlag(32, 1)", "SetRenderFlag(16, 1)",
            "SetBlendMode(1, 5, 6)", "SetRenderFlag(64, 1)", "SetRenderFlag(2, 0)",
            "SetRenderFlag(128, 1)", "SetBlendMode(1, 5, 6)", "SetRenderFlag(64, 1)",
            "SetRenderFlag(16, 1)", "SetRenderFlag(32, 1)", "SetRenderFlag(1, 0)",
            "SetRenderFlag(1, 2)", "SetRenderFlag(64, 0)", "SetRenderFlag(32, 0)",
            "SetRenderFlag(16, 0)", "SetRenderFlag(8, 0)", "SetRenderFlag(2, 1)"}),
        Calls({"SetTexture", "SetRenderFlag", "SetBlendMode"}));
    surface.SetVisible(0);
    rs->imDraws.clear();
    surface.Render(PRM_SOLID);
    EXPECT_TRUE(rs->imDraws.empty());
}
