#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Core/PCore.h"
#include "Movie/PDShowFilmDeck.h"
#include "support/RecordingRenderSystem.h"
#include "support/RecordingTexture.h"
#include "support/movie/TestMovies.h"

namespace
{
using Clock = std::chrono::steady_clock;
// Longer than any test movie takes on a loaded machine; a wait never goes beyond it.
constexpr auto PLAY_LIMIT = std::chrono::seconds(10);
constexpr DWORD FRAME_WAIT_MS = 200;

// 0xRRGGBB of a 16-bit 5-6-5 texel.
uint32_t FromRgb565(uint16_t texel)
{
    return ((texel >> 11) & 31u) * 255 / 31 << 16 | ((texel >> 5) & 63u) * 255 / 63 << 8 |
           (texel & 31u) * 255 / 31;
}

// Reads the drawn frame back from the texture each time a movie frame is drawn: the centre of
// the frame's top and bottom quarter.
class FrameReadingRenderSystem : public RecordingRenderSystem
{
public:
    void DrawSprite(const RECT& dst, float uMin, float vMin, float uMax, float vMax,
                    const PRGBA& colour, uint32_t flags) override
    {
        RecordingRenderSystem::DrawSprite(dst, uMin, vMin, uMax, vMax, colour, flags);
        PTexture* const texture = GetRecordingTextureMgr()->GetBound();
        if (texture == nullptr || texture->GetFormat() != PRS_FMT_R5G6B5 ||
            texture->Lock(nullptr) == 0)
        {
            return;
        }
        const auto width = static_cast<uint32_t>(uMax * static_cast<float>(texture->GetWidth()));
        const auto height = static_cast<uint32_t>(vMax * static_cast<float>(texture->GetHeight()));
        const auto texel = [texture](uint32_t x, uint32_t y)
        {
            const auto* const row = static_cast<const uint8_t*>(texture->GetData()) +
                                    static_cast<size_t>(y) * texture->GetPitch();
            return FromRgb565(static_cast<uint16_t>(row[x * 2] | row[x * 2 + 1] << 8));
        };
        drawn.push_back({texel(width / 2, height / 8), texel(width / 2, height * 7 / 8)});
        texture->Unlock();
        if (whileDrawing)
        {
            whileDrawing(drawn.back());
        }
    }

    std::vector<movie::FrameColours> drawn;
    // Runs after each drawing is read, while the movie's renderer still holds its lock.
    std::function<void(const movie::FrameColours&)> whileDrawing;
};

class PDShowFilmDeckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        PCore::GetInstance().SetRenderSystem(rs.get());
        rs->CreateDevices();
        rs->UseDisplay(1024, 768);
        factory = std::make_unique<PDShowFilmDeckFactory>();
    }
    void TearDown() override { PCore::Shutdown(); }

    std::unique_ptr<PFilmDeck> Player(const std::string& path)
    {
        return std::unique_ptr<PFilmDeck>(factory->CreatePlayer(path.c_str()));
    }

    // The game's intro loop, with a bounded wait: draws a frame after each frame event while
    // Update answers true. False when the movie did not end within the limit.
    bool PlayThrough(PFilmDeck& player)
    {
        const auto deadline = Clock::now() + PLAY_LIMIT;
        while (player.Update())
        {
            if (Clock::now() > deadline)
            {
                return false;
            }
            const HANDLE event = player.GetFrameEvent();
            if (event != nullptr && WaitForSingleObject(event, FRAME_WAIT_MS) == WAIT_OBJECT_0)
            {
                player.DrawFrame(RECT{0, 0, 1024, 768});
            }
        }
        return true;
    }

    // The end of the stream retires the frame event on the streaming thread just after it tells
    // the graph, which can end the play loop first: true once it did, within the limit.
    static bool FrameEventRetires(PFilmDeck& player)
    {
        const auto deadline = Clock::now() + PLAY_LIMIT;
        while (player.GetFrameEvent() != nullptr && Clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return player.GetFrameEvent() == nullptr;
    }

    // Waits until a first frame was delivered and draws it.
    bool DrawFirstFrame(PFilmDeck& player)
    {
        const HANDLE event = player.GetFrameEvent();
        if (event == nullptr || WaitForSingleObject(event, 5000) != WAIT_OBJECT_0)
        {
            return false;
        }
        player.DrawFrame(RECT{0, 0, 1024, 768});
        return true;
    }

    std::unique_ptr<FrameReadingRenderSystem> rs = std::make_unique<FrameReadingRenderSystem>();
    std::unique_ptr<PDShowFilmDeckFactory> factory;
};

