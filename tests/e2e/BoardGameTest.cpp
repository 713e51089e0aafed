// A whole stretch of a game as a person plays it with the mouse: from the main menu a new game of
// one human and three computer seats, at least three whole rounds played by clicks on the board
// (role cards, the plantation offer, goods, ships, tiles and "Pass"), a screenshot after each
// round kept as a file, then the game saved from the in-game menu, left for the main menu and
// loaded back from there onto the board.
// What the test needs of the game it reads from the program's state dump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "support/TestFiles.h"

namespace
{
using State = std::map<std::string, std::string>;

// The whole test, three rounds and all, took up to two and a half minutes sanitized with every core
// busy three times over: the limit tells a game that stopped moving.
constexpr int PLAY_LIMIT_MS = 900000;
constexpr int ROUNDS = 3;
constexpr int STEP_PAUSE_MS = 250;
constexpr int SEAT_CLICK_LIMIT = 8;
constexpr int KEY_HOLD_MS = 50;
constexpr int HUMAN_TURN_ATTEMPTS = 3;

// lua/MenuMain.lua: "Exit", which is last.
constexpr Point MENU_EXIT = {512, 662};
// lua/MenuNew.lua: the fourth seat's type arrow.
constexpr Point SEAT4_ARROW = {615, 345};
// lua/PanelCello.lua, the panel at (512, 0): the role cards in role order, "Pass", the offer.
constexpr Point ROLE_CARDS[8] = {{767, 508}, {865, 508}, {963, 508}, {767, 609},
                                 {865, 609}, {963, 609}, {816, 710}, {914, 710}};
constexpr Point PASS = {942, 29};
constexpr Point OFFER_FIRST = {752, 426};
constexpr int OFFER_STEP = 40;
// The cargo ships' first places, the Wharf and the Small Wharf's first place.
constexpr Point SHIPS[] = {{818, 163}, {809, 213}, {790, 263}, {738, 313}, {878, 313}};
// The main seat's goods (MainPlayerView) and the main estate's tiles.
constexpr Point GOODS_FIRST = {508, 272};
constexpr int GOODS_STEP = 32;
constexpr Point PLANTATION_FIRST = {67, 66};
constexpr int PLANTATION_STEP = 70;
constexpr Point BUILDING_FIRST = {388, 66};
constexpr int BUILDING_STEP_X = 82;
constexpr int BUILDING_STEP_Y = 70;
constexpr const char* QUIT_DIALOG = "QuitDlg";

// The order in which the human takes the cards: those that ask least of the mouse first.
constexpr int ROLE_PREFERENCE[] = {6, 7, 4, 2, 3, 0, 1, 5};
constexpr int NO_ROLE = -1;
constexpr int MAYOR = 1;

int Number(const State& state, const std::string& key)
{
    return std::atoi(Value(state, key).c_str());
}

std::vector<int> Numbers(const State& state, const std::string& key)
{
    std::vector<int> values;
    std::istringstream in(Value(state, key));
    std::string item;
    while (std::getline(in, item, ','))
    {
        values.push_back(std::atoi(item.c_str()));
    }
    return values;
}

// The seat of the game that this computer's human plays, -1 when none.
int HumanSeat(const State& state)
{
    for (int seat = 0; seat < Number(state, "seats"); ++seat)
    {
        if (Value(state, "seat" + std::to_string(seat) + ".type") == "0")
        {
            return seat;
        }
    }
    return -1;
}

// What tells one step of the game from the next.
std::string Progress(const State& state)
{
    return Value(state, "round") + "/" + Value(state, "phase") + "/" + Value(state, "current") +
           "/" + Value(state, "awaitingGoAhead") + "/" + Value(state, "seat0.goods") + "/" +
           Value(state, "plantationOffer") + "/" + Value(state, "roleCards");
}

class BoardGame
{
public:
    BoardGame(const XServer& server, Program& program) : m_server(server), m_program(program) {}

    State Dump() { return m_program.DumpState(STEP_LIMIT_MS); }

    // Once the program takes input; returns when it has taken the click, or has not in time.
    bool Click(const Point& p) { return ClickTaken(m_server, m_program, p.x, p.y, STEP_LIMIT_MS); }

    // Clicks once, then waits for the screen to be drawn; the dump then.
    State ClickTo(const Point& p, const std::string& screen)
    {
        return ClickToScreen(m_server, m_program, p.x, p.y, screen, STEP_LIMIT_MS);
    }

    // "Back" on the board and "Yes" to the quit question; the dump once the main menu is drawn.
    State Quit()
    {
        if (Value(ClickToScreen(m_server, m_program, BOARD_BACK.x, BOARD_BACK.y, QUIT_DIALOG,
                                STEP_LIMIT_MS),
                  "screen") != QUIT_DIALOG)
        {
            return {};
        }
        return ClickToScreen(m_server, m_program, QUIT_YES.x, QUIT_YES.y, "MenuMain",
                             STEP_LIMIT_MS);
    }

