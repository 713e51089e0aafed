// One drawn frame of a full island (12 plantations, 12 city spaces, the sea, the sky and a cloud of
// particles) through the island view, on the renderer plug-in's OpenGL device and beside it on the
// recording device of the tests, which shows what the view and the scene cost without a driver.
// Goal: under 20 ms of CPU per frame on the OpenGL device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "Core/PEntity.h"
#include "RenderShot.h"
#include "support/RecordingRenderSystem.h"
#include "tests/support/game/IslandStage.h"

namespace
{
// A build cloud over the first plantation, as a new tile gets it.
void AddCloud(IslandView& view)
{
    PArraySTL<PSceneItem*> fields;
    PCore::GetInstance().GetSceneMgr()->Query(PSS_PLANTATION_SLOT, fields);
    PAxisAlignedBox box = fields[0]->GetBoundingBox();
    box.Move(fields[0]->GetPos());
    view.MakeParticles(box, "pflare2.png");
}

// afterFrame runs outside the timing.
void Run(benchmark::State& state, IslandStage& stage, const std::function<void()>& afterFrame)
{
    AddCloud(*stage.view);
    // The first frames load the textures.
    stage.Frame(0.0f);
    stage.Frame(0.0f);
    for (auto _ : state)
    {
        stage.Frame(0.0f);
        PCore::GetInstance().GetRenderSystem()->Present();
        state.PauseTiming();
        afterFrame();
        state.ResumeTiming();
    }
    state.counters["items"] =
        static_cast<double>(PCore::GetInstance().GetSceneMgr()->GetItemsQty());
    state.counters["faces"] = static_cast<double>(PSceneMgr::mFaceCounter);
}

void BM_IslandFrameGL(benchmark::State& state)
{
    if (!IslandStage::Built(QEL_DATA_BIN))
    {
        state.SkipWithError("the game's archives are not built");
        return;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PCore::Shutdown();
    {
        rendershot::HeadlessRenderer renderer(1024, 768);
        PCore::GetInstance().SetRenderSystem(&renderer.System());
        IslandStage stage(QEL_DATA_BIN, true);
        Run(state, stage, [] {});
    }
    PCore::Shutdown();
}
BENCHMARK(BM_IslandFrameGL)->Unit(benchmark::kMillisecond);

void BM_IslandFrameRecording(benchmark::State& state)
{
    if (!IslandStage::Built(QEL_DATA_BIN))
    {
        state.SkipWithError("the game's archives are not built");
        return;
    }
    PCore::Shutdown();
    {
        const auto rs = std::make_unique<RecordingRenderSystem>();
        PCore::GetInstance().SetRenderSystem(rs.get());
        rs->CreateDevices();
        rs->UseDisplay(1024, 768);
        {
            IslandStage stage(QEL_DATA_BIN, true);
            // The device's records would otherwise grow with every frame.
            Run(state, stage,
                [&rs, &state]
                {
                    state.counters["device calls"] = static_cast<double>(rs->log.calls.size());
                    state.counters["particle vertices"] =
                        rs->imDraws.empty()
                            ? 0.0
                            : static_cast<double>(rs->imDraws.back().vertices.size());
                    rs->log.Clear();
                    rs->imDraws.clear();
                    rs->sprites.clear();
                    rs->texts.clear();
                });
        }
        PCore::Shutdown();
    }
}
BENCHMARK(BM_IslandFrameRecording)->Unit(benchmark::kMillisecond);
} // namespace
