// The window on which a game is played in the 2D view: the side panel, the two estates, the main
// seat's panel and one panel per opponent, the small console and the hint line. Once per frame it
// drives the game: the document's step, the swirl over every plantation or building a seat gains,
// the results at the game's end, the main menu after a lost session, and the fade to the 3D view.
// It is the one screen window under the root while a game is shown on the board.
#pragma once

#include <cstdint>

#include "Core/PUtils.h"
#include "Core/PWindow.h"
#include "game/app/Doc.h"
#include "game/screens/board/ConsoleController.h"

class PlantationEvent;

class SelvanBoard : public PWindow, public LocalSeatViews
{
public:
    explicit SelvanBoard(PControl* parent);
    ~SelvanBoard() override;

    // Refreshes the hint line, the console and the tutorial's highlights.
    void UpdateState() override;
    // The window and, while fading, a black veil.
    void Render() override;
    void OnLoop(float dt) override;
    int ActionPerformed(PActionEvent* event) override;
    // Esc opens the in-game menu; Enter sends a chat line.
    void KeyPressed(PKeyEvent* event) override;
    // The wheel scrolls the log, or the large console's log while it is open.
    void MouseMoved(PMouseEvent* event) override;

    // Shows a plantation or building a seat gained: the seat's estate comes into view and a swirl
    // plays over the new tile.
    void RefreshViews(const PlantationEvent& event);
    // The main panel shows the main seat, the opponent panels the seats after it in turn.
    void AssignPlayerViews();
    // At one computer the turn passed to another person: the panels become that person's.
    void FollowMainPlayer() override { AssignPlayerViews(); }
    // Replaces the board by the 3D game screen; nothing may touch the board afterwards.
    void SwitchTo3D();

    // Where the event's tile is shown on the board; empty when it shows nowhere.
    PRect GetEventTarget(const PlantationEvent& event);
    const PFader& GetFader() const { return m_fader; }

    static constexpr const char* NAME = "SelvanBoard";
    static constexpr const char* BACKGROUND = "bg00.png";
    static constexpr const char* SCRIPT = "lua/SelvanBoard.lua";
    static constexpr const char* MUSIC = "music/play.mp3";
    static constexpr int MUSIC_VOLUME = -1000;
    static constexpr const char* MAIN_ESTATE = "MainEstate";
    static constexpr const char* OPPONENT_ESTATE = "OpponentEstate";
    static constexpr const char* OPPONENT_VIEW_FORMAT = "Opponent%d";
    static constexpr int LOG_LINES = 4;
    static constexpr int CHAT_LINES = 3;
    static constexpr float FIRST_FADE_MS = 1000.0f;
    static constexpr float FADE_MS = 750.0f;
    static constexpr float WHEEL_STEP = 120.0f;

private:
    // Nothing of the game moves on this computer while a swirl or another screen animation that
    // ends plays.
    static bool AnimationRunning();
    bool IsActiveWindow();
    // Shows each plantation and building event of the game in turn (RefreshViews), then clears
    // them.
    void ShowPlantationEvents();
    // The game over: the state is sent and the results open once; the board stays beneath them.
    void OnGameOver();
    void ToggleConsole();
    void Quit();
    void ScrollConsole(int delta);

    LogView m_log;
    ConsoleController m_console;
    // The size the layout gives the hint line; a hint too long for its box is drawn smaller.
    uint32_t m_hintSize = 0;
    PFader m_fader{FIRST_FADE_MS, PFader::FADE_IN};
    // Until the first drawing the board is veiled in black.
    int m_firstFrame = 1;
};
