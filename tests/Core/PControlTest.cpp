/*
 * Drives PControl trees under a real root window and checks what they post, draw and answer. Input
 * goes either through the fixture's queue, where a frame delivers it, or straight into a control's
 * method when a test needs a state that real input would not give. Results are read back from the
 * recorder as text lines, from the render system as recorded texts and rectangles, and from a log
 * shared by the probe controls. Controls are created with a parent that then deletes them, so
 * tests delete one by hand only to study removal or to clear the screen for the next case.
 */
#include "Core/PControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PException.h"
#include "Core/PWindow.h"
#include "support/GuiFixture.h"
#include "support/PngWriter.h"
#include "support/Thrown.h"

namespace
{
// A control that writes what it receives and when it goes to a shared log.
class Probe : public PControl
{
public:
    // The log is held by reference and must outlive the probe, whose destructor still writes to
    // it.
    Probe(PControl* parent, const char* name, const PRect& rect, std::vector<std::string>& log)
        : PControl(parent, name, rect), m_log(log)
    {
    }
    // This runs before the base destructor deletes the children, so a parent's line comes ahead of
    // those of its children.
    ~Probe() override { Note("deleted"); }

    void KeyPressed(PKeyEvent* e) override
    {
        // The note is made before the base class passes the event on, so the log reads from the
        // outer control to the inner one. The other overrides keep the same order.
        Note("KeyPressed " + std::to_string(e->GetKey()));
        PControl::KeyPressed(e);
    }
    void MouseDragged(PMouseEvent* e) override
    {
        Note("MouseDragged");
        PControl::MouseDragged(e);
    }
    void MouseDoubleClicked(PMouseEvent* e) override
    {
        Note("MouseDoubleClicked");
        PControl::MouseDoubleClicked(e);
    }
    int ActionPerformed(PActionEvent* e) override
    {
        Note("ActionPerformed " + std::string(e->GetSrcName()));
        // Adds its own answer to what the base class brings back from further down the focus
        // chain, so a test can see which end the result came from.
        return PControl::ActionPerformed(e) + answer;
    }
    void OnLoop(float dt) override
    {
        Note("OnLoop");
        // The hook runs inside the parent's pass over its children, which lets a test change the
        // list in the middle of it.
        if (onLoop)
        {
            onLoop();
        }
        PControl::OnLoop(dt);
    }
    void UpdateState() override
    {
        Note("UpdateState");
        PControl::UpdateState();
    }

    std::function<void()> onLoop;
    int answer = 0;

private:
    void Note(const std::string& what) { m_log.push_back(std::string(GetName()) + " " + what); }

    std::vector<std::string>& m_log;
};

// Builds the line expected from the recorder for a mouse event. Coordinates use %g, so whole
// numbers appear without decimals, and the format has to match the recorder's exactly.
std::string EventLine(const char* kind, uint32_t id, float x, float y, uint32_t button,
                      const char* src)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %u (%g, %g) b%u src=\"%s\"", kind, id, x, y, button, src);
    return text;
}

std::string Clicked(float x, float y, const char* src, uint32_t button = 0)
{
    return EventLine("MouseClicked", ME_MOUSE_CLICKED, x, y, button, src);
}

// The defaults describe an action without an action string. The extension is fixed at 0, so a test
// with another value writes its line out in full.
std::string Action(const char* src, const char* action = "")
{
    return std::string("ActionPerformed 700 src=\"") + src + "\" action=\"" + action + "\" ext=0";
}

std::string Entered(float x, float y, const char* src)
{
    return EventLine("MouseEntered", ME_MOUSE_ENTERED, x, y, 0, src);
}

std::string Exited(float x, float y, const char* src)
{
    return EventLine("MouseExited", ME_MOUSE_EXITED, x, y, 0, src);
}

class PControlTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the window needs the root as its parent.
        GuiFixture::SetUp();
        screen = new PWindow(root.get(), "screen", PRect(0, 0, 1024, 768), nullptr);
    }

    // One alignment pair with the position at which the text is expected to be drawn.
    struct Anchor
    {
        PFONT_HALIGN h;
        PFONT_VALIGN v;
        int32_t x;
        int32_t y;
    };
    // Draws the text in a label at (100, 100)-(300, 200) with each alignment and checks the one
    // line drawn: wrapped lines are placed top-aligned at the computed anchor, an unwrapped line
    // is aligned by the font.
    void CheckAnchors(const char* text, bool wrapped, const std::vector<Anchor>& anchors)
    {
        auto* const label = new PControl(screen, "label", PRect(100, 100, 300, 200));
        label->SetText(text);
        label->TextWrapped(wrapped ? 1 : 0);
        for (const Anchor& a : anchors)
        {
            // Drawn texts accumulate, so the list is emptied before each render to leave just this
            // one.
            rs->texts.clear();
            label->SetTextAlign(a.h, a.v);
            label->Render();
            ASSERT_EQ(1u, rs->texts.size());
            const RecordedText& drawn = rs->texts[0];
            EXPECT_EQ(text, drawn.text);
            EXPECT_EQ(a.x, drawn.x) << a.h << " " << a.v;
            EXPECT_EQ(a.y, drawn.y) << a.h << " " << a.v;
            EXPECT_EQ(a.h, drawn.horizontalAlign);
            // For wrapped text the control works out the vertical place itself and asks the font
            // for top alignment, which is 0. Otherwise the font receives the requested alignment.
            EXPECT_EQ(wrapped ? 0u : a.v, drawn.verticalAlign);
            EXPECT_EQ("Tahoma", drawn.face);
        }
        // Deleting the label also takes it off the screen, so no later render draws it.
        delete label;
    }

    PWindow* screen = nullptr; // owned by the root
    std::vector<std::string> log;
};
} // namespace

