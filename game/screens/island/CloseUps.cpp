/*
 * Draws and runs two small panels over the island view: one shows a single tile with its
 * colonists, the other asks whether to keep a newly taken plantation or turn to the forest. Both
 * test the tutorial, then the base class, then the rules before they pass a click to Game, and
 * both are closed through their host, which deletes them. EntityView looks its tile up anew on
 * each use and works with the tile's index in the player's list. Lifting a guest is remembered in
 * Doc::GuesthouseMode, because the target tile is clicked in a different EntityView.
 */
#include "game/screens/island/CloseUps.h"

#include <cmath>

#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PRenderHelper.h"
#include "Core/PStatic.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/tutorial/TutorialController.h"

namespace
{
// By plantation type: the name's language key, the word of the close-up picture and the suffix of
// the small tile picture.
struct PlantationLook
{
    const char* key;
    const char* word;
    const char* suffix;
};
// The plantation type is the index, so the rows must keep the order of the type values. Readers
// test IsPlantationType first. EntityView uses the key and the word, ForestView the suffix.
constexpr PlantationLook PlantationLooks[PLANTATION_TYPE_COUNT] = {
    {"Plantation.Corn", "Corn", "02"},
    {"Plantation.Indigo", "Indigo", "05"},
    {"Plantation.Sugar", "Sugar", "03"},
    {"Plantation.Tobacco", "Tobacco", "04"},
    {"Plantation.Coffee", "Coffee", "01"},
    {"Quarry", "Quarry", "06"},
    {"Forest", "Forest", "07"}};

// The view is placed around a centre: (400, 300) gives a panel from (297, 227) to (503, 373).
constexpr float HALF_WIDTH = 103.0f;
constexpr float HALF_HEIGHT = 73.0f;
constexpr const char* ENTITY_BACKGROUND = "menu3d_colonists/tlo_menusik_3d.png";
constexpr const char* ENTITY_MASK = "menu3d_colonists/tlo_menusik_3d_mask.png";
const PVector2 ColonistGridPosition(26, 22);
// The widest picture: a building's.
constexpr float IMAGE_FIELD_WIDTH = 96.0f;
// Three columns in a single row make three cells, 63 wide in all, one for each colonist place.
const PVector2 ColonistCellSize(21, 42);
constexpr int COLONIST_COLUMNS = 3;

const PRect ForestViewRect(428, 317, 696, 451);
constexpr const char* FOREST_BACKGROUND = "menu3d_colonists/tlo_zamiana.png";
constexpr const char* FOREST_MASK = "menu3d_colonists/tlo_zamiana_mask.png";

// On the Guesthouse the remove button lifts the guest for a move instead.
constexpr const char* GUEST_REMOVE_TIP = "ColonistRemove.Guesthouse.Tip";
} // namespace

