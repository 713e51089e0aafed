// The player's own files as a person meets them when they cannot be written: the program goes on,
// says so in a note over the screen that follows, and puts nothing anywhere else instead.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/ProgramUnderX.h"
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

// The dark red of the note's face.
bool IsNoteFace(const Screenshot::Pixel& p)
{
    return p.r > p.g + 30 && p.r > p.b + 30 && p.g < 60 && p.b < 60;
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
