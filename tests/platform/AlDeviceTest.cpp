#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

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

std::vector<std::string> gOwnHandlerSaw;

extern "C" void OwnHandler(const char* /*file*/, int /*line*/, const char* /*function*/,
                           int /*err*/, const char* format, ...)
{
    gOwnHandlerSaw.emplace_back(format);
}
} // namespace

// While OpenAL looks for a device, the ALSA library's complaints are held: without a device they
// are dropped (the caller says what having no sound means), with one they show as the library
// prints them; afterwards the library reports to the handler it had before, its own printing or
// one the program set.
TEST(AlDeviceMessages, HeldWhileLookingThenDroppedOrShownAndTheHandlerBeforeIsBack)
{
    struct Case
    {
        const char* what;
        bool opened;
        snd_lib_error_handler_t before;
        bool libraryLinesShown;
    };
    const Case cases[] = {
        {"no device", false, nullptr, false},
        {"device opened", true, nullptr, true},
        {"no device, a handler of the program's", false, OwnHandler, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        snd_lib_error_set_handler(c.before);
        gOwnHandlerSaw.clear();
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
        EXPECT_EQ(closed.empty(), !c.libraryLinesShown) << closed;
        EXPECT_TRUE(gOwnHandlerSaw.empty()) << "reached the program's handler while held";

        testing::internal::CaptureStderr();
        AskForUnknownPcm();
        const std::string after = testing::internal::GetCapturedStderr();
        EXPECT_EQ(after.find(UNKNOWN_PCM) != std::string::npos, c.before == nullptr) << after;
        EXPECT_EQ(gOwnHandlerSaw.empty(), c.before == nullptr);
    }
    snd_lib_error_set_handler(nullptr);
}

// What the library reported while held is shown as its own printing writes it: place, words and
// the error's text; once, whether closed by hand or by going out of scope.
TEST(AlDeviceMessages, HeldMessagesAreShownOnceAsTheLibraryWritesThem)
{
    snd_lib_error_set_handler(nullptr);
    testing::internal::CaptureStderr();
    {
        openal::DeviceMessages messages;
        snd_lib_error("conf.c", 12, "open_card", -ENOENT, "cannot find card %d", 3);
        snd_lib_error("pcm.c", 2721, "pcm_open", 0, "Unknown PCM %s", "default");
        messages.Close(true);
        messages.Close(true);
    }
    {
        openal::DeviceMessages messages;
        snd_lib_error("mixer.c", 5, "attach", -EINVAL, "no mixer");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ALSA lib conf.c:12:(open_card) cannot find card 3: No such file or directory\n"
              "ALSA lib pcm.c:2721:(pcm_open) Unknown PCM default\n"
              "ALSA lib mixer.c:5:(attach) no mixer: Invalid argument\n");

    // A handler the program sets after the close stays when the messages go out of scope.
    gOwnHandlerSaw.clear();
    {
        openal::DeviceMessages messages;
        messages.Close(false);
        snd_lib_error_set_handler(OwnHandler);
    }
    snd_lib_error("pcm.c", 1, "pcm_open", 0, "later");
    EXPECT_EQ(gOwnHandlerSaw, (std::vector<std::string>{"later"}));
    snd_lib_error_set_handler(nullptr);
}

// Without a loopback the game plays through the system's default device. OpenAL's own silent
// output stands in for a sound card here; the library picks its outputs once, when first used, so
// the device is opened in a fresh process of its own.
TEST(AlDeviceDeathTest, TheDefaultDeviceOpensWhereTheSystemOffersOne)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            const bool opened = openal::AcquireDevice();
            if (opened)
            {
                openal::ReleaseDevice();
            }
            _exit(opened ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

namespace
{
// The loopback device opens with its first user and closes with its last; a release without a
// user is ignored, and a missing device opens for nobody.
TEST(AlDeviceSharing, TheDeviceOpensForItsFirstUserAndClosesWithItsLast)
{
    openaltest::UseLoopbackDevice(22050);
    const struct
    {
        const char* step;
        bool acquire;
        bool missing;
        bool answer; // what an acquisition answers
        bool open;   // whether the device renders afterwards
    } steps[] = {
        {"first user", true, false, true, true},
        {"second user", true, false, true, true},
        {"second user gone", false, false, false, true},
        {"last user gone", false, false, false, false},
        {"a release without a user", false, false, false, false},
        {"a user while the device is missing", true, true, false, false},
        {"a release while it is missing", false, true, false, false},
        {"a user once it is back", true, false, true, true},
        {"that user gone", false, false, false, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        openaltest::SetDeviceMissing(step.missing);
        if (step.acquire)
        {
            EXPECT_EQ(openal::AcquireDevice(), step.answer);
        }
        else
        {
            openal::ReleaseDevice();
        }
        int16_t frame[2] = {};
        EXPECT_EQ(openaltest::RenderSamples(frame, 1), step.open);
    }
    openaltest::SetDeviceMissing(false);
    // A device whose mixer cannot run at the rate asked opens for nobody, and the next one does.
    openaltest::UseLoopbackDevice(1);
    EXPECT_FALSE(openal::AcquireDevice());
    int16_t frame[2] = {};
    EXPECT_FALSE(openaltest::RenderSamples(frame, 1));
    openaltest::UseLoopbackDevice(22050);
    EXPECT_TRUE(openal::AcquireDevice());
    EXPECT_TRUE(openaltest::RenderSamples(frame, 1));
    openal::ReleaseDevice();
    openaltest::UseLoopbackDevice(0);
}

TEST(AlDeviceVolume, HundredthsOfADecibelBecomeGains)
{
    const struct
    {
        int32_t volume;
        float gain;
    } cases[] = {{0, 1.0f},      {-600, 0.501187f},    {-2000, 0.1f},
                 {-4000, 0.01f}, {-9999, 1.00116e-5f}, {-10000, 0.0f},
                 {-20000, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(openal::VolumeGain(c.volume), c.gain, c.gain * 1e-4f) << c.volume;
    }
}
} // namespace
