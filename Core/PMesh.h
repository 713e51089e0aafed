// Static triangle meshes: the vertex and face lists that the collision tests read. The mesh's
// other data, its loaders and its drawing come with the scene code.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PBaseItem.h"
#include "Core/PVector.h"

// One triangle: the indices of its corners in the mesh's vertex list, in winding order. The
// record begins with them, so the scene's loaders extend it after them.
struct PMeshFace
{
    uint32_t vertexIndex[3];
};

// Found by name through the mesh manager. The mesh owns every list entry; it is handled by
// pointer and never copied.
class PMesh : public PBaseItem
{
public:
    // A null name leaves the name empty.
    explicit PMesh(const char* name = nullptr);
    PMesh(const PMesh&) = delete;
    PMesh& operator=(const PMesh&) = delete;
    // Deletes every vertex and face.
    ~PMesh() override;

    // Positions in the mesh's own coordinates, addressed by index.
    PArraySTL<PVector3*>& GetVertices() { return m_vertices; }
    const PArraySTL<PVector3*>& GetVertices() const { return m_vertices; }
    // Every corner index of a face is meant to be below the vertex count.
    PArraySTL<PMeshFace*>& GetFaces() { return m_faces; }
    const PArraySTL<PMeshFace*>& GetFaces() const { return m_faces; }

private:
    PArraySTL<PVector3*> m_vertices; // owned
    PArraySTL<PMeshFace*> m_faces;   // owned
};
