// The item grids of every kind drawn with the game's own pictures, fonts and colours on the OpenGL
// device at 1024 x 768 and written as PNG files for a person to look at: the board's estate and
// public supplies mid-game, the purchase menu beside the high-score table and the results, the
// board's panels (side panel, estates, the main strip and the opponents' panels), and the building
// menus and the results window whole, with their scripts.
// The pictures are "board_cells_*.png", "board_panels.png" and "board_menu_*.png" in the folder
// named by QEL_SHOT_DIR (else the build's).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/PArchivePAQ.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PVFS.h"
#include "Core/PWindow.h"
#include "Core/PWindowMgr.h"
#include "RenderShot.h"
#include "game/app/AppHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/board/MenuBuilding.h"
#include "game/screens/board/MenuFinish.h"
#include "game/screens/board/OpponentEstate.h"
#include "game/screens/board/PanelCello.h"
#include "game/screens/board/PlayerView.h"
#include "game/screens/board/SelvanBoard.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
// Covered holds this same colour as bytes: 0.16, 0.22 and 0.20 of 255 are 0x29, 0x38 and 0x33. The
// two change together, or empty background would count as drawn.
const PRGBA Backdrop(0.16f, 0.22f, 0.20f, 1.0f);

// The fixture's members, the screen among them, are constructed before SetUp runs; the renderer
// and the game are made in it. A test hangs its controls on the screen, draws them with Shoot and
// checks the returned picture by shares of pixels, so the checks tolerate small differences in
// drawing.
class BoardShotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string bin = QEL_DATA_BIN;
        if (!std::filesystem::exists(bin + "/Selvan.paq"))
        {
            // A skip leaves SetUp here but TearDown still runs, so TearDown has to work with no
            // renderer and no game.
            GTEST_SKIP() << "the game's archives are not built";
        }
        PCore::Shutdown();
        renderer = std::make_unique<rendershot::HeadlessRenderer>(1024, 768);
        PCore& core = PCore::GetInstance();
        core.SetRenderSystem(&renderer->System());
        for (const char* pack : {"/Preload.paq", "/Selvan.paq"})
        {
            // The archives are added before the configuration and the language file are loaded,
            // since both are asked for by bare file name.
            core.GetVFSMgr()->AddArchive(new PArchivePAQ((bin + pack).c_str()));
        }
        core.GetConfig()->Load("QelLib.cfg", 1);
        // The language manager is static, shared by all controls, so it is emptied before the
        // English file is added, and again in TearDown.
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile("lang_en.txt"));
        LoadNamedColors(*core.GetConfig(), core.GetRenderHelper());
        game = std::make_unique<AITestGame>(4);
        MidGame();
    }
    void TearDown() override
    {
        // The controls go first, while the game and the renderer they were drawn with still exist;
        // the core is shut down last, after the renderer that was set on it.
        screen.reset();
        game.reset();
        PControl::mLangMgr.Destroy();
        renderer.reset();
        PCore::Shutdown();
    }

    // Seat 0, a local human, in the captain phase with a full estate and goods to ship.
    void MidGame()
    {
        AITestGame& t = *game;
        t.Seat(0)->SetSeatType(SeatLocalHuman);
        t.ClearSeat(0);
        for (const int type : {PlantationCorn, PlantationIndigo, PlantationSugar, PlantationCoffee,
                               PlantationQuarry, PlantationForest})
        {
            // The flag is false for the forest and the sugar plantation and true for the other
            // four, so the picture has tiles of both sorts.
            t.GivePlantation(0, type, type != PlantationForest && type != PlantationSugar);
        }
        t.GiveBuilding(0, SmallIndigoPlant, 1);
        t.GiveBuilding(0, Hacienda, 1);
        // The third building gets 0 where the others get 1 or 3; the board test leaves its tile
        // out of the check on colonists.
        t.GiveBuilding(0, Harbour, 0);
        t.GiveBuilding(0, LargeIndigoPlant, 3);
        t.GiveBuilding(0, GuildHall, 1);
        t.Seat(0)->townColonists = 2;
        t.Seat(0)->goods[GoodCorn] = 3;
        t.Seat(0)->goods[GoodIndigo] = 2;
        t.Seat(0)->goods[GoodCoffee] = 1;
        t.SetTurn(0, RoleCaptain);
        t.game->shippedThisTurn = 0;
        t.game->ships[0].Load(GoodSugar, 2);
        t.game->ships[1].Clear();
        // One ship is partly loaded, one is empty and this one is full: its grid in the board test
        // has six cells.
        t.game->ships[2].Load(GoodTobacco, 6);
        t.game->tradingHouse[0] = GoodCoffee;
        t.game->tradingHouse[1] = GoodCorn;
        // Five tiles, then -1 for the slots with nothing on offer. The board test measures the
        // width of those five alone.
        const int32_t offer[OFFER_SLOTS] = {PlantationCorn,
                                            PlantationQuarry,
                                            PlantationCoffee,
                                            PlantationSugar,
                                            PlantationIndigo,
                                            -1,
                                            -1};
        std::copy(offer, offer + OFFER_SLOTS, t.game->plantationOffer);
        t.doc.MainPlayer = 0;
        t.doc.GamePlayer = 0;
        t.doc.SetSelectedGood(0, GoodIndigo);
    }

    ItemGrid* Grid(const char* name, float x, float y, int columns, int rows, const PVector2& cell,
                   ItemKind kind)
    {
        // The grid becomes a child of the current screen, so callers can ignore the pointer, and
        // replacing the screen clears the grids before the next picture.
        return new ItemGrid(screen.get(), name, PVector2(x, y), columns, rows, cell, kind, 0,
                            MS_NONE, false);
    }

    // Draws the screen twice (the estate fades in over the first frames).
    rendershot::Picture Draw()
    {
        PRenderSystem& system = renderer->System();
        // Time is passed in by hand instead of being read from a clock, so the fade does not
        // depend on the machine's speed. The step after the first frame moves it on for the
        // second, which is the one read.
        screen->OnLoop(5000.0f);
        for (int frame = 0; frame < 2; ++frame)
        {
            system.Clear(Backdrop);
            system.BeginScene();
            screen->Render();
            system.EndScene();
            screen->OnLoop(5000.0f);
        }
        return renderer->Read();
    }

    // Draws the screen and writes the picture.
    rendershot::Picture Shoot(const std::string& name)
    {
        rendershot::Picture picture = Draw();
        const char* const folder = std::getenv("QEL_SHOT_DIR");
        const std::string path =
            std::string(folder != nullptr ? folder : QEL_SHOT_DEFAULT_DIR) + "/" + name;
        std::string error;
        // A failed write fails the test but does not end it: the picture is still returned and its
        // pixels are still checked.
        EXPECT_TRUE(rendershot::WritePng(picture, path, error)) << error;
        return picture;
    }

    // Share of the rectangle's pixels that differ between the two pictures.
    static double Changed(const rendershot::Picture& a, const rendershot::Picture& b, int x1,
                          int y1, int x2, int y2)
    {
        // Here and in Covered, x2 and y2 are exclusive. The rectangle must lie inside the picture
        // and must not be empty, as its area is the divisor.
        int differ = 0;
        for (int y = y1; y < y2; ++y)
        {
            for (int x = x1; x < x2; ++x)
            {
                const auto px = static_cast<uint32_t>(x);
                const auto py = static_cast<uint32_t>(y);
                // The mask keeps the upper four bits of each colour channel and drops alpha, so
                // slight shading is mostly ignored: 0x41 and 0x4f count as equal, though 0x4f and
                // 0x50 differ.
                differ += (a.At(px, py) & 0xf0f0f0u) != (b.At(px, py) & 0xf0f0f0u) ? 1 : 0;
            }
        }
        return static_cast<double>(differ) / ((x2 - x1) * (y2 - y1));
    }

    // Pixels of the column from y1 to y2 that are light (any channel above the frames' browns).
    static int LightPixels(const rendershot::Picture& picture, int x, int y1, int y2)
    {
        int light = 0;
        for (int y = y1; y < y2; ++y)
        {
            const uint32_t p = picture.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            // The brightest channel decides, whatever the hue: 0x50b030 is light because its
            // green, 0xb0, is above 0xa0.
            const uint32_t brightest = std::max({p >> 16 & 0xffu, p >> 8 & 0xffu, p & 0xffu});
            light += brightest > 0xa0u ? 1 : 0;
        }
        return light;
    }

    // Share of the rectangle's pixels that differ from the backdrop.
    static double Covered(const rendershot::Picture& picture, int x1, int y1, int x2, int y2)
    {
        const uint32_t backdrop = 0xff000000u | 0x29u << 16 | 0x38u << 8 | 0x33u;
        int differ = 0;
        for (int y = y1; y < y2; ++y)
        {
            for (int x = x1; x < x2; ++x)
            {
                const uint32_t p = picture.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                differ += (p & 0xf0f0f0u) != (backdrop & 0xf0f0f0u) ? 1 : 0;
            }
        }
        return static_cast<double>(differ) / ((x2 - x1) * (y2 - y1));
    }

    std::unique_ptr<rendershot::HeadlessRenderer> renderer;
    std::unique_ptr<AITestGame> game;
    // Held as a plain control so that a test can put a PWindowMgr in its place; Draw works on
    // whichever is there.
    std::unique_ptr<PControl> screen =
        std::make_unique<PControl>(nullptr, "BoardShot", PRect(0, 0, 1024, 768));
    UserFolder user;
    BareApp app;
};

