/*
 * Turns button presses, double clicks and message box answers into loading, saving and deleting,
 * for two windows whose shared base holds the name list and the grid. An action goes to the
 * derived screen first, then to the base, which handles "Back", and last to PWindow. A question
 * and its answer are two separate events, tied together only by the dialog's name, so the
 * selection or the typed name is read anew when the answer arrives. Each derived constructor has
 * to make the grid, because the base uses m_grid without a null check when rows are updated or
 * drawn.
 */
#include "game/screens/menus/MenuSaveList.h"

#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "game/app/AppHelpers.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/SavedGames.h"

namespace
{
constexpr const char* LOAD_BUTTON = "Load";
constexpr const char* SAVE_BUTTON = "Save";
constexpr const char* DELETE_BUTTON = "Delete";
constexpr const char* NAME_EDIT = "Name";

constexpr const char* ABANDON_DIALOG = "AbandonDlg";
constexpr const char* ABANDON_KEY = "AbandonGame";
constexpr const char* OVERWRITE_DIALOG = "AlreadyExists";
constexpr const char* DELETE_DIALOG = "DeleteGame";
constexpr const char* SAVE_ERROR_KEY = "SaveError";
constexpr const char* DELETE_ERROR_KEY = "DeleteError";

// After a save the grid shows this many rows again.
constexpr int RESET_COLUMNS = 1;
// Has to agree with the 8 rows of SAVE_LAYOUT, since MakeSaveGrid makes one cell for each of those
// rows.
constexpr int RESET_ROWS = 8;

const SaveGridLayout LOAD_LAYOUT = {PVector2(96, 40),  10,
                                    PVector2(334, 30), PRect(444, 39, 460, 333),
                                    PVector2(2, 22),   PVector2(2, 262),
                                    PVector2(0, 9),    "menu_dod_load/"};
// Eight rows of 29 units come to 232, and the scroll bar is cut to suit: 268 - 35 = 233, against
// 333 - 39 = 294 beside the ten rows for loading.
const SaveGridLayout SAVE_LAYOUT = {PVector2(96, 40),  8,
                                    PVector2(334, 29), PRect(444, 35, 460, 268),
                                    PVector2(2, 21),   PVector2(2, 200),
                                    PVector2(0, 9),    "menu_dod_save/"};

// Only a "yes" counts. Another answer matches no branch and passes on to the base class, so
// nothing is loaded, written or deleted.
bool Answered(const PActionEvent& event, const char* dialog)
{
    return event.GetSrcName() == dialog && event.GetActionString() == screens::YES;
}

// Returns no answer: that comes to ActionPerformed as an event whose source is the dialog's name.
void Ask(const char* dialog, const char* key)
{
    ShowMessageBox(dialog, key, true, true, 0);
}
} // namespace

const PVector2 MenuSaveList::POSITION(251, 157);

MenuSaveList::MenuSaveList(PControl* parent, const char* name)
    : PWindow(parent, name, POSITION, BACKGROUND)
{
    Opaque(0);
}

int MenuSaveList::ActionPerformed(PActionEvent* event)
{
    if (event->GetSrcName() == screens::BACK_BUTTON)
    {
        ReturnToGameMenu(this);
        return 1;
    }
    return PWindow::ActionPerformed(event);
}

void MenuSaveList::KeyPressed(PKeyEvent* event)
{
    if (event->GetKey() == PInput::KEY_ESCAPE)
    {
        ReturnToGameMenu(this);
        // Esc is used up here and does not reach PWindow.
        return;
    }
    PWindow::KeyPressed(event);
}

void MenuSaveList::Notice(const char* key)
{
    ShowFailureNote(key);
}

void MenuSaveList::RenderCell(PCellInfo* cell)
{
    DrawSaveRow(*cell, *m_grid, m_names, FileNameBrown);
}

void MenuSaveList::UpdateCell(PCellInfo* cell)
{
    UpdateSaveRow(*cell, *m_grid);
}

MenuGameLoad::MenuGameLoad(PControl* parent) : MenuSaveList(parent, NAME)
{
    CreateWnd(SCRIPT);
    // The base class has already read the folder into m_names, so the scroll range fits from the
    // start.
    m_grid = MakeSaveGrid(*this, LOAD_LAYOUT, m_names.GetCount(), *this);
}

int MenuGameLoad::ActionPerformed(PActionEvent* event)
{
    if (event->GetSrcName() == LOAD_BUTTON)
    {
        AskToAbandon();
        return 1;
    }
    if (Answered(*event, ABANDON_DIALOG))
    {
        LoadSelected();
        return 1;
    }
    return MenuSaveList::ActionPerformed(event);
}

void MenuGameLoad::MouseDoubleClicked(PMouseEvent* event)
{
    if (InGrid(*m_grid, *event))
    {
        AskToAbandon();
        return;
    }
    MenuSaveList::MouseDoubleClicked(event);
}

// Does nothing when the selection is no listed save, as on an empty row below the last name, so
// the player is not asked to give up the game for nothing.
void MenuGameLoad::AskToAbandon()
{
    if (SelectedSave(*m_grid, m_names) >= 0)
    {
        Ask(ABANDON_DIALOG, ABANDON_KEY);
    }
}

