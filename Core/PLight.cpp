/*
 * Implements lights, which carry values for the render system and draw a small cube for
 * themselves, and the group that handles several scene items as one. Changes to a light raise its
 * modified flag so that the render system takes the values again. The group keeps no position of
 * its own: it passes movements on to its members and works out its box and centre from them on
 * demand.
 */
#include "Core/PLight.h"

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PRenderHelper.h"

const PRGBA PLight::OUTLINE_COLOUR(1.0f, 0.8f, 0.0f, 1.0f);

PLight::PLight(const char* /*name*/, const PVector3& /*position*/, const PRGBA& colour)
    : m_diffuse(colour)
{
    m_priority = PRIORITY_LIGHT;
}

void PLight::Assign(PLight& other)
{
    PSceneItem::Assign(other);
    m_type = other.m_type;
    m_ambient = other.m_ambient;
    m_diffuse = other.m_diffuse;
    m_specular = other.m_specular;
    m_intensity = other.m_intensity;
    m_range = other.m_range;
    m_enabled = other.m_enabled;
    m_direction = other.m_direction;
    m_falloff = other.m_falloff;
    // Raised rather than copied from the other light, whose own flag may already have been
    // cleared.
    m_modified = 1;
}

void PLight::Move(const PVector3& d)
{
    PSceneItem::Move(d);
    // The base class knows nothing of this flag, so a move has to raise it here to reach the
    // render system.
    m_modified = 1;
}

void PLight::SetPos(const PVector3& p)
{
    PSceneItem::SetPos(p);
    m_modified = 1;
}

PMatrix4 PLight::GetTransformMatrix() const
{
    return PMatrix4Translate(m_position);
}

PAxisAlignedBox PLight::GetBoundingBox()
{
    return PAxisAlignedBox(OUTLINE_SIZE);
}

void PLight::Render(PRM_STYLE /*style*/)
{
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (IsVisible() == 0 || helper == nullptr)
    {
        return;
    }
    // A selected light shows in white, the others in the outline colour.
    m_colour = IsSel() != 0 ? PRGBA::WHITE : OUTLINE_COLOUR;
    helper->RenderAxisAlignedBox(GetBoundingBox(), m_colour, GetTransformMatrix(),
                                 pcore::BOX_FORM_EDGES);
}

PSceneGroup::PSceneGroup() : PSceneItem("selected") {}

void PSceneGroup::Move(const PVector3& d)
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->Move(d);
    }
}

void PSceneGroup::Rotate(float x, float y, float z)
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->Rotate(x, y, z);
    }
}

void PSceneGroup::Scale(const PVector3& s)
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->Scale(s);
    }
}

PAxisAlignedBox PSceneGroup::GetBoundingBox()
{
    PAxisAlignedBox all;
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        PAxisAlignedBox box = it.Get()->GetBoundingBox();
        // The member's box is relative to the member, so it is shifted to its position before
        // joining the union.
        box.Move(it.Get()->GetPos());
        all.Combine(box);
    }
    return all;
}

void PSceneGroup::SetPos(const PVector3& p)
{
    // With equal boxes centred at x = 1 and x = 3 the centre is 2; a target of 5 moves both by 3,
    // to 4 and 6, keeping their spacing.
    Move(p - GetBoundingBox().GetCenter());
}

void PSceneGroup::Render(PRM_STYLE /*style*/)
{
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (helper == nullptr)
    {
        return;
    }
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        PSceneItem* const item = it.Get();
        // Drawn through each member's transform matrix, not from the group's combined box, so
        // every member gets its own outline.
        helper->RenderAxisAlignedBox(item->GetBoundingBox(), PRGBA::WHITE,
                                     item->GetTransformMatrix(), pcore::BOX_FORM_CORNERS);
    }
}
