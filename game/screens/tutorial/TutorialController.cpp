/*
 * Gates the player's actions while a tutorial script runs, moving between two states held in
 * m_messagePending. At 0 the listed controls are highlighted by OnLoop and let through by
 * FilterAction; using a must-click control, or SetStepDone, sets it to 1. OnLoop then waits out
 * the delay and calls ShowStepMessage. The watch advances through OnFrame, so a delay above zero
 * would not end without its calls.
 */
#include "game/screens/tutorial/TutorialController.h"

#include "Core/PConfig.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"

namespace
{
constexpr float DEFAULT_MESSAGE_DELAY_MS = 1000.0f;
constexpr const char* MESSAGE_DELAY_KEY = "tutorial.MessageBoxDelay";

TutorialController* gTutorial = nullptr;
} // namespace

TutorialController::TutorialController() = default;

TutorialController::~TutorialController()
{
    // The end of some other controller must not unregister the current one. Once the registered
    // one is gone, GetTutorial answers with the idle one.
    if (gTutorial == this)
    {
        gTutorial = nullptr;
    }
}

void TutorialController::AddStep(const char* control, int mustClick)
{
    auto step = std::make_unique<TutorialStep>();
    step->control = control;
    step->mustClick = mustClick;
    m_steps.push_back(std::move(step));
    m_messagePending = 0;
}

void TutorialController::ClearSteps()
{
    m_steps.clear();
    m_messagePending = 0;
    // A delay cut short must not count towards the next message's.
    m_delay.Stop();
}

int TutorialController::HasActiveStep() const
{
    return !m_steps.empty() && m_messagePending == 0 ? 1 : 0;
}

float TutorialController::MessageDelay() const
{
    PConfig* const config = PCore::GetInstance().GetConfig();
    if (config != nullptr && config->IsSet(MESSAGE_DELAY_KEY))
    {
        return config->GetFloat(MESSAGE_DELAY_KEY, 0);
    }
    return DEFAULT_MESSAGE_DELAY_MS;
}

void TutorialController::OnLoop(PControl* window)
{
    if (m_messagePending != 0)
    {
        // The first call with a message pending starts the watch at 0; later calls find it running
        // and only compare. With the default delay the message opens once 1000 ms are reached.
        if (m_delay.IsActive() == 0)
        {
            m_delay.Reset(0.0f);
            m_delay.Start();
        }
        if (m_delay.GetMS() < MessageDelay())
        {
            return;
        }
        m_delay.Stop();
        m_messagePending = 0;
        ShowStepMessage();
    }
    if (HasActiveStep() == 0 || window == nullptr)
    {
        return;
    }
    for (const auto& step : m_steps)
    {
        PControl* const control = window->GetControl(step->control);
        if (control != nullptr)
        {
            control->Highlight(1);
        }
    }
}

int TutorialController::FilterAction(const PActionEvent* event)
{
    if (m_steps.empty() && m_messagePending == 0)
    {
        return 0;
    }
    const PString source = event->GetSrcName();
    for (const auto& step : m_steps)
    {
        if (step->control == source)
        {
            // A control that is merely allowed leaves the step open, while a must-click one ends
            // it. The listed controls still pass while the message is awaited.
            if (step->mustClick != 0)
            {
                m_messagePending = 1;
            }
            return 0;
        }
    }
    return 1;
}

void TutorialController::SetStepDone()
{
    // Outside a step there is nothing to complete: a pending message would refuse every action of
    // a game that runs no tutorial.
    if (HasActiveStep() != 0)
    {
        m_messagePending = 1;
    }
}

void TutorialController::OnFrame(float dt)
{
    m_delay.OnLoop(dt);
}

TutorialController& GetTutorial()
{
    static TutorialController idle;
    return gTutorial != nullptr ? *gTutorial : idle;
}

void SetTutorial(TutorialController* tutorial)
{
    gTutorial = tutorial;
}
