/*
 * Exercises the application's audio at three depths: how a sample name resolves to archive bytes
 * or a disk path, which music name the application remembers, and which streams really play when
 * music is requested again or replaced. The lookup tests add two archives to the shared PCore
 * instance and shut it down around each test. The playback tests render through a loopback device,
 * share two MP3 files written once per suite, and find the running streams in the sound worker's
 * cache.
 */
#include "game/app/GameApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Core/PArchiveDIR.h"
#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "dshow/DShow.h"
#include "game/audio/SoundWorker.h"
#include "game/audio/StreamSound.h"
#include "openal/AlDevice.h"
#include "support/MemoryArchive.h"
#include "support/TestFiles.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"
#include "tests/support/game/AppTestSupport.h"
#include "win32/Win32Time.h"

namespace
{
// The two archives cover separate outcomes: the folder has real bytes for plant.wav, while the
// memory archive holds listed.wav but gives no image for it. A name in neither, such as click.wav,
// falls through to disk.
class SampleLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // PCore is shared by the whole process, so archives left by an earlier test must go before
        // these are added.
        PCore::Shutdown();
        WriteBytes(folder / "sound/plant.wav", "RIFF-bytes");
        PVFSMgr& vfs = *PCore::GetInstance().GetVFSMgr();
        vfs.AddArchive(new PArchiveDIR(folder.Path().c_str()));
        auto* const listed = new MemoryArchive;
        listed->Put("sound/listed.wav", "RIFF");
        vfs.AddArchive(listed);
    }
    void TearDown() override { PCore::Shutdown(); }

    // Fixture members are destroyed after TearDown, so the folder outlives the archive that reads
    // from it.
    TempFolder folder;
};

TEST_F(SampleLookupTest, ASampleInAnArchivePlaysFromItsMemoryImage)
{
    const SampleSource source = FindSample("sound/plant.wav");
    EXPECT_TRUE(source.inArchive);
    ASSERT_NE(source.data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.data), source.size), "RIFF-bytes");
}

TEST_F(SampleLookupTest, ASampleNoArchiveHoldsIsLookedForInTheDataFolder)
{
    const SampleSource source = FindSample("sound/click.wav");
    EXPECT_FALSE(source.inArchive);
    EXPECT_EQ(source.data, nullptr);
    EXPECT_STREQ(source.diskPath, "data/sound/click.wav");
}

TEST_F(SampleLookupTest, AnArchiveThatYieldsNoImageGivesAMissingSampleNotAnError)
{
    const SampleSource source = FindSample("sound/listed.wav");
    // inArchive stays true although data is null, so a caller must test data before using the
    // image.
    EXPECT_TRUE(source.inArchive);
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(source.size, 0u);
}

TEST(GameMusicTest, TheRunningMusicIsRememberedAndAnEmptyNameStopsIt)
{
    UserFolder user;
    GameApp app("Selvan test");
    app.PlayMusic("music/menu.mp3", -1000);
    EXPECT_STREQ(app.GetMusicName(), "music/menu.mp3");
    app.PlayMusic("music/menu.mp3", -1000);
    EXPECT_STREQ(app.GetMusicName(), "music/menu.mp3");
    app.PlayMusic("", -1000);
    EXPECT_STREQ(app.GetMusicName(), "");
}

// The application's music through a real audio system on OpenAL's loopback device, playing two
// pieces of music written for the test.
class GameMusicPlayTest : public testing::Test
{
protected:
    using PlayingStream = std::pair<std::string, Sound*>;

    // Long enough that a looping piece does not come round while a test listens.
    static constexpr double PIECE_SECONDS = 5.0;
    // Further than a stream has decoded right after it starts (the music stand-in decodes four
    // buffers of 8192 frames ahead, about 1.5 s): a piece begun anew stands behind this.
    static constexpr double PLAYED_ON_SECONDS = 2.0;
    // An eighth of one 8192-frame decode buffer, so the position is looked at in fine steps.
    static constexpr int SLICE_FRAMES = 1024;
    // Far beyond the 200 ms fade of a piece that is replaced.
    static constexpr DWORD FADE_LIMIT_MS = 5000;
    static constexpr int STREAM_VOLUME = -1000;

