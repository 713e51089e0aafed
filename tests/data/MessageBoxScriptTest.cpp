// The shared message-box script, run through the real binding over the box the program opens:
// the controls it must create lie inside the box's picture, apart from each other, and an answer
// button answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PArchivePAQ.h"
#include "Core/PMessageBox.h"
#include "Core/PWindow.h"
#include "data/ArtPacks.h"
#include "support/WidgetFixture.h"

namespace
{

class MessageBoxScriptTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        PCore::GetInstance().GetVFSMgr()->AddArchive(
            new PArchivePAQ((artpacks::BinFolder() + "/Preload.paq").c_str()));
        screen = new PWindow(root.get(), "screen", PRect(0, 0, 1024, 768), nullptr);
    }

    // The box as the program opens it: the picture at (250, 250), then the script.
    PMessageBox* Open(const char* picture)
    {
        PMessageBox* const box = new PMessageBox(root.get(), "Quit", PVector2(250, 250), picture);
        box->CreateWnd("lua/MessageBox.lua");
        return box;
    }

    static bool Inside(const PRect& inner, const PRect& outer)
    {
        return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
               inner.y2 <= outer.y2;
    }

    static bool Apart(const PRect& a, const PRect& b)
    {
        return a.x2 <= b.x1 || b.x2 <= a.x1 || a.y2 <= b.y1 || b.y2 <= a.y1;
    }

    PWindow* screen = nullptr; // owned by the root
};

} // namespace

TEST_F(MessageBoxScriptTest, CreatesTheTextAndTheAnswerButtonsInsideEitherPicture)
{
    for (const char* picture : {"message_box/tlo_msg_01.png", "message_box/tlo_msg_02.png"})
    {
        SCOPED_TRACE(picture);
        PMessageBox* const box = Open(picture);
        const PRect boxRect = box->GetAbsoluteRect(box->GetRect());
        EXPECT_EQ(RectText(boxRect), "250 250 774 480");
        std::vector<PRect> buttons;
        for (const char* name : {"Text", "OK", "Yes", "No"})
        {
            PControl* const control = box->GetDescendant(name);
            ASSERT_NE(control, nullptr) << name;
            const PRect rect = control->GetAbsoluteRect(control->GetRect());
            EXPECT_TRUE(Inside(rect, boxRect)) << name << ": " << RectText(rect);
            if (std::string(name) != "Text")
                buttons.push_back(rect);
        }
        EXPECT_TRUE(Apart(buttons[1], buttons[2]));
        // The countdown of a timed box is drawn at (240, 130) from the corner, between the text
        // and the buttons.
        const PControl* const text = box->GetDescendant("Text");
        EXPECT_LT(text->GetAbsoluteRect(text->GetRect()).y2, 250 + 130);
        for (const PRect& button : buttons)
            EXPECT_GT(button.y1, 250 + 130 + 20);
        delete box;
    }
}

TEST_F(MessageBoxScriptTest, AQuestionAnswersWithTheClickedButton)
{
    PMessageBox* const box = Open("message_box/tlo_msg_01.png");
    // A question keeps "Yes" and "No"; the note's button goes (its destructor leaves the box).
    delete box->GetDescendant("OK");
    ASSERT_EQ(box->GetDescendant("OK"), nullptr);
    PControl* const yes = box->GetDescendant("Yes");
    ASSERT_NE(yes, nullptr);
    const PRect rect = yes->GetAbsoluteRect(yes->GetRect());
    const float x = (rect.x1 + rect.x2) / 2;
    const float y = (rect.y1 + rect.y2) / 2;
    Click(x, y, x, y);
    const std::vector<std::string> delivered = Delivered();
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), "700 Quit 0 \"Yes\"");
    EXPECT_EQ(root->GetDescendant("Quit"), nullptr);
}
