#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PWindowMgr.h"
#include "game/rules/Game.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardScreens.h"
#include "game/screens/board/BuildingAndResultScreens.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/MenuBuilding.h"
#include "game/screens/board/OpponentEstate.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/board/SelvanBoard.h"
#include "tests/support/game/BoardClicks.h"
#include "tests/support/game/ConsoleFixture.h"
#include "tests/support/game/SampleLog.h"
#include "tests/support/game/StoredText.h"

namespace
{
constexpr float CLICK_GAME_FRAME_MS = 40.0f;
constexpr int SEATS = 4;

// The real board and the real purchase and results windows under the program's window manager,
// one local human at seat 0 and three computer seats of every level; the human plays by clicks at
// screen positions and the board's frame step moves the computer seats.
class WholeGameByClicksTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        MatchSetup setup;
        setup.seats = SEATS;
        std::copy(std::begin(levels), std::end(levels), setup.levels);
        ASSERT_EQ(SetUpMatch(t.doc, setup), 1);
        t.game = t.doc.GetGame();
        t.doc.ResetViewSeats();
        GetOptions()->requireGo = 0;
        UseNoNamedColours();
        UseEveryEnglishKey();

        PutScripts({MenuBuilding::NAME, "MenuFinish"});
        Image(SelvanBoard::BACKGROUND, 1024, 768);
        Image(MenuBuilding::BACKGROUND, 1024, 768);
        Image("menu_wyniki/menu_wyniki_tlo.png", 780, 470);

        GetScreenLinks() = ScreenLinks();
        RegisterBoardScreens();
        RegisterBuildingAndResultScreens();
        window.Setup(1024, 768, 32, 1, 0, 0);
        PCore::GetInstance().SetRenderWindow(&window);
        // The program's window manager takes the input, as it does in the running program.
        app.GetWindowMgr()->SetEventProcessor(processor);

