// The renderer plug-in on the OpenGL device: the CPU time of a 2D frame of a few hundred sprites
// and a thousand characters of text (the game draws at most one frame every 40 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Core/PFont.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "RenderShot.h"

namespace
{
constexpr int kSprites = 300;
constexpr int kTextLines = 20;
constexpr int kLineLength = 50;

void BM_Frame2D(benchmark::State& state)
{
    // Set before the renderer is built, so that SDL finds it when it picks a driver; the final 0
    // keeps a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rendershot::HeadlessRenderer renderer(1024, 768);
    PRenderSystem& system = renderer.System();
    PTexture* const texture = rendershot::MakeSpriteTexture(system);
    PFontObjMgr& fonts = renderer.Fonts();
    fonts.SetFont("Arial", 16, 0);
    const std::string line(kLineLength, 'x');
    std::string lines[kTextLines];
    for (int i = 0; i < kTextLines; ++i)
    {
        lines[i] = "Line " + std::to_string(i) + ": " + line;
        lines[i].resize(kLineLength);
    }
    for (auto _ : state)
    {
        system.Clear(PRGBA(0.1f, 0.1f, 0.1f, 1.0f));
        system.BeginScene();
        system.GetTextureMgr()->SetTexture(texture);
        system.SetRenderFlag(PRS_ALPHABLEND, 1);
        system.SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
        for (int i = 0; i < kSprites; ++i)
        {
            // Fifteen rows of twenty, 50 pixels apart: sprite 299 lies at (950, 700) and ends at
            // (998, 748), inside the 1024 by 768 target.
            const LONG x = (i % 20) * 50;
            const LONG y = (i / 20) * 50;
            system.DrawSprite({x, y, x + 48, y + 48}, 0, 0, 1, 1, PRGBA::WHITE, i & 1);
        }
        system.GetTextureMgr()->SetTexture(nullptr);
        for (int i = 0; i < kTextLines; ++i)
        {
            // The last line starts at y = 20 + 19 * 36 = 704, still on the target.
            fonts.DrawTextA(lines[i].c_str(), 20, 20 + i * 36, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
        }
        system.EndScene();
        system.Present();
    }
    // The load of one frame, not a total over the iterations.
    state.counters["sprites"] = kSprites;
    state.counters["characters"] = kTextLines * kLineLength;
}
BENCHMARK(BM_Frame2D)->Unit(benchmark::kMillisecond);
} // namespace
