// The screens as a person sees them, checked where they once went wrong: the main menu's sea is
// not darkened by an empty panel, each building's stack of copies in the purchase window stands
// clear of the tile to its left, the 3D screen's bar closes the island's top edge, and its open
// side panel stays out from under the seat tabs and buttons. A tool tip's title is readable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{
constexpr int KEY_HOLD_MS = 50;

// Points on the buttons (lua/MenuMain.lua, lua/MenuNew.lua, lua/SelvanBoard.lua,
// lua/PanelCello.lua, lua/MenuBuilding.lua).
constexpr int NEW_GAME_X = 512, NEW_GAME_Y = 290;
constexpr int START_X = 200, START_Y = 546;
constexpr int BUILDINGS_X = 940, BUILDINGS_Y = 67;
constexpr int CANCEL_X = 880, CANCEL_Y = 672;
constexpr int BOARD_3D_X = 641, BOARD_3D_Y = 714;
// The first plantation on offer (lua/PanelCello.lua), and the rest after which its tool tip shows
// in full.
constexpr int OFFER_X = 752, OFFER_Y = 426;
constexpr int TITLE_PIXELS = 20;
// The main estate's parchment, black while the board fades in, light once it has.
constexpr Point ESTATE = {140, 150};
constexpr int ESTATE_FADED_IN = 300;
// The in-game menu's window (lua/MenuGame.lua, at 251, 157): a row under its inset panel, and a
// point of the window's plain ground beside the buttons.
constexpr int MENU_GAME_STRIP_Y = 157 + 397;
constexpr int MENU_GAME_GROUND_X = 251 + 50;