EntityView::EntityView(PControl* parent, CloseUpHost* island, PSceneItem* entity,
                       const PVector2& centre, bool isBuilding)
    : PControl(parent, NAME,
               PRect(centre.x - HALF_WIDTH, centre.y - HALF_HEIGHT, centre.x + HALF_WIDTH,
                     centre.y + HALF_HEIGHT)),
      m_island(island), m_entity(entity), m_isBuilding(isBuilding)
{
    SetMask(ENTITY_MASK);
    CreateWnd("lua/EntityView.lua");
    // The grid draws nothing of its own. It asks this view through UpdateCell for each cell's
    // state and through RenderCell for its picture, which is why the view registers as updater.
    auto* const grid = new ItemGrid(this, COLONIST_GRID, ColonistGridPosition, COLONIST_COLUMNS, 1,
                                    ColonistCellSize, IK_OWNER_DRAWN, 0, MS_NONE, false);
    grid->SetUpdater(this);

    // Both stay empty when the slot holds no tile of the shown seat; the picture, name and text
    // then remain as the script made them.
    PString key;
    PString picture;
    if (const Building* const building = GetBuilding())
    {
        key = ItemCell::BuildingKey(building->id);
        picture = BuildingPicture(building->id);
    }
    else if (const Plantation* const plantation = GetPlantation())
    {
        key = PlantationKey(plantation->type);
        picture = PlantationPicture(plantation->type);
    }
    if (auto* const image = static_cast<PStatic*>(GetDescendant("Image"));
        image != nullptr && !picture.IsEmpty())
    {
        // The script places the picture's field; the picture stands centred in its width.
        image->SetBmp(picture);
        // A copy, since the control's own rectangle is overwritten below. The new picture must be
        // set before this point because its size is measured. With the field at x 10 and a picture
        // 71 wide, (96 - 71) / 2 is 12.5, floored to 12, so it starts at 22. Flooring keeps a
        // whole-pixel offset, and a picture wider than the field sticks out on both sides.
        const PRect field = image->GetRect();
        const PRect size = PImageRect(image->GetBmp(), nullptr, PVector2::ZERO);
        const float left = field.x1 + std::floor((IMAGE_FIELD_WIDTH - size.GetWidth()) / 2.0f);
        image->GetRect() = PImageRect(image->GetBmp(), nullptr, PVector2(left, field.y1));
    }
    if (PControl* const name = GetDescendant("Name"); name != nullptr && !key.IsEmpty())
    {
        name->SetTextKey(key);
    }
    if (PControl* const text = GetDescendant("Text"); text != nullptr && !key.IsEmpty())
    {
        // The description's key is the name's key with a suffix: "Quarry" leads to "Quarry.Tip".
        text->SetTextKey(key + ".Tip");
    }
    const Building* const building = GetBuilding();
    if (building == nullptr || building->id != Hacienda)
    {
        // Only the Hacienda keeps this button. For other tiles it is gone for the view's lifetime,
        // so UpdateState has to allow for its absence.
        delete GetDescendant("Activate");
    }
    if (PControl* const remove = GetDescendant("ColonistRemove");
        remove != nullptr && IsGuesthouse())
    {
        remove->SetToolTipText(GUEST_REMOVE_TIP);
    }
}

EntityView::~EntityView() = default;

// Gives an empty string for a type outside the table, which the constructor takes as "leave the
// picture alone". The quarry gives "menu3d_colonists/planty/Quarry_p.png".
PString EntityView::PlantationPicture(int type)
{
    PString picture;
    if (IsPlantationType(type))
    {
        picture.Format("menu3d_colonists/planty/%s_p.png", PlantationLooks[type].word);
    }
    return picture;
}

// The building's language key doubles as the word in the file name, so renaming a key also means
// renaming its picture. Without a key the result is empty.
PString EntityView::BuildingPicture(int id)
{
    PString picture;
    if (const char* const key = ItemCell::BuildingKey(id))
    {
        picture.Format("menu3d_colonists/budynki/b_%s_m.png", key);
    }
    return picture;
}

const char* EntityView::PlantationKey(int type)
{
    return IsPlantationType(type) ? PlantationLooks[type].key : nullptr;
}

// The slot's user data is only compared with the shown seat's tiles, never read through: a slot
// filled before the game was replaced (a load, a network update) may still point at a deleted
// tile until the island view fills the slots again.
Building* EntityView::GetBuilding() const
{
    const Player* const player = GetViewedPlayer();
    // The item type is tested before the cast to PEntity, since other scene items have no such
    // user data.
    if (!m_isBuilding || player == nullptr || m_entity == nullptr ||
        m_entity->GetItemType() != PSIT_ENTITY)
    {
        return nullptr;
    }
    const auto* const tile =
        static_cast<const Building*>(static_cast<PEntity*>(m_entity)->mUserData);
    // Pointer to index to element: the result comes out of the player's current list, and a tile
    // no longer in it yields null. Handing back the stored pointer directly would lose that
    // protection.
    return ListElementAt(player->buildings, ListIndexOf(player->buildings, tile));
}

