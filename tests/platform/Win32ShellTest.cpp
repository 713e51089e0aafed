/*
 * Checks the Win32-style shell calls of a non-Windows port against real files, environment
 * variables and SDL: file attributes, folders, the program's path, the user data folder, and the
 * cursor and window icon. The tests touch state that belongs to the whole process, namely the
 * working folder, the environment, the cursor count and SDL's video subsystem, so most put back
 * what they change. ScopedVariable does this for the environment. The SDL tests choose the
 * offscreen driver before video starts, so they need no display.
 */
#include "win32/Win32Shell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/TestFiles.h"

namespace
{
// Sets an environment variable (or removes it) for the test's lifetime.
class ScopedVariable
{
public:
    // The old value is copied into a string before Set runs, because the pointer from getenv may
    // not survive a later setenv. Only the name's pointer is kept, so the name must outlive this
    // object; a literal does.
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* const old = std::getenv(name))
        {
            m_old = old;
        }
        Set(value);
    }
    ~ScopedVariable() { Set(m_old ? m_old->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    // May be called many times in one test. It leaves m_old alone, so the destructor still
    // restores the value from before the test; null removes the variable. setenv copies the text,
    // so a temporary string's c_str() may be passed.
    void Set(const char* value) const
    {
        if (value == nullptr)
        {
            unsetenv(m_name);
            return;
        }
        setenv(m_name, value, 1);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Win32Shell, FileAttributesTellFoldersFilesAndNothingWhateverTheCase)
{
    const TempFolder folder;
    WriteBytes(folder / "Data/Menu.lua", "x");
    // The folder on disk is "Data", so "DATA" and "data/MENU.LUA" are found only if the lookup
    // ignores case in folder names as well as in the file name. "Menu.luac" shows that a longer
    // name is no match.
    const struct
    {
        std::string path;
        DWORD expected;
    } cases[] = {
        {folder / "Data", FILE_ATTRIBUTE_DIRECTORY},
        {folder / "DATA", FILE_ATTRIBUTE_DIRECTORY},
        {folder / "Data/Menu.lua", FILE_ATTRIBUTE_NORMAL},
        {folder / "data/MENU.LUA", FILE_ATTRIBUTE_NORMAL},
        {folder / "Data/Menu.luac", INVALID_FILE_ATTRIBUTES},
        {folder / "Gone/Menu.lua", INVALID_FILE_ATTRIBUTES},
        {"", INVALID_FILE_ATTRIBUTES},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, GetFileAttributesA(c.path.c_str())) << c.path;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(nullptr));
}

TEST(Win32Shell, CreateDirectoryMakesOneNewFolderOnly)
{
    const TempFolder folder;
    EXPECT_EQ(1, CreateDirectoryA((folder / "save").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "save"));
    EXPECT_EQ(0, CreateDirectoryA((folder / "save").c_str(), nullptr)) << "exists already";
    EXPECT_EQ(0, CreateDirectoryA((folder / "a/b").c_str(), nullptr)) << "no parents are made";
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    EXPECT_EQ(0, CreateDirectoryA(nullptr, nullptr));
}

TEST(Win32Shell, SetCurrentDirectoryChangesTheWorkingFolderOnlyToAFolderThatIsThere)
{
    const TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // Both failing calls come first, so the comparison with the folder from before shows that a
    // refused change leaves the process where it was.
    EXPECT_EQ(0, SetCurrentDirectoryA((folder / "gone").c_str()));
    EXPECT_EQ(0, SetCurrentDirectoryA(nullptr));
    EXPECT_EQ(before, std::filesystem::current_path());
    EXPECT_EQ(1, SetCurrentDirectoryA(folder.Path().c_str()));
    // The system reports the working folder with links resolved, so the temporary folder's path is
    // resolved too before comparing.
    EXPECT_EQ(std::filesystem::canonical(folder.Path()), std::filesystem::current_path());
    // The working folder is shared by the whole process, so it is put back before the temporary
    // folder object goes out of scope. The checks above are EXPECTs, which let the test run on to
    // this line when one fails.
    std::filesystem::current_path(before);
}

TEST(Win32Shell, ModuleFileNameIsTheProgramsPathCutToTheBuffer)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_GT(program.size(), 4u);
    char buffer[PATH_MAX] = {};
    EXPECT_EQ(program.size(), GetModuleFileNameA(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(program, buffer);

    // Five bytes hold four characters and the terminator, and the answer is the four copied, not
    // the buffer's size. The 'x' filling means the terminator has to come from the call.
    char shortBuffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(4u, GetModuleFileNameA(nullptr, shortBuffer, sizeof shortBuffer));
    EXPECT_EQ(program.substr(0, 4), shortBuffer);
    char oneByte[1] = {'x'};
    EXPECT_EQ(0u, GetModuleFileNameA(nullptr, oneByte, 1));
    EXPECT_EQ('\0', oneByte[0]) << "an empty name, terminated";
    EXPECT_EQ(0u, GetModuleFileNameA(nullptr, buffer, 0));
    EXPECT_EQ(0u, GetModuleFileNameA(nullptr, nullptr, sizeof buffer));
}

TEST(Win32Shell, UserDataFolderComesFromAnAbsoluteDataHomeElseTheHomeFolder)
{
    // An absolute data home wins and loses its trailing slashes; a relative one such as "data" is
    // passed over for ".local/share" under HOME. With HOME relative too, as "home/p", there is no
    // folder to name.
    const struct
    {
        const char* dataHome; // null: not set
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/p", "/data/selvan"},
        {"/data//", "/home/p", "/data/selvan"},
        {"data", "/home/p", "/home/p/.local/share/selvan"},
        {"", "/home/p", "/home/p/.local/share/selvan"},
        {nullptr, "/home/p", "/home/p/.local/share/selvan"},
        {nullptr, "home/p", ""},
        {"data", "", ""},
        {nullptr, nullptr, ""},
    };
    ScopedVariable dataHome("XDG_DATA_HOME", nullptr);
    ScopedVariable home("HOME", nullptr);
    for (const auto& c : cases)
    {
        dataHome.Set(c.dataHome);
        home.Set(c.home);
        EXPECT_EQ(c.expected, PlatUserDataFolder("selvan", false))
            << (c.dataHome == nullptr ? "(none)" : c.dataHome) << " "
            << (c.home == nullptr ? "(none)" : c.home);
    }
}

TEST(Win32Shell, UserDataFolderIsMadeWithItsParentsOrIsEmptyWhenItCannotBe)
{
    const TempFolder folder;
    ScopedVariable dataHome("XDG_DATA_HOME", (folder / "x/y").c_str());
    EXPECT_EQ(folder / "x/y/selvan", PlatUserDataFolder("selvan", true));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "x/y/selvan"));
    EXPECT_EQ(folder / "x/y/selvan", PlatUserDataFolder("selvan", true)) << "made already";

    WriteBytes(folder / "file", "x");
    dataHome.Set((folder / "file").c_str());
    EXPECT_EQ("", PlatUserDataFolder("selvan", true)) << "a file stands in a parent's place";
    dataHome.Set(folder.Path().c_str());
    WriteBytes(folder / "taken", "x");
    EXPECT_EQ("", PlatUserDataFolder("taken", true)) << "a file stands in the folder's place";
    // With false the path is only put together: the file that made the call above fail does not
    // matter here.
    EXPECT_EQ(folder / "taken", PlatUserDataFolder("taken", false)) << "not made: only named";
}

