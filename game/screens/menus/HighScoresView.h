// The main menu's high-score screen: one of the six lists the document keeps (standard or
// expansion game, three to five players), ten rows, with buttons that step through the editions
// and the player counts. Which list is shown lives in the document, so the choice holds for the
// whole run of the program.
#pragma once

#include "Core/PWindow.h"

class PActionEvent;

class HighScoresView : public PWindow
{
public:
    explicit HighScoresView(PControl* parent);
    ~HighScoresView() override;

    // The edition button's text and tool tip and the player count's text follow the document.
    void UpdateState() override;
    // Steps the edition or the player count, or goes back to the main menu.
    int ActionPerformed(PActionEvent* event) override;

    static constexpr const char* NAME = "HighScoresView";
    static constexpr const char* BACKGROUND = "menu_main/menu_glowne_tlo.png";
    static constexpr const char* SCRIPT = "lua/HighScoresView.lua";
    static constexpr const char* GRID = "Scores";
    // The list: ten rows of 275 x 29 from (0, 139), each drawing the entry of its index from the
    // list the document's edition and player count choose.
    static constexpr uint32_t ROWS = 10;
    static constexpr float ROW_WIDTH = 275.0f;
    static constexpr float ROW_HEIGHT = 29.0f;
    static constexpr float TOP = 139.0f;
};
