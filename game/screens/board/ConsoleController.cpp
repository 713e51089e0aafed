/*
 * Runs the console that shows the game log or the network chat. The document's ConsoleShowsChat
 * decides between them: ConsoleController flips it on the tab button and applies it to its
 * controls in UpdateState, while LogView reads it in Refresh. Each view has its own ConsoleScroll,
 * which matches the first line shown with the scroll bar. A Scroll call only records the new line;
 * bar and text change at the next Refresh or UpdateState that shows that view. Init has to come
 * first, as it supplies the controls.
 */
#include "game/screens/board/ConsoleController.h"

#include <algorithm>

#include "Core/PButton.h"
#include "Core/PControl.h"
#include "Core/PEvent.h"
#include "Core/PException.h"
#include "Core/PInput.h"
#include "Core/PScrollBar.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/screens/ChatInput.h"
#include "game/screens/FittedText.h"

// The tab button leads to the other tab: its pictures name the tab it opens.
struct ConsoleController::TabPictures
{
    const char* normal;
    const char* hover;
    const char* pressed;
    const char* mask;
    const char* label; // a language key
};

namespace
{
constexpr ConsoleController::TabPictures TO_LOG = {
    "scroll_log/p_log_00.png", "scroll_log/p_log_01.png", "scroll_log/p_log_02.png",
    "scroll_log/p_log_00_mask.png", "ConsoleTab.CloseChat"};
constexpr ConsoleController::TabPictures TO_CHAT = {
    "scroll_log/p_chat_00.png", "scroll_log/p_chat_01.png", "scroll_log/p_chat_02.png",
    "scroll_log/p_chat_00_mask.png", "ConsoleTab.Chat"};

// Told in the chat when Enter finds the session ended.
constexpr const char* NOT_SENT_KEY = "Chat.NotSent";

int LogLineCount(const Doc& doc)
{
    return doc.GetGame()->logLines.GetCount();
}

int ChatLineCount(const Doc& doc)
{
    return doc.ChatLines.GetCount();
}

bool IsUsedSeat(const Player& seat)
{
    return seat.GetSeatType() != SeatFree;
}

// This computer's seat in the lobby: the host's first local human, a joining peer's own seat.
Player* LobbySender(GameApp& app)
{
    SeatTable& seats = app.GetSeats();
    NetSession& session = app.GetSession();
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        Player& seat = seats[i];
        if (!IsUsedSeat(seat))
        {
            // Skipped before the id test below, so a free seat is not taken for the peer's own
            // whatever id it holds.
            continue;
        }
        const bool mine = session.IsHost() != 0
                              ? seat.GetSeatType() == SeatLocalHuman
                              : static_cast<DPNID>(seat.seatId) == session.GetLocalPlayerId();
        if (mine)
        {
            return &seat;
        }
    }
    return nullptr;
}
} // namespace

// Throws an error naming both controls when the child is absent, so callers can keep the reference
// without a null test.
PControl& RequiredChild(PControl& owner, const char* name)
{
    PControl* const child = owner.GetDescendant(name);
    if (child == nullptr)
    {
        PString message;
        message.Format("Control \"%s\" not found in \"%s\"", name,
                       static_cast<const char*>(owner.GetName()));
        PTHROW(message);
    }
    return *child;
}

// Settles who moves whom, in this order: a pending Scroll call moves the bar, a bar not yet placed
// goes to the last page, and otherwise a bar found away from lastBarPos was dragged and moves the
// view. For example, with lastPage and lastBarPos at 12 and the bar at 5, firstLine becomes 5 and
// notAtEnd is set, so the view stays there. While notAtEnd is false, firstLine is put on endLine
// instead.
void ConsoleScroll::Follow(int lastPage, int endLine)
{
    if (bar != nullptr)
    {
        bar->SetRange(0, std::max(lastPage, 0));
        if (changed)
        {
            // firstLine can be negative here, as -1 from ConsoleController::Scroll or as the last
            // page of a log shorter than its view, but the bar's range starts at 0.
            lastBarPos = std::max(firstLine, 0);
            bar->SetPos(lastBarPos);
            changed = false;
        }
        else if (lastBarPos == -1)
        {
            lastBarPos = std::max(lastPage, 0);
            bar->SetPos(lastBarPos);
        }
        else if (bar->GetPos() != lastBarPos)
        {
            firstLine = bar->GetPos();
            lastBarPos = firstLine;
            notAtEnd = firstLine < lastPage;
        }
    }
    if (!notAtEnd)
    {
        firstLine = endLine;
        if (bar != nullptr)
        {
            bar->SetPos(std::max(lastPage, 0));
        }
    }
}

