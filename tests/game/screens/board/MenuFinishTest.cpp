/*
 * Opens the results window over a finished three-seat game and checks what it plays, shows, stores
 * and removes. The fixture gives the seats fixed points and doubloons and computes the final
 * scores, so the finishing order is Cid, Bob, Ann before a window is built. Building the window
 * already plays the sound and enters the seats in the high-score table, so each test sets its
 * options, files and scripts first. The buttons are then worked by name, and the effects are read
 * from the root's windows, the document and the user folder.
 */
#include "game/screens/board/MenuFinish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "Core/PWindowMgr.h"
#include "game/app/HighScores.h"
#include "game/rules/Game.h"
#include "game/screens/board/ItemGrid.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/MenuOverBoardFixture.h"

namespace
{
class MenuFinishTest : public MenuOverBoardFixture
{
protected:
    void SetUp() override
    {
        MenuOverBoardFixture::SetUp();
        // Ann trails; Bob and Cid tie on points and Cid wins on doubloons.
        const char* const names[] = {"Ann", "Bob", "Cid"};
        const int32_t chips[] = {10, 12, 12};
        const int32_t doubloons[] = {1, 2, 5};
        for (int32_t seat = 0; seat < 3; ++seat)
        {
            // The seat is cleared before its values are assigned, so clearing cannot undo them.
            t.ClearSeat(seat);
            t.Seat(seat)->name = names[seat];
            t.Seat(seat)->vpChips = chips[seat];
            t.Seat(seat)->doubloons = doubloons[seat];
        }
        gametest::Settle(*t.game);
        t.game->gameOver = 1;
        // Comes last because the ranking is worked out from the chips and doubloons set above; a
        // test that changes chips later has to call it again.
        t.game->ComputeFinalScores();
    }

    // The new window hangs under the root and is handed back by reference. A test either deletes
    // it itself or closes it with a button.
    MenuFinish& OpenResults(int releaseFlag = 0)
    {
        return *new MenuFinish(root.get(), releaseFlag);
    }
    // Names in the high-score table of this game's seat count and edition, best first.
    std::vector<std::string> Table()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i)
        {
            const char* const name =
                t.doc.HighScores.GetEntryName(i, t.game->playerCount, t.game->edition);
            // Unfilled places are skipped, so the size of the result is the number of entries
            // made, up to the ten places asked for.
            if (name != nullptr && *name != '\0')
            {
                names.push_back(name);
            }
        }
        return names;
    }

    RecordingHost host;
};

struct SoundCase
{
    const char* what;
    bool network;
    int mainPlayer;
    const char* sample;
};

TEST_F(MenuFinishTest, TheResultSoundIsUnhappyOnlyForALocalLoserOfANetworkGame)
{
    const SoundCase cases[] = {
        {"a local game lost", false, 0, "sound/happy.wav"},
        {"a network game lost", true, 0, "sound/unhappy.wav"},
        {"a network game lost on the tie-break", true, 1, "sound/unhappy.wav"},
        {"a network game won on the tie-break", true, 2, "sound/happy.wav"},
    };
    for (const SoundCase& c : cases)
    {
        // Network state and main player are set before the window opens, because the sound is
        // chosen while it is being built.
        host.network = c.network;
        t.doc.MainPlayer = c.mainPlayer;
        MenuFinish& results = OpenResults();
        EXPECT_EQ(samples.Take(), (std::vector<std::string>{c.sample})) << c.what;
        EXPECT_STREQ(results.GetName(), "MenuFinish");
        EXPECT_EQ(results.GetRect().x1, 122.0f);
        EXPECT_EQ(results.GetRect().y1, 123.0f);
        EXPECT_EQ(results.GetState() & PCS_OPAQUE, 0u);
        EXPECT_EQ(results.GetGrid()->GetKind(), IK_RESULTS);
        EXPECT_EQ(results.GetGrid()->GetColumns(), 5u);
        // Removes the window so that the next case starts without one.
        delete &results;
    }
}

struct TieCase
{
    const char* what;
    int32_t bobChips;
    int32_t cidChips;
    bool labelled;
};

// The doubloons and barrels rows and the sum after a tied total are named while a column shows
// them, and their labels leave with them.
TEST_F(MenuFinishTest, TheTieBreakRowsAreLabelledOnlyOnATie)
{
    // The script has to be in place before the window opens, since the labels looked up below come
    // from it.
    Script("MenuFinish", {"Menu", "Back"},
           {"ChipsRow", "TotalRow", "DoubloonsRow", "GoodsRow", "TieBreakNote"});
    // Ann keeps her 10 chips throughout. The totals are therefore 10, 12, 12, then 10, 11, 12,
    // then 10, 10, 9, so the last case ties a different pair at the top.
    const TieCase cases[] = {{"Bob and Cid tie", 12, 12, true},
                             {"Cid leads alone", 11, 12, false},
                             {"Ann and Bob tie above Cid", 10, 9, true}};
    for (const TieCase& c : cases)
    {
        t.Seat(1)->vpChips = c.bobChips;
        t.Seat(2)->vpChips = c.cidChips;
        t.game->ComputeFinalScores();
        MenuFinish& results = OpenResults();
        results.UpdateState();
        // Each label must exist before its visibility is compared; a missing one ends the test
        // instead of passing as hidden.
        for (const char* label : MenuFinish::TIE_BREAK_LABELS)
        {
            ASSERT_NE(results.GetDescendant(label), nullptr) << label;
            EXPECT_EQ(results.GetDescendant(label)->IsVisible() != 0, c.labelled)
                << c.what << ": " << label;
        }
        // The total row stays visible with and without a tie, which shows that only the tie-break
        // labels are switched.
        EXPECT_NE(results.GetDescendant("TotalRow")->IsVisible(), 0) << c.what;
        delete &results;
    }
}

