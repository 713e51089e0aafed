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
#include "game/app/StoredNames.h"
#include "game/rules/GameModel.h"
#include "game/screens/FittedText.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/island/Menu3D.h"
#include "game/screens/newgame/MenuNew.h"
#include "gdi/Gdi.h"

namespace
{
// A font that measures as the renderer's does: the glyph layer's advance widths at the cell
// height the font manager asks for, in the character set of the language.
class GlyphFont : public PFontObj
{
public:
    GlyphFont(const char* face, uint32_t size, uint32_t flags) : PFontObj(face, size, flags)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_font = CreateFontA(
            static_cast<int>(size), 0, 0, 0, (flags & PFONT_BOLD) != 0 ? FW_BOLD : FW_NORMAL,
            (flags & PFONT_ITALIC) != 0 ? 1 : 0, 0, 0, PFontObjMgr::DefaultCharset,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
        m_old = SelectObject(m_dc, m_font);
    }
    ~GlyphFont() override
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
        DeleteDC(m_dc);
    }

    void DrawText(const char*, int32_t, int32_t, const PRGBA&, uint32_t, uint32_t, uint32_t, float,
                  float) override
    {
    }

    // Lines split at line feeds; characters below the space are not drawn.
    RECT GetBoundingRect(const char* text) override
    {
        LONG width = 0;
        LONG height = static_cast<LONG>(GetHeight());
        std::string line;
        for (const char* at = text != nullptr ? text : "";; ++at)
        {
            if (*at == '\n' || *at == '\0')
            {
                SIZE size{0, 0};
                GetTextExtentPointA(m_dc, line.c_str(), static_cast<int>(line.size()), &size);
                width = std::max(width, size.cx);
                line.clear();
                if (*at == '\0')
                {
                    break;
                }
                height += static_cast<LONG>(GetHeight());
            }
            else if (static_cast<uint8_t>(*at) >= ' ')
            {
                line += *at;
            }
        }
        return RECT{0, 0, width, height};
    }

private:
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
};

class GlyphRenderSystem : public RecordingRenderSystem
{
public:
    PFontObj* CreateFont(const char* face, uint32_t size, uint32_t flags) override
    {
        return new GlyphFont(face, size, flags);
    }
};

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
     {"Quit", "SessionLost", "CannotCreateServer", "CannotConnectToServer", "NoServerAvailable",
      "AbandonGame", "LoadError", "AlreadyExists", "SaveError", "DeleteGame", "DeleteError",
      "KeepChanges", "SaveNameInvalid", "SaveDamaged", "ModeRefused", "OptionsSaveError",
      "HighScoresSaveError", "NamesSaveError"}},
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

class TextFitTest : public scriptlayout::PackedScripts
{
protected:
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

// Smaller than this a name is no longer read with ease at 800 x 600.
constexpr uint32_t LEGIBLE_NAME_SIZE = 11;

// The fitted lines as drawn: each line aligned at x, the block centred on middle.
PRect DrawnLines(PFontObjMgr& fonts, const screens::TextPlace& place,
                 const screens::FittedLines& lines, float x, float middle, PFONT_HALIGN align,
                 const PVector2& scale)
{
    fonts.SetFont(place.face, lines.size, place.flags);
    const RECT extent = fonts.GetBoundingRect(lines.Joined());
    const float width = static_cast<float>(extent.right - extent.left) / scale.x;
    const float height = static_cast<float>(extent.bottom - extent.top) / scale.y;
    float left = x - width / 2.0f;
    if (align == PFONT_HALIGN_LEFT)
    {
        left = x;
    }
    else if (align == PFONT_HALIGN_RIGHT)
    {
        left = x - width;
    }
    return PRect(left, middle - height / 2.0f, left + width, middle + height / 2.0f);
}
} // namespace

