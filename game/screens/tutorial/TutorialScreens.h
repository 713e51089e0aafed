// The tutorial's pages, reached from the main menu's "Tutorials" button: the hub, the rules, the
// building catalogue, the 3D view's explanation and the role chooser.
#pragma once

#include "game/screens/ScreenLinks.h"

class PActionEvent;
class PControl;
class PWindow;

// Gives the main menu's "Tutorials" and the screen links the tutorial's screens.
void RegisterTutorialScreens();

// What every page but the hub does first with an action: the window's own handling, then "Back",
// which replaces the page by the hub. 1 when the event is done with,
// 0 when the page must look at it.
int HandlePageAction(PWindow* page, PActionEvent* event);
