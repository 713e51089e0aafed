// The windows that lie over the board (the building menus and the results) over the recording
// render system: the board fixture with the windows' pictures and scripts, stand-in screens for
// the links, and a sample player that records what was played and lets the test end a sample.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PWindow.h"
#include "game/audio/Sound.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardSounds.h"
#include "support/audio/RecordingSound.h"
#include "tests/support/game/BoardFixture.h"
#include "tests/support/game/MenuFixture.h"

// The samples played since the last Take, by name; each plays until the test ends it.
class SampleLog
{
public:
    SampleLog()
    {
        instance = this;
        SetSamplePlayer(&Play);
    }
    ~SampleLog()
    {
        SetSamplePlayer(nullptr);
        instance = nullptr;
    }
    SampleLog(const SampleLog&) = delete;
    SampleLog& operator=(const SampleLog&) = delete;

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(m_names);
        return out;
    }
    // The last sample played comes to its end.
    void EndLast() { m_sounds.back()->playing = false; }
    soundmaker::RecordingSound& Last() { return *m_sounds.back(); }

private:
    static SoundHandle Play(const char* name, bool /*loop*/)
    {
        auto* const sound = new soundmaker::RecordingSound(nullptr);
        sound->playing = true;
        instance->m_names.push_back(name);
        instance->m_sounds.push_back(sound);
        instance->m_handles.emplace_back(sound);
        return instance->m_handles.back();
    }

    static inline SampleLog* instance = nullptr;
    std::vector<std::string> m_names;
    std::vector<soundmaker::RecordingSound*> m_sounds; // kept alive by m_handles
    std::vector<SoundHandle> m_handles;
};

class MenuOverBoardFixture : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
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
