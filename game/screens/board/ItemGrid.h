// The one matrix control of the game screens: its cells are ItemCells, and its kind says what they
// show of the current game (a seat's plantations, buildings, town or goods, the public supplies,
// the purchase menus, the results and high-score tables). The owner receives the grid's events
// under the grid's name, with the element under the pointer as the source extension.
#pragma once

#include <cstdint>

#include "Core/PMatrixCtrl.h"

class Player;

enum ItemKind : int32_t
{
    IK_PLANTATION_OFFER = 0,
    IK_PLANTATIONS = 1,
    IK_BUILDINGS = 2,
    IK_TOWN = 3,
    IK_SHIP = 4,
    IK_WHARF = 5,
    IK_TRADING_HOUSE = 6,
    IK_GOODS = 7,
    IK_PURCHASE = 8,
    IK_SAVES = 9,
    IK_RESULTS = 10,
    IK_PURCHASE_CHOICE = 11,
    IK_SMALL_WHARF = 12,
    IK_TRADING_POST = 13,
    IK_HIGH_SCORES = 14,
    IK_OWNER_DRAWN = 15
};

class ItemGrid : public PMatrixCtrl
{
public:
    // Grids that show no seat's estate pass seat 0; -1 shows no seat.
    ItemGrid(PControl* parent, const char* name, const PVector2& position, int columns, int rows,
             const PVector2& cellSize, ItemKind kind, int seat, EMatrixSelection mode,
             bool columnFirst);
    ~ItemGrid() override;

    // Recreates every cell, one per position.
    void SetSize(int columns, int rows) override;
    // A large building spans two positions; see the .cpp for the arrangement.
    PRect GetCellRect(uint32_t i) const override;
    // The selection, then the storage decision of the captain phase.
    void MousePressed(PMouseEvent* event) override;
    // A press on this goods grid throws away what the storage rules let the seat not keep: the
    // storage step of the seat's own turn at this computer, with more than it may keep.
    bool PressDiscards() const;

    ItemKind GetKind() const { return m_kind; }
    int GetSeat() const { return m_seat; }
    // A goods grid loses its selection when it is given another seat.
    void SetPlayer(int seat);
    // The seat's player of the current game; null for a negative seat or without a game.
    Player* GetPlayer() const;

private:
    ItemKind m_kind;
    int m_seat;
};
