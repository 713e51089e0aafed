// The tutorial's screens over the recording render system: an application whose root window holds
// every screen, the program's role tutorial registered, a document with a started game, stand-in
// layout scripts carrying the controls the screens look up, and the role tutorial's prepared games
// as the data build writes them, served from the memory archive under "roles/save/".
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PWindowMgr.h"
#include "game/app/HighScores.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/tutorial/RoleTutorial.h"
#include "support/MemoryArchive.h"
#include "support/TestFiles.h"
#include "support/WidgetFixture.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

// Serves its files as a preloaded pack does: the document reads a saved game from an archive's
// memory image.
class PreloadedArchive : public MemoryArchive
{
public:
    void GetBuffer(const char* name, uint8_t** buffer, uint32_t* size) override
    {
        const auto found = files.find(name);
        if (found != files.end())
        {
            *buffer = reinterpret_cast<uint8_t*>(found->second.data());
            *size = static_cast<uint32_t>(found->second.size());
        }
    }
};

class TutorialFixture : public WidgetFixture
{
protected:
    static constexpr const char* ROLES[] = {"Settler", "Mayor",   "Builder",   "Craftsman",
                                            "Trader",  "Captain", "Prospector"};

    // The prepared games, written once for the whole suite by the data build's own tool.
    static void SetUpTestSuite()
    {
        static TempFolder folder;
        const std::string command = std::string(QEL_TUTORIALSAVES) + " " + folder.Path();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const char* role : ROLES)
        {
            std::ifstream file(folder / role, std::ios::binary);
            Saves()[role] = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    static std::map<std::string, std::string>& Saves()
    {
        static std::map<std::string, std::string> saves;
        return saves;
    }

    void SetUp() override
    {
        WidgetFixture::SetUp();
        *GetOptions() = GameOptions();
        GetScreenLinks() = ScreenLinks();
        SetTutorial(&tutorial);
        saves = new PreloadedArchive;
        PCore::GetInstance().GetVFSMgr()->AddArchive(saves);
        for (const auto& [role, bytes] : Saves())
        {
            saves->Put(std::string(RoleTutorial::SAVE_FOLDER) + role, bytes);
        }
        Script("MenuMain", {"GameNew", "GameLoad", "Options", "Tutorials", "Exit"}, "");
        Script("TutorialMain", {"Rules", "Buildings", "Roles", "3D", "Back"}, "");
        Script(
            "TutorialRoles",
            {"Settler", "Mayor", "Builder", "Craftsman", "Trader", "Captain", "Prospector", "Back"},
            "");
        Script("TutorialDlg", {"OK", "Back"},
               "AddStaticText('TutorialDlg', 'Text', 24, 20, 476, 196)\n");
        archive->Put("lua/MessageBox.lua",
                     "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                     "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n");
        Image("b.png", 40, 20);
        for (const char* background :
             {"roles/tlo_main_roles.png", "main/tlo_tut_glowny.png", "rules/tlo_rules.png",
              "buildings/tlo_bud.png", "3d/tlo_tut_3d.png", "menu_main/menu_glowne_tlo.png"})
        {
            Image(background, 1024, 768);
        }
        Image("roles/interactive/tlo_roles.png", 500, 260);
        Image("message_box/tlo_msg_01.png", 524, 230);
    }
    void TearDown() override
    {
        while (Root().GetDescendantCount() > 0)
        {
            delete Root().GetDescendants()[0];
        }
        SetTutorial(nullptr);
        GetScreenLinks() = ScreenLinks();
        *GetOptions() = GameOptions();
        WidgetFixture::TearDown();
    }

    // A script of buttons for the screen, then the extra lines.
    void Script(const std::string& screen, std::initializer_list<const char*> buttons,
                const std::string& extra)
    {
        std::string text;
        int top = 10;
        for (const char* button : buttons)
        {
            text += "AddButton('" + screen + "', '" + button + "', 10, " + std::to_string(top) +
                    ", 'b.png', '', '', '', '')\n";
            top += 30;
        }
        archive->Put("lua/" + screen + ".lua", text + extra);
    }

    PWindowMgr& Root() { return *app.GetWindowMgr(); }

    // The action of a control, with an action string, handed to the active window; its answer.
    int Act(const char* source, const char* action = nullptr)
    {
        PActionEvent event(AE_ACTION_PERFORMED, action, 0);
        event.SetSrcName(source);
        return Root().ActionPerformed(&event);
    }

    std::vector<std::string> RootWindows()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Root().GetDescendantCount(); ++i)
        {
            names.push_back(std::string(Root().GetDescendants()[i]->GetName()));
        }
        return names;
    }

    PreloadedArchive* saves = nullptr; // owned by the file system
    UserFolder user;
    BareApp app;
    AITestGame t{3};
    RoleTutorial tutorial;
};
