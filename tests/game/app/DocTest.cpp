/*
 * Exercises Doc through gtest: which game it owns, what one OnFrame step does to the turn, the
 * delay and the host, how saves and loads behave, and which texts the views get. Most cases share
 * a fixture with a player folder, a recording host and a three-seat game. They set up a turn, mark
 * the game as seen and sent, run OnFrame and then compare a snapshot, the change counter or the
 * recorded host calls. The options are global state, so the fixture puts the defaults back around
 * every case. The hint cases build a position and, for the settler, also try each named move on a
 * copy of the game.
 */
#include "game/app/Doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PInput.h"
#include "Core/PVFS.h"
#include "Core/PWindow.h"
#include "Core/PWindowMgr.h"
#include "game/net/NetHost.h"
#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/ScriptedInput.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
// GetDoc() follows the lifetime of the first document only: a second one neither replaces the
// pointer while it lives nor clears it when it is destroyed.
TEST(DocTest, TheFirstLiveDocumentIsTheApplicationsDocument)
{
    EXPECT_EQ(GetDoc(), nullptr);
    {
        Doc doc;
        EXPECT_EQ(GetDoc(), &doc);
        ASSERT_NE(doc.GetGame(), nullptr);
        {
            Doc second;
            EXPECT_EQ(GetDoc(), &doc);
        }
        EXPECT_EQ(GetDoc(), &doc);
    }
    EXPECT_EQ(GetDoc(), nullptr);
}

TEST(DocTest, SetGameNeitherDeletesNorTakesOver)
{
    // Declared outside the document's scope, so it outlives the document and can be examined after
    // the document is gone.
    Game other;
    {
        Doc doc;
        Game* const own = doc.GetGame();
        doc.SetGame(&other);
        EXPECT_EQ(doc.GetGame(), &other);
        // The own game goes in and out once more, which shows that neither direction of the swap
        // deletes a game. The document is then destroyed while it points at the foreign game and
        // still has its own to delete.
        doc.SetGame(own);
        doc.SetGame(&other);
    }
    // The document deleted only its own game; this one is still whole.
    EXPECT_EQ(other.playerCount, 0);
}

TEST(DocTest, PlantAtTakesOnlyWhatTheRulesAllow)
{
    AITestGame t(3);
    t.SetTurn(1, RoleSettler);
    // Seat 0 chose the role, so seat 1 acts as an ordinary settler without the chooser's
    // privilege.
    t.game->roleChooser = 0;
    t.game->plantationOffer[0] = PlantationCorn;
    t.game->plantationOffer[1] = -1;
    // Counted after the turn is set up, because a started game may already have given the seat
    // tiles; only the difference matters below.
    const int32_t before = t.Seat(1)->GetPlantationCount();
    // Slot 1 holds -1, an empty place in the offer, so the call must leave the estate unchanged.
    t.doc.PlantAt(1, true);
    EXPECT_EQ(t.Seat(1)->GetPlantationCount(), before);
    t.doc.PlantAt(0, false);
    EXPECT_EQ(t.Seat(1)->GetPlantationCount(), before + 1);
    // A count of exactly one also shows that the seat held no corn before, so the new tile is the
    // one from slot 0.
    EXPECT_EQ(t.Seat(1)->CountPlantations(PlantationCorn), 1);
}

// A started three-seat game between computer seats, a player data folder of its own and a host
// that records what the document asks of the application.
class DocFrameTest : public testing::Test
{
protected:
    // Runs after the members are built, so the game has already started by now. Its plantation
    // events are cleared because pending ones would hold the turn, and it is marked as seen so
    // that each case starts without an unseen change.
    void SetUp() override
    {
        *GetOptions() = GameOptions();
        t.game->ClearPlantationEvents();
        t.doc.MarkGameSeen();
    }
    // The options outlive the fixture, so an aiDelay or requireGo set by one case would otherwise
    // reach the next.
    void TearDown() override { *GetOptions() = GameOptions(); }

    // The seat's turn as mayor with one colonist for one empty place: a move without a choice.
    void GiveOnlyPlaceForColonist(int32_t seat)
    {
        t.SetTurn(seat, RoleMayor);
        // Clearing comes before the two additions, which then leave exactly one colonist and one
        // empty place. With a second place or a second colonist there would be something to choose
        // and no automatic move.
        t.ClearSeat(seat);
        t.Seat(seat)->AddPlantation(PlantationCorn);
        t.Seat(seat)->townColonists = 1;
    }
    // Stops a delay left running by an earlier case and starts the next from the options' value.
    void StopDelay(int delay)
    {
        // ResetAiDelay starts the delay from the option, so a zero there leaves none running. The
        // wanted value is written only afterwards: after StopDelay(750), GetAiDelay() stays 0
        // until a move starts a new delay of 750 ms.
        GetOptions()->aiDelay = 0;
        t.doc.ResetAiDelay();
        GetOptions()->aiDelay = delay;
    }
    // The game as it stands has been seen by the views and sent to the other computers.
    void MarkSeenAndSent()
    {
        t.game->ClearPlantationEvents();
        t.doc.MarkGameSeen();
        // A host whose lastSync equals the change counter has nothing to send. The counter is
        // unsigned and lastSync is signed, hence the cast.
        host.lastSync = static_cast<int32_t>(t.game->changeCounter);
        // Emptied last, so whatever the list holds after the next frame was asked for in that
        // frame.
        host.calls.clear();
    }

    // Members are built in this order and destroyed in reverse, so the folder and the host are in
    // place before the document inside t exists and remain until it is gone.
    UserFolder user;
    RecordingHost host;
    AITestGame t{3};
};

TEST_F(DocFrameTest, TheComputerDelayEndsTheTurnOnTheFrameItRunsOut)
{
    struct Case
    {
        int delay;
        float frame;
        int endingFrame;
    };
    // The delay ends on the frame that brings it to zero or below, not on the one after. 750 / 16
    // is 46.9, so the 47th frame ends it; one frame of 750 ms uses it up at once; 32 ms takes
    // exactly two frames of 16.
    const Case cases[] = {{750, 16.0f, 47}, {750, 750.0f, 1}, {32, 16.0f, 2}};
    for (const Case& c : cases)
    {
        GetOptions()->aiDelay = c.delay;
        t.doc.ResetAiDelay();
        // Set before the frames run, so that finding it cleared shows the end of the delay also
        // left the Guesthouse mode.
        t.doc.GuesthouseMode = true;
        int frames = 0;
        // The limit of 1000 frames keeps a delay that never runs out from hanging the test; the
        // count check then fails instead.
        while (t.doc.GetAiDelay() != 0 && frames < 1000)
        {
            t.doc.OnFrame(c.frame);
            ++frames;
        }
        EXPECT_EQ(frames, c.endingFrame) << c.delay << " ms in frames of " << c.frame;
        EXPECT_FALSE(t.doc.GuesthouseMode);
    }
}

TEST_F(DocFrameTest, ARemoteSeatsTurnIsNeverEndedHere)
{
    t.SetTurn(1, RoleMayor);
    t.Seat(1)->SetSeatType(SeatRemoteHuman);
    t.doc.ResetAiDelay();
    // The counter is compared as well as the seat, since a step could change the game without
    // passing the turn.
    const uint32_t counter = t.game->changeCounter;
    for (int frame = 0; frame < 5; ++frame)
    {
        t.doc.OnFrame(1000.0f);
    }
    EXPECT_EQ(t.game->currentPlayer, t.Seat(1));
    EXPECT_EQ(t.game->changeCounter, counter);
    EXPECT_EQ(t.doc.GetAiDelay(), 0);
}

TEST_F(DocFrameTest, NothingMovesWhileThePlayerMustGiveTheGoAhead)
{
    t.game->awaitingGoAhead = 1;
    t.doc.ResetAiDelay();
    const uint32_t counter = t.game->changeCounter;
    t.doc.OnFrame(5000.0f);
    // The delay still has its full starting value: time spent waiting for the go-ahead is not
    // taken off it, even by a frame of five seconds.
    EXPECT_EQ(t.doc.GetAiDelay(), GetOptions()->aiDelay);
    EXPECT_EQ(t.game->changeCounter, counter);
}

