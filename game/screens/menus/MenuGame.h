// The in-game menu: the small window the player opens with Esc during a game, over the board,
// which keeps running underneath. It goes back to the game, opens the in-game load, save and
// options screens (which return to it), or ends the game for the main menu.
#pragma once

#include <cstdint>

#include "Core/PWindow.h"

class MenuGame : public PWindow
{
public:
    // The 3D screen passes the release flag 1: at low quality every loaded texture is released
    // first (each loads again on its next use).
    MenuGame(PControl* parent, int releaseFlag);

    // Loading and saving wait while a network session is active.
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    // Esc closes the menu; the input is kept.
    void KeyPressed(PKeyEvent* event) override;

    static constexpr const char* NAME = "MenuGame";
    static constexpr const char* BACKGROUND = "menu_dod_wybor/menu_dod_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuGame.lua";

private:
    // Deletes the menu and opens the screen in its place with the same parent.
    // Deletes the board under the menu (the 2D board, else the 3D screen), the menu, and opens
    // the main menu, which also leaves a network session.
    void EndGame();
};
