/*
 * Drives a window manager, the fixture's root, through drawing, input and window replacement, and
 * checks each result against recorded text. Windows are created beneath root, and a newly created
 * window becomes the active one, so the order of creation sets where input goes and what is drawn
 * last. Drawing is judged by the calls the render system logs, input by the posted events or by
 * what the windows write to a log. Replacement requests made inside a handler are expected to wait
 * until that handler has returned. Tests that install a local input device in the core take it out
 * again before the device goes out of scope.
 */
#include "Core/PWindowMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/PConfig.h"
#include "Core/PInput.h"
#include "Core/PWindow.h"
#include "support/GuiFixture.h"
#include "support/ScriptedInput.h"
#include "support/Thrown.h"

namespace
{
// A window that draws one marker text, to see which windows are drawn and in which order.
class Marked : public PWindow
{
public:
    Marked(PControl* parent, const char* name, const PRect& rect)
        : PWindow(parent, name, rect, nullptr)
    {
        // The text equals the name, so an entry such as "text back" in Drawn() tells which window
        // was drawn.
        SetText(name);
        SetTextAlign(PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP);
    }
};

class PWindowMgrTest : public GuiFixture
{
protected:
    // The drawing calls of one Render: the flags, veils and texts, in order ("FillRect((0",
    // "text back").
    std::vector<std::string> Drawn()
    {
        // Both records are emptied together, because the texts are matched to the logged calls by
        // position, counting from 0.
        rs->log.Clear();
        rs->texts.clear();
        root->Render();
        std::vector<std::string> drawn;
        size_t text = 0;
        for (const std::string& call : rs->log.calls)
        {
            // rfind with position 0 can match only at the start of the string, so this is a test
            // for a prefix.
            if (call.rfind("Font.DrawText", 0) == 0)
            {
                // The log entry only says that a text was drawn. The words come from the entry
                // with the same rank in rs->texts, which holds as long as each DrawText call
                // records exactly one text.
                drawn.push_back("text " + rs->texts[text++].text);
            }
            else if (call.rfind("SetRenderFlag", 0) == 0 || call.rfind("FillRect", 0) == 0)
            {
                // Cuts at the first comma after the opening parenthesis: "FillRect((0, 0, 1024,
                // 768), ..." becomes "FillRect((0". The expectations thus depend on the kind and
                // order of the calls, not on sizes or colours.
                drawn.push_back(call.substr(0, call.find(',', call.find('(') + 1)));
            }
        }
        return drawn;
    }
};

// Each Render begins with these three calls, even without windows. Drawn() keeps only the flag's
// number, so the value it is set to is not compared.
const std::vector<std::string> FLAGS_OFF = {"SetRenderFlag(2", "SetRenderFlag(16",
                                            "SetRenderFlag(32"};

// Takes the first list by value, so appending to it leaves FLAGS_OFF unchanged for the next
// expectation.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}
} // namespace

TEST_F(PWindowMgrTest, RenderDrawsWhatCanBeSeen)
{
    EXPECT_EQ(FLAGS_OFF, Drawn()) << "no windows";

    // The new window is active, opaque and covers the virtual screen, so no veil is needed behind
    // it.
    auto* const back = new Marked(root.get(), "back", PRect(0, 0, 1024, 768));
    EXPECT_EQ(Then(FLAGS_OFF, {"text back"}), Drawn()) << "opaque and full screen";

    back->Opaque(0);
    EXPECT_EQ(Then(FLAGS_OFF, {"FillRect((0", "text back"}), Drawn())
        << "not opaque: the veil is drawn over nothing first";
    back->Opaque(1);

    auto* const dialog = new Marked(root.get(), "dialog", PRect(300, 300, 600, 500));
    new Marked(root.get(), "later", PRect(0, 0, 100, 20));
    // The window in focus is drawn last with the veil directly before it. "dialog" therefore moves
    // behind "later" in the sequence, although it was created earlier.
    root->SetFocus(dialog);
    EXPECT_EQ(Then(FLAGS_OFF, {"text back", "text later", "FillRect((0", "text dialog"}), Drawn());

    // Without an active window the others keep their order of creation, and the veil still comes,
    // now after all of them.
    root->SetFocus(nullptr);
    EXPECT_EQ(Then(FLAGS_OFF, {"text back", "text dialog", "text later", "FillRect((0"}), Drawn());
}

