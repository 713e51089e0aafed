#include "Core/PMeshFiles.h"

#include <cstdio>
#include <memory>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PSerializer.h"
#include "Core/PVFS.h"
#include "crt/PFileName.h"

namespace PMeshFiles
{
void LoadNamed(const char* name, const char* what,
               const std::function<void(const uint8_t* data, uint32_t size)>& fromBlock,
               const std::function<void()>& fromDisk)
{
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
    const std::unique_ptr<uint8_t[]> owned(block);
    if (owned == nullptr)
    {
        PString message;
        message.Format("VFS error: Couldn't load %s \"%s\"", what, name);
        PTHROW(message);
    }
    fromBlock(owned.get(), size);
}

bool ReadDiskFile(const char* path, std::string& text)
{
    if (path == nullptr)
    {
        return false;
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> file(crt::OpenFile(path, "rb"), std::fclose);
    if (file == nullptr)
    {
        return false;
    }
    // The text grows with the bytes really read.
    text.clear();
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    {
        text.append(chunk, got);
    }
    return std::ferror(file.get()) == 0;
}

void ReadDiskSerializer(const char* path,
                        const std::function<void(PSerializer& serializer, uint32_t size)>& read)
{
    path = path != nullptr ? path : "";
    PStreamSerializer serializer(path, PSerializer::READ);
    if (!serializer.CanRead())
    {
        PString message;
        message.Format("Couldn't read file \"%s\"", path);
        PTHROW(message);
    }
    serializer.Seek(0, PSerializer::END);
    const int size = serializer.Tell();
    serializer.Seek(0, PSerializer::BEGIN);
    if (size < 0)
    {
        ThrowDamaged(path);
    }
    read(serializer, static_cast<uint32_t>(size));
}

void LoadBinaryNamed(const char* name,
                     const std::function<void(PSerializer& serializer, uint32_t size)>& read)
{
    LoadNamed(
        name, "mesh",
        [&](const uint8_t* data, uint32_t size)
        {
            PMemSerializer serializer(data, size, PSerializer::READ);
            read(serializer, size);
        },
        [&] { ReadDiskSerializer(name, read); });
}

void ThrowDamaged(const char* source, const char* reason)
{
    PString message;
    if (reason != nullptr)
    {
        message.Format("Damaged mesh file \"%s\": %s", source, reason);
    }
    else
    {
        message.Format("Damaged mesh file \"%s\"", source);
    }
    PTHROW(message);
}
} // namespace PMeshFiles
