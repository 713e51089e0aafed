/*
 * Runs the tutorial of one role on a saved game loaded for it. Start loads the save and sets the
 * counters, and each NextStep puts the controls of the current step in force and moves the index
 * on, until the script's messages are used up and the role list opens again. OnFrame watches from
 * the side and ends the tutorial when its game or its windows are gone.
 */
#include "game/screens/tutorial/RoleTutorial.h"

#include <algorithm>
#include <cstring>

#include "Core/PWin32App.h"
#include "Core/PWindowMgr.h"
#include "game/app/Doc.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/tutorial/TutorialDlg.h"
#include "game/screens/tutorial/TutorialRoles.h"

namespace
{
struct ScriptControl
{
    const char* control;
    int mustClick;
};

constexpr int MAX_STEPS = 3;
constexpr int MAX_STEP_CONTROLS = 3;

// A role's script: its number of messages, and the controls of each step (the message with the
// step's number opens before the step, the next one once it is done).
struct RoleScript
{
    const char* role;
    int messages;
    // Entries not written out are zero-filled, so their control is null and NextStep skips them.
    ScriptControl steps[MAX_STEPS][MAX_STEP_CONTROLS];
};

const RoleScript ROLE_SCRIPTS[] = {
    {"Settler", 3, {{{"RoleSettler", 1}}, {{"RandomPlantations", 1}}, {}}},
    {"Mayor",
     4,
     {{{"RoleMayor", 1}},
      {{"Plantations", 1}, {"Buildings", 1}},
      {{"Plantations", 0}, {"Buildings", 0}, {"Pass", 1}}}},
    {"Builder", 4, {{{"RoleBuilder", 1}}, {{"BuildingMenu", 1}}, {{"Buildings", 0}, {"OK", 1}}}},
    {"Craftsman", 3, {{{"RoleCraftsman", 1}}, {{"Goods", 1}}, {}}},
    {"Trader", 3, {{{"RoleTrader", 1}}, {{"Goods", 1}}, {}}},
    {"Captain", 4, {{{"RoleCaptain", 1}}, {{"Goods", 1}}, {{"Goods", 1}}}},
    {"Prospector", 2, {{{"RoleProspector1", 1}}, {}, {}}},
};

const RoleScript* FindScript(const char* role)
{
    for (const RoleScript& script : ROLE_SCRIPTS)
    {
        if (std::strcmp(script.role, role) == 0)
        {
            return &script;
        }
    }
    return nullptr;
}

PControl* RootWindow()
{
    return QelLibApp::gWin32App != nullptr ? QelLibApp::gWin32App->GetWindowMgr() : nullptr;
}

// The windows in which the tutorial's game is shown or explained.
bool ShowsTutorialGame(PControl* root)
{
    for (const char* name : {BOARD_2D_NAME, BOARD_3D_NAME, TutorialDlg::NAME})
    {
        if (root->GetDescendant(name) != nullptr)
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool RoleTutorial::IsRoleName(const char* name)
{
    return FindScript(name) != nullptr;
}

int RoleTutorial::Start(const char* role)
{
    Doc* const doc = GetDoc();
    // A failed load returns before Leave, so a tutorial already under way keeps its state.
    if (doc == nullptr || doc->LoadGame((PString(SAVE_FOLDER) + role).Str().c_str()) == 0)
    {
        return 0;
    }
    Leave();
    m_roleName = role;
    // With index -1 and count 0 the first NextStep still opens a message, number 0, before the
    // script's count is known.
    m_stepIndex = -1;
    m_stepCount = 0;
    m_game = doc->GetGame();
    return 1;
}

void RoleTutorial::NextStep()
{
    if (m_stepIndex == -1)
    {
        ShowStepMessage();
    }
    ClearSteps();
    const RoleScript* const script = FindScript(m_roleName.Str().c_str());
    m_stepCount = script != nullptr ? script->messages : 0;
    // A script may have more messages than steps: Mayor's fourth message has index 3, past the end
    // of the steps.
    if (script != nullptr && m_stepIndex >= 0 && m_stepIndex < MAX_STEPS)
    {
        for (const ScriptControl& control : script->steps[m_stepIndex])
        {
            if (control.control != nullptr)
            {
                AddStep(control.control, control.mustClick);
            }
        }
    }
    // For Settler's 3 messages the calls leave the index at 0, 1 and 2; the fourth makes it 3 and
    // ends the tutorial.
    ++m_stepIndex;
    if (m_stepIndex < m_stepCount)
    {
        return;
    }
    Leave();
    PControl* const root = RootWindow();
    if (root == nullptr)
    {
        return;
    }
    // The last step may end inside the board's own frame: the board goes once that has returned.
    if (PControl* const board = root->GetDescendant(BOARD_2D_NAME))
    {
        ReplaceScreen(board, OpenNew<TutorialRoles>);
        return;
    }
    new TutorialRoles(root);
}

// Index and count both 0 keep ShowStepMessage from opening a dialog, and the null game makes
// OnFrame idle.
void RoleTutorial::Leave()
{
    ClearSteps();
    m_roleName = "";
    m_stepIndex = 0;
    m_stepCount = 0;
    m_game = nullptr;
}

void RoleTutorial::OnFrame(float dt)
{
    TutorialController::OnFrame(dt);
    if (m_game == nullptr)
    {
        return;
    }
    const Doc* const doc = GetDoc();
    PControl* const root = RootWindow();
    if (doc == nullptr || doc->GetGame() != m_game || root == nullptr || !ShowsTutorialGame(root))
    {
        Leave();
    }
}

void RoleTutorial::ShowStepMessage()
{
    PControl* const root = RootWindow();
    if (m_stepIndex >= m_stepCount || root == nullptr)
    {
        return;
    }
    new TutorialDlg(root, m_roleName.Str().c_str(), std::max(m_stepIndex, 0));
}

RoleTutorial* GetRoleTutorial()
{
    // Null when the current tutorial is of another kind, so callers must check the result.
    return dynamic_cast<RoleTutorial*>(&GetTutorial());
}
