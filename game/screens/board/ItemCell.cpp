/*
 * Draws one cell of an item grid, keeps its enabled and highlighted flags current and supplies its
 * tooltip. The grid's kind picks the branch in Render, UpdateState and GetToolTip, and the cell's
 * index says which tile, barrel, building or table row is meant. Game data is read afresh from the
 * current game, the document and the grid on each call; the cell itself remembers the seat it last
 * drew, for the fade. UpdateState turns the rules into flags and grid selection, and the drawing
 * code reads those flags back to choose pictures and frames. The name fitting for the results and
 * high scores gives the names of one table a common size.
 */
#include "game/screens/board/ItemCell.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PRenderHelper.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/HighScores.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/PanelText.h"

namespace
{
// Indexed by plantation type. The picture numbers do not follow the type order: type 0 uses "02"
// and type 4 uses "01", so a new type needs its entry at its own index.
const char* const PlantationSuffixes[PLANTATION_TYPE_COUNT] = {"02", "05", "03", "04",
                                                               "01", "06", "07"};
// Indexed by the good's number; these are text keys for tooltip titles. Barrel pictures are not
// named from here but from the number plus one.
const char* const GoodKeys[GOOD_COUNT] = {"Corn", "Indigo", "Sugar", "Tobacco", "Coffee"};
// Indexed by place minus one, so the winner's stored 1 reads "1st".
const char* const PlaceKeys[5] = {"1st", "2nd", "3rd", "4th", "5th"};

// Board position shown by each cell of the standard purchase menu.
constexpr int StandardMenuPositions[ItemCell::STANDARD_MENU_CELLS] = {
    0, 1, 6, 9, 10, 14, 2, 3, 11, 8, 7, 15, 4, 5, 13, 12, 16, 17, 18, 19, 20, 21, 22};
// Building type shown by each cell of the purchase menu in choice mode.
constexpr int ChoiceMenuTypes[ItemCell::CHOICE_MENU_CELLS] = {
    6,  9,  10, 14, 23, 24, 25, 26, 11, 8,  7,  15, 27, 28, 29, 30,
    13, 12, 16, 17, 31, 32, 33, 34, 18, 19, 20, 21, 22, 35, 36};

constexpr uint32_t STYLE_BOLD = 1;
constexpr uint32_t COUNT_FONT_SIZE = 18;
constexpr uint32_t TABLE_FONT_SIZE = 24;
const PRGBA ResultsColour(0.75f, 0.66f, 0.35f, 1.0f);
const PRGBA LeaderColour(1.0f, 0.95f, 0.68f, 1.0f);
const PRGBA HighScoreColour(0.27f, 0.62f, 0.79f, 1.0f);

// Draws in whatever font was set last, so each caller sets its font first. Positions lose their
// fraction, 12.9 becoming 12, and without a font manager nothing is drawn.
void Text(const char* text, const PVector2& p, const PRGBA& colour, PFONT_HALIGN horizontal,
          PFONT_VALIGN vertical)
{
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (fonts != nullptr)
    {
        fonts->DrawTextA(text, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), colour, 0,
                         horizontal, vertical, 1.0f, 1.0f);
    }
}

// The colonists of an estate tile stand on its circles, which the tile's picture draws from 4 in,
// clear of its frame, 15 apart.
const PVector2 EstateFigureOrigin(4, 24);
// With the origin at x 4, three colonists stand at x 4, 19 and 34 within the tile.
constexpr float ESTATE_FIGURE_STEP = 15.0f;

// The high-score row: the name from the left, the score and the place right-aligned.
constexpr float HIGH_SCORE_NAME_X = 10.0f;
// Both this and the place's x are right edges, so the score grows leftwards towards the name. That
// is why the name's room depends on the width of the score.
constexpr float HIGH_SCORE_SCORE_X = 225.0f;
constexpr float HIGH_SCORE_PLACE_X = 270.0f;
// Space kept between a name and its score.
constexpr float HIGH_SCORE_NAME_GAP = 8.0f;
constexpr float HIGH_SCORE_ROW_HEIGHT = 29.0f;
// A long name shrinks to this size before it is cut: the smallest other text of the high-score
// screen, the labels of its buttons.
constexpr uint32_t TABLE_NAME_MIN_FONT_SIZE = 20;
// A results column's name keeps this much from the column's sides (the leader's picture starts 2
// in), and has the band above the leader's crown (from 40 down) for one or two lines.
constexpr float RESULTS_NAME_MARGIN = 4.0f;
constexpr float RESULTS_NAME_HEIGHT = 38.0f;
// The smallest other text the results always show: the names of the rows (the note under a tie,
// smaller, shows only then).
constexpr uint32_t RESULTS_NAME_MIN_FONT_SIZE = 16;
// The choice stays in the shared font manager until the next call. Code that lets a helper draw or
// measure in other sizes has to set its own font again afterwards.
void SetFont(const char* face, uint32_t size, uint32_t style)
{
    if (PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr())
    {
        fonts->SetFont(face, size, style);
    }
}

// Gives -1 without a document or a player, the same value the callers compare against for no
// selected good.
int SelectedGood(const Player* player)
{
    const Doc* const doc = GetDoc();
    return doc != nullptr && player != nullptr ? doc->GetSelectedGood(player->seatId) : -1;
}

// Reads back the flag that UpdateState set through Highlight, which is how the rules reach the
// drawing code.
bool Highlighted(const PControl& control)
{
    return (control.GetState() & PCS_HIGHLIGHTED) != 0;
}

bool Disabled(const PControl& control)
{
    return (control.GetState() & PCS_DISABLED) != 0;
}

// Adds up barrels of every kind. The results use the sum, together with the doubloons, as the
// tie-break number.
int GoodsSum(const Player& player)
{
    int sum = 0;
    for (const int32_t barrels : player.goods)
    {
        sum += barrels;
    }
    return sum;
}

