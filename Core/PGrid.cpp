/*
 * Draws a reference grid as immediate-mode lines and snaps points to a lattice of the same step.
 * Render sets the states, opens one line list and picks a path: a perspective camera gets a flat
 * grid over x and z, while an orthographic one gets a grid in the plane it faces, sized to the
 * visible area. Both paths turn a range of coordinates into whole-number lattice indices, choose
 * each line's colour by its index, and pass the ends to Line, which adds the origin. The drawing
 * helpers rely on Render's Begin and End around them.
 */
#include "Core/PGrid.h"

#include <cmath>
#include <cstdlib>

#include "Core/PCamera.h"
#include "Core/PIMRenderer.h"
#include "Core/PMath.h"
#include "Core/PRenderSystem.h"
#include "Core/PTools.h"

namespace
{
constexpr float DEFAULT_STEP = 3.0f;
constexpr float DEFAULT_EXTENT = 180.0f;
constexpr uint32_t DEFAULT_MAJOR_INTERVAL = 10;
// Packed red, green, blue, alpha from the lowest byte up.
constexpr uint32_t MINOR_GREY = 0xFF5C5C5Cu; // 92 / 255
constexpr uint32_t MAJOR_GREY = 0xFF444444u; // 68 / 255
constexpr uint32_t AXIS_BLACK = 0xFF000000u;
// With adaptive spacing the larger half extent, in steps of the spacing, stays at or below
// this: beyond it the spacing grows tenfold.
constexpr float ADAPTIVE_LIMIT = 120.0f;
constexpr float ADAPTIVE_FACTOR = 10.0f;

constexpr int AXIS_X = 0;
constexpr int AXIS_Y = 1;
constexpr int AXIS_Z = 2;

float& At(PVector3& v, int axis)
{
    return axis == AXIS_X ? v.x : (axis == AXIS_Y ? v.y : v.z);
}

float At(const PVector3& v, int axis)
{
    return axis == AXIS_X ? v.x : (axis == AXIS_Y ? v.y : v.z);
}

// The lattice indices from lo to hi at that spacing, truncated toward zero. A range that is not
// finite (a zero step or a degenerate projection) has no lines.
bool IndexRange(float lo, float hi, float spacing, int64_t& first, int64_t& last)
{
    // A range of -7 to 8 at spacing 3 gives indices -2 to 2, whose lines at -6 to 6 all lie
    // inside; a range of 7 to 14 gives 2 to 4, so the first line, at 6, lies just before it.
    const float from = lo / spacing;
    const float to = hi / spacing;
    if (!std::isfinite(from) || !std::isfinite(to))
    {
        return false;
    }
    first = PTruncToInt32(from);
    last = PTruncToInt32(to);
    return true;
}

bool IsMajor(int64_t index, uint32_t interval)
{
    // An interval of 0 means no major lines and must be tested first, since the remainder would
    // divide by zero. Index 0 counts as major for any other interval, so callers treat the axis
    // line separately.
    return interval != 0 && std::llabs(index) % interval == 0;
}
} // namespace

PGrid::PGrid()
    : step(DEFAULT_STEP), origin(PVector3::ZERO), minorColor(MINOR_GREY), majorColor(MAJOR_GREY),
      axisColor(AXIS_BLACK), extent(DEFAULT_EXTENT), majorIntervalX(DEFAULT_MAJOR_INTERVAL),
      majorIntervalY(DEFAULT_MAJOR_INTERVAL), majorIntervalZ(DEFAULT_MAJOR_INTERVAL),
      flags(ADAPTIVE_SPACING)
{
}

PVector3 PGrid::Snap(const PVector3& point) const
{
    return PTools::PSnap(step, point, origin);
}

void PGrid::Render(PRenderSystem* renderSystem, PCamera* camera) const
{
    renderSystem->SetRenderFlag(PRS_LIGHTING, 0);
    renderSystem->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    renderSystem->SetRenderFlag(PRS_ALPHABLEND, 1);
    renderSystem->SetRenderFlag(PRS_DEPTHTEST, 1);
    renderSystem->SetRenderFlag(PRS_DEPTHWRITE, 1);

    PIMRenderer* const im = renderSystem->GetIMRenderer();
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE);
    // Begin and End enclose every branch, including the one that draws nothing for an orientation
    // other than 1, 2 or 3.
    im->Begin(PRS_LINELIST);
    if (camera->GetProjType() == PRS_PERSPECTIVE)
    {
        RenderPerspective(im, camera);
    }
    else
    {
        switch (PTools::GetOrientation(camera->GetDirection()))
        {
        case 1:
            RenderOrthoFrontBack(im, renderSystem, camera);
            break;
        case 2:
            RenderOrthoUpDown(im, renderSystem, camera);
            break;
        case 3:
            RenderOrthoLeftRight(im, renderSystem, camera);
            break;
        default:
            break;
        }
    }
    im->End();

    renderSystem->SetRenderFlag(PRS_ALPHABLEND, 1);
    renderSystem->SetRenderFlag(PRS_LIGHTING, 1);
    renderSystem->SetRenderFlag(PRS_DEPTHTEST, 1);
    renderSystem->SetRenderFlag(PRS_DEPTHWRITE, 1);
}

