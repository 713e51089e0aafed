/*
 * Checks the scrolling credits screen by building it under the fixture's root, feeding OnLoop
 * elapsed milliseconds and reading back the page's vertical origin. A speed option, where a test
 * needs one, is set before the screen is built. Later tests cover the choice of page picture by
 * language and the action that leads back to the menu.
 */
#include "game/screens/menus/Credits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PConfig.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "support/game/ExtrasFixture.h"

namespace
{
class CreditsTest : public ExtrasFixture
{
protected:
    void Speed(const char* value)
    {
        PCore::GetInstance().GetConfig()->AddOpt(Credits::SPEED_KEY, value, 1);
    }
    // Looks for the page inside the clipper, or directly in the screen when the script has none.
    // The result is null if the page is missing or not a PStatic, and Top needs it to be present.
    static PStatic* Page(Credits& credits)
    {
        PControl* const area = credits.GetDescendant(Credits::CLIPPER);
        PControl* const parent = area != nullptr ? area : &credits;
        return dynamic_cast<PStatic*>(parent->GetDescendant(Credits::PAGE));
    }
    static float Top(Credits& credits) { return Page(credits)->GetOrigin().y; }
};

constexpr float AREA_TOP = 50.0f;
constexpr float AREA_BOTTOM = 716.0f;
constexpr float PAGE = static_cast<float>(ExtrasFixture::PAGE_HEIGHT);

TEST_F(CreditsTest, ThePageStartsJustBelowTheAreaInTheClipper)
{
    auto* const credits = new Credits(root.get());
    PStatic* const page = Page(*credits);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetParent()->GetName(), "clipper");
    EXPECT_EQ(RectText(page->GetAbsoluteRect(page->GetRect())), "212 731 812 1631");
}

TEST_F(CreditsTest, WithoutAClipperThePageScrollsOverTheWholeWindow)
{
    CreditsScript(false);
    auto* const credits = new Credits(root.get());
    PStatic* const page = Page(*credits);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetParent(), credits);
    EXPECT_EQ(Top(*credits), 768.0f + Credits::START_BELOW);
    // Even with no time elapsed the wrap is applied: the page lies below the window's bottom at
    // 768, so it moves to one page height above 0.
    credits->OnLoop(0.0f);
    EXPECT_EQ(Top(*credits), -PAGE);
}

TEST_F(CreditsTest, APositiveSpeedWrapsAboveThenEntersFromTheBottomAndScrollsUp)
{
    Speed("0.5");
    auto* const credits = new Credits(root.get());
    // 0.5 per 10 ms over 20 ms: 1 up, still below the area, so the page goes just above it.
    credits->OnLoop(20.0f);
    EXPECT_EQ(Top(*credits), AREA_TOP - PAGE);
    // Now above the area by more than its height: it enters at the bottom.
    credits->OnLoop(20.0f);
    // The step is taken before the check: 1 up from the wrap position is past the limit above the
    // area, so the page lands exactly on the bottom edge.
    EXPECT_EQ(Top(*credits), AREA_BOTTOM);
    credits->OnLoop(100.0f);
    EXPECT_EQ(Top(*credits), AREA_BOTTOM - 5.0f);
}

TEST_F(CreditsTest, ANegativeSpeedScrollsDownAndWrapsFromTheBottomToAboveTheTop)
{
    Speed("-2");
    auto* const credits = new Credits(root.get());
    credits->OnLoop(0.0f);
    EXPECT_EQ(Top(*credits), AREA_TOP - PAGE);
    // A speed of -2 per 10 ms over 50 ms moves the page 10 down.
    credits->OnLoop(50.0f);
    EXPECT_EQ(Top(*credits), AREA_TOP - PAGE + 10.0f);
    // Through the whole area and out at the bottom.
    credits->OnLoop((AREA_BOTTOM - AREA_TOP + PAGE) * 5.0f);
    // At 0.2 per ms the frame covers the area plus the page height. The 10 already travelled
    // carries the page past the bottom edge, which triggers the wrap.
    EXPECT_EQ(Top(*credits), AREA_TOP - PAGE);
}

TEST_F(CreditsTest, WithoutASpeedThePageStaysOutOfSightAboveTheArea)
{
    auto* const credits = new Credits(root.get());
    for (int frame = 0; frame < 3; ++frame)
    {
        credits->OnLoop(40.0f);
        EXPECT_EQ(Top(*credits), AREA_TOP - PAGE);
    }
}

TEST_F(CreditsTest, EachLanguageHasItsPageAndAnyOtherShowsTheEnglishOne)
{
    const struct
    {
        uint32_t language;
        const char* page;
    } cases[] = {{1, "royaltiez_en.png"},
                 {2, "royaltiez_de.png"},
                 {3, "royaltiez_ru.png"},
                 {0, "royaltiez_en.png"},
                 {4, "royaltiez_en.png"}};
    // Languages 0 and 4 lie just outside the known range 1 to 3, so they exercise the fallback on
    // both sides.
    for (const auto& c : cases)
    {
        EXPECT_STREQ(Credits::PageFor(c.language), c.page) << c.language;
    }
}

TEST_F(CreditsTest, EveryFrameShowsThePageOfTheCurrentLanguage)
{
    auto* const credits = new Credits(root.get());
    PStatic* const page = Page(*credits);
    // Unless the current language is 3, this is the wrong picture, so the check passes only if
    // OnLoop replaces it.
    page->SetBmp("royaltiez_ru.png");
    credits->OnLoop(10.0f);
    ASSERT_NE(page->GetBmp(), nullptr);
    EXPECT_EQ(page->GetBmp()->GetTextureName(),
              Credits::PageFor(PControl::mLangMgr.GetCurrentLang()));
}

TEST_F(CreditsTest, CancelReturnsToTheMainMenuAndOtherActionsAreNotItsOwn)
{
    new Credits(root.get());
    // An action the screen does not handle gives 0 and leaves it open.
    EXPECT_EQ(Act("clipper"), 0);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"Credits"}));
    EXPECT_EQ(Act("Cancel"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
}
} // namespace
