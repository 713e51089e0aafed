// A folder on the disk seen as an archive: loose files beside the pack archives. The full path of a
// file is the folder, a "/" and the file name; letter case is resolved as the platform layer does
// (exact name first, then a match that ignores case). The folder listings read for the second are
// kept while the folders stay unchanged, so a lookup in a folder of many files stays cheap.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PVFS.h"
#include "crt/PFileName.h"

struct DirEntry
{
    static constexpr uint32_t NAME_SIZE = 256;

    // name must have fewer than NAME_SIZE bytes.
    explicit DirEntry(const char* entryName);
    ~DirEntry();
    DirEntry(const DirEntry&) = delete;
    DirEntry& operator=(const DirEntry&) = delete;

    char name[NAME_SIZE]; // exactly as the caller passed it
    uint32_t size = 0;
    uint8_t* data = nullptr; // new[], owned; null when reading the file failed
};

class PArchiveDIR : public PArchiveBase
{
public:
    // Always opened, whether or not the folder exists.
    explicit PArchiveDIR(const char* path);
    ~PArchiveDIR() override;

    int Find(const char* name) override;
    // A file whose length cannot be read, that is larger than 32 bits can count or that cannot be
    // read whole is a failed load: 0 is returned and buffer and size stay untouched.
    int Load(const char* name, uint8_t** buffer, uint32_t* size) override;
    void PreloadAll(PProgressIndicator* indicator) override;
    // Caches the file once; later calls for the same name do nothing, even when it failed. A name
    // the cache record cannot hold is not cached.
    void PreloadFile(const char* name) override;
    // The cached block, or null and size 0 for a file that could not be read.
    void GetBuffer(const char* name, uint8_t** buffer, uint32_t* size) override;

private:
    PString FullPath(const char* name) const;
    DirEntry* Cached(const char* name);

    PArraySTL<DirEntry*> m_cache; // owns the entries
    crt::FolderListings m_listings;
};