TEST_F(DocFrameTest, PendingPlantationEventsHoldTheTurnButAChangedGameIsStillSent)
{
    // An event the views have not shown yet stops the delay from counting, but not the sending:
    // the game still differs from what the host last sent, so the first frame asks for one send.
    t.game->AddPlantationEvent(0, -1, 0);
    t.doc.ResetAiDelay();
    t.doc.OnFrame(5000.0f);
    EXPECT_EQ(t.doc.GetAiDelay(), GetOptions()->aiDelay);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"send"}));
    host.calls.clear();
    // Done by hand, as the recording host only notes the call. With the counters equal, the second
    // frame has nothing to send although the event is still pending.
    host.lastSync = static_cast<int32_t>(t.game->changeCounter);
    t.doc.OnFrame(5000.0f);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DocFrameTest, ComputerSeatsMoveOnlyUnderABoardWindow)
{
    BareApp app;
    const uint32_t counter = t.game->changeCounter;
    t.doc.OnFrame(16.0f);
    EXPECT_EQ(t.game->changeCounter, counter) << "no board window is active";
    // A window alone is not enough: with the options menu as the active window the computer seats
    // still wait. The board opened after it becomes the active one and lets them move.
    new PWindow(app.GetWindowMgr(), "MenuOptions", PVector2::ZERO, nullptr);
    t.doc.OnFrame(16.0f);
    EXPECT_EQ(t.game->changeCounter, counter) << "a menu is active";

    new PWindow(app.GetWindowMgr(), "SelvanBoard", PVector2::ZERO, nullptr);
    t.doc.OnFrame(16.0f);
    // Read through the document, so the check is on whatever game the step leaves there.
    EXPECT_NE(t.doc.GetGame()->changeCounter, counter);
    EXPECT_FALSE(t.doc.BotLock);
}

TEST_F(DocFrameTest, AFailingComputerPlayerIsReportedAndItsSeatTakesTheSimplestMove)
{
    BareApp app;
    new PWindow(app.GetWindowMgr(), "SelvanBoard", PVector2::ZERO, nullptr);
    // More corn than the game has: every copy the look-ahead makes of this game is refused.
    t.game->goodsSupply[GoodCorn] = 120;
    // Phase -1 is the choice of a role, so the simplest move here is to take one. The seat on turn
    // is fixed too, because roleTaker must name seat 0 afterwards.
    ASSERT_EQ(t.game->phase, -1);
    ASSERT_EQ(t.game->currentPlayer, t.Seat(0));
    // Capturing starts before the frame and ends when the text is fetched. The failure has to be
    // visible in that text, as the exception itself must not leave OnFrame.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(t.doc.OnFrame(16.0f));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("computer player"), std::string::npos) << report;
    // The failed look-ahead must leave the document with its own game, not with one of the copies
    // it tried to make.
    EXPECT_EQ(t.doc.GetGame(), t.game);
    // The first card on the table.
    EXPECT_EQ(t.game->phase, RoleSettler);
    EXPECT_EQ(t.game->roleTaker[RoleSettler], 0);
}

TEST_F(DocFrameTest, AHeadlessStepFallsBackOnTheSimplestMoveAsTheFrameDoes)
{
    // More corn than the game has: every copy the look-ahead makes of this game is refused.
    t.game->goodsSupply[GoodCorn] = 120;
    testing::internal::CaptureStderr();
    // EXPECT_NO_THROW takes a statement and yields no value, so the result is stored from inside
    // it. Starting at false makes a throw fail the next check as well.
    bool stepped = false;
    EXPECT_NO_THROW(stepped = StepMatch(t.doc));
    EXPECT_TRUE(stepped);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("computer player"), std::string::npos) << report;
    EXPECT_EQ(t.game->phase, RoleSettler);
    EXPECT_EQ(t.game->roleTaker[RoleSettler], 0);
}

TEST_F(DocFrameTest, HoldingShiftKeepsComputerSeatsWaiting)
{
    BareApp app;
    ScriptedInput input;
    input.CreateKeybDevice(PID_BUFFERED);
    PCore::GetInstance().SetInput(&input);
    // This window counts as a board too: once Shift is up, the computer seat moves under it.
    new PWindow(app.GetWindowMgr(), "Menu3D", PVector2::ZERO, nullptr);
    const uint32_t counter = t.game->changeCounter;
    input.Keyboard()->Press(PInput::KEY_RSHIFT);
    // A scripted key press reaches the readers of the input only with the next update, so each
    // press or release is followed by one before the frame runs.
    input.UpdateData();
    t.doc.OnFrame(16.0f);
    EXPECT_TRUE(t.doc.BotLock);
    EXPECT_EQ(t.doc.GetGame()->changeCounter, counter);

    input.Keyboard()->Release(PInput::KEY_RSHIFT);
    input.UpdateData();
    t.doc.OnFrame(16.0f);
    EXPECT_FALSE(t.doc.BotLock);
    EXPECT_NE(t.doc.GetGame()->changeCounter, counter);
    // The input object is local to this case, so the core has to let go of it before it is
    // destroyed.
    PCore::GetInstance().SetInput(nullptr);
    PCore::Shutdown();
}

// Only a game under way ends with its lost session: in the lobby the new-game screen tells of it
// and stays.
TEST_F(DocFrameTest, ALostSessionEndsAGameUnderWayAndNothingMovesMeanwhile)
{
    // A game is under way when it has started or when its building draft runs; with both at 0 it
    // is still in the lobby. The last case keeps a running game whose session holds, to show that
    // being under way does not end it by itself.
    const struct
    {
        const char* what;
        bool lost;
        int32_t started;
        int32_t draft;
        bool ended;
    } cases[] = {
        {"lost while the game runs", true, 1, 0, true},
        {"lost in the building draft", true, 0, 1, true},
        {"lost in the lobby", true, 0, 0, false},
        {"a running game whose session holds", false, 1, 0, false},
    };
    for (const auto& c : cases)
    {
        // A game and a recorder for each case, since an ended game has lost its players and could
        // not serve the next one.
        AITestGame game(3);
        RecordingHost recorder;
        game.doc.SessionLost = c.lost;
        game.doc.SidePanelOpen = true;
        game.doc.MainPlayer = 2;
        game.game->started = c.started;
        game.game->draftLayout = c.draft;
        // A move without a choice: a frame step would make it and send it.
        game.SetTurn(1, RoleMayor);
        game.ClearSeat(1);
        game.Seat(1)->AddPlantation(PlantationCorn);
        game.Seat(1)->townColonists = 1;
        const uint32_t counter = game.game->changeCounter;
        // Only the lost cases run a frame. With the session intact the same frame would play the
        // forced move, and the counter and the calls would change for that reason.
        if (c.lost)
        {
            game.doc.OnFrame(16.0f);
            EXPECT_EQ(game.game->changeCounter, counter) << c.what;
            EXPECT_TRUE(recorder.calls.empty()) << c.what;
        }
        game.doc.EndLostGame();
        // The flag survives only where the loss was not acted on. In the lobby it is true &&
        // !false, so it stays set for the new-game screen; in the two ended cases it is cleared,
        // and in the last one it was never set.
        EXPECT_EQ(game.doc.SessionLost, c.lost && !c.ended) << c.what;
        EXPECT_EQ(recorder.calls,
                  c.ended ? std::vector<std::string>{"close"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(game.doc.SidePanelOpen, !c.ended) << c.what;
        EXPECT_EQ(game.doc.MainPlayer, c.ended ? 0 : 2) << c.what;
        // Ending the game empties it of players and returns the view to seat 0, where the other
        // cases keep three players and seat 2.
        EXPECT_EQ(game.game->playerCount, c.ended ? 0 : 3) << c.what;
    }
}

TEST_F(DocFrameTest, APersonsMoveGoesOutInTheFrameItIsMadeWhileTheDelayRuns)
{
    GetOptions()->aiDelay = 750;
    host.network = true;
    // Taken before the change below, so that MarkChanged puts the counter ahead of the last sync
    // and the next frame has something to send.
    host.lastSync = static_cast<int32_t>(t.game->changeCounter);
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    t.SetTurn(0, RoleTrader);
    // The person's click changed the game and started the delay that ends the turn.
    t.game->MarkChanged();
    t.doc.ResetAiDelay();
    // 16 of 750 ms have passed, so the turn cannot end in this frame and the one send is for the
    // person's own move.
    t.doc.OnFrame(16.0f);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"send"}));
    EXPECT_EQ(t.game->currentPlayer, t.Seat(0)) << "the turn still waits for the delay";

    host.calls.clear();
    host.lastSync = static_cast<int32_t>(t.game->changeCounter);
    t.doc.OnFrame(16.0f);
    EXPECT_TRUE(host.calls.empty()) << "an unchanged game is not sent again";
    // Longer than what is left of the 750 ms, so this single frame ends the turn. That is a new
    // change and goes out in the same frame.
    t.doc.OnFrame(1000.0f);
    EXPECT_NE(t.game->currentPlayer, t.Seat(0));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"send"})) << "the end of the turn goes out too";
}

