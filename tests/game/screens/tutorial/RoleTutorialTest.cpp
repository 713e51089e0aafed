#include "game/screens/tutorial/RoleTutorial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PWindow.h"
#include "game/app/AppHelpers.h"
#include "game/rules/Game.h"
#include "game/screens/tutorial/TutorialDlg.h"
#include "game/screens/tutorial/TutorialRoles.h"
#include "tests/support/game/TutorialFixture.h"

namespace
{
// Stands in for the 2D board with its side panel, panels and building window: controls with their
// names, each asking the tutorial first and then making its move through the rules as the real
// control does. What the tutorial refuses and what the rules refuse are recorded.
class StandInBoard : public PWindow
{
public:
    // Takes the real board's name, because Board() and the RootWindows() checks find the window by
    // that name.
    explicit StandInBoard(PControl* parent)
        : PWindow(parent, BOARD_2D_NAME, PRect(0, 0, 1024, 768), nullptr)
    {
        // "Back" and "3D" have no move in Play(), so a click on them lands in `failed` once the
        // filter lets it through.
        for (const char* name :
             {"RoleSettler", "RoleMayor", "RoleBuilder", "RoleCraftsman", "RoleTrader",
              "RoleCaptain", "RoleProspector1", "RoleProspector2", "RandomPlantations",
              "Plantations", "Buildings", "Goods", "Pass", "BuildingMenu", "OK", "Back", "3D"})
        {
            new PControl(this, name, PRect(0, 0, 10, 10));
        }
    }

    void UpdateState() override
    {
        PWindow::UpdateState();
        GetTutorial().OnLoop(this);
    }

    // Returns 1 whether the click was refused, failed or played, so the result says nothing about
    // success; tests must look at `refused` and `failed`. Neither list is cleared, so one bad
    // click shows up in every later comparison on the same board.
    int ActionPerformed(PActionEvent* event) override
    {
        const std::string source(event->GetSrcName());
        // The filter can also mark the step as done, and that happens before the move is tried. A
        // move the rules then reject still leaves the tutorial waiting for its next message, which
        // is why failures are recorded separately.
        if (GetTutorial().FilterAction(event) != 0)
        {
            refused.push_back(source);
            return 1;
        }
        if (!Play(source))
        {
            failed.push_back(source);
        }
        return 1;
    }

    std::vector<std::string> refused;
    std::vector<std::string> failed;

private:
    // The move of the control, for the document's local seat; false when the rules refuse it.
    bool Play(const std::string& source)
    {
        Doc& doc = *GetDoc();
        Game& game = *doc.GetGame();
        // Comes before any move, so a click made during a computer seat's turn fails without
        // touching the game.
        if (!IsLocalTurn(game.GetPlayer(doc.MainPlayer)))
        {
            return false;
        }
        Player& human = *game.currentPlayer;
        // Names that are no role give a negative index and fall through to the comparisons below.
        const int role = RoleIndexFromKey(source.c_str());
        if (role >= 0)
        {
            if (!game.CanChooseRole(role) || !game.ChooseRole(role))
            {
                return false;
            }
            game.StartPhase();
            return true;
        }
        if (source == "RandomPlantations")
        {
            // Takes the first slot the rules allow. The planting goes through the document, not
            // directly through the game as the other moves do.
            for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
            {
                if (game.CanTakePlantation(slot))
                {
                    doc.PlantAt(slot, true);
                    return true;
                }
            }
            return false;
        }
        if (source == "Plantations")
        {
            // Fills the first plantation that has nobody on it; when all are occupied the click
            // counts as failed.
            for (int32_t i = 0; i < human.GetPlantationCount(); ++i)
            {
                if (ListElementAt(human.plantations, i)->occupied == 0)
                {
                    return game.OccupyPlantation(i) == 1;
                }
            }
            return false;
        }
        // In the builder phase this click only picks a building, and "OK" builds it. The loop
        // stops at the first id the rules allow: if 0 and 1 are refused and 2 is allowed, m_chosen
        // becomes 2. An earlier choice is kept, as the loop does not run once m_chosen is 0 or
        // more. This branch must stand before the general "Buildings" one, which would otherwise
        // place a colonist.
        if (source == "Buildings" && game.phase == RoleBuilder)
        {
            for (int32_t id = 0; id < BUILDING_COUNT && m_chosen < 0; ++id)
            {
                m_chosen = game.CanBuild(id) ? id : -1;
            }
            return m_chosen >= 0;
        }
        if (source == "Buildings")
        {
            // Outside the builder phase the same control puts a colonist into the first building
            // with a free slot.
            for (int32_t i = 0; i < human.GetBuildingCount(); ++i)
            {
                const Building* const b = ListElementAt(human.buildings, i);
                if (b->colonists < b->slots)
                {
                    return game.OccupyBuilding(i) == 1;
                }
            }
            return false;
        }
        if (source == "BuildingMenu")
        {
            return game.phase == RoleBuilder;
        }
        if (source == "OK")
        {
            // Needs an earlier "Buildings" click: with m_chosen still at -1, Build() is not called
            // and the move fails. The turn ends only after the build succeeded.
            if (m_chosen < 0 || !game.Build(m_chosen))
            {
                return false;
            }
            game.EndTurn();
            return true;
        }
        if (source == "Pass")
        {
            if (!game.CanEndTurn())
            {
                return false;
            }
            game.EndTurn();
            return true;
        }
        if (source == "Goods")
        {
            return PlayGood(game);
        }
        return false;
    }

