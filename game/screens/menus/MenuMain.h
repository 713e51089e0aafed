// The main menu: the hub from which every other menu opens, and the screen the game returns to.
// Each button opens its screen in the menu's place; a button whose screen this program does not
// have is shown disabled.
#pragma once

#include <cstdint>

#include "Core/PUtils.h"
#include "Core/PWindow.h"

class PActionEvent;

class MenuMain : public PWindow, public PProgressIndicator
{
public:
    // Builds the menu from its script, starts the menu music, leaves any network session, clears
    // the chat, and deletes every other window of the parent: the menu is the only screen.
    explicit MenuMain(PControl* parent);

    int ActionPerformed(PActionEvent* event) override;
    // Redraws the menu with the tutorial's loading bar after every PROGRESS_STEP files and at the
    // end.
    void OnProgress(float fraction) override;

    // Opens a screen with the given parent.
    using ScreenFactory = PWindow* (*)(PControl* parent);
    // The screen a button opens (null: none, the button is disabled); for the menus that exist.
    static void SetScreen(const char* button, ScreenFactory factory);
    static ScreenFactory GetScreen(const char* button);

    static constexpr const char* NAME = "MenuMain";
    static constexpr const char* BACKGROUND = "menu_main/menu_glowne_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuMain.lua";
    static constexpr const char* MUSIC = "music/menu.mp3";
    static constexpr int MUSIC_VOLUME = -1000;
    static constexpr const char* TUTORIAL_ARCHIVE = "Tutorial.paq";
    static constexpr uint32_t PROGRESS_STEP = 5;

private:
    // Deletes the menu and opens the screen in its place; nothing may touch the menu afterwards.

    uint32_t m_progressCalls = 0;
};
