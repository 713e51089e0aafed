/*
 * Runs the game from the 3D screen and keeps its island view, strip, tabs and sliding panel on one
 * seat. The document's SelectedIsland is the shared state: Menu3D writes it, while Player3DView
 * and PlayerTab read it again on each update or draw, so a seat change needs no call to them.
 * OnLoop advances the faders and the game and hands new plantation events to the island view;
 * UpdateState turns the panel fader's value into positions. Actions and keys meet the tutorial
 * before the screen's own handling, and actions left over go to the console. Leaving deletes the
 * screen, so the callers return right after it.
 */
#include "game/screens/island/Menu3D.h"

#include <cmath>
#include <cstdio>

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PRenderHelper.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/island/IslandView.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/tutorial/TutorialController.h"

namespace
{
constexpr float BUTTON_TOP = 690.0f;
// Both buttons travel 294 to the left (891 to 597 and 957 to 663), so they stay 66 apart
// throughout the slide.
constexpr float BUTTON_2D_CLOSED = 891.0f;
constexpr float BUTTON_2D_OPEN = 597.0f;
constexpr float BUTTON_BACK_CLOSED = 957.0f;
constexpr float BUTTON_BACK_OPEN = 663.0f;
// Closed, the panel's left edge stands on the right edge of the 1024-wide screen, so nothing of it
// shows; open, it starts at the middle.
constexpr float PANEL_CLOSED = 1024.0f;
constexpr float PANEL_OPEN = 512.0f;
constexpr int LOG_LINES = 4;
constexpr const char* PANEL_SOUND = "sound/panel.wav";
// Names the box and is also the source name its answer carries back to ActionPerformed, so both
// uses must keep the same text.
constexpr const char* QUIT_BOX = "QuitDlg";
constexpr int CHAT_LINES = 3;

// The shown seat's strip and where its town and goods stand, in the virtual screen.
const PRect PlayerStrip(0, 686, 600, 750);
const PVector2 PlayerTownCorner(328, 702);
const PVector2 PlayerGoodsCorner(425, 703);

// The tab plate and the seat's name on it.
constexpr const char* TAB_PICTURE = "menu3d/but_gracz00.png";
constexpr const char* TAB_PICTURE_SHOWN = "menu3d/but_gracz00a.png";
constexpr uint32_t TAB_FONT_SIZE = 20;
// A long name shrinks to this size before it is cut; the name keeps the margin from the plate's
// rounded ends and the band of its rim.
constexpr uint32_t TAB_NAME_MIN_FONT_SIZE = 14;
constexpr float TAB_NAME_MARGIN = 5.0f;
constexpr float TAB_NAME_HEIGHT = 36.0f;
const PRGBA TabNameColour(216 / 255.0f, 180 / 255.0f, 84 / 255.0f, 1.0f);
const PRGBA TabNameColourShown(230 / 255.0f, 220 / 255.0f, 132 / 255.0f, 1.0f);

// A curve that stays at the closed point at value 0 and reaches the open point at value 1, easing
// in and out.
PBezier Slide(float closedX, float openX, float y)
{
    // Doubling each end point flattens the cubic curve there. For the panel (1024 to 512), value
    // 0.25 gives 944, only 80 of the 512 travelled, and value 0.5 gives the midpoint 768.
    const PVector3 closed(closedX, y, 0.0f);
    const PVector3 open(openX, y, 0.0f);
    return PBezier(closed, closed, open, open);
}

// Zero without a game: the constructor then makes no tabs and ActionPerformed accepts no tab
// number.
int SeatCount()
{
    const Game* const game = screens::CurrentGame();
    return game != nullptr ? game->playerCount : 0;
}
} // namespace

int Menu3D::TabX(int seat, int seats, int width)
{
    // One tab (or none) has no gap to share.
    const int gap = seats > 1 ? (width - 2 * TAB_MARGIN - seats * TAB_WIDTH) / (seats - 1) : 0;
    // Five seats over 1024 share (1024 - 56 - 675) / 4 = 73 as the gap, so the tabs start at 28,
    // 236, 444, 652 and 860. Over 748 the gap is 4 and the last tab starts at 584. The division
    // drops the remainder, so the last tab may end a few units before the right margin.
    return TAB_MARGIN + seat * (gap + TAB_WIDTH);
}

