#include "game/screens/island/IslandView.h"

#include <gtest/gtest.h>

#include "Core/PMaterial.h"
#include "Core/PMesh.h"
#include "Core/PWater.h"
#include "game/rules/Game.h"
#include "support/PngWriter.h"
#include "tests/support/game/IslandFixture.h"

namespace
{
using Mesh = std::vector<std::string>;
using Names = std::vector<std::string>;

// The screen point of the pane's centre, where the camera looks.
constexpr float CENTRE_X = 512.0f;
constexpr float CENTRE_Y = 341.0f;

class IslandViewTest : public IslandFixture
{
protected:
    void SetUp() override
    {
        IslandFixture::SetUp();
        // The close-ups with their hit masks and the buttons that close and answer them.
        Image("b.png", 20, 20);
        Mask("menu3d_colonists/tlo_menusik_3d_mask.png", 206, 146);
        Mask("menu3d_colonists/tlo_zamiana_mask.png", 268, 134);
        archive->Put("lua/EntityView.lua",
                     "AddButton('EntityView', 'Close', 182, 4, 'b.png', '', '', '', '')\n");
        archive->Put("lua/ForestView.lua",
                     "AddButton('ForestView', 'ForestArrow', 163, 94, 'b.png', '', '', '', '')\n");
    }
    void Mask(const std::string& name, uint32_t width, uint32_t height)
    {
        archive->Put(name,
                     testpng::Mask(std::vector<std::string>(height, std::string(width, '#'))));
    }
    // The names of the 3D screen's children: the view and the close-ups open over it.
    Names OnScreen()
    {
        Names out;
        for (uint32_t i = 0; i < screen->GetDescendantCount(); ++i)
        {
            out.push_back(screen->GetDescendants()[i]->GetName().Str());
        }
        return out;
    }
    static int Act(PControl& control, const char* source)
    {
        PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
        event.SetSrcName(source);
        return control.ActionPerformed(&event);
    }
    void Press(float x, float y, uint32_t button)
    {
        Pointer().x = static_cast<int32_t>(x);
        Pointer().y = static_cast<int32_t>(y);
        PMouseEvent event(ME_MOUSE_PRESSED, x, y, 0, 0, 0, 0, button, 0);
        view->MousePressed(&event);
    }
    void Move(float x, float y, float wheel = 0.0f)
    {
        PMouseEvent event(ME_MOUSE_MOVED, x, y, 0, 0, 0, wheel, 0, 0);
        view->MouseMoved(&event);
    }
    void Drag(float dx, float dy, uint32_t button)
    {
        PMouseEvent event(ME_MOUSE_DRAGGED, 500, 300, 0, dx, dy, 0, button, 0);
        view->MouseDragged(&event);
    }
    PVector3 LookAt() { return view->GetPane()->GetLookAt(); }
    // The logged state and texture changes, in order.
    std::vector<std::string> StateCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : rs->log.calls)
        {
            for (const char* name : {"SetRenderFlag(", "SetBlendMode(", "SetTexture("})
            {
                if (call.rfind(name, 0) == 0)
                {
                    out.push_back(call);
                }
            }
        }
        return out;
    }
};

