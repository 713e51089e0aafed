/*
 * Checks the behaviour render systems share: scaling, blend arguments, viewports, device ownership
 * and the fixed state numbers. The tests use a recording render system, mostly built on the spot
 * without PCore; one loads it as a plug-in instead. Scaling needs both a display size, from Init
 * or ChangeMode, and EnableScaling, and it compares that size with 1024 x 768. The last test holds
 * the recording system to the light slot rules that the scene tests rely on.
 */
#include "Core/PRenderSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Core/PCore.h"
#include "Core/PIMRenderer.h"
#include "Core/PLight.h"
#include "support/RecordingRenderSystem.h"
#include "support/RecordingTexture.h"
#include "support/Thrown.h"

TEST(PRenderSystem, ANewRenderSystemHasNoDevicesAndTheNeutralScale)
{
    // The texture manager and renderer are null until their Create functions run, so code that
    // uses a new render system has to create them first.
    RecordingRenderSystem rs;
    EXPECT_EQ(nullptr, rs.GetTextureMgr());
    EXPECT_EQ(nullptr, rs.GetIMRenderer());
    EXPECT_EQ(1.0f, rs.GetScale().x);
    EXPECT_EQ(1.0f, rs.GetScale().y);

    EXPECT_NE(nullptr, rs.CreateTextureMgr());
    rs.CreateIMRenderer();
    EXPECT_EQ(rs.GetTextureMgr(), rs.GetRecordingTextureMgr());
    EXPECT_NE(nullptr, rs.GetIMRenderer());
}

TEST(PRenderSystem, TheScaleAppliesOnlyWhileScalingIsEnabled)
{
    RecordingRenderSystem rs;
    rs.Init(nullptr, 800, 600, 32, 1, 0, 0);
    EXPECT_EQ(1.0f, rs.GetScale().x) << "scaling off";
    EXPECT_EQ(1.0f, rs.GetScale().y);

    // The scale is the display size over 1024 x 768: 800 / 1024 and 600 / 768 are both 0.78125.
    rs.EnableScaling(1);
    EXPECT_EQ(0.78125f, rs.GetScale().x);
    EXPECT_EQ(0.78125f, rs.GetScale().y);

    // The new size takes effect without another EnableScaling call. The two axes scale separately:
    // 1280 / 1024 = 1.25 and 1024 / 768 = 1.3333334. The last argument 0 asks for full screen, so
    // the window reports that it is not windowed.
    rs.ChangeMode(&rs.window, 1280, 1024, 0);
    EXPECT_EQ(1.25f, rs.GetScale().x);
    EXPECT_EQ(1.3333334f, rs.GetScale().y);
    EXPECT_EQ(1280u, rs.window.GetWidth());
    EXPECT_EQ(0, rs.window.IsWindowed());

    rs.EnableScaling(0);
    EXPECT_EQ(1.0f, rs.GetScale().x);
}

// The numbers of the switches, blend arguments and texture states are those the scripts, the
// renderer and the stored settings use; each is listed with its own.
TEST(PRenderSystem, EveryStateNameHasItsFixedNumber)
{
    // Numbers are unique only within a group: view, culling, add and wrap are all 1. A changed
    // constant would still compile, so this table is what catches it. A new state needs a row of
    // its own here.
    const struct
    {
        const char* name;
        uint32_t value;
        uint32_t number;
    } cases[] = {
        {"world", PRS_WORLD, 0},
        {"view", PRS_VIEW, 1},
        {"projection", PRS_PROJECTION, 2},
        {"culling", PRS_CULLING, 1},
        {"lighting", PRS_LIGHTING, 2},
        {"alpha test", PRS_ALPHATEST, 8},
        {"depth test", PRS_DEPTHTEST, 16},
        {"depth write", PRS_DEPTHWRITE, 32},
        {"alpha blend", PRS_ALPHABLEND, 64},
        {"bilinear", PRS_BILINEAR, 128},
        {"normalize", PRS_NORMALIZE, 256},
        {"specular", PRS_SPECULAR, 512},
        {"alpha reference", PRS_ALPHAREF, 2048},
        {"depth bias", PRS_DEPTHBIAS, 4096},
        {"antialias", PRS_ANTIALIAS, 8192},
        {"fog", PRS_FOG, 16384},
        {"add", PRS_BLENDOP_ADD, 1},
        {"subtract", PRS_BLENDOP_SUBTRACT, 2},
        {"reverse subtract", PRS_BLENDOP_REVSUBTRACT, 3},
        {"min", PRS_BLENDOP_MIN, 4},
        {"max", PRS_BLENDOP_MAX, 5},
        {"zero", PRS_BLEND_ZERO, 1},
        {"one", PRS_BLEND_ONE, 2},
        {"source colour", PRS_BLEND_SRCCOLOR, 3},
        {"inverse source colour", PRS_BLEND_INVSRCCOLOR, 4},
        {"source alpha", PRS_BLEND_SRCALPHA, 5},
        {"inverse source alpha", PRS_BLEND_INVSRCALPHA, 6},
        {"destination alpha", PRS_BLEND_DESTALPHA, 7},
        {"inverse destination alpha", PRS_BLEND_INVDESTALPHA, 8},
        {"destination colour", PRS_BLEND_DESTCOLOR, 9},
        {"inverse destination colour", PRS_BLEND_INVDESTCOLOR, 10},
        {"source alpha saturated", PRS_BLEND_SRCALPHASAT, 11},
        {"both source alpha", PRS_BLEND_BOTHSRCALPHA, 12},
        {"both inverse source alpha", PRS_BLEND_BOTHINVSRCALPHA, 13},
        {"address u", PRS_TSS_ADDRESSU, 13},
        {"address v", PRS_TSS_ADDRESSV, 14},
        {"wrap", PRS_TADDRESS_WRAP, 1},
        {"clamp", PRS_TADDRESS_CLAMP, 3},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.number, c.value) << c.name;
    }
}