void LogView::Init(PControl* text, int visibleLines, PScroll* scroll)
{
    m_text = text;
    m_visibleLines = visibleLines;
    m_view.bar = scroll;
    // Marks the bar as not yet placed, which Follow tests for.
    m_view.lastBarPos = -1;
}

void LogView::Refresh()
{
    Doc* const doc = GetDoc();
    if (doc == nullptr || m_text == nullptr)
    {
        return;
    }
    // While the chat is up Follow is not called, so moving the bar then does not move the log. The
    // text below is still written, from the firstLine kept.
    if (doc->ConsoleShowsChat == 0)
    {
        // A log shorter than the view starts before its first line and is shown whole.
        const int lastPage = LogLineCount(*doc) - m_visibleLines;
        m_view.Follow(lastPage, lastPage);
    }
    // A name wider than a line is broken there; the view keeps its number of lines.
    const CString text = screens::WrappableText(
        *m_text, doc->GetLogWindowText(m_view.firstLine, m_visibleLines, m_text));
    // One log line may wrap into several, so the wrapped text is limited to the view's line count
    // again. The count is floored at 0 because a negative one would turn into a huge unsigned
    // number.
    m_text->SetText(static_cast<const char*>(
        PControl::LastWrappedLines(m_text->GetFontDesc(), text, m_text->GetRect().GetWidth(),
                                   static_cast<uint32_t>(std::max(m_visibleLines, 0)))));
}

void LogView::Scroll(int delta)
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    const int lastPage = LogLineCount(*doc) - m_visibleLines;
    // The end of the log wins over its start while the log is shorter than the view.
    m_view.firstLine = std::min(std::max(m_view.firstLine + delta, 0), lastPage);
    m_view.notAtEnd = m_view.firstLine < lastPage;
    m_view.changed = true;
}

int LogView::OnTabSwitch(PActionEvent* event)
{
    const Doc* const doc = GetDoc();
    if (event->GetSrcName() == ConsoleController::TAB_BUTTON && doc != nullptr &&
        doc->ConsoleShowsChat == 0 && m_view.bar != nullptr)
    {
        m_view.bar->SetRange(0, LogLineCount(*doc));
        // Follow takes any gap between the bar and lastBarPos for a drag, so the bar is put back
        // where the log left it; a position set for the chat would otherwise move the log. Follow
        // later narrows the range to the last page.
        m_view.bar->SetPos(m_view.lastBarPos);
    }
    return 1;
}

void ConsoleController::Init(PControl* owner, const char* chatEdit, const char* chatText,
                             const char* tabButton, int visibleLines, PScroll* scroll)
{
    m_owner = owner;
    m_chatEdit = &RequiredChild(*owner, chatEdit);
    m_chatText = &RequiredChild(*owner, chatText);
    m_tabButton = dynamic_cast<PButton*>(&RequiredChild(*owner, tabButton));
    // A missing control has already thrown in RequiredChild, so null here means a control of
    // another type.
    if (m_tabButton == nullptr)
    {
        PTHROW("Console tab is not a button");
    }
    m_visibleLines = visibleLines;
    m_view.bar = scroll;
    m_view.lastBarPos = -1;
}

void ConsoleController::UpdateState()
{
    Doc* const doc = GetDoc();
    if (doc == nullptr || m_owner == nullptr)
    {
        return;
    }
    const bool available = IsChatAvailable();
    m_tabButton->Show(available ? 1 : 0);
    if (!available)
    {
        // Falls back to the log when the network goes, since the tab button that would lead out of
        // the chat is now hidden.
        doc->ConsoleShowsChat = 0;
    }
    const bool chat = doc->ConsoleShowsChat != 0;
    if (static_cast<int>(chat) != m_tabShown)
    {
        // Pictures and mask are loaded only when the tab changes, not every frame.
        SetTabPictures(chat ? TO_LOG : TO_CHAT);
        m_tabShown = static_cast<int>(chat);
    }
    m_chatEdit->Show(chat ? 1 : 0);
    m_chatText->Show(chat ? 1 : 0);
    if (chat)
    {
        ShowChat(*doc);
    }
}

