/*
 * Checks the main seat's strip and the opponents' panels in both directions. For display, tests
 * write seats, phase and selection straight into the game and the document, call UpdateState or
 * Render, and read back texts, pictures and sprites. For input, they send a click to the panel as
 * an action and look at what changed in goods, doubloons, ships and phase. The panels share one
 * game and one document, so looped cases set again the fields they depend on.
 */
#include "game/screens/board/PlayerView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/PFont.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "game/screens/FittedText.h"
#include "game/screens/board/ItemGrid.h"
#include "support/GlyphRenderSystem.h"
#include "tests/support/game/PanelFixture.h"

namespace
{
// Opponent panel 1 of the board: seat 1 beside main seat 0.
const PRect OpponentRect(9, 550, 188, 691);
// The chip of that panel, in the virtual screen.
constexpr float CHIP_X = 110;
// Both values count from the screen's corner, not the panel's: the point lies 101 right of and 60
// below the top left of OpponentRect and has to move with it.
constexpr float CHIP_Y = 610;

class PlayerViewTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        t.ClearSeat(0);
        t.ClearSeat(1);
    }

    std::string ImageOf(PControl& view, const char* child)
    {
        auto* const control = dynamic_cast<PStatic*>(view.GetDescendant(child));
        if (control == nullptr)
        {
            return "<none>";
        }
        return control->GetBmp() != nullptr ? std::string(control->GetBmp()->GetTextureName()) : "";
    }

    // Seat 0 acts in the phase and holds the goods.
    void Turn(int32_t phase, std::initializer_list<std::pair<int, int>> goods)
    {
        t.SetTurn(0, phase);
        // Only the listed goods are written and other kinds keep their amounts, so a test that
        // needs an otherwise empty store clears the seat first.
        for (const auto& [good, barrels] : goods)
        {
            t.Seat(0)->goods[good] = barrels;
        }
    }

    // Builds the strip on first use and then returns the same one, so whatever the view carries
    // from one update to the next survives between calls within a test.
    MainPlayerView& Main()
    {
        if (main == nullptr)
        {
            main = std::make_unique<MainPlayerView>(nullptr);
        }
        return *main;
    }

    std::unique_ptr<MainPlayerView> main;
};

// The panels measured as the renderer measures them, where a long name is fitted.
class PlayerViewNameTest : public PlayerViewTest
{
protected:
    // The constructor runs before SetUp, so the set-up already finds the renderer that measures
    // glyphs.
    PlayerViewNameTest() { rs = std::make_unique<GlyphRenderSystem>(); }
};

TEST_F(PlayerViewTest, TheMainStripPlacesItsGridsAndFindsEveryControlOfItsScript)
{
    MainPlayerView& view = Main();
    EXPECT_EQ(view.GetName(), "Main");
    EXPECT_EQ(RectText(view.GetRect()), "28 242 672 302");
    ItemGrid* const town = view.GetTownGrid();
    ItemGrid* const goods = view.GetGoodsGrid();
    // GetRect counts from the parent, hence the conversion: on the screen the town grid starts 396
    // - 28 = 368 right of the strip's left edge and 255 - 242 = 13 below its top.
    EXPECT_EQ(RectText(town->GetAbsoluteRect(town->GetRect())), "396 255 456 295");
    EXPECT_EQ(RectText(goods->GetAbsoluteRect(goods->GetRect())), "492 255 652 289");
    EXPECT_EQ(goods->GetToolTipText(), "PlayerGoods");
    EXPECT_EQ(town->GetToolTipText(), "Meridel");

    OpponentView opponent(nullptr, "Opponent1", OpponentRect, 1);
    // Both kinds of panel must offer the same named controls, so one list serves for the two.
    for (PControl* const panel : std::vector<PControl*>{&view, &opponent})
    {
        SCOPED_TRACE(std::string(panel->GetName()));
        ExpectLaidOut(*panel,
                      {"Name", "DoubloonCount", "ColonistCount", "VPChipCount", "GoodCount1",
                       "GoodCount2", "GoodCount3", "GoodCount4", "GoodCount5", "Flag", "Phase",
                       "VPChip"},
                      {"Meridel", "Goods"});
        EXPECT_EQ(panel->GetDescendant("Name")->IsTextWrapped(), 0u);
    }
}