TEST_F(DocFrameTest, InANetworkGameTheGoAheadWaitNeverHoldsTheGame)
{
    BareApp app;
    new PWindow(app.GetWindowMgr(), "SelvanBoard", PVector2::ZERO, nullptr);
    GetOptions()->requireGo = 1;
    struct Case
    {
        const char* move;
        bool network;
        int32_t waits;
    };
    // Each kind of move runs once alone and once in a network game. Only the network flag differs
    // within a pair, so it alone decides whether the go-ahead wait appears.
    const Case cases[] = {{"placed colonists", false, 1},
                          {"placed colonists", true, 0},
                          {"traded", false, 1},
                          {"traded", true, 0}};
    for (const Case& c : cases)
    {
        host.network = c.network;
        // No turn of an earlier case is left waiting for its delay.
        GetOptions()->aiDelay = 0;
        t.doc.ResetAiDelay();
        // One millisecond is used up by any frame of 16 ms, so a turn that waits for its delay
        // ends in the next frame.
        GetOptions()->aiDelay = 1;
        t.game->awaitingGoAhead = 0;
        t.game->skipGoAhead = 0;
        if (std::string(c.move) == "placed colonists")
        {
            GiveOnlyPlaceForColonist(1);
        }
        else
        {
            // The computer seat's turn as a trader passes the turn on to the next seat.
            t.SetTurn(1, RoleTrader);
            t.game->roleChooser = 0;
            // One barrel gives the trader something to sell.
            t.Seat(1)->goods[GoodCorn] = 1;
        }
        t.game->ClearPlantationEvents();
        t.doc.MarkGameSeen();
        const std::vector<int64_t> before = Snapshot(*t.game);
        // The move and the end of the turn may fall in different frames, so up to four are run.
        // The loop stops at the first wait, since nothing moves after it.
        for (int frame = 0; frame < 4 && t.game->awaitingGoAhead == 0; ++frame)
        {
            t.doc.OnFrame(16.0f);
        }
        // Without this a game that never moved would pass the network cases, where no wait is
        // expected.
        ASSERT_NE(Snapshot(*t.game), before) << c.move;
        EXPECT_EQ(t.game->awaitingGoAhead, c.waits)
            << c.move << (c.network ? " in a network game" : " alone");
    }
}

TEST_F(DocFrameTest, AMoveGoesToThePeersInTheFrameItIsMade)
{
    BareApp app;
    new PWindow(app.GetWindowMgr(), "SelvanBoard", PVector2::ZERO, nullptr);
    host.network = true;
    struct Case
    {
        const char* move;
        bool automatic;
    };
    // The computer's turn comes first: the freshly started game has it choose a role.
    const Case cases[] = {{"a computer's turn", false}, {"an automatic placement", true}};
    for (const Case& c : cases)
    {
        // With no delay running the step is free to act at once, and 750 ms is long enough that a
        // delay started by the move cannot also end the turn in a frame of 16.
        StopDelay(750);
        if (c.automatic)
        {
            GiveOnlyPlaceForColonist(1);
        }
        MarkSeenAndSent();
        const std::vector<int64_t> before = Snapshot(*t.game);
        // This one frame has to make the move and send it. The list must then hold exactly one
        // send, not one for each change within the move.
        t.doc.OnFrame(16.0f);
        ASSERT_NE(Snapshot(*t.game), before) << c.move;
        EXPECT_EQ(host.calls, (std::vector<std::string>{"send"})) << c.move;
    }
}

TEST_F(DocFrameTest, AnotherComputersSeatGetsNoAutomaticMoveHere)
{
    host.network = true;
    struct Case
    {
        const char* situation;
        int32_t seatType;
        bool moves;
    };
    // Each situation leaves no choice, and only the seat type differs within a pair. For a remote
    // person the move has to come from that person's computer; made here as well, it would change
    // the game twice.
    const Case cases[] = {{"one colonist, one place", SeatAiProfessional, true},
                          {"one colonist, one place", SeatRemoteHuman, false},
                          {"one kind of goods to keep", SeatAiProfessional, true},
                          {"one kind of goods to keep", SeatRemoteHuman, false}};
    for (const Case& c : cases)
    {
        // No board window is opened in this case, so computer seats do not think here and any
        // change comes from the automatic move.
        StopDelay(750);
        if (std::string(c.situation) == "one colonist, one place")
        {
            GiveOnlyPlaceForColonist(1);
        }
        else
        {
            t.SetTurn(1, RoleCaptain);
            t.ClearSeat(1);
            // The captain's storage step, with three barrels of a single kind: there is only one
            // kind to keep, so nothing is left to choose.
            t.game->storageStep = 1;
            t.Seat(1)->goods[GoodSugar] = 3;
        }
        t.Seat(1)->SetSeatType(c.seatType);
        MarkSeenAndSent();
        const std::vector<int64_t> before = Snapshot(*t.game);
        t.doc.OnFrame(16.0f);
        const std::string which =
            std::string(c.situation) + " for seat type " + std::to_string(c.seatType);
        EXPECT_EQ(Snapshot(*t.game) != before, c.moves) << which;
        // An automatic move starts the delay that ends the turn, so about 750 ms show after a
        // move. Where none is made the delay stays at 0 and nothing is sent.
        EXPECT_EQ(t.doc.GetAiDelay() != 0, c.moves) << which;
        EXPECT_EQ(host.calls.size(), c.moves ? 1u : 0u) << which;
    }
}

TEST_F(DocFrameTest, WithTheGoAheadOnAComputersAutomaticPlacementWaitsInItsFrame)
{
    GetOptions()->requireGo = 1;
    struct Case
    {
        int32_t seatType;
        bool tutorial;
        int32_t waits;
    };
    // The wait needs both a computer seat and a game outside the tutorial; the second and third
    // cases each take away one of the two.
    const Case cases[] = {
        {SeatAiBeginner, false, 1}, {SeatLocalHuman, false, 0}, {SeatAiBeginner, true, 0}};
    for (const Case& c : cases)
    {
        host.tutorial = c.tutorial;
        t.game->awaitingGoAhead = 0;
        // Put back to none, so that a selection found after the frame was made by this placement.
        t.doc.SelectedOpponent = -1;
        StopDelay(1);
        GiveOnlyPlaceForColonist(1);
        t.Seat(1)->SetSeatType(c.seatType);
        MarkSeenAndSent();
        t.doc.OnFrame(16.0f);
        const std::string which =
            "seat type " + std::to_string(c.seatType) + (c.tutorial ? " in the tutorial" : "");
        // The colonist has left the town, so the placement did happen and the checks below are
        // about its consequences.
        ASSERT_EQ(t.Seat(1)->townColonists, 0) << which;
        EXPECT_EQ(t.game->awaitingGoAhead, c.waits) << which;
        // The mark does not outlast the frame, so it cannot cause another wait later.
        EXPECT_EQ(t.game->autoPlacedForAi, 0) << which;
        // A computer's placement selects that seat for the view, even in the tutorial where no
        // wait follows; a local person's does not.
        EXPECT_EQ(t.doc.SelectedOpponent, c.seatType == SeatLocalHuman ? -1 : 1) << which;
        // The delay of one millisecond would end the turn now unless the game waits.
        t.doc.OnFrame(16.0f);
        EXPECT_EQ(t.game->currentPlayer == t.Seat(1), c.waits == 1) << which;
    }
}