    void Pause(int ms = STEP_PAUSE_MS)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    // The human's clicks for the step the game is in; attempt counts the tries at this step, so
    // that a step the first clicks did not end gets the wider set of clicks.
    void PlayHumanStep(const State& state, int attempt)
    {
        const int phase = Number(state, "phase");
        if (phase == NO_ROLE)
        {
            const std::vector<int> cards = Numbers(state, "roleCards");
            for (const int role : ROLE_PREFERENCE)
            {
                if (role < static_cast<int>(cards.size()) && cards[role] != NO_ROLE)
                {
                    Click(ROLE_CARDS[role]);
                    return;
                }
            }
            return;
        }
        if (phase == 0)
        {
            const std::vector<int> offer = Numbers(state, "plantationOffer");
            for (size_t slot = 0; slot < offer.size(); ++slot)
            {
                if (offer[slot] != NO_ROLE)
                {
                    Click({OFFER_FIRST.x + OFFER_STEP * static_cast<int>(slot), OFFER_FIRST.y});
                    break;
                }
            }
        }
        if (attempt > 0 && ClickEverythingOfTheSeat(Progress(state), phase == MAYOR))
        {
            return;
        }
        Click(PASS);
    }

    // Goods, each followed by every ship and wharf (selling, shipping, storing, the extra good),
    // and every tile of the estate (placing colonists), until the game moves on from the step
    // whose progress is given: true when it did. The mayor's step starts with the tiles and
    // "Pass", since placed colonists show in the progress only once the step is passed.
    bool ClickEverythingOfTheSeat(const std::string& progress, bool mayor)
    {
        const auto movedOn = [&] { return Progress(Dump()) != progress; };
        if (mayor)
        {
            ClickEveryTile();
            Click(PASS);
            if (movedOn())
            {
                return true;
            }
        }
        for (int good = 0; good < 5; ++good)
        {
            Click({GOODS_FIRST.x + GOODS_STEP * good, GOODS_FIRST.y});
            for (const Point& ship : SHIPS)
            {
                Click(ship);
            }
            if (movedOn())
            {
                return true;
            }
        }
        if (!mayor)
        {
            ClickEveryTile();
        }
        return movedOn();
    }