// Mirrors GetBuilding for the other kind of tile. The m_isBuilding flag decides how the user data
// is cast, so for one view at most one of the two functions returns a tile.
Plantation* EntityView::GetPlantation() const
{
    const Player* const player = GetViewedPlayer();
    if (m_isBuilding || player == nullptr || m_entity == nullptr ||
        m_entity->GetItemType() != PSIT_ENTITY)
    {
        return nullptr;
    }
    const auto* const tile =
        static_cast<const Plantation*>(static_cast<PEntity*>(m_entity)->mUserData);
    return ListElementAt(player->plantations, ListIndexOf(player->plantations, tile));
}

bool EntityView::IsGuesthouse() const
{
    const Building* const building = GetBuilding();
    return building != nullptr && building->id == Guesthouse;
}

// Returns the viewed player only if that is also the current one and it is a local turn. Null
// therefore means look but do not touch: the buttons go grey and clicks have no effect.
Player* EntityView::ActingPlayer() const
{
    const Game* const game = screens::CurrentGame();
    Player* const viewed = GetViewedPlayer();
    if (game == nullptr || viewed == nullptr || viewed != game->currentPlayer ||
        !IsLocalTurn(viewed))
    {
        return nullptr;
    }
    return viewed;
}

// The index counts within the list of the given player, which has to be the viewed one, as the
// tile is searched there. A negative result means that the tile is gone.
int32_t EntityView::TileIndex(const Player& player) const
{
    if (m_isBuilding)
    {
        return ListIndexOf(player.buildings, static_cast<const Building*>(GetBuilding()));
    }
    return ListIndexOf(player.plantations, static_cast<const Plantation*>(GetPlantation()));
}

// The buttons are enabled exactly while a click on them would act.
void EntityView::UpdateState()
{
    PControl::UpdateState();
    Player* const player = ActingPlayer();
    const int32_t index = player != nullptr ? TileIndex(*player) : -1;
    // True only with a player and a tile that still exists, so the tests after "acting &&" below
    // may dereference the player and the game.
    const bool acting = index >= 0;
    if (PControl* const add = GetDescendant("ColonistAdd"))
    {
        // While a guest is lifted the button answers for the guest alone, even in the Mayor phase;
        // otherwise it follows the Mayor phase.
        add->Enable(acting && (IsGuestMoveArmed(*player) ? TileTakesGuest(index) : IsMayorTurn()));
    }
    if (PControl* const remove = GetDescendant("ColonistRemove"))
    {
        remove->Enable(acting && (CanLiftGuest(*player) || IsMayorTurn()));
    }
    if (PControl* const activate = GetDescendant("Activate"))
    {
        activate->Enable(acting && screens::CurrentGame()->CanUseHacienda());
    }
}

bool EntityView::IsMayorTurn()
{
    const Game* const game = screens::CurrentGame();
    return game != nullptr && game->phase == RoleMayor && game->awaitingGoAhead == 0;
}

// Needs both the flag and the rule: the flag stays set in the document until the next
// "ColonistAdd" and may have outlived the right to move. The game is not tested for null, so call
// this only with an acting player.
bool EntityView::IsGuestMoveArmed(const Player& player)
{
    return GetDoc()->GuesthouseMode && screens::CurrentGame()->CanUseGuesthouse(&player);
}

bool EntityView::TileTakesGuest(int32_t index) const
{
    const Game& game = *screens::CurrentGame();
    return (m_isBuilding ? game.CanMoveGuestToBuilding(index)
                         : game.CanMoveGuestToPlantation(index)) != 0;
}

bool EntityView::CanLiftGuest(const Player& player) const
{
    return IsGuesthouse() && screens::CurrentGame()->CanUseGuesthouse(&player);
}

// The background goes first, as the script's controls and the grid are drawn over it.
void EntityView::Render()
{
    screens::Sprite(ENTITY_BACKGROUND, GetOrigin());
    PControl::Render();
}