// Every drawn frame is one of the movie's frames, upright, in the movie's order, from the first
// to the last (a slow test machine may skip one in between).
testing::AssertionResult DrewInOrder(const std::vector<movie::FrameColours>& drawn,
                                     const std::vector<movie::FrameColours>& frames)
{
    size_t next = 0;
    size_t last = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        size_t match = next == 0 ? 0 : next - 1;
        while (match < frames.size() && !(movie::Near(drawn[i].top, frames[match].top, 24) &&
                                          movie::Near(drawn[i].bottom, frames[match].bottom, 24)))
        {
            ++match;
        }
        if (match == frames.size())
        {
            return testing::AssertionFailure()
                   << "drawing " << i << " (top " << std::hex << drawn[i].top << ", bottom "
                   << drawn[i].bottom << ") is no frame at or after frame " << std::dec << next;
        }
        if (i == 0 && match != 0)
        {
            return testing::AssertionFailure() << "the first drawing is frame " << match;
        }
        next = match + 1;
        last = match;
    }
    if (drawn.empty() || last != frames.size() - 1)
    {
        return testing::AssertionFailure() << "the last frame was not drawn";
    }
    return testing::AssertionSuccess();
}

// The four frames half a second apart, for tests that judge the first drawing (it shows the first
// frame only when it comes before the second replaces it) or act before the movie ends: a tenth
// of a second is less than a busy machine may keep the test's thread waiting.
movie::MoviePlan HalfSecondFrames()
{
    movie::MoviePlan plan = movie::FourFrames();
    plan.framesPerSecond = 2;
    return plan;
}

TEST_F(PDShowFilmDeckTest, OpenPlayerReportsTheMoviesGeometry)
{
    const auto player = Player(movie::MadeMovie("deck.avi", movie::FourFrames()));
    ASSERT_TRUE(player->IsOpen());
    EXPECT_EQ(player->GetWidth(), 64u);
    EXPECT_EQ(player->GetHeight(), 48u);
    EXPECT_FLOAT_EQ(player->GetFrameRate(), 10.0f);
    EXPECT_FLOAT_EQ(player->GetMaxU(), 1.0f);
    EXPECT_FLOAT_EQ(player->GetMaxV(), 0.75f);
    EXPECT_EQ(static_cast<PDShowFilmDeck&>(*player).GetStallLimit(),
              PDShowFilmDeck::DEFAULT_STALL_LIMIT_MS);
    ASSERT_NE(player->GetTexture(), nullptr);
    // The first format offered that the renderer takes is 16-bit 5-6-5.
    EXPECT_EQ(player->GetTexture()->GetFormat(), PRS_FMT_R5G6B5);
    EXPECT_NE(player->GetFrameEvent(), nullptr);
    // Not playing yet.
    EXPECT_FALSE(player->Update());
}

TEST_F(PDShowFilmDeckTest, PlaysEveryFrameUprightToTheEnd)
{
    const movie::MoviePlan slow = HalfSecondFrames();
    movie::MoviePlan silentMjpeg = slow;
    silentMjpeg.codec = "mjpeg";
    silentMjpeg.sound = false;
    movie::MoviePlan quickTime = slow;
    quickTime.container = "mov";
    const struct
    {
        const char* name;
        movie::MoviePlan plan;
    } cases[] = {{"deck_every.avi", slow},
                 {"deck_every_mjpeg.avi", silentMjpeg},
                 {"deck_every.mov", quickTime}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        rs->drawn.clear();
        const auto player = Player(movie::MadeMovie(c.name, c.plan));
        ASSERT_TRUE(player->IsOpen());
        player->SetVolume(-2000);
        player->Play();
        ASSERT_TRUE(PlayThrough(*player));
        EXPECT_TRUE(DrewInOrder(rs->drawn, movie::FourFrameColours()));
        // The end of the stream retired the frame event for good.
        EXPECT_TRUE(FrameEventRetires(*player));
        player->Stop();
        player->Play();
        EXPECT_FALSE(player->Update());
    }
}