int BonusSum(const Player& player)
{
    return player.guildHallBonus + player.residenceBonus + player.fortressBonus +
           player.customsHouseBonus + player.cityHallBonus + player.cloisterBonus;
}

PString Localized(const char* key)
{
    return PString(static_cast<const char*>(GetLocalizedText(key)));
}

// Joins the two parts into one text key: "Harbor" with ".ListTip" looks up "Harbor.ListTip". The
// key must not be null, so callers test BuildingKey or the plantation type first.
PString LocalizedTip(const char* key, const char* suffix)
{
    return Localized(PString(key) + suffix);
}
} // namespace

// Takes face and size from the configuration: the prefix "BuildingText" reads
// "BuildingText.font.name" and "BuildingText.font.size". The limits apply to the configured size,
// and grow is added after them. Without a configuration the font set before stays in use.
void ItemCell::SetTileFont(const char* prefix, uint32_t grow, uint32_t style)
{
    PConfig* const config = PCore::GetInstance().GetConfig();
    if (config == nullptr)
    {
        return;
    }
    const PString name = config->GetString((PString(prefix) + ".font.name"), 0);
    // The player's own configuration may name any number: a size the renderer cannot make a
    // glyph sheet for would end the program, and one of 0 would draw no text at all.
    const uint32_t size =
        std::max(MIN_TILE_FONT_SIZE, config->GetCount(PString(prefix) + ".font.size",
                                                      MIN_TILE_FONT_SIZE, MAX_TILE_FONT_SIZE));
    SetFont(name, size + grow, style);
}

// The rectangle is left empty because Render asks the grid for the cell's place on each draw. The
// grid pointer is used without a check throughout, so the cell must not outlive its grid.
ItemCell::ItemCell(ItemGrid* grid, int index)
    : PControl(grid, nullptr, PRect::EMPTY), m_grid(grid), m_index(index)
{
}

ItemCell::~ItemCell() = default;

// Gives the name from which both picture files and text keys are built. Harbour is the exception
// to the name table, since its pictures and texts go by "Harbor". Null for a type out of range,
// which callers use as their validity test before indexing other building tables.
const char* ItemCell::BuildingKey(int type)
{
    if (type < 0 || type >= BUILDING_COUNT)
    {
        return nullptr;
    }
    return type == Harbour ? "Harbor" : BuildingNameTable[type];
}

// The two menus map their cells differently. In the standard menu cell 2 stands for board position
// 6, and the game's layout says which building lies there; in the choice menu cell 2 is directly
// building type 10. Other grid kinds, an index past the table, or a standard menu without a game
// give -1.
int ItemCell::MenuBuildingType() const
{
    const Game* const game = screens::CurrentGame();
    if (m_grid->GetKind() == IK_PURCHASE && m_index >= 0 && m_index < STANDARD_MENU_CELLS &&
        game != nullptr)
    {
        return game->boardLayout[StandardMenuPositions[m_index]];
    }
    if (m_grid->GetKind() == IK_PURCHASE_CHOICE && m_index >= 0 && m_index < CHOICE_MENU_CELLS)
    {
        return ChoiceMenuTypes[m_index];
    }
    return -1;
}

// Opacity rises with the animation counter until it reaches aiDelay: a counter of 125 with a delay
// of 500 gives 0.25, and anything past 500 stays at 1. A delay of zero or less, or no options,
// shows the picture in full at once and keeps the division away from zero.
float ItemCell::FadeAlpha() const
{
    const GameOptions* const options = GetOptions();
    if (options == nullptr || options->aiDelay <= 0)
    {
        return 1.0f;
    }
    return std::min(GetAnimCounterVal() / static_cast<float>(options->aiDelay), 1.0f);
}

// Restarts the fade when the cell begins to show another seat. It has to run before FadeAlpha in
// the same draw, or the new seat's picture would appear for one frame with the old counter.
void ItemCell::FollowSeat(int seat)
{
    if (seat != m_shownSeat)
    {
        ResetAnimCounterVal(0.0f);
        m_shownSeat = seat;
    }
}

