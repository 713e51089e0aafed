#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crt/PRand.h"
#include "game/rules/Game.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/SelvanBoard.h"
#include "tests/support/game/ConsoleFixture.h"
#include "tests/support/game/RandomPlay.h"
#include "tests/support/game/StoredText.h"

namespace
{
// The whole board over the panels' and consoles' real layout scripts, its texts the language's
// keys (every key of the English file, so that a text taken under the wrong key shows).
class BoardDrawingTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        UseNoNamedColours();
        Image("bg00.png", 1024, 768);
        UseEveryEnglishKey();
        window.Setup(1024, 768, 32, 1, 0, 0);
        PCore::GetInstance().SetRenderWindow(&window);
    }
    void TearDown() override
    {
        PCore::GetInstance().SetRenderWindow(nullptr);
        ConsoleFixture::TearDown();
    }

    // What the board draws in a frame once its fades have ended, and its grids' cell states.
    std::string Frame(SelvanBoard& board)
    {
        board.OnLoop(2000.0f);
        rs->log.Clear();
        rs->sprites.clear();
        rs->texts.clear();
        board.UpdateState();
        board.Render();
        return Drawn(*rs) + GridStates(board);
    }

    // Each grid under the control, one a line: its name and kind, and each cell as '.' when it
    // may be used, 'd' when disabled, 'h' highlighted, 'D' both; then the line of each cell's
    // tip (its text and title) with the pointer at the cell's centre.
    static std::string GridStates(PControl& control)
    {
        std::string out;
        if (auto* const grid = dynamic_cast<ItemGrid*>(&control); grid != nullptr)
        {
            out += "grid " + std::string(grid->GetName().Str()) + " " +
                   std::to_string(grid->GetKind()) + " ";
            for (uint32_t i = 0; i < grid->GetDescendantCount(); ++i)
            {
                const uint32_t state = grid->GetDescendants()[i]->GetState();
                const bool disabled = (state & PCS_DISABLED) != 0;
                const bool highlighted = (state & PCS_HIGHLIGHTED) != 0;
                out += disabled ? (highlighted ? 'D' : 'd') : (highlighted ? 'h' : '.');
            }
            out += "\ntips";
            for (uint32_t i = 0; i < grid->GetDescendantCount(); ++i)
            {
                PString text;
                PString title;
                const int shown = grid->GetDescendants()[i]->GetToolTip(
                    grid->GetAbsoluteCellRect(i).GetCenter(), text, title);
                out += " " + std::to_string(shown) + ":" + text.Str() + "|" + title.Str();
            }
            out += "\n";
        }
        for (uint32_t i = 0; i < control.GetDescendantCount(); ++i)
        {
            out += GridStates(*control.GetDescendants()[i]);
        }
        return out;
    }

    RecordingRenderWindow window;
};
} // namespace

// The board draws every panel, tile, barrel, figure and text of the game as it stands, and lets
// only the cells be used that the rules allow: games
// played by moves drawn at random are drawn now and then, whole, each frame with another opponent's
// estate open or none and the acting seat's first good selected or none, and compared with the
// drawings and cell states kept for them.
TEST_F(BoardDrawingTest, EveryFrameOfAGamePlayedAtRandomShowsItWhole)
{
    struct Case
    {
        const char* stored;
        BoardKind board;
        int32_t seats;
    };
    const Case cases[] = {
        {"board_standard_three_seats", BoardKind::Standard, 3},
        {"board_expansion_five_seats", BoardKind::Random, 5},
    };
    for (const Case& c : cases)
    {
        MatchSetup setup;
        setup.board = c.board;
        setup.seats = c.seats;
        SetUpMatch(t.doc, setup);
        t.game = t.doc.GetGame();
        t.Seat(0)->SetSeatType(SeatLocalHuman);
        t.Seat(0)->name = "Ann";
        ListDeleteAll(t.game->logLines);
        SelvanBoard* const board = new SelvanBoard(app.GetWindowMgr());
        board->Render();
        crt::srand(9701u);
        std::mt19937 random(9701u);
        std::string frames;
        for (int step = 0; step < 600 && t.game->gameOver == 0; ++step)
        {
            if (step % 50 == 0)
            {
                const int frame = step / 50;
                t.doc.SelectedOpponent = frame % 3 == 1 ? 1 + frame % (c.seats - 1) : -1;
                const Player* const acting = t.game->GetPlayer(t.game->actingPlayer);
                int good = -1;
                for (int g = GOOD_COUNT - 1; acting != nullptr && g >= 0; --g)
                {
                    good = acting->goods[g] > 0 && frame % 2 == 0 ? g : good;
                }
                t.doc.SetSelectedGood(t.game->actingPlayer, good);
                frames += "== after " + std::to_string(step) + " moves\n" + Frame(*board);
            }
            const std::vector<Move> moves = randomplay::LegalMoves(*t.game);
            ASSERT_FALSE(moves.empty());
            randomplay::ApplyMove(*t.game, moves[random() % moves.size()]);
        }
        delete board;
        ExpectStoredText(c.stored, frames);
    }
}
