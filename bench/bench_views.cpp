// A 3D window asks its pane for both matrices every frame. An unchanged pane must cost no
// matrix work (both are cached); a pane turned every frame recomputes its view camera once.
#include <benchmark/benchmark.h>

#include "Core/PPane.h"

namespace
{
void SetUpIslandPane(PPanePerspective& pane)
{
    pane.Set(0, 0, 1024, 768);
    PCamera* const camera = pane.CreateCamera("camera01");
    camera->SetPosition(PVector3(0, 50, -80));
    camera->SetLookAt(PVector3::ZERO);
    camera->SetUp(PVector3::UNIT_Y);
    camera->SetFOV(80);
    camera->SetZNear(1);
    pane.SetActiveCam("camera01");
    pane.SetScale(1.3f);
    pane.SetRotate(-0.32f, 6.95f);
}

void BM_UnchangedPaneMatrices(benchmark::State& state)
{
    PPanePerspective pane;
    SetUpIslandPane(pane);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pane.GetProjMatrix());
        benchmark::DoNotOptimize(pane.GetViewMatrix());
    }
}
BENCHMARK(BM_UnchangedPaneMatrices);

void BM_TurnedPaneMatrices(benchmark::State& state)
{
    PPanePerspective pane;
    SetUpIslandPane(pane);
    for (auto _ : state)
    {
        pane.Rotate(0.0f, 0.001f);
        benchmark::DoNotOptimize(pane.GetProjMatrix());
        benchmark::DoNotOptimize(pane.GetViewMatrix());
    }
}
BENCHMARK(BM_TurnedPaneMatrices);

void BM_PickingRay(benchmark::State& state)
{
    PPanePerspective pane;
    SetUpIslandPane(pane);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pane.MakeRay(PVector2(300, 200)));
    }
}
BENCHMARK(BM_PickingRay);
} // namespace
