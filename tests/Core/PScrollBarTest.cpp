/*
 * Checks a scroll bar's geometry, stepping, dragging and change messages by feeding mouse events
 * straight to its handlers. The fixture builds a bar of fixed size under a panel, so the expected
 * positions follow from plain arithmetic on 200 and 20. Tests set a range, move the bar through
 * SetPos, an arrow or the thumb, then compare GetPos, the thumb's origin and what Delivered()
 * returns. Delivered() also empties the queue, so earlier messages must be drained before the next
 * step is judged.
 */
#include "Core/PScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PButton.h"
#include "support/WidgetFixture.h"

namespace
{
const std::vector<std::string> NO_MESSAGE;
// One change of position yields exactly one record, which carries the bar's name, so a bar built
// under another name would not match it.
const std::vector<std::string> MOVED{"702 bar 0 \"\""};

class PScrollBarTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The thumb's travel depends on these sizes: 200 less two arrows and a thumb of 20 leaves
        // 140 units.
        Image("arrow.png", 20, 20);
        Image("thumb.png", 20, 20);
    }

    // A bar at (100, 50) inside panel, 200 long and 20 thick, with two arrows and a thumb.
    PScroll& MakeBar(uint32_t orientation)
    {
        const bool horizontal = orientation == PScroll::HORIZONTAL;
        PScroll& bar = *new PScroll(&panel, "bar",
                                    horizontal ? PRect(100, 50, 300, 70) : PRect(100, 50, 120, 250),
                                    orientation);
        // Button positions are offsets from the bar's corner: 200 - 20 = 180 puts the far arrow
        // flush with the end.
        const PVector2 far = horizontal ? PVector2(180, 0) : PVector2(0, 180);
        bar.SetUpLeft(new PButton(&bar, "up", PVector2(0, 0), "arrow.png", nullptr, nullptr,
                                  nullptr, nullptr));
        bar.SetDownRight(
            new PButton(&bar, "down", far, "arrow.png", nullptr, nullptr, nullptr, nullptr));
        bar.SetScroller(new PButton(&bar, "thumb", PVector2(0, 0), "thumb.png", nullptr, nullptr,
                                    nullptr, nullptr));
        return bar;
    }

    static PMouseEvent At(uint32_t id, float x, float y)
    {
        return PMouseEvent(id, x, y, 0, 0, 0, 0, 0, 0);
    }
    // Calls the handler directly, so no hit test by the panel decides whether the bar gets the
    // event.
    static void Press(PScroll& bar, float x, float y)
    {
        PMouseEvent e = At(ME_MOUSE_PRESSED, x, y);
        bar.MousePressed(&e);
    }
    static void Drag(PScroll& bar, float x, float y)
    {
        PMouseEvent e = At(ME_MOUSE_DRAGGED, x, y);
        bar.MouseDragged(&e);
    }

    // As a member it is built before SetUp runs and outlives the test body, so bars can stay
    // parented to it.
    PControl panel{nullptr, "panel", PRect(0, 0, 1024, 768)};
};
} // namespace

TEST_F(PScrollBarTest, MovingAreaAndThumbPlacement)
{
    PScroll& bar = MakeBar(PScroll::HORIZONTAL);
    const PRect area = bar.GetMovingArea();
    // Both ends are offsets of the thumb's near corner from the bar: 20 clears the first arrow,
    // and 180 - 20 = 160 stops short of the far one.
    EXPECT_EQ(area.x1, 20.0f);
    EXPECT_EQ(area.x2, 160.0f);
    // The thumb stands at 120 + 140 * (pos - min) / (max - min). For -10..10 at position 0 that is
    // 120 + 140 * 10 / 20 = 190. The range 0..0 has no such quotient and must give the start.
    const struct
    {
        int32_t min;
        int32_t max;
        int32_t pos;
        float thumbX;
    } cases[] = {
        {0, 14, 7, 100 + 20 + 70}, {0, 14, 14, 100 + 20 + 140}, {0, 14, 0, 100 + 20},
        {0, 0, 0, 100 + 20},       {-10, 10, 0, 100 + 20 + 70},
    };
    for (const auto& c : cases)
    {
        bar.SetRange(c.min, c.max);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.GetScroller()->GetOrigin().x, c.thumbX) << c.min << ".." << c.max;
        EXPECT_EQ(bar.GetScroller()->GetOrigin().y, 50.0f);
    }

    PScroll& vertical = MakeBar(PScroll::VERTICAL);
    vertical.SetRange(0, 14);
    vertical.SetPos(7);
    EXPECT_EQ(vertical.GetScroller()->GetOrigin().x, 100.0f);
    EXPECT_EQ(vertical.GetScroller()->GetOrigin().y, 50.0f + 20 + 70);
}

