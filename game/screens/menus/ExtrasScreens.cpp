/*
 * Registers the factories of two main menu buttons; a MenuMain built before this ran keeps those
 * buttons disabled.
 */
#include "game/screens/menus/ExtrasScreens.h"

#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/Credits.h"
#include "game/screens/menus/HighScoresView.h"
#include "game/screens/menus/MenuMain.h"

void RegisterExtrasScreens()
{
    MenuMain::SetScreen("Hiscores", OpenNew<HighScoresView>);
    MenuMain::SetScreen("Credits", OpenNew<Credits>);
}
