// The screens that open one another across the screen groups: the board screens, the new-game
// set-up, the building menus, the results, the in-game menu and the tutorial. The program
// registers them once at start-up, so a group needs no other group's headers; a screen not
// registered is simply not opened. RegisterSaveAndOptionMenus hands the main menu the load and
// options screens.
#pragma once

#include <functional>

class PControl;
class PWindow;

struct ScreenLinks
{
    using Factory = PWindow* (*)(PControl* parent);
    // The flag is the screens' release flag (1 from the 3D screen) or the building menu's
    // choice-mode flag.
    using FlagFactory = PWindow* (*)(PControl* parent, int flag);
    Factory board2D = nullptr;
    Factory board3D = nullptr;
    FlagFactory inGameMenu = nullptr;
    Factory newGame = nullptr;
    // The purchase window (flag 0) over a board.
    FlagFactory buildingMenu = nullptr;
    Factory buildingDraft = nullptr;
    FlagFactory results = nullptr;
    Factory tutorialMain = nullptr;
    Factory tutorialRoles = nullptr;
};

ScreenLinks& GetScreenLinks();
// How every screen gives way to another: the screen is deleted and next (when not empty) opens
// under the same parent, both once the event or frame now running has returned, so the handler
// that asks may still use the screen. Only the first request for a screen counts.
void ReplaceScreen(PControl* screen, const std::function<void(PControl* parent)>& next);
// ReplaceScreen, then with a note key the failure note of that key (ShowFailureNote) over the next
// screen: opened after it, the note is not cleared away by a screen that clears every window.
void ReplaceScreenWithNote(PControl* screen, const std::function<void(PControl* parent)>& next,
                           const char* noteKey);
// Replaces the window by the in-game menu.
void ReturnToGameMenu(PWindow* window);
// A factory for a screen with the parent as its only argument.
template <class Screen> PWindow* OpenNew(PControl* parent)
{
    return new Screen(parent);
}
// Opens a registered screen under the parent; null when none is registered.
PWindow* OpenScreen(ScreenLinks::Factory factory, PControl* parent);
PWindow* OpenScreen(ScreenLinks::FlagFactory factory, PControl* parent, int flag);

// Gives the main menu's "GameLoad" and "Options" their screens, and the boards their in-game menu.
void RegisterSaveAndOptionMenus();
// Makes the main menu what a running game whose network session is lost returns to: it clears
// away every window of the game, and the document's note then shows over it.
void RegisterLostGameScreen();

// The names the board screens carry among the root's windows.
inline constexpr const char* BOARD_2D_NAME = "SelvanBoard";
inline constexpr const char* BOARD_3D_NAME = "Menu3D";
inline constexpr const char* IN_GAME_MENU_NAME = "MenuGame";