TEST_F(MenuFinishTest, EverySeatEntersTheHighScoresOnceAlsoAfterTheSaveIsLoadedAgain)
{
    OpenBoard();
    OpenResults();
    EXPECT_EQ(Table(), (std::vector<std::string>{"Cid", "Bob", "Ann"}));
    EXPECT_EQ(t.doc.HighScores.GetEntryScore(0, 3, t.game->edition), 12);
    // The extra value is the finishing place: 1 for Cid, 2 for Bob and 3 for Ann, in the order of
    // the table's rows.
    EXPECT_EQ(t.doc.HighScores.GetEntryExtra(0, 3, t.game->edition), 1);
    EXPECT_EQ(t.doc.HighScores.GetEntryExtra(1, 3, t.game->edition), 2);
    EXPECT_EQ(t.doc.HighScores.GetEntryExtra(2, 3, t.game->edition), 3);
    EXPECT_TRUE(std::filesystem::is_regular_file(user / "hiscores.sff"));

    EXPECT_EQ(Act("Back"), 1);
    OpenResults();
    // Opening the results a second time must add nothing, so the table still holds three names.
    Act("Back");
    EXPECT_EQ(Table().size(), 3u);

    ASSERT_EQ(t.doc.SaveGame("save/finished.sav"), 1);
    ASSERT_EQ(t.doc.LoadGame("save/finished.sav"), 1);
    // The game is fetched again because loading may have put another object in the document. The
    // count staying at three afterwards shows that the mark for entered results was saved with the
    // game.
    t.game = t.doc.GetGame();
    OpenResults();
    EXPECT_EQ(Table().size(), 3u);

    // The next game's results go in again.
    t.game->resultsEntered = 0;
    // Closes the window opened after loading. With the mark cleared, the next opening adds three
    // names to the three present, giving six.
    Act("Back");
    OpenResults();
    EXPECT_EQ(Table().size(), 6u);
}

TEST_F(MenuFinishTest, HighScoresThatCannotBeWrittenAreToldAndTheNextSaveWritesThem)
{
    Image("message_box/tlo_msg_01.png", 524, 230);
    Image("message_box/tlo_msg_02.png", 524, 230);
    archive->Put("lua/MessageBox.lua",
                 "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                 "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n");
    // A folder where the file belongs: nothing can write the file there, not even the superuser.
    std::filesystem::create_directories(user / Doc::HIGH_SCORE_FILE);
    // The results window goes directly under the window manager here, so that it and the note are
    // listed side by side and their order can be checked.
    PWindowMgr& top = *app.GetWindowMgr();
    new MenuFinish(&top, 0);
    EXPECT_EQ(WindowNames(top),
              (std::vector<std::string>{"MenuFinish", MenuFinish::SAVE_FAILED_KEY}))
        << "the note lies over the results";
    PControl* const note = top.GetDescendant(MenuFinish::SAVE_FAILED_KEY);
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->GetDescendant("Text")->GetText(), PString(MenuFinish::SAVE_FAILED_KEY));
    EXPECT_NE(note->GetDescendant("OK"), nullptr);

    // With the folder gone the path is free again, and saving writes the entries that stayed in
    // memory after the first attempt failed.
    std::filesystem::remove(user / Doc::HIGH_SCORE_FILE);
    ASSERT_EQ(t.doc.SaveHighScores(), 1);
    // A separate table reads the file back, so the names compared come from the disk and not from
    // the document.
    HighScoreTable written;
    ASSERT_EQ(written.Load((user / Doc::HIGH_SCORE_FILE).c_str()), HighScoresRead);
    EXPECT_STREQ(written.GetEntryName(0, 3, t.game->edition), "Cid");
    EXPECT_STREQ(written.GetEntryName(2, 3, t.game->edition), "Ann");
}

TEST_F(MenuFinishTest, BackLeavesTheFinishedGameOnTheBoard)
{
    OpenBoard();
    OpenResults();
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
    EXPECT_EQ(t.game->gameOver, 1);
}

TEST_F(MenuFinishTest, MenuRemovesTheBoardAndOpensTheMainMenu)
{
    for (const char* board : {BOARD_2D_NAME, BOARD_3D_NAME})
    {
        // A bare window with the board's name is enough, since the test only looks at which
        // windows are left under the root.
        new PWindow(root.get(), board, PVector2::ZERO, nullptr);
        OpenResults();
        EXPECT_EQ(Act("Menu"), 1);
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"})) << board;
        delete root->GetDescendant("MenuMain");
    }
    EXPECT_EQ(Act("Elsewhere"), 0);
}

struct ReleaseCase
{
    int releaseFlag;
    int quality;
    bool released;
};

TEST_F(MenuFinishTest, OnlyTheIslandsAtLowDetailReleaseTheLoadedTextures)
{
    // Both conditions are needed: flag 1 at quality 0 releases, while flag 0 at quality 0 and flag
    // 1 at quality 1 each keep the picture.
    const ReleaseCase cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}};
    PTextureMgr& textures = *PCore::GetInstance().GetRenderSystem()->GetTextureMgr();
    for (const ReleaseCase& c : cases)
    {
        // A picture the results window does not show.
        textures.ForceFind("wyb_bud_ozn.png", 0);
        GetOptions()->quality = c.quality;
        // The window is opened and closed at once, and the check follows both steps, so it holds
        // whichever of them does the releasing.
        delete &OpenResults(c.releaseFlag);
        EXPECT_EQ(textures.FindItem("wyb_bud_ozn.png") == nullptr, c.released)
            << c.releaseFlag << " " << c.quality;
    }
}
} // namespace