        board = static_cast<SelvanBoard*>(OpenScreen(GetScreenLinks().board2D, &Root()));
        ASSERT_NE(board, nullptr);
        Root().SetFocus(board);
        Draw("opened");
        moves = std::make_unique<BoardClicks>(
            t, Child(*board, PanelCello::NAME), Child(*board, SelvanBoard::MAIN_ESTATE),
            Child(*board, MainPlayerView::NAME), [this](const PRect& r) { ClickAt(r); });
        moves->build = [this] { Build(); };
    }
    void TearDown() override
    {
        PCore::GetInstance().SetRenderWindow(nullptr);
        GetScreenLinks() = ScreenLinks();
        ConsoleFixture::TearDown();
    }

    PControl& Root() { return *app.GetWindowMgr(); }
    static PControl& Child(PControl& owner, const char* name)
    {
        PControl* const child = owner.GetDescendant(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
    std::vector<std::string> Windows()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Root().GetDescendantCount(); ++i)
        {
            names.push_back(Root().GetDescendants()[i]->GetName().Str());
        }
        return names;
    }

    // A click of a person at the centre of the rectangle; then the screen draws.
    void ClickAt(const PRect& rect)
    {
        const PVector2 c = rect.GetCenter();
        Click(c.x, c.y, c.x, c.y);
        Frame();
        Draw("click " + std::to_string(static_cast<int>(c.x)) + " " +
             std::to_string(static_cast<int>(c.y)));
    }

    // One frame of the program: the board's step, then the drawing of every state the game
    // reaches (the frames that wait out a computer seat's delay would draw the same).
    void Step()
    {
        board->OnLoop(CLICK_GAME_FRAME_MS);
        if (t.game->changeCounter != drawnCounter)
        {
            Draw("step");
        }
    }
    // Draws the screen and keeps one line for the frame: what led to it, the round, phase and
    // seat on turn, a digest of everything drawn (the drawing itself kept whole beside it) and
    // the samples played.
    // The render system's record is then forgotten, as it would pile up over a whole game.
    void Draw(const std::string& cause)
    {
        Root().Render();
        drawnCounter = t.game->changeCounter;
        const std::string drawing = Drawn(*rs);
        const Game& game = *t.game;
        const int32_t onTurn = ListIndexOf(game.players, game.currentPlayer);
        char line[160];
        std::snprintf(line, sizeof line, "%zu %s: round %d phase %d seat %d drawn %016llx",
                      drawings.size(), cause.c_str(), static_cast<int>(game.round),
                      static_cast<int>(game.phase), static_cast<int>(onTurn),
                      static_cast<unsigned long long>(Digest(drawing)));
        frames += line;
        // The samples asked for since the last frame; each ends at once, so that a sample that
        // waits for another follows it on the next frame.
        for (const std::string& sample : samples.Take())
        {
            frames += " " + sample;
        }
        samples.EndAll();
        frames += "\n";
        drawings.push_back(drawing);
        rs->log.Clear();
        rs->sprites.clear();
        rs->texts.clear();
    }

    // The builder's purchase: "BuildingMenu" opens the purchase window, a click selects the cell
    // of an affordable building and "OK" buys it.
    void Build()
    {
        Game& game = *t.game;
        if (!game.CanBuildAny() || game.builtThisTurn != 0)
        {
            return;
        }
        moves->ClickControl(Child(Child(*board, PanelCello::NAME), PanelCello::BUILDING_MENU));
        auto* const menu = dynamic_cast<MenuBuilding*>(Root().GetDescendant(MenuBuilding::NAME));
        ASSERT_NE(menu, nullptr) << "the purchase window opened";
        ASSERT_EQ(Root().GetFocus(), menu);
        ItemGrid& grid = *menu->GetGrid();
        int cell = -1;
        int type = -1;
        for (uint32_t k = 0; k < grid.GetDescendantCount() && cell < 0; ++k)
        {
            const int shown =
                static_cast<const ItemCell*>(grid.GetDescendants()[k])->MenuBuildingType();
            if (shown >= 0 && game.CanBuild(shown))
            {
                cell = static_cast<int>(k);
                type = shown;
            }
        }
        ASSERT_GE(cell, 0) << "an affordable building shows in the grid";
        const std::vector<int64_t> before = Snapshot(game);
        ClickAt(grid.GetAbsoluteCellRect(static_cast<uint32_t>(cell)));
        EXPECT_EQ(Snapshot(game), before) << "selecting a building buys nothing";
        Player& buyer = *t.Seat(moves->seat);
        const int32_t money = buyer.doubloons;
        moves->ClickControl(Child(*menu, "OK"));
        EXPECT_NE(buyer.FindBuilding(type), nullptr) << "building " << type << " bought";
        EXPECT_LE(buyer.doubloons, money) << "the price paid";
        EXPECT_EQ(Root().GetDescendant(MenuBuilding::NAME), nullptr) << "the window closed";
        Root().SetFocus(board);
        ++bought;
    }

    // FNV-1a over the drawing's bytes.
    static uint64_t Digest(const std::string& text)
    {
        uint64_t hash = 14695981039346656037ull;
        for (const char c : text)
        {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        return hash;
    }

    std::vector<std::string> HighScoreNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i)
        {
            const char* const name = t.doc.HighScores.GetEntryName(i, SEATS, t.game->edition);
            if (name != nullptr && *name != '\0')
            {
                names.push_back(name);
            }
        }
        return names;
    }

    // The seats' types: the human at seat 0 against the three computer levels.
    int32_t levels[SEATS] = {SeatLocalHuman, 1, 2, 3};
    RecordingRenderWindow window;
    SelvanBoard* board = nullptr; // owned by the window manager
    std::unique_ptr<BoardClicks> moves;
    SampleLog samples;
    int bought = 0;
    uint32_t drawnCounter = 0;
    // One line a drawn frame, and each frame's whole drawing.
    std::string frames;
    std::vector<std::string> drawings;
};

