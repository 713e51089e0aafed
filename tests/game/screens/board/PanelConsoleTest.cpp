/*
 * Opens the console panel on a bare board control and checks it from outside, through its child
 * controls' texts and rectangles, the scroll position, the sprites it draws and the replies to its
 * event handlers. Log and chat lines come from the fixture's document, whose ConsoleShowsChat
 * field also holds which tab is chosen. Visible texts follow the document at UpdateState, so a
 * test that changes the document or sends an event refreshes the panel before it reads them.
 */
#include "game/screens/board/PanelConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/PButton.h"
#include "Core/PException.h"
#include "Core/PInput.h"
#include "Core/PScrollBar.h"
#include "tests/support/game/ConsoleFixture.h"

namespace
{
class PanelConsoleTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        board = std::make_unique<PControl>(nullptr, "SelvanBoard", PRect(0, 0, 1024, 768));
    }

    PanelConsole* Open()
    {
        // The panel gets the board as its parent and is not deleted here; tests that need to know
        // whether it still exists ask the board.
        auto* const panel = new PanelConsole(board.get());
        panel->UpdateState();
        return panel;
    }
    // Goes through the board and not through a kept pointer, so a test can see that the panel is
    // gone without touching the object it opened.
    PControl* Panel() { return board->GetDescendant(PanelConsole::NAME); }

    std::unique_ptr<PControl> board;
};

TEST_F(PanelConsoleTest, TheScrollBarStandsAtTheEndOfTheLogWithItsThreeButtons)
{
    AddLog(0, 40);
    PanelConsole* const panel = Open();
    PScroll* const bar = panel->GetScroll();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName().Str(), "scroll");
    EXPECT_EQ(RectText(bar->GetAbsoluteRect(bar->GetRect())), "567 312 595 762");
    ASSERT_NE(bar->GetUpLeft(), nullptr);
    ASSERT_NE(bar->GetDownRight(), nullptr);
    ASSERT_NE(bar->GetScroller(), nullptr);
    EXPECT_EQ(bar->GetDownRight()->GetName().Str(), "downright");
    EXPECT_EQ(bar->GetRangeMax(), 8);
    EXPECT_EQ(bar->GetPos(), 8);
    EXPECT_EQ(Span(panel->GetDescendant("Log")->GetText()), "L8..L39 (32)");
}

TEST_F(PanelConsoleTest, TheChatTabShowsTheLatestThirtyLinesOfTheChat)
{
    host.network = true;
    AddChat(0, 40);
    PanelConsole* const panel = Open();
    // Written straight into the document, without the tab button; the UpdateState that follows is
    // what brings the chat's text up. Of 40 lines the last 30 stay, from C10 on.
    t.doc.ConsoleShowsChat = 1;
    panel->UpdateState();
    EXPECT_EQ(Span(panel->GetDescendant("Dump")->GetText()), "C10..C39 (30)");
}

TEST_F(PanelConsoleTest, ThePointerReachesTheBoardBesideThePanelsControls)
{
    PanelConsole* const panel = Open();
    EXPECT_EQ(panel->PtInObject(PVector2(480, 320)), 1) << "over the close button";
    EXPECT_EQ(panel->PtInObject(PVector2(580, 500)), 1) << "over the scroll bar";
    // This point lies right of the background picture, which ends at x 604, so the panel's
    // rectangle alone does not make a hit.
    EXPECT_EQ(panel->PtInObject(PVector2(800, 500)), 0) << "inside the panel, over nothing";
}

TEST_F(PanelConsoleTest, TheWheelScrollsTheLogWhicheverTabIsShown)
{
    host.network = true;
    AddLog(0, 40);
    PanelConsole* const panel = Open();
    t.doc.ConsoleShowsChat = 1;
    PMouseEvent wheel(ME_MOUSE_MOVED, 100, 500, 0, 0, 0, 240, 0, 0);
    panel->MouseMoved(&wheel);
    EXPECT_EQ(panel->GetLogView().GetFirstLine(), 6);
    panel->UpdateState();
    EXPECT_FALSE(panel->GetDescendant("Log")->IsVisible()) << "the chat covers the log";
    EXPECT_TRUE(panel->GetDescendant("Dump")->IsVisible());
}

TEST_F(PanelConsoleTest, TheTabSwitchesAndTheCloseButtonRemovesThePanel)
{
    host.network = true;
    PanelConsole* const panel = Open();
    PActionEvent tab = Action("ChatSwitch");
    // A return of 1 means the panel took the action, 0 that the name is none of its own, as with
    // "Pass" below.
    EXPECT_EQ(panel->ActionPerformed(&tab), 1);
    EXPECT_EQ(t.doc.ConsoleShowsChat, 1);
    PActionEvent other = Action("Pass");
    EXPECT_EQ(panel->ActionPerformed(&other), 0);

    PActionEvent close = Action(PanelConsole::SWITCH);
    EXPECT_EQ(panel->ActionPerformed(&close), 1);
    // Asked of the board, since the panel pointer must not be used once the close action has run.
    EXPECT_EQ(Panel(), nullptr);
}
// The log scrolled away from its end keeps its place through a visit to the chat tab, and Enter
// on the panel sends the line typed there.
TEST_F(PanelConsoleTest, TheLogKeepsItsPlaceThroughTheChatTabWhereEnterSendsTheTypedLine)
{
    host.network = true;
    t.SetTurn(0, RoleMayor);
    AddLog(0, 40);
    AddChat(0, 50);
    PanelConsole* const panel = Open();
    PMouseEvent wheel(ME_MOUSE_MOVED, 100, 500, 0, 0, 0, 240, 0, 0);
    panel->MouseMoved(&wheel);
    panel->UpdateState();
    const std::string scrolled = Span(panel->GetDescendant("Log")->GetText());
    EXPECT_EQ(scrolled, "L6..L37 (32)");

    PActionEvent tab = Action("ChatSwitch");
    panel->ActionPerformed(&tab);
    panel->UpdateState();
    panel->GetDescendant("Chat")->SetText("hello");
    PKeyEvent enter(KE_KEY_PRESSED, PInput::KEY_RETURN, 0, 0);
    panel->KeyPressed(&enter);
    ASSERT_EQ(t.doc.ChatLines.GetCount(), 51);
    EXPECT_STREQ(*t.doc.ChatLines.GetTail(), "Ann: hello");
    // One more refresh with the chat showing, so that a new chat line also gets its chance to
    // disturb the log's position.
    panel->UpdateState();

    // The same action sent again flips the tab back, taking ConsoleShowsChat from 1 to 0.
    panel->ActionPerformed(&tab);
    panel->UpdateState();
    EXPECT_EQ(t.doc.ConsoleShowsChat, 0);
    EXPECT_EQ(panel->GetScroll()->GetPos(), 6);
    EXPECT_EQ(Span(panel->GetDescendant("Log")->GetText()), scrolled);
}