TEST_F(PlayerViewTest, CountsShowTheSeatsHoldingsAndTheTownCountOnlyBeyondThreeFigures)
{
    struct Case
    {
        int town;
        const char* count;
    };
    // 4 and 3 stand on either side of the limit: four colonists are written as a number, three or
    // fewer leave the count blank.
    for (const Case& c : {Case{5, "5"}, Case{4, "4"}, Case{3, ""}, Case{0, ""}})
    {
        t.Seat(0)->townColonists = c.town;
        t.Seat(0)->doubloons = 7;
        t.Seat(0)->goods[GoodSugar] = 2;
        Main().UpdateState();
        EXPECT_EQ(TextOf(Main(), "ColonistCount"), c.count) << c.town;
        EXPECT_EQ(TextOf(Main(), "DoubloonCount"), "7");
        EXPECT_EQ(TextOf(Main(), "GoodCount3"), "2");
        // A good the seat has none of is written as "0", unlike the town count, which is blank at
        // zero.
        EXPECT_EQ(TextOf(Main(), "GoodCount1"), "0");
        EXPECT_EQ(TextOf(Main(), "Name"), std::string(t.Seat(0)->name));
    }
}

TEST_F(PlayerViewTest, InDebugModeTheNameTellsTheSeatsKind)
{
    struct Case
    {
        int32_t type;
        const char* tag;
    };
    PControl::DebugMode = true;
    for (const Case& c :
         {Case{SeatLocalHuman, " H"}, Case{SeatRemoteHuman, " R"}, Case{SeatAiBeginner, " AI-B"},
          Case{SeatAiAmateur, " AI-A"}, Case{SeatAiProfessional, " AI-P"}})
    {
        // The kind changes under a view that already exists, so each update has to build the name
        // and its tag afresh and not add a tag to the text of the update before.
        t.Seat(0)->SetSeatType(c.type);
        Main().UpdateState();
        EXPECT_EQ(TextOf(Main(), "Name"), std::string(t.Seat(0)->name) + c.tag);
    }
}

// A seat's name keeps to its box on the panel: a name that fits is written whole in the layout's
// size, a longer one smaller or cut, never beyond the box into the counts beside it.
TEST_F(PlayerViewNameTest, ASeatsNameKeepsToItsBoxOnThePanel)
{
    struct Case
    {
        const char* name;
        bool whole; // written whole in the layout's size
    };
    // The second name holds bytes above 7F, which a signed char makes negative. Its literal is
    // split before the last letter because a hex escape takes every hex digit that follows, and
    // "e" is one. The third has no blank at which it could be broken.
    const Case cases[] = {
        {"Ann", true},
        {"Rosalind J\xFCrgen Gr\xF6\xDF"
         "e",
         false},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWW1", false},
    };
    OpponentView opponent(nullptr, "Opponent1", OpponentRect, 1);
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    for (PlayerView* const panel : std::vector<PlayerView*>{&Main(), &opponent})
    {
        PControl& box = *panel->GetDescendant("Name");
        // Read before the first update, while the box still has the font of its layout; fitting a
        // name may change the size afterwards.
        const uint32_t layoutSize = box.GetFontDesc().size;
        // The text starts at an offset inside the box, so that much of the width is lost to it.
        // The absolute value covers an offset to either side.
        const float room = box.GetRect().GetWidth() - std::fabs(box.GetTextOffset().x);
        for (const Case& c : cases)
        {
            // Each panel shows its own seat, 0 for the strip and 1 for the opponent, so the name
            // goes to the seat the panel reports.
            t.Seat(panel->GetSeat())->name = c.name;
            panel->UpdateState();
            const std::string shown = box.GetText().Str();
            const uint32_t size = box.GetFontDesc().size;
            const std::string what = std::string(panel->GetName().Str()) + " \"" + shown +
                                     "\" in size " + std::to_string(size);
            // Measures in the font the box ended up with; in the layout's size a name that was
            // made smaller would seem too wide.
            fonts.SetFont(box.GetFontDesc());
            EXPECT_LE(screens::TextWidth(fonts, shown.c_str()), room) << what;
            EXPECT_LE(screens::TextHeight(fonts, shown.c_str()), box.GetRect().GetHeight()) << what;
            EXPECT_GE(size, PlayerView::NAME_MIN_FONT_SIZE) << what;
            // For the longer names only the limits are checked, since the panel may shrink them,
            // cut them or do both.
            if (c.whole)
            {
                EXPECT_EQ(shown, c.name) << what;
                EXPECT_EQ(size, layoutSize) << what;
            }
        }
    }
}