TEST_F(BoardShotTest, TheBoardsGridsDrawTheEstateAndThePublicSupplies)
{
    Grid("Plantations", 32, 31, 4, 3, PVector2(70, 70), IK_PLANTATIONS);
    Grid("Buildings", 347, 31, 4, 3, PVector2(82, 70), IK_BUILDINGS);
    Grid("Meridel", 32, 260, 3, 1, PVector2(20, 40), IK_TOWN);
    Grid("Goods", 120, 260, 5, 1, PVector2(32, 34), IK_GOODS);
    Grid("RandomPlantations", 700, 31, 7, 1, PVector2(40, 40), IK_PLANTATION_OFFER);
    Grid("Ship1", 700, 100, 4, 1, PVector2(30, 32), IK_SHIP);
    Grid("Ship2", 700, 140, 5, 1, PVector2(30, 32), IK_SHIP);
    Grid("Ship3", 700, 180, 6, 1, PVector2(30, 32), IK_SHIP);
    Grid("Wharf", 700, 230, 1, 1, PVector2(30, 32), IK_WHARF);
    Grid("SmallWharf", 760, 230, 5, 1, PVector2(30, 32), IK_SMALL_WHARF);
    Grid("TradingHouse", 700, 280, 4, 1, PVector2(30, 32), IK_TRADING_HOUSE);
    Grid("TradingPost", 860, 280, 1, 1, PVector2(30, 32), IK_TRADING_POST);
    const rendershot::Picture picture = Shoot("board_cells_board.png");
    // Four columns of 70 end at 312 and two rows at 171. Six of these eight cells hold a
    // plantation, so more than half the area can be asked for.
    EXPECT_GT(Covered(picture, 32, 31, 312, 171), 0.5) << "the plantations";
    EXPECT_GT(Covered(picture, 347, 31, 675, 101), 0.5) << "the first row of buildings";
    // Five tiles of 40 from 700 end at 900; the two empty slots beyond are left out.
    EXPECT_GT(Covered(picture, 700, 31, 900, 71), 0.5) << "the plantation offer";
    // The colonists stand inside their tiles: the dark frame on the left of every occupied tile
    // runs unbroken past the first figure.
    for (const int left : {347, 429, 593})
    {
        // Tiles are 82 wide, so these are columns 0, 1 and 3. Column 2, at 511, is the building
        // given no colonists. The pixel column just inside the tile's left edge must have no light
        // pixel in 26 rows; a figure spilling over the frame would put some there.
        EXPECT_EQ(LightPixels(picture, left + 1, 31 + 24, 31 + 50), 0) << "the tile at " << left;
    }
}

