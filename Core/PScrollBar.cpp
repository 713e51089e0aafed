/*
 * Maps an integer position onto the place of a thumb button and back. Arrow presses and drags are
 * turned into a wanted position and go through StepTo, which clamps it, moves the thumb and posts
 * the change; SetRange clamps without posting. GetMovingArea supplies the track for both
 * directions of the mapping, so the drawn thumb and the dragged one agree.
 */
#include "Core/PScrollBar.h"

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PFont.h"
#include "Core/PMath.h"

namespace
{
const PFontDesc DEBUG_FONT("Tahoma", 16, PFONT_BOLD);
} // namespace

PScroll::PScroll(PControl* parent, const char* name, const PRect& rect, uint32_t orientation)
    : PControl(parent, name, rect), m_orientation(orientation)
{
}

// Takes 64 bits so that callers can add a jump to a position near the int32 limits without
// overflow. Should min exceed max, the answer is max for every input.
int32_t PScroll::Clamped(int64_t pos) const
{
    if (pos < m_min)
    {
        pos = m_min;
    }
    if (pos > m_max)
    {
        pos = m_max;
    }
    return static_cast<int32_t>(pos);
}

void PScroll::SetRange(int32_t min, int32_t max)
{
    m_min = min;
    m_max = max;
    // Assigned directly, not through StepTo, which would post an event and would skip the thumb
    // when the position stays the same. The thumb must move even then, as its offset depends on
    // the range.
    m_pos = Clamped(m_pos);
    UpdateThumbPos();
}

void PScroll::SetPos(int32_t pos)
{
    StepTo(pos);
}

void PScroll::StepTo(int64_t pos)
{
    const int32_t clamped = Clamped(pos);
    // Stops here when nothing changes, so pressing an arrow at the end of the range posts no
    // event.
    if (clamped == m_pos)
    {
        return;
    }
    m_pos = clamped;
    UpdateThumbPos();
    FirePosChangedEvent();
}

void PScroll::Replace(PButton*& held, PButton* button)
{
    // Handing over the button already held must not delete it. Null deletes the held button and
    // leaves the role empty.
    if (held != button)
    {
        delete held;
    }
    held = button;
}

void PScroll::SetUpLeft(PButton* button)
{
    Replace(m_upLeft, button);
}
void PScroll::SetDownRight(PButton* button)
{
    Replace(m_downRight, button);
}
void PScroll::SetScroller(PButton* button)
{
    Replace(m_scroller, button);
}

PRect PScroll::GetMovingArea() const
{
    if (m_scroller == nullptr)
    {
        return PRect::EMPTY;
    }
    const PRect thumb = m_scroller->GetVisibleRect();
    // The thumb's own size is taken off because the area bounds its top left corner. A vertical
    // bar 200 high with 20 high arrows and a 30 high thumb gives y from 20 to 150.
    PRect area(0.0f, 0.0f, GetRect().GetWidth() - thumb.GetWidth(),
               GetRect().GetHeight() - thumb.GetHeight());
    const bool horizontal = m_orientation == HORIZONTAL;
    if (m_upLeft != nullptr)
    {
        const PRect r = m_upLeft->GetVisibleRect();
        (horizontal ? area.x1 : area.y1) += horizontal ? r.GetWidth() : r.GetHeight();
    }
    if (m_downRight != nullptr)
    {
        const PRect r = m_downRight->GetVisibleRect();
        (horizontal ? area.x2 : area.y2) -= horizontal ? r.GetWidth() : r.GetHeight();
    }
    return area;
}

