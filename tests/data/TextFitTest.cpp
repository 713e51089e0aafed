// Every text a layout script shows, in every language and at the smallest and the usual display,
// measured with the glyph layer the renderer draws its letters with: each static text and button
// label lies inside its box, on the screen and clear of its neighbours, a button's label inside the
// button's rim, and each tool tip fits the screen. Besides the texts the scripts set, the table
// below names the texts the program puts in the same controls later (the choices of the new-game
// and options screens, the building names of the catalogue); the names the side panel writes on its
// role cards are measured as well. Every key a script names for a text or a tool tip is a text of
// every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/PButton.h"
#include "Core/PConfig.h"
#include "Core/PEdit.h"
#include "Core/PFont.h"
#include "Core/PLang.h"
#include "Core/PRenderHelper.h"
#include "Core/PToolTip.h"
#include "Core/PTools.h"
#include "Core/PWindow.h"
#include "data/ArtPacks.h"
#include "data/ScriptLayout.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/HighScores.h"
#include "game/app/StoredNames.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/GameModel.h"
#include "game/rules/NameCodePage.h"
#include "game/screens/FittedText.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/MenuFinish.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/island/Menu3D.h"
#include "game/screens/menus/HighScoresView.h"
#include "game/screens/newgame/MenuNew.h"
#include "support/GlyphRenderSystem.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/JoiningLobby.h"

