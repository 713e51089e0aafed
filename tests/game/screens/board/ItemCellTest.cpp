/*
 * Renders item grids into a recording renderer and compares what their cells draw, light, disable
 * and say in a tip with a game set up for the purpose. A test changes the game or the document,
 * builds a grid of one ItemKind for one seat with Grid, calls UpdateState for states and selection
 * and OnLoop for fades, then reads the record back. The grid stands at 100,200, so a cell starts
 * at that origin plus column and row times the cell size. Acting seat, role and the seat or island
 * being watched are shared state that decides much of the outcome.
 */
#include "game/screens/board/ItemCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/PConfig.h"
#include "game/screens/board/ItemGrid.h"
#include "tests/support/game/BoardFixture.h"

namespace
{
using Lines = std::vector<std::string>;

class ItemCellTest : public BoardFixture
{
protected:
    // Puts a new grid in place of the last one. The new one is built before the old one is
    // destroyed, and a reference or Cell taken from the old one must not be used afterwards. For
    // ships the name matters too: its number picks the ship shown.
    ItemGrid& Grid(ItemKind kind, int columns, int rows, const PVector2& cell, int seat,
                   const char* name = "Grid")
    {
        grid = std::make_unique<ItemGrid>(nullptr, name, PVector2(100, 200), columns, rows, cell,
                                          kind, seat, MS_NONE, false);
        return *grid;
    }
    // Takes the descendants to be the cells in reading order, so i is row * columns + column: with
    // 4 columns, cell 5 is row 1, column 1.
    ItemCell& Cell(int i) { return *static_cast<ItemCell*>(grid->GetDescendants()[i]); }
    bool Highlighted(int i) { return (Cell(i).GetState() & PCS_HIGHLIGHTED) != 0; }
    bool Enabled(int i) { return (Cell(i).GetState() & PCS_DISABLED) == 0; }
    // The record is emptied first, so the result holds this one frame and nothing that earlier
    // frames drew.
    Lines Draw()
    {
        rs->sprites.clear();
        rs->texts.clear();
        grid->Render();
        return Sprites();
    }
    Lines DrawTexts()
    {
        rs->sprites.clear();
        rs->texts.clear();
        grid->Render();
        return Texts();
    }

    // Empty until a test calls Grid; the helpers above use it directly, so that call has to come
    // first.
    std::unique_ptr<ItemGrid> grid;
};

TEST_F(ItemCellTest, AQuarryInTheOfferShowsTheQuarriesLeftPlusOne)
{
    t.SetTurn(0, RoleSettler);
    t.game->plantationTaken = 0;
    // Two tiles and five empty slots: a slot with -1 draws neither picture nor frame.
    const int32_t offer[OFFER_SLOTS] = {PlantationCorn, PlantationQuarry, -1, -1, -1, -1, -1};
    std::copy(offer, offer + OFFER_SLOTS, t.game->plantationOffer);
    t.game->plantationPile[PlantationQuarry] = 4;
    Grid(IK_PLANTATION_OFFER, 7, 1, PVector2(40, 40), 0);
    // The 4 quarries in the pile and the one lying in the offer make the 5 written on the tile.
    EXPECT_EQ(DrawTexts(), (Lines{"5 176 238 1"}));
    // Slot 1 starts at 100 + 40 = 140. A frame comes right after its tile and so lies on top of
    // it.
    EXPECT_EQ(Draw(), (Lines{"plan_m_02.png 100 200 1", "ramka_plan_m.png 100 200 1",
                             "plan_m_06.png 140 200 1", "ramka_plan_m.png 140 200 1"}));

    // Turn and phase stay as they are, so the seat type alone has to take the frames away.
    t.Seat(0)->SetSeatType(SeatAiProfessional);
    EXPECT_EQ(Draw(), (Lines{"plan_m_02.png 100 200 1", "plan_m_06.png 140 200 1"}))
        << "no frame when the acting seat is not this computer's";
}

TEST_F(ItemCellTest, AnEstateFadesInAgainOnlyWhenAnotherSeatIsShown)
{
    // The fade lasts as long as this delay: a step of 100 out of 400 gives 0.25, and the 1000 that
    // follow are cut off at 1.
    GetOptions()->aiDelay = 400;
    t.ClearSeat(0);
    t.ClearSeat(1);
    t.GivePlantation(0, PlantationCorn, true);
    t.GivePlantation(1, PlantationCoffee);
    // The turn goes to seat 2, so neither of the two estates shown belongs to the acting seat.
    t.SetTurn(2, RoleSettler);
    Grid(IK_PLANTATIONS, 4, 3, PVector2(70, 70), 0);
    EXPECT_EQ(Draw(), (Lines{"plan_d_02a.png 100 200 0"}));
    grid->OnLoop(100.0f);
    EXPECT_EQ(Draw(), (Lines{"plan_d_02a.png 100 200 0.25"}));
    grid->OnLoop(1000.0f);
    EXPECT_EQ(Draw(), (Lines{"plan_d_02a.png 100 200 1"}));
    grid->SetPlayer(1);
    EXPECT_EQ(Draw(), (Lines{"plan_d_01.png 100 200 0"}));
    grid->OnLoop(200.0f);
    // Setting the seat that is already shown must not start the fade again: 200 of 400 leaves 0.5,
    // where a restart would give 0.
    grid->SetPlayer(1);
    EXPECT_EQ(Draw(), (Lines{"plan_d_01.png 100 200 0.5"}));
}

TEST_F(ItemCellTest, EstateBuildingsShowNameColonistsAndTheUsableHaciendaFrame)
{
    t.ClearSeat(0);
    t.SetTurn(0, RoleSettler);
    t.game->haciendaUsed = 0;
    t.game->plantationTaken = 0;
    // The one colonist here gives the extra ludek_bud.png below. The GuildHall has none and shows
    // its tile alone.
    t.GiveBuilding(0, Hacienda, 1);
    t.GiveBuilding(0, GuildHall, 0);
    Grid(IK_BUILDINGS, 4, 3, PVector2(82, 70), 0);
    ASSERT_TRUE(t.game->CanUseHacienda());
    Draw();
    // A step this long finishes the fade, so the pictures are expected at 1.
    grid->OnLoop(10000.0f);
    // The GuildHall lies at column 2, row 2: 100 + 2 * 82 = 264 and 200 + 2 * 70 = 340. The frame
    // begins 4 to the left of the Hacienda's tile and 4 above it.
    EXPECT_EQ(Draw(), (Lines{"b_Hacienda_s.png 100 200 1", "ludek_bud.png 104 224 1",
                             "hacienda_frame.png 96 196 1", "b_GuildHall_s.png 264 340 1"}));
    t.game->haciendaUsed = 1;
    EXPECT_EQ(Draw().size(), 3u) << "no frame once the Hacienda was used";
    const Lines texts = DrawTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "T:Hacienda 103 253 0");
}