TEST_F(IslandViewTest, SlotsShowTheViewedSeatsTilesInListOrderAndTheFirstOnesOnly)
{
    for (int32_t type : {PlantationCoffee, PlantationQuarry, PlantationForest, PlantationCorn})
    {
        t.GivePlantation(0, type);
    }
    t.GiveBuilding(0, SmallMarket);
    t.GiveBuilding(0, GuildHall);
    t.GiveBuilding(0, Hacienda);
    t.GiveBuilding(0, Residence);
    t.GiveBuilding(0, Fortress);
    t.GiveBuilding(0, Office);
    t.GivePlantation(1, PlantationSugar);
    Open();

    EXPECT_EQ((Mesh{"coffee_plant", "quary_plant", "las"}), Shown(PSS_PLANTATION_SLOT));
    // Small and large buildings are counted apart; the third small one has no slot left.
    EXPECT_EQ((Mesh{"small_market", "hacjenda"}), Shown(PSS_BUILDING_SLOT));
    EXPECT_EQ((Mesh{"guild_hall", "residence"}), Shown(PSS_BIG_BUILDING_SLOT));
    EXPECT_EQ(t.Seat(0)->pane, view->GetPane());
    const std::vector<PEntity*> fields = Slots(PSS_PLANTATION_SLOT);
    EXPECT_EQ(ListElementAt(t.Seat(0)->plantations, 1), view->GetSlotTile(fields[1]));

    // Another seat: its one plantation, every other slot empty and holding nothing.
    t.doc.SelectedIsland = 1;
    view->Render();
    EXPECT_EQ((Mesh{"sugar_plant", "-", "-"}), Shown(PSS_PLANTATION_SLOT));
    EXPECT_EQ((Mesh{"-", "-"}), Shown(PSS_BIG_BUILDING_SLOT));
    EXPECT_EQ(nullptr, fields[1]->mUserData);
    EXPECT_EQ(t.Seat(1)->pane, view->GetPane());
    EXPECT_EQ(1, IslandView::LastShownSeat);
}

TEST_F(IslandViewTest, SlotsFollowTilesReplacedUnderThemBeforeAnythingReadsThem)
{
    t.GivePlantation(0, PlantationCorn);
    t.GiveBuilding(0, Hacienda);
    Open();
    const std::vector<PEntity*> fields = Slots(PSS_PLANTATION_SLOT);

    // The seat's tiles are freed and made anew, as a load or a network update does, with no
    // frame in between.
    t.ClearSeat(0);
    Plantation* const indigo = t.GivePlantation(0, PlantationIndigo);
    Building* const hacienda = t.GiveBuilding(0, Hacienda);
    EXPECT_EQ(indigo, view->GetSlotTile(fields[0]));
    EXPECT_EQ("indigo_plant", fields[0]->GetMesh()->GetName().Str());
    EXPECT_EQ(hacienda, view->GetSlotTile(view->FindBuildingSlot(Hacienda)));

    // A whole new game object: the pane and the tiles come from its players.
    Game* const copy = t.game->Clone();
    t.doc.SetGame(copy);
    EXPECT_EQ(ListElementAt(copy->GetPlayer(0)->plantations, 0), view->GetSlotTile(fields[0]));
    EXPECT_EQ(copy->GetPlayer(0)->pane, view->GetPane());
    t.doc.SetGame(t.game);
    delete copy;
    EXPECT_EQ(indigo, view->GetSlotTile(fields[0]));
    EXPECT_EQ(t.Seat(0)->pane, view->GetPane());

    // A rebuild for a seat the game does not have (a smaller game loaded): the slots keep what
    // they show while it is still the game's, and are emptied once it no longer is.
    t.doc.SelectedIsland = 7;
    view->Rebuild();
    EXPECT_EQ("indigo_plant", fields[0]->GetMesh()->GetName().Str());
    EXPECT_EQ(t.Seat(0)->pane, view->GetPane());
    t.ClearSeat(0);
    t.GivePlantation(0, PlantationCoffee);
    view->Rebuild();
    EXPECT_EQ((Mesh{"-", "-", "-"}), Shown(PSS_PLANTATION_SLOT));
    EXPECT_EQ(nullptr, fields[0]->mUserData);
    EXPECT_EQ(nullptr, view->GetPane());
    t.doc.SelectedIsland = 0;

    // A game without the seat shown: the slots show and hold nothing.
    Game empty;
    t.doc.SetGame(&empty);
    view->Render();
    EXPECT_EQ((Mesh{"-", "-", "-"}), Shown(PSS_PLANTATION_SLOT));
    EXPECT_EQ((Mesh{"-", "-"}), Shown(PSS_BUILDING_SLOT));
    EXPECT_EQ(nullptr, fields[0]->mUserData);
    EXPECT_EQ(nullptr, view->GetPane());
    t.doc.SetGame(t.game);
}

