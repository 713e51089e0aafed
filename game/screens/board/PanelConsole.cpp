/*
 * Builds the console from its layout script and a scroll bar assembled in code, then passes
 * updates and input on to the log view and the console controller. Both of these work on the one
 * scroll bar, so it has to exist before either is initialised. The document's ConsoleShowsChat
 * decides at each update whether the log is visible. An action goes to the base class first, then
 * to the closing button's test, and reaches the controller only if neither took it.
 */
#include "game/screens/board/PanelConsole.h"

#include <algorithm>

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PRenderHelper.h"
#include "Core/PScrollBar.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/screens/board/BoardSounds.h"

namespace
{
const PRect PANEL_RECT(0, 307, 1024, 768);
const PRect LOG_SCROLL_RECT(567, 5, 595, 455);

struct ScrollButton
{
    const char* name;
    PVector2 position;
    const char* normal;
    const char* hover;
    const char* pressed;
    const char* mask;
};
const ScrollButton LOG_UP_BUTTON = {"upleft",
                                    PVector2(0, 0),
                                    "scroll_log/scroll_d_gora00.png",
                                    "scroll_log/scroll_d_gora01.png",
                                    "scroll_log/scroll_d_gora02.png",
                                    "scroll_log/scroll_d_gora00_mask.png"};
const ScrollButton LOG_DOWN_BUTTON = {"downright",
                                      PVector2(0, 417),
                                      "scroll_log/scroll_d_dol00.png",
                                      "scroll_log/scroll_d_dol01.png",
                                      "scroll_log/scroll_d_dol02.png",
                                      "scroll_log/scroll_d_dol00_mask.png"};
// One picture serves all three states, so the thumb looks the same when hovered or pressed.
const ScrollButton LOG_THUMB = {"thumb",
                                PVector2(0, 28),
                                "scroll_log/scroll_d_suwak.png",
                                "scroll_log/scroll_d_suwak.png",
                                "scroll_log/scroll_d_suwak.png",
                                "scroll_log/scroll_d_suwak_mask.png"};

PButton* MakeButton(PScroll* scroll, const ScrollButton& b)
{
    return new PButton(scroll, b.name, b.position, b.normal, b.hover, b.pressed, nullptr, b.mask);
}
} // namespace

PanelConsole::PanelConsole(PControl* parent) : PControl(parent, NAME, PANEL_RECT)
{
    CreateWnd(SCRIPT);
    m_scroll = new PScroll(this, "scroll", LOG_SCROLL_RECT, PScroll::VERTICAL);
    m_scroll->SetUpLeft(MakeButton(m_scroll, LOG_UP_BUTTON));
    m_scroll->SetDownRight(MakeButton(m_scroll, LOG_DOWN_BUTTON));
    m_scroll->SetScroller(MakeButton(m_scroll, LOG_THUMB));
    const Doc* const doc = GetDoc();
    // With 50 log lines the range is 0 to 18, and 18 leaves the last 32 lines in view; with 32
    // lines or fewer it is 0 to 0. Setting the position to the upper end opens the log at its
    // latest lines.
    const int lastPage =
        doc != nullptr ? std::max(doc->GetGame()->logLines.GetCount() - LOG_LINES, 0) : 0;
    m_scroll->SetRange(0, lastPage);
    m_scroll->SetPos(lastPage);
    m_log.Init(&RequiredChild(*this, "Log"), LOG_LINES, m_scroll);
    m_console.Init(this, "Chat", "Dump", ConsoleController::TAB_BUTTON, CHAT_LINES, m_scroll);
}

PanelConsole::~PanelConsole() = default;

void PanelConsole::Render()
{
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (helper != nullptr)
    {
        helper->DrawSprite2D(BACKGROUND, GetOrigin(), PRGBA::WHITE, 0);
    }
    PControl::Render();
}

int PanelConsole::PtInObject(const PVector2& p) const
{
    // The cast is needed because GetControlFromPt is not a const method.
    return PControl::PtInObject(p) != 0 &&
                   const_cast<PanelConsole*>(this)->GetControlFromPt(p) != nullptr
               ? 1
               : 0;
}

void PanelConsole::UpdateState()
{
    PControl::UpdateState();
    m_log.Refresh();
    m_console.UpdateState();
    const Doc* const doc = GetDoc();
    if (PControl* const log = GetDescendant("Log"); log != nullptr && doc != nullptr)
    {
        log->Show(doc->ConsoleShowsChat == 0 ? 1 : 0);
    }
}

int PanelConsole::ActionPerformed(PActionEvent* event)
{
    if (PControl::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (event->GetSrcName() == SWITCH)
    {
        PlayBoardSample(SWITCH_SOUND);
        // The panel destroys itself here, so nothing after this may touch a member, and a caller
        // must not use the panel once the switch was handled.
        delete this;
        return 1;
    }
    if (m_console.ActionPerformed(event) != 0)
    {
        m_log.OnTabSwitch(event);
        return 1;
    }
    return 0;
}

void PanelConsole::KeyPressed(PKeyEvent* event)
{
    PControl::KeyPressed(event);
    m_console.KeyPressed(event);
}

void PanelConsole::MouseMoved(PMouseEvent* event)
{
    PControl::MouseMoved(event);
    if (event->GetDZ() != 0.0f)
    {
        // Turning the wheel by +120 scrolls by -1 and by -240 scrolls by +2. The cast cuts toward
        // zero, so a movement smaller than a full notch scrolls nothing.
        m_log.Scroll(static_cast<int>(-event->GetDZ() / WHEEL_STEP));
    }
}
