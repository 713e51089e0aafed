/*
 * Checks how the single core object is created on first use, given a render system directly or
 * through plugins, and torn down. PCore::singleton and the log outlive a single test, so the
 * fixture shuts the core down before and after each one. Render systems on the stack count their
 * shutdowns, while the plugins' objects write to the log, whose order shows the order of teardown.
 */
#include "Core/PCore.h"

#include <gtest/gtest.h>

#include "Core/PFont.h"
#include "Core/PRenderSystem.h"
#include "support/RecordingRenderSystem.h"
#include "support/TestLog.h"

namespace
{
class PCoreTest : public testing::Test
{
protected:
    // Shutdown comes before the clear because tearing down a leftover core can itself write to the
    // log.
    void SetUp() override
    {
        PCore::Shutdown();
        TestLog().clear();
    }
    void TearDown() override { PCore::Shutdown(); }
};
} // namespace

TEST_F(PCoreTest, ShutdownWithoutInstanceDoesNothingAndTwiceDestroysOnce)
{
    // SetUp has already shut the core down, so this call meets a null singleton. Of the two calls
    // after GetInstance, the second meets it again.
    PCore::Shutdown();
    EXPECT_EQ(nullptr, PCore::singleton);
    PCore::GetInstance();
    PCore::Shutdown();
    PCore::Shutdown();
    EXPECT_EQ(nullptr, PCore::singleton);
}

TEST_F(PCoreTest, GetInstanceCreatesOnceWithTheEngineServicesOnly)
{
    PCore& core = PCore::GetInstance();
    EXPECT_EQ(&core, &PCore::GetInstance());
    EXPECT_EQ(&core, PCore::singleton);
    EXPECT_NE(nullptr, core.GetVFSMgr());
    EXPECT_NE(nullptr, core.GetConfig());
    EXPECT_NE(nullptr, core.GetEventProcessor());
    EXPECT_NE(nullptr, core.GetFontObjMgr());
    EXPECT_NE(nullptr, core.GetSceneMgr());
    EXPECT_NE(nullptr, core.GetMeshMgr());
    EXPECT_NE(nullptr, core.GetMaterialMgr());
    EXPECT_NE(nullptr, core.GetAnimationMgr());
    // Render system, helper and input stay null until SetRenderSystem or a plugin supplies them,
    // so code that runs earlier must expect null.
    EXPECT_EQ(nullptr, core.GetRenderWindow());
    EXPECT_EQ(nullptr, core.GetRenderSystem());
    EXPECT_EQ(nullptr, core.GetRenderHelper());
    EXPECT_EQ(nullptr, core.GetInput());
    EXPECT_EQ(nullptr, core.GetFilmDeckFactory());
}

TEST_F(PCoreTest, GetInstanceAfterShutdownGivesAFreshCore)
{
    // The core keeps this pointer and calls it during Shutdown, so the object has to live until
    // then.
    RecordingRenderSystem system;
    PCore::GetInstance().SetRenderSystem(&system);
    PCore::Shutdown();
    EXPECT_EQ(1, system.shutdowns);

    PCore& fresh = PCore::GetInstance();
    EXPECT_EQ(nullptr, fresh.GetRenderSystem());
    EXPECT_EQ(nullptr, fresh.GetRenderHelper());
    EXPECT_EQ(nullptr, fresh.GetInput());
}

TEST_F(PCoreTest, SetRenderSystemBuildsAndReplacesTheRenderHelper)
{
    RecordingRenderSystem system;
    PCore& core = PCore::GetInstance();
    core.SetRenderSystem(&system);
    ASSERT_NE(nullptr, core.GetRenderHelper());
    EXPECT_EQ(&system, core.GetRenderSystem());

    core.SetRenderSystem(&system);
    ASSERT_NE(nullptr, core.GetRenderHelper());

    core.SetRenderSystem(nullptr);
    EXPECT_EQ(nullptr, core.GetRenderSystem());
    EXPECT_EQ(nullptr, core.GetRenderHelper());
    // No render system is shut down that the core no longer holds.
    PCore::Shutdown();
    EXPECT_EQ(0, system.shutdowns);
}

TEST_F(PCoreTest, PluginsRegisterTheirObjectsAndDeleteThemInReverseOrderAtShutdown)
{
    PCore& core = PCore::GetInstance();
    // Load order matters: the renderer comes first and input second, so teardown must stop and
    // delete input before the renderer.
    core.LoadPlugin("QelD3D81.dll");
    core.LoadPlugin("QelDI81.dll");
    ASSERT_NE(nullptr, core.GetRenderSystem());
    ASSERT_NE(nullptr, core.GetRenderHelper());
    ASSERT_NE(nullptr, core.GetInput());

    core.InitRenderSystem(nullptr, 800, 600, 32, 1);
    ASSERT_NE(nullptr, core.GetRenderWindow());
    EXPECT_EQ(800u, core.GetRenderWindow()->GetWidth());
    core.InitInput();
    // Gives the font manager a font to own; without one, no "font deleted" entry would show when
    // fonts go.
    core.GetFontObjMgr()->SetFont("Sans", 12, 0);
    ASSERT_NE(nullptr, core.GetFontObjMgr()->GetCurrentFont());

    PCore::Shutdown();
    // Fonts are the renderer's objects: they go after its shutdown, before its code is unloaded.
    const std::vector<std::string> expected = {
        "renderer start", "input start", "renderer init", "input init",    "renderer shutdown",
        "font deleted",   "input stop",  "input deleted", "renderer stop", "renderer deleted"};
    EXPECT_EQ(expected, TestLog());
}

TEST_F(PCoreTest, MissingPluginOrOneWithoutEntryRegistersNothing)
{
    PCore& core = PCore::GetInstance();
    core.LoadPlugin("NoSuchPlugin.dll");
    core.LoadPlugin("TestNoEntry.dll");
    EXPECT_EQ(nullptr, core.GetRenderSystem());
    EXPECT_EQ(nullptr, core.GetInput());
    EXPECT_TRUE(TestLog().empty());
}