TEST_F(ItemCellTest, GoodsOfAnUnwatchedOpponentAreDrawnOnlyOnTheIsland)
{
    t.SetTurn(0, RoleSettler);
    Grid(IK_GOODS, 5, 1, PVector2(32, 34), 2);
    // Seat 2 is neither acting nor watched, so its grid exists but renders nothing.
    EXPECT_TRUE(Draw().empty());
    t.doc.SelectedOpponent = 2;
    EXPECT_EQ(Draw().size(), 5u);
    t.doc.SelectedOpponent = -1;
    // The selected island need not be the grid's own seat: it is 1 here while the grid shows seat
    // 2, and the barrels are drawn all the same.
    t.doc.SelectedIsland = 1;
    EXPECT_EQ(Draw().front(), "becz_01_cien.png 100 200 1");
}

TEST_F(ItemCellTest, AWharfWritesHowManyBarrelsItHoldsOnlyWhenItHoldsAny)
{
    t.SetTurn(0, RoleCaptain);
    Player& seat = *t.game->currentPlayer;
    const auto countsDrawn = [this]
    {
        Lines counts;
        for (const std::string& text : DrawTexts())
        {
            // A text is recorded with its position behind it, so the part before the first blank
            // is the number on the barrel.
            counts.push_back(text.substr(0, text.find(' ')));
        }
        return counts;
    };
    Grid(IK_WHARF, 1, 1, PVector2(32, 34), 0);
    seat.wharfBarrels = 0;
    EXPECT_EQ(countsDrawn(), Lines{});
    seat.wharfBarrels = 3;
    seat.wharfGood = GoodSugar;
    EXPECT_EQ(countsDrawn(), Lines{"3"});

    // The wharf has one cell for whichever good wharfGood names; the small wharf has a cell and a
    // count for each good.
    Grid(IK_SMALL_WHARF, GOOD_COUNT, 1, PVector2(32, 34), 0);
    EXPECT_EQ(countsDrawn(), Lines{});
    seat.smallWharfBarrels[GoodIndigo] = 2;
    EXPECT_EQ(countsDrawn(), Lines{"2"});
}

TEST_F(ItemCellTest, AnOnlyShippableGoodIsSelectedForTheCaptain)
{
    t.ClearSeat(0);
    t.SetTurn(0, RoleCaptain);
    t.game->storageStep = 0;
    t.game->shippedThisTurn = 0;
    // With the ships emptied, no good is shut out by an earlier load, and the choice depends on
    // what the seat holds.
    for (Ship& ship : t.game->ships)
    {
        ship.Clear();
    }
    t.Seat(0)->goods[GoodSugar] = 2;
    Grid(IK_GOODS, 5, 1, PVector2(32, 34), 0);
    grid->UpdateState();
    // Index and good are the same number, because the goods grid has one cell per good in the
    // goods' order.
    EXPECT_EQ(grid->GetSelectedIndex(), static_cast<uint32_t>(GoodSugar));
    EXPECT_TRUE(Highlighted(GoodSugar));
    EXPECT_FALSE(Highlighted(GoodCorn));
    EXPECT_TRUE(Enabled(GoodSugar));
    EXPECT_FALSE(Enabled(GoodCorn));

    t.Seat(0)->goods[GoodCoffee] = 1;
    // The sugar selected before has to go first, so that the second update decides afresh between
    // the two goods.
    grid->ClearSelection();
    grid->UpdateState();
    EXPECT_EQ(grid->GetSelectedIndex(), PMatrixCtrl::NO_INDEX) << "two choices: none is made";
    EXPECT_TRUE(Highlighted(GoodSugar));
    EXPECT_TRUE(Highlighted(GoodCoffee));
}