// The options choose the display; the configuration file may name another size.
TEST_F(PWindowMgrTest, TheVeilCoversTheWholeDisplayWhateverSizeTheConfigurationNames)
{
    struct Case
    {
        uint32_t displayWidth, displayHeight;
        const char* configured; // the configuration's lines
        const char* veil;
    };
    // The display is larger than, equal to and smaller than the configured size in turn. In each
    // case the expected veil has the display's numbers, so a veil sized from the configuration
    // would fail four of the five.
    const Case cases[] = {
        {1024, 768, "renderer.width = \"800\"\nrenderer.height = \"600\"\n",
         "FillRect((0, 0, 1024, 768), (0, 0, 0, 0.48))"},
        {800, 600, "renderer.width = \"800\"\nrenderer.height = \"600\"\n",
         "FillRect((0, 0, 800, 600), (0, 0, 0, 0.48))"},
        {800, 600, "renderer.width = \"1024\"\nrenderer.height = \"768\"\n",
         "FillRect((0, 0, 800, 600), (0, 0, 0, 0.48))"},
        {2048, 1536, "renderer.width = \"1280\"\nrenderer.height = \"1024\"\n",
         "FillRect((0, 0, 2048, 1536), (0, 0, 0, 0.48))"},
        {1280, 1024, "renderer.width = \"1024\"\nrenderer.height = \"768\"\n",
         "FillRect((0, 0, 1280, 1024), (0, 0, 0, 0.48))"},
    };
    // At 100 x 100 the active window leaves most of the screen open, so the veil is drawn in every
    // case.
    new Marked(root.get(), "small", PRect(0, 0, 100, 100));
    PConfig& config = *PCore::GetInstance().GetConfig();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.displayWidth) + " " + c.configured);
        // Removes the options of the case before, so that only this case's width and height are
        // present when Render reads them.
        config.Clear();
        config.LoadFromBuffer(reinterpret_cast<const uint8_t*>(c.configured),
                              static_cast<uint32_t>(std::strlen(c.configured)));
        rs->UseDisplay(c.displayWidth, c.displayHeight);
        // The comparison below is with a list of one, so the log must hold this Render alone. It
        // then also shows that the veil is drawn exactly once.
        rs->log.Clear();
        root->Render();
        EXPECT_EQ(std::vector<std::string>{c.veil}, rs->log.Named("FillRect"));
    }
}

TEST_F(PWindowMgrTest, TheConfigurationMustNameTheScreenSize)
{
    PConfig& config = *PCore::GetInstance().GetConfig();
    // Starts without any option, so the message below can only concern what this test has left
    // out.
    config.Clear();
    config.AddOpt("renderer.width", "1024", 1);
    // The width is already set, so the missing height is the option that the message has to name.
    EXPECT_EQ("Required option (renderer.height) not defined!",
              ThrownMessage([&] { root->Render(); }));
    config.AddOpt("renderer.height", "768", 1);
    // With both options present the same call must pass; an exception here would fail the test.
    root->Render();
}

// Only a window over the whole virtual screen hides what lies behind it, whatever size the
// configuration names.
TEST_F(PWindowMgrTest, AnOpaqueWindowHidesTheOthersOnlyOverTheWholeScreen)
{
    PConfig& config = *PCore::GetInstance().GetConfig();
    // The configured size is the same as that of "front" below. If the configuration decided what
    // counts as the whole screen, "front" would wrongly hide "back".
    config.AddOpt("renderer.width", "800", 1);
    config.AddOpt("renderer.height", "600", 1);
    new Marked(root.get(), "back", PRect(0, 0, 1024, 768));
    auto* const front = new Marked(root.get(), "front", PRect(0, 0, 800, 600));
    EXPECT_EQ(Then(FLAGS_OFF, {"text back", "FillRect((0", "text front"}), Drawn())
        << "800 x 600 of the virtual screen leaves the rest to see";

    // GetRect() gives access to the window's own rectangle, so the assignment resizes the window
    // in place. Height and width are each tried one short, to show that both edges count.
    front->GetRect() = PRect(0, 0, 1024, 767);
    EXPECT_EQ(Then(FLAGS_OFF, {"text back", "FillRect((0", "text front"}), Drawn())
        << "one row short";
    front->GetRect() = PRect(0, 0, 1023, 768);
    EXPECT_EQ(Then(FLAGS_OFF, {"text back", "FillRect((0", "text front"}), Drawn())
        << "one column short";
    // Exactly 1024 x 768 is enough: neither the window behind nor the veil is drawn any more.
    front->GetRect() = PRect(0, 0, 1024, 768);
    EXPECT_EQ(Then(FLAGS_OFF, {"text front"}), Drawn());
}

