/*
 * Checks the render system's own drawing calls by the vertices they send and the device states
 * they set. Each draw is recorded with a copy of the states in force at that moment, so a test can
 * compare the states during the draw with those left behind after it. The screen shapes use
 * vertices with depth and reciprocal w filled in, so offsets into the bytes follow from strides of
 * 20 without and 28 with texture coordinates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/PColor.h"
#include "Core/PVector.h"
#include "Core/PVertexBuffer.h"
#include "support/D3D81Fixture.h"
#include "support/Thrown.h"

class PD3D81PrimitivesTest : public D3D81Fixture
{
protected:
    void SetUp() override { Start(); }
};

// DrawTriangle switches lighting and depth test off and does not bring them back: both were on
// before, and both read 0 at the end. A caller that needs them must set them again.
TEST_F(PD3D81PrimitivesTest, TriangleIsOneStripPrimitiveOfScreenVertices)
{
    system->SetRenderFlag(PRS_LIGHTING, 1);
    system->SetRenderFlag(PRS_DEPTHTEST, 1);
    system->DrawTriangle(PVector2(10, 20), PVector2(30, 40), PVector2(50, 60), PRGBA::WHITE,
                         PRGBA(1, 0, 0, 1), PRGBA(0, 0, 1, 0.5f));
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0].primitiveCount, 1u);
    EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    EXPECT_EQ(draws[0].stride, 20u);
    const std::vector<BYTE>& v = draws[0].vertices;
    // Offsets 20 to 36 are the second vertex: x, y, depth, reciprocal w and colour. Offset 56 is 2
    // * 20 + 16, the colour of the third, whose alpha 0.5 is cut to 7F.
    EXPECT_EQ(FloatAt(v, 20), 30.0f);
    EXPECT_EQ(FloatAt(v, 24), 40.0f);
    EXPECT_EQ(FloatAt(v, 28), 0.5f);
    EXPECT_EQ(FloatAt(v, 32), 0.01f);
    EXPECT_EQ(DwordAt(v, 36), 0xFFFF0000u);
    EXPECT_EQ(DwordAt(v, 56), 0x7F0000FFu);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 0u);
}

// The corners lie half a pixel up and left of the rectangle, so 10 becomes 9.5 and 74 becomes
// 73.5. Direct3D 8 puts pixel centres on whole coordinates, and without the shift the texels would
// fall between pixels and blur.
TEST_F(PD3D81PrimitivesTest, SpriteIsAPixelAlignedQuadThatKeepsTheFilters)
{
    system->SetRenderFlag(PRS_BILINEAR, 0);
    const RECT target{10, 20, 74, 52};
    for (uint32_t flags : {0u, 1u})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        backend->ClearLog();
        system->DrawSprite(target, 0.0f, 0.25f, 0.5f, 1.0f, PRGBA(1, 1, 1, 0.5f), flags);

        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draws[0].primitiveCount, 2u);
        EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
        EXPECT_EQ(draws[0].stride, 28u);
        const std::vector<BYTE>& v = draws[0].vertices;
        // Top-left, top-right, bottom-left, bottom-right: x, y, u, v.
        const float corners[4][4] = {{9.5f, 19.5f, 0.0f, 0.25f},
                                     {73.5f, 19.5f, 0.5f, 0.25f},
                                     {9.5f, 51.5f, 0.0f, 1.0f},
                                     {73.5f, 51.5f, 0.5f, 1.0f}};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(FloatAt(v, i * 28), corners[i][0]) << i;
            EXPECT_EQ(FloatAt(v, i * 28 + 4), corners[i][1]) << i;
            EXPECT_EQ(FloatAt(v, i * 28 + 8), 0.5f) << i;
            EXPECT_EQ(FloatAt(v, i * 28 + 12), 1.0f) << i;
            EXPECT_EQ(DwordAt(v, i * 28 + 16), 0x7FFFFFFFu) << i;
            EXPECT_EQ(FloatAt(v, i * 28 + 20), corners[i][2]) << i;
            EXPECT_EQ(FloatAt(v, i * 28 + 24), corners[i][3]) << i;
        }
        const DWORD filter = flags != 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        // These are the filters in force during the draw, chosen by the flag. The three checks
        // after them read the device once DrawSprite has returned, when the point filters set
        // before the loop must be back.
        EXPECT_EQ(draws[0].state->stageStates[0][D3DTSS_MINFILTER], filter);
        EXPECT_EQ(draws[0].state->stageStates[0][D3DTSS_MAGFILTER], filter);
        EXPECT_EQ(draws[0].state->stageStates[0][D3DTSS_MIPFILTER],
                  flags != 0 ? D3DTEXF_LINEAR : D3DTEXF_NONE);
        EXPECT_EQ(StageState(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
        EXPECT_EQ(StageState(D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
        EXPECT_EQ(StageState(D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
    }
}

// DrawSprite reads the three filters in order to restore them. When all three reads fail, it has
// no values to put back and sets linear, linear and none instead, even though point filters were
// in force.
TEST_F(PD3D81PrimitivesTest, SpriteFallsBackToLinearFiltersWhenTheDeviceCannotSay)
{
    system->SetRenderFlag(PRS_BILINEAR, 0);
    FailNext("GetTextureStageState", 3, D3DERR_INVALIDCALL);
    system->DrawSprite(RECT{0, 0, 8, 8}, 0, 0, 1, 1, PRGBA::WHITE, 0);
    EXPECT_EQ(StageState(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(StageState(D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(StageState(D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
}

// Alpha 0.999 must blend already, so the limit is exactly 1. Blending is on for the draw only and
// is off again afterwards, as it was before.
TEST_F(PD3D81PrimitivesTest, RectanglesBlendOnlyBelowFullAlpha)
{
    struct Case
    {
        bool fill;
        float alpha;
        bool blended;
        DWORD lightingAfter; // lighting was on before
    };
    const Case cases[] = {
        {false, 1.0f, false, 1},
        {false, 0.5f, true, 1},
        {true, 1.0f, false, 1},
        {true, 0.999f, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.fill ? "fill" : "outline") << " alpha " << c.alpha);
        // The states are set anew for each case, since the previous rectangle may have changed
        // them. The log is cleared after that, so the count of SetRenderState calls covers the
        // drawing alone.
        system->SetRenderFlag(PRS_LIGHTING, 1);
        system->SetRenderFlag(PRS_ALPHABLEND, 0);
        system->SetRenderFlag(PRS_DEPTHTEST, 1);
        backend->ClearLog();
        const RECT rect{10, 20, 110, 70};
        const PRGBA colour(1.0f, 0.0f, 0.0f, c.alpha);
        if (c.fill)
        {
            system->FillRect(rect, colour);
        }
        else
        {
            system->DrawRect(rect, colour);
        }

        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
        EXPECT_EQ(draws[0].state->renderStates[D3DRS_ALPHABLENDENABLE], c.blended ? 1u : 0u);
        EXPECT_EQ(draws[0].state->renderStates[D3DRS_ZENABLE], 0u);
        if (c.blended)
        {
            EXPECT_EQ(draws[0].state->renderStates[D3DRS_SRCBLEND],
                      static_cast<DWORD>(D3DBLEND_SRCALPHA));
            EXPECT_EQ(draws[0].state->renderStates[D3DRS_DESTBLEND],
                      static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        }
        else
        {
            // An opaque rectangle must not touch the blend states. The depth test goes from on to
            // off, which accounts for the single call of an outline.
            EXPECT_EQ(backend->CountCalls("SetRenderState"), c.fill ? 3u : 1u);
        }
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), c.lightingAfter);
        const std::vector<BYTE>& v = draws[0].vertices;
        if (c.fill)
        {
            EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
            EXPECT_EQ(draws[0].primitiveCount, 2u);
            // Top-left, top-right, bottom-left, bottom-right.
            EXPECT_EQ(FloatAt(v, 40), 10.0f);
            EXPECT_EQ(FloatAt(v, 44), 70.0f);
            EXPECT_EQ(FloatAt(v, 60), 110.0f);
            EXPECT_EQ(FloatAt(v, 64), 70.0f);
        }
        else
        {
            EXPECT_EQ(draws[0].type, D3DPT_LINESTRIP);
            EXPECT_EQ(draws[0].primitiveCount, 4u);
            // Round the corners back to the start.
            EXPECT_EQ(FloatAt(v, 40), 110.0f);
            EXPECT_EQ(FloatAt(v, 44), 70.0f);
            EXPECT_EQ(FloatAt(v, 80), 10.0f);
            EXPECT_EQ(FloatAt(v, 84), 20.0f);
        }
    }
}

// FillRect ends by switching lighting on whatever it was before, so code that draws unlit after it
// must switch lighting off again. DrawRect does not change it.
TEST_F(PD3D81PrimitivesTest, FillRectLeavesLightingOnAndDrawRectLeavesItAlone)
{
    system->SetRenderFlag(PRS_LIGHTING, 0);
    system->DrawRect(RECT{0, 0, 4, 4}, PRGBA::WHITE);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    system->FillRect(RECT{0, 0, 4, 4}, PRGBA::WHITE);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);
}

// Types 0 to 5 map in order to the device's types, and an unknown number falls back to a point
// list. The start is counted in vertices: 3 makes the draw begin at the vertex whose x is 3. Two
// triangles of a list need vertices 3 to 8, which the twelve made here cover.
TEST_F(PD3D81PrimitivesTest, DrawPrimitiveBindsTheBufferAndMapsTheType)
{
    std::unique_ptr<PVertexBuffer> buffer(system->CreateVertexBuffer());
    buffer->Create(12, PRS_VF_XYZ | PRS_VF_DIFFUSE, 0);
    buffer->Lock();
    for (int i = 0; i < 12; ++i)
    {
        buffer->Color(PRGBA::WHITE);
        buffer->Vertex(PVector3(static_cast<float>(i), 0, 0));
    }
    buffer->Unlock();
    struct Case
    {
        uint32_t type;
        D3DPRIMITIVETYPE expected;
    };
    const Case cases[] = {{0, D3DPT_POINTLIST},    {1, D3DPT_LINELIST},      {2, D3DPT_LINESTRIP},
                          {3, D3DPT_TRIANGLELIST}, {4, D3DPT_TRIANGLESTRIP}, {5, D3DPT_TRIANGLEFAN},
                          {6, D3DPT_POINTLIST},    {99, D3DPT_POINTLIST}};
    for (const Case& c : cases)
    {
        backend->ClearLog();
        system->DrawPrimitive(c.type, buffer.get(), 3, 2);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.type;
        EXPECT_EQ(draws[0].type, c.expected) << c.type;
        EXPECT_EQ(draws[0].primitiveCount, 2u);
        EXPECT_EQ(draws[0].stride, 16u);
        EXPECT_EQ(FloatAt(draws[0].vertices, 0), 3.0f);
    }

    // A null buffer is skipped before any device call, so no state changes either.
    backend->ClearLog();
    system->DrawPrimitive(PRS_TRIANGLELIST, nullptr, 0, 1);
    EXPECT_TRUE(backend->Calls().empty());

    backend->FailCall("DrawPrimitive", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { system->DrawPrimitive(PRS_TRIANGLELIST, buffer.get(), 0, 1); }),
              "Direct3D: Cannot draw primitive");
}
