// A label, picture or text field: a control that shows an image and its text and reacts to nothing
// of its own. Beside it, the small helpers that every image-drawing widget shares.
#pragma once

#include <memory>

#include "Core/PControl.h"

class PMask;
class PSprite2D;

class PStatic : public PControl
{
public:
    // The rect is the image's size, or without an image the mask's rect (empty without either),
    // moved by pos.
    PStatic(PControl* parent, const char* name, const PVector2& pos, const char* image,
            const char* mask);
    // Without an image the control is never hit by the pointer: a pure text field.
    PStatic(PControl* parent, const char* name, const PRect& rect, const char* image,
            const char* mask);
    ~PStatic() override;

    // Replaces the image (null removes it); the rect is not changed.
    void SetBmp(const char* file);
    PSprite2D* GetBmp() const { return m_image.get(); }

    // The image tinted by the state colour, then the control's text and children.
    void Render() override;

    // The tint of the image-drawing widgets: grey while disabled, warm while highlighted, else the
    // component colour; its alpha multiplied by the control's GetAlpha.
    static PRGBA StateColour(PControl& control);

private:
    std::unique_ptr<PSprite2D> m_image;
};

// The point a text is aligned at in r: the left edge, the right edge or the centre for horizontal
// alignment 0, 1, 2, and the top, the bottom or the centre for vertical alignment 0, 1, 2.
PVector2 PTextAnchor(const PRect& r, uint32_t horizontal, uint32_t vertical);

// Adds the listener to the application's frame listeners (or removes it); nothing without an
// application. Either way the application's running frame pass ends after the current listener.
void PListenToFrames(PFrameListener* listener, bool on);

// The rect of a widget made at pos: the image's size, else the mask's rect, else empty, moved by
// pos.
PRect PImageRect(const PSprite2D* image, const PMask* mask, const PVector2& pos);

// A sprite of the image, or null for a null name.
std::unique_ptr<PSprite2D> PMakeSprite(const char* file);
