#include "game/screens/menus/MenuSaveList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/PInput.h"
#include "Core/PScrollBar.h"
#include "game/rules/Game.h"
#include "support/FileSizeLimit.h"
#include "support/NameCodePage.h"
#include "tests/support/game/SaveMenuFixture.h"
#include "tests/support/game/StoredText.h"

namespace
{
class MenuSaveListTest : public SaveMenuFixture
{
protected:
    void SetUp() override
    {
        SaveMenuFixture::SetUp();
        GetScreenLinks().board2D = StandInBoard2D;
        GetScreenLinks().board3D = StandInBoard3D;
        GetScreenLinks().inGameMenu = StandInGameMenu;
    }

    // The save window over a board and the in-game menu, as the in-game menu opens it.
    MenuGameSave& OpenSave()
    {
        // The board comes first and the menu second, so the save window lies on top of both; after
        // a save the tests expect only the board to be left.
        StandInBoard2D(root.get());
        StandInGameMenu(root.get());
        return *new MenuGameSave(root.get());
    }
    void Type(MenuGameSave& menu, const char* name) { menu.GetDescendant("Name")->SetText(name); }
    bool Enabled(PWindow& menu, const char* control)
    {
        // The buttons are enabled or disabled in the state update, so it runs before the flag is
        // read.
        menu.UpdateState();
        return (menu.GetDescendant(control)->GetState() & PCS_DISABLED) == 0;
    }
};

TEST_F(MenuSaveListTest, SavingUnderANewNameWritesItAndReturnsToTheGame)
{
    MenuGameSave& menu = OpenSave();
    EXPECT_STREQ(menu.GetName(), "MenuGameSave");
    EXPECT_EQ(menu.GetRect().x1, 251.0f);
    EXPECT_EQ(menu.GetRect().y1, 157.0f);
    EXPECT_EQ(menu.GetGrid()->GetRows(), 8u);
    // Without a name there is nothing to save under.
    EXPECT_FALSE(Enabled(menu, "Save"));
    Type(menu, "evening");
    EXPECT_TRUE(Enabled(menu, "Save"));
    EXPECT_EQ(Act("Save"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(SavePathOf("evening")));
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

// Every control of the save and the load windows, with two saves listed and the second selected,
// as kept: the rows, the scroll bar and the buttons where their layouts put them.
TEST_F(MenuSaveListTest, EveryControlOfTheSaveAndLoadWindowsStandsWhereItsLayoutPutsIt)
{
    Save("alpha");
    Save("Beta");
    MenuGameSave& save = OpenSave();
    save.GetGrid()->SetSelected(1, 1);
    Frame();
    save.UpdateState();
    std::string shown = "== save\n" + ControlTable(save);
    // Deleted before the load window is built, so the two tables do not mix.
    delete &save;
    MenuGameLoad& load = *new MenuGameLoad(root.get());
    load.GetGrid()->SetSelected(1, 1);
    Frame();
    load.UpdateState();
    shown += "== load\n" + ControlTable(load);
    ExpectStoredText("menu_save_lists", shown);
}

TEST_F(MenuSaveListTest, AnExistingNameIsOverwrittenOnlyAfterYes)
{
    Save("taken");
    const std::string before = ReadBytes(SavePathOf("taken"));
    // The game must differ from the one already saved, or an overwritten file would hold the same
    // bytes and the comparisons below would prove nothing.
    t.Seat(0)->name = "Changed";
    MenuGameSave& menu = OpenSave();
    Type(menu, "taken");
    EXPECT_EQ(Act("Save"), 1);
    ASSERT_NE(Box("AlreadyExists"), nullptr);
    EXPECT_EQ(Answer("AlreadyExists", "No"), 0);
    EXPECT_EQ(ReadBytes(SavePathOf("taken")), before);
    EXPECT_EQ(RootWindows().back(), "MenuGameSave");
    // Yes follows without pressing Save again: the name is still in the field after the No.
    EXPECT_EQ(Answer("AlreadyExists", "Yes"), 1);
    EXPECT_NE(ReadBytes(SavePathOf("taken")), before);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuSaveListTest, ANameThatLeavesTheFolderIsRefusedWithANote)
{
    MenuGameSave& menu = OpenSave();
    // One name for each way out: a step to the parent folder, a path separator, a name that
    // Windows reserves for a device, and a colon as after a drive letter.
    for (const char* name : {"../escape", "a/b", "NUL", "c:x"})
    {
        Type(menu, name);
        EXPECT_EQ(Act("Save"), 1) << name;
        EXPECT_NE(Box("SaveNameInvalid"), nullptr) << name;
        delete Box("SaveNameInvalid");
    }
    EXPECT_EQ(RootWindows().back(), "MenuGameSave");
    // From the save folder "../escape" would lead here.
    EXPECT_FALSE(std::filesystem::exists(user / "escape"));
    EXPECT_TRUE(std::filesystem::is_empty(user / "save"));
}

TEST_F(MenuSaveListTest, AFailedSaveSaysSoReturnsToTheGameAndKeepsTheOldSave)
{
    Save("kept");
    const std::string before = ReadBytes(SavePathOf("kept"));
    MenuGameSave& menu = OpenSave();
    Type(menu, "kept");
    // This only raises the question; the writing starts with the Yes below, so the limit is set
    // just around that answer.
    Act("Save");
    {
        // A full disk: no file grows past a few bytes.
        const FileSizeLimit full(16);
        Answer("AlreadyExists", "Yes");
    }
    EXPECT_NE(Box("SaveError"), nullptr);
    // The write failed part of the way, yet the old file has its former bytes, so an overwrite may
    // not begin by emptying the file it replaces.
    EXPECT_EQ(ReadBytes(SavePathOf("kept")), before);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
}

TEST_F(MenuSaveListTest, SelectingASaveCopiesItsNameAndEnablesDelete)
{
    Save("alpha");
    Save("Beta");
    MenuGameSave& menu = OpenSave();
    EXPECT_FALSE(Enabled(menu, "Delete"));
    menu.GetGrid()->SetSelected(1, 1);
    // A frame runs on the new selection before the name field is read. The list sorts without
    // regard to case, so row 1 is "Beta".
    Frame();
    EXPECT_STREQ(menu.GetDescendant("Name")->GetText(), "Beta");
    EXPECT_TRUE(Enabled(menu, "Delete"));
}

// A German player's letters, typed as the window system reports them, name the save, and the list
// gives the name back as typed.
TEST_F(MenuSaveListTest, ANameTypedInTheLayoutsLettersIsSavedAndListedAsTyped)
{
    // Held for the whole test, since the name is turned into single bytes and back again by this
    // code page.
    const NameCodePage western(1252);
    MenuGameSave& menu = OpenSave();
    PControl& name = *menu.GetDescendant("Name");
    // The loop runs over a string object because the bare literal would also yield its closing
    // zero as a typed letter.
    for (const char32_t typed : std::u32string(U"Jürgen ß"))
    {
        // No key code goes with the letter; the character alone carries the input.
        PKeyEvent click(KE_KEY_CLICKED, PInput::KEY_NONE, 0, 0, typed);
        name.KeyClicked(&click);
    }
    // The field holds one byte for each letter: in code page 1252 ü is FC and ß is DF.
    EXPECT_STREQ(name.GetText(), "J\xFCrgen \xDF");
    EXPECT_EQ(Act("Save"), 1);
    // On disk the same letters take two bytes each, C3 BC and C3 9F.
    EXPECT_TRUE(std::filesystem::is_regular_file(SavePathOf("Jürgen ß"))) << "UTF-8 on disk";

    // A new window reads the folder afresh, so the name has to make the way back from the file
    // name to the code page.
    MenuGameSave& again = OpenSave();
    again.GetGrid()->SetSelected(0, 1);
    Frame();
    EXPECT_STREQ(again.GetDescendant("Name")->GetText(), "J\xFCrgen \xDF");
}

TEST_F(MenuSaveListTest, DeletingAsksFirstAndTheRowLeavesTheList)
{
    for (int i = 0; i < 9; ++i)
    {
        Save("game" + std::to_string(i));
    }
    MenuGameSave& menu = OpenSave();
    PScroll* const scroll = menu.GetGrid()->GetScroll();
    // Nine saves less the eight rows shown leave one step.
    EXPECT_EQ(scroll->GetRangeMax(), 1);
    // Scrolled to the end with the last row selected, so the deletion takes away both the selected
    // row and the place scrolled to.
    scroll->SetPos(1);
    menu.GetGrid()->SetSelected(8, 1);
    EXPECT_EQ(Act("Delete"), 1);
    ASSERT_NE(Box("DeleteGame"), nullptr);
    Answer("DeleteGame", "No");
    EXPECT_TRUE(std::filesystem::exists(SavePathOf("game8")));
    // A No leaves the file and the row as they were.
    EXPECT_EQ(menu.GetNames().GetCount(), 9);
    Answer("DeleteGame", "Yes");
    EXPECT_FALSE(std::filesystem::exists(SavePathOf("game8")));
    EXPECT_EQ(Box("DeleteError"), nullptr);
    EXPECT_EQ(menu.GetGrid()->GetSelectedIndex(), PMatrixCtrl::NO_INDEX);
    // The name goes as well, or the field would still offer the save just deleted.
    EXPECT_STREQ(menu.GetDescendant("Name")->GetText(), "");
    EXPECT_EQ(menu.GetNames().GetCount(), 8);
    EXPECT_EQ(menu.GetNames().Find("game8"), -1);
    // Eight saves fill the eight rows exactly, so scrolling ends and the list must start at row 0
    // again.
    EXPECT_EQ(scroll->GetRangeMax(), 0);
    EXPECT_EQ(menu.GetGrid()->GetStartElement(), 0u);
    EXPECT_FALSE(Enabled(menu, "Delete"));
    EXPECT_EQ(RootWindows().back(), "MenuGameSave");
}

// A save removed behind the list's back cannot be deleted: the note says so and the row goes.
TEST_F(MenuSaveListTest, ASaveGoneBeforeItsDeletionSaysSoAndLeavesTheList)
{
    Save("alpha");
    Save("gone");
    MenuGameSave& menu = OpenSave();
    menu.GetGrid()->SetSelected(1, 1);
    // Removed after the window has read the folder, so the list still shows the row.
    std::filesystem::remove(SavePathOf("gone"));
    EXPECT_EQ(Act("Delete"), 1);
    // The missing file is noticed before the question, so the player is not asked about a save
    // that no longer exists.
    EXPECT_EQ(Box("DeleteGame"), nullptr);
    EXPECT_NE(Box("DeleteError"), nullptr);
    EXPECT_EQ(menu.GetNames().GetCount(), 1);
    EXPECT_STREQ(menu.GetNames().Get(0), "alpha");
    EXPECT_EQ(menu.GetGrid()->GetSelectedIndex(), PMatrixCtrl::NO_INDEX);
}

TEST_F(MenuSaveListTest, BackAndEscapeReturnToTheInGameMenu)
{
    StandInBoard2D(root.get());
    new MenuGameSave(root.get());
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, IN_GAME_MENU_NAME}));

