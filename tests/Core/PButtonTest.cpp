/*
 * Checks which image buttons and check boxes draw, how they get their rectangle, and what a mouse
 * release does to a check box. The drawing tests put controls under a shared panel, set state bits
 * and the polled pointer, render, and read the sprites and texts kept by the recording render
 * system. The release test calls the mouse handler directly and reads the messages that were
 * delivered. Images have to be registered before a control naming them is built, which the
 * fixture's setup takes care of.
 */
#include "Core/PButton.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PSprite.h"
#include "Core/PTexture.h"
#include "support/PngWriter.h"
#include "support/WidgetFixture.h"

namespace
{
class PButtonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (const char* name : {"n.png", "h.png", "p.png", "d.png"})
        {
            Image(name, 40, 20);
        }
        // Unlike the 40 x 20 state images in size, so a rectangle taken from this one can be told
        // apart.
        Image("big.png", 80, 80);
        // Set only in its left half.
        archive->Put("half.png", testpng::Mask(std::vector<std::string>(
                                     20, std::string(20, '#') + std::string(20, '.'))));
    }

    // The texture name of what the control drew, "" when it drew no image.
    std::string DrawnImage(PControl& control)
    {
        // Old sprites are dropped so the answer comes from this render alone. Recorded texts are
        // left in place, so a test that checks for missing text must clear them itself.
        rs->sprites.clear();
        control.Render();
        return rs->sprites.empty() ? "" : rs->sprites.back().texture->GetName().Str();
    }

    // Changes only the pointer state that controls look at while rendering; no mouse event is
    // sent. Index 0 is the one button used here.
    void PointAt(int32_t x, int32_t y, bool down)
    {
        Pointer().x = x;
        Pointer().y = y;
        Pointer().down[0] = down;
    }

    PControl panel{nullptr, "panel", PRect(0, 0, 1024, 768)};
};
} // namespace

TEST_F(PButtonTest, ImageFollowsStatePointerAndButton)
{
    // The image is 40 wide and placed at x = 100, so a pointer at 110 is over the control and one
    // at 500 is not. A button held down away from the control changes nothing.
    const struct
    {
        uint32_t state;
        int32_t x;
        bool down;
        // When false, the disabled image is null, and a disabled control falls back to its normal
        // image even if it is also highlighted.
        bool withDisabled;
        const char* button;
        // The two kinds differ only for PCS_CHECKED: a check box then draws its pressed image,
        // even while disabled, whereas a button ignores the bit.
        const char* checkBox;
    } cases[] = {
        {0, 500, false, true, "n.png", "n.png"},
        {0, 500, true, true, "n.png", "n.png"},
        {PCS_HIGHLIGHTED, 500, false, true, "h.png", "h.png"},
        {0, 110, false, true, "h.png", "h.png"},
        {0, 110, true, true, "p.png", "p.png"},
        {PCS_HIGHLIGHTED, 110, true, true, "p.png", "p.png"},
        {PCS_DISABLED, 110, true, true, "d.png", "d.png"},
        {PCS_DISABLED | PCS_HIGHLIGHTED, 500, false, false, "n.png", "n.png"},
        {PCS_CHECKED, 500, false, true, "n.png", "p.png"},
        {PCS_CHECKED | PCS_DISABLED, 110, false, true, "d.png", "p.png"},
    };
    // Half a blink period's quarter in: the image is drawn in the control's colour, its alpha
    // times the blink's (sin(pi / 4) + 1) / 2.
    const PRGBA colour(0.5f, 0.25f, 1.0f, 0.8f);
    const uint32_t drawnColour = PRSPackColor(PRGBA(0.5f, 0.25f, 1.0f, 0.8f * 0.8535534f));
    for (const auto& c : cases)
    {
        const char* const disabled = c.withDisabled ? "d.png" : nullptr;
        // The images given when made, and the same given afterwards one by one.
        PButton button(&panel, "b", PVector2(100, 100), "n.png", "h.png", "p.png", disabled,
                       nullptr);
        PCheckBox box(&panel, "c", PVector2(100, 100), "n.png", "h.png", "p.png", disabled,
                      nullptr);
        // Starts with the normal image alone; the setters below add the others, and the result
        // must match the controls that got everything in the constructor.
        PButton setButton(&panel, "sb", PVector2(100, 100), "n.png", nullptr, nullptr, nullptr,
                          nullptr);
        PCheckBox setBox(&panel, "sc", PVector2(100, 100), "n.png", nullptr, nullptr, nullptr,
                         nullptr);
        for (PButton* const set :
             {static_cast<PButton*>(&setButton), static_cast<PButton*>(&setBox)})
        {
            set->SetBmpHover("h.png");
            set->SetBmpPressed("p.png");
            set->SetBmpDisabled(disabled);
        }
        const struct
        {
            PButton& control;
            const char* image;
        } drawn[] = {
            {button, c.button}, {box, c.checkBox}, {setButton, c.button}, {setBox, c.checkBox}};
        PointAt(c.x, 110, c.down);
        for (const auto& d : drawn)
        {
            // Nothing is cleared here, which is enough because the four controls are built anew
            // for each case.
            d.control.ChangeState(0, c.state);
            d.control.SetColor(colour);
            d.control.AlphaBlink(1);
            d.control.OnLoop(125.0f);
            const std::string what = std::string(d.control.GetName()) + " " +
                                     std::to_string(c.state) + " " + std::to_string(c.x) + " " +
                                     std::to_string(c.down);
            EXPECT_EQ(DrawnImage(d.control), d.image) << what;
            // Stops the test before the sprite is indexed below, and also proves that one render
            // draws one image.
            ASSERT_EQ(1u, rs->sprites.size()) << what;
            const RECT& dst = rs->sprites[0].dst;
            // Position (100, 100) plus the 40 x 20 image gives the corner (140, 120).
            EXPECT_EQ((std::vector<LONG>{100, 100, 140, 120}),
                      (std::vector<LONG>{dst.left, dst.top, dst.right, dst.bottom}))
                << what;
            // Compared in packed form, so float differences too small to change a channel's byte
            // do not matter.
            EXPECT_EQ(drawnColour, PRSPackColor(rs->sprites[0].colour)) << what;
        }
    }
}

