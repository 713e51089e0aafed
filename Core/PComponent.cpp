/*
 * Hit-tests a component and converts rectangles from its coordinates to its parent's.
 */
#include "Core/PComponent.h"

PComponent::PComponent(const char* name, const PRect& rect) : PBaseItem(0, name), m_rect(rect) {}

int PComponent::PtInObject(const PVector2& p) const
{
    if ((m_state & (PCS_HIDDEN | PCS_UNPICKABLE)) != 0)
    {
        return 0;
    }
    return GetAbsoluteRect(m_rect).PtInRect(p) ? 1 : 0;
}

PRect PComponent::GetLocalRect(const PRect& r) const
{
    // With the left-top corner at (10, 20), the rect (1, 2, 5, 6) becomes (11, 22, 15, 26).
    return PRect(r.x1 + m_rect.x1, r.y1 + m_rect.y1, r.x2 + m_rect.x1, r.y2 + m_rect.y1);
}
