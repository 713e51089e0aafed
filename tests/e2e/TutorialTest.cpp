// The tutorial as a person opens it from the main menu: the hub, a rules page and the role chooser
// open and lead back; a role starts its prepared game under the first message, and "Back" in the
// message leaves it for the chooser, from where the player returns to the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int START_LIMIT_MS = 60000;
constexpr int SCREEN_LIMIT_MS = 20000;
constexpr int EXIT_LIMIT_MS = 15000;

// Points on the buttons of the layouts (lua/MenuMain.lua, lua/TutorialMain.lua,
// lua/TutorialRules.lua, lua/TutorialRoles.lua, lua/TutorialDlg.lua over the window at 164, 242).
struct Point
{
    int x, y;
};
constexpr Point MENU_TUTORIALS{512, 476};
constexpr Point MENU_EXIT{512, 662};
constexpr Point MENU_EXIT_FACE{422, 682};
constexpr Point HUB_RULES{512, 312};
constexpr Point HUB_ROLES{512, 436};
constexpr Point HUB_BACK{512, 600};
constexpr Point RULES_BACK{230, 668};
constexpr Point ROLES_SETTLER{224, 350};
constexpr Point ROLES_BACK{512, 612};
constexpr Point MESSAGE_BACK{514, 467};

// The wooden face of a button: warm, red well above blue.
bool IsWood(const Screenshot::Pixel& p)
{
    return p.r > p.b + 40 && p.g > p.b && p.r > 60;
}

std::string Value(const std::map<std::string, std::string>& state, const char* key)
{
    const auto found = state.find(key);
    return found != state.end() ? found->second : "";
}

// Clicks until the program shows the screen; its state then.
ProgramState ClickTo(const XServer& server, Program& program, const Point& point,
                     const std::string& screen)
{
    return ClickToScreen(server, program, point.x, point.y, screen, SCREEN_LIMIT_MS);
}

TEST(TutorialTest, TheTutorialOpensFromTheMenuStartsARoleAndLeadsBack)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());
    // The program answers a state request only once it shows a screen: the menu is awaited on
    // the screen first.
    const auto menuShown = [](const Screenshot& shot)
    { return shot.width == SCREEN_WIDTH && IsWood(shot.At(MENU_EXIT_FACE.x, MENU_EXIT_FACE.y)); };
    ASSERT_TRUE(menuShown(WaitForScreen(server, START_LIMIT_MS, menuShown))) << "no main menu";
    ASSERT_EQ(Value(WaitForProgramScreen(program, "MenuMain", SCREEN_LIMIT_MS), "screen"),
              "MenuMain");

    ASSERT_EQ(Value(ClickTo(server, program, MENU_TUTORIALS, "TutorialMain"), "screen"),
              "TutorialMain");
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
    ASSERT_EQ(Value(ClickTo(server, program, ROLES_BACK, "TutorialMain"), "screen"),
              "TutorialMain");
    ASSERT_EQ(Value(ClickTo(server, program, HUB_BACK, "MenuMain"), "screen"), "MenuMain");

    EXPECT_EQ(ClickUntilExit(server, program, MENU_EXIT.x, MENU_EXIT.y, EXIT_LIMIT_MS), 0);
}
} // namespace