TEST_F(WholeGameByClicksTest, AHumanPlaysAWholeGameByClicksAndTheResultsOpenOnce)
{
    Game& game = *t.game;
    constexpr int STEP_LIMIT = 20000;
    int step = 0;
    for (; step < STEP_LIMIT && game.gameOver == 0; ++step)
    {
        if (!moves->MyTurn() || t.doc.GetAiDelay() != 0)
        {
            Step();
            continue;
        }
        // The frame step makes the moves that leave no choice; the human clicks only where a
        // frame changed nothing.
        const std::vector<int64_t> before = Snapshot(game);
        Step();
        if (moves->MyTurn() && t.doc.GetAiDelay() == 0 && Snapshot(game) == before)
        {
            moves->Move();
            ASSERT_FALSE(HasFatalFailure()) << "round " << game.round << ", phase " << game.phase;
            ASSERT_NE(Snapshot(game), before) << "a move of the human changed nothing";
        }
    }
    ASSERT_LT(step, STEP_LIMIT) << "the game ended";
    EXPECT_GT(game.round, 1);
    int roles = 0;
    for (const int n : moves->chosen)
    {
        roles += n;
    }
    EXPECT_GT(roles, 0) << "the human chose roles";
    EXPECT_GT(moves->planted, 0);
    EXPECT_GT(bought, 0) << "buildings were bought through the purchase window";
    EXPECT_GT(moves->shipments + moves->sales + moves->extraGoods, 0);

    for (int frame = 0; frame < 5; ++frame)
    {
        Step();
    }
    const std::vector<std::string> windows = Windows();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), std::string("MenuFinish")), 1)
        << "the results opened exactly once";
    EXPECT_EQ(std::count(windows.begin(), windows.end(), std::string(SelvanBoard::NAME)), 1);
    EXPECT_EQ(HighScoreNames().size(), static_cast<size_t>(SEATS)) << "every seat entered";
    // Every frame of the game as the person saw it, the results over the board last, and the
    // windows open at the end.
    Draw("results");
    for (const std::string& name : windows)
    {
        frames += "window " + name + "\n";
    }
    ExpectStoredText("whole_game_by_clicks", frames,
                     [this](int line)
                     {
                         const size_t frame = static_cast<size_t>(line - 1);
                         return frame < drawings.size() ? drawings[frame] : std::string();
                     });
}
// Two people share the computer: seats 0 and 2 are local humans between two computer seats.
class HotSeatByClicksTest : public WholeGameByClicksTest
{
protected:
    HotSeatByClicksTest()
    {
        levels[1] = SeatLocalHuman;
        levels[2] = SeatAiAmateur;
    }

    // Whose panels the board shows: the main panel, the main estate and the opponents in turn.
    std::string ShownSeats()
    {
        std::string shown = "Main " + std::to_string(PanelSeat(MainPlayerView::NAME));
        const auto* const estate =
            dynamic_cast<OpponentEstate*>(board->GetDescendant(SelvanBoard::MAIN_ESTATE));
        shown += ", estate " + std::to_string(estate != nullptr ? estate->GetPlayer() : -1);
        for (int i = 1; i < SEATS; ++i)
        {
            shown += ", " + std::to_string(PanelSeat(("Opponent" + std::to_string(i)).c_str()));
        }
        return shown;
    }
    int PanelSeat(const char* name)
    {
        const auto* const view = dynamic_cast<PlayerView*>(board->GetDescendant(name));
        return view != nullptr ? view->GetSeat() : -1;
    }
    static std::string SeatsFrom(int seat)
    {
        std::string shown = "Main " + std::to_string(seat) + ", estate " + std::to_string(seat);
        for (int i = 1; i < SEATS; ++i)
        {
            shown += ", " + std::to_string((seat + i) % SEATS);
        }
        return shown;
    }
};

TEST_F(HotSeatByClicksTest, ThePanelsFollowThePersonOnTurnThroughWholeRounds)
{
    Game& game = *t.game;
    constexpr int STEP_LIMIT = 20000;
    const int32_t lastRound = game.round + 2;
    int moved[SEATS] = {};
    int step = 0;
    for (; step < STEP_LIMIT && game.round < lastRound && game.gameOver == 0; ++step)
    {
        const Player* const current = game.currentPlayer;
        const bool person = current != nullptr && current->GetSeatType() == SeatLocalHuman;
        if (!person || t.doc.GetAiDelay() != 0)
        {
            Step();
            continue;
        }
        const std::vector<int64_t> before = Snapshot(game);
        Step();
        if (game.currentPlayer != current || t.doc.GetAiDelay() != 0 || Snapshot(game) != before)
        {
            continue;
        }
        const int32_t seat = ListIndexOf(game.players, current);
        ASSERT_EQ(ShownSeats(), SeatsFrom(seat))
            << "round " << game.round << ", phase " << game.phase;
        moves->seat = seat;
        moves->Move();
        ASSERT_FALSE(HasFatalFailure()) << "round " << game.round << ", phase " << game.phase;
        ASSERT_NE(Snapshot(game), before) << "a move of seat " << seat << " changed nothing";
        ++moved[seat];
    }
    ASSERT_LT(step, STEP_LIMIT) << "the rounds ended";
    EXPECT_GT(moved[0], 0);
    EXPECT_GT(moved[1], 0);
}
} // namespace
