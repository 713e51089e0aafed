#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <string>

#include "openal/AlDevice.h"

namespace
{
// A PCM name no configuration knows: opening it makes the ALSA library report an error through
// its error handler, with or without a sound card.
constexpr const char* UNKNOWN_PCM = "selvan_test_no_such_pcm";

void AskForUnknownPcm()
{
    snd_pcm_t* pcm = nullptr;
    ASSERT_LT(snd_pcm_open(&pcm, UNKNOWN_PCM, SND_PCM_STREAM_PLAYBACK, 0), 0);
}
} // namespace

// While OpenAL looks for a device, the ALSA library's complaints are held: without a device they
// become one line that says the game runs silently, with one they show as the library prints
// them; afterwards the library prints again by itself.
TEST(AlDeviceMessages, HeldWhileLookingThenOneLineWithoutADeviceOrAllWithOne)
{
    struct Case
    {
        bool opened;
        bool libraryLinesShown;
        bool noSoundLineShown;
    };
    const Case cases[] = {{false, false, true}, {true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opened ? "device opened" : "no device");
        testing::internal::CaptureStderr();
        {
            openal::DeviceMessages messages;
            AskForUnknownPcm();
            const std::string whileHeld = testing::internal::GetCapturedStderr();
            EXPECT_EQ(whileHeld, "");
            testing::internal::CaptureStderr();
            messages.Close(c.opened);
        }
        const std::string closed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(closed.find(UNKNOWN_PCM) != std::string::npos, c.libraryLinesShown) << closed;
        EXPECT_EQ(closed == std::string(openal::NO_SOUND_LINE) + "\n", c.noSoundLineShown)
            << closed;

        testing::internal::CaptureStderr();
        AskForUnknownPcm();
        const std::string after = testing::internal::GetCapturedStderr();
        EXPECT_NE(after.find(UNKNOWN_PCM), std::string::npos) << after;
    }
}