TEST_F(PlayerViewTest, ChipCountsShowToTheHoldingOwnerToOwnSeatsOnlineAndAfterTheGame)
{
    t.Seat(1)->SetSeatType(SeatLocalHuman);
    t.Seat(1)->vpChips = 4;
    t.Seat(0)->vpChips = 2;
    t.SetTurn(1, RoleBuilder);
    OpponentView view(nullptr, "Opponent1", OpponentRect, 1);
    // Showing the count takes a press that began on the chip and a button that is still down. Here
    // the button is down without such a press, so the count stays blank.
    Pointer().down[0] = true;
    view.UpdateState();
    EXPECT_EQ(TextOf(view, "VPChipCount"), "") << "a button held before any press on the chip";

    Press(view, CHIP_X, CHIP_Y);
    view.UpdateState();
    EXPECT_EQ(TextOf(view, "VPChipCount"), "4") << "held by its owner";
    EXPECT_EQ(t.doc.SelectedOpponent, 1) << "a press selects the opponent";
    // No release event is sent; the next update sees from the pointer's state that the button is
    // up and hides the count.
    Pointer().down[0] = false;
    view.UpdateState();
    EXPECT_EQ(TextOf(view, "VPChipCount"), "") << "released";

    Pointer().down[0] = true;
    // The same press as before with only the seat's kind changed, so the blank count is due to the
    // kind alone.
    t.Seat(1)->SetSeatType(SeatAiProfessional);
    Press(view, CHIP_X, CHIP_Y);
    view.UpdateState();
    EXPECT_EQ(TextOf(view, "VPChipCount"), "") << "a computer seat's chip stays hidden";
    Pointer().down[0] = false;

    // Declared only at this point, so the checks above run without it. Online, the strip shows its
    // own 2 chips with no button held, while seat 1, still a computer seat, stays blank.
    RecordingHost host;
    host.network = true;
    Main().UpdateState();
    view.UpdateState();
    EXPECT_EQ(TextOf(Main(), "VPChipCount"), "2") << "this peer's own seat";
    EXPECT_EQ(TextOf(view, "VPChipCount"), "");

    // The end of the game lifts the secrecy: the computer seat's 4 chips appear online and without
    // a press.
    t.game->gameOver = 1;
    view.UpdateState();
    EXPECT_EQ(TextOf(view, "VPChipCount"), "4");
}

TEST_F(PlayerViewTest, TheFlagFollowsTheGovernorAndThePhaseIconTheRoleTakenThisRound)
{
    struct Case
    {
        int governor;
        int selectedOpponent;
        int taken;
        int phase;
        const char* flag;
        bool flagShown;
        const char* icon;
    };
    // Seat 1 is governor in the first two rows, with a coloured flag while selected and a grey one
    // while not. Its role has the "_sp" picture while that phase runs and the "_n" picture
    // otherwise: in row two it took Settler and the phase is Trader. With governor 0 the flag is
    // gone, and with no role taken so is the icon.
    const Case cases[] = {
        {1, 1, RoleTrader, RoleTrader, "gouv.png", true, "ikona_f_05_sp.png"},
        {1, -1, RoleSettler, RoleTrader, "gouv_desaturated.png", true, "ikona_f_01_n.png"},
        {0, 1, RoleProspector2, -1, "", false, "ikona_f_07_n.png"},
        {0, 1, -1, -1, "", false, ""},
    };
    OpponentView view(nullptr, "Opponent1", OpponentRect, 1);
    for (const Case& c : cases)
    {
        t.game->governor = c.governor;
        t.doc.SelectedOpponent = c.selectedOpponent;
        // Keeps the turn away from seat 1, so the selection alone decides between the coloured and
        // the grey flag.
        t.doc.GamePlayer = 0;
        // Clears the role left by the previous case; otherwise the last row would still find one
        // taken by seat 1.
        std::fill(std::begin(t.game->roleTaker), std::end(t.game->roleTaker), -1);
        if (c.taken >= 0)
        {
            t.game->roleTaker[c.taken] = 1;
        }
        t.game->phase = c.phase;
        view.UpdateState();
        SCOPED_TRACE(c.icon);
        PControl* const flag = view.GetDescendant("Flag");
        EXPECT_EQ(ImageOf(view, "Flag"), c.flag);
        EXPECT_EQ(flag->IsVisible(), c.flagShown ? 1 : 0);
        EXPECT_EQ(flag->GetMask() != nullptr, c.flagShown);
        EXPECT_EQ(flag->GetToolTipText(), c.flagShown ? "Governor" : "");
        EXPECT_EQ(ImageOf(view, "Phase"), c.icon);
    }
}

