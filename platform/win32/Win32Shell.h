// The shell services the game program uses: the cursor's visibility and image, the window icon,
// file attributes, folders, the program's own path and the player's data folder.
#pragma once

#include <cstdint>
#include <string>

#include "win32/Win32Window.h"

// Each call moves a display counter up (show) or down; the cursor shows while it is 0 or more.
// Returns the new count. The count lives even without video; SDL hears of it once video runs.
int ShowCursor(BOOL show);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else that exists
// (names found regardless of letter case), INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesA(const char* path);
// Creates one folder; 0 when it exists already or cannot be made.
BOOL CreateDirectoryA(const char* path, void* security);
BOOL SetCurrentDirectoryA(const char* path);
// The running program's full path (the module argument is ignored: the program has one);
// returns the length copied, 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// The folder the player's files go in: $XDG_DATA_HOME/<application>, else
// ~/.local/share/<application>; with create, made (with its parents) when missing. Empty when
// neither variable gives an absolute path, or when it cannot be made. No trailing slash.
std::string PlatUserDataFolder(const char* application, bool create);

// Images as 32-bit texels, 0xAARRGGBB, rows top first.
// The window's icon; 0 for a window without an SDL window (headless or a child).
BOOL PlatSetWindowIcon(HWND window, uint32_t width, uint32_t height, const uint32_t* texels);
// The mouse cursor of every window of the program, with its hot spot; 0 while video is off.
BOOL PlatSetCursorImage(uint32_t width, uint32_t height, const uint32_t* texels, int hotX,
                        int hotY);
