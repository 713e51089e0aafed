/*
 * Checks the two pop-ups of the island view, the one for a tile and the one that asks about a new
 * forest, against real game rules but without the island view. The fixture fills the archive with
 * pictures, hit masks and Lua layouts and empties seats 0 and 1. A test then sets up the turn,
 * opens a pop-up and sends it button names through Act. Results are read from the game, from the
 * document's SelectedIsland and GuesthouseMode, and from FakeIsland, which stands in for the host.
 * Opening a second tile pop-up deletes the first, so references to the earlier one must not be
 * used afterwards.
 */
#include "game/screens/island/CloseUps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PEntity.h"
#include "Core/PHitMask.h"
#include "Core/PSprite.h"
#include "Core/PStatic.h"
#include "game/rules/Game.h"
#include "support/PngWriter.h"
#include "tests/support/game/BoardFixture.h"
#include "tests/support/game/GuestTurns.h"

namespace
{
// Closes the pop-ups as the island view does: deletes them and forgets them.
class FakeIsland : public CloseUpHost
{
public:
    FakeIsland() = default;
    // The destructor deletes both pop-ups, so a copy would delete them a second time.
    FakeIsland(const FakeIsland&) = delete;
    FakeIsland& operator=(const FakeIsland&) = delete;
    ~FakeIsland()
    {
        delete entity;
        delete forest;
    }

    // Runs while the pop-up is still inside its own ActionPerformed, so the pop-up is gone before
    // that call returns. The pointer is set to null so that neither Open nor the destructor
    // deletes it again.
    void CloseEntityView(bool clearPick) override
    {
        calls.push_back(clearPick ? "entity, pick cleared" : "entity");
        delete entity;
        entity = nullptr;
    }
    void CloseForestView() override
    {
        calls.push_back("forest");
        delete forest;
        forest = nullptr;
    }

    EntityView* entity = nullptr;
    ForestView* forest = nullptr;
    // Keeps the requests in order, with the clearPick flag written into the text, so one
    // comparison checks which close was asked for, how often and with what flag.
    std::vector<std::string> calls;
};

class CloseUpsTest : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        for (const char* picture :
             {"menu3d_colonists/tlo_menusik_3d.png", "menu3d_colonists/tlo_zamiana.png",
              "menu3d_colonists/kolo01.png", "menu3d_colonists/kolo01a.png",
              "menu3d_colonists/kolo01b.png", "b.png"})
        {
            Image(picture, 20, 20);
        }
        for (int id = 0; id < BUILDING_COUNT; ++id)
        {
            // The file names come from the view's own functions, so they match what it will load.
            // Buildings are 96 wide and plantations 72, and that difference is what makes the
            // centring of a plantation visible.
            Image(EntityView::BuildingPicture(id).Str(), 96, 72);
        }
        for (int type = 0; type < PLANTATION_TYPE_COUNT; ++type)
        {
            Image(EntityView::PlantationPicture(type).Str(), 72, 72);
        }
        // The mask sizes reappear as the pop-ups' sizes in the tests: 206 by 146 for a tile, 268
        // by 134 for the forest question.
        Mask("menu3d_colonists/tlo_menusik_3d_mask.png", 206, 146);
        Mask("menu3d_colonists/tlo_zamiana_mask.png", 268, 134);
        std::string entity = "AddStatic('EntityView', 'Image', 90, 26, '', '')\n"
                             "AddStaticText('EntityView', 'Name', 12, 3, 176, 21)\n"
                             "AddStaticText('EntityView', 'Text', 9, 100, 197, 143)\n";
        // The four buttons share one place and one picture, because Act addresses them by name and
        // never by a click position. Activate is in the layout for any tile; it is the view that
        // leaves it out where it does not belong.
        for (const char* button : {"Close", "ColonistAdd", "ColonistRemove", "Activate"})
        {
            entity += std::string("AddButton('EntityView', '") + button +
                      "', 8, 67, 'b.png', '', '', '', '')\n";
        }
        archive->Put("lua/EntityView.lua", entity);
        archive->Put("lua/ForestView.lua",
                     "AddStatic('ForestView', 'Plantation', 28, 48, 'plan_m_02.png', '')\n"
                     "AddStatic('ForestView', 'Forest', 158, 48, 'plan_m_07.png', '')\n"
                     "AddButton('ForestView', 'PlantationArrow', 33, 94, 'b.png', '', '', '', '')\n"
                     "AddButton('ForestView', 'ForestArrow', 163, 94, 'b.png', '', '', '', '')\n");
        // With both seats emptied, the first tile a test gives has index 0 and the counts start
        // from zero.
        t.ClearSeat(0);
        t.ClearSeat(1);
        t.doc.SelectedIsland = 0;
        t.doc.GuesthouseMode = false;
    }

    void Mask(const std::string& name, uint32_t width, uint32_t height)
    {
        // Builds one row of '#' per pixel of height, each as long as the width, so the whole
        // rectangle is set.
        archive->Put(name,
                     testpng::Mask(std::vector<std::string>(height, std::string(width, '#'))));
    }

    // The pop-up of the slot showing the tile, as the island view opens it.
    EntityView& Open(Tile* tile)
    {
        // Deletes the pop-up of the previous call, which makes any reference to it invalid.
        // Deleting null, as on the first call or after a close, does nothing.
        delete island.entity;
        // The slot must hold the tile before the pop-up is built, since the constructor is given
        // the slot and not the tile. The last argument tells it whether that tile is a building;
        // null counts as no building.
        slot.mUserData = tile;
        island.entity = new EntityView(nullptr, &island, &slot, PVector2(120, 120),
                                       tile != nullptr && tile->IsBuilding() != 0);
        return *island.entity;
    }

    // Delivers a button's action straight to the view and returns its answer, 1 for handled and 0
    // for not. A disabled button does not stop it, so the refusals tested this way come from the
    // handler's own checks. After "Close" or a forest answer the view passed in no longer exists.
    int Act(PControl& view, const char* source)
    {
        PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
        event.SetSrcName(source);
        return view.ActionPerformed(&event);
    }

    // Works on the tile pop-up opened last, and refreshes it first so that the answer follows
    // changes made to the game since. A missing button also gives false, so a false result does
    // not prove that the button is there.
    bool Enabled(const char* control)
    {
        island.entity->UpdateState();
        const PControl* const c = island.entity->GetDescendant(control);
        return c != nullptr && (c->GetState() & PCS_DISABLED) == 0;
    }

    // Gives an empty string both for a missing control and for one without a picture. The cast is
    // unchecked, so the name must belong to a PStatic.
    std::string Picture(PControl& view, const char* control)
    {
        auto* const image = static_cast<PStatic*>(view.GetDescendant(control));
        return image != nullptr && image->GetBmp() != nullptr
                   ? image->GetBmp()->GetTextureName().Str()
                   : std::string();
    }

    // Declared before the island, so it is destroyed after it: a pop-up still open is deleted
    // while the slot it points to is alive.
    PEntity slot{"slot"};
    FakeIsland island;
};