TEST_F(PWindowMgrTest, EventsGoToTheActiveWindowOnly)
{
    auto* const first = new PWindow(root.get(), "first", PRect(0, 0, 100, 100), nullptr);
    new PControl(first, "a", PRect(0, 0, 50, 50));
    // Created last, so it is the active window for the first two clicks.
    auto* const second = new PWindow(root.get(), "second", PRect(500, 500, 600, 600), nullptr);
    new PControl(second, "b", PRect(0, 0, 50, 50));

    // A press outside the active window still goes to it, which finds nothing there.
    Click(10, 10, 10, 10);
    EXPECT_EQ((std::vector<std::string>{}), Posted());
    EXPECT_EQ(second, root->GetActiveWnd());

    // "b" lies at 0 to 50 inside a window that starts at 500, so it covers 500 to 550 on the
    // screen and (510, 510) hits it.
    Click(510, 510, 510, 510);
    EXPECT_EQ((std::vector<std::string>{
                  "MouseClicked 500 (510, 510) b0 src=\"b\"",
                  "ActionPerformed 700 src=\"b\" action=\"\" ext=0",
              }),
              Posted());

    // Deleting the active window hands the input to the window before it.
    delete second;
    EXPECT_EQ(first, root->GetActiveWnd());
    Click(10, 10, 10, 10);
    EXPECT_EQ((std::vector<std::string>{
                  "MouseClicked 500 (10, 10) b0 src=\"a\"",
                  "ActionPerformed 700 src=\"a\" action=\"\" ext=0",
              }),
              Posted());

    // Without an active window every event goes nowhere.
    delete first;
    EXPECT_EQ(nullptr, root->GetActiveWnd());
    Click(10, 10, 10, 10);
    Key(KE_KEY_PRESSED, 30);
    Mouse(ME_MOUSE_MOVED, 10, 10);
    Frame();
    EXPECT_EQ((std::vector<std::string>{}), Posted());
    // Called directly on the manager, which must answer 0 for "not handled" when there is no
    // window to pass the event to.
    PActionEvent action(AE_ACTION_PERFORMED, nullptr, 0);
    EXPECT_EQ(0, root->ActionPerformed(&action));
    PString text;
    PString title;
    EXPECT_EQ(0, root->GetToolTip(PVector2(10, 10), text, title));
}

TEST_F(PWindowMgrTest, RegistersForEveryKindInOrder)
{
    // Declared before the manager and so destroyed after it; the manager never holds a pointer to
    // a processor that is already gone.
    PEventProcessor other;
    PWindowMgr manager;
    manager.SetEventProcessor(&other);
    EXPECT_EQ(&other, manager.GetEventProcessor());
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_EQ(1u, other.GetMouseListeners().GetSize());
    // The cast selects the listener base within the manager. With several bases its address can
    // differ from that of the manager itself, and the processor stores the address of the base.
    EXPECT_EQ(static_cast<PMouseListener*>(&manager), other.GetMouseListeners()[0]);
    EXPECT_EQ(static_cast<PKeyListener*>(&manager), other.GetKeyListeners()[0]);
    EXPECT_EQ(static_cast<PMouseMotionListener*>(&manager), other.GetMouseMotionListeners()[0]);
    EXPECT_EQ(static_cast<PActionListener*>(&manager), other.GetActionListeners()[0]);
}

