/*
 * Builds the 2D playing screen from a script plus panels created in code, then runs the game from
 * its frame loop and routes input to the tutorial, the consoles and the menus. Each pass of OnLoop
 * steps the fader first, then either leaves for the 3D view, lets the document step the game, or
 * opens the results. Events the game has queued go through ShowPlantationEvents to RefreshViews,
 * which chooses the estate and places the swirl. Which seat is shown lives in the shared Doc
 * (MainPlayer, SelectedOpponent, GamePlayer), and AssignPlayerViews copies it into the panels.
 * Panels are found by name when needed, so the large console is open exactly while a child of that
 * name exists.
 */
#include "game/screens/board/SelvanBoard.h"

#include <cstdio>
#include <string>

#include "Core/PAnimation.h"
#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardSounds.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/OpponentEstate.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/board/PanelConsole.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/tutorial/TutorialController.h"

namespace
{
// Corners are left, top, right, bottom. Both estates measure 643 by 210, and the lower one ends at
// 540, just above the opponents' panels that start at 550.
const PRect MAIN_ESTATE_RECT(32, 31, 675, 241);
const PRect OPPONENT_ESTATE_RECT(32, 330, 675, 540);

constexpr const char* HINT = "Hint";
constexpr const char* LOG = "Log";
constexpr const char* EXPLAIN = "Explain";
constexpr const char* HINT_SEPARATOR = ", ";

constexpr const char* QUIT_DIALOG = "QuitDlg";
constexpr const char* QUIT_TEXT = "Quit";
constexpr const char* BUTTON_3D = "3D";
constexpr const char* CONSOLE_SWITCH = "ConsoleSwitch";
constexpr const char* LOG_UP = "LogUp";
constexpr const char* LOG_DOWN = "LogDown";
constexpr const char* CONSOLE_SOUND = "sound/panel.wav";
constexpr const char* BUILDING_MENU_BUTTON = "BuildingMenu";
constexpr const char* BUILDING_MENU = "MenuBuilding";
// The small console: its buttons, and what the tab shows in turn.
constexpr const char* SMALL_CONSOLE_BUTTONS[] = {LOG_UP, LOG_DOWN, CONSOLE_SWITCH};
// UpdateState only hides these, and never shows them from this list, because which of them is
// visible depends on the selected tab. The buttons above are switched both ways.
constexpr const char* SMALL_CONSOLE_TABS[] = {LOG, "Dump", "Chat", ConsoleController::TAB_BUTTON};

// The opponents' panels stand side by side under the opponent's estate.
constexpr float OPPONENT_VIEW_LEFT = 9.0f;
constexpr float OPPONENT_VIEW_STEP = 180.0f;
constexpr float OPPONENT_VIEW_TOP = 550.0f;
constexpr float OPPONENT_VIEW_BOTTOM = 691.0f;

// The board can only exist while the document holds a game: neither pointer is tested here.
// Fetching the game on each call avoids keeping a reference across a step that may replace it.
Game& BoardGame()
{
    return *GetDoc()->GetGame();
}

// "Opponent1" for the first opponent.
std::string OpponentViewName(int i)
{
    // Eight letters, the longest int with its sign (11 characters) and the terminator take 20
    // bytes, so the name fits.
    char name[24];
    std::snprintf(name, sizeof(name), SelvanBoard::OPPONENT_VIEW_FORMAT, i + 1);
    return name;
}

// Panels are 179 wide with a gap of one: the first spans 9 to 188, the second 189 to 368.
PRect OpponentViewRect(int i)
{
    const float left = OPPONENT_VIEW_STEP * static_cast<float>(i) + OPPONENT_VIEW_LEFT;
    return PRect(left, OPPONENT_VIEW_TOP, left + OPPONENT_VIEW_STEP - 1.0f, OPPONENT_VIEW_BOTTOM);
}
} // namespace

