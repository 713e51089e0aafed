/*
 * Keeps a line of text that is edited at its end and draws it with a blinking caret. Key clicks
 * change the stored text, frame ticks drive the caret's clock, and Render reads both, so no
 * laid-out text is kept between frames. Fitting is measured with the control's own font, which has
 * to be set in the shared font manager before each measurement. Text widths are compared with the
 * box width multiplied by the render scale.
 */
#include "Core/PEdit.h"

#include <cmath>

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PMath.h"
#include "Core/PRenderSystem.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "Core/PWindowMgr.h"

float PEdit::CursorBlinkingTime = 600.0f;

namespace
{
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE_CHARACTER = 0x7f;

float TextWidth(PFontObjMgr& fonts, const char* text)
{
    const RECT bounds = fonts.GetBoundingRect(text);
    return std::fabs(static_cast<float>(bounds.right - bounds.left));
}

// A typed character that belongs in a line of text. Control held without alt makes a command, not
// a character (alt with control stands for AltGr on some layouts).
bool IsTypedCharacter(char c, const PKeyEvent& event)
{
    // Where char is signed, codes from 0x80 up are negative: 0xE9 would be -23 and fail the lower
    // bound. The unsigned copy lets accented letters through.
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < FIRST_PRINTABLE || code == DELETE_CHARACTER)
    {
        return false;
    }
    return event.IsControlPressed() == 0 || event.IsAltPressed() != 0;
}
} // namespace

PEdit::PEdit(PControl* parent, const char* name, const PRect& rect) : PControl(parent, name, rect)
{
    PListenToFrames(this, true);
}

PEdit::PEdit(PControl* parent, const char* name, const PVector2& pos, const char* background,
             const char* mask)
    : PControl(parent, name, PRect::EMPTY), m_background(PMakeSprite(background))
{
    if (m_background != nullptr)
    {
        PRect rect = m_background->GetRect();
        rect.Move(pos);
        SetRect(rect);
    }
    if (mask != nullptr)
    {
        SetMask(mask);
    }
    PListenToFrames(this, true);
}

PEdit::~PEdit()
{
    // Must run while the box still exists, or the application would go on calling OnLoop on a
    // destroyed object.
    PListenToFrames(this, false);
}

void PEdit::OnLoop(float dt)
{
    m_caretClock += dt;
    // The first test also keeps a zero or negative period from becoming a divisor; the caret then
    // stays as it is.
    if (!(CursorBlinkingTime > 0.0f) || !(m_caretClock >= CursorBlinkingTime))
    {
        return;
    }
    // Every whole period that has passed flips the caret once.
    const float periods = std::floor(m_caretClock / CursorBlinkingTime);
    m_caretClock -= periods * CursorBlinkingTime;
    // Two flips cancel out, so only an odd count matters. With a period of 600, a clock of 1300
    // gives 2 periods, keeps 100 and leaves the caret alone; 700 gives 1 and flips it.
    if (std::fmod(periods, 2.0f) != 0.0f)
    {
        m_caretVisible = m_caretVisible != 0 ? 0 : 1;
    }
}

void PEdit::KeyClicked(PKeyEvent* event)
{
    // A read-only box leaves here, so it posts no event and plays no sound either.
    if ((GetState() & PCS_READONLY) != 0)
    {
        return;
    }
    const char c = event->GetKeyChar();
    const PString before = GetText();
    if (event->GetKey() == PInput::KEY_BACKSPACE && before.IsEmpty() == 0)
    {
        SetText(before.Left(before.GetLength() - 1));
    }
    if (c != 0 && IsTypedCharacter(c, *event))
    {
        const PString candidate = GetText() + c;
        PCore& core = PCore::GetInstance();
        PFontObjMgr* const fonts = core.GetFontObjMgr();
        PRenderSystem* const rs = core.GetRenderSystem();
        fonts->SetFont(GetFontDesc());
        const float box = GetAbsoluteRect(GetVisibleRect()).GetWidth() *
                          (rs != nullptr ? rs->GetScale().x : 1.0f);
        // A box 100 units wide at scale 1.5 has 150 pixels, so the candidate must measure less
        // than 135. A character that does not fit is dropped, but the event and the sound below
        // still follow.
        if (IsTextScroll() != 0 || TextWidth(*fonts, candidate.Str().c_str()) < box - FIT_MARGIN)
        {
            SetText(candidate);
        }
    }
    FireTextChangedEvent();
    if (PWindowMgr::PlaySnd != nullptr && GetKeyPressedSound().IsEmpty() == 0)
    {
        PWindowMgr::PlaySnd(GetKeyPressedSound(), false);
    }
}