bool Near(const Screenshot::Pixel& a, const Screenshot::Pixel& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Brighter than the sum of its channels.
bool IsLight(const Screenshot::Pixel& p, int sum)
{
    return p.r + p.g + p.b > sum;
}

std::string Text(const Screenshot::Pixel& p)
{
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

TEST(ScreenLayoutTest, MenusAndTheGameScreensLeaveNoEmptyFurnitureGapsOrOverlaps)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());
    ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
        << "the program ended or never showed its menu";
    const std::filesystem::path artifacts = ArtifactFolder();

    // The menus' sea is the same on the left as on the right: no dark panel on the left. Shots are
    // taken once a part of the screen that the checks do not look at is drawn in full.
    const Screenshot menu = WaitForScreen(server, STEP_LIMIT_MS,
                                          [](const Screenshot& s)
                                          { return IsLight(s.At(SCREEN_WIDTH - 100, 200), 150); });
    EXPECT_TRUE(WritePpm(menu, artifacts / "layout_menu.ppm"));
    for (const auto& [x, y] : {std::pair{100, 200}, {200, 300}, {50, 400}})
    {
        const Screenshot::Pixel left = menu.At(x, y);
        const Screenshot::Pixel right = menu.At(SCREEN_WIDTH - x, y);
        EXPECT_TRUE(Near(left, right, 8))
            << "sea at " << x << "," << y << ": " << Text(left) << " against " << Text(right);
    }

    const auto clickTo = [&](int x, int y, const char* screen)
    { return Value(ClickToScreen(server, program, x, y, screen, STEP_LIMIT_MS), "screen"); };
    ASSERT_EQ(clickTo(NEW_GAME_X, NEW_GAME_Y, "MenuNew"), "MenuNew");
    ASSERT_EQ(clickTo(START_X, START_Y, "SelvanBoard"), "SelvanBoard");
    ASSERT_TRUE(WaitsForThePerson(WaitForProgramState(program, START_LIMIT_MS, WaitsForThePerson)))
        << "the computer players never handed the game to the person";

    // A titled tool tip (a plantation on offer) shows its title in the configuration's gold, not
    // in black on its dark fill. The tip fades in over a second of rest; gold that was there
    // before (a chosen role card's frame) does not count, judged on the board once it has faded
    // in.
    const Screenshot noTip = WaitForSettledScreen(
        server, program, STEP_LIMIT_MS, {ESTATE},
        [](const Screenshot& s) { return IsLight(s.At(ESTATE.x, ESTATE.y), ESTATE_FADED_IN); });
    ASSERT_TRUE(IsLight(noTip.At(ESTATE.x, ESTATE.y), ESTATE_FADED_IN)) << "the board is dark";
    ASSERT_EQ(
        server.Run({"xdotool", "mousemove", std::to_string(OFFER_X), std::to_string(OFFER_Y)}), 0);
    ASSERT_NE(Value(WaitForProgramState(program, STEP_LIMIT_MS,
                                        [](const ProgramState& state)
                                        { return !Value(state, "toolTip").empty(); }),
                    "toolTip"),
              "")
        << "no tool tip over the plantation on offer";
    const auto titleGold = [](const Screenshot::Pixel& p)
    { return p.r >= 235 && p.g >= 180 && p.g <= 225 && p.b <= 130; };
    // Below the pointer's own trail, over the rows the tip's title takes.
    const auto titlePixels = [&](const Screenshot& tip)
    {
        int pixels = 0;
        for (int y = OFFER_Y + 40; y < OFFER_Y + 140; ++y)
        {
            for (int x = OFFER_X - 200; x < SCREEN_WIDTH; ++x)
            {
                pixels += titleGold(tip.At(x, y)) && !titleGold(noTip.At(x, y)) ? 1 : 0;
            }
        }
        return pixels;
    };
    const Screenshot tip = WaitForScreen(
        server, STEP_LIMIT_MS, [&](const Screenshot& s) { return titlePixels(s) >= TITLE_PIXELS; });
    EXPECT_TRUE(WritePpm(tip, artifacts / "layout_tool_tip.ppm"));
    EXPECT_GE(titlePixels(tip), TITLE_PIXELS) << "no gold title in the tool tip";

    // Between the columns of tiles, level with the tiles' name bars, the window's own ground
    // shows, as it does below the tiles: no tile reaches under the next column's stack.
    ASSERT_EQ(clickTo(BUILDINGS_X, BUILDINGS_Y, "MenuBuilding"), "MenuBuilding");
    const Screenshot purchase = WaitForScreen(
        server, STEP_LIMIT_MS, [](const Screenshot& s) { return IsLight(s.At(228, 190), 600); });
    EXPECT_TRUE(WritePpm(purchase, artifacts / "layout_purchase.ppm"));
    for (const int x : {228, 385, 542})
    {
        const Screenshot::Pixel between = purchase.At(x, 170);
        const Screenshot::Pixel ground = purchase.At(x, 190);
        EXPECT_TRUE(Near(between, ground, 4))
            << "at " << x << ",170: " << Text(between) << " against " << Text(ground);
    }
    ASSERT_EQ(clickTo(CANCEL_X, CANCEL_Y, "SelvanBoard"), "SelvanBoard");

    // The in-game menu fills its window: under the inset panel, where the window's plain ground
    // once showed, stands a button.
    ASSERT_TRUE(PressKeyTaken(server, program, "Escape", KEY_HOLD_MS, STEP_LIMIT_MS));
    ASSERT_EQ(Value(WaitForProgramScreen(program, "MenuGame", STEP_LIMIT_MS), "screen"),
              "MenuGame");
    const Screenshot gameMenu = WaitForScreen(
        server, STEP_LIMIT_MS, [](const Screenshot& s) { return IsLight(s.At(512, 240), 300); });
    EXPECT_TRUE(WritePpm(gameMenu, artifacts / "layout_game_menu.ppm"));
    for (const int x : {440, 512, 580})
    {
        const Screenshot::Pixel under = gameMenu.At(x, MENU_GAME_STRIP_Y);
        const Screenshot::Pixel ground = gameMenu.At(MENU_GAME_GROUND_X, MENU_GAME_STRIP_Y);
        EXPECT_FALSE(Near(under, ground, 24)) << "at " << x << "," << MENU_GAME_STRIP_Y << ": "
                                              << Text(under) << " against " << Text(ground);
    }
    ASSERT_TRUE(PressKeyTaken(server, program, "Escape", KEY_HOLD_MS, STEP_LIMIT_MS));
    ASSERT_EQ(Value(WaitForProgramScreen(program, "SelvanBoard", STEP_LIMIT_MS), "screen"),
              "SelvanBoard");

    // The bar over the island: its gold edge at the top, its dark fill down to the island.
    ASSERT_EQ(clickTo(BOARD_3D_X, BOARD_3D_Y, "Menu3D"), "Menu3D");
    const Screenshot::Pixel barFill{43, 29, 14};
    const auto gold = [](const Screenshot::Pixel& p)
    { return p.r > 180 && p.g > 130 && p.b < 100; };
    // Both bars, since the board fades out first and the 3D button's tool tip, which is drawn in
    // the bar's colour, stands under the bottom bar's point while it does.
    const Screenshot island =
        WaitForScreen(server, STEP_LIMIT_MS,
                      [&](const Screenshot& s)
                      { return Near(s.At(800, 760), barFill, 8) && gold(s.At(512, 1)); });
    EXPECT_TRUE(WritePpm(island, artifacts / "layout_3d.ppm"));
    for (const int x : {100, 512, 900})
    {
        const Screenshot::Pixel edge = island.At(x, 1);
        EXPECT_TRUE(gold(edge)) << x << ": " << Text(edge);
        EXPECT_TRUE(Near(island.At(x, 6), barFill, 8)) << x << ": " << Text(island.At(x, 6));
    }

    // With the side panel open, the bottom bar shows between the last seat tab and the buttons,
    // where the panel's wood once reached.
    // Tab opens the panel, pressed once: a second press would close it again.
    const auto panelOpen = [](const Screenshot& s)
    {
        const Screenshot::Pixel wood = s.At(700, 600);
        return wood.r > 60 && wood.r < 120 && wood.b < 45;
    };
    ASSERT_TRUE(PressKeyTaken(server, program, "Tab", KEY_HOLD_MS, STEP_LIMIT_MS));
    const Screenshot open = WaitForSettledScreen(server, program, STEP_LIMIT_MS,
                                                 {{700, 600}, {700, 680}, {716, 678}}, panelOpen);
    EXPECT_TRUE(WritePpm(open, artifacts / "layout_3d_open.ppm"));
    ASSERT_TRUE(panelOpen(open)) << "the side panel did not open";
    for (const auto& [x, y] : {std::pair{700, 680}, {716, 678}})
    {
        EXPECT_TRUE(Near(open.At(x, y), barFill, 8))
            << x << "," << y << ": " << Text(open.At(x, y));
    }
    EXPECT_TRUE(program.IsRunning());
}
} // namespace