Menu3D::Menu3D(PControl* parent)
    : PWindow(parent, NAME, PRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), nullptr),
      m_leaveFader(PANEL_SLIDE_TIME, PFader::FADE_IN),
      m_panelFader(PANEL_SLIDE_TIME, PFader::FADE_IN)
{
    Doc* const doc = GetDoc();
    const Game* const game = screens::CurrentGame();
    if (doc != nullptr)
    {
        // Must be set before the children are made: Player3DView takes its first seat from it.
        doc->SelectedIsland = game != nullptr && game->actingPlayer >= 0 ? game->actingPlayer : 0;
    }
    m_island = new IslandView(this);
    CreateWnd(SCRIPT);
    if (const PControl* const hint = GetDescendant("Hint"); hint != nullptr)
    {
        // Read before RefreshHint first fits the text, so that each later fit starts from the
        // layout's size and not from an already reduced one.
        m_hintSize = hint->GetFontDesc().size;
    }
    new Player3DView(this);
    m_sidePanel = new PanelCello(this, 1);
    m_sidePanel->Show(1);

    // The panel shows at once as it was left, on this screen or the 2D board.
    const bool open = doc != nullptr && doc->SidePanelOpen;
    // A resting fader's type doubles as the panel's state: FADE_IN means open and FADE_OUT closed.
    // UpdateState and ToggleSidePanel both rely on this.
    m_panelFader.Set(PANEL_SLIDE_TIME, open ? PFader::FADE_IN : PFader::FADE_OUT);
    m_panelFader.Reset(open ? PANEL_SLIDE_TIME : 0.0f);

    m_console.Init(this, "Chat", "Dump", ConsoleController::TAB_BUTTON, CHAT_LINES, nullptr);
    const int seats = SeatCount();
    for (int i = 0; i < seats && i < SEAT_LIMIT; ++i)
    {
        new PlayerTab(this, i);
    }
    // The buttons that slide with the panel stay above it when it is open.
    for (const char* name : {"2D", "Back"})
    {
        if (PControl* const button = GetDescendant(name))
        {
            RemoveDescendant(button);
            AddDescendant(button);
        }
    }
    Opaque(0);
    if (GameApp* const app = GetApp())
    {
        app->PlayMusic(MUSIC, MUSIC_VOLUME);
    }

    m_button2DCurve = Slide(BUTTON_2D_CLOSED, BUTTON_2D_OPEN, BUTTON_TOP);
    m_buttonBackCurve = Slide(BUTTON_BACK_CLOSED, BUTTON_BACK_OPEN, BUTTON_TOP);
    m_panelCurve = Slide(PANEL_CLOSED, PANEL_OPEN, 0.0f);
    for (int i = 0; i < SEAT_LIMIT; ++i)
    {
        // Curves are made for the full limit; those past the seat count have no tab, and Place
        // skips a name it cannot find.
        m_tabCurves[i] =
            Slide(static_cast<float>(TabX(i, seats, SCREEN_WIDTH)),
                  static_cast<float>(TabX(i, seats, OPEN_PANEL_ROOM)), static_cast<float>(TAB_TOP));
    }
    // At rest as FADE_IN, the fader cannot trigger the switch in OnLoop, which waits for a
    // finished FADE_OUT.
    m_leaveFader.Set(LEAVE_TIME, PFader::FADE_IN);
}

Menu3D::~Menu3D()
{
    if (Doc* const doc = GetDoc())
    {
        doc->SelectedIsland = -1;
    }
}

void Menu3D::Place(const char* name, float x, float y)
{
    if (PControl* const control = GetDescendant(name))
    {
        control->MoveTo(PVector2(x, y));
    }
}

