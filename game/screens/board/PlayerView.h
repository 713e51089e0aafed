// The panels that show one seat's public state: name, doubloons, colonists waiting in the town,
// victory-point chips (hidden while the game runs), goods, the governor flag and the role taken
// this round. The seat's owner acts on them with goods (sell, ship, take an extra good, pay a
// Black Market debt) and sells a chip or a town colonist to the Black Market. PlayerView is the
// common base; MainPlayerView is the main seat's strip on the 2D board, OpponentView the small
// panel of each other seat.
#pragma once

#include <vector>

#include "Core/PControl.h"

class Game;
class ItemGrid;
class PStatic;
class Player;

class PlayerView : public PControl
{
public:
    PlayerView(PControl* parent, const char* name, const PRect& rect, int seat);
    ~PlayerView() override;

    void Render() override;
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    void MousePressed(PMouseEvent* event) override;

    // Shows another seat; both grids follow.
    void SetPlayer(int seat);
    int GetSeat() const { return m_seat; }
    ItemGrid* GetGoodsGrid() const { return m_goods; }
    ItemGrid* GetTownGrid() const { return m_town; }

    static constexpr const char* GOODS_GRID = "Goods";
    static constexpr const char* TOWN_GRID = "Meridel";
    static constexpr const char* VP_CHIP = "VPChip";
    // A name too long for its box shrinks to this size before it is cut: the smallest other text
    // of the board, the goods' counts and the log.
    static constexpr uint32_t NAME_MIN_FONT_SIZE = 12;

protected:
    // The seat's player of the current game, or null.
    Player* GetPlayerRecord() const;
    // The seat is the one acting now.
    bool IsActingSeat() const;
    // Replaces the image of a static child only when it changes; null removes it.
    void SetChildImage(const char* child, const char* image);
    // After the panel's script: the name stays off the wrapping, and the size its script gave it
    // is the largest a name is written in.
    void SetUpName();
    // The seats whose panels stand in one row with this one, this one's among them: their names
    // share one size.
    virtual std::vector<int> RowSeats() const { return {m_seat}; }

private:
    void UpdateName();
    void UpdateCounts(const Player& player);
    void UpdateFlag(bool focus);
    void UpdatePhase();
    // A click on a good: g is the good under the pointer.
    void ClickGood(Player& player, int g);
    void ClickCraftsmanGood(Game& game, int g);
    void ClickTraderGood(Game& game, Player& player, int g);
    void ClickCaptainGood(Game& game, int g);

    int m_seat;
    ItemGrid* m_goods; // a child
    ItemGrid* m_town;  // a child
    // Set while the owner holds the mouse button on the panel's own chip.
    int m_chipReveal = 0;
    uint32_t m_nameSize = 0;
};

// The strip of the main seat on the 2D board, named "Main".
class MainPlayerView : public PlayerView
{
public:
    explicit MainPlayerView(PControl* parent);
    ~MainPlayerView() override;

    void Render() override;

    static constexpr const char* NAME = "Main";
};

// The small panel of one other seat; its goods are covered while it neither acts nor is selected.
class OpponentView : public PlayerView
{
public:
    OpponentView(PControl* parent, const char* name, const PRect& rect, int seat);
    ~OpponentView() override;

    void Render() override;
    void UpdateState() override;
    void MousePressed(PMouseEvent* event) override;

    static constexpr const char* GOODS_MASK = "GoodsMask";

protected:
    std::vector<int> RowSeats() const override;
};
