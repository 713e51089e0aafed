/*
 * These tests check PMatrixCtrl, a grid that lays its child controls out in cells, selects
 * elements by mouse or by call and can be scrolled by a PScroll. Most tests build a grid under the
 * fixture's panel, call its mouse handlers, Render or OnLoop directly, and then compare rectangles
 * as text, posted messages through Delivered() and drawing through rs. Delivered() gives only what
 * was posted since its previous call, so the order of calls within a test matters. Tests that
 * attach a scroll bar first create a QelLibApp, because the grid registers itself there as a frame
 * listener.
 */
#include "Core/PMatrixCtrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Core/PButton.h"
#include "Core/PScrollBar.h"
#include "Core/PTexture.h"
#include "Core/PWin32App.h"
#include "support/WidgetFixture.h"

namespace
{
const std::vector<std::string> NOTHING_DELIVERED;

// Writes down each call the grid makes on its updater, in order, as "what name index left top
// right bottom", for example "update a 7 0 0 0 0". It draws nothing itself, so any text or sprite
// seen while it is attached comes from elsewhere.
class RecordingUpdater : public PControlUpdater
{
public:
    void RenderCell(PCellInfo* cell) override { Add("render", *cell); }
    void UpdateCell(PCellInfo* cell) override { Add("update", *cell); }

    std::vector<std::string> calls;

private:
    // The control's name is read through the cell, so a cell handed to an updater must carry a
    // control.
    void Add(const char* what, const PCellInfo& cell)
    {
        calls.push_back(std::string(what) + " " + cell.control->GetName().Str() + " " +
                        std::to_string(cell.index) + " " + RectText(cell.rect));
    }
};

class PMatrixCtrlTest : public WidgetFixture
{
protected:
    // A 3 x 2 grid of 10 x 10 cells at (100, 100), one child per cell.
    PMatrixCtrl& MakeGrid(EMatrixSelection mode, bool columnFirst = false)
    {
        PMatrixCtrl& grid = *new PMatrixCtrl(&panel, "grid", PVector2(100, 100), 3, 2,
                                             PVector2(10, 10), mode, columnFirst);
        for (int i = 0; i < 6; ++i)
        {
            // Each child gets the rectangle of its own index, so "cell4" lies in cell 4 in either
            // order.
            const PRect cell = grid.GetCellRect(i);
            new PControl(&grid, ("cell" + std::to_string(i)).c_str(), cell);
        }
        return grid;
    }

    // Calls the control's handler directly, without going through the panel. The coordinates are
    // absolute: with the grid at (100, 100), a press at (125, 105) is the grid's own point (25,
    // 5).
    static void Press(PControl& c, float x, float y, uint32_t button = 0)
    {
        PMouseEvent e(ME_MOUSE_PRESSED, x, y, 0, 0, 0, 0, button, 0);
        c.MousePressed(&e);
    }

    // It starts at (0, 0), so a grid's position within the panel is also its absolute position.
    PControl panel{nullptr, "panel", PRect(0, 0, 1024, 768)};
};
} // namespace

TEST_F(PMatrixCtrlTest, CellRectsInRowOrColumnOrder)
{
    const PMatrixCtrl rows(&panel, "r", PVector2(100, 100), 3, 2, PVector2(10, 20), MS_SINGLE,
                           false);
    const PMatrixCtrl columns(&panel, "c", PVector2(100, 100), 3, 2, PVector2(10, 20), MS_SINGLE,
                              true);
    // Three columns of 10 and two rows of 20 give a size of 30 x 40.
    EXPECT_EQ(RectText(rows.GetRect()), "100 100 130 140");
    // By row, cell 4 is column 4 % 3 = 1, row 4 / 3 = 1, at (10, 20). By column it is column 4 / 2
    // = 2, row 4 % 2 = 0, at (20, 0). The first and last cells are the same in both orders.
    const struct
    {
        uint32_t i;
        const char* byRow;
        const char* byColumn;
    } cases[] = {
        {0, "0 0 10 20", "0 0 10 20"},
        {1, "10 0 20 20", "0 20 10 40"},
        {4, "10 20 20 40", "20 0 30 20"},
        {5, "20 20 30 40", "20 20 30 40"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RectText(rows.GetCellRect(c.i)), c.byRow) << c.i;
        EXPECT_EQ(RectText(columns.GetCellRect(c.i)), c.byColumn) << c.i;
    }
    // Without columns or rows an index has no cell, and dividing it by such a count would be a
    // division by zero, so the answer must be a zero rectangle.
    PMatrixCtrl empty(&panel, "e", PVector2(0, 0), 0, 0, PVector2(10, 10), MS_SINGLE, false);
    EXPECT_EQ(RectText(empty.GetCellRect(3)), "0 0 0 0");
    empty.SetSize(2, 0);
    EXPECT_EQ(RectText(empty.GetCellRect(3)), "0 0 0 0");
}