void Menu3D::RefreshHint()
{
    PControl* const hint = GetDescendant("Hint");
    Doc* const doc = GetDoc();
    if (hint == nullptr || doc == nullptr)
    {
        return;
    }
    const Game* const game = doc->GetGame();
    // No acting seat gives a null player, and the empty text that follows clears the hint.
    const Player* const player =
        game->actingPlayer >= 0 ? game->GetPlayer(game->actingPlayer) : nullptr;
    const CString text = player != nullptr ? doc->GetHint(player) : CString();
    // A long name gives way so that the hint keeps to its lines, then the face.
    const bool named = !text.IsEmpty() && game->awaitingGoAhead == 0;
    screens::FitNameBeforeText(*hint,
                               named ? ShownPlayerName(*game, game->actingPlayer) : CString(),
                               named ? CString(", ") + text : text, m_hintSize);
}

void Menu3D::UpdateState()
{
    PWindow::UpdateState();
    Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    RefreshHint();
    const Game* const game = doc->GetGame();
    PControl* const log = GetDescendant("Log");
    if (log != nullptr)
    {
        // Asks for the tail of the log: with ten lines the window starts at index 6.
        // LastLinesThatFit may then keep fewer of them.
        const int lines = static_cast<int>(game->logLines.GetCount());
        log->SetText(screens::LastLinesThatFit(
            *log, doc->GetLogWindowText(lines - LOG_LINES, LOG_LINES, nullptr)));
    }
    // Recomputed on each update and true only when the panel rests open, so it reads false during
    // a slide in either direction.
    doc->SidePanelOpen = m_panelFader.IsActive() == 0 && m_panelFader.GetType() == PFader::FADE_IN;

    const float t = m_panelFader.GetValue();
    Place("2D", m_button2DCurve.GetPoint(t).x, BUTTON_TOP);
    Place("Back", m_buttonBackCurve.GetPoint(t).x, BUTTON_TOP);
    m_sidePanel->MoveTo(PVector2(m_panelCurve.GetPoint(t).x, 0.0f));
    for (int i = 0; i < SEAT_LIMIT; ++i)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "Tab%d", i);
        // Tab positions are rounded up to whole units after adding a half: a curve value of 28
        // places the tab at 29.
        Place(name, std::ceil(m_tabCurves[i].GetPoint(t).x + 0.5f), static_cast<float>(TAB_TOP));
    }
    m_console.UpdateState();
    if (log != nullptr)
    {
        // The log gives way while the console shows the chat.
        log->Show(doc->ConsoleShowsChat == 0);
    }
}

void Menu3D::OnLoop(float dt)
{
    m_leaveFader.OnLoop(dt);
    m_panelFader.OnLoop(dt);
    PWindow::OnLoop(dt);
    // SwitchTo2D deletes this screen, so the frame must end here without touching a member again.
    if (m_leaveFader.GetType() == PFader::FADE_OUT && m_leaveFader.IsActive() == 0)
    {
        SwitchTo2D();
        return;
    }
    Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    PControl* const parent = GetParent();
    Game* const game = doc->GetGame();
    if (game->gameOver == 0)
    {
        // Cleared while a game runs, so that a game started or loaded after a finished one opens
        // its own results.
        doc->ResultsOpened = false;
        doc->OnFrame(dt);
        if (!game->plantationEvents.IsEmpty())
        {
            // The slots are refilled first so that ShowEvent finds the new tiles on them. The
            // events are cleared after the loop, or the same effects would start again next frame.
            m_island->Rebuild();
            for (ListIterator<PlantationEvent> it(game->plantationEvents); it.HasCurrent();
                 it.Next())
            {
                m_island->ShowEvent(*it.Current());
            }
            game->ClearPlantationEvents();
        }
        doc->MarkGameSeen();
        return;
    }
    // The screen keeps looping under the results, so the flag limits the state message and the
    // opening to one time per finished game.
    if (!doc->ResultsOpened)
    {
        if (DocHost* const host = Doc::GetHost())
        {
            host->SendGameState();
        }
        OpenScreen(GetScreenLinks().results, parent, 1);
    }
    doc->ResultsOpened = true;
    game->ClearPlantationEvents();
}

