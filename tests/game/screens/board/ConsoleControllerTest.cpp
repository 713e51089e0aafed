/*
 * Drives a LogView and a ConsoleController over a hand-built tree of controls and checks what the
 * two text panes then show. Lines go into the game's log or the document's chat list, Refresh or
 * UpdateState carries them into the controls, and Span sums up the result as first line, last line
 * and count. Both views share one scroll rule: at the end they follow new lines, scrolled away
 * they stand still. The chat also depends on host.network, ConsoleShowsChat and the acting seat,
 * so a test sets these before it calls the console.
 */
#include "game/screens/board/ConsoleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PEdit.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PScrollBar.h"
#include "Core/PSprite.h"
#include "game/app/GameApp.h"
#include "game/net/NetSession.h"
#include "game/screens/FittedText.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/ConsoleFixture.h"

namespace
{
// A small console as the board has it: a log of 4 lines, a chat of 3, the tab button.
class ConsoleControllerTest : public ConsoleFixture
{
protected:
    // The controls are built before either Init, since console.Init gets names instead of pointers
    // and needs them to hang under owner already. The raw pointers are borrowed from that tree,
    // and log and console, declared after owner, are destroyed before it.
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        owner = std::make_unique<PControl>(nullptr, "Owner", PRect(0, 0, 1024, 768));
        logText = new PControl(owner.get(), "Log", PRect(10, 700, 1010, 760));
        edit = new PEdit(owner.get(), "Chat", PRect(10, 740, 1010, 760));
        dump = new PControl(owner.get(), "Dump", PRect(10, 700, 1010, 740));
        new PButton(owner.get(), "ChatSwitch", PVector2(0, 0), "scroll_log/p_chat_00.png", "", "",
                    "", "scroll_log/p_chat_00_mask.png");
        log.Init(logText, 4, nullptr);
        console.Init(owner.get(), "Chat", "Dump", "ChatSwitch", 3, nullptr);
    }

    PControl& Tab() { return *owner->GetDescendant("ChatSwitch"); }
    // The texture name of the normal picture tells the two faces of the tab apart. The cast holds
    // because SetUp makes ChatSwitch as a PButton.
    std::string TabPicture()
    {
        return static_cast<PButton&>(Tab()).GetBmpNormal()->GetTextureName().Str();
    }

    std::unique_ptr<PControl> owner;
    PControl* logText = nullptr;
    PControl* edit = nullptr;
    PControl* dump = nullptr;
    LogView log;
    ConsoleController console;
};

TEST_F(ConsoleControllerTest, TheLogFollowsItsNewestLinesUntilScrolledAwayAndAgainAtItsEnd)
{
    AddLog(0, 10);
    log.Refresh();
    EXPECT_EQ(Span(logText->GetText()), "L6..L9 (4)");

    // With 10 lines and room for 4, the following view starts at 6. Two up gives 4, and L4 stays
    // on top although the line added next moves the last possible start to 7.
    log.Scroll(-2);
    AddLog(10, 1);
    log.Refresh();
    EXPECT_EQ(Span(logText->GetText()), "L4..L7 (4)") << "scrolled up, new lines do not move it";
    EXPECT_FALSE(log.IsFollowing());

    // A step far past the end is cut to the last start, 11 - 4 = 7. Reaching it turns following on
    // again, so the twelfth line moves the view to 12 - 4 = 8.
    log.Scroll(100);
    AddLog(11, 1);
    log.Refresh();
    EXPECT_EQ(Span(logText->GetText()), "L8..L11 (4)") << "back at the end it follows again";
    EXPECT_TRUE(log.IsFollowing());
}

TEST_F(ConsoleControllerTest, ALogShorterThanTheViewShowsWholeWhereverItIsScrolled)
{
    AddLog(0, 2);
    log.Refresh();
    EXPECT_EQ(Span(logText->GetText()), "L0..L1 (2)");
    log.Scroll(-1);
    // The end position of 4 rows over 2 lines is 2 - 4 = -2. This limit holds even below 0, so the
    // first line of a short log is no index into it.
    EXPECT_EQ(log.GetFirstLine(), -2) << "the end of the log wins over its start";
    log.Refresh();
    EXPECT_EQ(Span(logText->GetText()), "L0..L1 (2)");
}

