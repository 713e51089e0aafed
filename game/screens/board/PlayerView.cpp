/*
 * Shows one seat's state in a panel and turns clicks on it into moves of the game. Each update
 * reads the seat's player afresh from the document's game, fills the script's named children with
 * it, and copies the selected good from the goods grid into the document. A press first goes to
 * the child controls, and the actions they raise come back through ActionPerformed, which filters
 * them by tutorial and turn before the current phase picks the move. The two derived panels run
 * their own layout scripts, draw their backgrounds before the shared part, and must call SetUpName
 * after the script has made the name control.
 */
#include "game/screens/board/PlayerView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PRenderHelper.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/board/BoardSounds.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/PanelText.h"
#include "game/screens/tutorial/TutorialController.h"

namespace
{
const PVector2 TownPosition(8, 46);
const PVector2 TownCell(20, 40);
// The town grid has this many cells, and UpdateCounts writes the colonist number only above it: 3
// colonists show no number, 4 show "4".
constexpr int TOWN_FIGURES = 3;
const PVector2 GoodsPosition(11, 87);
const PVector2 GoodsCell(32, 34);

const PRect MainRect(28, 242, 672, 302);
// This corner and the next one replace the small panel's grid positions. They lie within MainRect:
// the town grid starts 368 right of and 13 below its corner (28, 242).
const PVector2 MainTownCorner(396, 255);
const PVector2 MainGoodsCorner(492, 255);
const PVector2 MainBackgroundCorner(28, 243);
const PVector2 GoodsMaskPosition(11, 77);
constexpr float IDLE_PANEL_ALPHA = 0.6f;

constexpr uint32_t DEBUG_FONT_SIZE = 16;
const char* const DebugGoodNames[GOOD_COUNT] = {"Corn", "Indigo", "Sugar", "Tobacco", "Coffee"};

// Asks the device for the button's present state, so a release is noticed wherever the pointer is
// by then. Without an input system or a mouse the button counts as up.
bool LeftButtonDown()
{
    const PInput* const input = PCore::GetInstance().GetInput();
    PIMouseDevice* const mouse = input != nullptr ? input->GetMouseDevice() : nullptr;
    return mouse != nullptr && mouse->ButtonDown(0) != 0;
}

// The computer-level letters the debug overlay appends to a name.
const char* SeatTypeTag(int32_t type)
{
    switch (type)
    {
    case SeatLocalHuman:
        return " H";
    case SeatRemoteHuman:
        return " R";
    case SeatAiBeginner:
        return " AI-B";
    case SeatAiAmateur:
        return " AI-A";
    case SeatAiProfessional:
        return " AI-P";
    default:
        return " AI";
    }
}

// The seat's name as its panel shows it: in debug mode with the kind of seat after it.
CString PanelName(const Game& game, int seat)
{
    CString text = ShownPlayerName(game, seat);
    const Player* const player = game.GetPlayer(seat);
    if (PControl::DebugMode && player != nullptr)
    {
        text += SeatTypeTag(player->GetSeatType());
    }
    return text;
}
} // namespace

PlayerView::PlayerView(PControl* parent, const char* name, const PRect& rect, int seat)
    : PControl(parent, name, rect), m_seat(seat)
{
    m_town = new ItemGrid(this, TOWN_GRID, TownPosition, TOWN_FIGURES, 1, TownCell, IK_TOWN, seat,
                          MS_NONE, false);
    m_town->SetToolTipText("Meridel");
    m_goods = new ItemGrid(this, GOODS_GRID, GoodsPosition, GOOD_COUNT, 1, GoodsCell, IK_GOODS,
                           seat, MS_NONE, false);
    m_goods->SetToolTipText("PlayerGoods");
}

PlayerView::~PlayerView() = default;

void PlayerView::SetPlayer(int seat)
{
    // The seat is held in three places, here and in both grids, and they have to change together,
    // or the counts and the grids would show different players.
    m_seat = seat;
    m_town->SetPlayer(seat);
    m_goods->SetPlayer(seat);
}

Player* PlayerView::GetPlayerRecord() const
{
    const Doc* const doc = GetDoc();
    // Null when there is no document or the game has no player for this seat; callers test it
    // before using the game.
    return doc != nullptr ? doc->GetGame()->GetPlayer(m_seat) : nullptr;
}

bool PlayerView::IsActingSeat() const
{
    const Doc* const doc = GetDoc();
    return doc != nullptr && doc->GetGame()->actingPlayer == m_seat;
}

