// The role tutorial: one role card at a time on a prepared game. The player picks a role on the
// chooser; the role's saved game is loaded and shown on the 2D board, and a short script of
// messages leads through the card, each message followed by the controls the player must use
// before the next one opens. After the last message the board closes and the chooser returns.
#pragma once

#include "Core/PString.h"
#include "game/app/AppTutorial.h"
#include "game/screens/tutorial/TutorialController.h"

class Game;

class RoleTutorial : public TutorialController, public AppTutorial
{
public:
    // Loads the role's prepared game into the document and readies its script. 1 done; 0 when the
    // game cannot be read, which leaves the document's game and the tutorial as they were before.
    int Start(const char* role);
    // Shows the first message on the first call after Start, sets the controls of the current
    // step and moves on; past the last message it closes the board and opens the chooser.
    void NextStep();
    // Forgets every piece of the script: the tutorial lets everything through again.
    void Leave();
    // While a script runs, leaving its game in any way (the main menu, another game loaded or
    // started) ends it.
    void OnFrame(float dt) override;

    void OnAppFrame(float dt) override { OnFrame(dt); }
    bool IsStepShowing() const override { return HasActiveStep() != 0; }
    TutorialState GetState() const override
    {
        return TutorialState{m_roleName.Str(), m_stepIndex, IsMessagePending()};
    }

    int IsRunning() const { return m_game != nullptr ? 1 : 0; }
    const PString& GetRoleName() const { return m_roleName; }
    int GetStepIndex() const { return m_stepIndex; }
    int GetStepCount() const { return m_stepCount; }

    // The roles that have a script.
    static bool IsRoleName(const char* name);

    static constexpr const char* SAVE_FOLDER = "roles/save/";

protected:
    // Opens the message of the current step over the root window while messages remain.
    void ShowStepMessage() override;

private:
    PString m_roleName;
    int m_stepIndex = 0;
    int m_stepCount = 0;
    // The game the script was started on; null while none runs.
    const Game* m_game = nullptr;
};

// The program's role tutorial; null while none is registered.
RoleTutorial* GetRoleTutorial();
