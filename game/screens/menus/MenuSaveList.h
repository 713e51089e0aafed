// The saved-game windows over a running game: MenuGameLoad loads a save in place of the game
// (after a question), MenuGameSave saves the game under a typed name, overwrites or deletes a
// save. Both lie over the board, which keeps running underneath; "Back" and Esc return to the
// in-game menu.
#pragma once

#include <cstdint>

#include "Core/PMatrixCtrl.h"
#include "Core/PWindow.h"
#include "game/screens/menus/SaveListGrid.h"

class MenuSaveList : public PWindow, public PControlUpdater
{
public:
    int ActionPerformed(PActionEvent* event) override;
    // Esc returns to the in-game menu.
    void KeyPressed(PKeyEvent* event) override;
    void RenderCell(PCellInfo* cell) override;
    void UpdateCell(PCellInfo* cell) override;

    PMatrixCtrl* GetGrid() const { return m_grid; }
    const SaveNames& GetNames() const { return m_names; }

    static constexpr const char* BACKGROUND = "menu_dod_wybor/menu_dod_tlo.png";

protected:
    // The window and its list of names; the derived screen runs its script and makes the grid.
    MenuSaveList(PControl* parent, const char* name);

    // Shows a note with the key as its name and text.
    static void Notice(const char* key);

    SaveNames m_names;
    PMatrixCtrl* m_grid = nullptr; // a child, made by the derived screen

    static const PVector2 POSITION;
};

class MenuGameLoad : public MenuSaveList
{
public:
    explicit MenuGameLoad(PControl* parent);

    int ActionPerformed(PActionEvent* event) override;
    void MouseDoubleClicked(PMouseEvent* event) override;

    static constexpr const char* NAME = "MenuGameLoad";
    static constexpr const char* SCRIPT = "lua/MenuGameLoad.lua";

private:
    void AskToAbandon();
    // Loads the selected save over the running game and reopens the kind of board that was open;
    // a save that cannot be read leaves the game as it was, is marked damaged and a note says so.
    void LoadSelected();
};

class MenuGameSave : public MenuSaveList
{
public:
    explicit MenuGameSave(PControl* parent);

    // "Save" can be pressed while a name is typed, "Delete" while a save is selected.
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    // Saves under the name and returns to the game either way (a note tells of a failure).
    void DoSave(const char* name);
    // Deletes the save; the window stays and its list shows the folder as it is afterwards.
    void DeleteSave(const char* name);

    static constexpr const char* NAME = "MenuGameSave";
    static constexpr const char* SCRIPT = "lua/MenuGameSave.lua";

private:
    // The name typed in "Name".
    PString TypedName();
    // After a save or a deletion: no selection, an empty "Name" and the grid at its first size.
    void ResetList();
};
