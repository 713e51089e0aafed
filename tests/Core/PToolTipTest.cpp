/*
 * These tests cover a tooltip from layout to drawing, and the timer that measures how long the
 * mouse has rested. The constructor wraps title and text into measured lines and, if flagged, fits
 * the box to them; Render then places the lines, keeps the box on the display and fades it in by
 * the time passed to it. Expected widths rely on the fixture's fixed character widths, and drawing
 * is read back from the recorded fills and texts.
 */
#include "Core/PToolTip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PRenderHelper.h"
#include "support/WidgetFixture.h"

namespace
{
// Arial 12 draws 6 pixels a character, Arial 14 bold 7; a box 60 wide holds 9 characters.
const RECT BOX{100, 100, 160, 180};

// Writes each line as text, a bar and its width in whole pixels, with a leading star for bold, so
// a whole layout compares as plain strings.
std::vector<std::string> Lines(const PToolTip& tip)
{
    std::vector<std::string> out;
    for (const PToolTipLine& line : tip.GetLines())
    {
        out.push_back((line.bold != 0 ? "*" : "") + line.text.Str() + "|" +
                      std::to_string(static_cast<int>(line.extent.GetWidth())));
    }
    return out;
}

using PToolTipTest = WidgetFixture;
} // namespace

TEST_F(PToolTipTest, TextIsWrappedIntoLinesByWords)
{
    const std::string longWord(400, 'w');
    // In "one two three" the first two words take 7 * 6 = 42; with the third it would be 78, over
    // 60, so the line breaks there. A word is never split: one that is too wide overflows, and in
    // the text, unlike the title, an empty line precedes it when it comes first. Runs of blanks
    // shrink to one space. A null text gives no lines even with a title, while an empty text gives
    // one empty line.
    const struct
    {
        const char* text;
        const char* title;
        std::vector<std::string> lines;
    } cases[] = {
        {"", nullptr, {"|0"}},
        {nullptr, "Title", {}},
        {"a b", nullptr, {"a b|18"}},
        {"a b", "", {"a b|18"}},
        {"a b", "Head", {"*Head|28", "a b|18"}},
        // A title wider than the box wraps as the text does, in the title font.
        {"a", "one two three", {"*one two|49", "*three|35", "a|6"}},
        {"a", "abcdefghijk x", {"*abcdefghijk|77", "*x|7", "a|6"}},
        {"one two three", nullptr, {"one two|42", "three|30"}},
        {"abcdefghijk x", nullptr, {"|0", "abcdefghijk|66", "x|6"}},
        {"a\n\nb", nullptr, {"a|6", "|0", "b|6"}},
        {"a \t b\t\tc", nullptr, {"a b c|30"}},
        {"a  \nb", nullptr, {"a |12", "b|6"}},
        {longWord.c_str(), nullptr, {"|0", longWord + "|2400"}},
    };
    for (const auto& c : cases)
    {
        const PToolTip tip(BOX, c.text, c.title, 0);
        EXPECT_EQ(Lines(tip), c.lines) << (c.text ? c.text : "(null)");
    }
}

TEST_F(PToolTipTest, FlagsFitTheBoxToTheLines)
{
    // A fitted side is the lines' extent plus 4: two lines of 12 make 28, one makes 16, and the
    // widest line of 42 makes 46. Without lines there is nothing to fit, so the box keeps its
    // size.
    const struct
    {
        const char* text;
        uint32_t flags;
        const char* box;
    } cases[] = {
        {"", PToolTip::FIT_HEIGHT, "100 100 160 116"},
        {"one two three", PToolTip::FIT_HEIGHT, "100 100 160 128"},
        {"one two three", PToolTip::FIT_WIDTH, "100 100 146 180"},
        {"one two three", PToolTip::FIT_HEIGHT | PToolTip::FIT_WIDTH, "100 100 146 128"},
        {nullptr, PToolTip::FIT_HEIGHT | PToolTip::FIT_WIDTH, "100 100 160 180"},
    };
    for (const auto& c : cases)
    {
        const PToolTip tip(BOX, c.text, nullptr, c.flags);
        const PRect& b = tip.GetBox();
        char text[64];
        std::snprintf(text, sizeof(text), "%g %g %g %g", b.x1, b.y1, b.x2, b.y2);
        EXPECT_EQ(std::string(text), c.box) << (c.text ? c.text : "(null)") << " " << c.flags;
    }
}