// Visibility follows max > min, so equal and reversed ranges hide the thumb. One bar runs through
// all the cases, so a hidden thumb must also come back.
TEST_F(PScrollBarTest, TheThumbShowsOnlyWhileThereIsSomethingToScroll)
{
    PScroll& bar = MakeBar(PScroll::VERTICAL);
    const struct
    {
        int32_t min;
        int32_t max;
        int shown;
    } cases[] = {{0, 14, 1}, {0, 0, 0}, {0, 1, 1}, {9, 3, 0}, {-5, -5, 0}, {-5, 5, 1}};
    for (const auto& c : cases)
    {
        bar.SetRange(c.min, c.max);
        EXPECT_EQ(bar.GetScroller()->IsVisible(), c.shown) << c.min << ".." << c.max;
    }
}

TEST_F(PScrollBarTest, ArrowsStepByTheJumpWithinTheRange)
{
    PScroll& bar = MakeBar(PScroll::HORIZONTAL);
    bar.SetRange(0, 10);
    bar.SetJump(3);
    bar.SetPos(9);
    // SetPos posts a message as well; draining it lets the first press be judged alone.
    Delivered();
    // The first press would reach 9 + 3 = 12 and is cut to 10; the step down from 1 would reach -2
    // and is cut to 0. A cut step that still moves the bar posts a message, while one that changes
    // nothing is silent.
    const struct
    {
        float x;
        int32_t pos;
        std::vector<std::string> posted;
    } presses[] = {
        {290, 10, MOVED},     {290, 10, NO_MESSAGE}, {110, 7, MOVED},
        {110, 4, MOVED},      {110, 1, MOVED},       {110, 0, MOVED},
        {110, 0, NO_MESSAGE}, {200, 0, NO_MESSAGE}, // the bare track
    };
    for (const auto& p : presses)
    {
        Press(bar, p.x, 60);
        EXPECT_EQ(bar.GetPos(), p.pos) << p.x;
        EXPECT_EQ(Delivered(), p.posted) << p.x;
    }
    // A double click on an arrow steps once more than its presses.
    PMouseEvent twice = At(ME_MOUSE_DOUBLECLICKED, 290, 60);
    bar.MouseDoubleClicked(&twice);
    EXPECT_EQ(bar.GetPos(), 3);
    EXPECT_FALSE(bar.IsDragging());
    bar.MouseDoubleClicked(&twice);
    PMouseEvent back = At(ME_MOUSE_DOUBLECLICKED, 110, 60);
    bar.MouseDoubleClicked(&back);
    EXPECT_EQ(bar.GetPos(), 3);
}

// Narrowing the range can move the position silently, so a caller that depends on the position has
// to read GetPos after SetRange.
TEST_F(PScrollBarTest, RangeClampsWithoutAnEvent)
{
    PScroll& bar = MakeBar(PScroll::HORIZONTAL);
    bar.SetRange(0, 10);
    bar.SetPos(8);
    EXPECT_EQ(Delivered(), MOVED);
    bar.SetRange(0, 5);
    EXPECT_EQ(bar.GetPos(), 5);
    bar.SetPos(5);
    EXPECT_EQ(Delivered(), NO_MESSAGE);
    // In a reversed range the upper limit wins: 5 ends at 3, not at 9.
    bar.SetRange(9, 3);
    EXPECT_EQ(bar.GetPos(), 3);
    EXPECT_EQ(Delivered(), NO_MESSAGE);
}

