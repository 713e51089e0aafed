// Loading a saved game from the main menu: the list of saves, "GameLoad" (or a double click on a
// row) loads the chosen one and opens the board, "Back" returns to the main menu.
#pragma once

#include "Core/PMatrixCtrl.h"
#include "Core/PWindow.h"
#include "game/screens/menus/SaveListGrid.h"

class MenuLoad : public PWindow, public PControlUpdater
{
public:
    explicit MenuLoad(PControl* parent);

    // "GameLoad" can be pressed only while a row is selected.
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    void MouseDoubleClicked(PMouseEvent* event) override;
    void RenderCell(PCellInfo* cell) override;
    void UpdateCell(PCellInfo* cell) override;

    // Loads the selected save and opens the board in the menu's place. A save that cannot be read
    // is marked damaged and a note says so; the menu stays.
    void LoadSelected();

    PMatrixCtrl* GetGrid() const { return m_grid; }
    const SaveNames& GetNames() const { return m_names; }

    static constexpr const char* NAME = "MenuLoad";
    static constexpr const char* BACKGROUND = "menu_main/menu_glowne_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuLoad.lua";
    static constexpr PRGBA ROW_COLOUR{0.27f, 0.62f, 0.79f, 1.0f};

private:
    SaveNames m_names;
    PMatrixCtrl* m_grid = nullptr; // a child
};
