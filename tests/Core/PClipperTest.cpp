/*
 * Checks a control that narrows the render system's viewport to its own rectangle while its
 * children draw and then puts the former one back. Probe children write down the viewport they are
 * drawn under, which shows both the cut and the restoring, nested clippers included. Other tests
 * read the recorded render calls to check their number and order.
 */
#include "Core/PClipper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PRenderHelper.h"
#include "Core/PView.h"
#include "support/WidgetFixture.h"

namespace
{
// Writes down the render system's viewport each time it is drawn.
class ViewportProbe : public PControl
{
public:
    ViewportProbe(PControl* parent, const char* name, std::vector<std::string>& seen)
        : PControl(parent, name, PRect(0, 0, 10, 10)), m_seen(seen)
    {
    }
    void Render() override
    {
        m_seen.push_back(GetName().Str() + ": " +
                         RectText(RecordingRenderSystem::FromCore()->viewport));
    }

private:
    // Shared by a test's probes, so the entries stand in drawing order; the vector must outlive
    // the probes.
    std::vector<std::string>& m_seen;
};

class PClipperTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Clippers need a view to return to; this one covers the 1024 x 768 panel.
        PCore::GetInstance().GetRenderHelper()->SetDefaultView(new PView(0, 0, 1024, 768));
    }

    PControl panel{nullptr, "panel", PRect(0, 0, 1024, 768)};
    std::vector<std::string> seen;
};
} // namespace

TEST_F(PClipperTest, NestedClippersCutToTheirOwnRectAndRestoreTheOuterOne)
{
    PClipper& outer = *new PClipper(&panel, "outer", PRect(100, 100, 300, 200));
    new ViewportProbe(&outer, "first", seen);
    // Relative to the outer clipper, so its left edge is 110.7. It is cut to 110 before scaling to
    // the display: 2 * 110 = 220, not 221.
    PClipper& inner = *new PClipper(&outer, "inner", PRect(10.7f, 20, 50, 60));
    new ViewportProbe(&inner, "deep", seen);
    new ViewportProbe(&outer, "last", seen);
    PView* const before = PCore::GetInstance().GetRenderHelper()->GetCurrentView();

    // Twice the view's size in both directions, so the expected viewports are doubled.
    rs->UseDisplay(2048, 1536);
    panel.Render();
    EXPECT_EQ(seen, (std::vector<std::string>{"first: 200 200 600 400", "deep: 220 240 300 320",
                                              "last: 200 200 600 400"}));
    EXPECT_EQ(RectText(rs->viewport), "0 0 2048 1536");
    EXPECT_EQ(PCore::GetInstance().GetRenderHelper()->GetCurrentView(), before);
}

TEST_F(PClipperTest, ClippingIsOnlyForDrawing)
{
    PClipper& clipper = *new PClipper(&panel, "clip", PRect(100, 100, 200, 200));
    PControl& child = *new PControl(&clipper, "child", PRect(50, 50, 150, 150));
    // The child spans 150 to 250 on screen and the clipper ends at 200. The point 240 is hit
    // although drawing there would be cut off.
    EXPECT_EQ(clipper.GetControlFromPt(PVector2(240, 240)), &child);

    // Hidden, the clipper draws nothing but still switches and restores the viewport.
    clipper.Show(0);
    new ViewportProbe(&clipper, "probe", seen);
    rs->log.Clear();
    clipper.Render();
    EXPECT_TRUE(seen.empty());
    // One call to switch and one to restore, even with nothing drawn between.
    EXPECT_EQ(rs->log.Count("SetViewport"), 2u);
    EXPECT_EQ(RectText(rs->viewport), "0 0 1024 768");
}

TEST_F(PClipperTest, DebugOutlineIsDrawnAfterTheViewIsBack)
{
    PClipper& clipper = *new PClipper(&panel, "clip", PRect(100, 100, 200, 150));
    PControl::DebugMode = true;
    rs->log.Clear();
    clipper.Render();
    // The flag is static and affects other controls too, so it is reset before an assertion can
    // leave the test.
    PControl::DebugMode = false;
    const std::vector<std::string> draws = rs->log.Named("DrawRect");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1], "DrawRect((100, 100, 200, 150), (1, 1, 1, 1))");
    // As the very last call, the outline comes after the viewport was restored, which is why it
    // can use screen coordinates.
    EXPECT_EQ(rs->log.calls.back(), draws[1]);
}
