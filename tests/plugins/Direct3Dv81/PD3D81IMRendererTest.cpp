/*
 * Drives the immediate-mode renderer against a recording device and checks the vertex bytes,
 * primitive counts and call failures that result. A batch runs from SetVertexFormat through Begin,
 * the vertices and End, and the draws it causes are read back from the log of the fixture's
 * backend. That log keeps growing, so a test clears it before the calls it wants to count.
 * Numbered vertices carry their index as x, which lets a test tell which vertex a flushed part
 * starts with.
 */
#include "Plugins/Direct3Dv81/PD3D81IMRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/PColor.h"
#include "Core/PVector.h"
#include "support/D3D81Fixture.h"
#include "support/Thrown.h"

class PD3D81IMRendererTest : public D3D81Fixture
{
protected:
    // Init has to come first because the renderer makes its vertex buffer on the device. The log
    // is cleared last to drop the start-up calls; BufferLivesInTheDefaultPoolAcrossModeChanges
    // relies on that when it expects no CreateVertexBuffer before the mode change.
    void SetUp() override
    {
        system->Init(nullptr, 1024, 768, 32, 1, 0, 0);
        system->CreateIMRenderer();
        backend->ClearLog();
    }
    PIMRenderer& Renderer() { return *system->GetIMRenderer(); }

    // A batch of count vertices whose x is their index.
    void DrawNumbered(uint32_t format, uint32_t type, uint32_t count)
    {
        Renderer().SetVertexFormat(format);
        Renderer().Begin(type);
        for (uint32_t i = 0; i < count; ++i)
        {
            // A float holds these small integers exactly, so a later read of 2046.0 at the start
            // of a part names vertex 2046 without rounding.
            Renderer().Vertex(PVector3(static_cast<float>(i), 0.0f, 0.0f));
        }
        Renderer().End();
    }
};

