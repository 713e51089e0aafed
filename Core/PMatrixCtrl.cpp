/*
 * Shows a window of a longer list through a fixed set of child cells, where child k stands for
 * element m_start + k. With a scroll bar, each frame copies the bar's position into m_start, and
 * drawing, hit tests and selection then build on it. Drawing goes through the updater when one is
 * set and through the base control otherwise. Selection is stored as an element index, not a cell
 * position, so it stays with its element while the grid scrolls.
 */
#include "Core/PMatrixCtrl.h"

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PRenderSystem.h"
#include "Core/PScrollBar.h"
#include "Core/PStatic.h"

PMatrixCtrl::PMatrixCtrl(PControl* parent, const char* name, const PVector2& position,
                         uint32_t columns, uint32_t rows, const PVector2& cellSize,
                         EMatrixSelection mode, bool columnFirst)
    : PControl(parent, name,
               PRect(position.x, position.y, position.x + columns * cellSize.x,
                     position.y + rows * cellSize.y)),
      m_columns(columns), m_rows(rows), m_cellSize(cellSize), m_position(position), m_mode(mode),
      m_columnFirst(columnFirst)
{
}

// Ends the frame registration made by SetScroll, so that no frame call reaches a destroyed
// control.
PMatrixCtrl::~PMatrixCtrl()
{
    if (m_listening)
    {
        PListenToFrames(this, false);
    }
}

void PMatrixCtrl::SetScroll(PScroll* scroll)
{
    m_scroll = scroll;
    // Registers or unregisters only when the need changes; swapping one bar for another just
    // replaces the pointer.
    if ((scroll != nullptr) != m_listening)
    {
        m_listening = scroll != nullptr;
        PListenToFrames(this, m_listening);
    }
}

void PMatrixCtrl::SetSize(int columns, int rows)
{
    // Counts must not be negative: -1 would turn into 4294967295 columns.
    m_columns = static_cast<uint32_t>(columns);
    m_rows = static_cast<uint32_t>(rows);
}

void PMatrixCtrl::SetSelectionMode(EMatrixSelection mode)
{
    if (mode != m_mode && (mode == MS_SINGLE || mode == MS_NONE))
    {
        // Runs while the old mode is still set, so listeners hear of the lost selection before the
        // mode changes.
        ClearSelection();
    }
    m_mode = mode;
}

// i is an element index and is not checked against the list, whose length this class does not
// know. Switching off ignores i.
void PMatrixCtrl::SetSelected(uint32_t i, int on)
{
    if (m_mode != MS_SINGLE)
    {
        return;
    }
    if (on == 0)
    {
        m_selected = NO_INDEX;
        FireSelChangedEvent();
        return;
    }
    if (i != m_selected)
    {
        m_selected = i;
        FireSelChangedEvent();
    }
}

void PMatrixCtrl::ClearSelection()
{
    if (m_selected != NO_INDEX)
    {
        m_selected = NO_INDEX;
        FireSelChangedEvent();
    }
}

PRect PMatrixCtrl::GetCellRect(uint32_t i) const
{
    // Also keeps the divisions and remainders below from dividing by zero.
    if (m_columns == 0 || m_rows == 0)
    {
        return PRect::EMPTY;
    }
    // Column-first fills downwards: with 3 rows, i = 4 lands in column 1, row 1. Row-first with 4
    // columns puts i = 5 there.
    const uint32_t column = m_columnFirst ? i / m_rows : i % m_columns;
    const uint32_t row = m_columnFirst ? i % m_rows : i / m_columns;
    const float left = column * m_cellSize.x;
    const float top = row * m_cellSize.y;
    return PRect(left, top, left + m_cellSize.x, top + m_cellSize.y);
}

PRect PMatrixCtrl::GetAbsoluteCellRect(uint32_t i)
{
    if (i >= GetDescendantCount() || GetDescendants()[i] == nullptr)
    {
        return PRect::EMPTY;
    }
    return GetDescendants()[i]->GetAbsoluteRect(GetCellRect(i));
}

uint32_t PMatrixCtrl::IndexFromPt(const PVector2& p) const
{
    const uint32_t cells = GetDescendantCount();
    for (uint32_t i = 0; i < cells; ++i)
    {
        if (GetCellRect(i).PtInRect(p))
        {
            // With m_start = 10, a hit in the third cell gives 12. The result can lie past the end
            // of the list, so the receiver must check it.
            return m_start + i;
        }
    }
    return NO_INDEX;
}

