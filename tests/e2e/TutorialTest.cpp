// The tutorial as a person opens it from the main menu: the hub, a rules page and the role chooser
// open and lead back; a role starts its prepared game under the first message, and "Back" in the
// message leaves it for the chooser, from where the player returns to the main menu. The settler's
// walk-through is played on the real board to its last message, which leads back to the chooser.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
// The last message goes on only once the player may act again: the computer seats make their
// moves first, each after the computer-move delay.
constexpr int LAST_MESSAGE_LIMIT_MS = 2 * STEP_LIMIT_MS;

// Points on the buttons of the layouts (lua/MenuMain.lua, lua/TutorialMain.lua,
// lua/TutorialRules.lua, lua/TutorialRoles.lua, lua/TutorialDlg.lua over the window at 164, 242).
constexpr Point MENU_TUTORIALS{512, 476};
constexpr Point MENU_EXIT{512, 662};
constexpr Point MENU_EXIT_FACE{422, 682};
constexpr Point HUB_RULES{512, 312};
constexpr Point HUB_ROLES{512, 436};
constexpr Point HUB_BACK{512, 600};
constexpr Point RULES_BACK{230, 668};
constexpr Point ROLES_SETTLER{224, 350};
constexpr Point ROLES_BACK{512, 612};
constexpr Point MESSAGE_OK{314, 467};
constexpr Point MESSAGE_BACK{514, 467};
// lua/PanelCello.lua, the side panel at (512, 0): the settler's card; the plantation offer's first
// cell (the grid at 220, 406, cells 40 wide).
constexpr Point SETTLER_CARD{767, 508};
constexpr Point OFFER_FIRST{752, 426};
constexpr int OFFER_STEP = 40;
// The main estate's parchment left of the message window: black while the board fades in, bright
// once it has (dimmed under a message to a red of about 107).
constexpr Point ESTATE{140, 150};
constexpr int ESTATE_FADED_IN_RED = 80;

// The wooden face of a button: warm, red well above blue.
bool IsWood(const Screenshot::Pixel& p)
{
    return p.r > p.b + 40 && p.g > p.b && p.r > 60;
}

// Clicks until the program shows the screen; its state then.
ProgramState ClickTo(const XServer& server, Program& program, const Point& point,
                     const std::string& screen)
{
    return ClickToScreen(server, program, point.x, point.y, screen, STEP_LIMIT_MS);
}

// The number of items of a dumped list ("a,b,c").
int ListLength(const std::string& list)
{
    if (list.empty())
    {
        return 0;
    }
    int items = 1;
    for (const char c : list)
    {
        items += c == ',' ? 1 : 0;
    }
    return items;
}

// The first cell of the dumped plantation offer that holds a tile, -1 when none does.
int FirstOfferedSlot(const ProgramState& state)
{
    std::istringstream offer(Value(state, "plantationOffer"));
    std::string tile;
    for (int slot = 0; std::getline(offer, tile, ','); ++slot)
    {
        if (tile != "-1")
        {
            return slot;
        }
    }
    return -1;
}

// The settler's walk-through as the dump shows it: the role, the step the script is at and the
// screen in front (its message window, or the board while the player makes the step's move).
bool AtStep(const ProgramState& state, const char* screen, int step)
{
    return Value(state, "screen") == screen && Value(state, "tutorial.role") == "Settler" &&
           Value(state, "tutorial.step") == std::to_string(step);
}

// The player's move was taken: the next message is pending or already open.
bool MoveTaken(const ProgramState& state, int step)
{
    return Value(state, "tutorial.pending") == "1" || AtStep(state, "TutorialDlg", step);
}

// The program started in its own server with a player folder of the test's, its tutorial hub
// opened from the main menu.
class TutorialTest : public ::testing::Test
{
protected:
    TutorialTest() : program(server, QEL_SELVAN, user.Path()) {}

    void SetUp() override
    {
        ASSERT_TRUE(server.Running()) << "Xvfb did not start";
        SkipIntroMovies(server, program, START_LIMIT_MS);
        const auto menuShown = [](const Screenshot& shot) {
            return shot.width == SCREEN_WIDTH &&
                   IsWood(shot.At(MENU_EXIT_FACE.x, MENU_EXIT_FACE.y));
        };
        ASSERT_TRUE(menuShown(WaitForScreen(server, START_LIMIT_MS, menuShown))) << "no main menu";
        ASSERT_EQ(Value(WaitForProgramScreen(program, "MenuMain", STEP_LIMIT_MS), "screen"),
                  "MenuMain");
        ASSERT_EQ(Value(ClickTo(server, program, MENU_TUTORIALS, "TutorialMain"), "screen"),
                  "TutorialMain");
    }

    // From the role chooser back to the hub and the main menu, whose "Exit" ends the program
    // with status 0.
    void LeaveFromTheChooser()
    {
        ASSERT_EQ(Value(ClickTo(server, program, ROLES_BACK, "TutorialMain"), "screen"),
                  "TutorialMain");
        ASSERT_EQ(Value(ClickTo(server, program, HUB_BACK, "MenuMain"), "screen"), "MenuMain");
        EXPECT_EQ(ClickToExit(server, program, MENU_EXIT.x, MENU_EXIT.y, EXIT_LIMIT_MS), 0);
    }

    XServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    TempFolder user;
    Program program;
};

