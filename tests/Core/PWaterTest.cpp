/*
 * Checks animated water: elapsed time picks one of 32 frames, and the frame picks a texture name.
 * Render then draws a flat sheet of textured cells between setting and resetting the render flags.
 * The drawing tests put small images in an in-memory archive and read the result from the recorded
 * draws and calls.
 */
#include "Core/PWater.h"

#include <gtest/gtest.h>

#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/SceneFixture.h"
#include "support/TestImages.h"

namespace
{
class PWaterTest : public SceneFixture
{
protected:
    // A sheet over (-4..4) x (-4..4) at height 1 with count frame names.
    void Fill(PWater& water, uint32_t count)
    {
        // The archive is handed to the file system manager below and is not deleted here.
        auto* const archive = new MemoryArchive;
        for (uint32_t i = 0; i < count; ++i)
        {
            const std::string name = "w" + std::to_string(i) + ".png";
            archive->Put(name, testimages::Png(8, 8));
            water.AddTexture(name.c_str());
        }
        PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
        // The sheet lies halfway up the box: y from 0 to 2 gives height 1.
        water.SetBox(PAxisAlignedBox(PVector3(-4, 0, -4), PVector3(4, 2, 4)));
    }
};
} // namespace

TEST(PWater, FramesAdvanceEveryFiftyMillisecondsAndWrapAfterTheLast)
{
    struct Case
    {
        std::vector<float> frameTimes;
        uint32_t frame;
        float timer;
    };
    // The timer counts frames, adding dt / 50, and the frame is its whole part: 49 ms gives 0.98
    // and frame 0. On reaching 32 it goes back to zero rather than keeping the excess, so 1700 ms,
    // or 34 frames, gives 0 and not 2.
    const Case cases[] = {
        {{49.0f}, 0, 0.98f},
        {{50.0f}, 1, 1.0f},
        {std::vector<float>(31, 50.0f), 31, 31.0f},
        {std::vector<float>(32, 50.0f), 0, 0.0f},
        {std::vector<float>(33, 50.0f), 1, 1.0f},
        {{1700.0f}, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        PWater water("w");
        for (const float dt : c.frameTimes)
        {
            water.Animate(dt);
        }
        EXPECT_EQ(c.frame, water.GetFrame()) << c.frameTimes.size();
        EXPECT_FLOAT_EQ(c.timer, water.GetFrameTimer()) << c.frameTimes.size();
    }
}

TEST(PWater, NewWaterAndAssign)
{
    PWater water("lake");
    EXPECT_EQ(60, water.GetPriority());
    EXPECT_EQ(4.0f, water.GetTextureDensity());
    EXPECT_NE(0u, water.GetBoundingBox().IsNull());
    PWater other("other");
    other.SetPos(PVector3(1, 2, 3));
    other.AddTexture("x.png");
    other.SetTextureDensity(2.0f);
    // Assign takes the position but leaves this water's own texture list and density: the list
    // stays empty and the density stays 4, not 2.
    water.Assign(other);
    ExpectNear(PVector3(1, 2, 3), water.GetPos());
    EXPECT_EQ(0u, water.GetTextures().GetSize());
    EXPECT_EQ(4.0f, water.GetTextureDensity());
}

TEST_F(PWaterTest, SheetCellsRepeatTheTextureByTheDensity)
{
    struct Case
    {
        float density;
        float t;
    };
    // Coordinates run from -t to t with t = density / 8. Density 4 thus spans 1 and shows the
    // texture once per cell; density 8 spans 2 and shows it twice each way.
    const Case cases[] = {{4.0f, 0.5f}, {8.0f, 1.0f}};
    for (const Case& c : cases)
    {
        rs->imDraws.clear();
        PWater water("w");
        Fill(water, 32);
        water.SetTextureDensity(c.density);
        water.SetPos(PVector3(10, 0, 0));
        water.SetColor(PRGBA(0.2f, 0.4f, 0.6f, 0.8f));
        // The counter is static and shared by all scenes, so it is cleared for each case. The
        // sheet has 4 x 4 cells of two triangles, giving 32 faces and 96 vertices.
        PSceneMgr::mFaceCounter = 0;
        water.Render(PRM_TEXTURED);
        EXPECT_EQ(32u, PSceneMgr::mFaceCounter);
        ASSERT_EQ(1u, rs->imDraws.size());
        const std::vector<RecordedVertex>& v = rs->imDraws[0].vertices;
        ASSERT_EQ(96u, v.size());
        // Each cell is a, c, b, a, d, c, moved by the position, at the box's middle height; the
        // cells go along x, then row by row along z, every vertex in the item's colour.
        const float u[] = {-c.t, c.t, c.t, -c.t, -c.t, c.t};
        const float w[] = {-c.t, c.t, -c.t, -c.t, c.t, c.t};
        const PVector2 offsets[] = {{0, 0}, {2, 2}, {2, 0}, {0, 0}, {0, 2}, {2, 2}};
        for (size_t i = 0; i < v.size(); ++i)
        {
            const size_t cell = i / 6;
            // The first cell starts at x = 10 - 4 = 6 and z = -4. Cells are 2 units wide, and the
            // index moves to the next row after every 4.
            const PVector2 at(6.0f + 2.0f * static_cast<float>(cell % 4) + offsets[i % 6].x,
                              -4.0f + 2.0f * static_cast<float>(cell / 4) + offsets[i % 6].y);
            ExpectNear(PVector3(at.x, 1, at.y), v[i].position);
            EXPECT_FLOAT_EQ(u[i % 6], v[i].u) << i;
            EXPECT_FLOAT_EQ(w[i % 6], v[i].v) << i;
            EXPECT_EQ(PRSPackColor(PRGBA(0.2f, 0.4f, 0.6f, 0.8f)), v[i].colour) << i;
        }
    }
}

TEST_F(PWaterTest, DrawsTheCurrentFrameWithBlendingAndRestoresTheStates)
{
    PWater water("w");
    Fill(water, 32);
    // 120 / 50 = 2.4, so frame 2 is current and w2.png is bound.
    water.Animate(120.0f);
    water.Render(PRM_TEXTURED);
    // The order matters: flags are set before the texture is bound, then each gets its opposite
    // value after the draw, and the texture is released last. A new flag in Render needs both of
    // its calls here.
    const std::vector<std::string> expected = {
        "SetRenderFlag(2, 0)",    "SetRenderFlag(128, 1)", "SetBlendMode(1, 5, 6)",
        "SetRenderFlag(64, 1)",   "SetRenderFlag(16, 1)",  "SetRenderFlag(32, 1)",
        "SetTexture(\"w2.png\")", "SetRenderFlag(2, 1)",   "SetRenderFlag(128, 0)",
        "SetRenderFlag(64, 0)",   "SetRenderFlag(16, 0)",  "SetRenderFlag(32, 0)",
        "SetTexture(0)"};
    EXPECT_EQ(expected, Calls({"SetRenderFlag", "SetBlendMode", "SetTexture"}));
}

TEST_F(PWaterTest, OtherStylesHiddenWaterAndNoNamesDrawNothing)
{
    PWater water("w");
    Fill(water, 32);
    water.Render(PRM_SOLID);
    water.Render(PRM_WIREFRAME);
    water.SetVisible(0);
    water.Render(PRM_TEXTURED);
    PWater unnamed("u");
    unnamed.Render(PRM_TEXTURED);
    // An empty log means that Render returned before touching any state, not merely that it
    // skipped the draw.
    EXPECT_TRUE(rs->log.calls.empty());
}

TEST_F(PWaterTest, FramesBeyondTheNamesShowTheLastName)
{
    PWater water("w");
    Fill(water, 3);
    // Ten steps of 50 ms reach frame 10, while the names end at index 2.
    for (int i = 0; i < 10; ++i)
    {
        water.Animate(50.0f);
    }
    water.Render(PRM_TEXTURED);
    // One SetTexture call is the release after drawing, so it is taken off the count.
    EXPECT_EQ(1u, rs->log.Count("SetTexture") - 1);
    EXPECT_EQ("SetTexture(\"w2.png\")", Calls({"SetTexture"}).at(0));
}
