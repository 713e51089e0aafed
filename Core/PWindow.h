// A top-level control with an optional background image: every screen of the game is a window or
// derives from one. Creating a window makes it the active window (the focus child) of its parent.
#pragma once

#include "Core/PControl.h"

class PSprite2D;

class PWindow : public PControl
{
public:
    // With a background, a sprite of that image is made; the window becomes its parent's focus
    // child (every window has a parent: the window manager or another window) and is opaque.
    PWindow(PControl* parent, const char* name, const PRect& rect, const char* background);
    // The rect is the background image's size moved by pos; without a background it is empty,
    // whatever pos is.
    PWindow(PControl* parent, const char* name, const PVector2& pos, const char* background);
    // Deletes the background, then the control.
    ~PWindow() override;

    // Replaces the background (null removes it); the rect is not changed.
    void SetBackGrnd(const char* file);
    PSprite2D* GetBackGrnd() const { return m_background; }

    // The background (tinted by the colour, its alpha times GetAlpha, without switching blending
    // on while opaque), then the control's text and children.
    void Render() override;

private:
    PSprite2D* m_background = nullptr; // owned
};
