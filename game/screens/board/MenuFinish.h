// The results window that the board opens over itself once the game is over: every seat's result
// in a column, a happy or an unhappy sound, and the game's seats entered into the high scores,
// once per game however often the results are shown. From it the player goes back to the board
// to look at the final position, or to the main menu.
#pragma once

#include "Core/PWindow.h"
#include "game/audio/Sound.h"

class ItemGrid;

class MenuFinish : public PWindow
{
public:
    // The 3D screen sets the release flag: with the low quality option every loaded texture is
    // released, to make room.
    MenuFinish(PControl* parent, int releaseFlag);
    // The result sound fades out.
    ~MenuFinish() override;

    // The labels of the tie-break rows show while a column shows those rows.
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    ItemGrid* GetGrid() const { return m_grid; }

    static constexpr const char* NAME = "MenuFinish";
    static constexpr const char* SCRIPT = "lua/MenuFinish.lua";
    static constexpr const char* BACKGROUND = "menu_wyniki/menu_wyniki_tlo.png";
    static constexpr const char* GRID_NAME = "Results";
    // The script's labels of the doubloons and goods rows, and the note on the sum after a total.
    static constexpr const char* TIE_BREAK_LABELS[] = {"DoubloonsRow", "GoodsRow", "TieBreakNote"};
    static constexpr const char* HAPPY_SAMPLE = "sound/happy.wav";
    static constexpr const char* UNHAPPY_SAMPLE = "sound/unhappy.wav";
    static constexpr int SOUND_FADE_MS = 200;
    // The note when the high scores could not be written.
    static constexpr const char* SAVE_FAILED_KEY = "HighScoresSaveError";

private:
    // Every seat into the document's high scores, unless this game's results are in already.
    static void EnterHighScores();

    SoundHandle m_sound;
    ItemGrid* m_grid = nullptr; // a child
};
