/*
 * Fills the board2D slot with a factory that opens SelvanBoard under a parent.
 */
#include "game/screens/board/BoardScreens.h"

#include "game/screens/ScreenLinks.h"
#include "game/screens/board/SelvanBoard.h"

void RegisterBoardScreens()
{
    GetScreenLinks().board2D = [](PControl* parent) -> PWindow* { return new SelvanBoard(parent); };
}
