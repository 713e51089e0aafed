/*
 * Drives an immediate-mode renderer whose finished batches are recorded instead of drawn, then
 * compares the recorded vertices, formats and calls. Each test sets a vertex format, opens a batch
 * with a primitive type, adds vertices and closes it, because the draw appears at the closing call
 * or when a long batch is flushed.
 */
#include "Core/PIMRenderer.h"

#include <gtest/gtest.h>

#include "Core/PColor.h"
#include "Core/PVector.h"
#include "support/RecordingRenderSystem.h"

namespace
{
class PIMRendererTest : public testing::Test
{
protected:
    // The renderer is built from the log and the draw list, so both are declared before it.
    RecordingLog log;
    std::vector<RecordedBatch> draws;
    RecordingIMRenderer im{log, draws};
};
} // namespace

TEST_F(PIMRendererTest, ABatchWithoutAWholePrimitiveDrawsNothing)
{
    im.SetVertexFormat(5);
    im.Begin(PRS_LINELIST);
    im.End();
    EXPECT_TRUE(draws.empty());

    im.Begin(PRS_LINELIST);
    // Three vertices make one line and leave one over. The batch still records all three, but
    // counts one primitive.
    for (int i = 0; i < 3; ++i)
    {
        im.Color(PRGBA::GREEN);
        im.Vertex(PVector3(static_cast<float>(i), 0, 0));
    }
    im.End();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(1u, draws[0].PrimitiveCount());
    EXPECT_EQ(0xff00ff00u, draws[0].vertices[2].colour);
    EXPECT_EQ((std::vector<std::string>{"IM.SetVertexFormat(5)", "IM.Begin(1)", "IM.End()",
                                        "IM.Begin(1)", "IM.End()", "IM.Draw(1, 3)"}),
              log.calls);
}

TEST_F(PIMRendererTest, ALongLineListIsFlushedOnMultiplesOfSixAndArrivesWhole)
{
    im.SetVertexFormat(5);
    im.Begin(PRS_LINELIST);
    // 2046 is 6 * 341, so a flush splits neither lines (2 vertices) nor triangles (3). 5000
    // vertices arrive as 2046 + 2046 + 908, which is 1023 + 1023 + 454 = 2500 lines.
    for (int i = 0; i < 5000; ++i)
    {
        im.Vertex(PVector3(static_cast<float>(i), 0, 0));
    }
    im.End();
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ(2046u, draws[0].vertices.size());
    EXPECT_EQ(2046u, draws[1].vertices.size());
    EXPECT_EQ(908u, draws[2].vertices.size());
    EXPECT_EQ(2500u,
              draws[0].PrimitiveCount() + draws[1].PrimitiveCount() + draws[2].PrimitiveCount());
    EXPECT_EQ(2046.0f, draws[1].vertices[0].position.x);
}

TEST_F(PIMRendererTest, ScreenVerticesSitAtHalfDepthWithAFixedReciprocalW)
{
    im.SetVertexFormat(28);
    im.Begin(PRS_TRIANGLESTRIP);
    im.TexCoord(1, 0);
    im.Vertex2D(PVector2(10, 20));
    im.Vertex2D(PVector2(30, 20));
    im.Vertex2D(PVector2(10, 40));
    im.End();
    ASSERT_EQ(1u, draws.size());
    const RecordedVertex& first = draws[0].vertices[0];
    EXPECT_EQ(0.5f, first.position.z);
    EXPECT_EQ(0.01f, first.rhw);
    EXPECT_EQ(1.0f, first.u);
    EXPECT_EQ(0.0f, draws[0].vertices[1].u) << "attributes belong to one vertex";
    EXPECT_EQ(28u, draws[0].format);
}