void Menu3D::ShowSeat(int seat)
{
    // The pop-ups close and the darkening starts before the seat changes; the strip and the tabs
    // follow SelectedIsland at once, the island's meshes only when the view is black.
    m_island->SwitchIsland();
    GetDoc()->SelectedIsland = seat;
}

void Menu3D::FollowMainPlayer()
{
    const int seat = GetDoc()->MainPlayer;
    // Without this test, a turn passing to the seat already in view would darken the island and
    // close its pop-ups for nothing.
    if (seat != GetDoc()->SelectedIsland)
    {
        ShowSeat(seat);
    }
}

IslandView* Menu3D::IslandAt(const PMouseEvent& event)
{
    // Compares with the control found at the point, so a panel, button or pop-up lying over the
    // island keeps the pointer from it.
    const PControl* const under = GetControlFromPt(PVector2(event.GetX(), event.GetY()));
    return under == m_island ? m_island : nullptr;
}

// The buttons and panels light up under the pointer as elsewhere; the island view gets the motion
// only while the pointer is over it.
void Menu3D::MouseMoved(PMouseEvent* event)
{
    PWindow::MouseMoved(event);
    IslandView* const island = IslandAt(*event);
    m_island->SetMouseOver(island != nullptr);
    if (island != nullptr)
    {
        island->MouseMoved(event);
    }
}

void Menu3D::MouseDragged(PMouseEvent* event)
{
    // Unlike motion, a drag is not passed to the base class: away from the island it has no effect
    // here.
    if (IslandView* const island = IslandAt(*event))
    {
        island->MouseDragged(event);
    }
}

