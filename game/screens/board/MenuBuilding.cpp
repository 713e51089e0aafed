/*
 * Runs the two windows built on a grid of building cells: the purchase menu of the builder phase
 * and the draft that fills the board layout before a game starts. In both, the grid's selected
 * index leads through its ItemCell to a building type, and OK or a double click in the grid acts
 * on it. The purchase menu tries to build and then gives way to the screen below. The draft stays
 * open from seat to seat: its loop picks for computer seats, counts down once nothing more can be
 * placed, starts the game and moves on to the board. On a network, picks and the start are
 * followed by sending the host's game state.
 */
#include "game/screens/board/MenuBuilding.h"

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "Core/PRenderHelper.h"
#include "crt/PRand.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/ChatInput.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardSounds.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/PanelText.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/tutorial/TutorialController.h"
#include "win32/Win32Time.h"

namespace
{
constexpr const char* CANCEL_BUTTON = "Cancel";
constexpr const char* FOREST_LABEL = "Forest";
constexpr const char* FORESTS_TEXT = "Forests";
constexpr const char* DOUBLOONS_TEXT = "Doubloons";
constexpr const char* QUARRIES_TEXT = "Quarries";
constexpr const char* PRIVILEGE_TEXT = "Privilege";
constexpr const char* PRIVILEGE_KEY = "Privilege";
constexpr const char* HINT_TEXT = "Hint";
// The draft has no Pass: its hint asks only for a building.
constexpr const char* HINT_KEY = "Hint.Draft";
constexpr const char* CHAT_BUTTON = "ChatButton";
constexpr const char* CHAT_EDIT = "Chat";
constexpr const char* CHAT_TEXT = "Dump";

// The placed mark sits in the lower right part of a draft cell.
const PVector2 PLACED_MARK_OFFSET(85, 50);
// The human's pick may put both the Hacienda and the Forest House on the board; a computer seat's
// never does.
constexpr int HUMAN_PICK = 1;
constexpr int COMPUTER_PICK = 0;

struct GridLayout
{
    PVector2 position;
    int columns;
    int rows;
    PVector2 cellSize;
    ItemKind kind;
};

// The purchase grid has 4 x 6 = 24 positions for 23 menu cells and the choice grid 4 x 8 = 32 for
// 31, so the last position of each lies beyond the menu. BuySelected and UpdateCell therefore
// check the index against the cell count as well as the type.
const GridLayout PURCHASE_GRID = {PVector2(90, 97), 4, 6, PVector2(157, 108), IK_PURCHASE};
const GridLayout CHOICE_GRID = {PVector2(80, 53), 4, 8, PVector2(150, 88), IK_PURCHASE_CHOICE};

// Two forests count as one quarry for the Forest House's owner.
constexpr int FORESTS_PER_QUARRY = 2;

bool IsHost()
{
    GameApp* const app = GetApp();
    return app != nullptr && app->GetSession().IsHost() != 0;
}

// Does nothing without a host whose network is active, so the draft can call it after a pick in a
// local game too.
void SendGameState()
{
    DocHost* const host = Doc::GetHost();
    if (host != nullptr && host->IsNetworkActive())
    {
        host->SendGameState();
    }
}

// The draft is over once every position is filled, or when no building fits a free one.
bool IsDraftOver(const Game& game)
{
    if (game.IsLayoutComplete())
    {
        return true;
    }
    for (int32_t type = 0; type < BUILDING_COUNT; ++type)
    {
        // Asked with the human's wider rule, so a building that only a human may place still keeps
        // the draft open when no computer seat could go on.
        if (game.CanDraftBuilding(type, HUMAN_PICK))
        {
            return false;
        }
    }
    return true;
}

// Gives -1 without a game or a viewed player. The constructor keeps the result in m_buyer, the
// seat that the purchase test and the counters go by.
int ViewedPlayerIndex()
{
    const Game* const game = screens::CurrentGame();
    const Player* const viewed = GetViewedPlayer();
    return game != nullptr && viewed != nullptr ? ListIndexOf(game->players, viewed) : -1;
}
} // namespace

