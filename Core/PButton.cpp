/*
 * Picks one of a control's images from its state bits, the pointer and the primary mouse button,
 * and draws it before the control's own rendering. Each Render finds the pointer and hands it to
 * RenderWith, which calls the virtual ChooseImage, so a check box changes the choice without
 * repeating the drawing. A release inside an enabled check box flips the checked bit that its next
 * choice reads.
 */
#include "Core/PButton.h"

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PInput.h"
#include "Core/PRenderHelper.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"

namespace
{
// Without a mouse device the button counts as up.
bool PrimaryButtonDown()
{
    PIMouseDevice* const mouse = pcore::CoreMouse();
    return mouse != nullptr && mouse->ButtonDown(0) != 0;
}
} // namespace

PButton::PButton(PControl* parent, const char* name, const PVector2& position, const char* normal,
                 const char* hover, const char* pressed, const char* disabled, const char* mask)
    : PControl(parent, name, PRect::EMPTY), m_normal(PMakeSprite(normal)),
      m_hover(PMakeSprite(hover)), m_pressed(PMakeSprite(pressed)),
      m_disabled(PMakeSprite(disabled))
{
    // The mask must be set before the rect is computed, because PImageRect is given GetMask().
    if (mask != nullptr)
    {
        SetMask(mask);
    }
    SetRect(PImageRect(m_normal.get(), GetMask(), position));
}

// Defined here, where PSprite2D is a complete type, because the unique_ptr members need that to
// delete their sprites.
PButton::~PButton() = default;

void PButton::SetBmpNormal(const char* file)
{
    m_normal = PMakeSprite(file);
}
void PButton::SetBmpHover(const char* file)
{
    m_hover = PMakeSprite(file);
}
void PButton::SetBmpPressed(const char* file)
{
    m_pressed = PMakeSprite(file);
}
void PButton::SetBmpDisabled(const char* file)
{
    m_disabled = PMakeSprite(file);
}

PSprite2D* PButton::ChooseImage(const PVector2& pointer, bool buttonDown)
{
    if ((GetState() & PCS_DISABLED) != 0)
    {
        return m_disabled != nullptr ? m_disabled.get() : m_normal.get();
    }
    if (PtInObject(pointer) == 0)
    {
        // A highlighted button keeps its hover image while the pointer is elsewhere.
        return (GetState() & PCS_HIGHLIGHTED) != 0 ? m_hover.get() : m_normal.get();
    }
    // The pressed look follows the pointer and the button, wherever the press began.
    return buttonDown ? m_pressed.get() : m_hover.get();
}

void PButton::RenderWith(const PVector2& pointer)
{
    PSprite2D* const image = ChooseImage(pointer, PrimaryButtonDown());
    if (image != nullptr)
    {
        PRGBA colour = GetColor();
        colour.a *= GetAlpha();
        image->Render(GetAbsoluteRect(GetRect()), colour, 0);
    }
    // Runs even when no image was chosen, so a missing hover or pressed image does not hide the
    // rest of the control.
    PControl::Render();
}

void PButton::Render()
{
    if ((GetState() & PCS_HIDDEN) != 0 || m_normal == nullptr)
    {
        return;
    }
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    RenderWith(helper != nullptr ? helper->GetMousePos() : PVector2::ZERO);
}

PSprite2D* PCheckBox::ChooseImage(const PVector2& pointer, bool buttonDown)
{
    if ((GetState() & PCS_CHECKED) != 0)
    {
        return GetBmpPressed();
    }
    return PButton::ChooseImage(pointer, buttonDown);
}

void PCheckBox::Render()
{
    if ((GetState() & PCS_HIDDEN) != 0)
    {
        return;
    }
    // The pointer comes from the mouse device here, while PButton::Render asks the render helper
    // for it.
    PIMouseDevice* const mouse = pcore::CoreMouse();
    const PVector2 pointer = mouse != nullptr ? PVector2(static_cast<float>(mouse->GetX()),
                                                         static_cast<float>(mouse->GetY()))
                                              : PVector2::ZERO;
    RenderWith(pointer);
}

void PCheckBox::MouseReleased(PMouseEvent* event)
{
    // The base goes first, so the bits tested below include any change its handling made.
    PControl::MouseReleased(event);
    if (event->GetButton() == 0 && (GetState() & PCS_DISABLED) == 0 &&
        PtInObject(PVector2(event->GetX(), event->GetY())) != 0)
    {
        Check((GetState() & PCS_CHECKED) == 0 ? 1 : 0);
    }
}
