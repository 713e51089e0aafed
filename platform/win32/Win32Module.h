// Modules and libraries. A library name the engine asks for ("QelD3D81.dll") is looked up as
// "QelD3D81.so" in the folder of the running program, never in the current folder or on a search
// path.
#pragma once

#include "win32/Win32Window.h"

using FARPROC = void (*)();

// The program's own module for a null name; null for any other name.
HMODULE GetModuleHandleA(const char* name);
// Loads the library; null when the name holds a folder, the file is missing or cannot be loaded.
// Only a regular file that holds a whole shared library of this machine reaches the loader: a
// pipe, a device or a file cut short is refused without being loaded.
// Loading the same library again counts up its use; each load needs its FreeLibrary.
HMODULE LoadLibraryA(const char* fileName);
// The exported function of that name; null when the module is not loaded or has none. Only the
// library's own exports count, not those of the libraries it links. The program's own module
// finds names of the program and every library loaded into it.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Drops one use of a loaded library. Fails (0) for the program's own module and for a module that
// is not loaded (or already freed as often as it was loaded).
BOOL FreeLibrary(HMODULE module);

// The file a library name maps to, written into buffer: "<program folder>/<name>.so", where a
// ".dll" ending (in any case) is replaced. Returns "" when the name is null, empty or holds a
// slash or a backslash, or when the path does not fit in size bytes.
const char* PlatLibraryPath(const char* fileName, char* buffer, unsigned size);
