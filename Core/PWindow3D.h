// A control that shows the 3D scene: when drawn it renders every item of the scene manager through
// its pane, then gives the 2D controls drawn after it their view back. The pane decides where the
// scene appears; the control's own rect only answers the mouse, like any control's.
#pragma once

#include "Core/PControl.h"

class PPane;

class PWindow3D : public PControl
{
public:
    PWindow3D(PControl* parent, const char* name, const PRect& rect);

    // The pane is not owned; null shows nothing.
    void SetPane(PPane* pane) { m_pane = pane; }
    PPane* GetPane() const { return m_pane; }

    // Clears the pane's viewport to light grey and draws the scene through it with lighting and
    // depth buffering on, then switches them off and restores the view that was current. Hidden
    // or not, it draws no text, no children and no outline: a subclass that wants them calls
    // PControl::Render afterwards. Draws nothing without a pane, without an active camera in it
    // or without a view to come back to.
    void Render() override;

private:
    PPane* m_pane = nullptr; // not owned
};