TEST_F(PMatrixCtrlTest, LookupsFromPointsAndPositionsAreChecked)
{
    PMatrixCtrl& grid = MakeGrid(MS_SINGLE);
    grid.SetStartElement(10);
    // The start element is added to the cell's position: (25, 5) is column 2 of row 0, so 2 + 10 =
    // 12. The far edges still count as inside: (30, 20) belongs to the last cell, 5 + 10 = 15, and
    // 31 is already outside.
    const struct
    {
        PVector2 p;
        uint32_t index;
    } cases[] = {
        {{0, 0}, 10},
        {{25, 5}, 12},
        {{15, 15}, 14},
        {{30, 20}, 15},
        {{31, 5}, PMatrixCtrl::NO_INDEX},
        {{-1, 5}, PMatrixCtrl::NO_INDEX},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(grid.IndexFromPt(c.p), c.index) << c.p.x << "," << c.p.y;
    }
    // Positions here count from the grid's first cell and take no start element, so 4 is valid
    // although the elements begin at 10. Both 6, one past the end, and the largest unsigned value
    // must give the zero rectangle.
    EXPECT_EQ(RectText(grid.GetAbsoluteCellRect(4)), "110 110 120 120");
    EXPECT_EQ(RectText(grid.GetAbsoluteCellRect(6)), "0 0 0 0");
    EXPECT_EQ(RectText(grid.GetAbsoluteCellRect(0xFFFFFFFF)), "0 0 0 0");
}

TEST_F(PMatrixCtrlTest, PressesSelectAndClicksCarryTheElement)
{
    PMatrixCtrl& grid = MakeGrid(MS_SINGLE);
    grid.SetStartElement(10);
    Press(grid, 125, 105);
    EXPECT_EQ(grid.GetSelectedIndex(), 12u);
    // A press on a cell selects it without giving a child the focus.
    EXPECT_EQ(grid.GetFocus(), nullptr);
    // The posted message carries the sender's name and the selected element, here column 2 plus
    // the start element 10.
    EXPECT_EQ(Delivered(), std::vector<std::string>{"703 grid 12 \"\""});
    // Pressing the same cell again still tells.
    Press(grid, 125, 105);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"703 grid 12 \"\""});
    // A disabled cell or a place beside every cell deselects.
    grid.GetDescendant("cell4")->Enable(0);
    // The point (115, 115) is column 1, row 1, which is the disabled cell4. The message then
    // carries 4294967295, the unsigned form of -1, for no selection.
    Press(grid, 115, 115);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"703 grid 4294967295 \"\""});
    // Nothing is selected any more, yet a deselecting press still posts.
    Press(grid, 500, 500);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"703 grid 4294967295 \"\""});

    PMouseEvent click(ME_MOUSE_CLICKED, 125, 105, 0, 0, 0, 0, 0, 0);
    // The click finds its element from the pointer, not from the selection, which is empty at this
    // point.
    grid.MouseClicked(&click);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"700 grid 12 \"\""});

    // The selection is already empty, so neither the change of mode nor the press after it posts.
    grid.SetSelectionMode(MS_NONE);
    Press(grid, 125, 105);
    EXPECT_EQ(Delivered(), NOTHING_DELIVERED);
}