// A name is one word however long; wider than the console, it is broken where a line is full, in
// the log (which keeps its number of lines) and in the chat alike.
TEST_F(ConsoleControllerTest, ALongNameInTheLogOrTheChatIsBrokenWhereItsLineIsFull)
{
    // There is no blank in these 400 letters, so breaking at blanks alone would leave one line
    // wider than the control.
    const std::string name(400, 'W');
    // The widest line of the text, in device pixels as the wrapping measures.
    const auto widest = [](const PControl& text)
    {
        PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
        // The manager measures with the font set last, so the control's own font has to be set
        // before any line is measured.
        fonts.SetFont(text.GetFontDesc());
        std::stringstream lines(text.GetText().Str());
        LONG widest = 0;
        for (std::string line; std::getline(lines, line);)
        {
            const RECT box = fonts.GetBoundingRect(line.c_str());
            widest = std::max(widest, box.right - box.left);
        }
        return widest;
    };
    // Three short lines go in first. The pieces of the broken name push them out of the 4-line
    // view, which therefore begins with letters of the name.
    AddLog(0, 3);
    t.game->AddLogLine(CString((name + " takes the Mayor.").c_str()));
    log.Refresh();
    const std::string shown = Span(logText->GetText());
    EXPECT_EQ(shown.substr(0, 4), "WWWW") << shown;
    // The last 20 characters are the 16 of "takes the Mayor." and the 4 of " (4)", so the line
    // count is checked together with the end of the entry.
    EXPECT_EQ(shown.substr(shown.size() - 20), "takes the Mayor. (4)") << shown;
    EXPECT_LT(widest(*logText),
              static_cast<LONG>(PControl::WrapWidth(logText->GetRect().GetWidth())));

    // Without a session UpdateState would put the log tab back, so the network flag is set along
    // with the chat flag.
    host.network = true;
    t.doc.ConsoleShowsChat = 1;
    t.doc.AddChatLine((name + ": hello").c_str());
    console.UpdateState();
    EXPECT_NE(dump->GetText().Str().find(": hello"), std::string::npos);
    EXPECT_LT(widest(*dump), static_cast<LONG>(PControl::WrapWidth(dump->GetRect().GetWidth())));
}

// The log (4 lines) and the chat (3) each with a scroll bar of its own.
TEST_F(ConsoleControllerTest, TheScrollBarFollowsTheLogOrTheChatAndMovesIt)
{
    struct Case
    {
        bool chat;
        const char* letter;
        int lines;
    };
    // Both views run through the same steps, with positions written in terms of c.lines: of 10
    // lines the log's last start is 10 - 4 = 6, the chat's 10 - 3 = 7.
    for (const Case& c : {Case{false, "L", 4}, Case{true, "C", 3}})
    {
        SCOPED_TRACE(c.letter);
        auto* const bar = new PScroll(owner.get(), c.letter, PRect(567, 5, 595, 455), 1);
        host.network = c.chat;
        t.doc.ConsoleShowsChat = c.chat ? 1 : 0;
        LogView shownLog;
        ConsoleController shownChat;
        shownLog.Init(logText, 4, bar);
        shownChat.Init(owner.get(), "Chat", "Dump", "ChatSwitch", 3, bar);
        // The first call fills in 10 lines, a later one adds a single line numbered by first.
        const auto add = [&](int first)
        { c.chat ? AddChat(first, first == 0 ? 10 : 1) : AddLog(first, first == 0 ? 10 : 1); };
        const auto refresh = [&] { c.chat ? shownChat.UpdateState() : shownLog.Refresh(); };
        const auto shown = [&] { return Span((c.chat ? dump : logText)->GetText()); };
        const auto span = [&](int first)
        {
            return c.letter + std::to_string(first) + ".." + c.letter +
                   std::to_string(first + c.lines - 1) + " (" + std::to_string(c.lines) + ")";
        };

        add(0);
        refresh();
        EXPECT_EQ(bar->GetRangeMax(), 10 - c.lines);
        EXPECT_EQ(bar->GetPos(), 10 - c.lines);

        // A drag is picked up at the next refresh, which takes the bar's position as the first
        // line: L2..L5 in the log, C2..C4 in the chat.
        bar->SetPos(2);
        refresh();
        EXPECT_EQ(shown(), span(2));
        add(10);
        refresh();
        EXPECT_EQ(shown(), span(2));
        EXPECT_EQ(bar->GetRangeMax(), 11 - c.lines);

        // Now the other direction: the view goes from 2 to 1 and has to write that to the bar. If
        // the refresh took the bar's old 2 instead, the scroll call would be lost.
        c.chat ? shownChat.Scroll(-1) : shownLog.Scroll(-1);
        refresh();
        EXPECT_EQ(bar->GetPos(), 1) << "a scroll call moves the bar";
        EXPECT_EQ(shown(), span(1));

        // At its end the bar turns following on, so with 12 lines the log moves to 12 - 4 = 8 and
        // the chat to 12 - 3 = 9.
        bar->SetPos(bar->GetRangeMax());
        refresh();
        EXPECT_TRUE(c.chat || shownLog.IsFollowing()) << "the bar dragged to its end follows";
        add(11);
        refresh();
        EXPECT_EQ(shown(), span(12 - c.lines));
    }
}