TEST_F(IslandViewTest, ABuildingBoughtAfterTheViewOpenedHasItsSlotBeforeTheTileEvent)
{
    t.GiveBuilding(0, Hacienda);
    Open();
    ASSERT_EQ(view->FindBuildingSlot(SmallMarket), nullptr);
    t.SetTurn(0, RoleBuilder);
    t.game->builtThisTurn = 0;
    t.Seat(0)->doubloons = 20;
    ASSERT_EQ(t.game->Build(SmallMarket), 1);
    ASSERT_FALSE(t.game->plantationEvents.IsEmpty()) << "the tile event is not shown yet";
    PSceneItem* const slot = view->FindBuildingSlot(SmallMarket);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(view->GetSlotTile(slot), t.Seat(0)->FindBuilding(SmallMarket));
    EXPECT_EQ(view->GetSlotTile(view->FindBuildingSlot(Hacienda)),
              t.Seat(0)->FindBuilding(Hacienda));
}

TEST_F(IslandViewTest, CameraStopsAtItsZoomPitchAndPanLimits)
{
    Open();
    PPane& pane = *view->GetPane();
    Move(500, 300, 1200.0f * 5);
    EXPECT_FLOAT_EQ(IslandView::ZOOM_MAX, pane.GetScale());
    Move(500, 300, -1200.0f * 5);
    EXPECT_FLOAT_EQ(IslandView::ZOOM_MIN, pane.GetScale());
    Move(500, 300, 1200.0f * 0.5f);
    EXPECT_FLOAT_EQ(IslandView::ZOOM_MIN + 0.5f, pane.GetScale());

    Drag(0, 400, 0);
    EXPECT_FLOAT_EQ(IslandView::PITCH_MAX, pane.GetRotateX());
    Drag(0, -400, 0);
    EXPECT_FLOAT_EQ(IslandView::PITCH_MIN, pane.GetRotateX());
    Drag(0, 8, 0);
    EXPECT_FLOAT_EQ(IslandView::PITCH_MIN + 0.2f, pane.GetRotateX());

    for (const float d : {5000.0f, -5000.0f})
    {
        Drag(d, d, 2);
        EXPECT_LE(std::abs(LookAt().x), IslandView::PAN_LIMIT);
        EXPECT_LE(std::abs(LookAt().z), IslandView::PAN_LIMIT);
        EXPECT_FLOAT_EQ(IslandView::PAN_LIMIT,
                        std::max(std::abs(LookAt().x), std::abs(LookAt().z)));
    }
}

TEST_F(IslandViewTest, EdgeScrollingStopsAtTheLimitAndWaitsForPanelPointerAndFlight)
{
    Open();
    const PVector3 start = LookAt();
    Move(1, 300);
    t.doc.SidePanelOpen = true;
    view->OnLoop(1000);
    EXPECT_FLOAT_EQ(start.x, LookAt().x);
    t.doc.SidePanelOpen = false;
    view->SetMouseOver(false);
    view->OnLoop(1000);
    EXPECT_FLOAT_EQ(start.x, LookAt().x);

    view->SetMouseOver(true);
    view->OnLoop(500);
    EXPECT_NEAR(5.0f, (LookAt() - start).length(), 0.01f);
    view->OnLoop(60000);
    EXPECT_FLOAT_EQ(IslandView::PAN_LIMIT, std::max(std::abs(LookAt().x), std::abs(LookAt().z)));

    // A flight holds the edge scrolling back until it lands.
    Move(500, 300);
    Slots(PSS_PLANTATION_SLOT)[1]->SetPos(PVector3(-30, 0, 20));
    view->FlyTo(Slots(PSS_PLANTATION_SLOT)[1]);
    Move(500, 766);
    view->OnLoop(1000);
    EXPECT_TRUE(view->IsFlying());
    view->OnLoop(1000);
    EXPECT_NEAR(0.0f, (LookAt() - PVector3(-30, 0, 20)).length(), 0.01f);
    view->OnLoop(1);
    EXPECT_FALSE(view->IsFlying());
}

