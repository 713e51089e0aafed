// The consoles and the board over the panels' fixture: the board's and the large console's real
// layout scripts with their pictures and masks, a recording document host (its network flag
// opens the chat tab), and helpers that fill the game log and the chat.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "tests/support/game/PanelFixture.h"

class ConsoleFixture : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        PutScripts({"SelvanBoard", "PanelConsole"});
        for (const char* arrow : {"gui/arrow_", "gui/arrow_up_"})
        {
            for (int state = 0; state <= 3; ++state)
            {
                Image(arrow + Numbered("%2.2d.png", state), 30, 30);
            }
        }
        Mask("gui/arrow_mask.png", 30, 30);
        for (const char* tab : {"p_log", "p_chat"})
        {
            for (const char* state : {"_00", "_01", "_02"})
            {
                Image(std::string("scroll_log/") + tab + state + ".png", 90, 28);
            }
            Mask(std::string("scroll_log/") + tab + "_00_mask.png", 90, 28);
        }
        for (const char* picture :
             {"gora00", "gora01", "gora02", "dol00", "dol01", "dol02", "suwak"})
        {
            Image(std::string("scroll_log/scroll_d_") + picture + ".png", 28, 28);
        }
        for (const char* mask : {"gora00", "dol00", "suwak"})
        {
            Mask(std::string("scroll_log/scroll_d_") + mask + "_mask.png", 28, 28);
        }
        Image("scroll_log/tlo_scroll.png", 604, 461);
        t.Seat(0)->name = "Ann";
        // The tests count the log from its first line.
        ListDeleteAll(t.game->logLines);
    }

    // Log lines "L<first>" .. "L<first + count - 1>".
    void AddLog(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            t.game->AddLogLine(CString(("L" + std::to_string(i)).c_str()));
        }
    }
    void AddChat(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            t.doc.AddChatLine(("C" + std::to_string(i)).c_str());
        }
    }

    // The first and last of the lines a text shows, as "first..last", or "" for none.
    static std::string Span(const PString& text)
    {
        const std::string s = text.Str();
        if (s.empty())
        {
            return "";
        }
        const size_t firstEnd = s.find('\n');
        const size_t lastStart = s.rfind('\n', s.size() - 2);
        const std::string last = s.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
        return s.substr(0, firstEnd) + ".." + last.substr(0, last.size() - 1) + " (" +
               std::to_string(std::count(s.begin(), s.end(), '\n')) + ")";
    }

    static PActionEvent Action(const char* source, const char* action = nullptr)
    {
        PActionEvent event(AE_ACTION_PERFORMED, action, 0);
        event.SetSrcName(source);
        return event;
    }

    RecordingHost host;
};