TEST_F(PToolTipTest, FadesInBetweenStartAndEnd)
{
    PRenderHelper& helper = *PCore::GetInstance().GetRenderHelper();
    helper.ToolTipFillColor = PRGBA(0, 0, 1, 0.5f);
    helper.ToolTipBorderColor = PRGBA(1, 1, 1, 1);
    helper.ToolTipTextColor = PRGBA(1, 1, 0, 1);
    // Alpha is scaled by (time - start) / (end - start), held between 0 and 1. At 0.8 that is 0.2
    // / 0.4 = 0.5, which halves the fill's 0.5 to 0.25. When start equals end there is no span to
    // divide by, and the tooltip is fully shown even at time 0.
    const struct
    {
        float time;
        float start;
        float end;
        const char* fill;
        float textAlpha;
    } cases[] = {
        {0.3f, 0.6f, 1.0f, "(0, 0, 1, 0)", 0.0f},   {0.8f, 0.6f, 1.0f, "(0, 0, 1, 0.25)", 0.5f},
        {1.0f, 0.6f, 1.0f, "(0, 0, 1, 0.5)", 1.0f}, {5.0f, 0.6f, 1.0f, "(0, 0, 1, 0.5)", 1.0f},
        {0.0f, 0.6f, 0.6f, "(0, 0, 1, 0.5)", 1.0f},
    };
    for (const auto& c : cases)
    {
        PToolTip tip(BOX, "tip", nullptr, 0);
        rs->log.Clear();
        rs->texts.clear();
        tip.Render(0, 0, c.time, c.start, c.end);
        const std::vector<std::string> fills = rs->log.Named("FillRect");
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_NE(fills[0].find(c.fill), std::string::npos) << fills[0] << " at " << c.time;
        ASSERT_EQ(rs->texts.size(), 1u);
        EXPECT_NEAR(rs->texts[0].colour.a, c.textAlpha, 1e-6) << c.time;
        // Blending is switched on for the fade at most; it must be off again afterwards for
        // whatever is drawn next.
        EXPECT_EQ(rs->renderFlags[PRS_ALPHABLEND], 0u);
    }
}

TEST_F(PToolTipTest, LinesArePlacedByTheAlignmentsAndTheBoxStaysOnScreen)
{
    const RECT box{100, 100, 200, 160};
    // Horizontal 1 gives the rightmost x and 2 the one between; vertical 1 and 2 do the same for
    // y. Values outside these, such as 7 and 9, fall back to the placement of 0.
    const struct
    {
        uint32_t horizontal;
        uint32_t vertical;
        int32_t x;
        int32_t y;
    } cases[] = {
        // Drawn at virtual units (device / 2, truncated), which the font scales back.
        {0, 0, 196, 196}, {1, 0, 266, 196}, {2, 0, 232, 196}, {7, 0, 196, 196},
        {0, 1, 196, 310}, {0, 2, 196, 248}, {0, 9, 196, 196},
    };
    rs->UseDisplay(2048, 1536);
    for (const auto& c : cases)
    {
        PToolTip tip(box, "abc", nullptr, 0);
        rs->texts.clear();
        tip.Render(c.horizontal, c.vertical, 1.0f, 0.0f, 0.0f);
        ASSERT_EQ(rs->texts.size(), 1u);
        EXPECT_EQ(rs->texts[0].x, c.x) << c.horizontal << " " << c.vertical;
        EXPECT_EQ(rs->texts[0].y, c.y) << c.horizontal << " " << c.vertical;
    }

    const RECT corner{1000, 740, 1100, 800};
    PToolTip tip(corner, "abc", nullptr, 0);
    rs->log.Clear();
    tip.Render(0, 0, 1.0f, 0.0f, 0.0f);
    const std::vector<std::string> fills = rs->log.Named("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    // The right and bottom edges land on 2047 and 1535, the last pixels of the display. The 35
    // characters compared end before the colour.
    EXPECT_EQ(fills[0].substr(0, 35), "FillRect((1939, 1407, 2047, 1535), ");
}

TEST_F(PToolTipTest, TimerCountsWhileTheMouseRests)
{
    PToolTipTimer timer;
    // One timer runs through all frames, so their order matters: 100 and 300 add up to 400, read
    // as 0.4 with a divisor of 1000. A frame with movement resets the count and does not add its
    // own time, so 50 with dx = 2 reads 0.
    const struct
    {
        float dt;
        int32_t dx;
        int32_t dy;
        float seconds;
    } frames[] = {{100, 0, 0, 0.1f}, {300, 0, 0, 0.4f}, {50, 2, 0, 0.0f},
                  {200, 0, 0, 0.2f}, {10, 0, -1, 0.0f}, {600, 0, 0, 0.6f}};
    for (const auto& f : frames)
    {
        Pointer().dx = f.dx;
        Pointer().dy = f.dy;
        timer.OnLoop(f.dt);
        EXPECT_NEAR(timer.GetTime(1000.0f), f.seconds, 1e-6) << f.dt;
    }
    PMouseEvent exited(ME_MOUSE_EXITED, 0, 0, 0, 0, 0, 0, 0, 0);
    // Leaving resets the 600 gathered so far at once, without waiting for another OnLoop.
    timer.MouseExited(&exited);
    EXPECT_EQ(timer.GetTime(1.0f), 0.0f);
}
