// A construction grid for 3D views: it snaps points to a regular lattice and draws the lattice
// as lines, a patch of the ground in a perspective view and the coordinate layer facing the
// camera in an orthogonal one.
#pragma once

#include <cstdint>

#include "Core/PAABox.h"
#include "Core/PColor.h"
#include "Core/PVector.h"

class PCamera;
class PIMRenderer;
class PRenderSystem;

class PGrid
{
public:
    // Bits of flags.
    static constexpr uint32_t FOLLOW_CAMERA = 1;    // the perspective patch moves with the eye
    static constexpr uint32_t ADAPTIVE_SPACING = 4; // orthogonal spacing grows by powers of ten

    PGrid();

    // The lattice point nearest to point.
    PVector3 Snap(const PVector3& point) const;
    // Draws the grid for the camera whose matrices are set on the render system, all lines in
    // one immediate-mode batch.
    void Render(PRenderSystem* renderSystem, PCamera* camera) const;

    // The step must be positive and the major intervals non-zero for the grid to draw.
    PVector3 step;
    PVector3 origin;
    PRGBA minorColor;
    PRGBA majorColor;
    PRGBA axisColor;        // the lines through the lattice's zero
    PAxisAlignedBox extent; // the patch drawn in a perspective view
    uint32_t majorIntervalX;
    uint32_t majorIntervalY;
    uint32_t majorIntervalZ;
    uint32_t flags;

private:
    void RenderPerspective(PIMRenderer* im, const PCamera* camera) const;
    void RenderOrthoUpDown(PIMRenderer* im, PRenderSystem* renderSystem,
                           const PCamera* camera) const;
    void RenderOrthoLeftRight(PIMRenderer* im, PRenderSystem* renderSystem,
                              const PCamera* camera) const;
    void RenderOrthoFrontBack(PIMRenderer* im, PRenderSystem* renderSystem,
                              const PCamera* camera) const;
    // The coordinate layer of axes a (across the screen) and b (up the screen).
    void RenderOrtho(PIMRenderer* im, PRenderSystem* renderSystem, const PCamera* camera, int a,
                     int b) const;
    // Lines along axis `along`, one per lattice index over axis `index` between lo and hi.
    void RenderFamily(PIMRenderer* im, const PVector3& lo, const PVector3& hi, int index, int along,
                      float multiplier) const;
    void Line(PIMRenderer* im, const PVector3& from, const PVector3& to, const PRGBA& colour) const;
    uint32_t MajorInterval(int axis) const;
};
