/*
 * Draws and picks the axis gizmo and converts mouse movement into object movement. The gizmo
 * builds its matrix from its position and the view's anti-scale, and picking and drawing both
 * place the arrows with it, so what is hit matches what is seen. The drag helper works separately:
 * StartDragging records where the object was grabbed, GetCurrentPos turns each later mouse
 * position into an object position, and EndDragging clears the grab. The view is looked up again
 * in each call that needs it, with a fallback when there is none.
 */
#include "Core/PGizmo.h"

#include "Core/PCamera.h"
#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PSceneItem.h"
#include "Core/PTools.h"
#include "Core/PView.h"

PAxisArrow::PAxisArrow(const PVector3& from, const PVector3& to, const char* name, float width)
    : m_from(from), m_to(to), m_name(name), m_box(CalcBoundingBox(from, to, width)), m_width(width)
{
}

PAxisAlignedBox PAxisArrow::CalcBoundingBox(const PVector3& from, const PVector3& to, float width)
{
    PAxisAlignedBox box(width);
    box.Move(from);
    PAxisAlignedBox tip(width);
    tip.Move(to);
    box.Combine(tip);
    return box;
}

float PAxisArrow::CheckCollision(const PRay& ray, const PVector3& eye, const PMatrix4& m) const
{
    // The box is rebuilt from the transformed ends, so the test itself needs no matrix. Scaling
    // the thickness by m00 alone assumes that m scales all axes alike.
    const PAxisAlignedBox placed = CalcBoundingBox(m_from * m, m_to * m, m_width * m.m00);
    return PTools::CheckCollision(ray, placed, eye, PMatrix4::IDENTITY);
}

void PAxisArrow::Render(const PRGBA& tailColour, const PRGBA& headColour, int label,
                        const PMatrix4& m)
{
    PCore& core = PCore::GetInstance();
    PRenderSystem* const rs = core.GetRenderSystem();
    PRenderHelper* const helper = core.GetRenderHelper();
    if (rs == nullptr || helper == nullptr)
    {
        return;
    }
    // Without depth test and depth write the arrow shows through the scene and leaves no depth
    // behind that would hide later drawing.
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    const PVector3 tip = m_to * m;
    helper->RenderArrow(m_from * m, tip, tailColour, headColour, m_width * m.m00);
    PView3D* const view = GetCurrentView3D();
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    if (label != 0 && view != nullptr && fonts != nullptr)
    {
        const PVector2 at = view->Project3D(tip);
        fonts->SetFont(LABEL_FONT, LABEL_SIZE, LABEL_FLAGS);
        fonts->DrawTextA(m_name, static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), tailColour,
                         0, 0, 0, 1.0f, 1.0f);
    }
    rs->SetRenderFlag(PRS_DEPTHTEST, 1);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 1);
}

PAxisObj::~PAxisObj()
{
    m_arrows.DeleteAll();
}

void PAxisObj::AddArrow(const PVector3& from, const PVector3& to, const char* name, float width)
{
    m_arrows.Add(new PAxisArrow(from, to, name, width));
}

PRGBA PAxisObj::GetColor(uint32_t index)
{
    switch (index)
    {
    case 0:
        return PRGBA::YELLOW;
    case 1:
        return PRGBA::BLUE;
    case 2:
        return PRGBA::GREEN;
    case 3:
        return PRGBA::RED;
    default:
        return PRGBA::WHITE;
    }
}

PMatrix4 PAxisObj::GetTransformMatrix() const
{
    PView3D* const view = GetCurrentView3D();
    const PMatrix4 antiScale = view != nullptr ? view->CalcAntiScale(m_position) : PMatrix4();
    // Vectors are multiplied from the left, so the scale applies first, about the gizmo's own
    // origin, and the translation follows; the other order would scale the position too.
    return antiScale * PMatrix4Translate(m_position);
}

int32_t PAxisObj::CheckIntersection(const PVector2& mouse)
{
    PView3D* const view = GetCurrentView3D();
    if (view == nullptr || view->GetCamera() == nullptr)
    {
        return -1;
    }
    const PRay ray = view->MakeRay(mouse);
    const PVector3 eye = view->GetCamera()->GetPosition();
    const PMatrix4 m = GetTransformMatrix();
    int32_t hit = -1;
    float nearest = 0.0f;
    for (uint32_t i = 0; i < m_arrows.GetSize(); ++i)
    {
        const float d = m_arrows[i]->CheckCollision(ray, eye, m);
        // A negative distance is a miss. For distances 5, -1, 3 and 3 the result is index 2,
        // because the strict comparison keeps the first of equals.
        if (d >= 0.0f && (hit < 0 || d < nearest))
        {
            hit = static_cast<int32_t>(i);
            nearest = d;
        }
    }
    return hit;
}

void PAxisObj::Render(const PVector2& mouse)
{
    const int32_t hit = CheckIntersection(mouse);
    const PMatrix4 m = GetTransformMatrix();
    for (uint32_t i = 0; i < DRAWN_ARROWS && i < m_arrows.GetSize(); ++i)
    {
        // GetColor gives red only for index 3, which this loop never reaches, so red here marks
        // just the arrow under the mouse.
        const PRGBA colour = static_cast<int32_t>(i) == hit ? PRGBA::RED : GetColor(i);
        m_arrows[i]->Render(colour, colour, 1, m);
    }
}

namespace
{
// The distance from the current view's camera to the point, with that view; null without a 3D
// view.
PView3D* ViewAndDistance(const PVector3& point, float& distance)
{
    PView3D* const view = GetCurrentView3D();
    if (view == nullptr || view->GetCamera() == nullptr)
    {
        return nullptr;
    }
    distance = (view->GetCamera()->GetPosition() - point).length();
    return view;
}
} // namespace

void PDragHelper::StartDragging(PDIRECTION direction, const PVector3& objectPosition,
                                const PVector2& mouse)
{
    m_direction = direction;
    m_position = objectPosition;
    float distance = 0.0f;
    PView3D* const view = ViewAndDistance(objectPosition, distance);
    m_grabPoint = view != nullptr ? view->Get3DVector(mouse, distance) : objectPosition;
    // Keeping the gap between the grab point and the object stops the object from jumping to the
    // mouse when the drag begins.
    m_offset = m_grabPoint - objectPosition;
    m_dragging = 1;
}

PVector3 PDragHelper::GetCurrentPos(const PVector2& mouse) const
{
    float distance = 0.0f;
    PView3D* const view = ViewAndDistance(m_position, distance);
    if (view == nullptr)
    {
        return m_position;
    }
    PVector3 p = view->Get3DVector(mouse, distance) - m_offset;
    // A blocked axis keeps its last stored value: with PDIR_X alone, a mouse result of (7, 4, 1)
    // for an object at (5, 2, 0) yields (7, 2, 0).
    if ((m_direction & PDIR_X) == 0)
    {
        p.x = m_position.x;
    }
    if ((m_direction & PDIR_Y) == 0)
    {
        p.y = m_position.y;
    }
    if ((m_direction & PDIR_Z) == 0)
    {
        p.z = m_position.z;
    }
    // The next call measures its camera distance from this position, so successive calls depend on
    // each other despite the const.
    m_position = p;
    return p;
}

void PDragHelper::EndDragging()
{
    m_offset = PVector3::ZERO;
    m_grabPoint = PVector3::ZERO;
    m_dragging = 0;
}
