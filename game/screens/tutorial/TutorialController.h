// The step controller behind the role tutorial. While a tutorial script runs it holds the controls
// the player may use in the current step; the game screens ask it on every action
// (FilterAction) and on every state update (OnLoop, which highlights those controls). With no
// step and no message pending it lets everything through, so normal games never notice it.
#pragma once

#include "Core/PString.h"
#include "Core/PUtils.h"

#include <memory>
#include <vector>

class PActionEvent;
class PControl;

struct TutorialStep
{
    PString control;
    // 1: using the control completes the step; 0: the control is merely allowed.
    int mustClick = 1;
};

class TutorialController
{
public:
    TutorialController();
    TutorialController(const TutorialController&) = delete;
    TutorialController& operator=(const TutorialController&) = delete;
    virtual ~TutorialController();

    void AddStep(const char* control, int mustClick);
    void ClearSteps();
    // 1 while a step waits for the player: the list holds a step and no message is pending.
    int HasActiveStep() const;
    int IsMessagePending() const { return m_messagePending; }
    int GetStepCount() const { return static_cast<int>(m_steps.size()); }

    // Called by a game screen from its state update with itself: shows the next message once its
    // delay has passed, and highlights the controls of the active step found in the window.
    void OnLoop(PControl* window);
    // 1 when the action must be ignored by the screen; 0 lets it run. Using a must-click control
    // lets the action run and makes the next message follow after the delay.
    int FilterAction(const PActionEvent* event);
    // As if the expected control had been used, for actions that reach the game another way;
    // nothing while no step is active.
    void SetStepDone();
    // The delay before the next message advances with the frame time.
    virtual void OnFrame(float dt);

protected:
    virtual void ShowStepMessage() {}

private:
    float MessageDelay() const;

    std::vector<std::unique_ptr<TutorialStep>> m_steps;
    int m_messagePending = 0;
    PStopwatch m_delay{0.0f, PStopwatch::UP};
};

// The controller the game screens consult. The program registers its role tutorial; until then
// (and in tests that register none) a controller without steps answers, which filters nothing.
TutorialController& GetTutorial();
void SetTutorial(TutorialController* tutorial);