TEST_F(IslandViewTest, FlightEasesAlongTheStraightLineInTwoSeconds)
{
    Open();
    const PVector3 from = LookAt();
    const PVector3 to(-30, 0, 20);
    PEntity* const slot = Slots(PSS_PLANTATION_SLOT)[1];
    view->FlyTo(slot);
    view->OnLoop(1000);
    // Halfway in time is halfway along the line: the curve is symmetric.
    EXPECT_NEAR(0.0f, (LookAt() - (from + to) * 0.5f).length(), 0.01f);
    view->OnLoop(200);
    const float early = (LookAt() - from).length();
    EXPECT_GT(early, 0.5f * (to - from).length());
    EXPECT_LT(early, (to - from).length());
    // A long frame that ends the flight lands it on the slot all the same.
    view->OnLoop(1500);
    EXPECT_FALSE(view->IsFlying());
    EXPECT_NEAR(0.0f, (LookAt() - to).length(), 0.01f);
}

TEST_F(IslandViewTest, PressPicksASlotRightPressAlsoFliesAndAMissKeepsThePick)
{
    t.GivePlantation(0, PlantationCorn);
    t.GivePlantation(0, PlantationSugar);
    Open();
    PEntity* const centre = Slots(PSS_PLANTATION_SLOT)[0];

    Press(CENTRE_X, CENTRE_Y, 0);
    EXPECT_EQ(centre, view->GetPicked());
    EXPECT_FALSE(view->IsFlying());
    view->UpdateState();
    EXPECT_EQ(1, view->GetFrame(IslandView::FRAME_PLANTATION)->IsVisible());
    EXPECT_EQ(0, view->GetFrame(IslandView::FRAME_BUILDING)->IsVisible());

    Press(5, 20, 0);
    EXPECT_EQ(centre, view->GetPicked());

    Press(CENTRE_X, CENTRE_Y, 1);
    EXPECT_TRUE(view->IsFlying());

    // An empty slot has no mesh and cannot be picked.
    view->SwitchIsland();
    t.doc.SelectedIsland = 1;
    EXPECT_EQ(nullptr, view->GetPicked());
    view->OnLoop(1001);
    view->Render();
    Press(CENTRE_X, CENTRE_Y, 0);
    EXPECT_EQ(nullptr, view->GetPicked());
}

