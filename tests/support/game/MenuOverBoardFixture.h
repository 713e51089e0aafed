// The windows that lie over the board (the building menus and the results) over the recording
// render system: the board fixture with the windows' pictures and scripts, stand-in screens for
// the links, and the sample log.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PWindow.h"
#include "game/audio/Sound.h"
#include "game/screens/ScreenLinks.h"
#include "tests/support/game/BoardFixture.h"
#include "tests/support/game/MenuFixture.h"
#include "tests/support/game/SampleLog.h"

// Lets a test open a menu over a board, act on its controls by name and read back which windows
// stand under the root. SetUp fills the archive with pictures and generated scripts, and points
// two screen links at empty named windows, so following a link shows up as a name in RootWindows.
// The links are shared beyond the fixture, so both SetUp and TearDown put them back to their
// defaults.
class MenuOverBoardFixture : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        // Starts from default links, so that only the two set below differ from them, whatever ran
        // before.
        GetScreenLinks() = ScreenLinks();
        GetScreenLinks().board2D = [](PControl* parent) -> PWindow*
        { return new PWindow(parent, BOARD_2D_NAME, PVector2::ZERO, nullptr); };
        GetScreenLinks().newGame = [](PControl* parent) -> PWindow*
        { return new PWindow(parent, "MenuNewGame", PVector2::ZERO, nullptr); };
        for (const char* image :
             {"wyb_bud_23.png", "wyb_bud_31.png", "menu_main/menu_glowne_tlo.png"})
        {
            Image(image, 1024, 768);
        }
        Image("wyb_bud_ozn.png", 24, 24);
        Image("menu_wyniki/menu_wyniki_tlo.png", 780, 470);
        Image("b.png", 64, 32);
        Script("MenuBuilding", {"OK", "Cancel"},
               {"Forest", "Forests", "Doubloons", "Quarries", "Privilege"});
        Script("MenuBuildingEx", {"OK", "Cancel", "ChatButton"}, {"Hint", "Dump", "Chat"});
        Script("MenuFinish", {"Menu", "Back"}, {});
        Script("MenuMain", {"GameNew", "Exit"}, {});
        UseKeyLanguage({"Privilege", "Hint.Draft"});
    }
    void TearDown() override
    {
        GetScreenLinks() = ScreenLinks();
        BoardFixture::TearDown();
    }

    // A script of buttons and static texts for the screen.
    void Script(const std::string& screen, std::initializer_list<const char*> buttons,
                std::initializer_list<const char*> texts)
    {
        std::string text;
        for (const char* button : buttons)
        {
            // Every button gets the same place, since Act finds controls by name and not by
            // position. For "MenuFinish" with Menu and Back this makes two lines in
            // lua/MenuFinish.lua.
            text += "AddButton('" + screen + "', '" + button +
                    "', 900, 700, 'b.png', '', '', '', '')\n";
        }
        for (const char* name : texts)
        {
            text += "AddStaticText('" + screen + "', '" + name + "', 760, 100, 1000, 130)\n";
        }
        archive->Put("lua/" + screen + ".lua", text);
    }

    int Act(const char* source) { return ActOn(*root, source); }
    std::vector<std::string> RootWindows() { return WindowNames(*root); }

    bool Enabled(PControl& window, const char* control)
    {
        // Tests the disabled bit alone, so other state bits do not matter. The control must exist,
        // as the lookup's result is used unchecked.
        return (window.GetDescendant(control)->GetState() & PCS_DISABLED) == 0;
    }
    PString TextOf(PControl& window, const char* control)
    {
        return window.GetDescendant(control)->GetText();
    }

    // The board under the menus.
    PWindow* OpenBoard() { return GetScreenLinks().board2D(root.get()); }

    SampleLog samples;
};