TEST_F(PButtonTest, MaskDecidesWhetherThePointerIsOver)
{
    PButton button(&panel, "b", PVector2(0, 0), "big.png", "h.png", "p.png", nullptr, "half.png");
    EXPECT_EQ(button.GetRect().x2, 80.0f);
    PointAt(5, 5, false);
    EXPECT_EQ(DrawnImage(button), "h.png");
    // Still within the 80 x 80 rectangle, but x = 30 falls in the unset right half of the 40 wide
    // mask, so the pointer does not count as over the button.
    PointAt(30, 5, false);
    EXPECT_EQ(DrawnImage(button), "big.png");
}

TEST_F(PButtonTest, WithoutANormalImageAButtonIsInvisibleButACheckBoxIsNot)
{
    PButton button(&panel, "b", PVector2(100, 100), nullptr, "h.png", "p.png", nullptr, nullptr);
    PCheckBox box(&panel, "c", PVector2(100, 100), nullptr, "h.png", "p.png", nullptr, nullptr);
    button.SetText("button");
    box.SetText("box");
    // With neither normal image nor mask the rectangle shrinks to the point (100, 100), so the
    // pointer has to be exactly there to hover.
    PointAt(100, 100, false);
    EXPECT_EQ(DrawnImage(button), "");
    EXPECT_TRUE(rs->texts.empty());
    EXPECT_EQ(DrawnImage(box), "h.png");
    EXPECT_FALSE(rs->texts.empty());
    box.Check(1);
    PointAt(500, 500, false);
    EXPECT_EQ(DrawnImage(box), "p.png");
    // A checked box without a pressed image draws no image at all, since there is no normal image
    // to use either.
    box.SetBmpPressed(nullptr);
    EXPECT_EQ(DrawnImage(box), "");
    button.Show(0);
    box.Show(0);
    // Needed because the box has already recorded its text in the renders above.
    rs->texts.clear();
    EXPECT_EQ(DrawnImage(box), "");
    EXPECT_TRUE(rs->texts.empty());
}

TEST_F(PButtonTest, RectComesFromTheNormalImageTheMaskOrThePosition)
{
    const PButton plain(&panel, "a", PVector2(7, 9), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(plain.GetRect().x1, 7.0f);
    EXPECT_EQ(plain.GetRect().x2, 7.0f);
    // Edges count as inside, so even a rectangle of no size is hit at its own point and missed one
    // unit away.
    EXPECT_EQ(plain.PtInObject(PVector2(7, 9)), 1);
    EXPECT_EQ(plain.PtInObject(PVector2(8, 9)), 0);
    const PButton masked(&panel, "m", PVector2(1, 2), nullptr, "h.png", nullptr, nullptr,
                         "half.png");
    // A rectangle taken from the mask ends on its last pixel: 1 + 40 - 1 = 40 and 2 + 20 - 1 = 21.
    // One taken from an image ends a unit further, at 41 and 22, as checked below.
    EXPECT_EQ(masked.GetRect().x2, 40.0f);
    EXPECT_EQ(masked.GetRect().y2, 21.0f);
    PButton image(&panel, "i", PVector2(1, 2), "n.png", nullptr, nullptr, nullptr, nullptr);
    // Replacing the normal image later does not resize the control: 41 and 22 still come from the
    // first, 40 x 20 image.
    image.SetBmpNormal("big.png");
    EXPECT_EQ(image.GetRect().x2, 41.0f);
    EXPECT_EQ(image.GetRect().y2, 22.0f);
}

TEST_F(PButtonTest, CheckBoxFlipsOnAPrimaryReleaseInside)
{
    PCheckBox& box = *new PCheckBox(&panel, "box", PVector2(100, 100), "n.png", nullptr, "p.png",
                                    nullptr, nullptr);
    // The rows run in order on one box, so the checked bit carries over. The first release sets it
    // and the second clears it. Button 1 and a disabled box still post the message but leave the
    // bit alone, and a release at x = 300 does neither.
    const struct
    {
        float x;
        uint32_t button;
        uint32_t disabled;
        uint32_t checked;
        const char* posted;
    } cases[] = {
        {110, 0, 0, PCS_CHECKED, "500 box 0"},
        {110, 0, 0, 0, "500 box 0"},
        {110, 1, 0, 0, "500 box 0"},
        {300, 0, 0, 0, nullptr},
        {110, 0, PCS_DISABLED, 0, "500 box 0"},
    };
    for (const auto& c : cases)
    {
        // Clears the previous row's disabled bit before setting this row's, without touching
        // PCS_CHECKED.
        box.ChangeState(PCS_DISABLED, c.disabled);
        PMouseEvent release(ME_MOUSE_RELEASED, c.x, 110, 0, 0, 0, 0, c.button, 0);
        box.MouseReleased(&release);
        EXPECT_EQ(box.GetState() & PCS_CHECKED, c.checked) << c.x << " " << c.button;
        const std::vector<std::string> expected =
            c.posted != nullptr ? std::vector<std::string>{c.posted} : std::vector<std::string>{};
        // Expecting at most one message per row relies on Delivered returning just what arrived
        // since its last call.
        EXPECT_EQ(Delivered(), expected) << c.x << " " << c.button;
    }
}
