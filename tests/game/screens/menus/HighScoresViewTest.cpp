#include "game/screens/menus/HighScoresView.h"

#include "Core/PMatrixCtrl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "support/PngWriter.h"
#include "support/game/ExtrasFixture.h"

namespace
{
class HighScoresViewTest : public ExtrasFixture
{
protected:
    // The texts the rows drew in one frame, as "text@x,y align".
    std::vector<std::string> RowTexts(HighScoresView& view)
    {
        rs->texts.clear();
        view.GetDescendant(HighScoresView::GRID)->Render();
        std::vector<std::string> out;
        for (const RecordedText& t : rs->texts)
        {
            out.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                          std::to_string(t.horizontalAlign));
        }
        return out;
    }

    // The screen's real layout script, read from the source tree, with the pictures it names.
    void UseRealScript()
    {
        std::ifstream file(std::string(QEL_PRELOAD_SCRIPTS) + "/HighScoresView.lua");
        std::ostringstream text;
        text << file.rdbuf();
        ASSERT_FALSE(text.str().empty());
        archive->Put("lua/HighScoresView.lua", text.str());
        Image("menu_main/list_bk.png", 300, 320);
        for (const char* button : {"gui/button_", "gui/arrow_"})
        {
            for (const char* state : {"00", "01", "02", "03"})
            {
                Image(std::string(button) + state + ".png", 40, 20);
            }
            archive->Put(std::string(button) + "mask.png",
                         testpng::Mask(std::vector<std::string>(20, std::string(40, '#'))));
        }
    }
};

TEST_F(HighScoresViewTest, TheListIsAOneColumnGridOfTenRowsOnTheLeftPanel)
{
    auto* const view = new HighScoresView(root.get());
    auto* const grid = dynamic_cast<PMatrixCtrl*>(view->GetDescendant("Scores"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetDescendantCount(), 10u);
    EXPECT_EQ(RectText(grid->GetRect()), "0 139 275 429");
    EXPECT_EQ(RectText(grid->GetAbsoluteCellRect(9)), "0 400 275 429");
    EXPECT_EQ(grid->GetSelectionMode(), MS_NONE);
}

TEST_F(HighScoresViewTest, RowsDrawNameScoreAndPlaceOfTheChosenListAndEmptyRowsDrawNothing)
{
    doc->HighScores.Insert("Ana", 41, 1, 4, 1);
    doc->HighScores.Insert("Bo", 37, 5, 4, 1);
    doc->HighScores.Insert("Other list", 50, 1, 3, 0);
    doc->HighScorePlayers = 4;
    doc->HighScoreEdition = 1;
    auto* const view = new HighScoresView(root.get());

    const std::vector<std::string> texts = RowTexts(*view);
    ASSERT_EQ(texts.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"Ana@10,139 0", "41@225,139 1", "T:1st@270,139 1",
                                        "Bo@10,168 0", "37@225,168 1", "T:5th@270,168 1"}));
    for (size_t i = 6; i < texts.size(); ++i)
    {
        EXPECT_EQ(texts[i].substr(0, 1), "@") << texts[i];
    }
    ASSERT_FALSE(rs->texts.empty());
    EXPECT_EQ(rs->texts[0].height, 24u);
    EXPECT_EQ(ColourText(rs->texts[0].colour), "0.27 0.62 0.79 1");
}

TEST_F(HighScoresViewTest, APlaceNoGameCanGiveShowsNoPlaceText)
{
    for (int place : {0, 6, -3})
    {
        doc->HighScores.Clear();
        doc->HighScores.Insert("Odd", 10, place, 3, 0);
        auto* const view = new HighScoresView(root.get());
        const std::vector<std::string> texts = RowTexts(*view);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], "Odd@10,139 0");
        EXPECT_EQ(texts[2], "@270,139 1") << place;
        delete view;
    }
}

