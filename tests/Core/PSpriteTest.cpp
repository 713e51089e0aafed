/*
 * Checks how a 2D sprite turns positions and rectangles in virtual units into draw calls on the
 * real display. Sprites are drawn from two small images in an archive, and the recorded calls and
 * quads are compared. A display of 1024 by 768 is unscaled, so at 800 by 600 lengths shrink by
 * 0.78125.
 */
#include "Core/PSprite.h"

#include <gtest/gtest.h>

#include "Core/PConfig.h"
#include "Core/PException.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestImages.h"

namespace
{
class PSpriteTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        auto* const archive = new MemoryArchive;
        archive->Put("card.png", testimages::Png(64, 32));
        archive->Put("big.png", testimages::Png(256, 128));
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    }

    // The calls from the first bind on.
    std::vector<std::string> DrawCalls() const
    {
        const auto& calls = rs->log.calls;
        for (auto it = calls.begin(); it != calls.end(); ++it)
        {
            if (it->rfind("SetTexture(", 0) == 0)
            {
                return std::vector<std::string>(it, calls.end());
            }
        }
        return {};
    }
};
} // namespace

// The position is cut to (10, 20) before scaling. The 64 by 32 image then spans 10..74 and 20..52,
// which scales to 7.8, 15.6, 57.8 and 40.6 and is cut to (7, 15, 57, 40). Scaling 10.7 directly
// would give 8 for the left edge.
TEST_F(PSpriteTest, APositionedSpriteIsTruncatedInVirtualUnitsThenScaled)
{
    rs->UseDisplay(800, 600);
    PSprite2D("card.png").Render(PVector2(10.7f, 20.2f), PRGBA::WHITE, 0);
    const std::vector<std::string> expected = {
        "SetTexture(\"card.png\")",    "SetBlendMode(1, 5, 6)",
        "SetRenderFlag(64, 1)",        "SetTextureStageState(13, 3)",
        "SetTextureStageState(14, 3)", "DrawSprite((7, 15, 57, 40), 0, 0, 1, 1, (1, 1, 1, 1), 0)",
        "SetRenderFlag(64, 0)",        "SetTexture(0)",
    };
    EXPECT_EQ(expected, DrawCalls());
    ASSERT_EQ(1u, rs->sprites.size());
    EXPECT_EQ("card.png", std::string(rs->sprites[0].texture->GetName()));
}

TEST_F(PSpriteTest, FilteringComesFromTheCallerOrFromTheOptionOnScaledDisplays)
{
    struct Case
    {
        const char* what;
        uint32_t displayWidth, displayHeight;
        const char* option; // null: absent
        uint32_t flags;
        uint32_t drawnFlags;
        // Bit 1 goes with texture coordinates drawn in by this much at both ends: 0..1 becomes
        // 0.0001..0.9999.
        float inset;
    };
    const Case cases[] = {
        {"unscaled display ignores the option", 1024, 768, "true", 0, 0, 0.0f},
        {"caller's flag kept unscaled", 1024, 768, "true", 1, 1, 0.0001f},
        {"option on a scaled display", 800, 600, "true", 0, 1, 0.0001f},
        {"option absent", 800, 600, nullptr, 0, 0, 0.0f},
        {"option false", 800, 600, "no", 0, 0, 0.0f},
        {"other bits pass on", 800, 600, nullptr, 8, 8, 0.0f},
    };
    for (const Case& c : cases)
    {
        PConfig& config = *PCore::GetInstance().GetConfig();
        // The configuration belongs to the shared core, so without this an option from one case
        // would leak into the "option absent" cases.
        config.Clear();
        if (c.option != nullptr)
        {
            config.AddOpt("sprites.bilinearfiltering", c.option, 1);
        }
        rs->UseDisplay(c.displayWidth, c.displayHeight);
        rs->sprites.clear();
        PSprite2D("card.png").Render(PVector2(0, 0), PRGBA::WHITE, c.flags);
        ASSERT_EQ(1u, rs->sprites.size()) << c.what;
        EXPECT_EQ(c.drawnFlags, rs->sprites[0].flags) << c.what;
        EXPECT_EQ(c.inset, rs->sprites[0].uMin) << c.what;
        EXPECT_EQ(1.0f - c.inset, rs->sprites[0].vMax) << c.what;
    }
}

// Blending calls are left out altogether, not set and restored, and the flag still reaches the
// renderer.
TEST_F(PSpriteTest, AnOpaqueSpriteLeavesBlendingAlone)
{
    PSprite2D("card.png").Render(PVector2(0, 0), PRGBA::WHITE, PSPRITE_OPAQUE);
    EXPECT_EQ(0u, rs->log.Count("SetBlendMode"));
    EXPECT_EQ(0u, rs->log.Count("SetRenderFlag"));
    EXPECT_EQ(PSPRITE_OPAQUE, rs->sprites.at(0).flags);
}

TEST_F(PSpriteTest, ARectangleSpriteIsStretchedAndScaled)
{
    rs->UseDisplay(800, 600);
    PSprite2D("big.png").Render(PRect(10, 10, 110, 60), PRGBA::RED, 0);
    ASSERT_EQ(1u, rs->sprites.size());
    EXPECT_EQ("DrawSprite((7, 7, 85, 46), 0, 0, 1, 1, (1, 0, 0, 1), 0)",
              rs->log.Named("DrawSprite").at(0));
}

// The size is not scaled to the display: at 800 by 600 it stays 256 by 128.
TEST_F(PSpriteTest, GetRectIsTheTextureSizeInTexels)
{
    rs->UseDisplay(800, 600);
    const PRect rect = PSprite2D("big.png").GetRect();
    EXPECT_EQ(0.0f, rect.x1);
    EXPECT_EQ(256.0f, rect.x2);
    EXPECT_EQ(128.0f, rect.y2);
}

// Nothing may be drawn before the exception leaves, so the list of sprites stays empty.
TEST_F(PSpriteTest, AMissingImageStopsTheDrawWithTheLoadError)
{
    EXPECT_THROW(PSprite2D("missing.png").Render(PVector2(0, 0), PRGBA::WHITE, 0), PException);
    EXPECT_THROW(PSprite2D("missing.png").GetRect(), PException);
    EXPECT_TRUE(rs->sprites.empty());
}
