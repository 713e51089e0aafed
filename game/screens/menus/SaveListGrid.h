// What the three saved-game screens share: the list of save names with the saves found damaged,
// the grid "Saves" with its scroll bar, and how a row is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/PColor.h"
#include "Core/PMatrixCtrl.h"
#include "game/app/Doc.h"

class PControl;
class PMouseEvent;
class PWindow;

// The save names of the folder in list order, read when made and again after every change.
class SaveNames
{
public:
    // Reads the folder.
    SaveNames();

    // Reads the folder again; a save found damaged stays marked while it is listed.
    void Reload();

    int GetCount() const { return m_names.GetCount(); }
    // Null outside the list.
    const char* Get(uint32_t index) const;
    // The index of the save of that name; -1 when it is not listed.
    int Find(const char* name) const;
    bool IsDamaged(uint32_t index) const;
    // A save that could not be read shows as damaged from now on.
    void MarkDamaged(uint32_t index);

private:
    TextLineList m_names;
    std::vector<bool> m_damaged;
};

// Where a screen puts its grid and scroll bar; the image folder holds the arrows and the thumb.
struct SaveGridLayout
{
    PVector2 position;
    uint32_t rows;
    PVector2 cellSize;
    PRect scrollRect;
    PVector2 upLeft;
    PVector2 downRight;
    PVector2 thumb;
    const char* imageFolder;
};

// The one-column grid "Saves" (single selection, row-first) and its vertical scroll bar "scroll"
// over the names; the updater draws the rows.
PMatrixCtrl* MakeSaveGrid(PControl& screen, const SaveGridLayout& layout, int nameCount,
                          PControlUpdater& updater);
// Shows what the folder holds now: the names read again, the scroll range fitted to them and the
// selection kept on the same save while it is still listed (cleared when it is gone).
void RefreshSaveGrid(PMatrixCtrl& grid, SaveNames& names);
// The selected save's index when the selection is a listed save; -1 otherwise.
int SelectedSave(const PMatrixCtrl& grid, const SaveNames& names);
// Loads the selected save into the document. False when nothing listed is selected, or when the
// save cannot be read: then it is marked damaged, a note says so, the game stays as it was and
// the list shows the folder anew (the save may have gone since the list was read).
bool LoadSelectedSave(PMatrixCtrl& grid, SaveNames& names);
// A double click in the grid: true when it fell inside it.
bool InGrid(const PMatrixCtrl& grid, const PMouseEvent& event);

// The width a row's name may take, in virtual units: from the indent to the cell's right edge or
// the scroll bar, whichever comes first, less a gap.
float SaveRowRoom(const PCellInfo& cell, const PMatrixCtrl& grid);
// Draws the cell's save name (a damaged save with the note) in the caption font, a name too long
// for the row shortened with an ellipsis; a highlighted cell in the highlight colour, others in
// the given colour.
void DrawSaveRow(const PCellInfo& cell, const PMatrixCtrl& grid, const SaveNames& names,
                 const PRGBA& colour);
// A cell is highlighted exactly when it shows the selected save.
void UpdateSaveRow(const PCellInfo& cell, const PMatrixCtrl& grid);

inline constexpr const char* SAVE_GRID_NAME = "Saves";
inline constexpr const char* SAVE_DAMAGED_KEY = "SaveDamaged";
inline constexpr const char* LOAD_ERROR_KEY = "LoadError";
inline constexpr uint32_t SAVE_ROW_FONT_SIZE = 24;
inline constexpr int32_t SAVE_ROW_INDENT = 10;
inline constexpr float SAVE_ROW_GAP = 4.0f;
inline constexpr PRGBA SAVE_ROW_HIGHLIGHT(1.0f, 0.95f, 0.68f, 1.0f);