int EntityView::ActionPerformed(PActionEvent* event)
{
    if (GetTutorial().FilterAction(event) != 0 || PControl::ActionPerformed(event) != 0)
    {
        return 1;
    }
    const PString& source = event->GetSrcName();
    if (source == "Close")
    {
        // Deletes this view: nothing of it may be touched afterwards.
        m_island->CloseEntityView(true);
        return 1;
    }
    // Worked out again at the click instead of relying on the button's state, since the turn or
    // the tile may have changed after the last UpdateState.
    Player* const player = ActingPlayer();
    const int32_t index = player != nullptr ? TileIndex(*player) : -1;
    if (source == "ColonistAdd" || source == "ColonistRemove")
    {
        if (index >= 0)
        {
            if (source == "ColonistAdd")
            {
                AddColonist(*player, index);
            }
            else
            {
                RemoveColonist(*player, index);
            }
        }
        // The click counts as handled even when it could not act, so nobody else receives it.
        return 1;
    }
    // Only the current player's own Hacienda draws; the rule test runs inside UseHacienda.
    const Building* const building = GetBuilding();
    if (source == "Activate" && index >= 0 && building != nullptr && building->id == Hacienda)
    {
        screens::CurrentGame()->UseHacienda();
    }
    return 0;
}

// A lifted guest comes before ordinary placement. Lift on the Guesthouse, open another tile and
// press add: the guest moves there and the mode ends. On a full tile the mode stays on and no
// colonist is placed either.
void EntityView::AddColonist(Player& player, int32_t index)
{
    Doc& doc = *GetDoc();
    if (IsGuestMoveArmed(player))
    {
        // One move per arming; a tile without room leaves the guest waiting for another tile.
        if (TileTakesGuest(index))
        {
            // Disarmed before the move, so whatever the move triggers already finds the mode off.
            doc.GuesthouseMode = false;
            MoveGuest(index);
        }
        return;
    }
    // An arming the rules no longer allow is dropped: the click is an ordinary one.
    doc.GuesthouseMode = false;
    if (!IsMayorTurn())
    {
        return;
    }
    Game& game = *doc.GetGame();
    if (m_isBuilding)
    {
        game.OccupyBuilding(index);
    }
    else
    {
        game.OccupyPlantation(index);
    }
}

// On the Guesthouse outside the Mayor phase the button lifts a guest: the next "ColonistAdd" on
// another tile of the same player moves it there.
void EntityView::RemoveColonist(Player& player, int32_t index)
{
    if (CanLiftGuest(player))
    {
        // Nothing in the game changes yet; only the flag is set. UpdateCell shows it by
        // highlighting the occupied circles.
        GetDoc()->GuesthouseMode = true;
        return;
    }
    if (!IsMayorTurn())
    {
        return;
    }
    Game& game = *screens::CurrentGame();
    if (m_isBuilding)
    {
        game.VacateBuilding(index);
    }
    else
    {
        game.VacatePlantation(index);
    }
}

// Hands on the game's own result; AddColonist has already asked TileTakesGuest and does not use
// it.
int EntityView::MoveGuest(int32_t index)
{
    Game& game = *screens::CurrentGame();
    return m_isBuilding ? game.MoveGuestToBuilding(index) : game.MoveGuestToPlantation(index);
}

void EntityView::UpdateCell(PCellInfo* cell)
{
    const Building* const building = GetBuilding();
    const Plantation* const plantation = GetPlantation();
    const int32_t colonists = building != nullptr
                                  ? building->colonists
                                  : (plantation != nullptr ? plantation->occupied : 0);
    // Occupied places fill from the left: two colonists enable cells 0 and 1 and leave cell 2
    // disabled. A plantation's occupied value is used as its count, and without a tile every cell
    // is disabled.
    const bool enabled = static_cast<int32_t>(cell->index) < colonists;
    const Doc* const doc = GetDoc();
    cell->control->Enable(enabled);
    cell->control->Highlight(enabled && IsGuesthouse() && doc != nullptr && doc->GuesthouseMode);
}

