// How the mesh readers reach their files: a name is looked up in the virtual file system first
// and read from the disk when no archive holds it; the text readers take a disk file whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace PMeshFiles
{
// When an archive of the engine's virtual file system holds name, hands its bytes to fromBlock
// (the block is freed afterwards); else calls fromDisk. Throws PException "VFS error: Couldn't
// load <what> \"name\"" when an archive lists the name but yields no data.
void LoadNamed(const char* name, const char* what,
               const std::function<void(const uint8_t* data, uint32_t size)>& fromBlock,
               const std::function<void()>& fromDisk);

// Reads a disk file whole into text; false when it cannot be opened or read.
bool ReadDiskFile(const char* path, std::string& text);
} // namespace PMeshFiles
