/*
 * Carries out cursor, icon, file and folder calls through SDL and POSIX. The cursor's display
 * count and current custom image are process-wide, while the other calls keep no state here. Icon
 * and cursor images both pass through a temporary surface that borrows the caller's texels and is
 * freed before the call returns. Of the path calls, only GetFileAttributesA resolves its name
 * through crt::ResolveFileName; the others hand theirs to the system as given.
 */
#include "win32/Win32Shell.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "crt/PFileName.h"

namespace
{
int gCursorCount = 0;
// Owned here; null until the first image is set, then replaced by PlatSetCursorImage.
SDL_Cursor* gCursor = nullptr;

// Texels 0xAARRGGBB in an SDL surface that borrows them.
SDL_Surface* WrapTexels(uint32_t width, uint32_t height, const uint32_t* texels)
{
    // SDL takes sizes and the row length as int, and a row is width * 4 bytes, hence the tighter
    // limit on width.
    if (width == 0 || height == 0 || texels == nullptr || width > INT_MAX / 4 || height > INT_MAX)
    {
        return nullptr;
    }
    // SDL does not copy these pixels, so the surface must be freed while the texels are still
    // valid.
    return SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(texels), static_cast<int>(width),
                                    static_cast<int>(height), 32, static_cast<int>(width * 4),
                                    0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
}

// Makes each parent in turn, then the folder itself: "/a/b/c" makes "/a", "/a/b" and "/a/b/c". The
// search starts at 1 to skip the leading slash.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
    {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
        {
            return false;
        }
    }
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    {
        return false;
    }
    struct stat info
    {
    };
    // EEXIST is also what mkdir reports when a plain file has the name, so the result is checked
    // to be a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

int ShowCursor(BOOL show)
{
    gCursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        // Passes the resulting state, not the step: a count of 0 shows the cursor, -1 hides it,
        // and two hides need two shows.
        SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return gCursorCount;
}

DWORD GetFileAttributesA(const char* path)
{
    if (path == nullptr || *path == '\0')
    {
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string resolved = crt::ResolveFileName(path);
    struct stat info
    {
    };
    if (stat(resolved.c_str(), &info) != 0)
    {
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryA(const char* path, void* /*security*/)
{
    return path != nullptr && mkdir(path, 0755) == 0 ? 1 : 0;
}

BOOL SetCurrentDirectoryA(const char* path)
{
    return path != nullptr && chdir(path) == 0 ? 1 : 0;
}

DWORD GetModuleFileNameA(HMODULE /*module*/, char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
    {
        return 0;
    }
    // readlink adds no terminator, so one byte is kept back for it. A longer path is cut to size -
    // 1 characters.
    const ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
    if (length <= 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

std::string PlatUserDataFolder(const char* application, bool create)
{
    std::string folder;
    const char* const dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored as if unset, and HOME is tried instead.
    if (dataHome != nullptr && dataHome[0] == '/')
    {
        folder = dataHome;
    }
    else
    {
        const char* const home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
        {
            return std::string();
        }
        folder = std::string(home) + "/.local/share";
    }
    // Drops trailing slashes so that the join adds just one: "/data//" becomes "/data".
    while (folder.size() > 1 && folder.back() == '/')
    {
        folder.pop_back();
    }
    folder += '/';
    folder += application;
    // Without create the path is returned whether or not the folder exists.
    return !create || MakeFolders(folder) ? folder : std::string();
}

BOOL PlatSetWindowIcon(HWND window, uint32_t width, uint32_t height, const uint32_t* texels)
{
    SDL_Window* const sdl = PlatGetSDLWindow(window);
    if (sdl == nullptr)
    {
        return 0;
    }
    SDL_Surface* const surface = WrapTexels(width, height, texels);
    if (surface == nullptr)
    {
        return 0;
    }
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_SetWindowIcon(sdl, surface);
    SDL_FreeSurface(surface);
    return 1;
}

BOOL PlatSetCursorImage(uint32_t width, uint32_t height, const uint32_t* texels, int hotX, int hotY)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return 0;
    }
    SDL_Surface* const surface = WrapTexels(width, height, texels);
    if (surface == nullptr)
    {
        return 0;
    }
    SDL_Cursor* const cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
    {
        return 0;
    }
    // The new cursor becomes active before the old one is freed, because freeing the active cursor
    // makes SDL fall back to its default. A failure above leaves the earlier image in place.
    SDL_SetCursor(cursor);
    if (gCursor != nullptr)
    {
        SDL_FreeCursor(gCursor);
    }
    gCursor = cursor;
    return 1;
}