    // Tries the goods in index order and makes the first move the current phase accepts, then
    // returns at once, so one click plays at most one good. Outside the three phases tested here
    // it fails.
    static bool PlayGood(Game& game)
    {
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            int32_t ship = -1;
            if (game.phase == RoleCraftsman && game.CanTakeExtraGood(good))
            {
                game.TakeExtraGood(good);
                // The craftsman's extra good closes the whole phase, whereas a sale or a shipment
                // ends just the player's turn.
                game.EndPhase();
                return true;
            }
            if (game.phase == RoleTrader && game.CanSell(good))
            {
                game.Sell(good);
                game.EndTurn();
                return true;
            }
            // The order of the conditions matters: GetOnlyShipFor() fills `ship` before LoadShip()
            // reads it. If either refuses, the loop goes on to the next good.
            if (game.phase == RoleCaptain && game.currentPlayer->goods[good] > 0 &&
                game.GetOnlyShipFor(good, &ship) && game.LoadShip(good, ship))
            {
                game.EndTurn();
                return true;
            }
        }
        return false;
    }

    // The building id picked by "Buildings" for "OK", or -1 while none is picked.
    int32_t m_chosen = -1;
};

// Has the form the board2D screen link expects, so starting a tutorial opens this board in place
// of the real one.
PWindow* OpenStandInBoard(PControl* parent)
{
    return new StandInBoard(parent);
}

// A role's walk-through: the board clicks that answer each message but the last.
struct WalkThrough
{
    const char* role;
    // Entry i holds the clicks made before message i appears, so the first is empty: message 0
    // comes unasked. For the Mayor, "RoleMayor" leads to message 1, "Plantations" to message 2,
    // and "Buildings" with "Pass" to message 3. The number of entries is therefore the number of
    // messages.
    std::vector<std::vector<const char*>> steps;
};

const WalkThrough WALK_THROUGHS[] = {
    {"Settler", {{}, {"RoleSettler"}, {"RandomPlantations"}}},
    {"Mayor", {{}, {"RoleMayor"}, {"Plantations"}, {"Buildings", "Pass"}}},
    {"Builder", {{}, {"RoleBuilder"}, {"BuildingMenu"}, {"Buildings", "OK"}}},
    {"Craftsman", {{}, {"RoleCraftsman"}, {"Goods"}}},
    {"Trader", {{}, {"RoleTrader"}, {"Goods"}}},
    {"Captain", {{}, {"RoleCaptain"}, {"Goods"}, {"Goods"}}},
    {"Prospector", {{}, {"RoleProspector1"}}},
};

// With this step, 30 frames make 3000 ms and MAX_FRAMES makes 200,000 ms. The frame limit turns a
// tutorial that stalls into a failed check instead of an endless loop.
constexpr float TUTORIAL_FRAME_MS = 100.0f;
// Long enough for the computer seats to play a round.
constexpr int MAX_FRAMES = 2000;

class RoleTutorialTest : public TutorialFixture
{
protected:
    // The empty key language makes controls show their text keys, which lets AnswerMessage()
    // compare a message by key and not by wording.
    void SetUp() override
    {
        TutorialFixture::SetUp();
        GetOptions()->requireGo = 0;
        GetScreenLinks().board2D = OpenStandInBoard;
        UseKeyLanguage({});
    }

    StandInBoard* Board()
    {
        // Null when no board is open. The cast is unchecked and relies on SetUp() having linked
        // OpenStandInBoard.
        return static_cast<StandInBoard*>(Root().GetDescendant(BOARD_2D_NAME));
    }
    TutorialDlg* Dialog()
    {
        return static_cast<TutorialDlg*>(Root().GetDescendant(TutorialDlg::NAME));
    }