// The drawing helpers dereference the current game without testing it, so they rely on the check
// made here and should be reached through this method.
void ItemCell::Render()
{
    PControl::Render();
    if (!IsVisible() || screens::CurrentGame() == nullptr)
    {
        return;
    }
    // The grid knows the cell's rectangle; p is its top left corner in absolute coordinates, and
    // the helpers place their pictures and texts as offsets from it.
    const PRect cell = GetAbsoluteRect(m_grid->GetCellRect(static_cast<uint32_t>(m_index)));
    const PVector2 p(cell.x1, cell.y1);
    const Game& game = *screens::CurrentGame();
    const Player* const current = game.currentPlayer;
    switch (m_grid->GetKind())
    {
    case IK_PLANTATION_OFFER:
        RenderOffer(p);
        break;
    case IK_PLANTATIONS:
        RenderPlantation(p);
        break;
    case IK_BUILDINGS:
        if (const Player* const player = m_grid->GetPlayer())
        {
            if (const Building* const b = ListElementAt(player->buildings, m_index))
            {
                // Reached only when a building is there to draw. A cell that last drew for seat 1
                // and is empty for seat 2 therefore starts its fade when a building is first drawn
                // in it for seat 2.
                FollowSeat(m_grid->GetSeat());
                RenderBuilding(p, b->id);
            }
        }
        break;
    case IK_TOWN:
        RenderTown(p);
        break;
    case IK_SHIP:
    {
        // The grid's name tells which ship it shows. Starting from -1 and testing the range below
        // keeps a name that yields no index from reaching into game.ships.
        int ship = -1;
        ShipIndexFromName(m_grid->GetName(), &ship);
        if (ship >= 0 && ship < SHIP_COUNT)
        {
            const Ship& s = game.ships[ship];
            // Barrels fill the ship from cell 0: with a load of 3, cells 0 to 2 show the good and
            // the later ones get -1, the empty place.
            RenderBarrel(p, m_index < s.load ? s.good : -1);
        }
        break;
    }
    case IK_WHARF:
    {
        // The wharf shown is the current player's; between turns, with no current player, it
        // counts as empty.
        const int n = current != nullptr ? current->wharfBarrels : 0;
        RenderBarrel(p, m_index < n ? current->wharfGood : -1);
        RenderCount(p, n);
        break;
    }
    case IK_TRADING_HOUSE:
        RenderBarrel(p, m_index < TRADING_HOUSE_PLACES ? game.tradingHouse[m_index] : -1);
        break;
    case IK_GOODS:
        RenderGoods(p);
        break;
    case IK_PURCHASE:
        if (m_index < STANDARD_MENU_CELLS && MenuBuildingType() >= 0)
        {
            RenderBuilding(p, MenuBuildingType());
        }
        break;
    case IK_PURCHASE_CHOICE:
        if (m_index < CHOICE_MENU_CELLS)
        {
            RenderBuilding(p + PVector2(1, 1), MenuBuildingType());
        }
        break;
    case IK_RESULTS:
        RenderResults();
        break;
    case IK_SMALL_WHARF:
    {
        // Here the cell index is itself the good. Three barrels of good 2 draw that good's barrel
        // in cell 2 with a 3 on it, while a good with no barrels draws an empty place.
        const int n =
            current != nullptr && m_index < GOOD_COUNT ? current->smallWharfBarrels[m_index] : 0;
        RenderBarrel(p, n != 0 ? m_index : -1);
        RenderCount(p, n);
        break;
    }
    case IK_TRADING_POST:
        // Without an occupied trading post the cell stays blank, without even the shadow of an
        // empty place.
        if (current != nullptr && current->HasOccupied(TradingPost))
        {
            RenderBarrel(p, game.tradingPostGood);
        }
        break;
    case IK_HIGH_SCORES:
        RenderHighScore(p);
        break;
    case IK_SAVES:
    case IK_OWNER_DRAWN:
        break;
    }
}

// File numbers start at 1, so good 0 is "becz_01_cien.png". Any value that is not a good, -1 by
// custom, draws the empty place. The highlight frame comes last so that it lies over either
// picture.
void ItemCell::RenderBarrel(const PVector2& p, int good)
{
    if (IsGood(good))
    {
        char name[32];
        std::snprintf(name, sizeof(name), "becz_%2.2d_cien.png", good + 1);
        screens::Sprite(name, p);
    }
    else
    {
        screens::Sprite("becz_shadow.png", p);
    }
    if (Highlighted(*this))
    {
        screens::Sprite("becz_shadow_frame.png", p);
    }
}

// Zero is left out, so an empty place carries no number. Call it after RenderBarrel, since the
// number is drawn on top of the barrel.
void ItemCell::RenderCount(const PVector2& p, int count)
{
    if (count == 0)
    {
        return;
    }
    SetFont("Tahoma", COUNT_FONT_SIZE, STYLE_BOLD);
    Text(NumberText(count), p + PVector2(13, 25), PublicText, PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP);
}

void ItemCell::RenderOffer(const PVector2& p)
{
    const Game& game = *screens::CurrentGame();
    // The index is tested before the offer is read, and a slot without a plantation type draws
    // nothing.
    const int type = m_index < OFFER_SLOTS ? game.plantationOffer[m_index] : -1;
    if (!IsPlantationType(type))
    {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "plan_m_%s.png", PlantationSuffixes[type]);
    screens::Sprite(name, p);
    // While the game waits for the go-ahead the frame is held back, even if UpdateState has
    // highlighted the cell.
    if (Highlighted(*this) && !game.awaitingGoAhead)
    {
        screens::Sprite("ramka_plan_m.png", p);
    }
    if (type == PlantationQuarry)
    {
        const PRect cell = GetAbsoluteRect(m_grid->GetCellRect(static_cast<uint32_t>(m_index)));
        SetFont("Tahoma", COUNT_FONT_SIZE, STYLE_BOLD);
        // The tile on show is counted along with the pile: with 4 quarries left in the pile the
        // number reads 5.
        Text(NumberText(game.plantationPile[PlantationQuarry] + 1),
             PVector2(cell.x2 - 4, cell.y2 - 2), PublicText, PFONT_HALIGN_RIGHT,
             PFONT_VALIGN_BOTTOM);
    }
}

void ItemCell::RenderPlantation(const PVector2& p)
{
    Game& game = *screens::CurrentGame();
    const Player* const player = m_grid->GetPlayer();
    const Plantation* const plantation =
        player != nullptr ? ListElementAt(player->plantations, m_index) : nullptr;
    if (plantation == nullptr || !IsPlantationType(plantation->type))
    {
        return;
    }
    // Must come before FadeAlpha is read for the tile below, so that changing to another seat's
    // island fades its tiles in from the start.
    FollowSeat(m_grid->GetSeat());
    const bool current = player == game.currentPlayer;
    // The suffix picks the tile's picture: none for an unoccupied tile, "a" for an occupied one,
    // "b" for one whose colonist the current player may sell now. The rule is asked only for the
    // current player's own tiles.
    const char* state = "";
    if (plantation->occupied)
    {
        state = current && game.CanSellPlantationColonist(m_index) ? "b" : "a";
    }
    char name[32];
    std::snprintf(name, sizeof(name), "plan_d_%s%s.png", PlantationSuffixes[plantation->type],
                  state);
    screens::Sprite(name, p, PRGBA(1.0f, 1.0f, 1.0f, FadeAlpha()));
    // While the forest choice is open, the last tile in the current player's list carries a small
    // framed forest picture, drawn in full strength even if the tile below is still fading in.
    if (game.forestChoicePending && current && m_index == player->GetPlantationCount() - 1)
    {
        screens::Sprite("plan_m_07.png", p + PVector2(23, 23));
        screens::Sprite("ramka_plan_m.png", p + PVector2(23, 23));
    }
}