SelvanBoard::SelvanBoard(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    new PanelCello(this, 0);
    // The script has to run before the lookups below, since RequiredChild expects the hint and log
    // controls to be there already.
    CreateWnd(SCRIPT);
    // Taken before the first UpdateState, which may shrink the hint's face; read later, a reduced
    // size could pass for the layout's own.
    m_hintSize = RequiredChild(*this, HINT).GetFontDesc().size;
    m_log.Init(&RequiredChild(*this, LOG), LOG_LINES, nullptr);
    m_console.Init(this, "Chat", "Dump", ConsoleController::TAB_BUTTON, CHAT_LINES, nullptr);
    new OpponentEstate(this, MAIN_ESTATE, MAIN_ESTATE_RECT);
    new OpponentEstate(this, OPPONENT_ESTATE, OPPONENT_ESTATE_RECT);
    new MainPlayerView(this);
    const Doc& doc = *GetDoc();
    const int seats = BoardGame().playerCount;
    for (int i = 0; i + 1 < seats; ++i)
    {
        // Opponents are the seats after the main one, wrapping round: with four seats and main
        // seat 2, the panels show seats 3, 0 and 1. AssignPlayerViews uses the same formula, and
        // both must stay in step.
        new OpponentView(this, OpponentViewName(i).c_str(), OpponentViewRect(i),
                         (doc.MainPlayer + i + 1) % seats);
    }
    // Without a 3D screen in the program the board is the only view.
    if (PControl* const button3D = GetDescendant(BUTTON_3D); button3D != nullptr)
    {
        button3D->Enable(GetScreenLinks().board3D != nullptr ? 1 : 0);
    }
    if (GameApp* const app = GetApp(); app != nullptr)
    {
        app->PlayMusic(MUSIC, MUSIC_VOLUME);
    }
    if (PInput* const input = PCore::GetInstance().GetInput(); input != nullptr)
    {
        input->FlushAll();
    }
    UpdateState();
    m_fader.Set(FADE_MS, PFader::FADE_IN);
    GetDoc()->MarkGameSeen();
    if (PControl* const explain = GetDescendant(EXPLAIN); explain != nullptr)
    {
        explain->Show(0);
    }
}

SelvanBoard::~SelvanBoard() = default;

// Counts only animations that come to an end; an endless one would otherwise hold the game for
// good. Without an animation manager nothing is held.
bool SelvanBoard::AnimationRunning()
{
    const PAnimationMgr* const animations = PCore::GetInstance().GetAnimationMgr();
    return animations != nullptr && animations->GetEndingQty() != 0;
}

// False as soon as a sibling window, such as a menu over the board, has the focus.
bool SelvanBoard::IsActiveWindow()
{
    return GetParent() != nullptr && GetParent()->GetFocus() == this;
}

void SelvanBoard::OnLoop(float dt)
{
    m_fader.OnLoop(dt);
    PWindow::OnLoop(dt);
    // The fade waits until Render has drawn once and cleared m_firstFrame, so time spent before
    // the first picture does not eat into it.
    if (m_firstFrame == 0 && !m_fader.IsActive())
    {
        m_fader.Start();
    }
    // The 3D button only arms the fade-out; the change of screen happens here once it has run.
    // Return at once, because this window has been given up.
    if (m_fader.GetType() == PFader::FADE_OUT && !m_fader.IsActive())
    {
        SwitchTo3D();
        return;
    }
    Doc& doc = *GetDoc();
    Game& game = BoardGame();
    // An animation holds this computer's moves (the document's step then only sends what changed,
    // tiles and all), not what the board shows: a state taken from the network meanwhile has moved
    // the game on, and its tiles are shown from the next frame on.
    if (AnimationRunning())
    {
        // The order matters: the step may queue new events, and they are shown in the same frame.
        doc.OnFrame(dt);
        ShowPlantationEvents();
        return;
    }
    if (game.gameOver != 0)
    {
        OnGameOver();
        return;
    }
    // Cleared on each normal frame of a running game, so that a later game can open its results
    // again.
    doc.ResultsOpened = false;
    doc.OnFrame(dt);
    ShowPlantationEvents();
    doc.MarkGameSeen();
}

