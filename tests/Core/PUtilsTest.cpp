/*
 * Tests the timing classes: PTimer and PTimerEx, which read the performance counter, and
 * PEventTimer, PStopwatch and PFader, which only add up the frame times passed to OnLoop. The
 * counter tests replace the platform clock with callbacks that return scripted frequencies and
 * readings, so results are exact and each extra read is noticed. The frequency has to be in place
 * before a timer is constructed, and the readings before its first Reset or Delta. The other tests
 * need no clock and run as tables of frame times with the expected state.
 */
#include "Core/PUtils.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/PException.h"
#include "win32/Win32Time.h"

namespace
{
// A counter that ticks once per millisecond.
constexpr int64_t MILLISECOND_TICKS = 1000;

// Runs the timers on a counter that gives the readings it was handed, in order.
class PTimerTest : public testing::Test
{
protected:
    void SetUp() override { UseFrequency(MILLISECOND_TICKS); }
    // The counter callback holds a pointer to this fixture, so it must be taken out before the
    // fixture is destroyed.
    void TearDown() override { win32test::ResetClocks(); }

    static void UseFrequency(int64_t frequency)
    {
        win32test::SetPerformanceFrequency(
            [frequency](LARGE_INTEGER* value)
            {
                value->QuadPart = frequency;
                return BOOL{1};
            });
    }

    // Each counter read consumes one entry. A read past the end fails the test and also reports an
    // unreadable counter to the timer, so the number of readings handed in must match the number
    // of Reset and Delta calls.
    void UseReadings(std::vector<int64_t> readings)
    {
        m_readings = std::move(readings);
        m_next = 0;
        win32test::SetPerformanceCounter(
            [this](LARGE_INTEGER* value)
            {
                if (m_next >= m_readings.size())
                {
                    ADD_FAILURE() << "the counter was read more often than expected";
                    return BOOL{0};
                }
                value->QuadPart = m_readings[m_next++];
                return BOOL{1};
            });
    }

    // Lets the timer measure one interval of each length, in milliseconds.
    void Measure(PTimerEx& timer, const std::vector<int64_t>& intervals)
    {
        // Every interval needs two readings, one for Reset and one for Delta. Starts lie 1000
        // ticks apart, so {10, 20} becomes 0, 10, 1000, 1020, and the readings keep rising as long
        // as no interval is longer than 1000.
        std::vector<int64_t> readings;
        int64_t start = 0;
        for (const int64_t ms : intervals)
        {
            readings.push_back(start);
            readings.push_back(start + ms);
            start += 1000;
        }
        UseReadings(readings);
        for (size_t i = 0; i < intervals.size(); ++i)
        {
            // Reset moves the reference to the start of the interval. Without it Delta would also
            // measure the gap since the previous interval ended.
            timer.Reset();
            timer.Delta();
        }
    }

    std::vector<int64_t> m_readings;
    size_t m_next = 0;
};

// Runs the action and requires a PException with this message, code 0, the timer source file and a
// nonzero line number. An exception of another type is not caught here and fails the test by
// itself.
void ExpectTimerFailure(const std::function<void()>& action, const char* message)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (const PException& e)
    {
        EXPECT_STREQ(message, static_cast<const char*>(e.GetMessage()));
        EXPECT_EQ(0u, e.GetCode());
        EXPECT_STREQ("Core/PUtils.cpp", static_cast<const char*>(e.GetFile()));
        EXPECT_GT(e.GetLine(), 0u);
    }
}

} // namespace

TEST_F(PTimerTest, ConstructorFailsWhenTheFrequencyIsUnusable)
{
    struct Case
    {
        BOOL readable;
        int64_t frequency;
        const char* message;
    };
    // In the first case the frequency value itself is usable and only the return value reports
    // failure, so the timer has to check the result of the call. In the second the call succeeds
    // and the zero must be rejected, because ticks are divided by it.
    const Case cases[] = {
        {0, 1000, "Couldn't get timer frequency"},
        {1, 0, "Incorrect timer frequency"},
    };
    for (const Case& test : cases)
    {
        win32test::SetPerformanceFrequency(
            [test](LARGE_INTEGER* value)
            {
                value->QuadPart = test.frequency;
                return test.readable;
            });
        ExpectTimerFailure([] { PTimer timer; }, test.message);
    }
}