void ItemCell::RenderTown(const PVector2& p)
{
    const Doc& doc = *GetDoc();
    const Player* const player = m_grid->GetPlayer();
    // Colonists fill the town from cell 0: with 2 of them, cells 0 and 1 draw and cell 2 stays
    // blank.
    if (player == nullptr || player->townColonists <= m_index)
    {
        return;
    }
    const int seat = player->seatId;
    // Grey is the fallback. A highlighted colonist takes "b" whatever the seat; otherwise the main
    // player, the selected opponent, the selected island and the acting player get the coloured
    // picture.
    const char* state = "a_desaturated";
    if (Highlighted(*this))
    {
        state = "b";
    }
    else if (seat == doc.MainPlayer || seat == doc.SelectedOpponent || seat == doc.SelectedIsland ||
             seat == doc.GetGame()->actingPlayer)
    {
        state = "a";
    }
    char name[32];
    std::snprintf(name, sizeof(name), "kolo_01%s.png", state);
    // The grid's alpha is multiplied into the cell's own colour, so the figures fade together with
    // their grid.
    PRGBA colour = GetColor();
    colour.a *= m_grid->GetAlpha();
    screens::Sprite(name, p, colour);
}

void ItemCell::RenderGoods(const PVector2& p)
{
    const Doc& doc = *GetDoc();
    const int seat = m_grid->GetSeat();
    const bool shown = seat >= 0 && (seat == doc.GamePlayer || seat == doc.MainPlayer ||
                                     seat == doc.SelectedOpponent);
    // With an island selected the goods are drawn whatever the grid's seat; without one, the seat
    // has to be the game player, the main player or the selected opponent.
    if (!shown && doc.SelectedIsland < 0)
    {
        return;
    }
    char name[48];
    std::snprintf(name, sizeof(name), "becz_%2.2d_%s.png", m_index + 1,
                  Highlighted(*this) ? "podswietlenie_cien" : "cien");
    screens::Sprite(DebugMode && Disabled(*this) ? "becz_shadow.png" : name, p);
    const Game& game = *doc.GetGame();
    // In the storage step UpdateGoods highlights just the goods the local player holds and must
    // give up, so the highlight alone decides where this mark goes.
    if (game.phase == RoleCaptain && game.storageStep && Highlighted(*this))
    {
        screens::Sprite("becz_rotting.png", p);
    }
}

void ItemCell::RenderBuilding(const PVector2& p, int type)
{
    // Stops an unknown type before either drawing method uses it as an index into the building
    // tables or formats a null key into a file name.
    if (BuildingKey(type) == nullptr)
    {
        return;
    }
    if (m_grid->GetKind() == IK_BUILDINGS)
    {
        RenderEstateBuilding(p, type);
    }
    else
    {
        RenderMenuBuilding(p, type);
    }
}

// Looks the building up again by cell index, because the type passed in does not tell how many
// colonists work there. The pictures fade in with FadeAlpha; the name is drawn in full strength
// from the start.
void ItemCell::RenderEstateBuilding(const PVector2& p, int type)
{
    Game& game = *screens::CurrentGame();
    const Doc& doc = *GetDoc();
    const Player* const player = m_grid->GetPlayer();
    const Building* const building =
        player != nullptr ? ListElementAt(player->buildings, m_index) : nullptr;
    if (building == nullptr)
    {
        return;
    }
    const char* const key = BuildingKey(type);
    const PRGBA faded(1.0f, 1.0f, 1.0f, FadeAlpha());
    char name[64];
    std::snprintf(name, sizeof(name), "b_%s_s.png", key);
    screens::Sprite(name, p, faded);

    SetTileFont("IslandBuildingText");
    Text(GetLocalizedText(key), p + PVector2(3, 53), IslandBuildingText, PFONT_HALIGN_LEFT,
         PFONT_VALIGN_TOP);

    const bool current = player == game.currentPlayer;
    // Figures change their picture when a click could move them: the rules allow selling this
    // building's colonist, or the guesthouse is in use. The index passed is the building's
    // position in the player's list, not its type.
    const bool sellable = current && (game.CanSellBuildingColonist(m_index) ||
                                      (type == Guesthouse && doc.GuesthouseMode));
    for (int c = 0; c < building->colonists; ++c)
    {
        screens::Sprite(sellable ? "ludek_bud_a.png" : "ludek_bud.png",
                        p + EstateFigureOrigin + PVector2(ESTATE_FIGURE_STEP * c, 0), faded);
    }
    const bool hacienda =
        type == Hacienda && building->colonists > 0 && game.CanUseHacienda() && current;
    // The frame invites the player to start using the guesthouse, so it goes once GuesthouseMode
    // is on; from then on the changed figures above show the state instead.
    const bool guesthouse =
        type == Guesthouse && current && game.CanUseGuesthouse(player) && !doc.GuesthouseMode;
    if (hacienda || guesthouse)
    {
        screens::Sprite("hacienda_frame.png", p - PVector2(4, 4));
    }
}