// Clears the queue even when RefreshViews skipped an event, so a gain that happens behind another
// window is not replayed later. The clearing waits until after the loop because the iterator still
// walks the list.
void SelvanBoard::ShowPlantationEvents()
{
    Game& game = BoardGame();
    if (game.plantationEvents.IsEmpty())
    {
        return;
    }
    for (ListIterator<PlantationEvent> it(game.plantationEvents); it.HasCurrent(); it.Next())
    {
        RefreshViews(*it.Current());
    }
    game.ClearPlantationEvents();
}

void SelvanBoard::OnGameOver()
{
    Doc& doc = *GetDoc();
    // OnLoop comes here every frame once the game is over; the flag in the document keeps the
    // sending and the opening to a single time.
    if (!doc.ResultsOpened)
    {
        if (GameApp* const app = GetApp(); app != nullptr)
        {
            app->SendGameState();
        }
        doc.ResultsOpened = true;
        OpenScreen(GetScreenLinks().results, GetParent(), 0);
    }
    // Gains still queued at the end are dropped without a swirl.
    BoardGame().ClearPlantationEvents();
}

void SelvanBoard::RefreshViews(const PlantationEvent& event)
{
    Doc& doc = *GetDoc();
    const bool isMain = event.seat == doc.MainPlayer;
    // Nothing is shown while another window has the focus. With the large console open only the
    // main seat's gains are shown.
    if (!IsActiveWindow() || (GetDescendant(PanelConsole::NAME) != nullptr && !isMain))
    {
        return;
    }
    // Minus one means that no opponent is selected.
    doc.SelectedOpponent = isMain ? -1 : event.seat;
    if (!isMain)
    {
        doc.GamePlayer = event.seat;
        const Player* const player = BoardGame().GetPlayer(event.seat);
        // With several humans at this computer the main panel follows the one whose estate
        // changed.
        if (player != nullptr && player->GetSeatType() == SeatLocalHuman)
        {
            // From here the seat counts as the main one. With main seat 0 and a gain by local seat
            // 2, MainPlayer becomes 2, AssignPlayerViews resets SelectedOpponent from 2 to -1, and
            // GetEventTarget, called afterwards, picks the main estate. Asking for the target
            // before this change would put the swirl over the wrong estate.
            doc.MainPlayer = event.seat;
            AssignPlayerViews();
        }
    }
    const PRect target = GetEventTarget(event);
    GameApp* const app = GetApp();
    if (!target.IsEmpty() && app != nullptr)
    {
        app->MakeSwirl(target.GetCenter());
    }
}

// Besides computing the rectangle this may switch the opponent estate's building grid to the
// event's seat, so it is not a pure query. Minus one marks an unused index; a plantation takes
// precedence over a building.
PRect SelvanBoard::GetEventTarget(const PlantationEvent& event)
{
    const bool isMain = event.seat == GetDoc()->MainPlayer;
    PControl* const estate = GetDescendant(isMain ? MAIN_ESTATE : OPPONENT_ESTATE);
    if (estate == nullptr)
    {
        return PRect::EMPTY;
    }
    ItemGrid* grid = nullptr;
    int index = -1;
    if (event.plantation != -1)
    {
        grid = static_cast<ItemGrid*>(estate->GetDescendant(OpponentEstate::PLANTATION_GRID));
        index = event.plantation;
    }
    else if (event.building != -1)
    {
        grid = static_cast<ItemGrid*>(estate->GetDescendant(OpponentEstate::BUILDING_GRID));
        index = event.building;
        if (grid != nullptr && !isMain)
        {
            // All opponents share one estate view, so its grid must hold this seat before the cell
            // is measured.
            grid->SetPlayer(event.seat);
        }
    }
    if (grid == nullptr || index < 0)
    {
        return PRect::EMPTY;
    }
    PRect cell = grid->GetCellRect(static_cast<uint32_t>(index));
    // The cell's rectangle is relative to the grid; adding the grid's origin turns it into the
    // position the swirl needs.
    cell.Move(grid->GetOrigin());
    return cell;
}