// A click needs press and release on the same control, and only button 0 adds an action to it.
// Later children lie on top. A disabled one is not clicked, yet it does not let the click through
// to the sibling beneath: the parent gets it. The nested child starts at 500 + 100 = 600 on both
// axes, so a press at (610, 610) lands in it.
TEST_F(PControlTest, PressAndReleaseRouting)
{
    // Children of the screen: a at (100, 100)-(200, 150), b overlapping its right half at
    // (150, 100)-(250, 150), c far away with its own child.
    struct Case
    {
        const char* name;
        uint32_t disable; // 0 none, 1 a, 2 b
        PVector2 press;
        PVector2 release;
        uint32_t button;
        std::vector<std::string> posted;
    };
    const Case cases[] = {
        {"inside a", 0, {110, 120}, {120, 130}, 0, {Clicked(120, 130, "a"), Action("a", "go")}},
        {"press in a, release outside", 0, {110, 120}, {400, 400}, 0, {}},
        {"press in a, release over b on top", 0, {110, 120}, {160, 120}, 0, {}},
        {"overlap picks the later child",
         0,
         {160, 120},
         {170, 130},
         0,
         {Clicked(170, 130, "b"), Action("b")}},
        {"disabled later child shields the earlier",
         2,
         {160, 120},
         {170, 130},
         0,
         {Clicked(170, 130, "screen"), Action("screen")}},
        {"disabled child alone",
         1,
         {110, 120},
         {110, 120},
         0,
         {Clicked(110, 120, "screen"), Action("screen")}},
        {"right button clicks but does not act",
         0,
         {110, 120},
         {110, 120},
         1,
         {Clicked(110, 120, "a", 1)}},
        {"nested child",
         0,
         {610, 610},
         {620, 620},
         0,
         {Clicked(620, 620, "inner"), Action("inner")}},
        {"background of the screen",
         0,
         {500, 20},
         {500, 30},
         0,
         {Clicked(500, 30, "screen"), Action("screen")}},
    };
    for (const Case& c : cases)
    {
        // The order of creation is the stacking order, so b covers the right half of a.
        auto* const a = new PControl(screen, "a", PRect(100, 100, 200, 150));
        auto* const b = new PControl(screen, "b", PRect(150, 100, 250, 150));
        auto* const holder = new PControl(screen, "holder", PRect(500, 500, 700, 700));
        new PControl(holder, "inner", PRect(100, 100, 150, 150));
        a->SetActionString("go");
        a->Enable(c.disable != 1);
        b->Enable(c.disable != 2);
        // Throws away whatever building the controls may have recorded, so the comparison starts
        // from nothing.
        recorder.Take();

        Click(c.press.x, c.press.y, c.release.x, c.release.y, c.button);
        EXPECT_EQ(c.posted, Posted()) << c.name;

        // The controls are removed so that the next case builds its own with the same names.
        // Deleting the holder takes its inner child with it.
        delete a;
        delete b;
        delete holder;
    }
}

TEST_F(PControlTest, ClickAndActionArriveInTheFrameOfTheRelease)
{
    new PControl(screen, "ok", PRect(0, 0, 100, 100));
    Mouse(ME_MOUSE_PRESSED, 10, 10);
    Frame();
    // A press alone produces neither a click nor an action.
    EXPECT_TRUE(recorder.Recorded({EventLine("MousePressed", 501, 10, 10, 0, "")}));
    Mouse(ME_MOUSE_RELEASED, 10, 10);
    Frame();
    // The release makes the control post a click, and handling the click posts the action. Both
    // are delivered in the same frame, so the queue must go on until it is empty instead of
    // stopping at the events it began with.
    const std::vector<std::string> expected = {EventLine("MouseReleased", 502, 10, 10, 0, ""),
                                               Clicked(10, 10, "ok"), Action("ok")};
    EXPECT_TRUE(recorder.Recorded(expected));
    EXPECT_EQ(0u, processor->GetPendingCount());
}

TEST_F(PControlTest, ClickCarriesItsExtensionIntoTheAction)
{
    auto* const ok = new PControl(screen, "ok", PRect(0, 0, 100, 100));
    PMouseEvent click(ME_MOUSE_CLICKED, 10, 10, 0, 0, 0, 0, 0, 0);
    click.SetSrcExt(42);
    // The click is handed over directly because it carries an extension that queued mouse input
    // would not have. Only the action is recorded, as the click itself never passed through the
    // queue.
    ok->MouseClicked(&click);
    Frame();
    EXPECT_TRUE(recorder.Recorded({"ActionPerformed 700 src=\"ok\" action=\"\" ext=42"}));
}

