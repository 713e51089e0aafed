// A horizontal or vertical scroll bar over an integer range: two arrow buttons step the position
// by the jump, a thumb button is dragged along the track, and every change of the position posts
// action 702. The creator makes the three buttons as children of the bar and hands them over.
#pragma once

#include <cstdint>

#include "Core/PControl.h"

class PButton;

class PScroll : public PControl
{
public:
    static constexpr uint32_t HORIZONTAL = 0;
    static constexpr uint32_t VERTICAL = 1;

    PScroll(PControl* parent, const char* name, const PRect& rect, uint32_t orientation);

    // Stores the range and clamps the position without an event; places the thumb.
    void SetRange(int32_t min, int32_t max);
    // Clamps; a changed position places the thumb and posts 702.
    void SetPos(int32_t pos);
    int32_t GetPos() const { return m_pos; }
    int32_t GetRangeMin() const { return m_min; }
    int32_t GetRangeMax() const { return m_max; }
    void SetJump(int32_t jump) { m_jump = jump; }
    int32_t GetJump() const { return m_jump; }
    uint32_t GetOrientation() const { return m_orientation; }
    bool IsDragging() const { return m_dragging; }

    // Each deletes the button it held in that role (unless it is the same one) and keeps the new
    // one, a child of this bar.
    void SetUpLeft(PButton* button);
    void SetDownRight(PButton* button);
    void SetScroller(PButton* button);
    PButton* GetUpLeft() const { return m_upLeft; }
    PButton* GetDownRight() const { return m_downRight; }
    PButton* GetScroller() const { return m_scroller; }

    // The track the thumb's corner moves along, relative to the bar; empty without a thumb.
    PRect GetMovingArea() const;

    // The control, then in debug mode the label "pos (min - max)".
    void Render() override;
    // A press on the thumb starts a drag; one on an arrow steps. Never passed to the buttons.
    void MousePressed(PMouseEvent* event) override;
    void MouseReleased(PMouseEvent* event) override;
    // A double click on an arrow steps once more.
    void MouseDoubleClicked(PMouseEvent* event) override;
    void MouseDragged(PMouseEvent* event) override;

private:
    static void Replace(PButton*& held, PButton* button);
    // Moves the position to the value clamped into the range; a change places the thumb and
    // posts 702.
    void StepTo(int64_t pos);
    int32_t Clamped(int64_t pos) const;
    void UpdateThumbPos();
    void FirePosChangedEvent();
    bool Hits(const PButton* button, const PMouseEvent& event) const;

    int32_t m_min = 0;
    int32_t m_max = 0;
    int32_t m_pos = 0;
    uint32_t m_orientation;
    PButton* m_upLeft = nullptr;    // a child
    PButton* m_downRight = nullptr; // a child
    PButton* m_scroller = nullptr;  // a child
    bool m_dragging = false;
    PVector2 m_grab;
    int32_t m_jump = 1;
};
