#include "game/screens/menus/MenuGame.h"

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "game/app/Doc.h"
#include "game/app/HighScores.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/menus/MenuOptions.h"
#include "game/screens/menus/MenuSaveList.h"

namespace
{
constexpr const char* GAME_SAVE_BUTTON = "GameSave";
constexpr const char* OPTIONS_BUTTON = "Options";
constexpr const char* END_BUTTON = "GameEnd";

const PVector2 MENU_POSITION(251, 157);

// The menu's background, once the textures are released when the flag asks for it at the low
// quality, which keeps little in video memory: what the 3D screen loaded goes before the menu
// loads its own, and each texture loads again on its next use.
const char* BackgroundAfterRelease(int releaseFlag)
{
    PRenderSystem* const system =
        PCore::singleton != nullptr ? PCore::singleton->GetRenderSystem() : nullptr;
    if (releaseFlag != 0 && GetOptions()->quality == 0 && system != nullptr &&
        system->GetTextureMgr() != nullptr)
    {
        system->GetTextureMgr()->Destroy();
    }
    return MenuGame::BACKGROUND;
}

void EnableControl(PControl& window, const char* name, bool enabled)
{
    PControl* const control = window.GetDescendant(name);
    if (control != nullptr)
    {
        control->Enable(enabled ? 1 : 0);
    }
}
} // namespace

MenuGame::MenuGame(PControl* parent, int releaseFlag)
    : PWindow(parent, NAME, MENU_POSITION, BackgroundAfterRelease(releaseFlag))
{
    Opaque(0);
    CreateWnd(SCRIPT);
}

void MenuGame::UpdateState()
{
    PWindow::UpdateState();
    const bool alone = !screens::NetworkActive();
    EnableControl(*this, screens::GAME_LOAD_BUTTON, alone);
    EnableControl(*this, GAME_SAVE_BUTTON, alone);
}

int MenuGame::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (source == screens::BACK_BUTTON)
    {
        PInput* const input = PCore::singleton != nullptr ? PCore::singleton->GetInput() : nullptr;
        if (input != nullptr)
        {
            input->FlushAll();
        }
        ReplaceScreen(this, nullptr);
        return 1;
    }
    if (source == screens::GAME_LOAD_BUTTON)
    {
        ReplaceScreen(this, OpenNew<MenuGameLoad>);
        return 1;
    }
    if (source == GAME_SAVE_BUTTON)
    {
        ReplaceScreen(this, OpenNew<MenuGameSave>);
        return 1;
    }
    if (source == OPTIONS_BUTTON)
    {
        ReplaceScreen(this, OpenNew<MenuGameOptions>);
        return 1;
    }
    if (source == END_BUTTON)
    {
        EndGame();
        return 1;
    }
    return 0;
}

void MenuGame::KeyPressed(PKeyEvent* event)
{
    if (event->GetKey() == PInput::KEY_ESCAPE)
    {
        ReplaceScreen(this, nullptr);
        return;
    }
    PWindow::KeyPressed(event);
}

void MenuGame::EndGame()
{
    // The main menu clears away the board with every other window.
    ReplaceScreen(this, OpenNew<MenuMain>);
}
