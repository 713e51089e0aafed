// The plantations and buildings of one seat, where the seat's owner moves colonists by clicking:
// placing and removing them in the mayor phase, moving one through a Guesthouse, selling one to
// the Black Market, drawing a Hacienda plantation and turning the newest plantation into a
// forest. "MainEstate" shows the document's main seat, "OpponentEstate" the selected opponent.
#pragma once

#include "Core/PControl.h"

class ItemGrid;
class Player;

class OpponentEstate : public PControl
{
public:
    OpponentEstate(PControl* parent, const char* name, const PRect& rect);
    ~OpponentEstate() override;

    void Render() override;
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    // The selected opponent for the panel named "OpponentEstate" (-1 none), else the main seat.
    int GetPlayer() const;

    static constexpr const char* OPPONENT_PANEL = "OpponentEstate";
    static constexpr const char* PLANTATION_GRID = "Plantations";
    static constexpr const char* BUILDING_GRID = "Buildings";

private:
    int ClickPlantation(Player& player, int i);
    int ClickBuilding(Player& player, int i);
    // Moves a guest of the current seat's Guesthouse to the tile by the rules' guest move: 1 when
    // it moved. The move is disarmed either way.
    int MoveGuest(int i, bool toBuilding);

    ItemGrid* m_plantations; // a child
    ItemGrid* m_buildings;   // a child
};
