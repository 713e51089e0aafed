// A one-line text entry: typed characters are appended to the control's text, backspace removes
// the last one, a caret blinks while the box has the focus, and every key click tells the screen
// (action 701). The box is a frame listener of the application for its whole life.
#pragma once

#include <memory>

#include "Core/PControl.h"

class PSprite2D;

class PEdit : public PControl
{
public:
    PEdit(PControl* parent, const char* name, const PRect& rect);
    // The rect is the background's size moved by pos, empty without a background.
    PEdit(PControl* parent, const char* name, const PVector2& pos, const char* background,
          const char* mask);
    ~PEdit() override;

    // The caret blinks; nothing else runs here (no children, no control clocks).
    void OnLoop(float dt) override;
    // Appends the key's character while the text fits (or always with PCS_TEXT_SCROLL), removes
    // the last one on backspace, then posts 701 and plays the key sound. Control characters
    // (return, tab, escape, control with a letter) are never put into the text.
    void KeyClicked(PKeyEvent* event) override;
    // The background, then the text (its beginning scrolled out to the left when too long), the
    // caret and the frame. Neither children nor the base text are drawn.
    void Render() override;

    int IsCaretVisible() const { return m_caretVisible; }
    PSprite2D* GetBackGrnd() const { return m_background.get(); }

    // Half the caret's period, in milliseconds.
    static float CursorBlinkingTime;
    // Room kept free at the right end of a box that does not scroll, in device pixels.
    static constexpr float FIT_MARGIN = 15.0f;
    static constexpr const char* CARET = "_";

private:
    void FireTextChangedEvent();
    bool ShowsCaret();

    std::unique_ptr<PSprite2D> m_background;
    int m_caretVisible = 1;
    float m_caretClock = 0.0f;
};