TEST_F(PDShowFilmDeckTest, TheEndOfTheMoviePausesThePlayer)
{
    // Half a second per frame leaves time to catch the last frame on show.
    movie::MoviePlan slow = movie::FourFrames();
    slow.framesPerSecond = 2;
    auto& player =
        static_cast<PDShowFilmDeck&>(*Player(movie::MadeMovie("deck_end.avi", slow)).release());
    const std::unique_ptr<PFilmDeck> owner(&player);
    ASSERT_TRUE(player.IsOpen());
    // Drawing the last frame holds the renderer's lock, so the end of the stream can post its
    // completion to the graph but not yet retire the frame event: Update has to take the
    // completion itself.
    bool caught = false;
    bool frameEventLeft = false;
    rs->whileDrawing = [&](const movie::FrameColours& colours)
    {
        const movie::FrameColours& last = movie::FourFrameColours().back();
        if (caught || !movie::Near(colours.top, last.top, 24) ||
            !movie::Near(colours.bottom, last.bottom, 24))
        {
            return;
        }
        const auto deadline = Clock::now() + PLAY_LIMIT;
        while (player.Update() && Clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        caught = true;
        frameEventLeft = player.GetFrameEvent() != nullptr;
    };
    player.Play();
    EXPECT_EQ(player.GetGraphState(), State_Running);
    ASSERT_TRUE(PlayThrough(player));
    rs->whileDrawing = nullptr;
    ASSERT_TRUE(caught);
    EXPECT_TRUE(frameEventLeft);
    EXPECT_EQ(player.GetGraphState(), State_Paused);
    EXPECT_FALSE(player.Update());
}

// What the sound device plays, read back from the file SDL's disk driver writes in its place:
// 16-bit stereo, paced as a device plays. The driver is chosen when SDL's sound subsystem
// starts, so this is made before the player (and outlives it).
class HeardSound
{
public:
    HeardSound() : m_path(testing::TempDir() + "qel_deck_heard_" + std::to_string(getpid()))
    {
        const char* const driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver != nullptr ? std::optional<std::string>(driver) : std::nullopt;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_path.c_str(), 1);
    }
    HeardSound(const HeardSound&) = delete;
    HeardSound& operator=(const HeardSound&) = delete;
    ~HeardSound()
    {
        if (m_driver)
        {
            setenv("SDL_AUDIODRIVER", m_driver->c_str(), 1);
        }
        else
        {
            unsetenv("SDL_AUDIODRIVER");
        }
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(m_path.c_str());
    }

    // The mean absolute sample of the loudest stretch played so far.
    double Loudest() const
    {
        constexpr size_t STRETCH = 1024 * 2;
        const std::vector<uint8_t> bytes = movie::ReadBytes(m_path);
        const size_t samples = bytes.size() / 2;
        double loudest = 0.0;
        for (size_t from = 0; from + STRETCH <= samples; from += STRETCH)
        {
            double sum = 0.0;
            for (size_t i = from; i < from + STRETCH; ++i)
            {
                sum += std::abs(static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
            }
            loudest = std::max(loudest, sum / STRETCH);
        }
        return loudest;
    }
    // Waits until a stretch at least this loud was played; false when none was by the limit.
    bool WaitFor(double level) const
    {
        const auto deadline = Clock::now() + PLAY_LIMIT;
        while (Loudest() < level)
        {
            if (Clock::now() > deadline)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::string m_path;
    std::optional<std::string> m_driver;
};

// A film is heard as well as seen: its sound track plays, at the volume the game sets.
TEST_F(PDShowFilmDeckTest, TheSoundTrackIsHeardAtTheVolumeSet)
{
    const HeardSound heard;
    const auto player = Player(movie::MadeMovie("deck.avi", movie::FourFrames()));
    ASSERT_TRUE(player->IsOpen());
    // A sine's mean absolute value is 2 / pi of its peak; -600 hundredths of a decibel halve it.
    const double full = movie::TONE_AMPLITUDE * 2.0 / M_PI;
    const double half = full * 0.501;
    player->SetVolume(-600);
    player->Play();
    EXPECT_TRUE(heard.WaitFor(0.9 * half));
    player->Stop();
    EXPECT_NEAR(heard.Loudest(), half, 0.1 * half);
}

// A game thread that comes late, on a busy computer, finds the last frame and the end of the
// stream both delivered: it still draws that frame before the movie is over.
TEST_F(PDShowFilmDeckTest, ALateDrawerStillDrawsTheLastFrameBeforeTheEnd)
{
    PDShowFilmDeck player(movie::MadeMovie("deck.avi", movie::FourFrames()).c_str(), rs.get());
    ASSERT_TRUE(player.IsOpen());
    // However late the first draw comes, the movie is not taken for a stalled one.
    player.SetStallLimit(PDShowFilmDeck::MAX_STALL_LIMIT_MS);
    player.SetVolume(-2000);
    player.Play();
    // Longer than the movie's four tenths of a second: every frame and the end come first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(PlayThrough(player));
    ASSERT_FALSE(rs->drawn.empty()) << "the movie ended without a picture";
    const movie::FrameColours& last = movie::FourFrameColours().back();
    EXPECT_TRUE(movie::Near(rs->drawn.back().top, last.top, 24) &&
                movie::Near(rs->drawn.back().bottom, last.bottom, 24))
        << "the last drawing is not the last frame";
    EXPECT_TRUE(FrameEventRetires(player));
    player.Stop();
}

TEST_F(PDShowFilmDeckTest, StopRewindsAndPlayStartsOver)
{
    const auto player = Player(movie::MadeMovie("deck_every.avi", HalfSecondFrames()));
    player->Play();
    ASSERT_TRUE(DrawFirstFrame(*player));
    player->Stop();
    EXPECT_FALSE(player->Update());
    rs->drawn.clear();
    player->Play();
    ASSERT_TRUE(PlayThrough(*player));
    EXPECT_TRUE(DrewInOrder(rs->drawn, movie::FourFrameColours()));
}

// Shorter than the pause below and the wait before the first play, yet four times the frames'
// half a second: only the time before the movie (re)starts could pass it.
constexpr uint32_t IDLE_STALL_LIMIT_MS = 2000;
constexpr DWORD IDLE_MS = 2500;

// A movie left paused for longer than the stall limit is no stalled one: resumed, it shows every
// frame to its end.
TEST_F(PDShowFilmDeckTest, PauseHoldsTheMovieAndResumeGoesOn)
{
    PDShowFilmDeck player(movie::MadeMovie("deck_every.avi", HalfSecondFrames()).c_str(), rs.get());
    player.SetStallLimit(IDLE_STALL_LIMIT_MS);
    player.Play();
    ASSERT_TRUE(DrawFirstFrame(player));
    player.Pause();
    EXPECT_FALSE(player.Update());
    const HANDLE event = player.GetFrameEvent();
    ASSERT_NE(event, nullptr);
    // Nothing arrives while paused, for longer than the movie would take.
    WaitForSingleObject(event, 0);
    EXPECT_EQ(WaitForSingleObject(event, IDLE_MS), WAIT_TIMEOUT);
    player.Resume();
    ASSERT_TRUE(PlayThrough(player));
    EXPECT_TRUE(DrewInOrder(rs->drawn, movie::FourFrameColours()));
    EXPECT_TRUE(FrameEventRetires(player));
}

// A movie opened for longer than the stall limit before it is played is no stalled one either.
TEST_F(PDShowFilmDeckTest, AMovieOpenedLongBeforeItPlaysShowsEveryFrame)
{
    PDShowFilmDeck player(movie::MadeMovie("deck_every.avi", HalfSecondFrames()).c_str(), rs.get());
    player.SetStallLimit(IDLE_STALL_LIMIT_MS);
    player.SetVolume(-2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_MS));
    player.Play();
    ASSERT_TRUE(PlayThrough(player));
    EXPECT_TRUE(DrewInOrder(rs->drawn, movie::FourFrameColours()));
    EXPECT_TRUE(FrameEventRetires(player));
}

TEST_F(PDShowFilmDeckTest, AStreamThatStopsDeliveringIsReported)
{
    movie::MoviePlan slow = movie::FourFrames();
    slow.framesPerSecond = 1;
    slow.sound = false;
    PDShowFilmDeck player(movie::MadeMovie("deck_slow.avi", slow).c_str(), rs.get());
    // Four frames of a second each are more than the default three seconds.
    EXPECT_EQ(player.GetStallLimit(), 4000u);
    player.Play();
    ASSERT_TRUE(DrawFirstFrame(player));
    EXPECT_TRUE(player.Update());
    // The next frame is a second away: longer than the limit. Set only now, for a busy machine
    // may keep this thread from its first Update for longer than the limit.
    player.SetStallLimit(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(player.Update());
    // It paused itself rather than going on unseen.
    EXPECT_FALSE(player.Update());
    player.Stop();
}

TEST_F(PDShowFilmDeckTest, DeletingAPlayingPlayerStopsItAndFreesTheTexture)
{
    auto player = Player(movie::MadeMovie("deck.avi", movie::FourFrames()));
    player->Play();
    ASSERT_TRUE(DrawFirstFrame(*player));
    EXPECT_EQ(rs->GetRecordingTextureMgr()->GetCount(), 1u);
    player.reset();
    EXPECT_EQ(rs->GetRecordingTextureMgr()->GetCount(), 0u);
}

// The movie with every seventh byte after the first twelve flipped.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes)
{
    for (size_t i = 12; i < bytes.size(); i += 7)
    {
        bytes[i] ^= 0x5A;
    }
    return bytes;
}

TEST_F(PDShowFilmDeckTest, AMovieCutShortPlaysWhatItHasAndEnds)
{
    const std::vector<uint8_t> whole =
        movie::ReadBytes(movie::MadeMovie("deck.avi", movie::FourFrames()));
    const std::string path = testing::TempDir() + "qel_deck_cut_" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()),
               static_cast<std::streamsize>(whole.size() / 2));
    const auto player = Player(path);
    ASSERT_TRUE(player->IsOpen());
    player->Play();
    EXPECT_TRUE(PlayThrough(*player));
    EXPECT_FALSE(rs->drawn.empty());
    EXPECT_TRUE(FrameEventRetires(*player));
    std::remove(path.c_str());
}

TEST_F(PDShowFilmDeckTest, AMovieThatCannotBeOpenedLeavesAnUnopenedPlayer)
{
    const std::string folder = testing::TempDir();
    const std::vector<uint8_t> whole =
        movie::ReadBytes(movie::MadeMovie("deck.avi", movie::FourFrames()));
    ASSERT_GT(whole.size(), 400u);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"empty", {}},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'}},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 300)},
        {"scrambled", Scrambled(whole)},
    };
    std::vector<std::string> paths = {folder + "qel_deck_missing.avi",
                                      std::string(300, 'x') + ".avi", "bad\xC3name.avi"};
    for (const auto& file : files)
    {
        const std::string path = folder + "qel_deck_" + std::to_string(getpid()) + file.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()),
                   static_cast<std::streamsize>(file.bytes.size()));
        paths.push_back(path);
    }
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path.substr(0, 80));
        const auto player = Player(path);
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(player->IsOpen());
        player->Play();
        EXPECT_FALSE(player->Update());
        player->SetVolume(-100);
        player->Pause();
        player->Resume();
        player->DrawFrame(RECT{0, 0, 10, 10});
        player->Stop();
        EXPECT_EQ(player->GetTexture(), nullptr);
        EXPECT_EQ(player->GetFrameEvent(), nullptr);
        EXPECT_EQ(player->GetWidth(), 0u);
        EXPECT_EQ(player->GetHeight(), 0u);
        EXPECT_EQ(player->GetFrameRate(), 0.0f);
        EXPECT_EQ(player->GetMaxU(), 0.0f);
        EXPECT_EQ(player->GetMaxV(), 0.0f);
        EXPECT_TRUE(rs->sprites.empty());
        EXPECT_EQ(rs->GetRecordingTextureMgr()->GetCount(), 0u);
    }
    for (size_t i = 3; i < paths.size(); ++i)
    {
        std::remove(paths[i].c_str());
    }
    const std::unique_ptr<PFilmDeck> nameless(factory->CreatePlayer(nullptr));
    EXPECT_FALSE(nameless->IsOpen());
}

