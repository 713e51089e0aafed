/*
 * Keeps one table of screen factories for the process and uses it to swap a menu for the in-game
 * menu.
 */
#include "game/screens/menus/ScreenLinks.h"

#include "game/screens/menus/MenuLoad.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/menus/MenuOptions.h"

ScreenLinks& GetScreenLinks()
{
    static ScreenLinks links;
    return links;
}

void ReturnToGameMenu(PWindow* window)
{
    // Read before the delete, as the new menu needs the parent and the window can no longer tell
    // it.
    PControl* const parent = window->GetParent();
    delete window;
    const ScreenLinks::Factory menu = GetScreenLinks().inGameMenu;
    if (menu != nullptr)
    {
        menu(parent);
    }
}

void RegisterSaveAndOptionMenus()
{
    MenuMain::SetScreen("GameLoad",
                        [](PControl* parent) -> PWindow* { return new MenuLoad(parent); });
    MenuMain::SetScreen("Options",
                        [](PControl* parent) -> PWindow* { return new MenuOptions(parent); });
}
