/*
 * Tests a static control that shows an image, a text or neither: its rectangle, which points it
 * answers to, its tint and its visibility. Controls are placed under a panel that plays the
 * parent, and hits are looked up through that panel. Drawing is judged by the sprites and texts
 * the renderer recorded.
 */
#include "Core/PStatic.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PSprite.h"
#include "support/PngWriter.h"
#include "support/WidgetFixture.h"

namespace
{
class PStaticTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        Image("img.png", 40, 20);
        Image("wide.png", 90, 10);
        // The single set bit is at column 3, row 1, so just the point (3, 1) from the control's
        // corner counts as a hit.
        archive->Put("mask.png", testpng::Mask({"......", "...#..", "......", "......"}));
    }

    PControl panel{nullptr, "panel", PRect(0, 0, 1024, 768)};
};
} // namespace

TEST(PTextAnchor, AllNineAlignments)
{
    const PRect r(100, 200, 300, 260);
    // 0 is the near edge, 1 the far edge and 2 the middle, so 1 doesn't mean centred. Across, that
    // is 100, 300 and (100 + 300) / 2 = 200.
    const struct
    {
        uint32_t horizontal;
        uint32_t vertical;
        float x;
        float y;
    } cases[] = {
        {0, 0, 100, 200}, {0, 1, 100, 260}, {0, 2, 100, 230}, {1, 0, 300, 200}, {1, 1, 300, 260},
        {1, 2, 300, 230}, {2, 0, 200, 200}, {2, 1, 200, 260}, {2, 2, 200, 230},
    };
    for (const auto& c : cases)
    {
        const PVector2 anchor = PTextAnchor(r, c.horizontal, c.vertical);
        EXPECT_EQ(anchor.x, c.x) << c.horizontal << c.vertical;
        EXPECT_EQ(anchor.y, c.y) << c.horizontal << c.vertical;
    }
}

TEST_F(PStaticTest, RectComesFromTheImageTheMaskOrNothing)
{
    // An image's size wins over the mask's. With a mask alone, 6 by 4 bits give a rectangle 5 wide
    // and 3 high, from (10, 5) to (15, 8).
    const struct
    {
        const char* image;
        const char* mask;
        const char* rect;
    } cases[] = {
        {"img.png", nullptr, "10 5 50 25"},
        {"img.png", "mask.png", "10 5 50 25"},
        {nullptr, "mask.png", "10 5 15 8"},
        {nullptr, nullptr, "10 5 10 5"},
    };
    for (const auto& c : cases)
    {
        const PStatic s(&panel, "s", PVector2(10, 5), c.image, c.mask);
        EXPECT_EQ(RectText(s.GetRect()), c.rect)
            << (c.image ? c.image : "") << (c.mask ? c.mask : "");
    }
}

TEST_F(PStaticTest, OnlyAPictureOrThePositionFormTakesThePointer)
{
    // The rectangle form without a picture lets the pointer through, so a label doesn't block what
    // lies under it.
    new PStatic(&panel, "text", PRect(0, 0, 100, 100), nullptr, nullptr);
    EXPECT_EQ(panel.GetControlFromPt(PVector2(50, 50)), nullptr);
    PStatic* const picture =
        new PStatic(&panel, "picture", PRect(0, 0, 100, 100), "img.png", nullptr);
    EXPECT_EQ(panel.GetControlFromPt(PVector2(50, 50)), picture);
    PStatic* const empty = new PStatic(&panel, "empty", PVector2(60, 60), nullptr, nullptr);
    // The control has no extent, yet its own corner counts as inside. The picture covers this
    // point too, and the control added later is the one found.
    EXPECT_EQ(panel.GetControlFromPt(PVector2(60, 60)), empty);
    // A masked static answers only on its set bits.
    PStatic* const masked = new PStatic(&panel, "masked", PVector2(200, 200), nullptr, "mask.png");
    EXPECT_EQ(panel.GetControlFromPt(PVector2(203, 201)), masked);
    EXPECT_EQ(panel.GetControlFromPt(PVector2(202, 201)), nullptr);
    // The rectangle form takes its mask too.
    PStatic* const maskedPicture =
        new PStatic(&panel, "masked picture", PRect(300, 300, 340, 320), "img.png", "mask.png");
    EXPECT_EQ(panel.GetControlFromPt(PVector2(303, 301)), maskedPicture);
    EXPECT_EQ(panel.GetControlFromPt(PVector2(302, 301)), nullptr);
}

TEST_F(PStaticTest, ImageIsTintedByTheState)
{
    // Disabled wins over highlighted, and both replace the control's own colour, alpha included.
    // Blinking changes the alpha alone: the disabled grey stays 0.6 while its 0.4 drops to 0.2 at
    // time 0, and at 250 the red has its full 0.5.
    const struct
    {
        uint32_t state;
        float blinkTime;
        const char* colour;
    } cases[] = {
        {0, 0, "1 0 0 0.5"},
        {PCS_DISABLED | PCS_HIGHLIGHTED, 0, "0.6 0.6 0.6 0.4"},
        {PCS_HIGHLIGHTED, 0, "1 0.5 0.4 0.9"},
        {PCS_ALPHA_BLINK, 250, "1 0 0 0.5"},
        {PCS_ALPHA_BLINK | PCS_DISABLED, 0, "0.6 0.6 0.6 0.2"},
    };
    for (const auto& c : cases)
    {
        // A local, so it is gone before the panel, which belongs to the fixture.
        PStatic s(&panel, "s", PVector2(10, 5), "img.png", nullptr);
        s.SetColor(PRGBA(1, 0, 0, 0.5f));
        s.ChangeState(0, c.state);
        s.OnLoop(c.blinkTime);
        rs->sprites.clear();
        s.Render();
        ASSERT_EQ(rs->sprites.size(), 1u) << c.state;
        EXPECT_EQ(ColourText(rs->sprites[0].colour), c.colour) << c.state;
        EXPECT_EQ(rs->sprites[0].flags, 0u);
        EXPECT_EQ(RectText(PRect(rs->sprites[0].dst)), "10 5 50 25");
    }
}

TEST_F(PStaticTest, HiddenDrawsNothingAndANewImageKeepsTheRect)
{
    PStatic s(&panel, "s", PVector2(0, 0), "img.png", nullptr);
    s.SetText("label");
    s.Show(0);
    s.Render();
    EXPECT_TRUE(rs->sprites.empty());
    EXPECT_TRUE(rs->texts.empty());
    s.Show(1);
    // The new image is 90 by 10, but the rectangle stays at the 40 by 20 of the first, so a change
    // of picture doesn't move the layout.
    s.SetBmp("wide.png");
    EXPECT_EQ(RectText(s.GetRect()), "0 0 40 20");
    s.Render();
    ASSERT_EQ(rs->sprites.size(), 1u);
    EXPECT_EQ(rs->sprites[0].texture->GetName().Str(), "wide.png");
    // One text in total, since the hidden Render above recorded none.
    EXPECT_EQ(rs->texts.size(), 1u);
    s.SetBmp(nullptr);
    EXPECT_EQ(s.GetBmp(), nullptr);
}