    // One frame of the program: the tutorial's delay, the board's state update and the game's
    // step, with the board's plantation events shown at once.
    void Frame()
    {
        tutorial.OnFrame(TUTORIAL_FRAME_MS);
        // Without a board only the tutorial's clock moves on; the game stands still.
        if (StandInBoard* const board = Board())
        {
            board->UpdateState();
            GetDoc()->OnFrame(TUTORIAL_FRAME_MS);
            GetDoc()->GetGame()->ClearPlantationEvents();
        }
    }

    // Plays frames until the message window opens, then presses "OK" until the player may go on.
    // The message's text key, or "" when none opened.
    std::string AnswerMessage()
    {
        for (int frame = 0; frame < MAX_FRAMES && Dialog() == nullptr; ++frame)
        {
            Frame();
        }
        TutorialDlg* const dialog = Dialog();
        if (dialog == nullptr)
        {
            return "";
        }
        // Read before "OK" is pressed, since the accepted click may close the dialog.
        const std::string key = dialog->GetDescendant("Text")->GetText().Str();
        // "OK" gives 0 while it is not accepted, and each such try is followed by one frame so the
        // computer seats can move.
        for (int frame = 0; frame < MAX_FRAMES && Act("OK") == 0; ++frame)
        {
            Frame();
        }
        return key;
    }

    // The chooser opens and the player picks the role.
    void Choose(const char* role)
    {
        new TutorialRoles(&Root());
        // A fatal check in a helper leaves only the helper, so callers need checks of their own
        // before relying on the opened board.
        ASSERT_EQ(Act(role), 1);
    }
};

TEST_F(RoleTutorialTest, EveryRoleIsPlayedFromItsPreparedGameToItsEnd)
{
    for (const WalkThrough& walk : WALK_THROUGHS)
    {
        SCOPED_TRACE(walk.role);
        Choose(walk.role);
        ASSERT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME, TutorialDlg::NAME}));
        EXPECT_STREQ(tutorial.GetRoleName(), walk.role);
        // Counts the script's messages, not the controls listed for the current one: 4 for the
        // Mayor.
        EXPECT_EQ(tutorial.GetStepCount(), static_cast<int>(walk.steps.size()));
        for (size_t message = 0; message < walk.steps.size(); ++message)
        {
            for (const char* click : walk.steps[message])
            {
                // Fatal because the board is dereferenced just below; it is looked up anew for
                // each click.
                ASSERT_NE(Board(), nullptr);
                EXPECT_EQ(tutorial.HasActiveStep(), 1) << click;
                Act(click);
                EXPECT_EQ(Board()->refused, std::vector<std::string>{}) << click;
                EXPECT_EQ(Board()->failed, std::vector<std::string>{}) << click;
            }
            EXPECT_EQ(AnswerMessage(),
                      TutorialDlg::TextKey(walk.role, static_cast<int>(message)).Str());
        }
        // After the last message the chooser is back alone, and the tutorial lets everything
        // through.
        EXPECT_EQ(RootWindows(), (std::vector<std::string>{TutorialRoles::NAME}));
        EXPECT_EQ(tutorial.IsRunning(), 0);
        EXPECT_EQ(tutorial.GetStepCount(), 0);
        EXPECT_EQ(tutorial.HasActiveStep(), 0);
        // Clears the root for the next role, whose first check expects exactly the board and the
        // dialog.
        delete Root().GetDescendant(TutorialRoles::NAME);
    }
}

TEST_F(RoleTutorialTest, AnUnreadableSaveShowsAMessageAndKeepsTheChooserAndTheGame)
{
    // Replaces the prepared Trader game with text that cannot be loaded.
    saves->Put("roles/save/Trader", "not a saved game");
    const Game* const before = GetDoc()->GetGame();
    Choose("Trader");
    EXPECT_EQ(RootWindows(),
              (std::vector<std::string>{TutorialRoles::NAME, TutorialRoles::LOAD_ERROR}));
    // Comparing pointers shows that the document still holds the same game object, not a fresh
    // one.
    EXPECT_EQ(GetDoc()->GetGame(), before);
    EXPECT_EQ(tutorial.IsRunning(), 0);
    EXPECT_EQ(tutorial.GetStepCount(), 0);
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame();
    }
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
}

TEST_F(RoleTutorialTest, TheChooserStartsNothingButTheSevenRoles)
{
    const Game* const before = GetDoc()->GetGame();
    new TutorialRoles(&Root());
    // Near misses of the accepted names: the board's control name, wrong case, a numbered role,
    // nothing, a path and a label of the window.
    for (const char* source : {"RoleSettler", "settler", "Prospector1", "", "../save/x", "Text"})
    {
        EXPECT_EQ(Act(source), 0) << source;
    }
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{TutorialRoles::NAME}));
    EXPECT_EQ(GetDoc()->GetGame(), before);
    EXPECT_EQ(tutorial.IsRunning(), 0);
}

