// The ZIP reader over damaged files: every member the central directory lists is looked up and
// loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <unzip.h>
#include <vector>

#include "Core/PArchiveZIP.h"
#include "FuzzFile.h"

namespace
{
// The member names as the central directory gives them (at most a few).
std::vector<std::string> ListNames(const char* path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen(path);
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
    std::vector<std::string> names = ListNames(path);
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
