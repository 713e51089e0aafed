#include "game/app/GameApp.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PArchiveDIR.h"
#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/TestFiles.h"
#include "tests/support/game/AppTestSupport.h"

namespace
{
class SampleLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        WriteBytes(folder / "sound/plant.wav", "RIFF-bytes");
        PVFSMgr& vfs = *PCore::GetInstance().GetVFSMgr();
        vfs.AddArchive(new PArchiveDIR(folder.Path().c_str()));
        auto* const listed = new MemoryArchive;
        listed->Put("sound/listed.wav", "RIFF");
        vfs.AddArchive(listed);
    }
    void TearDown() override { PCore::Shutdown(); }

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

TEST(GameMusicTest, AMissingSampleGivesAnEmptyHandle)
{
    UserFolder user;
    GameApp app("Selvan test");
    EXPECT_FALSE(PlaySample("sound/none.wav", false).IsValid());
    EXPECT_FALSE(PlaySample(nullptr, false).IsValid());
    PCore::Shutdown();
}
} // namespace
