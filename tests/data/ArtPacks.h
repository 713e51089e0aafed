// The game's built archives, opened as the program opens them, and the staging folders they were
// packed from; for the checks of the pictures, the movies, the configuration and the shared
// layout scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/PArchivePAQ.h"
#include "game/rules/GameTables.h"

namespace artpacks
{

// The six archives in the order the program mounts them.
inline const std::vector<std::string>& ArchiveNames()
{
    static const std::vector<std::string> names = {"Preload",  "Selvan",      "Selvan3D",
                                                   "Tutorial", "Selvan3D-hi", "Selvan3D-lo"};
    return names;
}

inline std::string BinFolder()
{
    return QEL_DATA_BIN;
}
inline std::string StageFolder()
{
    return QEL_DATA_STAGE;
}

// The screens' key of a building type: its identifier, except "Harbor" for the Harbour.
inline std::string BuildingKey(int32_t type)
{
    return type == Harbour ? "Harbor" : BuildingNameTable[type];
}

// The 37 building keys of the item cells, in type order.
inline std::vector<std::string> BuildingKeys()
{
    std::vector<std::string> keys;
    for (int32_t type = 0; type < BUILDING_COUNT; ++type)
        keys.push_back(BuildingKey(type));
    return keys;
}

// A member's bytes, or empty when no archive holds it.
struct Member
{
    std::string archive;
    std::vector<uint8_t> bytes;
};

class Packs
{
public:
    Packs()
    {
        for (const std::string& name : ArchiveNames())
            m_packs.push_back(
                std::make_unique<PArchivePAQ>((BinFolder() + "/" + name + ".paq").c_str()));
    }

    // The first archive, in mounting order, that holds the name.
    Member Find(const std::string& name)
    {
        for (size_t i = 0; i < m_packs.size(); ++i)
        {
            if (!m_packs[i]->Find(name.c_str()))
                continue;
            uint8_t* buffer = nullptr;
            uint32_t size = 0;
            if (!m_packs[i]->Load(name.c_str(), &buffer, &size) || buffer == nullptr)
                return {ArchiveNames()[i], {}};
            Member member{ArchiveNames()[i], std::vector<uint8_t>(buffer, buffer + size)};
            delete[] buffer;
            return member;
        }
        return {};
    }

private:
    std::vector<std::unique_ptr<PArchivePAQ>> m_packs;
};

} // namespace artpacks