TEST_F(TutorialTest, TheTutorialOpensFromTheMenuStartsARoleAndLeadsBack)
{
    ASSERT_EQ(Value(ClickTo(server, program, HUB_RULES, "TutorialRules"), "screen"),
              "TutorialRules");
    ASSERT_EQ(Value(ClickTo(server, program, RULES_BACK, "TutorialMain"), "screen"),
              "TutorialMain");
    ASSERT_EQ(Value(ClickTo(server, program, HUB_ROLES, "TutorialRoles"), "screen"),
              "TutorialRoles");

    // The settler's prepared game: three seats, the player about to choose a role card, and the
    // first message over the board.
    const auto game = ClickTo(server, program, ROLES_SETTLER, "TutorialDlg");
    ASSERT_EQ(Value(game, "screen"), "TutorialDlg");
    EXPECT_EQ(Value(game, "started"), "1");
    EXPECT_EQ(Value(game, "seats"), "3");
    EXPECT_EQ(Value(game, "seat0.name"), "Amalia");
    EXPECT_EQ(Value(game, "phase"), "-1");
    EXPECT_EQ(Value(game, "current"), "0");

    ASSERT_EQ(Value(ClickTo(server, program, MESSAGE_BACK, "TutorialRoles"), "screen"),
              "TutorialRoles");
    LeaveFromTheChooser();
}

TEST_F(TutorialTest, TheSettlersWalkThroughIsPlayedByClicksToItsEndAndLeadsBackToTheMenu)
{
    const std::filesystem::path artifacts = ArtifactFolder();
    const auto keep = [&](const char* name, const Screenshot& shot)
    { EXPECT_TRUE(WritePpm(shot, artifacts / (std::string(name) + ".ppm"))) << name; };
    const auto clickFor = [&](const Point& point, int limitMs, const ProgramStateTest& test)
    { return ClickForState(server, program, point.x, point.y, limitMs, test); };
    // A message's "OK" goes on only while the player may act: clicked once the game waits for
    // him. Right after his own move the turn is still his, but only until its delay runs out and
    // the computer seats move.
    const auto okFor = [&](int limitMs, const ProgramStateTest& test)
    {
        return WaitsForThePerson(WaitForProgramState(program, limitMs, WaitsForThePerson))
                   ? clickFor(MESSAGE_OK, limitMs, test)
                   : ProgramState();
    };

    ASSERT_EQ(Value(ClickTo(server, program, HUB_ROLES, "TutorialRoles"), "screen"),
              "TutorialRoles");

    // The first message over the prepared game, in which the player is about to choose a card.
    ProgramState state =
        clickFor(ROLES_SETTLER, STEP_LIMIT_MS,
                 [](const ProgramState& s) { return AtStep(s, "TutorialDlg", 0); });
    ASSERT_TRUE(AtStep(state, "TutorialDlg", 0)) << "no first message: " << Value(state, "screen");
    ASSERT_EQ(Value(state, "phase"), "-1");
    // The board fades in under the message: its picture is kept once the estate shows.
    keep("tutorial_settler_1_message",
         WaitForScreen(server, STEP_LIMIT_MS,
                       [](const Screenshot& shot)
                       { return shot.At(ESTATE.x, ESTATE.y).r > ESTATE_FADED_IN_RED; }));

    // "OK", then the settler's card; the second message follows once the card is taken.
    state = okFor(STEP_LIMIT_MS, [](const ProgramState& s) { return AtStep(s, "SelvanBoard", 1); });
    ASSERT_TRUE(AtStep(state, "SelvanBoard", 1)) << "the first message stays open";
    keep("tutorial_settler_2_card", server.Shoot());
    state = clickFor(SETTLER_CARD, STEP_LIMIT_MS,
                     [](const ProgramState& s) { return MoveTaken(s, 1); });
    ASSERT_TRUE(MoveTaken(state, 1)) << "the settler's card was not taken";
    state = WaitForDrawnState(program, STEP_LIMIT_MS,
                              [](const ProgramState& s) { return AtStep(s, "TutorialDlg", 1); });
    ASSERT_TRUE(AtStep(state, "TutorialDlg", 1)) << "no second message";
    EXPECT_EQ(Value(state, "phase"), "0") << "the settler's phase runs";
    keep("tutorial_settler_3_message", server.Shoot());

    // "OK", then a plantation of the offer onto the player's island; then the third message.
    state = okFor(STEP_LIMIT_MS, [](const ProgramState& s) { return AtStep(s, "SelvanBoard", 2); });
    ASSERT_TRUE(AtStep(state, "SelvanBoard", 2)) << "the second message stays open";
    keep("tutorial_settler_4_offer", server.Shoot());
    const int plantations = ListLength(Value(state, "seat0.plantations"));
    const int slot = FirstOfferedSlot(state);
    ASSERT_GE(slot, 0) << "nothing on offer: " << Value(state, "plantationOffer");
    state = clickFor({OFFER_FIRST.x + OFFER_STEP * slot, OFFER_FIRST.y}, STEP_LIMIT_MS,
                     [](const ProgramState& s) { return MoveTaken(s, 2); });
    ASSERT_TRUE(MoveTaken(state, 2)) << "no plantation was taken";
    state = WaitForDrawnState(program, STEP_LIMIT_MS,
                              [](const ProgramState& s) { return AtStep(s, "TutorialDlg", 2); });
    ASSERT_TRUE(AtStep(state, "TutorialDlg", 2)) << "no third message";
    EXPECT_EQ(ListLength(Value(state, "seat0.plantations")), plantations + 1);
    keep("tutorial_settler_5_message", server.Shoot());

    // "OK" on the last message closes the board and brings the chooser back with no script left
    // running.
    state = okFor(LAST_MESSAGE_LIMIT_MS,
                  [](const ProgramState& s) { return Value(s, "screen") == "TutorialRoles"; });
    ASSERT_EQ(Value(state, "screen"), "TutorialRoles") << "the last message stays open";
    EXPECT_EQ(Value(state, "tutorial.role"), "");
    EXPECT_EQ(Value(state, "tutorial.pending"), "0");
    keep("tutorial_settler_6_chooser", server.Shoot());
    LeaveFromTheChooser();
}
} // namespace