// The frames mark the Hacienda and the Guesthouse only where the seat shown is the current one and
// the rules let it use them now. Both seats hold working ones, so that a frame shown for the wrong
// seat's turn or island stands out.
TEST_F(IslandViewTest, HaciendaAndGuesthouseFramesMarkWhatTheShownCurrentPlayerMayUseNow)
{
    for (int seat : {0, 1})
    {
        t.GiveBuilding(seat, Hacienda, 1);
        t.GiveBuilding(seat, Guesthouse, 1);
        t.GivePlantation(seat, PlantationCorn);
    }
    t.SetTurn(0, RoleSettler);
    Open();
    view->UpdateState();
    SelectionFrame* const hacienda = view->GetFrame(IslandView::FRAME_HACIENDA);
    SelectionFrame* const guesthouse = view->GetFrame(IslandView::FRAME_GUESTHOUSE);
    EXPECT_EQ(view->FindBuildingSlot(Hacienda)->GetPos().x, hacienda->GetPos().x);
    EXPECT_EQ(view->FindBuildingSlot(Guesthouse)->GetPos().x, guesthouse->GetPos().x);

    struct Case
    {
        const char* what;
        int32_t turn;
        int32_t phase;
        int32_t haciendaUsed;
        int hacienda;
        int guesthouse;
    };
    const Case cases[] = {
        {"the shown seat settles", 0, RoleSettler, 0, 1, 1},
        {"its Hacienda already used", 0, RoleSettler, 1, 0, 1},
        {"the builder's phase draws no tile", 0, RoleBuilder, 0, 0, 1},
        {"the mayor's phase takes no guest", 0, RoleMayor, 0, 0, 0},
        {"another seat settles", 1, RoleSettler, 0, 0, 0},
        {"another seat builds", 1, RoleBuilder, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        t.SetTurn(c.turn, c.phase);
        t.game->haciendaUsed = c.haciendaUsed;
        view->UpdateState();
        EXPECT_EQ(c.hacienda, hacienda->IsVisible()) << c.what;
        EXPECT_EQ(c.guesthouse, guesthouse->IsVisible()) << c.what;
    }

    // While the view darkens towards the current seat its slots still show the other one's tiles,
    // which no frame marks.
    t.SetTurn(1, RoleSettler);
    t.game->haciendaUsed = 0;
    view->SwitchIsland();
    t.doc.SelectedIsland = 1;
    view->UpdateState();
    EXPECT_EQ(0, hacienda->IsVisible());
    EXPECT_EQ(0, guesthouse->IsVisible());
}

TEST_F(IslandViewTest, SwitchDarkensRebuildsWhileBlackAndBrightensOverTheMoveDelay)
{
    t.GivePlantation(0, PlantationCorn);
    t.GivePlantation(1, PlantationCoffee);
    Open();
    view->Render();
    view->SwitchIsland();
    t.doc.SelectedIsland = 1;

    view->OnLoop(500);
    view->Render();
    EXPECT_EQ(1, view->GetFadeState());
    EXPECT_FLOAT_EQ(0.5f, view->GetFadeValue());
    EXPECT_EQ((Mesh{"corn_plant", "-", "-"}), Shown(PSS_PLANTATION_SLOT));
    EXPECT_EQ(1u, rs->log.Count("FillRect"));

    view->OnLoop(600);
    EXPECT_EQ(0, view->GetFadeState());
    EXPECT_FLOAT_EQ(0.0f, view->GetFadeValue());
    view->Render();
    EXPECT_EQ((Mesh{"coffee_plant", "-", "-"}), Shown(PSS_PLANTATION_SLOT));

    view->OnLoop(999);
    EXPECT_EQ(0, view->GetFadeState());
    view->OnLoop(1);
    EXPECT_EQ(-1, view->GetFadeState());
    rs->log.Clear();
    view->Render();
    EXPECT_EQ(0u, rs->log.Count("FillRect"));
}

TEST_F(IslandViewTest, LeavingTakesEverythingTheViewAddedOutOfTheScene)
{
    t.GivePlantation(0, PlantationCorn);
    uint32_t open = 0;
    for (int visit = 0; visit < 10; ++visit)
    {
        Open();
        view->ShowEvent(PlantationEvent(0, -1, 0));
        ASSERT_EQ(1u, Clouds().size());
        if (visit == 0)
        {
            open = Scene().GetItemsQty();
        }
        EXPECT_EQ(open, Scene().GetItemsQty());
        delete view;
        EXPECT_EQ(0u, Scene().GetItemsQty());
    }
    // The scene's frame step finds nothing left to animate.
    Scene().OnLoop(10.0f);
    EXPECT_EQ(0u, Scene().GetItemsQty());
}

TEST_F(IslandViewTest, SelectionFrameLiesFlatAroundItsPositionWithoutDepth)
{
    SelectionFrame frame("pentagram_building_big.png", PVector2(50, 20));
    frame.SetPos(PVector3(10, 2, -5));
    rs->log.Clear();
    frame.Render(PRM_TEXTURED);
    ASSERT_EQ(1u, rs->imDraws.size());
    const std::vector<RecordedVertex>& drawn = rs->imDraws[0].vertices;
    ASSERT_EQ(6u, drawn.size());
    const PVector3 expected[6] = {{-15, 2, 5}, {35, 2, 5},   {35, 2, -15},
                                  {-15, 2, 5}, {35, 2, -15}, {-15, 2, -15}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, drawn[i].position.x) << i;
        EXPECT_FLOAT_EQ(expected[i].z, drawn[i].position.z) << i;
    }
    // Blended, unlit and without depth, then every state put back as the items after it expect.
    EXPECT_EQ((std::vector<std::string>{
                  "SetRenderFlag(2, 0)", "SetRenderFlag(32, 0)", "SetRenderFlag(16, 0)",
                  "SetRenderFlag(128, 1)", "SetBlendMode(1, 5, 6)", "SetRenderFlag(64, 1)",
                  "SetTexture(\"pentagram_building_big.png\")", "SetTexture(0)",
                  "SetRenderFlag(32, 0)", "SetRenderFlag(16, 0)", "SetRenderFlag(128, 0)",
                  "SetRenderFlag(64, 0)", "SetRenderFlag(2, 1)"}),
              StateCalls());

    frame.SetVisible(0);
    rs->imDraws.clear();
    frame.Render(PRM_TEXTURED);
    EXPECT_TRUE(rs->imDraws.empty());
}

