/*
 * Checks the main menu's load screen against real files in a save folder. Save writes the
 * fixture's game under a name and WriteBytes plants files that hold no game; Open then builds the
 * menu, which reads the folder, so files must be in place before it. A test selects a row, sends
 * the load action or a double click, and compares the windows, the current game and the list.
 * Successful loads need the board2D link set first, as the menu opens the board through it.
 */
#include "game/screens/menus/MenuLoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/PScrollBar.h"
#include "game/app/AppHelpers.h"
#include "game/rules/Game.h"
#include "tests/support/game/SaveMenuFixture.h"

namespace
{
class MenuLoadTest : public SaveMenuFixture
{
protected:
    MenuLoad& Open()
    {
        auto* const menu = new MenuLoad(root.get());
        // A first state update, so the controls match the list before a test reads them.
        menu->UpdateState();
        return *menu;
    }
    bool LoadEnabled(MenuLoad& menu)
    {
        // Updated again at each question, because the button depends on the selection a test has
        // just changed.
        menu.UpdateState();
        return (menu.GetDescendant("GameLoad")->GetState() & PCS_DISABLED) == 0;
    }
};

TEST_F(MenuLoadTest, AnEmptyFolderGivesNoRowsNoScrollingAndNoLoading)
{
    MenuLoad& menu = Open();
    EXPECT_EQ(menu.GetNames().GetCount(), 0);
    const PScroll* const scroll = menu.GetGrid()->GetScroll();
    EXPECT_EQ(scroll->GetRangeMin(), 0);
    // With no saves the range is 0 to 0, not the negative 0 - 12.
    EXPECT_EQ(scroll->GetRangeMax(), 0);
    EXPECT_FALSE(LoadEnabled(menu));
    // The action still counts as handled, though with nothing selected no load starts.
    EXPECT_EQ(Act("GameLoad"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuLoad"}));
}

TEST_F(MenuLoadTest, ThirteenSavesScrollByOneRowAndOnlyASelectedRowLoads)
{
    for (int i = 0; i < 13; ++i)
    {
        Save("game" + std::to_string(i + 10));
    }
    MenuLoad& menu = Open();
    EXPECT_EQ(menu.GetGrid()->GetRows(), 12u);
    // 13 saves less the 12 rows shown leave one step of scrolling.
    EXPECT_EQ(menu.GetGrid()->GetScroll()->GetRangeMax(), 1);
    EXPECT_FALSE(LoadEnabled(menu));
    // The first row and the last each load.
    for (const uint32_t row : {0u, 12u})
    {
        menu.GetGrid()->SetSelected(row, 1);
        EXPECT_TRUE(LoadEnabled(menu)) << row;
        // Cleared again so that the next row is judged by its own selection.
        menu.GetGrid()->SetSelected(row, 0);
    }
}

TEST_F(MenuLoadTest, AThousandSavesScrollToTheLastRowAndLoadFromThere)
{
    // The one real save sorts last: save0000 to save0998 take rows 0 to 998 and this one row 999.
    Save("save0999");
    std::filesystem::create_directories(SavePathOf(""));
    for (int i = 0; i < 999; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "save%04d", i);
        // Filler is enough, since a file is listed without having to hold a game.
        WriteBytes(SavePathOf(name), "not a game");
    }
    GetScreenLinks().board2D = StandInBoard2D;
    MenuLoad& menu = Open();
    PScroll* const scroll = menu.GetGrid()->GetScroll();
    EXPECT_EQ(scroll->GetRangeMax(), 1000 - 12);
    scroll->SetPos(scroll->GetRangeMax());
    // The grid takes its first row from the scroll bar in its loop; from 988, twelve rows end at
    // 999.
    menu.GetGrid()->OnLoop(0.0f);
    EXPECT_EQ(menu.GetGrid()->GetStartElement(), 988u);
    menu.GetGrid()->SetSelected(999, 1);
    EXPECT_TRUE(LoadEnabled(menu));
    Act("GameLoad");
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuLoadTest, LoadingTheSelectedSaveOpensTheBoardInTheMenusPlace)
{
    Save("first");
    t.Seat(0)->name = "Marker";
    Save("second");
    GetScreenLinks().board2D = StandInBoard2D;
    MenuLoad& menu = Open();
    menu.GetGrid()->SetSelected(1, 1);
    // The live name now differs from both files, so finding "Marker" later proves that the second
    // save was read: the first was written before that name was set.
    t.Seat(0)->name = "Changed";
    EXPECT_EQ(Act("GameLoad"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
    EXPECT_STREQ(GetDoc()->GetGame()->GetPlayer(0)->name, "Marker");
    EXPECT_EQ(GetDoc()->GetGame()->playerCount, 5);
}

TEST_F(MenuLoadTest, ADamagedSaveSaysSoAndKeepsTheMenuAndTheGame)
{
    Save("good");
    WriteBytes(SavePathOf("broken"), "not a game");
    GetScreenLinks().board2D = StandInBoard2D;
    MenuLoad& menu = Open();
    // The damaged file sorts before "good", so row 0 is the one loaded below.
    ASSERT_STREQ(menu.GetNames().Get(0), "broken");
    menu.GetGrid()->SetSelected(0, 1);
    // Kept to compare the object itself: a failed load must not put another game in its place.
    Game* const before = GetDoc()->GetGame();
    EXPECT_EQ(Act("GameLoad"), 1);
    EXPECT_EQ(GetDoc()->GetGame(), before);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuLoad"}));
    EXPECT_NE(Box("LoadError"), nullptr);
    EXPECT_TRUE(menu.GetNames().IsDamaged(0));
    EXPECT_FALSE(menu.GetNames().IsDamaged(1));
}

// The list follows the folder: a save removed since the list was read leaves it when its load
// fails, and the saves found damaged before stay marked.
TEST_F(MenuLoadTest, ASaveGoneSinceTheListWasReadLeavesItWhenItsLoadFails)
{
    WriteBytes(SavePathOf("broken"), "not a game");
    Save("gone");
    Save("good");
    GetScreenLinks().board2D = StandInBoard2D;
    MenuLoad& menu = Open();
    // The rows are broken 0, gone 1, good 2. This failed load marks row 0, and the mark has to
    // survive the later reading of the folder.
    menu.GetGrid()->SetSelected(0, 1);
    Act("GameLoad");
    // Removed so that the box found further down belongs to the second load.
    delete Box("LoadError");
    ASSERT_TRUE(menu.GetNames().IsDamaged(0));
    std::filesystem::remove(SavePathOf("gone"));
    menu.GetGrid()->SetSelected(1, 1);
    EXPECT_EQ(Act("GameLoad"), 1);
    EXPECT_NE(Box("LoadError"), nullptr);
    EXPECT_EQ(RootWindows().front(), "MenuLoad");
    ASSERT_EQ(menu.GetNames().GetCount(), 2);
    EXPECT_STREQ(menu.GetNames().Get(0), "broken");
    EXPECT_STREQ(menu.GetNames().Get(1), "good");
    EXPECT_TRUE(menu.GetNames().IsDamaged(0));
    EXPECT_FALSE(menu.GetNames().IsDamaged(1));
    // "good" has moved up to row 1, where "gone" was selected; keeping the index would leave a
    // different save chosen.
    EXPECT_EQ(menu.GetGrid()->GetSelectedIndex(), PMatrixCtrl::NO_INDEX);
    EXPECT_FALSE(LoadEnabled(menu));
}

TEST_F(MenuLoadTest, ADoubleClickInTheGridLoadsAndOneBesideItDoesNot)
{
    Save("only");
    GetScreenLinks().board2D = StandInBoard2D;
    MenuLoad& menu = Open();
    // The row is selected beforehand, so only the place of the click decides whether it loads.
    menu.GetGrid()->SetSelected(0, 1);
    PMouseEvent beside(ME_MOUSE_DOUBLECLICKED, 600, 300, 0, 0, 0, 0, 0, 0);
    menu.MouseDoubleClicked(&beside);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuLoad"}));
    PMouseEvent inside(ME_MOUSE_DOUBLECLICKED, 20, 150, 0, 0, 0, 0, 0, 0);
    menu.MouseDoubleClicked(&inside);
    Settle(root.get());
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuLoadTest, RowsShowTheNamesAndTheSelectedOneHighlighted)
{
    for (const char* name : {"gamma", "alpha", "Beta"})
    {
        Save(name);
    }
    const CString face = CaptionFontFace;
    // Set before the menu is built and put back below, because the value outlives this test.
    CaptionFontFace = CAPTION_FACE;
    MenuLoad& menu = Open();
    menu.GetGrid()->SetSelected(1, 1);
    menu.UpdateState();
    // Drops texts recorded earlier, so that the grid's own three remain.
    rs->texts.clear();
    menu.GetGrid()->Render();
    std::vector<std::string> drawn;
    for (const RecordedText& text : rs->texts)
    {
        drawn.push_back(text.text + " " + ColourText(text.colour));
    }
    CaptionFontFace = face;
    // Sorting ignores case; byte order would put "Beta" before "alpha". Row 1 is the selected one
    // and has the other colour.
    EXPECT_EQ(drawn, (std::vector<std::string>{"alpha 0.27 0.62 0.79 1", "Beta 1 0.95 0.68 1",
                                               "gamma 0.27 0.62 0.79 1"}));
}

TEST_F(MenuLoadTest, BackReturnsToTheMainMenu)
{
    Open();
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
}
} // namespace
