/*
 * Checks what a window sets up for itself: its place as the active window, its state, its
 * rectangle and its background picture. The windows are created under the fixture's root and load
 * their pictures by name from the fixture's archive. Drawing is checked through the sprites and
 * flag calls that the render system records.
 */
#include "Core/PWindow.h"

#include <gtest/gtest.h>

#include "Core/PSprite.h"
#include "support/GuiFixture.h"
#include "support/TestImages.h"

namespace
{
class PWindowTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The position form of the constructor takes its size from this picture, so its expected
        // rectangles depend on 300 x 200.
        archive->Put("bg.png", testimages::Png(300, 200));
    }
};
} // namespace

TEST_F(PWindowTest, ConstructionMakesTheWindowActiveAndOpaque)
{
    auto* const first = new PWindow(root.get(), "first", PRect(0, 0, 100, 100), nullptr);
    EXPECT_EQ(first, root->GetActiveWnd());
    // Compares the whole state, so any further flag set at construction would fail here too.
    EXPECT_EQ(PCS_OPAQUE | PCS_TEXT_WRAPPED, first->GetState());
    EXPECT_EQ(nullptr, first->GetBackGrnd());
    auto* const second = new PWindow(root.get(), "second", PRect(0, 0, 100, 100), "bg.png");
    EXPECT_EQ(second, root->GetActiveWnd());
    ASSERT_NE(nullptr, second->GetBackGrnd());
    EXPECT_EQ("bg.png", std::string(second->GetBackGrnd()->GetTextureName()));
    EXPECT_EQ(rec::Rect(PRect(0, 0, 100, 100)), rec::Rect(second->GetRect()));
}

TEST_F(PWindowTest, PositionFormTakesTheBackgroundsSize)
{
    struct Case
    {
        const char* background;
        PVector2 pos;
        PRect rect;
    };
    // The far corner is the position plus the picture's size: 10 + 300 = 310 and 20 + 200 = 220.
    // Without a picture there is no size, and the rectangle is empty whatever the position.
    const Case cases[] = {
        {"bg.png", {10, 20}, {10, 20, 310, 220}},
        {"bg.png", {0, 0}, {0, 0, 300, 200}},
        {nullptr, {10, 20}, PRect::EMPTY},
    };
    for (const Case& c : cases)
    {
        const PWindow window(root.get(), "w", c.pos, c.background);
        EXPECT_EQ(rec::Rect(c.rect), rec::Rect(window.GetRect()));
    }
}

TEST_F(PWindowTest, BackgroundReplacedOrRemovedKeepsTheRect)
{
    auto* const window = new PWindow(root.get(), "w", PRect(5, 5, 50, 50), "bg.png");
    archive->Put("other.png", testimages::Png(10, 10));
    window->SetBackGrnd("other.png");
    EXPECT_EQ("other.png", std::string(window->GetBackGrnd()->GetTextureName()));
    window->SetBackGrnd(nullptr);
    EXPECT_EQ(nullptr, window->GetBackGrnd());
    // The 10 x 10 picture did not resize the window, and neither did removing it.
    EXPECT_EQ(rec::Rect(PRect(5, 5, 50, 50)), rec::Rect(window->GetRect()));
}

TEST_F(PWindowTest, BackgroundDrawsTintedAndBlendsOnlyWhenNotOpaque)
{
    auto* const window = new PWindow(root.get(), "w", PRect(10, 20, 110, 70), "bg.png");
    window->SetColor(PRGBA(1.0f, 0.5f, 0.25f, 0.8f));
    struct Case
    {
        bool opaque;
        bool blink;
        size_t blendCalls; // on before the sprite, off after it
        float alpha;
    };
    const Case cases[] = {
        {true, false, 0, 0.8f},
        {false, false, 2, 0.8f},
        {true, true, 0, 0.4f}, // blink clock at 0: alpha halved
    };
    for (const Case& c : cases)
    {
        // Leaves only this pass's sprite in the list, so index 0 is the right one.
        rs->sprites.clear();
        rs->log.Clear();
        window->Opaque(c.opaque ? 1 : 0);
        window->AlphaBlink(c.blink ? 1 : 0);
        window->Render();
        ASSERT_EQ(1u, rs->sprites.size());
        // The sprite fills the window's 100 x 50 rectangle and does not keep the picture's own
        // size.
        EXPECT_EQ("(10, 20, 110, 70)", rec::Rect(rs->sprites[0].dst));
        EXPECT_NEAR(c.alpha, rs->sprites[0].colour.a, 1e-6);
        EXPECT_EQ(0.5f, rs->sprites[0].colour.g);
        EXPECT_EQ(c.blendCalls, rs->log.Count("SetRenderFlag")) << c.opaque;
    }
}
