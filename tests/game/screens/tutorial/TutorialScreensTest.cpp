/*
 * Drives the tutorial's screens as a player would, pressing named buttons and reading back the
 * windows, controls and drawing that result. The fixture registers the screens and supplies small
 * scripts and blank pictures, so the pages build without the game's own data. With the key
 * language set, a control's text reads as its key, so expectations can name keys instead of prose.
 * Most page tests open one page under the root, press or select, run UpdateState and then look;
 * drawing is read from the recording renderer, whose lists have to be cleared before each render
 * that is measured.
 */
#include "game/screens/tutorial/TutorialScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PConfig.h"
#include "Core/PScrollBar.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "Core/PTexture.h"
#include "game/app/GameApp.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/tutorial/Tutorial3D.h"
#include "game/screens/tutorial/TutorialBuildings.h"
#include "game/screens/tutorial/TutorialMain.h"
#include "game/screens/tutorial/TutorialRoles.h"
#include "game/screens/tutorial/TutorialRules.h"
#include "support/PngWriter.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/StoredText.h"
#include "tests/support/game/TutorialFixture.h"

namespace
{
// Adds to the shared fixture the scripts and pictures the tutorial pages look up by name. The
// helpers find controls by those same names, so renaming one in a script means renaming it in the
// tests too.
class TutorialScreensTest : public TutorialFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first: the script, picture and language helpers used below are
        // inherited from it.
        TutorialFixture::SetUp();
        RegisterTutorialScreens();
        // The list names the page's buttons, and the script text adds the other controls. ScrollBk
        // is the scroll bar's background, which the scrolling test expects to hide together with
        // the bar.
        Script("TutorialRules",
               {"Gameboard", "Contents", "Turns", "RoundEnd", "Standard", "Expansion", "Back"},
               "AddStatic('TutorialRules', 'ScrollBk', 969, 191, 'bk.png', '')\n");
        Script("TutorialBuildings", {"Up", "Down", "Back"},
               "AddStatic('TutorialBuildings', 'Image', 300, 140, 'b.png', '')\n"
               "AddStaticText('TutorialBuildings', 'Name', 530, 140, 980, 190)\n"
               "AddStaticText('TutorialBuildings', 'Text', 300, 320, 980, 600)\n"
               "AddStaticText('TutorialBuildings', 'DoubloonQty', 570, 206, 640, 238)\n"
               "AddStaticText('TutorialBuildings', 'VPChipQty', 570, 250, 640, 282)\n");
        // The three text areas exist side by side, and each topic fills one of them. Text gets a
        // key here already, which is what the page shows before a topic is pressed.
        Script("Tutorial3D", {"Panel", "Colonists", "Camera", "Back"},
               "AddStatic('Tutorial3D', 'Image', 312, 220, 'b.png', '')\n"
               "AddStaticText('Tutorial3D', 'TextLeft', 84, 220, 296, 640)\n"
               "AddStaticText('Tutorial3D', 'TextRight', 728, 220, 940, 640)\n"
               "AddStaticText('Tutorial3D', 'Text', 162, 240, 862, 560)\n"
               "SetTextKey('Tutorial3D', 'Text', 'Tutorial.3D.Text')\n");
        Image("bk.png", 20, 520);
        for (const char* picture : {"rules/p_g00.png", "rules/p_g01.png", "rules/suwak.png"})
        {
            Image(picture, 14, 16);
        }
        // The mask has the size of the picture it belongs to: 16 rows of 14 marks for a picture of
        // 14 by 16.
        archive->Put("rules/suwak_mask.png",
                     testpng::Mask(std::vector<std::string>(16, std::string(14, '#'))));
        UseKeyLanguage({});
    }

    template <class Screen> Screen& Open()
    {
        return *static_cast<Screen*>(OpenNew<Screen>(&Root()));
    }
    // The name must exist in the screen's tree, because the found pointer is dereferenced
    // directly.
    PControl& Control(PControl& screen, const char* name) { return *screen.GetDescendant(name); }
    static bool Checked(PControl& control) { return (control.GetState() & PCS_CHECKED) != 0; }
    // Works only for controls that are PStatic, since the cast is unchecked. A control without a
    // sprite answers an empty name, which the 3D page's cases use to say that no picture is shown.
    static std::string Picture(PControl& image)
    {
        const PSprite2D* const sprite = static_cast<PStatic&>(image).GetBmp();
        return sprite != nullptr ? sprite->GetTextureName().Str() : "";
    }
    static std::string Text(PControl& control) { return control.GetText().Str(); }
    // The buildings catalogue's cell and large pictures and its two frames.
    void CataloguePictures()
    {
        for (uint32_t i = 0; i < TutorialBuildings::ENTRY_COUNT; ++i)
        {
            // For entry 0, whose key is SmallIndigoPlant, this makes b_SmallIndigoPlant_s.png for
            // the cell and buildings/b_SmallIndigoPlant_t.png for the large view.
            Image(std::string("b_") + TutorialBuildings::EntryKey(i) + "_s.png", 82, 50);
            Image(std::string("buildings/b_") + TutorialBuildings::EntryKey(i) + "_t.png", 200,
                  150);
        }
        // Each frame is 8 larger than what it surrounds, 4 on every side: a cell of 82 by 70 gives
        // 90 by 78, and a large building's cell of 164 by 70 gives 172 by 78.
        Image("buildings/building_frame.png", 90, 78);
        Image("buildings/building_big_frame.png", 172, 78);
    }

    // A current language whose texts are their keys, but for one long text.
    void UseLanguageWithLongText(const std::string& key, int lines)
    {
        std::string text = "<Language> <Test>\n<CodePage> <1252>\n<" + key + "> <";
        for (int i = 0; i < lines; ++i)
        {
            // The doubled backslash puts a backslash and an n into the language text, not a real
            // line end, so the entry stays on one line of the buffer.
            text += "line\\n";
        }
        text += ">\n";
        // The languages loaded so far are dropped before the new one is added, and what the adding
        // returns is made current at once. Since only one key has an entry, other texts still read
        // as their keys.
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFileFromBuffer(
            reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    }
};