void PlayerView::SetChildImage(const char* child, const char* image)
{
    auto* const control = dynamic_cast<PStatic*>(GetDescendant(child));
    if (control == nullptr)
    {
        return;
    }
    const PSprite2D* const current = control->GetBmp();
    if (image == nullptr)
    {
        if (current != nullptr)
        {
            control->SetBmp(nullptr);
        }
        return;
    }
    // Called at every update, so the picture is set only when its name differs from the one
    // already shown.
    if (current == nullptr || current->GetTextureName() != image)
    {
        control->SetBmp(image);
    }
}

void PlayerView::UpdateState()
{
    PControl::UpdateState();
    Doc* const doc = GetDoc();
    Player* const player = GetPlayerRecord();
    // A player implies a document, so past this test the helpers below use GetDoc() without
    // testing it again.
    if (player == nullptr)
    {
        return;
    }
    const Game& game = *doc->GetGame();
    UpdateName();
    // The governor's flag is drawn in colour if the seat is any of these four, and desaturated
    // otherwise.
    const bool focus = m_seat == doc->MainPlayer || m_seat == doc->SelectedOpponent ||
                       m_seat == doc->SelectedIsland || m_seat == doc->GamePlayer;
    // The grid owns the selection and the document gets a copy at each update. An index outside
    // the goods, as when nothing is selected, is stored as -1.
    const uint32_t selected = m_goods->GetSelectedIndex();
    doc->SetSelectedGood(
        m_seat, selected < static_cast<uint32_t>(GOOD_COUNT) ? static_cast<int>(selected) : -1);
    UpdateCounts(*player);
    UpdateFlag(focus);
    UpdatePhase();
    // An OpponentView replaces this picture with one of its own right after this method returns.
    SetChildImage(VP_CHIP, IsActingSeat() && game.CanSellVPBlackMarket() ? "vp_upper_frame.png"
                                                                         : "vp_upper.png");
    GetTutorial().OnLoop(this);
    // The town blinks only while the acting seat still has colonists to place in the Mayor phase
    // and the game is not waiting for a go-ahead.
    m_town->AlphaBlink(game.phase == RoleMayor && IsActingSeat() && player->townColonists > 0 &&
                       !game.awaitingGoAhead);
}

void PlayerView::UpdateName()
{
    PControl* const name = GetDescendant("Name");
    if (name == nullptr)
    {
        return;
    }
    const Game& game = *GetDoc()->GetGame();
    const CString text = PanelName(game, m_seat);
    // The size stays 0 until SetUpName has found the name control; the text is then set without
    // fitting.
    if (m_nameSize == 0)
    {
        name->SetText(text);
    }
    else
    {
        // The panels of one row show their names in the size the longest needs.
        std::vector<CString> row;
        for (const int seat : RowSeats())
        {
            row.push_back(PanelName(game, seat));
        }
        // Every panel of the row measures the same list of names, so each arrives at the same size
        // without knowing the other panels. The script's size is the upper limit and
        // NAME_MIN_FONT_SIZE the lower one.
        const uint32_t size =
            screens::SharedControlSize(*name, row, m_nameSize, NAME_MIN_FONT_SIZE);
        // The shared size is passed for both limits, so a short name does not get a larger size
        // than its neighbours.
        screens::FitControlText(*name, text, size, size);
    }
    name->SetFontColor(m_seat == GetDoc()->GamePlayer ? PlayerNameHi : PlayerName);
}

void PlayerView::SetUpName()
{
    // The control comes from the layout script, so this has to run after CreateWnd.
    if (PControl* const name = GetDescendant("Name"))
    {
        name->TextWrapped(0);
        m_nameSize = name->GetFontDesc().size;
    }
}

void PlayerView::UpdateCounts(const Player& player)
{
    const Game& game = *GetDoc()->GetGame();
    SetChildText(*this, "DoubloonCount", NumberText(player.doubloons));
    SetChildText(*this, "ColonistCount",
                 player.townColonists > TOWN_FIGURES ? NumberText(player.townColonists)
                                                     : CString());
    // The reveal lasts only as long as the button is held; it ends here at the next update, since
    // no release event is handled for it.
    if (!LeftButtonDown())
    {
        m_chipReveal = 0;
    }
    // The number of chips is shown while the owner holds the button on the chip, in a network game
    // to the local human's own panel, and to everyone once the game is over. In all other cases
    // the text is emptied, which also removes a number shown before.
    const bool showChips = m_chipReveal != 0 ||
                           (screens::NetworkActive() && player.GetSeatType() == SeatLocalHuman) ||
                           game.gameOver != 0;
    SetChildText(*this, "VPChipCount", showChips ? NumberText(player.vpChips) : CString());
    for (int g = 0; g < GOOD_COUNT; ++g)
    {
        char name[16];
        // The controls are numbered from 1 and the goods from 0, so goods[0] goes to "GoodCount1".
        std::snprintf(name, sizeof(name), "GoodCount%d", g + 1);
        SetChildText(*this, name, NumberText(player.goods[g]));
    }
}

