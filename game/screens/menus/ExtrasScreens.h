// The main menu's buttons for the high scores and the credits open their screens once
// RegisterExtrasScreens ran; each screen's "Back" replaces it by the main menu.
#pragma once

class PControl;

void RegisterExtrasScreens();