MenuBuilding::MenuBuilding(PControl* parent, int choiceMode)
    : PWindow(parent, choiceMode != 0 ? CHOICE_NAME : NAME, PVector2::ZERO,
              choiceMode != 0 ? CHOICE_BACKGROUND : BACKGROUND),
      m_buyer(ViewedPlayerIndex())
{
    const GridLayout& layout = choiceMode != 0 ? CHOICE_GRID : PURCHASE_GRID;
    // CanBuyNow reads m_buyer, which the initializer list has already set. A purchase menu opened
    // when the seat cannot buy is for looking only; the draft starts selectable and its
    // UpdateState then sets the mode by whose turn it is.
    const EMatrixSelection mode = choiceMode != 0 || CanBuyNow() ? MS_SINGLE : MS_NONE;
    m_grid = new ItemGrid(this, GRID_NAME, layout.position, layout.columns, layout.rows,
                          layout.cellSize, layout.kind, 0, mode, true);
    CreateWnd(choiceMode != 0 ? CHOICE_SCRIPT : SCRIPT);
}

MenuBuilding::~MenuBuilding() = default;

int MenuBuilding::CanBuyNow()
{
    Game* const game = screens::CurrentGame();
    return game != nullptr && IsLocalTurn(game->GetPlayer(m_buyer)) && game->CanBuildAny() ? 1 : 0;
}

// Gives -1 for an index past the last cell and for a cell that shows no building. The cast relies
// on ItemGrid::SetSize, which fills the grid with ItemCells alone, in index order.
int MenuBuilding::CellBuildingType(uint32_t k) const
{
    if (k >= m_grid->GetDescendantCount())
    {
        return -1;
    }
    return static_cast<const ItemCell*>(m_grid->GetDescendants()[k])->MenuBuildingType();
}

// The grid's index is unsigned; one that matches no cell counts as no selection and becomes -1.
int MenuBuilding::SelectedCell() const
{
    const uint32_t selected = m_grid->GetSelectedIndex();
    return selected < m_grid->GetDescendantCount() ? static_cast<int>(selected) : -1;
}

bool MenuBuilding::InGrid(const PMouseEvent& event) const
{
    return m_grid->PtInObject(PVector2(event.GetX(), event.GetY())) != 0;
}

// The tutorial's turn comes last, after the OK button and the counters are up to date. The draft's
// override does not call this one, so it shows no counters and sets its OK button by its own rule.
void MenuBuilding::UpdateState()
{
    PWindow::UpdateState();
    PControl* const ok = GetDescendant(screens::OK_BUTTON);
    if (ok != nullptr)
    {
        ok->Enable(CanBuyNow());
    }
    const Game* const game = screens::CurrentGame();
    if (game != nullptr)
    {
        ShowCounters(*game);
    }
    GetTutorial().OnLoop(this);
}

void MenuBuilding::ShowCounters(const Game& game)
{
    // The forest label and count appear only when the Forest House is part of this game's layout.
    const int forestHouse = game.IsBuildingInLayout(ForestHouse);
    for (const char* name : {FOREST_LABEL, FORESTS_TEXT})
    {
        PControl* const control = GetDescendant(name);
        if (control != nullptr)
        {
            control->Show(forestHouse);
        }
    }
    const Player* const buyer = game.GetPlayer(m_buyer);
    if (buyer == nullptr)
    {
        for (const char* name : {DOUBLOONS_TEXT, QUARRIES_TEXT, FORESTS_TEXT})
        {
            SetChildText(*this, name, "");
        }
    }
    else
    {
        SetChildText(*this, DOUBLOONS_TEXT, screens::Number(buyer->doubloons));
        SetChildText(*this, QUARRIES_TEXT,
                     screens::Number(buyer->CountOccupiedPlantations(PlantationQuarry)));
        // The count is shown in quarries' worth and the integer division drops an odd forest: 5
        // forests show as 2.
        SetChildText(
            *this, FORESTS_TEXT,
            screens::Number(buyer->CountPlantations(PlantationForest) / FORESTS_PER_QUARRY));
    }
    // Outside the builder phase, or without a buyer, the privilege shows as 0.
    int privilege = 0;
    if (game.phase == RoleBuilder && buyer != nullptr)
    {
        privilege = (game.roleChooser == m_buyer ? 1 : 0) + buyer->GetBuildingColonists(Library);
    }
    PString text;
    text.Format("%s: %d", static_cast<const char*>(GetLocalizedText(PRIVILEGE_KEY)), privilege);
    SetChildText(*this, PRIVILEGE_TEXT, text);
}

