// The player's own files as a person meets them: saves typed in the language's letters are named
// in UTF-8 on disk and, with those an earlier version named in code-page bytes, list and load from
// the main menu; files that cannot be written leave the program going on, saying so in a note over
// the screen that follows, with nothing put anywhere else instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "support/TestFiles.h"

namespace
{

// lua/MenuMain.lua: "New game", the first of the column. lua/MenuNew.lua: "Start".
// lua/MessageBox.lua, the box at (250, 250): "OK".
constexpr Point NEW_GAME = {512, 290};
constexpr Point START = {190, 549};
constexpr Point OK = {510, 437};
constexpr const char* NAMES_NOTE = "NamesSaveError";
// A point of the note's face, clear of its text and button.
constexpr Point NOTE_FACE = {300, 400};
constexpr int KEY_HOLD_MS = 50;
constexpr Point SECOND_SAVE = {FIRST_SAVE.x, FIRST_SAVE.y + SAVE_ROW_HEIGHT};
// The options' index of each display size.
constexpr int RESOLUTION_800 = 0;
constexpr int RESOLUTION_1024 = 1;

// The dark red of the note's face.
bool IsNoteFace(const Screenshot::Pixel& p)
{
    return p.r > p.g + 30 && p.r > p.b + 30 && p.g < 60 && p.b < 60;
}

struct SaveNames
{
    const char* language; // as the configuration numbers them
    const char* xkb;      // the desktop's keyboard layout
    int width;            // of the display: 800 or 1024
    const char* typed;    // in UTF-8, as the file is named on disk
    std::string older;    // a save an earlier version named, in the language's code page
    const char* shot;
};

// A point of the 1024 x 768 layouts on the display the program runs at.
Point On(const Point& p, int width)
{
    return {p.x * width / SCREEN_WIDTH, p.y * width / SCREEN_WIDTH};
}

// A new game saved under a name typed on the desktop's layout; an older save beside it. Both are
// listed in the load menu, and the older one loads onto the board.
void SaveTypedAndLoadOlder(const SaveNames& c)
{
    const int height = c.width * SCREEN_HEIGHT / SCREEN_WIDTH;
    XServer server(c.width, height);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ASSERT_EQ(server.Run({"setxkbmap", c.xkb}), 0) << "no layout " << c.xkb;
    TempFolder user;
    std::filesystem::create_directories(user / "selvan");
    WriteBytes(user / "selvan/QelLib.cfg", std::string("game.language = \"") + c.language + "\"\n");
    {
        GameOptions& options = *GetOptions();
        const GameOptions kept = options;
        options.resolution = c.width == SCREEN_WIDTH ? RESOLUTION_1024 : RESOLUTION_800;
        HighScoreTable scores;
        ASSERT_EQ(scores.Save((user / "selvan/hiscores.sff").c_str()), 1);
        options = kept;
    }
    Program program(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
        << "the program ended or never showed its menu";
    const auto clickTo = [&](const Point& p, const char* screen)
    {
        const Point at = On(p, c.width);
        return Value(ClickToScreen(server, program, at.x, at.y, screen, STEP_LIMIT_MS), "screen");
    };
    ASSERT_EQ(clickTo(NEW_GAME, "MenuNew"), "MenuNew");
    ASSERT_EQ(clickTo(START, "SelvanBoard"), "SelvanBoard");
    ASSERT_TRUE(PressKeyTaken(server, program, "Escape", KEY_HOLD_MS, STEP_LIMIT_MS));
    ASSERT_EQ(Value(WaitForProgramScreen(program, "MenuGame", STEP_LIMIT_MS), "screen"),
              "MenuGame");
    ASSERT_EQ(clickTo(GAME_SAVE, "MenuGameSave"), "MenuGameSave");
    const Point name = On(SAVE_NAME, c.width);
    ASSERT_TRUE(ClickTaken(server, program, name.x, name.y, STEP_LIMIT_MS));
    // "Save" stays disabled until the name is in its box.
    ASSERT_TRUE(TypeTaken(server, program, "edit.Name", c.typed, STEP_LIMIT_MS))
        << "the name typed was not shown";
    ASSERT_EQ(clickTo(SAVE, "SelvanBoard"), "SelvanBoard");
    const std::string saves = user / "selvan/save/";
    ASSERT_TRUE(std::filesystem::is_regular_file(saves + c.typed)) << "not on disk as typed";
    std::filesystem::copy_file(saves + c.typed, saves + c.older);

    ASSERT_EQ(clickTo(BOARD_BACK, "QuitDlg"), "QuitDlg");
    ASSERT_EQ(clickTo(QUIT_YES, "MenuMain"), "MenuMain");
    ASSERT_EQ(clickTo(MENU_LOAD, "MenuLoad"), "MenuLoad");
    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / c.shot));
    const Point older = On(SECOND_SAVE, c.width);
    ASSERT_TRUE(ClickTaken(server, program, older.x, older.y, STEP_LIMIT_MS));
    const Point load = On(LOAD, c.width);
    const ProgramState loaded =
        ClickToScreen(server, program, load.x, load.y, "SelvanBoard", STEP_LIMIT_MS);
    EXPECT_EQ(Value(loaded, "screen"), "SelvanBoard") << "the older save did not load";
    EXPECT_EQ(Value(loaded, "started"), "1");
}