TEST_F(ConsoleControllerTest, TheChatTabExistsOnlyDuringANetworkSession)
{
    t.doc.ConsoleShowsChat = 1;
    console.UpdateState();
    // UpdateState corrects the flag in the document itself, so other readers of ConsoleShowsChat
    // see the log tab too.
    EXPECT_EQ(t.doc.ConsoleShowsChat, 0) << "the log tab is forced";
    EXPECT_FALSE(Tab().IsVisible());
    EXPECT_FALSE(edit->IsVisible());
    EXPECT_FALSE(dump->IsVisible());

    host.network = true;
    console.UpdateState();
    EXPECT_TRUE(Tab().IsVisible());
    EXPECT_EQ(TabPicture(), "scroll_log/p_chat_00.png");
    PActionEvent other = Action("Pass");
    // A result of 0 says that the action was not the tab's, 1 that it was handled here.
    EXPECT_EQ(console.ActionPerformed(&other), 0);
    PActionEvent tab = Action("ChatSwitch");
    EXPECT_EQ(console.ActionPerformed(&tab), 1);
    EXPECT_EQ(t.doc.ConsoleShowsChat, 1);
    EXPECT_EQ(owner->GetFocus(), edit) << "typing goes to the chat line";
    // The press sets the flag and the focus; this update then brings the panes and the tab's
    // picture in line with the flag.
    console.UpdateState();
    EXPECT_TRUE(edit->IsVisible());
    EXPECT_TRUE(dump->IsVisible());
    EXPECT_EQ(TabPicture(), "scroll_log/p_log_00.png") << "the tab now leads back to the log";
    EXPECT_EQ(Tab().GetText().Str(), "ConsoleTab.CloseChat");
}

TEST_F(ConsoleControllerTest, TheChatShowsExactlyItsLinesAndScrollsBackToFollowing)
{
    host.network = true;
    t.doc.ConsoleShowsChat = 1;
    AddChat(0, 10);
    console.UpdateState();
    EXPECT_EQ(Span(dump->GetText()), "C7..C9 (3)");

    console.Scroll(-1);
    console.UpdateState();
    EXPECT_EQ(Span(dump->GetText()), "C6..C8 (3)") << "no more lines than the console has room for";
    AddChat(10, 1);
    console.UpdateState();
    EXPECT_EQ(Span(dump->GetText()), "C6..C8 (3)");

    // With 11 lines the last start is 11 - 3 = 8. The first step goes from 6 to 7, the second
    // reaches 8 and is kept as -1, the mark for following.
    console.Scroll(1);
    console.Scroll(1);
    EXPECT_EQ(console.GetFirstLine(), -1);
    AddChat(11, 1);
    console.UpdateState();
    EXPECT_EQ(Span(dump->GetText()), "C9..C11 (3)");
}

TEST_F(ConsoleControllerTest, AChatOneLineLongerThanTheConsoleScrollsUpByThatLine)
{
    host.network = true;
    t.doc.ConsoleShowsChat = 1;
    AddChat(0, 4);
    console.UpdateState();
    EXPECT_EQ(Span(dump->GetText()), "C1..C3 (3)");
    // Down past the end and up again within one frame.
    console.Scroll(1);
    EXPECT_EQ(console.GetFirstLine(), -1);
    // There was no UpdateState in between, so the step up must be counted from the real end, 4 - 3
    // = 1, which gives 0. Counted from the mark -1 it would miss the line.
    console.Scroll(-1);
    EXPECT_EQ(console.GetFirstLine(), 0);
    console.UpdateState();
    EXPECT_EQ(Span(dump->GetText()), "C0..C2 (3)");
}

