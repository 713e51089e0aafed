/*
 * Keeps a view's rectangle in whole pixels and, for 3D views, converts between screen points and
 * world space through the view's camera. MakeRay turns a screen point into a world ray, and both
 * MakeFrustum and Get3DVector build on it; Project3D goes the other way. The matrices are fetched
 * from the camera on each call, so results follow its current state. Vectors are rows multiplied
 * from the left, which puts a matrix's translation in its fourth row.
 */
#include "Core/PView.h"

#include <cmath>

#include "Core/PCamera.h"
#include "Core/PCore.h"
#include "Core/PMath.h"
#include "Core/PRenderHelper.h"

namespace
{
// A point nearer than the near plane or beyond the far plane projects here.
constexpr float OFF_SCREEN = 9999.0f;
// Stands in for a homogeneous w of exactly 0.
constexpr float ZERO_W = 0.01f;
// The anti-scale keeps an object at the on-screen size it has 18 units in front of a camera,
// reduced to 0.35; the angle conversion uses this value of pi.
constexpr float ANTISCALE_PI = 3.1415f;
constexpr float ANTISCALE_DEPTH = 18.0f;
constexpr float ANTISCALE_FACTOR = 0.35f;
constexpr float ANTISCALE_ORTHO = 0.03f;

// Widened to 64 bits first, so edges at opposite ends of the 32-bit range do not overflow. The
// result is negative when the edges are reversed.
float EdgeDifference(int32_t from, int32_t to)
{
    return static_cast<float>(static_cast<int64_t>(to) - from);
}
} // namespace