    // Taken away so that the menu found at the end was opened by Escape in the load window.
    delete root->GetDescendant(IN_GAME_MENU_NAME);
    auto* const load = new MenuGameLoad(root.get());
    PKeyEvent escape(KE_KEY_PRESSED, PInput::KEY_ESCAPE, 0, 0);
    load->KeyPressed(&escape);
    Settle(root.get());
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, IN_GAME_MENU_NAME}));
}

// Loading over a game asks first and reopens the kind of board that was open.
TEST_F(MenuSaveListTest, LoadingDuringAGameReopensTheSameBoard)
{
    // "Marker" goes into the file; each pass below renames the live player, so the name tells
    // whether the game in memory is the loaded one.
    t.Seat(0)->name = "Marker";
    Save("saved");
    for (const char* board : {BOARD_2D_NAME, BOARD_3D_NAME})
    {
        new PWindow(root.get(), board, PVector2::ZERO, nullptr);
        auto* const menu = new MenuGameLoad(root.get());
        EXPECT_EQ(menu->GetGrid()->GetRows(), 10u);
        // Handled but without effect: with no row selected there is no question to ask.
        EXPECT_EQ(Act("Load"), 1) << "nothing selected";
        EXPECT_EQ(Box("AbandonDlg"), nullptr);
        menu->GetGrid()->SetSelected(0, 1);
        // The game is fetched anew at each use, because a load may replace the object.
        GetDoc()->GetGame()->GetPlayer(0)->name = "Changed";
        EXPECT_EQ(Act("Load"), 1);
        ASSERT_NE(Box("AbandonDlg"), nullptr);
        // Answer does not need the open box, so it is removed by hand before the replies.
        delete Box("AbandonDlg");
        Answer("AbandonDlg", "No");
        EXPECT_STREQ(GetDoc()->GetGame()->GetPlayer(0)->name, "Changed");
        Answer("AbandonDlg", "Yes");
        EXPECT_STREQ(GetDoc()->GetGame()->GetPlayer(0)->name, "Marker");
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{board})) << board;
        // Removed so that the second pass finds only its own board and must reopen that kind.
        delete root->GetDescendant(board);
    }
}

