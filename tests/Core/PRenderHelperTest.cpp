/*
 * Checks what the render helper sends to the render system, by reading back the calls, vertices,
 * sprites and viewport that a recording one keeps. The helper is fetched from PCore at each use,
 * because registering a render system replaces it. Textures come from in-memory archives added to
 * the VFS manager, and the mouse position from a stub input object. On the 800 x 600 display that
 * several tests choose, positions laid out for 1024 x 768 are multiplied by 0.78125.
 */
#include "Core/PRenderHelper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/PAABox.h"
#include "Core/PCore.h"
#include "Core/PInput.h"
#include "Core/PVFS.h"
#include "Core/PView.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestImages.h"

namespace
{
// Adds one to the caller's counter when it is destroyed, so a test can tell who deleted a view and
// when. The counter is held by reference and must outlive the view.
class CountedView : public PView
{
public:
    CountedView(int& deletions) : PView(0, 0, 1024, 768), m_deletions(deletions) {}
    ~CountedView() override { ++m_deletions; }

private:
    int& m_deletions;
};

class PRenderHelperTest : public RecordingFixture
{
protected:
    PRenderHelper& Helper() { return *PCore::GetInstance().GetRenderHelper(); }

    // Reads the first recorded draw only, and at() throws if there is none. A test that draws more
    // than once has to clear imDraws in between.
    const std::vector<RecordedVertex>& Vertices() const { return rs->imDraws.at(0).vertices; }
};

void ExpectNear(const PVector3& want, const PVector3& got, const char* what)
{
    EXPECT_NEAR(want.x, got.x, 1e-5f) << what;
    EXPECT_NEAR(want.y, got.y, 1e-5f) << what;
    EXPECT_NEAR(want.z, got.z, 1e-5f) << what;
}
} // namespace

TEST_F(PRenderHelperTest, SetViewSetsTheViewportAndTheViewsTransforms)
{
    rs->UseDisplay(800, 600);
    PView view(0, 0, 1024, 768);
    // Leaves a stale world matrix behind, so that the m00 check below proves SetView resets it.
    rs->transforms[PRS_WORLD].SetMatrixScale(3.0f);
    Helper().SetView(&view, 1);
    // The viewport goes first, then projection, view and world. The rectangle is logged as it was
    // passed in; the scaled size shows in rs->viewport, where 1024 * 0.78125 = 800 and 768 *
    // 0.78125 = 600.
    const std::vector<std::string> expected = {"SetViewport((0, 0, 1024, 768), 1)",
                                               "SetTransform(2)", "SetTransform(1)",
                                               "SetTransform(0)"};
    EXPECT_EQ(expected, rs->log.calls);
    EXPECT_EQ(800.0f, rs->viewport.x2);
    EXPECT_EQ(600.0f, rs->viewport.y2);
    EXPECT_EQ(1.0f, rs->transforms[PRS_WORLD].m00);
    EXPECT_EQ(&view, Helper().GetCurrentView());
}

TEST_F(PRenderHelperTest, TheHelperDeletesOnlyItsDefaultView)
{
    int defaultDeletions = 0;
    int otherDeletions = 0;
    // The helper takes ownership of a default view, so the test does not delete these itself.
    Helper().SetDefaultView(new CountedView(defaultDeletions));
    Helper().SetDefaultView(new CountedView(defaultDeletions)); // replaces the first one
    EXPECT_EQ(1, defaultDeletions);
    Helper().SetDefaultView(Helper().GetDefaultView()); // the same view again is kept
    EXPECT_EQ(1, defaultDeletions);
    EXPECT_EQ(Helper().GetDefaultView(), Helper().GetCurrentView());
    {
        CountedView owned(otherDeletions); // a view that a layout or pane owns
        // Makes a view the helper does not own the current one, so that replacing the helper would
        // expose a wrong deletion.
        Helper().SetView(&owned, 1);
        // Registering the render system again builds a new helper and deletes this one.
        PCore::GetInstance().SetRenderSystem(rs.get());
        // One deletion from the replacement above and one from the old helper going away.
        EXPECT_EQ(2, defaultDeletions);
        EXPECT_EQ(0, otherDeletions);
    }
    // The single deletion is the local variable leaving its scope.
    EXPECT_EQ(1, otherDeletions);
}

