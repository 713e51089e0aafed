/*
 * Tests the application's helper functions: named colours read from a config, checked and
 * translated formats, log names, default player names, lookups by control name, the viewed seat
 * and message boxes. Much of what they read is global: the colour variables, LogNameTable, the
 * language in PControl::mLangMgr and the current application and game. A test therefore creates
 * its BareApp or AITestGame and loads a language before calling a helper. Tests that load a
 * language or log names clear them at the end so that later tests do not inherit them.
 */
#include "game/app/AppHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core/PConfig.h"
#include "Core/PMessageBox.h"
#include "Core/PRenderHelper.h"
#include "Core/PToolTip.h"
#include "Core/PWindowMgr.h"
#include "crt/PRand.h"
#include "game/rules/Game.h"
#include "support/GuiFixture.h"
#include "support/TestImages.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
TEST(AppHelpersTest, NamedColoursTakeTheLowByteOfEachKey)
{
    PConfig config;
    // 300 does not fit a byte: 300 - 256 = 44, hence the 44/255 below. The keys left out, such as
    // PlayerName.color.a, read as 0.
    config.AddOpt("PlayerName.color.r", "300", 1);
    config.AddOpt("ToolTipText.color.r", "255", 1);
    config.AddOpt("ToolTipText.color.g", "128", 1);
    config.AddOpt("ToolTipText.color.b", "0", 1);
    config.AddOpt("ToolTipText.color.a", "255", 1);
    PRenderHelper helper(nullptr);
    LoadNamedColors(config, &helper);

    EXPECT_FLOAT_EQ(PlayerName.r, 44.0f / 255.0f);
    EXPECT_FLOAT_EQ(PlayerName.a, 0.0f) << "a colour without alpha is transparent";
    EXPECT_FLOAT_EQ(PlayerNameHi.r, 0.0f);
    EXPECT_FLOAT_EQ(ToolTipText.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(helper.ToolTipTextColor.a, 1.0f);
    EXPECT_FLOAT_EQ(helper.ToolTipTextColor.g, 128.0f / 255.0f);
    EXPECT_EQ(helper.ToolTipTitleFont.flags, 1u);
    EXPECT_EQ(helper.ToolTipTextFont.size, 16u);

    // The named colours are the program's own globals: later tests find them as none were loaded.
    PConfig none;
    // Loading an empty config is itself the reset, because keys that are absent overwrite the
    // colours with their defaults instead of leaving the values set above.
    LoadNamedColors(none, &helper);
}

using ToolTipColoursTest = GuiFixture;

// The render helper's own title colour is black, which nobody could read on the tool tips' dark
// fill.
TEST_F(ToolTipColoursTest, TitlesAreDrawnInTheirOwnColourElseInTheTexts)
{
    // The first case gives 206/255 = 0.807843 and 92/255 = 0.360784. In the second a single title
    // key is enough to count as a colour of its own, with its other channels, alpha included, at
    // 0. The third has no title key and takes the text's colour, 243/255 = 0.952941 and so on.
    const struct
    {
        const char* configured;
        const char* title;
    } cases[] = {
        {"ToolTipTitle.color.r 255\nToolTipTitle.color.g 206\nToolTipTitle.color.b 92\n"
         "ToolTipTitle.color.a 255\n",
         "(1, 0.807843, 0.360784, 1)"},
        {"ToolTipTitle.color.g 255\n", "(0, 1, 0, 0)"},
        {"", "(0.952941, 0.894118, 0.74902, 1)"},
    };
    const char* const text = "ToolTipText.color.r 243\nToolTipText.color.g 228\n"
                             "ToolTipText.color.b 191\nToolTipText.color.a 255\n";
    for (const auto& c : cases)
    {
        const std::string lines = std::string(text) + c.configured;
        PConfig config;
        config.LoadFromBuffer(reinterpret_cast<const uint8_t*>(lines.data()),
                              static_cast<uint32_t>(lines.size()));
        // The tool tip is handed no render helper, so the colours have to go into the one PCore
        // holds. Each round of the loop loads them again over those of the round before.
        LoadNamedColors(config, PCore::GetInstance().GetRenderHelper());
        PToolTip tip(tagRECT{100, 100, 300, 200}, "Grows indigo", "Indigo Plant", 3);
        // Drops what earlier rounds recorded, so that exactly two texts remain: the title, drawn
        // first although the constructor takes it second, and then the body.
        rs->texts.clear();
        tip.Render(0, 0, 1.0f, 0.6f, 1.0f);
        ASSERT_EQ(rs->texts.size(), 2u) << c.configured;
        EXPECT_EQ(rs->texts[0].text, "Indigo Plant");
        EXPECT_EQ(rec::Colour(rs->texts[0].colour), c.title) << c.configured;
        EXPECT_EQ(rec::Colour(rs->texts[1].colour), "(0.952941, 0.894118, 0.74902, 1)");
    }
}

// A format that asks for more arguments than are passed, or for other types, is undefined
// behaviour in printf, so translated formats are compared with a list of conversion letters, one
// for each argument in order.
TEST(AppHelpersTest, FormatsMustAskForExactlyTheirArguments)
{
    struct Case
    {
        const char* format;
        const char* conversions;
        bool matches;
    };
    // Flags and widths do not matter, so %3d and %0+3d still count as d, and %% takes no argument.
    // %*d is refused because the star reads an additional int, and a lone % because it is
    // incomplete. Asking for too few arguments is refused too, as with plain "players".
    const Case cases[] = {
        {"%d players", "d", true},   {"%3d players", "d", true}, {"100%% %d", "d", true},
        {"%s players", "d", false},  {"%d of %d", "d", false},   {"players", "d", false},
        {"%*d players", "d", false}, {"%-8s: %d", "sd", true},   {"%", "d", false},
        {"%0+3d points", "d", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatHasConversions(c.format, c.conversions), c.matches) << c.format;
    }
}

TEST(AppHelpersTest, ATranslatedFormatThatAsksForOtherArgumentsFallsBack)
{
    BareApp app;
    // UseKeyLanguage makes the text of each listed key "T:" plus the key. "T:PlayerQty" contains
    // no %d, so it fails the check and the fallback format is returned.
    UseKeyLanguage({"PlayerQty"});
    EXPECT_STREQ(GetLocalizedFormat("PlayerQty", "d", "%d players"), "%d players");
    PControl::mLangMgr.Destroy();
}

TEST(AppHelpersTest, LocalizedTextIsEmptyWithoutAnApplication)
{
    UseKeyLanguage({"Exit"});
    EXPECT_STREQ(GetLocalizedText("Exit"), "");
    // Created in the middle of the test on purpose: the language already has the key, and the
    // first call still returned an empty text because there was no application.
    BareApp app;
    EXPECT_STREQ(GetLocalizedText("Exit"), "T:Exit");
    PControl::mLangMgr.Destroy();
}

TEST(AppHelpersTest, TheLogNamesBuildingsGoodsPlantationsAndRolesInTheLanguage)
{
    BareApp app;
    UseKeyLanguage(
        {"LargeIndigoPlant.LongName", "Coffee", "Plantation.Sugar", "Quarry", "RoleTrader"});
    // Copies the language's texts into the global LogNameTable, so the language must be set before
    // this call; changing it later has no effect on the table until the next load.
    LoadLogTextsFromLanguage();
    const struct
    {
        const CString& name;
        const char* expected;
    } cases[] = {
        {LogNameTable.buildings[LargeIndigoPlant], "T:LargeIndigoPlant.LongName"},
        {LogNameTable.goods[GoodCoffee], "T:Coffee"},
        {LogNameTable.plantations[PlantationSugar], "T:Plantation.Sugar"},
        {LogNameTable.plantations[PlantationQuarry], "T:Quarry"},
        {LogNameTable.roles[RoleTrader], "T:RoleTrader"},
        // Keys the language lacks keep the rules' own names.
        {LogNameTable.buildings[SmallMarket], "SmallMarket"},
        {LogNameTable.goods[GoodCorn], "Corn"},
        {LogNameTable.plantations[PlantationForest], ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.name, c.expected);
    }
    AITestGame test(3);
    // Parameters are added in the order the log text uses them, the seat and then the building.
    // Finding the translated name in the line shows that formatting reads the loaded table and not
    // just that the table was filled.
    LogEntry built(LogBuilder);
    built.AddParam(LogParam::Seat(0));
    built.AddParam(LogParam::BuildingParam(LargeIndigoPlant));
    const std::string line(test.game->FormatLogEntry(built));
    EXPECT_NE(line.find("T:LargeIndigoPlant.LongName"), std::string::npos) << line;

    // Puts the rules' own names back. Without it, later tests that format log lines would find the
    // "T:" names, since the table outlives the test.
    ResetLogFormatTable();
    EXPECT_STREQ(LogNameTable.buildings[LargeIndigoPlant], "LargeIndigoPlant");
    PControl::mLangMgr.Destroy();
}

// Every role, good and plantation name of the log: the language's text of its key, else the rules'
// own name.
TEST(AppHelpersTest, EveryRoleGoodAndPlantationNameOfTheLogHasItsKeyAndItsFallback)
{
    BareApp app;
    // Collects 8 roles, 5 goods and 6 plantations, 19 names in all. The key list below has to keep
    // the same order, because the two are compared as whole vectors. The loop over types runs from
    // corn to quarry and so leaves out the forest.
    const auto names = []
    {
        std::vector<std::string> all;
        for (const CString& role : LogNameTable.roles)
        {
            all.emplace_back(role);
        }
        for (const CString& good : LogNameTable.goods)
        {
            all.emplace_back(good);
        }
        for (int type = PlantationCorn; type <= PlantationQuarry; ++type)
        {
            all.emplace_back(LogNameTable.plantations[type]);
        }
        return all;
    };
    const std::vector<std::string> keys = {"RoleSettler",
                                           "RoleMayor",
                                           "RoleBuilder",
                                           "RoleCraftsman",
                                           "RoleTrader",
                                           "RoleCaptain",
                                           "RoleProspector1",
                                           "RoleProspector2",
                                           "Corn",
                                           "Indigo",
                                           "Sugar",
                                           "Tobacco",
                                           "Coffee",
                                           "Plantation.Corn",
                                           "Plantation.Indigo",
                                           "Plantation.Sugar",
                                           "Plantation.Tobacco",
                                           "Plantation.Coffee",
                                           "Quarry"};
    // An empty language comes first, so that each name must be its fallback; the second load then
    // replaces them all. Both prospectors fall back to the same word, so only the translated round
    // can tell their keys apart.
    UseKeyLanguage({});
    LoadLogTextsFromLanguage();
    EXPECT_EQ(names(), (std::vector<std::string>{
                           "Settler", "Mayor", "Builder", "Craftsman", "Trader", "Captain",
                           "Prospector", "Prospector", "Corn", "Indigo", "Sugar", "Tobacco",
                           "Coffee", "Corn plantation", "Indigo plantation", "Sugar plantation",
                           "Tobacco plantation", "Coffee plantation", "Quarry"}));
    UseKeyLanguage(keys);
    LoadLogTextsFromLanguage();
    std::vector<std::string> translated;
    for (const std::string& key : keys)
    {
        translated.push_back("T:" + key);
    }
    EXPECT_EQ(names(), translated);
    ResetLogFormatTable();
    PControl::mLangMgr.Destroy();
}

TEST(AppHelpersTest, DefaultNamesAreNeverTakenEvenWhenEveryKeyIs)
{
    BareApp app;
    std::vector<std::string> keys;
    for (int i = 1; i <= NAME_KEY_COUNT; ++i)
    {
        // "Name" with two digits and the terminating zero takes 7 bytes, so the buffer holds any
        // number up to 99.
        char key[8];
        std::snprintf(key, sizeof key, "Name%02d", i);
        keys.push_back(key);
    }
    UseKeyLanguage(keys);
    crt::srand(7);
    CString seats[5];
    for (int seat = 0; seat < 5; ++seat)
    {
        // The array being filled is also the list of names already taken: seats not yet named are
        // still empty, and each result is stored before the next draw.
        seats[seat] = MakeDefaultPlayerName(seats);
    }
    const std::set<std::string> distinct(std::begin(seats), std::end(seats));
    EXPECT_EQ(distinct.size(), 5u);
    // From seed 7 the draws are 61, 17422, 15215, 7040 and 15521: keys 25, 33, 9, 11 and 19 of
    // the 37.
    EXPECT_EQ(
        std::vector<std::string>(std::begin(seats), std::end(seats)),
        (std::vector<std::string>{"T:Name25", "T:Name33", "T:Name09", "T:Name11", "T:Name19"}));
    // A drawn name already taken gives way to the next key.
    crt::srand(7);
    // Seed 7 draws key 25 again. Its text and that of key 26 are both taken, so the search moves
    // on twice and stops at key 27.
    const CString taken[5] = {"T:Name25", "T:Name26"};
    EXPECT_STREQ(MakeDefaultPlayerName(taken), "T:Name27");

    // A language whose name keys share two texts, both taken: the drawn key's text is numbered.
    std::vector<std::pair<std::string, std::string>> twoNames;
    for (int i = 1; i <= NAME_KEY_COUNT; ++i)
    {
        // Keys 1 to 24 say Ann and the rest Bob, so key 25 is the first Bob. With both texts taken
        // no key can help, and the number is added to the drawn key's text.
        twoNames.emplace_back(keys[i - 1], i < 25 ? "Ann" : "Bob");
    }
    UseLanguage(twoNames);
    const CString both[5] = {"Ann", "Bob"};
    crt::srand(7);
    EXPECT_STREQ(MakeDefaultPlayerName(both), "Bob 2") << "key 25 is drawn";
    const CString bothAndTwo[5] = {"Ann", "Bob", "Bob 2"};
    // Seeding again before each call makes key 25 the draw once more; otherwise the generator
    // would go on to its next value.
    crt::srand(7);
    EXPECT_STREQ(MakeDefaultPlayerName(bothAndTwo), "Bob 3");

    // A language without the name keys gives one text for all of them: numbered names follow.
    UseKeyLanguage({});
    CString same[5];
    // No seed is needed here, since any key drawn gives the same text. The first seat takes it
    // plain, and the others count up from 2 to 5.
    for (int seat = 0; seat < 5; ++seat)
    {
        same[seat] = MakeDefaultPlayerName(same);
    }
    EXPECT_STREQ(same[0], "Text not found");
    EXPECT_STREQ(same[1], "Text not found 2");
    EXPECT_STREQ(same[4], "Text not found 5");
    PControl::mLangMgr.Destroy();
}

TEST(AppHelpersTest, RolesAndShipsAreFoundByTheirControlNames)
{
    AITestGame t(3);
    // Indexes are zero-based and the "Role" prefix is part of the key, so the bare "Captain" is
    // not found.
    EXPECT_EQ(RoleIndexFromKey("RoleCaptain"), 5);
    EXPECT_EQ(RoleIndexFromKey("RoleProspector2"), 7);
    EXPECT_EQ(RoleIndexFromKey("Captain"), -1);
    int index = -1;
    EXPECT_EQ(ShipIndexFromName("Ship3", &index), &t.game->ships[2]);
    EXPECT_EQ(index, 2);
    // A failed lookup returns null and leaves the index untouched, which is why it is still 2 at
    // the end. Names are matched with their case, so "ship1" fails as well.
    EXPECT_EQ(ShipIndexFromName("Ship4", &index), nullptr);
    EXPECT_EQ(ShipIndexFromName("ship1", &index), nullptr);
    EXPECT_EQ(index, 2);
}

TEST(AppHelpersTest, TheViewedPlayerIsTheOpenIslandOrTheCurrentSeat)
{
    AITestGame t(3);
    t.SetTurn(0, RoleMayor);
    t.doc.SelectedIsland = 2;
    EXPECT_EQ(GetViewedPlayer(), t.Seat(2));
    // -1 means that no island is open, and the current seat is used. A value beyond the three
    // seats gives null and does not fall back, so callers have to handle a null player.
    t.doc.SelectedIsland = -1;
    EXPECT_EQ(GetViewedPlayer(), t.Seat(0));
    t.doc.SelectedIsland = 3;
    EXPECT_EQ(GetViewedPlayer(), nullptr);

    EXPECT_FALSE(IsLocalTurn(t.Seat(0))) << "a computer seat";
    // A local turn needs both a local human in the seat and that seat being the current one. The
    // open island plays no part: it is still the invalid 3 during these checks.
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    EXPECT_TRUE(IsLocalTurn(t.Seat(0)));
    t.Seat(1)->SetSeatType(SeatLocalHuman);
    EXPECT_FALSE(IsLocalTurn(t.Seat(1))) << "not the current seat";
    EXPECT_FALSE(IsLocalTurn(nullptr));
}

// Message boxes are made over the application's root window from the shared box script.
class MessageBoxTest : public GuiFixture
{
protected:
    // The base class goes first because the archive filled here belongs to it. The script offers
    // all three buttons, so a button missing from a box in these tests was left out by the helper
    // and not by the script.
    void SetUp() override
    {
        GuiFixture::SetUp();
        archive->Put("lua/MessageBox.lua",
                     "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                     "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'Yes', 92, 172, 'b.png', '', '', '', '')\n"
                     "AddButton('MessageBox', 'No', 292, 172, 'b.png', '', '', '', '')\n");
        archive->Put("b.png", testimages::Png(140, 34));
        archive->Put("message_box/tlo_msg_01.png", testimages::Png(524, 230));
        archive->Put("message_box/tlo_msg_02.png", testimages::Png(524, 230));
    }

    // As a member it exists before SetUp runs and until after TearDown, so the root window is
    // there for the whole of each test.
    BareApp app;
};