TEST_F(PControlTest, HoverPostsExitThenEnterAmongTheDirectChildren)
{
    // The child inside this one lies under the first points too, but the screen reports only its
    // own direct children.
    auto* const holder = new PControl(screen, "a", PRect(0, 0, 100, 100));
    new PControl(holder, "deep", PRect(0, 0, 50, 50));
    new PControl(screen, "b", PRect(200, 0, 300, 100));
    struct Step
    {
        PVector2 to;
        std::vector<std::string> posted;
    };
    // Leaving is posted before entering, and both carry the new mouse position. Moving within one
    // control posts nothing. The last step touches the corner of a at (100, 100), which still
    // counts as inside.
    const Step steps[] = {
        {{10, 10}, {Entered(10, 10, "a")}},
        {{20, 20}, {}},
        {{210, 10}, {Exited(210, 10, "a"), Entered(210, 10, "b")}},
        {{500, 500}, {Exited(500, 500, "b")}},
        {{600, 600}, {}},
        {{100, 100}, {Entered(100, 100, "a")}},
    };
    for (const Step& s : steps)
    {
        Mouse(ME_MOUSE_MOVED, s.to.x, s.to.y);
        Frame();
        EXPECT_EQ(s.posted, Posted()) << s.to.x << ", " << s.to.y;
    }
    EXPECT_EQ(holder, screen->GetHover());
    // The screen tracks the hover but does not hand it down, so the holder has none although the
    // mouse was over its child.
    EXPECT_EQ(nullptr, holder->GetHover());
}

TEST_F(PControlTest, FocusAfterRemoval)
{
    struct Case
    {
        int focus;  // index, -1 none
        int hover;  // index, -1 none
        int remove; // index
        const char* focusAfter;
        bool hoverCleared;
    };
    // Removing the focused child gives the focus to the one before it: c goes and b has it. When
    // the first child goes, no one has it. Removing an earlier sibling must leave the focus on the
    // same control, even though its index shifts from 2 to 1. Removing the hovered child clears
    // the hover.
    const Case cases[] = {
        {2, -1, 2, "b", false}, {0, -1, 0, nullptr, false}, {2, -1, 1, "c", false},
        {3, 1, 1, "d", true},   {-1, 2, 3, nullptr, false},
    };
    const char* const names[] = {"a", "b", "c", "d"};
    for (const Case& c : cases)
    {
        PControl parent(nullptr, "parent", PRect(0, 0, 400, 100));
        PControl* children[4];
        for (int i = 0; i < 4; ++i)
        {
            // The children are 90 wide and start 100 apart, so a point 5 past the start of one
            // lies in that child alone.
            children[i] =
                new PControl(&parent, names[i], PRect(i * 100.0f, 0, i * 100.0f + 90, 90));
        }
        parent.SetFocus(c.focus >= 0 ? children[c.focus] : nullptr);
        if (c.hover >= 0)
        {
            PMouseEvent move(ME_MOUSE_MOVED, c.hover * 100.0f + 5, 5, 0, 0, 0, 0, 0, 0);
            parent.MouseMoved(&move);
            // Without this the later check for a cleared hover could pass on a hover that was
            // never set.
            ASSERT_EQ(children[c.hover], parent.GetHover());
        }
        delete children[c.remove];
        const PControl* const focus = parent.GetFocus();
        // An empty string stands for no focus, which lets both outcomes be compared as text.
        EXPECT_EQ(c.focusAfter == nullptr ? "" : c.focusAfter,
                  focus == nullptr ? "" : std::string(focus->GetName()))
            << "focus " << c.focus << " remove " << c.remove;
        if (c.hoverCleared)
        {
            EXPECT_EQ(nullptr, parent.GetHover());
        }
        // One of four children was deleted by hand. The parent deletes the other three when the
        // case ends.
        EXPECT_EQ(3u, parent.GetDescendantCount());
    }
}

TEST_F(PControlTest, RemovingWhatIsNotAChildChangesNothing)
{
    PControl parent(nullptr, "parent", PRect::EMPTY);
    PControl stranger(nullptr, "stranger", PRect::EMPTY);
    auto* const a = new PControl(&parent, "a", PRect::EMPTY);
    parent.SetFocus(a);
    // An unknown control or name is ignored without an error, and focus and count stay as they
    // were.
    parent.RemoveDescendant(&stranger);
    parent.RemoveDescendantByName("nobody");
    EXPECT_EQ(a, parent.GetFocus());
    EXPECT_EQ(1u, parent.GetDescendantCount());
    // Removal only detaches the control. It still exists and now has to be deleted by the test.
    parent.RemoveDescendantByName("a");
    EXPECT_EQ(nullptr, parent.GetFocus());
    EXPECT_EQ(0u, parent.GetDescendantCount());
    delete a; // no longer a child: deleting it leaves the parent alone
}

