#include "game/screens/menus/ExtrasScreens.h"

#include "game/screens/menus/Credits.h"
#include "game/screens/menus/HighScoresView.h"
#include "game/screens/menus/MenuMain.h"

namespace
{
template <class Screen> PWindow* Open(PControl* parent)
{
    return new Screen(parent);
}
} // namespace

void RegisterExtrasScreens()
{
    MenuMain::SetScreen("Hiscores", Open<HighScoresView>);
    MenuMain::SetScreen("Credits", Open<Credits>);
}

void BackToMainMenu(PControl* screen)
{
    PControl* const parent = screen->GetParent();
    delete screen;
    new MenuMain(parent);
}
