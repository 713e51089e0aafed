// The render system's fixed screen-space primitives, drawn straight from memory, and its draw
// from a caller's vertex buffer.
#include <cstring>

#include "Core/PException.h"
#include "Core/PVertexBuffer.h"
#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "Plugins/Direct3Dv81/PD3D81States.h"
#include "Plugins/Direct3Dv81/PD3D81VertexFormat.h"

namespace
{
// Untextured screen vertex: x, y, z, reciprocal w, colour.
struct ScreenVertex
{
    float x, y, z, rhw;
    DWORD colour;
};
// This size is also the stride given to DrawPrimitiveUP, so padding would shift every vertex after
// the first.
static_assert(sizeof(ScreenVertex) == 20, "the device reads 20-byte screen vertices");
// XYZRHW marks positions as already in screen space, so the device applies no transform; the
// fields above stand in the order this format demands.
constexpr DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Textured screen vertex of the sprite quad.
struct SpriteVertex
{
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 28, "the device reads 28-byte sprite vertices");
constexpr DWORD SPRITE_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// The same value at all four corners makes u and v run evenly across the quad, with no
// perspective.
constexpr float SPRITE_RHW = 1.0f;
// Moves a corner from a pixel's centre to its edge, so that a quad covers exactly its pixels.
constexpr float HALF_PIXEL = 0.5f;

ScreenVertex MakeScreenVertex(float x, float y, DWORD colour)
{
    return ScreenVertex{x, y, PRS_SCREEN_Z, PRS_SCREEN_RHW, colour};
}

ScreenVertex MakeScreenVertex(LONG x, LONG y, DWORD colour)
{
    return MakeScreenVertex(static_cast<float>(x), static_cast<float>(y), colour);
}

// Direct3D 8 puts pixel centres on whole coordinates. A sprite from 10 to 12 gets edges at 9.5 and
// 11.5 and so covers pixels 10 and 11; with two texels across, pixel 10 samples at a quarter of
// the width, the middle of the first texel.
SpriteVertex MakeSpriteVertex(LONG x, LONG y, DWORD colour, float u, float v)
{
    return SpriteVertex{static_cast<float>(x) - HALF_PIXEL,
                        static_cast<float>(y) - HALF_PIXEL,
                        PRS_SCREEN_Z,
                        SPRITE_RHW,
                        colour,
                        u,
                        v};
}

// Alpha of 1 or more counts as opaque; the rectangle draws then leave the blend state as they find
// it.
bool IsTranslucent(const PRGBA& colour)
{
    return colour.a < 1.0f;
}

// Blends as colour * alpha + background * (1 - alpha). The caller turns blending off after its
// draw; the two factors stay set.
void BeginTranslucent(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, PD3D81_ON);
}

// A stage-0 filter as it is now, or the fallback when the device cannot say.
DWORD ReadFilter(IDirect3DDevice8* device, D3DTEXTURESTAGESTATETYPE state, DWORD fallback)
{
    DWORD value = 0;
    return SUCCEEDED(device->GetTextureStageState(0, state, &value)) ? value : fallback;
}
} // namespace

// Does nothing without a device. Depth testing and lighting stay off afterwards, and the cull mode
// is not touched, so the winding of a, b and c can decide whether the triangle shows.
void PD3D81RenderSystem::DrawTriangle(const PVector2& a, const PVector2& b, const PVector2& c,
                                      const PRGBA& colourA, const PRGBA& colourB,
                                      const PRGBA& colourC)
{
    if (m_device == nullptr)
    {
        return;
    }
    m_device->SetRenderState(D3DRS_ZENABLE, PD3D81_OFF);
    m_device->SetRenderState(D3DRS_LIGHTING, PD3D81_OFF);
    const ScreenVertex vertices[] = {MakeScreenVertex(a.x, a.y, PRSPackColor(colourA)),
                                     MakeScreenVertex(b.x, b.y, PRSPackColor(colourB)),
                                     MakeScreenVertex(c.x, c.y, PRSPackColor(colourC))};
    m_device->SetVertexShader(SCREEN_FVF);
    // Drawing from memory clears the device's stream 0 source, so a later draw from a buffer has
    // to set it again.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, vertices, sizeof(ScreenVertex));
}

