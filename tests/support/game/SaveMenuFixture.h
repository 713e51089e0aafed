// The saved-game and options screens over the recording render system: the menu fixture, an
// application object whose root window holds the message boxes, a player data folder of the
// test's own with a started five-seat game in the document, and the pictures and scripts the
// screens load.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PMessageBox.h"
#include "game/app/HighScores.h"
#include "game/screens/ScreenLinks.h"
#include "support/PngWriter.h"
#include "support/TestFiles.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/MenuFixture.h"

class SaveMenuFixture : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        *GetOptions() = GameOptions();
        GetScreenLinks() = ScreenLinks();
        for (const char* folder : {"menu_load_game/", "menu_dod_load/", "menu_dod_save/"})
        {
            Image(std::string(folder) + "p_g00.png", 12, 14);
            Image(std::string(folder) + "p_g01.png", 12, 14);
            Image(std::string(folder) + "suwak.png", 16, 30);
            Mask(std::string(folder) + "p_g00_mask.png", 12, 14);
            Mask(std::string(folder) + "suwak_mask.png", 16, 30);
        }
        for (const char* folder : {"opcje/", "menu_dod_opcje/"})
        {
            Image(std::string(folder) + "suwak.png", 18, 30);
            Mask(std::string(folder) + "suwak_mask.png", 18, 30);
        }
        Image("menu_dod_wybor/menu_dod_tlo.png", 522, 454);
        Image("message_box/tlo_msg_01.png", 524, 230);
        Image("message_box/tlo_msg_02.png", 524, 230);
        archive->Put("lua/MessageBox.lua",
                     "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                     "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'Yes', 92, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'No', 292, 172, 'b.png', '', '', '', '')\n");
        Script("MenuLoad", {"GameLoad", "Back"}, "");
        Script("MenuGameLoad", {"Load", "Back"}, "");
        Script("MenuGameSave", {"Save", "Delete", "Back"},
               "AddEdit('MenuGameSave', 'Name', 96, 310, 396, 340)\n");
        std::string labels;
        for (const char* label : {"Resolution", "Quality", "AI", "MusicMin", "MusicMax"})
        {
            labels +=
                std::string("AddStaticText('MenuOptions', '") + label + "', 10, 400, 210, 420)\n";
        }
        Script("MenuOptions", {"ResolutionArrow", "QualityArrow", "AIArrow", "Back"}, labels);
        Script("MenuGameOptions", {"Back"}, "");
    }

    void TearDown() override
    {
        GetScreenLinks() = ScreenLinks();
        *GetOptions() = GameOptions();
        MenuFixture::TearDown();
    }

    // A hit mask set everywhere.
    void Mask(const std::string& name, uint32_t width, uint32_t height)
    {
        archive->Put(name,
                     testpng::Mask(std::vector<std::string>(height, std::string(width, '#'))));
    }

    // A script of buttons for the screen, then the extra lines.
    void Script(const std::string& screen, std::initializer_list<const char*> buttons,
                const std::string& extra)
    {
        std::string text;
        for (const char* button : buttons)
        {
            text +=
                "AddButton('" + screen + "', '" + button + "', 10, 600, 'b.png', '', '', '', '')\n";
        }
        archive->Put("lua/" + screen + ".lua", text + extra);
    }

    // The action of a control or the answer of a box, handed to the active window.
    int Answer(const char* source, const char* answer)
    {
        PActionEvent event(AE_ACTION_PERFORMED, answer, 0);
        event.SetSrcName(source);
        return root->ActionPerformed(&event);
    }

    // The message box of that name over the application's root, or null.
    PControl* Box(const char* name) { return app.GetWindowMgr()->GetDescendant(name); }

    // A save written by the document, as the player's folder holds it.
    void Save(const std::string& name) { ASSERT_EQ(t.doc.SaveGame(("save/" + name).c_str()), 1); }
    std::string SavePathOf(const std::string& name) { return user / ("save/" + name); }

    UserFolder user;
    BareApp app;
    AITestGame t{5};
};