TEST_F(PlayerViewTest, AnOpponentsGoodsAreCoveredWhileItNeitherActsNorIsSelected)
{
    t.SetTurn(0, RoleBuilder);
    OpponentView view(nullptr, "Opponent1", OpponentRect, 1);
    PControl* const mask = view.GetDescendant(OpponentView::GOODS_MASK);
    ASSERT_NE(mask, nullptr);
    // Relative to the panel. With its corner at 9, 550 the cover spans 20 to 179 across and 627 to
    // 670 down on the screen, so the point 30, 640 tested below lies on it.
    EXPECT_EQ(RectText(mask->GetRect()), "11 77 170 120");
    // Another opponent is selected and seat 0 has the turn, so neither reason to uncover seat 1's
    // goods holds.
    t.doc.SelectedOpponent = 2;
    view.UpdateState();
    EXPECT_EQ(mask->IsVisible(), 1);
    EXPECT_EQ(ImageOf(view, "VPChip"), "vp_desaturated.png");
    EXPECT_EQ(view.GetControlFromPt(PVector2(30, 640)), mask) << "the cover takes the pointer";

    t.doc.SelectedOpponent = 1;
    view.UpdateState();
    EXPECT_EQ(mask->IsVisible(), 0);
    EXPECT_EQ(ImageOf(view, "VPChip"), "vp.png");

    // Now the turn alone uncovers the goods, since the selection goes to -1. A debt together with
    // a chip in hand brings the framed picture.
    t.SetTurn(1, RoleBuilder);
    t.Seat(1)->doubloons = -1;
    t.Seat(1)->vpChips = 1;
    t.doc.SelectedOpponent = -1;
    view.UpdateState();
    EXPECT_EQ(mask->IsVisible(), 0);
    EXPECT_EQ(ImageOf(view, "VPChip"), "vp_frame.png") << "the acting seat may sell its chip";
}

TEST_F(PlayerViewTest, PanelBackgroundsShowWhoActsAndWhichOpponentIsShown)
{
    t.SetTurn(0, RoleBuilder);
    rs->sprites.clear();
    Main().Render();
    EXPECT_EQ(Sprites().front(), "p_00b_bezbeczek.png 28 243 1");
    t.SetTurn(1, RoleBuilder);
    // Nothing is cleared between the two renders, so this check relies on Sprites giving only what
    // was drawn since it was last asked.
    Main().Render();
    EXPECT_EQ(Sprites().front(), "p_00_bezbeczek_desat.png 28 243 1");

    struct Case
    {
        int mainPlayer;
        int gamePlayer;
        int selected;
        const char* background;
    };
    OpponentView view(nullptr, "Opponent1", OpponentRect, 1);
    // The first case has seat 1 acting, the second has it selected, the third has neither, and
    // only there is the last number 0.6. The same panel takes a p_01 picture beside main seat 0
    // and a p_02 picture beside main seat 2.
    for (const Case& c : {Case{0, 1, -1, "p_01b_bezbeczek.png 9 550 1"},
                          Case{2, 0, 1, "p_02a_bezbeczek_desat.png 9 550 1"},
                          Case{0, 0, 2, "p_01a_bezbeczek_desat.png 9 550 0.6"}})
    {
        t.doc.MainPlayer = c.mainPlayer;
        t.doc.GamePlayer = c.gamePlayer;
        t.doc.SelectedOpponent = c.selected;
        // No UpdateState comes before it, so Render itself must read the three document fields.
        view.Render();
        const std::vector<std::string> sprites = Sprites();
        ASSERT_FALSE(sprites.empty());
        EXPECT_EQ(sprites.front(), c.background);
    }
}

