// The game's packs as the build wrote them beside the program, mounted in the order the program
// mounts them (high detail), and the bytes of a member.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Core/PArchivePAQ.h"
#include "Core/PVFS.h"
#include "tests/data/ArtPacks.h"

namespace datatest
{
inline std::string PackPath(const std::string& archive)
{
    return artpacks::BinFolder() + "/" + archive + ".paq";
}

// Every pack of the game; a pack that is missing leaves its archive unopened, so that the checks
// name the file that is not found.
inline void MountPacks(PVFSMgr& vfs)
{
    for (const std::string& archive : artpacks::ArchiveNames())
    {
        vfs.AddArchive(new PArchivePAQ(PackPath(archive).c_str()));
    }
}

// The member's bytes from the first pack holding it; empty when no pack does.
inline std::string MemberBytes(PVFSMgr& vfs, const char* name)
{
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (vfs.Load(name, &buffer, &size) == nullptr || buffer == nullptr)
    {
        return {};
    }
    const std::unique_ptr<uint8_t[]> block(buffer);
    return std::string(reinterpret_cast<const char*>(buffer), size);
}
} // namespace datatest