// Relies on the states set by UpdateCell. With two slots and one colonist, cell 0 shows the "a"
// picture, cell 1 the plain one for a free place, and cell 2 nothing at all.
void EntityView::RenderCell(PCellInfo* cell)
{
    const Building* const building = GetBuilding();
    const Plantation* const plantation = GetPlantation();
    int32_t places = 0;
    if (building != nullptr)
    {
        // A building has as many places as slots, a plantation or quarry one, a forest none.
        places = building->slots;
    }
    else if (plantation != nullptr && plantation->type != PlantationForest)
    {
        places = 1;
    }
    if (static_cast<int32_t>(cell->index) >= places)
    {
        return;
    }
    const uint32_t state = cell->control->GetState();
    const char* mark = "a";
    // Disabled is tested first, so an empty place never looks like a lifted guest.
    if ((state & PCS_DISABLED) != 0)
    {
        mark = "";
    }
    else if ((state & PCS_HIGHLIGHTED) != 0)
    {
        mark = "b";
    }
    PString picture;
    picture.Format("menu3d_colonists/kolo01%s.png", mark);
    screens::Sprite(picture, PVector2(cell->rect.x1, cell->rect.y1));
}

// Unlike the tile view this one always stands at the same place, whichever plantation is in
// question.
ForestView::ForestView(PControl* parent, CloseUpHost* island)
    : PControl(parent, NAME, ForestViewRect), m_island(island)
{
    SetMask(FOREST_MASK);
    CreateWnd("lua/ForestView.lua");
}

ForestView::~ForestView() = default;

void ForestView::UpdateState()
{
    PControl::UpdateState();
    const Game* const game = screens::CurrentGame();
    const Player* const player = game != nullptr ? game->currentPlayer : nullptr;
    // The plantation under discussion is taken to be the last in the current player's list, the
    // one added most recently.
    const Plantation* const newest = player != nullptr && !player->plantations.IsEmpty()
                                         ? player->plantations.GetTail()
                                         : nullptr;
    const int32_t type = newest != nullptr ? newest->type : -1;
    auto* const picture = static_cast<PStatic*>(GetDescendant("Plantation"));
    // The picture is loaded only when the type changes. With no plantation the type is -1, which
    // fails the range test and leaves the last picture standing.
    if (picture == nullptr || type == m_shownType || !IsPlantationType(type))
    {
        return;
    }
    PString file;
    file.Format("plan_m_%s.png", PlantationLooks[type].suffix);
    picture->SetBmp(file);
    // Noted only after the picture has really been set, so a call that found no control tries
    // again next time.
    m_shownType = type;
}

void ForestView::Render()
{
    screens::Sprite(FOREST_BACKGROUND, GetOrigin());
    PControl::Render();
}

// The choice is the current local player's and only while it is pending: an answer that comes
// after a network update settled it closes the view and changes nothing.
int ForestView::ActionPerformed(PActionEvent* event)
{
    if (GetTutorial().FilterAction(event) != 0 || PControl::ActionPerformed(event) != 0)
    {
        return 1;
    }
    const PString& source = event->GetSrcName();
    // A picture and its arrow give the same answer, so each choice has two source names.
    const bool keep = source == "Plantation" || source == "PlantationArrow";
    const bool forest = source == "Forest" || source == "ForestArrow";
    if (!keep && !forest)
    {
        return 0;
    }
    Game* const game = screens::CurrentGame();
    if (game != nullptr && game->forestChoicePending != 0 && IsLocalTurn(game->currentPlayer))
    {
        // Keeping the plantation simply ends the turn. The cast discards UseForestHouse's result,
        // because both arms of the conditional must have type void.
        keep ? game->EndTurn() : static_cast<void>(game->UseForestHouse());
    }
    // Deletes this view: nothing of it may be touched afterwards.
    m_island->CloseForestView();
    return 1;
}