void ItemCell::RenderMenuBuilding(const PVector2& p, int type)
{
    Game& game = *screens::CurrentGame();
    const char* const key = BuildingKey(type);
    // UpdateState cleared or set this flag through UpdatePurchase; here it turns picture, texts
    // and name strips to their greyed form together.
    const bool disabled = Disabled(*this);
    char name[64];
    std::snprintf(name, sizeof(name), "b_%s%s.png", key, disabled ? "_d" : "");
    screens::Sprite(name, p);
    if (Highlighted(*this))
    {
        screens::Sprite("building_frame.png", p - PVector2(1, 2));
    }
    const PRGBA colour = disabled ? DisabledBuildingText : BuildingText;
    SetTileFont("BuildingText");
    Text(GetLocalizedText(key), p + PVector2(3, 67), colour, PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP);
    // A shortfall is printed as a negative number, so 3 doubloons missing read "-3", larger and
    // bold. When nothing is missing the place stays empty.
    const int missing = game.GetMissingMoney(type);
    if (missing != 0)
    {
        SetTileFont("BuildingText", 4, STYLE_BOLD);
        Text(NumberText(-missing), p + PVector2(103, 64), colour, PFONT_HALIGN_LEFT,
             PFONT_VALIGN_TOP);
    }
    if (m_grid->GetKind() == IK_PURCHASE)
    {
        // One name strip for each copy still in supply, 17 apart downwards: with 2 copies left
        // they stand at y 2 and 19. The loop ends at the starting number of copies, which bounds
        // the strips even if the supply were larger.
        for (int k = 0; k < BuildingStartCopies[type]; ++k)
        {
            if (k >= game.buildingSupply[type])
            {
                continue;
            }
            // Reuses the buffer of the main picture, which has been drawn by now; code added below
            // must not expect the first file name in it.
            std::snprintf(name, sizeof(name), "b_%s_l.png", key);
            screens::Sprite(disabled ? "b_buildingname_l_d.png" : name,
                            p + PVector2(-26.0f, 2.0f + 17 * k));
        }
    }
    const Building& definition = BuildingDefinitionTable[type];
    SetTileFont("BuildingValues");
    Text(NumberText(definition.vp), p + PVector2(16, 19), colour, PFONT_HALIGN_CENTER,
         PFONT_VALIGN_TOP);
    Text(NumberText(definition.cost), p + PVector2(36, 19), colour, PFONT_HALIGN_CENTER,
         PFONT_VALIGN_TOP);
    // Marks the buildings on offer with a colonist while the current player has an occupied
    // university. The statue is left out, as are disabled tiles and the choice menu.
    if (m_grid->GetKind() == IK_PURCHASE && !disabled && type != Statue &&
        game.currentPlayer != nullptr && game.currentPlayer->HasOccupied(University))
    {
        screens::Sprite("ludek_bud.png", p + PVector2(3, 35));
    }
}

// Tells whether a seat's column shows doubloons and goods as well. The seat must equal the
// leader's total, and a second seat must have that total too. With totals 50, 50 and 45 the first
// two columns show the extra rows and the third does not; with 50, 48 and 45 none does. Debug mode
// shows them in each column.
bool ItemCell::ShowsTieBreak(const Game& game, int seat)
{
    if (DebugMode)
    {
        return true;
    }
    // The leader is the last seat in seat order that leads.
    int leader = -1;
    for (int s = 0; s < game.playerCount; ++s)
    {
        leader = game.IsLeader(s) ? s : leader;
    }
    const Player* const best = game.GetPlayer(leader);
    const Player* const player = game.GetPlayer(seat);
    if (best == nullptr || player == nullptr || player->totalVP != best->totalVP)
    {
        return false;
    }
    // The leader is skipped because it always matches its own total; without that, a sole winner
    // would count as tied.
    for (int s = 0; s < game.playerCount; ++s)
    {
        if (s != leader && game.GetPlayer(s)->totalVP == best->totalVP)
        {
            return true;
        }
    }
    return false;
}

void ItemCell::RenderResults()
{
    const Game& game = *screens::CurrentGame();
    // Each column of the results is one seat, so the cell index serves as the seat number.
    const int seat = m_index;
    const Player* const player = game.GetPlayer(seat);
    if (player == nullptr)
    {
        return;
    }
    const PRect cell = GetAbsoluteRect(m_grid->GetCellRect(static_cast<uint32_t>(m_index)));
    SetFont(CaptionFontFace, TABLE_FONT_SIZE, 0);
    PRGBA colour = ResultsColour;
    // The leader's picture goes down before the texts, so that name and numbers lie on top of it.
    if (game.IsLeader(seat))
    {
        char name[40];
        std::snprintf(name, sizeof(name), "menu_wyniki/t_pl%2.2d.png", seat + 1);
        screens::Sprite(name, PVector2(cell.x1, cell.y1) + PVector2(2, 2));
        colour = LeaderColour;
    }
    const float x = cell.GetCenter().x;
    const float top = cell.y1;
    if (PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr())
    {
        // Every column's name in the size the longest needs.
        const screens::TextPlace place = ResultsNamePlace(cell.GetWidth());
        std::vector<screens::PlacedText> row;
        // Names are gathered for all seats, not just this one, because the common size depends on
        // the longest. The list runs from seat 0 to the first seat without a player, so indexing
        // it by seat below relies on the seats being filled without a gap.
        for (int other = 0; game.GetPlayer(other) != nullptr; ++other)
        {
            row.push_back({ShownPlayerName(game, other), place});
        }
        const std::vector<screens::FittedLines> names = screens::FitRow(*fonts, row);
        screens::DrawFitted(*fonts, names[static_cast<size_t>(seat)], place, x,
                            top + RESULTS_NAME_MIDDLE, colour, PFONT_HALIGN_CENTER);
        // Fitting and drawing the name may leave a smaller size set; the numbers below need the
        // full table size again.
        SetFont(CaptionFontFace, TABLE_FONT_SIZE, 0);
    }

    const bool tieRows = ShowsTieBreak(game, seat);
    // Numbers are right-aligned 10 past the column's middle so that their digits line up. The y
    // offsets below match the rows of the table, 52 apart from 63 to 271, with the total at 324.
    const PVector2 right(x + 10, top);
    Text(NumberText(player->vpChips), right + PVector2(0, 63), colour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_MIDDLE);
    Text(NumberText(player->buildingVP), right + PVector2(0, 115), colour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_MIDDLE);
    Text(NumberText(BonusSum(*player)), right + PVector2(0, 167), colour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_MIDDLE);
    // Without a tie the rows for doubloons and goods stay empty and the plain total closes the
    // column.
    if (!tieRows)
    {
        Text(NumberText(player->totalVP), right + PVector2(0, 324), colour, PFONT_HALIGN_RIGHT,
             PFONT_VALIGN_MIDDLE);
        return;
    }
    Text(NumberText(player->doubloons), right + PVector2(0, 219), colour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_MIDDLE);
    Text(NumberText(GoodsSum(*player)), right + PVector2(0, 271), colour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_MIDDLE);
    CString total;
    // Adds the tie-break sum in brackets: 52 points with 3 doubloons and 4 barrels read "52 (+7)".
    // The longer text is centred in the column instead of right-aligned.
    total.Format("%d (+%d)", player->totalVP, player->doubloons + GoodsSum(*player));
    Text(total, PVector2(x, top + 324), colour, PFONT_HALIGN_CENTER, PFONT_VALIGN_MIDDLE);
}

