// The board group's screens, registered once at start-up for the other groups to open.
#pragma once

// The 2D board.
void RegisterBoardScreens();