TEST_F(PTimerTest, UnreadableCounterFailsEveryReadButNotConstruction)
{
    // The frequency from SetUp still works, so both constructors succeed; they do not read the
    // counter. Each later Reset or Delta does, and throws.
    win32test::SetPerformanceCounter([](LARGE_INTEGER*) { return BOOL{0}; });
    PTimer timer;
    PTimerEx timerEx;
    const std::function<void()> reads[] = {
        [&] { timer.Reset(); },
        [&] { timer.Delta(); },
        [&] { timerEx.Reset(); },
        [&] { timerEx.Delta(); },
    };
    for (const auto& read : reads)
    {
        ExpectTimerFailure(read, "Couldn't get counter value");
    }
}

TEST_F(PTimerTest, DeltaConvertsTicksToMilliseconds)
{
    struct Case
    {
        int64_t frequency;
        int64_t reset;
        int64_t now;
        double ms;
    };
    // The result is (now - reset) * 1000 / frequency: 16667 ticks at 1000000 per second give
    // 16.667 ms, and 3579545 ticks at that same rate give one second. The last row has a tick
    // count far beyond 32 bits.
    const Case cases[] = {
        {1000, 100, 150, 50.0},
        {1000000, 0, 16667, 16.667},
        {3579545, 7159090, 10738635, 1000.0},
        {1000000000, 0, 5000000000000, 5000000.0},
    };
    for (const Case& test : cases)
    {
        UseFrequency(test.frequency);
        UseReadings({test.reset, test.now});
        PTimer timer;
        timer.Reset();
        EXPECT_DOUBLE_EQ(test.ms, timer.Delta()) << test.frequency;
    }
}

TEST_F(PTimerTest, DeltaNeverGoesNegativeAndEveryReadingBecomesTheReference)
{
    // The third reading lies 1000 ticks behind the second, and Delta returns 0 instead of -1000.
    // It still becomes the new reference, so the next result is 4010 - 4000 = 10; had 5000 been
    // kept, that would be 0 as well.
    UseReadings({5000, 5000, 4000, 4010});
    PTimer timer;
    // Without Reset the reference is the counter's origin.
    EXPECT_DOUBLE_EQ(5000.0, timer.Delta());
    EXPECT_DOUBLE_EQ(0.0, timer.Delta());
    EXPECT_DOUBLE_EQ(0.0, timer.Delta());
    EXPECT_DOUBLE_EQ(10.0, timer.Delta());
}

TEST_F(PTimerTest, TimerExAveragesItsIntervals)
{
    PTimerEx timer;
    EXPECT_EQ(0u, timer.GetCount());
    // With nothing measured the average is 0, so a count of zero must not be used as a divisor.
    EXPECT_DOUBLE_EQ(0.0, timer.GetAverage());
    Measure(timer, {10, 20, 30});
    EXPECT_EQ(3u, timer.GetCount());
    EXPECT_DOUBLE_EQ(20.0, timer.GetAverage());
}

TEST_F(PTimerTest, SnapShotAppendsTheAverageEveryPeriodInTextMode)
{
    struct Case
    {
        std::vector<int64_t> intervals;
        uint32_t period;
        const char* written; // null: no file
    };
    // A line is written when the interval count is a multiple of the period: 3 intervals match
    // periods 3 and 1 but not 2. A period of 0 never writes, and a count of 0 is a multiple of 4,
    // so it writes "0". The average 50 / 3 appears as 16.6667, with six significant digits.
    const Case cases[] = {
        {{10, 20, 30}, 3, "20\r\n"}, {{10, 20, 30}, 1, "20\r\n"},      {{10, 20, 30}, 2, nullptr},
        {{10, 20, 30}, 0, nullptr},  {{10, 20, 20}, 3, "16.6667\r\n"}, {{}, 4, "0\r\n"},
    };
    const std::string path = TempPath("avg") + ".txt";
    for (const Case& test : cases)
    {
        // Snapshots append, so a file left by the previous case would change the expected content
        // or make a case that writes nothing seem to have written.
        std::remove(path.c_str());
        PTimerEx timer;
        Measure(timer, test.intervals);
        timer.AvgSnapShot(test.period, path.c_str());
        if (test.written == nullptr)
        {
            EXPECT_FALSE(std::filesystem::exists(path)) << test.period;
            continue;
        }
        EXPECT_EQ(test.written, ReadBytes(path)) << test.period;
        // A second snapshot adds the same line again, which shows that writing neither truncates
        // the file nor clears the measured intervals.
        timer.AvgSnapShot(test.period, path.c_str());
        EXPECT_EQ(std::string(test.written) + test.written, ReadBytes(path)) << test.period;
    }
    std::remove(path.c_str());
}

