// The layout scripts of the board and the large console, run through the real binding from the
// packed archives: each creates the controls the program looks up, inside its screen, clear of
// what the program places there itself, and no two of its controls that the player clicks lie on
// top of each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PWindow.h"
#include "data/ScriptLayout.h"

namespace
{
struct Layout
{
    const char* script;
    PRect rect;                        // where the program puts the screen
    std::vector<const char*> texts;    // looked up, shown in turn (the log or the chat)
    std::vector<const char*> buttons;  // looked up or posting their names
    std::vector<PRect> drawnByProgram; // in the virtual screen
};

const Layout LAYOUTS[] = {
    {"SelvanBoard",
     PRect(0, 0, 1024, 768),
     {"Hint", "Log", "Dump", "Chat"},
     {"ChatSwitch", "ConsoleSwitch", "3D", "Back", "LogUp", "LogDown"},
     // The estates, the main seat's strip, the opponents' panels and the side panel's shape.
     {PRect(32, 31, 675, 241), PRect(32, 330, 675, 540), PRect(28, 242, 672, 302),
      PRect(9, 550, 729, 691), PRect(692, 0, 1024, 768)}},
    {"PanelConsole",
     PRect(0, 307, 1024, 768),
     {"Log", "Dump", "Chat"},
     {"ChatSwitch", "ConsoleSwitch"},
     // The scroll bar.
     {PRect(567, 312, 595, 762)}},
};

using scriptlayout::Apart;
using scriptlayout::Inside;

using BoardScriptsTest = scriptlayout::PackedScripts;

TEST_F(BoardScriptsTest, EachScriptPlacesItsControlsInItsScreenAndClearOfTheProgramsOwn)
{
    for (const Layout& layout : LAYOUTS)
    {
        SCOPED_TRACE(layout.script);
        auto* const screen = new PWindow(root.get(), layout.script, layout.rect, nullptr);
        screen->CreateWnd((std::string("lua/") + layout.script + ".lua").c_str());
        std::vector<PRect> buttons;
        auto place = [&](const char* name, bool button)
        {
            const PControl* const control = screen->GetDescendant(name);
            ASSERT_NE(control, nullptr) << name;
            const PRect rect = control->GetAbsoluteRect(control->GetRect());
            EXPECT_GT(rect.GetWidth(), 0.0f) << name;
            EXPECT_GT(rect.GetHeight(), 0.0f) << name;
            EXPECT_TRUE(Inside(rect, layout.rect)) << name << ": " << RectText(rect);
            for (const PRect& own : layout.drawnByProgram)
            {
                EXPECT_TRUE(Apart(rect, own))
                    << name << " " << RectText(rect) << " overlaps " << RectText(own);
            }
            for (const PRect& other : buttons)
            {
                EXPECT_TRUE(Apart(rect, other))
                    << name << " " << RectText(rect) << " overlaps " << RectText(other);
            }
            if (button)
            {
                buttons.push_back(rect);
            }
        };
        for (const char* name : layout.buttons)
        {
            place(name, true);
        }
        for (const char* name : layout.texts)
        {
            place(name, false);
        }
        delete screen;
    }
}
} // namespace