// The margin is taken off both sides: a column 120 wide leaves 112 for the name. The size may
// shrink from TABLE_FONT_SIZE down to the results' minimum.
screens::TextPlace ItemCell::ResultsNamePlace(float columnWidth)
{
    return {CaptionFontFace,
            0,
            TABLE_FONT_SIZE,
            RESULTS_NAME_MIN_FONT_SIZE,
            columnWidth - 2.0f * RESULTS_NAME_MARGIN,
            RESULTS_NAME_HEIGHT};
}

// The name gets what the score leaves over: with a score 60 wide, 225 - 10 - 60 - 8 = 147. The
// score has to be measured in the full table font, the one it is drawn in.
screens::TextPlace ItemCell::HighScoreNamePlace(float scoreWidth)
{
    return {CaptionFontFace,
            0,
            TABLE_FONT_SIZE,
            TABLE_NAME_MIN_FONT_SIZE,
            HIGH_SCORE_SCORE_X - HIGH_SCORE_NAME_X - scoreWidth - HIGH_SCORE_NAME_GAP,
            HIGH_SCORE_ROW_HEIGHT,
            false};
}

// Builds one entry for each place in the list, in order, so the result can be indexed by the row's
// cell index. A missing name goes in as empty text rather than being skipped, which would shift
// the rows after it.
std::vector<screens::FittedLines> ItemCell::FitHighScoreNames(PFontObjMgr& fonts, Doc& doc)
{
    // Each name ends before its own row's score, all in the size the longest needs.
    std::vector<screens::PlacedText> row;
    for (int index = 0; index < HighScoreTable::LIST_LENGTH; ++index)
    {
        const char* const entry =
            doc.HighScores.GetEntryName(index, doc.HighScorePlayers, doc.HighScoreEdition);
        // Set again on each pass because the score is measured right after, and its width is right
        // only in the font it will be drawn in.
        fonts.SetFont(CaptionFontFace, TABLE_FONT_SIZE, 0);
        const CString score = NumberText(
            doc.HighScores.GetEntryScore(index, doc.HighScorePlayers, doc.HighScoreEdition));
        row.push_back(
            {entry != nullptr ? entry : "", HighScoreNamePlace(screens::TextWidth(fonts, score))});
    }
    return screens::FitRow(fonts, row);
}

// The stored place is 1-based (the winner 1); any other value shows no place.
void ItemCell::RenderHighScore(const PVector2& p)
{
    Doc& doc = *GetDoc();
    const char* const entry =
        doc.HighScores.GetEntryName(m_index, doc.HighScorePlayers, doc.HighScoreEdition);
    CString score;
    CString place;
    // Without a name, score and place stay empty texts, so an unused row shows no stray numbers.
    if (entry != nullptr && entry[0] != '\0')
    {
        score = NumberText(
            doc.HighScores.GetEntryScore(m_index, doc.HighScorePlayers, doc.HighScoreEdition));
        const int extra =
            doc.HighScores.GetEntryExtra(m_index, doc.HighScorePlayers, doc.HighScoreEdition);
        if (extra >= 1 && extra <= 5)
        {
            place = GetLocalizedText(PlaceKeys[extra - 1]);
        }
    }
    // Has to precede the measuring below: both the row's middle and the score's width are taken in
    // this font.
    SetFont(CaptionFontFace, TABLE_FONT_SIZE, 0);
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (fonts == nullptr || entry == nullptr || entry[0] == '\0')
    {
        Text(entry != nullptr ? entry : "", p + PVector2(HIGH_SCORE_NAME_X, 0), HighScoreColour,
             PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP);
    }
    else
    {
        // A name in a smaller size stands level with the middle of the row's full-size texts.
        const float middle = p.y + screens::TextHeight(*fonts, "") / 2.0f;
        const screens::TextPlace place = HighScoreNamePlace(screens::TextWidth(*fonts, score));
        // Each row fits the whole list anew and takes its own line from it. Fitting just its own
        // name would give every row a different size.
        const std::vector<screens::FittedLines> names = FitHighScoreNames(*fonts, doc);
        screens::DrawFitted(*fonts, names[static_cast<size_t>(m_index)], place,
                            p.x + HIGH_SCORE_NAME_X, middle, HighScoreColour, PFONT_HALIGN_LEFT);
        // The score and place that follow are drawn in full size, whatever size the name ended in.
        SetFont(CaptionFontFace, TABLE_FONT_SIZE, 0);
    }
    Text(score, p + PVector2(HIGH_SCORE_SCORE_X, 0), HighScoreColour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_TOP);
    Text(place, p + PVector2(HIGH_SCORE_PLACE_X, 0), HighScoreColour, PFONT_HALIGN_RIGHT,
         PFONT_VALIGN_TOP);
}