TEST_F(PlayerViewTest, ThePanelHandsTheSelectedGoodToTheDocument)
{
    Turn(RoleTrader, {{GoodTobacco, 1}});
    Main().UpdateState();
    ItemGrid& goods = *Main().GetGoodsGrid();
    // The trader's turn must have put the grid into single selection by the first update, before a
    // good is selected in it.
    ASSERT_EQ(goods.GetSelectionMode(), MS_SINGLE);
    goods.SetSelected(GoodTobacco, 1);
    // The grid does not write to the document by itself here; the selection, and later its
    // clearing to -1, arrives with the panel's next update.
    Main().UpdateState();
    EXPECT_EQ(t.doc.GetSelectedGood(0), GoodTobacco);
    goods.ClearSelection();
    Main().UpdateState();
    EXPECT_EQ(t.doc.GetSelectedGood(0), -1);
}

TEST_F(PlayerViewTest, OnlyAClickOnAGoodOfTheLocalSeatOnItsTurnActs)
{
    Turn(RoleTrader, {{GoodSugar, 2}});
    const std::vector<int64_t> before = Snapshot(*t.game);
    // The grid's actions return 1 even when nothing comes of them, while one from "Name" returns
    // 0. The return value therefore tells whose action it was, and only the snapshot tells whether
    // the game changed.
    EXPECT_EQ(Act(Main(), "Goods", GoodSugar, AE_SEL_CHANGED), 1);
    EXPECT_EQ(Act(Main(), "Goods", PMatrixCtrl::NO_INDEX), 1) << "beside the barrels";
    EXPECT_EQ(Act(Main(), "Name"), 0);
    t.Seat(0)->SetSeatType(SeatRemoteHuman);
    EXPECT_EQ(Act(Main(), "Goods", GoodSugar), 1);
    // Put back before the comparison, so the snapshots cannot differ merely because of the seat's
    // kind.
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    EXPECT_EQ(Snapshot(*t.game), before);

    Act(Main(), "Goods", GoodSugar);
    EXPECT_EQ(t.Seat(0)->goods[GoodSugar], 1);
    EXPECT_EQ(t.Seat(0)->doubloons, 3) << "sugar 2 and the trader's doubloon";
    EXPECT_GT(t.doc.GetAiDelay(), 0) << "the turn ends after the delay";
}

TEST_F(PlayerViewTest, ATraderClickSellsOnlyWhereExactlyOnePlaceTakesTheGood)
{
    struct Case
    {
        const char* name;
        bool tradingPost;
        int good;
        int inHouse;
        int soldInHouse;
        int soldAtPost;
    };
    // A house slot of -1 is empty. Coffee already in the house bars a second coffee there, which
    // leaves the post as the only buyer in the last row. Where both would take it, the click sells
    // nothing, because it does not say which one is meant.
    const Case cases[] = {
        {"only the trading house", false, GoodCoffee, -1, 1, 0},
        {"both", true, GoodCoffee, -1, 0, 0},
        {"neither: the kind is in the house", false, GoodCoffee, GoodCoffee, 0, 0},
        {"only the trading post", true, GoodCoffee, GoodCoffee, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Also has to remove the trading post of the case before: the third case expects no buyer
        // at all and follows one that had the post.
        t.ClearSeat(0);
        std::fill(std::begin(t.game->tradingHouse), std::end(t.game->tradingHouse), -1);
        t.game->tradingHouse[0] = c.inHouse;
        t.game->tradingPostGood = -1;
        if (c.tradingPost)
        {
            t.GiveBuilding(0, TradingPost, 1);
        }
        Turn(RoleTrader, {{c.good, 1}});
        // Read after the seat has its barrel, so the difference below comes from the click alone.
        const int32_t supply = t.game->goodsSupply[c.good];
        Act(Main(), "Goods", static_cast<uint32_t>(c.good));
        const int placed = static_cast<int>(
            std::count(std::begin(t.game->tradingHouse), std::end(t.game->tradingHouse), c.good));
        EXPECT_EQ(placed, (c.inHouse == c.good ? 1 : 0) + c.soldInHouse);
        // A barrel sold to the house stays lying there, so the supply does not grow; one sold at
        // the post goes back to it. In the last row the house still counts 1 coffee, the supply
        // rises by 1 and the seat has 1 - 0 - 1 = 0 left.
        EXPECT_EQ(t.game->goodsSupply[c.good], supply + c.soldAtPost);
        EXPECT_EQ(t.Seat(0)->goods[c.good], 1 - c.soldInHouse - c.soldAtPost);
    }
}

TEST_F(PlayerViewTest, ACraftsmanWithTheLibraryKeepsChoosingWhileASecondGoodMayBeTaken)
{
    // The seat gets what it needs for corn and indigo but no coffee plantation, so the click on
    // coffee must be refused without using up a choice.
    t.GivePlantation(0, PlantationCorn, true);
    t.GivePlantation(0, PlantationIndigo, true);
    t.GiveBuilding(0, SmallIndigoPlant, 1);
    t.GiveBuilding(0, Library, 1);
    Turn(RoleCraftsman, {});
    t.game->extraGoodsTaken = 0;
    t.game->guesthouseRound = 0;

    Act(Main(), "Goods", GoodCoffee);
    EXPECT_EQ(t.game->extraGoodsTaken, 0) << "nothing of coffee is produced";
    Act(Main(), "Goods", GoodCorn);
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 1);
    EXPECT_EQ(t.game->phase, RoleCraftsman) << "the Library's second good is still open";

    // With indigo out of the supply, corn is the only kind left for the second good, and the click
    // must be able to take it again.
    t.game->goodsSupply[GoodIndigo] = 0;
    Act(Main(), "Goods", GoodCorn);
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 2) << "the second good may be the same";
    EXPECT_EQ(t.game->phase, -1) << "nothing left to take ends the phase";
}