// The formats are plain numbers to pin the bit values: 1 is position, 2 normal, 4 colour and 8
// texture coordinates. Format 13 is 1 + 4 + 8, so 12 position bytes, 4 colour bytes and 8 texture
// bytes make the stride of 24.
TEST_F(PD3D81IMRendererTest, VertexFieldsLieWhereTheFormatPutsThem)
{
    struct Case
    {
        uint32_t format;
        UINT stride;
        DWORD fvf;
        int position, normal, colour, texCoord; // -1: absent
    };
    const Case cases[] = {
        {3, 24, D3DFVF_XYZ | D3DFVF_NORMAL, 0, 12, -1, -1},
        {5, 16, D3DFVF_XYZ | D3DFVF_DIFFUSE, 0, -1, 12, -1},
        {11, 32, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 0, 12, -1, 24},
        {13, 24, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, -1, 12, 16},
        {15, 36, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, 12, 24, 28},
        {1, 12, D3DFVF_XYZ, 0, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        backend->ClearLog();
        Renderer().SetVertexFormat(c.format);
        Renderer().Begin(PRS_TRIANGLELIST);
        for (int i = 0; i < 3; ++i)
        {
            // All fields are given whatever the format holds. A format without one of them must
            // drop it and not shift the fields that follow. Vertex comes last because it completes
            // the vertex from the values set before it.
            Renderer().Normal(PVector3(0.0f, 1.0f, 0.0f));
            Renderer().Color(PRGBA(1.0f, 0.5f, 0.25f, 1.0f));
            Renderer().TexCoord(0.25f, 0.75f);
            Renderer().Vertex(PVector3(10.0f + i, 20.0f, 30.0f));
        }
        Renderer().End();

        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const auto& drawn = draws[0];
        EXPECT_EQ(drawn.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(drawn.primitiveCount, 1u);
        EXPECT_EQ(drawn.stride, c.stride);
        EXPECT_EQ(drawn.fvf, c.fvf);
        ASSERT_EQ(drawn.vertices.size(), 3u * c.stride);
        // The third vertex is read because a wrong stride shows up there. Its x is 10 + 2 = 12,
        // and its z lies eight bytes further on.
        const size_t last = 2u * c.stride;
        EXPECT_EQ(FloatAt(drawn.vertices, last + c.position), 12.0f);
        EXPECT_EQ(FloatAt(drawn.vertices, last + c.position + 8), 30.0f);
        if (c.normal >= 0)
        {
            EXPECT_EQ(FloatAt(drawn.vertices, last + c.normal + 4), 1.0f);
        }
        if (c.colour >= 0)
        {
            // Colour parts are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F, 0.25
            // gives 63.75 and so 3F.
            EXPECT_EQ(DwordAt(drawn.vertices, last + c.colour), 0xFFFF7F3Fu);
        }
        if (c.texCoord >= 0)
        {
            EXPECT_EQ(FloatAt(drawn.vertices, last + c.texCoord), 0.25f);
            EXPECT_EQ(FloatAt(drawn.vertices, last + c.texCoord + 4), 0.75f);
        }
    }
}

// Vertex2D takes only x and y and supplies the depth 0.5 and the reciprocal w 0.01 itself. With 16
// position bytes, the colour lies at 16 and the texture coordinates at 20, which makes 28 bytes.
TEST_F(PD3D81IMRendererTest, ScreenVerticesCarryDepthAndReciprocalW)
{
    Renderer().SetVertexFormat(PRS_VF_XYZRHW | PRS_VF_DIFFUSE | PRS_VF_TEX1);
    Renderer().Begin(PRS_POINTLIST);
    Renderer().Color(PRGBA::WHITE);
    Renderer().TexCoord(1.0f, 0.5f);
    Renderer().Vertex2D(PVector2(100.0f, 50.0f));
    Renderer().End();

    // A screen position given to a 3D format keeps its twelve bytes and leaves the colour be.
    Renderer().SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE);
    Renderer().Begin(PRS_POINTLIST);
    Renderer().Color(PRGBA(0.0f, 0.0f, 1.0f, 1.0f));
    Renderer().Vertex2D(PVector2(7.0f, 8.0f));
    Renderer().End();

    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(draws[0].stride, 28u);
    EXPECT_EQ(FloatAt(draws[0].vertices, 0), 100.0f);
    EXPECT_EQ(FloatAt(draws[0].vertices, 8), 0.5f);
    EXPECT_EQ(FloatAt(draws[0].vertices, 12), 0.01f);
    EXPECT_EQ(DwordAt(draws[0].vertices, 16), 0xFFFFFFFFu);
    EXPECT_EQ(FloatAt(draws[0].vertices, 20), 1.0f);
    EXPECT_EQ(FloatAt(draws[1].vertices, 8), 0.5f);
    // In the 3D format the colour starts at byte 12, just where a reciprocal w would land if it
    // were written, so an intact blue proves that it was left out.
    EXPECT_EQ(DwordAt(draws[1].vertices, 12), 0xFF0000FFu);
}

// Each count here is one short of a first primitive, or zero. Type 9 is no known primitive type,
// so even twelve vertices of it draw nothing.
TEST_F(PD3D81IMRendererTest, EmptyOrIncompleteBatchesDrawNothing)
{
    const uint32_t types[] = {0, 1, 2, 3, 4, 5, 9};
    for (uint32_t type : types)
    {
        DrawNumbered(PRS_VF_XYZ, type, 0);
    }
    DrawNumbered(PRS_VF_XYZ, PRS_LINELIST, 1);
    DrawNumbered(PRS_VF_XYZ, PRS_LINESTRIP, 1);
    DrawNumbered(PRS_VF_XYZ, PRS_TRIANGLELIST, 2);
    DrawNumbered(PRS_VF_XYZ, PRS_TRIANGLESTRIP, 2);
    DrawNumbered(PRS_VF_XYZ, PRS_TRIANGLEFAN, 2);
    DrawNumbered(PRS_VF_XYZ, 9, 12);
    EXPECT_TRUE(Draws().empty());
    // An empty batch has to stop before it binds the buffer, not merely skip the draw.
    EXPECT_EQ(backend->CountCalls("SetStreamSource"), 0u);
}

// Vertices left over at the end of a list are dropped: 5 line vertices make 2 lines and 8 triangle
// vertices make 2 triangles. Strips and fans lose only the vertices that start them, so 5 strip
// vertices make 3 triangles.
TEST_F(PD3D81IMRendererTest, PrimitiveCountsAndTypesPerBatch)
{
    struct Case
    {
        uint32_t type, count;
        D3DPRIMITIVETYPE deviceType;
        UINT primitives;
    };
    const Case cases[] = {
        {PRS_POINTLIST, 5, D3DPT_POINTLIST, 5},
        {PRS_LINELIST, 5, D3DPT_LINELIST, 2},
        {PRS_LINESTRIP, 5, D3DPT_LINESTRIP, 4},
        {PRS_TRIANGLELIST, 8, D3DPT_TRIANGLELIST, 2},
        {PRS_TRIANGLESTRIP, 5, D3DPT_TRIANGLESTRIP, 3},
        {PRS_TRIANGLEFAN, 6, D3DPT_TRIANGLEFAN, 4},
    };
    for (const Case& c : cases)
    {
        backend->ClearLog();
        DrawNumbered(PRS_VF_XYZ, c.type, c.count);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.type;
        EXPECT_EQ(draws[0].type, c.deviceType) << c.type;
        EXPECT_EQ(draws[0].primitiveCount, c.primitives) << c.type;
    }
}

// A part holds 2046 vertices, which divides by both 2 and 3, so a flush never splits a line or
// triangle of a list. Exactly 2046 vertices must give one draw of 682 triangles and no empty
// second one; 2049 leave one triangle, which starts with vertex 2046.
TEST_F(PD3D81IMRendererTest, ListsFlushWholeAtTheBatchLimit)
{
    DrawNumbered(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1, PRS_TRIANGLELIST, 2046);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveCount, 682u);

    backend->ClearLog();
    DrawNumbered(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1, PRS_TRIANGLELIST, 2049);
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitiveCount, 682u);
    EXPECT_EQ(draws[1].primitiveCount, 1u);
    EXPECT_EQ(FloatAt(draws[1].vertices, 0), 2046.0f);
    // Every part is locked afresh with discard.
    const auto locks = backend->CallsNamed("VertexBufferLock");
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[1].args[3], static_cast<double>(D3DLOCK_DISCARD));
}

