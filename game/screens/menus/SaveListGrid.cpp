/*
 * Keeps the save names with a damaged flag beside each, shows them in a one-column grid with a
 * scroll bar, and loads the selected one. Grid and list are tied together by index alone, so a
 * change in the folder has to go through RefreshSaveGrid, which carries the selection over by name
 * while the positions shift. A failed load sets the damaged flag; it lives only in memory, follows
 * its name through reloads and ends with the SaveNames object.
 */
#include "game/screens/menus/SaveListGrid.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PScrollBar.h"
#include "game/app/AppHelpers.h"
#include "game/screens/FittedText.h"
#include "game/screens/menus/SavedGames.h"

namespace
{
constexpr const char* SCROLL_NAME = "scroll";
constexpr const char* CELL_NAME = "cell";

// The folder has to end with its slash, as "menu_dod_load/" does, since nothing is put between the
// two parts.
std::string ImagePath(const char* folder, const char* file)
{
    return std::string(folder) + file;
}

// The scroll position that shows the last name in the grid's last row.
int LastScrollPos(const PMatrixCtrl& grid, int nameCount)
{
    // 12 names in 10 rows give 2; 3 names in 8 rows would give -5 and are held at 0. The cast
    // keeps the subtraction signed, as an unsigned one would wrap to a huge range.
    return std::max(nameCount - static_cast<int>(grid.GetRows()), 0);
}
} // namespace

SaveNames::SaveNames()
{
    Reload();
}

void SaveNames::Reload()
{
    // Marks are carried over by name because an index may mean another save after the reload. The
    // names are copied, as the list's own strings go with DeleteAll. On the first call, from the
    // constructor, there are no flags and the loop is skipped.
    std::vector<std::string> damaged;
    for (uint32_t index = 0; index < m_damaged.size(); ++index)
    {
        if (m_damaged[index])
        {
            damaged.emplace_back(Get(index));
        }
    }
    // ListSavedGames appends, so without this each name would be listed twice.
    m_names.DeleteAll();
    ListSavedGames(m_names);
    // One flag for each name, in the same order; the index checks in IsDamaged and MarkDamaged
    // rest on this.
    m_damaged.assign(static_cast<size_t>(m_names.GetCount()), false);
    for (const std::string& name : damaged)
    {
        const int index = Find(name.c_str());
        // A damaged save that is no longer listed loses its mark here.
        if (index >= 0)
        {
            m_damaged[static_cast<size_t>(index)] = true;
        }
    }
}

// Compares exactly, so "Game" does not find "game", although the two sort side by side.
int SaveNames::Find(const char* name) const
{
    int index = 0;
    for (POSITION at = m_names.GetHeadPosition(); at != nullptr; ++index)
    {
        if (std::strcmp(*m_names.GetNext(at), name) == 0)
        {
            return index;
        }
    }
    return -1;
}

// The text belongs to the list and is good until the next Reload. Null for an index past the end
// is what SelectedSave and DrawSaveRow use to recognise a row without a save.
const char* SaveNames::Get(uint32_t index) const
{
    if (index >= static_cast<uint32_t>(m_names.GetCount()))
    {
        return nullptr;
    }
    return *m_names.GetAt(m_names.FindIndex(static_cast<int>(index)));
}

bool SaveNames::IsDamaged(uint32_t index) const
{
    return index < m_damaged.size() && m_damaged[index];
}

void SaveNames::MarkDamaged(uint32_t index)
{
    if (index < m_damaged.size())
    {
        m_damaged[index] = true;
    }
}

PMatrixCtrl* MakeSaveGrid(PControl& screen, const SaveGridLayout& layout, int nameCount,
                          PControlUpdater& updater)
{
    auto* const grid = new PMatrixCtrl(&screen, SAVE_GRID_NAME, layout.position, 1, layout.rows,
                                       layout.cellSize, MS_SINGLE, false);
    grid->SetUpdater(&updater);
    // One plain control per row: the updater draws each one.
    for (uint32_t row = 0; row < layout.rows; ++row)
    {
        // The cell is attached through its parent argument, so the pointer is not kept.
        new PControl(grid, CELL_NAME, grid->GetCellRect(row));
    }

    auto* const scroll = new PScroll(&screen, SCROLL_NAME, layout.scrollRect, PScroll::VERTICAL);
    const std::string arrow = ImagePath(layout.imageFolder, "p_g00.png");
    const std::string arrowLit = ImagePath(layout.imageFolder, "p_g01.png");
    const std::string arrowMask = ImagePath(layout.imageFolder, "p_g00_mask.png");
    const std::string thumb = ImagePath(layout.imageFolder, "suwak.png");
    const std::string thumbMask = ImagePath(layout.imageFolder, "suwak_mask.png");
    scroll->SetUpLeft(new PButton(scroll, "upleft", layout.upLeft, arrow.c_str(), arrowLit.c_str(),
                                  arrowLit.c_str(), nullptr, arrowMask.c_str()));
    scroll->SetDownRight(new PButton(scroll, "downright", layout.downRight, arrow.c_str(),
                                     arrowLit.c_str(), arrowLit.c_str(), nullptr,
                                     arrowMask.c_str()));
    scroll->SetScroller(new PButton(scroll, "thumb", layout.thumb, thumb.c_str(), thumb.c_str(),
                                    thumb.c_str(), nullptr, thumbMask.c_str()));
    scroll->SetRange(0, LastScrollPos(*grid, nameCount));
    scroll->SetPos(0);
    // RefreshSaveGrid and SaveRowRoom reach the bar through this link.
    grid->SetScroll(scroll);
    return grid;
}

