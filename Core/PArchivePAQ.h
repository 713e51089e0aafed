// The pack archive ".paq": many named members stored uncompressed behind a directory of
// fixed-size records. Member names are compared without regard to the case of ASCII letters.
//
// Layout (integers unsigned 32-bit little-endian, offsets from the start of the file):
//   header, 16 bytes: "PQ", version byte 1, reserved byte 0, reserved 32-bit,
//                     entry count, directory offset
//   directory: entry count records of 264 bytes: the name (zero-terminated within 256 bytes),
//              the member's size, the member's offset
//   member data: anywhere in the file, size bytes from the member's offset
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <unordered_map>

#include "Core/PArraySTL.h"
#include "Core/PVFS.h"

struct PaqEntry
{
    static constexpr uint32_t NAME_SIZE = 256;

    PaqEntry(const char* entryName, uint32_t entrySize, uint32_t entryOffset);
    ~PaqEntry();
    PaqEntry(const PaqEntry&) = delete;
    PaqEntry& operator=(const PaqEntry&) = delete;

    char name[NAME_SIZE]; // lower-cased, zero-terminated
    uint32_t size;
    uint32_t offset;
    uint8_t* data; // the preloaded member (new[]), owned; null while the member is on disk only
};

class PArchivePAQ : public PArchiveBase
{
public:
    static constexpr uint32_t HEADER_SIZE = 16;
    static constexpr uint32_t ENTRY_SIZE = 264;

    // Opens the pack at path. A file that cannot be opened (or is a folder, a pipe or a device)
    // leaves the archive unopened; a file
    // that is no valid pack (wrong signature, or a directory or member that does not lie inside
    // the file, or two members that share bytes) throws PException
    // "Invalid PAQ archive file: \"path\"". Members never overlap, so everything preloaded
    // together never exceeds the file's size.
    explicit PArchivePAQ(const char* path);
    ~PArchivePAQ() override;

    int Find(const char* name) override;
    // A member that cannot be read whole is a failed load: the buffer is set to null and 0 is
    // returned.
    int Load(const char* name, uint8_t** buffer, uint32_t* size) override;
    void PreloadAll(PProgressIndicator* indicator) override;
    void PreloadFile(const char* name) override;
    void GetBuffer(const char* name, uint8_t** buffer, uint32_t* size) override;

    // The bytes of all members held in memory, at most the size of the file.
    uint64_t GetPreloadedBytes() const { return m_preloadedBytes; }

private:
    // The first entry whose name equals name lower-cased, else null.
    PaqEntry* Lookup(const char* name);
    // Reads the entry's bytes into block; false when they cannot all be read.
    bool ReadMember(const PaqEntry& entry, uint8_t* block);
    // Reads the entry into its data; false (data left null) when that fails.
    bool Preload(PaqEntry& entry);
    void ReadDirectory(const char* path);

    std::ifstream m_file;
    uint8_t m_header[HEADER_SIZE];
    PArraySTL<PaqEntry*> m_directory; // owns the entries
    // The position in the directory of the first entry of each name, so that a lookup does not
    // walk the whole directory.
    std::unordered_map<std::string, uint32_t> m_firstByName;
    uint64_t m_preloadedBytes = 0;
};
