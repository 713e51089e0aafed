#include "game/screens/board/ItemGrid.h"

#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/screens/board/BoardSounds.h"
#include "game/screens/board/ItemCell.h"

namespace
{
constexpr const char* ROT_SOUND = "sound/rot.wav";
} // namespace

ItemGrid::ItemGrid(PControl* parent, const char* name, const PVector2& position, int columns,
                   int rows, const PVector2& cellSize, ItemKind kind, int seat,
                   EMatrixSelection mode, bool columnFirst)
    : PMatrixCtrl(parent, name, position, static_cast<uint32_t>(columns),
                  static_cast<uint32_t>(rows), cellSize, mode, columnFirst),
      m_kind(kind), m_seat(seat)
{
    ItemGrid::SetSize(columns, rows);
}

ItemGrid::~ItemGrid() = default;

void ItemGrid::SetSize(int columns, int rows)
{
    PMatrixCtrl::SetSize(columns, rows);
    while (GetDescendantCount() > 0)
    {
        delete GetDescendants()[0];
    }
    const int cells = columns * rows;
    for (int k = 0; k < cells; ++k)
    {
        ItemCell* const cell = new ItemCell(this, k);
        cell->SetRect(GetCellRect(static_cast<uint32_t>(k)));
    }
}

// Large buildings fill the grid from its last two positions backwards, two positions each, in
// list order; small ones take the lowest positions in list order. Counting the small buildings
// rather than taking the list index keeps a small building that follows a large one off the
// large one's positions, so no two cells overlap on any legal estate.
PRect ItemGrid::GetCellRect(uint32_t i) const
{
    const Player* const player = m_kind == IK_BUILDINGS ? GetPlayer() : nullptr;
    const Building* const building =
        player != nullptr ? ListElementAt(player->buildings, static_cast<int32_t>(i)) : nullptr;
    if (building == nullptr)
    {
        return PMatrixCtrl::GetCellRect(i);
    }
    uint32_t largeBefore = 0;
    for (int32_t k = 0; k < static_cast<int32_t>(i); ++k)
    {
        largeBefore += ListElementAt(player->buildings, k)->IsLarge() ? 1 : 0;
    }
    if (!building->IsLarge())
    {
        return PMatrixCtrl::GetCellRect(i - largeBefore);
    }
    const uint32_t cells = GetColumns() * GetRows();
    const uint32_t span = 2 * (largeBefore + 1);
    if (span > cells)
    {
        return PMatrixCtrl::GetCellRect(i);
    }
    PRect rect = PMatrixCtrl::GetCellRect(cells - span);
    rect.x2 = rect.x1 + 2 * rect.GetWidth();
    return rect;
}

void ItemGrid::SetPlayer(int seat)
{
    if (seat != m_seat && m_kind == IK_GOODS)
    {
        ClearSelection();
    }
    m_seat = seat;
}

Player* ItemGrid::GetPlayer() const
{
    const Doc* const doc = GetDoc();
    if (m_seat < 0 || doc == nullptr || doc->GetGame() == nullptr)
    {
        return nullptr;
    }
    return doc->GetGame()->GetPlayer(m_seat);
}

bool ItemGrid::PressDiscards() const
{
    const Doc* const doc = GetDoc();
    if (m_kind != IK_GOODS || doc == nullptr)
    {
        return false;
    }
    const Game* const game = doc->GetGame();
    const Player* const player = GetPlayer();
    return game->phase == RoleCaptain && game->storageStep != 0 && player != nullptr &&
           player == game->currentPlayer && IsLocalTurn(player) && game->MustDiscard(player);
}

// In the storage step a press on a good keeps what the storage rules allow of it and throws the
// rest away; the turn ends once nothing more must go. Only the acting seat's own grid decides,
// and only on this computer's turn.
void ItemGrid::MousePressed(PMouseEvent* event)
{
    PMatrixCtrl::MousePressed(event);
    if (!PressDiscards())
    {
        return;
    }
    Game* const game = GetDoc()->GetGame();
    Player* const player = GetPlayer();
    const uint32_t good = IndexFromPt(PVector2(event->GetX(), event->GetY()) - GetOrigin());
    if (good >= static_cast<uint32_t>(GOOD_COUNT))
    {
        return;
    }
    if (game->KeepGoods(static_cast<int32_t>(good)))
    {
        PlayBoardSample(ROT_SOUND);
    }
    if (!game->MustDiscard(player) && game->CanEndTurn())
    {
        game->EndTurn();
    }
}
