/*
 * Lays the text out afresh on every update: first its wrapped height, then the scroll range that
 * follows from it, last its place. The range needs the new height, and the place needs the
 * position the range has left.
 */
#include "game/screens/menus/TextClipper.h"

#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PScrollBar.h"
#include "Core/PTools.h"

TextClipper::TextClipper(PControl* parent, const char* name, const PRect& rect)
    : PClipper(parent, name, rect)
{
}

TextClipper::~TextClipper() = default;

int TextClipper::GetContentHeight()
{
    const PControl* const content = m_text != nullptr ? m_text : this;
    return static_cast<int>(content->GetRect().GetHeight());
}

void TextClipper::UpdateState()
{
    PControl::UpdateState();
    if (m_text != nullptr)
    {
        const int width = static_cast<int>(m_text->GetRect().GetWidth());
        const PString text = GetString(m_text->GetText());
        PArraySTL<PString*> lines;
        const uint32_t height = PTools::DivideString(m_text->GetFontDesc(), text,
                                                     WrapWidth(static_cast<float>(width)), lines);
        for (uint32_t i = 0; i < lines.GetSize(); ++i)
        {
            // Only the height is wanted here, but the divided lines come as separate strings that
            // must be freed.
            delete lines[i];
        }
        // Back to the top first: without this the move below would add to that of the last update.
        m_text->GetRect() =
            PRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    }
    if (m_scroll == nullptr)
    {
        return;
    }
    const int content = GetContentHeight();
    const int visible = static_cast<int>(GetRect().GetHeight());
    // The background picture is optional: a layout without one still scrolls.
    PControl* const background =
        GetParent() != nullptr ? GetParent()->GetDescendant(SCROLL_BACKGROUND) : nullptr;
    const bool overflows = content > visible;
    if (overflows)
    {
        // Text 500 high in an area of 200 scrolls from 0 to 300, where its last line meets the
        // lower edge.
        m_scroll->SetRange(0, content - visible);
    }
    else
    {
        m_scroll->SetRange(0, 1);
        m_scroll->SetPos(0);
    }
    if (background != nullptr)
    {
        background->Show(overflows ? 1 : 0);
    }
    m_scroll->Show(overflows ? 1 : 0);
    if (m_text != nullptr)
    {
        const PRect absolute = m_text->GetAbsoluteRect(m_text->GetRect());
        m_text->MoveTo(PVector2(absolute.x1, absolute.y1 - static_cast<float>(m_scroll->GetPos())));
    }
}
