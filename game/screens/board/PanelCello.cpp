/*
 * Runs the right half of the board: role cards, plantation offer, ships, wharves, trading places
 * and supplies. The constructor takes the controls from a script and adds the item grids and two
 * blinking frames, which the other methods mostly find again by name. UpdateState works out
 * whether the viewed seat is on turn here and hands that to the helpers that enable cards, fill in
 * the numbers and show the frames. ActionPerformed makes the same turn check for a click, then
 * sends it by its source and the current phase to ChooseRole, TradeAction, CaptainAction or the
 * document. The game's rules have the last word on each move, so a control that looks enabled is
 * no proof that its move is allowed.
 */
#include "game/screens/board/PanelCello.h"

#include <cstdio>

#include "Core/PButton.h"
#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PRenderHelper.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardSounds.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/PanelText.h"
#include "game/screens/tutorial/TutorialController.h"

namespace
{
const PRect PanelRect(512, 0, 1024, 768);
constexpr uint32_t ROLE_NAME_FONT_SIZE = 12;
constexpr uint32_t ROLE_NAME_MIN_FONT_SIZE = 8;
constexpr float ROLE_NAME_MARGIN = 5.0f;

constexpr const char* MASK_2D = "cello_mask.png";
constexpr const char* MASK_3D = "menu3d/interface_3d_prawe_tlo_mask.png";
constexpr const char* BACKGROUND_3D = "menu3d/interface_3d_prawe_tlo.png";
// One script lays out both: the 3D background repeats the board's fields at the same places.
constexpr const char* SCRIPT = "lua/PanelCello.lua";

constexpr const char* SHIP_GRIDS[SHIP_COUNT] = {"Ship1", "Ship2", "Ship3"};
const PVector2 ShipPositions[SHIP_COUNT] = {PVector2(291, 147), PVector2(282, 197),
                                            PVector2(263, 247)};
const PVector2 BarrelCell(30, 32);
const PVector2 OfferCell(40, 40);
constexpr const char* WHARF_GRID = "Wharf";
constexpr const char* SMALL_WHARF_GRID = "SmallWharf";
constexpr const char* TRADING_HOUSE_GRID = "TradingHouse";
constexpr const char* TRADING_POST_GRID = "TradingPost";
constexpr const char* WHARF_COUNT = "WharfGoodQty";
// The Wharf cell shows up to this many barrels itself.
constexpr int32_t WHARF_BARRELS_SHOWN = 8;

// The card number of each role's pictures.
constexpr int RoleCardNumbers[ROLE_COUNT] = {1, 2, 3, 4, 6, 9, 7, 8};
// Where the doubloons lying on a card are drawn, from the card's corner.
const PVector2 DoubloonOffset(48, 48);
const PVector2 DoubloonCountOffset(62, 51);
constexpr const char* DOUBLOON_PICTURE = "dublon_maly.png";
constexpr uint32_t DOUBLOON_FONT_SIZE = 14;
constexpr const char* MAYOR_SOUND = "sound/mayor.wav";
constexpr const char* PRODUCE_SOUND = "sound/produce.wav";

// A child the layout does not have is passed over, so callers need not check for it first.
void ShowChild(PControl& owner, const char* child, bool shown)
{
    if (PControl* const control = owner.GetDescendant(child))
    {
        control->Show(shown);
    }
}

// Adds up the barrels of all kinds. ChooseRole compares two of these sums to learn whether the
// craftsman phase brought the viewed seat anything.
int CountGoods(const Player& player)
{
    int count = 0;
    for (const int32_t barrels : player.goods)
    {
        count += barrels;
    }
    return count;
}

// The topmost control above this one: the root window manager in the program.
PControl* RootOf(PControl* control)
{
    while (control->GetParent() != nullptr)
    {
        control = control->GetParent();
    }
    return control;
}
} // namespace