int Menu3D::ActionPerformed(PActionEvent* event)
{
    // The tutorial is asked first; an action it takes reaches neither the base class nor the
    // branches below.
    if (GetTutorial().FilterAction(event) != 0 || PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    const PString& source = event->GetSrcName();
    if (source == "2D")
    {
        // Only starts the wait; OnLoop makes the switch when the fader has run out.
        m_leaveFader.Set(LEAVE_TIME, PFader::FADE_OUT);
        m_leaveFader.Start();
        return 1;
    }
    if (source == "CelloSwitch")
    {
        ToggleSidePanel();
        return 1;
    }
    if (source == "Back")
    {
        ShowMessageBox(QUIT_BOX, "Quit", true, true, 0);
        return 1;
    }
    if (source == QUIT_BOX && event->GetActionString() == "Yes")
    {
        // As on the 2D board: the game ends here before the session closes, so nothing of it
        // is sent or kept for the next one.
        screens::CurrentGame()->Reset();
        if (DocHost* const host = Doc::GetHost())
        {
            host->CloseNetwork();
        }
        ReplaceScreen(this, OpenNew<MenuMain>);
        return 1;
    }
    int seat = -1;
    // "Tab3" yields seat 3, and a name of another form leaves the seat at -1. The tab of the seat
    // already shown fails the last test and falls through to the console.
    if (std::sscanf(source, "Tab%d", &seat) == 1 && seat >= 0 && seat < SeatCount() &&
        seat != GetDoc()->SelectedIsland)
    {
        ShowSeat(seat);
        return 1;
    }
    return m_console.ActionPerformed(event);
}

void Menu3D::KeyPressed(PKeyEvent* event)
{
    PWindow::KeyPressed(event);
    // During a tutorial step the menu, the panel and the console get no keys; the base class has
    // had the key already.
    if (GetTutorial().HasActiveStep() != 0)
    {
        return;
    }
    if (event->GetKey() == PInput::KEY_ESCAPE)
    {
        OpenScreen(GetScreenLinks().inGameMenu, GetParent(), 1);
    }
    else if (event->GetKey() == PInput::KEY_TAB && event->IsAltPressed() == 0)
    {
        ToggleSidePanel();
    }
    m_console.KeyPressed(event);
}

void Menu3D::ToggleSidePanel()
{
    PlaySample(PANEL_SOUND, false);
    Doc* const doc = GetDoc();
    if (doc != nullptr)
    {
        doc->SidePanelOpen = !doc->SidePanelOpen;
    }
    if (m_panelFader.IsActive() != 0)
    {
        // In mid-slide the fader is reversed, not restarted, so the panel does not jump to an end.
        m_panelFader.Switch();
        return;
    }
    m_panelFader.Set(PANEL_SLIDE_TIME, m_panelFader.GetType() == PFader::FADE_IN ? PFader::FADE_OUT
                                                                                 : PFader::FADE_IN);
    m_panelFader.Start();
}

void Menu3D::SwitchTo2D()
{
    ReplaceScreen(this, GetScreenLinks().board2D);
}

Player3DView::Player3DView(PControl* parent)
    : PlayerView(parent, NAME, PlayerStrip, GetDoc() != nullptr ? GetDoc()->SelectedIsland : 0)
{
    CreateWnd("lua/Player3DView.lua");
    GetTownGrid()->MoveTo(PlayerTownCorner);
    GetGoodsGrid()->MoveTo(PlayerGoodsCorner);
    SetUpName();
}

void Player3DView::UpdateState()
{
    PlayerView::UpdateState();
    if (const Doc* const doc = GetDoc())
    {
        // Both grids follow; a goods grid given another seat drops its selection.
        SetPlayer(doc->SelectedIsland);
    }
}

PlayerTab::PlayerTab(PControl* parent, int seat)
    : PControl(parent, nullptr, PRect::EMPTY), m_seat(seat)
{
    // Menu3D finds the tab by this name to place it and parses the seat from it in
    // ActionPerformed, so the format must match in all three places.
    char name[8];
    std::snprintf(name, sizeof(name), "Tab%d", seat);
    SetName(name);
    GetRect() = PRect(0, 0, static_cast<float>(Menu3D::TAB_WIDTH), HEIGHT);
}

void PlayerTab::Render()
{
    PControl::Render();
    const Doc* const doc = GetDoc();
    const bool shown = doc != nullptr && doc->SelectedIsland == m_seat;
    const PVector2 corner = GetOrigin();
    PCore& core = PCore::GetInstance();
    if (PRenderHelper* const helper = core.GetRenderHelper())
    {
        helper->DrawSprite2D(shown ? TAB_PICTURE_SHOWN : TAB_PICTURE, corner, PRGBA::WHITE, 0);
    }
    const Player* const player = doc != nullptr ? doc->GetGame()->GetPlayer(m_seat) : nullptr;
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    if (player == nullptr || fonts == nullptr)
    {
        return;
    }
    // Every tab's name in the size the longest needs.
    const Game& game = *doc->GetGame();
    const screens::TextPlace place = NamePlace();
    std::vector<screens::PlacedText> row;
    // Relies on GetPlayer returning null past the last seat. Seats run without gaps from 0, so
    // m_seat, whose player was found above, is a valid index into the fitted row.
    for (int seat = 0; game.GetPlayer(seat) != nullptr; ++seat)
    {
        row.push_back({ShownPlayerName(game, seat), place});
    }
    screens::DrawFitted(*fonts, screens::FitRow(*fonts, row)[static_cast<size_t>(m_seat)], place,
                        corner.x + Menu3D::TAB_WIDTH / 2.0f, corner.y + NAME_MIDDLE,
                        shown ? TabNameColourShown : TabNameColour, PFONT_HALIGN_CENTER);
}

screens::TextPlace PlayerTab::NamePlace()
{
    // The width left for the name is 135 - 2 * 5 = 125. The height of 36, centred at 20, spans 2
    // to 38 of the 40-high tab.
    return {CaptionFontFace,
            0,
            TAB_FONT_SIZE,
            TAB_NAME_MIN_FONT_SIZE,
            Menu3D::TAB_WIDTH - 2.0f * TAB_NAME_MARGIN,
            TAB_NAME_HEIGHT};
}

void Register3DScreens()
{
    GetScreenLinks().board3D = [](PControl* parent) -> PWindow* { return new Menu3D(parent); };
}
