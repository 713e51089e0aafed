/*
 * Runs a tree of controls: frame ticks, drawing, hit tests and input each start at one control and
 * work down through its children. Drawing goes from the first child to the last and hit testing
 * from the last to the first, so the child drawn on top is the one picked. A press stores the
 * child under the point in m_focus; releases, clicks, drags and keys then follow that pointer
 * instead of looking for a child again. Clicks, actions and hover changes leave as new events
 * through Post. The child list signals its own changes through m_childrenChanged, which OnLoop
 * watches while it walks the list.
 */
#include "Core/PControl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PEventProcessor.h"
#include "Core/PHitMask.h"
#include "Core/PRenderSystem.h"
#include "Core/PTools.h"
#include "Core/PWindowMgr.h"

PLangMgr PControl::mLangMgr;
bool PControl::DebugMode = false;

namespace
{
constexpr float BLINK_PERIOD = 1000.0f; // milliseconds

// Falls back to PVector2::UNIT while no render system is registered, so WrapWidth can be called
// before there is one.
PVector2 RenderScale()
{
    const PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    return system != nullptr ? system->GetScale() : PVector2::UNIT;
}
} // namespace

PControl::PControl()
{
    // Both constructors switch wrapping on, so RenderText takes the word-wrap path until a caller
    // turns it off.
    TextWrapped(1);
}

PControl::PControl(PControl* parent, const char* name, const PRect& rect)
    : PComponent(name, rect), m_parent(parent)
{
    TextWrapped(1);
    if (parent != nullptr)
    {
        // This also sets the parent's m_childrenChanged, so building a control from inside the
        // parent's OnLoop ends that pass early.
        parent->AddDescendant(this);
    }
}

PControl::~PControl()
{
    delete m_mask;
    m_mask = nullptr;
    // Each child leaves this list from its own destructor.
    while (!m_children.IsEmpty())
    {
        // Index 0 is read afresh each round because the child's destructor calls RemoveDescendant
        // on this control and shifts the list. Those calls reach PControl's own version, since the
        // derived parts of this object are already destroyed.
        PControl* const child = m_children[0];
        delete child;
        // A child whose parent field names another control does not leave this list by itself.
        if (!m_children.IsEmpty() && m_children[0] == child)
        {
            m_children.RemoveAt(0);
        }
    }
    if (m_parent != nullptr)
    {
        m_parent->RemoveDescendant(this);
    }
}

void PControl::AddDescendant(PControl* child)
{
    m_children.Add(child);
    m_childrenChanged = true;
}

void PControl::RemoveDescendant(PControl* child)
{
    const int32_t index = m_children.Find(child);
    if (index < 0)
    {
        return;
    }
    // Runs before RemoveAt, while index still matches the list. With children A, B, C and the
    // focus on C, index is 2 and B at index 1 takes over.
    if (m_focus == child)
    {
        m_focus = index > 0 ? m_children[static_cast<uint32_t>(index - 1)] : nullptr;
    }
    if (m_hover == child)
    {
        m_hover = nullptr;
    }
    m_children.RemoveAt(static_cast<uint32_t>(index));
    m_childrenChanged = true;
}

void PControl::RemoveDescendantByName(const char* name)
{
    if (PControl* const child = GetDescendant(name))
    {
        RemoveDescendant(child);
    }
}

PControl* PControl::GetDescendant(const char* name)
{
    return name == nullptr ? nullptr : FindItemByName(m_children, name);
}

PVector2 PControl::GetOrigin() const
{
    const PVector2 corner(GetRect().x1, GetRect().y1);
    // Adds up the corners along the parent chain: a control at (10, 20) in a root window at (100,
    // 50) has its origin at (110, 70).
    return m_parent != nullptr ? corner + m_parent->GetOrigin() : corner;
}

PRect PControl::GetAbsoluteRect(const PRect& r) const
{
    if (m_parent == nullptr)
    {
        return r;
    }
    PRect moved = r;
    // Moves by the parent's origin, not this control's own: r already contains the control's
    // offset within the parent, and GetOrigin() of this control would count it twice.
    moved.Move(m_parent->GetOrigin());
    return moved;
}

PRect PControl::GetVisibleRect() const
{
    if (m_mask == nullptr)
    {
        return GetRect();
    }
    return GetLocalRect(m_mask->GetVisibleRect());
}