TEST_F(PanelConsoleTest, ThePanelDrawsItsPicturesTexelForTexelWhereItsScriptPutsThem)
{
    AddLog(0, 40);
    PanelConsole* const panel = Open();
    // Drops whatever was recorded while the panel opened, so the list holds this one Render alone.
    rs->sprites.clear();
    panel->Render();
    // Each sprite as "picture left top right bottom flags u0 v0 u1 v1": at the board's own size
    // a picture is copied, neither filtered nor inset.
    std::vector<std::string> drawn;
    for (const RecordedSprite& s : rs->sprites)
    {
        char line[200];
        std::snprintf(line, sizeof(line), "%s %ld %ld %ld %ld %u %g %g %g %g",
                      s.texture->GetName().Str().c_str(), static_cast<long>(s.dst.left),
                      static_cast<long>(s.dst.top), static_cast<long>(s.dst.right),
                      static_cast<long>(s.dst.bottom), s.flags, s.uMin, s.vMin, s.uMax, s.vMax);
        drawn.push_back(line);
    }
    // The order counts as well: the background comes first and the slider last. At the end of the
    // log the slider reaches down to 736, over the top of the lower button, which begins at 729.
    const std::vector<std::string> expected = {
        "scroll_log/tlo_scroll.png 0 307 604 768 0 0 0 1 1",
        "scroll_log/p_log_00.png 464 313 554 341 0 0 0 1 1",
        "scroll_log/scroll_d_gora00.png 567 312 595 340 0 0 0 1 1",
        "scroll_log/scroll_d_dol00.png 567 729 595 757 0 0 0 1 1",
        "scroll_log/scroll_d_suwak.png 567 708 595 736 0 0 0 1 1",
    };
    EXPECT_EQ(drawn, expected);
}

// Each control the console needs, left out of the script or of the wrong kind, stops the opening
// with the message naming it.
TEST_F(PanelConsoleTest, AScriptWithoutAControlTheConsoleNeedsStopsItsOpening)
{
    // Each fragment is a whole script line with its own line end, so any choice of them joins into
    // a valid script.
    const std::string tab =
        "AddButton('PanelConsole', 'ChatSwitch', 14, 6, 'scroll_log/p_chat_00.png', '', '', '', "
        "'scroll_log/p_chat_00_mask.png')\n";
    const std::string log = "AddStaticText('PanelConsole', 'Log', 14, 40, 558, 454)\n";
    const std::string dump = "AddStaticText('PanelConsole', 'Dump', 14, 40, 558, 428)\n";
    const std::string chat = "AddEdit('PanelConsole', 'Chat', 14, 430, 558, 454)\n";
    struct Case
    {
        std::string script;
        const char* message;
    };
    // Four cases leave out one control each. The last has a control of the right name but makes it
    // a static text, so the lookup succeeds and the check of its kind must fail.
    const Case cases[] = {
        {dump + chat + tab, "Control \"Log\" not found in \"PanelConsole\""},
        {log + dump + tab, "Control \"Chat\" not found in \"PanelConsole\""},
        {log + chat + tab, "Control \"Dump\" not found in \"PanelConsole\""},
        {log + dump + chat, "Control \"ChatSwitch\" not found in \"PanelConsole\""},
        {log + dump + chat + "AddStaticText('PanelConsole', 'ChatSwitch', 14, 6, 100, 30)\n",
         "Console tab is not a button"},
    };
    for (const Case& c : cases)
    {
        archive->Put("lua/PanelConsole.lua", c.script);
        // Stays as it is if the constructor does not throw, so a failure reads "(opened)" instead
        // of an empty message.
        std::string message = "(opened)";
        try
        {
            new PanelConsole(board.get());
        }
        catch (const PException& e)
        {
            message = e.GetMessage().Str();
        }
        EXPECT_EQ(message, c.message);
        // A constructor that throws leaves no usable object, so the board must not keep an entry
        // for the half-built panel.
        EXPECT_EQ(Panel(), nullptr);
    }
    // The full script opens on the same board, which shows that the fragments are valid and that
    // the failed openings left nothing in the way.
    archive->Put("lua/PanelConsole.lua", log + dump + chat + tab);
    EXPECT_NE(Open(), nullptr);
}
} // namespace