TEST_F(BoardShotTest, ThePurchaseMenuTheHighScoresAndTheResultsDrawTheirRows)
{
    game->SetTurn(0, RoleBuilder);
    game->Seat(0)->doubloons = 5;
    game->doc.HighScores.Insert("Ann", 52, 1, 4, 0);
    game->doc.HighScores.Insert("Bob", 47, 2, 4, 0);
    // Matches the 4 that both scores were inserted with.
    game->doc.HighScorePlayers = 4;
    Grid("Buildings", 40, 20, 4, 6, PVector2(150, 88), IK_PURCHASE);
    Grid("Scores", 680, 20, 1, 10, PVector2(275, 29), IK_HIGH_SCORES);
    const rendershot::Picture picture = Shoot("board_cells_menus.png");
    EXPECT_GT(Covered(picture, 40, 20, 640, 108), 0.5) << "the first row of the menu";
    // The row is mostly background with thin text: 2% of 275 x 29 pixels is about 160.
    EXPECT_GT(Covered(picture, 680, 20, 955, 49), 0.02) << "the best score";

    // A fresh screen, or the menu and the high scores would still be drawn in the results picture.
    screen = std::make_unique<PControl>(nullptr, "BoardShot", PRect(0, 0, 1024, 768));
    game->game->gameOver = 1;
    game->game->ComputeFinalScores();
    Grid("Results", 20, 200, 5, 1, PVector2(113, 346), IK_RESULTS);
    const rendershot::Picture results = Shoot("board_cells_results.png");
    // The grid has five columns but the game four seats, so the measure stops at 20 + 4 x 113 =
    // 472.
    EXPECT_GT(Covered(results, 20, 200, 472, 546), 0.01) << "the four columns";
}

