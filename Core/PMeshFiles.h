// How the mesh readers reach their files: a name is looked up in the virtual file system first
// and read from the disk when no archive holds it; the text readers take a disk file whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PSerializer;

namespace PMeshFiles
{
// When an archive of the engine's virtual file system holds name, hands its bytes to fromBlock
// (the block is freed afterwards); else calls fromDisk. Throws PException "VFS error: Couldn't
// load <what> \"name\"" when an archive lists the name but yields no data. A null name is read
// from the disk as an empty path, which no file has.
void LoadNamed(const char* name, const char* what,
               const std::function<void(const uint8_t* data, uint32_t size)>& fromBlock,
               const std::function<void()>& fromDisk);

// Reads a disk file whole into text; false when it cannot be opened or read.
bool ReadDiskFile(const char* path, std::string& text);

// Opens a disk file for binary reading and hands the serializer, at the first byte, and the
// file's size to read. Throws PException "Couldn't read file \"path\"" when it cannot be read.
void ReadDiskSerializer(const char* path,
                        const std::function<void(PSerializer& serializer, uint32_t size)>& read);

// A binary mesh file by name: from the virtual file system when an archive holds it (through a
// memory serializer), else from the disk (ReadDiskSerializer); the exceptions of both.
void LoadBinaryNamed(const char* name,
                     const std::function<void(PSerializer& serializer, uint32_t size)>& read);

// Throws PException "Damaged mesh file \"source\"", followed by ": reason" when there is one.
[[noreturn]] void ThrowDamaged(const char* source, const char* reason = nullptr);
} // namespace PMeshFiles