// The craftsman's goods light and take a press only where an extra good may be taken: the
// goods he holds are no choice of this phase.
TEST_F(ItemCellTest, TheCraftsmansGoodsLightOnlyWhereAnExtraGoodMayBeTaken)
{
    t.ClearSeat(0);
    t.GivePlantation(0, PlantationCorn, true);
    t.SetTurn(0, RoleCraftsman);
    t.game->extraGoodsTaken = 0;
    t.game->guesthouseRound = 0;
    // Sugar is held to catch a grid that lights whatever the seat has. The manned corn plantation
    // makes corn the good that may be taken.
    t.Seat(0)->goods[GoodSugar] = 2;
    Grid(IK_GOODS, 5, 1, PVector2(32, 34), 0);
    grid->UpdateState();
    // Each good as enabled (E) and highlighted (H), in the grid's order.
    std::string cells;
    for (int good = 0; good < GOOD_COUNT; ++good)
    {
        cells += std::string(Enabled(good) ? "E" : "-") + (Highlighted(good) ? "H" : "-") + " ";
    }
    EXPECT_EQ(cells, "EH -- -- -- -- ");
    // One good is lit and still nothing is selected: unlike the captain's goods, a sole choice is
    // left to the player here.
    EXPECT_EQ(grid->GetSelectedIndex(), PMatrixCtrl::NO_INDEX);
}

TEST_F(ItemCellTest, ShipAndTradingCellsLightOnlyForASelectedGoodTheRulesAccept)
{
    t.ClearSeat(0);
    t.SetTurn(0, RoleCaptain);
    t.game->shippedThisTurn = 0;
    for (Ship& ship : t.game->ships)
    {
        ship.Clear();
    }
    t.Seat(0)->goods[GoodCorn] = 2;
    // The name's number counts from one: Ship1 is ships[0], just as a later test reads ships[1]
    // through Ship2.
    Grid(IK_SHIP, 4, 1, PVector2(30, 32), 0, "Ship1");
    grid->UpdateState();
    EXPECT_FALSE(Highlighted(0)) << "no good selected";
    // The selected good is kept per seat in the document, not in this grid, so the cell shows the
    // change after another UpdateState.
    t.doc.SetSelectedGood(0, GoodCorn);
    grid->UpdateState();
    EXPECT_TRUE(Highlighted(0));
    t.doc.SetSelectedGood(0, GoodIndigo);
    grid->UpdateState();
    EXPECT_FALSE(Highlighted(0)) << "a good the seat does not hold";

    // The wharves light for a selected good only while the acting seat's own island is shown;
    // the small wharf only for a good the seat holds, the wharf for any.
    t.GiveBuilding(0, Wharf, 1);
    t.GiveBuilding(0, SmallWharf, 1);
    // Seat 1 gets the same wharves and the same corn as seat 0, so the unlit rows for island 1 can
    // come from the island alone.
    t.GiveBuilding(1, Wharf, 1);
    t.GiveBuilding(1, SmallWharf, 1);
    t.Seat(1)->goods[GoodCorn] = 2;
    // Island -1 is the view of the acting seat's own island, and good -1 is no selection. Indigo,
    // which seat 0 does not hold, lights the wharf but not the small wharf.
    const struct
    {
        ItemKind kind;
        int island;
        int good;
        bool lit;
    } wharves[] = {
        {IK_WHARF, -1, -1, false},
        {IK_WHARF, -1, GoodCorn, true},
        {IK_WHARF, -1, GoodIndigo, true},
        {IK_WHARF, 1, GoodCorn, false},
        {IK_SMALL_WHARF, -1, -1, false},
        {IK_SMALL_WHARF, -1, GoodCorn, true},
        {IK_SMALL_WHARF, -1, GoodIndigo, false},
        {IK_SMALL_WHARF, 1, GoodCorn, false},
    };
    for (const auto& c : wharves)
    {
        Grid(c.kind, 1, 1, PVector2(32, 34), 0);
        t.doc.SelectedIsland = c.island;
        // The good is selected for the seat whose island is shown, so in the rows for island 1 it
        // is stored under seat 1.
        t.doc.SetSelectedGood(c.island == -1 ? 0 : c.island, c.good);
        grid->UpdateState();
        EXPECT_EQ(Highlighted(0), c.lit) << c.kind << " island " << c.island << " good " << c.good;
    }
    // The last row left island 1 selected. The trading part is about seat 0's own view, so this is
    // put back first.
    t.doc.SelectedIsland = -1;

    // The trading house lights for a good it buys, the trading post for any the seat holds.
    t.SetTurn(0, RoleTrader);
    for (int32_t& place : t.game->tradingHouse)
    {
        place = -1;
    }
    // Indigo already lies in the house, which therefore refuses another, while corn is new to it.
    // The trading post has no such rule and lights for both, as the seat holds both: the corn is
    // left from the shipping part.
    t.game->tradingHouse[0] = GoodIndigo;
    t.GiveBuilding(0, TradingPost, 1);
    t.Seat(0)->goods[GoodIndigo] = 1;
    const struct
    {
        ItemKind kind;
        int good;
        bool lit;
    } trading[] = {
        {IK_TRADING_HOUSE, -1, false},         {IK_TRADING_HOUSE, GoodCorn, true},
        {IK_TRADING_HOUSE, GoodIndigo, false}, {IK_TRADING_POST, -1, false},
        {IK_TRADING_POST, GoodCorn, true},     {IK_TRADING_POST, GoodIndigo, true},
    };
    for (const auto& c : trading)
    {
        Grid(c.kind, 4, 1, PVector2(30, 32), 0);
        t.doc.SetSelectedGood(0, c.good);
        grid->UpdateState();
        EXPECT_EQ(Highlighted(0), c.lit) << c.kind << " good " << c.good;
    }
}