// Puts the rules into the cell's flags. Viewed means the player whose board this computer shows:
// most pictures light up only while that player has the local turn, and the selected good is -1
// when none is chosen, which is tested before the rules are asked about it.
void ItemCell::UpdateState()
{
    PControl::UpdateState();
    Doc* const doc = GetDoc();
    Game* const game = doc != nullptr ? doc->GetGame() : nullptr;
    if (game == nullptr)
    {
        return;
    }
    const Player* const viewed = GetViewedPlayer();
    const bool viewedTurn = IsLocalTurn(viewed);
    const int selected = SelectedGood(viewed);
    switch (m_grid->GetKind())
    {
    case IK_PLANTATION_OFFER:
        Highlight(viewedTurn && game->CanTakePlantation(m_index));
        break;
    case IK_PLANTATIONS:
    case IK_BUILDINGS:
        // Estate tiles depend on the owner of this grid, not on the viewed player, so only the
        // board of the player with the local turn is enabled.
        Enable(IsLocalTurn(m_grid->GetPlayer()));
        break;
    case IK_TOWN:
        Highlight(viewedTurn && game->CanSellFreeColonist());
        break;
    case IK_SHIP:
    {
        int ship = -1;
        ShipIndexFromName(m_grid->GetName(), &ship);
        Highlight(viewedTurn && selected != -1 && ship >= 0 &&
                  game->CanLoadShip(viewed, selected, ship));
        break;
    }
    case IK_WHARF:
        Highlight(viewedTurn && selected != -1 && game->CanUseWharf(viewed));
        break;
    case IK_TRADING_HOUSE:
    {
        // Follows the good chosen by the acting player without asking for a local turn, so the
        // house lights up for other seats' sales too.
        const int good = doc->GetSelectedGood(game->actingPlayer);
        Highlight(game->currentPlayer != nullptr && good != -1 && game->CanSell(good));
        break;
    }
    case IK_GOODS:
        UpdateGoods();
        break;
    case IK_PURCHASE:
        UpdatePurchase();
        break;
    case IK_SMALL_WHARF:
        Highlight(viewedTurn && selected != -1 && game->CanAddToSmallWharf(viewed, selected));
        break;
    case IK_TRADING_POST:
        Highlight(game->currentPlayer != nullptr &&
                  doc->GetSelectedGood(game->actingPlayer) != -1 && game->CanUseTradingPost());
        break;
    default:
        break;
    }
}

// The selection mode belongs to the whole grid, and each menu cell sets it to the same value.
// Outside a local builder turn every cell is enabled, so the menu can be read without greyed
// tiles; while buying, just the buildings the rules allow stay enabled.
void ItemCell::UpdatePurchase()
{
    Game& game = *screens::CurrentGame();
    const bool buying =
        IsLocalTurn(GetViewedPlayer()) && game.phase == RoleBuilder && !game.builtThisTurn;
    m_grid->SetSelectionMode(buying ? MS_SINGLE : MS_NONE);
    const int type = MenuBuildingType();
    Enable(!buying || (type >= 0 && game.CanBuild(type)));
    Highlight(m_grid->IsSelected(m_index));
}

// Each cell is one good, but the selection is shared by the row. A cell whose own good can be used
// switches selection on; one whose good cannot must leave the mode alone in the trading and
// shipping branches, or it would undo what a neighbouring cell has set.
void ItemCell::UpdateGoods()
{
    Game& game = *screens::CurrentGame();
    const Player* const player = m_grid->GetPlayer();
    if (player == nullptr || m_index >= GOOD_COUNT)
    {
        return;
    }
    const bool current = player == game.currentPlayer;
    if (!current)
    {
        m_grid->SetSelectionMode(MS_NONE);
    }
    const bool localTurn = IsLocalTurn(player);
    const int good = m_index;
    const bool has = player->goods[good] > 0;
    switch (game.phase)
    {
    case RoleTrader:
    {
        // What may be sold is worked out for any current player, so the highlight also shows for a
        // remote or computer seat, while enabling the cell needs the local turn as well.
        const bool sellable = current && has && (game.CanSell(good) || game.CanUseTradingPost());
        Enable(sellable && localTurn);
        if (sellable)
        {
            m_grid->SetSelectionMode(MS_SINGLE);
        }
        // Before a choice every sellable good is lit; once one is selected, only that one stays
        // lit.
        Highlight(m_grid->GetSelectedIndex() != PMatrixCtrl::NO_INDEX ? m_grid->IsSelected(good)
                                                                      : sellable);
        break;
    }
    case RoleCraftsman:
    {
        const bool extra = localTurn && game.CanTakeExtraGood(good);
        Enable(extra);
        Highlight(extra);
        break;
    }
    case RoleCaptain:
    {
        if (!current)
        {
            Highlight(0);
            break;
        }
        if (game.storageStep)
        {
            // Nothing has to go, so the row takes no selection and shows no marks. Otherwise each
            // kind the player holds can be picked to be thrown away.
            if (!game.MustDiscard(player))
            {
                m_grid->SetSelectionMode(MS_NONE);
                Highlight(0);
                break;
            }
            Enable(has && localTurn);
            Highlight(has && localTurn);
            break;
        }
        // A good can leave the row by ship or by the small wharf; either way needs at least one
        // barrel of it.
        const auto shippable = [&](int g)
        {
            return player->goods[g] > 0 &&
                   (game.CanShipGood(player, g) || game.CanAddToSmallWharf(player, g));
        };
        const bool mine = shippable(good);
        if (mine)
        {
            m_grid->SetSelectionMode(MS_SINGLE);
            bool other = false;
            for (int g = 0; g < GOOD_COUNT; ++g)
            {
                other = other || (g != good && shippable(g));
            }
            // A sole choice is made for the player. If corn alone can be shipped, cell 0 selects
            // it; if indigo can go too, each of the two cells sees the other and neither is
            // selected.
            if (!other)
            {
                m_grid->SetSelected(static_cast<uint32_t>(good), 1);
            }
        }
        // Once the last barrel of the selected good is gone the selection must go too, or the
        // highlight rule below would keep the other shippable goods dark.
        if (!has && m_grid->IsSelected(good))
        {
            m_grid->ClearSelection();
        }
        Enable(mine && localTurn);
        Highlight(m_grid->GetSelectedIndex() != PMatrixCtrl::NO_INDEX ? m_grid->IsSelected(good)
                                                                      : mine);
        break;
    }
    default:
        // In the remaining phases the goods matter only to a current player in debt: at -2
        // doubloons the goods the black market takes are enabled and lit. With 0 or more, the row
        // is enabled but plain.
        if (!current || player->doubloons >= 0)
        {
            m_grid->SetSelectionMode(MS_NONE);
            Enable(1);
            Highlight(0);
        }
        else
        {
            const bool sale = game.CanSellGoodBlackMarket(good) != 0;
            Enable(sale);
            Highlight(sale);
        }
        break;
    }
}

