/*
 * Checks how a clipper fits a text into its window: UpdateState wraps the text, sets the scroll
 * bar's range to the part that does not fit, moves the text up by the bar's position and hides the
 * bar when nothing overflows. The fixture builds a page with clipper, text, bar and bar
 * background. Each test picks a text, calls UpdateState and compares absolute positions, so a new
 * text or bar position must come before that call.
 */
#include "game/screens/menus/TextClipper.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PScrollBar.h"
#include "Core/PStatic.h"
#include "support/game/ExtrasFixture.h"

namespace
{
// Words wider than half the text's width: one word a line, 12 units high in the default font.
std::string WordLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += (i == 0 ? "" : " ") + std::string("abcdefghijklmnopqrst");
    }
    return text;
}

constexpr float LINE = 12.0f;

class TextClipperTest : public ExtrasFixture
{
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        // The heights follow from the words: 30 lines give 360 units, 40 give 480 and 3 give 36,
        // against a clipper 60 high.
        UseLanguage("<Long> <" + WordLines(30) + ">\n<Longer> <" + WordLines(40) + ">\n<Short> <" +
                    WordLines(3) + ">\n");
        // A page at (100, 40); the clipper 200 x 60 at (20, 30) on it.
        clipper = new TextClipper(&page, "Rules", PRect(20, 30, 220, 90));
        // Starts with no height; the clipper's update sets it from the wrapped text.
        text = new PStatic(clipper, "Text", PRect(0, 0, 200, 0), nullptr, nullptr);
        // Not handed to the clipper like the text and the bar; it is known by its name on the
        // page.
        background = new PStatic(&page, TextClipper::SCROLL_BACKGROUND, PRect(230, 30, 250, 90),
                                 nullptr, nullptr);
        bar = new PScroll(&page, "Scroll", PRect(230, 30, 250, 90), PScroll::VERTICAL);
        clipper->SetTextControl(text);
        clipper->SetScroll(bar);
    }

    static bool Hidden(const PControl* control) { return (control->GetState() & PCS_HIDDEN) != 0; }
    PRect Absolute(const PControl* control) const
    {
        return control->GetAbsoluteRect(control->GetRect());
    }

    PControl page{nullptr, "Page", PRect(100, 40, 700, 500)};
    TextClipper* clipper = nullptr;
    PStatic* text = nullptr;
    PStatic* background = nullptr;
    PScroll* bar = nullptr;
};

TEST_F(TextClipperTest, ATextTooHighScrollsOverItsOverflowAndEndsAtTheClippersBottom)
{
    text->SetTextKey("Long");
    clipper->UpdateState();
    EXPECT_EQ(clipper->GetContentHeight(), static_cast<int>(30 * LINE));
    EXPECT_EQ(bar->GetRangeMin(), 0);
    // 360 units of text less the 60 visible ones.
    EXPECT_EQ(bar->GetRangeMax(), 300);
    EXPECT_FALSE(Hidden(bar));
    EXPECT_FALSE(Hidden(background));
    // The page's and the clipper's corners add up to (120, 70), and 70 + 360 gives the bottom,
    // 430.
    EXPECT_EQ(RectText(Absolute(text)), "120 70 320 430");

    bar->SetPos(300);
    clipper->UpdateState();
    EXPECT_EQ(Absolute(text).y2, Absolute(clipper).y2);
    EXPECT_EQ(RectText(Absolute(text)), "120 -230 320 130");
}

TEST_F(TextClipperTest, ATextThatFitsHidesTheBarAndItsBackgroundAndStartsAtTheTop)
{
    text->SetTextKey("Long");
    clipper->UpdateState();
    // A position left over from the long text, which the short one must reset to 0.
    bar->SetPos(120);
    text->SetTextKey("Short");
    clipper->UpdateState();
    EXPECT_EQ(clipper->GetContentHeight(), static_cast<int>(3 * LINE));
    EXPECT_EQ(bar->GetRangeMax(), 1);
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_TRUE(Hidden(bar));
    EXPECT_TRUE(Hidden(background));
    EXPECT_EQ(RectText(Absolute(text)), "120 70 320 106");
}

TEST_F(TextClipperTest, AnotherTooHighTextIsRewrappedAndKeepsThePosition)
{
    text->SetTextKey("Long");
    clipper->UpdateState();
    bar->SetPos(100);
    text->SetTextKey("Longer");
    clipper->UpdateState();
    // 480 - 60 = 420, so position 100 is still in range and stays; the top moves to 70 - 100 =
    // -30.
    EXPECT_EQ(bar->GetRangeMax(), 420);
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_EQ(RectText(Absolute(text)), "120 -30 320 450");
}

TEST_F(TextClipperTest, WithoutATextControlTheContentIsTheClipperItselfAndNeedsNoBar)
{
    clipper->SetTextControl(nullptr);
    clipper->UpdateState();
    EXPECT_EQ(clipper->GetContentHeight(), 60);
    EXPECT_TRUE(Hidden(bar));
    // The text is no longer the clipper's, so its height stays 0.
    EXPECT_EQ(RectText(text->GetRect()), "0 0 200 0");
}

TEST_F(TextClipperTest, ALayoutWithoutTheBarBackgroundStillScrolls)
{
    // The pointer dangles from here on, so this test must not touch background again.
    delete background;
    text->SetTextKey("Long");
    clipper->UpdateState();
    EXPECT_EQ(bar->GetRangeMax(), 300);
    EXPECT_FALSE(Hidden(bar));
    text->SetTextKey("Short");
    clipper->UpdateState();
    EXPECT_TRUE(Hidden(bar));
}
} // namespace