bool PEdit::ShowsCaret()
{
    return GetParent() != nullptr && GetParent()->GetFocus() == this && m_caretVisible != 0 &&
           (GetState() & PCS_READONLY) == 0;
}

void PEdit::Render()
{
    if ((GetState() & PCS_HIDDEN) != 0)
    {
        return;
    }
    if (m_background != nullptr)
    {
        m_background->Render(GetAbsoluteRect(GetRect()), PStatic::StateColour(*this), 0);
    }
    PCore& core = PCore::GetInstance();
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    PRenderSystem* const rs = core.GetRenderSystem();
    const PVector2 scale = rs != nullptr ? rs->GetScale() : PVector2(1.0f, 1.0f);
    fonts->SetFont(GetFontDesc());
    const PRect r = GetAbsoluteRect(GetVisibleRect());
    const PVector2 anchor = PTextAnchor(r, GetTextHAlign(), GetTextVAlign()) + GetTextOffset();
    const int32_t y = PTruncToInt32(anchor.y);
    const PRGBA colour = (GetState() & PCS_DISABLED) != 0 ? GetFontColorDisabled() : GetFontColor();
    const bool caret = ShowsCaret();

    const PString text = GetString(GetText().Str().c_str());
    const float textWidth = TextWidth(*fonts, text.Str().c_str());
    const float caretWidth = TextWidth(*fonts, CARET);
    // The caret's width is set aside even while it is blinked off, so the choice between the two
    // layouts does not change with the blinking.
    const float room = r.GetWidth() * scale.x - caretWidth;
    if (room > textWidth)
    {
        const PString shown = caret ? text + CARET : text;
        fonts->DrawTextA(shown.Str().c_str(), PTruncToInt32(anchor.x), y, colour, 0,
                         GetTextHAlign(), GetTextVAlign(), 1.0f, 1.0f);
    }
    else
    {
        // The beginning scrolls out to the left; the start never passes the end of the text.
        const PString stored = GetText();
        uint32_t start = 1;
        while (start < stored.GetLength() && TextWidth(*fonts, stored.Str().c_str() + start) > room)
        {
            ++start;
        }
        // Empty text can get here when the box is no wider than the caret. start is then 1 and the
        // length 0, and this limit keeps the pointer from passing the terminator.
        const uint32_t from = start < stored.GetLength() ? start : stored.GetLength();
        fonts->DrawTextA(stored.Str().c_str() + from, PTruncToInt32(r.x2 - caretWidth), y, colour,
                         0, PFONT_HALIGN_RIGHT, GetTextVAlign(), 1.0f, 1.0f);
        if (caret)
        {
            fonts->DrawTextA(CARET, PTruncToInt32(r.x2), y, colour, 0, PFONT_HALIGN_RIGHT,
                             GetTextVAlign(), 1.0f, 1.0f);
        }
    }
    if (IsFramed() != 0 && rs != nullptr)
    {
        PRect frame = r;
        frame.Scale(scale);
        rs->DrawRect(frame, GetFrameColor());
    }
}

void PEdit::FireTextChangedEvent()
{
    // The action string is empty and the time 0, so a listener tells boxes apart by the name
    // passed here.
    Post(new PActionEvent(AE_TEXT_CHANGED, nullptr, 0), GetName());
}
