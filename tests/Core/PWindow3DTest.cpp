/*
 * Checks that PWindow3D draws the scene through the camera of its PPane and then puts the previous
 * view back. The fixture prepares a default view, a scene and a pane with a camera; a ProbeItem in
 * the scene writes itself into the render system's call log and copies the device state of that
 * moment into seen. Tests compare the call order with expected lists and the copied state with the
 * pane's. Control probes show what is refreshed or drawn besides the scene, and in which viewport.
 */
#include "Core/PWindow3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/PAABox.h"
#include "Core/PException.h"
#include "Core/PMaterial.h"
#include "Core/PPane.h"
#include "Core/PRenderHelper.h"
#include "Core/PScene.h"
#include "Core/PView.h"
#include "Core/PWindow.h"
#include "PMathExpect.h"
#include "support/WidgetFixture.h"

namespace
{
// What the device held while a scene item was drawn.
struct Seen
{
    PRM_STYLE style = PRM_WIREFRAME;
    PView* view = nullptr;
    std::string viewport;
    PMatrix4 viewMatrix;
    PMatrix4 projMatrix;
    uint32_t lighting = 0;
    uint32_t depthTest = 0;
    uint32_t depthWrite = 0;
    std::string material; // ambient / diffuse / specular / emissive / power
};

// A scene item that logs its drawing into the render system's call log and notes the state.
class ProbeItem : public PSceneItem
{
public:
    // The vector is held by reference and must outlive the item. With throws set, Render fails
    // after it has recorded its entry.
    explicit ProbeItem(std::vector<Seen>& seen, bool throws = false)
        : PSceneItem("probe"), m_seen(seen), m_throws(throws)
    {
    }

    uint32_t GetItemType() const override { return 10; }
    PAxisAlignedBox GetBoundingBox() override { return PAxisAlignedBox(); }
    void Render(PRM_STYLE style) override
    {
        RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
        // Shares the log with the device calls, so its place there shows which state was set
        // before the item and which after.
        rs.log.Add("Item(" + std::to_string(style) + ")");
        // Copied now, because the window puts the view back before its Render returns.
        Seen s;
        s.style = style;
        s.view = PCore::GetInstance().GetRenderHelper()->GetCurrentView();
        s.viewport = RectText(rs.viewport);
        s.viewMatrix = rs.transforms[PRS_VIEW];
        s.projMatrix = rs.transforms[PRS_PROJECTION];
        s.lighting = rs.renderFlags[PRS_LIGHTING];
        s.depthTest = rs.renderFlags[PRS_DEPTHTEST];
        s.depthWrite = rs.renderFlags[PRS_DEPTHWRITE];
        if (rs.material != nullptr)
        {
            const PMaterial& m = *rs.material;
            s.material = ColourText(m.GetAmbient()) + " / " + ColourText(m.GetDiffuse()) + " / " +
                         ColourText(m.GetSpecular()) + " / " + ColourText(m.GetEmissive()) + " / " +
                         std::to_string(m.GetPower()) + " / \"" + m.GetTextureName().Str() + "\"";
        }
        m_seen.push_back(s);
        if (m_throws)
        {
            PTHROW("probe failed");
        }
    }

private:
    std::vector<Seen>& m_seen;
    bool m_throws;
};

// Writes down the viewport and the current view each time it is drawn or refreshed.
class RefreshedViewportProbe : public PControl
{
public:
    RefreshedViewportProbe(PControl* parent, const char* name, std::vector<std::string>& seen)
        : PControl(parent, name, PRect(0, 0, 10, 10)), m_seen(seen)
    {
    }
    void UpdateState() override { m_seen.push_back(GetName().Str() + " refreshed"); }
    void Render() override
    {
        m_seen.push_back(GetName().Str() + ": " +
                         RectText(RecordingRenderSystem::FromCore()->viewport));
    }

private:
    std::vector<std::string>& m_seen;
};

// A screen's 3D view that also wants its children drawn.
class OverlaidWindow3D : public PWindow3D
{
public:
    using PWindow3D::PWindow3D;
    // PWindow3D::Render leaves the children out, so they are drawn here, after it has put the view
    // back.
    void Render() override
    {
        PWindow3D::Render();
        PControl::Render();
    }
};

class PWindow3DTest : public WidgetFixture
{
protected:
    // The base must run first, since rs and root are used here. The camera has to be created and
    // made active before GetActiveCamera can position it.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        Helper().SetDefaultView(new PView(0, 0, 1024, 768));
        Scene().SetRenderSystem(rs.get());
        // Play mode: lights are not drawn as markers; the empty sky is not drawn either.
        Scene().Go(1);
        Scene().GetSkyBox()->SetVisible(0);
        pane.CreateCamera("eye");
        pane.SetActiveCam("eye");
        pane.GetActiveCamera()->SetPosition(PVector3(0, 10, -50));
        screen = new PWindow(root.get(), "screen", PRect(0, 0, 1024, 768), nullptr);
    }