// A town colonist lights where the black market may buy it, and greys out on a seat no one
// watches or acts for.
TEST_F(ItemCellTest, TownColonistsLightWhileTheBlackMarketTakesThemAndGreyOnAnUnwatchedSeat)
{
    struct Case
    {
        const char* what;
        int seat;
        int32_t doubloons;
        int32_t colonistSold;
        Lines drawn;
    };
    // The first row meets both conditions, a debt and no colonist sold yet, and each of the next
    // two breaks one of them. The last leaves the turn with seat 0 but shows seat 2, which brings
    // the desaturated picture.
    const Case cases[] = {
        {"the builder in debt may sell one",
         0,
         -2,
         0,
         {"kolo_01b.png 100 200 1", "kolo_01b.png 124 200 1"}},
        {"one was sold this turn", 0, -2, 1, {"kolo_01a.png 100 200 1", "kolo_01a.png 124 200 1"}},
        {"not in debt", 0, 3, 0, {"kolo_01a.png 100 200 1", "kolo_01a.png 124 200 1"}},
        {"an unwatched seat",
         2,
         3,
         0,
         {"kolo_01a_desaturated.png 100 200 1", "kolo_01a_desaturated.png 124 200 1"}},
    };
    for (const Case& c : cases)
    {
        // The rounds share one game, so the turn, the money and the sold flag are written anew
        // before each grid is built.
        t.SetTurn(0, RoleBuilder);
        t.Seat(0)->doubloons = c.doubloons;
        t.game->blackMarketColonistUsed = c.colonistSold;
        // Two colonists in a grid of three cells: the second stands at 100 + 24 = 124 and the
        // third cell draws nothing.
        t.Seat(c.seat)->townColonists = 2;
        Grid(IK_TOWN, 3, 1, PVector2(24, 24), c.seat);
        grid->UpdateState();
        grid->OnLoop(10000.0f);
        EXPECT_EQ(Draw(), c.drawn) << c.what;
    }
}