// The grids get this panel as their parent and their names as their identity: the names come back
// as the source of click events and serve for lookups, so both uses must change together with
// them.
PanelCello::PanelCello(PControl* parent, int layout3D)
    : PControl(parent, NAME, PanelRect), m_layout3D(layout3D)
{
    SetMask(layout3D != 0 ? MASK_3D : MASK_2D);
    CreateWnd(SCRIPT);
    const Doc* const doc = GetDoc();
    const Game* const game = doc != nullptr ? doc->GetGame() : nullptr;
    new ItemGrid(this, OFFER_GRID, PVector2(220, 406), OFFER_SLOTS, 1, OfferCell,
                 IK_PLANTATION_OFFER, 0, MS_NONE, false);
    for (int s = 0; s < SHIP_COUNT; ++s)
    {
        // The ship's capacity sets the number of cells in its row: a ship for 5 barrels gets 5
        // cells. Without a game the row has none.
        const int capacity = game != nullptr ? game->ships[s].capacity : 0;
        new ItemGrid(this, SHIP_GRIDS[s], ShipPositions[s], capacity, 1, BarrelCell, IK_SHIP, 0,
                     MS_NONE, false);
    }
    new ItemGrid(this, WHARF_GRID, PVector2(211, 297), 1, 1, BarrelCell, IK_WHARF, 0, MS_NONE,
                 false);
    new ItemGrid(this, SMALL_WHARF_GRID, PVector2(351, 297), GOOD_COUNT, 1, BarrelCell,
                 IK_SMALL_WHARF, 0, MS_NONE, false);
    new ItemGrid(this, TRADING_HOUSE_GRID, PVector2(250, 343), TRADING_HOUSE_PLACES, 1, BarrelCell,
                 IK_TRADING_HOUSE, 0, MS_NONE, false);
    m_tradingPost = new ItemGrid(this, TRADING_POST_GRID, PVector2(385, 343), 1, 1, BarrelCell,
                                 IK_TRADING_POST, 0, MS_NONE, false);
    // Both frames lie over things the player clicks, the role cards and the offer, so they are
    // made unpickable to leave the clicks to what is below.
    m_phaseFrame = new PStatic(this, "PhaseFrame", PVector2(197, 453), "fazy_frame.png", nullptr);
    m_phaseFrame->Pickable(0);
    m_plantFrame = new PStatic(this, "PlantFrame", PVector2(192, 376), "plant_frame.png", nullptr);
    m_plantFrame->Pickable(0);
}

PanelCello::~PanelCello() = default;

// Picks a size from 8 to 12 for the name and returns it. The margin comes off both sides: a card
// 80 wide leaves 80 - 2 * 5 = 70 for the text. DrawRoleName sets no font of its own and relies on
// the one selected here.
uint32_t SetRoleNameFont(PFontObjMgr& fonts, const char* name, float cardWidth)
{
    const screens::TextPlace place{ROLE_NAME_FACE,
                                   0,
                                   ROLE_NAME_FONT_SIZE,
                                   ROLE_NAME_MIN_FONT_SIZE,
                                   cardWidth - 2.0f * ROLE_NAME_MARGIN,
                                   0.0f,
                                   false};
    return screens::FitText(fonts, name, place).size;
}

// The role's name on the card's lower band, in the size that fits the card at the display's size.
static void DrawRoleName(PFontObjMgr& fonts, const char* key, const PRect& card, bool enabled)
{
    const CString name = GetLocalizedText(key);
    SetRoleNameFont(fonts, name, card.x2 - card.x1);
    // The middle of the card: edges at 600 and 680 give x = 640. The text is centred on this point
    // both ways.
    const PVector2 at((card.x1 + card.x2) / 2.0f, card.y1 + ROLE_NAME_CENTRE);
    fonts.DrawTextA(name, static_cast<int32_t>(at.x), static_cast<int32_t>(at.y),
                    enabled ? BuildingText : DisabledBuildingText, 0, PFONT_HALIGN_CENTER,
                    PFONT_VALIGN_MIDDLE, 1.0f, 1.0f);
}

