// The buildings of the board in a grid of item cells. MenuBuilding is the purchase window the side
// panel opens in the builder phase: the viewed player picks a building and buys it.
// MenuBuildingDraft is the draft before an expansion game with the building choice: the seats
// take turns placing one of the draftable buildings on the board until every position is filled,
// computer seats picking at random; then the game starts and the board opens.
#pragma once

#include <cstdint>

#include "Core/PMatrixCtrl.h"
#include "Core/PWindow.h"
#include "game/rules/GameTables.h"

class Game;
class ItemGrid;

class MenuBuilding : public PWindow
{
public:
    // Choice mode shows every draftable building type instead of the board's positions.
    MenuBuilding(PControl* parent, int choiceMode);
    ~MenuBuilding() override;

    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    // A double click on the grid buys as "OK" does; a purchase also completes a tutorial step.
    void MouseDoubleClicked(PMouseEvent* event) override;

    // The buying player is on turn as a local human and can afford some building.
    int CanBuyNow();
    // Buys the selected building when the buying player may buy now. In the builder phase before
    // the current player has built, the window then closes whether or not a building was bought;
    // otherwise it stays. 1 when a building was bought. Nothing may touch the window afterwards.
    int BuySelected();

    ItemGrid* GetGrid() const { return m_grid; }
    int GetBuyer() const { return m_buyer; }

    static constexpr const char* NAME = "MenuBuilding";
    static constexpr const char* SCRIPT = "lua/MenuBuilding.lua";
    static constexpr const char* BACKGROUND = "wyb_bud_23.png";
    static constexpr const char* CHOICE_NAME = "MenuBuildingEx";
    static constexpr const char* CHOICE_SCRIPT = "lua/MenuBuildingEx.lua";
    static constexpr const char* CHOICE_BACKGROUND = "wyb_bud_31.png";
    static constexpr const char* GRID_NAME = "Buildings";
    static constexpr const char* PURCHASE_SAMPLE = "sound/purchase.wav";
    static constexpr const char* BUILD_SAMPLE = "sound/build.wav";

protected:
    // The building type the grid's cell k shows, -1 for none.
    int CellBuildingType(uint32_t k) const;
    // The selected cell, or -1.
    int SelectedCell() const;
    // The point of a mouse event lies in the grid.
    bool InGrid(const PMouseEvent& event) const;

    int m_buyer;                // index of the buying player in the game's players
    ItemGrid* m_grid = nullptr; // a child

private:
    // The purchase window's counters of the buying player.
    void ShowCounters(const Game& game);
};

class MenuBuildingDraft : public MenuBuilding, public PControlUpdater
{
public:
    explicit MenuBuildingDraft(PControl* parent);
    ~MenuBuildingDraft() override;

    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    // The frame comes from the parent like every window's, once a frame.
    void OnLoop(float dt) override;
    void MouseDoubleClicked(PMouseEvent* event) override;
    // Enter sends the chat line in a network game.
    void KeyPressed(PKeyEvent* event) override;
    void RenderCell(PCellInfo* cell) override;
    void UpdateCell(PCellInfo* cell) override;

    // Places the selected building for the local human on turn; 1 when it was placed.
    int DraftPick();
    // The building a computer seat places: a random one of those its placing accepts, -1 when
    // none is left.
    static int32_t ComputerPick(const Game& game);
    // The countdown to the start once the layout is complete, in milliseconds.
    int GetCountdown() const { return m_countdown; }

    static constexpr int START_DELAY_MS = 1000;
    static constexpr const char* PLACED_MARK = "wyb_bud_ozn.png";
    // The chat lines that fit the column beside the grid at a readable size.
    static constexpr int CHAT_LINES = 16;

private:
    // A local human is on turn.
    bool CanPick() const;
    // A computer seat's pick when one is on turn and this computer picks for it.
    void PickForComputer(Game& game);
    // The start, a while after the draft is over: here, or on the host in a network game.
    void CountDownToStart(float dt);
    // Sends the chat line typed in "Chat".
    void SendChat();

    int m_countdown = 0;
    int m_placed[BUILDING_COUNT] = {};
    // The size the layout gives the hint; a hint too long for its box is drawn smaller.
    uint32_t m_hintSize = 0;
};