TEST_F(IslandViewTest, PickOpensTheTilesCloseUpOverTheScreenAndASecondPickReplacesIt)
{
    t.SetTurn(0, RoleSettler);
    Plantation* const corn = t.GivePlantation(0, PlantationCorn);
    Building* const guesthouse = t.GiveBuilding(0, Guesthouse, 1);
    ASSERT_EQ(1, t.game->CanUseGuesthouse(t.Seat(0)));
    Open();

    Press(CENTRE_X, CENTRE_Y, 0);
    ASSERT_NE(nullptr, view->GetEntityView());
    EXPECT_EQ(corn, view->GetEntityView()->GetPlantation());
    EXPECT_EQ(screen, view->GetEntityView()->GetParent());
    EXPECT_EQ(RectText(view->GetEntityView()->GetRect()), "17 47 223 193");

    // The camera looks at the Guesthouse's slot, which now lies under the centre.
    PEntity* const house = Slots(PSS_BUILDING_SLOT)[0];
    view->GetPane()->LookAt(house->GetPos());
    Press(CENTRE_X, CENTRE_Y, 0);
    EXPECT_EQ(house, view->GetPicked());
    ASSERT_NE(nullptr, view->GetEntityView());
    EXPECT_EQ(guesthouse, view->GetEntityView()->GetBuilding());
    EXPECT_EQ((Names{"Island", "EntityView"}), OnScreen());
    EXPECT_FALSE(t.doc.GuesthouseMode) << "showing the Guesthouse lifts no guest";

    Press(5, 20, 0);
    EXPECT_EQ(house, view->GetPicked()) << "a miss keeps the pick and its close-up";
    EXPECT_EQ((Names{"Island", "EntityView"}), OnScreen());

    EXPECT_EQ(1, Act(*view->GetEntityView(), "Close"));
    EXPECT_EQ(nullptr, view->GetEntityView());
    EXPECT_EQ(nullptr, view->GetPicked());
    EXPECT_EQ((Names{"Island"}), OnScreen());
}

TEST_F(IslandViewTest, LeavingOrSwitchingIslandsDeletesTheCloseUps)
{
    t.SetTurn(0, RoleSettler);
    t.GiveBuilding(0, ForestHouse, 1);
    t.GivePlantation(0, PlantationCorn);
    t.game->forestChoicePending = 1;
    const auto openBoth = [&]
    {
        Open();
        Press(CENTRE_X, CENTRE_Y, 0);
        view->OnLoop(10);
        ASSERT_EQ((Names{"Island", "EntityView", "ForestView"}), OnScreen());
    };

    openBoth();
    view->SwitchIsland();
    t.doc.SelectedIsland = 1;
    view->OnLoop(10);
    EXPECT_EQ((Names{"Island"}), OnScreen());
    EXPECT_EQ(nullptr, view->GetPicked());
    delete view;
    t.doc.SelectedIsland = 0;

    openBoth();
    delete view;
    EXPECT_EQ(Names{}, OnScreen());

    // The whole screen at once: the view, its first child, takes the close-ups along.
    openBoth();
    delete screen;
    screen = nullptr;
}