TEST_F(MessageBoxTest, AQuestionHasYesAndNoAndANoteHasOK)
{
    PMessageBox* const question = ShowMessageBox("QuitDlg", "Quit", true, false, 0);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetParent(), app.GetWindowMgr());
    EXPECT_NE(question->GetDescendant("Yes"), nullptr);
    EXPECT_NE(question->GetDescendant("No"), nullptr);
    EXPECT_EQ(question->GetDescendant("OK"), nullptr);
    EXPECT_STREQ(question->GetDescendant("Text")->GetText(), "Quit");
    EXPECT_TRUE(question->GetDescendant("Text")->IsTextKey());
    EXPECT_EQ(question->GetRect().x1, 250.0f);
    EXPECT_EQ(dynamic_cast<PMessageBoxWithTimer*>(question), nullptr);

    PMessageBox* const note = ShowMessageBox("SessionLost", "SessionLost", false, true, 5000);
    EXPECT_EQ(note->GetDescendant("Yes"), nullptr);
    EXPECT_EQ(note->GetDescendant("No"), nullptr);
    EXPECT_NE(note->GetDescendant("OK"), nullptr);
    // The kind of box depends on the time passed: 0 made a plain box above, while 5000 makes one
    // with a timer that starts at that value.
    auto* const timed = dynamic_cast<PMessageBoxWithTimer*>(note);
    ASSERT_NE(timed, nullptr);
    EXPECT_FLOAT_EQ(timed->GetRemainingTime(), 5000.0f);
    EXPECT_NE(Textures().FindItem("message_box/tlo_msg_02.png"), nullptr);
    EXPECT_NE(Textures().FindItem("message_box/tlo_msg_01.png"), nullptr);
}