PView::PView(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : m_x1(left), m_x2(right), m_y1(top), m_y2(bottom)
{
}

// Fractions are dropped toward zero, so an edge at 10.9 becomes 10 and one at -0.5 becomes 0.
PView::PView(const PVector2& topLeft, const PVector2& bottomRight)
    : PView(PTruncToInt32(topLeft.x), PTruncToInt32(topLeft.y), PTruncToInt32(bottomRight.x),
            PTruncToInt32(bottomRight.y))
{
}

PView::PView(const PRect& rect)
    : PView(PTruncToInt32(rect.x1), PTruncToInt32(rect.y1), PTruncToInt32(rect.x2),
            PTruncToInt32(rect.y2))
{
}

void PView::Set(const PRect& rect)
{
    Set(PTruncToInt32(rect.x1), PTruncToInt32(rect.y1), PTruncToInt32(rect.x2),
        PTruncToInt32(rect.y2));
}

void PView::Set(const PVector2& topLeft, const PVector2& bottomRight)
{
    Set(PTruncToInt32(topLeft.x), PTruncToInt32(topLeft.y), PTruncToInt32(bottomRight.x),
        PTruncToInt32(bottomRight.y));
}

void PView::Set(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_x1 = left;
    m_y1 = top;
    m_x2 = right;
    m_y2 = bottom;
}

void PView::Activate()
{
    PCore::GetInstance().GetRenderHelper()->SetView(this, 1);
}

uint32_t PView::GetWidth() const
{
    // Unsigned subtraction wraps instead of overflowing. Reversed edges therefore give a huge
    // width, not a negative one: left 10 and right 0 give 4294967286.
    return static_cast<uint32_t>(m_x2) - static_cast<uint32_t>(m_x1);
}

uint32_t PView::GetHeight() const
{
    return static_cast<uint32_t>(m_y2) - static_cast<uint32_t>(m_y1);
}

PVector2 PView::GetCenter() const
{
    // Measured from the view's own corner, not the screen's: a view from 100 to 300 has its centre
    // at 100.
    return PVector2(static_cast<float>(GetWidth() / 2), static_cast<float>(GetHeight() / 2));
}

float PView::GetAspect() const
{
    // Height over width, so 800 by 600 gives 0.75. A width of 0 gives infinity or NaN, not an
    // error.
    return EdgeDifference(m_y1, m_y2) / EdgeDifference(m_x1, m_x2);
}

void PView::SetEmpty()
{
    Set(0, 0, 0, 0);
}

PView::operator tagRECT() const
{
    tagRECT rc;
    SetRect(&rc, m_x1, m_y1, m_x2, m_y2);
    return rc;
}

PRect PView::GetRect() const
{
    return PRect(static_cast<float>(m_x1), static_cast<float>(m_y1), static_cast<float>(m_x2),
                 static_cast<float>(m_y2));
}

PMatrix4 PView3D::GetProjMatrix()
{
    return GetCamera()->GetProjMatrix();
}

PMatrix4 PView3D::GetViewMatrix()
{
    return GetCamera()->GetViewMatrix();
}

void PView3D::UpdateCameraAspect()
{
    // The same height over width as GetAspect. PView::Set does not touch the camera, so call this
    // after the edges change.
    GetCamera()->SetAspect(EdgeDifference(GetTop(), GetBottom()) /
                           EdgeDifference(GetLeft(), GetRight()));
}

PRay PView3D::MakeRay(const PVector2& screenPoint)
{
    PCamera* const camera = GetCamera();
    const float width = EdgeDifference(GetLeft(), GetRight());
    const float height = EdgeDifference(GetTop(), GetBottom());
    const float px = screenPoint.x - static_cast<float>(GetLeft());
    const float py = screenPoint.y - static_cast<float>(GetTop());

    // The view's top-left corner maps to (-1, 1), its bottom-right corner to (1, -1), and the
    // projection's scales are undone to give a direction in camera space.
    const PMatrix4 proj = camera->GetProjMatrix();
    // In a view 800 wide, an offset of 600 maps to 0.5 before the division by the projection's
    // horizontal scale.
    const float vx = (2.0f * px / width - 1.0f) / proj.m00;
    // Negated because screen y grows downward while camera y grows upward.
    const float vy = -(2.0f * py / height - 1.0f) / proj.m11;
    const float vz = 1.0f;

    PMatrix4 inverseView = camera->GetViewMatrix();
    inverseView.Inverse();
    const PMatrix4& vi = inverseView;
    // Only the rotation part of the inverse view is applied, so t is a world-space offset from the
    // camera, not yet a point.
    PVector3 t(vx * vi.m00 + vy * vi.m10 + vz * vi.m20, vx * vi.m01 + vy * vi.m11 + vz * vi.m21,
               vx * vi.m02 + vy * vi.m12 + vz * vi.m22);

    if (camera->GetProjType() == PRS_PERSPECTIVE)
    {
        // The fourth row of the inverse view is the camera's world position, where all perspective
        // rays start.
        return PRay(PVector3(vi.m30, vi.m31, vi.m32), t.Normalize());
    }
    // Parallel rays: the origin shifts across the view by the point's offset and one unit
    // forward; every ray runs along the viewing axis.
    PVector3 direction = camera->GetDirection();
    return PRay(camera->GetPosition() + t, direction.Normalize());
}

// Builds the left, right, top and bottom planes, in that order, each through the rays of two
// neighbouring corners; there is no near or far plane. Pass a rectangle with x1 < x2 and y1 < y2:
// swapping one pair turns the normals round, and a width or height of 0 leaves two planes without
// three distinct directions to define them.
PFrustum PView3D::MakeFrustum(const PRect& screenRect)
{
    const PVector2 corners[4] = {
        PVector2(screenRect.x1, screenRect.y1), PVector2(screenRect.x2, screenRect.y1),
        PVector2(screenRect.x2, screenRect.y2), PVector2(screenRect.x1, screenRect.y2)};
    PVector3 origins[4];
    PVector3 farPoints[4];
    for (int i = 0; i < 4; ++i)
    {
        const PRay ray = MakeRay(corners[i]);
        // Kept per corner because parallel rays start at different points; with a perspective
        // camera all four are the same.
        origins[i] = ray.origin;
        farPoints[i] = ray.origin + ray.direction;
    }
    // The order of the three points decides which side each normal faces.
    return PFrustum(PPlane(origins[3], farPoints[0], farPoints[3]),
                    PPlane(origins[1], farPoints[2], farPoints[1]),
                    PPlane(origins[0], farPoints[1], farPoints[0]),
                    PPlane(origins[2], farPoints[3], farPoints[2]));
}

PVector2 PView3D::Project3D(const PVector3& point)
{
    PCamera* const camera = GetCamera();
    const PMatrix4 m = PMatrix4::IDENTITY * camera->GetViewMatrix() * camera->GetProjMatrix();
    float x = point.x * m.m00 + point.y * m.m10 + point.z * m.m20 + m.m30;
    float y = point.x * m.m01 + point.y * m.m11 + point.z * m.m21 + m.m31;
    float w = point.x * m.m03 + point.y * m.m13 + point.z * m.m23 + m.m33;
    // Avoids a division by zero for a point level with the camera.
    if (w == 0.0f)
    {
        w = ZERO_W;
    }
    if (camera->GetProjType() == PRS_PERSPECTIVE)
    {
        x /= w;
        y /= w;
        if (w < camera->GetZNear() || w > camera->GetZFar())
        {
            // Set before the mapping to pixels, so the returned values are larger still: in an 800
            // by 600 view they are 4,000,000 and -2,999,400.
            x = OFF_SCREEN;
            y = OFF_SCREEN;
        }
    }
    const float width = EdgeDifference(GetLeft(), GetRight());
    const float height = EdgeDifference(GetTop(), GetBottom());
    // Maps -1..1 to the view's size with y flipped, so x = 0.5 in a width of 800 gives 600. The
    // result is relative to the view's top-left corner, whereas MakeRay expects a point that
    // includes the view's left and top.
    return PVector2((x + 1.0f) / 2.0f * width, (1.0f - y) / 2.0f * height);
}

// Gives a uniform scale that cancels the camera's effect on apparent size at the point. A
// projection type that is neither perspective nor orthogonal keeps the scale 1.
PMatrix4 PView3D::CalcAntiScale(const PVector3& point)
{
    PCamera* const camera = GetCamera();
    float s = 1.0f;
    if (camera->GetProjType() == PRS_PERSPECTIVE)
    {
        const PMatrix4 view = camera->GetViewMatrix();
        PMatrix4 inverseView = view;
        inverseView.Inverse();
        const PVector3 eye(inverseView.m30, inverseView.m31, inverseView.m32);
        // The third column of the view matrix is the camera's forward axis in world space, so the
        // dot product below is depth along that axis, not straight distance.
        const PVector3 forward(view.m02, view.m12, view.m22);
        const float depth = DotProduct(forward, point - eye);
        // Apparent size shrinks with depth times the tangent of half the field of view, so the
        // scale grows by the same product. At 90 degrees, depth 18 gives about 0.35 and depth 36
        // about 0.7.
        s = depth * std::tan(camera->GetFOV() * ANTISCALE_PI / 180.0f / 2.0f) / ANTISCALE_DEPTH *
            ANTISCALE_FACTOR;
    }
    else if (camera->GetProjType() == PRS_ORTHOGONAL)
    {
        // Dividing by the projection's vertical scale cancels the zoom: a scale of 0.01 gives 3.
        s = ANTISCALE_ORTHO / camera->GetProjMatrix().m11;
    }
    return PMatrix4Scale(s);
}

PVector3 PView3D::Get3DVector(const PVector2& screenPoint, float distance)
{
    const PRay ray = MakeRay(screenPoint);
    // The direction has length 1, so with a perspective camera the distance runs from the eye
    // along the ray and is not depth. With parallel rays it counts from an origin already one unit
    // in front of the camera.
    return ray.origin + ray.direction * distance;
}