// The order makes the layers: the 3D background goes below everything, then the base class draws
// the panel, and the role names and doubloons come last so that the cards do not cover them.
void PanelCello::Render()
{
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (m_layout3D != 0 && IsVisible() && helper != nullptr)
    {
        helper->DrawSprite2D(BACKGROUND_3D, GetOrigin(), PRGBA::WHITE, 0);
    }
    PControl::Render();
    const Doc* const doc = GetDoc();
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (!IsVisible() || doc == nullptr || helper == nullptr)
    {
        return;
    }
    const Game& game = *doc->GetGame();
    for (int r = 0; r < ROLE_COUNT; ++r)
    {
        PControl* const card = GetDescendant(RoleKeyNames[r]);
        if (card == nullptr || !card->IsVisible())
        {
            // A role without a visible card gets neither a name nor doubloons, so a layout may
            // leave some cards out.
            continue;
        }
        const PRect rect = card->GetAbsoluteRect(card->GetRect());
        const PVector2 corner(rect.x1, rect.y1);
        if (fonts != nullptr)
        {
            DrawRoleName(*fonts, RoleKeyNames[r], rect, (card->GetState() & PCS_DISABLED) == 0);
        }
        if (game.roleDoubloons[r] <= 0)
        {
            continue;
        }
        // Both offsets count from the card's corner: for a card at (700, 460) the picture goes to
        // (748, 508) and the centre of the number to x = 762, with y = 511.
        helper->DrawSprite2D(DOUBLOON_PICTURE, corner + DoubloonOffset, PRGBA::WHITE, 0);
        if (fonts != nullptr)
        {
            // A font of its own: the count must not depend on what was drawn before it.
            fonts->SetFont("Tahoma", DOUBLOON_FONT_SIZE, PFONT_BOLD);
            const PVector2 at = corner + DoubloonCountOffset;
            fonts->DrawTextA(NumberText(game.roleDoubloons[r]), static_cast<int32_t>(at.x),
                             static_cast<int32_t>(at.y), PhaseBonus, 0, PFONT_HALIGN_CENTER, 0,
                             1.0f, 1.0f);
        }
    }
}

// Brings the whole panel in line with the game as it stands now. Nothing is carried over from the
// last call, so a change made elsewhere shows at the next one.
void PanelCello::UpdateState()
{
    PControl::UpdateState();
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    const Game& game = *doc->GetGame();
    const bool viewedTurn = IsLocalTurn(GetViewedPlayer());
    UpdateRoles(game, viewedTurn);
    if (PControl* const pass = GetDescendant(PASS))
    {
        // While the game waits for the go-ahead, "Pass" works whoever's turn it is; otherwise the
        // viewed seat must be on turn here. ActionPerformed follows the same rule.
        pass->Enable(game.CanEndTurn() && (game.awaitingGoAhead || viewedTurn));
    }
    UpdateSupplies(game);
    // A selected island holds back the frames unless the side panel is open. This affects the
    // prompts only; clicks are not tested against it.
    const bool canAct = (doc->SelectedIsland == -1 || doc->SidePanelOpen) && viewedTurn;
    UpdateFrames(game, canAct);
    GetTutorial().OnLoop(this);
    const Player* const current = game.currentPlayer;
    if (PControl* const menu = GetDescendant(BUILDING_MENU))
    {
        // Goes by the current player, not the viewed one, and stops once something has been built
        // this turn.
        menu->AlphaBlink(current != nullptr && current->GetSeatType() == SeatLocalHuman &&
                         game.phase == RoleBuilder && !game.builtThisTurn && !game.awaitingGoAhead);
    }
    if (PControl* const pass = GetDescendant(PASS))
    {
        pass->AlphaBlink(game.awaitingGoAhead != 0);
    }
}

void PanelCello::UpdateRoles(const Game& game, bool viewedTurn)
{
    for (int r = 0; r < ROLE_COUNT; ++r)
    {
        auto* const card = dynamic_cast<PButton*>(GetDescendant(RoleKeyNames[r]));
        if (card == nullptr)
        {
            continue;
        }
        char image[16];
        // The number is padded to two digits and a negative roleCards entry adds a "c": role 4 has
        // card number 6, so its picture is "f_06.png" or "f_06c.png".
        std::snprintf(image, sizeof(image), "f_%2.2d%s.png", RoleCardNumbers[r],
                      game.roleCards[r] < 0 ? "c" : "");
        // The picture is set only when its name differs from the one in place, as this runs at
        // every update and the name seldom changes.
        if (card->GetBmpDisabled() == nullptr ||
            card->GetBmpDisabled()->GetTextureName() != static_cast<const char*>(image))
        {
            card->SetBmpDisabled(image);
        }
        // The card being played keeps its lit face whoever chose it; choosing it again does
        // nothing, as the rules refuse a taken card.
        const bool played = game.phase == r;
        card->Check(played);
        card->Highlight(played);
        // A phase of -1 matches no card, so between roles each card depends on the rules and on
        // the viewed seat being on turn.
        card->Enable(played || (game.CanChooseRole(r) && viewedTurn));
    }
}