    void TearDown() override
    {
        // A static, so the value would outlive this test's scene and leave later tests in play
        // mode.
        PSceneMgr::GoMode = 0;
        WidgetFixture::TearDown();
    }

    // Looked up on each call, because setting a render system on the core brings a fresh helper; a
    // stored pointer would go stale.
    static PRenderHelper& Helper() { return *PCore::GetInstance().GetRenderHelper(); }
    static PSceneMgr& Scene() { return *PCore::GetInstance().GetSceneMgr(); }

    // The calls logged by Render, without the state queries.
    std::vector<std::string> Drawn(PControl& control)
    {
        rs->log.Clear();
        control.Render();
        std::vector<std::string> calls;
        for (const std::string& call : rs->log.calls)
        {
            // Starting at position 0, rfind can match only at the beginning, so this is a prefix
            // test: "SetViewport" is kept, a name starting with "Get" is dropped.
            if (call.rfind("Get", 0) != 0)
            {
                calls.push_back(call);
            }
        }
        return calls;
    }

    // Left, top, right and bottom in the 1024x768 coordinates of the default view, so 512 wide and
    // 384 high. The window only points to it.
    PPane pane{100, 50, 612, 434};
    PWindow* screen = nullptr; // owned by the root
    std::vector<Seen> seen;
};

// What entering the pane's view logs: the viewport first, then the three transforms. VIEW_BACK is
// the same sequence for the default view, so the two enclose the calls for the scene.
const std::vector<std::string> VIEW_TO_PANE = {
    "SetViewport((100, 50, 612, 434), 1)", "SetTransform(2)", "SetTransform(1)", "SetTransform(0)"};
const std::vector<std::string> VIEW_BACK = {"SetViewport((0, 0, 1024, 768), 1)", "SetTransform(2)",
                                            "SetTransform(1)", "SetTransform(0)"};

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
} // namespace

TEST_F(PWindow3DTest, DrawsTheSceneThroughItsPaneAndRestoresTheView)
{
    PWindow3D& window = *new PWindow3D(screen, "island", PRect(0, 13, 1024, 670));
    EXPECT_EQ(window.GetPane(), nullptr);
    window.SetPane(&pane);
    EXPECT_EQ(window.GetPane(), &pane);
    PLight& light = *Scene().CreateLight("sun");
    // Changing the light marks it as modified; drawing must send it once as ModifyLight(0) and
    // clear the mark, as the last check shows.
    light.SetDiffuse(PRGBA::RED);
    Scene().AddSceneItem(new ProbeItem(seen));
    PView* const before = Helper().GetCurrentView();

    // A display twice the size of the view: the logged calls keep view coordinates, while the
    // device viewport is scaled, so 100, 50, 612, 434 becomes 200 100 1224 868.
    rs->UseDisplay(2048, 1536);
    // The item follows the clear, flags, light and material. The three switch-offs starting with
    // 16384 disappear when the scene has no render system of its own; the last three stay.
    EXPECT_EQ(
        Drawn(window),
        Joined({VIEW_TO_PANE,
                {"Clear((0.75, 0.75, 0.75, 1))", "SetRenderFlag(2, 1)", "SetRenderFlag(16, 1)",
                 "SetRenderFlag(32, 1)", "ModifyLight(0)", "SetMaterial(\"\")", "Item(2)",
                 "SetRenderFlag(16384, 0)", "SetRenderFlag(16, 0)", "SetRenderFlag(32, 0)",
                 "SetRenderFlag(16, 0)", "SetRenderFlag(32, 0)", "SetRenderFlag(2, 0)"},
                VIEW_BACK}));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].view, &pane);
    EXPECT_EQ(seen[0].viewport, "200 100 1224 868");
    ExpectNear(pane.GetCamera()->GetViewMatrix(), seen[0].viewMatrix);
    ExpectNear(pane.GetCamera()->GetProjMatrix(), seen[0].projMatrix);
    EXPECT_EQ(seen[0].lighting, 1u);
    EXPECT_EQ(seen[0].depthTest, 1u);
    EXPECT_EQ(seen[0].depthWrite, 1u);
    EXPECT_EQ(seen[0].material, "0 0 0 1 / 1 1 1 1 / 0 0 0 1 / 0 0 0 1 / 0.000000 / \"\"");

    EXPECT_EQ(Helper().GetCurrentView(), before);
    EXPECT_EQ(RectText(rs->viewport), "0 0 2048 1536");
    // Going back to the default view must replace the pane's camera matrices, here by the
    // identity.
    ExpectNear(PMatrix4::IDENTITY, rs->transforms[PRS_VIEW]);
    ExpectNear(PMatrix4::IDENTITY, rs->transforms[PRS_PROJECTION]);
    EXPECT_EQ(rs->renderFlags[PRS_LIGHTING], 0u);
    EXPECT_EQ(light.IsModified(), 0);
}