TEST_F(PControlTest, KeysDragsAndDoubleClicksFollowTheFocusChain)
{
    auto* const panel = new Probe(screen, "panel", PRect(0, 0, 500, 500), log);
    new Probe(panel, "field", PRect(10, 10, 100, 30), log);
    // Keys go to the focused child alone, and a new tree has no focus, so this one reaches no
    // probe.
    Key(KE_KEY_PRESSED, 30);
    Frame();
    EXPECT_TRUE(log.empty()) << "nothing has the focus yet";

    // The press sets the focus at each level on the way down, from the screen to the panel to the
    // field. The events queued after it in the same frame already follow that chain.
    Mouse(ME_MOUSE_PRESSED, 20, 20);
    Key(KE_KEY_PRESSED, 31);
    Mouse(ME_MOUSE_DRAGGED, 25, 20);
    Mouse(ME_MOUSE_DOUBLECLICKED, 25, 20);
    Frame();
    const std::vector<std::string> expected = {
        "panel KeyPressed 31", "field KeyPressed 31",      "panel MouseDragged",
        "field MouseDragged",  "panel MouseDoubleClicked", "field MouseDoubleClicked"};
    EXPECT_EQ(expected, log);
}

TEST_F(PControlTest, ActionAnswerComesFromTheEndOfTheFocusChain)
{
    auto* const panel = new Probe(screen, "panel", PRect(0, 0, 500, 500), log);
    auto* const field = new Probe(panel, "field", PRect(10, 10, 100, 30), log);
    field->answer = 1;
    PActionEvent action(AE_POS_CHANGED, nullptr, 0);
    action.SetSrcName("scroll");
    // Without a focus chain the action reaches no probe and the answer is 0. That is also why the
    // log below holds just one pair of lines.
    EXPECT_EQ(0, root->ActionPerformed(&action));
    Mouse(ME_MOUSE_PRESSED, 20, 20);
    Frame();
    // The field's 1 comes back through the panel, which adds 0, and so reaches the root.
    EXPECT_EQ(1, root->ActionPerformed(&action));
    const std::vector<std::string> expected = {"panel ActionPerformed scroll",
                                               "field ActionPerformed scroll"};
    EXPECT_EQ(expected, log);
}

TEST_F(PControlTest, PressSoundsPlayDeepestFirst)
{
    // A static variable can be used by the lambda without a capture. It keeps its contents between
    // runs of the test in one process, so it is cleared first.
    static std::vector<std::string> played;
    played.clear();
    PWindowMgr::PlaySnd = [](const PString& name, bool loop)
    { played.push_back(std::string(name) + (loop ? " loop" : "")); };
    screen->SetMousePressedSound("screen.wav");
    auto* const panel = new PControl(screen, "panel", PRect(0, 0, 500, 500));
    auto* const button = new PControl(panel, "button", PRect(10, 10, 100, 30));
    button->SetMousePressedSound("click.wav");
    Mouse(ME_MOUSE_PRESSED, 20, 20);
    Mouse(ME_MOUSE_PRESSED, 400, 400);
    Frame();
    // The first press reaches the button, whose sound plays before the screen's because children
    // handle the press first. The panel has no sound and adds nothing. The second press hits only
    // the panel, so the screen's sound plays alone.
    const std::vector<std::string> expected = {"click.wav", "screen.wav", "screen.wav"};
    EXPECT_EQ(expected, played);
}

TEST_F(PControlTest, PressWithoutTheSoundHookStillFocuses)
{
    screen->SetMousePressedSound("screen.wav");
    auto* const button = new PControl(screen, "button", PRect(10, 10, 100, 30));
    button->SetMousePressedSound("click.wav");
    // The test installs no hook, so the named sounds cannot play. The press must still go through
    // and set the focus.
    Mouse(ME_MOUSE_PRESSED, 20, 20);
    Frame();
    EXPECT_EQ(button, screen->GetFocus());
}

TEST_F(PControlTest, ClickActsOnlyForTheLeftButtonOverAnEnabledVisibleControl)
{
    struct Case
    {
        const char* name;
        uint32_t panelState;
        PVector2 at;
        uint32_t button;
        std::vector<std::string> posted;
    };
    // Each row but the first breaks one condition: the panel is disabled or hidden, the point lies
    // outside it, or the button is not the left one. None of them falls back to an action from the
    // screen.
    const Case cases[] = {
        {"enabled panel", 0, {20, 20}, 0, {Action("button")}},
        {"disabled panel", PCS_DISABLED, {20, 20}, 0, {}},
        {"hidden panel", PCS_HIDDEN, {20, 20}, 0, {}},
        {"outside the panel", 0, {600, 600}, 0, {}},
        {"middle button", 0, {20, 20}, 2, {}},
    };
    for (const Case& c : cases)
    {
        // The click arrives with the focus chain already set, as after a press.
        auto* const panel = new Probe(screen, "panel", PRect(0, 0, 500, 500), log);
        auto* const button = new PControl(panel, "button", PRect(10, 10, 100, 30));
        screen->SetFocus(panel);
        panel->SetFocus(button);
        // A second argument of 0 sets no state bit and leaves the panel enabled and visible.
        panel->ChangeState(0, c.panelState);
        PMouseEvent click(ME_MOUSE_CLICKED, c.at.x, c.at.y, 0, 0, 0, 0, c.button, 0);
        // Calling the handler directly skips the press, which would have chosen its own target and
        // reset the focus chain. Only the resulting action is posted through the queue.
        screen->MouseClicked(&click);
        Frame();
        EXPECT_EQ(c.posted, Posted()) << c.name;
        delete panel;
    }
}