TEST_F(PRenderHelperTest, WireBoxesDrawEdgesOrBracketsThroughTheMatrix)
{
    const PAxisAlignedBox box(PVector3(0, 0, 0), PVector3(4, 8, 12));
    PMatrix4 shift;
    shift.SetMatrixTranslate(PVector3(100, 0, 0));

    // Mode 0 draws the twelve edges as separate lines, hence 24 vertices. Corner 0 is (min x, max
    // y, max z) = (0, 8, 12), which the matrix moves to (100, 8, 12).
    Helper().RenderAxisAlignedBox(box, PRGBA::RED, shift, 0);
    // Flag 2 is lighting: it is off while the lines are drawn and on again afterwards.
    EXPECT_EQ("SetRenderFlag(2, 0)", rs->log.calls.front());
    EXPECT_EQ("SetRenderFlag(2, 1)", rs->log.calls.back());
    ASSERT_EQ(1u, rs->imDraws.size());
    EXPECT_EQ(24u, Vertices().size());
    EXPECT_EQ(5u, rs->imDraws[0].format);
    EXPECT_EQ(PRS_LINELIST, rs->imDraws[0].type);
    ExpectNear(PVector3(100, 8, 12), Vertices()[0].position, "corner 0");
    ExpectNear(PVector3(104, 8, 12), Vertices()[1].position, "corner 1");
    ExpectNear(PVector3(100, 8, 0), Vertices()[22].position, "the last upright from corner 3");
    ExpectNear(PVector3(100, 0, 0), Vertices()[23].position, "to corner 7");
    // The colour is packed with alpha in the top byte, then red, green and blue.
    EXPECT_EQ(0xffff0000u, Vertices()[5].colour);

    rs->imDraws.clear();
    // Mode 1 draws three short lines at each of the eight corners, 8 * 3 * 2 = 48 vertices.
    Helper().RenderAxisAlignedBox(box, PRGBA::WHITE, PMatrix4::IDENTITY, 1);
    ASSERT_EQ(48u, Vertices().size());
    // From corner 0 (min x, max y, max z) a quarter inwards along x, y and z.
    ExpectNear(PVector3(1, 8, 12), Vertices()[1].position, "x bracket");
    ExpectNear(PVector3(0, 6, 12), Vertices()[3].position, "y bracket");
    ExpectNear(PVector3(0, 8, 9), Vertices()[5].position, "z bracket");
}

TEST_F(PRenderHelperTest, AnEmptyBoxDrawsNothingAndLeavesLightingAlone)
{
    // A default-constructed box is empty. The helper has to return before its first SetRenderFlag,
    // or the log would not be empty.
    Helper().RenderAxisAlignedBox(PAxisAlignedBox(), PRGBA::RED, PMatrix4::IDENTITY, 0);
    EXPECT_TRUE(rs->log.calls.empty());
}

TEST_F(PRenderHelperTest, ArrowBarbsLeanBackFromTheTip)
{
    struct Case
    {
        const char* what;
        PVector3 to;
        PVector3 firstBarbEnd;
    };
    // A barb goes one part sideways for two parts back, and a = 1 / sqrt(5) = 0.447 scales that to
    // the requested length of 1. For the vertical arrow the first barb ends at (0.447, 9.106, 0).
    const float a = 1.0f / std::sqrt(5.0f);
    const Case cases[] = {
        // Vertical: side from the z axis, (10, 0, 0).
        {"vertical", PVector3(0, 10, 0), PVector3(a, 10 - 2 * a, 0)},
        // Along x: side from the y axis, (0, 0, 10).
        {"horizontal", PVector3(10, 0, 0), PVector3(10 - 2 * a, 0, a)},
    };
    for (const Case& c : cases)
    {
        rs->imDraws.clear();
        Helper().RenderArrow(PVector3(0, 0, 0), c.to, PRGBA::RED, PRGBA::BLUE, 1.0f);
        ASSERT_EQ(10u, Vertices().size()) << c.what;
        // Vertices 0 and 1 are the shaft, with the first colour at the start and the second at the
        // tip. The first barb is vertices 2 and 3, starting from the tip.
        EXPECT_EQ(0xffff0000u, Vertices()[0].colour) << c.what;
        EXPECT_EQ(0xff0000ffu, Vertices()[1].colour) << c.what;
        ExpectNear(c.to, Vertices()[2].position, c.what);
        ExpectNear(c.firstBarbEnd, Vertices()[3].position, c.what);
    }
}

TEST_F(PRenderHelperTest, AProgressBarCutsTheTextureAtItsLength)
{
    auto* const archive = new MemoryArchive;
    archive->Put("bar.png", testimages::Png(256, 16));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);

    // Half of the width 200 is 100, so the bar ends at x = 200, and its height is the texture's
    // 16. The texture is cut and not squeezed: u ends at 100 / 256 = 0.390625.
    Helper().RenderProgressBar(100, 50, 200, "bar.png", 0.5f, PRGBA::WHITE);
    const std::vector<std::string> expected = {
        "SetTexture(\"bar.png\")",
        "SetBlendMode(1, 5, 6)",
        "SetRenderFlag(64, 1)",
        "DrawSprite((100, 50, 200, 66), 0, 0, 0.390625, 1, (1, 1, 1, 1), 0)",
        "SetRenderFlag(64, 0)",
        "SetTexture(0)",
    };
    // Only the last six calls are compared, so anything logged before the texture is set does not
    // matter.
    EXPECT_EQ(expected, std::vector<std::string>(rs->log.calls.end() - 6, rs->log.calls.end()));
}

