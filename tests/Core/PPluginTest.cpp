#include "Core/PPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "Core/PCore.h"
#include "support/TestLog.h"

namespace
{
// Whether the library that a plug-in name maps to is loaded in the process now.
bool IsResident(const char* name)
{
    char path[4096];
    void* const handle = dlopen(PlatLibraryPath(name, path, sizeof path), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
    {
        return false;
    }
    dlclose(handle);
    return true;
}

class PPluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        TestLog().clear();
    }
    void TearDown() override { PCore::Shutdown(); }
};
} // namespace

TEST_F(PPluginTest, MissingLibraryLeavesAnUnloadedRecord)
{
    PPluginMgr plugins;
    plugins.AddPlugin("NoSuchPlugin.dll");
    ASSERT_EQ(1u, plugins.GetSize());
    EXPECT_FALSE(plugins[0]->IsLoaded());
    plugins.Destroy();
    EXPECT_EQ(0u, plugins.GetSize());
    plugins.Destroy();
    EXPECT_EQ(0u, plugins.GetSize());
}

TEST_F(PPluginTest, LibraryWithoutStartEntryStaysLoadedUntilDestroy)
{
    PPluginMgr plugins;
    plugins.AddPlugin("TestNoEntry.dll");
    ASSERT_EQ(1u, plugins.GetSize());
    EXPECT_TRUE(plugins[0]->IsLoaded());
    EXPECT_NE(nullptr, plugins[0]->GetSymbol("TestNoEntryValue"));
    EXPECT_EQ(nullptr, plugins[0]->GetSymbol("PStartPlugin"));
    EXPECT_TRUE(IsResident("TestNoEntry.dll"));
    plugins.Destroy();
    EXPECT_FALSE(IsResident("TestNoEntry.dll"));
}

TEST_F(PPluginTest, SameLibraryTwiceStartsTwiceAndIsFreedOnce)
{
    {
        PPluginMgr plugins;
        plugins.AddPlugin("QelDI81.dll");
        plugins.AddPlugin("QelDI81.dll");
        EXPECT_EQ(2u, plugins.GetSize());
        EXPECT_NE(nullptr, PCore::GetInstance().GetInput());
        // The second start replaced the first object; the stop entry then deletes the live one.
        const std::vector<std::string> started = {"input start", "input start", "input deleted"};
        EXPECT_EQ(started, TestLog());
        TestLog().clear();
    }
    const std::vector<std::string> stopped = {"input stop", "input deleted"};
    EXPECT_EQ(stopped, TestLog());
    EXPECT_FALSE(IsResident("QelDI81.dll"));
}

TEST_F(PPluginTest, PluginsStopInReverseLoadOrder)
{
    PPluginMgr plugins;
    plugins.AddPlugin("QelD3D81.dll");
    plugins.AddPlugin("TestNoEntry.dll");
    plugins.AddPlugin("QelDI81.dll");
    TestLog().clear();
    plugins.Destroy();
    const std::vector<std::string> expected = {"input stop", "input deleted", "renderer stop",
                                               "renderer deleted"};
    EXPECT_EQ(expected, TestLog());
    for (const char* name : {"QelD3D81.dll", "TestNoEntry.dll", "QelDI81.dll"})
    {
        EXPECT_FALSE(IsResident(name)) << name;
    }
}
