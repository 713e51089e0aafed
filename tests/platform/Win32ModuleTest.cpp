/*
 * Checks the Win32 module calls on top of shared objects: a library name becomes a path beside the
 * program, LoadLibraryA opens it, GetProcAddress finds its exports and FreeLibrary gives it back.
 * The tests need TestModule.so and TestLinksInput.so in the program's folder. TestModule counts
 * its calls, so the number it returns shows whether a library stayed loaded or was loaded anew.
 */
#include "win32/Win32Module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace
{
using NextCall = int (*)();

std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    // readlink does not end the text with a zero, so the string is built from the length it
    // returns; a failure gives an empty folder.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program(path, length > 0 ? static_cast<size_t>(length) : 0);
    return program.substr(0, program.rfind('/'));
}

// Whether the library at path is in the process, without loading it.
bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle counts
    // as one more use, so it has to be closed or the library would stay loaded after its last
    // FreeLibrary.
    void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr)
    {
        dlclose(library);
    }
    return library != nullptr;
}

int CallNext(HMODULE module)
{
    const auto next = reinterpret_cast<NextCall>(GetProcAddress(module, "TestModuleNextCall"));
    // The module's counter starts at 1, so -1 cannot be mistaken for a count.
    return next == nullptr ? -1 : next();
}

TEST(Win32Module, LibraryNamesMapToSharedObjectsBesideTheProgram)
{
    struct Case
    {
        const char* name;
        const char* file; // "" when refused
    };
    // A ".dll" at the end is dropped in any case and ".so" is added, so "archive.dll.bak" keeps
    // its ".dll". A name with a slash or backslash is refused, as are an empty and a null one.
    // ".." holds no separator and becomes the plain file name "...so".
    const Case cases[] = {
        {"QelD3D81.dll", "/QelD3D81.so"},
        {"QelDI81.DLL", "/QelDI81.so"},
        {"FilmDeck.Dll", "/FilmDeck.so"},
        {"TestModule", "/TestModule.so"},
        {"archive.dll.bak", "/archive.dll.bak.so"},
        {"..", "/...so"},
        {"Plugins/QelD3D81.dll", ""},
        {"..\\QelD3D81.dll", ""},
        {"/usr/lib/libc.so.6", ""},
        {"", ""},
        {nullptr, ""},
    };
    const std::string folder = ProgramFolder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "null" : c.name);
        char buffer[PATH_MAX];
        const std::string expected = c.file[0] == '\0' ? "" : folder + c.file;
        EXPECT_EQ(expected, PlatLibraryPath(c.name, buffer, sizeof buffer));
    }
}

TEST(Win32Module, PathThatDoesNotFitIsRefused)
{
    char small[8];
    EXPECT_STREQ("", PlatLibraryPath("TestModule.dll", small, sizeof small));
    // Even without a buffer the result is an empty string that can be read, not null.
    EXPECT_STREQ("", PlatLibraryPath("TestModule.dll", nullptr, 0));
}

TEST(Win32Module, LoadsTheLibraryAndFindsItsExports)
{
    const HMODULE module = LoadLibraryA("TestModule.dll");
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(1, CallNext(module));
    EXPECT_EQ(nullptr, GetProcAddress(module, "NoSuchExport"));
    EXPECT_EQ(nullptr, GetProcAddress(module, nullptr));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Win32Module, MissingAndRefusedLibrariesGiveNull)
{
    EXPECT_EQ(nullptr, LoadLibraryA("NoSuchModule.dll"));
    EXPECT_EQ(nullptr, LoadLibraryA("./TestModule.dll"));
    EXPECT_EQ(nullptr, LoadLibraryA((ProgramFolder() + "/TestModule.so").c_str()));
    EXPECT_EQ(nullptr, LoadLibraryA(nullptr));
}

TEST(Win32Module, EachLoadNeedsItsFreeAndExtraFreesFail)
{
    const std::string path = ProgramFolder() + "/TestModule.so";
    const HMODULE first = LoadLibraryA("TestModule.dll");
    const HMODULE second = LoadLibraryA("TestModule.DLL");
    ASSERT_NE(nullptr, first);
    // Loading the same library twice gives the same handle, and each load counts as one use.
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, CallNext(first));
    EXPECT_EQ(2, CallNext(second));

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(IsLoaded(path));
    EXPECT_EQ(3, CallNext(second)) << "still loaded, state kept";
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(IsLoaded(path));
    // The handle no longer stands for a loaded library, so freeing it or looking something up in
    // it must fail cleanly.
    EXPECT_FALSE(FreeLibrary(second));
    EXPECT_EQ(nullptr, GetProcAddress(second, "TestModuleNextCall"));

    const HMODULE again = LoadLibraryA("TestModule");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1, CallNext(again)) << "a fresh load starts anew";
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(Win32Module, OnlyTheLibrarysOwnExportsAreFound)
{
    const HMODULE module = LoadLibraryA("TestLinksInput.dll");
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, GetProcAddress(module, "TestLinksInputValue"));
    // dlsym on a library's handle also searches the libraries it depends on, so names found that
    // way have to be turned down.
    for (const char* linked : {"PStartPlugin", "PStopPlugin", "malloc"})
    {
        EXPECT_EQ(nullptr, GetProcAddress(module, linked)) << linked;
    }
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Win32ModuleDeathTest, PipeNamedLikeALibraryIsRefusedWithoutWaiting)
{
    // The process id keeps test runs that share the folder from using the same pipe.
    const std::string name = "TestPipe" + std::to_string(getpid());
    const std::string path = ProgramFolder() + "/" + name + ".so";
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    // Opening the pipe for reading would wait for a writer that never comes: the child gives up
    // after a few seconds instead of hanging the test.
    EXPECT_EXIT(
        {
            alarm(5);
            _exit(LoadLibraryA(name.c_str()) == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    std::remove(path.c_str());
}

TEST(Win32Module, ProgramModuleIsASentinelThatCannotBeFreed)
{
    const HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(program, GetModuleHandleA(nullptr));
    EXPECT_EQ(nullptr, GetModuleHandleA("TestModule.dll"));
    EXPECT_FALSE(FreeLibrary(program));
    EXPECT_FALSE(FreeLibrary(nullptr));
    // malloc is found here although a loaded library's handle refuses it: the program's handle is
    // not limited to its own exports.
    EXPECT_NE(nullptr, GetProcAddress(program, "malloc"));
}
} // namespace