TEST_F(PWindowMgrTest, SetActiveWndFlushesTheDevicesButSetFocusDoesNot)
{
    ScriptedInput input;
    input.CreateKeybDevice(PID_BUFFERED);
    input.CreateMouseDevice(PID_BUFFERED);
    // The core now points to a local object, so it has to be reset before this test returns.
    PCore::GetInstance().SetInput(&input);
    auto* const first = new PWindow(root.get(), "first", PRect(0, 0, 100, 100), nullptr);
    auto* const second = new PWindow(root.get(), "second", PRect(0, 0, 100, 100), nullptr);

    input.Keyboard()->Press(30);
    input.Mouse()->Button(0, true, 0);
    // Brings the scripted key and button into the device state, where the checks below read them
    // as held down.
    input.UpdateData();
    // "second" is active at this point because it was created last, so this is a real change of
    // focus, and the held key and button must survive it.
    root->SetFocus(first);
    EXPECT_EQ(1, input.Keyboard()->KeyDown(30));
    EXPECT_EQ(1, input.Mouse()->ButtonDown(0));

    // The same kind of change through SetActiveWnd clears both devices, so a key held for the old
    // window does not carry over to the new one.
    root->SetActiveWnd(second);
    EXPECT_EQ(second, root->GetActiveWnd());
    EXPECT_EQ(0, input.Keyboard()->KeyDown(30));
    EXPECT_EQ(0, input.Mouse()->ButtonDown(0));
    root->SetActiveWnd(nullptr);
    EXPECT_EQ(nullptr, root->GetActiveWnd());
    PCore::GetInstance().SetInput(nullptr);

    // A plain control as the focus child still receives the events but is no window.
    PControl plain(root.get(), "plain", PRect::EMPTY);
    root->SetFocus(&plain);
    // GetActiveWnd() answers only for a window, while GetFocus() returns whatever child has the
    // focus. Callers must therefore expect null here even though a focus child exists.
    EXPECT_EQ(nullptr, root->GetActiveWnd());
    EXPECT_EQ(&plain, root->GetFocus());
}

// The moves go to the window above while it is open; once it is gone the window below must not
// keep the control it last knew under the pointer, whose tool tip would show where it is not.
TEST_F(PWindowMgrTest, AWindowActiveAgainFindsWhatIsUnderThePointerWithoutAMove)
{
    ScriptedInput input;
    input.CreateMouseDevice(PID_BUFFERED);
    PCore::GetInstance().SetInput(&input);
    auto* const screen = new PWindow(root.get(), "screen", PRect(0, 0, 1024, 768), nullptr);
    auto* const back = new PControl(screen, "Back", PRect(10, 10, 110, 40));
    back->SetToolTipText("Back.Tip");
    auto* const slider = new PControl(screen, "Slider", PRect(300, 300, 500, 330));
    slider->SetToolTipText("Slider.Tip");
    // Sets the device's position as well as sending the move, because tip() asks at the device's
    // position and the two must agree.
    const auto pointAt = [&](float x, float y)
    {
        input.Mouse()->SetPos(x, y, 0);
        Mouse(ME_MOUSE_MOVED, x, y);
        Frame();
    };
    const auto tip = [&]
    {
        // Fresh strings on each call, so an empty result means that no tip was given and not that
        // an old one was left in place.
        PString text;
        PString title;
        root->GetToolTip(PVector2(static_cast<float>(input.Mouse()->GetX()),
                                  static_cast<float>(input.Mouse()->GetY())),
                         text, title);
        return std::string(text.Str());
    };
    // The point (600, 600) lies on neither control, so "Back" is only left. The point (320, 310)
    // lies on "Slider", which spans 300 to 500 by 300 to 330, so leaving "Back" is followed by
    // entering "Slider".
    const struct
    {
        const char* closedBy;
        float x;
        float y;
        std::string tipAfter;
        std::vector<std::string> posted;
    } cases[] = {
        {"deleting it", 600, 600, "", {"MouseExited 505 (600, 600) b0 src=\"Back\""}},
        {"making the screen active",
         320,
         310,
         "Slider.Tip",
         {"MouseExited 505 (320, 310) b0 src=\"Back\"",
          "MouseEntered 504 (320, 310) b0 src=\"Slider\""}},
    };
    for (const auto& c : cases)
    {
        pointAt(20, 20);
        // Both cases must start with "Back" under the pointer, or there would be no stale control
        // to get rid of.
        ASSERT_EQ(screen->GetHover(), back);
        // The box becomes active and covers both test points, so the next move goes to it and the
        // screen still believes the pointer is on "Back".
        auto* const box = new PWindow(root.get(), "box", PRect(250, 250, 750, 650), nullptr);
        pointAt(c.x, c.y);
        if (std::string(c.closedBy) == "deleting it")
        {
            delete box;
        }
        else
        {
            // Here the screen becomes active while the box still exists; in the other case it does
            // so because the box is deleted.
            root->SetActiveWnd(screen);
            delete box;
        }
        // Drops the events recorded so far, so that the list compared below holds only those
        // caused by the return to the screen.
        recorder.Take();
        // One loop step without any mouse move must be enough to correct the tip. The exit and
        // enter events are compared only after the Frame() that follows.
        root->OnLoop(10.0f);
        EXPECT_EQ(tip(), c.tipAfter) << c.closedBy;
        Frame();
        EXPECT_EQ(Posted(), c.posted) << c.closedBy;
    }
    PCore::GetInstance().SetInput(nullptr);
}