// Uses whatever texture, blending and depth state is set on entry; only the stage-0 filters are
// changed for the draw and then put back.
void PD3D81RenderSystem::DrawSprite(const RECT& dst, float uMin, float vMin, float uMax, float vMax,
                                    const PRGBA& colour, uint32_t flags)
{
    if (m_device == nullptr)
    {
        return;
    }
    const DWORD packed = PRSPackColor(colour);
    // Strip order: the two triangles share the diagonal from the top right to the bottom left
    // corner.
    const SpriteVertex vertices[] = {
        MakeSpriteVertex(dst.left, dst.top, packed, uMin, vMin),
        MakeSpriteVertex(dst.right, dst.top, packed, uMax, vMin),
        MakeSpriteVertex(dst.left, dst.bottom, packed, uMin, vMax),
        MakeSpriteVertex(dst.right, dst.bottom, packed, uMax, vMax),
    };
    // Read before the change so that they can be put back; a filter that cannot be read ends up as
    // its fallback.
    const DWORD minFilter = ReadFilter(m_device, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    const DWORD magFilter = ReadFilter(m_device, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    const DWORD mipFilter = ReadFilter(m_device, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    // Bit 0 of the flags asks for smooth scaling; without it each pixel takes its nearest texel
    // and mip levels are not used.
    const bool bilinear = (flags & 1) != 0;
    const DWORD filter = bilinear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, bilinear ? D3DTEXF_LINEAR : D3DTEXF_NONE);

    m_device->SetVertexShader(SPRITE_FVF);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(SpriteVertex));

    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, minFilter);
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, magFilter);
    m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, mipFilter);
}

// Outlines the rectangle with lines through its right and bottom coordinates: for 10 to 20 the
// right line lies on pixel column 20, one past the last column that FillRect covers.
void PD3D81RenderSystem::DrawRect(const RECT& rect, const PRGBA& colour)
{
    if (m_device == nullptr)
    {
        return;
    }
    m_device->SetRenderState(D3DRS_ZENABLE, PD3D81_OFF);
    const bool translucent = IsTranslucent(colour);
    if (translucent)
    {
        BeginTranslucent(m_device);
    }
    const DWORD packed = PRSPackColor(colour);
    // The first corner is repeated to close the outline: five points make four lines.
    const ScreenVertex vertices[] = {
        MakeScreenVertex(rect.left, rect.top, packed),
        MakeScreenVertex(rect.right, rect.top, packed),
        MakeScreenVertex(rect.right, rect.bottom, packed),
        MakeScreenVertex(rect.left, rect.bottom, packed),
        MakeScreenVertex(rect.left, rect.top, packed),
    };
    m_device->SetVertexShader(SCREEN_FVF);
    m_device->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, vertices, sizeof(ScreenVertex));
    // Blending ends up off even if it was on before the call; depth testing stays off in either
    // case.
    if (translucent)
    {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, PD3D81_OFF);
    }
}

// Fills up to but not including the right and bottom coordinates: from 10 to 20 it covers pixels
// 10 to 19, because a pixel centre on the right or bottom edge is left out.
void PD3D81RenderSystem::FillRect(const RECT& rect, const PRGBA& colour)
{
    if (m_device == nullptr)
    {
        return;
    }
    const bool translucent = IsTranslucent(colour);
    if (translucent)
    {
        BeginTranslucent(m_device);
    }
    m_device->SetRenderState(D3DRS_ZENABLE, PD3D81_OFF);
    m_device->SetRenderState(D3DRS_LIGHTING, PD3D81_OFF);
    const DWORD packed = PRSPackColor(colour);
    const ScreenVertex vertices[] = {
        MakeScreenVertex(rect.left, rect.top, packed),
        MakeScreenVertex(rect.right, rect.top, packed),
        MakeScreenVertex(rect.left, rect.bottom, packed),
        MakeScreenVertex(rect.right, rect.bottom, packed),
    };
    m_device->SetVertexShader(SCREEN_FVF);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(ScreenVertex));
    // Lighting is on after this call whatever it was before, so a caller that needs it off must
    // set it again.
    m_device->SetRenderState(D3DRS_LIGHTING, PD3D81_ON);
    if (translucent)
    {
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, PD3D81_OFF);
    }
}

// Here count is the number of primitives, not of vertices, and start is the first vertex. A null
// buffer is ignored, but a missing device throws, unlike in the screen-space draws above.
void PD3D81RenderSystem::DrawPrimitive(uint32_t type, PVertexBuffer* buffer, uint32_t start,
                                       uint32_t count)
{
    if (buffer == nullptr)
    {
        return;
    }
    // Must come before the draw, which reads from the stream bound at that moment.
    buffer->Bind();
    if (m_device == nullptr ||
        FAILED(m_device->DrawPrimitive(PD3D81PrimitiveType(type), start, count)))
    {
        PTHROW("Direct3D: Cannot draw primitive");
    }
}
