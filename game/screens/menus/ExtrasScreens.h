// The main menu's buttons for the high scores and the credits open their screens once
// RegisterExtrasScreens ran; each screen goes back through BackToMainMenu.
#pragma once

class PControl;

void RegisterExtrasScreens();
// Deletes the screen and opens the main menu with its parent; nothing may touch the screen
// afterwards.
void BackToMainMenu(PControl* screen);
