/*
 * Tests the tutorial's step list on its own: which clicks pass, what is highlighted, and when the
 * next message is due. A subclass counts messages instead of opening a window, and the fixture
 * offers a plain screen with a few named controls. A click on a completing control makes a message
 * pending; frames then use up the delay until the message is shown. The last test covers the
 * global registration, which the fixture's own controller does not use.
 */
#include "game/screens/tutorial/TutorialController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PControl.h"
#include "Core/PEvent.h"
#include "support/GuiFixture.h"

namespace
{
class CountingController : public TutorialController
{
public:
    int messages = 0;

protected:
    void ShowStepMessage() override { ++messages; }
};

// The controller here is called directly and is not registered, so GetTutorial() answers with a
// different one.
class TutorialControllerTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        window = new PControl(root.get(), "Screen", PRect(0, 0, 1024, 768));
        for (const char* name : {"RoleMayor", "Plantations", "Buildings", "Pass", "Back"})
        {
            new PControl(window, name, PRect(0, 0, 10, 10));
        }
    }

    // Gives 0 when the click may go on to the screen and 1 when it is refused. A passing click can
    // also complete the step.
    int Filter(const char* source)
    {
        PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
        event.SetSrcName(source);
        return tutorial.FilterAction(&event);
    }
    // Sets the delay in milliseconds, as text. It can be changed within a test and then holds for
    // the next step.
    void Delay(const char* ms)
    {
        PCore::GetInstance().GetConfig()->AddOpt("tutorial.MessageBoxDelay", ms, 1);
    }
    // The frame as the application and a game screen give it.
    void Frame(float dt)
    {
        tutorial.OnFrame(dt);
        tutorial.OnLoop(window);
    }
    // Reads and resets in one go, so a second call reports only what was highlighted since the
    // first. The names come in the order of the window's controls, not of the steps.
    std::vector<std::string> Highlighted()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < window->GetDescendantCount(); ++i)
        {
            PControl* const control = window->GetDescendants()[i];
            if ((control->GetState() & PCS_HIGHLIGHTED) != 0)
            {
                names.push_back(control->GetName().Str());
            }
            control->Highlight(0);
        }
        return names;
    }

    CountingController tutorial;
    PControl* window = nullptr;
};

TEST_F(TutorialControllerTest, WithoutStepsEveryActionPassesAndNothingIsHighlighted)
{
    for (const char* source : {"RoleMayor", "Back", "", "Anything"})
    {
        EXPECT_EQ(Filter(source), 0) << source;
    }
    // Five seconds is well past the default delay, so a message wrongly pending would have
    // appeared.
    Frame(5000.0f);
    EXPECT_TRUE(Highlighted().empty());
    EXPECT_EQ(tutorial.HasActiveStep(), 0);
    EXPECT_EQ(tutorial.messages, 0);
}

TEST_F(TutorialControllerTest, TheFilterPassesListedControlsAndRefusesTheRest)
{
    // The second argument tells whether the click completes the step: with 0 the control merely
    // passes, with 1 it also makes the next message pending.
    tutorial.AddStep("Plantations", 0);
    tutorial.AddStep("Buildings", 0);
    tutorial.AddStep("Pass", 1);
    struct Case
    {
        const char* source;
        int refused;
        int pendingAfter;
    };
    // The rows share one controller and depend on their order. "Pass" sets the pending state, and
    // the rows after it keep it: "Plantations" still passes there, but pendingAfter stays 1.
    const Case cases[] = {
        {"Back", 1, 0},
        {"RoleMayor", 1, 0},
        {"", 1, 0},
        {"Plantations", 0, 0},
        {"Buildings", 0, 0},
        {"Pass", 0, 1},
        // Once the step is done the next message is awaited: only the listed controls pass.
        {"Back", 1, 1},
        {"Plantations", 0, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Filter(c.source), c.refused) << c.source;
        EXPECT_EQ(tutorial.IsMessagePending(), c.pendingAfter) << c.source;
    }
    // The step is not active while a message is pending, although its controls remain listed for
    // the filter.
    EXPECT_EQ(tutorial.HasActiveStep(), 0);
}

