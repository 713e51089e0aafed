/*
 * Keeps the single table of screen factories and uses it to open and swap screens. The Register
 * functions store lambdas in that table or hand them to MenuMain and Doc, so they must run before
 * a screen is asked for: OpenScreen gives null for an empty slot. Replacements go through
 * PWindowMgr::ReplaceWindow, so the next screen is built after the asking handler has returned.
 */
#include "game/screens/ScreenLinks.h"

#include "Core/PWindowMgr.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"

#include "game/screens/menus/MenuGame.h"
#include "game/screens/menus/MenuLoad.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/menus/MenuOptions.h"

ScreenLinks& GetScreenLinks()
{
    static ScreenLinks links;
    return links;
}

void ReplaceScreen(PControl* screen, const std::function<void(PControl* parent)>& next)
{
    PWindowMgr::ReplaceWindow(screen, next);
}

void ReplaceScreenWithNote(PControl* screen, const std::function<void(PControl* parent)>& next,
                           const char* noteKey)
{
    // The lambda copies the pointer noteKey, not its characters, and runs later, so the key must
    // outlive this call, as a string literal does.
    ReplaceScreen(screen,
                  [next, noteKey](PControl* parent)
                  {
                      next(parent);
                      if (noteKey != nullptr)
                      {
                          ShowFailureNote(noteKey);
                      }
                  });
}

void ReturnToGameMenu(PWindow* window)
{
    // The inGameMenu slot is read when the lambda runs, not when the replacement is requested.
    ReplaceScreen(window,
                  [](PControl* parent) { OpenScreen(GetScreenLinks().inGameMenu, parent, 0); });
}

PWindow* OpenScreen(ScreenLinks::Factory factory, PControl* parent)
{
    return factory != nullptr ? factory(parent) : nullptr;
}

PWindow* OpenScreen(ScreenLinks::FlagFactory factory, PControl* parent, int flag)
{
    return factory != nullptr ? factory(parent, flag) : nullptr;
}

void RegisterSaveAndOptionMenus()
{
    MenuMain::SetScreen("GameLoad",
                        [](PControl* parent) -> PWindow* { return new MenuLoad(parent); });
    MenuMain::SetScreen("Options",
                        [](PControl* parent) -> PWindow* { return new MenuOptions(parent); });
    GetScreenLinks().inGameMenu = [](PControl* parent, int releaseFlag) -> PWindow*
    { return new MenuGame(parent, releaseFlag); };
}

void RegisterLostGameScreen()
{
    Doc::SetLostGameScreen([](PControl* root) { new MenuMain(root); });
}