namespace
{
struct Language
{
    const char* file;
    const char* name;
    uint32_t charset;
};
const Language LANGUAGES[] = {
    {"lang_en.txt", "en", 0}, {"lang_de.txt", "de", 0}, {"lang_ru.txt", "ru", 204}};

struct Display
{
    uint32_t width;
    uint32_t height;
};
const Display DISPLAYS[] = {{800, 600}, {1024, 768}};

struct Screen
{
    const char* script;
    PRect rect;      // where the program puts the window
    float inset = 0; // a framed window's border, which its texts stay inside
};
// The frame of a window picture (gui/window.png and its kin): wood, then a gold line at 16.
constexpr float FRAMED = 20.0f;
const PRect FULL(0, 0, 1024, 768);
const PRect OVER_GAME(251, 157, 773, 611);
const Screen SCREENS[] = {
    {"MenuMain", FULL},
    {"MenuLoad", FULL},
    {"MenuOptions", FULL},
    {"HighScoresView", FULL},
    {"Credits", FULL},
    {"MenuNew", FULL},
    {"SelvanBoard", FULL},
    {"PanelConsole", PRect(0, 307, 1024, 768)},
    {"PanelCello", PRect(512, 0, 1024, 768)},
    {"Menu3D", FULL},
    {"Player3DView", PRect(0, 686, 600, 750)},
    {"EntityView", PRect(17, 47, 223, 193)},
    {"ForestView", PRect(428, 317, 696, 451)},
    {"MenuBuilding", FULL},
    {"MenuBuildingEx", FULL},
    {"MenuFinish", PRect(122, 123, 902, 593), FRAMED},
    {"MenuGame", OVER_GAME, FRAMED},
    {"MenuGameLoad", OVER_GAME, FRAMED},
    {"MenuGameSave", OVER_GAME, FRAMED},
    {"MenuGameOptions", OVER_GAME, FRAMED},
    {"TutorialMain", FULL},
    {"TutorialRoles", FULL},
    {"TutorialRules", FULL},
    {"TutorialBuildings", FULL},
    {"Tutorial3D", FULL},
    {"TutorialDlg", PRect(164, 242, 664, 502), FRAMED},
    {"MessageBox", PRect(250, 250, 774, 480)},
};

// Texts the program shows in a script's control: language keys, or "*" and a suffix for every
// key that ends so, or a prefix and "*" for every key that starts so.
struct LaterText
{
    const char* script;
    const char* control;
    std::vector<const char*> keys;
};
const std::vector<const char*> SEAT_TYPES = {"Player.None", "Player.Human",    "AI.Beginner",
                                             "AI.Amateur",  "AI.Professional", "Player.Remote"};
const LaterText LATER_TEXTS[] = {
    {"MenuNew", "GameType", {"Net.Local", "Net.Server", "Net.Client"}},
    {"MenuNew", "Expansion", {"Type.Standard", "Type.ExpChoice", "Type.ExpRandom"}},
    {"MenuNew", "Start", {"Start", "Join", "FindHost", "Choose"}},
    {"MenuNew", "ServerIPLabel", {"ServerIPLabel", "ServersFoundLabel"}},
    {"MenuNew", "Type1", SEAT_TYPES},
    {"MenuNew", "Type5", SEAT_TYPES},
    {"MenuOptions",
     "Resolution",
     {"Resolution.800", "Resolution.1024", "Resolution.1152", "Resolution.1280"}},
    {"MenuOptions", "Quality", {"Quality.Lo", "Quality.Hi"}},
    {"MenuOptions", "AI", {"No", "Yes"}},
    {"MenuOptions", "Back", {"Back", "Apply"}},
    {"MenuGameOptions", "Back", {"Back", "Apply"}},
    {"SelvanBoard", "ChatSwitch", {"ConsoleTab.CloseChat", "ConsoleTab.Chat"}},
    {"PanelConsole", "ChatSwitch", {"ConsoleTab.CloseChat", "ConsoleTab.Chat"}},
    {"Menu3D", "ChatSwitch", {"ConsoleTab.CloseChat", "ConsoleTab.Chat"}},
    {"SelvanBoard", "Dump", {"Chat.PlayerLeft", "Chat.HostLeft", "Chat.NotSent"}},
    {"PanelConsole", "Dump", {"Chat.PlayerLeft", "Chat.HostLeft", "Chat.NotSent"}},
    {"Menu3D", "Dump", {"Chat.PlayerLeft", "Chat.HostLeft", "Chat.NotSent"}},
    {"HighScoresView", "Expansion", {"Standard", "Expansion"}},
    {"TutorialBuildings", "Name", {"*.LongName"}},
    {"TutorialBuildings", "Text", {"*.Tutorial"}},
    {"TutorialDlg", "Text", {"Tutorial.Roles.*"}},
    {"Tutorial3D", "TextLeft", {"Tutorial.3D.Panel.Text"}},
    {"Tutorial3D", "TextRight", {"Tutorial.3D.Colonists.Text"}},
    {"Tutorial3D", "Text", {"Tutorial.3D.Camera.Text"}},
    {"MessageBox",
     "Text",
     {"Quit",
      "SessionLost",
      "CannotCreateServer",
      "CannotConnectToServer",
      "NoServerAvailable",
      "AbandonGame",
      "LoadError",
      "AlreadyExists",
      "SaveError",
      "DeleteGame",
      "DeleteError",
      "KeepChanges",
      "SaveNameInvalid",
      "SaveDamaged",
      "ModeRefused",
      "OptionsSaveError",
      "HighScoresSaveError",
      "NamesSaveError",
      "Wait.Network",
      "Wait.HighScores"}},
};

// Texts that show only while the controls around them are hidden or empty.
const char* const SHOWN_ALONE[] = {"Tutorial3D/Text", "Tutorial3D/TextLeft",
                                   "Tutorial3D/TextRight"};

// Tool tips the program gives its cells from these keys, the long explanations among them as
// the title (the plantation offer).
const char* const CELL_TIP_SUFFIXES[] = {".Tip", ".ListTip", "Slots"};

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> KeysOf(const std::vector<const char*>& keys)
{
    std::vector<std::string> out;
    for (const char* key : keys)
    {
        const std::string pattern(key);
        const size_t star = pattern.find('*');
        if (star == std::string::npos)
        {
            out.push_back(pattern);
            continue;
        }
        const std::string head = pattern.substr(0, star);
        const std::string tail = pattern.substr(star + 1);
        PArraySTL<PLangItem*>& items = PControl::mLangMgr.GetCurrent()->GetItemList();
        for (uint32_t i = 0; i < items.GetSize(); ++i)
        {
            const std::string name = items[i]->key.Str();
            if (name.rfind(head, 0) == 0 && EndsWith(name, tail))
            {
                out.push_back(name);
            }
        }
    }
    return out;
}

// The dark rim around the face of a button's pictures, in virtual units: a label drawn over it
// runs off the face.
constexpr float BUTTON_RIM = 3.0f;

bool Within(const PRect& inner, const PRect& outer, float slack)
{
    return inner.x1 >= outer.x1 - slack && inner.y1 >= outer.y1 - slack &&
           inner.x2 <= outer.x2 + slack && inner.y2 <= outer.y2 + slack;
}

bool Meets(const PRect& a, const PRect& b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

struct NameScreen;
struct DrawnName;

class TextFitTest : public scriptlayout::PackedScripts
{
protected:
    // The smallest cell height, in device pixels, of the screen's other texts (NameScreen).
    uint32_t FloorPixels(const NameScreen& screen);
    // Checks the panel's name box, as the panel fitted the name into it, as every text of a script
    // is checked, and gives the name as the box shows it.
    DrawnName CheckNameBox(const std::string& where, PControl& panel, const PRect& frame,
                           const std::string& name, std::vector<std::string>& faults);
    // Checks the names of a joining player's lobby: the seats' names in their locked boxes and the
    // games found, each named by its host, as the lobby shows them one after the other.
    DrawnName CheckBox(const std::string& where, const PControl& box, const PRect& frame,
                       const std::vector<PControl*>& all, const std::string& name,
                       std::vector<std::string>& faults);
    void CheckLobby(const std::string& at, const std::vector<std::string>& names, uint32_t codePage,
                    Doc& doc, uint32_t floor, std::vector<std::string>& faults);

    TextFitTest() { rs = std::make_unique<GlyphRenderSystem>(); }
    void TearDown() override
    {
        PControl::mLangMgr.Destroy();
        PFontObjMgr::DefaultCharset = 0;
        CaptionFontFace = CAPTION_FACE;
        scriptlayout::PackedScripts::TearDown();
    }

    // Where the control draws the text, in virtual units, as its RenderText lays it out.
    PRect DrawnText(const PControl& control, const PString& text, const PRect& box)
    {
        PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
        const PVector2 scale = rs->GetScale();
        fonts.SetFont(control.GetFontDesc());
        float width = 0.0f;
        float height = 0.0f;
        if (control.IsTextWrapped() != 0)
        {
            PArraySTL<PString*> lines;
            height = static_cast<float>(PTools::DivideString(
                control.GetFontDesc(), text,
                static_cast<uint32_t>(box.GetWidth() * scale.x + PControl::WRAP_SLACK), lines));
            fonts.SetFont(control.GetFontDesc());
            for (uint32_t i = 0; i < lines.GetSize(); ++i)
            {
                const RECT r = fonts.GetBoundingRect(*lines[i]);
                width = std::max(width, static_cast<float>(r.right - r.left) / scale.x);
            }
            lines.DeleteAll();
        }
        else
        {
            const RECT r = fonts.GetBoundingRect(text);
            width = static_cast<float>(r.right - r.left) / scale.x;
            height = static_cast<float>(r.bottom - r.top) / scale.y;
        }
        const PVector2 offset = control.GetTextOffset();
        float x = box.x1 + offset.x;
        if (control.GetTextHAlign() == PFONT_HALIGN_CENTER)
        {
            x = box.GetCenter().x + offset.x - width / 2.0f;
        }
        else if (control.GetTextHAlign() == PFONT_HALIGN_RIGHT)
        {
            x = box.x2 + offset.x - width;
        }
        float y = box.GetCenter().y + offset.y - height / 2.0f;
        if (control.GetTextVAlign() == PFONT_VALIGN_TOP)
        {
            y = box.y1 + offset.y;
        }
        else if (control.GetTextVAlign() == PFONT_VALIGN_BOTTOM)
        {
            y = box.y2 + offset.y - height;
        }
        return PRect(x, y, x + width, y + height);
    }

    // The tool tip the program shows with the pointer at point, as it lies on the screen, in
    // virtual units.
    PRect ToolTipBox(const PVector2& point, const PString& text, const PString& title)
    {
        const RECT box{static_cast<LONG>(point.x + 32), static_cast<LONG>(point.y + 32),
                       static_cast<LONG>(point.x + 224), static_cast<LONG>(point.y + 112)};
        const PToolTip tip(box, text, title, PToolTip::FIT_HEIGHT | PToolTip::FIT_WIDTH);
        const PVector2 scale = rs->GetScale();
        const PRect& fitted = tip.GetBox();
        const float pad = 2.0f * PToolTip::PADDING;
        return PRect(0, 0, (fitted.GetWidth() + pad) / scale.x, fitted.GetHeight() + pad / scale.y);
    }

    void CheckText(const std::string& where, const PControl& control, const PString& text,
                   const PRect& frame, const std::vector<PControl*>& all,
                   std::vector<std::string>& faults)
    {
        const PRect box = control.GetAbsoluteRect(control.GetVisibleRect());
        const PRect drawn = DrawnText(control, text, box);
        const std::string said = where + " \"" + text.Str() + "\" at " + RectText(drawn);
        // A wrapped line may take the wrap's slack beyond the box's sides.
        const float across =
            control.IsTextWrapped() != 0 ? PControl::WRAP_SLACK / rs->GetScale().x + 1.0f : 1.0f;
        if (drawn.x1 < box.x1 - across || drawn.x2 > box.x2 + across || drawn.y1 < box.y1 - 1.0f ||
            drawn.y2 > box.y2 + 1.0f)
        {
            faults.push_back(said + " leaves its box " + RectText(box));
        }
        if (dynamic_cast<const PButton*>(&control) != nullptr &&
            (drawn.x1 < box.x1 + BUTTON_RIM || drawn.x2 > box.x2 - BUTTON_RIM))
        {
            faults.push_back(said + " covers the rim of its button " + RectText(box));
        }
        if (!Within(drawn, FULL, 0.0f))
        {
            faults.push_back(said + " leaves the screen");
        }
        if (!Within(drawn, frame, 0.0f))
        {
            faults.push_back(said + " crosses the window's frame " + RectText(frame));
        }
        if (std::find_if(std::begin(SHOWN_ALONE), std::end(SHOWN_ALONE),
                         [&](const char* alone)
                         { return EndsWith(where, alone); }) != std::end(SHOWN_ALONE))
        {
            return;
        }
        for (const PControl* other : all)
        {
            if (other == &control || other->IsVisible() == 0)
            {
                continue;
            }
            const PRect rect = other->GetAbsoluteRect(other->GetVisibleRect());
            // A picture under the text is its background; one beside it must stay clear.
            if (Meets(drawn, rect) && !Within(drawn, rect, 0.0f) && !Within(rect, box, 0.0f) &&
                !Within(box, rect, 0.0f))
            {
                faults.push_back(said + " runs into " + other->GetName().Str() + " " +
                                 RectText(rect));
            }
        }
    }

    // Every text the control shows in the current language: the script's, then each the program
    // puts there later. Empty texts are left out.
    static std::vector<PString> ShownTexts(const char* script, const PControl& control)
    {
        std::vector<PString> texts;
        const PString scripted =
            control.IsTextKey() != 0 ? PControl::GetString(control.GetText()) : control.GetText();
        if (!scripted.IsEmpty())
        {
            texts.push_back(scripted);
        }
        for (const LaterText& later : LATER_TEXTS)
        {
            if (std::strcmp(later.script, script) == 0 && control.GetName() == later.control)
            {
                for (const std::string& key : KeysOf(later.keys))
                {
                    texts.push_back(PControl::GetString(key.c_str()));
                }
            }
        }
        return texts;
    }

    void CheckScreen(const std::string& where, const Screen& screen,
                     std::vector<std::string>& faults)
    {
        auto* const window = new PWindow(root.get(), screen.script, screen.rect, nullptr);
        window->CreateWnd((std::string("lua/") + screen.script + ".lua").c_str());
        std::vector<PControl*> all;
        Collect(*window, all);
        const PRect frame(screen.rect.x1 + screen.inset, screen.rect.y1 + screen.inset,
                          screen.rect.x2 - screen.inset, screen.rect.y2 - screen.inset);
        for (PControl* control : all)
        {
            const std::string at = where + " " + screen.script + "/" + control->GetName().Str();
            for (const PString& text : ShownTexts(screen.script, *control))
            {
                CheckText(at, *control, text, frame, all, faults);
            }
            const PString tipText = PControl::GetString(control->GetToolTipText());
            const PString tipTitle = PControl::GetString(control->GetToolTipTitle());
            if (!tipText.IsEmpty() || !tipTitle.IsEmpty())
            {
                const PRect rect = control->GetAbsoluteRect(control->GetVisibleRect());
                const PRect tip = ToolTipBox(rect.GetCenter(), tipText, tipTitle);
                if (!Within(tip, FULL, 0.0f))
                {
                    faults.push_back(at + " tool tip \"" + tipText.Str() + "\" is " +
                                     RectText(tip) + ", more than the screen");
                }
            }
        }
        delete window;
    }

    // Runs each once in every language at every display, the fonts made anew for the language's
    // character set, with where naming both ("ru 800x600").
    void ForEachLanguageAndDisplay(const std::function<void(const std::string& where)>& each)
    {
        for (const Language& language : LANGUAGES)
        {
            PControl::mLangMgr.Destroy();
            PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile(language.file));
            ASSERT_NE(PControl::mLangMgr.GetCurrent(), nullptr) << language.file;
            PFontObjMgr::DefaultCharset = language.charset;
            for (const Display& display : DISPLAYS)
            {
                // Fonts are kept by face and size only: new ones for the new character set.
                PCore::GetInstance().GetFontObjMgr()->Destroy();
                rs->UseDisplay(display.width, display.height);
                each(std::string(language.name) + " " + std::to_string(display.width) + "x" +
                     std::to_string(display.height));
            }
        }
    }

    // Runs each once for every screen in every language, the language current and the screen's
    // controls made by its script.
    void ForEachLanguageAndScreen(const std::function<void(const Language&, const Screen&,
                                                           const std::vector<PControl*>&)>& each)
    {
        for (const Language& language : LANGUAGES)
        {
            PControl::mLangMgr.Destroy();
            PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile(language.file));
            ASSERT_NE(PControl::mLangMgr.GetCurrent(), nullptr) << language.file;
            for (const Screen& screen : SCREENS)
            {
                auto* const window = new PWindow(root.get(), screen.script, screen.rect, nullptr);
                window->CreateWnd((std::string("lua/") + screen.script + ".lua").c_str());
                std::vector<PControl*> all;
                Collect(*window, all);
                each(language, screen, all);
                delete window;
            }
        }
    }