// Returns 1 when the text and title were filled in here. A case that finds nothing to describe
// breaks out to the base control's tip, while a building whose text is empty returns 0.
int ItemCell::GetToolTip(const PVector2& point, PString& text, PString& title)
{
    Game* const game = screens::CurrentGame();
    if (game == nullptr)
    {
        return PControl::GetToolTip(point, text, title);
    }
    const Player* const player = m_grid->GetPlayer();
    const Player* const current = game->currentPlayer;
    // Null means no good, and set turns a null title key into an empty title.
    const auto goodKey = [](int good) { return IsGood(good) ? GoodKeys[good] : nullptr; };
    const auto set = [&](const char* textKey, const char* titleKey)
    {
        text = Localized(textKey);
        title = titleKey != nullptr ? Localized(titleKey) : PString();
        return 1;
    };
    switch (m_grid->GetKind())
    {
    case IK_PLANTATION_OFFER:
    {
        const int type = m_index < OFFER_SLOTS ? game->plantationOffer[m_index] : -1;
        text = Localized("PlantationSlots");
        // The text explains the offer in general; the title names the tile lying in this slot, if
        // there is one.
        title = IsPlantationType(type) ? LocalizedTip(PlantationKeyTable[type], ".Tip") : PString();
        return 1;
    }
    case IK_PLANTATIONS:
    {
        const Plantation* const plantation =
            player != nullptr ? ListElementAt(player->plantations, m_index) : nullptr;
        if (plantation == nullptr || !IsPlantationType(plantation->type))
        {
            break;
        }
        text = LocalizedTip(PlantationKeyTable[plantation->type], ".Tip");
        title = PString();
        return 1;
    }
    case IK_BUILDINGS:
    {
        // The building is found from the pointer's position within the grid, not from m_index. A
        // point outside the cells gives NO_INDEX, which must not reach the list.
        const uint32_t under = m_grid->IndexFromPt(point - m_grid->GetOrigin());
        const Building* const building =
            player != nullptr && under != PMatrixCtrl::NO_INDEX
                ? ListElementAt(player->buildings, static_cast<int32_t>(under))
                : nullptr;
        if (building == nullptr || BuildingKey(building->id) == nullptr)
        {
            break;
        }
        text = LocalizedTip(BuildingKey(building->id), ".Tip");
        title = PString();
        return text.IsEmpty() ? 0 : 1;
    }
    case IK_SHIP:
    {
        int ship = -1;
        ShipIndexFromName(m_grid->GetName(), &ship);
        // The load decides whether the ship's good is named, so an empty ship gets no title
        // whatever its good field holds.
        const bool loaded = ship >= 0 && ship < SHIP_COUNT && game->ships[ship].load > 0;
        return set("Ship", loaded ? goodKey(game->ships[ship].good) : nullptr);
    }
    case IK_WHARF:
        return set("Wharf", current != nullptr && current->wharfBarrels > 0
                                ? goodKey(current->wharfGood)
                                : nullptr);
    case IK_TRADING_HOUSE:
        return set("TradingHouse",
                   m_index < TRADING_HOUSE_PLACES ? goodKey(game->tradingHouse[m_index]) : nullptr);
    case IK_GOODS:
        // Where a press throws goods away the tip says so.
        return set(m_grid->PressDiscards() ? "PlayerGoods.Discard" : "PlayerGoods",
                   goodKey(m_index));
    case IK_PURCHASE:
    case IK_PURCHASE_CHOICE:
    {
        const char* const key = BuildingKey(MenuBuildingType());
        if (key == nullptr)
        {
            break;
        }
        // The menus use the long description and full name, unlike the estate, which shows the
        // ".Tip" text without a title.
        text = LocalizedTip(key, ".ListTip");
        title = LocalizedTip(key, ".LongName");
        return text.IsEmpty() ? 0 : 1;
    }
    case IK_SMALL_WHARF:
        return set("SmallWharf", current != nullptr && m_index < GOOD_COUNT &&
                                         current->smallWharfBarrels[m_index] > 0
                                     ? goodKey(m_index)
                                     : nullptr);
    case IK_TRADING_POST:
        // The explanation appears only when the current player has an occupied trading post; the
        // title names the good lying in it, if any.
        text = current != nullptr && current->HasOccupied(TradingPost)
                   ? Localized("TradingPostSlots")
                   : PString();
        title = goodKey(game->tradingPostGood) != nullptr
                    ? Localized(goodKey(game->tradingPostGood))
                    : PString();
        return 1;
    default:
        break;
    }
    return PControl::GetToolTip(point, text, title);
}
