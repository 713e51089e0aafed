// Players type in their own letters: on the desktop's German or Russian keyboard layout, a name
// typed into the new-game screen and a line typed into the chat of a hosted game arrive as the
// letters the layout gives, in the code page of the game's language, and are drawn so.
#include <gtest/gtest.h>

#include <string>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
// lua/MenuNew.lua: a point of the first seat's name box (300 x 30 at 30, 192) and of the chat's
// box (at 682, 528). "Start" opens the hosted game.
constexpr Point NAME_BOX = {200, 207};
constexpr Point CHAT_BOX = {830, 543};

struct Layout
{
    const char* xkb;      // the desktop's keyboard layout
    const char* language; // the game's language, as the configuration numbers them
    const char* typed;    // in UTF-8
    const char* shot;     // the file the new-game screen with the typed name is kept in
    const char* chatShot; // and the one with the line said in the chat
};

// Clicks the edit box once it is shown, takes back what it holds with Backspace and types the text
// on the desktop's layout (xdotool presses the keys that give its letters there): true once the box
// reads the text and a frame of it is on the screen.
bool TypeInto(const XServer& server, Program& program, const Point& box, const std::string& edit,
              const std::string& text)
{
    WaitForProgramState(program, STEP_LIMIT_MS,
                        [&edit](const ProgramState& s) { return s.count(edit) != 0; });
    return ClickTaken(server, program, box.x, box.y, STEP_LIMIT_MS) &&
           EraseTaken(server, program, edit, STEP_LIMIT_MS) &&
           TypeTaken(server, program, edit, text, STEP_LIMIT_MS);
}

void TypeNameAndChat(const Layout& layout)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ASSERT_EQ(server.Run({"setxkbmap", layout.xkb}), 0) << "no layout " << layout.xkb;
    ASSERT_NE(server.Output({"setxkbmap", "-query"}).find(std::string(" ") + layout.xkb + "\n"),
              std::string::npos)
        << "the layout did not stay";
    TempFolder user;
    WriteBytes(user / "selvan/QelLib.cfg",
               std::string("game.language = \"") + layout.language + "\"\n");
    Program program(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachNewGameScreen(server, program, START_LIMIT_MS), "screen"), "MenuNew")
        << "the program ended or never showed its new-game screen";

    EXPECT_TRUE(TypeInto(server, program, NAME_BOX, "edit.Name1", layout.typed))
        << "the name was not typed";
    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / layout.shot));

    // The hosted game, once open, shows its chat; Return sends the line, which joins the chat in
    // the name of the player's seat.
    const ProgramState hosting =
        ClickForState(server, program, NEW_GAME_TYPE_ARROW.x, NEW_GAME_TYPE_ARROW.y, STEP_LIMIT_MS,
                      [](const ProgramState& s) { return Value(s, "lobby.seat1.type") == "-1"; });
    ASSERT_EQ(Value(hosting, "lobby.seat1.type"), "-1") << "not the hosted game";
    ASSERT_TRUE(ClickTaken(server, program, NEW_GAME_START.x, NEW_GAME_START.y, STEP_LIMIT_MS));
    const ProgramState open = WaitForDrawnState(
        program, STEP_LIMIT_MS, [](const ProgramState& s) { return s.count("edit.Chat") != 0; });
    ASSERT_EQ(open.count("edit.Chat"), 1u) << "no chat: the game did not open";
    EXPECT_TRUE(TypeInto(server, program, CHAT_BOX, "edit.Chat", layout.typed))
        << "the line was not typed";
    ASSERT_EQ(server.Run({"xdotool", "key", "Return"}), 0);
    const std::string line = std::string(layout.typed) + ": " + layout.typed;
    const ProgramState said =
        WaitForDrawnState(program, STEP_LIMIT_MS,
                          [&line](const ProgramState& s) { return Value(s, "chat.last") == line; });
    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / layout.chatShot));
    EXPECT_EQ(Value(said, "chat.last"), line);
    EXPECT_EQ(Value(said, "edit.Chat"), "");
}

TEST(KeyboardLayoutTest, AGermanLayoutTypesUmlautsIntoTheNameAndTheChat)
{
    TypeNameAndChat({"de", "2", "Jürgen", "typed-name-de.ppm", "typed-chat-de.ppm"});
}

TEST(KeyboardLayoutTest, ARussianLayoutTypesCyrillicIntoTheNameAndTheChatOfARussianGame)
{
    TypeNameAndChat({"ru", "3", "Игрок", "typed-name-ru.ppm", "typed-chat-ru.ppm"});
}
} // namespace
