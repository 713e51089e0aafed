/*
 * Starts a role's script from a click on its button. Start must succeed before the screen is
 * replaced; only then does the function given to ReplaceScreen open the board and call NextStep
 * for the first message.
 */
#include "game/screens/tutorial/TutorialRoles.h"

#include "Core/PEvent.h"
#include "game/app/AppHelpers.h"
#include "game/app/GameApp.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/tutorial/RoleTutorial.h"
#include "game/screens/tutorial/TutorialScreens.h"

TutorialRoles::TutorialRoles(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    GameApp* const app = GetApp();
    if (app != nullptr)
    {
        app->PlayMusic(MUSIC, MUSIC_VOLUME);
    }
}

int TutorialRoles::ActionPerformed(PActionEvent* event)
{
    if (HandlePageAction(this, event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    RoleTutorial* const tutorial = GetRoleTutorial();
    // Without a registered tutorial even a role button is left unhandled.
    if (!RoleTutorial::IsRoleName(source) || tutorial == nullptr)
    {
        return 0;
    }
    // The chooser stays when the prepared game cannot be read: the script must never run on
    // whatever game the document held before.
    if (tutorial->Start(source) == 0)
    {
        ShowMessageBox(LOAD_ERROR, LOAD_ERROR, false, false, 0);
        return 1;
    }
    ReplaceScreen(this,
                  [tutorial](PControl* parent)
                  {
                      // The board comes first because NextStep opens the message window, which has
                      // to lie over it.
                      OpenScreen(GetScreenLinks().board2D, parent);
                      tutorial->NextStep();
                  });
    return 1;
}
