/*
 * Draws the engine's simple shapes and sprites through the render system and tracks which view is
 * current. SetView loads a view's viewport and matrices into the render system, and SetDefaultView
 * goes through it after taking ownership. Boxes and arrows are sent as coloured line lists to the
 * immediate renderer with lighting off, while progress bars are textured sprites in device
 * coordinates. The drawing methods change shared render state, so the order of the state calls
 * around each draw matters.
 */
#include "Core/PRenderHelper.h"

#include "Core/PAABox.h"
#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PIMRenderer.h"
#include "Core/PInput.h"
#include "Core/PMatrix.h"
#include "Core/PRenderSystem.h"
#include "Core/PSprite.h"
#include "Core/PTexture.h"
#include "Core/PVector.h"
#include "Core/PView.h"

namespace
{
// Box edges as pairs of corner numbers (PAxisAlignedBox::GetCorner): the top square, the bottom
// square, then the four uprights.
constexpr uint32_t BOX_EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// A bracket runs a quarter of the edge along each axis.
constexpr float BRACKET_SHARE = 0.25f;
// Below this length the arrow counts as vertical and its barbs are built from the z axis.
constexpr float VERTICAL_SIDE = 0.01f;

// Takes a copy, because Normalize works in place and the caller's vector must keep its length.
PVector3 Normalised(PVector3 v)
{
    return v.Normalize();
}
} // namespace

PRenderHelper::PRenderHelper(PRenderSystem* renderSystem) : m_renderSystem(renderSystem) {}

// Defined here because deleting the default view through unique_ptr needs the complete PView,
// which the header only declares.
PRenderHelper::~PRenderHelper() = default;

void PRenderHelper::SetView(PView* view, int scaled)
{
    // A null view leaves the render system and m_currentView as they were.
    if (view == nullptr)
    {
        return;
    }
    m_renderSystem->SetViewport(view->GetRect(), scaled);
    m_renderSystem->SetTransform(PRS_PROJECTION, view->GetProjMatrix());
    m_renderSystem->SetTransform(PRS_VIEW, view->GetViewMatrix());
    m_renderSystem->SetTransform(PRS_WORLD, PMatrix4::IDENTITY);
    m_currentView = view;
}

void PRenderHelper::SetDefaultView(PView* view)
{
    // The view it already holds is made current again, not deleted under its users.
    if (view != m_defaultView.get())
    {
        // The reset below deletes the old default view, so a current pointer to it must go first.
        // With a null view SetView returns early, and m_currentView then stays null instead of
        // dangling.
        if (m_currentView == m_defaultView.get())
        {
            m_currentView = nullptr;
        }
        m_defaultView.reset(view);
    }
    SetView(view, 1);
}

PVector2 PRenderHelper::GetMousePos() const
{
    PIMouseDevice* const mouse = pcore::CoreMouse();
    if (mouse == nullptr)
    {
        return PVector2::ZERO;
    }
    return PVector2(static_cast<float>(mouse->GetX()), static_cast<float>(mouse->GetY()));
}

void PRenderHelper::DrawMouseCursor(const char* texture, const PRGBA& colour)
{
    // Without this test GetMousePos would answer (0, 0) and a cursor would appear there.
    if (pcore::CoreMouse() == nullptr)
    {
        return;
    }
    PSprite2D(texture).Render(GetMousePos(), colour, 0);
}

void PRenderHelper::DrawSprite2D(const char* texture, const PVector2& pos, const PRGBA& colour,
                                 uint32_t flags)
{
    PSprite2D(texture).Render(pos, colour, flags);
}

