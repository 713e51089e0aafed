// The cost of mixing: 32 looping voices (samples of both channel counts and both sample sizes,
// each at its own volume) rendered through OpenAL's loopback device at 44.1 kHz. The counter
// render_to_realtime is the render time over the length of the sound rendered: 0.02 is 2% of one
// core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/audio/SoundSystem.h"
#include "openal/AlDevice.h"
#include "support/audio/SoundMaker.h"

namespace
{
constexpr int RATE = 44100;
constexpr int VOICES = 32;
constexpr int BLOCK_FRAMES = 1024;
constexpr int SAMPLE_FRAMES = 30000;

soundmaker::Bytes Voice(int index)
{
    const uint16_t channels = index % 2 == 0 ? 1 : 2;
    const uint16_t bits = index % 4 < 2 ? 16 : 8;
    const uint32_t rate = index % 3 == 0 ? 22050 : RATE;
    soundmaker::Bytes data(static_cast<size_t>(SAMPLE_FRAMES) * channels * bits / 8);
    for (size_t at = 0; at < data.size(); ++at)
    {
        data[at] = static_cast<uint8_t>((at * (index + 3)) % 251);
    }
    return soundmaker::Wave({1, channels, rate, bits}, data);
}

void MixVoices(benchmark::State& state)
{
    openaltest::UseLoopbackDevice(RATE);
    SoundSystem system;
    if (!system.Init(nullptr))
    {
        state.SkipWithError("no loopback device");
        return;
    }
    std::vector<soundmaker::Bytes> images;
    std::vector<SoundHandle> voices;
    for (int index = 0; index < VOICES; ++index)
    {
        images.push_back(Voice(index));
        const std::string name = "voice" + std::to_string(index);
        voices.push_back(system.PlaySampleFromMemory(
            images.back().data(), static_cast<unsigned long>(images.back().size()), name.c_str(),
            true, -100 * index));
    }
    std::vector<int16_t> block(BLOCK_FRAMES * 2);
    double rendered = 0.0;
    double spent = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        openaltest::RenderSamples(block.data(), BLOCK_FRAMES);
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rendered += static_cast<double>(BLOCK_FRAMES) / RATE;
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["render_to_realtime"] = rendered > 0.0 ? spent / rendered : 0.0;
    state.SetItemsProcessed(state.iterations() * BLOCK_FRAMES);
}
BENCHMARK(MixVoices)->Unit(benchmark::kMicrosecond);
} // namespace
