// The screens the saved-game and options menus open that live elsewhere: the 2D board, the 3D
// screen and the in-game menu. The program registers them once at start-up; a screen not
// registered is simply not opened. RegisterSaveAndOptionMenus hands the main menu the load and
// options screens.
#pragma once

class PControl;
class PWindow;

struct ScreenLinks
{
    using Factory = PWindow* (*)(PControl* parent);
    Factory board2D = nullptr;
    Factory board3D = nullptr;
    // Opens the in-game menu with the release flag 0.
    Factory inGameMenu = nullptr;
};

ScreenLinks& GetScreenLinks();
// Deletes the window and opens the in-game menu in its place; nothing may touch the window
// afterwards.
void ReturnToGameMenu(PWindow* window);

// Gives the main menu's "GameLoad" and "Options" their screens.
void RegisterSaveAndOptionMenus();

// The names the board screens carry among the root's windows.
inline constexpr const char* BOARD_2D_NAME = "SelvanBoard";
inline constexpr const char* BOARD_3D_NAME = "Menu3D";
inline constexpr const char* IN_GAME_MENU_NAME = "MenuGame";