TEST_F(PControlTest, FramePassRunsChildrenInOrderAndStopsWhenTheListChanges)
{
    auto* const a = new Probe(screen, "a", PRect::EMPTY, log);
    auto* const b = new Probe(screen, "b", PRect::EMPTY, log);
    new Probe(screen, "c", PRect::EMPTY, log);
    // A fourth, so that a pass going on after the list changed would reach one more.
    new Probe(screen, "d", PRect::EMPTY, log);
    root->OnLoop(10.0f);
    EXPECT_EQ((std::vector<std::string>{"a OnLoop", "b OnLoop", "c OnLoop", "d OnLoop"}), log);

    log.clear();
    PControl* doomed = a;
    // Deletes an earlier sibling while the parent is walking the list. The pass has to notice and
    // stop, because the positions of the remaining children have shifted. Here c and d miss this
    // frame and run again in the next.
    b->onLoop = [&doomed]
    {
        delete doomed;
        doomed = nullptr;
    };
    root->OnLoop(10.0f);
    EXPECT_EQ((std::vector<std::string>{"a OnLoop", "b OnLoop", "a deleted"}), log);
    log.clear();
    // The hook refers to a deletion that has been done, so it is taken off before the last pass.
    b->onLoop = nullptr;
    root->OnLoop(10.0f);
    EXPECT_EQ((std::vector<std::string>{"b OnLoop", "c OnLoop", "d OnLoop"}), log);
}