int MenuBuilding::ActionPerformed(PActionEvent* event)
{
    // The tutorial may swallow the action before the window or this menu reacts to it. A return of
    // 1 means handled.
    if (GetTutorial().FilterAction(event))
    {
        return 1;
    }
    if (PWindow::ActionPerformed(event))
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    if (source == screens::OK_BUTTON)
    {
        BuySelected();
        return 1;
    }
    if (source == CANCEL_BUTTON)
    {
        ReplaceScreen(this, nullptr);
        return 1;
    }
    return 0;
}

void MenuBuilding::MouseDoubleClicked(PMouseEvent* event)
{
    if (!InGrid(*event))
    {
        PWindow::MouseDoubleClicked(event);
        return;
    }
    // Buys the cell that is selected, not one worked out from the pointer. Only a purchase that
    // went through completes the tutorial step.
    if (BuySelected())
    {
        GetTutorial().SetStepDone();
    }
}

// Returns 1 only if a building was bought. When the first test fails the menu stays open; past
// that test it closes in every case, even with nothing selected or when Build refuses.
int MenuBuilding::BuySelected()
{
    Game* const game = screens::CurrentGame();
    // A double click reaches here without "OK": the same test guards both.
    if (game == nullptr || !CanBuyNow() || game->phase != RoleBuilder || game->builtThisTurn)
    {
        return 0;
    }
    const int cell = SelectedCell();
    const int type =
        cell >= 0 && cell < ItemCell::STANDARD_MENU_CELLS ? CellBuildingType(cell) : -1;
    const int bought = type >= 0 && game->Build(type) ? 1 : 0;
    if (bought)
    {
        const SoundHandle purchase = PlayBoardSample(PURCHASE_SAMPLE);
        Doc* const doc = GetDoc();
        PControl* const board = GetParent()->GetDescendant(BOARD_2D_NAME);
        // The 3D screen shows a building effect of its own; the 2D board follows the purchase
        // with the sound of building once the first sample has ended.
        if (doc->SelectedIsland == -1 && board != nullptr)
        {
            // The chain hangs on the board rather than on this window, which is replaced below
            // while the first sample may still be playing.
            new SampleChain(board, purchase, BUILD_SAMPLE);
        }
        if (!game->CanUseGuesthouse(game->currentPlayer))
        {
            doc->ResetAiDelay();
        }
    }
    PInput* const input = PCore::GetInstance().GetInput();
    if (input != nullptr)
    {
        // Input still waiting is dropped before the window goes, so that it does not act on the
        // screen that follows.
        input->FlushAll();
    }
    // Comes last because the window is given up here: no member may be used after it.
    ReplaceScreen(this, nullptr);
    return bought;
}

MenuBuildingDraft::MenuBuildingDraft(PControl* parent) : MenuBuilding(parent, 1)
{
    if (const PControl* const hint = GetDescendant(HINT_TEXT); hint != nullptr)
    {
        // Keeps the size the hint starts with. UpdateState fits the text anew at each refresh and
        // may make the face smaller; starting from the current size instead would let it shrink
        // for good after one long name.
        m_hintSize = hint->GetFontDesc().size;
    }
    // From here on the grid hands its cells to UpdateCell and RenderCell of this object.
    m_grid->SetUpdater(this);
}

MenuBuildingDraft::~MenuBuildingDraft()
{
    // The grid is a child and still exists while this destructor runs; without this it would keep
    // a pointer to a draft already destroyed.
    m_grid->SetUpdater(nullptr);
}

// Only a remote human's turn is barred. A computer seat's turn is allowed on purpose, since the
// human here must pick when PickForComputer finds nothing it may place.
bool MenuBuildingDraft::CanPick() const
{
    const Game* const game = screens::CurrentGame();
    return game != nullptr && game->currentPlayer != nullptr &&
           game->currentPlayer->seatType != SeatRemoteHuman;
}

