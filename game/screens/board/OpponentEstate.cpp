/*
 * Shows one seat's plantations and buildings in two item grids and turns clicks on their cells
 * into moves of the game. UpdateState points both grids at the seat GetPlayer names, so the panel
 * follows a change of the main seat or of the selected opponent. ActionPerformed lets the
 * tutorial, the turn check and the base class take an event first, then passes the cell's index to
 * the click method of its grid. The click methods try the possible moves in a fixed order.
 * GuesthouseMode in the document links two clicks: one on the Guesthouse arms it, a later one on a
 * tile spends it.
 */
#include "game/screens/board/OpponentEstate.h"

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/tutorial/TutorialController.h"

namespace
{
// Twelve cells a grid, so the cells count from 0 to 11. Four plantation columns of 70 take 280 of
// the width, which leaves a gap before the buildings at 315.
constexpr int GRID_COLUMNS = 4;
constexpr int GRID_ROWS = 3;
const PVector2 PlantationCell(70, 70);
const PVector2 BuildingCell(82, 70);
const PVector2 BuildingGridPosition(315, 0);
constexpr uint32_t ESTATE_DEBUG_FONT_SIZE = 24;
} // namespace

OpponentEstate::OpponentEstate(PControl* parent, const char* name, const PRect& rect)
    : PControl(parent, name, rect)
{
    // Only a starting value: UpdateState sets the seat again from GetPlayer, which also covers the
    // opponent panel.
    const int seat = GetDoc() != nullptr ? GetDoc()->MainPlayer : 0;
    m_plantations = new ItemGrid(this, PLANTATION_GRID, PVector2::ZERO, GRID_COLUMNS, GRID_ROWS,
                                 PlantationCell, IK_PLANTATIONS, seat, MS_NONE, false);
    m_buildings = new ItemGrid(this, BUILDING_GRID, BuildingGridPosition, GRID_COLUMNS, GRID_ROWS,
                               BuildingCell, IK_BUILDINGS, seat, MS_NONE, false);
}

OpponentEstate::~OpponentEstate() = default;

int OpponentEstate::GetPlayer() const
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return -1;
    }
    return GetName() == OPPONENT_PANEL ? doc->SelectedOpponent : doc->MainPlayer;
}

void OpponentEstate::UpdateState()
{
    PControl::UpdateState();
    const int seat = GetPlayer();
    m_plantations->SetPlayer(seat);
    m_buildings->SetPlayer(seat);
}

void OpponentEstate::Render()
{
    PControl::Render();
    const Doc* const doc = GetDoc();
    const Player* const player = doc != nullptr ? doc->GetGame()->GetPlayer(GetPlayer()) : nullptr;
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (!DebugMode || player == nullptr || fonts == nullptr)
    {
        return;
    }
    const PVector2 corner = GetOrigin();
    fonts->SetFont("Tahoma", ESTATE_DEBUG_FONT_SIZE, 0);
    fonts->DrawTextA(ShownPlayerName(*doc->GetGame(), *player), static_cast<int32_t>(corner.x + 5),
                     static_cast<int32_t>(corner.y + 5), PRGBA::RED, 0, 0, 0, 1.0f, 1.0f);
}

// Only a click (not a press or a selection change) acts, and only for the seat whose turn it is
// on this computer; one click is one move.
int OpponentEstate::ActionPerformed(PActionEvent* event)
{
    if (GetTutorial().FilterAction(event) != 0)
    {
        return 1;
    }
    const Doc* const doc = GetDoc();
    Player* const player = doc != nullptr ? doc->GetGame()->GetPlayer(GetPlayer()) : nullptr;
    if (!IsLocalTurn(player) || PControl::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (event->GetID() != AE_ACTION_PERFORMED)
    {
        return 0;
    }
    const int i = static_cast<int>(event->GetSrcExt());
    if (event->GetSrcName() == PLANTATION_GRID)
    {
        return ClickPlantation(*player, i);
    }
    if (event->GetSrcName() == BUILDING_GRID)
    {
        return ClickBuilding(*player, i);
    }
    return 0;
}

// The mode is cleared before the move is tried, so after a refused move the player has to click
// the Guesthouse again.
int OpponentEstate::MoveGuest(int i, bool toBuilding)
{
    Doc& doc = *GetDoc();
    Game& game = *doc.GetGame();
    doc.GuesthouseMode = false;
    return toBuilding ? game.MoveGuestToBuilding(i) : game.MoveGuestToPlantation(i);
}

// i is both the cell and the position in the player's list. A return of 1 means the click is used
// up, even where no move was made; 0 leaves it to the caller.
int OpponentEstate::ClickPlantation(Player& player, int i)
{
    Doc& doc = *GetDoc();
    Game& game = *doc.GetGame();
    const Plantation* const plantation = ListElementAt(player.plantations, i);
    if (plantation == nullptr)
    {
        return 1;
    }
    if (game.CanSellPlantationColonist(i))
    {
        game.SellPlantationColonist(i);
        return 1;
    }
    // Only the last plantation can become the forest: with 5 plantations that is cell 4. A click
    // on it ends here even when the rules refuse the forest.
    if (game.phase == RoleSettler && game.forestChoicePending &&
        i == player.GetPlantationCount() - 1)
    {
        if (game.CanUseForestHouse())
        {
            game.UseForestHouse();
        }
        return 1;
    }
    // A tile the rules refuse keeps the mode armed, as MoveGuest is not reached. If the move
    // itself fails, the mode is off and the click goes on to the mayor's handling.
    if (doc.GuesthouseMode && game.CanMoveGuestToPlantation(i) && MoveGuest(i, false))
    {
        return 1;
    }
    if (game.phase != RoleMayor)
    {
        return 0;
    }
    if (!game.awaitingGoAhead)
    {
        if (plantation->occupied)
        {
            game.VacatePlantation(i);
        }
        else if (player.townColonists > 0)
        {
            game.OccupyPlantation(i);
        }
    }
    return 1;
}

// Works like ClickPlantation, but the Guesthouse is tested ahead of the guest's move: while it can
// be used, a click on it arms the mode and does not move a guest into it.
int OpponentEstate::ClickBuilding(Player& player, int i)
{
    Doc& doc = *GetDoc();
    Game& game = *doc.GetGame();
    const Building* const building = ListElementAt(player.buildings, i);
    if (building == nullptr)
    {
        return 1;
    }
    if (game.CanSellBuildingColonist(i))
    {
        game.SellBuildingColonist(i);
        return 1;
    }
    if (building->id == Guesthouse && game.CanUseGuesthouse(&player))
    {
        doc.GuesthouseMode = true;
        return 1;
    }
    const bool freeSlot = building->colonists < building->slots;
    // A full building does not disarm the mode; the click then counts as an ordinary one for the
    // phase.
    if (doc.GuesthouseMode && freeSlot)
    {
        MoveGuest(i, true);
        return 1;
    }
    if (game.phase == RoleMayor)
    {
        if (!game.awaitingGoAhead)
        {
            // Filling goes before emptying. With 2 slots, 1 colonist and someone in town, a click
            // occupies the second slot; at 2 of 2, or with nobody left in town, it vacates one.
            if (player.townColonists > 0 && freeSlot)
            {
                game.OccupyBuilding(i);
            }
            else if (building->colonists > 0)
            {
                game.VacateBuilding(i);
            }
        }
        return 1;
    }
    if (game.phase == RoleSettler)
    {
        if (building->id == Hacienda && game.CanUseHacienda())
        {
            game.UseHacienda();
        }
        return 1;
    }
    return 0;
}
