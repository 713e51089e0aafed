// A ZIP file seen as an archive, read through minizip. Member names are compared exactly; nothing
// is held in memory between calls, so GetBuffer hands out nothing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Core/PVFS.h"

class PArchiveZIP : public PArchiveBase
{
public:
    // Opened when the ZIP file could be opened; never throws.
    explicit PArchiveZIP(const char* path);
    ~PArchiveZIP() override;

    int Find(const char* name) override;
    // A member that cannot be inflated whole and intact (a short read, a data or CRC error, or a
    // size the file cannot hold) is a failed load: buffer null, result 0.
    int Load(const char* name, uint8_t** buffer, uint32_t* size) override;
    void PreloadAll(PProgressIndicator* indicator) override;
    void PreloadFile(const char* name) override;
    void GetBuffer(const char* name, uint8_t** buffer, uint32_t* size) override;

private:
    // Where a member's record lies in the central directory.
    struct MemberPos
    {
        uint64_t directoryOffset;
        uint64_t index;
    };

    // Moves the handle to the first member of that name; false when there is none.
    bool Locate(const char* name);

    void* m_handle = nullptr; // minizip's unzFile, null when opening failed
    uint64_t m_fileSize = 0;
    // The first member of each name, read once at opening: minizip would otherwise walk the
    // central directory on the disk for every lookup.
    std::unordered_map<std::string, MemberPos> m_members;
};