// Without a render system to make its texture in, a film cannot be shown: the player stays
// unopened, and the graph it built lets go of everything, the film's file too.
TEST_F(PDShowFilmDeckTest, AFilmWithoutARenderSystemLeavesNothingOpen)
{
    const std::string film = movie::MadeMovie("deck.avi", movie::FourFrames());
    PCore::Shutdown();
    const auto openFiles = []
    {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = openFiles();
    {
        PDShowFilmDeck player(film.c_str(), rs.get());
        EXPECT_FALSE(player.IsOpen());
        EXPECT_EQ(player.GetTexture(), nullptr);
    }
    EXPECT_EQ(openFiles(), before);
}

// A film is found by a name of up to 259 characters, the longest the platform's names take with
// their end; one a character longer is refused.
TEST_F(PDShowFilmDeckTest, AFilmNameOfTheLongestLengthStillOpens)
{
    const std::string film = movie::MadeMovie("deck.avi", movie::FourFrames());
    const std::string folder = testing::TempDir() + "qel_deck_long_" + std::to_string(getpid());
    std::filesystem::create_directory(folder);
    for (const size_t length : {size_t{259}, size_t{260}})
    {
        SCOPED_TRACE(length);
        const std::string stem = folder + "/";
        ASSERT_LT(stem.size() + 4, length);
        const std::string path = stem + std::string(length - stem.size() - 4, 'f') + ".avi";
        ASSERT_EQ(path.size(), length);
        std::filesystem::create_symlink(film, path);
        EXPECT_EQ(Player(path)->IsOpen(), length == 259);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PDShowFilmDeckTest, APipeFolderOrDeviceInPlaceOfAMovieLeavesAnUnopenedPlayerAtOnce)
{
    // Far longer than refusing a name takes; a player still opening by then waits on the pipe.
    constexpr auto OPEN_LIMIT = std::chrono::seconds(5);
    const std::string path = testing::TempDir() + "qel_deck_special_" + std::to_string(getpid());
    const struct
    {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"pipe", [&] { return mkfifo(path.c_str(), 0600) == 0; }},
        {"folder", [&] { return std::filesystem::create_directory(path); }},
        {"link to a device",
         [&]
         {
             std::filesystem::create_symlink("/dev/zero", path);
             return true;
         }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        std::filesystem::remove_all(path);
        ASSERT_TRUE(test.make());
        auto opened = std::async(std::launch::async, [&] { return Player(path)->IsOpen(); });
        if (opened.wait_for(OPEN_LIMIT) != std::future_status::ready)
        {
            ADD_FAILURE() << "the player is still opening";
            // A writer that comes and goes lets the waiting open return.
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(opened.get());
    }
    std::filesystem::remove_all(path);
}

TEST_F(PDShowFilmDeckTest, EachCallLeavesTheGraphInItsOwnState)
{
    PDShowFilmDeck player(movie::MadeMovie("deck_every.avi", HalfSecondFrames()).c_str(), rs.get());
    ASSERT_TRUE(player.IsOpen());
    EXPECT_EQ(player.GetGraphState(), State_Stopped);
    const struct
    {
        void (PDShowFilmDeck::*call)();
        const char* name;
        OAFilterState state;
        bool updates;
    } steps[] = {{&PDShowFilmDeck::Play, "play", State_Running, true},
                 {&PDShowFilmDeck::Pause, "pause", State_Paused, false},
                 {&PDShowFilmDeck::Resume, "resume", State_Running, true},
                 {&PDShowFilmDeck::Stop, "stop", State_Stopped, false},
                 {&PDShowFilmDeck::Resume, "resume after the stop", State_Running, true},
                 {&PDShowFilmDeck::Stop, "stop again", State_Stopped, false}};
    for (const auto& step : steps)
    {
        (player.*step.call)();
        EXPECT_EQ(player.GetGraphState(), step.state) << step.name;
        EXPECT_EQ(player.Update(), step.updates) << step.name;
    }
    PDShowFilmDeck unopened("", rs.get());
    EXPECT_EQ(unopened.GetGraphState(), State_Stopped);
}
} // namespace
