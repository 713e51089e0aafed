// The tutorial's pages, reached from the main menu's "Tutorials" button: the hub, the rules, the
// building catalogue, the 3D view's explanation and the role chooser.
#pragma once

#include "game/screens/ScreenLinks.h"

class PActionEvent;
class PControl;
class PWindow;

// Gives the main menu's "Tutorials" and the screen links the tutorial's screens.
void RegisterTutorialScreens();
// Deletes the screen and opens the registered screen with its parent; nothing may touch the
// screen afterwards.
void SwitchScreen(PControl* screen, ScreenLinks::Factory next);

// What every page but the hub does first with an action: the window's own handling, then "Back",
// which deletes the page and opens the hub. 1 when the event is done with (the page may be gone),
// 0 when the page must look at it.
int HandlePageAction(PWindow* page, PActionEvent* event);

// A factory for a screen with the parent as its only argument.
template <class Screen> PWindow* OpenNew(PControl* parent)
{
    return new Screen(parent);
}
