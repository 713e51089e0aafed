/*
 * Pages through a catalogue of buildings in an owner-drawn grid and shows the selected one in
 * detail. UpdateCell marks and sizes a cell, RenderCell draws its picture and name, and Render
 * adds the frame on top. UpdateState reads the grid's selection and fills the detail fields. A
 * position in the catalogue is not a building type: EntryType translates one into the other, and
 * the keys for texts and pictures come from that type. PageDown and PageUp also switch the grid
 * between two columns and one.
 */
#include "game/screens/tutorial/TutorialBuildings.h"

#include <algorithm>
#include <cstdio>

#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PRenderHelper.h"
#include "Core/PStatic.h"
#include "game/app/AppHelpers.h"
#include "game/rules/GameModel.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/tutorial/TutorialScreens.h"

namespace
{
constexpr const char* GRID = "Buildings";
const PVector2 GRID_POSITION(37.0f, 140.0f);
const PVector2 CELL_SIZE(82.0f, 70.0f);
constexpr int SMALL_COLUMNS = 2;
constexpr int LARGE_COLUMNS = 1;
constexpr int ROWS = 5;
// The start elements of the pages where the columns change: the third page is the last of two
// columns, the fourth the first of one.
constexpr uint32_t LAST_SMALL_PAGE = 20;
// Three pages of 2 x 5 cells cover entries 0 to 29, so the first one-column page starts at 30. It
// must agree with FIRST_LARGE_ENTRY.
constexpr uint32_t FIRST_LARGE_PAGE = 30;
// The last page starts here: "Down" goes no further.
constexpr uint32_t LAST_PAGE = 35;

constexpr const char* UP_BUTTON = "Up";
constexpr const char* DOWN_BUTTON = "Down";
constexpr const char* NAME_TEXT = "Name";
constexpr const char* COST = "DoubloonQty";
constexpr const char* POINTS = "VPChipQty";

constexpr const char* FRAME = "buildings/building_frame.png";
constexpr const char* BIG_FRAME = "buildings/building_big_frame.png";
const PVector2 FRAME_OFFSET(4.0f, 4.0f);
const PVector2 NAME_OFFSET(3.0f, 53.0f);
constexpr const char* CELL_FONT = "IslandBuildingText";

// The catalogue's order: the production and small buildings of the standard game, the small ones
// of the expansion, the large ones of the standard game, then those of the expansion.
constexpr int ENTRY_TYPES[TutorialBuildings::ENTRY_COUNT] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 18, 19, 20, 21, 22, 35, 36};

PString Formatted(const char* format, const char* key)
{
    PString text;
    text.Format(format, key);
    return text;
}
} // namespace

const char* TutorialBuildings::EntryKey(uint32_t i)
{
    return ItemCell::BuildingKey(EntryType(i));
}

// Entry 18 gives type 23 and entry 30 gives type 18. Past the end the result is -1, which must not
// be used as an index into BuildingDefinitionTable.
int TutorialBuildings::EntryType(uint32_t i)
{
    return i < ENTRY_COUNT ? ENTRY_TYPES[i] : -1;
}

TutorialBuildings::TutorialBuildings(PControl* parent)
    : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    m_grid = new ItemGrid(this, GRID, GRID_POSITION, SMALL_COLUMNS, ROWS, CELL_SIZE, IK_OWNER_DRAWN,
                          0, MS_SINGLE, false);
    m_grid->SetUpdater(this);
    m_grid->SetSelected(0, 1);
    UpdateState();
}

void TutorialBuildings::UpdateState()
{
    PWindow::UpdateState();
    const uint32_t selected = m_grid->GetSelectedIndex();
    // No selection falls back to entry 0 and a larger index is cut to 36, which keeps EntryType
    // from returning -1 for the table lookup below.
    const uint32_t i = selected == PMatrixCtrl::NO_INDEX ? 0 : std::min(selected, ENTRY_COUNT - 1);
    const char* const key = EntryKey(i);
    const Building& definition = BuildingDefinitionTable[EntryType(i)];
    if (auto* const image = dynamic_cast<PStatic*>(GetDescendant(screens::IMAGE)))
    {
        image->SetBmp(Formatted("buildings/b_%s_t.png", key));
    }
    if (PControl* const name = GetDescendant(NAME_TEXT))
    {
        name->SetTextKey(Formatted("%s.LongName", key));
    }
    if (PControl* const text = GetDescendant(screens::TEXT))
    {
        text->SetTextKey(Formatted("%s.Tutorial", key));
    }
    if (PControl* const cost = GetDescendant(COST))
    {
        cost->SetText(screens::Number(definition.cost));
        cost->TextWrapped(0);
    }
    if (PControl* const points = GetDescendant(POINTS))
    {
        points->SetText(screens::Number(definition.vp));
    }
}