// The current player's occupied buildings decide which wharves show, while the grids are filled
// for the acting seat's index. Without a current player both wharves and the count are hidden.
void PanelCello::UpdateSupplies(const Game& game)
{
    const Player* const current = game.currentPlayer;
    const bool wharf = current != nullptr && current->HasOccupied(Wharf);
    ShowChild(*this, WHARF_GRID, wharf);
    ShowChild(*this, WHARF_COUNT, wharf);
    ShowChild(*this, SMALL_WHARF_GRID, current != nullptr && current->HasOccupied(SmallWharf));
    for (const char* grid : {WHARF_GRID, SMALL_WHARF_GRID})
    {
        if (auto* const wharfGrid = dynamic_cast<ItemGrid*>(GetDescendant(grid)))
        {
            wharfGrid->SetPlayer(game.actingPlayer);
        }
    }
    // The number appears only when the cell cannot show all barrels: 8 leave the text empty, 9
    // show "9". Setting the empty text also clears an old number.
    SetChildText(*this, WHARF_COUNT,
                 current != nullptr && current->wharfBarrels > WHARF_BARRELS_SHOWN
                     ? NumberText(current->wharfBarrels)
                     : CString());
    SetChildText(*this, "VPChipsQty", NumberText(game.vpChipSupply));
    SetChildText(*this, "ColonistsEuropeQty", NumberText(game.colonistSupply));
    SetChildText(*this, "ColonistsShipQty", NumberText(game.colonistShip));
    for (int g = 0; g < GOOD_COUNT; ++g)
    {
        char name[16];
        // The labels count from 1 and the goods from 0, so good 0 goes to "SupplyGoods1".
        std::snprintf(name, sizeof(name), "SupplyGoods%d", g + 1);
        SetChildText(*this, name, NumberText(game.goodsSupply[g]));
    }
}

void PanelCello::UpdateFrames(const Game& game, bool canAct)
{
    // Phase -1 means that no role is being played, the only time a card can be chosen. The
    // blinking is switched off along with the frame.
    const bool choosing = canAct && game.phase == -1 && !game.gameOver && !game.awaitingGoAhead;
    m_phaseFrame->Show(choosing);
    m_phaseFrame->AlphaBlink(choosing);
    // The offer blinks only while it holds a tile the seat may take: an estate with room facing an
    // empty offer has nothing to click there.
    const bool planting = canAct && game.phase == RoleSettler && !game.forestChoicePending &&
                          !game.awaitingGoAhead && game.CanTakeAnyPlantation();
    m_plantFrame->Show(planting);
    m_plantFrame->AlphaBlink(planting);
}