void PlayerView::UpdateFlag(bool focus)
{
    PControl* const flag = GetDescendant("Flag");
    if (flag == nullptr)
    {
        return;
    }
    const bool governor = GetDoc()->GetGame()->governor == m_seat;
    SetChildImage("Flag", governor ? (focus ? "gouv.png" : "gouv_desaturated.png") : nullptr);
    // The presence of a mask tells whether the flag was set up for the governor, so the mask is
    // changed only when the office moves to or from this seat.
    if (governor != (flag->GetMask() != nullptr))
    {
        flag->SetMask(governor ? "gouv_mask.png" : nullptr);
    }
    flag->SetToolTipText(governor ? "Governor" : "");
    flag->Show(governor);
}

void PlayerView::UpdatePhase()
{
    const Game& game = *GetDoc()->GetGame();
    // Finds the first role taken by this seat; if it holds more than one, only the lowest-numbered
    // is shown. Reaching the end means it has taken none, and the picture is removed.
    const int32_t* const taken = std::find(game.roleTaker, game.roleTaker + ROLE_COUNT, m_seat);
    if (taken == game.roleTaker + ROLE_COUNT)
    {
        SetChildImage("Phase", nullptr);
        return;
    }
    const int role = static_cast<int>(taken - game.roleTaker);
    char image[40];
    // Role 0 gives "ikona_f_01_sp.png" while its phase is being played and "ikona_f_01_n.png"
    // otherwise. Roles beyond RoleProspector1 share its picture number, but the test against the
    // phase uses the role itself, so only the card in play is marked.
    std::snprintf(image, sizeof(image), "ikona_f_%2.2d_%s.png",
                  std::min(role, static_cast<int>(RoleProspector1)) + 1,
                  role == game.phase ? "sp" : "n");
    SetChildImage("Phase", image);
}

