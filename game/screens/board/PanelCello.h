// The public part of the game: the eight role cards with the doubloons lying on them, the
// supplies, the plantation offer, the three cargo ships, the acting seat's wharves, the trading
// house and the trading post, "Pass" and the button that opens the building menu. Clicks on it
// choose roles, take plantations, sell and ship the good selected in the player's goods panel and
// end turns. The 2D board shows it as the right half of the screen; the 3D screen uses its 3D
// layout and slides it in and out.
#pragma once

#include <cstdint>

#include "Core/PControl.h"

class Game;
class ItemGrid;
class PFontObjMgr;
class Player;

// A role card's name is written on the card's band below its picture, centred this far below the
// card's top: the card pictures carry no text, as they serve every language.
inline constexpr float ROLE_NAME_CENTRE = 80.0f;
inline constexpr const char* ROLE_NAME_FACE = "Tahoma";
// Sets the font a role card of the given width (virtual units) writes the name in and returns
// its size: the largest size up to 12 whose text, measured at the display's size, leaves a
// margin of 5 on each side of the card; 8 when none does.
uint32_t SetRoleNameFont(PFontObjMgr& fonts, const char* name, float cardWidth);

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