TEST_F(PTimerTest, SnapShotSkipsAFileThatCannotBeOpened)
{
    PTimerEx timer;
    // The folder does not exist, so opening fails. With one as the period and a count of 0 a write
    // is due, so the call does reach the open.
    EXPECT_NO_THROW(timer.AvgSnapShot(1, "/nonexistent-folder/avg.txt"));
}

TEST(PEventTimer, AddsUpFrameTimes)
{
    PEventTimer timer;
    for (int i = 0; i < 4; ++i)
    {
        timer.OnLoop(250.0f);
    }
    // GetTime divides the total by its argument: four frames of 250 make 1000, which is 1 when
    // divided by 1000 and 1000 when divided by 1.
    EXPECT_FLOAT_EQ(1.0f, timer.GetTime(1000.0f));
    EXPECT_FLOAT_EQ(1000.0f, timer.GetTime(1.0f));
    timer.Reset();
    EXPECT_FLOAT_EQ(0.0f, timer.GetTime(1.0f));
}

TEST(PStopwatch, MovesInItsDirectionOnlyWhileRunning)
{
    struct Case
    {
        const char* what;
        float start;
        PStopwatch::EDirection direction;
        bool started;
        std::vector<float> frames;
        float ms;
    };
    // Time is not clamped, so a countdown from 0 goes on to -5. The cast direction subtracts,
    // giving 10 - 4 = 6: anything other than UP counts down. The idle watch never gets a Start, so
    // its frames are ignored.
    const Case cases[] = {
        {"counts up", 0.0f, PStopwatch::UP, true, {16.5f, 16.5f}, 33.0f},
        {"counts down", 5000.0f, PStopwatch::DOWN, true, {1000.0f, 2000.0f, 2000.0f}, 0.0f},
        {"runs on past zero", 0.0f, PStopwatch::DOWN, true, {5.0f}, -5.0f},
        {"other directions count down",
         10.0f,
         static_cast<PStopwatch::EDirection>(0),
         true,
         {4.0f},
         6.0f},
        {"idle", 100.0f, PStopwatch::UP, false, {1000.0f, 2000.0f}, 100.0f},
    };
    for (const Case& test : cases)
    {
        PStopwatch watch(test.start, test.direction);
        if (test.started)
        {
            watch.Start();
        }
        for (const float dt : test.frames)
        {
            watch.OnLoop(dt);
        }
        EXPECT_FLOAT_EQ(test.ms, watch.GetMS()) << test.what;
    }
}

TEST(PStopwatch, CheckTurnsZeroWhenTheLimitIsReached)
{
    struct Case
    {
        float ms;
        PStopwatch::EDirection direction;
        float limit;
        int running;
    };
    // Check is nonzero while the limit is still ahead: below it when counting up, above it when
    // counting down. Reaching the limit exactly already gives 0.
    const Case cases[] = {
        {999.0f, PStopwatch::UP, 1000.0f, 1},  {1000.0f, PStopwatch::UP, 1000.0f, 0},
        {1001.0f, PStopwatch::UP, 1000.0f, 0}, {2000.0f, PStopwatch::DOWN, 1.0f, 1},
        {1.0f, PStopwatch::DOWN, 1.0f, 0},     {0.0f, PStopwatch::DOWN, 0.0f, 0},
        {-1.0f, PStopwatch::DOWN, 0.0f, 0},
    };
    for (const Case& test : cases)
    {
        const PStopwatch watch(test.ms, test.direction);
        EXPECT_EQ(test.running, watch.Check(test.limit) != 0 ? 1 : 0)
            << test.ms << " against " << test.limit;
    }
}

TEST(PStopwatch, ResetStopAndDirectionChangesKeepTheRest)
{
    PStopwatch watch;
    watch.Start();
    watch.OnLoop(100.0f);
    // Reset replaces the time but leaves the watch running, so the next frame gives 50 + 10 = 60.
    watch.Reset(50.0f);
    EXPECT_NE(0, watch.IsActive());
    watch.OnLoop(10.0f);
    EXPECT_FLOAT_EQ(60.0f, watch.GetMS());
    watch.Stop();
    EXPECT_EQ(0, watch.IsActive());
    // This frame arrives while the watch is stopped and is dropped. Changing the direction keeps
    // the 60 too, and after Start a frame of 20 counts down to 40 ms, or 0.04 s.
    watch.OnLoop(10.0f);
    watch.SetDir(PStopwatch::DOWN);
    EXPECT_FLOAT_EQ(60.0f, watch.GetMS());
    watch.Start();
    watch.OnLoop(20.0f);
    EXPECT_FLOAT_EQ(0.04f, watch.GetS());
}

