/*
 * Makes the tutorial windows reachable from other screens and gives the pages one shared way back
 * to the tutorial's main window.
 */
#include "game/screens/tutorial/TutorialScreens.h"

#include "Core/PEvent.h"
#include "Core/PWindow.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/tutorial/TutorialMain.h"
#include "game/screens/tutorial/TutorialRoles.h"

void RegisterTutorialScreens()
{
    GetScreenLinks().tutorialMain = OpenNew<TutorialMain>;
    GetScreenLinks().tutorialRoles = OpenNew<TutorialRoles>;
    MenuMain::SetScreen("Tutorials", OpenNew<TutorialMain>);
}

int HandlePageAction(PWindow* page, PActionEvent* event)
{
    // The qualified name calls the base version directly. A virtual call would reach the page's
    // own override, which calls this function again, without end.
    if (page->PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (event->GetSrcName() != "Back")
    {
        return 0;
    }
    ReplaceScreen(page, OpenNew<TutorialMain>);
    return 1;
}