// Half the size a character: 225 - 10 - 24 (the score at 24) - 8 leaves 183, 15 characters at
// 24, 17 at 21 and 18 at the smallest size, 20, the size of the screen's buttons. The names of a
// list share the size the longest needs, level with the middle of their rows: a longer name
// shrinks the list until it fits, and one too long at 20 is cut keeping its end, which tells it
// from another.
TEST_F(HighScoresViewTest, ANameTooLongForItsRowShrinksItsListAndIsCutBeforeItsScore)
{
    doc->HighScores.Insert("Friedrich-Wilhelm", 51, 2, 3, 0);
    doc->HighScores.Insert("Fifteen letters", 50, 3, 3, 0);
    doc->HighScores.Insert("Friedrich-Wilhelm", 51, 2, 4, 0);
    doc->HighScores.Insert("Wilhelmina Weiss-Mueller 1", 49, 1, 4, 0);
    doc->HighScores.Insert("Wilhelmina Weiss-Mueller 2", 48, 4, 4, 0);
    auto* const view = new HighScoresView(root.get());
    const std::vector<std::string> shrunk = RowTexts(*view);
    ASSERT_GE(shrunk.size(), 6u);
    EXPECT_EQ(shrunk[0], "Friedrich-Wilhelm@10,140 0");
    EXPECT_EQ(rs->texts[0].height, 21u);
    EXPECT_EQ(shrunk[1], "51@225,139 1");
    EXPECT_EQ(shrunk[3], "Fifteen letters@10,169 0");
    EXPECT_EQ(rs->texts[3].height, 21u) << "in its list's size";

    doc->HighScorePlayers = 4;
    const std::vector<std::string> cut = RowTexts(*view);
    ASSERT_GE(cut.size(), 9u);
    EXPECT_EQ(cut[0], "Friedrich-Wilhelm@10,141 0");
    EXPECT_EQ(rs->texts[0].height, 20u);
    EXPECT_EQ(cut[3], "Wilhelmina\x85ller 1@10,170 0");
    EXPECT_EQ(rs->texts[3].height, 20u);
    EXPECT_EQ(cut[6], "Wilhelmina\x85ller 2@10,199 0");
    EXPECT_EQ(rs->texts[6].height, 20u);
}

TEST_F(HighScoresViewTest, TheArrowsAndFieldsStepEditionAndPlayerCountRoundTheirRanges)
{
    new HighScoresView(root.get());
    const std::vector<int> players = {4, 5, 3, 4};
    for (size_t i = 0; i < players.size(); ++i)
    {
        EXPECT_EQ(Act(i % 2 == 0 ? "PlayerQty" : "PlayerQtyArrow"), 1);
        EXPECT_EQ(doc->HighScorePlayers, players[i]);
    }
    EXPECT_EQ(Act("Expansion"), 1);
    EXPECT_EQ(doc->HighScoreEdition, 1);
    EXPECT_EQ(Act("ExpansionArrow"), 1);
    EXPECT_EQ(doc->HighScoreEdition, 0);
    EXPECT_EQ(Act("Scores"), 0);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"HighScoresView"}));
}

TEST_F(HighScoresViewTest, TheFieldsShowTheChosenListInTheLanguagesWords)
{
    auto* const view = new HighScoresView(root.get());
    PControl* const edition = view->GetDescendant("Expansion");
    PControl* const players = view->GetDescendant("PlayerQty");
    view->UpdateState();
    EXPECT_EQ(edition->GetText(), "Standard");
    EXPECT_TRUE(edition->IsTextKey());
    EXPECT_EQ(edition->GetToolTipText(), "Standard.Tip");
    // The test language's "T:PlayerQty" holds no number: the built-in format stands in.
    EXPECT_EQ(players->GetText(), "3");

    UseLanguage("<PlayerQty> <%d players>\n");
    Act("ExpansionArrow");
    Act("PlayerQtyArrow");
    view->UpdateState();
    EXPECT_EQ(edition->GetText(), "Expansion");
    EXPECT_EQ(edition->GetToolTipText(), "Expansion.Tip");
    EXPECT_EQ(players->GetText(), "4 players");
}

// The edition's field names the list shown, and so its tip changes with the list; the arrow beside
// it always switches to the other list, so its tip names neither list and reads alike for both.
// The player count's arrow steps the count as its field does, and says so alike.
TEST_F(HighScoresViewTest, TheArrowsTipsSayWhatTheyDoWhicheverListIsShown)
{
    UseRealScript();
    auto* const view = new HighScoresView(root.get());
    const PControl* const arrow = view->GetDescendant("ExpansionArrow");
    const PControl* const playersArrow = view->GetDescendant("PlayerQtyArrow");
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(playersArrow, nullptr);
    std::vector<std::string> tips;
    for (const int edition : {0, 1})
    {
        doc->HighScoreEdition = edition;
        view->UpdateState();
        const std::string tip = arrow->GetToolTipText().Str();
        EXPECT_FALSE(tip.empty()) << edition;
        for (const char* list : {"Standard.Tip", "Expansion.Tip"})
        {
            EXPECT_NE(tip, list) << "with edition " << edition << " shown";
        }
        tips.push_back(tip);
        EXPECT_EQ(playersArrow->GetToolTipText(),
                  view->GetDescendant("PlayerQty")->GetToolTipText());
    }
    EXPECT_EQ(tips[0], tips[1]);
}

TEST_F(HighScoresViewTest, BackReturnsToTheMenuAndReopeningShowsTheSameList)
{
    new HighScoresView(root.get());
    Act("ExpansionArrow");
    Act("PlayerQtyArrow");
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));

    auto* const again = new HighScoresView(root.get());
    again->UpdateState();
    EXPECT_EQ(doc->HighScoreEdition, 1);
    EXPECT_EQ(doc->HighScorePlayers, 4);
    EXPECT_EQ(again->GetDescendant("Expansion")->GetText(), "Expansion");
}
} // namespace