int TutorialBuildings::ActionPerformed(PActionEvent* event)
{
    if (HandlePageAction(this, event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    if (source == DOWN_BUTTON)
    {
        PageDown();
        return 1;
    }
    if (source == UP_BUTTON)
    {
        PageUp();
        return 1;
    }
    return 0;
}

// The page starts run 0, 10, 20, 30, 35. The step is taken before the columns change: leaving 20
// still moves by 10, to 30, although the grid then shows one column of 5.
void TutorialBuildings::PageDown()
{
    const uint32_t start = m_grid->GetStartElement();
    const uint32_t shown = m_grid->GetColumns() * m_grid->GetRows();
    if (start == LAST_SMALL_PAGE)
    {
        m_grid->SetSize(LARGE_COLUMNS, ROWS);
    }
    if (start < LAST_PAGE)
    {
        m_grid->SetStartElement(start + shown);
    }
}

// Goes back through 35, 30, 20, 10, 0. Here the columns change before the step is computed: at 30
// the grid must first become two columns wide, so that it moves back 10 to 20 and not 5 to 25.
void TutorialBuildings::PageUp()
{
    const uint32_t start = m_grid->GetStartElement();
    if (start == FIRST_LARGE_PAGE)
    {
        m_grid->SetSize(SMALL_COLUMNS, ROWS);
    }
    const uint32_t shown = m_grid->GetColumns() * m_grid->GetRows();
    if (start > 0)
    {
        // The values are unsigned: taking away more than start would wrap round to a huge index,
        // so the step is capped at start.
        m_grid->SetStartElement(start - std::min(start, shown));
    }
}

void TutorialBuildings::Render()
{
    PWindow::Render();
    // Drawn with its cell, the frame would lie under the cells drawn after it.
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (helper == nullptr || (GetState() & PCS_HIDDEN) != 0)
    {
        return;
    }
    const uint32_t start = m_grid->GetStartElement();
    for (uint32_t k = 0; k < m_grid->GetDescendantCount(); ++k)
    {
        const PControl* const cell = m_grid->GetDescendants()[k];
        // The last page starts at 35 and has five cells but only entries 35 and 36 to show; the
        // cells after them get no frame.
        if ((cell->GetState() & PCS_HIGHLIGHTED) == 0 || start + k >= ENTRY_COUNT)
        {
            continue;
        }
        const PRect rect = m_grid->GetAbsoluteCellRect(k);
        helper->DrawSprite2D(start + k < FIRST_LARGE_ENTRY ? FRAME : BIG_FRAME,
                             PVector2(rect.x1, rect.y1) - FRAME_OFFSET, PRGBA::WHITE, 0);
    }
}

// cell->index counts through the whole catalogue, so the start element is not added as it is in
// Render, where k counts from the first cell of the page.
void TutorialBuildings::RenderCell(PCellInfo* cell)
{
    const uint32_t k = cell->index;
    if (k >= ENTRY_COUNT)
    {
        return;
    }
    PCore& core = PCore::GetInstance();
    PRenderHelper* const helper = core.GetRenderHelper();
    const PVector2 topLeft(cell->rect.x1, cell->rect.y1);
    const char* const key = EntryKey(k);
    if (helper != nullptr)
    {
        helper->DrawSprite2D(Formatted("b_%s_s.png", key), topLeft, PRGBA::WHITE, 0);
    }
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    PConfig* const config = core.GetConfig();
    if (fonts != nullptr && config != nullptr)
    {
        ItemCell::SetTileFont(CELL_FONT);
        const PVector2 at = topLeft + NAME_OFFSET;
        fonts->DrawTextA(GetLocalizedText(key), static_cast<int32_t>(at.x),
                         static_cast<int32_t>(at.y), IslandBuildingText, 0, PFONT_HALIGN_LEFT,
                         PFONT_VALIGN_TOP, 1.0f, 1.0f);
    }
}

void TutorialBuildings::UpdateCell(PCellInfo* cell)
{
    cell->control->Highlight(m_grid->IsSelected(static_cast<int>(cell->index)));
    if (cell->index >= FIRST_LARGE_ENTRY)
    {
        // The right edge is worked out from the left one, so repeated updates give the same width
        // instead of growing it.
        PRect& rect = cell->control->GetRect();
        rect.x2 = rect.x1 + m_grid->GetRect().GetWidth();
    }
}