void PGrid::RenderPerspective(PIMRenderer* im, const PCamera* camera) const
{
    PVector3 centre = PVector3::ZERO;
    if ((flags & FOLLOW_CAMERA) != 0)
    {
        const PVector3 eye = camera->GetPosition();
        // Following the camera moves only the window that is drawn; the lines stay at whole
        // multiples of step, so the grid does not slide along with the eye.
        centre = PVector3(eye.x, 0.0f, eye.z);
    }
    const PVector3 lo = Snap(extent.GetMin() + centre);
    const PVector3 hi = Snap(extent.GetMax() + centre);

    int64_t firstX = 0;
    int64_t lastX = 0;
    int64_t firstZ = 0;
    int64_t lastZ = 0;
    if (!IndexRange(lo.x, hi.x, step.x, firstX, lastX) ||
        !IndexRange(lo.z, hi.z, step.z, firstZ, lastZ))
    {
        return;
    }
    const auto colour = [this](int64_t index, uint32_t interval) -> const PRGBA&
    {
        // Tested first because IsMajor also accepts index 0.
        if (index == 0)
        {
            return axisColor;
        }
        return IsMajor(index, interval) ? majorColor : minorColor;
    };
    for (int64_t iz = firstZ; iz <= lastZ; ++iz)
    {
        const float z = static_cast<float>(iz) * step.z;
        Line(im, PVector3(lo.x, 0.0f, z), PVector3(hi.x, 0.0f, z), colour(iz, majorIntervalZ));
    }
    for (int64_t ix = firstX; ix <= lastX; ++ix)
    {
        const float x = static_cast<float>(ix) * step.x;
        Line(im, PVector3(x, 0.0f, hi.z), PVector3(x, 0.0f, lo.z), colour(ix, majorIntervalX));
    }
}

void PGrid::RenderOrthoUpDown(PIMRenderer* im, PRenderSystem* renderSystem,
                              const PCamera* camera) const
{
    // The first axis runs across the screen and the second up it: RenderOrtho pairs the first with
    // the projection's m00 and the aspect, the second with m11.
    RenderOrtho(im, renderSystem, camera, AXIS_X, AXIS_Z);
}

void PGrid::RenderOrthoLeftRight(PIMRenderer* im, PRenderSystem* renderSystem,
                                 const PCamera* camera) const
{
    RenderOrtho(im, renderSystem, camera, AXIS_Z, AXIS_Y);
}

void PGrid::RenderOrthoFrontBack(PIMRenderer* im, PRenderSystem* renderSystem,
                                 const PCamera* camera) const
{
    RenderOrtho(im, renderSystem, camera, AXIS_X, AXIS_Y);
}

void PGrid::RenderOrtho(PIMRenderer* im, PRenderSystem* renderSystem, const PCamera* camera, int a,
                        int b) const
{
    // The visible half extents come from the projection the render system holds, with one step
    // to spare.
    const PMatrix4 proj = renderSystem->GetTransform(PRS_PROJECTION);
    const float scale = camera->GetOrthoViewScale();
    const float halfA = scale / camera->GetAspect() / proj.m00 + At(step, a);
    const float halfB = scale / proj.m11 + At(step, b);
    // Must come before the adaptive loop: an infinite extent stays infinite when divided by ten,
    // and the loop would never end.
    if (!std::isfinite(halfA) || !std::isfinite(halfB))
    {
        return;
    }

    float multiplier = 1.0f;
    if ((flags & ADAPTIVE_SPACING) != 0)
    {
        float e = halfA > halfB ? halfA : halfB;
        // A larger half extent of 3000 goes to 300 and then 30, leaving a multiplier of 100, so a
        // step of 3 is drawn every 300 units. Exactly 120 is left alone.
        while (e > ADAPTIVE_LIMIT)
        {
            e /= ADAPTIVE_FACTOR;
            multiplier *= ADAPTIVE_FACTOR;
        }
    }

    PVector3 half;
    At(half, a) = halfA;
    At(half, b) = halfB;
    const PVector3 eye = camera->GetPosition();
    const PVector3 lo = Snap(eye - half - origin);
    const PVector3 hi = Snap(eye + half - origin);
    // The first call draws the lines that run along a, spaced over b; the second swaps the roles.
    RenderFamily(im, lo, hi, b, a, multiplier);
    RenderFamily(im, lo, hi, a, b, multiplier);
}

void PGrid::RenderFamily(PIMRenderer* im, const PVector3& lo, const PVector3& hi, int index,
                         int along, float multiplier) const
{
    const float spacing = multiplier * At(step, index);
    int64_t first = 0;
    int64_t last = 0;
    if (!IndexRange(At(lo, index), At(hi, index), spacing, first, last))
    {
        return;
    }
    // The interval counts drawn lines, not steps: with step 3, multiplier 10 and interval 10, a
    // major line comes every 300 units.
    const uint32_t interval = MajorInterval(index);
    const auto line = [&](float at, const PRGBA& colour)
    {
        PVector3 from;
        PVector3 to;
        At(from, index) = at;
        At(to, index) = at;
        At(from, along) = At(lo, along);
        At(to, along) = At(hi, along);
        Line(im, from, to, colour);
    };
    // Each position is computed from its index, so rounding does not build up from line to line.
    const auto position = [&](int64_t i)
    { return static_cast<float>(i) * At(step, index) * multiplier; };

    // Minor lines first, so that the major and axis lines cover them where they meet.
    for (int64_t i = first; i <= last; ++i)
    {
        if (!IsMajor(i, interval))
        {
            line(position(i), minorColor);
        }
    }
    for (int64_t i = first; i <= last; ++i)
    {
        if (i != 0 && IsMajor(i, interval))
        {
            line(position(i), majorColor);
        }
    }
    // Comes after both other kinds, and is drawn even when index 0 is outside first to last.
    line(0.0f, axisColor);
}

void PGrid::Line(PIMRenderer* im, const PVector3& from, const PVector3& to,
                 const PRGBA& colour) const
{
    im->Color(colour);
    im->Vertex(from + origin);
    im->Color(colour);
    im->Vertex(to + origin);
}

uint32_t PGrid::MajorInterval(int axis) const
{
    return axis == AXIS_X ? majorIntervalX : (axis == AXIS_Y ? majorIntervalY : majorIntervalZ);
}