TEST_F(ConsoleControllerTest, EnterSendsTheTypedLineInTheSendersName)
{
    host.network = true;
    t.SetTurn(0, RoleMayor);
    PKeyEvent enter(KE_KEY_PRESSED, PInput::KEY_RETURN, 0, 0);
    console.KeyPressed(&enter);
    EXPECT_EQ(t.doc.ChatLines.GetCount(), 0) << "an empty line is not sent";

    edit->SetText("hello");
    // A key other than the two Enter keys must neither send the text nor clear it: the next press
    // still finds "hello".
    PKeyEvent other(KE_KEY_PRESSED, 30, 0, 0);
    console.KeyPressed(&other);
    EXPECT_EQ(t.doc.ChatLines.GetCount(), 0);
    PKeyEvent padEnter(KE_KEY_PRESSED, PInput::KEY_NUMPAD_ENTER, 0, 0);
    console.KeyPressed(&padEnter);
    ASSERT_EQ(t.doc.ChatLines.GetCount(), 1);
    EXPECT_STREQ(*t.doc.ChatLines.GetTail(), "Ann: hello") << "in the own list at once";
    EXPECT_TRUE(edit->GetText().IsEmpty());

    host.network = false;
    edit->SetText("again");
    console.KeyPressed(&enter);
    EXPECT_EQ(t.doc.ChatLines.GetCount(), 1) << "no chat without a session";
}

// The host has left a finished game: the chat stays readable, but a typed line reaches nobody.
TEST_F(ConsoleControllerTest, OnceTheSessionHasEndedEnterSendsNothingAndSaysSo)
{
    UseKeyLanguage({"Chat.NotSent"});
    host.network = true;
    // The network flag stays on while the session has ended. This pair keeps the tab visible but
    // turns a typed line into a notice.
    host.sessionEnded = true;
    t.SetTurn(0, RoleMayor);
    PKeyEvent enter(KE_KEY_PRESSED, PInput::KEY_RETURN, 0, 0);
    console.KeyPressed(&enter);
    EXPECT_EQ(t.doc.ChatLines.GetCount(), 0) << "nothing typed, nothing said";

    edit->SetText("hello");
    console.KeyPressed(&enter);
    // One line in all: the notice takes the place of the typed text, and the edit is emptied as
    // after a real send.
    ASSERT_EQ(t.doc.ChatLines.GetCount(), 1);
    EXPECT_STREQ(*t.doc.ChatLines.GetTail(), "T:Chat.NotSent") << "not shown as said";
    EXPECT_TRUE(edit->GetText().IsEmpty());
    console.UpdateState();
    EXPECT_TRUE(Tab().IsVisible()) << "the chat can still be read";
}

TEST_F(ConsoleControllerTest, TheSenderIsTheActingLocalHumanElseTheNextOneAfterIt)
{
    struct Case
    {
        int types[3];
        int acting;
        int sender;
    };
    // The search starts at the acting seat and wraps round. In the second row seat 1 is no local
    // human, so 2 speaks; in the third it runs from 2 past the end to 0. With no local human at
    // all the result is null, written here as -1.
    const Case cases[] = {
        {{SeatLocalHuman, SeatAiProfessional, SeatLocalHuman}, 2, 2},
        {{SeatLocalHuman, SeatAiProfessional, SeatLocalHuman}, 1, 2},
        {{SeatLocalHuman, SeatRemoteHuman, SeatAiProfessional}, 2, 0},
        {{SeatRemoteHuman, SeatAiProfessional, SeatAiProfessional}, 1, -1},
    };
    for (const Case& c : cases)
    {
        for (int seat = 0; seat < 3; ++seat)
        {
            t.Seat(seat)->SetSeatType(c.types[seat]);
        }
        t.SetTurn(c.acting, RoleMayor);
        const Player* const sender = ConsoleController::GetChatSender();
        EXPECT_EQ(sender != nullptr ? ListIndexOf(t.game->players, sender) : -1, c.sender)
            << "acting " << c.acting;
    }
}

// With nobody acting (the game is over) the host speaks as its first local human, whose seat is
// numbered by the lobby, not by the session.
TEST_F(ConsoleControllerTest, WithNobodyActingTheHostSpeaksAsItsFirstLocalHuman)
{
    // Declared before app, so that it is still there while app is destroyed.
    UserFolder user;
    GameApp app("Selvan test");
    SeatTable& seats = app.GetSeats();
    seats.SetUpSeat(0, SeatAiAmateur, "Cora");
    seats.SetUpSeat(1, SeatLocalHuman, "Hal");
    seats.SetUpSeat(2, SeatRemoteHuman, "Gus");
    ASSERT_EQ(app.GetSession().Host("Hal", 1), 1);
    t.game->currentPlayer = nullptr;
    // The answer must be the app's own seat object. Seat 0 is passed over because a computer plays
    // it.
    EXPECT_EQ(ConsoleController::GetChatSender(), &seats[1]);

    // Without a human at this computer, every seat is looked at and none speaks.
    seats.SetUpSeat(1, SeatAiAmateur, "Hal");
    EXPECT_EQ(ConsoleController::GetChatSender(), nullptr);
}
} // namespace