void SelvanBoard::AssignPlayerViews()
{
    Doc& doc = *GetDoc();
    if (auto* const main = dynamic_cast<PlayerView*>(GetDescendant(MainPlayerView::NAME)))
    {
        main->SetPlayer(doc.MainPlayer);
    }
    // The main seat cannot also be the selected opponent, which can happen right after the main
    // seat has changed.
    if (doc.SelectedOpponent == doc.MainPlayer)
    {
        doc.SelectedOpponent = -1;
    }
    const int seats = BoardGame().playerCount;
    for (int i = 0; i + 1 < seats; ++i)
    {
        auto* const view = dynamic_cast<PlayerView*>(GetDescendant(OpponentViewName(i).c_str()));
        if (view != nullptr)
        {
            // A panel keeps its place on the screen and changes its seat, so nothing is created or
            // deleted here.
            view->SetPlayer((doc.MainPlayer + i + 1) % seats);
        }
    }
    UpdateState();
}

// The hint and the log follow the game also while an animation plays: a state taken from the
// network may have moved it on, and a hint for a move already past would offer a dead click.
void SelvanBoard::UpdateState()
{
    PWindow::UpdateState();
    Doc& doc = *GetDoc();
    const Game& game = BoardGame();
    CString hint;
    if (game.currentPlayer != nullptr)
    {
        hint = doc.GetHint(game.currentPlayer);
    }
    if (PControl* const line = GetDescendant(HINT); line != nullptr)
    {
        // A long name gives way so that the hint keeps to its box, then the face.
        const bool named = !hint.IsEmpty() && game.awaitingGoAhead == 0;
        screens::FitNameBeforeText(*line,
                                   named ? ShownPlayerName(game, *game.currentPlayer) : CString(),
                                   named ? CString(HINT_SEPARATOR) + hint : hint, m_hintSize);
    }
    m_log.Refresh();
    m_console.UpdateState();
    if (PControl* const log = GetDescendant(LOG); log != nullptr)
    {
        // Has to come before the loops below, which hide the log again when the large console
        // covers it.
        log->Show(doc.ConsoleShowsChat == 0 ? 1 : 0);
    }
    // The large console lies over the small one: what it covers can neither be seen nor used.
    const bool largeConsole = GetDescendant(PanelConsole::NAME) != nullptr;
    for (const char* name : SMALL_CONSOLE_BUTTONS)
    {
        if (PControl* const button = GetDescendant(name); button != nullptr)
        {
            button->Show(largeConsole ? 0 : 1);
        }
    }
    for (const char* name : SMALL_CONSOLE_TABS)
    {
        if (PControl* const control = GetDescendant(name); control != nullptr && largeConsole)
        {
            control->Show(0);
        }
    }
    GetTutorial().OnLoop(this);
}

void SelvanBoard::Render()
{
    // The children are drawn first so that the veil lies over them.
    PWindow::Render();
    if (m_firstFrame == 0 && !m_fader.IsActive())
    {
        return;
    }
    PCore& core = PCore::GetInstance();
    PRenderSystem* const system = core.GetRenderSystem();
    const PRenderWindow* const window = core.GetRenderWindow();
    if (system != nullptr && window != nullptr)
    {
        RECT screen{};
        ::SetRect(&screen, 0, 0, static_cast<int>(window->GetWidth()),
                  static_cast<int>(window->GetHeight()));
        // The veil is the fader's complement: a value of 0.25 gives an alpha of 0.75, and at 1 the
        // board is fully visible.
        system->FillRect(screen, PRGBA(0.0f, 0.0f, 0.0f, 1.0f - m_fader.GetValue()));
    }
    m_firstFrame = 0;
}

