/*
 * Implements a control that shows an optional image beneath its text, with helpers for placing,
 * tinting and creating such images. The constructors build the sprite first and then apply the
 * mask; the one that takes a position derives its rect from whichever of the two exists. Render
 * picks the tint from the control's state, draws the image and leaves the rest to PControl.
 */
#include "Core/PStatic.h"

#include "Core/PHitMask.h"
#include "Core/PSprite.h"
#include "Core/PWin32App.h"

namespace
{
const PRGBA DISABLED_COLOUR(0.6f, 0.6f, 0.6f, 0.4f);
const PRGBA HIGHLIGHTED_COLOUR(1.0f, 0.5f, 0.4f, 0.9f);
} // namespace

PVector2 PTextAnchor(const PRect& r, uint32_t horizontal, uint32_t vertical)
{
    const PVector2 centre = r.GetCenter();
    const float x = horizontal == PFONT_HALIGN_LEFT    ? r.x1
                    : horizontal == PFONT_HALIGN_RIGHT ? r.x2
                                                       : centre.x;
    const float y = vertical == PFONT_VALIGN_TOP      ? r.y1
                    : vertical == PFONT_VALIGN_BOTTOM ? r.y2
                                                      : centre.y;
    return PVector2(x, y);
}

void PListenToFrames(PFrameListener* listener, bool on)
{
    if (QelLibApp::gWin32App == nullptr)
    {
        return;
    }
    if (on)
    {
        QelLibApp::gWin32App->AddFrameListener(listener);
    }
    else
    {
        QelLibApp::gWin32App->RemoveFrameListener(listener);
    }
}

PRect PImageRect(const PSprite2D* image, const PMask* mask, const PVector2& pos)
{
    // An image takes precedence even if its texture cannot be found: the rect is then empty and
    // the mask is not consulted.
    PRect rect = image != nullptr  ? image->GetRect()
                 : mask != nullptr ? mask->GetRect()
                                   : PRect::EMPTY;
    rect.Move(pos);
    return rect;
}

std::unique_ptr<PSprite2D> PMakeSprite(const char* file)
{
    return file != nullptr ? std::make_unique<PSprite2D>(file) : nullptr;
}

PStatic::PStatic(PControl* parent, const char* name, const PVector2& pos, const char* image,
                 const char* mask)
    : PControl(parent, name, PRect::EMPTY), m_image(PMakeSprite(image))
{
    if (mask != nullptr)
    {
        SetMask(mask);
    }
    // The base class starts with an empty rect because the size is known only once image and mask
    // are set. A 64 x 32 image at (10, 20) gives the rect (10, 20, 74, 52).
    SetRect(PImageRect(m_image.get(), GetMask(), pos));
}

PStatic::PStatic(PControl* parent, const char* name, const PRect& rect, const char* image,
                 const char* mask)
    : PControl(parent, name, rect), m_image(PMakeSprite(image))
{
    if (mask != nullptr)
    {
        SetMask(mask);
    }
    if (m_image == nullptr)
    {
        Pickable(0);
    }
}

// Defined here because destroying the unique_ptr needs the complete PSprite2D, which the header
// only declares.
PStatic::~PStatic() = default;

void PStatic::SetBmp(const char* file)
{
    // The previous sprite is destroyed, so a pointer obtained earlier from GetBmp is no longer
    // valid.
    m_image = PMakeSprite(file);
}

PRGBA PStatic::StateColour(PControl& control)
{
    PRGBA colour = control.GetColor();
    // Disabled wins when both state bits are set.
    if ((control.GetState() & PCS_DISABLED) != 0)
    {
        colour = DISABLED_COLOUR;
    }
    else if ((control.GetState() & PCS_HIGHLIGHTED) != 0)
    {
        colour = HIGHLIGHTED_COLOUR;
    }
    // The control's alpha scales the state colours too: a disabled control with alpha 0.5 is drawn
    // at 0.4 * 0.5 = 0.2.
    colour.a *= control.GetAlpha();
    return colour;
}

void PStatic::Render()
{
    // Returning before PControl::Render hides the text and the children along with the image.
    if ((GetState() & PCS_HIDDEN) != 0)
    {
        return;
    }
    if (m_image != nullptr)
    {
        m_image->Render(GetAbsoluteRect(GetRect()), StateColour(*this), 0);
    }
    PControl::Render();
}