TEST_F(PControlTest, ClocksAndBlink)
{
    PControl control(nullptr, "c", PRect::EMPTY);
    // The steps add up to 1200 * 10 = 12000, but the counter holds at 10000 and does not start
    // over.
    for (int i = 0; i < 1200; ++i)
    {
        control.OnLoop(10.0f);
    }
    EXPECT_EQ(10000.0f, control.GetAnimCounterVal());
    control.ResetAnimCounterVal(0.0f);
    control.OnLoop(16.0f);
    EXPECT_EQ(16.0f, control.GetAnimCounterVal());

    struct Case
    {
        float clock;
        bool blink;
        float alpha;
    };
    // The alpha follows a sine with a period of 1000: 0.5 at 0, 1 at 250, 0.5 at 500 and 0 at 750.
    // At 1250 a full period has passed and it is 1 again. A control that does not blink stays at
    // 1.
    const Case cases[] = {
        {0, true, 0.5f},   {250, true, 1.0f},  {500, true, 0.5f},
        {750, true, 0.0f}, {1250, true, 1.0f}, {750, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Each case takes a new control because the clock adds up over calls.
        PControl blinking(nullptr, "b", PRect::EMPTY);
        blinking.AlphaBlink(c.blink ? 1 : 0);
        blinking.OnLoop(c.clock);
        EXPECT_NEAR(c.alpha, blinking.GetAlpha(), 1e-4) << c.clock;
    }
}

TEST_F(PControlTest, DestructionDeletesChildrenFirstAddedFirstAndLeavesTheParent)
{
    auto* const panel = new Probe(screen, "panel", PRect::EMPTY, log);
    auto* const first = new Probe(panel, "first", PRect::EMPTY, log);
    new Probe(first, "grandchild", PRect::EMPTY, log);
    new Probe(panel, "second", PRect::EMPTY, log);
    screen->SetFocus(panel);
    delete panel;
    // Deletion goes depth first: the whole subtree of first is gone before second is touched.
    const std::vector<std::string> expected = {"panel deleted", "first deleted",
                                               "grandchild deleted", "second deleted"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(0u, screen->GetDescendantCount());
    // The panel was the only child, so there is no sibling to take over the focus.
    EXPECT_EQ(nullptr, screen->GetFocus());
}

TEST_F(PControlTest, ChildLookupIsByExactNameAmongDirectChildren)
{
    auto* const panel = new PControl(screen, "Panel", PRect::EMPTY);
    new PControl(panel, "Deep", PRect::EMPTY);
    auto* const twin = new PControl(screen, "Twin", PRect::EMPTY);
    new PControl(screen, "Twin", PRect::EMPTY);
    EXPECT_EQ(panel, screen->GetControl("Panel"));
    EXPECT_EQ(panel, screen->GetDescendant("Panel"));
    // Of two children with the same name the one added first is found.
    EXPECT_EQ(twin, screen->GetControl("Twin"));
    EXPECT_EQ(nullptr, screen->GetControl("panel"));
    // The lookup does not go below the direct children, and a null name finds nothing instead of
    // failing.
    EXPECT_EQ(nullptr, screen->GetControl("Deep"));
    EXPECT_EQ(nullptr, screen->GetControl(nullptr));
}

TEST_F(PControlTest, GeometryIsRelativeToTheParentsOrigin)
{
    auto* const panel = new PControl(screen, "panel", PRect(100, 50, 600, 450));
    auto* const child = new PControl(panel, "child", PRect(10, 20, 60, 70));
    // A control's rectangle is stored relative to its parent, so the origin is 100 + 10 = 110
    // across and 50 + 20 = 70 down.
    EXPECT_EQ(110.0f, child->GetOrigin().x);
    EXPECT_EQ(70.0f, child->GetOrigin().y);
    const PRect absolute = child->GetAbsoluteRect(child->GetRect());
    EXPECT_EQ(110.0f, absolute.x1);
    EXPECT_EQ(120.0f, absolute.y2);
    // The point is the child's lower right corner, at 100 + 60 and 50 + 70. The edge belongs to
    // the control, and one unit further is outside.
    EXPECT_EQ(child, panel->GetControlFromPt(PVector2(160, 120)));
    EXPECT_EQ(nullptr, panel->GetControlFromPt(PVector2(161, 120)));

    // MoveTo takes an absolute position and converts it: 300 - 100 = 200 and 300 - 50 = 250. The
    // width of 50 is kept, so x2 becomes 250. Move, below, adds its offset to the relative
    // rectangle.
    child->MoveTo(PVector2(300, 300));
    EXPECT_EQ(200.0f, child->GetRect().x1);
    EXPECT_EQ(250.0f, child->GetRect().y1);
    EXPECT_EQ(250.0f, child->GetRect().x2);
    child->Move(PVector2(-10, 5));
    EXPECT_EQ(190.0f, child->GetRect().x1);
    EXPECT_EQ(255.0f, child->GetRect().y1);
}

TEST_F(PControlTest, MaskDecidesHitsAndTheVisibleRect)
{
    // 10 x 4 pixels; the set pixels span columns 2 to 8, rows 1 to 2.
    archive->Put("mask.png",
                 testpng::Mask({"..........", "..#.....#.", "...####...", ".........."}));
    // The rectangle has the size of the mask, so one unit of the control is one pixel.
    auto* const shaped = new PControl(screen, "shaped", PRect(100, 100, 110, 104));
    shaped->SetMask("mask.png");
    ASSERT_NE(nullptr, shaped->GetMask());

    struct Case
    {
        PVector2 point;
        int hit;
    };
    // Fractions are cut off, so (102.9, 101.9) reads column 2, row 1, which is set. The right edge
    // at 110 lies in the rectangle but maps to column 10, past the last one, and must count as a
    // miss.
    const Case cases[] = {
        {{102, 101}, 1}, {{102.9f, 101.9f}, 1}, {{103, 101}, 0}, {{100, 100}, 0}, {{105, 102}, 1},
        {{108, 101}, 1}, {{110, 101}, 0},       {{110, 104}, 0}, {{99, 101}, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.hit, shaped->PtInObject(c.point)) << c.point.x << ", " << c.point.y;
    }
    // The visible rectangle is the bounding box of the set pixels moved to the control's place:
    // columns 2 to 8 give 102 to 108, rows 1 to 2 give 101 to 102.
    const PRect visible = shaped->GetVisibleRect();
    EXPECT_EQ(102.0f, visible.x1);
    EXPECT_EQ(101.0f, visible.y1);
    EXPECT_EQ(108.0f, visible.x2);
    EXPECT_EQ(102.0f, visible.y2);

    shaped->SetMask(nullptr);
    EXPECT_EQ(nullptr, shaped->GetMask());
    // Without a mask the whole rectangle takes hits again, including a corner the mask had left
    // clear.
    EXPECT_EQ(1, shaped->PtInObject(PVector2(100, 100)));
}

TEST_F(PControlTest, AFailedMaskLeavesNone)
{
    archive->Put("deep.png", testpng::Encode({{"#."}, 8}));
    archive->Put("mask.png", testpng::Mask({"#"}));
    auto* const shaped = new PControl(screen, "shaped", PRect(0, 0, 10, 10));
    // A valid mask is set first to show that the failed call drops it and does not fall back to
    // it.
    shaped->SetMask("mask.png");
    EXPECT_EQ("Mask \"deep.png\" should have 1 bit per pixel data format",
              ThrownMessage([&] { shaped->SetMask("deep.png"); }));
    EXPECT_EQ(nullptr, shaped->GetMask());
}

TEST_F(PControlTest, GetStringLooksUpTheCurrentLanguage)
{
    const std::string english = "<Language> <English>\n<Menu.Start> <Start game>\n";
    const uint32_t id = PControl::mLangMgr.AddLangFileFromBuffer(
        reinterpret_cast<const uint8_t*>(english.data()), static_cast<uint32_t>(english.size()));
    struct Case
    {
        bool current;
        const char* key;
        const char* expected;
    };
    // With no current language, or with a key the language lacks, the key itself comes back. Keys
    // are case-sensitive, so menu.start is unknown. A null key gives an empty string.
    const Case cases[] = {
        {false, "Menu.Start", "Menu.Start"}, {false, nullptr, ""},
        {true, "Menu.Start", "Start game"},  {true, "menu.start", "menu.start"},
        {true, "Missing", "Missing"},        {true, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        PControl::mLangMgr.SetCurrentLang(c.current ? id : 0);
        EXPECT_EQ(c.expected, std::string(PControl::GetString(c.key))) << (c.key ? c.key : "null");
    }
    // The language manager is static and shared by the controls, so its languages are removed for
    // the tests that follow.
    PControl::mLangMgr.Destroy();
}

TEST_F(PControlTest, ToolTipOfTheDeepestControlThatHasOne)
{
    screen->SetToolTipTitle("ScreenTitle");
    auto* const panel = new PControl(screen, "panel", PRect(0, 0, 500, 500));
    panel->SetToolTipText("PanelTip");
    auto* const button = new PControl(panel, "button", PRect(10, 10, 100, 30));
    button->SetToolTipText("ButtonTip");
    button->SetToolTipTitle("ButtonTitle");
    new PControl(panel, "silent", PRect(200, 10, 300, 30));

    struct Case
    {
        PVector2 point;
        int answer;
        const char* text;
        const char* title;
    };
    // The search goes to the deepest control under the point that has a text or a title, and takes
    // both strings from that one. The panel therefore answers for its silent child, with an empty
    // title and not the screen's.
    const Case cases[] = {
        {{20, 20}, 1, "ButtonTip", "ButtonTitle"},
        {{250, 20}, 1, "PanelTip", ""},
        {{400, 400}, 1, "PanelTip", ""},
        {{700, 700}, 1, "", "ScreenTitle"},
    };
    for (const Case& c : cases)
    {
        // Both strings start with old contents to show that an answer overwrites them even when
        // one part is empty.
        PString text = "old";
        PString title = "old";
        EXPECT_EQ(c.answer, root->GetToolTip(c.point, text, title));
        EXPECT_EQ(c.text, std::string(text)) << c.point.x;
        EXPECT_EQ(c.title, std::string(title)) << c.point.x;
    }
    screen->SetToolTipTitle("");
    PString text;
    PString title;
    // With its title cleared the screen has neither part, and the answer is 0.
    EXPECT_EQ(0, screen->GetToolTip(PVector2(700, 700), text, title));
}

TEST_F(PControlTest, ToolTipFallsBackToTheHoverChild)
{
    auto* const button = new PControl(screen, "button", PRect(10, 10, 100, 30));
    button->SetToolTipText("ButtonTip");
    Mouse(ME_MOUSE_MOVED, 20, 20);
    Frame();
    // Hiding the button takes it out of the search by position, but the screen still remembers it
    // as its hover child. Its tip can now come only from there.
    button->Show(0);
    PString text;
    PString title;
    EXPECT_EQ(1, screen->GetToolTip(PVector2(20, 20), text, title));
    EXPECT_EQ("ButtonTip", std::string(text));
}

// Vertical places are computed for the top of the line: 200 - 12 = 188 for bottom and 150 - 12 / 2
// = 144 for middle. Across, the anchor is the left edge, the right edge or the centre, and the
// font aligns the text to it.
TEST_F(PControlTest, WrappedTextAnchorsForTheNineAlignments)
{
    // Tahoma 12 in the fixed-metric font: 12 units a line, 6 a character.
    CheckAnchors("abcd", true,
                 {
                     {PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, 100, 100},
                     {PFONT_HALIGN_RIGHT, PFONT_VALIGN_TOP, 300, 100},
                     {PFONT_HALIGN_CENTER, PFONT_VALIGN_TOP, 200, 100},
                     {PFONT_HALIGN_LEFT, PFONT_VALIGN_BOTTOM, 100, 188},
                     {PFONT_HALIGN_RIGHT, PFONT_VALIGN_BOTTOM, 300, 188},
                     {PFONT_HALIGN_CENTER, PFONT_VALIGN_BOTTOM, 200, 188},
                     {PFONT_HALIGN_LEFT, PFONT_VALIGN_MIDDLE, 100, 144},
                     {PFONT_HALIGN_RIGHT, PFONT_VALIGN_MIDDLE, 300, 144},
                     {PFONT_HALIGN_CENTER, PFONT_VALIGN_MIDDLE, 200, 144},
                 });
}

TEST_F(PControlTest, WrappedLinesFollowEachOtherWithOffsetAndColour)
{
    // 40 units wide: lines of at most 44 pixels, seven characters.
    auto* const panel = new PControl(screen, "panel", PRect(10, 10, 500, 500));
    // Inside the panel the label covers (110, 110) to (150, 210), so its middle is at 160 down.
    auto* const label = new PControl(panel, "label", PRect(100, 100, 140, 200));
    label->SetText("aaa bbb ccc");
    label->SetTextAlign(PFONT_HALIGN_LEFT, PFONT_VALIGN_MIDDLE);
    label->SetTextOffset(PVector2(5, -3));
    label->SetFontColor(PRGBA::YELLOW);
    label->Render();
    // The first two words take 7 * 6 = 42 pixels. The third would make it 66, so it moves to a
    // second line.
    ASSERT_EQ(2u, rs->texts.size());
    EXPECT_EQ("aaa bbb", rs->texts[0].text);
    EXPECT_EQ("ccc", rs->texts[1].text);
    // The place across is 10 + 100 plus the offset of 5.
    EXPECT_EQ(115, rs->texts[0].x);
    EXPECT_EQ(115, rs->texts[1].x);
    // Two lines are 24 high, so the block starts 12 above the middle and the second line begins on
    // it. The offset then lifts both by 3.
    EXPECT_EQ(160 - 12 - 3, rs->texts[0].y);
    EXPECT_EQ(160 - 3, rs->texts[1].y);
    EXPECT_EQ(PRGBA::YELLOW.g, rs->texts[0].colour.g);
    EXPECT_EQ(PRGBA::YELLOW.b, rs->texts[0].colour.b);

    rs->texts.clear();
    label->Enable(0);
    label->Render();
    ASSERT_EQ(2u, rs->texts.size());
    // A disabled label is drawn in gray, whatever font colour was set.
    EXPECT_EQ(PRGBA::GRAY.r, rs->texts[0].colour.r);
}

// The anchors are the plain edges and centre of the label, such as (300, 200) for bottom right. No
// line height is subtracted, because the font does the vertical alignment here.
TEST_F(PControlTest, UnwrappedTextIsOneLineAlignedByTheFont)
{
    CheckAnchors("a rather long text that would wrap", false,
                 {
                     {PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, 100, 100},
                     {PFONT_HALIGN_RIGHT, PFONT_VALIGN_BOTTOM, 300, 200},
                     {PFONT_HALIGN_CENTER, PFONT_VALIGN_MIDDLE, 200, 150},
                 });
}

TEST_F(PControlTest, TextKeysDrawTheirLanguageTextOrTheKey)
{
    const std::string english = "<Language> <English>\n<Menu.Start> <Start>\n";
    const uint32_t id = PControl::mLangMgr.AddLangFileFromBuffer(
        reinterpret_cast<const uint8_t*>(english.data()), static_cast<uint32_t>(english.size()));
    PControl::mLangMgr.SetCurrentLang(id);
    auto* const known = new PControl(screen, "known", PRect(0, 0, 300, 100));
    known->SetTextKey("Menu.Start");
    auto* const unknown = new PControl(screen, "unknown", PRect(0, 100, 300, 200));
    unknown->SetTextKey("Menu.Gone");
    screen->Render();
    // Destroyed before the first assertion that can end the test, so a failure leaves no language
    // behind in the static manager.
    PControl::mLangMgr.Destroy();
    ASSERT_EQ(2u, rs->texts.size());
    EXPECT_EQ("Start", rs->texts[0].text);
    EXPECT_EQ("Menu.Gone", rs->texts[1].text);
    // The control keeps the key and looks up the text when it draws, so GetText returns the key
    // and not the translation.
    EXPECT_EQ("Menu.Start", std::string(known->GetText()));
    EXPECT_EQ(1, known->IsTextKey());
    // Setting a plain text ends the use as a key, and null becomes an empty string.
    known->SetText(nullptr);
    EXPECT_EQ(0, known->IsTextKey());
    EXPECT_EQ("", std::string(known->GetText()));
}

TEST_F(PControlTest, RenderRefreshesAlwaysAndDrawsOnlyWhatIsShown)
{
    auto* const panel = new Probe(screen, "panel", PRect(0, 0, 300, 300), log);
    panel->SetText("panel");
    auto* const child = new Probe(panel, "child", PRect(10, 10, 100, 100), log);
    child->SetText("child");
    panel->Render();
    // Rendering the panel refreshes its whole subtree first. Rendering the child then refreshes it
    // once more, which is why its line appears twice.
    EXPECT_EQ(
        (std::vector<std::string>{"panel UpdateState", "child UpdateState", "child UpdateState"}),
        log);
    ASSERT_EQ(2u, rs->texts.size());
    EXPECT_EQ("panel", rs->texts[0].text);
    EXPECT_EQ("child", rs->texts[1].text);

    log.clear();
    rs->texts.clear();
    panel->Show(0);
    panel->Render();
    // A hidden panel is still refreshed along with its child. The second child line is missing
    // because the child is never rendered.
    EXPECT_EQ((std::vector<std::string>{"panel UpdateState", "child UpdateState"}), log);
    EXPECT_TRUE(rs->texts.empty());
}

TEST_F(PControlTest, DebugModeOutlinesTheVisibleRectInDevicePixels)
{
    // The display is twice the 1024 x 768 screen each way, so coordinates are doubled when drawn.
    rs->UseDisplay(2048, 1536);
    auto* const panel = new PControl(screen, "panel", PRect(10, 20, 110, 70));
    new PControl(panel, "child", PRect(1, 2, 3, 4));
    rs->log.Clear();
    PControl::DebugMode = true;
    panel->Render();
    // The flag is static and applies to each control, so it is switched off before the checks.
    PControl::DebugMode = false;
    // The child is outlined first, as it is drawn before the panel draws its own outline. Its left
    // edge is (10 + 1) * 2 = 22 and its top edge (20 + 2) * 2 = 44.
    const std::vector<std::string> expected = {"DrawRect((22, 44, 26, 48), (1, 1, 1, 1))",
                                               "DrawRect((20, 40, 220, 140), (1, 1, 1, 1))"};
    EXPECT_EQ(expected, rs->log.Named("DrawRect"));
    rs->log.Clear();
    panel->Render();
    EXPECT_EQ(0u, rs->log.Count("DrawRect"));
}