TEST_F(PlayerViewTest, ACaptainClickLoadsTheOnlyFittingShipAndLeavesTheStorageStepToTheGrid)
{
    for (Ship& ship : t.game->ships)
    {
        ship.Clear();
    }
    // One barrel on each of these ships fixes its kind, so corn has exactly one place to go and
    // coffee has none.
    t.game->ships[0].Load(GoodSugar, 1);
    t.game->ships[1].Load(GoodCorn, 1);
    t.game->ships[2].Load(GoodIndigo, 1);
    Turn(RoleCaptain, {{GoodCorn, 2}, {GoodCoffee, 1}});
    t.game->storageStep = 0;
    t.game->shippedThisTurn = 0;

    Act(Main(), "Goods", GoodCoffee);
    EXPECT_EQ(t.Seat(0)->goods[GoodCoffee], 1) << "no ship takes coffee";
    Act(Main(), "Goods", GoodCorn);
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 0);
    // The click loads every barrel of the kind, not just one: the 1 already aboard and the seat's
    // 2 make 3.
    EXPECT_EQ(t.game->ships[1].load, 3);

    t.game->storageStep = 1;
    t.game->shippedThisTurn = 0;
    t.Seat(0)->goods[GoodCorn] = 3;
    // In the storage step the whole game is compared and not just the coffee, so a click that
    // shipped or discarded anything would show.
    const std::vector<int64_t> before = Snapshot(*t.game);
    Act(Main(), "Goods", GoodCoffee);
    EXPECT_EQ(Snapshot(*t.game), before);
}

TEST_F(PlayerViewTest, InDebtTheChipTheTownAndAGoodEachPayTheBlackMarketOnce)
{
    t.GiveBuilding(0, BlackMarket, 1);
    Turn(RoleBuilder, {{GoodCorn, 2}});
    // The debt of 3 equals the three sources at one doubloon each: the corn brings it to -2, the
    // chip to -1 and the colonist to 0.
    t.Seat(0)->doubloons = -3;
    t.Seat(0)->vpChips = 2;
    t.Seat(0)->townColonists = 1;
    t.game->blackMarketGoodUsed = 0;
    t.game->blackMarketChipUsed = 0;
    t.game->blackMarketColonistUsed = 0;

    Act(Main(), "Goods", GoodCorn);
    // The seat still owes 2 and still has corn at this click, so it is the one sale per turn that
    // stops it, not a lack of debt or goods.
    Act(Main(), "Goods", GoodCorn);
    EXPECT_EQ(t.Seat(0)->goods[GoodCorn], 1) << "one good per turn";
    Act(Main(), "VPChip");
    EXPECT_EQ(t.Seat(0)->vpChips, 1);
    Act(Main(), "Meridel");
    EXPECT_EQ(t.Seat(0)->townColonists, 0);
    EXPECT_EQ(t.Seat(0)->doubloons, 0);
}
} // namespace
