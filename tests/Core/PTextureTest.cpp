/*
 * These tests cover the texture manager: finding or loading by name, creating blank textures,
 * locking and binding. ForceFind returns a texture it already holds; otherwise it asks the
 * archives first and turns to the disk only for names they lack. A memory archive supplies the
 * image bytes and counts its loads, and the recording render system logs which loader ran. The
 * last test checks ReadImageSize, which works out width and height from image bytes.
 */
#include "Core/PTexture.h"

#include <gtest/gtest.h>

#include "Core/PException.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Thrown.h"

namespace
{
class PTextureTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        archive = new MemoryArchive;
        // The file system takes ownership here, so the fixture must not delete the archive; it
        // keeps the pointer to add entries and read the load counter.
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    }

    // Runs a lookup that is expected to throw and returns the exception's message for comparison.
    std::string ForceFindError(const char* name)
    {
        return ThrownMessage([&] { Textures().ForceFind(name, 0); });
    }

    MemoryArchive* archive = nullptr; // owned by the core's file system
};
} // namespace

TEST_F(PTextureTest, ForceFindLoadsOnceAndThenFindsWhateverTheFlags)
{
    archive->Put("gui/panel.png", testimages::Png(64, 32));
    PTexture* const first = Textures().ForceFind("gui/panel.png", 1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64u, first->GetWidth());
    EXPECT_EQ(32u, first->GetHeight());
    EXPECT_EQ(PRS_FMT_UNKNOWN, first->GetFormat());
    EXPECT_EQ("gui/panel.png", std::string(first->GetName()));
    EXPECT_EQ(1u, static_cast<RecordingTexture*>(first)->GetLoadFlags());

    // Flags matter only for the load itself: asking again with 0 returns the texture loaded with
    // 1, and the archive's counter stays at 1.
    EXPECT_EQ(first, Textures().ForceFind("gui/panel.png", 0));
    EXPECT_EQ(1, archive->loads);
    EXPECT_EQ(std::vector<std::string>{"LoadFromMemory(\"gui/panel.png\", 29, 1)"},
              rs->log.Named("LoadFromMemory"));
    // A null name gives a null result, unlike an unknown name, which throws.
    EXPECT_EQ(nullptr, Textures().ForceFind(nullptr, 0));
}

TEST_F(PTextureTest, AnArchivedNameIsNeverReadFromTheDisk)
{
    const TempFolder folder;
    const std::string path = folder / "tile.png";
    WriteBytes(path, testimages::Png(16, 16));
    // The same name exists in both places with different sizes, so a width of 128 rather than 16
    // shows which source was used.
    archive->Put(path, testimages::Png(128, 64));

    const PTexture* const texture = Textures().ForceFind(path.c_str(), 0);
    EXPECT_EQ(128u, texture->GetWidth());
    EXPECT_EQ(0u, rs->log.Count("LoadFromFile"));
}

TEST_F(PTextureTest, ANameTheArchivesLackIsLoadedFromTheDisk)
{
    const TempFolder folder;
    const std::string path = folder / "photo.jpg";
    WriteBytes(path, testimages::Jpeg(320, 200));

    const PTexture* const texture = Textures().ForceFind(path.c_str(), 0);
    EXPECT_EQ(320u, texture->GetWidth());
    EXPECT_EQ(200u, texture->GetHeight());
    EXPECT_EQ(1u, rs->log.Count("LoadFromFile"));
    EXPECT_EQ(0, archive->loads);
}

TEST_F(PTextureTest, EachLoadingFailureHasItsOwnMessage)
{
    // The archive knows this name but has no data for it. That is an error in its own right, with
    // its own message, and not a reason to try the disk.
    archive->Put("lost.png", MemoryArchive::NO_DATA);
    EXPECT_EQ("VFS error: Couldn't load sprite \"lost.png\"", ForceFindError("lost.png"));

    EXPECT_EQ("Error loading texture \"nowhere.png\"", ForceFindError("nowhere.png"));

    // The bytes are found but are no image; the message is the same as for a name found nowhere.
    archive->Put("text.png", "not an image");
    EXPECT_EQ("Error loading texture \"text.png\"", ForceFindError("text.png"));

    archive->Put("null.png", testimages::Png(8, 8));
    // Here the image is good but the loader returns null instead of throwing. This case comes last
    // because the switch stays on.
    Textures().loadersReturnNull = true;
    EXPECT_EQ("Couldn't load texture: \"null.png\"", ForceFindError("null.png"));
    // None of the four failures may leave an entry behind, or a later lookup would find a broken
    // texture.
    EXPECT_EQ(0u, Textures().GetCount());
}

