/*
 * Checks how a grid of board items lays out its cells, maps points to indexes, keeps its selection
 * and answers presses. The fixture builds grids without a parent at (100, 200) over one seat of
 * the shared test game. Rectangles and index lookups use coordinates relative to the grid, while
 * presses use the outer ones, so a press at (110, 210) lands in the first cell. The storage tests
 * read their results back from the seat's goods and from the player on turn.
 */
#include "game/screens/board/ItemGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/game/BoardFixture.h"

namespace
{
class ItemGridTest : public BoardFixture
{
protected:
    std::unique_ptr<ItemGrid> Grid(ItemKind kind, int columns, int rows, const PVector2& cell,
                                   int seat, const char* name = "Grid")
    {
        return std::make_unique<ItemGrid>(nullptr, name, PVector2(100, 200), columns, rows, cell,
                                          kind, seat, MS_NONE, false);
    }

    // The cell rectangles of the seat's buildings in a 4 x 3 estate grid of 82 x 70 cells.
    std::vector<std::string> BuildingRects(std::initializer_list<int> types)
    {
        // The seat keeps these buildings after the call, so a test can run this just to set them
        // up and then make its own grid.
        t.ClearSeat(1);
        for (const int type : types)
        {
            t.Seat(1)->buildings.AddTail(Building::Create(type));
        }
        const auto grid = Grid(IK_BUILDINGS, 4, 3, PVector2(82, 70), 1);
        std::vector<std::string> rects;
        for (uint32_t i = 0; i < types.size(); ++i)
        {
            rects.push_back(RectText(grid->GetCellRect(i)));
        }
        return rects;
    }

    void Press(ItemGrid& grid, float x, float y)
    {
        // Calling the grid directly skips the search for the window under the pointer, so even a
        // point outside the grid reaches its handler.
        PMouseEvent event(ME_MOUSE_PRESSED, x, y, 0, 0, 0, 0, 0, 0);
        grid.MousePressed(&event);
    }

    // Seat 0 in the storage step with 3 corn and 2 indigo and no warehouse.
    void StorageStep()
    {
        t.ClearSeat(0);
        t.SetTurn(0, RoleCaptain);
        t.game->storageStep = 1;
        t.Seat(0)->goods[GoodCorn] = 3;
        t.Seat(0)->goods[GoodIndigo] = 2;
    }
};

TEST_F(ItemGridTest, EveryPositionGetsACellAtItsMatrixRectangle)
{
    const auto grid = Grid(IK_PLANTATIONS, 4, 3, PVector2(70, 70), 0);
    ASSERT_EQ(grid->GetDescendantCount(), 12u);
    // Index 5 in 4 columns is column 1, row 1, hence 70 to 140 both ways.
    EXPECT_EQ(RectText(grid->GetDescendants()[5]->GetRect()), "70 70 140 140");
    grid->SetSize(7, 1);
    ASSERT_EQ(grid->GetDescendantCount(), 7u);
    EXPECT_EQ(RectText(grid->GetDescendants()[6]->GetRect()), "420 0 490 70");
}

TEST_F(ItemGridTest, LargeBuildingsFillFromTheEndAndSmallOnesNeverOverlapThem)
{
    // Small: Hacienda (9), SmallMarket (6); large: GuildHall (18), Residence (19).
    EXPECT_EQ(BuildingRects({Hacienda, GuildHall, SmallMarket}),
              (std::vector<std::string>{"0 0 82 70", "164 140 328 210", "82 0 164 70"}));
    // Two large and eight small buildings need 2 * 2 + 8 = 12 cells, exactly the 4 x 3 grid, so
    // the fullest case leaves no gap.
    EXPECT_EQ(
        BuildingRects({GuildHall, Residence, Hacienda, SmallMarket, Office, Hospice, University,
                       Factory, SmallWarehouse, LargeWarehouse}),
        (std::vector<std::string>{"164 140 328 210", "0 140 164 210", "0 0 82 70", "82 0 164 70",
                                  "164 0 246 70", "246 0 328 70", "0 70 82 140", "82 70 164 140",
                                  "164 70 246 140", "246 70 328 140"}));
}

TEST_F(ItemGridTest, AClickOnEitherHalfOfALargeBuildingReportsItsIndex)
{
    BuildingRects({Hacienda, GuildHall, SmallMarket});
    const auto grid = Grid(IK_BUILDINGS, 4, 3, PVector2(82, 70), 1);
    // The hall spans x 164 to 328 and its halves meet at 246, so these two points lie in different
    // cells.
    EXPECT_EQ(grid->IndexFromPt(PVector2(200, 170)), 1u);
    EXPECT_EQ(grid->IndexFromPt(PVector2(300, 170)), 1u);
    EXPECT_EQ(grid->IndexFromPt(PVector2(120, 30)), 2u);
}

TEST_F(ItemGridTest, AGoodsGridLosesItsSelectionOnlyWhenGivenAnotherSeat)
{
    const auto grid = Grid(IK_GOODS, 5, 1, PVector2(32, 34), 0);
    grid->SetSelectionMode(MS_SINGLE);
    grid->SetSelected(2, 1);
    // Naming the same seat again must not count as a change.
    grid->SetPlayer(0);
    EXPECT_EQ(grid->GetSelectedIndex(), 2u);
    grid->SetPlayer(1);
    EXPECT_EQ(grid->GetSelectedIndex(), PMatrixCtrl::NO_INDEX);
    EXPECT_EQ(grid->GetPlayer(), t.Seat(1));
    grid->SetPlayer(-1);
    EXPECT_EQ(grid->GetPlayer(), nullptr);
}

TEST_F(ItemGridTest, EachStoragePressKeepsOneGoodAndTheLastNeededOneEndsTheTurn)
{
    StorageStep();
    const auto grid = Grid(IK_GOODS, 5, 1, PVector2(32, 34), 0);
    Press(*grid, 110, 210); // corn: more kinds than a warehouse-less seat keeps
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 0);
    EXPECT_EQ(t.game->currentPlayer, t.Seat(0));
    Press(*grid, 142, 210); // indigo: one barrel stays, nothing more must go
    EXPECT_EQ(t.Seat(0)->goods[GoodIndigo], 1);
    EXPECT_NE(t.game->currentPlayer, t.Seat(0));
}

TEST_F(ItemGridTest, StoragePressesActOnlyOnTheActingLocalSeatsGrid)
{
    StorageStep();
    // The acting seat's other grids discard nothing, wherever the press falls.
    for (const ItemKind kind : {IK_PLANTATIONS, IK_BUILDINGS})
    {
        const auto notGoods = Grid(kind, 5, 1, PVector2(32, 34), 0);
        Press(*notGoods, 110, 210);
        EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 3) << kind;
    }
    // Seat 1 gets corn too, so a discard through the wrong grid would show.
    t.Seat(1)->goods[GoodCorn] = 3;
    const auto other = Grid(IK_GOODS, 5, 1, PVector2(32, 34), 1);
    Press(*other, 110, 210);
    EXPECT_EQ(t.Seat(1)->goods[GoodCorn], 3);
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 3);

    // Being on turn is not enough: a seat played elsewhere must not be changed by a press here.
    t.Seat(0)->SetSeatType(SeatRemoteHuman);
    const auto own = Grid(IK_GOODS, 5, 1, PVector2(32, 34), 0);
    Press(*own, 110, 210);
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 3);

    t.Seat(0)->SetSeatType(SeatLocalHuman);
    Press(*own, 50, 210); // beside the cells
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 3);
    EXPECT_EQ(t.game->currentPlayer, t.Seat(0));
}
} // namespace
