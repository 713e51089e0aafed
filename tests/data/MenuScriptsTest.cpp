// The layout scripts of the saved-game, options, in-game menu, new-game, building and results
// screens, of the island's close-ups and of the 3D screen's seat strip, run through the real
// binding from the packed archives: each creates the controls the program looks up, inside its
// window and clear of what the program draws there itself (the list of saves with its scroll bar,
// the sliders, the grids of buildings and results, the colonist places and the tile's picture,
// the town and the goods). The tutorial's pages write their texts in one ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PStatic.h"
#include "Core/PWindow.h"
#include "data/ScriptLayout.h"
#include "game/screens/tutorial/TutorialRules.h"

namespace
{
struct ScreenScript
{
    const char* window;
    PRect rect;                        // where the program puts the window
    std::vector<const char*> controls; // what the program looks up
    std::vector<PRect> drawnByProgram; // relative to the window
};

const ScreenScript SCRIPTS[] = {
    {"MenuLoad",
     PRect(0, 0, 1024, 768),
     {"Back", "GameLoad"},
     {PRect(8, 142, 303, 478), PRect(285, 132, 303, 477)}},
    {"MenuGameLoad",
     PRect(251, 157, 773, 611),
     {"Back", "Load"},
     {PRect(96, 40, 430, 340), PRect(444, 39, 460, 333)}},
    {"MenuGameSave",
     PRect(251, 157, 773, 611),
     {"Back", "Save", "Delete", "Name"},
     {PRect(96, 40, 430, 272), PRect(444, 35, 460, 268)}},
    {"MenuOptions",
     PRect(0, 0, 1024, 768),
     {"ResolutionArrow", "QualityArrow", "AIArrow", "Back", "Resolution", "Quality", "AI",
      "MusicMin", "MusicMax", "SFXMin", "SFXMax", "DelayMin", "DelayMax"},
     {PRect(10, 174, 320, 194), PRect(10, 235, 320, 255), PRect(10, 294, 320, 314)}},
    {"MenuGameOptions",
     PRect(251, 157, 773, 611),
     {"Back", "MusicMin", "MusicMax", "SFXMin", "SFXMax", "DelayMin", "DelayMax"},
     {PRect(110, 97, 414, 117), PRect(110, 186, 414, 206), PRect(110, 274, 414, 294)}},
    // "ServerIPBk" lies under the address box by design.
    {"MenuNew",
     PRect(0, 0, 1024, 768),
     {"GameType",      "GameTypeArrow", "Expansion",    "ExpansionArrow", "Name1",
      "Name2",         "Name3",         "Name4",        "Name5",          "Type1",
      "Type2",         "Type3",         "Type4",        "Type5",          "PlayerArrow1",
      "PlayerArrow2",  "PlayerArrow3",  "PlayerArrow4", "PlayerArrow5",   "ServerIP",
      "ServerIPLabel", "ServerIPArrow", "Chat",         "ChatButton",     "Dump",
      "Start",         "Back"},
     {}},
    {"EntityView",
     PRect(17, 47, 223, 193),
     {"Name", "Text", "Close", "ColonistAdd", "ColonistRemove", "Activate"},
     {PRect(26, 22, 89, 64), PRect(90, 26, 186, 98)}},
    {"ForestView",
     PRect(428, 317, 696, 451),
     {"Question", "Plantation", "PlantationArrow", "Forest", "ForestArrow"},
     {}},
    {"Player3DView",
     PRect(0, 686, 600, 750),
     {"Name", "Flag", "Phase", "DoubloonCount", "VPChip", "VPChipCount", "ColonistCount",
      "GoodCount1", "GoodCount2", "GoodCount3", "GoodCount4", "GoodCount5"},
     {PRect(328, 16, 388, 56), PRect(425, 17, 585, 51)}},
    {"MenuBuilding",
     PRect(0, 0, 1024, 768),
     {"OK", "Cancel", "Forest", "Forests", "Doubloons", "Quarries", "Privilege"},
     {PRect(90, 97, 718, 745)}},
    {"MenuBuildingEx",
     PRect(0, 0, 1024, 768),
     {"OK", "Cancel", "Hint", "ChatButton", "Chat", "Dump"},
     {PRect(80, 53, 680, 757)}},
    {"MenuFinish", PRect(122, 123, 902, 593), {"Menu", "Back"}, {PRect(156, 38, 721, 384)}},
    {"MenuGame",
     PRect(251, 157, 773, 611),
     {"Back", "GameLoad", "GameSave", "Options", "GameEnd"},
     {}},
    {"TutorialMain", PRect(0, 0, 1024, 768), {"Rules", "Buildings", "Roles", "3D", "Back"}, {}},
    {"TutorialRoles",
     PRect(0, 0, 1024, 768),
     {"Settler", "Mayor", "Builder", "Craftsman", "Trader", "Captain", "Prospector", "Back"},
     {}},
    {"TutorialDlg", PRect(164, 242, 664, 502), {"Text", "OK", "Back"}, {}},
    // The scroll bar lies on "ScrollBk", its background: only the text's clipper must stay clear.
    {"TutorialRules",
     PRect(0, 0, 1024, 768),
     {"Gameboard", "Contents", "Turns", "RoundEnd", "Standard", "Expansion", "Back", "ScrollBk"},
     {PRect(426, 206, 938, 690)}},
    {"TutorialBuildings",
     PRect(0, 0, 1024, 768),
     {"Up", "Down", "Image", "Name", "Text", "DoubloonQty", "VPChipQty", "Back"},
     {PRect(37, 140, 201, 490)}},
    // "Text" shares the picture's place: it shows only while no picture does.
    {"Tutorial3D",
     PRect(0, 0, 1024, 768),
     {"Panel", "Colonists", "Camera", "Image", "TextLeft", "TextRight", "Back"},
     {}},
};

using scriptlayout::Apart;
using scriptlayout::Inside;

using MenuScriptsTest = scriptlayout::PackedScripts;

TEST_F(MenuScriptsTest, EachScreenHasItsControlsInsideItsWindowAndClearOfTheProgramsOwn)
{
    for (const ScreenScript& script : SCRIPTS)
    {
        SCOPED_TRACE(script.window);
        auto* const window = new PWindow(root.get(), script.window, script.rect, nullptr);
        window->CreateWnd((std::string("lua/") + script.window + ".lua").c_str());
        std::vector<PRect> placed;
        for (const PRect& own : script.drawnByProgram)
        {
            placed.push_back(
                window->GetAbsoluteRect(PRect(own.x1 + script.rect.x1, own.y1 + script.rect.y1,
                                              own.x2 + script.rect.x1, own.y2 + script.rect.y1)));
        }
        for (const char* name : script.controls)
        {
            const PControl* const control = window->GetDescendant(name);
            ASSERT_NE(control, nullptr) << name;
            const PRect rect = control->GetAbsoluteRect(control->GetRect());
            EXPECT_GT(rect.GetWidth(), 0.0f) << name;
            EXPECT_GT(rect.GetHeight(), 0.0f) << name;
            EXPECT_TRUE(Inside(rect, script.rect)) << name << ": " << RectText(rect);
            for (const PRect& other : placed)
            {
                EXPECT_TRUE(Apart(rect, other))
                    << name << " " << RectText(rect) << " overlaps " << RectText(other);
            }
            placed.push_back(rect);
        }
        delete window;
    }
}
} // namespace