TEST_F(PTextureTest, AfterDestroyATextureIsLoadedAgainWithANewIdentifier)
{
    archive->Put("a.png", testimages::Png(4, 4));
    // The identifier is copied out as a number because Destroy removes the texture it came from.
    const uint32_t firstId = Textures().ForceFind("a.png", 0)->GetID();
    Textures().Destroy();
    EXPECT_EQ(0u, Textures().GetCount());
    const PTexture* const again = Textures().ForceFind("a.png", 0);
    // Numbering goes on after Destroy and does not restart, so an old identifier is not handed out
    // again here.
    EXPECT_EQ(firstId + 1, again->GetID());
    EXPECT_EQ(2, archive->loads);
}

TEST_F(PTextureTest, CreatedTexturesAreNamedManuallyCreatedAndKeepTheirFormat)
{
    PTexture* const texture = Textures().CreateTexture(256, 256, PRS_FMT_X8R8G8B8, 1);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("Manually created", std::string(texture->GetName()));
    EXPECT_EQ(PRS_FMT_X8R8G8B8, texture->GetFormat());
    EXPECT_NE(0, texture->IsDynamic());
    // The lookup by name comes before the next CreateTexture, since every created texture gets
    // this same name.
    EXPECT_EQ(texture, Textures().FindItem("Manually created"));
    EXPECT_EQ(0, Textures().CreateTexture(128, 128, PRS_FMT_R5G6B5, 0)->IsDynamic());
    // A zero width is answered with null, not with an exception.
    EXPECT_EQ(nullptr, Textures().CreateTexture(0, 16, PRS_FMT_A8R8G8B8, 0));
}

TEST_F(PTextureTest, LockFillsPitchAndDataUntilUnlock)
{
    PTexture* const texture = Textures().CreateTexture(64, 32, PRS_FMT_R5G6B5, 0);
    const RECT area{8, 4, 16, 12};
    ASSERT_NE(0, texture->Lock(&area));
    // The pitch is that of a full row, 64 pixels of 2 bytes, although the locked area is only 8
    // pixels wide.
    EXPECT_EQ(128u, texture->GetPitch());
    EXPECT_NE(nullptr, texture->GetData());
    texture->Unlock();
    EXPECT_EQ(0u, texture->GetPitch());
    EXPECT_EQ(nullptr, texture->GetData());

    // Once released, the texture refuses the lock and leaves the data pointer null.
    texture->Release();
    EXPECT_EQ(0, texture->Lock(nullptr));
    EXPECT_EQ(nullptr, texture->GetData());
}

TEST_F(PTextureTest, SetTextureBindsForTheFollowingDraws)
{
    archive->Put("a.png", testimages::Png(4, 4));
    PTexture* const texture = Textures().ForceFind("a.png", 0);
    Textures().SetTexture(texture);
    EXPECT_EQ(texture, Textures().GetBound());
    Textures().SetTexture(nullptr);
    EXPECT_EQ((std::vector<std::string>{"SetTexture(\"a.png\")", "SetTexture(0)"}),
              rs->log.Named("SetTexture"));
}

TEST(RecordingTexture, SizesComeFromTheImageHeader)
{
    struct Case
    {
        const char* kind;
        std::string bytes;
        bool known;
        uint32_t width, height;
    };
    // Failures must be reported without reading past the data. In a PNG the width fills bytes 16
    // to 19 and the height 20 to 23, so a cut at 20 loses the height. The JPEG segment claims
    // 65535 bytes in a 6-byte buffer. A negative BMP height only marks the row order, so -16
    // counts as 16.
    const Case cases[] = {
        {"png", testimages::Png(256, 128), true, 256, 128},
        {"jpeg", testimages::Jpeg(640, 480), true, 640, 480},
        {"bmp", testimages::Bmp(32, 16), true, 32, 16},
        {"bmp top-down", testimages::Bmp(32, -16), true, 32, 16},
        {"tga", testimages::Tga(100, 50), true, 100, 50},
        {"png cut short", testimages::Png(256, 128).substr(0, 20), false, 0, 0},
        {"jpeg without frame", testimages::Jpeg(8, 8).substr(0, 12), false, 0, 0},
        {"jpeg segment past the end", std::string("\xff\xd8\xff\xe0\xff\xff", 6), false, 0, 0},
        {"png of width 0", testimages::Png(0, 8), false, 0, 0},
        {"png too large", testimages::Png(1u << 20, 8), false, 0, 0},
        {"text", "hello, world, not an image", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t width = 0;
        uint32_t height = 0;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(c.known,
                  ReadImageSize(data, static_cast<uint32_t>(c.bytes.size()), width, height))
            << c.kind;
        if (c.known)
        {
            EXPECT_EQ(c.width, width) << c.kind;
            EXPECT_EQ(c.height, height) << c.kind;
        }
    }
}
