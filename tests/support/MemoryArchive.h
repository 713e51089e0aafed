// An archive for tests that serves files from memory, counts its loads and can list a file whose
// data it then fails to deliver.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "Core/PVFS.h"

class MemoryArchive : public PArchiveBase
{
public:
    // Listed, but Load delivers no block.
    static constexpr const char* NO_DATA = "\x01no data";

    void Put(const std::string& name, const std::string& bytes) { files[name] = bytes; }

    int Find(const char* name) override { return files.count(name) != 0 ? 1 : 0; }
    int Load(const char* name, uint8_t** buffer, uint32_t* size) override
    {
        ++loads;
        const auto found = files.find(name);
        if (found == files.end() || found->second == NO_DATA)
        {
            return 0;
        }
        *buffer = new uint8_t[found->second.size() + 1];
        std::memcpy(*buffer, found->second.data(), found->second.size());
        if (size != nullptr)
        {
            *size = static_cast<uint32_t>(found->second.size());
        }
        return 1;
    }
    void PreloadAll(PProgressIndicator*) override {}
    void PreloadFile(const char*) override {}
    void GetBuffer(const char*, uint8_t**, uint32_t*) override {}

    std::map<std::string, std::string> files;
    int loads = 0;
};