int PControl::PtInObject(const PVector2& p) const
{
    // PCS_DISABLED is not tested, so a disabled control still counts as hit; MousePressed relies
    // on this.
    if ((GetState() & (PCS_HIDDEN | PCS_UNPICKABLE)) != 0)
    {
        return 0;
    }
    const PRect absolute = GetAbsoluteRect(GetRect());
    if (!absolute.PtInRect(p))
    {
        return 0;
    }
    if (m_mask == nullptr)
    {
        return 1;
    }
    // Inside the rect, so both offsets are at least 0; the mask answers 0 beyond its size.
    const auto column = static_cast<uint32_t>(p.x - absolute.x1);
    // The cast drops the fraction: a point 10.7 units below the top edge reads mask row 10.
    const auto row = static_cast<uint32_t>(p.y - absolute.y1);
    return m_mask->Check(column, row) != 0 ? 1 : 0;
}

PControl* PControl::GetControlFromPt(const PVector2& p)
{
    // i runs from the size down to 1 and the body uses i - 1, so the unsigned counter never wraps
    // and an empty list falls through to null.
    for (uint32_t i = m_children.GetSize(); i > 0; --i)
    {
        PControl* const child = m_children[i - 1];
        if (child->PtInObject(p))
        {
            return child;
        }
    }
    return nullptr;
}

void PControl::MoveTo(const PVector2& p)
{
    // Turns an absolute target into a relative step: with the origin at (110, 70) and p at (200,
    // 100) the rect moves by (90, 30). The parent's origin cancels out, so the step fits the
    // parent-relative rect.
    Move(p - GetOrigin());
}

void PControl::SetMask(const char* file)
{
    delete m_mask;
    // Cleared before the load, so that a throwing PMask constructor does not leave a deleted
    // pointer for the destructor to delete again.
    m_mask = nullptr;
    if (file != nullptr)
    {
        m_mask = std::make_unique<PMask>(file).release();
    }
}

void PControl::SetText(const char* text)
{
    m_text = text;
    // Literal text and keys share m_text; without this reset a text set after a key would be
    // looked up as a key.
    m_textIsKey = false;
}

void PControl::SetTextKey(const char* key)
{
    m_text = key;
    m_textIsKey = true;
}

PString PControl::GetString(const char* key)
{
    PLang* const language = mLangMgr.GetCurrent();
    if (language != nullptr && key != nullptr)
    {
        if (const PLangItem* const item = language->FindItem(key))
        {
            return item->text;
        }
    }
    return PString(key);
}

int PControl::GetToolTip(const PVector2& point, PString& text, PString& title)
{
    PControl* child = GetControlFromPt(point);
    if (child == nullptr)
    {
        child = m_hover;
    }
    // The child fills the output strings first; only when it answers 0 are they overwritten with
    // this control's own texts, so a parent's tip also serves children that have none.
    if (child != nullptr && child->GetToolTip(point, text, title))
    {
        return 1;
    }
    text = GetString(m_toolTipText);
    title = GetString(m_toolTipTitle);
    return (text.IsEmpty() && title.IsEmpty()) ? 0 : 1;
}

float PControl::GetAlpha()
{
    if (!IsAlphaBlink())
    {
        return 1.0f;
    }
    // Maps the sine from -1..1 to 0..1. At 250 ms the angle is 2 * 250 * PI / 1000, a quarter
    // turn, so the result is (1 + 1) / 2 = 1; at 750 ms it is 0.
    return (std::sin(2.0f * m_blinkClock * pcore::PI / BLINK_PERIOD) + 1.0f) / 2.0f;
}

void PControl::OnLoop(float dt)
{
    m_animCounter += dt;
    if (m_animCounter > ANIM_COUNTER_LIMIT)
    {
        m_animCounter = ANIM_COUNTER_LIMIT;
    }
    m_blinkClock += dt;
    // Reset before the walk, so only changes made during this pass can stop it.
    m_childrenChanged = false;
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
    {
        m_children[i]->OnLoop(dt);
        // After a change the index may point at a different child or past the end. If child 1 of
        // four removes a sibling, the children after it wait for the next frame. The flag belongs
        // to this control, so changes among grandchildren do not stop the walk.
        if (m_childrenChanged)
        {
            break;
        }
    }
}

void PControl::UpdateState()
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
    {
        m_children[i]->UpdateState();
    }
}

uint32_t PControl::WrapWidth(float width)
{
    // A width of 200 at scale 1.5 gives 304. The lower bound matters because converting a negative
    // float to an unsigned type is undefined.
    return static_cast<uint32_t>(std::max(0.0f, width * RenderScale().x + WRAP_SLACK));
}

