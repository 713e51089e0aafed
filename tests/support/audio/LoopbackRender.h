// Reading back what OpenAL's loopback device plays: the tests render a stretch of 16-bit stereo
// and measure its level, or compare it sample by sample with what was played.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "openal/AlDevice.h"

namespace soundmaker
{
// The rate of the loopback device in the audio tests; the test sounds use it too, so nothing is
// resampled.
constexpr int LOOPBACK_RATE = 22050;
// The mixer dithers its 16-bit output: silence measures a fraction of one step.
constexpr double SILENCE = 2.0;

// Renders frames stereo frames; empty when no loopback device is open.
inline std::vector<int16_t> Render(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    if (!openaltest::RenderSamples(out.data(), frames))
    {
        out.clear();
    }
    return out;
}

// The mean absolute sample value of frames from..to of a rendering (both channels).
inline double Level(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, samples.size() / 2);
    double sum = 0.0;
    for (size_t index = from * 2; index < to * 2; ++index)
    {
        sum += std::abs(static_cast<double>(samples[index]));
    }
    return to > from ? sum / static_cast<double>((to - from) * 2) : 0.0;
}

// Renders in slices of slice frames, giving streaming threads time to refill between slices,
// and answers the level of each slice.
inline std::vector<double> RenderSlices(int slices, int slice)
{
    std::vector<double> levels;
    for (int index = 0; index < slices; ++index)
    {
        levels.push_back(Level(Render(slice)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return levels;
}

// Renders slice after slice (giving streaming threads time between them) until the condition,
// given each slice's level, holds; false when it has not after maxSlices.
template <class Condition> bool RenderUntil(Condition condition, int slice, int maxSlices = 500)
{
    for (int index = 0; index < maxSlices; ++index)
    {
        if (condition(RenderSlices(1, slice)[0]))
        {
            return true;
        }
    }
    return false;
}

// A stereo pattern of PATTERN_FRAMES frames whose left side repeats every 251 frames and whose
// right side every 199, so that every frame of it is a pair of its own and a rendering tells
// where in it it stands. Loud enough to stand far above the dither, quiet enough that two of it
// mixed never clip.
constexpr int PATTERN_FRAMES = 300;
inline int16_t PatternSample(int frame, int side)
{
    frame %= PATTERN_FRAMES;
    return static_cast<int16_t>(side == 0 ? (frame * 97 % 251 - 125) * 100
                                          : (frame * 31 % 199 - 99) * -60);
}

// The mixer dithers its output by about a step.
constexpr long DITHER_STEPS = 3;

// How many samples of a stereo rendering differ from what was played, at gain, by more than the
// dither; played(frame, side) gives the sample of any frame from the start of what loops. The
// mixer starts a little behind the rendering, so its first frame tells where the rest stands;
// every sample is wrong when that frame is none of what was played.
template <class Played>
size_t SamplesUnlike(const std::vector<int16_t>& heard, int loopFrames, double gain, Played played)
{
    const auto near = [&](size_t index, int frame, int side)
    { return std::abs(heard[index] - std::lround(played(frame, side) * gain)) <= DITHER_STEPS; };
    int start = 0;
    while (start < loopFrames && !(heard.size() >= 2 && near(0, start, 0) && near(1, start, 1)))
    {
        ++start;
    }
    if (start == loopFrames)
    {
        return heard.size();
    }
    size_t wrong = 0;
    for (size_t index = 0; index < heard.size(); ++index)
    {
        const int side = static_cast<int>(index % 2);
        wrong += near(index, start + static_cast<int>(index / 2), side) ? 0 : 1;
    }
    return wrong;
}
} // namespace soundmaker