TEST_F(DocFrameTest, TheGoAheadWaitComesOnceAComputersTurnPassesNotWhileItActs)
{
    BareApp app;
    new PWindow(app.GetWindowMgr(), "SelvanBoard", PVector2::ZERO, nullptr);
    GetOptions()->requireGo = 1;
    struct Case
    {
        bool skip;
        int32_t waits;
    };
    const Case cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases)
    {
        StopDelay(750);
        t.game->awaitingGoAhead = 0;
        // Three kinds of goods and room for one barrel: the computer seat discards one kind a
        // turn and stays on turn until it may keep what is left.
        t.SetTurn(1, RoleCaptain);
        t.ClearSeat(1);
        t.game->storageStep = 1;
        for (const int32_t good : {GoodCorn, GoodIndigo, GoodSugar})
        {
            t.Seat(1)->goods[good] = 1;
        }
        // Set before the frames run. It asks for one wait to be left out, and that wait comes only
        // when the turn passes.
        t.game->skipGoAhead = c.skip ? 1 : 0;
        MarkSeenAndSent();
        // The first frame goes from three kinds to two, still more than the one barrel allowed, so
        // the seat stays on turn. A wait here would interrupt it in the middle of its own
        // discards.
        t.doc.OnFrame(16.0f);
        ASSERT_EQ(t.game->currentPlayer, t.Seat(1)) << "the seat still has goods to discard";
        EXPECT_EQ(t.game->awaitingGoAhead, 0) << "the same seat acts on";
        EXPECT_EQ(t.game->skipGoAhead, c.skip ? 1 : 0) << "kept for the end of the turn";

        // The second frame leaves one kind, which may be kept, so the turn passes. This is where
        // the wait comes, or where the skip is used up; in both cases skipGoAhead ends at 0.
        t.doc.OnFrame(16.0f);
        ASSERT_NE(t.game->currentPlayer, t.Seat(1)) << "the seat kept its last good";
        EXPECT_EQ(t.game->awaitingGoAhead, c.waits) << (c.skip ? "skipped" : "not skipped");
        EXPECT_EQ(t.game->skipGoAhead, 0);
    }
}

TEST_F(DocFrameTest, TheGameWaitsForThePersonOnlyWhileNothingButHisMoveEndsHisTurn)
{
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    struct Case
    {
        const char* situation;
        std::function<void()> change;
        bool waits;
    };
    // A change is applied after a frame in which the game did wait. The game goes on waiting only
    // if nothing changed or if a go-ahead is due; a running delay, a spent pick, an unshown event
    // or a computer's turn each mean that it will move by itself.
    const Case cases[] = {
        {"nothing changed", [] {}, true},
        {"his pick starts the delay that ends his turn", [this] { t.doc.PlantAt(0, true); }, false},
        {"nothing is left for him to take", [this] { t.game->plantationTaken = 1; }, false},
        {"his pick still to be shown", [this] { t.game->AddPlantationEvent(0, -1, 0); }, false},
        {"a computer seat's turn", [this] { t.SetTurn(1, RoleSettler); }, false},
        {"a computer seat waits for his go-ahead",
         [this]
         {
             t.SetTurn(1, RoleSettler);
             t.game->awaitingGoAhead = 1;
         },
         true},
    };
    for (const Case& c : cases)
    {
        // Every case starts again from the same open settler's turn, undoing what the change
        // before it left: the delay, the go-ahead, the taken flag and the empty slot.
        StopDelay(750);
        t.game->awaitingGoAhead = 0;
        t.SetTurn(0, RoleSettler);
        t.game->plantationTaken = 0;
        t.game->plantationOffer[0] = PlantationCorn;
        MarkSeenAndSent();
        t.doc.OnFrame(16.0f);
        // Asserted first, so that an answer of false below can only come from the change.
        ASSERT_TRUE(t.doc.WaitsForPerson()) << "his turn to settle, before " << c.situation;

        c.change();
        t.doc.OnFrame(16.0f);
        EXPECT_EQ(t.doc.WaitsForPerson(), c.waits) << c.situation;
    }
    // No frame follows this change. The answer must not rest on a step that ran before it, since
    // the next step may still act on the change.
    t.game->MarkChanged();
    EXPECT_FALSE(t.doc.WaitsForPerson()) << "a change the last step has not seen";
}

TEST_F(DocFrameTest, APickThatLeavesTheForestChoiceOpenStartsNoDelay)
{
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    for (const bool forestHouse : {false, true})
    {
        SCOPED_TRACE(forestHouse ? "with a Forest House" : "without a Forest House");
        StopDelay(750);
        t.SetTurn(0, RoleSettler);
        // Removes the tile and the building of the pass before, so that the Forest House is the
        // only difference between the two.
        t.ClearSeat(0);
        if (forestHouse)
        {
            // The last argument is the number of colonists in the building; the choice depends on
            // a staffed one.
            t.GiveBuilding(0, ForestHouse, 1);
        }
        t.game->plantationTaken = 0;
        t.game->plantationOffer[0] = PlantationCorn;
        t.doc.PlantAt(0, true);
        EXPECT_EQ(t.game->forestChoicePending, forestHouse ? 1 : 0);
        // The delay would end his turn before he could choose the forest.
        EXPECT_EQ(t.doc.GetAiDelay(), forestHouse ? 0 : 750);
    }
}

TEST_F(DocFrameTest, AfterThePersonsMoveTheGameWaitsForHimOnlyOnceHisTurnComesBack)
{
    BareApp app;
    new PWindow(app.GetWindowMgr(), "SelvanBoard", PVector2::ZERO, nullptr);
    // As in the tutorial: no go-ahead between the computer seats' moves.
    GetOptions()->requireGo = 0;
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    StopDelay(750);
    t.SetTurn(0, RoleSettler);
    t.game->plantationTaken = 0;
    t.game->plantationOffer[0] = PlantationCorn;
    MarkSeenAndSent();
    t.doc.PlantAt(0, true);
    bool passed = false;
    int frames = 0;
    // The loop ends once the turn has left seat 0 and the game waits for him again. The limit of
    // 200 frames turns a game that gets stuck into a failed assertion.
    for (; frames < 200 && !(passed && t.doc.WaitsForPerson()); ++frames)
    {
        // After the turn has passed, the loop condition already rules out a wait. This check
        // therefore matters before that, while his own move is still being finished.
        EXPECT_FALSE(t.doc.WaitsForPerson()) << "frame " << frames;
        passed = passed || t.game->currentPlayer != t.Seat(0);
        // As the board's frame: the step, then the new tiles shown.
        t.doc.OnFrame(100.0f);
        // Computer settlers add plantation events of their own. Left pending they would hold every
        // later turn, and his would not come back.
        MarkSeenAndSent();
    }
    ASSERT_TRUE(passed && t.doc.WaitsForPerson()) << "his turn never came back";
    EXPECT_EQ(t.game->currentPlayer, t.Seat(0));
    const std::vector<int64_t> waiting = Snapshot(*t.game);
    // More than the 750 ms of a full delay, so a delay left running would end his turn in this
    // frame and show in the snapshot.
    t.doc.OnFrame(1000.0f);
    EXPECT_EQ(Snapshot(*t.game), waiting) << "a step moved on a game that waits for the person";
    EXPECT_TRUE(t.doc.WaitsForPerson());
}

TEST_F(DocFrameTest, AChangeCounterPastTheSignedRangeStillReadsAsChanged)
{
    // The largest signed 32-bit value. One more is 0x80000000, which is negative when read as
    // signed, so a test for "greater than the seen value" would miss the change; a test for
    // "different" does not.
    t.game->changeCounter = 0x7FFFFFFFu;
    t.doc.MarkGameSeen();
    EXPECT_FALSE(t.doc.HasGameChanged());
    t.game->MarkChanged();
    EXPECT_TRUE(t.doc.HasGameChanged());
}

