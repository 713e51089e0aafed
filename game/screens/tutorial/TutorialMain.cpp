/*
 * Leads from one window to the tutorial pages. A click is first offered to PWindow, then compared
 * with Back, then with the button names in PAGES, and the first match replaces this window with
 * the one its function opens. A click that matches nothing returns 0, as not handled.
 */
#include "game/screens/tutorial/TutorialMain.h"

#include "Core/PEvent.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/tutorial/Tutorial3D.h"
#include "game/screens/tutorial/TutorialBuildings.h"
#include "game/screens/tutorial/TutorialRoles.h"
#include "game/screens/tutorial/TutorialRules.h"
#include "game/screens/tutorial/TutorialScreens.h"

namespace
{
struct Page
{
    const char* button;
    ScreenLinks::Factory screen;
};

// A further page takes a row here and a button whose source name equals the row's first string.
const Page PAGES[] = {
    {"Rules", OpenNew<TutorialRules>},
    {"Buildings", OpenNew<TutorialBuildings>},
    {"Roles", OpenNew<TutorialRoles>},
    {"3D", OpenNew<Tutorial3D>},
};
} // namespace

TutorialMain::TutorialMain(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
}

int TutorialMain::ActionPerformed(PActionEvent* event)
{
    if (PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    if (source == screens::BACK_BUTTON)
    {
        ReplaceScreen(this, OpenNew<MenuMain>);
        return 1;
    }
    for (const Page& page : PAGES)
    {
        if (source == page.button)
        {
            ReplaceScreen(this, page.screen);
            return 1;
        }
    }
    return 0;
}
