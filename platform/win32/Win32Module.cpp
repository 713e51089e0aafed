#include "win32/Win32Module.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

// The program's own module: a record whose address is the handle.
struct PlatModule
{
};

namespace
{
constexpr char WINDOWS_SUFFIX[] = ".dll";
constexpr size_t WINDOWS_SUFFIX_LENGTH = sizeof WINDOWS_SUFFIX - 1;
constexpr char LIBRARY_SUFFIX[] = ".so";
// A name pointer below this is an ordinal, not a name.
constexpr uintptr_t FIRST_NAME_ADDRESS = 0x10000;

PlatModule gProgram;

// Each library handle dlopen gave, with the number of LoadLibraryA calls not yet freed: a handle
// is closed at most as often as it was opened, so a stray FreeLibrary fails instead of unloading
// a library somebody else still uses.
std::map<void*, unsigned> gLoads;

// The folder of the running program, without the last '/'; "" when it cannot be read.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
    {
        return "";
    }
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}
} // namespace

const char* PlatLibraryPath(const char* fileName, char* buffer, unsigned size)
{
    if (buffer == nullptr || size == 0)
    {
        return "";
    }
    buffer[0] = '\0';
    // Only a bare name is looked up: a folder in it would reach outside the program's folder.
    if (fileName == nullptr || fileName[0] == '\0' || std::strpbrk(fileName, "/\\") != nullptr)
    {
        return "";
    }
    std::string name = fileName;
    if (name.size() >= WINDOWS_SUFFIX_LENGTH &&
        strcasecmp(name.c_str() + name.size() - WINDOWS_SUFFIX_LENGTH, WINDOWS_SUFFIX) == 0)
    {
        name.resize(name.size() - WINDOWS_SUFFIX_LENGTH);
    }
    const std::string folder = ProgramFolder();
    if (folder.empty())
    {
        return "";
    }
    const std::string path = folder + "/" + name + LIBRARY_SUFFIX;
    if (path.size() >= size)
    {
        return "";
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

HMODULE GetModuleHandleA(const char* name)
{
    return name == nullptr ? &gProgram : nullptr;
}

HMODULE LoadLibraryA(const char* fileName)
{
    char buffer[PATH_MAX];
    const char* const path = PlatLibraryPath(fileName, buffer, sizeof buffer);
    if (path[0] == '\0')
    {
        return nullptr;
    }
    void* const library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        return nullptr;
    }
    ++gLoads[library];
    return reinterpret_cast<HMODULE>(library);
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr || reinterpret_cast<uintptr_t>(name) < FIRST_NAME_ADDRESS)
    {
        return nullptr;
    }
    void* library = RTLD_DEFAULT;
    if (module != &gProgram)
    {
        library = reinterpret_cast<void*>(module);
        if (gLoads.find(library) == gLoads.end())
        {
            return nullptr;
        }
    }
    return reinterpret_cast<FARPROC>(dlsym(library, name));
}

BOOL FreeLibrary(HMODULE module)
{
    const auto at = gLoads.find(reinterpret_cast<void*>(module));
    if (at == gLoads.end() || dlclose(at->first) != 0)
    {
        return 0;
    }
    if (--at->second == 0)
    {
        gLoads.erase(at);
    }
    return 1;
}