TEST_F(PRenderHelperTest, DrawSprite2DDrawsTheTextureAtThePosition)
{
    auto* const archive = new MemoryArchive;
    archive->Put("cell.png", testimages::Png(32, 32));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    rs->UseDisplay(800, 600);
    Helper().DrawSprite2D("cell.png", PVector2(100, 50), PRGBA::WHITE, 0);
    ASSERT_EQ(1u, rs->sprites.size());
    // 100 * 0.78125 = 78.125 and 50 * 0.78125 = 39.0625, which end up as whole pixels.
    EXPECT_EQ(78, rs->sprites[0].dst.left);
    EXPECT_EQ(39, rs->sprites[0].dst.top);
}

namespace
{
// An input object whose mouse stands still at a given position.
class StillMouse : public PIMouseDevice
{
public:
    StillMouse(PInput* parent, int32_t x, int32_t y) : PIMouseDevice(parent), m_x(x), m_y(y) {}
    void Update() override {}
    void Flush() override {}
    int ButtonPressed(uint32_t) override { return 0; }
    int ButtonReleased(uint32_t) override { return 0; }
    int ButtonDown(uint32_t) override { return 0; }
    int32_t GetX() override { return m_x; }
    int32_t GetY() override { return m_y; }
    int32_t GetWheel() override { return 0; }
    int32_t GetDX() override { return 0; }
    int32_t GetDY() override { return 0; }
    int32_t GetDZ() override { return 0; }
    void SetPos(float, float, float) override {}

private:
    int32_t m_x;
    int32_t m_y;
};

// Supplies a mouse fixed at (300, 200) once CreateMouseDevice is called; the other device
// functions do nothing.
class StillInput : public PInput
{
public:
    void Init() override {}
    void Shutdown() override {}
    void CreateKeybDevice(uint32_t) override {}
    void CreateMouseDevice(uint32_t) override { SetMouseDevice(new StillMouse(this, 300, 200)); }
};
} // namespace

TEST_F(PRenderHelperTest, MouseCursorIsDrawnAtTheMousePosition)
{
    auto* const archive = new MemoryArchive;
    archive->Put("cursor.png", testimages::Png(16, 16));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);

    // No input object yet: no position, nothing drawn.
    EXPECT_EQ(0.0f, Helper().GetMousePos().x);
    // Without an input object the call must return quietly and not reach for a mouse.
    Helper().DrawMouseCursor("cursor.png", PRGBA::WHITE);
    EXPECT_TRUE(rs->sprites.empty());

    StillInput input;
    input.CreateMouseDevice(PID_BUFFERED);
    PCore::GetInstance().SetInput(&input);
    rs->UseDisplay(800, 600);
    const PVector2 pos = Helper().GetMousePos();
    // GetMousePos reports the mouse's own coordinates; scaling happens only when the cursor is
    // drawn.
    EXPECT_EQ(300.0f, pos.x);
    EXPECT_EQ(200.0f, pos.y);
    Helper().DrawMouseCursor("cursor.png", PRGBA::WHITE);
    ASSERT_EQ(1u, rs->sprites.size());
    EXPECT_EQ(234, rs->sprites[0].dst.left); // 300 x 0.78125
    EXPECT_EQ(156, rs->sprites[0].dst.top);  // 200 x 0.78125
    EXPECT_EQ(0u, rs->sprites[0].flags);
    // The input object lives on this test's stack, so the core has to let go of it before it is
    // destroyed.
    PCore::GetInstance().SetInput(nullptr);
}

TEST_F(PRenderHelperTest, ToolTipStyleStartsWithTheEngineDefaults)
{
    const PRenderHelper& helper = Helper();
    EXPECT_EQ(0.3f, helper.ToolTipFillColor.a);
    EXPECT_EQ(0.5f, helper.ToolTipFillColor.g);
    EXPECT_EQ(0.0f, helper.ToolTipTitleColor.r);
    EXPECT_EQ(14u, helper.ToolTipTitleFont.size);
    EXPECT_EQ(PFONT_BOLD, helper.ToolTipTitleFont.flags);
    // Goes through std::string so that the characters are compared.
    EXPECT_EQ("Arial", std::string(helper.ToolTipTextFont.face));
}
