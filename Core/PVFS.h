// The virtual file system: read-only archives (pack files, ZIP files, plain folders) merged into
// one space of file names. The manager asks its archives in the order they were added; the first
// one that holds a name serves it.
#pragma once

#include <cstdint>
#include <functional>

#include "Core/PArraySTL.h"
#include "Core/PString.h"

class PProgressIndicator;

class PArchiveBase
{
public:
    virtual ~PArchiveBase() { m_opened = 0; }

    // 1 when the archive holds a file of that name, else 0.
    virtual int Find(const char* name) = 0;
    // Reads the whole file into a new block allocated with new[] that the caller frees with
    // delete[]; stores it through buffer and its length through size (when size is not null) and
    // returns 1. A file of length 0 still gets a block.
    virtual int Load(const char* name, uint8_t** buffer, uint32_t* size) = 0;
    // Reads every file into memory held by the archive, reporting to indicator when it is set.
    virtual void PreloadAll(PProgressIndicator* indicator) = 0;
    // Reads one file into memory held by the archive.
    virtual void PreloadFile(const char* name) = 0;
    // Hands out the archive's own copy of the file, valid until the archive is destroyed; the
    // caller must not free it. When no block can be handed out, buffer and size may stay
    // unchanged: callers set the buffer to null first and test it afterwards.
    virtual void GetBuffer(const char* name, uint8_t** buffer, uint32_t* size) = 0;

    const PString GetName() const { return m_name; }
    int IsArchiveOpened() const { return m_opened; }

protected:
    PArchiveBase() = default;
    PArchiveBase(const PArchiveBase&) = delete;
    PArchiveBase& operator=(const PArchiveBase&) = delete;

    PString m_name; // the path given to the derived constructor, unchanged
    int32_t m_opened = 0;
};

// Owns every archive in its list and deletes them when they are removed and when it is destroyed.
class PVFSMgr : public PArraySTL<PArchiveBase*>
{
public:
    PVFSMgr() = default;
    ~PVFSMgr();

    // The list's own search for a pointer stays reachable beside the search by file name.
    using PArraySTL<PArchiveBase*>::Find;

    // Appends the archive (lowest priority so far) and takes it over. A null archive is ignored.
    void AddArchive(PArchiveBase* archive);
    // The first archive that holds name, else null.
    PArchiveBase* Find(const char* name);
    // Loads name from the first archive that holds it and returns that archive whatever its load
    // gave; null, with buffer and size untouched, when no archive holds the name.
    PArchiveBase* Load(const char* name, uint8_t** buffer, uint32_t* size);
    // The first archive whose name equals name exactly, else null.
    PArchiveBase* GetArchive(const char* name);
    // Removes and deletes the archive when it is in the list; anything else is left alone.
    void RemoveArchive(PArchiveBase* archive);
    void RemoveArchiveByName(const char* name);
    void PreloadArchive(const char* name, PProgressIndicator* indicator);
    void PreloadAllArchives();
    void Destroy();
};

// When an archive of the engine's virtual file system holds name, hands its bytes to fromBlock
// (the block is freed afterwards); else calls fromDisk. Throws PException "VFS error: Couldn't
// load <what> \"name\"" when an archive lists the name but yields no data. A null name is read
// from the disk, where the disk reader decides what it means.
void LoadFromVFSOrDisk(const char* name, const char* what,
                       const std::function<void(const uint8_t* data, uint32_t size)>& fromBlock,
                       const std::function<void()>& fromDisk);
