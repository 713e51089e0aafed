// The island view over the recording render system: a started game of three seats (the board
// fixture's), a small island scene "scene.isl" in the memory archive with three plantation slots,
// two building slots and two large-building slots, a square test mesh under every plantation and
// building mesh name, and a 3D screen window that holds the view.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/PEntity.h"
#include "Core/PParticles.h"
#include "Core/PRenderHelper.h"
#include "Core/PScene.h"
#include "Core/PView.h"
#include "Core/PWindow.h"
#include "game/rules/GameTables.h"
#include "game/screens/island/IslandView.h"
#include "support/SceneFixture.h"
#include "support/TestFiles.h"
#include "tests/support/game/BoardFixture.h"

// Adds a square test mesh under every plantation and building mesh name and the island's, and
// gives the bytes of a small island scene written in the folder: three plantation slots, two
// building slots and two large-building slots. The first plantation slot lies at the island's
// centre, where the camera looks; the others well apart from it.
inline std::string SlotIslandScene(const TempFolder& folder)
{
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        AddTestMesh(IslandView::PlantationMesh(type));
    }
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        AddTestMesh(IslandView::BuildingMesh(id));
    }
    AddTestMesh("island");
    PSceneMgr& scene = *PCore::GetInstance().GetSceneMgr();
    const auto add = [&](const char* mesh, const PVector3& pos, uint32_t slot)
    {
        PEntity* const entity = scene.CreateEntity(mesh);
        entity->SetMesh(PCore::GetInstance().GetMeshMgr()->Find(mesh));
        entity->SetPos(pos);
        entity->ChangeState(0, slot);
    };
    add("island", PVector3(0, -5, 0), 0);
    add("corn_plant", PVector3(0, 0, 0), PSS_PLANTATION_SLOT);
    add("corn_plant", PVector3(-30, 0, 20), PSS_PLANTATION_SLOT);
    add("corn_plant", PVector3(-30, 0, -20), PSS_PLANTATION_SLOT);
    add("small_indigo", PVector3(30, 0, 20), PSS_BUILDING_SLOT);
    add("guild_hall", PVector3(20, 0, 40), PSS_BIG_BUILDING_SLOT);
    add("small_indigo", PVector3(30, 0, -20), PSS_BUILDING_SLOT);
    add("guild_hall", PVector3(-20, 0, 40), PSS_BIG_BUILDING_SLOT);
    const std::string path = folder / "scene.isl";
    EXPECT_EQ(1, scene.Store(path.c_str()));
    scene.Destroy();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class IslandFixture : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        archive->Put(IslandView::SCENE_FILE, SlotIslandScene(folder));
        for (const char* frame : {"pentagram_plantation.png", "pentagram_building.png",
                                  "pentagram_building_big.png", "pentagram_active.png", "sky01.jpg",
                                  "sky02.jpg", "sky03.jpg", "sky04.jpg", "sky05.jpg", "sky06.jpg"})
        {
            Image(frame, 64, 64);
        }
        // The application's 2D view, which the view's drawing and picking come back to.
        PCore::GetInstance().GetRenderHelper()->SetDefaultView(new PView(0, 0, 1024, 768));
        for (int seat = 0; seat < 3; ++seat)
        {
            t.ClearSeat(seat);
        }
        t.doc.SelectedIsland = 0;
        IslandView::LastShownSeat = -1;
        GetOptions()->aiDelay = 1000;
        screen = new PWindow(root.get(), "Menu3D", PRect(0, 0, 1024, 768), nullptr);
    }
    void TearDown() override
    {
        delete screen;
        BoardFixture::TearDown();
    }

    IslandView* Open()
    {
        view = new IslandView(screen);
        return view;
    }

    PSceneMgr& Scene() { return *PCore::GetInstance().GetSceneMgr(); }
    std::vector<PEntity*> Slots(uint32_t kind)
    {
        PArraySTL<PSceneItem*> items;
        Scene().Query(kind, items);
        std::vector<PEntity*> out;
        for (uint32_t i = 0; i < items.GetSize(); ++i)
        {
            out.push_back(static_cast<PEntity*>(items[i]));
        }
        return out;
    }
    // What each slot of the kind shows: its mesh name, or "-" for none.
    std::vector<std::string> Shown(uint32_t kind)
    {
        std::vector<std::string> out;
        for (PEntity* slot : Slots(kind))
        {
            out.push_back(slot->GetMesh() != nullptr ? slot->GetMesh()->GetName().Str() : "-");
        }
        return out;
    }
    // The particle clouds in the scene.
    std::vector<PParticles*> Clouds()
    {
        std::vector<PParticles*> out;
        for (uint32_t i = 0; i < Scene().GetItemsQty(); ++i)
        {
            if (Scene().GetItems()[i]->GetItemType() == PSIT_PARTICLES)
            {
                out.push_back(static_cast<PParticles*>(Scene().GetItems()[i]));
            }
        }
        return out;
    }

    TempFolder folder;
    PWindow* screen = nullptr;
    IslandView* view = nullptr; // a child of the screen
};