    static void SetUpTestSuite()
    {
        folder = soundmaker::ScratchPath("game_music/");
        std::filesystem::create_directories(folder);
        for (const char* name : {"menu.mp3", "play.mp3"})
        {
            // WriteMp3 returns an error text, and an empty one means success.
            ASSERT_EQ(
                soundmaker::WriteMp3(folder + name, PIECE_SECONDS, soundmaker::LOOPBACK_RATE, 0.5),
                "");
        }
    }
    void SetUp() override
    {
        // The device is chosen before Init, so that the audio system opens on the loopback.
        openaltest::UseLoopbackDevice(soundmaker::LOOPBACK_RATE);
        ASSERT_TRUE(app.GetSoundSystem().Init(nullptr));
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the audio system closes while the loopback device is still
        // selected.
        app.GetSoundSystem().Shutdown(0, false);
        openaltest::UseLoopbackDevice(0);
    }

    static std::string Path(const char* name) { return folder + name; }
    // Every stream of the audio system that plays, a fading one too, with its file name.
    std::vector<PlayingStream> PlayingStreams()
    {
        std::vector<PlayingStream> playing;
        for (const SoundWorker::Entry& entry : app.GetSoundSystem().GetWorker()->GetCache())
        {
            Sound* const sound = entry.handle.Get();
            // Position casts to StreamSound unchecked, so this test of the kind is what makes its
            // pointers fit for it.
            if (sound->GetKind() == SoundKind::Stream && sound->IsPlaying())
            {
                playing.emplace_back(entry.name, sound);
            }
        }
        return playing;
    }
    // How far the stream has decoded its piece, in seconds.
    static double Position(Sound* stream)
    {
        void* found = nullptr;
        static_cast<StreamSound*>(stream)->GetGraph()->QueryInterface(IID_IMediaPosition, &found);
        auto* const position = static_cast<IMediaPosition*>(found);
        // Stays -1 if the graph offers no position interface, which can never pass the test for
        // more than 2 seconds.
        REFTIME time = -1.0;
        if (position != nullptr)
        {
            position->get_CurrentPosition(&time);
            position->Release();
        }
        return time;
    }

    // Static because SetUpTestSuite runs before any fixture object exists.
    static std::string folder;
    // Declared before app, so it is set up first and destroyed last.
    UserFolder user;
    GameApp app{"Selvan test"};
};

std::string GameMusicPlayTest::folder;

TEST_F(GameMusicPlayTest, TheSamePieceAskedForAgainPlaysOnWhereItWas)
{
    app.PlayMusic(Path("menu.mp3").c_str(), STREAM_VOLUME);
    const std::vector<PlayingStream> first = PlayingStreams();
    ASSERT_EQ(first.size(), 1u);
    Sound* const menu = first[0].second;
    ASSERT_TRUE(soundmaker::RenderUntil([&](double) { return Position(menu) > PLAYED_ON_SECONDS; },
                                        SLICE_FRAMES));
    const double played = Position(menu);

    app.PlayMusic(Path("menu.mp3").c_str(), STREAM_VOLUME);
    // The pairs compare file name and pointer, so a new stream of the same file would fail here.
    EXPECT_EQ(PlayingStreams(), first) << "one stream plays, the one that played before";
    EXPECT_FALSE(menu->IsFading());
    // A restarted piece would stand near 1.5 s, below the more than 2 s already reached.
    EXPECT_GE(Position(menu), played) << "the piece was not begun again";
}

TEST_F(GameMusicPlayTest, AnotherPieceFadesTheRunningOneOutAndPlaysInItsPlace)
{
    app.PlayMusic(Path("menu.mp3").c_str(), STREAM_VOLUME);
    ASSERT_EQ(PlayingStreams().size(), 1u);
    Sound* const menu = PlayingStreams()[0].second;

    app.PlayMusic(Path("play.mp3").c_str(), STREAM_VOLUME);
    EXPECT_TRUE(menu->IsFading());
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even if the tick count wraps. On a timeout
    // both streams still play, and the count of one below fails.
    while (menu->IsPlaying() && GetTickCount() - start < FADE_LIMIT_MS)
    {
        Sleep(10);
    }
    const std::vector<PlayingStream> playing = PlayingStreams();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].first, Path("play.mp3"));
    EXPECT_NE(playing[0].second, menu);
}

TEST(GameMusicTest, AMissingSampleGivesAnEmptyHandle)
{
    UserFolder user;
    GameApp app("Selvan test");
    EXPECT_FALSE(PlaySample("sound/none.wav", false).IsValid());
    EXPECT_FALSE(PlaySample(nullptr, false).IsValid());
    PCore::Shutdown();
}
} // namespace