TEST_F(RoleTutorialTest, OkWaitsWhileComputerPlayersMoveUnlessTheGameWaitsForTheGoAhead)
{
    Choose("Settler");
    AnswerMessage();
    Act("RoleSettler");
    AnswerMessage();
    Act("RandomPlantations");
    for (int frame = 0; frame < MAX_FRAMES && Dialog() == nullptr; ++frame)
    {
        Frame();
    }
    ASSERT_NE(Dialog(), nullptr);
    // The computer players move while the message shows.
    Game& game = *GetDoc()->GetGame();
    const Player* const human = game.GetPlayer(GetDoc()->MainPlayer);
    // Runs on until a computer seat is to move, the state in which "OK" has to be held back.
    for (int frame = 0; frame < MAX_FRAMES && IsLocalTurn(human); ++frame)
    {
        Frame();
    }
    ASSERT_FALSE(IsLocalTurn(human));
    EXPECT_EQ(Act("OK"), 0);
    EXPECT_NE(Dialog(), nullptr);
    // No frame runs between the two clicks, so this flag alone accounts for the change from 0 to
    // 1. It was the Settler's last message, hence the return to the chooser.
    game.awaitingGoAhead = 1;
    EXPECT_EQ(Act("OK"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{TutorialRoles::NAME}));
}

TEST_F(RoleTutorialTest, BackInTheMessageWindowForgetsTheWholeScript)
{
    Choose("Mayor");
    AnswerMessage();
    Act("RoleMayor");
    for (int frame = 0; frame < MAX_FRAMES && Dialog() == nullptr; ++frame)
    {
        Frame();
    }
    ASSERT_NE(Dialog(), nullptr);
    // Steps count from 0, so this is the second message.
    EXPECT_EQ(tutorial.GetStepIndex(), 1);
    EXPECT_EQ(Act("Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{TutorialRoles::NAME}));
    EXPECT_STREQ(tutorial.GetRoleName(), "");
    EXPECT_EQ(tutorial.GetStepIndex(), 0);
    EXPECT_EQ(tutorial.GetStepCount(), 0);
    EXPECT_EQ(tutorial.HasActiveStep(), 0);
    EXPECT_EQ(tutorial.IsMessagePending(), 0);
    EXPECT_EQ(tutorial.IsRunning(), 0);

    // A normal game afterwards knows nothing of it.
    ASSERT_EQ(GetDoc()->StartGame(EditionStandard), 1);
    StandInBoard& board = *static_cast<StandInBoard*>(OpenStandInBoard(&Root()));
    // With the script forgotten there is no step to complete; this call must not start the wait
    // for a message.
    tutorial.SetStepDone();
    for (const char* source : {"Back", "3D", "RoleBuilder"})
    {
        Act(source);
    }
    // Only `refused` is checked, as "Back" and "3D" are no moves and end up in `failed` here.
    EXPECT_EQ(board.refused, std::vector<std::string>{});
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame();
    }
    EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(RoleTutorialTest, LeavingTheTutorialsGameAnyOtherWayEndsItsScript)
{
    struct Case
    {
        const char* how;
        // A plain function pointer suffices because the lambdas capture nothing; each gets the
        // root as its argument.
        void (*leave)(PControl& root);
    };
    const Case cases[] = {
        {"the board closed for the main menu",
         [](PControl& root)
         {
             delete root.GetDescendant(BOARD_2D_NAME);
             new PWindow(&root, "MenuMain", PRect(0, 0, 1024, 768), nullptr);
         }},
        {"another game loaded onto the board",
         [](PControl&)
         {
             // Loading back the game just saved is enough: it ends the script even though the
             // position is the same.
             ASSERT_EQ(GetDoc()->SaveGame("save/other"), 1);
             ASSERT_EQ(GetDoc()->LoadGame("save/other"), 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        Choose("Captain");
        AnswerMessage();
        // The step is done and the next message is awaited when the player leaves.
        Act("RoleCaptain");
        ASSERT_EQ(tutorial.IsMessagePending(), 1);
        c.leave(Root());
        // A single frame has to be enough to end the script. In the menu case there is no board,
        // so the tutorial must notice it from its own OnFrame().
        Frame();
        EXPECT_EQ(tutorial.IsRunning(), 0);
        EXPECT_EQ(tutorial.IsMessagePending(), 0);
        EXPECT_EQ(tutorial.GetStepCount(), 0);
        for (int frame = 0; frame < 30; ++frame)
        {
            Frame();
        }
        EXPECT_EQ(Dialog(), nullptr);
        // Deleting a window shortens the list, so the first entry is taken again each time; a
        // rising index would skip windows.
        while (Root().GetDescendantCount() > 0)
        {
            delete Root().GetDescendants()[0];
        }
    }
}
} // namespace