// After a flush the new part must repeat the vertices that the next primitive shares with the old
// one: the last two for a triangle strip, the first and the last for a fan, the last for a line
// strip. The strip's second part thus has 2 repeated and 954 new vertices, and 2044 + 954 gives
// the 2998 triangles of an unbroken strip of 3000.
TEST_F(PD3D81IMRendererTest, StripsFansAndLineStripsGoOnAcrossAFlush)
{
    struct Case
    {
        uint32_t type;
        UINT first, second;        // primitives of the two parts
        float secondStartsWith[2]; // x of the first two vertices of the second part
    };
    const Case cases[] = {
        {PRS_TRIANGLESTRIP, 2044, 954, {2044.0f, 2045.0f}},
        {PRS_TRIANGLEFAN, 2044, 954, {0.0f, 2045.0f}},
        {PRS_LINESTRIP, 2045, 954, {2045.0f, 2046.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        backend->ClearLog();
        DrawNumbered(PRS_VF_XYZ | PRS_VF_DIFFUSE, c.type, 3000);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].primitiveCount, c.first);
        EXPECT_EQ(draws[1].primitiveCount, c.second);
        EXPECT_EQ(FloatAt(draws[1].vertices, 0), c.secondStartsWith[0]);
        EXPECT_EQ(FloatAt(draws[1].vertices, 16), c.secondStartsWith[1]);
    }
}