TEST_F(CloseUpsTest, TheEntityViewShowsTheTilesPictureNameAndDescription)
{
    struct Case
    {
        int building; // -1: the plantation type below
        int plantation;
        const char* picture;
        const char* key;
        bool activate;
    };
    const Case cases[] = {
        {Hacienda, -1, "menu3d_colonists/budynki/b_Hacienda_m.png", "Hacienda", true},
        {Harbour, -1, "menu3d_colonists/budynki/b_Harbor_m.png", "Harbor", false},
        {-1, PlantationCoffee, "menu3d_colonists/planty/Coffee_p.png", "Plantation.Coffee", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Tile* const tile = c.building >= 0 ? static_cast<Tile*>(t.GiveBuilding(0, c.building))
                                           : t.GivePlantation(0, c.plantation);
        EntityView& view = Open(tile);
        // The pop-up is centred on the point (120, 120) given in Open: 120 - 206 / 2 = 17 and 120
        // - 146 / 2 = 47, then 17 + 206 = 223 and 47 + 146 = 193.
        EXPECT_EQ(RectText(view.GetRect()), "17 47 223 193");
        EXPECT_EQ(Picture(view, "Image"), c.picture);
        EXPECT_EQ(view.GetDescendant("Name")->GetText().Str(), c.key);
        EXPECT_EQ(view.GetDescendant("Text")->GetText().Str(), std::string(c.key) + ".Tip");
        EXPECT_EQ(view.GetDescendant("Activate") != nullptr, c.activate);
    }
    // The last case, the coffee plantation, is still open here. The layout puts the picture at x
    // 90, and a 72 wide picture in a 96 wide space moves right by (96 - 72) / 2 = 12, to 102.
    EXPECT_EQ(RectText(island.entity->GetDescendant("Image")->GetRect()), "102 26 174 98")
        << "a plantation stands centred in the building's width";
}

TEST_F(CloseUpsTest, TheColonistPlacesShowWhoWorksTheTile)
{
    Building* const indigo = t.GiveBuilding(0, LargeIndigoPlant, 1);
    Building* const guesthouse = t.GiveBuilding(0, Guesthouse, 2);
    Plantation* const corn = t.GivePlantation(0, PlantationCorn, true);
    Plantation* const forest = t.GivePlantation(0, PlantationForest);
    t.SetTurn(0, RoleSettler);
    struct Case
    {
        Tile* tile;
        bool armed;
        std::vector<std::string> places;
    };
    // A filled place, an empty one and a guest ready to move have different pictures, and
    // neighbouring places lie 21 apart: 43, 64, 85. The large indigo plant with one colonist
    // therefore shows one filled and two empty places.
    const Case cases[] = {
        {indigo,
         false,
         {"menu3d_colonists/kolo01a.png 43 69 1", "menu3d_colonists/kolo01.png 64 69 1",
          "menu3d_colonists/kolo01.png 85 69 1"}},
        {corn, false, {"menu3d_colonists/kolo01a.png 43 69 1"}},
        {forest, false, {}},
        {guesthouse,
         true,
         {"menu3d_colonists/kolo01b.png 43 69 1", "menu3d_colonists/kolo01b.png 64 69 1"}},
    };
    for (const Case& c : cases)
    {
        // The counts 3, 1, 0 and 2 all differ, so the count alone tells which case failed.
        SCOPED_TRACE(c.places.size());
        EntityView& view = Open(c.tile);
        t.doc.GuesthouseMode = c.armed;
        // The result is dropped on purpose: reading the list empties it, so the comparison below
        // sees just what the grid draws.
        Sprites();
        view.GetDescendant(EntityView::COLONIST_GRID)->Render();
        EXPECT_EQ(Sprites(), c.places);
    }
}

TEST_F(CloseUpsTest, MayorButtonsMoveColonistsOnlyOnTheLocalCurrentPlayersOwnIsland)
{
    t.SetTurn(0, RoleMayor);
    t.game->awaitingGoAhead = 0;
    t.Seat(0)->townColonists = 1;
    Plantation* const corn = t.GivePlantation(0, PlantationCorn);
    EntityView& view = Open(corn);
    EXPECT_TRUE(Enabled("ColonistAdd"));
    EXPECT_EQ(Act(view, "ColonistAdd"), 1);
    EXPECT_EQ(corn->occupied, 1);
    EXPECT_EQ(t.Seat(0)->townColonists, 0);
    EXPECT_EQ(Act(view, "ColonistRemove"), 1);
    EXPECT_EQ(corn->occupied, 0);

    // Seat 1 has a colonist to place, so a lack of colonists cannot be the reason for the refusal.
    // Its sugar and seat 0's corn both have index 0, so a move that used the index on the wrong
    // seat would show on the corn.
    t.Seat(1)->townColonists = 1;
    Plantation* const theirs = t.GivePlantation(1, PlantationSugar);
    t.doc.SelectedIsland = 1;
    EntityView& other = Open(theirs);
    EXPECT_FALSE(Enabled("ColonistAdd"));
    Act(other, "ColonistAdd");
    EXPECT_EQ(theirs->occupied, 0) << "another seat's island";
    EXPECT_EQ(corn->occupied, 0) << "and never the current player's tile of that index";

    t.doc.SelectedIsland = 0;
    t.Seat(0)->SetSeatType(SeatRemoteHuman);
    Act(Open(corn), "ColonistAdd");
    EXPECT_EQ(corn->occupied, 0) << "a seat played on another computer";

    // The seat is made local again, which leaves the phase as the one reason to refuse.
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    t.game->phase = RoleBuilder;
    EXPECT_FALSE(Enabled("ColonistAdd"));
    Act(*island.entity, "ColonistAdd");
    EXPECT_EQ(corn->occupied, 0) << "outside the Mayor phase";
}

TEST_F(CloseUpsTest, AGuestMovesOnlyAfterAnExplicitLiftAndOnlyOnce)
{
    t.SetTurn(0, RoleSettler);
    Building* const guesthouse = t.GiveBuilding(0, Guesthouse, 2);
    Plantation* const corn = t.GivePlantation(0, PlantationCorn);
    Plantation* const sugar = t.GivePlantation(0, PlantationSugar);
    Plantation* const forest = t.GivePlantation(0, PlantationForest);

    EntityView& house = Open(guesthouse);
    EXPECT_FALSE(t.doc.GuesthouseMode) << "opening the Guesthouse arms nothing";
    EXPECT_EQ(house.GetDescendant("ColonistRemove")->GetToolTipText().Str(),
              "ColonistRemove.Guesthouse.Tip");
    EXPECT_TRUE(Enabled("ColonistRemove"));
    // The lift just sets GuesthouseMode in the document. The guest is taken out of the Guesthouse
    // when it is placed, so the count stays at 2 until then.
    Act(house, "ColonistRemove");
    EXPECT_TRUE(t.doc.GuesthouseMode);
    EXPECT_EQ(guesthouse->colonists, 2) << "the guest waits for its tile";

    Act(Open(forest), "ColonistAdd");
    EXPECT_TRUE(t.doc.GuesthouseMode) << "a forest takes no colonist";
    EntityView& cornView = Open(corn);
    EXPECT_TRUE(Enabled("ColonistAdd"));
    Act(cornView, "ColonistAdd");
    EXPECT_EQ(corn->occupied, 1);
    EXPECT_EQ(guesthouse->colonists, 1);
    EXPECT_FALSE(t.doc.GuesthouseMode);

    // One guest is still in the Guesthouse, so it is the ended lift that stops this move and not
    // an empty house.
    Act(Open(sugar), "ColonistAdd");
    EXPECT_EQ(sugar->occupied, 0) << "one move per lift";
    EXPECT_EQ(guesthouse->colonists, 1);
}

// A lift on the Guesthouse and "ColonistAdd" on a tile move a guest exactly where the rules list
// a guest move, in every phase in which guests move, and the referee of network play takes each.
// The button is enabled exactly there.
TEST_F(CloseUpsTest, EveryGuestMoveTheCloseUpMakesIsAListedMoveTheRefereeTakes)
{
    guestturns::ExpectScreenMovesListedGuests(
        t,
        [this](const guestturns::Place& place, int32_t index)
        {
            const Player& seat = *t.Seat(0);
            // The lift is kept in the document, so it outlives this pop-up, which the next Open
            // deletes.
            Act(Open(seat.FindBuilding(Guesthouse)), "ColonistRemove");
            EntityView& view =
                Open(place.building ? static_cast<Tile*>(ListElementAt(seat.buildings, index))
                                    : ListElementAt(seat.plantations, index));
            // Must be read before the action, because a successful move ends the lift and fills
            // the place.
            EXPECT_EQ(Enabled("ColonistAdd"), place.takesGuest);
            Act(view, "ColonistAdd");
        });
}

TEST_F(CloseUpsTest, AStaleLiftPlacesNoColonist)
{
    t.SetTurn(0, RoleSettler);
    Building* const guesthouse = t.GiveBuilding(0, Guesthouse, 1);
    Plantation* const corn = t.GivePlantation(0, PlantationCorn);
    Act(Open(guesthouse), "ColonistRemove");
    ASSERT_TRUE(t.doc.GuesthouseMode);
    // The guest left another way (the 2D board, a network update): nothing can be vacated.
    guesthouse->colonists = 0;
    // A colonist in the town would be the tempting substitute for the missing guest. It must stay
    // there, and unlike the refusal by a forest, this failure ends the lift.
    t.Seat(0)->townColonists = 1;
    Act(Open(corn), "ColonistAdd");
    EXPECT_EQ(corn->occupied, 0);
    EXPECT_EQ(t.Seat(0)->townColonists, 1);
    EXPECT_FALSE(t.doc.GuesthouseMode);
}

TEST_F(CloseUpsTest, ActivateDrawsOnlyWithTheCurrentPlayersOwnHacienda)
{
    t.SetTurn(0, RoleSettler);
    t.game->haciendaUsed = 0;
    Building* const mine = t.GiveBuilding(0, Hacienda, 1);
    Building* const theirs = t.GiveBuilding(1, Hacienda, 1);
    // Seat 0 may draw at this moment, so the refusal below can come just from looking at seat 1's
    // island.
    ASSERT_TRUE(t.game->CanUseHacienda());

    t.doc.SelectedIsland = 1;
    EntityView& other = Open(theirs);
    EXPECT_FALSE(Enabled("Activate"));
    EXPECT_EQ(Act(other, "Activate"), 0);
    EXPECT_EQ(t.Seat(0)->GetPlantationCount(), 0);

    t.doc.SelectedIsland = 0;
    EntityView& own = Open(mine);
    EXPECT_TRUE(Enabled("Activate"));
    // The answer is 0 here as in the refused case above, so only the plantation count shows that a
    // tile was drawn.
    EXPECT_EQ(Act(own, "Activate"), 0) << "the action stays unhandled";
    EXPECT_EQ(t.Seat(0)->GetPlantationCount(), 1);
    EXPECT_FALSE(Enabled("Activate")) << "one draw per turn";
}

TEST_F(CloseUpsTest, ATileThatLeftTheGameIsNeverTouched)
{
    t.SetTurn(0, RoleMayor);
    t.game->awaitingGoAhead = 0;
    t.Seat(0)->townColonists = 1;
    // This plantation is in no seat's list, like a tile freed by a load. The view finds no match
    // for it and shows nothing, yet the button still answers 1.
    Plantation gone(PlantationCorn);
    EntityView& view = Open(&gone);
    EXPECT_EQ(view.GetPlantation(), nullptr);
    EXPECT_EQ(Picture(view, "Image"), "");
    EXPECT_FALSE(Enabled("ColonistAdd"));
    EXPECT_EQ(Act(view, "ColonistAdd"), 1);
    EXPECT_EQ(gone.occupied, 0);
    EXPECT_EQ(t.Seat(0)->townColonists, 1);
}

TEST_F(CloseUpsTest, CloseAsksTheIslandViewToCloseAndForgetThePick)
{
    EntityView& view = Open(t.GivePlantation(0, PlantationCorn));
    // The view is deleted within this call, so the checks that follow look at the island alone.
    EXPECT_EQ(Act(view, "Close"), 1);
    EXPECT_EQ(island.calls, std::vector<std::string>{"entity, pick cleared"});
    EXPECT_EQ(island.entity, nullptr);
}

TEST_F(CloseUpsTest, TheForestViewShowsTheNewPlantationAndAnswersOnce)
{
    t.SetTurn(0, RoleSettler);
    t.GiveBuilding(0, ForestHouse, 1);
    t.GivePlantation(0, PlantationIndigo);
    t.game->forestChoicePending = 1;
    island.forest = new ForestView(nullptr, &island);
    EXPECT_EQ(RectText(island.forest->GetRect()), "428 317 696 451");
    island.forest->UpdateState();
    // The layout starts with plan_m_02.png, so this name shows that the update replaced the
    // picture with that of the indigo plantation.
    EXPECT_EQ(Picture(*island.forest, "Plantation"), "plan_m_05.png");

    EXPECT_EQ(Act(*island.forest, "ForestArrow"), 1);
    EXPECT_EQ(island.calls, std::vector<std::string>{"forest"});
    EXPECT_EQ(island.forest, nullptr);
    EXPECT_EQ(ListElementAt(t.Seat(0)->plantations, 0)->type, PlantationForest);
    EXPECT_EQ(t.game->forestChoicePending, 0);

    // A late answer, after the choice was settled elsewhere, only closes.
    t.GivePlantation(0, PlantationSugar);
    island.forest = new ForestView(nullptr, &island);
    EXPECT_EQ(Act(*island.forest, "Forest"), 1);
    EXPECT_EQ(island.forest, nullptr);
    EXPECT_EQ(ListElementAt(t.Seat(0)->plantations, 1)->type, PlantationSugar);
}

// Each close-up takes the clicks only where its own hit mask is set.
TEST_F(CloseUpsTest, EachCloseUpTakesItsOwnHitMask)
{
    t.GivePlantation(0, PlantationIndigo);
    island.forest = new ForestView(nullptr, &island);
    const PControl* const views[] = {&Open(ListElementAt(t.Seat(0)->plantations, 0)),
                                     island.forest};
    // In the same order as the views. The two sizes differ, so mixed up masks would be noticed.
    const uint32_t sizes[][2] = {{206, 146}, {268, 134}};
    for (int i = 0; i < 2; ++i)
    {
        const PMask* const mask = views[i]->GetMask();
        ASSERT_NE(mask, nullptr) << i;
        EXPECT_EQ(mask->GetWidth(), sizes[i][0]) << i;
        EXPECT_EQ(mask->GetHeight(), sizes[i][1]) << i;
    }
}

TEST_F(CloseUpsTest, KeepingThePlantationEndsTheChoice)
{
    t.SetTurn(0, RoleSettler);
    t.GiveBuilding(0, ForestHouse, 1);
    t.GivePlantation(0, PlantationCorn);
    t.game->forestChoicePending = 1;
    // Keeping the plantation leaves the tile as it was, so the counter is compared as well: the
    // answer has to register as a change of the game.
    const uint32_t before = t.game->changeCounter;
    island.forest = new ForestView(nullptr, &island);
    EXPECT_EQ(Act(*island.forest, "Plantation"), 1);
    EXPECT_EQ(island.forest, nullptr);
    EXPECT_EQ(ListElementAt(t.Seat(0)->plantations, 0)->type, PlantationCorn);
    EXPECT_EQ(t.game->forestChoicePending, 0);
    EXPECT_NE(t.game->changeCounter, before);
}
} // namespace
