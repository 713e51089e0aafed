// Editing aids for 3D views: the axis gizmo, which keeps its size on the screen and reports the
// arrow under the mouse, and the drag helper, which turns mouse positions into a new position of
// a dragged object. Both work in the render helper's current 3D view.
#pragma once

#include <cstdint>

#include "Core/PAABox.h"
#include "Core/PArraySTL.h"
#include "Core/PColor.h"
#include "Core/PMatrix.h"
#include "Core/PPlane.h"
#include "Core/PString.h"
#include "Core/PVector.h"

class PAxisArrow
{
public:
    // Width is the arrow's thickness for picking and its head size for drawing.
    PAxisArrow(const PVector3& from, const PVector3& to, const char* name, float width);
    virtual ~PAxisArrow() = default;

    // The distance from the eye to where the ray meets the arrow placed by m, negative when it
    // misses.
    float CheckCollision(const PRay& ray, const PVector3& eye, const PMatrix4& m) const;
    // The arrow placed by m, with its name at the tip when label is non-zero.
    virtual void Render(const PRGBA& tailColour, const PRGBA& headColour, int label,
                        const PMatrix4& m);

    PAxisAlignedBox GetBox() const { return m_box; }

    static constexpr const char* LABEL_FONT = "Arial";
    static constexpr uint32_t LABEL_SIZE = 16;
    static constexpr uint32_t LABEL_FLAGS = 1; // bold

private:
    // A cube of edge width on each end, combined.
    static PAxisAlignedBox CalcBoundingBox(const PVector3& from, const PVector3& to, float width);

    PVector3 m_from;
    PVector3 m_to;
    PString m_name;
    PAxisAlignedBox m_box;
    float m_width;
};

// The arrows are defined around the origin; the gizmo places them at its position, scaled so
// that they keep their size on the screen.
class PAxisObj
{
public:
    PAxisObj() = default;
    // The gizmo owns its arrows.
    PAxisObj(const PAxisObj&) = delete;
    PAxisObj& operator=(const PAxisObj&) = delete;
    virtual ~PAxisObj();

    void AddArrow(const PVector3& from, const PVector3& to, const char* name, float width);
    void SetPos(const PVector3& position) { m_position = position; }
    PVector3 GetPos() const { return m_position; }
    void Move(const PVector3& d) { m_position += d; }
    // The index of the nearest arrow under the mouse (the lower index at equal distance), -1
    // when none is or the current view is not a 3D view.
    int32_t CheckIntersection(const PVector2& mouse);
    // The first three arrows in their colours, the one under the mouse in red; a gizmo with
    // fewer arrows draws those it has.
    virtual void Render(const PVector2& mouse);

    // 0 yellow, 1 blue, 2 green, 3 red, any other white.
    static PRGBA GetColor(uint32_t index);
    static constexpr uint32_t DRAWN_ARROWS = 3;

private:
    PMatrix4 GetTransformMatrix() const;

    PArraySTL<PAxisArrow*> m_arrows; // owned
    PVector3 m_position;
};

// Axes a drag may move along: one bit drags along an axis, two in a plane, all three freely.
enum PDIRECTION : uint32_t
{
    PDIR_X = 1,
    PDIR_Y = 2,
    PDIR_Z = 4
};

class PDragHelper
{
public:
    PDragHelper() = default;

    // Grabs the object at the point under the mouse at the object's distance from the camera.
    void StartDragging(PDIRECTION direction, const PVector3& objectPosition, const PVector2& mouse);
    // The object's new position for the mouse, moved only along the allowed axes; the distance
    // from the camera is measured again at every call. Stores the position it returns.
    PVector3 GetCurrentPos(const PVector2& mouse) const;
    void EndDragging();
    int IsDragging() const { return m_dragging; }
    PDIRECTION GetDir() const { return m_direction; }

private:
    int m_dragging = 0;
    PVector3 m_grabPoint;
    PVector3 m_offset;
    mutable PVector3 m_position;
    PDIRECTION m_direction = static_cast<PDIRECTION>(0);
};