// The program's sliders lie on the tracks the options scripts draw: the knob, its picture's size,
// stays on its track at either end of its slider and clear of the end labels under it.
TEST_F(MenuScriptsTest, EachSlidersKnobStaysOnItsTrackAndOffItsLabels)
{
    struct Slider
    {
        const char* name;
        PRect rect; // relative to the window
    };
    struct OptionsScreen
    {
        const char* window;
        PRect rect;
        const char* knob;
        std::vector<Slider> sliders;
    };
    const OptionsScreen screens[] = {
        {"MenuOptions",
         PRect(0, 0, 1024, 768),
         "opcje/suwak.png",
         {{"Music", PRect(10, 174, 320, 194)},
          {"SFX", PRect(10, 235, 320, 255)},
          {"Delay", PRect(10, 294, 320, 314)}}},
        {"MenuGameOptions",
         PRect(251, 157, 773, 611),
         "menu_dod_opcje/suwak.png",
         {{"Music", PRect(110, 97, 414, 117)},
          {"SFX", PRect(110, 186, 414, 206)},
          {"Delay", PRect(110, 274, 414, 294)}}},
    };
    for (const OptionsScreen& screen : screens)
    {
        auto* const window = new PWindow(root.get(), screen.window, screen.rect, nullptr);
        window->CreateWnd((std::string("lua/") + screen.window + ".lua").c_str());
        // The window owns the knob's stand-in.
        const auto* const knob = new PStatic(window, "Knob", PVector2(0, 0), screen.knob, nullptr);
        const float width = knob->GetRect().GetWidth();
        const float height = knob->GetRect().GetHeight();
        ASSERT_GT(width, 0.0f) << screen.knob;
        for (const Slider& slider : screen.sliders)
        {
            const std::string name = slider.name;
            const PControl* const track = window->GetDescendant((name + "Track").c_str());
            ASSERT_NE(track, nullptr) << screen.window << " " << name;
            const PRect on = track->GetAbsoluteRect(track->GetRect());
            const float top = screen.rect.y1 + slider.rect.y1;
            for (const float left : {slider.rect.x1, slider.rect.x2 - width})
            {
                const PRect at(screen.rect.x1 + left, top, screen.rect.x1 + left + width,
                               top + height);
                const std::string where =
                    std::string(screen.window) + " " + name + " knob at " + RectText(at);
                EXPECT_TRUE(Inside(at, on)) << where << " leaves its track " << RectText(on);
                for (const char* end : {"Min", "Max"})
                {
                    const PControl* const label = window->GetDescendant((name + end).c_str());
                    ASSERT_NE(label, nullptr) << name << end;
                    const PRect under = label->GetAbsoluteRect(label->GetRect());
                    EXPECT_TRUE(Apart(at, under))
                        << where << " covers " << name << end << " " << RectText(under);
                }
            }
        }
        delete window;
    }
}

