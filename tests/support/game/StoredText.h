// The whole drawings and control tables of the screens' tests, compared with kept texts.
#pragma once

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "Core/PComponent.h"
#include "Core/PControl.h"
#include "Core/PTexture.h"
#include "support/RecordingRenderSystem.h"
#include "support/WidgetFixture.h"
#include "tests/support/StoredText.h"
#include "tests/support/game/AppTestSupport.h"

// Every control under the screen, one a line, its children indented below it: its name, its text
// (a language key marked "key"), its tool tip's keys, its font size, its place in its parent and
// each state a player sees:
// hidden, disabled, read-only, highlighted, checked, holding the focus.
inline std::string ControlTable(PControl& screen, const std::string& indent = "")
{
    std::string out;
    for (uint32_t i = 0; i < screen.GetDescendantCount(); ++i)
    {
        PControl& control = *screen.GetDescendants()[i];
        const uint32_t state = control.GetState();
        out += indent + control.GetName().Str() + " \"" + control.GetText().Str() + "\"" +
               (control.IsTextKey() != 0 ? " key" : "") + " tip \"" +
               control.GetToolTipText().Str() + "\" \"" + control.GetToolTipTitle().Str() +
               "\" size " + std::to_string(control.GetFontDesc().size) + " at " +
               RectText(control.GetRect());
        for (const auto& [bit, word] : {std::pair{PCS_HIDDEN, " hidden"},
                                        {PCS_DISABLED, " disabled"},
                                        {PCS_READONLY, " read-only"},
                                        {PCS_HIGHLIGHTED, " highlighted"},
                                        {PCS_CHECKED, " checked"}})
        {
            out += (state & bit) != 0 ? word : "";
        }
        out += screen.GetFocus() == &control ? " focused" : "";
        out += "\n" + ControlTable(control, indent + "  ");
    }
    return out;
}

// A colour as eight hexadecimal digits, red to alpha.
inline std::string HexColour(const PRGBA& colour)
{
    char text[16];
    const auto byte = [](float value) { return static_cast<unsigned>(value * 255.0f + 0.5f); };
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", byte(colour.r), byte(colour.g),
                  byte(colour.b), byte(colour.a));
    return text;
}

// Everything drawn since the render system's log was last cleared, in order, one a line: each
// sprite as its picture, place and colour, each text as its size, letters, place, alignment and
// colour, each rectangle filled or drawn and each triangle.
inline std::string Drawn(const RecordingRenderSystem& rs)
{
    std::string out;
    size_t sprite = 0;
    size_t text = 0;
    for (const std::string& call : rs.log.calls)
    {
        const std::string name = call.substr(0, call.find('('));
        if (name == "DrawSprite")
        {
            const RecordedSprite& s = rs.sprites[sprite++];
            char line[160];
            std::snprintf(line, sizeof line, "%s %ld %ld %ld %ld %s\n",
                          s.texture != nullptr ? s.texture->GetName().Str().c_str() : "-",
                          static_cast<long>(s.dst.left), static_cast<long>(s.dst.top),
                          static_cast<long>(s.dst.right), static_cast<long>(s.dst.bottom),
                          HexColour(s.colour).c_str());
            out += line;
        }
        else if (name == "Font.DrawText")
        {
            const RecordedText& t = rs.texts[text++];
            out += std::to_string(t.height) + " \"" + t.text + "\" " + std::to_string(t.x) + " " +
                   std::to_string(t.y) + " " + std::to_string(t.horizontalAlign) +
                   std::to_string(t.verticalAlign) + " " + HexColour(t.colour) + "\n";
        }
        else if (name == "DrawRect" || name == "FillRect" || name == "DrawTriangle")
        {
            out += call + "\n";
        }
    }
    return out;
}

// Makes every key of the English language file its own text behind "T:", so that a whole drawing
// shows which key each text was taken under.
inline void UseEveryEnglishKey()
{
    std::ifstream language(std::string(QEL_SELVAN_SCRIPTS) + "/../../../text/lang_en.txt");
    std::vector<std::string> keys;
    const std::regex entry("^<([^>]+)> <");
    std::smatch match;
    for (std::string line; std::getline(language, line);)
    {
        if (std::regex_search(line, match, entry))
        {
            keys.push_back(match[1]);
        }
    }
    ASSERT_GT(keys.size(), 100u) << "the English language file was not read";
    UseKeyLanguage(keys);
}
