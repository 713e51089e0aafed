// The public part of the game: the eight role cards with the doubloons lying on them, the
// supplies, the plantation offer, the three cargo ships, the acting seat's wharves, the trading
// house and the trading post, "Pass" and the button that opens the building menu. Clicks on it
// choose roles, take plantations, sell and ship the good selected in the player's goods panel and
// end turns. The 2D board shows it as the right half of the screen; the 3D screen uses its 3D
// layout and slides it in and out.
#pragma once

#include "Core/PControl.h"

class Game;
class ItemGrid;
class Player;

class PanelCello : public PControl
{
public:
    // layout3D 0: the 2D board's layout; else the 3D screen's, which draws its own background.
    PanelCello(PControl* parent, int layout3D);
    ~PanelCello() override;

    void Render() override;
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    static constexpr const char* NAME = "PanelCello";
    static constexpr const char* OFFER_GRID = "RandomPlantations";
    static constexpr const char* PASS = "Pass";
    static constexpr const char* BUILDING_MENU = "BuildingMenu";

private:
    void UpdateRoles(const Game& game, bool viewedTurn);
    void UpdateSupplies(const Game& game);
    void UpdateFrames(const Game& game, bool viewedTurn);
    int ChooseRole(Game& game, Player& viewed, int role);
    void TradeAction(Game& game, Player& viewed, const char* source);
    void CaptainAction(Game& game, const char* source);

    int m_layout3D;
    ItemGrid* m_tradingPost; // a child
    PControl* m_phaseFrame;  // a child
    PControl* m_plantFrame;  // a child
};