// During a game a double click on a save asks first, as "Load" does; one beside the list does not.
TEST_F(MenuSaveListTest, ADoubleClickOnASaveDuringAGameAsksToAbandonIt)
{
    Save("saved");
    new PWindow(root.get(), BOARD_2D_NAME, PVector2::ZERO, nullptr);
    auto* const menu = new MenuGameLoad(root.get());
    menu->GetGrid()->SetSelected(0, 1);
    // The point is taken from the row's own rectangle, so it stays inside the list if the layout
    // moves.
    const PVector2 row = menu->GetGrid()->GetAbsoluteCellRect(0).GetCenter();
    // The row is already selected, so this click differs from the one below by its place alone.
    PMouseEvent beside(ME_MOUSE_DOUBLECLICKED, 1000, 5, 0, 0, 0, 0, 0, 0);
    menu->MouseDoubleClicked(&beside);
    EXPECT_EQ(Box("AbandonDlg"), nullptr);
    PMouseEvent inside(ME_MOUSE_DOUBLECLICKED, row.x, row.y, 0, 0, 0, 0, 0, 0);
    menu->MouseDoubleClicked(&inside);
    EXPECT_NE(Box("AbandonDlg"), nullptr);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, "MenuGameLoad"}));
}

TEST_F(MenuSaveListTest, ADamagedSaveDuringAGameSaysSoAndTheGameGoesOn)
{
    WriteBytes(SavePathOf("junk"), "junk");
    new PWindow(root.get(), BOARD_2D_NAME, PVector2::ZERO, nullptr);
    auto* const menu = new MenuGameLoad(root.get());
    menu->GetGrid()->SetSelected(0, 1);
    Game* const before = GetDoc()->GetGame();
    // The reply is given without pressing Load first; the selection made above is what it acts on.
    Answer("AbandonDlg", "Yes");
    EXPECT_EQ(GetDoc()->GetGame(), before);
    EXPECT_NE(Box("LoadError"), nullptr);
    // The damage is marked once a load has failed, and the mark must outlast the new reading of
    // the folder.
    EXPECT_TRUE(menu->GetNames().IsDamaged(0));
    // The file is still in the folder, so its row stays selected, unlike that of a save that has
    // gone.
    EXPECT_EQ(menu->GetGrid()->GetSelectedIndex(), 0u) << "the list read again keeps the choice";
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, "MenuGameLoad"}));
}
} // namespace