// A click acts only for the seat whose turn it is on this computer, and while the game waits for
// the go-ahead only "Pass" acts. Every move is tested right before it is applied.
int PanelCello::ActionPerformed(PActionEvent* event)
{
    if (GetTutorial().FilterAction(event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    if (source == BUILDING_MENU)
    {
        // Stands ahead of the turn check, so the buildings can be looked at during another seat's
        // turn. The window is opened on the root control, not inside this panel.
        OpenScreen(GetScreenLinks().buildingMenu, RootOf(this), 0);
        return 1;
    }
    Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return 0;
    }
    Game& game = *doc->GetGame();
    Player* const viewed = GetViewedPlayer();
    const bool viewedTurn = IsLocalTurn(viewed);
    // The click is used up here unless the game waits for the go-ahead, which "Pass" below must
    // still be able to give.
    if (!viewedTurn && !game.awaitingGoAhead)
    {
        return 1;
    }
    if (PControl::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (event->GetID() != AE_ACTION_PERFORMED)
    {
        return 0;
    }
    // Has to come before the next check, which drops every other click while the game waits.
    if (source == PASS)
    {
        if (game.CanEndTurn())
        {
            game.EndTurn();
        }
        return 1;
    }
    // A click can get past the first turn check only because the game waits, so the turn is tested
    // again before a move is made for the viewed seat.
    if (game.awaitingGoAhead || !viewedTurn)
    {
        return 1;
    }
    const int role = RoleIndexFromKey(source);
    if (role != -1)
    {
        return ChooseRole(game, *viewed, role);
    }
    // A place on the board reacts only in its own phase: a click on a ship in the trader phase
    // falls through and returns 0.
    switch (game.phase)
    {
    case RoleSettler:
        if (source == OFFER_GRID)
        {
            doc->PlantAt(static_cast<int>(event->GetSrcExt()), true);
            return 1;
        }
        break;
    case RoleTrader:
        if (source == TRADING_HOUSE_GRID || source == TRADING_POST_GRID)
        {
            TradeAction(game, *viewed, source);
            return 1;
        }
        break;
    case RoleCaptain:
        // Only the question whether the source names a ship matters here, so no index is asked
        // for; CaptainAction looks it up itself.
        if (ShipIndexFromName(source, nullptr) != nullptr || source == WHARF_GRID ||
            source == SMALL_WHARF_GRID)
        {
            CaptainAction(game, source);
            return 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

// Returns 1 in every case, so a click on a card goes no further even when the role is refused. The
// phase is started only after the rules have accepted the choice.
int PanelCello::ChooseRole(Game& game, Player& viewed, int role)
{
    if (!game.CanChooseRole(role))
    {
        return 1;
    }
    if (role == RoleMayor)
    {
        PlayBoardSample(MAYOR_SOUND);
    }
    else if (role == RoleProspector1 || role == RoleProspector2)
    {
        PlayBoardSample(screens::MONEY_SOUND);
    }
    // Must be counted before the role is chosen and the phase started, or goods produced there
    // would already be included. A sum going from 3 to 5 plays the sound; one that stays at 3 is
    // silent.
    const int goodsBefore = CountGoods(viewed);
    if (!game.ChooseRole(role))
    {
        return 1;
    }
    game.StartPhase();
    if (role == RoleCraftsman && CountGoods(viewed) > goodsBefore)
    {
        PlayBoardSample(PRODUCE_SOUND);
    }
    return 1;
}

// The trading house takes the good selected in the acting seat's goods panel; the trading post
// too, and only a good the seat holds.
void PanelCello::TradeAction(Game& game, Player& viewed, const char* source)
{
    Doc& doc = *GetDoc();
    const int g = doc.GetSelectedGood(game.actingPlayer);
    // The range is tested first because g then indexes the goods, and without a usable selection
    // there is no good to trade.
    if (g < 0 || g >= GOOD_COUNT || viewed.goods[g] <= 0)
    {
        return;
    }
    const bool house = PString(source) == TRADING_HOUSE_GRID;
    // The trading house is asked about this very good, the trading post only whether it can be
    // used at all. For the post, the test above is what makes sure the seat holds the good.
    if (house ? !game.CanSell(g) : !game.CanUseTradingPost())
    {
        return;
    }
    const int32_t before = viewed.doubloons;
    if (!(house ? game.Sell(g) : game.SellTradingPost(g)))
    {
        return;
    }
    // The sound goes with the money, not with the sale: a sale that leaves the doubloons unchanged
    // is silent but still resets the delay.
    if (viewed.doubloons > before)
    {
        PlayBoardSample(screens::MONEY_SOUND);
    }
    doc.ResetAiDelay();
}

// Loads the selected good onto the place clicked: a ship, the Wharf or the Small Wharf. Sound and
// delay depend on the move's own result, so a refused load changes neither.
void PanelCello::CaptainAction(Game& game, const char* source)
{
    Doc& doc = *GetDoc();
    Player* const current = game.currentPlayer;
    const int g = doc.GetSelectedGood(game.actingPlayer);
    if (current == nullptr || g < 0 || g >= GOOD_COUNT)
    {
        return;
    }
    // Filled in by ShipIndexFromName when the source names a ship; for the two wharves the lookup
    // returns null and the tests below take over.
    int ship = -1;
    if (ShipIndexFromName(source, &ship) != nullptr)
    {
        if (game.CanLoadShip(current, g, ship) && game.LoadShip(g, ship))
        {
            PlayBoardSample(screens::LOAD_SOUND);
            doc.ResetAiDelay();
        }
        return;
    }
    if (PString(source) == WHARF_GRID)
    {
        // The check does not include the good, so whether this good can be shipped is settled by
        // the result of ShipWithWharf.
        if (game.CanUseWharf(current) && game.ShipWithWharf(g))
        {
            PlayBoardSample(screens::LOAD_SOUND);
            doc.ResetAiDelay();
        }
        return;
    }
    if (game.CanAddToSmallWharf(current, g) && game.AddToSmallWharf(current, g))
    {
        PlayBoardSample(screens::LOAD_SOUND);
        // The seat may go on loading the Small Wharf while it holds goods.
        if (!current->HasGoods())
        {
            doc.ResetAiDelay();
        }
    }
}
