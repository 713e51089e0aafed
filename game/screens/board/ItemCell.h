// One cell of an ItemGrid. Every frame it draws, straight from the current game, what its grid's
// kind and its own index designate, and decides whether it is enabled and highlighted: that is
// how the board shows what can be clicked now. It posts no events of its own; the grid reports
// presses and clicks with the element index.
#pragma once

#include <vector>

#include "Core/PControl.h"
#include "game/screens/FittedText.h"

class Doc;
class Game;
class ItemGrid;
class PFontObjMgr;

class ItemCell : public PControl
{
public:
    ItemCell(ItemGrid* grid, int index);
    ~ItemCell() override;

    void Render() override;
    int GetToolTip(const PVector2& point, PString& text, PString& title) override;
    void UpdateState() override;

    // One barrel at p; good -1 draws the empty place.
    void RenderBarrel(const PVector2& p, int good);
    // One building tile at p: an estate tile in a building grid, else a purchase-menu entry.
    void RenderBuilding(const PVector2& p, int type);

    int GetIndex() const { return m_index; }

    // The language key of a building type ("Harbor" for the Harbour), else null.
    static const char* BuildingKey(int type);
    // The building the purchase-menu cell shows, -1 for none (kinds 8 and 11 only).
    int MenuBuildingType() const;

    // Selects the font that the configuration names under prefix (".font.name", ".font.size"),
    // bigger by grow. The size is held between the smallest that can still be read and the
    // largest whose text stays on its tile; a size of 0 or less, or none, gives the smallest.
    static void SetTileFont(const char* prefix, uint32_t grow = 0, uint32_t style = 0);
    // Below 10 a tile's names can no longer be read; above 18 a name runs out of the strip under
    // a purchase tile's picture and the values spill over their circles.
    static constexpr uint32_t MIN_TILE_FONT_SIZE = 10;
    static constexpr uint32_t MAX_TILE_FONT_SIZE = 18;

    // Whether the seat's results column shows the tie-break rows (doubloons and goods, and their
    // sum after the total): the seat's total equals the leader's and another seat has it too, or
    // debug mode is on.
    static bool ShowsTieBreak(const Game& game, int seat);

    // Where a results column writes its seat's name: across the column's width, less a margin on
    // each side, on one or two lines centred RESULTS_NAME_MIDDLE below the column's top, above the
    // leader's crown and the figures under it.
    static screens::TextPlace ResultsNamePlace(float columnWidth);
    static constexpr float RESULTS_NAME_MIDDLE = 21.0f;
    // Where a high-score row writes its name: from its left to its score, which takes scoreWidth.
    static screens::TextPlace HighScoreNamePlace(float scoreWidth);

    // Cells in the two purchase menus.
    static constexpr int STANDARD_MENU_CELLS = 23;
    static constexpr int CHOICE_MENU_CELLS = 31;

private:
    // The fade-in of a newly shown estate: 0 to 1 over the computer-move delay.
    float FadeAlpha() const;
    // A kind 1 or 2 cell that shows another seat than last time starts its fade-in again.
    void FollowSeat(int seat);

    void RenderOffer(const PVector2& p);
    void RenderPlantation(const PVector2& p);
    void RenderTown(const PVector2& p);
    void RenderGoods(const PVector2& p);
    void RenderCount(const PVector2& p, int count);
    void RenderEstateBuilding(const PVector2& p, int type);
    void RenderMenuBuilding(const PVector2& p, int type);
    void RenderResults();
    void RenderHighScore(const PVector2& p);
    // The names of every row of the high-score list shown (an empty row an empty name), each
    // ending before its row's score, all in one size.
    static std::vector<screens::FittedLines> FitHighScoreNames(PFontObjMgr& fonts, Doc& doc);

    void UpdateGoods();
    void UpdatePurchase();

    ItemGrid* m_grid; // the parent
    int m_index;
    int m_shownSeat = -1;
};
