/*
 * Shows a grid of heights as a wireframe with a translucent sheet over its cells. SetMap copies
 * the heights and SetSpacing stretches the grid; both rebuild the bounding box from GridPoint,
 * which Render also uses, so box and picture agree. Render transforms each point itself, draws the
 * lines first and the triangles second, and then resets device states.
 */
#include "Core/PSurface.h"

#include "Core/PCore.h"
#include "Core/PIMRenderer.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"

const PVector2 PSurface::DEFAULT_SPACING(2.0f, 2.0f);
const PRGBA PSurface::LINE_COLOUR(0.0f, 0.5f, 0.0f, 1.0f);
const PRGBA PSurface::FILL_COLOUR(0.0f, 1.0f, 0.0f, 0.3f);

PSurface::PSurface(const char* name) : PSceneItem(name)
{
    // Selected and unselected grids therefore look alike until the item's colour is changed,
    // because Render uses m_colour only for a selected surface.
    m_colour = LINE_COLOUR;
}

void PSurface::Destroy()
{
    m_box = PAxisAlignedBox();
    m_width = 0;
    m_height = 0;
    m_spacing = DEFAULT_SPACING;
    m_heights.clear();
}

void PSurface::SetMap(uint32_t width, uint32_t height, const float* heights)
{
    // This also resets the spacing to its default, so SetSpacing has to follow SetMap.
    Destroy();
    if (heights == nullptr)
    {
        return;
    }
    // The caller's block must hold width * height floats, row after row. The cast widens the
    // product where size_t has 64 bits: 70000 x 70000 would overflow 32.
    m_heights.assign(heights, heights + static_cast<size_t>(width) * height);
    m_width = width;
    m_height = height;
    CalcBoundingBox();
}

void PSurface::SetSpacing(const PVector2& spacing)
{
    m_spacing = spacing;
    CalcBoundingBox();
}

// Requires i < m_width and j < m_height. With a width of 4 and a spacing of 2, the point (3, 1)
// has x = 6, z = 2 and the height at index 7.
PVector3 PSurface::GridPoint(uint32_t i, uint32_t j) const
{
    return PVector3(static_cast<float>(i) * m_spacing.x,
                    m_heights[static_cast<size_t>(j) * m_width + i],
                    static_cast<float>(j) * m_spacing.y);
}

void PSurface::CalcBoundingBox()
{
    // The box is in the item's own space, before its transform, and stays as constructed when
    // there is no map.
    m_box = PAxisAlignedBox();
    for (uint32_t j = 0; j < m_height; ++j)
    {
        for (uint32_t i = 0; i < m_width; ++i)
        {
            m_box.Combine(GridPoint(i, j));
        }
    }
}

void PSurface::Render(PRM_STYLE /*style*/)
{
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    if (IsVisible() == 0 || rs == nullptr)
    {
        return;
    }
    rs->GetTextureMgr()->SetTexture(nullptr);
    rs->SetRenderFlag(PRS_LIGHTING, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 1);
    rs->SetRenderFlag(PRS_DEPTHTEST, 1);
    rs->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    rs->SetRenderFlag(PRS_ALPHABLEND, 1);
    const PRGBA lineColour = IsSel() != 0 ? m_colour : LINE_COLOUR;
    SetBlendedStates(*rs);

    const PMatrix4 transform = GetTransformMatrix();
    PIMRenderer* const im = rs->GetIMRenderer();
    const auto vertex = [&](uint32_t i, uint32_t j, const PRGBA& colour)
    {
        im->Color(colour);
        im->Vertex(GridPoint(i, j) * transform);
    };
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE);
    im->Begin(PRS_LINELIST);
    for (uint32_t j = 0; j < m_height; ++j)
    {
        for (uint32_t i = 0; i < m_width; ++i)
        {
            // Each point is joined only to its right and next-row neighbours, so no edge is drawn
            // twice. A 3 x 2 grid gives 4 + 3 = 7 lines.
            if (i + 1 < m_width)
            {
                vertex(i, j, lineColour);
                vertex(i + 1, j, lineColour);
            }
            if (j + 1 < m_height)
            {
                vertex(i, j, lineColour);
                vertex(i, j + 1, lineColour);
            }
        }
    }
    im->End();

    // The sheet shows from both sides.
    rs->SetRenderFlag(PRS_CULLING, PRS_CULL_NONE);
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE);
    im->Begin(PRS_TRIANGLELIST);
    // Written as j + 1 < m_height because m_height - 1 would wrap to a huge number for an empty
    // map.
    for (uint32_t j = 0; j + 1 < m_height; ++j)
    {
        for (uint32_t i = 0; i + 1 < m_width; ++i)
        {
            // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1).
            vertex(i, j, m_fillColour);
            vertex(i + 1, j, m_fillColour);
            vertex(i + 1, j + 1, m_fillColour);
            vertex(i, j, m_fillColour);
            vertex(i + 1, j + 1, m_fillColour);
            vertex(i, j + 1, m_fillColour);
        }
    }
    im->End();

    // These are fixed values, not the states found on entry, so a caller that needs others must
    // set them again.
    rs->SetRenderFlag(PRS_CULLING, PRS_CULL_CCW);
    rs->SetRenderFlag(PRS_ALPHABLEND, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_ALPHATEST, 0);
    rs->SetRenderFlag(PRS_LIGHTING, 1);
}