// At 36 bytes a vertex, 2046 vertices would take 73656 bytes, more than the 65536 of the buffer.
// The flush must therefore come earlier for wide formats, at no more than 1820 vertices.
TEST_F(PD3D81IMRendererTest, WideFormatsFlushBeforeTheBufferOverflows)
{
    const uint32_t formats[] = {PRS_VF_XYZ | PRS_VF_NORMAL | PRS_VF_DIFFUSE | PRS_VF_TEX1,
                                PRS_VF_XYZRHW | PRS_VF_NORMAL | PRS_VF_DIFFUSE | PRS_VF_TEX1};
    for (uint32_t format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        backend->ClearLog();
        DrawNumbered(format, PRS_TRIANGLELIST, 6000);
        UINT triangles = 0;
        for (const auto& drawn : Draws())
        {
            EXPECT_LE(drawn.vertices.size(), PD3D81IMRenderer::BUFFER_SIZE);
            triangles += drawn.primitiveCount;
        }
        // 6000 vertices are 2000 triangles; a smaller sum would mean that a flush lost or split
        // one.
        EXPECT_EQ(triangles, 2000u);
    }
}

TEST_F(PD3D81IMRendererTest, DeviceFailuresThrowTheirMessages)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"SetStreamSource", "Direct3D: Cannot set stream source"},
        {"SetVertexShader", "Direct3D: Cannot set vertex shader"},
        {"DrawPrimitive", "Direct3D: Cannot draw primitive"},
        {"VertexBufferLock", "Direct3D: Unable to lock vertexbuffer"},
    };
    for (const Case& c : cases)
    {
        // One failure is armed for each case, so the next batch runs normally. The renderer must
        // be usable again after each throw, since no case sets it up anew.
        backend->FailCall(c.call, 1, D3DERR_INVALIDCALL);
        EXPECT_EQ(ThrownMessage([&] { DrawNumbered(PRS_VF_XYZ, PRS_TRIANGLELIST, 3); }), c.message);
    }
    DrawNumbered(PRS_VF_XYZ, PRS_TRIANGLELIST, 3);
    // The log was not cleared in the loop, so a single draw also shows that none of the four
    // failed batches drew.
    EXPECT_EQ(Draws().size(), 1u);
    // A batch begun over an open one that cannot lock the buffer leaves nothing open: its end
    // unlocks nothing and draws nothing.
    Renderer().Begin(PRS_TRIANGLELIST);
    Renderer().Vertex(PVector3(1.0f, 2.0f, 3.0f));
    backend->FailCall("VertexBufferLock", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { Renderer().Begin(PRS_LINELIST); }),
              "Direct3D: Unable to lock vertexbuffer");
    backend->ClearLog();
    Renderer().End();
    EXPECT_EQ(backend->Lines(), std::vector<std::string>{});
}

TEST_F(PD3D81IMRendererTest, BufferLivesInTheDefaultPoolAcrossModeChanges)
{
    // Read before the mode change, this list must be empty, so the one creation found afterwards
    // belongs to the reset. Direct3D 8 refuses to reset a device while default-pool buffers exist,
    // hence the release and the new buffer.
    const auto made = backend->CallsNamed("CreateVertexBuffer");
    system->ChangeMode(nullptr, 800, 600, 1);
    const auto created = backend->CallsNamed("CreateVertexBuffer");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Text(), "CreateVertexBuffer(65536, " +
                                     std::to_string(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC) +
                                     ", 0, " + std::to_string(D3DPOOL_DEFAULT) + ")");
    EXPECT_TRUE(made.empty());

    // A batch after the reset shows that the renderer draws from the new buffer and kept no
    // pointer to the old one.
    DrawNumbered(PRS_VF_XYZ, PRS_TRIANGLELIST, 3);
    EXPECT_EQ(Draws().size(), 1u);

    backend->FailCall("CreateVertexBuffer", 1, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ThrownMessage([&] { system->CreateIMRenderer(); }),
              "Couldn't create vertex buffer for the immediate renderer");
}
