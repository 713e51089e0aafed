/*
 * Shows a question and turns a click on an answer button, or a countdown that runs out, into one
 * posted action followed by the deletion of the box. In the timed box the drawing and the frame
 * loop work together: the first Render sets a flag, the next OnLoop starts the countdown, and the
 * OnLoop after that takes off the first frame time.
 */
#include "Core/PMessageBox.h"

#include "Core/PCore.h"
#include "Core/PMath.h"
#include "Core/PRenderSystem.h"

PRGBA PMessageBox::sBorderColor(1.0f, 0.5f, 0.0f, 0.8f);
PRGBA PMessageBox::sFillColor(0.0f, 0.7f, 1.0f, 0.5f);
PFontDesc PMessageBox::sFontDesc("Tahoma", 18, 0);
PRGBA PMessageBox::sFontColor = PRGBA::WHITE;

namespace
{
// Button names and posted answers at once: a button counts as an answer only if its name is in
// this list.
const char* const ANSWERS[] = {"OK", "Yes", "No"};
const PRGBA COUNTDOWN_COLOUR(1.0f, 0.95f, 0.68f, 1.0f);
} // namespace

PMessageBox::PMessageBox(PControl* parent, const char* name, const PRect& rect, const char* textKey)
    : PWindow(parent, name, rect, nullptr)
{
    SetTextKey(textKey);
    SetFontColor(sFontColor);
    SetFontDesc(sFontDesc);
}

PMessageBox::PMessageBox(PControl* parent, const char* name, const PVector2& position,
                         const char* background)
    : PWindow(parent, name, position, background)
{
}

void PMessageBox::Answer(const char* answer)
{
    // The name is read from the box, so the post has to come before the delete.
    Post(new PActionEvent(AE_ACTION_PERFORMED, answer, 0), GetName());
    delete this;
}

void PMessageBox::MouseClicked(PMouseEvent* event)
{
    const PString source = event->GetSrcName();
    for (const char* answer : ANSWERS)
    {
        if (source == answer)
        {
            Answer(answer);
            // The box is gone here, so the base class must not be called any more.
            return;
        }
    }
    PControl::MouseClicked(event);
}

void PMessageBox::Render()
{
    if ((GetState() & PCS_HIDDEN) != 0)
    {
        return;
    }
    // The background decides how the box is drawn, not the constructor that made it.
    if (GetBackGrnd() != nullptr)
    {
        PWindow::Render();
        return;
    }
    // Placed in virtual units like every other control, so it lands where its buttons are.
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    PRect box = GetAbsoluteRect(GetRect());
    box.Scale(rs->GetScale());
    rs->FillRect(box, sFillColor);
    rs->DrawRect(box, sBorderColor);
    // Comes last so that the text and buttons lie on top of the fill.
    PControl::Render();
}

PMessageBoxWithTimer::PMessageBoxWithTimer(PControl* parent, const char* name, const PRect& rect,
                                           const char* textKey, float time)
    : PMessageBox(parent, name, rect, textKey), m_remaining(time)
{
}

PMessageBoxWithTimer::PMessageBoxWithTimer(PControl* parent, const char* name,
                                           const PVector2& position, const char* background,
                                           float time)
    : PMessageBox(parent, name, position, background), m_remaining(time)
{
}

void PMessageBoxWithTimer::OnLoop(float dt)
{
    PControl::OnLoop(dt);
    if (!m_counting)
    {
        m_counting = m_drawn;
        return;
    }
    m_remaining -= dt;
    // Exactly 0 still leaves the person one more frame.
    if (m_remaining < 0.0f)
    {
        // Deletes the box, so no member may be used after this call.
        Answer("No");
    }
}

void PMessageBoxWithTimer::Render()
{
    PMessageBox::Render();
    m_drawn = true;
    PString countdown;
    // Milliseconds to seconds, rounded to one decimal: 14960 shows as "15.0 s".
    countdown.Format("%.01f s", m_remaining / 1000.0f);
    const PRect r = GetVisibleRect();
    PCore::GetInstance().GetFontObjMgr()->DrawTextA(
        countdown, PTruncToInt32(r.x1 + COUNTDOWN_X), PTruncToInt32(r.y1 + COUNTDOWN_Y),
        COUNTDOWN_COLOUR, 0, PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, 1.0f, 1.0f);
}
