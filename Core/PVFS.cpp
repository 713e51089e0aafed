/*
 * Finds files across an ordered list of archives and manages the lifetime of those archives.
 * Loading by file name goes through Find, so both agree on which archive serves a name, while
 * GetArchive and the calls built on it match the archive's own name instead. LoadFromVFSOrDisk
 * sits on top: it asks the engine's manager first and falls back to the disk when there is no
 * manager or no archive lists the name.
 */
#include "Core/PVFS.h"

#include <memory>

#include "Core/PCore.h"
#include "Core/PException.h"

PVFSMgr::~PVFSMgr()
{
    Destroy();
}

void PVFSMgr::AddArchive(PArchiveBase* archive)
{
    if (archive != nullptr)
    {
        Add(archive);
    }
}

PArchiveBase* PVFSMgr::Find(const char* name)
{
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        PArchiveBase* archive = (*this)[i];
        if (archive->Find(name) != 0)
        {
            return archive;
        }
    }
    return nullptr;
}

PArchiveBase* PVFSMgr::Load(const char* name, uint8_t** buffer, uint32_t* size)
{
    PArchiveBase* archive = Find(name);
    if (archive != nullptr)
    {
        // The result of the load is not passed on, so a caller learns of a failure from the
        // buffer, which it should set to null beforehand.
        archive->Load(name, buffer, size);
    }
    return archive;
}

PArchiveBase* PVFSMgr::GetArchive(const char* name)
{
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        PArchiveBase* archive = (*this)[i];
        if (archive->GetName() == name)
        {
            return archive;
        }
    }
    return nullptr;
}

void PVFSMgr::RemoveArchive(PArchiveBase* archive)
{
    // Deleting a pointer that the list does not hold would free something the caller still owns.
    const int32_t index = PArraySTL<PArchiveBase*>::Find(archive);
    if (archive == nullptr || index < 0)
    {
        return;
    }
    // The entry leaves the list before the delete, so the list never holds a dangling pointer.
    RemoveAt(static_cast<uint32_t>(index));
    delete archive;
}

void PVFSMgr::RemoveArchiveByName(const char* name)
{
    PArchiveBase* archive = GetArchive(name);
    if (archive != nullptr)
    {
        RemoveArchive(archive);
    }
}

void PVFSMgr::PreloadArchive(const char* name, PProgressIndicator* indicator)
{
    PArchiveBase* archive = GetArchive(name);
    if (archive != nullptr)
    {
        archive->PreloadAll(indicator);
    }
}

void PVFSMgr::PreloadAllArchives()
{
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        (*this)[i]->PreloadAll(nullptr);
    }
}

void PVFSMgr::Destroy()
{
    DeleteAll();
}

void LoadFromVFSOrDisk(const char* name, const char* what,
                       const std::function<void(const uint8_t* data, uint32_t size)>& fromBlock,
                       const std::function<void()>& fromDisk)
{
    // Handled before the search, so no archive is asked for a null name.
    if (name == nullptr)
    {
        fromDisk();
        return;
    }
    PVFSMgr* const vfs = PCore::GetInstance().GetVFSMgr();
    if (vfs == nullptr || vfs->Find(name) == nullptr)
    {
        fromDisk();
        return;
    }
    uint8_t* block = nullptr;
    uint32_t size = 0;
    vfs->Load(name, &block, &size);
    // Takes the block over at once, so it is freed even when fromBlock throws.
    const std::unique_ptr<uint8_t[]> owned(block);
    // A null block is the sign of a failed read. An empty file still has a block and reaches
    // fromBlock with size 0.
    if (owned == nullptr)
    {
        PString message;
        message.Format("VFS error: Couldn't load %s \"%s\"", what, name);
        PTHROW(message);
    }
    fromBlock(owned.get(), size);
}
