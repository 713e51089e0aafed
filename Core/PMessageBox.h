// Message boxes: a window that shows a question or a note and closes itself when one of its answer
// buttons ("OK", "Yes", "No") is clicked, reporting the answer as action 700 from the box's name;
// the timed form answers "No" by itself when its time runs out.
#pragma once

#include "Core/PFont.h"
#include "Core/PWindow.h"

class PMessageBox : public PWindow
{
public:
    // A text box: no background, the text of the language key in the message-box font.
    PMessageBox(PControl* parent, const char* name, const PRect& rect, const char* textKey);
    // A picture box: the background image's rect moved by position (empty without an image).
    PMessageBox(PControl* parent, const char* name, const PVector2& position,
                const char* background);

    // A click completed on an answer button posts the answer and deletes the box; any other click
    // is routed as usual.
    void MouseClicked(PMouseEvent* event) override;
    // A picture box draws as a window; a text box fills and outlines its rect, then draws its text
    // and buttons.
    void Render() override;

    static PRGBA sBorderColor;
    static PRGBA sFillColor;
    static PFontDesc sFontDesc;
    static PRGBA sFontColor;

protected:
    // Posts action 700 with the answer and deletes the box; nothing may touch it afterwards.
    void Answer(const char* answer);
};

class PMessageBoxWithTimer : public PMessageBox
{
public:
    // time: milliseconds until the box answers "No".
    PMessageBoxWithTimer(PControl* parent, const char* name, const PRect& rect, const char* textKey,
                         float time);
    PMessageBoxWithTimer(PControl* parent, const char* name, const PVector2& position,
                         const char* background, float time);

    // The control's frame; the box answers "No" once the time has fallen below 0. The countdown
    // takes only the frames that begin after the box was first drawn: the frame that made it can
    // have taken long (a display mode switch before a question whether to keep it), and so can
    // the frame during which it was drawn; the person had no time to answer in either. The first
    // frame time handed on after the drawing is the one that began before it.
    void OnLoop(float dt) override;
    // The box, then the remaining seconds.
    void Render() override;

    float GetRemainingTime() const { return m_remaining; }

    // Where the countdown is drawn, from the box's corner.
    static constexpr float COUNTDOWN_X = 240.0f;
    static constexpr float COUNTDOWN_Y = 130.0f;

private:
    float m_remaining;
    bool m_drawn = false;
    bool m_counting = false;
};
