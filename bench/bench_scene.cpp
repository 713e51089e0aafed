// The island view draws its whole scene at most 25 times a second. This measures the engine's
// share of one drawn frame of a few hundred entities: the render queue refilled and sorted, every
// entity's material looked up and copied and its states set, the slot boxes and the sky box. The
// recording render system stands in for the device; what it does per call (logging) is counted
// in, so the figure is an upper bound of the engine's own time.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PMaterial.h"
#include "Core/PMesh.h"
#include "Core/PMeshMgr.h"
#include "Core/PPane.h"
#include "Core/PRenderHelper.h"
#include "Core/PScene.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/RecordingRenderSystem.h"
#include "support/TestImages.h"

namespace
{
// A box of twelve triangles, edge 2, centred on the origin.
PMesh* MakeBox(const char* name, const char* material)
{
    auto* const mesh = new PMesh(name);
    for (int i = 0; i < 8; ++i)
    {
        mesh->GetVertices().Add(
            new PVector3((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
    }
    mesh->GetTexturePairs().Add(new PMeshUV{});
    const uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                   {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                   {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces)
    {
        mesh->GetFaces().Add(new PMeshFace{{f[0], f[1], f[2]}, 7});
    }
    mesh->CalcBoundingBox();
    mesh->SetMaterialName(material);
    return mesh;
}

class SceneBench
{
public:
    explicit SceneBench(int entities)
    {
        PCore::Shutdown();
        PCore& core = PCore::GetInstance();
        core.SetRenderSystem(&rs);
        rs.CreateDevices();
        rs.UseDisplay(1024, 768);
        core.GetSceneMgr()->SetRenderSystem(&rs);

        auto* const archive = new MemoryArchive;
        archive->Put("stone.png", testimages::Png(64, 64));
        for (int face = 1; face <= 6; ++face)
        {
            archive->Put("sky0" + std::to_string(face) + ".jpg", testimages::Jpeg(256, 256));
        }
        core.GetVFSMgr()->AddArchive(archive);
        for (const char* name : {"stone", "wood", "roof"})
        {
            auto* const material = new PMaterial(PRGBA::WHITE);
            material->SetName(name);
            material->SetTextureName("stone.png");
            core.GetMaterialMgr()->Add(material);
        }
        const char* const meshes[] = {"isle", "house", "field", "tree"};
        const char* const materials[] = {"stone", "wood", "roof", "wood"};
        for (int i = 0; i < 4; ++i)
        {
            core.GetMeshMgr()->Add(MakeBox(meshes[i], materials[i]));
        }

        PSceneMgr& scene = *core.GetSceneMgr();
        for (int face = 0; face < 6; ++face)
        {
            scene.GetSkyBox()->SetTexture(static_cast<uint32_t>(face),
                                          ("sky0" + std::to_string(face + 1) + ".jpg").c_str());
        }
        for (int i = 0; i < 4; ++i)
        {
            scene.CreateLight(nullptr)->SetPos(PVector3(static_cast<float>(i) * 50, 100, 0));
        }
        for (int i = 0; i < entities; ++i)
        {
            PEntity* const entity = scene.CreateEntity(nullptr);
            entity->SetMesh(core.GetMeshMgr()->GetMesh(static_cast<uint32_t>(i % 4)));
            entity->SetPos(
                PVector3(static_cast<float>(i % 20) * 5, 0, static_cast<float>(i / 20) * 5));
            if (i % 3 == 0)
            {
                entity->SetPlantationSlot(1);
            }
        }
        scene.EnableFog(1);

        pane.Set(0, 0, 1024, 768);
        PCamera* const camera = pane.CreateCamera("camera01");
        camera->SetPosition(PVector3(50, 80, -80));
        camera->SetLookAt(PVector3(50, 0, 40));
        camera->SetUp(PVector3::UNIT_Y);
        pane.SetActiveCam("camera01");
        core.GetRenderHelper()->SetView(&pane, 1);
    }
    ~SceneBench() { PCore::Shutdown(); }

    void Frame(PRM_STYLE style)
    {
        rs.log.Clear();
        rs.imDraws.clear();
        PSceneMgr& scene = *PCore::GetInstance().GetSceneMgr();
        scene.OnLoop(40.0f);
        scene.UpdateLights();
        scene.RenderAll(style);
    }

    RecordingRenderSystem rs;
    PPane pane;
};

void BM_SceneFrame(benchmark::State& state)
{
    SceneBench bench(static_cast<int>(state.range(0)));
    bench.Frame(PRM_TEXTURED);
    for (auto _ : state)
    {
        bench.Frame(PRM_TEXTURED);
    }
    state.counters["faces"] = static_cast<double>(PSceneMgr::mFaceCounter);
    state.counters["calls"] = static_cast<double>(bench.rs.log.calls.size());
}
BENCHMARK(BM_SceneFrame)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

// Go mode, as the game's island view runs: no lights and no slot boxes.
void BM_SceneFrameGoMode(benchmark::State& state)
{
    SceneBench bench(static_cast<int>(state.range(0)));
    PCore::GetInstance().GetSceneMgr()->Go(1);
    for (auto _ : state)
    {
        bench.Frame(PRM_TEXTURED);
    }
    PCore::GetInstance().GetSceneMgr()->Go(0);
}
BENCHMARK(BM_SceneFrameGoMode)->Arg(300)->Unit(benchmark::kMicrosecond);
} // namespace
