// Image buttons and check boxes. A button shows one of four images by its state and the pointer
// and produces the ordinary click and action events of a control; a check box also flips
// PCS_CHECKED on a release inside it and shows its pressed image while the bit is set.
#pragma once

#include <memory>

#include "Core/PControl.h"

class PSprite2D;

class PButton : public PControl
{
public:
    // The rect is the normal image's size, else the mask's rect, else empty, moved by position.
    PButton(PControl* parent, const char* name, const PVector2& position, const char* normal,
            const char* hover, const char* pressed, const char* disabled, const char* mask);
    ~PButton() override;

    // Each replaces one image (null removes it); the rect is not changed.
    void SetBmpNormal(const char* file);
    void SetBmpHover(const char* file);
    void SetBmpPressed(const char* file);
    void SetBmpDisabled(const char* file);
    PSprite2D* GetBmpNormal() const { return m_normal.get(); }
    PSprite2D* GetBmpHover() const { return m_hover.get(); }
    PSprite2D* GetBmpPressed() const { return m_pressed.get(); }
    PSprite2D* GetBmpDisabled() const { return m_disabled.get(); }

    // The image to show with the pointer at pointer and button 0 down or not (null: none).
    virtual PSprite2D* ChooseImage(const PVector2& pointer, bool buttonDown);

    // Nothing at all without a normal image or while hidden; else the chosen image, the text and
    // the children.
    void Render() override;

protected:
    // The chosen image for the engine's mouse, drawn in the component colour; then the control.
    void RenderWith(const PVector2& pointer);

private:
    std::unique_ptr<PSprite2D> m_normal;
    std::unique_ptr<PSprite2D> m_hover;
    std::unique_ptr<PSprite2D> m_pressed;
    std::unique_ptr<PSprite2D> m_disabled;
};

class PCheckBox : public PButton
{
public:
    using PButton::PButton;

    // While checked, the pressed image, whatever the other bits.
    PSprite2D* ChooseImage(const PVector2& pointer, bool buttonDown) override;
    // Drawn while not hidden, with or without a normal image.
    void Render() override;
    // The base release, then a primary-button release over the enabled box flips PCS_CHECKED.
    void MouseReleased(PMouseEvent* event) override;
};
