/*
 * Finds a texture by name in the manager's list or loads it on a miss. Loading picks the source,
 * has the renderer's decoder make the texture, and registers the result, so that later calls with
 * the name find it.
 */
#include "Core/PTexture.h"

#include <memory>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PVFS.h"

namespace
{
// The caller passes its own __LINE__, so the exception names the place of the failure and not this
// helper.
[[noreturn]] void ThrowNamed(const char* format, const char* name, uint32_t line)
{
    PString message;
    message.Format(format, name);
    throw PException(0, message, line, __FILE__);
}
} // namespace

PTexture* PTextureMgr::ForceFind(const char* name, uint32_t flags)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    PBaseItem* const found = FindItem(name);
    if (found != nullptr)
    {
        // The cast relies on the list holding nothing but textures.
        return static_cast<PTexture*>(found);
    }
    return Load(name, flags);
}

PTexture* PTextureMgr::Load(const char* name, uint32_t flags)
{
    PTexture* texture = nullptr;
    PVFSMgr* const vfs = PCore::GetInstance().GetVFSMgr();
    // A name found in the virtual file system wins over a disk file of the same name.
    if (vfs != nullptr && vfs->Find(name) != nullptr)
    {
        uint8_t* block = nullptr;
        uint32_t size = 0;
        vfs->Load(name, &block, &size);
        // Freed after decoding, also when the decoder throws.
        const std::unique_ptr<uint8_t[]> owned(block);
        if (owned == nullptr)
        {
            ThrowNamed("VFS error: Couldn't load sprite \"%s\"", name, __LINE__);
        }
        texture = LoadFromMemory(name, owned.get(), size, flags);
    }
    else
    {
        texture = LoadFromFile(name, flags);
    }
    if (texture == nullptr)
    {
        ThrowNamed("Couldn't load texture: \"%s\"", name, __LINE__);
    }
    // Registered last: a load that throws leaves no entry behind, and the next ForceFind tries
    // again.
    AddItem(texture, name);
    return texture;
}