TEST_F(TutorialScreensTest, TheMainMenuOpensTheHubAndTheHubEachPage)
{
    // The main menu's button and the screen links must agree on the hub before any press relies on
    // them.
    ASSERT_EQ(MenuMain::GetScreen("Tutorials"), GetScreenLinks().tutorialMain);
    ASSERT_NE(GetScreenLinks().tutorialRoles, nullptr);
    new MenuMain(&Root());
    EXPECT_EQ(Act("Tutorials"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{TutorialMain::NAME}));

    struct Case
    {
        const char* button;
        const char* page;
    };
    const Case cases[] = {{"Rules", TutorialRules::NAME},
                          {"Buildings", TutorialBuildings::NAME},
                          {"Roles", TutorialRoles::NAME},
                          {"3D", Tutorial3D::NAME}};
    // Every round starts and ends on the hub, so the next button is there to press. RootWindows
    // naming a single window shows that the page left has gone, and an unknown button answers 0
    // without leaving the page.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Act(c.button), 1) << c.button;
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{c.page}));
        EXPECT_EQ(Act("Nothing"), 0) << c.page;
        EXPECT_EQ(Act("Back"), 1) << c.page;
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{TutorialMain::NAME}));
    }
    EXPECT_EQ(Act("Settler"), 0);
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{MenuMain::NAME}));
}

// The roles' page brings the menu's music back after the board's.
TEST_F(TutorialScreensTest, TheRolesPagePlaysTheMenusMusic)
{
    // Declared before the program, so it is destroyed after it and outlasts everything the program
    // does.
    UserFolder user;
    GameApp program("Selvan test");
    // Another track plays first, so the menu's track can only come from opening the page.
    program.PlayMusic("music/play.mp3", TutorialRoles::MUSIC_VOLUME);
    Open<TutorialRoles>();
    EXPECT_STREQ(program.GetMusicName(), "music/menu.mp3");
}

TEST_F(TutorialScreensTest, TheRulesPageOpensOnTheSummaryAndATopicChecksOnlyItsButton)
{
    TutorialRules& page = Open<TutorialRules>();
    PControl& text = Control(Control(page, "Clipper"), "Text");
    EXPECT_EQ(Text(text), "Tutorial.Rules.Summary.Text");
    EXPECT_EQ(text.IsTextKey(), 1);
    // The page shows the summary on opening, yet no topic counts as chosen, so no button is
    // checked.
    for (const char* topic : TutorialRules::TOPICS)
    {
        EXPECT_FALSE(Checked(Control(page, topic))) << topic;
    }
    EXPECT_EQ(Act("Turns"), 1);
    page.UpdateState();
    EXPECT_EQ(Text(text), "Tutorial.Rules.Turns.Text");
    for (const char* topic : TutorialRules::TOPICS)
    {
        // Compares each button with whether it is the pressed one, which catches both a missing
        // check and a second one left on.
        EXPECT_EQ(Checked(Control(page, topic)), std::string(topic) == "Turns") << topic;
    }
}