TEST_F(TutorialControllerTest, TheActiveStepHighlightsItsControlsFoundInTheWindow)
{
    tutorial.AddStep("Plantations", 1);
    tutorial.AddStep("Buildings", 1);
    // A listed control that the window lacks is passed over without disturbing the others.
    tutorial.AddStep("NotOnThisScreen", 1);
    Frame(0.0f);
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"Plantations", "Buildings"}));

    // While the next message is awaited nothing is highlighted, though the steps stay listed.
    Filter("Buildings");
    Frame(10.0f);
    EXPECT_TRUE(Highlighted().empty());
    EXPECT_EQ(tutorial.GetStepCount(), 3);
}

TEST_F(TutorialControllerTest, TheNextMessageFollowsOneSecondAfterTheStepWhenNoDelayIsSet)
{
    tutorial.AddStep("Pass", 1);
    Filter("Pass");
    // Adds nothing to the time: 0 + 600 + 399 is 999 ms, one short of the default 1000, and the
    // last frame of 1 ms reaches it exactly.
    Frame(0.0f);
    Frame(600.0f);
    Frame(399.0f);
    EXPECT_EQ(tutorial.messages, 0);
    EXPECT_EQ(tutorial.IsMessagePending(), 1);
    Frame(1.0f);
    EXPECT_EQ(tutorial.messages, 1);
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
    // The steps of the message shown stay active until the script sets the next ones.
    EXPECT_EQ(tutorial.HasActiveStep(), 1);
}

TEST_F(TutorialControllerTest, TheConfiguredDelayHoldsAndZeroShowsTheMessageOnTheNextUpdate)
{
    Delay("250");
    tutorial.AddStep("Pass", 1);
    Filter("Pass");
    Frame(0.0f);
    // 249 ms is one short of the configured 250, so the next millisecond brings the message.
    Frame(249.0f);
    EXPECT_EQ(tutorial.messages, 0);
    Frame(1.0f);
    EXPECT_EQ(tutorial.messages, 1);

    Delay("0");
    tutorial.ClearSteps();
    tutorial.AddStep("Pass", 1);
    Filter("Pass");
    // Even with no delay the click itself shows nothing; the message comes from the OnLoop() that
    // follows.
    EXPECT_EQ(tutorial.messages, 1);
    tutorial.OnLoop(window);
    EXPECT_EQ(tutorial.messages, 2);
}

TEST_F(TutorialControllerTest, ADelayCutShortByClearingStartsAfreshForTheNextMessage)
{
    tutorial.AddStep("Pass", 1);
    Filter("Pass");
    Frame(0.0f);
    Frame(900.0f);
    tutorial.ClearSteps();
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
    // Time that passes with nothing pending must not count towards the next delay.
    Frame(500.0f);

    tutorial.AddStep("Pass", 1);
    Filter("Pass");
    Frame(0.0f);
    // Had the 900 ms from before the clearing been kept, these 500 would bring the message. It
    // appears only when the new wait reaches 500 + 500 = 1000 ms.
    Frame(500.0f);
    EXPECT_EQ(tutorial.messages, 0);
    Frame(500.0f);
    EXPECT_EQ(tutorial.messages, 1);
}

TEST_F(TutorialControllerTest, SetStepDoneCompletesOnlyAnActiveStep)
{
    // Without steps the call does nothing; were a message left pending, the long frame below would
    // show it.
    tutorial.SetStepDone();
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
    EXPECT_EQ(Filter("Back"), 0);
    Frame(5000.0f);
    EXPECT_EQ(tutorial.messages, 0);

    tutorial.AddStep("Buildings", 0);
    tutorial.AddStep("OK", 1);
    // Completes the step without a click, whichever controls are listed and whatever their flags.
    tutorial.SetStepDone();
    EXPECT_EQ(tutorial.IsMessagePending(), 1);
    Frame(0.0f);
    Frame(1000.0f);
    EXPECT_EQ(tutorial.messages, 1);
}

TEST_F(TutorialControllerTest, TheRegisteredControllerAnswersUntilItIsGone)
{
    EXPECT_NE(&GetTutorial(), &tutorial);
    {
        // The inner scope ends the controller's life while it is registered. Nothing here
        // unregisters it, so its destruction has to, or GetTutorial() would return a dead object.
        CountingController registered;
        SetTutorial(&registered);
        EXPECT_EQ(&GetTutorial(), &registered);
        registered.AddStep("Pass", 1);
        EXPECT_EQ(GetTutorial().HasActiveStep(), 1);
    }
    // An idle controller stands in: it filters nothing.
    EXPECT_EQ(GetTutorial().HasActiveStep(), 0);
    PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
    event.SetSrcName("Back");
    EXPECT_EQ(GetTutorial().FilterAction(&event), 0);
}
} // namespace