    static std::string Lines(const std::vector<std::string>& faults)
    {
        std::string all;
        for (const std::string& fault : faults)
        {
            all += fault + "\n";
        }
        return all;
    }

    static void Collect(PControl& control, std::vector<PControl*>& all)
    {
        for (uint32_t i = 0; i < control.GetDescendantCount(); ++i)
        {
            PControl* const child = control.GetDescendants()[i];
            all.push_back(child);
            Collect(*child, all);
        }
    }
};
} // namespace

TEST_F(TextFitTest, EveryScriptedTextFitsItsBoxAndEveryToolTipTheScreen)
{
    // The tool tips' fonts as the program sets them.
    LoadNamedColors(*PCore::GetInstance().GetConfig(), PCore::GetInstance().GetRenderHelper());
    std::vector<std::string> faults;
    ForEachLanguageAndDisplay(
        [&](const std::string& where)
        {
            for (const Screen& screen : SCREENS)
            {
                CheckScreen(where, screen, faults);
            }
            PArraySTL<PLangItem*>& items = PControl::mLangMgr.GetCurrent()->GetItemList();
            for (uint32_t i = 0; i < items.GetSize(); ++i)
            {
                const std::string key = items[i]->key.Str();
                for (const char* suffix : CELL_TIP_SUFFIXES)
                {
                    if (!EndsWith(key, suffix))
                    {
                        continue;
                    }
                    const PString text = items[i]->text;
                    const PVector2 corner(0, 0);
                    if (!Within(ToolTipBox(corner, "", text), FULL, 0.0f) ||
                        !Within(ToolTipBox(corner, text, ""), FULL, 0.0f))
                    {
                        faults.push_back(where + " tool tip " + key + " is more than the screen");
                    }
                }
            }
        });
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:\n" << Lines(faults);
}

