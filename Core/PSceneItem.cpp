/*
 * Implements what scene items share whatever their kind: the transform, the pick tests, the alpha
 * fade counter and the slot bits. The pick tests ask IsPickable before any geometry, then test the
 * item's own-space box together with its transform matrix. Position, rotation and scale are stored
 * apart and the matrix is built from them on each call, so nothing has to be refreshed after one
 * of them changes.
 */
#include "Core/PSceneItem.h"

#include <algorithm>
#include <cmath>

#include "Core/PCamera.h"
#include "Core/PCore.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PTools.h"
#include "Core/PView.h"

PView3D* GetCurrentView3D()
{
    const PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    // dynamic_cast turns a null view into null as well, so callers need a single null test.
    return helper == nullptr ? nullptr : dynamic_cast<PView3D*>(helper->GetCurrentView());
}

void SetBlendedStates(PRenderSystem& rs)
{
    rs.SetRenderFlag(PRS_LIGHTING, 0);
    rs.SetRenderFlag(PRS_BILINEAR, 1);
    rs.SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    rs.SetRenderFlag(PRS_ALPHABLEND, 1);
    rs.SetRenderFlag(PRS_DEPTHTEST, 1);
    rs.SetRenderFlag(PRS_DEPTHWRITE, 1);
}

PSceneItem::PSceneItem(const char* name) : PBaseItem(0, name) {}

void PSceneItem::Assign(PSceneItem& other)
{
    m_state = other.m_state;
    m_position = other.m_position;
    m_rotation = other.m_rotation;
    m_scale = other.m_scale;
    m_colour = other.m_colour;
}

void PSceneItem::Rotate(float x, float y, float z)
{
    // Quaternions take half angles. The product applies the x, y and z turns as factors in that
    // order; x = pi alone gives sx = 1, cx = 0 and so (1, 0, 0, 0).
    const float sx = std::sin(x / 2.0f);
    const float cx = std::cos(x / 2.0f);
    const float sy = std::sin(y / 2.0f);
    const float cy = std::cos(y / 2.0f);
    const float sz = std::sin(z / 2.0f);
    const float cz = std::cos(z / 2.0f);
    const PQuaternion q(cx * sy * sz + sx * cy * cz, cx * sy * cz - sx * cy * sz,
                        cx * cy * sz + sx * sy * cz, cx * cy * cz - sx * sy * sz);
    m_rotation = m_rotation * q;
}

void PSceneItem::Scale(const PVector3& s)
{
    // The bound also catches zero and negative factors: 2 times -1 becomes 0.0001, so this never
    // mirrors or flattens an item.
    m_scale = PVector3(std::max(m_scale.x * s.x, MIN_SCALE), std::max(m_scale.y * s.y, MIN_SCALE),
                       std::max(m_scale.z * s.z, MIN_SCALE));
}

PMatrix4 PSceneItem::GetTransformMatrix() const
{
    // The pivot is moved to the origin first, so scale and rotation leave it in place and it ends
    // exactly at m_position.
    return PMatrix4Translate(-GetPivot()) * PMatrix4Scale(m_scale) * m_rotation.GetMatrix4() *
           PMatrix4Translate(m_position);
}

int PSceneItem::IsPickable() const
{
    if ((m_state & (PSS_HIDDEN | PSS_FROZEN)) != 0)
    {
        return 0;
    }
    return (PSceneMgr::GoMode == 0 || IsSlot() != 0) ? 1 : 0;
}

int PSceneItem::CheckCollision(const PFrustum& frustum)
{
    if (IsPickable() == 0)
    {
        return 0;
    }
    return PTools::CheckCollision(frustum, GetBoundingBox(), GetTransformMatrix()) != 0 ? 1 : 0;
}

int PSceneItem::CheckCollision(const PRay& ray)
{
    if (IsPickable() == 0)
    {
        return 0;
    }
    return PTools::CheckCollision(ray, GetBoundingBox(), GetTransformMatrix()) != 0 ? 1 : 0;
}

float PSceneItem::GetCollisionDist(const PRay& ray)
{
    PView3D* const view = GetCurrentView3D();
    if (IsPickable() == 0 || view == nullptr || view->GetCamera() == nullptr)
    {
        return -1.0f;
    }
    return PTools::CheckCollision(ray, GetBoundingBox(), view->GetCamera()->GetPosition(),
                                  GetTransformMatrix());
}

void PSceneItem::Animate(float dt)
{
    if (IsAlphaFading() != 0)
    {
        // A fraction, not a time: 250 ms of a 1000 ms fade add 0.25. Nothing caps it at 1, and the
        // length must not be 0.
        m_fadeCounter += dt / m_fadeLength;
    }
}

void PSceneItem::SetAlphaFading(int on, float length)
{
    SetBit(PSS_ALPHA_FADING, on);
    m_fadeCounter = 0.0f;
    m_fadeLength = length;
}

void PSceneItem::SetSlot(uint32_t bit, int on)
{
    if (on != 0)
    {
        // All slot bits go before the new one is set: state 0x1001 given 0x2000 becomes 0x2001.
        m_state = (m_state & ~PSS_SLOT) | bit;
    }
    else
    {
        m_state &= ~bit;
    }
}