void PRenderHelper::RenderAxisAlignedBox(const PAxisAlignedBox& box, const PRGBA& colour,
                                         const PMatrix4& m, int style)
{
    // Returns before lighting is touched, so an empty box leaves the render state alone.
    if (box.IsNull() != 0)
    {
        return;
    }
    PIMRenderer& im = *m_renderSystem->GetIMRenderer();
    m_renderSystem->SetRenderFlag(PRS_LIGHTING, 0);
    im.SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE);
    im.Begin(PRS_LINELIST);
    // The end points are transformed here, one by one, so corners and brackets can be worked out
    // along the box's own axes even when m rotates it.
    const auto line = [&](const PVector3& a, const PVector3& b)
    {
        im.Color(colour);
        im.Vertex(a * m);
        im.Color(colour);
        im.Vertex(b * m);
    };
    if (style == 0)
    {
        for (const auto& edge : BOX_EDGES)
        {
            line(box.GetCorner(edge[0]), box.GetCorner(edge[1]));
        }
    }
    else
    {
        const PVector3 centre = box.GetCenter();
        // With an edge from 0 to 8 the centre is 4 and the reach 2: the corner at 0 draws to 2,
        // the corner at 8 draws back to 6. A flat axis has reach 0 and gives lines of no length.
        const PVector3 reach = box.GetSize() * BRACKET_SHARE;
        for (uint32_t corner = 0; corner < 8; ++corner)
        {
            const PVector3 p = box.GetCorner(corner);
            // Towards the inside of the box along each axis.
            const float sx = p.x <= centre.x ? 1.0f : -1.0f;
            const float sy = p.y <= centre.y ? 1.0f : -1.0f;
            const float sz = p.z <= centre.z ? 1.0f : -1.0f;
            line(p, p + PVector3(sx * reach.x, 0, 0));
            line(p, p + PVector3(0, sy * reach.y, 0));
            line(p, p + PVector3(0, 0, sz * reach.z));
        }
    }
    im.End();
    m_renderSystem->SetRenderFlag(PRS_LIGHTING, 1);
}

void PRenderHelper::RenderArrow(const PVector3& from, const PVector3& to, const PRGBA& fromColour,
                                const PRGBA& toColour, float size)
{
    PIMRenderer& im = *m_renderSystem->GetIMRenderer();
    m_renderSystem->SetRenderFlag(PRS_LIGHTING, 0);
    const PVector3 d = to - from;
    // The length of this product is the horizontal extent of d. For d = (0, 5, 0) it is zero and
    // gives no direction, so the z axis steps in and yields (5, 0, 0).
    PVector3 side = CrossProduct(d, PVector3::UNIT_Y);
    if (side.length() < VERTICAL_SIDE)
    {
        side = CrossProduct(d, PVector3::UNIT_Z);
    }
    const PVector3 n = Normalised(d);
    // The four barbs lean back from the tip at the same angle.
    const PVector3 barbs[4] = {side, -side, CrossProduct(d, side), CrossProduct(-d, side)};

    im.SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE);
    im.Begin(PRS_LINELIST);
    im.Color(fromColour);
    im.Vertex(from);
    im.Color(toColour);
    im.Vertex(to);
    for (const PVector3& barb : barbs)
    {
        // One part outwards and two parts back puts each barb about 27 degrees off the shaft. The
        // inner normalising is needed because the barb vectors differ in length with d; the outer
        // one makes each barb exactly size long.
        const PVector3 direction = Normalised(Normalised(barb) - 2.0f * n);
        im.Color(toColour);
        im.Vertex(to);
        im.Color(toColour);
        im.Vertex(to + size * direction);
    }
    im.End();
    // Lighting is switched on whatever it was before the call, so a caller that wants it off must
    // set it again.
    m_renderSystem->SetRenderFlag(PRS_LIGHTING, 1);
}

void PRenderHelper::RenderProgressBar(int32_t x, int32_t y, int32_t width, const char* texture,
                                      float fraction, const PRGBA& colour)
{
    PTextureMgr* const textures = m_renderSystem->GetTextureMgr();
    PTexture* const image = textures != nullptr ? textures->ForceFind(texture, 0) : nullptr;
    if (image == nullptr)
    {
        return;
    }
    textures->SetTexture(image);
    const float length = static_cast<float>(width) * fraction;
    const PVector2 scale = m_renderSystem->GetScale();
    // DrawSprite is given device coordinates, hence the scaling. The extra half unit widens only
    // the right edge and is left out of the texture range below.
    const PRect device(static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y,
                       (static_cast<float>(x) + length + 0.5f) * scale.x,
                       static_cast<float>(y + static_cast<int32_t>(image->GetHeight())) * scale.y);
    m_renderSystem->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    m_renderSystem->SetRenderFlag(PRS_ALPHABLEND, 1);
    // The texture range ends at length over image width: width 100 at fraction 0.5 with an image
    // 200 wide gives 50 / 200 = 0.25, the first quarter of the image.
    m_renderSystem->DrawSprite(device, 0.0f, 0.0f, length / static_cast<float>(image->GetWidth()),
                               1.0f, colour, 0);
    m_renderSystem->SetRenderFlag(PRS_ALPHABLEND, 0);
    textures->SetTexture(nullptr);
}
