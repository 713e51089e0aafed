/*
 * Shows one high-score list and lets two pairs of controls choose which. A click changes only the
 * edition or the player count in the document; UpdateState reads both back and rewrites the
 * labels, so the window holds no choice of its own that could drift from the document.
 */
#include "game/screens/menus/HighScoresView.h"

#include <cstdio>
#include <string>

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PRenderSystem.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/menus/MenuMain.h"

namespace
{
constexpr const char* EDITION = "Expansion";
constexpr const char* EDITION_ARROW = "ExpansionArrow";
constexpr const char* PLAYERS = "PlayerQty";
constexpr const char* PLAYERS_ARROW = "PlayerQtyArrow";
constexpr const char* BACK = "Back";
} // namespace

HighScoresView::HighScoresView(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    // The lookup of labels goes by name, so the grid, made after the script's controls, needs a
    // name none of them uses.
    new ItemGrid(this, GRID, PVector2(0.0f, TOP), 1, ROWS, PVector2(ROW_WIDTH, ROW_HEIGHT),
                 IK_HIGH_SCORES, 0, MS_NONE, false);
}

HighScoresView::~HighScoresView() = default;

void HighScoresView::UpdateState()
{
    PWindow::UpdateState();
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    PControl* const edition = GetDescendant(EDITION);
    if (edition != nullptr)
    {
        const bool expansion = doc->HighScoreEdition == 1;
        edition->SetTextKey(expansion ? "Expansion" : "Standard");
        edition->SetToolTipText(expansion ? "Expansion.Tip" : "Standard.Tip");
    }
    PControl* const players = GetDescendant(PLAYERS);
    if (players != nullptr)
    {
        // The translation decides the words, never what the argument is read as.
        const CString format = GetLocalizedFormat(PLAYERS, "d", "%d");
        char text[128];
        // The output is cut at 127 characters plus the terminator, so a long translation cannot
        // overrun the buffer.
        std::snprintf(text, sizeof(text), format, doc->HighScorePlayers);
        players->SetText(text);
    }
}

int HighScoresView::ActionPerformed(PActionEvent* event)
{
    if (PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    Doc* const doc = GetDoc();
    const PString source = event->GetSrcName();
    if (source == EDITION || source == EDITION_ARROW)
    {
        if (doc != nullptr)
        {
            // Flips between the two editions: 1 - 0 gives 1 and 1 - 1 gives 0. This relies on the
            // field holding nothing but 0 or 1.
            doc->HighScoreEdition = 1 - doc->HighScoreEdition;
        }
        return 1;
    }
    if (source == PLAYERS || source == PLAYERS_ARROW)
    {
        // The count is raised first and compared afterwards: with three to five players, 5 becomes
        // 6, passes the maximum and wraps to 3. Without a document nothing is stepped, yet the
        // click still counts as handled.
        if (doc != nullptr && ++doc->HighScorePlayers > HighScoreTable::MAX_PLAYERS)
        {
            doc->HighScorePlayers = HighScoreTable::MIN_PLAYERS;
        }
        return 1;
    }
    if (source == BACK)
    {
        ReplaceScreen(this, OpenNew<MenuMain>);
        return 1;
    }
    return 0;
}
