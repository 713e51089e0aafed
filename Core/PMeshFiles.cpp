/*
 * Brings the bytes of mesh files to the code that parses them, and words the error for a damaged
 * file. Text comes back whole in a string, while binary content goes to the caller's callback as a
 * serializer with its size. Archive blocks and disk files reach that callback in the same form, so
 * one parser serves both.
 */
#include "Core/PMeshFiles.h"

#include <cstdio>
#include <memory>

#include "Core/PException.h"
#include "Core/PSerializer.h"
#include "Core/PVFS.h"
#include "crt/PFileName.h"

namespace PMeshFiles
{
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
    // A short read is not yet the end: the loop runs until fread returns 0, which it does at the
    // end of the file and on an error alike. Only ferror afterwards tells the two apart.
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    {
        text.append(chunk, got);
    }
    return std::ferror(file.get()) == 0;
}

void ReadDiskSerializer(const char* path,
                        const std::function<void(PSerializer& serializer, uint32_t size)>& read)
{
    ReadFileSerializer(path, read, [&] { ThrowDamaged(path != nullptr ? path : ""); });
}

void LoadBinaryNamed(const char* name,
                     const std::function<void(PSerializer& serializer, uint32_t size)>& read)
{
    LoadFromVFSOrDisk(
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
