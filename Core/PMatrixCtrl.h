// A grid of equal cells over a list of elements longer than the grid. The children are the cell
// controls, the start element says which element the first cell shows, an optional scroll bar
// drives the start element, and a press can select one element. An updater that the screen hands
// over refreshes and draws each cell.
#pragma once

#include <cstdint>

#include "Core/PControl.h"

class PScroll;

// What the updater is told about one cell.
struct PCellInfo
{
    PControl* control; // the cell, a child of the matrix control
    uint32_t index;    // start element + the cell's position among the children
    PRect rect;        // absolute while drawing; all zero while refreshing
};

class PControlUpdater
{
public:
    virtual void RenderCell(PCellInfo* cell) = 0;
    virtual void UpdateCell(PCellInfo* cell) = 0;

protected:
    ~PControlUpdater() = default;
};

enum EMatrixSelection : int32_t
{
    MS_NONE = -1,  // no selection
    MS_SINGLE = 0, // a press selects one element
};

class PMatrixCtrl : public PControl
{
public:
    static constexpr uint32_t NO_INDEX = 0xFFFFFFFFu;

    // The rect is columns x rows cells at position.
    PMatrixCtrl(PControl* parent, const char* name, const PVector2& position, uint32_t columns,
                uint32_t rows, const PVector2& cellSize, EMatrixSelection mode, bool columnFirst);
    ~PMatrixCtrl() override;

    // Neither is owned; both must outlive the control or be unset first.
    void SetUpdater(PControlUpdater* updater) { m_updater = updater; }
    // With a scroll bar the control is a frame listener of the application (once, however often
    // a bar is given); without one it is not.
    void SetScroll(PScroll* scroll);
    PScroll* GetScroll() const { return m_scroll; }

    uint32_t GetColumns() const { return m_columns; }
    uint32_t GetRows() const { return m_rows; }
    // The counts only; the rect stays.
    virtual void SetSize(int columns, int rows);
    uint32_t GetStartElement() const { return m_start; }
    void SetStartElement(uint32_t start) { m_start = start; }
    PVector2 GetCellSize() const { return m_cellSize; }

    EMatrixSelection GetSelectionMode() const { return m_mode; }
    // A different mode clears the selection first.
    void SetSelectionMode(EMatrixSelection mode);
    uint32_t GetSelectedIndex() const { return m_selected; }
    int IsSelected(int i) const { return static_cast<uint32_t>(i) == m_selected ? 1 : 0; }
    // Single mode only. On: i becomes the selection (an event when it changes). Off: no selection
    // and an event, whatever was selected.
    void SetSelected(uint32_t i, int on);
    // An event only when something was selected.
    void ClearSelection();

    // The rect of cell position i relative to the control; zero without columns or rows.
    virtual PRect GetCellRect(uint32_t i) const;
    // Cell i's rect in the virtual screen; zero when there is no child at position i.
    PRect GetAbsoluteCellRect(uint32_t i);
    // The element of the first cell containing p (relative to the control), or NO_INDEX.
    virtual uint32_t IndexFromPt(const PVector2& p) const;

    // With an updater, the updater refreshes the cells; else the children refresh themselves.
    void UpdateState() override;
    // With an updater (and not hidden), the updater draws each cell, then the scroll bar.
    void Render() override;
    // The control's frame, then the start element follows the scroll bar.
    void OnLoop(float dt) override;
    // The cell under the pointer gets the press; in single mode the press selects (or, beside the
    // cells, deselects). The control stays the end of the focus chain.
    void MousePressed(PMouseEvent* event) override;
    void MouseReleased(PMouseEvent* event) override;
    // A click carries the clicked element in its source extension.
    void MouseClicked(PMouseEvent* event) override;
    void MouseMoved(PMouseEvent* event) override;
    void MouseDragged(PMouseEvent* event) override;

protected:
    void FireSelChangedEvent();

private:
    bool HitsScroll(const PMouseEvent& event) const;

    PControlUpdater* m_updater = nullptr; // not owned
    uint32_t m_columns;
    uint32_t m_rows;
    uint32_t m_start = 0;
    PVector2 m_cellSize;
    PVector2 m_position;
    uint32_t m_selected = NO_INDEX;
    PScroll* m_scroll = nullptr; // not owned
    EMatrixSelection m_mode;
    bool m_columnFirst;
    bool m_listening = false;
};