void PlayerView::Render()
{
    PControl::Render();
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    const Doc* const doc = GetDoc();
    if (!DebugMode || fonts == nullptr || doc == nullptr)
    {
        return;
    }
    const int good = doc->GetSelectedGood(m_seat);
    char text[96];
    // Prints the document's selected good beside the grid's index, so a difference between the two
    // can be seen.
    std::snprintf(text, sizeof(text), "Doc::SelGood: %s; ctl index == %d",
                  good >= 0 && good < GOOD_COUNT ? DebugGoodNames[good] : "None",
                  static_cast<int>(m_goods->GetSelectedIndex()));
    const PRect rect = m_goods->GetAbsoluteRect(m_goods->GetRect());
    fonts->SetFont("Tahoma", DEBUG_FONT_SIZE, PFONT_BOLD);
    fonts->DrawTextA(text, static_cast<int32_t>(rect.x1 + 5), static_cast<int32_t>(rect.y1 - 15),
                     PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
}

void PlayerView::MousePressed(PMouseEvent* event)
{
    PControl::MousePressed(event);
    Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    const PVector2 point(event->GetX(), event->GetY());
    // The main seat is never made the selected opponent, so its strip can share this handler.
    if (PtInObject(point) && m_seat != doc->MainPlayer)
    {
        doc->SelectedOpponent = m_seat;
    }
    const PControl* const chip = GetDescendant(VP_CHIP);
    // Any press sets this anew, so one beside the chip ends a reveal. Only the acting seat, on the
    // computer whose turn it is, can uncover its chips.
    m_chipReveal = IsActingSeat() && IsLocalTurn(doc->GetGame()->currentPlayer) &&
                           chip != nullptr && chip->PtInObject(point)
                       ? 1
                       : 0;
}

// One click is one move, for the seat whose turn it is on this computer, and each move is tested
// right before it is applied: only the click (700) acts, never the selection change that the
// same press raised.
int PlayerView::ActionPerformed(PActionEvent* event)
{
    // The tutorial comes before every other test, so an action it takes never reaches the rules.
    if (GetTutorial().FilterAction(event) != 0)
    {
        return 1;
    }
    Player* const player = GetPlayerRecord();
    // When it is not this seat's turn on this computer the action is reported as handled, which
    // keeps it from being passed on as a move.
    if (!IsLocalTurn(player) || PControl::ActionPerformed(event) != 0)
    {
        return 1;
    }
    Game& game = *GetDoc()->GetGame();
    const PString source = event->GetSrcName();
    const bool click = event->GetID() == AE_ACTION_PERFORMED;
    // Events from the chip, the town and the goods count as handled even when no move was allowed;
    // only an unknown source returns 0 and is left to others.
    if (source == VP_CHIP)
    {
        if (click && game.CanSellVPBlackMarket())
        {
            game.SellVPBlackMarket();
        }
        return 1;
    }
    if (source == TOWN_GRID)
    {
        if (click && game.CanSellFreeColonist())
        {
            game.SellFreeColonist();
        }
        return 1;
    }
    if (source != GOODS_GRID)
    {
        return 0;
    }
    // The index is unsigned, so this one comparison also rejects a negative value that was
    // converted on the way.
    const uint32_t g = event->GetSrcExt();
    if (click && g < static_cast<uint32_t>(GOOD_COUNT))
    {
        ClickGood(*player, static_cast<int>(g));
    }
    return 1;
}

void PlayerView::ClickGood(Player& player, int g)
{
    Game& game = *GetDoc()->GetGame();
    // A debt comes before the phase: with -1 doubloons in the Captain phase a click offers the
    // good to the Black Market and never loads it on a ship.
    if (player.doubloons < 0)
    {
        if (game.CanSellGoodBlackMarket(g))
        {
            game.SellGoodBlackMarket(g);
        }
        return;
    }
    switch (game.phase)
    {
    case RoleCraftsman:
        ClickCraftsmanGood(game, g);
        break;
    case RoleTrader:
        ClickTraderGood(game, player, g);
        break;
    case RoleCaptain:
        ClickCaptainGood(game, g);
        break;
    default:
        break;
    }
}

// The phase ends once no extra good is left to take; with the Library the same good may be
// taken twice, so the good just taken counts too.
void PlayerView::ClickCraftsmanGood(Game& game, int g)
{
    // The rule is tested first and the move may still fail; in both cases the selection and the
    // phase stay as they are.
    if (!game.CanTakeExtraGood(g) || !game.TakeExtraGood(g))
    {
        return;
    }
    for (int j = 0; j < GOOD_COUNT; ++j)
    {
        if (game.CanTakeExtraGood(j))
        {
            return;
        }
    }
    // Without this the good would stay selected in the grid, and the next update would copy it
    // into the document again.
    m_goods->ClearSelection();
    game.EndPhase();
}

// A good that only one of the trading house and the trading post can take is sold there at once;
// with both or neither the side panel decides.
void PlayerView::ClickTraderGood(Game& game, Player& player, int g)
{
    const bool house = game.CanSell(g) != 0;
    // CanUseTradingPost knows nothing of the good clicked, so owning at least one is tested here.
    const bool post = game.CanUseTradingPost() != 0 && player.goods[g] > 0;
    // Equal values mean that both buyers or neither would take the good, and the click then does
    // nothing.
    if (house == post)
    {
        return;
    }
    const int32_t before = player.doubloons;
    if (!(house ? game.Sell(g) : game.SellTradingPost(g)))
    {
        return;
    }
    // A sale that brings no doubloons is made without the sound.
    if (player.doubloons > before)
    {
        PlayBoardSample(screens::MONEY_SOUND);
    }
    GetDoc()->ResetAiDelay();
}

// Outside the storage step a good that fits exactly one cargo ship (and no wharf) is loaded at
// once. The storage step is decided by the goods grid itself on the press.
void PlayerView::ClickCaptainGood(Game& game, int g)
{
    int32_t ship = -1;
    // The order matters: GetOnlyShipFor fills in the ship that the two calls after it use, and
    // LoadShip runs only when all tests before it passed.
    if (game.storageStep != 0 || !game.GetOnlyShipFor(g, &ship) ||
        !game.CanLoadShip(game.currentPlayer, g, ship) || !game.LoadShip(g, ship))
    {
        return;
    }
    PlayBoardSample(screens::LOAD_SOUND);
    GetDoc()->ResetAiDelay();
}

MainPlayerView::MainPlayerView(PControl* parent)
    : PlayerView(parent, NAME, MainRect, GetDoc() != nullptr ? GetDoc()->MainPlayer : 0)
{
    CreateWnd("lua/MainPlayerView.lua");
    // The base constructor has placed the grids for the small panel, so they are moved to the
    // strip's places here.
    GetTownGrid()->MoveTo(MainTownCorner);
    GetGoodsGrid()->MoveTo(MainGoodsCorner);
    SetUpName();
}

MainPlayerView::~MainPlayerView() = default;

void MainPlayerView::Render()
{
    const Doc* const doc = GetDoc();
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (doc != nullptr && helper != nullptr && IsVisible())
    {
        // Drawn before the base class, as the children would otherwise disappear under the
        // background. The sprite is drawn directly, not by a child, which is why the visibility is
        // tested above.
        helper->DrawSprite2D(doc->GetGame()->actingPlayer == doc->MainPlayer
                                 ? "p_00b_bezbeczek.png"
                                 : "p_00_bezbeczek_desat.png",
                             MainBackgroundCorner, PRGBA::WHITE, 0);
    }
    PlayerView::Render();
}

OpponentView::OpponentView(PControl* parent, const char* name, const PRect& rect, int seat)
    : PlayerView(parent, name, rect, seat)
{
    CreateWnd("lua/OpponentView.lua");
    PControl* const mask =
        new PStatic(this, GOODS_MASK, GoodsMaskPosition, nullptr, "goods_mask.png");
    // The mask lies over the goods grid, so it carries the same tooltip.
    mask->SetToolTipText("PlayerGoods");
    SetUpName();
}

OpponentView::~OpponentView() = default;

std::vector<int> OpponentView::RowSeats() const
{
    // The board shows every seat but the main one in a row of these panels.
    std::vector<int> seats;
    const Doc* const doc = GetDoc();
    // The seats are counted up to the first one without a player. With four players and main seat
    // 1 the result is 0, 2, 3; without a document it is empty.
    for (int seat = 0; doc != nullptr && doc->GetGame()->GetPlayer(seat) != nullptr; ++seat)
    {
        if (seat != doc->MainPlayer)
        {
            seats.push_back(seat);
        }
    }
    return seats;
}

void OpponentView::UpdateState()
{
    // The base class runs first because it sets a chip picture too, and the one chosen below has
    // to be the last.
    PlayerView::UpdateState();
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    const Game& game = *doc->GetGame();
    const bool acting = IsActingSeat();
    const bool active = GetSeat() == doc->SelectedOpponent || acting;
    if (PControl* const mask = GetDescendant(GOODS_MASK))
    {
        mask->Show(!active);
    }
    const char* chip = "vp.png";
    // A seat that is neither acting nor selected is greyed; the frame marks a chip the acting seat
    // can sell now.
    if (!active)
    {
        chip = "vp_desaturated.png";
    }
    else if (acting && game.CanSellVPBlackMarket())
    {
        chip = "vp_frame.png";
    }
    SetChildImage(VP_CHIP, chip);
}

void OpponentView::Render()
{
    const Doc* const doc = GetDoc();
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    const int32_t seats = doc != nullptr ? doc->GetGame()->playerCount : 0;
    if (doc != nullptr && helper != nullptr && !doc->SessionLost && seats > 0 && IsVisible())
    {
        // A seat neither shown nor selected gets the faded panel, dimmed: the names and counts
        // are dark ink, which the bare board under the panels would swallow.
        const bool shown = GetSeat() == doc->GamePlayer;
        PRGBA colour = PRGBA::WHITE;
        if (!shown && GetSeat() != doc->SelectedOpponent)
        {
            colour.a = IDLE_PANEL_ALPHA;
        }
        char image[40];
        // The picture number is the seat's distance from the main seat around the table. With 4
        // seats, main seat 2 and seat 0, -2 % 4 is -2 in C++, and adding 4 before the second
        // remainder makes it 2, giving "p_02". The test for seats > 0 above keeps the division
        // from being by zero.
        std::snprintf(image, sizeof(image), "p_%2.2d%s.png",
                      ((GetSeat() - doc->MainPlayer) % seats + seats) % seats,
                      shown ? "b_bezbeczek" : "a_bezbeczek_desat");
        helper->DrawSprite2D(image, GetOrigin(), colour, 0);
    }
    PlayerView::Render();
}

void OpponentView::MousePressed(PMouseEvent* event)
{
    Doc* const doc = GetDoc();
    // Selects the seat before the base class handles the press, so actions raised by that press
    // already find it selected. While plantation events are queued or a game change is reported,
    // this early step is left out and the base class selects the seat after its controls have had
    // the press.
    if (doc != nullptr && doc->GetGame()->plantationEvents.IsEmpty() && !doc->HasGameChanged() &&
        doc->SelectedOpponent != GetSeat())
    {
        doc->SelectedOpponent = GetSeat();
    }
    PlayerView::MousePressed(event);
}
