// The tutorial's hub: the rules pages, the building catalogue, the role tutorial and the 3D
// view's explanation, and "Back" to the main menu.
#pragma once

#include "Core/PWindow.h"

class PActionEvent;

class TutorialMain : public PWindow
{
public:
    explicit TutorialMain(PControl* parent);

    int ActionPerformed(PActionEvent* event) override;

    static constexpr const char* NAME = "TutorialMain";
    static constexpr const char* BACKGROUND = "main/tlo_tut_glowny.png";
    static constexpr const char* SCRIPT = "lua/TutorialMain.lua";
};