PString PControl::LastWrappedLines(const PFontDesc& font, const char* text, float width,
                                   uint32_t keep)
{
    PString body = text != nullptr ? text : "";
    const uint32_t length = body.GetLength();
    // Strips one line break only; a text ending in two keeps the other.
    if (length > 0 && body[static_cast<int>(length) - 1] == '\n')
    {
        body = body.Left(length - 1);
    }
    PArraySTL<PString*> lines;
    PTools::DivideString(font, body, WrapWidth(width), lines);
    PString shown;
    const uint32_t total = lines.GetSize();
    for (uint32_t i = 0; i < total; ++i)
    {
        if (total - i <= keep)
        {
            shown += static_cast<const char*>(*lines[i]);
            shown += "\n";
        }
    }
    lines.DeleteAll();
    return shown;
}

void PControl::Render()
{
    // Comes before the visibility test so that an override can still show or hide the control for
    // this frame. Each child's Render refreshes its subtree again, so UpdateState must tolerate
    // several calls per frame.
    UpdateState();
    if (!IsVisible())
    {
        return;
    }
    RenderText();
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
    {
        m_children[i]->Render();
    }
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    if (DebugMode && system != nullptr)
    {
        const PVector2 scale = system->GetScale();
        const PRect r = GetAbsoluteRect(GetVisibleRect());
        RECT outline{};
        ::SetRect(&outline, static_cast<int>(r.x1 * scale.x), static_cast<int>(r.y1 * scale.y),
                  static_cast<int>(r.x2 * scale.x), static_cast<int>(r.y2 * scale.y));
        system->DrawRect(outline, PRGBA::WHITE);
    }
}

void PControl::RenderText()
{
    if (m_text.IsEmpty())
    {
        return;
    }
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (fonts == nullptr)
    {
        return;
    }
    fonts->SetFont(m_font);
    const PRect r = GetAbsoluteRect(GetVisibleRect());
    // The key is looked up at every draw, so a change of the current language shows without
    // setting the text again.
    const PString text = m_textIsKey ? GetString(m_text) : m_text;
    const PRGBA colour = (GetState() & PCS_DISABLED) != 0 ? m_fontColourDisabled : m_fontColour;
    if (!IsTextWrapped())
    {
        RenderTextNoWrapping(*fonts, text, r, colour);
        return;
    }

    const uint32_t width = WrapWidth(r.GetWidth());
    PArraySTL<PString*> lines;
    const uint32_t height = PTools::DivideString(m_font, text, width, lines);
    // DivideString measured with the font manager; select the control's font again to draw.
    fonts->SetFont(m_font);

    const float x = AnchorX(r) + m_textOffset.x;
    // Centres the whole block: with the centre at 300 and a height of 41, the integer half is 20
    // and the first line starts at 280.
    float y = r.GetCenter().y - static_cast<float>(height / 2);
    if (m_valign == PFONT_VALIGN_TOP)
    {
        y = r.y1;
    }
    else if (m_valign == PFONT_VALIGN_BOTTOM)
    {
        y = r.y2 - static_cast<float>(height);
    }
    y += m_textOffset.y;

    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        // Vertical alignment is already worked into y for the block, so each line is drawn from
        // its top whatever m_valign says.
        fonts->DrawTextA(*lines[i], static_cast<int32_t>(x), static_cast<int32_t>(y), colour, 0,
                         m_halign, PFONT_VALIGN_TOP, 1.0f, 1.0f);
        y += static_cast<float>(fonts->GetHeight());
    }
    lines.DeleteAll();
}

void PControl::RenderTextNoWrapping(PFontObjMgr& fonts, const PString& text, const PRect& r,
                                    const PRGBA& colour)
{
    // Unlike the wrapped path, y is only the anchor here; the font receives m_valign and aligns
    // the line around it.
    float y = r.GetCenter().y;
    if (m_valign == PFONT_VALIGN_TOP)
    {
        y = r.y1;
    }
    else if (m_valign == PFONT_VALIGN_BOTTOM)
    {
        y = r.y2;
    }
    const float x = AnchorX(r) + m_textOffset.x;
    y += m_textOffset.y;
    fonts.DrawTextA(text, static_cast<int32_t>(x), static_cast<int32_t>(y), colour, 0, m_halign,
                    m_valign, 1.0f, 1.0f);
}

float PControl::AnchorX(const PRect& r) const
{
    if (m_halign == PFONT_HALIGN_LEFT)
    {
        return r.x1;
    }
    return m_halign == PFONT_HALIGN_RIGHT ? r.x2 : r.GetCenter().x;
}

