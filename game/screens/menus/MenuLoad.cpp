/*
 * Lists the saved games in a grid and starts the chosen one. The grid is handed this window as its
 * updater, and RenderCell and UpdateCell pass its rows on to the shared save-list helpers. The
 * button and the double click both end in LoadSelected, which gives up the menu only after a
 * successful load.
 */
#include "game/screens/menus/MenuLoad.h"

#include "Core/PEvent.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"

namespace
{
const SaveGridLayout LAYOUT = {PVector2(8, 142),  12,
                               PVector2(295, 28), PRect(285, 132, 303, 477),
                               PVector2(4, 22),   PVector2(4, 312),
                               PVector2(0, 7),    "menu_load_game/"};
} // namespace

MenuLoad::MenuLoad(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    // The grid gets its row count from m_names here, so the names have to be complete before this
    // line.
    m_grid = MakeSaveGrid(*this, LAYOUT, m_names.GetCount(), *this);
}

void MenuLoad::UpdateState()
{
    PWindow::UpdateState();
    PControl* const load = GetDescendant(screens::GAME_LOAD_BUTTON);
    if (load != nullptr)
    {
        // Row 0 is a valid choice, so only a negative index disables the button.
        load->Enable(SelectedSave(*m_grid, m_names) >= 0 ? 1 : 0);
    }
}

int MenuLoad::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (source == screens::BACK_BUTTON)
    {
        ReplaceScreen(this, OpenNew<MenuMain>);
        return 1;
    }
    if (source == screens::GAME_LOAD_BUTTON)
    {
        LoadSelected();
        return 1;
    }
    return PWindow::ActionPerformed(event);
}

void MenuLoad::MouseDoubleClicked(PMouseEvent* event)
{
    if (InGrid(*m_grid, *event))
    {
        LoadSelected();
        return;
    }
    PWindow::MouseDoubleClicked(event);
}

void MenuLoad::LoadSelected()
{
    const ScreenLinks::Factory board = GetScreenLinks().board2D;
    // The load comes before the menu is replaced: when it fails, the list stays open for another
    // choice.
    if (!LoadSelectedSave(*m_grid, m_names) || board == nullptr)
    {
        return;
    }
    ReplaceScreen(this, board);
}

void MenuLoad::RenderCell(PCellInfo* cell)
{
    DrawSaveRow(*cell, *m_grid, m_names, ROW_COLOUR);
}

void MenuLoad::UpdateCell(PCellInfo* cell)
{
    UpdateSaveRow(*cell, *m_grid);
}