TEST_F(PMatrixCtrlTest, SelectionOperationsPostAsTheyChange)
{
    PMatrixCtrl& grid = MakeGrid(MS_SINGLE);
    // The steps run in order on one grid, each starting from the selection the last one left.
    // Selecting the element already selected posts nothing, whereas SetSelected with 0 clears the
    // selection whichever index it names and posts even when there was none. MS_NONE drops the
    // selection, and selecting is ignored until the mode changes back.
    const struct
    {
        std::function<void()> act;
        uint32_t selected;
        size_t posted;
    } steps[] = {
        {[&] { grid.ClearSelection(); }, PMatrixCtrl::NO_INDEX, 0},
        {[&] { grid.SetSelected(5, 1); }, 5, 1},
        {[&] { grid.SetSelected(5, 1); }, 5, 0},
        {[&] { grid.SetSelected(7, 0); }, PMatrixCtrl::NO_INDEX, 1},
        {[&] { grid.SetSelected(7, 0); }, PMatrixCtrl::NO_INDEX, 1},
        {[&] { grid.SetSelected(3, 1); }, 3, 1},
        {[&] { grid.SetSelectionMode(MS_SINGLE); }, 3, 0},
        {[&] { grid.SetSelectionMode(MS_NONE); }, PMatrixCtrl::NO_INDEX, 1},
        {[&] { grid.SetSelected(2, 1); }, PMatrixCtrl::NO_INDEX, 0},
        {[&] { grid.SetSelectionMode(MS_SINGLE); }, PMatrixCtrl::NO_INDEX, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        steps[i].act();
        EXPECT_EQ(grid.GetSelectedIndex(), steps[i].selected) << i;
        EXPECT_EQ(Delivered().size(), steps[i].posted) << i;
    }
    // Converted to unsigned, -1 is the no-selection value, so it counts as selected while nothing
    // is.
    EXPECT_EQ(grid.IsSelected(-1), 1);
}

TEST_F(PMatrixCtrlTest, TheUpdaterRefreshesAndDrawsEveryCell)
{
    PMatrixCtrl& grid = *new PMatrixCtrl(&panel, "grid", PVector2(100, 100), 2, 1, PVector2(10, 10),
                                         MS_SINGLE, false);
    // The children start with empty rectangles; the cell areas come from the grid when it draws.
    PControl& a = *new PControl(&grid, "a", PRect::EMPTY);
    new PControl(&grid, "b", PRect::EMPTY);
    a.SetText("a text");
    grid.Render();
    EXPECT_FALSE(rs->texts.empty());

    RecordingUpdater updater;
    grid.SetUpdater(&updater);
    grid.SetStartElement(7);
    rs->texts.clear();
    grid.Render();
    // Every update comes before the first render. An update gets a zero rectangle, a render the
    // absolute area of its cell, and the start element 7 makes the indices 7 and 8.
    EXPECT_EQ(updater.calls, (std::vector<std::string>{"update a 7 0 0 0 0", "update b 8 0 0 0 0",
                                                       "render a 7 100 100 110 110",
                                                       "render b 8 110 100 120 110"}));
    // With an updater attached the children no longer draw themselves, so the text of "a" is
    // missing.
    EXPECT_TRUE(rs->texts.empty());
    updater.calls.clear();
    // In debug mode the grid outlines its cells' area after them.
    PControl::DebugMode = true;
    rs->log.Clear();
    grid.Render();
    // The flag is static and so shared by all controls; left on, it would add outlines to whatever
    // is drawn later.
    PControl::DebugMode = false;
    EXPECT_EQ(rs->log.Named("DrawRect"),
              std::vector<std::string>{"DrawRect((100, 100, 120, 110), (1, 1, 1, 1))"});
    updater.calls.clear();
    // Hidden, the cells are still refreshed but not drawn.
    grid.Show(0);
    grid.Render();
    EXPECT_EQ(updater.calls,
              (std::vector<std::string>{"update a 7 0 0 0 0", "update b 8 0 0 0 0"}));
}

// The grid hands a drag and a release to its scroll bar only over the bar: the thumb follows the
// pointer while it is dragged over the bar and stops with the release.
TEST_F(PMatrixCtrlTest, DragsAndReleasesOverTheScrollBarMoveItsThumb)
{
    QelLibApp app("matrix");
    Image("thumb.png", 10, 10);
    PMatrixCtrl& grid = MakeGrid(MS_SINGLE);
    PScroll& bar = *new PScroll(&panel, "bar", PRect(200, 100, 210, 200), PScroll::VERTICAL);
    bar.SetScroller(new PButton(&bar, "thumb", PVector2(0, 0), "thumb.png", nullptr, nullptr,
                                nullptr, nullptr));
    bar.SetRange(0, 9);
    grid.SetScroll(&bar);
    // The point lies outside the cells but on the thumb at the top of the bar, so the grid passes
    // the press on and the drag begins.
    Press(grid, 205, 105);
    ASSERT_TRUE(bar.IsDragging());
    const auto drag = [&](uint32_t id, float x, float y)
    {
        PMouseEvent e(id, x, y, 0, 0, 0, 0, 0, 0);
        id == ME_MOUSE_DRAGGED ? grid.MouseDragged(&e) : grid.MouseReleased(&e);
    };
    // The thumb's 90 units of travel hold positions 0 to 9.
    drag(ME_MOUSE_DRAGGED, 205, 155);
    // The pointer moved 50 of the 90 units, and 50 / 90 * 9 = 5.
    EXPECT_EQ(bar.GetPos(), 5);
    drag(ME_MOUSE_DRAGGED, 150, 195);
    EXPECT_EQ(bar.GetPos(), 5) << "a drag off the bar stays the grid's";
    drag(ME_MOUSE_RELEASED, 150, 195);
    EXPECT_TRUE(bar.IsDragging()) << "a release off the bar stays the grid's";
    drag(ME_MOUSE_RELEASED, 205, 195);
    EXPECT_FALSE(bar.IsDragging());
    // The same height would have moved a thumb still being dragged, so an unchanged position shows
    // the release took effect.
    drag(ME_MOUSE_DRAGGED, 205, 195);
    EXPECT_EQ(bar.GetPos(), 5);
    // The panel is a member of the fixture and outlives the local app, so the grid and the bar are
    // deleted here while the app still exists.
    delete &grid;
    delete &bar;
}

TEST_F(PMatrixCtrlTest, ScrollBarDrivesTheStartElementAndIsListenedToOnce)
{
    QelLibApp app("matrix");
    Image("arrow.png", 10, 10);
    PMatrixCtrl& grid = MakeGrid(MS_SINGLE);
    PScroll& bar = *new PScroll(&panel, "bar", PRect(200, 100, 210, 200), PScroll::VERTICAL);
    bar.SetRange(0, 20);
    // Counts the matches instead of stopping at the first, so that a double registration shows up.
    const auto listened = [&]
    {
        size_t count = 0;
        for (uint32_t i = 0; i < app.GetFrameListeners().GetSize(); ++i)
        {
            count += app.GetFrameListeners()[i] == &grid ? 1 : 0;
        }
        return count;
    };
    grid.SetScroll(&bar);
    grid.SetScroll(&bar);
    EXPECT_EQ(listened(), 1u);

    bar.SetPos(4);
    // OnLoop is what copies the bar's position into the start element.
    grid.OnLoop(10);
    EXPECT_EQ(grid.GetStartElement(), 4u);
    // A press on the scroll bar goes to it and leaves the selection alone.
    bar.SetDownRight(new PButton(&bar, "down", PVector2(0, 90), "arrow.png", nullptr, nullptr,
                                 nullptr, nullptr));
    // With an updater the grid draws the bar it was given after the cells, wherever the bar sits
    // among the controls.
    RecordingUpdater updater;
    grid.SetUpdater(&updater);
    rs->sprites.clear();
    grid.Render();
    grid.SetUpdater(nullptr);
    ASSERT_EQ(1u, rs->sprites.size());
    EXPECT_EQ("arrow.png", rs->sprites[0].texture->GetName().Str());
    // Drops what was posted so far, so that the next check sees only the messages of the press.
    Delivered();
    // The button covers the lowest 10 units of the bar, y 190 to 200, so this press moves the bar
    // from 4 to 5. The message comes from the bar, and none comes from the grid.
    Press(grid, 205, 195);
    EXPECT_EQ(bar.GetPos(), 5);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"702 bar 0 \"\""});
    EXPECT_EQ(grid.GetSelectedIndex(), PMatrixCtrl::NO_INDEX);

    grid.SetScroll(nullptr);
    EXPECT_EQ(listened(), 0u);
    grid.SetScroll(&bar);
    // Deleting the grid must also take it off the app's list, or the app would keep a pointer to a
    // dead object.
    delete &grid;
    EXPECT_EQ(listened(), 0u);
}

