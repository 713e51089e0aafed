/*
 * Fills a list of meshes from a definition text and looks them up by name, by index or as
 * neighbours in a ring. Each line of the text passes through the line parser, and one with three
 * filled fields becomes a loaded, centred mesh. Loading a definition replaces the meshes held
 * before.
 */
#include "Core/PMeshMgr.h"

#include <cstring>
#include <memory>

#include "Core/PTextLines.h"
#include "Core/PVFS.h"

namespace
{
// The text between the next "<" at or after at and its ">"; at moves past the ">" (to the end of
// the line when none comes). Empty when no "<" is left.
PString NextField(const char*& at)
{
    // For "<a> <b>" the first call returns "a" and leaves at on the space, so the next finds "b".
    // An unclosed field runs to the end of the line.
    const char* const open = std::strchr(at, '<');
    if (open == nullptr)
    {
        at += std::strlen(at);
        return PString();
    }
    const char* const start = open + 1;
    const char* const close = std::strchr(start, '>');
    const size_t length =
        close != nullptr ? static_cast<size_t>(close - start) : std::strlen(start);
    at = close != nullptr ? close + 1 : start + length;
    return PString(std::string(start, length).c_str());
}
} // namespace

int PMeshListLine::Parse(const char* line)
{
    // Cleared before the comment test, so a skipped line leaves no fields of an earlier one
    // behind.
    name = PString();
    file = PString();
    material = PString();
    if (line[0] == '#' || line[0] == ';')
    {
        return 0;
    }
    const char* at = line;
    name = NextField(at);
    file = NextField(at);
    material = NextField(at);
    return (name.IsEmpty() || file.IsEmpty() || material.IsEmpty()) ? 0 : 1;
}

PMeshMgr::~PMeshMgr()
{
    DeleteAll();
}

void PMeshMgr::LoadMeshes(const char* name)
{
    // The old meshes go before the new list is looked up, so they are lost even when that list
    // cannot be read.
    DeleteAll();
    LoadFromVFSOrDisk(
        name, "mesh definition file",
        [this](const uint8_t* data, uint32_t size) { LoadFromBuffer(data, size); },
        [&] { LoadFromFile(name); });
}

void PMeshMgr::LoadFromFile(const char* path)
{
    PTextLines::ReadFile(path, [this](const char* line) { UseLine(line); });
}

void PMeshMgr::LoadFromBuffer(const uint8_t* data, uint32_t size)
{
    // A carriage return stays part of its line; after the last field it does no harm.
    PTextLines::ReadBuffer(data, size, false, [this](const char* line) { UseLine(line); });
}

void PMeshMgr::UseLine(const char* line)
{
    PMeshListLine fields;
    if (fields.Parse(line))
    {
        AddMesh(fields.name, fields.file, fields.material);
    }
}

PMesh* PMeshMgr::AddMesh(const char* name, const char* file, const char* material)
{
    // Load may throw, so the unique_ptr holds the mesh until it is in the list. Centring comes
    // after loading because it needs the loaded box.
    auto mesh = std::make_unique<PMesh>(name);
    mesh->Load(file);
    mesh->SetMaterialName(material);
    mesh->CenterObject();
    Add(mesh.get());
    return mesh.release();
}

PMesh* PMeshMgr::Find(const char* name)
{
    return FindItemByName(*this, name);
}

PMesh* PMeshMgr::GetMesh(uint32_t index)
{
    return index < GetSize() ? (*this)[index] : nullptr;
}

PMesh* PMeshMgr::GetNextMesh(PMesh* mesh)
{
    if (IsEmpty())
    {
        return nullptr;
    }
    const int32_t found = PArraySTL<PMesh*>::Find(mesh);
    // An unknown mesh gets the index GetSize(), which wraps to the first entry. With three meshes,
    // index 2 also leads to 0.
    const uint32_t index = found < 0 ? GetSize() : static_cast<uint32_t>(found);
    return (*this)[index + 1 < GetSize() ? index + 1 : 0];
}

PMesh* PMeshMgr::GetPrevMesh(PMesh* mesh)
{
    if (IsEmpty())
    {
        return nullptr;
    }
    const int32_t found = PArraySTL<PMesh*>::Find(mesh);
    // Here an unknown mesh leads to the last entry: with three meshes, index 3 gives 2, and so
    // does index 0 by wrapping.
    const uint32_t index = found < 0 ? GetSize() : static_cast<uint32_t>(found);
    return (*this)[index > 0 ? index - 1 : GetSize() - 1];
}