// A button's label says what it does, so two buttons of one screen never read the same in any
// language; a button the program relabels is taken with every label it may show.
TEST_F(TextFitTest, NoTwoButtonsOfAScreenShareALabel)
{
    std::vector<std::string> faults;
    ForEachLanguageAndScreen(
        [&](const Language& language, const Screen& screen, const std::vector<PControl*>& all)
        {
            // Each label seen so far, with the button that shows it.
            std::vector<std::pair<std::string, std::string>> seen;
            for (const PControl* control : all)
            {
                if (dynamic_cast<const PButton*>(control) == nullptr)
                {
                    continue;
                }
                const std::string name = control->GetName().Str();
                for (const PString& text : ShownTexts(screen.script, *control))
                {
                    for (const auto& [label, other] : seen)
                    {
                        if (label == text.Str() && other != name)
                        {
                            faults.push_back(std::string(language.name) + " " + screen.script +
                                             ": " + name + " and " + other + " both read \"" +
                                             label + "\"");
                        }
                    }
                    seen.emplace_back(text.Str(), name);
                }
            }
        });
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// A key that a script names for a text or a tool tip, and that the language lacks, would show as
// the key itself.
TEST_F(TextFitTest, EveryKeyAScriptNamesIsATextOfEveryLanguage)
{
    std::vector<std::string> faults;
    ForEachLanguageAndScreen(
        [&](const Language& language, const Screen& screen, const std::vector<PControl*>& all)
        {
            PLang& texts = *PControl::mLangMgr.GetCurrent();
            for (const PControl* control : all)
            {
                std::vector<PString> keys = {control->GetToolTipText(), control->GetToolTipTitle()};
                if (control->IsTextKey() != 0)
                {
                    keys.push_back(control->GetText());
                }
                for (const PString& key : keys)
                {
                    if (!key.IsEmpty() && texts.FindItem(key) == nullptr)
                    {
                        faults.push_back(std::string(language.name) + " " + screen.script + "/" +
                                         control->GetName().Str() + ": " + key.Str());
                    }
                }
            }
        });
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// The building names the item cells write on the tiles, in the fonts the configuration names: on a
// purchase tile the name ends before the missing doubloons written at 103 on it, on an estate tile
// (82 wide, a large building's 164) it ends before the tile does.
TEST_F(TextFitTest, EveryBuildingNameFitsItsTiles)
{
    PConfig config;
    config.Load("QelLib.cfg", 1, *PCore::GetInstance().GetVFSMgr());
    const auto font = [&](const char* prefix)
    {
        return PFontDesc(config.GetString((std::string(prefix) + ".font.name").c_str(), 1),
                         config.GetInt((std::string(prefix) + ".font.size").c_str(), 1), 0);
    };
    const PFontDesc purchase = font("BuildingText");
    const PFontDesc estate = font("IslandBuildingText");
    constexpr float NAME_X = 3.0f;
    constexpr float MISSING_X = 103.0f;
    constexpr float ESTATE_WIDTH = 82.0f;
    std::vector<std::string> faults;
    ForEachLanguageAndDisplay(
        [&](const std::string& display)
        {
            PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
            const float scale = rs->GetScale().x;
            const auto width = [&](const PFontDesc& desc, const PString& text)
            {
                fonts.SetFont(desc);
                const RECT r = fonts.GetBoundingRect(text);
                return static_cast<float>(r.right - r.left) / scale;
            };
            for (int32_t type = 0; type < BUILDING_COUNT; ++type)
            {
                const std::string key = artpacks::BuildingKey(type);
                const PString name = PControl::GetString(key.c_str());
                const std::string where = display + " " + key + " \"" + name.Str() + "\"";
                const float tile = BuildingDefinitionTable[type].IsLarge() != 0
                                       ? 2.0f * ESTATE_WIDTH
                                       : ESTATE_WIDTH;
                if (NAME_X + width(purchase, name) > MISSING_X)
                {
                    faults.push_back(where + " runs into the missing doubloons");
                }
                if (NAME_X + width(estate, name) > tile - NAME_X)
                {
                    faults.push_back(where + " leaves its estate tile");
                }
            }
        });
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// The side panel writes each role's name on its card (both boards lay the panel out with one
// script), centred on the band under the picture in the size the panel picks for the display: the
// name stays on its card, in a size still legible.
TEST_F(TextFitTest, EveryRoleNameFitsItsCard)
{
    constexpr uint32_t LEGIBLE_SIZE = 8;
    std::vector<std::string> faults;
    ForEachLanguageAndDisplay(
        [&](const std::string& display)
        {
            PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
            const PVector2 scale = rs->GetScale();
            auto* const panel =
                new PWindow(root.get(), "PanelCello", PRect(512, 0, 1024, 768), nullptr);
            panel->CreateWnd("lua/PanelCello.lua");
            for (const char* key : RoleKeyNames)
            {
                const PControl* const card = panel->GetDescendant(key);
                ASSERT_NE(card, nullptr) << key;
                const PRect rect = card->GetAbsoluteRect(card->GetRect());
                const PString name = PControl::GetString(key);
                const uint32_t size = SetRoleNameFont(fonts, name, rect.GetWidth());
                const RECT extent = fonts.GetBoundingRect(name);
                const float width = static_cast<float>(extent.right - extent.left) / scale.x;
                const float height = static_cast<float>(extent.bottom - extent.top) / scale.y;
                const float x = rect.GetCenter().x - width / 2.0f;
                const float y = rect.y1 + ROLE_NAME_CENTRE - height / 2.0f;
                const PRect drawn(x, y, x + width, y + height);
                const std::string where =
                    display + " " + key + " \"" + name.Str() + "\" at " + RectText(drawn);
                if (!Within(drawn, rect, 0.0f))
                {
                    faults.push_back(where + " leaves its card " + RectText(rect));
                }
                if (size < LEGIBLE_SIZE)
                {
                    faults.push_back(where + " is written in size " + std::to_string(size));
                }
            }
            delete panel;
        });
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

namespace
{
// Five seats' names as long as the name box takes, in the language's code page: the widest
// letters, each seat's name told from the others' only by its last letter; and long names as
// people have them, two of them differing only at their end.
struct NameLineUps
{
    const char* language;
    std::vector<std::vector<std::string>> lineUps;
};

std::vector<std::string> Numbered(const std::string& stem)
{
    std::vector<std::string> names;
    for (char seat = '1'; seat <= '5'; ++seat)
    {
        names.push_back(stem + seat);
    }
    return names;
}

const NameLineUps LONG_NAMES[] = {
    {"en",
     {Numbered(std::string(27, 'W')),
      {"Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "denscheid",
       "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "densch 1",
       "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "densch 2",
       "Noel Berenice 2", "No\xEBl B\xE9r\xE9nice"}}},
    {"de",
     {Numbered(std::string(27, 'W')),
      {"Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "denscheid",
       "Rosalind J\xFCrgen Gr\xF6\xDF"
       "e",
       "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "densch 2",
       "Noel Berenice 2", "No\xEBl B\xE9r\xE9nice"}}},
    // Ж is the widest letter of the Cyrillic code page.
    {"ru",
     {Numbered(std::string(27, '\xC6')),
      {"\xC5\xE2\xE4\xEE\xEA\xE8\xFF \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB\xFC"
       "\xF1\xEA\xE0\xFF",
       "\xC5\xE2\xE4\xEE\xEA\xE8\xFF \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB\xFC"
       "\xF1\xEA 1",
       "\xC5\xE2\xE4\xEE\xEA\xE8\xFF \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB\xFC"
       "\xF1\xEA 2",
       "\xC8\xE3\xEE\xF0\xFC \xA8\xE6\xE8\xEA\xEE\xE2", "Noel Berenice 2"}}},
};

// Names as players bring them, the widest letters 28 times among them, and two that differ only
// at their end, each line-up with the others' names around it.
const NameLineUps PEOPLES_NAMES[] = {
    {"en",
     {{std::string(28, 'W'), "Maximilian Oberhuber 1", "Maximilian Oberhuber 2",
       "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "denscheid",
       "Ann"}}},
    {"de",
     {{"Maximilian Oberhuber 1", "Maximilian Oberhuber 2", std::string(28, 'W'),
       "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
       "denscheid",
       "Wilhelmina von Hohenstein"}}},
    {"ru",
     {{std::string(28, '\xC6'),
       "\xC2\xFF\xF7\xE5\xF1\xEB\xE0\xE2 \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB"
       "\xFC\xF1\xEA\xE8",
       "Maximilian Oberhuber 1", "Maximilian Oberhuber 2",
       "\xC8\xE3\xEE\xF0\xFC \xA8\xE6\xE8\xEA\xEE\xE2"}}},
};

// A game found in the lobby that a German player hosts: a joiner of another language shows the
// name in its own letters.
const StoredName GERMAN_HOST{"Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
                             "denscheid",
                             NAME_CODE_PAGE_WESTERN};

// A screen on which names are written, and what sets the smallest size a name may take there:
// every other text the screen always shows, from the scripts laid out on it, less the names' own
// boxes and the texts shown only at times (a name must stay as large while they are hidden), and
// the texts the program draws there itself in the caption face.
struct NameScreen
{
    std::vector<const char*> scripts;
    std::vector<const char*> leftOut;
    std::vector<uint32_t> captionSizes;
};
// The figures of the results and the scores of the high-score list: the tables' size.
constexpr uint32_t TABLE_SIZE = 24;
// The results: the note under a tie shows only then.
const NameScreen RESULTS_SCREEN{{"MenuFinish"}, {"TieBreakNote"}, {TABLE_SIZE}};
const NameScreen HIGH_SCORES_SCREEN{{"HighScoresView"}, {}, {TABLE_SIZE}};
const NameScreen SCREEN_3D{{"Menu3D", "Player3DView"}, {"Name"}, {}};
const NameScreen BOARD{
    {"SelvanBoard", "PanelConsole", "PanelCello", "OpponentView", "MainPlayerView"}, {"Name"}, {}};
// The lobby: the chat shows only in a session, and the names are locked while a search runs too.
const NameScreen LOBBY{
    {"MenuNew"}, {"Name1", "Name2", "Name3", "Name4", "Name5", "ServerIP", "Dump"}, {}};

// A control that shows a text: an edit box, one with a text, or one whose script gave it a font.
bool ShowsText(const PControl& control)
{
    const PFontDesc& font = control.GetFontDesc();
    const PFontDesc& unset = PFontDesc::PFD_TAHOMA12;
    return dynamic_cast<const PEdit*>(&control) != nullptr || !control.GetText().IsEmpty() ||
           font.face != unset.face || font.size != unset.size || font.flags != unset.flags;
}

// A name as it was drawn: its lines joined, in one cell height, where its lines lie together.
struct DrawnName
{
    std::string text;
    uint32_t height = 0;
    PRect box;
};

// The place an offset falls in, places step apart from 0, or -1 outside all of them.
int PlaceIn(float offset, float step, size_t places)
{
    const float place = std::floor(offset / step);
    return place >= 0.0f && place < static_cast<float>(places) ? static_cast<int>(place) : -1;
}

// The texts drawn, in virtual units, gathered by placeOf (which gives the place of a text's centre,
// -1 for none) into the names of the places: a name is its lines from the top, as high as the
// least of them.
std::vector<DrawnName> NamesDrawnIn(const std::vector<GlyphText>& drawn, const PVector2& scale,
                                    const std::function<int(const PVector2&)>& placeOf,
                                    size_t places)
{
    std::vector<DrawnName> names(places);
    for (const GlyphText& text : drawn)
    {
        const PRect box(static_cast<float>(text.box.left) / scale.x,
                        static_cast<float>(text.box.top) / scale.y,
                        static_cast<float>(text.box.right) / scale.x,
                        static_cast<float>(text.box.bottom) / scale.y);
        const int place = placeOf(box.GetCenter());
        if (place < 0 || text.text.empty())
        {
            continue;
        }
        DrawnName& name = names[static_cast<size_t>(place)];
        if (name.text.empty())
        {
            name = {text.text, text.height, box};
            continue;
        }
        name.text += "\n" + text.text;
        name.height = std::min(name.height, text.height);
        name.box = PRect(std::min(name.box.x1, box.x1), std::min(name.box.y1, box.y1),
                         std::max(name.box.x2, box.x2), std::max(name.box.y2, box.y2));
    }
    return names;
}

// Names told so far, each with the text it was drawn as.
using ShownNames = std::vector<std::pair<std::string, std::string>>;

// The faults of a name as it was drawn (said names it): in fewer pixels than floor, the smallest
// other text of its screen, or reading as another name of shown does. The name joins shown.
void CheckNameReads(const std::string& said, const std::string& name, const DrawnName& seen,
                    uint32_t floor, ShownNames& shown, std::vector<std::string>& faults)
{
    if (seen.height < floor)
    {
        faults.push_back(said + " is " + std::to_string(seen.height) +
                         " pixels high, the screen's smallest other text " + std::to_string(floor));
    }
    for (const auto& [other, otherShown] : shown)
    {
        if (other != name && otherShown == seen.text)
        {
            faults.push_back(said + " reads as \"" + other + "\" does");
        }
    }
    shown.emplace_back(name, seen.text);
}

// The faults of the names of a row or a list (where names them), which share one size: the size
// the longest needs, so that none of them is cut above smallest, the least its place allows.
void CheckOneSize(const std::string& where, const std::vector<DrawnName>& row, uint32_t smallest,
                  std::vector<std::string>& faults)
{
    for (const DrawnName& name : row)
    {
        if (name.height > smallest && name.text.find(screens::ELLIPSIS) != std::string::npos)
        {
            faults.push_back(where + ": \"" + name.text + "\" is cut at " +
                             std::to_string(name.height) + " pixels");
        }
        if (name.height != row.front().height)
        {
            faults.push_back(where + ": \"" + name.text + "\" is " + std::to_string(name.height) +
                             " pixels high, \"" + row.front().text + "\" " +
                             std::to_string(row.front().height));
        }
    }
}

// The game's seats, one for each name, in a started game.
void SeatNames(Game& game, const std::vector<std::string>& names)
{
    game.Reset();
    for (size_t seat = 0; seat < names.size(); ++seat)
    {
        game.AddPlayer(new Player(static_cast<int32_t>(seat), names[seat].c_str()));
    }
    game.Start(0);
    // The results window enters a game's players into the high scores only once.
    game.resultsEntered = 1;
}

uint32_t TextFitTest::FloorPixels(const NameScreen& screen)
{
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    uint32_t floor = UINT32_MAX;
    const auto take = [&] { floor = std::min(floor, fonts.GetCurrentFont()->GetHeight()); };
    for (const char* script : screen.scripts)
    {
        auto* const window = new PWindow(root.get(), script, FULL, nullptr);
        window->CreateWnd((std::string("lua/") + script + ".lua").c_str());
        std::vector<PControl*> all;
        Collect(*window, all);
        for (const PControl* control : all)
        {
            const bool leftOut = std::find_if(screen.leftOut.begin(), screen.leftOut.end(),
                                              [&](const char* name) {
                                                  return control->GetName() == name;
                                              }) != screen.leftOut.end();
            if (!leftOut && ShowsText(*control))
            {
                fonts.SetFont(control->GetFontDesc());
                take();
            }
        }
        delete window;
    }
    for (const uint32_t size : screen.captionSizes)
    {
        fonts.SetFont(CaptionFontFace, size, 0);
        take();
    }
    return floor;
}

DrawnName TextFitTest::CheckNameBox(const std::string& where, PControl& panel, const PRect& frame,
                                    const std::string& name, std::vector<std::string>& faults)
{
    std::vector<PControl*> all;
    Collect(panel, all);
    PControl* const box = panel.GetDescendant("Name");
    if (box == nullptr)
    {
        faults.push_back(where + " has no name box");
        return {};
    }
    return CheckBox(where + "/Name", *box, frame, all, name, faults);
}

DrawnName TextFitTest::CheckBox(const std::string& where, const PControl& box, const PRect& frame,
                                const std::vector<PControl*>& all, const std::string& name,
                                std::vector<std::string>& faults)
{
    const PString text = box.GetText();
    CheckText(where + " (\"" + name + "\")", box, text, frame, all, faults);
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    fonts.SetFont(box.GetFontDesc());
    const PRect rect = box.GetAbsoluteRect(box.GetVisibleRect());
    return {text.Str(), fonts.GetCurrentFont()->GetHeight(), DrawnText(box, text, rect)};
}

void TextFitTest::CheckLobby(const std::string& at, const std::vector<std::string>& names,
                             uint32_t codePage, Doc& doc, uint32_t floor,
                             std::vector<std::string>& faults)
{
    JoiningLobby joining(root.get(), doc, codePage);
    MenuNew* const lobby = joining.screen;
    ASSERT_EQ(lobby->GetGameType(), MenuNew::GameJoin);
    std::vector<StoredName> hosts;
    for (const std::string& name : names)
    {
        hosts.push_back({name.c_str(), codePage});
    }
    hosts.push_back(GERMAN_HOST);
    const uint32_t typedSize = lobby->GetDescendant("ServerIP")->GetFontDesc().size;
    joining.Find(hosts);
    joining.Seat(names);
    std::vector<PControl*> all;
    Collect(*lobby, all);

    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    fonts.SetFont(CaptionFontFace, MenuNew::NAME_MIN_FONT_SIZE, 0);
    const uint32_t smallest = fonts.GetCurrentFont()->GetHeight();
    ShownNames shown;
    const auto check = [&](const std::string& where, const std::string& name, const DrawnName& seen,
                           std::vector<DrawnName>& list)
    {
        CheckNameReads(at + " " + where + " \"" + name + "\" as \"" + seen.text + "\"", name, seen,
                       floor, shown, faults);
        list.push_back(seen);
    };
    std::vector<DrawnName> seats;
    for (size_t seat = 0; seat < names.size(); ++seat)
    {
        const std::string boxName = "Name" + std::to_string(seat + 1);
        const PControl* const box = lobby->GetDescendant(boxName.c_str());
        ASSERT_NE(box, nullptr) << boxName;
        check("MenuNew/" + boxName, names[seat],
              CheckBox(at + " MenuNew/" + boxName, *box, FULL, all, names[seat], faults), seats);
    }
    CheckOneSize(at + " MenuNew/Name", seats, smallest, faults);
    // The list shows one game at a time; its arrow steps to the next.
    shown.clear();
    std::vector<DrawnName> games;
    ASSERT_EQ(lobby->GetHostNameCount(), static_cast<int>(hosts.size())) << at;
    for (const StoredName& host : hosts)
    {
        const PControl* const box = lobby->GetDescendant("ServerIP");
        const std::string name(ShowName(host, codePage));
        check("MenuNew/ServerIP", name,
              CheckBox(at + " MenuNew/ServerIP", *box, FULL, all, name, faults), games);
        joining.Press("ServerIPArrow");
    }
    CheckOneSize(at + " MenuNew/ServerIP", games, smallest, faults);
    // Joining the game shown fails (no computer is there): the games found are gone, and the box
    // writes the typed address in its own size again, not the games' smaller one.
    joining.Press("Start");
    const uint32_t typed = lobby->GetDescendant("ServerIP")->GetFontDesc().size;
    if (lobby->GetHostNameCount() != 0 || typed != typedSize)
    {
        faults.push_back(at + " MenuNew/ServerIP: the typed address again in size " +
                         std::to_string(typed) + ", not " + std::to_string(typedSize));
    }
}

} // namespace

// Wherever a seat's name is written (the results, the high scores, the board's seat panels and the
// main seat's strip, the 3D screen's tabs and seat strip, the lobby's name boxes and its list of
// games found, the log and the chat of every screen, the hint lines), the longest names in every
// seat stay inside their places and two seats whose names differ never read alike; no name is
// drawn in fewer pixels than the smallest other text of its screen, at either display; and the
// names of one row of seats or one list share one size. The screens draw and fit the names
// themselves, from a game, a high-score list and a lobby of these names.
TEST_F(TextFitTest, EveryPlayersNameStaysInItsPlaceAndApartFromTheOthers)
{
    UserFolder user;
    Doc doc;
    std::vector<GlyphText>& drawn = static_cast<GlyphRenderSystem&>(*rs).placed;
    std::vector<NameLineUps> tables(std::begin(LONG_NAMES), std::end(LONG_NAMES));
    tables.insert(tables.end(), std::begin(PEOPLES_NAMES), std::end(PEOPLES_NAMES));
    std::vector<std::string> faults;
    for (const NameLineUps& names : tables)
    {
        const Language& language = *std::find_if(
            std::begin(LANGUAGES), std::end(LANGUAGES),
            [&](const Language& l) { return std::strcmp(l.name, names.language) == 0; });
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile(language.file));
        PFontObjMgr::DefaultCharset = language.charset;
        CaptionFontFace =
            language.charset == CHARSET_CYRILLIC ? CAPTION_FACE_CYRILLIC : CAPTION_FACE;
        const uint32_t codePage =
            language.charset == CHARSET_CYRILLIC ? NAME_CODE_PAGE_CYRILLIC : NAME_CODE_PAGE_WESTERN;
        for (const Display& display : DISPLAYS)
        {
            PCore::GetInstance().GetFontObjMgr()->Destroy();
            rs->UseDisplay(display.width, display.height);
            PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
            const PVector2 scale = rs->GetScale();
            const std::string at = std::string(language.name) + " " +
                                   std::to_string(display.width) + "x" +
                                   std::to_string(display.height);
            const uint32_t resultsFloor = FloorPixels(RESULTS_SCREEN);
            const uint32_t highScoresFloor = FloorPixels(HIGH_SCORES_SCREEN);
            const uint32_t floor3D = FloorPixels(SCREEN_3D);
            const uint32_t boardFloor = FloorPixels(BOARD);
            const uint32_t lobbyFloor = FloorPixels(LOBBY);
            for (const std::vector<std::string>& lineUp : names.lineUps)
            {
                SeatNames(*doc.GetGame(), lineUp);
                ShownNames shown;
                const auto check = [&](const std::string& where, const std::string& name,
                                       const DrawnName& seen, const PRect& place, uint32_t floor)
                {
                    const std::string said = at + " " + where + " \"" + name + "\" as \"" +
                                             seen.text + "\" at " + RectText(seen.box);
                    if (seen.text.empty())
                    {
                        faults.push_back(said + " is not drawn");
                        return;
                    }
                    // The renderer places a text on whole device pixels.
                    if (!Within(seen.box, place, 1.0f / std::min(scale.x, scale.y)))
                    {
                        faults.push_back(said + " leaves its place " + RectText(place));
                    }
                    CheckNameReads(said, name, seen, floor, shown, faults);
                };
                // The cell height of a size of the caption face.
                const auto pixels = [&](uint32_t size)
                {
                    fonts.SetFont(CaptionFontFace, size, 0);
                    return fonts.GetCurrentFont()->GetHeight();
                };
                // The results: five columns from (156, 38) of the window at (122, 123); a name
                // stays on its column's leader picture (2 in from each side) and above the
                // leader's crown, which stands from 40 below the top.
                shown.clear();
                constexpr float columnsLeft = 122.0f + 156.0f;
                constexpr float columnsTop = 123.0f + 38.0f;
                constexpr float column = 113.0f;
                constexpr float crownTop = 40.0f;
                drawn.clear();
                auto* const results = new MenuFinish(root.get(), 0);
                results->Render();
                delete results;
                const std::vector<DrawnName> resultNames = NamesDrawnIn(
                    drawn, scale,
                    [&](const PVector2& centre)
                    {
                        return centre.y >= columnsTop && centre.y < columnsTop + crownTop
                                   ? PlaceIn(centre.x - columnsLeft, column, lineUp.size())
                                   : -1;
                    },
                    lineUp.size());
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    const float left = columnsLeft + column * static_cast<float>(seat);
                    check("results", lineUp[seat], resultNames[seat],
                          PRect(left + 2.0f, columnsTop + 2.0f, left + column - 2.0f,
                                columnsTop + crownTop),
                          resultsFloor);
                }
                CheckOneSize(at + " results", resultNames,
                             pixels(ItemCell::ResultsNamePlace(column).minSize), faults);

                // The high scores: rows of 275 x 29 from (0, 139); a name ends before its row's
                // score, right-aligned at 225.
                shown.clear();
                constexpr float rowsTop = 139.0f;
                constexpr float row = 29.0f;
                doc.HighScores.Clear();
                doc.HighScorePlayers = static_cast<int>(lineUp.size());
                doc.HighScoreEdition = 0;
                constexpr int bestScore = 60;
                for (size_t place = 0; place < lineUp.size(); ++place)
                {
                    doc.HighScores.Insert(lineUp[place].c_str(),
                                          bestScore - static_cast<int>(place),
                                          static_cast<int>(place) + 1, doc.HighScorePlayers, 0);
                }
                drawn.clear();
                auto* const highScores = new HighScoresView(root.get());
                highScores->Render();
                delete highScores;
                const std::vector<DrawnName> listNames = NamesDrawnIn(
                    drawn, scale,
                    [&](const PVector2& centre) {
                        return centre.x < 120.0f ? PlaceIn(centre.y - rowsTop, row, lineUp.size())
                                                 : -1;
                    },
                    lineUp.size());
                for (size_t place = 0; place < lineUp.size(); ++place)
                {
                    const float top = rowsTop + row * static_cast<float>(place);
                    fonts.SetFont(CaptionFontFace, TABLE_SIZE, 0);
                    const std::string score = std::to_string(bestScore - static_cast<int>(place));
                    const float scoreWidth = screens::TextWidth(fonts, score.c_str());
                    check("high scores", lineUp[place], listNames[place],
                          PRect(10.0f, top, 225.0f - scoreWidth - 2.0f, top + row),
                          highScoresFloor);
                }
                CheckOneSize(at + " high scores", listNames,
                             pixels(ItemCell::HighScoreNamePlace(0.0f).minSize), faults);

                // The 3D screen's tabs: five plates of 135 x 40 at 630, spread over 748.
                shown.clear();
                constexpr float tabsLeft = 28.0f;
                constexpr float tabStep = 139.0f;
                constexpr float tabTop = 630.0f;
                constexpr float tabWidth = 135.0f;
                constexpr float tabHeight = 40.0f;
                drawn.clear();
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    auto* const tab = new PlayerTab(root.get(), static_cast<int>(seat));
                    tab->MoveTo(PVector2(tabsLeft + tabStep * static_cast<float>(seat), tabTop));
                    tab->Render();
                    delete tab;
                }
                const std::vector<DrawnName> tabNames = NamesDrawnIn(
                    drawn, scale,
                    [&](const PVector2& centre)
                    {
                        return centre.y >= tabTop && centre.y < tabTop + tabHeight
                                   ? PlaceIn(centre.x - tabsLeft, tabStep, lineUp.size())
                                   : -1;
                    },
                    lineUp.size());
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    const float left = tabsLeft + tabStep * static_cast<float>(seat);
                    check("3D tab", lineUp[seat], tabNames[seat],
                          PRect(left + 2.0f, tabTop, left + tabWidth - 2.0f, tabTop + tabHeight),
                          floor3D);
                }
                CheckOneSize(at + " 3D tabs", tabNames, pixels(PlayerTab::NamePlace().minSize),
                             faults);

                // The board's seat panels: the other seats in a row of panels, the main seat's
                // strip; and the 3D screen's seat strip. Each shows its seat's name as its script
                // lays out the name among the role icon, the flag, the doubloons and the chip.
                shown.clear();
                doc.MainPlayer = 0;
                std::vector<DrawnName> opponentNames;
                for (size_t seat = 1; seat < lineUp.size(); ++seat)
                {
                    const float left = 9.0f + 180.0f * static_cast<float>(seat - 1);
                    const PRect rect(left, 550.0f, left + 179.0f, 691.0f);
                    auto* const panel =
                        new OpponentView(root.get(), "Opponent", rect, static_cast<int>(seat));
                    panel->UpdateState();
                    opponentNames.push_back(
                        CheckNameBox(at + " OpponentView", *panel, rect, lineUp[seat], faults));
                    check("OpponentView/Name", lineUp[seat], opponentNames.back(),
                          opponentNames.back().box, boardFloor);
                    delete panel;
                }
                CheckOneSize(at + " the board's seat panels", opponentNames,
                             pixels(PlayerView::NAME_MIN_FONT_SIZE), faults);
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    shown.clear();
                    doc.MainPlayer = static_cast<int>(seat);
                    doc.SelectedIsland = static_cast<int>(seat);
                    auto* const strip = new MainPlayerView(root.get());
                    strip->UpdateState();
                    const DrawnName mainName = CheckNameBox(at + " MainPlayerView", *strip,
                                                            strip->GetRect(), lineUp[seat], faults);
                    check("MainPlayerView/Name", lineUp[seat], mainName, mainName.box, boardFloor);
                    delete strip;
                    auto* const strip3D = new Player3DView(root.get());
                    strip3D->UpdateState();
                    const DrawnName name3D = CheckNameBox(at + " Player3DView", *strip3D,
                                                          strip3D->GetRect(), lineUp[seat], faults);
                    check("Player3DView/Name", lineUp[seat], name3D, name3D.box, floor3D);
                    delete strip3D;
                }
                doc.MainPlayer = 0;
                doc.SelectedIsland = 0;

                // The lobby of a joining player searching for games, its names locked: the
                // joined players' names come from other computers, the games found from their
                // hosts, and the list holds a German host's game in every language.
                CheckLobby(at, lineUp, codePage, doc, lobbyFloor, faults);
                SeatNames(*doc.GetGame(), lineUp);

                // The hint lines name the acting seat before the hint: a long name gives way, then
                // the face, so that every hint keeps to its box after any name.
                const struct
                {
                    const char* script;
                    const char* separator;
                } hints[] = {{"SelvanBoard", ", "}, {"Menu3D", ", "}, {"MenuBuildingEx", ", "}};
                for (const auto& hint : hints)
                {
                    auto* const window =
                        new PWindow(root.get(), hint.script, PRect(0, 0, 1024, 768), nullptr);
                    window->CreateWnd((std::string("lua/") + hint.script + ".lua").c_str());
                    PControl* const box = window->GetDescendant("Hint");
                    ASSERT_NE(box, nullptr) << hint.script;
                    const uint32_t layoutSize = box->GetFontDesc().size;
                    const auto height = [&](const CString& text)
                    {
                        PArraySTL<PString*> lines;
                        const uint32_t h = PTools::DivideString(
                            box->GetFontDesc(), text,
                            PControl::WrapWidth(box->GetRect().GetWidth()), lines);
                        lines.DeleteAll();
                        return static_cast<float>(h);
                    };
                    for (const std::string& key : KeysOf({"Hint.*"}))
                    {
                        const CString text = CString(hint.separator) +
                                             PControl::GetString(key.c_str()).Str().c_str();
                        std::vector<std::string> named = {"Ann"};
                        named.insert(named.end(), lineUp.begin(), lineUp.end());
                        for (const std::string& name : named)
                        {
                            screens::FitNameBeforeText(*box, name.c_str(), text, layoutSize);
                            const CString shown(box->GetText().Str().c_str());
                            if (height(shown) > box->GetRect().GetHeight())
                            {
                                faults.push_back(at + " " + hint.script + "/Hint \"" +
                                                 std::string(shown) + "\" leaves its box");
                            }
                            if (box->GetFontDesc().size < screens::HINT_MIN_SIZE)
                            {
                                faults.push_back(at + " " + hint.script + "/Hint \"" +
                                                 std::string(shown) + "\" below the smallest size");
                            }
                        }
                    }
                    // A text that no size fits keeps the smallest size, no smaller.
                    std::string endless;
                    for (int word = 0; word < 400; ++word)
                    {
                        endless += " Ware";
                    }
                    screens::FitNameBeforeText(*box, "Ann", endless.c_str(), layoutSize);
                    if (box->GetFontDesc().size != screens::HINT_MIN_SIZE)
                    {
                        faults.push_back(at + " " + hint.script +
                                         "/Hint: an endless hint in size " +
                                         std::to_string(box->GetFontDesc().size));
                    }
                    delete window;
                }

                // The log and the chat wrap their lines at their width; a name in a line, one
                // word however long, is broken where a line is full, so no line is wider than
                // its box.
                const struct
                {
                    const char* script;
                    const char* control;
                } logs[] = {{"SelvanBoard", "Log"},  {"SelvanBoard", "Dump"},
                            {"PanelConsole", "Log"}, {"PanelConsole", "Dump"},
                            {"Menu3D", "Log"},       {"Menu3D", "Dump"},
                            {"MenuNew", "Dump"},     {"MenuBuildingEx", "Dump"}};
                for (const auto& log : logs)
                {
                    auto* const window =
                        new PWindow(root.get(), log.script, PRect(0, 0, 1024, 768), nullptr);
                    window->CreateWnd((std::string("lua/") + log.script + ".lua").c_str());
                    const PControl* const box = window->GetDescendant(log.control);
                    ASSERT_NE(box, nullptr) << log.script << "/" << log.control;
                    const uint32_t line = PControl::WrapWidth(box->GetRect().GetWidth());
                    for (const std::string& name : lineUp)
                    {
                        const std::string said = name + ": a last round, then home?";
                        PArraySTL<PString*> lines;
                        PTools::DivideString(box->GetFontDesc(),
                                             screens::WrappableText(*box, said.c_str()), line,
                                             lines);
                        fonts.SetFont(box->GetFontDesc());
                        for (uint32_t i = 0; i < lines.GetSize(); ++i)
                        {
                            const RECT extent = fonts.GetBoundingRect(*lines[i]);
                            if (extent.right - extent.left >= static_cast<LONG>(line))
                            {
                                faults.push_back(at + " " + log.script + "/" + log.control + " \"" +
                                                 lines[i]->Str() + "\" is wider than a line");
                            }
                        }
                        lines.DeleteAll();
                    }
                    delete window;
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " names do not fit:\n" << Lines(faults);
}
