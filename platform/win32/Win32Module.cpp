#include "win32/Win32Module.h"
#include "win32/Win32Helpers.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The program's own module: a record whose address is the handle.
struct PlatModule
{
};

namespace
{
constexpr char WINDOWS_SUFFIX[] = ".dll";
constexpr size_t WINDOWS_SUFFIX_LENGTH = sizeof WINDOWS_SUFFIX - 1;
constexpr char LIBRARY_SUFFIX[] = ".so";

PlatModule gProgram;

// What an ELF file must say to be loaded into this process.
constexpr unsigned char THIS_CLASS = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char THIS_BYTE_ORDER =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr unsigned THIS_MACHINE = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned THIS_MACHINE = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned THIS_MACHINE = EM_386;
#elif defined(__arm__)
constexpr unsigned THIS_MACHINE = EM_ARM;
#elif defined(__riscv)
constexpr unsigned THIS_MACHINE = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned THIS_MACHINE = EM_PPC64;
#else
#error "the ELF machine code of this processor is not known"
#endif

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

// Reads exactly size bytes at offset; false on an error or the file's end.
bool ReadAt(int fd, void* data, uint64_t size, uint64_t offset)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0)
    {
        const ssize_t n = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        bytes += n;
        size -= static_cast<uint64_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Whether count entries of entrySize bytes from offset on lie inside a file of fileSize bytes.
bool TableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t fileSize)
{
    return offset <= fileSize && count * entrySize <= fileSize - offset;
}

// Whether the open file is a shared library of this machine whose header tables and segments all
// lie inside it. The loader maps a library without such checks, and touching a mapped page past a
// file's end kills the process (SIGBUS): a library cut short must be refused here.
bool IsWholeLibrary(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        return false;
    }
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    ElfW(Ehdr) header;
    if (fileSize < sizeof header || !ReadAt(fd, &header, sizeof header, 0))
    {
        return false;
    }
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != THIS_CLASS || header.e_ident[EI_DATA] != THIS_BYTE_ORDER ||
        header.e_ident[EI_VERSION] != EV_CURRENT || header.e_type != ET_DYN ||
        header.e_machine != THIS_MACHINE || header.e_version != EV_CURRENT ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        header.e_phnum == PN_XNUM ||
        !TableFits(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), fileSize))
    {
        return false;
    }
    // A section table is optional; with more than 0xff00 sections its count is held in the
    // first entry, which must still be there.
    if (header.e_shoff != 0 && (header.e_shentsize != sizeof(ElfW(Shdr)) ||
                                !TableFits(header.e_shoff, header.e_shnum == 0 ? 1 : header.e_shnum,
                                           sizeof(ElfW(Shdr)), fileSize)))
    {
        return false;
    }
    // At most 65,534 entries, and the table fits in the file: the size is bounded by both.
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
    {
        return false;
    }
    for (const auto& segment : segments)
    {
        if (!TableFits(segment.p_offset, 1, segment.p_filesz, fileSize))
        {
            return false;
        }
    }
    return true;
}

// Whether the file at path may be handed to the loader. Only a regular file is opened at all: a
// pipe named like a library would block the opening read for ever.
bool IsLoadableFile(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
    {
        return false;
    }
    // Non-blocking as well, should the name be swapped for a pipe between the two looks.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    const bool whole = IsWholeLibrary(fd);
    close(fd);
    return whole;
}

// Whether symbol is defined in library itself: a look-up through a handle also searches the
// libraries it depends on, and their exports are not the library's own.
bool IsOwnSymbol(void* library, void* symbol)
{
    link_map* own = nullptr;
    link_map* owner = nullptr;
    Dl_info info;
    return dlinfo(library, RTLD_DI_LINKMAP, &own) == 0 &&
           dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 &&
           owner != nullptr && owner == own;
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
    if (path[0] == '\0' || !IsLoadableFile(path))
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
    if (module == nullptr || reinterpret_cast<uintptr_t>(name) < win32::FIRST_NAME_ADDRESS)
    {
        return nullptr;
    }
    if (module == &gProgram)
    {
        return reinterpret_cast<FARPROC>(dlsym(RTLD_DEFAULT, name));
    }
    void* const library = reinterpret_cast<void*>(module);
    if (gLoads.find(library) == gLoads.end())
    {
        return nullptr;
    }
    void* const symbol = dlsym(library, name);
    if (symbol == nullptr || !IsOwnSymbol(library, symbol))
    {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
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
