#include <gtest/gtest.h>

#include <vector>

#include <SDL.h>

#include "dshow/DShowAudio.h"

namespace
{
TEST(DShowAudio, VolumeInHundredthsOfADecibelScalesTheSamples)
{
    const struct
    {
        LONG volume;
        float gain;
    } cases[] = {{0, 1.0f},      {500, 1.0f},    {-600, 0.501187f},
                 {-2000, 0.1f},  {-4000, 0.01f}, {-9999, 0.0000100115f},
                 {-10000, 0.0f}, {-20000, 0.0f}};
    // Within a thousandth of the gain itself: silence is exactly silent, and the faintest volume
    // above it is not.
    for (const auto& c : cases)
    {
        EXPECT_NEAR(dshow::VolumeGain(c.volume), c.gain, c.gain / 1000.0f) << c.volume;
    }
}

// An output takes SDL's sound subsystem for as long as it lives and gives it back.
TEST(DShowAudio, AnOutputGivesBackTheSoundSubsystem)
{
    const Uint32 before = SDL_WasInit(SDL_INIT_AUDIO);
    {
        dshow::AudioOutput output;
        ASSERT_TRUE(output.Open());
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), before);
}

TEST(DShowAudio, QueueIsBoundedWhileNothingPlays)
{
    dshow::AudioOutput output;
    ASSERT_TRUE(output.Open());
    const int rate = output.Rate();
    ASSERT_GT(rate, 0);
    const int block = rate / 10;
    const std::vector<int16_t> samples(static_cast<size_t>(block) * 2, 1000);
    for (int i = 0; i < 10 * (dshow::AudioOutput::MAX_QUEUED_SECONDS + 2); ++i)
    {
        output.Queue(samples.data(), block);
    }
    const uint32_t bytesPerSecond = static_cast<uint32_t>(rate) * 4;
    EXPECT_LE(output.QueuedBytes(),
              dshow::AudioOutput::MAX_QUEUED_SECONDS * bytesPerSecond + bytesPerSecond / 10);
    EXPECT_GE(output.QueuedBytes(), dshow::AudioOutput::MAX_QUEUED_SECONDS * bytesPerSecond);
    output.Clear();
    EXPECT_EQ(output.QueuedBytes(), 0u);
}
} // namespace