TEST_F(PScrollBarTest, DraggingTheThumbFollowsThePointerAndPinsAtTheEnds)
{
    PScroll& bar = MakeBar(PScroll::HORIZONTAL);
    bar.SetRange(0, 14);
    // Grab the thumb 5 units from its corner (at 120).
    Press(bar, 125, 60);
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(Delivered(), NO_MESSAGE);
    // The grab offset comes off first: 195 - 5 - 120 = 70 of 140 units is half the range, so 7.
    // One unit further gives 7.1, which is still 7 and posts nothing.
    const struct
    {
        float x;
        int32_t pos;
        std::vector<std::string> posted;
    } drags[] = {
        {195, 7, MOVED}, {196, 7, NO_MESSAGE}, {800, 14, MOVED}, {-50, 0, MOVED}, {135, 1, MOVED},
    };
    for (const auto& d : drags)
    {
        Drag(bar, d.x, 60);
        EXPECT_EQ(bar.GetPos(), d.pos) << d.x;
        EXPECT_EQ(Delivered(), d.posted) << d.x;
    }
    // The release point lies outside the bar and must still end the drag, or the next drag to 800
    // would move the position to 14.
    PMouseEvent release = At(ME_MOUSE_RELEASED, 0, 0);
    bar.MouseReleased(&release);
    Drag(bar, 800, 60);
    EXPECT_EQ(bar.GetPos(), 1);

    bar.SetRange(0, 0);
    Press(bar, 125, 60);
    Drag(bar, 200, 60);
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_EQ(bar.GetScroller()->GetOrigin().x, 120.0f);
    EXPECT_EQ(Delivered(), NO_MESSAGE);

    // A bar no longer than its arrows and thumb leaves the thumb no travel: a drag goes to the
    // start of the range.
    PScroll& tight = *new PScroll(&panel, "tight", PRect(400, 50, 460, 70), PScroll::HORIZONTAL);
    tight.SetUpLeft(
        new PButton(&tight, "up", PVector2(0, 0), "arrow.png", nullptr, nullptr, nullptr, nullptr));
    tight.SetDownRight(new PButton(&tight, "down", PVector2(40, 0), "arrow.png", nullptr, nullptr,
                                   nullptr, nullptr));
    tight.SetScroller(new PButton(&tight, "thumb", PVector2(0, 0), "thumb.png", nullptr, nullptr,
                                  nullptr, nullptr));
    tight.SetRange(2, 10);
    // With no travel the thumb stays at 420 to 440 whatever the position, so a press at 425 grabs
    // it. Starting from 7 shows that the drag was handled, not ignored.
    tight.SetPos(7);
    Press(tight, 425, 60);
    ASSERT_TRUE(tight.IsDragging());
    Drag(tight, 455, 60);
    EXPECT_EQ(tight.GetPos(), 2);
}

TEST_F(PScrollBarTest, ReplacingAButtonDeletesTheOldOneButNotTheSameOne)
{
    PScroll& bar = MakeBar(PScroll::HORIZONTAL);
    PButton* const thumb = bar.GetScroller();
    // Setting the current button again must not delete it, or the bar would keep a dangling
    // pointer.
    bar.SetScroller(thumb);
    EXPECT_EQ(bar.GetDescendant("thumb"), thumb);
    bar.SetScroller(nullptr);
    EXPECT_EQ(bar.GetDescendant("thumb"), nullptr);
    EXPECT_EQ(bar.GetMovingArea().x2, 0.0f);
    bar.SetRange(0, 10);
    Press(bar, 150, 60);
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(PScrollBarTest, DebugModeLabelsThePosition)
{
    PScroll& bar = MakeBar(PScroll::HORIZONTAL);
    bar.SetRange(2, 9);
    bar.SetPos(4);
    // DebugMode is static and shared by all controls, so it is reset before the assertions, where
    // a failing ASSERT would leave the test early.
    PControl::DebugMode = true;
    bar.Render();
    PControl::DebugMode = false;
    ASSERT_FALSE(rs->texts.empty());
    const RecordedText& label = rs->texts.back();
    EXPECT_EQ(label.text, "4 (2 - 9)");
    EXPECT_EQ(label.face, "Tahoma");
    EXPECT_EQ(label.height, 16u);
    EXPECT_EQ(label.x, 100);
    EXPECT_EQ(label.y, 50);
}