void PMatrixCtrl::UpdateState()
{
    if (m_updater == nullptr)
    {
        PControl::UpdateState();
        return;
    }
    PArraySTL<PControl*>& cells = GetDescendants();
    for (uint32_t k = 0; k < cells.GetSize(); ++k)
    {
        // The cell record lives only for this call, so an updater must not keep its address.
        PCellInfo cell{cells[k], m_start + k, PRect::EMPTY};
        m_updater->UpdateCell(&cell);
    }
}

void PMatrixCtrl::Render()
{
    if (m_updater == nullptr || (GetState() & PCS_HIDDEN) != 0)
    {
        PControl::Render();
        return;
    }
    // Refreshes just before drawing, so the cells match the current m_start.
    UpdateState();
    PArraySTL<PControl*>& cells = GetDescendants();
    for (uint32_t k = 0; k < cells.GetSize(); ++k)
    {
        PCellInfo cell{cells[k], m_start + k, cells[k]->GetAbsoluteRect(GetCellRect(k))};
        m_updater->RenderCell(&cell);
    }
    if (m_scroll != nullptr)
    {
        m_scroll->Render();
    }
    if (PControl::DebugMode)
    {
        PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
        PRect outline = GetAbsoluteRect(GetVisibleRect());
        outline.Scale(rs->GetScale());
        rs->DrawRect(outline, PRGBA::WHITE);
    }
}

void PMatrixCtrl::OnLoop(float dt)
{
    PControl::OnLoop(dt);
    if (m_scroll != nullptr)
    {
        // Overwrites any value from SetStartElement on the next frame while a bar is set.
        m_start = static_cast<uint32_t>(m_scroll->GetPos());
    }
}

bool PMatrixCtrl::HitsScroll(const PMouseEvent& event) const
{
    return m_scroll != nullptr && m_scroll->PtInObject(pcore::Position(event)) != 0;
}

void PMatrixCtrl::MousePressed(PMouseEvent* event)
{
    PControl::MousePressed(event);
    if (HitsScroll(*event))
    {
        m_scroll->MousePressed(event);
    }
    else if (m_mode == MS_SINGLE)
    {
        // The focus must be read before it is cleared below, since it tells which child took the
        // press. A focus that is no child gives -1 and deselects. The event is posted even when
        // the same element is pressed again.
        PControl* const focus = GetFocus();
        const int32_t position = focus != nullptr ? GetDescendants().Find(focus) : -1;
        m_selected = position >= 0 ? m_start + static_cast<uint32_t>(position) : NO_INDEX;
        FireSelChangedEvent();
    }
    // The cells receive no release, click or key of their own.
    PControl::SetFocus(nullptr);
}

void PMatrixCtrl::MouseReleased(PMouseEvent* event)
{
    PControl::MouseReleased(event);
    // The bar gets releases and drags only while the pointer is over it.
    if (HitsScroll(*event))
    {
        m_scroll->MouseReleased(event);
    }
}

void PMatrixCtrl::MouseDragged(PMouseEvent* event)
{
    PControl::MouseDragged(event);
    if (HitsScroll(*event))
    {
        m_scroll->MouseDragged(event);
    }
}

void PMatrixCtrl::MouseClicked(PMouseEvent* event)
{
    const PVector2 p = pcore::Position(*event);
    if (event->GetButton() == 0 && (GetState() & PCS_DISABLED) == 0 && PtInObject(p) != 0)
    {
        // IndexFromPt expects control-relative coordinates. The index is stored before the base
        // class handles the click, and a click between or beside cells stores NO_INDEX.
        event->SetSrcExt(IndexFromPt(p - GetOrigin()));
    }
    PControl::MouseClicked(event);
}

void PMatrixCtrl::MouseMoved(PMouseEvent* event)
{
    PControl::MouseMoved(event);
    // The wheel moves nothing itself; the start element only stays within the scroll bar's
    // range until the bar's position takes over again next frame.
    if (m_scroll != nullptr && event->GetDZ() != 0.0f && m_scroll->GetRangeMax() >= 0 &&
        m_start > static_cast<uint32_t>(m_scroll->GetRangeMax()))
    {
        m_start = static_cast<uint32_t>(m_scroll->GetRangeMax());
    }
}

void PMatrixCtrl::FireSelChangedEvent()
{
    PActionEvent* const event = new PActionEvent(AE_SEL_CHANGED, nullptr, 0);
    // Carries the selection as it is now, so callers must update m_selected first; NO_INDEX
    // reports a cleared one.
    event->SetSrcExt(m_selected);
    Post(event, GetName());
}