// A game in play comes back from its save field by field, seat by seat, whatever was played after
// the save.
TEST_F(DocFrameTest, ASavedGameInPlayLoadsBackWhole)
{
    // Forty moves take the game well away from its start, so fields left at their starting values
    // by a load would show in the comparison.
    for (int move = 0; move < 40; ++move)
    {
        ASSERT_EQ(t.game->PlaySimplestMove(), 1) << "move " << move;
    }
    // Changed by hand along with the results flag, so both have to come from the file and not from
    // replaying the moves.
    t.Seat(1)->doubloons += 5;
    t.game->resultsEntered = 1;
    // The change counter belongs to the running program: a loaded game counts from 0.
    t.game->changeCounter = 0;
    const std::vector<int64_t> saved = Snapshot(*t.game);
    ASSERT_EQ(t.doc.SaveGame("save/whole.sav"), 1);
    for (int move = 0; move < 15; ++move)
    {
        ASSERT_EQ(t.game->PlaySimplestMove(), 1) << "move after the save " << move;
    }
    t.game->resultsEntered = 0;
    // Makes sure that the moves after the save did change something; otherwise a load that does
    // nothing would pass.
    ASSERT_NE(Snapshot(*t.game), saved);
    ASSERT_EQ(t.doc.LoadGame("save/whole.sav"), 1);
    // Read through the document and not through t.game, so the check is on the game the load left
    // there.
    EXPECT_EQ(Snapshot(*t.doc.GetGame()), saved);
    EXPECT_EQ(t.doc.GetGame()->resultsEntered, 1);
}

TEST_F(DocFrameTest, AFailedLoadLeavesTheGameAsItWas)
{
    ASSERT_EQ(t.doc.SaveGame("save/good.sav"), 1);
    const std::string saved = ReadBytes(user / "save/good.sav");
    // The first half of a good save starts out readable and then breaks off, so the failure comes
    // only after part of the game has been read.
    WriteBytes(user / "save/cut.sav", saved.substr(0, saved.size() / 2));

    Game* const before = t.doc.GetGame();
    const int history = before->logHistory.GetCount();
    const uint32_t counter = before->changeCounter;
    // With an empty log, a load that cleared the history before failing would go unnoticed.
    ASSERT_GT(history, 0);
    // An archive that lists a save but yields no bytes for it.
    auto* const archive = new MemoryArchive;
    archive->Put("save/listed.sav", MemoryArchive::NO_DATA);
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    // Three ways to fail: a file that ends early, one that does not exist, and one that is listed
    // but has no data. In each the document must keep the same Game object, log and counter.
    for (const char* path : {"save/cut.sav", "save/missing.sav", "save/listed.sav"})
    {
        EXPECT_EQ(t.doc.LoadGame(path), 0) << path;
        EXPECT_EQ(t.doc.GetGame(), before);
        EXPECT_EQ(before->logHistory.GetCount(), history);
        EXPECT_EQ(before->changeCounter, counter);
    }
    // Takes the core down with the added archive, so that the cases after this one do not find its
    // entry.
    PCore::Shutdown();
}

TEST_F(DocFrameTest, ALoadedGameGetsValidViewSeats)
{
    ASSERT_EQ(t.doc.SaveGame("save/good.sav"), 1);
    // Seat 4 exists in a game of five but not in this one, whose seats are 0 to 2. Kept after the
    // load, these values would point the views past the last player.
    t.doc.MainPlayer = 4;
    t.doc.SelectedIsland = 4;
    t.doc.SelectedOpponent = 4;
    t.doc.SetSelectedGood(1, 3);
    t.doc.SidePanelOpen = true;
    ASSERT_EQ(t.doc.LoadGame("save/good.sav"), 1);
    const Game& game = *t.doc.GetGame();
    EXPECT_EQ(game.playerCount, 3);
    // With computer seats only there is no local person to open on, so the view falls back to seat
    // 0.
    EXPECT_EQ(t.doc.MainPlayer, 0);
    EXPECT_FALSE(t.doc.SidePanelOpen) << "the 3D screen's side panel stays open";
    EXPECT_EQ(t.doc.SelectedIsland, -1);
    EXPECT_EQ(t.doc.SelectedOpponent, -1);
    EXPECT_EQ(t.doc.GetSelectedGood(1), -1);
    EXPECT_EQ(t.doc.GamePlayer, ListIndexOf(game.players, game.currentPlayer));
    EXPECT_EQ(game.GetPlayer(3), nullptr);
}

// Several people at one computer: a game opens on the first of their seats, whoever's turn it is,
// until the frame step follows the person on turn.
TEST_F(DocFrameTest, AStartedOrLoadedGameOpensOnTheFirstLocalPersonsSeat)
{
    const struct
    {
        std::vector<int32_t> seats;
        int main;
    } cases[] = {
        {{SeatAiProfessional, SeatLocalHuman, SeatLocalHuman}, 1},
        {{SeatLocalHuman, SeatAiBeginner, SeatLocalHuman, SeatLocalHuman}, 0},
        {{SeatAiAmateur, SeatAiAmateur, SeatRemoteHuman, SeatLocalHuman, SeatLocalHuman}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seats.size() << " seats");
        // Fetched anew in each pass, because the pass before it ended with a load.
        Game& game = *t.doc.GetGame();
        game.Reset();
        for (size_t seat = 0; seat < c.seats.size(); ++seat)
        {
            auto* const player = new Player(static_cast<int32_t>(seat), "Seat");
            player->SetSeatType(c.seats[seat]);
            game.AddPlayer(player);
        }
        // Wrong on purpose in every case: out of range for three or four seats, and in the game of
        // five a local person's seat but not the first, which is 3.
        t.doc.MainPlayer = 4;
        t.doc.SidePanelOpen = true;
        ASSERT_EQ(t.doc.StartGame(EditionStandard), 1);
        EXPECT_EQ(t.doc.MainPlayer, c.main) << "started";
        EXPECT_EQ(t.doc.GamePlayer, ListIndexOf(game.players, game.currentPlayer)) << "started";
        EXPECT_FALSE(t.doc.SidePanelOpen) << "started";

        ASSERT_EQ(t.doc.SaveGame("save/people.sav"), 1);
        t.doc.MainPlayer = 4;
        // Cleared along with the main seat, so that both values found after the load were set by
        // it.
        t.doc.GamePlayer = -1;
        ASSERT_EQ(t.doc.LoadGame("save/people.sav"), 1);
        const Game& loaded = *t.doc.GetGame();
        EXPECT_EQ(t.doc.MainPlayer, c.main) << "loaded";
        EXPECT_EQ(t.doc.GamePlayer, ListIndexOf(loaded.players, loaded.currentPlayer)) << "loaded";
    }
}

TEST_F(DocFrameTest, ASaveKeepsWhetherTheResultsWereEnteredAndOlderSavesStillLoad)
{
    t.game->resultsEntered = 1;
    ASSERT_EQ(t.doc.SaveGame("save/entered.sav"), 1);
    t.game->resultsEntered = 0;
    ASSERT_EQ(t.doc.SaveGame("save/open.sav"), 1);
    const std::string open = ReadBytes(user / "save/open.sav");
    // The flag is the last byte of the file. The cuts below rely on this: removing one byte
    // removes the flag and nothing else.
    ASSERT_EQ(open.back(), '\0');
    // A save from before the flag ends with the log; a finished game among them had its results
    // entered when it ended.
    WriteBytes(user / "save/older.sav", open.substr(0, open.size() - 1));
    // The game is over while its flag is still 0. With the flag cut off, the load has only the
    // finished state to go by and must answer 1, where the unfinished older save gives 0.
    t.game->gameOver = 1;
    ASSERT_EQ(t.doc.SaveGame("save/finished.sav"), 1);
    const std::string finished = ReadBytes(user / "save/finished.sav");
    WriteBytes(user / "save/older-finished.sav", finished.substr(0, finished.size() - 1));
    // The flag may be 0 or 1; a 2 in its place makes the whole load fail.
    WriteBytes(user / "save/damaged.sav", open.substr(0, open.size() - 1) + '\x02');

    const std::pair<const char*, int32_t> loads[] = {{"save/entered.sav", 1},
                                                     {"save/open.sav", 0},
                                                     {"save/older.sav", 0},
                                                     {"save/older-finished.sav", 1}};
    for (const auto& [path, entered] : loads)
    {
        ASSERT_EQ(t.doc.LoadGame(path), 1) << path;
        EXPECT_EQ(t.doc.GetGame()->resultsEntered, entered) << path;
    }
    EXPECT_EQ(t.doc.LoadGame("save/damaged.sav"), 0);
    // The failed load kept the game from the last good one, whose flag is 1, so the 0 below is the
    // work of Reset.
    t.doc.GetGame()->Reset();
    EXPECT_EQ(t.doc.GetGame()->resultsEntered, 0);
}

