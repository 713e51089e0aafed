// The building catalogue: every building of the game in a grid of two columns (the large ones one
// per row), paged with "Up" and "Down"; the selected one is shown large with its name, its
// description, its cost and its victory points.
#pragma once

#include <cstdint>

#include "Core/PMatrixCtrl.h"
#include "Core/PWindow.h"

class ItemGrid;
class PActionEvent;

class TutorialBuildings : public PWindow, public PControlUpdater
{
public:
    // Builds the page and its grid with the first entry selected.
    explicit TutorialBuildings(PControl* parent);

    void UpdateState() override;
    // The page, then the selected building's frame over the cells around it.
    void Render() override;
    int ActionPerformed(PActionEvent* event) override;
    void RenderCell(PCellInfo* cell) override;
    void UpdateCell(PCellInfo* cell) override;

    ItemGrid* GetGrid() const { return m_grid; }

    // The identifier and building type of catalogue entry i (0..ENTRY_COUNT - 1).
    static const char* EntryKey(uint32_t i);
    static int EntryType(uint32_t i);

    static constexpr const char* NAME = "TutorialBuildings";
    static constexpr const char* BACKGROUND = "buildings/tlo_bud.png";
    static constexpr const char* SCRIPT = "lua/TutorialBuildings.lua";
    static constexpr uint32_t ENTRY_COUNT = 37;
    // Entries from here on are the large buildings, one per row.
    static constexpr uint32_t FIRST_LARGE_ENTRY = 30;

private:
    void PageDown();
    void PageUp();

    ItemGrid* m_grid; // a child of the window
};
