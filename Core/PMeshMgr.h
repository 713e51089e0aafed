// The engine's list of named static meshes and its mesh list file ("mesh.defs"). The list owns its
// meshes and deletes them when it is reloaded or destroyed.
//
// The mesh list is text, one definition per line: the mesh name, the mesh file (a name for the
// virtual file system or a disk path) and the material name, each enclosed in "<" and ">"; text
// outside the brackets is ignored. A line whose very first character is "#" or ";" is a comment,
// and a line without three non-empty fields is skipped without a message.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PMesh.h"
#include "Core/PString.h"

// The three fields of a mesh list line.
struct PMeshListLine
{
    PString name;
    PString file;
    PString material;

    // Fills the fields from one line (its text without the line end); 1 when it defines a mesh.
    // A field runs from its "<" to the next ">" (it may hold "<"); a field whose ">" is missing
    // runs to the end of the line, and the fields after it are empty.
    int Parse(const char* line);
};

class PMeshMgr : public PArraySTL<PMesh*>
{
public:
    PMeshMgr() = default;
    PMeshMgr(const PMeshMgr&) = delete;
    PMeshMgr& operator=(const PMeshMgr&) = delete;
    // Deletes every mesh.
    ~PMeshMgr() override;

    // Deletes every mesh, then reads the list from the virtual file system when an archive holds
    // the name, else from the disk. Throws "VFS error: Couldn't load mesh definition file
    // \"name\"" when an archive lists it but yields no data.
    void LoadMeshes(const char* name);
    // Adds the meshes the file defines to the list. Throws "Error opening file: \"path\"" when the
    // file cannot be opened. A mesh that cannot be loaded ends the reading with its exception; the
    // meshes of the earlier lines stay. A line longer than 8191 characters is cut there.
    void LoadFromFile(const char* path);
    // The same from a block that the caller keeps; a line also ends at a zero byte.
    void LoadFromBuffer(const uint8_t* data, uint32_t size);
    // Creates the mesh, loads it from the file (virtual file system first, then the disk), gives
    // it the material name (null: empty), centres it and appends it. A mesh that cannot be loaded
    // is not added: its exception passes on.
    PMesh* AddMesh(const char* name, const char* file, const char* material);

    // The list's own search for a pointer stays reachable beside the search by name.
    using PArraySTL<PMesh*>::Find;
    // The first mesh whose name equals name exactly, else null.
    PMesh* Find(const char* name);
    // Null for an index outside the list.
    PMesh* GetMesh(uint32_t index);
    uint32_t GetCount() const { return GetSize(); }
    PArraySTL<PMesh*>& GetMeshList() { return *this; }
    // The mesh after (before) mesh, wrapping around; a mesh that is not in the list gives the
    // first (the last). Null for an empty list.
    PMesh* GetNextMesh(PMesh* mesh);
    PMesh* GetPrevMesh(PMesh* mesh);

private:
    void UseLine(const char* line);
};