// Valid operations are 1 to 5 and valid blend factors 1 to 13. The second row holds the upper
// limits, the third the values just outside. No row mixes valid and invalid arguments.
TEST(PRenderSystem, BlendArgumentsOutsideTheirRangeCountAsOne)
{
    struct Case
    {
        uint32_t op, src, dst;
        uint32_t wantOp, wantSrc, wantDst;
    };
    const Case cases[] = {
        {1, 5, 6, 1, 5, 6},
        {5, 13, 1, 5, 13, 1},
        {0, 0, 14, 1, 1, 1},
        {6, 99, 0xffffffff, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        // A new system for each row keeps the values of an earlier row from passing as this row's
        // result.
        RecordingRenderSystem rs;
        rs.SetBlendMode(c.op, c.src, c.dst);
        EXPECT_EQ(c.wantOp, rs.blendOp) << c.op;
        EXPECT_EQ(c.wantSrc, rs.blendSrc) << c.src;
        EXPECT_EQ(c.wantDst, rs.blendDst) << c.dst;
    }
}

TEST(PRenderSystem, AnEmptyViewportRectangleLeavesTheViewport)
{
    RecordingRenderSystem rs;
    rs.Init(nullptr, 800, 600, 32, 1, 0, 0);
    rs.EnableScaling(1);
    // With the scale flag set, 1024 x 768 becomes 800 x 600, the size that the empty rectangle
    // must leave in place.
    rs.SetViewport(PRect(0, 0, 1024, 768), 1);
    // Left and right are both 10, so the width is zero although the height is 40.
    rs.SetViewport(PRect(10, 10, 10, 50), 1);
    EXPECT_EQ(800.0f, rs.viewport.x2);
    EXPECT_EQ(600.0f, rs.viewport.y2);
    // The flag 0 switches scaling off for this call: the right edge stays at 100 and does not
    // become 78.125, even though scaling is enabled.
    rs.SetViewport(PRect(0, 0, 100, 50), 0);
    EXPECT_EQ(100.0f, rs.viewport.x2);
}

TEST(PRenderSystem, ANewDisplayModeIsAnEmptyWindowedMode)
{
    const PRenderSystemMode mode;
    EXPECT_EQ(0u, mode.width);
    EXPECT_EQ(0u, mode.height);
    EXPECT_EQ(0u, mode.bpp);
    EXPECT_EQ(1, mode.windowed);
}

TEST(PRenderSystem, DestroyingTheDeviceInformationLeavesTheModesToTheCaller)
{
    RecordingRenderSystem rs;
    PArraySTL<PRenderSystemMode*> modes;
    {
        PRenderSystemInfo info;
        rs.GetInfo(info);
        // Copies the pointers, not the modes. The modes are read after info is gone, so its
        // destructor must not delete them.
        modes = info.modes;
    }
    ASSERT_EQ(3u, modes.GetSize());
    EXPECT_EQ(1024u, modes[1]->width);
    // The caller owns the modes and has to free them.
    modes.DeleteAll();
}

namespace
{
// Installs a texture manager and a renderer that each count their own destruction, to show that
// the base class frees both. It fills the members directly and so skips the Create functions.
class DeviceCountingSystem : public RecordingRenderSystem
{
public:
    class Textures : public RecordingTextureMgr
    {
    public:
        Textures(RecordingLog& log, int& deleted) : RecordingTextureMgr(log), m_deleted(deleted) {}
        ~Textures() override { ++m_deleted; }

    private:
        int& m_deleted;
    };
    class Renderer : public RecordingIMRenderer
    {
    public:
        Renderer(RecordingLog& log, std::vector<RecordedBatch>& draws, int& deleted)
            : RecordingIMRenderer(log, draws), m_deleted(deleted)
        {
        }
        ~Renderer() override { ++m_deleted; }

    private:
        int& m_deleted;
    };

    DeviceCountingSystem(RecordingLog& log, std::vector<RecordedBatch>& draws, int& deleted)
    {
        m_textureMgr = new Textures(log, deleted);
        m_imRenderer = new Renderer(log, draws, deleted);
    }
};
} // namespace

TEST(PRenderSystem, DeletingARenderSystemDeletesItsTextureManagerAndRenderer)
{
    RecordingLog log;
    std::vector<RecordedBatch> draws;
    int deleted = 0;
    // Held through the base type, so the delete also depends on a virtual destructor. The log,
    // draws and counter are declared earlier because the devices refer to them until they are
    // deleted.
    PRenderSystem* const rs = new DeviceCountingSystem(log, draws, deleted);
    delete rs;
    EXPECT_EQ(2, deleted);
}

TEST(PRenderSystem, TheTestRendererPlugInRegistersARecordingRenderSystem)
{
    // Drops any core left by an earlier test, so the render system found below can only come from
    // the plug-in.
    PCore::Shutdown();
    PCore& core = PCore::GetInstance();
    core.LoadPlugin("QelD3D81.dll");
    RecordingRenderSystem* const rs = RecordingRenderSystem::FromCore();
    ASSERT_NE(nullptr, rs);
    core.InitRenderSystem(nullptr, 800, 600, 32, 1);
    // InitRenderSystem takes five arguments here; the two zeros at the end of the logged call are
    // its defaults.
    EXPECT_EQ(std::vector<std::string>{"Init(800, 600, 32, 1, 0, 0)"}, rs->log.calls);
    EXPECT_EQ(&rs->window, core.GetRenderWindow());
    PCore::Shutdown();
}

TEST(PRenderSystem, TheRecordingSystemKeepsLightsInSixteenSlotsAsTheRendererDoes)
{
    RecordingRenderSystem rs;
    // One light more than there are slots, which leaves enough distinct lights to fill every slot
    // below.
    PLight places[RecordingRenderSystem::LIGHT_SLOTS + 1];
    const auto light = [&](uint32_t i) { return &places[i]; };

    rs.AddLight(light(0));
    rs.AddLight(light(0)); // a light added twice takes two slots
    rs.AddLight(light(1));
    // Frees only the first slot that holds the light. Slot 1 keeps its second entry, as the checks
    // below show.
    rs.RemoveLight(light(0));
    rs.AddLight(light(2)); // takes the first free slot
    EXPECT_EQ(light(2), rs.lightSlots[0]);
    EXPECT_EQ(light(0), rs.lightSlots[1]);
    EXPECT_EQ(light(1), rs.lightSlots[2]);
    // Taking a light's values clears its modified flag.
    EXPECT_EQ(0, light(2)->IsModified());
    light(1)->SetRange(5.0f);
    rs.ModifyLight(light(1));
    EXPECT_EQ(0, light(1)->IsModified());
    // The logged number is the slot and not the light: the last entry is 0 because light 2 went
    // into the freed slot 0.
    EXPECT_EQ(
        (std::vector<std::string>{"AddLight(0)", "AddLight(1)", "AddLight(2)", "AddLight(0)"}),
        rs.log.Named("AddLight"));
    // Light 1 sits in slot 2, so that is the slot which gets updated.
    EXPECT_EQ("ModifyLight(2)", rs.log.calls.back());

    rs.RemoveLight(light(0));
    rs.RemoveLight(light(0)); // held by no slot any more: nothing happens
    // Removing an unknown light is ignored, but modifying one throws.
    EXPECT_EQ(ThrownMessage([&] { rs.ModifyLight(light(0)); }),
              "ModifyLight(): Couldn't locate specified light");

    // Slot 1 and slots 3 to 15 are free: fourteen more lights fill them all.
    for (uint32_t i = 3; i <= RecordingRenderSystem::LIGHT_SLOTS; ++i)
    {
        rs.AddLight(light(i));
    }
    // With all sixteen slots taken, a further light is refused with an exception and replaces none
    // of the others.
    EXPECT_EQ(ThrownMessage([&] { rs.AddLight(light(0)); }),
              "AddLight(): There are no free light slots");
    rs.RemoveAllLights();
    EXPECT_EQ(RecordingRenderSystem::LIGHT_SLOTS,
              std::count(rs.lightSlots.begin(), rs.lightSlots.end(), nullptr));
}