// The tutorial sees each action first and may swallow it. The board's own names are tested only
// after the base class has declined the action, and what is left goes to the small console.
int SelvanBoard::ActionPerformed(PActionEvent* event)
{
    if (GetTutorial().FilterAction(event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    // One purchase window at a time: a second request brings the open one forward.
    if (source == BUILDING_MENU_BUTTON)
    {
        PControl* const open = GetParent()->GetDescendant(BUILDING_MENU);
        if (open != nullptr)
        {
            GetParent()->SetFocus(open);
            return 1;
        }
    }
    if (PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    if (source == screens::BACK_BUTTON)
    {
        ShowMessageBox(QUIT_DIALOG, QUIT_TEXT, true, true, 0);
        return 1;
    }
    // The answer arrives as a separate action whose source is the dialog's name; the back button
    // itself ends nothing.
    if (source == QUIT_DIALOG && event->GetActionString() == screens::YES)
    {
        Quit();
        return 1;
    }
    if (source == BUTTON_3D)
    {
        if (GetScreenLinks().board3D != nullptr)
        {
            m_fader.Set(FADE_MS, PFader::FADE_OUT);
            m_fader.Start();
        }
        return 1;
    }
    if (source == CONSOLE_SWITCH)
    {
        ToggleConsole();
        return 1;
    }
    if (source == LOG_UP || source == LOG_DOWN)
    {
        ScrollConsole(source == LOG_UP ? -1 : 1);
        return 1;
    }
    return m_console.ActionPerformed(event);
}

void SelvanBoard::ToggleConsole()
{
    PlayBoardSample(CONSOLE_SOUND);
    // The board's button also closes the large console: there is never a second one.
    if (PControl* const open = GetDescendant(PanelConsole::NAME); open != nullptr)
    {
        // Deleting the child is all the closing there is: UpdateState, RefreshViews and MouseMoved
        // test for its presence.
        delete open;
        return;
    }
    new PanelConsole(this);
}

void SelvanBoard::ScrollConsole(int delta)
{
    if (GetDoc()->ConsoleShowsChat != 0)
    {
        m_console.Scroll(delta);
    }
    else
    {
        m_log.Scroll(delta);
    }
}

// The game is reset and the network closed before the screen is replaced, as the board must not be
// used after ReplaceScreen.
void SelvanBoard::Quit()
{
    BoardGame().Reset();
    if (GameApp* const app = GetApp(); app != nullptr)
    {
        app->CloseNetwork();
    }
    ReplaceScreen(this, OpenNew<MenuMain>);
}

void SelvanBoard::KeyPressed(PKeyEvent* event)
{
    PWindow::KeyPressed(event);
    // While a tutorial step is active neither the menu key nor chat input gets through.
    if (GetTutorial().HasActiveStep() != 0)
    {
        return;
    }
    if (event->GetKey() == PInput::KEY_ESCAPE)
    {
        OpenScreen(GetScreenLinks().inGameMenu, GetParent(), 0);
    }
    m_console.KeyPressed(event);
}

void SelvanBoard::MouseMoved(PMouseEvent* event)
{
    PWindow::MouseMoved(event);
    if (event->GetDZ() == 0.0f)
    {
        return;
    }
    if (PControl* const console = GetDescendant(PanelConsole::NAME); console != nullptr)
    {
        console->MouseMoved(event);
        return;
    }
    // Turning the wheel forward moves the log the way LogUp does: a DZ of 240 scrolls by -2. The
    // cast drops fractions, so 60 scrolls nothing and 180 scrolls by -1.
    m_log.Scroll(static_cast<int>(-event->GetDZ() / WHEEL_STEP));
}

// Needs a registered 3D screen; the button's handler checks this before it starts the fade-out,
// and any other caller has to do the same.
void SelvanBoard::SwitchTo3D()
{
    ReplaceScreen(this, GetScreenLinks().board3D);
}