TEST_F(PWindow3DTest, ScenesAreDrawnInThePanesStyle)
{
    PWindow3D window(nullptr, "view", PRect(0, 0, 100, 100));
    window.SetPane(&pane);
    Scene().AddSceneItem(new ProbeItem(seen));
    for (PRM_STYLE style : {PRM_WIREFRAME, PRM_SOLID, PRM_TEXTURED})
    {
        seen.clear();
        pane.SetRenderStyle(style);
        window.Render();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].style, style);
    }
}

TEST_F(PWindow3DTest, DrawsNothingWithoutPaneCameraOrViewToReturnTo)
{
    PPane noCamera(100, 50, 612, 434);
    PPanePerspective perspectiveNoCamera;
    perspectiveNoCamera.Set(0, 0, 512, 384);
    // In the first three cases the pane is missing or lacks a camera; in the last the pane is
    // complete but the helper has no view to restore.
    const struct
    {
        const char* name;
        PPane* pane;
        bool withView;
    } cases[] = {
        {"no pane", nullptr, true},
        {"pane without camera", &noCamera, true},
        {"perspective pane without camera", &perspectiveNoCamera, true},
        {"no view to come back to", &pane, false},
    };
    Scene().AddSceneItem(new ProbeItem(seen));
    for (const auto& c : cases)
    {
        // A fresh helper holds no view at all.
        PCore::GetInstance().SetRenderSystem(rs.get());
        if (c.withView)
        {
            Helper().SetDefaultView(new PView(0, 0, 1024, 768));
        }
        PView* const before = Helper().GetCurrentView();
        PWindow3D window(nullptr, "view", PRect(0, 0, 100, 100));
        window.SetPane(c.pane);
        // Empty means not even a clear or viewport call, so the window must check before it
        // touches the device.
        EXPECT_TRUE(Drawn(window).empty()) << c.name;
        EXPECT_TRUE(seen.empty()) << c.name;
        EXPECT_EQ(Helper().GetCurrentView(), before) << c.name;
    }
}

TEST_F(PWindow3DTest, DrawsNothingWithoutARenderSystem)
{
    Scene().AddSceneItem(new ProbeItem(seen));
    PWindow3D window(nullptr, "view", PRect(0, 0, 100, 100));
    window.SetPane(&pane);
    // Takes the system away from the core; the fixture still holds rs, so its log can be read
    // afterwards.
    PCore::GetInstance().SetRenderSystem(nullptr);
    rs->log.Clear();
    window.Render();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(rs->log.calls.empty());
}

TEST_F(PWindow3DTest, SceneWithoutItsRenderSystemIsStillDrawnWithoutLightUpdates)
{
    PLight& light = *Scene().CreateLight("sun");
    // Only the scene loses its system; the core keeps its own, so flags and item are still logged.
    // The light change made afterwards stays pending.
    Scene().SetRenderSystem(nullptr);
    light.SetDiffuse(PRGBA::RED);
    Scene().AddSceneItem(new ProbeItem(seen));
    PWindow3D window(nullptr, "view", PRect(0, 0, 100, 100));
    window.SetPane(&pane);
    EXPECT_EQ(Drawn(window), Joined({VIEW_TO_PANE,
                                     {"Clear((0.75, 0.75, 0.75, 1))", "SetRenderFlag(2, 1)",
                                      "SetRenderFlag(16, 1)", "SetRenderFlag(32, 1)",
                                      "SetMaterial(\"\")", "Item(2)", "SetRenderFlag(16, 0)",
                                      "SetRenderFlag(32, 0)", "SetRenderFlag(2, 0)"},
                                     VIEW_BACK}));
    EXPECT_EQ(light.IsModified(), 1);
}