// A wheel turn keeps the start element within the scroll bar's range at once, before the bar takes
// over again next frame, an empty range [0, 0] too: the next press selects the row under the
// pointer, not one further down the list.
TEST_F(PMatrixCtrlTest, AWheelTurnPullsTheStartElementBackIntoTheScrollRange)
{
    const struct
    {
        const char* what;
        int32_t rangeMax;
        uint32_t start;
        uint32_t pulledTo;
    } cases[] = {
        {"past an empty range", 0, 4, 0},
        {"past a range", 2, 4, 2},
        {"inside a range", 2, 1, 1},
    };
    QelLibApp app("matrix");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PMatrixCtrl& grid = MakeGrid(MS_SINGLE);
        PScroll& bar = *new PScroll(&panel, "bar", PRect(200, 100, 210, 200), PScroll::VERTICAL);
        bar.SetRange(0, c.rangeMax);
        grid.SetScroll(&bar);
        grid.SetStartElement(c.start);
        PMouseEvent wheel(ME_MOUSE_MOVED, 125, 105, 0, 0, 0, -120, 0, 0);
        // OnLoop is not called in this test, so the correction has to happen within the wheel
        // event itself.
        grid.MouseMoved(&wheel);
        EXPECT_EQ(grid.GetStartElement(), c.pulledTo);
        Delivered();
        // The cell at column 0, row 1 is the grid's fourth.
        Press(grid, 105, 115);
        // The point is column 0, row 1, which is position 3. After a start of 4 on an empty range
        // this gives 0 + 3 = 3, where an uncorrected start would select 7.
        EXPECT_EQ(grid.GetSelectedIndex(), c.pulledTo + 3);
        // Both go before the next round, which builds a new grid and bar under the same panel and
        // app.
        delete &grid;
        delete &bar;
    }
}
