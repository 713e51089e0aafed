// The renderer makes a font's glyph sheet the first time a face, size and style is asked for,
// which can happen in the middle of a game (a new screen, a scaled display): the build must stay
// well inside one 40 ms frame. Drawing a screenful of text is measured on the recording device,
// which holds the font's own CPU work and the device's bookkeeping, not the drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Core/PColor.h"
#include "Plugins/Direct3Dv81/PD3D81Font.h"
#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "d3d8/D3D8Recording.h"

namespace
{
// A started render system over the recording device.
struct RecordedDevice
{
    RecordedDevice()
    {
        d3d8::SetBackendFactory([backend = backend] { return backend; });
        system->Init(nullptr, 1024, 768, 32, 1, 0, 0);
    }
    ~RecordedDevice()
    {
        system.reset();
        d3d8::SetBackendFactory({});
    }

    std::shared_ptr<d3d8::RecordingBackend> backend = std::make_shared<d3d8::RecordingBackend>();
    std::unique_ptr<PD3D81RenderSystem> system = std::make_unique<PD3D81RenderSystem>();
};

void BM_BuildGlyphSheet(benchmark::State& state)
{
    RecordedDevice device;
    const auto size = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        std::unique_ptr<PFontObj> font(device.system->CreateFont("Arial", size, 0));
        benchmark::DoNotOptimize(font.get());
        device.backend->ClearLog();
    }
}
BENCHMARK(BM_BuildGlyphSheet)->Arg(12)->Arg(20)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_DrawThousandCharacters(benchmark::State& state)
{
    RecordedDevice device;
    std::unique_ptr<PFontObj> font(device.system->CreateFont("Tahoma", 16, 0));
    const std::string line(100, 'x');
    for (auto _ : state)
    {
        for (int row = 0; row < 10; ++row)
        {
            font->DrawText(line.c_str(), 10, 20 * row, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
        }
        state.PauseTiming();
        device.backend->ClearLog();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawThousandCharacters)->Unit(benchmark::kMicrosecond);
} // namespace