TEST(PlayerFilesTest, ASaveNamedInGermanIsUtf8OnDiskAndAnOlderOneStillLoads)
{
    SaveTypedAndLoadOlder({"2", "de", 1024, "Größe Überfahrt",
                           "\xC4ltere Gr\xF6\xDF"
                           "e",
                           "load-list-de-1024.ppm"});
}

TEST(PlayerFilesTest, ASaveNamedInRussianIsUtf8OnDiskAndAnOlderOneStillLoadsAt800x600)
{
    SaveTypedAndLoadOlder({"3", "ru", 800, "Сохранение Б",
                           "\xD1\xF2\xE0\xF0\xE0\xFF \xE8\xE3\xF0\xE0 \xB9"
                           "2",
                           "load-list-ru-800.ppm"});
}

TEST(PlayerFilesTest, NamesThatCannotBeSavedAreToldOverTheBoardAndWrittenNowhereElse)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    // A file where the program's folder of the player's data would be made: no file can be
    // written there, not even by the superuser.
    WriteBytes(user / "selvan", "not a folder");
    // A file that missed its folder would land in the program's working folder, its own.
    const std::filesystem::path stray =
        std::filesystem::path(QEL_SELVAN).parent_path() / "hiscores.sff";
    const bool strayBefore = std::filesystem::exists(stray);
    Program program(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
        << "the program ended or never showed its menu";
    ASSERT_EQ(
        Value(ClickToScreen(server, program, NEW_GAME.x, NEW_GAME.y, "MenuNew", STEP_LIMIT_MS),
              "screen"),
        "MenuNew");
    ASSERT_EQ(Value(ClickToScreen(server, program, START.x, START.y, NAMES_NOTE, STEP_LIMIT_MS),
                    "screen"),
              NAMES_NOTE)
        << "no note that the names were not saved";
    const Screenshot note = WaitForScreen(server, STEP_LIMIT_MS,
                                          [](const Screenshot& s)
                                          { return IsNoteFace(s.At(NOTE_FACE.x, NOTE_FACE.y)); });
    EXPECT_TRUE(IsNoteFace(note.At(NOTE_FACE.x, NOTE_FACE.y))) << "the note is not drawn";
    EXPECT_TRUE(WritePpm(note, ArtifactFolder() / "names_not_saved.ppm"));
    const ProgramState board =
        ClickToScreen(server, program, OK.x, OK.y, "SelvanBoard", STEP_LIMIT_MS);
    EXPECT_EQ(Value(board, "screen"), "SelvanBoard")
        << "\"OK\" did not leave the game on the board";
    EXPECT_EQ(Value(board, "started"), "1");
    EXPECT_EQ(std::filesystem::exists(stray), strayBefore) << "the file went to the working folder";
    EXPECT_TRUE(program.IsRunning());
}
} // namespace