TEST_F(IslandViewTest, ACloseUpGoesWhenItsSlotNoLongerHoldsItsTile)
{
    t.GivePlantation(0, PlantationCorn);
    Open();
    Press(CENTRE_X, CENTRE_Y, 0);
    ASSERT_NE(nullptr, view->GetEntityView());

    // An ordinary move: the new plantation takes the next slot and the close-up stays.
    t.GivePlantation(0, PlantationSugar);
    view->UpdateState();
    EXPECT_NE(nullptr, view->GetEntityView());

    // A loaded or received game, refilled by the 3D screen's rebuild before anything else looks.
    Game* const copy = t.game->Clone();
    t.doc.SetGame(copy);
    view->Rebuild();
    EXPECT_EQ(nullptr, view->GetEntityView());
    EXPECT_EQ(nullptr, view->GetPicked());
    t.doc.SetGame(t.game);
    delete copy;

    // A press before the next frame: it aims through the pane of the game now shown, not the
    // freed one's.
    Press(CENTRE_X, CENTRE_Y, 0);
    EXPECT_EQ(t.Seat(0)->pane, view->GetPane());
    ASSERT_NE(nullptr, view->GetEntityView());

    // The seat's tiles made anew in place (another kind, perhaps at the old address), seen by
    // the next frame step.
    t.ClearSeat(0);
    t.GivePlantation(0, PlantationIndigo);
    view->OnLoop(10);
    EXPECT_EQ(nullptr, view->GetEntityView());
    EXPECT_EQ(nullptr, view->GetPicked());
}

TEST_F(IslandViewTest, TheForestQuestionOpensOnlyWhileTheShownLocalCurrentPlayerOwesIt)
{
    t.GiveBuilding(0, ForestHouse, 1);
    t.GivePlantation(0, PlantationIndigo);
    struct Case
    {
        const char* what;
        bool pending;
        int32_t seatType;
        int shown;
        bool opens;
    };
    const Case cases[] = {
        {"due", true, SeatLocalHuman, 0, true},
        {"no choice pending", false, SeatLocalHuman, 0, false},
        {"another seat's island shown", true, SeatLocalHuman, 1, false},
        {"a computer seat", true, SeatAiAmateur, 0, false},
        {"a seat played on another computer", true, SeatRemoteHuman, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        t.SetTurn(0, RoleSettler);
        t.Seat(0)->SetSeatType(c.seatType);
        t.game->forestChoicePending = c.pending ? 1 : 0;
        t.doc.SelectedIsland = c.shown;
        Open();
        view->OnLoop(10);
        EXPECT_EQ(c.opens, view->GetForestView() != nullptr);
        delete view;
    }

    t.Seat(0)->SetSeatType(SeatLocalHuman);
    t.doc.SelectedIsland = 0;
    t.game->forestChoicePending = 1;
    Open();
    view->OnLoop(10);
    ASSERT_NE(nullptr, view->GetForestView());
    view->GetForestView()->SetName("Asked");
    view->OnLoop(10);
    EXPECT_EQ((Names{"Island", "Asked"}), OnScreen()) << "one question, kept open";

    EXPECT_EQ(1, Act(*view->GetForestView(), "ForestArrow"));
    EXPECT_EQ(nullptr, view->GetForestView());
    EXPECT_EQ(PlantationForest, ListElementAt(t.Seat(0)->plantations, 0)->type);
    view->OnLoop(10);
    EXPECT_EQ((Names{"Island"}), OnScreen()) << "answered";

    // Settled elsewhere (a received game): the question goes.
    t.game->forestChoicePending = 1;
    view->OnLoop(10);
    ASSERT_NE(nullptr, view->GetForestView());
    t.game->forestChoicePending = 0;
    view->OnLoop(10);
    EXPECT_EQ((Names{"Island"}), OnScreen());
}
} // namespace