void MenuBuildingDraft::UpdateState()
{
    // The children refresh as they are drawn.
    const Game* const game = screens::CurrentGame();
    const bool canPick = CanPick();
    const int cell = SelectedCell();
    PControl* const ok = GetDescendant(screens::OK_BUTTON);
    if (ok != nullptr)
    {
        // canPick implies a game, so the pointer needs no test of its own here.
        ok->Enable(
            canPick && cell >= 0 && game->CanDraftBuilding(CellBuildingType(cell), HUMAN_PICK) ? 1
                                                                                               : 0);
    }
    m_grid->SetSelectionMode(canPick ? MS_SINGLE : MS_NONE);
    PControl* const hint = GetDescendant(HINT_TEXT);
    if (hint != nullptr)
    {
        // A long name gives way so that the hint keeps to its box, then the face.
        const bool named =
            game != nullptr && !game->IsLayoutComplete() && game->currentPlayer != nullptr;
        // Once the layout is complete both parts are empty, which clears the hint.
        screens::FitNameBeforeText(
            *hint, named ? ShownPlayerName(*game, *game->currentPlayer) : CString(),
            named ? CString(", ") + GetLocalizedText(HINT_KEY) : CString(), m_hintSize);
    }
    const bool network = screens::NetworkActive();
    for (const char* name : {CHAT_BUTTON, CHAT_EDIT, CHAT_TEXT})
    {
        PControl* const control = GetDescendant(name);
        if (control != nullptr)
        {
            control->Show(network ? 1 : 0);
        }
    }
    Doc* const doc = GetDoc();
    PControl* const chat = GetDescendant(CHAT_TEXT);
    if (network && doc != nullptr && chat != nullptr)
    {
        chat->SetText(screens::WrappableText(*chat, doc->GetChatText(CHAT_LINES, -1)));
    }
}

// OK, Cancel and the chat button are dealt with before the base class is asked, so for these three
// the tutorial filter and the purchase code are not reached.
int MenuBuildingDraft::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (source == screens::OK_BUTTON)
    {
        DraftPick();
        return 1;
    }
    if (source == CANCEL_BUTTON)
    {
        ReplaceScreen(this,
                      [](PControl* parent)
                      {
                          // Falls back to the main menu when the new-game screen does not open, so
                          // the player is not left without a screen. The lambda captures nothing
                          // and so does not depend on this window.
                          if (OpenScreen(GetScreenLinks().newGame, parent) == nullptr)
                          {
                              new MenuMain(parent);
                          }
                      });
        return 1;
    }
    if (source == CHAT_BUTTON)
    {
        PControl* const chat = GetDescendant(CHAT_EDIT);
        if (chat != nullptr)
        {
            SetFocus(chat);
        }
        return 1;
    }
    return MenuBuilding::ActionPerformed(event);
}

void MenuBuildingDraft::MouseDoubleClicked(PMouseEvent* event)
{
    if (InGrid(*event))
    {
        DraftPick();
        return;
    }
    PWindow::MouseDoubleClicked(event);
}

int MenuBuildingDraft::DraftPick()
{
    Game* const game = screens::CurrentGame();
    const int cell = SelectedCell();
    // A double click reaches here without "OK": the same tests guard both.
    if (!CanPick() || cell < 0)
    {
        return 0;
    }
    const int32_t type = CellBuildingType(cell);
    if (!game->CanDraftBuilding(type, HUMAN_PICK))
    {
        return 0;
    }
    // The type is read before this, as SelectedCell finds nothing once the selection is gone. The
    // selection is lost even if the pick is then refused.
    m_grid->ClearSelection();
    if (!game->DraftBuilding(type, HUMAN_PICK))
    {
        return 0;
    }
    SendGameState();
    return 1;
}

// Collects every type a computer seat may place and draws one by remainder: with 3 candidates a
// random 7 gives 7 % 3 = 1, the second. Returns -1 for none, which also keeps the remainder from
// dividing by zero.
int32_t MenuBuildingDraft::ComputerPick(const Game& game)
{
    int32_t candidates[BUILDING_COUNT];
    int count = 0;
    for (int32_t type = 0; type < BUILDING_COUNT; ++type)
    {
        if (game.CanDraftBuilding(type, COMPUTER_PICK))
        {
            candidates[count++] = type;
        }
    }
    if (count == 0)
    {
        return -1;
    }
    crt::srand(GetTickCount());
    return candidates[crt::rand() % count];
}

// Makes one pick at most. OnLoop calls it once per pass, so computer seats that follow each other
// are served in successive passes.
void MenuBuildingDraft::PickForComputer(Game& game)
{
    // On a joining peer the host's computer seats are remote seats: only the host picks for them.
    if (game.currentPlayer == nullptr || !IsAiPlayerType(game.currentPlayer->seatType))
    {
        return;
    }
    const int32_t type = ComputerPick(game);
    // With nothing a computer seat may place, the human at this computer picks for it.
    if (type >= 0 && game.DraftBuilding(type, COMPUTER_PICK))
    {
        SendGameState();
    }
}

