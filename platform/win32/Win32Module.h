// Modules and libraries. A library name the engine asks for ("QelD3D81.dll") is looked up as
// "QelD3D81.so" in the folder of the running program, never in the current folder or on a search
// path.
#pragma once

#include "win32/Win32Window.h"

using FARPROC = void (*)();

// The program's own module for a null name; null for any other name.
HMODULE GetModuleHandleA(const char* name);
// Loads the library; null when the name holds a folder, the file is missing or cannot be loaded.
// Loading the same library again counts up its use; each load needs its FreeLibrary.
HMODULE LoadLibraryA(const char* fileName);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

// The file a library name maps to ("" when the name is refused).
const char* PlatLibraryPath(const char* fileName, char* buffer, unsigned size);