// The frames lie on the ground without depth, so the ground must be drawn before them and every
// crop, building and tree after them. A scene of the game's size holds more items than a sort
// keeps in order by chance: the sea, thirty slots, the island's scenery and ground, and the frames.
TEST_F(IslandViewTest, FramesOfAFullIslandDrawOverTheGroundAndUnderEverythingStandingOnIt)
{
    PCore& core = PCore::GetInstance();
    for (const char* name : {"ground", "tile", "scenery"})
    {
        auto* const material = new PMaterial(PRGBA::WHITE);
        material->SetName(name);
        core.GetMaterialMgr()->Add(material);
    }
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        core.GetMeshMgr()->Find(IslandView::PlantationMesh(type))->SetMaterialName("tile");
    }
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        core.GetMeshMgr()->Find(IslandView::BuildingMesh(id))->SetMaterialName("tile");
    }
    AddTestMesh("isle", true, "ground");
    for (const char* name : {"pier", "palm", "rock"})
    {
        AddTestMesh(name, true, "scenery");
    }
    Image("sea.png", 16, 16);

    // In the order the game's scene file lists them: lights, sea, slots, scenery, ground.
    PSceneMgr& scene = Scene();
    scene.CreateLight(nullptr);
    scene.CreateLight(nullptr);
    scene.CreateWater(nullptr)->AddTexture("sea.png");
    const auto add = [&](const char* mesh, const PVector3& pos, uint32_t slot)
    {
        PEntity* const entity = scene.CreateEntity(mesh);
        entity->SetMesh(core.GetMeshMgr()->Find(mesh));
        entity->SetPos(pos);
        entity->ChangeState(0, slot);
    };
    for (int i = 0; i < 12; ++i)
    {
        add("corn_plant", PVector3(-15.0f * static_cast<float>(i % 3), 0, 15.0f * (i / 3)),
            PSS_PLANTATION_SLOT);
    }
    for (int i = 0; i < 12; ++i)
    {
        add("small_indigo", PVector3(10.0f + 14.0f * (i % 3), 0, -14.0f * (i / 3)),
            PSS_BUILDING_SLOT);
    }
    for (int i = 0; i < 6; ++i)
    {
        add("guild_hall", PVector3(-24.0f + 30.0f * (i % 3), 0, 40.0f - 30.0f * (i / 3)),
            PSS_BIG_BUILDING_SLOT);
    }
    add("pier", PVector3(76, 0, 0), 0);
    for (int i = 0; i < 8; ++i)
    {
        add("palm", PVector3(-60.0f + 15.0f * i, 5, 60), 0);
    }
    for (int i = 0; i < 3; ++i)
    {
        add("rock", PVector3(-60.0f + 60.0f * i, 1, -60), 0);
    }
    add("isle", PVector3(0, -5, 0), 0);
    const std::string path = folder / "full.isl";
    ASSERT_EQ(1, scene.Store(path.c_str()));
    scene.Destroy();
    archive->Put(IslandView::SCENE_FILE, ReadBytes(path));

    // The slots filled but for one plantation, which leaves the Hacienda its use; three frames
    // shown: the pick's, the Hacienda's and the Guesthouse's.
    for (int i = 0; i < 11; ++i)
    {
        t.GivePlantation(0, i % 2 == 0 ? PlantationCorn : PlantationSugar);
    }
    for (const int id :
         {SmallIndigoPlant, Hacienda, Guesthouse, SmallMarket, GuildHall, Residence, Fortress})
    {
        t.GiveBuilding(0, id, 1);
    }
    t.SetTurn(0, RoleSettler);
    t.game->haciendaUsed = 0;
    Open();
    Press(CENTRE_X, CENTRE_Y, 0);
    ASSERT_NE(nullptr, view->GetPicked());
    view->UpdateState();
    rs->log.Clear();
    view->Render();

    // What each drawing call draws, runs of the same kind counted.
    std::vector<std::pair<std::string, int>> runs;
    for (const std::string& call : rs->log.calls)
    {
        std::string kind;
        if (call.rfind("SetMaterial(\"ground\")", 0) == 0)
        {
            kind = "ground";
        }
        else if (call.rfind("SetMaterial(\"", 0) == 0 && call != "SetMaterial(\"\")")
        {
            kind = "standing";
        }
        else if (call.rfind("SetTexture(\"pentagram", 0) == 0)
        {
            kind = "frame";
        }
        else if (call.rfind("SetTexture(\"sky", 0) == 0)
        {
            kind = "sky";
        }
        else if (call.rfind("SetTexture(\"sea", 0) == 0)
        {
            kind = "sea";
        }
        if (kind.empty())
        {
            continue;
        }
        if (runs.empty() || runs.back().first != kind)
        {
            runs.emplace_back(kind, 0);
        }
        ++runs.back().second;
    }
    // Eleven crops, seven buildings (three of them large) and twelve pieces of scenery stand.
    const std::vector<std::pair<std::string, int>> expected = {
        {"sky", 6}, {"ground", 1}, {"frame", 3}, {"standing", 30}, {"sea", 1}};
    EXPECT_EQ(expected, runs);
}