TEST_F(TutorialScreensTest, AChosenTopicScrollsItsTextBackToTheTop)
{
    // Must come before the page opens, since the page opens on the summary. Its 80 lines overflow
    // the view and give the scroll bar a range, while Gameboard has no entry, reads as its short
    // key and fits.
    UseLanguageWithLongText("Tutorial.Rules.Summary.Text", 80);
    TutorialRules& page = Open<TutorialRules>();
    auto& scroll = static_cast<PScroll&>(Control(page, "scroll"));
    PControl& background = Control(page, "ScrollBk");
    page.UpdateState();
    ASSERT_GT(scroll.GetRangeMax(), 0);
    EXPECT_EQ(background.GetState() & PCS_HIDDEN, 0u);
    // Moves to the very end, so that a position of 0 afterwards can only be the work of the press.
    scroll.SetPos(scroll.GetRangeMax());

    EXPECT_EQ(Act("Gameboard"), 1);
    // Read before UpdateState runs: the press itself has to reset the position.
    EXPECT_EQ(scroll.GetPos(), 0);
    // The topic's text fits: the scroll bar and its background hide.
    page.UpdateState();
    EXPECT_NE(scroll.GetState() & PCS_HIDDEN, 0u);
    EXPECT_NE(background.GetState() & PCS_HIDDEN, 0u);
}

TEST_F(TutorialScreensTest, TheCatalogueOpensOnItsFirstBuildingAndShowsTheSelectedOne)
{
    TutorialBuildings& page = Open<TutorialBuildings>();
    ItemGrid& grid = *page.GetGrid();
    EXPECT_EQ(grid.GetSelectedIndex(), 0u);
    EXPECT_EQ(grid.GetColumns(), 2u);
    EXPECT_EQ(grid.GetRows(), 5u);
    // The rectangle is 164 wide and 350 high, so two columns and five rows make cells of 82 by 70.
    // The drawing test's positions follow from these sizes.
    EXPECT_EQ(RectText(grid.GetRect()), "37 140 201 490");

    struct Case
    {
        uint32_t entry;
        const char* key;
        const char* cost;
        const char* points;
    };
    // The last two entries lie in the part of the catalogue that is shown one per row.
    const Case cases[] = {{0, "SmallIndigoPlant", "1", "1"},
                          {16, "Harbor", "8", "3"},
                          {18, "Aqueduct", "1", "1"},
                          {30, "GuildHall", "10", "4"},
                          {36, "Statue", "10", "8"}};
    for (const Case& c : cases)
    {
        grid.SetSelected(c.entry, 1);
        // The selection reaches the picture and the texts through the page's update, so it has to
        // run before they are read.
        page.UpdateState();
        const std::string key = c.key;
        EXPECT_EQ(Picture(Control(page, "Image")), "buildings/b_" + key + "_t.png");
        EXPECT_EQ(Text(Control(page, "Name")), key + ".LongName");
        EXPECT_EQ(Text(Control(page, "Text")), key + ".Tutorial");
        EXPECT_EQ(Text(Control(page, "DoubloonQty")), c.cost) << key;
        EXPECT_EQ(Text(Control(page, "VPChipQty")), c.points) << key;
        // The quantity boxes are only 70 wide, and their numbers must stay on one line.
        EXPECT_EQ(Control(page, "DoubloonQty").IsTextWrapped(), 0u);
    }
}

TEST_F(TutorialScreensTest, PagingShowsTheLargeBuildingsOnePerRowAndStopsAtBothEnds)
{
    TutorialBuildings& page = Open<TutorialBuildings>();
    ItemGrid& grid = *page.GetGrid();
    struct Case
    {
        const char* button;
        uint32_t start;
        uint32_t columns;
    };
    // Two columns of five make a page of 10, so Down goes 0, 10, 20, 30. From 30 on there is one
    // column and a page is 5, so the next start is 35. Up retraces the same starts: 5 back from
    // 35, then 10 back from 30. A press at either end still answers 1 and leaves the start where
    // it is.
    const Case cases[] = {
        {"Up", 0, 2},    {"Down", 10, 2}, {"Down", 20, 2}, {"Down", 30, 1}, {"Down", 35, 1},
        {"Down", 35, 1}, {"Up", 30, 1},   {"Up", 20, 2},   {"Up", 10, 2},   {"Up", 0, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Act(c.button), 1);
        EXPECT_EQ(grid.GetStartElement(), c.start) << c.button << " to " << c.start;
        EXPECT_EQ(grid.GetColumns(), c.columns) << c.button << " to " << c.start;
        EXPECT_EQ(grid.GetRows(), 5u);
    }
}