void ConsoleController::ShowChat(Doc& doc)
{
    const int lastPage = ChatLineCount(doc) - m_visibleLines;
    m_view.Follow(lastPage, std::max(lastPage, 0));
    // The document's window runs from first to first + count inclusive; the text shows exactly
    // the lines the console has room for.
    m_chatText->SetText(
        screens::WrappableText(*m_chatText, doc.GetChatText(m_visibleLines - 1, m_view.firstLine)));
}

void ConsoleController::SetTabPictures(const TabPictures& pictures)
{
    m_tabButton->SetBmpNormal(pictures.normal);
    m_tabButton->SetBmpHover(pictures.hover);
    m_tabButton->SetBmpPressed(pictures.pressed);
    m_tabButton->SetMask(pictures.mask);
    m_tabButton->SetTextKey(pictures.label);
}

void ConsoleController::Scroll(int delta)
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    const int lastPage = ChatLineCount(*doc) - m_visibleLines;
    int& first = m_view.firstLine;
    // A first line of -1 stands for following the newest lines, and lasts until Follow replaces it
    // with a real line. With the last page at 7, a delta of -2 from there gives 5, and a further 3
    // gives 8, which is past the last page and so becomes -1 again.
    if (first != -1)
    {
        first = std::max(first + delta, 0);
    }
    else if (delta < 0 && lastPage > 0)
    {
        first = lastPage + delta;
    }
    // Back on the last page the chat follows its newest lines again.
    if (first >= lastPage)
    {
        first = -1;
    }
    m_view.notAtEnd = first != -1;
    m_view.changed = true;
}

int ConsoleController::ActionPerformed(PActionEvent* event)
{
    Doc* const doc = GetDoc();
    if (event->GetSrcName() != TAB_BUTTON || doc == nullptr || m_owner == nullptr)
    {
        return 0;
    }
    // Only the flag changes here; the controls and the tab's pictures follow at the next
    // UpdateState.
    doc->ConsoleShowsChat = doc->ConsoleShowsChat != 0 ? 0 : 1;
    if (doc->ConsoleShowsChat != 0)
    {
        m_owner->SetFocus(m_chatEdit);
        if (m_view.bar != nullptr)
        {
            m_view.bar->SetRange(0, ChatLineCount(*doc));
            // Restores the chat's own bar position, for the same reason as LogView::OnTabSwitch
            // does the log's.
            m_view.bar->SetPos(m_view.lastBarPos);
        }
    }
    return 1;
}

void ConsoleController::KeyPressed(PKeyEvent* event)
{
    const uint32_t key = event->GetKey();
    if ((key != PInput::KEY_RETURN && key != PInput::KEY_NUMPAD_ENTER) || m_chatEdit == nullptr ||
        !IsChatAvailable())
    {
        return;
    }
    Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    // The host is not null here, because IsChatAvailable has just tested it.
    if (Doc::GetHost()->HasNetworkSessionEnded() && !m_chatEdit->GetText().IsEmpty())
    {
        // Nobody is left to read the line: it is neither sent nor shown as said, and the player
        // is told why.
        doc->AddChatLine(GetLocalizedText(NOT_SENT_KEY));
        m_chatEdit->SetText("");
        return;
    }
    GameApp* const app = GetApp();
    screens::SayTyped(m_chatEdit, GetChatSender(), *doc,
                      app != nullptr ? &app->GetNetPlay() : nullptr);
}

bool ConsoleController::IsChatAvailable()
{
    const DocHost* const host = Doc::GetHost();
    return host != nullptr && host->IsNetworkActive();
}

// Picks who speaks for this computer: the lobby seat while no player is current, the current
// player if a local human, else the next local human in seat order. Null means that no such seat
// was found.
Player* ConsoleController::GetChatSender()
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return nullptr;
    }
    const Game& game = *doc->GetGame();
    if (game.currentPlayer == nullptr)
    {
        GameApp* const app = GetApp();
        return app != nullptr ? LobbySender(*app) : nullptr;
    }
    if (game.currentPlayer->GetSeatType() == SeatLocalHuman)
    {
        return game.currentPlayer;
    }
    const int seats = game.playerCount;
    const int acting = ListIndexOf(game.players, static_cast<const Player*>(game.currentPlayer));
    // Starts at 1 because the acting seat is already ruled out, and wraps round: with 4 seats and
    // seat 2 acting, it tries 3, 0 and 1.
    for (int step = 1; step < seats; ++step)
    {
        Player* const seat = game.GetPlayer((acting + step) % seats);
        if (seat != nullptr && seat->GetSeatType() == SeatLocalHuman)
        {
            return seat;
        }
    }
    return nullptr;
}