// The lists of saved games draw their scroll bar on a track of the script's, so that the bar's
// buttons read as its ends also when there is nothing to scroll and the bar shows no thumb.
TEST_F(MenuScriptsTest, EachSavedGameListsScrollBarLiesOnItsTrack)
{
    struct List
    {
        const char* window;
        PRect rect;
        PRect scroll; // relative to the window
    };
    const List lists[] = {
        {"MenuLoad", PRect(0, 0, 1024, 768), PRect(285, 132, 303, 477)},
        {"MenuGameLoad", PRect(251, 157, 773, 611), PRect(444, 39, 460, 333)},
        {"MenuGameSave", PRect(251, 157, 773, 611), PRect(444, 35, 460, 268)},
    };
    for (const List& list : lists)
    {
        auto* const window = new PWindow(root.get(), list.window, list.rect, nullptr);
        window->CreateWnd((std::string("lua/") + list.window + ".lua").c_str());
        const PControl* const track = window->GetDescendant("ScrollBk");
        ASSERT_NE(track, nullptr) << list.window;
        const PRect bar(list.rect.x1 + list.scroll.x1, list.rect.y1 + list.scroll.y1,
                        list.rect.x1 + list.scroll.x2, list.rect.y1 + list.scroll.y2);
        const PRect under = track->GetAbsoluteRect(track->GetRect());
        EXPECT_TRUE(Inside(bar, under) && Inside(under, bar))
            << list.window << " track " << RectText(under) << ", scroll bar " << RectText(bar);
        delete window;
    }
}

// The tutorial's pages write their texts in one pale ink, apart from the gold of their titles and
// buttons: the rules page, which makes its text itself, as the pages whose scripts make theirs.
TEST_F(MenuScriptsTest, TheTutorialPagesWriteTheirTextsInOneInk)
{
    auto* const rules = new TutorialRules(root.get());
    const PControl* const rulesText = rules->GetDescendant("Clipper")->GetDescendant("Text");
    ASSERT_NE(rulesText, nullptr);
    const std::string ink = ColourText(rulesText->GetFontColor());
    delete rules;

    struct Text
    {
        const char* window;
        const char* control;
    };
    const Text texts[] = {
        {"TutorialBuildings", "Text"},      {"TutorialBuildings", "DoubloonQty"},
        {"TutorialBuildings", "VPChipQty"}, {"Tutorial3D", "TextLeft"},
        {"Tutorial3D", "TextRight"},        {"Tutorial3D", "Text"},
    };
    for (const Text& text : texts)
    {
        auto* const window = new PWindow(root.get(), text.window, PRect(0, 0, 1024, 768), nullptr);
        window->CreateWnd((std::string("lua/") + text.window + ".lua").c_str());
        const PControl* const control = window->GetDescendant(text.control);
        ASSERT_NE(control, nullptr) << text.window << "/" << text.control;
        EXPECT_EQ(ColourText(control->GetFontColor()), ink) << text.window << "/" << text.control;
        delete window;
    }
}
