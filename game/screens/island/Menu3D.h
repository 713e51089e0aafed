// The game screen that shows the seats' islands in 3D in place of the 2D board: the island view,
// the side panel sliding in from the right, the shown seat's compact panel, one tab per seat, the
// log and chat console, a hint line and the buttons "2D", "Back" and "CelloSwitch". Like the 2D
// board it drives the game from its frame step; exactly one of the two exists at a time, and each
// switches to the other by deleting itself and opening the other under the same parent.
#pragma once

#include <cstdint>

#include "Core/PBezier.h"
#include "Core/PUtils.h"
#include "Core/PWindow.h"
#include "game/app/Doc.h"
#include "game/screens/FittedText.h"
#include "game/screens/board/ConsoleController.h"
#include "game/screens/board/PlayerView.h"

class IslandView;
class PActionEvent;
class PKeyEvent;
class PMouseEvent;

class Menu3D : public PWindow, public LocalSeatViews
{
public:
    // Shows the acting seat's island (seat 0 when no seat acts).
    explicit Menu3D(PControl* parent);
    // No island is shown any more.
    ~Menu3D() override;

    void UpdateState() override;
    void OnLoop(float dt) override;
    int ActionPerformed(PActionEvent* event) override;
    void KeyPressed(PKeyEvent* event) override;
    // Motion over the island moves its camera; elsewhere the island stops edge scrolling.
    void MouseMoved(PMouseEvent* event) override;
    void MouseDragged(PMouseEvent* event) override;

    // Deletes the screen and opens the 2D board in its place; nothing may touch it afterwards.
    void SwitchTo2D();
    // Slides the side panel in or out; a second call while it slides turns it back from where it
    // stands.
    void ToggleSidePanel();
    // At one computer the turn passed to another person: that person's island comes into view.
    void FollowMainPlayer() override;

    // The left edge of a seat's tab when the seats' tabs share a width: the tabs stand from the
    // margin at equal gaps. A single tab stands at the margin.
    static int TabX(int seat, int seats, int width);

    static constexpr const char* NAME = "Menu3D";
    static constexpr const char* SCRIPT = "lua/Menu3D.lua";
    static constexpr const char* MUSIC = "music/play.mp3";
    static constexpr int MUSIC_VOLUME = -1000;
    static constexpr int SEAT_LIMIT = 5;
    // The "2D" switch waits this long before the board replaces the screen.
    static constexpr float LEAVE_TIME = 750.0f;
    static constexpr float PANEL_SLIDE_TIME = 1000.0f;
    // The tabs spread over the full width with the panel closed, over what it leaves when open.
    static constexpr int TAB_WIDTH = 135;
    static constexpr int TAB_MARGIN = 28;
    static constexpr int TAB_TOP = 630;
    static constexpr int SCREEN_WIDTH = 1024;
    static constexpr int SCREEN_HEIGHT = 768;
    static constexpr int OPEN_PANEL_ROOM = 748;

private:
    // Sets the control, when the script made it, to (x, y).
    void Place(const char* name, float x, float y);
    void RefreshHint();
    // The island shown becomes the seat's: the view darkens, changes and brightens.
    void ShowSeat(int seat);
    // The island view when the point lies over it, else null.
    IslandView* IslandAt(const PMouseEvent& event);

    PControl* m_sidePanel; // a child
    IslandView* m_island;  // a child
    PFader m_leaveFader;
    PFader m_panelFader;
    // x over the panel fader's value, from closed (0) to open (1).
    PBezier m_button2DCurve;
    PBezier m_buttonBackCurve;
    PBezier m_panelCurve;
    PBezier m_tabCurves[SEAT_LIMIT];
    ConsoleController m_console;
    // The size the layout gives the hint; a hint too long for its box is drawn smaller.
    uint32_t m_hintSize = 0;
};

// The shown island's seat in a compact strip under the island.
class Player3DView : public PlayerView
{
public:
    explicit Player3DView(PControl* parent);

    // Follows the island shown.
    void UpdateState() override;

    static constexpr const char* NAME = "Player";
};

// The tab that shows one seat's island: its name on a dark plate, lit for the island shown.
class PlayerTab : public PControl
{
public:
    PlayerTab(PControl* parent, int seat);

    void Render() override;

    int GetSeat() const { return m_seat; }

    // Where the tab writes its seat's name: across the plate less a margin on each side, on one or
    // two lines centred NAME_MIDDLE below the plate's top.
    static screens::TextPlace NamePlace();
    static constexpr float NAME_MIDDLE = 20.0f;
    static constexpr float HEIGHT = 40.0f;

private:
    int m_seat;
};

// Gives the screen links the 3D screen, for the 2D board's switch and the load menus.
void Register3DScreens();
