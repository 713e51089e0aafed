// The role chooser of the role tutorial: one button per role card, each starting that role's
// walk-through on its prepared game, and "Back" to the tutorial's main page.
#pragma once

#include "Core/PWindow.h"

class PActionEvent;

class TutorialRoles : public PWindow
{
public:
    // Builds the chooser from its script and plays the menu music.
    explicit TutorialRoles(PControl* parent);

    int ActionPerformed(PActionEvent* event) override;

    static constexpr const char* NAME = "TutorialRoles";
    static constexpr const char* BACKGROUND = "roles/tlo_main_roles.png";
    static constexpr const char* SCRIPT = "lua/TutorialRoles.lua";
    static constexpr const char* MUSIC = "music/menu.mp3";
    static constexpr int MUSIC_VOLUME = -1000;
    // The message box shown when a role's prepared game cannot be read.
    static constexpr const char* LOAD_ERROR = "LoadError";
};