TEST_F(ItemCellTest, ResultsShowTheTieBreakRowsOnlyForSeatsTiedWithTheLeader)
{
    t.game->gameOver = 1;
    for (int seat = 0; seat < 3; ++seat)
    {
        // Seats 0 and 1 tie at 40 and seat 2 trails with 30, so the list should have 3 + 2 * 6 + 4
        // = 19 texts.
        t.Seat(seat)->totalVP = seat == 2 ? 30 : 40;
    }
    Grid(IK_RESULTS, 5, 1, PVector2(113, 346), 0);
    const Lines texts = DrawTexts();
    // A name and six rows for each of the tied seats, a name and four rows for the third.
    ASSERT_EQ(texts.size(), 3u + 2 * 6 + 4);
    int totalsWithTieBreak = 0;
    for (const std::string& line : texts)
    {
        // Searching backwards from position 0 tests for a prefix: a line counts if it begins with
        // 40 and goes on with the bracketed tie-break.
        totalsWithTieBreak += line.rfind("40 (+", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(totalsWithTieBreak, 2);
    // Seat 2 is drawn last and its column ends with the total, which has no bracket behind it.
    EXPECT_EQ(texts.back().rfind("30 ", 0), 0u) << texts.back();
}

TEST_F(ItemCellTest, AHighScoreRowShowsTheStoredOneBasedPlace)
{
    t.doc.HighScores.Clear();
    // These two values pick the table that is shown. They match the last two arguments of the
    // Insert calls, so the four entries all belong to it.
    t.doc.HighScorePlayers = 3;
    t.doc.HighScoreEdition = 0;
    t.doc.HighScores.Insert("Ann", 50, 1, 3, 0);
    t.doc.HighScores.Insert("Bob", 40, 5, 3, 0);
    // Places 0 and 6 lie just outside 1 to 5 and come out as an empty text, while name and points
    // are still written.
    t.doc.HighScores.Insert("Cid", 30, 0, 3, 0);
    t.doc.HighScores.Insert("Dee", 20, 6, 3, 0);
    Grid(IK_HIGH_SCORES, 1, 5, PVector2(275, 29), 0);
    // A row is 29 high, so the fifth one is at 200 + 4 * 29 = 316. No entry fills it, yet it
    // writes its three texts, all of them empty.
    EXPECT_EQ(
        DrawTexts(),
        (Lines{"Ann 110 200 0", "50 325 200 1", "T:1st 370 200 1", "Bob 110 229 0", "40 325 229 1",
               "T:5th 370 229 1", "Cid 110 258 0", "30 325 258 1", " 370 258 1", "Dee 110 287 0",
               "20 325 287 1", " 370 287 1", " 110 316 0", " 325 316 1", " 370 316 1"}));
}

TEST_F(ItemCellTest, ThePurchaseMenuOffersAChoiceOnlyOnTheBuildersLocalTurn)
{
    t.SetTurn(0, RoleBuilder);
    t.game->builtThisTurn = 0;
    t.Seat(0)->doubloons = 1;
    // A fixed layout makes the cell numbers below stand for known buildings: cell 0 is
    // SmallIndigoPlant, and cell 20, at row 5 and column 0, is Fortress.
    t.game->SetStandardLayout();
    Grid(IK_PURCHASE, 4, 6, PVector2(150, 88), 0);
    grid->UpdateState();
    EXPECT_EQ(grid->GetSelectionMode(), MS_SINGLE);
    // Compared with the rule itself instead of a constant, so that cell and game must agree
    // whatever the building costs.
    EXPECT_EQ(Enabled(0), t.game->CanBuild(SmallIndigoPlant) != 0);
    EXPECT_FALSE(Enabled(20)) << "a City Hall for one doubloon";
    grid->SetSelected(0, 1);
    grid->UpdateState();
    EXPECT_TRUE(Highlighted(0));

    // Once the turn's building is done there is nothing left to choose: selection is switched off,
    // cell 20 is no longer greyed and the highlight of cell 0 goes out.
    t.game->builtThisTurn = 1;
    grid->UpdateState();
    EXPECT_EQ(grid->GetSelectionMode(), MS_NONE);
    EXPECT_TRUE(Enabled(20));
    EXPECT_FALSE(Highlighted(0));
}

// A purchase tile writes its name and then its points and cost, each in the font the
// configuration gives it: the values do not take the name's font.
TEST_F(ItemCellTest, APurchaseTileWritesEachOfItsTextsInItsOwnFont)
{
    PConfig& config = *PCore::GetInstance().GetConfig();
    config.AddOpt("BuildingText.font.name", "NameFace", 1);
    config.AddOpt("BuildingText.font.size", "14", 1);
    config.AddOpt("BuildingValues.font.name", "ValueFace", 1);
    config.AddOpt("BuildingValues.font.size", "11", 1);
    // Under this language a key's text is "T:" followed by the key, which makes the name on the
    // tile predictable.
    UseKeyLanguage({ItemCell::BuildingKey(SmallIndigoPlant)});
    t.SetTurn(0, RoleBuilder);
    t.game->SetStandardLayout();
    Grid(IK_PURCHASE, 4, 6, PVector2(150, 88), 0);
    ASSERT_EQ(Cell(0).MenuBuildingType(), SmallIndigoPlant);
    Texts();
    // Renders the first tile instead of the whole grid, so the texts of the other buildings stay
    // out of the record.
    grid->GetDescendants()[0]->Render();
    Lines drawn;
    for (const RecordedText& text : rs->texts)
    {
        // The line is put together by hand because the strings from Texts carry neither face nor
        // height, and these are what is tested.
        drawn.push_back(text.text + " " + std::to_string(text.x) + " " + std::to_string(text.y) +
                        " " + text.face + " " + std::to_string(text.height) + " " +
                        std::to_string(text.flags));
    }
    // The name comes first, then two values on one line, 20 apart. If the name's font stayed set,
    // they would show NameFace 14.
    EXPECT_EQ(drawn, (Lines{"T:SmallIndigoPlant 103 267 NameFace 14 0", "1 116 219 ValueFace 11 0",
                            "1 136 219 ValueFace 11 0"}));
}

TEST_F(ItemCellTest, PurchaseCellsBeyondTheirTableDrawNothingAndKeepTheControlsTip)
{
    Grid(IK_PURCHASE, 4, 6, PVector2(120, 80), 0);
    // The menu has 23 buildings for 24 cells. Cell 23 is left without one, so the tip set on the
    // control itself comes back.
    Cell(23).SetToolTipText("Own");
    PString text;
    PString title;
    EXPECT_EQ(Cell(23).GetToolTip(PVector2(0, 0), text, title), 1);
    EXPECT_EQ(text.Str(), "Own");
    const Lines sprites = Draw();
    for (const std::string& line : sprites)
    {
        // The number after the first blank is the x, and stoi stops at the blank behind it. The
        // grid's right edge is 100 + 4 * 120 = 580.
        EXPECT_LT(std::stoi(line.substr(line.find(' ') + 1)), 100 + 4 * 120);
    }
    // This test sets no layout, so the expected building is read from boardLayout instead of being
    // named.
    EXPECT_EQ(Cell(16).MenuBuildingType(), t.game->boardLayout[16]);
    EXPECT_EQ(Cell(16).GetToolTip(PVector2(0, 0), text, title),
              t.game->boardLayout[16] == Harbour ? 1 : 0);

    Grid(IK_PURCHASE_CHOICE, 4, 8, PVector2(120, 80), 0);
    // The choice menu fills 31 of its 32 cells: number 30 is the last with a building, and 31
    // answers -1.
    EXPECT_EQ(Cell(30).MenuBuildingType(), Statue);
    EXPECT_EQ(Cell(31).MenuBuildingType(), -1);
}

// Each menu shows its buildings in a fixed place, read row by row: the standard menu the board's
// own, with a mark for each copy left in the supply, the draft's choice menu every building a
// draft may place.
TEST_F(ItemCellTest, EachPurchaseMenuShowsItsBuildingsInTheirCells)
{
    t.game->SetStandardLayout();
    // These two supplies are changed to show that the marks count the copies left: SmallMarket
    // keeps a single mark, CityHall none, though its tile is still drawn.
    t.game->buildingSupply[SmallMarket] = 1;
    t.game->buildingSupply[CityHall] = 0;
    // Standard tiles sit on their cell's corner, those of the choice menu one pixel further in.
    // Statue, at row 7 and column 2, is at 100 + 2 * 120 + 1 = 341 and 200 + 7 * 80 + 1 = 761.
    const struct
    {
        ItemKind kind;
        int rows;
        Lines tiles;
    } cases[] = {
        {IK_PURCHASE,
         6,
         {"SmallIndigoPlant 100,200 ++++",
          "SmallSugarMill 220,200 ++++",
          "SmallMarket 340,200 +",
          "Hacienda 460,200 ++",
          "ConstructionHut 100,280 ++",
          "SmallWarehouse 220,280 ++",
          "LargeIndigoPlant 340,280 +++",
          "LargeSugarMill 460,280 +++",
          "Hospice 100,360 ++",
          "Office 220,360 ++",
          "LargeMarket 340,360 ++",
          "LargeWarehouse 460,360 ++",
          "TobaccoStorage 100,440 +++",
          "CoffeeRoaster 220,440 +++",
          "Factory 340,440 ++",
          "University 460,440 ++",
          "Harbor 100,520 ++",
          "Wharf 220,520 ++",
          "GuildHall 340,520 +",
          "Residence 460,520 +",
          "Fortress 100,600 +",
          "CustomsHouse 220,600 +",
          "CityHall 340,600 "}},
        {IK_PURCHASE_CHOICE,
         8,
         {"SmallMarket 101,201 ",
          "Hacienda 221,201 ",
          "ConstructionHut 341,201 ",
          "SmallWarehouse 461,201 ",
          "Aqueduct 101,281 ",
          "ForestHouse 221,281 ",
          "BlackMarket 341,281 ",
          "Storehouse 461,281 ",
          "Hospice 101,361 ",
          "Office 221,361 ",
          "LargeMarket 341,361 ",
          "LargeWarehouse 461,361 ",
          "Guesthouse 101,441 ",
          "Church 221,441 ",
          "TradingPost 341,441 ",
          "SmallWharf 461,441 ",
          "Factory 101,521 ",
          "University 221,521 ",
          "Harbor 341,521 ",
          "Wharf 461,521 ",
          "Lighthouse 101,601 ",
          "Library 221,601 ",
          "SpecialtyFactory 341,601 ",
          "UnionHall 461,601 ",
          "GuildHall 101,681 ",
          "Residence 221,681 ",
          "Fortress 341,681 ",
          "CustomsHouse 461,681 ",
          "CityHall 101,761 ",
          "Cloister 221,761 ",
          "Statue 341,761 "}},
    };
    for (const auto& c : cases)
    {
        Grid(c.kind, 4, c.rows, PVector2(120, 80), 0);
        Lines tiles;
        for (const std::string& sprite : Draw())
        {
            // A tile's picture is "b_NAME.png", each copy beside it "b_NAME_l.png".
            std::istringstream fields(sprite);
            std::string picture;
            std::string x;
            std::string y;
            fields >> picture >> x >> y;
            // The length is tested first so that size() - 6 cannot wrap below zero. The call of
            // back() needs an entry, which it has because a tile is drawn ahead of its copies.
            if (picture.size() > 6 && picture.compare(picture.size() - 6, 6, "_l.png") == 0)
            {
                tiles.back() += "+";
                continue;
            }
            // Prefix and ending take 2 + 4 = 6 characters. The 11 of "b_Wharf.png" leave 5, and
            // these from position 2 on are "Wharf".
            tiles.push_back(picture.substr(2, picture.size() - 6) + " " + x + "," + y + " ");
        }
        EXPECT_EQ(tiles, c.tiles) << c.kind;
    }
}

TEST_F(ItemCellTest, TipsNameWhatTheCellShows)
{
    t.game->plantationOffer[0] = PlantationCorn;
    Grid(IK_PLANTATION_OFFER, 7, 1, PVector2(40, 40), 0);
    PString text;
    PString title;
    EXPECT_EQ(Cell(0).GetToolTip(PVector2(0, 0), text, title), 1);
    // Both results are joined with a bar: the text names the kind of place, the title what lies in
    // it.
    EXPECT_EQ(text.Str() + "|" + title.Str(), "T:PlantationSlots|T:Plantation.Corn.Tip");

    t.ClearSeat(1);
    t.GiveBuilding(1, Hacienda);
    Grid(IK_BUILDINGS, 4, 3, PVector2(82, 70), 1);
    // Cell 5 is asked, but the point 120,220 lies in cell 0, which reaches from 100 to 182 and
    // from 200 to 270.
    EXPECT_EQ(Cell(5).GetToolTip(PVector2(120, 220), text, title), 1)
        << "the building under the point, whichever cell is asked";
    EXPECT_EQ(text.Str(), "T:Hacienda.Tip");

    Grid(IK_GOODS, 5, 1, PVector2(32, 34), 0);
    EXPECT_EQ(Cell(3).GetToolTip(PVector2(0, 0), text, title), 1);
    EXPECT_EQ(text.Str() + "|" + title.Str(), "T:PlayerGoods|T:Tobacco");

    // In the storage step a press on a good throws away what cannot be kept of it: the tip of
    // the grid where a press does that says so.
    t.ClearSeat(0);
    t.SetTurn(0, RoleCaptain);
    t.game->storageStep = 1;
    t.Seat(0)->goods[GoodCorn] = 3;
    t.Seat(0)->goods[GoodTobacco] = 2;
    // The turn is seat 0's, so its grid gets the discard text. Seat 1's grid keeps the plain one
    // in the same storage step.
    for (const int seat : {0, 1})
    {
        Grid(IK_GOODS, 5, 1, PVector2(32, 34), seat);
        EXPECT_EQ(Cell(3).GetToolTip(PVector2(0, 0), text, title), 1);
        EXPECT_EQ(text.Str() + "|" + title.Str(),
                  seat == 0 ? "T:PlayerGoods.Discard|T:Tobacco" : "T:PlayerGoods|T:Tobacco")
            << "seat " << seat;
    }
}
// The marks a turn puts on the tiles: the trading post's barrel while the seat's post is manned,
// the forest offered on the plantation just taken, and the rotting mark on each barrel a storage
// press would throw away.
TEST_F(ItemCellTest, ATurnsMarksShowOnTheTilesItConcerns)
{
    struct Case
    {
        const char* what;
        int32_t phase;
        ItemKind kind;
        int columns;
        std::function<void()> setUp;
        const char* mark;
        Lines drawn;
    };
    // The cases come in pairs that turn on one condition: a colonist on the post, a pending forest
    // choice, the storage step.
    const Case cases[] = {
        {"a manned trading post", RoleTrader, IK_TRADING_POST, 1,
         [this]
         {
             t.GiveBuilding(0, TradingPost, 1);
             t.game->tradingPostGood = GoodTobacco;
         },
         "becz_04_cien.png", Lines{"becz_04_cien.png 100 200 1"}},
        {"an unmanned trading post", RoleTrader, IK_TRADING_POST, 1,
         [this]
         {
             t.GiveBuilding(0, TradingPost, 0);
             t.game->tradingPostGood = GoodTobacco;
         },
         "becz_04_cien.png", Lines{}},
        {"a forest offered", RoleSettler, IK_PLANTATIONS, 4,
         [this]
         {
             t.GivePlantation(0, PlantationCorn);
             // This plantation is the one taken last, so the forest is offered on it. Its cell
             // starts at 100 + 70 = 170 and the mark lies 23 further in both ways, which gives
             // 193,223.
             t.GivePlantation(0, PlantationSugar);
             t.game->forestChoicePending = 1;
         },
         "plan_m_07.png", Lines{"plan_m_07.png 193 223 1"}},
        {"no forest offered", RoleSettler, IK_PLANTATIONS, 4,
         [this]
         {
             t.GivePlantation(0, PlantationCorn);
             t.game->forestChoicePending = 0;
         },
         "plan_m_07.png", Lines{}},
        {"the storage step", RoleCaptain, IK_GOODS, GOOD_COUNT,
         [this]
         {
             t.game->storageStep = 1;
             // A good gets one mark however many barrels of it there are. With cells 32 wide,
             // corn's mark is at 100 and indigo's at 132; goods not held have none.
             t.Seat(0)->goods[GoodCorn] = 3;
             t.Seat(0)->goods[GoodIndigo] = 2;
         },
         "becz_rotting.png", Lines{"becz_rotting.png 100 200 1", "becz_rotting.png 132 200 1"}},
        {"after the storage step", RoleCaptain, IK_GOODS, GOOD_COUNT,
         [this]
         {
             t.game->storageStep = 0;
             t.Seat(0)->goods[GoodCorn] = 3;
             t.Seat(0)->goods[GoodIndigo] = 2;
         },
         "becz_rotting.png", Lines{}},
    };
    for (const Case& c : cases)
    {
        // The cases share one game, so whatever an earlier one gave or set is taken back here. It
        // has to happen before setUp, or it would wipe out the case's own state.
        t.ClearSeat(0);
        t.SetTurn(0, c.phase);
        t.game->tradingPostGood = -1;
        t.game->forestChoicePending = 0;
        t.game->storageStep = 0;
        c.setUp();
        Grid(c.kind, c.columns, 1, PVector2(c.kind == IK_PLANTATIONS ? 70 : 32, 34), 0);
        grid->UpdateState();
        Lines marks;
        for (const std::string& sprite : Draw())
        {
            // A cell draws other pictures as well, so these are filtered out. The blank after the
            // name makes the whole file name count.
            if (sprite.rfind(std::string(c.mark) + " ", 0) == 0)
            {
                marks.push_back(sprite);
            }
        }
        EXPECT_EQ(marks, c.drawn) << c.what;
    }
}

// The captain's and the trader's places name what they hold in their tips' titles, and nothing
// while they hold nothing.
TEST_F(ItemCellTest, EachShippingAndTradingPlaceNamesTheGoodItHoldsInItsTip)
{
    struct Case
    {
        const char* what;
        ItemKind kind;
        const char* grid;
        int cell;
        std::function<void(Player&)> setUp;
        const char* tip;
    };
    // A tip is written as the returned number, then text and title around a bar. The first case
    // keeps coffee as the wharf's good but no barrels, and its title must stay empty: the count
    // decides, not the good.
    const Case cases[] = {
        {"an emptied wharf", IK_WHARF, "Grid", 0, [](Player& p) { p.wharfGood = GoodCoffee; },
         "1 T:Wharf|"},
        {"a wharf with coffee", IK_WHARF, "Grid", 0,
         [](Player& p)
         {
             p.wharfBarrels = 2;
             p.wharfGood = GoodCoffee;
         },
         "1 T:Wharf|T:Coffee"},
        {"the small wharf's empty indigo place", IK_SMALL_WHARF, "Grid", GoodIndigo,
         [](Player& p) { p.smallWharfBarrels[GoodSugar] = 1; }, "1 T:SmallWharf|"},
        {"the small wharf's indigo place", IK_SMALL_WHARF, "Grid", GoodIndigo,
         [](Player& p) { p.smallWharfBarrels[GoodIndigo] = 2; }, "1 T:SmallWharf|T:Indigo"},
        {"a trading house place with sugar", IK_TRADING_HOUSE, "Grid", 2,
         [this](Player&) { t.game->tradingHouse[2] = GoodSugar; }, "1 T:TradingHouse|T:Sugar"},
        {"an empty trading house place", IK_TRADING_HOUSE, "Grid", 3,
         [this](Player&) { t.game->tradingHouse[2] = GoodSugar; }, "1 T:TradingHouse|"},
        {"the trading post's good without the post", IK_TRADING_POST, "Grid", 0,
         [this](Player&) { t.game->tradingPostGood = GoodTobacco; }, "1 |T:Tobacco"},
        {"an occupied trading post", IK_TRADING_POST, "Grid", 0,
         [this](Player&) { t.GiveBuilding(0, TradingPost, 1); }, "1 T:TradingPostSlots|"},
        {"an unoccupied trading post with its good", IK_TRADING_POST, "Grid", 0,
         [this](Player&)
         {
             // A post without a colonist counts as no post for the text, which is empty, while the
             // good lying there is still named in the title.
             t.GiveBuilding(0, TradingPost, 0);
             t.game->tradingPostGood = GoodCorn;
         },
         "1 |T:Corn"},
        {"a loaded second ship", IK_SHIP, "Ship2", 0,
         [this](Player&)
         {
             // The number in the name is one higher than the index, so Ship2 shows ships[1].
             t.game->ships[1].load = 1;
             t.game->ships[1].good = GoodCorn;
         },
         "1 T:Ship|T:Corn"},
        {"an empty third ship", IK_SHIP, "Ship3", 0,
         [this](Player&)
         {
             // The neighbour is loaded so that a grid reading the wrong ship would name corn here.
             t.game->ships[1].load = 1;
             t.game->ships[1].good = GoodCorn;
         },
         "1 T:Ship|"},
    };
    UseKeyLanguage({"Corn", "Indigo", "Sugar", "Tobacco", "Coffee", "Ship", "Wharf", "SmallWharf",
                    "TradingHouse", "TradingPostSlots"});
    for (const Case& c : cases)
    {
        t.ClearSeat(0);
        t.SetTurn(0, RoleCaptain);
        Player& seat = *t.Seat(0);
        // Back to nothing held before setUp runs, with -1 for no good, as seat and game are
        // carried from case to case.
        seat.wharfBarrels = 0;
        seat.wharfGood = -1;
        for (int32_t& barrels : seat.smallWharfBarrels)
        {
            barrels = 0;
        }
        for (int32_t& good : t.game->tradingHouse)
        {
            good = -1;
        }
        for (Ship& ship : t.game->ships)
        {
            ship.load = 0;
        }
        t.game->tradingPostGood = -1;
        c.setUp(seat);
        // The grid gets GOOD_COUNT cells whatever its kind, which covers the highest cell asked
        // for, number 3.
        Grid(c.kind, GOOD_COUNT, 1, PVector2(32, 34), 0, c.grid);
        // New strings for each case, so a title left over from the one before cannot pass for this
        // one's.
        PString text;
        PString title;
        const int shown = Cell(c.cell).GetToolTip(PVector2(0, 0), text, title);
        EXPECT_EQ(std::to_string(shown) + " " + text.Str() + "|" + title.Str(), c.tip) << c.what;
    }
}

// The player's own configuration may give any number for the tiles' fonts: each is held to the
// sizes a tile can show, so that neither a font the renderer cannot make ends the program nor a
// size of 0 leaves the tiles without their names and values.
TEST_F(ItemCellTest, TheTilesFontSizesAreHeldToWhatATileCanShow)
{
    // The limits are 10 and 18, with 9 and 19 just outside. A size of -1 gives 10 and is not taken
    // for a huge unsigned number, 4294967295 gives 18 and does not wrap round to -1, and a word
    // gives 10. The null case has to come first, since a size once added stays in the
    // configuration for the cases after it.
    const struct
    {
        const char* size; // null: not in the configuration
        uint32_t drawn;
    } cases[] = {{nullptr, 10}, {"15", 15},     {"18", 18},         {"19", 18},
                 {"5000", 18},  {"100000", 18}, {"10", 10},         {"9", 10},
                 {"0", 10},     {"-1", 10},     {"4294967295", 18}, {"big", 10}};
    t.ClearSeat(0);
    // The estate grid needs one building, so that its cell 0 has a name to write.
    t.GiveBuilding(0, Hacienda);
    t.SetTurn(0, RoleBuilder);
    t.game->SetStandardLayout();
    PConfig& config = *PCore::GetInstance().GetConfig();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size != nullptr ? c.size : "not set");
        if (c.size != nullptr)
        {
            // Estate names have a key of their own; on a purchase tile the name and the values
            // each have another.
            for (const char* key : {"IslandBuildingText.font.size", "BuildingText.font.size",
                                    "BuildingValues.font.size"})
            {
                config.AddOpt(key, c.size, 1);
            }
        }
        // A purchase tile: its name and its two values.
        Grid(IK_PURCHASE, 4, 6, PVector2(150, 88), 0);
        Texts();
        grid->GetDescendants()[0]->Render();
        std::vector<uint32_t> heights;
        for (const RecordedText& text : rs->texts)
        {
            heights.push_back(text.height);
        }
        EXPECT_EQ(heights, (std::vector<uint32_t>{c.drawn, c.drawn, c.drawn}));
        // An estate tile: its name.
        Grid(IK_BUILDINGS, 4, 3, PVector2(82, 70), 0);
        // Called to empty the record: the purchase tile has just left three texts in it, and the
        // check below counts the estate tile's alone.
        Texts();
        grid->GetDescendants()[0]->Render();
        ASSERT_EQ(rs->texts.size(), 1u);
        EXPECT_EQ(rs->texts[0].height, c.drawn);
    }
}
} // namespace
