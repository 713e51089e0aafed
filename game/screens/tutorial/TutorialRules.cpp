/*
 * Shows the text of the chosen rules topic in a scrolling frame. The constructor builds a chain:
 * the text is a child of the clipper, the clipper is told of the text and the scroll bar, and the
 * scroll bar gets its arrows and thumb. ActionPerformed stores the topic and scrolls to the top;
 * UpdateState checks the button and sets the matching text. UpdateState uses m_text without a null
 * check, so the constructor creates it before the first call.
 */
#include "game/screens/tutorial/TutorialRules.h"

#include "Core/PButton.h"
#include "Core/PEvent.h"
#include "Core/PScrollBar.h"
#include "Core/PStatic.h"
#include "game/app/AppHelpers.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/menus/TextClipper.h"
#include "game/screens/tutorial/TutorialScreens.h"

namespace
{
constexpr const char* CLIPPER = "Clipper";
constexpr const char* SCROLL = "scroll";
const PRect CLIPPER_RECT(426.0f, 206.0f, 938.0f, 690.0f);
// The text runs 1000 units high until the clipper wraps it to its real height.
constexpr float TEXT_START_HEIGHT = 1000.0f;
// The arrow step SCROLL_JUMP has the same value; change both together, or a click no longer moves
// by one line.
constexpr uint32_t TEXT_SIZE = 22;
const PRGBA TEXT_COLOUR(1.0f, 0.95f, 0.68f, 1.0f);
constexpr const char* SUMMARY_KEY = "Tutorial.Rules.Summary.Text";

const PRect SCROLL_RECT(969.0f, 191.0f, 989.0f, 711.0f);
const PVector2 UP_POSITION(3.0f, 27.0f);
const PVector2 DOWN_POSITION(3.0f, 480.0f);
const PVector2 THUMB_POSITION(0.0f, 7.0f);
constexpr const char* ARROW = "rules/p_g00.png";
constexpr const char* ARROW_LIT = "rules/p_g01.png";
constexpr const char* THUMB = "rules/suwak.png";
constexpr const char* THUMB_MASK = "rules/suwak_mask.png";
// One line of the text per arrow click.
constexpr int32_t SCROLL_JUMP = 22;

// Topic Turns gives Tutorial.Rules.Turns.Text; an empty topic gives the summary's key.
PString TopicKey(const PString& topic)
{
    return topic.Str().empty() ? PString(SUMMARY_KEY) : "Tutorial.Rules." + topic + ".Text";
}
} // namespace

TutorialRules::TutorialRules(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    m_clipper = new TextClipper(this, CLIPPER, CLIPPER_RECT);
    // The width is that of the clipper, 938 - 426 = 512, so that lines are not cut off at its
    // right edge.
    m_text = new PStatic(m_clipper, screens::TEXT,
                         PRect(0.0f, 0.0f, CLIPPER_RECT.GetWidth(), TEXT_START_HEIGHT), nullptr,
                         nullptr);
    m_text->SetTextKey(SUMMARY_KEY);
    m_text->SetFontDesc(PFontDesc(CaptionFontFace, TEXT_SIZE, 0));
    m_text->SetFontColor(TEXT_COLOUR);
    m_text->SetTextAlign(PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP);
    m_clipper->SetTextControl(m_text);

    m_scroll = new PScroll(this, SCROLL, SCROLL_RECT, PScroll::VERTICAL);
    m_scroll->SetUpLeft(new PButton(m_scroll, "upleft", UP_POSITION, ARROW, ARROW_LIT, ARROW_LIT,
                                    nullptr, nullptr));
    m_scroll->SetDownRight(new PButton(m_scroll, "downright", DOWN_POSITION, ARROW, ARROW_LIT,
                                       ARROW_LIT, nullptr, nullptr));
    m_scroll->SetScroller(
        new PButton(m_scroll, "thumb", THUMB_POSITION, THUMB, THUMB, THUMB, nullptr, THUMB_MASK));
    m_scroll->SetJump(SCROLL_JUMP);
    m_clipper->SetScroll(m_scroll);
    UpdateState();
}

void TutorialRules::UpdateState()
{
    // The page's text is set before the children update, so that the clipper wraps it once.
    for (const char* topic : TOPICS)
    {
        PControl* const button = GetDescendant(topic);
        if (button != nullptr)
        {
            // m_topic holds one name at most, so checking one button unchecks the others; with no
            // topic they are all unchecked.
            button->Check(m_topic == topic ? 1 : 0);
        }
    }
    m_text->SetTextKey(TopicKey(m_topic));
    PWindow::UpdateState();
}

int TutorialRules::ActionPerformed(PActionEvent* event)
{
    if (HandlePageAction(this, event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    for (const char* topic : TOPICS)
    {
        if (source == topic)
        {
            m_topic = source;
            // A new text starts at its first line; the old position might lie past the end of a
            // shorter one.
            m_scroll->SetPos(0);
            return 1;
        }
    }
    return 0;
}
