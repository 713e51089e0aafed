/*
 * Checks how a vertex format number fixes the stride and the place of each attribute, then fills
 * recording buffers and reads them back. A buffer goes through Create, Lock, writes and Unlock in
 * that order; writing while unlocked, or past the last vertex, throws PException. Drawing is
 * judged from the call log that the recording render system keeps.
 */
#include "Core/PVertexBuffer.h"

#include <gtest/gtest.h>

#include "Core/PColor.h"
#include "Core/PException.h"
#include "Core/PVector.h"
#include "support/RecordingRenderSystem.h"

TEST(PVertexBuffer, StridesAndFieldOffsetsFollowTheFormat)
{
    struct Case
    {
        uint32_t format;
        uint32_t stride;
        int32_t normal, diffuse, texCoord;
    };
    const Case cases[] = {
        {5, 16, -1, 12, -1},  // position, colour
        {13, 24, -1, 12, 16}, // position, colour, texture pair
        {28, 28, -1, 16, 20}, // screen position, colour, texture pair
        {11, 32, 12, -1, 24}, // position, normal, texture pair
        {3, 24, 12, -1, -1},  // position, normal
    };
    for (const Case& c : cases)
    {
        const PVertexLayout layout(c.format);
        EXPECT_EQ(c.stride, PRSVertexStride(c.format)) << c.format;
        EXPECT_EQ(0, layout.position) << c.format;
        EXPECT_EQ(c.normal, layout.normal) << c.format;
        EXPECT_EQ(c.diffuse, layout.diffuse) << c.format;
        EXPECT_EQ(c.texCoord, layout.texCoord) << c.format;
    }
}

TEST(PVertexBuffer, PrimitiveCountsPerType)
{
    struct Case
    {
        uint32_t type, vertices, primitives;
    };
    // Spare vertices are dropped: 7 in a triangle list make 7 / 3 = 2. A fan of 2 gives 0 instead
    // of wrapping below zero, and the unlisted type 99 returns the vertex count itself.
    const Case cases[] = {
        {PRS_POINTLIST, 7, 7},   {PRS_LINELIST, 7, 3},     {PRS_LINESTRIP, 7, 6},
        {PRS_LINESTRIP, 1, 0},   {PRS_TRIANGLELIST, 7, 2}, {PRS_TRIANGLESTRIP, 7, 5},
        {PRS_TRIANGLEFAN, 2, 0}, {PRS_TRIANGLEFAN, 5, 3},  {99, 4, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.primitives, PRSPrimitiveCount(c.type, c.vertices))
            << c.type << " with " << c.vertices;
    }
}

TEST(PVertexBuffer, ColoursPackAlphaRedGreenBlueFromTheTop)
{
    // Each channel is scaled by 255: 0.2 gives 51 (0x33), and an alpha of 0.503 gives 128 (0x80).
    EXPECT_EQ(0xff336699u, PRSPackColor(PRGBA(0.2f, 0.4f, 0.6f, 1.0f)));
    EXPECT_EQ(0x80ff0000u, PRSPackColor(PRGBA(1.0f, 0.0f, 0.0f, 0.503f)));
    // Out-of-range channels stay in their own byte.
    EXPECT_EQ(0x00ff00ffu, PRSPackColor(PRGBA(2.0f, -1.0f, 7.0f, -0.5f)));
}

TEST(PVertexBuffer, AFilledBufferHoldsEachAttributeInItsPlace)
{
    RecordingLog log;
    RecordingVertexBuffer vb(log);
    vb.Create(2, 13, 0);
    vb.Lock();
    // Colour and texture pair go in before the position, because Vertex also steps to the next
    // vertex. Vertex and NextVertex together therefore bring the write position to 2, the end of
    // this buffer.
    vb.Color(PRGBA::RED);
    vb.TexCoord(0.25f, 0.75f);
    vb.Vertex(PVector3(1, 2, 3));
    vb.NextVertex();
    EXPECT_EQ(2u, vb.WritePosition());
    EXPECT_THROW(vb.Vertex(PVector3(0, 0, 0)), PException) << "past the last vertex";
    vb.Unlock();

    EXPECT_EQ(24u, vb.GetStride());
    EXPECT_EQ(3.0f, vb.PositionAt(0).z);
    EXPECT_EQ(0xffff0000u, vb.ColourAt(0));
    EXPECT_EQ(0.75f, vb.TexCoordAt(0).y);
    EXPECT_THROW(vb.Color(PRGBA::RED), PException) << "not locked";
}

TEST(PVertexBuffer, CreateWithNoVerticesMakesNoStorage)
{
    RecordingLog log;
    RecordingVertexBuffer vb(log);
    vb.Create(0, 13, 0);
    EXPECT_FALSE(vb.HasStorage());
    EXPECT_EQ(0u, vb.GetCount());
    EXPECT_THROW(vb.Lock(), PException);
}

TEST(PVertexBuffer, DrawPrimitiveBindsTheBufferAndANullBufferDrawsNothing)
{
    RecordingRenderSystem rs;
    PVertexBuffer* const vb = rs.CreateVertexBuffer();
    vb->Create(3, 28, 1);
    vb->Lock();
    for (int i = 0; i < 3; ++i)
    {
        vb->Vertex2D(PVector2(10.0f * i, 5));
    }
    vb->Unlock();
    rs.DrawPrimitive(PRS_TRIANGLELIST, vb, 0, 1);
    rs.DrawPrimitive(PRS_TRIANGLELIST, nullptr, 0, 1);
    EXPECT_EQ((std::vector<std::string>{"DrawPrimitive(3, buffer, 0, 1)", "VB.Bind(28, 28)",
                                        "DrawPrimitive(3, 0, 0, 1)"}),
              std::vector<std::string>(rs.log.calls.end() - 3, rs.log.calls.end()));
    // Vertex2D takes no depth; the buffer fills in 0.5.
    EXPECT_EQ(0.5f, static_cast<RecordingVertexBuffer*>(vb)->PositionAt(2).z);
    // The buffer from CreateVertexBuffer belongs to the caller.
    delete vb;
}
