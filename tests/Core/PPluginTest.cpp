/*
 * Tests loading, starting, stopping and freeing plug-in libraries. AddPlugin maps a name to a
 * file, loads it and runs its start entry if the library has one; Destroy, or the manager's
 * destructor, runs the stop entries and releases the libraries. The tests observe this through
 * state shared by the whole process: the PCore instance, the log the test plug-ins write to, and
 * the set of libraries now loaded.
 */
#include "Core/PPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Core/PCore.h"
#include "support/TestFiles.h"
#include "support/TestLog.h"

namespace
{
// Whether the library that a plug-in name maps to is loaded in the process now.
bool IsResident(const char* name)
{
    char path[4096];
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so asking does not load
    // it.
    void* const handle = dlopen(PlatLibraryPath(name, path, sizeof path), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
    {
        return false;
    }
    // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this close the question
    // itself would keep the library in the process.
    dlclose(handle);
    return true;
}

// The file a plug-in name maps to, beside the program.
std::string LibraryFile(const char* name)
{
    char path[4096];
    return PlatLibraryPath(name, path, sizeof path);
}

class PPluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Shut down first and clear second, so that anything logged by the shutdown does not reach
        // the test.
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
    // Destroying an empty manager must be harmless.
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
        // The inner scope ends the manager's life, so the stop entries below come from its
        // destructor without a call to Destroy.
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
    // Two records share the library, yet there is one stop and one deletion, because the second
    // start had already replaced the first object.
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
    // Drops the start entries, so that the comparison covers Destroy alone.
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

TEST_F(PPluginTest, UnloadDropsTheHandleAndAllowsANewLoad)
{
    PPlugin plugin;
    plugin.Load("TestNoEntry.dll");
    ASSERT_TRUE(plugin.IsLoaded());
    plugin.Unload();
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_EQ(nullptr, plugin.GetSymbol("TestNoEntryValue"));
    EXPECT_FALSE(IsResident("TestNoEntry.dll"));
    // A second Unload finds no handle and must leave the object fit for another Load.
    plugin.Unload();
    plugin.Load("TestNoEntry.dll");
    ASSERT_TRUE(plugin.IsLoaded());
    EXPECT_NE(nullptr, plugin.GetSymbol("TestNoEntryValue"));
}

TEST_F(PPluginTest, EntriesOfALinkedPluginAreNotTheLibrarysOwn)
{
    PPluginMgr plugins;
    plugins.AddPlugin("TestLinksInput.dll");
    ASSERT_EQ(1u, plugins.GetSize());
    ASSERT_TRUE(plugins[0]->IsLoaded());
    EXPECT_TRUE(IsResident("QelDI81.dll")) << "the dependency is loaded with it";
    EXPECT_NE(nullptr, plugins[0]->GetSymbol("TestLinksInputValue"));
    // dlsym on a handle also searches the libraries it depends on, and the input plug-in does have
    // a start entry. A symbol found there must be refused, or this library would start and stop a
    // plug-in that is not its own.
    EXPECT_EQ(nullptr, plugins[0]->GetSymbol("PStartPlugin"));
    EXPECT_EQ(nullptr, plugins[0]->GetSymbol("PStopPlugin"));
    EXPECT_EQ(nullptr, PCore::GetInstance().GetInput());
    plugins.Destroy();
    // The message is evaluated only on failure, so front() is not called on an empty log.
    EXPECT_TRUE(TestLog().empty()) << TestLog().front();
    EXPECT_FALSE(IsResident("QelDI81.dll"));
}

TEST_F(PPluginTest, PluginCutShortIsNotLoaded)
{
    // The renderer plug-in: large enough that every cut falls inside its loaded segments.
    const std::string whole = ReadBytes(LibraryFile("QelD3D81.dll"));
    ASSERT_GT(whole.size(), 32000u);
    // The process id keeps test runs going on at the same time from writing the same file.
    const std::string name = "TestCut" + std::to_string(getpid());
    const std::string path = LibraryFile(name.c_str());
    const struct
    {
        size_t length;
        bool loads;
    } cases[] = {{1000, false}, {4000, false}, {16000, false}, {whole.size(), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        WriteBytes(path, whole.substr(0, c.length));
        // Lives for one case, so the library is released before the file is written again or
        // removed.
        PPluginMgr plugins;
        plugins.AddPlugin(name.c_str());
        ASSERT_EQ(1u, plugins.GetSize());
        EXPECT_EQ(c.loads, plugins[0]->IsLoaded() != 0);
    }
    std::filesystem::remove(path);
}