namespace
{
// A window that asks to be replaced by "next" from its handlers and goes on using its own members
// afterwards, as screens do; the log shows in which order things happened.
class Leaving : public PWindow
{
public:
    Leaving(PControl* parent, std::vector<std::string>& log)
        : PWindow(parent, "leaving", PRect(0, 0, 100, 100), nullptr), m_log(log)
    {
    }
    // Marks the moment of deletion in a log that belongs to the test, which therefore has to
    // outlive the window.
    ~Leaving() override { m_log.push_back("deleted"); }

    int ActionPerformed(PActionEvent* /*event*/) override
    {
        Leave();
        return 1;
    }
    void OnLoop(float dt) override
    {
        PWindow::OnLoop(dt);
        Leave();
    }

private:
    void Leave()
    {
        // The opener runs after this window has been deleted, so it must reach the log without
        // going through this object. Capturing this reference ties it to the test's own vector.
        std::vector<std::string>& log = m_log;
        const auto open = [&log](PControl* parent)
        {
            log.push_back("opened");
            new PWindow(parent, "next", PRect(0, 0, 100, 100), nullptr);
        };
        PWindowMgr::ReplaceWindow(this, open);
        // A second request for the same window, which must have no effect: the tests expect
        // "opened" once.
        PWindowMgr::ReplaceWindow(this, open);
        // Uses the object after asking for its replacement. Were the window deleted inside
        // ReplaceWindow, this and the next line would touch freed memory.
        ++m_handled;
        m_log.push_back("handled " + std::to_string(m_handled) + " by " + GetName().Str());
    }

    std::vector<std::string>& m_log;
    int m_handled = 0;
};

std::vector<std::string> Names(PControl& root)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < root.GetDescendantCount(); ++i)
    {
        names.push_back(root.GetDescendants()[i]->GetName().Str());
    }
    return names;
}
} // namespace

TEST_F(PWindowMgrTest, AReplacedWindowLivesUntilItsEventOrFrameHasReturned)
{
    // The handler finishes first, then the old window goes, and only then the new one opens.
    const std::vector<std::string> once = {"handled 1 by leaving", "deleted", "opened"};
    std::vector<std::string> log;
    new Leaving(root.get(), log);
    PActionEvent action(AE_ACTION_PERFORMED, nullptr, 0);
    EXPECT_EQ(1, root->ActionPerformed(&action));
    EXPECT_EQ(once, log) << "the second request for the window is not carried out";
    EXPECT_EQ((std::vector<std::string>{"next"}), Names(*root));
    EXPECT_EQ("next", root->GetActiveWnd()->GetName().Str());

    // Empties the root again, so that the second round also has to end with a single "next".
    delete root->GetDescendant("next");
    log.clear();
    new Leaving(root.get(), log);
    // The same sequence is required when the request comes from the frame step instead of an
    // event.
    root->OnLoop(10.0f);
    EXPECT_EQ(once, log);
    EXPECT_EQ((std::vector<std::string>{"next"}), Names(*root));
}

// Under a parent that is no window manager there is no frame to wait for: the window goes and
// its replacement, if any, opens under the same parent at once.
TEST_F(PWindowMgrTest, AWindowOutsideTheManagerIsReplacedAtOnce)
{
    PControl holder(nullptr, "holder", PRect(0, 0, 100, 100));
    std::vector<std::string> opened;
    // A plain control will do as the thing to be replaced. ReplaceWindow deletes it and hands its
    // parent to the opener, all before it returns.
    PWindowMgr::ReplaceWindow(new PControl(&holder, "old", PRect(0, 0, 10, 10)),
                              [&](PControl* parent)
                              {
                                  opened.push_back(parent->GetName().Str());
                                  new PControl(parent, "new", PRect(0, 0, 10, 10));
                              });
    EXPECT_EQ(opened, std::vector<std::string>{"holder"});
    ASSERT_EQ(Names(holder), std::vector<std::string>{"new"});
    // An empty opener means removal without a successor, so the holder ends up with no children.
    PWindowMgr::ReplaceWindow(holder.GetDescendant("new"), PWindowMgr::Opener());
    EXPECT_EQ(Names(holder), std::vector<std::string>{});
}