TEST(PFader, ValueAndActivityFollowTheTime)
{
    struct Case
    {
        const char* what;
        float duration;
        PFader::EFade type;
        std::vector<float> frames;
        float value;
        int active;
        float ms;
    };
    // The value is time divided by duration, held between 0 and 1, while GetMS stays unclamped:
    // 1200 of 1000 gives value 1 but still reports 1200. A falling fade starts at its duration and
    // runs toward 0. Activity ends once the time has passed the end, even though Stop was not
    // called. A duration of 0 gives 0 and not the result of 0 / 0.
    const Case cases[] = {
        {"rising partway", 1000.0f, PFader::FADE_IN, {400.0f, 400.0f}, 0.8f, 1, 800.0f},
        {"rising past its end",
         1000.0f,
         PFader::FADE_IN,
         {400.0f, 400.0f, 400.0f},
         1.0f,
         0,
         1200.0f},
        {"falling at its start", 1000.0f, PFader::FADE_OUT, {}, 1.0f, 1, 1000.0f},
        {"falling partway", 1000.0f, PFader::FADE_OUT, {250.0f}, 0.75f, 1, 750.0f},
        {"falling past its end", 1000.0f, PFader::FADE_OUT, {600.0f, 600.0f}, 0.0f, 0, -200.0f},
        {"other types fall", 1000.0f, static_cast<PFader::EFade>(0), {}, 1.0f, 1, 1000.0f},
        {"no duration", 0.0f, PFader::FADE_IN, {}, 0.0f, 0, 0.0f},
    };
    for (const Case& test : cases)
    {
        PFader fader(test.duration, test.type);
        fader.Start();
        for (const float dt : test.frames)
        {
            fader.OnLoop(dt);
        }
        EXPECT_FLOAT_EQ(test.value, fader.GetValue()) << test.what;
        EXPECT_EQ(test.active, fader.IsActive() != 0 ? 1 : 0) << test.what;
        EXPECT_FLOAT_EQ(test.ms, fader.GetMS()) << test.what;
    }
}

TEST(PFader, SwitchRunsTheFadeBackFromWhereItStands)
{
    PFader fader(1000.0f, PFader::FADE_IN);
    fader.Start();
    fader.OnLoop(300.0f);
    // Switch changes only the direction, not the time. The fade goes from 300 down to 200 and,
    // after the second Switch, back up to 300, so the value never jumps.
    fader.Switch();
    EXPECT_EQ(PFader::FADE_OUT, fader.GetType());
    EXPECT_FLOAT_EQ(0.3f, fader.GetValue());
    fader.OnLoop(100.0f);
    EXPECT_FLOAT_EQ(0.2f, fader.GetValue());
    fader.Switch();
    EXPECT_EQ(PFader::FADE_IN, fader.GetType());
    fader.OnLoop(100.0f);
    EXPECT_FLOAT_EQ(0.3f, fader.GetValue());
}

TEST(PFader, UpdateAndSetRestartTheFade)
{
    PFader fader(1000.0f, PFader::FADE_OUT);
    EXPECT_EQ(PFader::FADE_OUT, fader.GetType());
    EXPECT_EQ(0, fader.IsActive());
    fader.Start();
    fader.OnLoop(800.0f);
    // Update puts the time back to the start of the current type, which is the full duration for a
    // falling fade and 0 for a rising one.
    fader.Update();
    EXPECT_FLOAT_EQ(1000.0f, fader.GetMS());

    fader.Set(500.0f, PFader::FADE_IN);
    EXPECT_FLOAT_EQ(500.0f, fader.GetDuration());
    EXPECT_FLOAT_EQ(0.0f, fader.GetMS());
    EXPECT_EQ(PFader::FADE_IN, fader.GetType());
    // Set does not stop a running fade: it is still active here without another Start.
    EXPECT_NE(0, fader.IsActive());
    fader.OnLoop(200.0f);
    fader.Update();
    EXPECT_FLOAT_EQ(0.0f, fader.GetMS());
}
