/*
 * Loads the plug-in as the engine does and checks that its render system reaches the core, then
 * stops it by its exported function and checks that the core lets go of it. The core is one shared
 * instance, so it is shut down before and after the test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <typeinfo>

#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "win32/Win32Module.h"

class PD3D81PluginTest : public testing::Test
{
protected:
    void SetUp() override { PCore::Shutdown(); }
    void TearDown() override { PCore::Shutdown(); }
};

TEST_F(PD3D81PluginTest, EngineLoadsThePluginAndGetsOurRenderSystem)
{
    PCore::GetInstance().LoadPlugin("QelD3D81.dll");

    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    ASSERT_NE(system, nullptr);
    // The module has its own copy of the class: compare by name.
    EXPECT_STREQ(typeid(*system).name(), typeid(PD3D81RenderSystem).name());
    EXPECT_NE(PCore::GetInstance().GetRenderHelper(), nullptr);
    EXPECT_EQ(system->GetTextureMgr(), nullptr);
    EXPECT_EQ(system->GetIMRenderer(), nullptr);
    EXPECT_FLOAT_EQ(system->GetScale().x, 1.0f);

    // Stopping the plug-in takes its render system out of the core as well.
    char path[PATH_MAX];
    // RTLD_NOLOAD gives a handle only if the engine has the module loaded already. It adds a
    // reference, which dlclose gives back after the stop.
    void* const module =
        dlopen(PlatLibraryPath("QelD3D81.dll", path, sizeof path), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    const auto stop = reinterpret_cast<void (*)()>(dlsym(module, "PStopPlugin"));
    ASSERT_NE(stop, nullptr);
    stop();
    dlclose(module);
    EXPECT_EQ(PCore::GetInstance().GetRenderSystem(), nullptr);
    EXPECT_EQ(PCore::GetInstance().GetRenderHelper(), nullptr);
}