// The count moves with every call, whether video runs or not; SDL shows the cursor exactly while
// the count is 0 or more.
TEST(Win32Shell, CursorShowsWhileItsDisplayCountIsZeroOrMore)
{
    // SDL reads this variable when video starts, so it must be set before SDL_InitSubSystem.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    // The count is the process's; the steps are measured from where it stands.
    const int start = ShowCursor(1) - 1;
    // Takes back the step of the probing call above, so the count stands at start again.
    ShowCursor(0);
    // The steps go below zero and above it and end at 0 from the start, so the process's count is
    // left as it was found.
    const struct
    {
        BOOL show;
        int count; // from the start
    } steps[] = {
        {0, -1}, {0, -2}, {1, -1}, {1, 0}, {1, 1}, {0, 0}, {0, -1}, {1, 0},
    };
    for (const auto& step : steps)
    {
        const int count = ShowCursor(step.show);
        EXPECT_EQ(start + step.count, count) << "show " << step.show;
        EXPECT_EQ(count >= 0 ? SDL_ENABLE : SDL_DISABLE, SDL_ShowCursor(SDL_QUERY))
            << "count " << count;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Win32Shell, WindowIconNeedsAnSDLWindowAndTexels)
{
    const uint32_t texels[4] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0x80FF0000};
    win32test::ResetWindows();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "IconWindow";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    const HWND window = CreateWindowExA(0, "IconWindow", "", WS_POPUP, 0, 0, 32, 32, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    const HWND child = CreateWindowExA(0, "IconWindow", "", WS_CHILD, 0, 0, 8, 8, window, nullptr,
                                       nullptr, nullptr);
    // One good call, then one fault at a time: a child, which has no SDL window of its own, no
    // window at all, an empty side, and no texels.
    const struct
    {
        HWND window;
        uint32_t width;
        uint32_t height;
        const uint32_t* texels;
        BOOL expected;
    } cases[] = {
        {window, 2, 2, texels, 1}, {child, 2, 2, texels, 0},  {nullptr, 2, 2, texels, 0},
        {window, 0, 2, texels, 0}, {window, 2, 0, texels, 0}, {window, 2, 2, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, PlatSetWindowIcon(c.window, c.width, c.height, c.texels))
            << c.width << " x " << c.height;
    }
    // The reset also drops the registered class, so the class must be registered again before a
    // headless window can be made from it.
    win32test::ResetWindows();
    win32test::SetHeadless(true);
    ASSERT_NE(0, RegisterClassA(&windowClass));
    const HWND headless = CreateWindowExA(0, "IconWindow", "", WS_POPUP, 0, 0, 32, 32, nullptr,
                                          nullptr, nullptr, nullptr);
    EXPECT_EQ(0, PlatSetWindowIcon(headless, 2, 2, texels)) << "no SDL window";
    win32test::ResetWindows();
}

TEST(Win32Shell, CursorImageNeedsVideoAndTexels)
{
    const uint32_t texels[4] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0x80FF0000};
    // Relies on earlier tests in the same process having shut video down; the refusal below would
    // otherwise not be due to missing video.
    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_EQ(0, PlatSetCursorImage(2, 2, texels, 0, 0)) << "no video";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    // The last width is 536870912. At 4 bytes a texel a row takes 2147483648 bytes, one more than
    // an int holds, so the call must refuse it before reading: the array has only four texels.
    const struct
    {
        uint32_t width;
        uint32_t height;
        const uint32_t* texels;
    } refused[] = {
        {0, 2, texels},
        {2, 0, texels},
        {2, 2, nullptr},
        {INT_MAX / 4 + 1u, 1, texels},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(0, PlatSetCursorImage(c.width, c.height, c.texels, 0, 0))
            << c.width << " x " << c.height;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace
