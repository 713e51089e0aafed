/*
 * Checks the font manager against a render system that records its calls. SetFont scales the
 * wanted size to the display, then finds or creates a font object and makes it current; drawing,
 * measuring and line height all work on that current font. The display must therefore be chosen
 * before SetFont. The last test runs without a render system and builds its own manager.
 */
#include "Core/PFont.h"

#include <gtest/gtest.h>

#include "Core/PColor.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "support/RecordingFixture.h"

namespace
{
class PFontTest : public RecordingFixture
{
protected:
    PFontObjMgr& Fonts() { return *PCore::GetInstance().GetFontObjMgr(); }
};
} // namespace

TEST_F(PFontTest, SizesScaleTowardsTheUnscaledSizeAndLineHeightsNeverDropBelowEleven)
{
    struct Case
    {
        uint32_t displayWidth, displayHeight;
        uint32_t size;
        uint32_t created;
        uint32_t lineHeight;
    };
    // The factor is the display height over 768, so 600 gives 0.78125. Sizes round up when shrunk
    // and down when enlarged: 12 becomes 9.375, then 10. The line height divides the created size
    // by the factor again, drops the fraction and is at least 11.
    const Case cases[] = {
        {800, 600, 16, 13, 16},   // ceil(12.5); 13 / 0.78125 = 16.64
        {800, 600, 12, 10, 12},   // ceil(9.375); 10 / 0.78125 = 12.8
        {800, 600, 10, 8, 11},    // 8 / 0.78125 = 10.24, raised to 11
        {1280, 1024, 12, 16, 12}, // floor(16.0000005); 16 / 1.3333334 rounds to 12 as a float
        {1280, 1024, 14, 18, 13}, // floor(18.666667)
        {1024, 768, 12, 12, 12},  {1024, 768, 9, 9, 11},
    };
    for (const Case& c : cases)
    {
        rs->UseDisplay(c.displayWidth, c.displayHeight);
        Fonts().SetFont("Tahoma", c.size, 0);
        // An assertion, because the next line dereferences the font.
        ASSERT_NE(nullptr, Fonts().GetCurrentFont());
        EXPECT_EQ(c.created, Fonts().GetCurrentFont()->GetHeight())
            << c.size << " at " << c.displayHeight;
        EXPECT_EQ(c.lineHeight, Fonts().GetHeight()) << c.size << " at " << c.displayHeight;
    }
}

TEST_F(PFontTest, OneObjectPerFaceSizeAndFlagsComparedExactly)
{
    Fonts().SetFont("Arial", 12, 0);
    PFontObj* const arial = Fonts().GetCurrentFont();
    Fonts().SetFont(PFontDesc("Arial", 12, 0));
    EXPECT_EQ(arial, Fonts().GetCurrentFont());
    // Face names are compared with case, so "arial" gets its own object beside "Arial".
    Fonts().SetFont("arial", 12, 0);
    Fonts().SetFont("Arial", 12, PFONT_BOLD);
    // Describes the same bold Arial 12 as the line before, so it finds that object and the count
    // stays at 3.
    Fonts().SetFont(PFontDesc::PFD_ARIAL12B);
    EXPECT_EQ(3u, Fonts().GetSize());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(
        (std::vector<std::string>{"CreateFont(\"Arial\", 12, 0)", "CreateFont(\"arial\", 12, 0)",
                                  "CreateFont(\"Arial\", 12, 1)"}),
        rs->log.Named("CreateFont"));
}

TEST_F(PFontTest, DrawTextAScalesThePositionAndPassesTheRestOn)
{
    rs->UseDisplay(800, 600);
    Fonts().SetFont("Arial", 12, 0);
    Fonts().DrawTextA("Hello", 100, 50, PRGBA::YELLOW, 0, PFONT_HALIGN_CENTER, PFONT_VALIGN_TOP,
                      1.5f, 2.0f);
    // With the factor 0.78125, x 100 becomes 78.125 and is cut to 78, y 50 becomes 39.06 and is
    // cut to 39, and size 12 is created as 10. The two scale arguments pass unchanged.
    EXPECT_EQ("Font.DrawText(\"Arial\", 10, \"Hello\", 78, 39, (1, 1, 0, 1), 0, 2, 0, 1.5, 2)",
              rs->log.calls.back());
    ASSERT_EQ(1u, rs->texts.size());
    EXPECT_EQ(78, rs->texts[0].x);
    EXPECT_EQ(39, rs->texts[0].y);
}

TEST_F(PFontTest, BoundingRectanglesComeFromTheCurrentFontUnconverted)
{
    rs->UseDisplay(800, 600);
    Fonts().SetFont("Arial", 16, 0); // 13 pixels high, 6 wide per character
    const RECT box = Fonts().GetBoundingRect("abcd");
    // Four characters of 6 pixels. The height stays at the 13 pixels of the created font and is
    // not converted back to 16.
    EXPECT_EQ(24, box.right);
    EXPECT_EQ(13, box.bottom);
}

TEST_F(PFontTest, AfterDestroyTheNextSetFontAndDrawTextWork)
{
    Fonts().SetFont("Arial", 12, 0);
    Fonts().Destroy();
    EXPECT_EQ(0u, Fonts().GetSize());
    EXPECT_EQ(nullptr, Fonts().GetCurrentFont());
    // With no current font drawing does nothing, and the line height below falls back to its
    // minimum of 11.
    Fonts().DrawTextA("nothing", 0, 0, PRGBA::WHITE, 0, 0, 0, 1, 1);
    EXPECT_TRUE(rs->texts.empty());
    EXPECT_EQ(11u, Fonts().GetHeight());

    Fonts().SetFont("Arial", 12, 0);
    Fonts().DrawTextA("again", 5, 6, PRGBA::WHITE, 0, 0, 0, 1, 1);
    EXPECT_EQ(1u, Fonts().GetSize());
    ASSERT_EQ(1u, rs->texts.size());
    EXPECT_EQ("again", rs->texts[0].text);
}

TEST(PFontObjMgrTest, WithoutARenderSystemNoFontIsMadeAndMeasuringStillAnswers)
{
    // The premise of this test: a core left running by another test would supply a render system
    // and SetFont would succeed.
    ASSERT_EQ(nullptr, PCore::GetInstance().GetRenderSystem());
    PFontObjMgr fonts;
    try
    {
        fonts.SetFont("Arial", 12, 0);
        ADD_FAILURE() << "a font without a render system";
    }
    catch (const PException& e)
    {
        EXPECT_STREQ("No render system for fonts", e.GetMessage());
    }
    // The failed creation must leave neither an entry in the list nor a current font behind.
    EXPECT_EQ(0u, fonts.GetSize());
    EXPECT_EQ(nullptr, fonts.GetCurrentFont());
    EXPECT_EQ(11u, fonts.GetHeight());
    const RECT box = fonts.GetBoundingRect("abc");
    EXPECT_EQ(0, box.right);
    EXPECT_EQ(0, box.bottom);
}