    void ClickEveryTile()
    {
        for (int tile = 0; tile < 12; ++tile)
        {
            const int column = tile % 4;
            const int row = tile / 4;
            Click({PLANTATION_FIRST.x + PLANTATION_STEP * column,
                   PLANTATION_FIRST.y + PLANTATION_STEP * row});
            Click({BUILDING_FIRST.x + BUILDING_STEP_X * column,
                   BUILDING_FIRST.y + BUILDING_STEP_Y * row});
        }
    }

private:
    const XServer& m_server;
    Program& m_program;
};

TEST(BoardGameTest, OneHumanAgainstThreeComputersPlaysThreeRoundsByClicksSavesLeavesAndLoadsItBack)
{
    XServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    std::filesystem::create_directories(user / "selvan");
    {
        // Quick computer moves, and no waiting for the go-ahead after them.
        GameOptions& options = *GetOptions();
        const GameOptions kept = options;
        options.aiDelay = 100;
        options.requireGo = 0;
        HighScoreTable scores;
        ASSERT_EQ(scores.Save((user / "selvan/hiscores.sff").c_str()), 1);
        options = kept;
    }
    Program program(server, QEL_SELVAN, user.Path());
    SkipIntroMovies(server, program, START_LIMIT_MS);
    BoardGame game(server, program);
    ASSERT_TRUE(WaitForScreen(server, START_LIMIT_MS,
                              [](const Screenshot& s) { return s.width == SCREEN_WIDTH; })
                    .width == SCREEN_WIDTH);
    ASSERT_EQ(Value(WaitForProgramScreen(program, "MenuMain", STEP_LIMIT_MS), "screen"), "MenuMain")
        << "no main menu";

    ASSERT_EQ(Value(game.ClickTo(MAIN_MENU_NEW_GAME, "MenuNew"), "screen"), "MenuNew")
        << "no new-game screen";
    // The fourth seat: free, then a human, then a computer; each click is taken before the dump
    // shows its effect.
    for (int click = 0; click < SEAT_CLICK_LIMIT; ++click)
    {
        const std::string type = Value(game.Dump(), "lobby.seat3.type");
        if (type != "-1" && type != "0")
        {
            break;
        }
        ASSERT_TRUE(game.Click(SEAT4_ARROW)) << "the seat's arrow was not taken";
    }
    ASSERT_EQ(Value(game.Dump(), "lobby.seat3.type"), "1") << "the fourth seat is no computer";
    State state = game.ClickTo(NEW_GAME_START, "SelvanBoard");
    ASSERT_EQ(Value(state, "screen"), "SelvanBoard") << "the game did not start on the board";
    ASSERT_EQ(Number(state, "seats"), 4);
    const int human = HumanSeat(state);
    ASSERT_GE(human, 0) << "no human seat";
    for (int seat = 0; seat < 4; ++seat)
    {
        if (seat != human)
        {
            const int type = Number(state, "seat" + std::to_string(seat) + ".type");
            EXPECT_TRUE(type >= 1 && type <= 3) << "seat " << seat << " is no computer: " << type;
        }
    }

    const std::filesystem::path artifacts = ArtifactFolder();
    const int firstRound = Number(state, "round");
    int shotRound = firstRound;
    int humanSteps = 0;
    std::string lastProgress;
    int attempts = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(PLAY_LIMIT_MS);
    while (Number(state, "round") < firstRound + ROUNDS && Value(state, "gameOver") != "1" &&
           std::chrono::steady_clock::now() < deadline)
    {
        const std::string progress = Progress(state);
        attempts = progress == lastProgress ? attempts + 1 : 0;
        lastProgress = progress;
        if (Value(state, "awaitingGoAhead") == "1")
        {
            game.Click(PASS);
        }
        else if (Number(state, "current") == human && Value(state, "screen") == "SelvanBoard")
        {
            game.PlayHumanStep(state, attempts % HUMAN_TURN_ATTEMPTS);
            ++humanSteps;
        }
        game.Pause();
        state = game.Dump();
        ASSERT_FALSE(state.empty()) << "the program stopped answering";
        // A round ended: the board as it stands, kept as a file.
        if (Number(state, "round") > shotRound)
        {
            shotRound = Number(state, "round");
            WaitForDrawnState(program, STEP_LIMIT_MS,
                              [shotRound](const State& drawn)
                              { return Number(drawn, "round") >= shotRound; });
            EXPECT_TRUE(WritePpm(
                server.Shoot(),
                artifacts / ("board_round" + std::to_string(shotRound - firstRound) + ".ppm")));
        }
    }
    ASSERT_GE(Number(state, "round"), firstRound + ROUNDS)
        << "rounds played: " << Number(state, "round") - firstRound;
    EXPECT_GT(humanSteps, 0);
    const std::string seatKey = "seat" + std::to_string(human);
    EXPECT_FALSE(Value(state, seatKey + ".plantations").empty())
        << "the human's estate is in the dump";

    // Saved from the in-game menu under a typed name.
    ASSERT_TRUE(PressKeyTaken(server, program, "Escape", KEY_HOLD_MS, STEP_LIMIT_MS));
    ASSERT_EQ(Value(WaitForProgramScreen(program, "MenuGame", STEP_LIMIT_MS), "screen"), "MenuGame")
        << "no in-game menu";
    ASSERT_EQ(Value(game.ClickTo(GAME_SAVE, "MenuGameSave"), "screen"), "MenuGameSave");
    ASSERT_TRUE(game.Click(SAVE_NAME));
    // The name is shown before "Save" is clicked: read in one frame with the click, it could come
    // after it.
    ASSERT_TRUE(TypeTaken(server, program, "edit.Name", "rounds", STEP_LIMIT_MS))
        << "the name typed was not shown";
    ASSERT_EQ(Value(game.ClickTo(SAVE, "SelvanBoard"), "screen"), "SelvanBoard");
    EXPECT_TRUE(std::filesystem::is_regular_file(user / "selvan/save/rounds"))
        << "the save was not written";

    // Leaving the game asks first, then the main menu ends the program.
    ASSERT_EQ(Value(game.Quit(), "screen"), "MenuMain") << "no main menu";

    // The save loads from the main menu onto the board, with the same players on it.
    ASSERT_EQ(
        Value(ClickToScreen(server, program, MENU_LOAD.x, MENU_LOAD.y, "MenuLoad", STEP_LIMIT_MS),
              "screen"),
        "MenuLoad")
        << "no load menu";
    ASSERT_TRUE(game.Click(FIRST_SAVE)) << "the row was not taken";
    const State loaded = game.ClickTo(LOAD, "SelvanBoard");
    ASSERT_EQ(Value(loaded, "screen"), "SelvanBoard") << "the save did not open on the board";
    EXPECT_EQ(Value(loaded, "started"), "1");
    EXPECT_GE(Number(loaded, "round"), firstRound + ROUNDS);
    for (int seat = 0; seat < 4; ++seat)
    {
        const std::string key = "seat" + std::to_string(seat);
        EXPECT_EQ(Value(loaded, key + ".name"), Value(state, key + ".name"));
        EXPECT_EQ(Value(loaded, key + ".type"), Value(state, key + ".type"));
    }
    ASSERT_EQ(Value(game.Quit(), "screen"), "MenuMain") << "no main menu";
    EXPECT_EQ(ClickToExit(server, program, MENU_EXIT.x, MENU_EXIT.y, EXIT_LIMIT_MS), 0);
}
} // namespace