void RefreshSaveGrid(PMatrixCtrl& grid, SaveNames& names)
{
    const int selected = SelectedSave(grid, names);
    // A copy, because Reload destroys the string that Get points to.
    const std::string selectedName =
        selected >= 0 ? names.Get(static_cast<uint32_t>(selected)) : "";
    names.Reload();
    // If the save at index 4 is selected and an earlier one has gone, its name is found again at
    // 3.
    const int kept = selected >= 0 ? names.Find(selectedName.c_str()) : -1;
    if (kept >= 0)
    {
        grid.SetSelected(static_cast<uint32_t>(kept), 1);
    }
    else
    {
        grid.ClearSelection();
    }
    if (PScroll* const scroll = grid.GetScroll())
    {
        scroll->SetRange(0, LastScrollPos(grid, names.GetCount()));
        // The first row shown is taken from the bar again because the range may have changed: in 8
        // rows, 12 names allow positions 0 to 4, 11 names only 0 to 3.
        grid.SetStartElement(static_cast<uint32_t>(scroll->GetPos()));
    }
}

int SelectedSave(const PMatrixCtrl& grid, const SaveNames& names)
{
    const uint32_t selected = grid.GetSelectedIndex();
    return names.Get(selected) != nullptr ? static_cast<int>(selected) : -1;
}

bool LoadSelectedSave(PMatrixCtrl& grid, SaveNames& names)
{
    const int selected = SelectedSave(grid, names);
    Doc* const doc = GetDoc();
    if (selected < 0 || doc == nullptr)
    {
        // Nothing was tried, so no save is marked and no note appears.
        return false;
    }
    if (!ReadSave(*doc, names.Get(static_cast<uint32_t>(selected))))
    {
        // Has to come before the refresh: the index still fits the old list, and the reload then
        // carries the mark over by name.
        names.MarkDamaged(static_cast<uint32_t>(selected));
        RefreshSaveGrid(grid, names);
        ShowFailureNote(LOAD_ERROR_KEY);
        return false;
    }
    return true;
}

bool InGrid(const PMatrixCtrl& grid, const PMouseEvent& event)
{
    return grid.PtInObject(PVector2(event.GetX(), event.GetY())) != 0;
}

// A cell from 100 to 434 with the bar beginning at 444 leaves 434 - 100 - 10 - 4 = 320; a bar
// beginning at 420 would leave 306.
float SaveRowRoom(const PCellInfo& cell, const PMatrixCtrl& grid)
{
    float right = cell.rect.x2;
    // A grid may reach under its scroll bar; the names stop short of it.
    if (const PScroll* const scroll = grid.GetScroll())
    {
        right = std::min(right, scroll->GetAbsoluteRect(scroll->GetRect()).x1);
    }
    return right - cell.rect.x1 - SAVE_ROW_INDENT - SAVE_ROW_GAP;
}

void DrawSaveRow(const PCellInfo& cell, const PMatrixCtrl& grid, const SaveNames& names,
                 const PRGBA& colour)
{
    const char* const name = names.Get(cell.index);
    PFontObjMgr* const fonts =
        PCore::singleton != nullptr ? PCore::singleton->GetFontObjMgr() : nullptr;
    if (name == nullptr || fonts == nullptr)
    {
        // Rows below the last name stay empty.
        return;
    }
    // Set before anything is measured, since the widths below depend on the current font.
    fonts->SetFont(CaptionFontFace, SAVE_ROW_FONT_SIZE, 0);
    const float room = SaveRowRoom(cell, grid);
    CString text;
    if (names.IsDamaged(cell.index))
    {
        // The note stays whole; a long name gives way to it.
        const CString note = CString(" ") + GetLocalizedText(SAVE_DAMAGED_KEY);
        text = screens::FittedText(*fonts, name, room - screens::TextWidth(*fonts, note)) + note;
    }
    else
    {
        text = screens::FittedText(*fonts, name, room);
    }
    // The flag was set by UpdateSaveRow through Highlight.
    const bool highlighted = (cell.control->GetState() & PCS_HIGHLIGHTED) != 0;
    fonts->DrawTextA(text, static_cast<int32_t>(cell.rect.x1) + SAVE_ROW_INDENT,
                     static_cast<int32_t>(cell.rect.y1), highlighted ? SAVE_ROW_HIGHLIGHT : colour,
                     0, 0, 0, 1.0f, 1.0f);
}

// The cell's index is a place in the list and not a row on screen, so the highlight stays with its
// save when the grid scrolls.
void UpdateSaveRow(const PCellInfo& cell, const PMatrixCtrl& grid)
{
    cell.control->Highlight(cell.index == grid.GetSelectedIndex() ? 1 : 0);
}