TEST_F(DocFrameTest, SavingMakesTheSavesFolderAndReportsAFailure)
{
    EXPECT_FALSE(std::filesystem::exists(user / "save"));
    EXPECT_EQ(t.doc.SaveGame("save/first.sav"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(user / "save/first.sav"));
    // Only the saves folder itself is made on demand. Deeper folders are not, so the file cannot
    // be opened and the result is 0.
    EXPECT_EQ(t.doc.SaveGame("save/no/such/folder.sav"), 0);
}

TEST_F(DocFrameTest, APlayerFolderThatCannotBeMadeFailsItsWritesAndNothingGoesElsewhere)
{
    // A regular file where the player's data folder would be made: not even the superuser can
    // make a folder inside it.
    TempFolder work;
    WriteBytes(work / "blocker", "file");
    setenv("XDG_DATA_HOME", (work / "blocker").c_str(), 1);
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is moved to an otherwise empty place, so that a file written to a
    // relative path as a fallback would turn up beside the blocker.
    std::filesystem::current_path(work.Path());
    t.doc.HighScores.Insert("Ann", 40, 1, 3, 0);
    // Both results are kept in variables so that the working folder can be put back before
    // anything is checked and before the temporary folder goes away.
    const int scores = t.doc.SaveHighScores();
    const int game = t.doc.SaveGame("save/game.sav");
    std::filesystem::current_path(before);
    EXPECT_EQ(scores, 0);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(std::filesystem::directory_iterator(work.Path())->path().filename(), "blocker");
    // One entry in all, which the check above names as the blocker, so neither write left a file
    // here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the working folder took a file";
}

TEST(DocTextTest, ChatLinesAreTheLastOnesOrAWindowOfThem)
{
    Doc doc;
    for (const char* line : {"one", "two", "three"})
    {
        doc.AddChatLine(line);
    }
    struct Case
    {
        int count;
        int first;
        const char* text;
    };
    const Case cases[] = {{35, -1, "one\ntwo\nthree\n"},
                          {1, -1, "three\n"},
                          {1, 0, "one\ntwo\n"},
                          {1, -7, "one\ntwo\n"},
                          {5, 3, ""}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(doc.GetChatText(c.count, c.first), c.text) << c.count << ", " << c.first;
    }
}

TEST(DocTextTest, TheChatKeepsItsNewestLinesWhateverAddsThem)
{
    Doc doc;
    for (int i = 0; i < NetHost::CHAT_HISTORY_LINES + 2; ++i)
    {
        doc.AddChatLine(std::to_string(i).c_str());
    }
    EXPECT_EQ(doc.ChatLines.GetCount(), NetHost::CHAT_HISTORY_LINES);
    EXPECT_STREQ(*doc.ChatLines.GetHead(), "2");
}

TEST(DocTextTest, LogTextScrolledPastTheEndShowsTheLastLines)
{
    Doc doc;
    for (int i = 0; i < 10; ++i)
    {
        CString line;
        line.Format("line %d", i);
        doc.GetGame()->AddLogLine(line);
    }
    EXPECT_STREQ(doc.GetLogWindowText(8, 5, nullptr), "line 5\nline 6\nline 7\nline 8\nline 9\n");
    EXPECT_STREQ(doc.GetLogWindowText(-3, 2, nullptr), "line 0\nline 1\n");
}

using DocWrapTest = RecordingFixture;

TEST_F(DocWrapTest, WrappedLogLinesAreCutFromTheFrontToTheViewsLines)
{
    Doc doc;
    for (const char* line : {"one two three four", "five six seven eight", "nine ten eleven"})
    {
        doc.GetGame()->AddLogLine(line);
    }
    // Six-pixel characters: about twelve fit the view, so every log line takes two. On a display
    // twice as large the font and the view both double, and the lines wrap as before.
    PControl view(nullptr, "Log", PRect(0, 0, 72, 100));
    // The three log lines wrap into six: "one two", "three four", "five six", "seven eight", "nine
    // ten" and "eleven". The view has room for three, so the first three are cut and the text may
    // begin in the middle of a log line.
    for (const uint32_t width : {1024u, 2048u})
    {
        rs->UseDisplay(width, width * 3 / 4);
        EXPECT_STREQ(doc.GetLogWindowText(0, 3, &view), "seven eight\nnine ten\neleven\n") << width;
    }
    // Without a view there is no width to wrap to, so each log line counts as one and all three
    // fit.
    EXPECT_STREQ(doc.GetLogWindowText(0, 3, nullptr),
                 "one two three four\nfive six seven eight\nnine ten eleven\n");
}

TEST(DocTextTest, HintsFollowTheGameAndTheSeat)
{
    BareApp app;
    // Each listed key is given the text "T:" and the key, so the expected strings show which hint
    // was picked without relying on a real translation.
    UseKeyLanguage({"Hint.RequireGo", "Hint.SellStuff", "Hint.SelectPhase", "Hint.Mayor"});
    AITestGame t(3);
    Player* const seat = t.Seat(0);
    seat->SetSeatType(SeatLocalHuman);
    t.game->phase = -1;
    t.game->gameOver = 0;
    EXPECT_STREQ(t.doc.GetHint(seat), "T:Hint.SelectPhase");
    t.SetTurn(0, RoleMayor);
    EXPECT_STREQ(t.doc.GetHint(seat), "T:Hint.Mayor");
    // A debt outranks the role: it is still the mayor's turn, yet the hint asks the seat to sell
    // something.
    seat->doubloons = -1;
    EXPECT_STREQ(t.doc.GetHint(seat), "T:Hint.SellStuff");
    EXPECT_STREQ(t.doc.GetHint(t.Seat(1)), "") << "a computer seat gets no hint";
    EXPECT_STREQ(t.doc.GetHint(nullptr), "");
    // The go-ahead is asked for before the seat is looked at, so even a null seat gets this hint.
    t.game->awaitingGoAhead = 1;
    EXPECT_STREQ(t.doc.GetHint(nullptr), "T:Hint.RequireGo");
    // The language texts are static and would otherwise still be there for the cases that follow.
    PControl::mLangMgr.Destroy();
}

// The hint of each role after the settler's names what the seat can do now: the role's own move
// while the rules allow it, the Guesthouse beside it or alone while a guest can go out.
TEST(DocTextTest, EachRolesHintNamesTheMovesTheSeatHas)
{
    BareApp app;
    UseKeyLanguage({"Hint.Builder", "Hint.BuilderGH", "Hint.Guesthouse", "Hint.ChooseExtraGood",
                    "Hint.ChooseExtraGoodGH", "Hint.ChooseTradeGood", "Hint.ChooseTradeGoodGH",
                    "Hint.ChooseRotGood", "Hint.ChooseRotGoodGH", "Hint.ChooseLoadGood",
                    "Hint.ChooseLoadGoodGH"});
    // Two rows stand out. The craftsman's guest is named only once guesthouseRound is 1, and then
    // alone. A trader with nothing to sell and no guest still gets the trade hint, where a builder
    // or a storing captain without a move gets an empty text.
    const struct
    {
        const char* what;
        int32_t role;
        bool guest; // a guest in the Guesthouse and places for it
        int32_t doubloons;
        int32_t corn, indigo;
        int32_t guesthouseRound, storageStep;
        const char* hint;
    } cases[] = {
        {"builder who can pay", RoleBuilder, false, 5, 0, 0, 0, 0, "T:Hint.Builder"},
        {"builder who can pay, with a guest", RoleBuilder, true, 5, 0, 0, 0, 0, "T:Hint.BuilderGH"},
        {"builder without money, with a guest", RoleBuilder, true, 0, 0, 0, 0, 0,
         "T:Hint.Guesthouse"},
        {"builder without money", RoleBuilder, false, 0, 0, 0, 0, 0, ""},
        {"craftsman", RoleCraftsman, false, 0, 0, 0, 0, 0, "T:Hint.ChooseExtraGood"},
        {"craftsman before the guests' round", RoleCraftsman, true, 0, 0, 0, 0, 0,
         "T:Hint.ChooseExtraGood"},
        {"craftsman in the guests' round", RoleCraftsman, true, 0, 0, 0, 1, 0, "T:Hint.Guesthouse"},
        {"trader with a good", RoleTrader, false, 0, 1, 0, 0, 0, "T:Hint.ChooseTradeGood"},
        {"trader with a good and a guest", RoleTrader, true, 0, 1, 0, 0, 0,
         "T:Hint.ChooseTradeGoodGH"},
        {"trader with nothing to sell, with a guest", RoleTrader, true, 0, 0, 0, 0, 0,
         "T:Hint.Guesthouse"},
        {"trader with nothing to sell", RoleTrader, false, 0, 0, 0, 0, 0, "T:Hint.ChooseTradeGood"},
        {"captain with goods to load", RoleCaptain, false, 0, 2, 0, 0, 0, "T:Hint.ChooseLoadGood"},
        {"captain with goods to load and a guest", RoleCaptain, true, 0, 2, 0, 0, 0,
         "T:Hint.ChooseLoadGoodGH"},
        {"captain keeping too many goods", RoleCaptain, false, 0, 3, 2, 0, 1,
         "T:Hint.ChooseRotGood"},
        {"captain keeping too many goods, with a guest", RoleCaptain, true, 0, 3, 2, 0, 1,
         "T:Hint.ChooseRotGoodGH"},
        {"captain keeping one good", RoleCaptain, false, 0, 1, 0, 0, 1, ""},
        {"captain keeping one good, with a guest", RoleCaptain, true, 0, 1, 0, 0, 1,
         "T:Hint.Guesthouse"},
        {"captain with nothing, with a guest", RoleCaptain, true, 0, 0, 0, 0, 0,
         "T:Hint.Guesthouse"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new game for each row, so no building, tile or good of an earlier row can add a move.
        AITestGame t(3);
        t.ClearSeat(0);
        Player& seat = *t.Seat(0);
        seat.SetSeatType(SeatLocalHuman);
        t.SetTurn(0, c.role);
        // Another seat chose the role: the seat pays full prices and takes no privilege.
        t.game->roleChooser = 1;
        t.game->guesthouseRound = c.guesthouseRound;
        t.game->storageStep = c.storageStep;
        seat.doubloons = c.doubloons;
        seat.goods[GoodCorn] = c.corn;
        seat.goods[GoodIndigo] = c.indigo;
        // Two empty plantations give a guest somewhere to go. Every row gets them, so within a
        // pair only the guest itself makes the difference.
        t.GivePlantation(0, PlantationCorn);
        t.GivePlantation(0, PlantationCorn);
        if (c.guest)
        {
            t.GiveBuilding(0, Guesthouse, 1);
        }
        EXPECT_STREQ(t.doc.GetHint(&seat), c.hint);
    }
    PControl::mLangMgr.Destroy();
}

// A settler's turn at the edge of what the offer, the piles and the seat's buildings allow.
struct SettlerPosition
{
    enum Offer
    {
        Empty,
        Crop,
        Quarry // in the quarry's own slot after the crops
    };
    enum Crops
    {
        Piled,     // a crop tile is left in a pile
        Discarded, // the piles are empty, the discards hold a crop tile
        NoCrop     // neither holds one
    };
    enum Hacienda
    {
        NoHacienda,
        Unstaffed,
        Staffed,
        Used // staffed and drawn from in this turn
    };
    // Decides whether a quarry in the offer may be taken: the hut and the chooser's first turn
    // allow it, another seat's turn and the Library turn do not.
    enum Seat
    {
        Other,   // a seat that did not choose the role
        Hut,     // such a seat with a staffed Construction Hut
        Chooser, // the chooser's first turn
        Library  // the chooser's second turn through the Library
    };
    enum Extra
    {
        Plain,
        Guest,       // a guest in the Guesthouse and a place for it
        ForestChoice // the plantation just drawn may become a forest
    };

    const char* what;
    // Tiles already in the estate. Twelve fill it, so 11 leaves a single place for either the draw
    // or the take, and 10 leaves room for both.
    int32_t plantations;
    Offer offer;
    Crops crops;
    Hacienda hacienda;
    Seat seat;
    Extra extra;
    // The expected hint key, without the prefix the test language adds; empty when no hint is due.
    const char* key;
};

void SetUpSettler(AITestGame& t, const SettlerPosition& p)
{
    using Position = SettlerPosition;
    constexpr int32_t TILES_LEFT = 2;
    Game& game = *t.game;
    t.SetTurn(0, RoleSettler);
    t.ClearSeat(0);
    // Seat 1 is made the chooser when seat 0 must act without the privilege. Otherwise seat 0
    // chose the role itself, and chooserLaps tells its first turn from its second.
    game.roleChooser = p.seat == Position::Other || p.seat == Position::Hut ? 1 : 0;
    game.chooserLaps = p.seat == Position::Library ? 1 : 0;
    game.plantationTaken = 0;
    game.haciendaUsed = p.hacienda == Position::Used ? 1 : 0;
    game.forestChoicePending = p.extra == Position::ForestChoice ? 1 : 0;
    for (int32_t i = 0; i < p.plantations; ++i)
    {
        t.GivePlantation(0, PlantationCorn);
    }
    if (p.hacienda != Position::NoHacienda)
    {
        // The number of colonists decides whether the Hacienda works: 0 for the unstaffed case, 1
        // for the staffed and the used one.
        t.GiveBuilding(0, Hacienda, p.hacienda == Position::Unstaffed ? 0 : 1);
    }
    if (p.seat == Position::Hut)
    {
        t.GiveBuilding(0, ConstructionHut, 1);
    }
    if (p.extra == Position::Guest)
    {
        t.GiveBuilding(0, Guesthouse, 1);
    }
    if (p.extra == Position::ForestChoice)
    {
        t.GiveBuilding(0, ForestHouse, 1);
    }
    // The started game has dealt an offer, so every slot is emptied to -1 first and the position
    // holds at most the one tile set below.
    std::fill(std::begin(game.plantationOffer), std::end(game.plantationOffer), -1);
    if (p.offer == Position::Crop)
    {
        game.plantationOffer[0] = PlantationCorn;
    }
    if (p.offer == Position::Quarry)
    {
        // With five seats this is slot 6, after the six crop slots 0 to 5.
        game.plantationOffer[game.playerCount + 1] = PlantationQuarry;
    }
    // Relies on the order of the tile types: the crops lie from corn up to, but not including, the
    // quarry.
    for (int32_t type = PlantationCorn; type < PlantationQuarry; ++type)
    {
        game.plantationPile[type] = 0;
        game.plantationDiscard[type] = 0;
    }
    // At most one of the two holds tiles. A crop in the discards alone must still count as
    // something to draw.
    game.plantationPile[PlantationIndigo] = p.crops == Position::Piled ? TILES_LEFT : 0;
    game.plantationDiscard[PlantationIndigo] = p.crops == Position::Discarded ? TILES_LEFT : 0;
    // Quarries and forests never run short here, so a missing hint for one of them comes from the
    // rules of the turn and not from an empty pile.
    game.plantationPile[PlantationQuarry] = TILES_LEFT;
    game.plantationPile[PlantationForest] = TILES_LEFT;
}

// The moves each settler's hint names, by its key; a pass is the turn's end.
const std::map<std::string, std::vector<MoveKind>>& SettlerHintMoves()
{
    // Built once and returned by reference, so the iterators of separate calls belong to the same
    // map and may be compared. The empty key has an entry as well, which lets a missing hint be
    // looked up like the others.
    static const std::map<std::string, std::vector<MoveKind>> named = {
        {"", {}},
        {"Hint.SettlerHacPlant", {MoveKind::UseHacienda, MoveKind::TakePlantation}},
        {"Hint.SettlerHacPlantGH",
         {MoveKind::UseHacienda, MoveKind::TakePlantation, MoveKind::GuestToPlantation}},
        {"Hint.SettlerHac", {MoveKind::UseHacienda, MoveKind::EndTurn}},
        {"Hint.SettlerHacGH", {MoveKind::UseHacienda, MoveKind::GuestToPlantation}},
        {"Hint.SettlerPlantForest", {MoveKind::TakePlantation, MoveKind::UseForestHouse}},
        {"Hint.SettlerPlantForestGH",
         {MoveKind::TakePlantation, MoveKind::UseForestHouse, MoveKind::GuestToPlantation}},
        {"Hint.SettlerPlantGH", {MoveKind::TakePlantation, MoveKind::GuestToPlantation}},
        {"Hint.SettlerForestGH", {MoveKind::UseForestHouse, MoveKind::GuestToPlantation}},
        {"Hint.SettlerForest", {MoveKind::UseForestHouse}},
        {"Hint.SettlerPlant", {MoveKind::TakePlantation}},
        {"Hint.SettlerPass", {MoveKind::EndTurn}},
        {"Hint.Guesthouse", {MoveKind::GuestToPlantation}},
    };
    return named;
}

// Whether the rules list a move of the kind and, applied to a copy of the game, take it.
bool RulesAccept(Game& game, MoveKind kind)
{
    // The first move of the kind decides the answer, and later ones are not tried. If none is
    // listed the result is false.
    for (const Move& move : ListLegalMoves(game))
    {
        if (move.kind != kind)
        {
            continue;
        }
        // Applied to a copy, so the position stays as it was for the next move the same hint
        // names.
        const std::unique_ptr<Game> copy(game.Clone());
        return ApplyLegalMove(*copy, move) == 1;
    }
    return false;
}

TEST(DocTextTest, TheSettlersHintNamesOnlyMovesTheRulesAccept)
{
    using P = SettlerPosition;
    BareApp app;
    std::vector<std::string> keys;
    for (const auto& [key, moves] : SettlerHintMoves())
    {
        // The empty key stands for no hint, so it gets no text.
        if (!key.empty())
        {
            keys.push_back(key);
        }
    }
    UseKeyLanguage(keys);
    // Rows differ from a neighbour in one respect. With 11 tiles and a staffed Hacienda, a crop in
    // the offer and one to draw gives both moves; emptying the offer leaves the draw or a pass;
    // emptying piles and discards as well leaves only the pass.
    const SettlerPosition positions[] = {
        {"room for the draw and the take", 10, P::Crop, P::Piled, P::Staffed, P::Other, P::Plain,
         "Hint.SettlerHacPlant"},
        {"one place short: the draw or the take", 11, P::Crop, P::Piled, P::Staffed, P::Other,
         P::Plain, "Hint.SettlerHacPlant"},
        {"offer empty, a crop in the pile", 11, P::Empty, P::Piled, P::Staffed, P::Other, P::Plain,
         "Hint.SettlerHac"},
        {"offer and piles empty, a crop in the discards", 11, P::Empty, P::Discarded, P::Staffed,
         P::Other, P::Plain, "Hint.SettlerHac"},
        {"offer, piles and discards empty", 11, P::Empty, P::NoCrop, P::Staffed, P::Other, P::Plain,
         "Hint.SettlerPass"},
        {"nothing to draw, a crop in the offer", 11, P::Crop, P::NoCrop, P::Staffed, P::Other,
         P::Plain, "Hint.SettlerPlant"},
        {"Hacienda used, offer empty", 11, P::Empty, P::Piled, P::Used, P::Other, P::Plain,
         "Hint.SettlerPass"},
        {"Hacienda unstaffed, offer empty", 11, P::Empty, P::Piled, P::Unstaffed, P::Other,
         P::Plain, "Hint.SettlerPass"},
        {"estate full", 12, P::Crop, P::Piled, P::Staffed, P::Other, P::Plain, ""},
        {"only a quarry, another seat's role", 11, P::Quarry, P::NoCrop, P::NoHacienda, P::Other,
         P::Plain, "Hint.SettlerPass"},
        {"only a quarry, a Construction Hut", 11, P::Quarry, P::NoCrop, P::NoHacienda, P::Hut,
         P::Plain, "Hint.SettlerPlant"},
        {"only a quarry, the chooser's first turn", 11, P::Quarry, P::NoCrop, P::NoHacienda,
         P::Chooser, P::Plain, "Hint.SettlerPlant"},
        {"only a quarry, the chooser's Library turn", 11, P::Quarry, P::NoCrop, P::NoHacienda,
         P::Library, P::Plain, "Hint.SettlerPass"},
        {"only a quarry out of reach, a crop to draw", 11, P::Quarry, P::Piled, P::Staffed,
         P::Other, P::Plain, "Hint.SettlerHac"},
        {"a guest, a crop to draw, offer empty", 10, P::Empty, P::Piled, P::Staffed, P::Other,
         P::Guest, "Hint.SettlerHacGH"},
        {"a guest, nothing to draw or take", 10, P::Empty, P::NoCrop, P::Staffed, P::Other,
         P::Guest, "Hint.Guesthouse"},
        {"the drawn crop may become a forest, offer empty", 11, P::Empty, P::Piled, P::Used,
         P::Other, P::ForestChoice, "Hint.SettlerForest"},
        {"the drawn crop may become a forest, a crop in the offer", 10, P::Crop, P::Piled, P::Used,
         P::Other, P::ForestChoice, "Hint.SettlerPlantForest"},
    };
    for (const SettlerPosition& p : positions)
    {
        SCOPED_TRACE(p.what);
        // Five seats fill the offer to its last slot, the quarry's.
        AITestGame t(5);
        t.Seat(0)->SetSeatType(SeatLocalHuman);
        SetUpSettler(t, p);
        // The test language shows a key as "T:" and the key.
        const std::string hint(t.doc.GetHint(t.Seat(0)));
        // Drops the two characters "T:", so "T:Hint.SettlerHac" becomes the map's key
        // "Hint.SettlerHac".
        const std::string given = hint.empty() ? "" : hint.substr(2);
        EXPECT_EQ(given, p.key);
        // Whatever the hint, every move it names is one the rules take now.
        const auto named = SettlerHintMoves().find(given);
        // Asserted because the loop below reads through the iterator, which must not be the end of
        // the map.
        ASSERT_NE(named, SettlerHintMoves().end()) << hint;
        for (const MoveKind kind : named->second)
        {
            EXPECT_TRUE(RulesAccept(*t.game, kind))
                << given << " names move " << static_cast<int>(kind);
        }
        // The other direction: an empty hint is right only if the person has nothing to decide, as
        // with a full estate.
        if (given.empty())
        {
            EXPECT_EQ(t.game->TryAutoMove(), 1) << "without a hint the turn ends by itself";
        }
    }
    PControl::mLangMgr.Destroy();
}

// The player's files lie in the player's data folder, made when a file is to be written there; a
// name from the root is taken as it is.
TEST(DocFilesTest, PlayerFilesLieInTheDataFolderUnlessNamedFromTheRoot)
{
    UserFolder user;
    const std::string folder = user / "";
    // Removed first, so that the checks can tell which call makes the folder.
    std::filesystem::remove_all(folder);
    // With false the path is only put together and nothing is created; the call with true below
    // also makes the folder for the coming write.
    EXPECT_EQ(std::string(UserFilePath("save/a.sav", false)), user / "save/a.sav");
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(std::string(UserFilePath("hiscores.sff", true)), user / "hiscores.sff");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_STREQ(UserFilePath("/elsewhere/a.sav", true), "/elsewhere/a.sav");
}

TEST(DocTextTest, SelectedGoodsExistForFiveSeatsOnly)
{
    Doc doc;
    doc.SetSelectedGood(4, 2);
    // Seats run from 0 to 4. A store for seat 5 is ignored, and reading a seat outside the range
    // gives -1, the value for nothing selected.
    doc.SetSelectedGood(5, 2);
    EXPECT_EQ(doc.GetSelectedGood(4), 2);
    EXPECT_EQ(doc.GetSelectedGood(5), -1);
    EXPECT_EQ(doc.GetSelectedGood(-1), -1);
}
} // namespace