// Loads first and changes screens only after success; on failure this window stays open with its
// refreshed list.
void MenuGameLoad::LoadSelected()
{
    if (!LoadSelectedSave(*m_grid, m_names))
    {
        return;
    }
    // Noted before the screens change and captured by value, so the callback does not depend on
    // this window. When no 2D board is found, the 3D one is taken to be open.
    const bool was2D = GetParent()->GetDescendant(BOARD_2D_NAME) != nullptr;
    ReplaceScreen(this,
                  [was2D](PControl* parent)
                  {
                      // The old board goes before its successor is opened, so two boards of one
                      // name never stand under the parent. Deleting null, when no board is found,
                      // does nothing.
                      delete parent->GetDescendant(was2D ? BOARD_2D_NAME : BOARD_3D_NAME);
                      const ScreenLinks& links = GetScreenLinks();
                      OpenScreen(was2D ? links.board2D : links.board3D, parent);
                  });
}

MenuGameSave::MenuGameSave(PControl* parent) : MenuSaveList(parent, NAME)
{
    CreateWnd(SCRIPT);
    m_grid = MakeSaveGrid(*this, SAVE_LAYOUT, m_names.GetCount(), *this);
    PControl* const edit = GetDescendant(NAME_EDIT);
    if (edit != nullptr)
    {
        SetFocus(edit);
    }
}

PString MenuGameSave::TypedName()
{
    PControl* const edit = GetDescendant(NAME_EDIT);
    return edit != nullptr ? edit->GetText() : PString();
}

void MenuGameSave::UpdateState()
{
    MenuSaveList::UpdateState();
    PControl* const save = GetDescendant(SAVE_BUTTON);
    if (save != nullptr)
    {
        // Tests only for an empty name; whether the name is allowed is decided when "Save" is
        // pressed.
        save->Enable(TypedName().IsEmpty() ? 0 : 1);
    }
    PControl* const remove = GetDescendant(DELETE_BUTTON);
    if (remove != nullptr)
    {
        remove->Enable(SelectedSave(*m_grid, m_names) >= 0 ? 1 : 0);
    }
}

int MenuGameSave::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (source == SAVE_BUTTON)
    {
        const PString name = TypedName();
        // Validity has to be tested first: SaveExists is also false for a forbidden name, which
        // would then go to DoSave, fail there and close the window instead of letting the player
        // correct it.
        if (!IsValidSaveName(name))
        {
            Notice(SAVE_NAME_INVALID_KEY);
        }
        else if (SaveExists(name))
        {
            Ask(OVERWRITE_DIALOG, OVERWRITE_DIALOG);
        }
        else
        {
            DoSave(name);
        }
        return 1;
    }
    if (Answered(*event, OVERWRITE_DIALOG))
    {
        DoSave(TypedName());
        return 1;
    }
    const int selected = SelectedSave(*m_grid, m_names);
    // Points into m_names, so it holds only until the list is next reloaded.
    const char* const selectedName =
        selected >= 0 ? m_names.Get(static_cast<uint32_t>(selected)) : nullptr;
    if (source == DELETE_BUTTON)
    {
        if (selectedName != nullptr && SaveExists(selectedName))
        {
            Ask(DELETE_DIALOG, DELETE_DIALOG);
        }
        else if (selectedName != nullptr)
        {
            // The file has gone since the list was read, so there is nothing to ask about; the
            // attempt fails, shows the note and drops the row.
            DeleteSave(selectedName);
        }
        return 1;
    }
    if (Answered(*event, DELETE_DIALOG))
    {
        if (selectedName != nullptr)
        {
            DeleteSave(selectedName);
        }
        return 1;
    }
    if (source == SAVE_GRID_NAME && event->GetID() == AE_SEL_CHANGED)
    {
        PControl* const edit = GetDescendant(NAME_EDIT);
        if (edit != nullptr)
        {
            edit->SetText(selectedName);
        }
        return 1;
    }
    return MenuSaveList::ActionPerformed(event);
}

// A missing document counts as a failed save.
void MenuGameSave::DoSave(const char* name)
{
    Doc* const doc = GetDoc();
    if (doc == nullptr || !WriteSave(*doc, name))
    {
        Notice(SAVE_ERROR_KEY);
    }
    // Removes the in-game menu too, so the player lands in the game and not in the menu that
    // "Back" leads to.
    ReplaceScreen(this, [](PControl* parent) { delete parent->GetDescendant(IN_GAME_MENU_NAME); });
}

void MenuGameSave::DeleteSave(const char* name)
{
    // The name may be one of the list's own, which the refresh replaces.
    const bool deleted = ::DeleteSave(name);
    if (deleted)
    {
        // Comes before the refresh, which would otherwise look for the deleted save to select it
        // again. After a failed deletion the selection and the typed name are left alone.
        ResetList();
    }
    // Whether or not it went, the list shows what the folder holds now: a save that could not be
    // deleted because it had gone already leaves the list too.
    RefreshSaveGrid(*m_grid, m_names);
    if (!deleted)
    {
        Notice(DELETE_ERROR_KEY);
    }
}

void MenuGameSave::ResetList()
{
    m_grid->SetSize(RESET_COLUMNS, RESET_ROWS);
    m_grid->ClearSelection();
    PControl* const edit = GetDescendant(NAME_EDIT);
    if (edit != nullptr)
    {
        // With the name empty, the next UpdateState disables "Save".
        edit->SetText("");
    }
}