// Wherever a seat's name is written (the results, the high scores, the board's seat panels and the
// main seat's strip, the 3D screen's tabs and seat strip, the lobby's name boxes, the log and the
// chat of every screen, the hint lines), the longest names in every seat stay inside their places,
// in a size still read with ease, and two seats whose names differ never read alike.
TEST_F(TextFitTest, EveryPlayersNameStaysInItsPlaceAndApartFromTheOthers)
{
    std::vector<std::string> faults;
    for (const NameLineUps& names : LONG_NAMES)
    {
        const Language& language = *std::find_if(
            std::begin(LANGUAGES), std::end(LANGUAGES),
            [&](const Language& l) { return std::strcmp(l.name, names.language) == 0; });
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile(language.file));
        PFontObjMgr::DefaultCharset = language.charset;
        CaptionFontFace =
            language.charset == CHARSET_CYRILLIC ? CAPTION_FACE_CYRILLIC : CAPTION_FACE;
        for (const Display& display : DISPLAYS)
        {
            PCore::GetInstance().GetFontObjMgr()->Destroy();
            rs->UseDisplay(display.width, display.height);
            PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
            const PVector2 scale = rs->GetScale();
            const std::string at = std::string(language.name) + " " +
                                   std::to_string(display.width) + "x" +
                                   std::to_string(display.height);
            for (const std::vector<std::string>& lineUp : names.lineUps)
            {
                std::vector<std::pair<std::string, std::string>> shown;
                const auto check = [&](const std::string& where, const std::string& name,
                                       const screens::FittedLines& lines, const PRect& drawn,
                                       const PRect& place)
                {
                    const std::string said = at + " " + where + " \"" + name + "\" as \"" +
                                             std::string(lines.Joined()) + "\" at " +
                                             RectText(drawn);
                    if (!Within(drawn, place, 0.0f))
                    {
                        faults.push_back(said + " leaves its place " + RectText(place));
                    }
                    if (lines.size < LEGIBLE_NAME_SIZE)
                    {
                        faults.push_back(said + " is written in size " +
                                         std::to_string(lines.size));
                    }
                    for (const auto& [other, otherShown] : shown)
                    {
                        if (other != name && otherShown == std::string(lines.Joined()))
                        {
                            faults.push_back(said + " reads as \"" + other + "\" does");
                        }
                    }
                    shown.emplace_back(name, std::string(lines.Joined()));
                };

                // The results: five columns from (156, 38) of the window at (122, 123); a name
                // stays on its column's leader picture (2 in from each side) and above the
                // leader's crown, which stands from 40 below the top.
                shown.clear();
                constexpr float crownTop = 40.0f;
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    const float left = 122.0f + 156.0f + 113.0f * static_cast<float>(seat);
                    const float top = 123.0f + 38.0f;
                    const screens::TextPlace place = ItemCell::ResultsNamePlace(113.0f);
                    const screens::FittedLines lines =
                        screens::FitText(fonts, lineUp[seat].c_str(), place);
                    const PRect drawn =
                        DrawnLines(fonts, place, lines, left + 113.0f / 2.0f,
                                   top + ItemCell::RESULTS_NAME_MIDDLE, PFONT_HALIGN_CENTER, scale);
                    check("results", lineUp[seat], lines, drawn,
                          PRect(left + 2.0f, top + 2.0f, left + 111.0f, top + crownTop));
                }

                // The high scores: rows of 275 x 29 from (0, 139); a name ends before the widest
                // score, right-aligned at 225.
                shown.clear();
                fonts.SetFont(CaptionFontFace, 24, 0);
                const float scoreWidth = screens::TextWidth(fonts, "188");
                for (size_t row = 0; row < lineUp.size(); ++row)
                {
                    const float top = 139.0f + 29.0f * static_cast<float>(row);
                    const screens::TextPlace place = ItemCell::HighScoreNamePlace(scoreWidth);
                    const screens::FittedLines lines =
                        screens::FitText(fonts, lineUp[row].c_str(), place);
                    const PRect drawn = DrawnLines(fonts, place, lines, 10.0f, top + 14.5f,
                                                   PFONT_HALIGN_LEFT, scale);
                    check("high scores", lineUp[row], lines, drawn,
                          PRect(10.0f, top, 225.0f - scoreWidth - 2.0f, top + 29.0f));
                }

                // The 3D screen's tabs: five plates of 135 x 40 at 630, spread over 748.
                shown.clear();
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    const float left = 28.0f + 139.0f * static_cast<float>(seat);
                    const screens::TextPlace place = PlayerTab::NamePlace();
                    const screens::FittedLines lines =
                        screens::FitText(fonts, lineUp[seat].c_str(), place);
                    const PRect drawn =
                        DrawnLines(fonts, place, lines, left + 135.0f / 2.0f,
                                   630.0f + PlayerTab::NAME_MIDDLE, PFONT_HALIGN_CENTER, scale);
                    check("3D tab", lineUp[seat], lines, drawn,
                          PRect(left + 2.0f, 630.0f, left + 133.0f, 670.0f));
                }

                // The seat panels of both boards, as their scripts lay out the name among the
                // role icon, the flag, the doubloons and the chip.
                const struct
                {
                    const char* script;
                    PRect rect;
                } panels[] = {{"OpponentView", PRect(9, 550, 188, 691)},
                              {"MainPlayerView", PRect(28, 242, 672, 302)},
                              {"Player3DView", PRect(0, 686, 600, 750)}};
                for (const auto& panel : panels)
                {
                    shown.clear();
                    for (const std::string& name : lineUp)
                    {
                        auto* const window =
                            new PWindow(root.get(), panel.script, panel.rect, nullptr);
                        window->CreateWnd((std::string("lua/") + panel.script + ".lua").c_str());
                        std::vector<PControl*> all;
                        Collect(*window, all);
                        PControl* const box = window->GetDescendant("Name");
                        ASSERT_NE(box, nullptr) << panel.script;
                        box->TextWrapped(0);
                        const uint32_t largest = box->GetFontDesc().size;
                        screens::FitControlText(*box, name.c_str(), largest,
                                                PlayerView::NAME_MIN_FONT_SIZE);
                        std::vector<std::string> panelFaults;
                        CheckText(at + " " + panel.script + "/Name", *box, box->GetText(),
                                  panel.rect, all, panelFaults);
                        faults.insert(faults.end(), panelFaults.begin(), panelFaults.end());
                        screens::FittedLines lines;
                        lines.size = box->GetFontDesc().size;
                        lines.first = static_cast<const char*>(box->GetText());
                        check(std::string(panel.script) + "/Name", name, lines, PRect(0, 0, 0, 0),
                              PRect(0, 0, 0, 0));
                        delete window;
                    }
                }

                // The lobby's name boxes, locked while a session runs: joined players' names come
                // from other computers.
                shown.clear();
                auto* const lobby =
                    new PWindow(root.get(), MenuNew::NAME, PRect(0, 0, 1024, 768), nullptr);
                lobby->CreateWnd(MenuNew::SCRIPT);
                std::vector<PControl*> all;
                Collect(*lobby, all);
                for (size_t seat = 0; seat < lineUp.size(); ++seat)
                {
                    const std::string boxName = "Name" + std::to_string(seat + 1);
                    PControl* const box = lobby->GetDescendant(boxName.c_str());
                    ASSERT_NE(box, nullptr) << boxName;
                    box->ReadOnly(1);
                    screens::FitControlText(*box, lineUp[seat].c_str(), box->GetFontDesc().size,
                                            MenuNew::NAME_MIN_FONT_SIZE, PEdit::FIT_MARGIN);
                    std::vector<std::string> boxFaults;
                    CheckText(at + " MenuNew/" + boxName, *box, box->GetText(),
                              PRect(0, 0, 1024, 768), all, boxFaults);
                    faults.insert(faults.end(), boxFaults.begin(), boxFaults.end());
                    screens::FittedLines lines;
                    lines.size = box->GetFontDesc().size;
                    lines.first = static_cast<const char*>(box->GetText());
                    check("MenuNew/" + boxName, lineUp[seat], lines, PRect(0, 0, 0, 0),
                          PRect(0, 0, 0, 0));
                }
                delete lobby;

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
