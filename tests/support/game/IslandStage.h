// The island view over the game's own 3D data, for the screenshot test and the frame benchmark:
// the packs the build put beside the program, the mesh and material lists, a started game of four
// seats whose seat 0 holds a full estate (12 plantations, 12 city spaces), and the view in a
// screen of its own. The render system is the caller's, registered with the core beforehand.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Core/PArchivePAQ.h"
#include "Core/PConfig.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PMaterial.h"
#include "Core/PMeshMgr.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PVFS.h"
#include "Core/PView.h"
#include "game/rules/Game.h"
#include "game/screens/island/IslandView.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"

class IslandStage
{
public:
    // The packs are built by the game's data targets.
    static bool Built(const std::string& bin)
    {
        return std::filesystem::exists(bin + "/Selvan3D.paq") &&
               std::filesystem::exists(bin + "/Preload.paq");
    }

    IslandStage(const std::string& bin, bool highDetail)
    {
        PCore& core = PCore::GetInstance();
        core.GetSceneMgr()->SetRenderSystem(core.GetRenderSystem());
        // The application's 2D view, which the 3D view comes back to after the scene.
        core.GetRenderHelper()->SetDefaultView(new PView(0, 0, 1024, 768));
        for (const char* pack : {"/Preload.paq", "/Selvan3D.paq",
                                 highDetail ? "/Selvan3D-hi.paq" : "/Selvan3D-lo.paq"})
        {
            core.GetVFSMgr()->AddArchive(new PArchivePAQ((bin + pack).c_str()));
        }
        core.GetConfig()->Load("QelLib.cfg", 1);
        core.GetMaterialMgr()->Load("materials.dat");
        core.GetMeshMgr()->LoadMeshes("mesh.defs");
        FullEstate();
        game.doc.SelectedIsland = 0;
        screen = std::make_unique<PControl>(nullptr, "Menu3D", PRect(0, 0, 1024, 768));
        view = new IslandView(screen.get());
    }
    ~IslandStage() { screen.reset(); }
    IslandStage(const IslandStage&) = delete;
    IslandStage& operator=(const IslandStage&) = delete;

    // Every plantation type and twelve city spaces: eight small buildings and two large ones.
    void FullEstate()
    {
        game.ClearSeat(0);
        for (const int type :
             {PlantationCorn, PlantationIndigo, PlantationSugar, PlantationTobacco,
              PlantationCoffee, PlantationQuarry, PlantationForest, PlantationCorn,
              PlantationIndigo, PlantationSugar, PlantationCoffee, PlantationTobacco})
        {
            game.GivePlantation(0, type, type != PlantationForest);
        }
        for (const int id : {SmallIndigoPlant, SmallSugarMill, TobaccoStorage, CoffeeRoaster,
                             Hacienda, Harbour, SmallMarket, Factory, GuildHall, Residence})
        {
            game.GiveBuilding(0, id, 1);
        }
    }

    // One frame as the game draws it: the frame step, then the screen between clear and end.
    void Frame(float dt)
    {
        PRenderSystem& system = *PCore::GetInstance().GetRenderSystem();
        screen->OnLoop(dt);
        system.Clear(PRGBA::DARKGRAY);
        system.BeginScene();
        screen->Render();
        system.EndScene();
    }

    UserFolder user;
    AITestGame game{4};
    std::unique_ptr<PControl> screen;
    IslandView* view = nullptr; // a child of the screen
};