void PScroll::UpdateThumbPos()
{
    if (m_scroller == nullptr)
    {
        return;
    }
    const PRect area = GetMovingArea();
    const bool horizontal = m_orientation == HORIZONTAL;
    const float length = horizontal ? area.GetWidth() : area.GetHeight();
    float offset = 0.0f;
    if (m_max != m_min)
    {
        // Widened before subtracting, as a range across most of int32 would overflow. On a track
        // of 130, position 25 in 0 to 100 gives an offset of 32.5.
        offset = static_cast<float>(static_cast<double>(m_pos - static_cast<int64_t>(m_min)) *
                                    length / (static_cast<double>(m_max) - m_min));
    }
    const PVector2 corner = GetOrigin() + PVector2(area.x1, area.y1);
    m_scroller->MoveTo(corner + (horizontal ? PVector2(offset, 0.0f) : PVector2(0.0f, offset)));
    // With nothing to scroll a thumb would only stand for a position there is no choice of; a
    // hidden thumb is not hit either, so it cannot be dragged.
    m_scroller->Show(m_max > m_min ? 1 : 0);
}

void PScroll::FirePosChangedEvent()
{
    // The event is given no position; StepTo has stored the new one by now, so a listener can ask
    // GetPos.
    Post(new PActionEvent(AE_POS_CHANGED, nullptr, 0), GetName());
}

bool PScroll::Hits(const PButton* button, const PMouseEvent& event) const
{
    return button != nullptr && button->PtInObject(pcore::Position(event)) != 0;
}

void PScroll::MousePressed(PMouseEvent* event)
{
    if (Hits(m_scroller, *event))
    {
        m_dragging = true;
        // Where within the thumb it was gripped. MouseDragged subtracts this, so the thumb does
        // not jump its corner to the pointer.
        m_grab = pcore::Position(*event) - m_scroller->GetOrigin();
    }
    else if (Hits(m_upLeft, *event))
    {
        StepTo(static_cast<int64_t>(m_pos) - m_jump);
    }
    else if (Hits(m_downRight, *event))
    {
        StepTo(static_cast<int64_t>(m_pos) + m_jump);
    }
}

void PScroll::MouseReleased(PMouseEvent* /*event*/)
{
    m_dragging = false;
}

void PScroll::MouseDoubleClicked(PMouseEvent* event)
{
    PControl::MouseDoubleClicked(event);
    if (Hits(m_upLeft, *event))
    {
        StepTo(static_cast<int64_t>(m_pos) - m_jump);
    }
    if (Hits(m_downRight, *event))
    {
        StepTo(static_cast<int64_t>(m_pos) + m_jump);
    }
}

void PScroll::MouseDragged(PMouseEvent* event)
{
    if (!m_dragging || m_scroller == nullptr)
    {
        return;
    }
    const bool horizontal = m_orientation == HORIZONTAL;
    // The thumb's wanted corner relative to the bar, the same coordinates as GetMovingArea.
    const PVector2 corner = pcore::Position(*event) - m_grab - GetOrigin();
    const PRect area = GetMovingArea();
    const float start = horizontal ? area.x1 : area.y1;
    const float end = horizontal ? area.x2 : area.y2;
    float c = horizontal ? corner.x : corner.y;
    c = c < start ? start : (c > end ? end : c);
    const float length = end > start ? end - start : start - end;
    // A track without length would divide by zero below, so the position goes to the minimum.
    if (length == 0.0f)
    {
        StepTo(m_min);
        return;
    }
    const double span = static_cast<double>(m_max) - m_min;
    // The inverse of UpdateThumbPos: in 0 to 100, with the track from 20 to 150, a corner at 85
    // gives 100 * 65 / 130 = 50. The thumb is then placed from the integer position, so it moves
    // in steps over a short range.
    StepTo(PTruncToInt32(m_min + span * (c - start) / length));
}

void PScroll::Render()
{
    PControl::Render();
    if (!PControl::DebugMode || m_scroller == nullptr)
    {
        return;
    }
    PString label;
    label.Format("%d (%d - %d)", m_pos, m_min, m_max);
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    fonts->SetFont(DEBUG_FONT);
    const PRect r = GetAbsoluteRect(GetRect());
    fonts->DrawTextA(label, PTruncToInt32(r.x1), PTruncToInt32(r.y1), PRGBA::WHITE, 0,
                     PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, 1.0f, 1.0f);
}