TEST_F(TutorialScreensTest, CellsDrawTheirBuildingAndTheSelectedOneItsFrame)
{
    CataloguePictures();
    TutorialBuildings& page = Open<TutorialBuildings>();
    ItemGrid& grid = *page.GetGrid();
    auto drawn = [this, &page]
    {
        // Sprites recorded by earlier renders would otherwise be counted with this one.
        rs->sprites.clear();
        page.Render();
        std::vector<std::string> names;
        for (const RecordedSprite& sprite : rs->sprites)
        {
            const std::string name = sprite.texture->GetName().Str();
            // Searching backwards from position 0 tests for a prefix. It keeps the cells' pictures
            // and both frames, and leaves out the large picture, whose name starts with
            // buildings/b_.
            if (name.rfind("b_", 0) == 0 || name.rfind("buildings/building", 0) == 0)
            {
                names.push_back(name + " " + std::to_string(sprite.dst.left) + " " +
                                std::to_string(sprite.dst.top));
            }
        }
        return names;
    };
    // Ten buildings, and the selected one's frame over them all.
    std::vector<std::string> first = drawn();
    // Ten cells and one frame. The second cell starts at 37 + 82 = 119, and the frame lies 4
    // outside the first cell, at 33 and 136. The frame must come last so that no cell covers it.
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[0], "b_SmallIndigoPlant_s.png 37 140");
    EXPECT_EQ(first[1], "b_SmallSugarMill_s.png 119 140");
    EXPECT_EQ(first.back(), "buildings/building_frame.png 33 136");

    // The last page: two large buildings, the selected one in the wide frame across the grid.
    for (int down = 0; down < 4; ++down)
    {
        // Four presses lead through 10, 20 and 30 to 35, where only entries 35 and 36 are left.
        Act("Down");
    }
    // Entry 36 is in the second row, at 140 + 70 = 210, so its frame starts at 206.
    grid.SetSelected(36, 1);
    page.UpdateState();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b_Cloister_s.png 37 140", "b_Statue_s.png 37 210",
                                                 "buildings/building_big_frame.png 33 206"}));
    grid.UpdateState();
    // With a single column a cell takes the grid's whole width.
    EXPECT_EQ(grid.GetDescendants()[1]->GetRect().GetWidth(), grid.GetRect().GetWidth());
}

// The cells' names take the estate tiles' font, its size held to what a tile can show whatever
// the player's configuration says.
TEST_F(TutorialScreensTest, CellNamesUseTheTileFontHeldToWhatATileCanShow)
{
    // Sizes are held between 10 and 18. The -1 must end at the lower bound: read as an unsigned
    // number it would be huge and come out as 18.
    const struct
    {
        const char* size;
        uint32_t drawn;
    } cases[] = {{"12", 12}, {"100000", 18}, {"0", 10}, {"-1", 10}};
    CataloguePictures();
    TutorialBuildings& page = Open<TutorialBuildings>();
    PConfig& config = *PCore::GetInstance().GetConfig();
    // A face name of its own lets the loop below pick the cells' names out of everything the page
    // writes.
    config.AddOpt("IslandBuildingText.font.name", "TileFace", 1);
    for (const auto& c : cases)
    {
        config.AddOpt("IslandBuildingText.font.size", c.size, 1);
        rs->texts.clear();
        // The option changes while the page is open and nothing but Render runs after it, so the
        // size has to be taken up when drawing.
        page.Render();
        std::vector<uint32_t> heights;
        for (const RecordedText& text : rs->texts)
        {
            if (text.face == "TileFace")
            {
                heights.push_back(text.height);
            }
        }
        // One height for each of the ten cells on the first page, which also shows that no name is
        // missing.
        EXPECT_EQ(heights, std::vector<uint32_t>(10, c.drawn)) << c.size;
    }
}