// The note of a wait lies in a layer of its own, offers no answer (nothing under it can take one),
// and shows its text in the middle of the box, as far from the bottom as the script puts it from
// the top.
TEST_F(MessageBoxTest, AWaitNoteOffersNoAnswerAndCentresItsTextInTheBox)
{
    // Counted before the note is made, to show afterwards that it went into the given layer and
    // added nothing to the root window.
    const uint32_t rootWindows = app.GetWindowMgr()->GetDescendants().GetSize();
    PWindowMgr layer;
    PMessageBox* const note = MakeWaitNote(&layer, "Wait", "Wait.Network");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetParent(), &layer);
    EXPECT_EQ(app.GetWindowMgr()->GetDescendants().GetSize(), rootWindows);
    for (const char* button : {"OK", "Yes", "No"})
    {
        EXPECT_EQ(note->GetDescendant(button), nullptr) << button;
    }
    PControl* const text = note->GetDescendant("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "Wait.Network");
    EXPECT_FLOAT_EQ(text->GetRect().y1, 22.0f);
    // The box picture is 230 high and the script starts the text at 22, so its bottom edge is
    // moved to 230 - 22 = 208, leaving equal margins above and below.
    EXPECT_FLOAT_EQ(text->GetRect().y2, 230.0f - 22.0f);
}
} // namespace