TEST_F(BoardShotTest, TheBoardsPanelsShowTheSeatsAndThePublicPartMidGame)
{
    AITestGame& t = *game;
    for (int seat = 1; seat < 4; ++seat)
    {
        // Each opponent gets a different good and different amounts, so a panel showing the wrong
        // seat can be told apart in the picture.
        t.Seat(seat)->goods[seat] = seat + 1;
        t.Seat(seat)->doubloons = 2 * seat;
        t.Seat(seat)->townColonists = seat;
        t.GivePlantation(seat, PlantationCorn, true);
    }
    t.Seat(1)->townColonists = 5;
    t.game->governor = 1;
    t.game->roleTaker[RoleCaptain] = 0;
    // A taken role needs both its taker and -1 for its card; the settler and the first prospector
    // below stay untaken and carry doubloons.
    t.game->roleCards[RoleCaptain] = -1;
    t.game->roleTaker[RoleTrader] = 2;
    t.game->roleCards[RoleTrader] = -1;
    t.game->roleDoubloons[RoleSettler] = 2;
    t.game->roleDoubloons[RoleProspector1] = 1;
    t.doc.SelectedOpponent = 2;
    auto* const board = new PWindow(screen.get(), "SelvanBoard", PVector2::ZERO, "bg00.png");
    // The window has a background picture, so comparing with the backdrop would count it as drawn.
    // This picture, taken before any panel is added, is what the panels are compared with.
    const rendershot::Picture bare = Draw();
    new PanelCello(board, 0);
    new OpponentEstate(board, "MainEstate", PRect(32, 31, 675, 241));
    new OpponentEstate(board, OpponentEstate::OPPONENT_PANEL, PRect(32, 330, 675, 540));
    new MainPlayerView(board);
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "Opponent" + std::to_string(i + 1);
        // The panels stand side by side without overlapping: 9 to 188, 189 to 368 and 369 to 548.
        new OpponentView(board, name.c_str(), PRect(180 * i + 9, 550, 180 * (i + 1) + 8, 691),
                         i + 1);
    }
    const rendershot::Picture picture = Shoot("board_panels.png");
    EXPECT_GT(Changed(bare, picture, 727, 458, 1003, 760), 0.5) << "the role cards";
    EXPECT_GT(Changed(bare, picture, 28, 243, 672, 301), 0.5) << "the main strip";
    EXPECT_GT(Changed(bare, picture, 9, 550, 548, 691), 0.5) << "the opponents' panels";
    EXPECT_GT(Changed(bare, picture, 704, 8, 1016, 128), 0.1) << "the supplies";
}

TEST_F(BoardShotTest, TheBuildingMenusAndTheResultsWindowShowEveryFigure)
{
    AITestGame& t = *game;
    t.SetTurn(0, RoleBuilder);
    t.game->roleChooser = 0;
    t.Seat(0)->doubloons = 6;
    // Each of the three pictures starts from a new window manager, so no window of the one before
    // shows through.
    screen = std::make_unique<PWindowMgr>();
    auto* const menu = new MenuBuilding(screen.get(), 0);
    menu->UpdateState();
    menu->GetGrid()->SetSelected(7, 1);
    const rendershot::Picture purchase = Shoot("board_menu_purchase.png");
    EXPECT_GT(Covered(purchase, 90, 97, 718, 745), 0.5) << "the buildings";

    screen = std::make_unique<PWindowMgr>();
    t.game->SetProductionLayout();
    for (int32_t position = PRODUCTION_BUILDING_COUNT; position < BOARD_SIZE; ++position)
    {
        // Everything after the production buildings is emptied, so that the five buildings drafted
        // below are the only others on the board.
        t.game->boardLayout[position] = -1;
    }
    for (const int32_t type : {SmallMarket, Hacienda, Hospice, University, GuildHall})
    {
        t.game->DraftBuilding(type, 1);
    }
    t.game->actingPlayer = 0;
    t.game->currentPlayer = t.Seat(0);
    // The draft is shown for a game that has not started; the flag is set back to 1 before the
    // board is built for the results.
    t.game->started = 0;
    auto* const draft = new MenuBuildingDraft(screen.get());
    draft->GetGrid()->SetSelected(9, 1);
    const rendershot::Picture drafted = Shoot("board_menu_draft.png");
    EXPECT_GT(Covered(drafted, 80, 53, 680, 757), 0.5) << "the buildings to choose from";

    screen = std::make_unique<PWindowMgr>();
    t.game->started = 1;
    // Replaces the layout the draft left partly empty, before the board is made from this game.
    t.game->SetStandardLayout();
    new SelvanBoard(screen.get());
    t.game->gameOver = 1;
    t.game->ComputeFinalScores();
    // Made after the board, to lie over it, and after the final scores it shows have been
    // computed.
    new MenuFinish(screen.get(), 0);
    // The board fades in from black once it has been drawn.
    Shoot("board_menu_results.png");
    // The second call writes over the first one's file, so the picture kept and checked is the one
    // after the fade.
    const rendershot::Picture results = Shoot("board_menu_results.png");
    // Five columns of 113 from 278 end at 843, so the fifth, which has no seat in this game, is
    // measured too.
    EXPECT_GT(Covered(results, 278, 161, 843, 507), 0.5) << "the columns";
}
} // namespace