TEST_F(TutorialScreensTest, The3DPageShowsTheChosenTopicsPictureAndText)
{
    Image("3d/tlo_but01.png", 400, 300);
    Image("3d/tlo_but02.png", 400, 300);
    Tutorial3D& page = Open<Tutorial3D>();
    EXPECT_EQ(Picture(Control(page, "Image")), "");
    EXPECT_EQ(Text(Control(page, "Text")), "Tutorial.3D.Text");

    struct Case
    {
        const char* topic;
        const char* picture;
        const char* left;
        const char* right;
        const char* text;
    };
    // Each row also checks that the topic before it has been cleared: Panel empties the opening
    // text, Colonists moves from the left text to the right, and Camera takes away the picture.
    const Case cases[] = {
        {"Panel", "3d/tlo_but01.png", "Tutorial.3D.Panel.Text", "", ""},
        {"Colonists", "3d/tlo_but02.png", "", "Tutorial.3D.Colonists.Text", ""},
        {"Camera", "", "", "", "Tutorial.3D.Camera.Text"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Act(c.topic), 1);
        page.UpdateState();
        EXPECT_EQ(Picture(Control(page, "Image")), c.picture) << c.topic;
        EXPECT_EQ(Text(Control(page, "TextLeft")), c.left) << c.topic;
        EXPECT_EQ(Text(Control(page, "TextRight")), c.right) << c.topic;
        EXPECT_EQ(Text(Control(page, "Text")), c.text) << c.topic;
        for (const char* other : {"Panel", "Colonists", "Camera"})
        {
            EXPECT_EQ(Checked(Control(page, other)), std::string(other) == c.topic) << other;
        }
    }
}
// Every page of the tutorial whole, its controls and everything it draws, after each press of a
// row through its topics and pages (and, in the catalogue, choices of buildings either side of
// the first large one), as kept for them.
TEST_F(TutorialScreensTest, EveryPageShowsWholeAfterEachPressThroughItsTopics)
{
    CataloguePictures();
    Image("3d/tlo_but01.png", 400, 300);
    Image("3d/tlo_but02.png", 400, 300);
    UseNoNamedColours();
    UseEveryEnglishKey();
    struct Session
    {
        const char* page;
        std::vector<const char*> presses;
    };
    // The numbered choices follow the paging: 29 is the last entry of the page starting at 20, 30
    // is the first one shown one per row, and 36 is picked on the page starting at 35. The Down
    // after it presses against the end of the catalogue.
    const Session sessions[] = {
        {"Rules", {"Contents", "Turns", "RoundEnd", "Standard", "Expansion", "Gameboard"}},
        {"Buildings",
         {"#5", "Down", "Down", "#29", "Down", "#30", "#31", "Down", "#36", "Down", "Up", "Up"}},
        {"Roles", {}},
        {"3D", {"Colonists", "Camera", "Panel"}},
    };
    new TutorialMain(&Root());
    std::string shown;
    const auto record = [&](const std::string& what)
    {
        // The root's last child is the window opened most recently. UpdateState runs before the
        // recordings are cleared, so what is kept comes from this one render alone.
        PControl& page = *Root().GetDescendants()[Root().GetDescendantCount() - 1];
        page.UpdateState();
        rs->log.Clear();
        rs->sprites.clear();
        rs->texts.clear();
        Root().Render();
        shown += "== " + what + "\n" + ControlTable(page) + Drawn(*rs);
    };
    record("hub");
    for (const Session& s : sessions)
    {
        EXPECT_EQ(Act(s.page), 1) << s.page;
        record(s.page);
        for (const char* press : s.presses)
        {
            // "#n" selects the catalogue's entry n, as a click on its cell does.
            if (press[0] == '#')
            {
                // The cast holds because only the Buildings row has presses starting with '#'.
                // Such a press given to another page would treat that page as a catalogue.
                auto& page = static_cast<TutorialBuildings&>(
                    *Root().GetDescendants()[Root().GetDescendantCount() - 1]);
                page.GetGrid()->SetSelected(static_cast<uint32_t>(std::stoi(press + 1)), 1);
            }
            else
            {
                Act(press);
            }
            record(std::string(s.page) + " " + press);
        }
        // Returns to the hub, where the next session's button is.
        EXPECT_EQ(Act("Back"), 1) << s.page;
    }
    // Compared once at the end, so a single stored text covers all sessions in order. Adding,
    // removing or reordering a press changes that text.
    ExpectStoredText("tutorial_pages", shown);
}
} // namespace