// Text, a child and debug mode could make an ordinary control draw more. None of them shows here,
// and hiding the window does not stop the scene.
TEST_F(PWindow3DTest, DrawsOnlyTheSceneHiddenOrNot)
{
    std::vector<std::string> probes;
    PWindow3D& window = *new PWindow3D(screen, "island", PRect(0, 13, 1024, 670));
    window.SetPane(&pane);
    window.SetText("caption");
    new RefreshedViewportProbe(&window, "child", probes);
    Scene().AddSceneItem(new ProbeItem(seen));
    PControl::DebugMode = true;
    for (int visible : {1, 0})
    {
        seen.clear();
        rs->texts.clear();
        window.Show(visible);
        const std::vector<std::string> calls = Drawn(window);
        EXPECT_EQ(seen.size(), 1u) << visible;
        EXPECT_TRUE(rs->texts.empty()) << visible;
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.rfind("DrawRect", 0) == 0; }),
                  0)
            << visible;
    }
    // Static, so it must be switched off for later tests; the checks above are EXPECTs, which let
    // the run get here even when they fail.
    PControl::DebugMode = false;
    EXPECT_TRUE(probes.empty());
}

TEST_F(PWindow3DTest, ControlsDrawnAfterItUseTheRestoredView)
{
    std::vector<std::string> probes;
    OverlaidWindow3D& window = *new OverlaidWindow3D(screen, "island", PRect(0, 13, 1024, 670));
    window.SetPane(&pane);
    new RefreshedViewportProbe(&window, "overlay", probes);
    new RefreshedViewportProbe(screen, "after", probes);
    Scene().AddSceneItem(new ProbeItem(seen));
    // Draws the whole screen, so "after", a later sibling, is drawn once the window is done. Both
    // probes must see 0 0 1024 768, not the pane's 100 50 612 434.
    screen->Render();
    EXPECT_EQ(seen.size(), 1u);
    // The screen refreshes its children before drawing them; the overlay is refreshed again by
    // the control drawing it.
    EXPECT_EQ(probes,
              (std::vector<std::string>{"overlay refreshed", "after refreshed", "overlay refreshed",
                                        "overlay: 0 0 1024 768", "after: 0 0 1024 768"}));
}

TEST_F(PWindow3DTest, AFailingSceneStillGetsItsViewBack)
{
    Scene().AddSceneItem(new ProbeItem(seen, true));
    PWindow3D window(nullptr, "view", PRect(0, 0, 100, 100));
    window.SetPane(&pane);
    PView* const before = Helper().GetCurrentView();
    // The exception must leave Render, yet the view must be put back on the way out; the device
    // viewport is checked as well as the helper's pointer.
    EXPECT_THROW(window.Render(), PException);
    EXPECT_EQ(Helper().GetCurrentView(), before);
    EXPECT_EQ(RectText(rs->viewport), "0 0 1024 768");
}

TEST_F(PWindow3DTest, ItsRectNotItsPaneAnswersTheMouse)
{
    // The pane covers (100, 50)-(612, 434); the control a different area.
    PWindow3D& window = *new PWindow3D(screen, "island", PRect(500, 300, 900, 700));
    window.SetPane(&pane);
    window.SetActionString("look");
    // (700, 600) lies only in the control and (550, 350) in both areas: the control answers. (200,
    // 100) lies only in the pane, so the screen behind answers. Pressing in the control and
    // releasing at (200, 100) posts neither kind of line.
    const struct
    {
        PVector2 press;
        PVector2 release;
        std::vector<std::string> posted;
    } cases[] = {
        {{700, 600}, {710, 610}, {"500 island 0", "700 island 0 \"look\""}},
        {{550, 350}, {550, 350}, {"500 island 0", "700 island 0 \"look\""}},
        {{200, 100}, {210, 110}, {"500 screen 0", "700 screen 0 \"\""}},
        {{700, 600}, {200, 100}, {}},
    };
    for (const auto& c : cases)
    {
        Click(c.press.x, c.press.y, c.release.x, c.release.y);
        std::vector<std::string> posted;
        for (const std::string& line : Delivered())
        {
            if (line.rfind("500", 0) == 0 || line.rfind("700", 0) == 0)
            {
                posted.push_back(line);
            }
        }
        EXPECT_EQ(posted, c.posted) << c.press.x << ", " << c.press.y;
    }
}
