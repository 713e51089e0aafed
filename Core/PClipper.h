// A container whose text and children are drawn only inside its own rectangle: the render
// system's viewport cuts off everything beyond its edges. Hit testing, events and the frame pass
// are a plain control's.
#pragma once

#include "Core/PControl.h"

class PView;

class PClipper : public PControl
{
public:
    PClipper(PControl* parent, const char* name, const PRect& rect);

    // Switches to a view of the clipper's absolute rect, draws the control, restores the view
    // that was current, then (in debug mode) outlines the visible rect unclipped.
    void Render() override;
};

// Remembers the render helper's current view (its default view when none is current) and makes
// it current again at the end of the scope, whatever happened in between: its viewport (scaled),
// projection and view matrices and the identity world matrix.
class PKeptView
{
public:
    PKeptView();
    ~PKeptView();
    PKeptView(const PKeptView&) = delete;
    PKeptView& operator=(const PKeptView&) = delete;

    // False when there is no view to come back to; a caller then must not switch views.
    bool IsKept() const { return m_view != nullptr; }

private:
    PView* m_view = nullptr; // not owned
};
