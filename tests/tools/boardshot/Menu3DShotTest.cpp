// The 3D game screen drawn with the game's own data on the OpenGL device at 1024 x 768 and written
// as PNG files for a person to look at: a four-seat game mid-way, the island of the local seat
// with its plantations and buildings, the seat's panel, the tabs and the console, once with the
// side panel closed and a tile's close-up over the island, and once with the panel open and the
// Forest House's question.
// The pictures are "menu3d_*.png" in the folder named by QEL_SHOT_DIR (else the build's).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PMaterial.h"
#include "Core/PMeshMgr.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PView.h"
#include "Core/PWindowMgr.h"
#include "ShotFixture.h"
#include "game/screens/island/CloseUps.h"
#include "game/screens/island/IslandView.h"
#include "game/screens/island/Menu3D.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
// Leaves the close-up where it is: the picture shows it open.
class OpenCloseUp : public CloseUpHost
{
public:
    void CloseEntityView(bool) override {}
    void CloseForestView() override {}
};

class Menu3DShotTest : public ShotFixture
{
protected:
    void SetUp() override
    {
        if (!Start({"Preload.paq", "Selvan.paq", "Selvan3D.paq", "Selvan3D-hi.paq"}))
        {
            GTEST_SKIP() << "the game's archives are not built";
        }
        PCore& core = PCore::GetInstance();
        // As the application starts them: the GUI's view, which the island view's pane returns
        // to after each frame, and the scene lit through the render system.
        core.GetRenderHelper()->SetDefaultView(new PView(0, 0, 1024, 768));
        core.GetSceneMgr()->SetRenderSystem(&renderer->System());
        core.GetMeshMgr()->LoadMeshes("mesh.defs");
        core.GetMaterialMgr()->Load("materials.dat");
        game = std::make_unique<AITestGame>(4);
        MidGame();
        root = std::make_unique<PWindowMgr>();
    }
    void TearDown() override
    {
        root.reset();
        game.reset();
        PCore::GetInstance().GetSceneMgr()->SetRenderSystem(nullptr);
        Stop();
    }

    // Seat 0, a local human, in the mayor phase with a full island.
    void MidGame()
    {
        AITestGame& t = *game;
        t.Seat(0)->SetSeatType(SeatLocalHuman);
        t.ClearSeat(0);
        for (const int type :
             {PlantationCorn, PlantationIndigo, PlantationSugar, PlantationCoffee, PlantationQuarry,
              PlantationForest, PlantationCorn, PlantationTobacco, PlantationIndigo,
              PlantationSugar, PlantationForest, PlantationCoffee})
        {
            t.GivePlantation(0, type, type != PlantationForest && type != PlantationSugar);
        }
        for (const int id : {SmallIndigoPlant, Hacienda, Harbour, SmallSugarMill, Hospice,
                             SmallMarket, Office, University, GuildHall, Residence})
        {
            t.GiveBuilding(0, id, 1);
        }
        t.Seat(0)->townColonists = 2;
        t.Seat(0)->doubloons = 7;
        t.Seat(0)->goods[GoodCorn] = 3;
        t.Seat(0)->goods[GoodIndigo] = 2;
        t.SetTurn(0, RoleMayor);
        t.game->awaitingGoAhead = 0;
        t.doc.MainPlayer = 0;
        t.doc.GamePlayer = 0;
        for (int i = 0; i < 12; ++i)
        {
            t.game->AddLogLine(CString("Ann places a colonist on a plantation."));
        }
    }

    // Draws the screen a few short frames, within the computer-move delay so that the game stands
    // still, and writes it.
    rendershot::Picture Shoot(Menu3D& screen, const std::string& name)
    {
        PRenderSystem& system = renderer->System();
        for (int frame = 0; frame < 3; ++frame)
        {
            screen.OnLoop(16.0f);
            system.Clear(PRGBA::BLACK);
            system.BeginScene();
            root->Render();
            system.EndScene();
        }
        return Write(name);
    }

    // Share of the rectangle's pixels that are not black.
    static double Lit(const rendershot::Picture& picture, int x1, int y1, int x2, int y2)
    {
        int lit = 0;
        for (int y = y1; y < y2; ++y)
        {
            for (int x = x1; x < x2; ++x)
            {
                const uint32_t p = picture.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                lit += (p & 0xe0e0e0u) != 0 ? 1 : 0;
            }
        }
        return static_cast<double>(lit) / ((x2 - x1) * (y2 - y1));
    }

    std::unique_ptr<AITestGame> game;
    std::unique_ptr<PWindowMgr> root;
    UserFolder user;
    BareApp app;
};

TEST_F(Menu3DShotTest, TheScreenShowsTheIslandTheSeatsPanelTheTabsAndTheConsole)
{
    auto* const screen = new Menu3D(root.get());
    OpenCloseUp host;
    PEntity slot("slot");
    slot.mUserData = ListElementAt(game->Seat(0)->buildings, 1);
    new EntityView(screen, &host, &slot, PVector2(120, 120), true);
    const rendershot::Picture closed = Shoot(*screen, "menu3d_closed.png");
    EXPECT_GT(Lit(closed, 0, 20, 1024, 200), 0.9) << "the sky over the island";
    EXPECT_GT(Lit(closed, 860, 630, 995, 670), 0.9) << "the last seat's tab at the right";
    EXPECT_GT(Lit(closed, 0, 672, 1024, 768), 0.9) << "the bar under the island";
    EXPECT_EQ(screen->GetDescendant(EntityView::NAME)->GetDescendant("ColonistAdd")->GetState() &
                  PCS_DISABLED,
              0u)
        << "the Mayor's own island";

    // A screen opened after the panel was left open shows it open at once.
    game->doc.SidePanelOpen = true;
    delete screen;
    auto* const reopened = new Menu3D(root.get());
    new ForestView(reopened, &host);
    const rendershot::Picture open = Shoot(*reopened, "menu3d_open.png");
    EXPECT_GT(Lit(open, 585, 630, 718, 670), 0.9) << "the last tab beside the open panel";
    EXPECT_EQ(game->doc.SelectedIsland, 0);
}
} // namespace
