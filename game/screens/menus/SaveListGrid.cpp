#include "game/screens/menus/SaveListGrid.h"

#include <algorithm>
#include <string>

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PScrollBar.h"
#include "game/app/AppHelpers.h"
#include "game/screens/menus/SavedGames.h"

namespace
{
constexpr const char* SCROLL_NAME = "scroll";
constexpr const char* CELL_NAME = "cell";

std::string ImagePath(const char* folder, const char* file)
{
    return std::string(folder) + file;
}
} // namespace

SaveNames::SaveNames()
{
    ListSavedGames(m_names);
    m_damaged.assign(static_cast<size_t>(m_names.GetCount()), false);
}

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
    scroll->SetRange(0, std::max(nameCount - static_cast<int>(layout.rows), 0));
    scroll->SetPos(0);
    grid->SetScroll(scroll);
    return grid;
}

int SelectedSave(const PMatrixCtrl& grid, const SaveNames& names)
{
    const uint32_t selected = grid.GetSelectedIndex();
    return names.Get(selected) != nullptr ? static_cast<int>(selected) : -1;
}

bool LoadSelectedSave(const PMatrixCtrl& grid, SaveNames& names)
{
    const int selected = SelectedSave(grid, names);
    Doc* const doc = GetDoc();
    if (selected < 0 || doc == nullptr)
    {
        return false;
    }
    if (!ReadSave(*doc, names.Get(static_cast<uint32_t>(selected))))
    {
        names.MarkDamaged(static_cast<uint32_t>(selected));
        ShowFailureNote(LOAD_ERROR_KEY);
        return false;
    }
    return true;
}

bool InGrid(const PMatrixCtrl& grid, const PMouseEvent& event)
{
    return grid.PtInObject(PVector2(event.GetX(), event.GetY())) != 0;
}

void DrawSaveRow(const PCellInfo& cell, const SaveNames& names, const PRGBA& colour)
{
    const char* const name = names.Get(cell.index);
    PFontObjMgr* const fonts =
        PCore::singleton != nullptr ? PCore::singleton->GetFontObjMgr() : nullptr;
    if (name == nullptr || fonts == nullptr)
    {
        return;
    }
    CString text(name);
    if (names.IsDamaged(cell.index))
    {
        text += " ";
        text += GetLocalizedText(SAVE_DAMAGED_KEY);
    }
    const bool highlighted = (cell.control->GetState() & PCS_HIGHLIGHTED) != 0;
    fonts->SetFont(CaptionFontFace, SAVE_ROW_FONT_SIZE, 0);
    fonts->DrawTextA(text, static_cast<int32_t>(cell.rect.x1) + SAVE_ROW_INDENT,
                     static_cast<int32_t>(cell.rect.y1), highlighted ? SAVE_ROW_HIGHLIGHT : colour,
                     0, 0, 0, 1.0f, 1.0f);
}

void UpdateSaveRow(const PCellInfo& cell, const PMatrixCtrl& grid)
{
    cell.control->Highlight(cell.index == grid.GetSelectedIndex() ? 1 : 0);
}