void MenuBuildingDraft::CountDownToStart(float dt)
{
    // Zero means that no countdown is running: the first call only sets the delay, and time is
    // taken off from the next call on.
    if (m_countdown == 0)
    {
        m_countdown = START_DELAY_MS;
        return;
    }
    // The cast drops the fraction, so any positive dt takes off at least 1: 30 less 16.5 leaves
    // 13, and 13 less 0.5 leaves 12.
    m_countdown = static_cast<int>(static_cast<float>(m_countdown) - dt);
    if (m_countdown > 0)
    {
        return;
    }
    const bool network = screens::NetworkActive();
    // On a network only the host starts the game, and it sends the state afterwards so that the
    // peers receive a started game. A peer just lets its countdown run out and begin again.
    if (!network || IsHost())
    {
        GetDoc()->StartGame(EditionExpansion);
        if (network)
        {
            SendGameState();
        }
    }
    m_countdown = 0;
}

void MenuBuildingDraft::OnLoop(float dt)
{
    MenuBuilding::OnLoop(dt);
    Game* const game = screens::CurrentGame();
    if (game == nullptr)
    {
        return;
    }
    if (!IsDraftOver(*game))
    {
        PickForComputer(*game);
    }
    // Tested again because the computer's pick above may have filled the last position; the
    // countdown then begins in the same pass.
    if (IsDraftOver(*game))
    {
        CountDownToStart(dt);
    }
    for (const int32_t type : game->boardLayout)
    {
        // The range test passes over layout entries that hold no building type, which would
        // otherwise index outside m_placed. The loop only sets marks, and UpdateCell turns them
        // into the checked state.
        if (type >= 0 && type < BUILDING_COUNT)
        {
            m_placed[type] = 1;
        }
    }
    // This is also the way out for a joining peer, which never starts the game itself but sees the
    // flag in the state it was sent.
    if (game->started)
    {
        ReplaceScreen(this, GetScreenLinks().board2D);
    }
}

void MenuBuildingDraft::KeyPressed(PKeyEvent* event)
{
    MenuBuilding::KeyPressed(event);
    if (event->GetKey() == PInput::KEY_RETURN || event->GetKey() == PInput::KEY_NUMPAD_ENTER)
    {
        SendChat();
    }
}

void MenuBuildingDraft::SendChat()
{
    GameApp* const app = GetApp();
    PControl* const chat = GetDescendant(CHAT_EDIT);
    if (app == nullptr || !app->IsNetworkActive() || chat == nullptr)
    {
        return;
    }
    // A line is sent only in the name of the seat this computer holds.
    const Player* const sender =
        app->GetSeats().FindSeatByNetworkId(app->GetSession().GetLocalPlayerId());
    screens::SayTyped(chat, sender, app->GetDocument(), &app->GetNetPlay());
}

// Sets the three states of a draft cell: enabled if the building can be placed now, checked if it
// is already on the board, highlighted if selected. Testing shown first keeps a type of -1 from
// reaching the rule check or m_placed.
void MenuBuildingDraft::UpdateCell(PCellInfo* cell)
{
    const Game* const game = screens::CurrentGame();
    const int32_t type = CellBuildingType(cell->index);
    const bool shown =
        type >= 0 && cell->index < static_cast<uint32_t>(ItemCell::CHOICE_MENU_CELLS);
    cell->control->Enable(shown && game != nullptr && game->CanDraftBuilding(type, HUMAN_PICK) ? 1
                                                                                               : 0);
    cell->control->Check(shown && m_placed[type] ? 1 : 0);
    cell->control->Highlight(m_grid->IsSelected(static_cast<int>(cell->index)));
}

// The cell draws itself first so that the mark lies on top of its picture. The mark depends on the
// checked state from UpdateCell; for a cell whose corner is at (80, 53) it is drawn at (165, 103).
void MenuBuildingDraft::RenderCell(PCellInfo* cell)
{
    cell->control->Render();
    if ((cell->control->GetState() & PCS_CHECKED) == 0)
    {
        return;
    }
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (helper != nullptr)
    {
        helper->DrawSprite2D(PLACED_MARK,
                             PVector2(cell->rect.x1, cell->rect.y1) + PLACED_MARK_OFFSET,
                             PRGBA::WHITE, 0);
    }
}
