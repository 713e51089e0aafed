// How the mesh readers reach their files: a name is looked up in the virtual file system first
// and read from the disk when no archive holds it (LoadFromVFSOrDisk); the text readers take a
// disk file whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PSerializer;

namespace PMeshFiles
{
// Reads a disk file whole into text; false when it cannot be opened or read.
bool ReadDiskFile(const char* path, std::string& text);

// ReadFileSerializer with the mesh readers' error: "Damaged mesh file \"path\"" when the file's
// size cannot be learned.
void ReadDiskSerializer(const char* path,
                        const std::function<void(PSerializer& serializer, uint32_t size)>& read);

// A binary mesh file by name: from the virtual file system when an archive holds it (through a
// memory serializer), else from the disk (ReadDiskSerializer); the exceptions of both.
void LoadBinaryNamed(const char* name,
                     const std::function<void(PSerializer& serializer, uint32_t size)>& read);

// Throws PException "Damaged mesh file \"source\"", followed by ": reason" when there is one.
[[noreturn]] void ThrowDamaged(const char* source, const char* reason = nullptr);
} // namespace PMeshFiles