// Takes over the event: callers must not use it after this call, since it may already be deleted.
void PControl::Post(PEvent* event, const PString& source)
{
    event->SetSrcName(source);
    PEventProcessor* const processor = PCore::GetInstance().GetEventProcessor();
    if (processor == nullptr)
    {
        delete event;
        return;
    }
    processor->FireHLEvent(event);
}

PMouseEvent* PControl::CopyMouseEvent(uint32_t id, const PMouseEvent& e)
{
    return new PMouseEvent(id, e.GetX(), e.GetY(), e.GetZ(), e.GetDX(), e.GetDY(), e.GetDZ(),
                           e.GetButton(), 0);
}

void PControl::MousePressed(PMouseEvent* event)
{
    // Cleared first, so a press on empty space or on a disabled child drops the old focus and this
    // control becomes the end of the chain. The field is written directly, so overrides of
    // SetFocus are not told.
    m_focus = nullptr;
    PControl* const target = GetControlFromPt(PVector2(event->GetX(), event->GetY()));
    // A disabled child on top shields the children below it.
    if (target != nullptr && (target->GetState() & PCS_DISABLED) == 0)
    {
        m_focus = target;
    }
    if (m_focus != nullptr)
    {
        m_focus->MousePressed(event);
    }
    // Runs after the child has handled the press, so along a chain of controls with sounds the
    // innermost one plays first.
    if (PWindowMgr::PlaySnd != nullptr && !m_mousePressedSound.IsEmpty())
    {
        PWindowMgr::PlaySnd(m_mousePressedSound, false);
    }
}

void PControl::MouseReleased(PMouseEvent* event)
{
    if (m_focus != nullptr)
    {
        m_focus->MouseReleased(event);
        return;
    }
    // Asking the parent makes sure no sibling covers this control at the release point. A release
    // dragged off the control posts nothing, and neither does a control without a parent.
    if (m_parent != nullptr &&
        m_parent->GetControlFromPt(PVector2(event->GetX(), event->GetY())) == this)
    {
        Post(CopyMouseEvent(ME_MOUSE_CLICKED, *event), GetName());
    }
}

void PControl::MouseClicked(PMouseEvent* event)
{
    // Tested at every level of the chain, so a disabled or hidden ancestor also blocks clicks
    // meant for its focus child.
    if (event->GetButton() != 0 || (GetState() & PCS_DISABLED) != 0 ||
        !PtInObject(PVector2(event->GetX(), event->GetY())))
    {
        return;
    }
    if (m_focus != nullptr)
    {
        m_focus->MouseClicked(event);
        return;
    }
    auto* const action = new PActionEvent(AE_ACTION_PERFORMED, GetActionString(), 0);
    action->SetSrcExt(event->GetSrcExt());
    Post(action, GetName());
}

void PControl::MouseDoubleClicked(PMouseEvent* event)
{
    if (m_focus != nullptr)
    {
        m_focus->MouseDoubleClicked(event);
    }
}

void PControl::MouseMoved(PMouseEvent* event)
{
    PControl* const target = GetControlFromPt(PVector2(event->GetX(), event->GetY()));
    // Movement within the same child posts nothing.
    if (target == m_hover)
    {
        return;
    }
    // Going from child A to child B posts the exit for A and then the entry for B; moving onto
    // empty space posts the exit alone.
    if (m_hover != nullptr)
    {
        Post(CopyMouseEvent(ME_MOUSE_EXITED, *event), m_hover->GetName());
    }
    if (target != nullptr)
    {
        Post(CopyMouseEvent(ME_MOUSE_ENTERED, *event), target->GetName());
    }
    m_hover = target;
}

void PControl::MouseDragged(PMouseEvent* event)
{
    // The focus child keeps receiving drags after the pointer has left it, as no hit test is made.
    if (m_focus != nullptr)
    {
        m_focus->MouseDragged(event);
    }
}

void PControl::KeyClicked(PKeyEvent* event)
{
    // At the end of the chain the key is dropped; a control that reacts to keys has to override
    // this.
    if (m_focus != nullptr)
    {
        m_focus->KeyClicked(event);
    }
}

void PControl::KeyPressed(PKeyEvent* event)
{
    if (m_focus != nullptr)
    {
        m_focus->KeyPressed(event);
    }
}

void PControl::KeyReleased(PKeyEvent* event)
{
    if (m_focus != nullptr)
    {
        m_focus->KeyReleased(event);
    }
}

int PControl::ActionPerformed(PActionEvent* event)
{
    return m_focus != nullptr ? m_focus->ActionPerformed(event) : 0;
}