TEST_F(PWindowMgrTest, AWindowDeletedWhileItsReplacementWaitsIsNotReplaced)
{
    std::vector<std::string> log;
    auto* const leaving = new Leaving(root.get(), log);
    // Made outside any event or frame, so the request stays pending until RunReplacements() is
    // called.
    PWindowMgr::ReplaceWindow(leaving, [&log](PControl*) { log.push_back("opened"); });
    delete leaving;
    // The request must have been dropped together with the window. Otherwise the opener would run
    // and add "opened" to the log.
    root->RunReplacements();
    EXPECT_EQ((std::vector<std::string>{"deleted"}), log);
    EXPECT_EQ((std::vector<std::string>{}), Names(*root));
}

namespace
{
// A window that names every mouse and key event it is handed and asks to be replaced from it.
class LeavingOnAnyInput : public PWindow
{
public:
    explicit LeavingOnAnyInput(PControl* parent, std::vector<std::string>& log)
        : PWindow(parent, "leaving", PRect(0, 0, 100, 100), nullptr), m_log(log)
    {
    }
    ~LeavingOnAnyInput() override { m_log.push_back("deleted"); }

    // None of these overrides calls the base class, so an event ends here and the log shows just
    // the one handler that was reached.
    void MouseClicked(PMouseEvent*) override { Leave("clicked"); }
    void MousePressed(PMouseEvent*) override { Leave("pressed"); }
    void MouseReleased(PMouseEvent*) override { Leave("released"); }
    void MouseEntered(PMouseEvent*) override { Leave("entered"); }
    void MouseExited(PMouseEvent*) override { Leave("exited"); }
    void MouseDoubleClicked(PMouseEvent*) override { Leave("double-clicked"); }
    void MouseMoved(PMouseEvent*) override { Leave("moved"); }
    void MouseDragged(PMouseEvent*) override { Leave("dragged"); }
    void KeyClicked(PKeyEvent*) override { Leave("key clicked"); }
    void KeyPressed(PKeyEvent*) override { Leave("key pressed"); }
    void KeyReleased(PKeyEvent*) override { Leave("key released"); }

private:
    void Leave(const char* what)
    {
        // Written before the request, so the log reads in order: the event, "deleted", "opened".
        m_log.push_back(what);
        std::vector<std::string>& log = m_log;
        PWindowMgr::ReplaceWindow(this, [&log](PControl*) { log.push_back("opened"); });
    }

    std::vector<std::string>& m_log;
};
} // namespace

// Every kind of input reaches the active window, and its replacement follows at once.
TEST_F(PWindowMgrTest, EveryInputReachesTheActiveWindowAndItsReplacementFollows)
{
    // One event of each type serves all cases. The manager's method that is called decides which
    // handler runs, not the kind stored in the event.
    PMouseEvent mouse(ME_MOUSE_MOVED, 10, 10, 0, 0, 0, 0, 0, 0);
    PKeyEvent key(KE_KEY_PRESSED, 30, 0, 0);
    const struct
    {
        const char* what;
        void (*deliver)(PWindowMgr&, PMouseEvent&, PKeyEvent&);
    } cases[] = {
        {"clicked", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseClicked(&e); }},
        {"pressed", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MousePressed(&e); }},
        {"released", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseReleased(&e); }},
        {"entered", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseEntered(&e); }},
        {"exited", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseExited(&e); }},
        {"double-clicked",
         [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseDoubleClicked(&e); }},
        {"moved", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseMoved(&e); }},
        {"dragged", [](PWindowMgr& m, PMouseEvent& e, PKeyEvent&) { m.MouseDragged(&e); }},
        {"key clicked", [](PWindowMgr& m, PMouseEvent&, PKeyEvent& k) { m.KeyClicked(&k); }},
        {"key pressed", [](PWindowMgr& m, PMouseEvent&, PKeyEvent& k) { m.KeyPressed(&k); }},
        {"key released", [](PWindowMgr& m, PMouseEvent&, PKeyEvent& k) { m.KeyReleased(&k); }},
    };
    for (const auto& c : cases)
    {
        // Declared before the window is created, because the window's destructor and the opener
        // both still write to it.
        std::vector<std::string> log;
        new LeavingOnAnyInput(root.get(), log);
        c.deliver(*root, mouse, key);
        EXPECT_EQ((std::vector<std::string>{c.what, "deleted", "opened"}), log);
        // The opener only logs and creates nothing, so the manager must be left without an active
        // window instead of pointing to the deleted one.
        EXPECT_EQ(nullptr, root->GetActiveWnd()) << c.what;
    }
}
