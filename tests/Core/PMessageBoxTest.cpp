#include "Core/PMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PButton.h"
#include "Core/PFont.h"
#include "Core/PWindowMgr.h"
#include "support/WidgetFixture.h"

namespace
{
class PMessageBoxTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        Image("box.png", 300, 200);
        Image("button.png", 40, 20);
        screen = new PWindow(&manager, "screen", PRect(0, 0, 1024, 768), nullptr);
    }

    // A click completed on the named control inside the box, as the routing delivers it.
    static void ClickOn(PControl& box, const char* source, float x, float y)
    {
        PMouseEvent click(ME_MOUSE_CLICKED, x, y, 0, 0, 0, 0, 0, 0);
        click.SetSrcName(source);
        box.MouseClicked(&click);
    }

    PWindowMgr manager;
    PWindow* screen = nullptr; // owned by the manager
};
} // namespace

TEST_F(PMessageBoxTest, AnswerButtonsCloseTheBoxAndReportTheAnswer)
{
    for (const char* answer : {"OK", "Yes", "No"})
    {
        PMessageBox* const box =
            new PMessageBox(&manager, "question", PVector2(250, 250), "box.png");
        new PButton(box, answer, PVector2(10, 10), "button.png", nullptr, nullptr, nullptr,
                    nullptr);
        EXPECT_EQ(manager.GetActiveWnd(), box);
        ClickOn(*box, answer, 265, 265);
        EXPECT_EQ(manager.GetDescendantCount(), 1u) << answer;
        EXPECT_EQ(manager.GetActiveWnd(), screen) << answer;
        EXPECT_EQ(Delivered(),
                  std::vector<std::string>{std::string("700 question 0 \"") + answer + "\""});
    }
}

TEST_F(PMessageBoxTest, OtherButtonsFollowTheOrdinaryRouting)
{
    PMessageBox* const box = new PMessageBox(&manager, "question", PVector2(250, 250), "box.png");
    PButton* const cancel = new PButton(box, "Cancel", PVector2(10, 10), "button.png", nullptr,
                                        nullptr, nullptr, nullptr);
    cancel->SetActionString("cancel");
    box->SetFocus(cancel);
    ClickOn(*box, "Cancel", 265, 265);
    EXPECT_EQ(manager.GetDescendantCount(), 2u);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"700 Cancel 0 \"cancel\""});
    EXPECT_EQ(box->GetRect().x2, 550.0f);
}

TEST_F(PMessageBoxTest, TimedBoxAnswersNoWhenItsTimeIsBelowZero)
{
    PMessageBoxWithTimer* const box =
        new PMessageBoxWithTimer(&manager, "timed", PVector2(250, 250), "box.png", 3000.0f);
    // The countdown uses whatever font is current.
    PCore::GetInstance().GetFontObjMgr()->SetFont(PFontDesc::PFD_TAHOMA12);
    box->Render();
    ASSERT_FALSE(rs->texts.empty());
    EXPECT_EQ(rs->texts.back().text, "3.0 s");
    EXPECT_EQ(rs->texts.back().x, 250 + 240);
    EXPECT_EQ(rs->texts.back().y, 250 + 130);
    // The first frame after the drawing began before it and does not count.
    const float frames[] = {400, 1000, 1000, 950, 50};
    for (const float dt : frames)
    {
        manager.OnLoop(dt);
    }
    ASSERT_EQ(manager.GetDescendantCount(), 2u);
    EXPECT_EQ(box->GetRemainingTime(), 0.0f);
    rs->texts.clear();
    box->Render();
    EXPECT_EQ(rs->texts.back().text, "0.0 s");
    EXPECT_TRUE(Delivered().empty());
    manager.OnLoop(1);
    EXPECT_EQ(manager.GetDescendantCount(), 1u);
    EXPECT_EQ(manager.GetActiveWnd(), screen);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"700 timed 0 \"No\""});
}

// In the loop's own order: the box is made while the events are handed out, the windows get their
// frame, then everything is drawn. The frame time of the next pass began before that drawing and
// holds all the pass that made the box took (a display mode switch before the question whether to
// keep it): none of it was the person's time to answer in.
TEST_F(PMessageBoxTest, TimedBoxCountsOnlyTheFramesThatBeginAfterItWasDrawn)
{
    PMessageBoxWithTimer* const box =
        new PMessageBoxWithTimer(&manager, "timed", PVector2(250, 250), "box.png", 3000.0f);
    manager.OnLoop(5000);
    EXPECT_EQ(box->GetRemainingTime(), 3000.0f);
    box->Render();
    manager.OnLoop(5000);
    ASSERT_EQ(manager.GetDescendantCount(), 2u);
    EXPECT_EQ(box->GetRemainingTime(), 3000.0f);
    manager.OnLoop(1000);
    EXPECT_EQ(box->GetRemainingTime(), 2000.0f);
    box->Render();
    manager.OnLoop(1000);
    EXPECT_EQ(box->GetRemainingTime(), 1000.0f);
    manager.OnLoop(1001);
    EXPECT_EQ(manager.GetDescendantCount(), 1u);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"700 timed 0 \"No\""});
}

TEST_F(PMessageBoxTest, TextBoxIsPlacedInVirtualUnits)
{
    rs->UseDisplay(2048, 1536);
    PMessageBox* const box =
        new PMessageBox(&manager, "note", PRect(100, 50, 400, 250), "Key.Note");
    box->Render();
    EXPECT_EQ(rs->log.Named("FillRect"),
              std::vector<std::string>{"FillRect((200, 100, 800, 500), (0, 0.7, 1, 0.5))"});
    EXPECT_EQ(rs->log.Named("DrawRect"),
              std::vector<std::string>{"DrawRect((200, 100, 800, 500), (1, 0.5, 0, 0.8))"});
    ASSERT_FALSE(rs->texts.empty());
    EXPECT_EQ(rs->texts[0].face, "Tahoma");
    EXPECT_EQ(box->GetFontDesc().size, 18u);
    EXPECT_EQ(box->GetFontDesc().flags, 0u);
    EXPECT_EQ(box->GetText().Str(), "Key.Note");
    EXPECT_EQ(box->IsTextKey(), 1);

    box->Show(0);
    rs->log.Clear();
    box->Render();
    EXPECT_EQ(rs->log.Count("FillRect"), 0u);
}

TEST_F(PMessageBoxTest, AClickRoutedThroughTheWindowsAnswersOnce)
{
    PWindow* const below = new PWindow(root.get(), "below", PRect(0, 0, 1024, 768), nullptr);
    PMessageBox* const box = new PMessageBox(root.get(), "ask", PVector2(250, 250), "box.png");
    new PButton(box, "Yes", PVector2(10, 10), "button.png", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(root->GetActiveWnd(), box);
    Click(265, 265, 265, 265);
    EXPECT_EQ(Delivered(),
              (std::vector<std::string>{"501  0", "502  0", "500 Yes 0", "700 ask 0 \"Yes\""}));
    EXPECT_EQ(root->GetDescendantCount(), 1u);
    EXPECT_EQ(root->GetActiveWnd(), below);
}
