// The program as a person starts it: the main menu appears with its buttons where the layout puts
// them, and a click on "Exit" ends the program cleanly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{

// The menu's column of buttons (lua/MenuMain.lua): 220 x 44 from x 402, the first at y 268, one
// every 62 units; "Exit" is the seventh. The screen is the virtual screen, one unit a pixel.
constexpr int BUTTON_LEFT = 402;
constexpr int BUTTON_TOP = 268;
constexpr int BUTTON_STEP = 62;
constexpr int BUTTON_HEIGHT = 44;
constexpr int EXIT_INDEX = 6;

// A point on the button's face, left of its text.
Screenshot::Pixel ButtonFace(const Screenshot& shot, int index)
{
    return shot.At(BUTTON_LEFT + 20, BUTTON_TOP + index * BUTTON_STEP + BUTTON_HEIGHT / 2);
}

// The wooden face of an enabled button: warm, red well above blue.
bool IsWood(const Screenshot::Pixel& p)
{
    return p.r > p.b + 40 && p.g > p.b && p.r > 60;
}

// The face of a disabled button: a grey, channels close together.
bool IsGrey(const Screenshot::Pixel& p)
{
    return p.r > 60 && std::abs(p.r - p.g) < 24 && std::abs(p.g - p.b) < 24;
}

TEST(MainMenuTest, TheMenuShowsItsButtonsAndExitEndsTheProgram)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    Program program(server, QEL_SELVAN, user.Path());

    const Screenshot shot =
        WaitForScreen(server, START_LIMIT_MS,
                      [](const Screenshot& s) { return IsWood(ButtonFace(s, EXIT_INDEX)); });
    ASSERT_TRUE(program.IsRunning()) << "the program ended before showing its menu";
    ASSERT_EQ(shot.width, SCREEN_WIDTH);
    EXPECT_TRUE(IsWood(ButtonFace(shot, EXIT_INDEX))) << "no \"Exit\" button";
    // The menus this program does not have yet are there, and disabled.
    for (int index = 0; index < EXIT_INDEX; ++index)
    {
        const Screenshot::Pixel p = ButtonFace(shot, index);
        EXPECT_TRUE(IsWood(p) || IsGrey(p))
            << "button " << index << ": " << p.r << "," << p.g << "," << p.b;
    }
    // Beside the column lies the menu's picture, not the dark grey of an empty screen.
    const Screenshot::Pixel beside = shot.At(100, BUTTON_TOP);
    EXPECT_FALSE(IsGrey(beside) && beside.r < 80) << beside.r << "," << beside.g << "," << beside.b;
    // Asked from outside, the program says which screen it shows and that no game runs.
    const auto state = program.DumpState(STEP_LIMIT_MS);
    EXPECT_EQ(state.count("screen") != 0 ? state.at("screen") : "", "MenuMain");
    EXPECT_EQ(state.count("started") != 0 ? state.at("started") : "", "0");

    EXPECT_EQ(ClickToExit(server, program, BUTTON_LEFT + 110,
                          BUTTON_TOP + EXIT_INDEX * BUTTON_STEP + 22, EXIT_LIMIT_MS),
              0);
}
} // namespace
