// The menu screens over the recording render system: a root window, the pictures the loading
// screen and the main menu show, and a main-menu script with the menu's buttons.
#pragma once

#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PWindow.h"
#include "Core/PWindowMgr.h"
#include "game/screens/ScreenLinks.h"
#include "support/WidgetFixture.h"

// Hands the action of the named control to the root's active window; its answer.
inline int ActOn(PControl& root, const char* source)
{
    PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
    event.SetSrcName(source);
    return root.ActionPerformed(&event);
}

// The names of the root's windows, oldest first.
inline std::vector<std::string> WindowNames(PControl& root)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < root.GetDescendantCount(); ++i)
    {
        names.push_back(std::string(root.GetDescendants()[i]->GetName()));
    }
    return names;
}

// Stand-ins for the screens the menus' links open: empty windows under the screens' names.
inline PWindow* StandInBoard2D(PControl* parent)
{
    return new PWindow(parent, BOARD_2D_NAME, PVector2::ZERO, nullptr);
}
inline PWindow* StandInBoard3D(PControl* parent)
{
    return new PWindow(parent, BOARD_3D_NAME, PVector2::ZERO, nullptr);
}
inline PWindow* StandInGameMenu(PControl* parent, int /*releaseFlag*/ = 0)
{
    return new PWindow(parent, IN_GAME_MENU_NAME, PVector2::ZERO, nullptr);
}

class MenuFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (const char* image : {"loading_tlo.png", "menu_main/menu_glowne_tlo.png", "b.png",
                                  "pasek.png", "pasek_tut.png", "loading_tlo_tut.png"})
        {
            Image(image, 64, 32);
        }
        std::string script;
        for (const char* button :
             {"GameNew", "GameLoad", "Options", "Tutorials", "Hiscores", "Credits", "Exit"})
        {
            script += std::string("AddButton('MenuMain', '") + button +
                      "', 402, 268, 'b.png', '', '', '', '')\n";
        }
        archive->Put("lua/MenuMain.lua", script);
    }

    // Hands the action of the named control to the active window; its answer.
    int Act(const char* source) { return ActOn(*root, source); }

    std::vector<std::string> RootWindows() { return WindowNames(*root); }

    // The calls after which a whole frame was presented, counted from 1.
    template <class Call> std::vector<int> PresentedAfter(int calls, const Call& call)
    {
        std::vector<int> presented;
        for (int i = 1; i <= calls; ++i)
        {
            const size_t before = rs->log.Count("Present");
            call(i);
            if (rs->log.Count("Present") != before)
            {
                presented.push_back(i);
            }
        }
        return presented;
    }
};
