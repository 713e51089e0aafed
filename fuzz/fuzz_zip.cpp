// The ZIP reader over damaged files: every member the central directory lists is looked up and
// loaded.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unzip.h>
#include <vector>

#include "Core/PArchiveZIP.h"
#include "FuzzFile.h"

namespace
{
// The input as a file for minizip, read in place: the names to ask for cost no file reads.
struct MemoryZip
{
    const uint8_t* data;
    size_t size;
    size_t at;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int)
{
    static_cast<MemoryZip*>(opaque)->at = 0;
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* zip = static_cast<MemoryZip*>(stream);
    const size_t count = std::min<size_t>(size, zip->size - zip->at);
    std::memcpy(buffer, zip->data + zip->at, count);
    zip->at += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<long>(static_cast<MemoryZip*>(stream)->at);
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, uLong offset, int origin)
{
    auto* zip = static_cast<MemoryZip*>(stream);
    const size_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? zip->at
                        : origin == ZLIB_FILEFUNC_SEEK_END ? zip->size
                                                           : 0;
    if (offset > zip->size - base)
    {
        return -1;
    }
    zip->at = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf)
{
    return 0;
}

// The member names as the central directory gives them (at most a few).
std::vector<std::string> ListNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    MemoryZip memory{data, size, 0};
    zlib_filefunc_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                SeekMemory, CloseMemory, ErrorMemory, &memory};
    unzFile zip = unzOpen2("input", &functions);
    if (zip == nullptr)
    {
        return names;
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && names.size() < 16;
         status = unzGoToNextFile(zip))
    {
        // minizip fills the record whether or not it is wanted: it must not be null.
        unz_file_info info{};
        char name[256] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) ==
            UNZ_OK)
        {
            names.emplace_back(name);
        }
    }
    unzClose(zip);
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* const path = FuzzInputFile(".zip", data, size);
    if (path == nullptr)
    {
        return 0;
    }
    std::vector<std::string> names = ListNames(data, size);
    names.emplace_back("missing");
    PArchiveZIP archive(path);
    for (const std::string& name : names)
    {
        uint8_t* buffer = nullptr;
        uint32_t loaded = 0;
        archive.Find(name.c_str());
        if (archive.Load(name.c_str(), &buffer, &loaded) != 0)
        {
            const std::unique_ptr<uint8_t[]> block(buffer);
            volatile uint8_t sink = loaded > 0 ? block[loaded - 1] : 0;
            (void)sink;
        }
    }
    return 0;
}
