// Static triangle meshes: vertex positions, triangles with their per-corner normals and texture
// indices, texture pairs, a bounding box and a pivot. Entities draw them; the collision tests read
// their vertex and face lists. A mesh is filled from the binary mesh format (the form the game
// ships) or from an ASE text file, and builds its vertex buffer on its first solid or textured
// draw.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/PAABox.h"
#include "Core/PArraySTL.h"
#include "Core/PBaseItem.h"
#include "Core/PColor.h"
#include "Core/PMatrix.h"
#include "Core/PString.h"
#include "Core/PVector.h"

enum PRM_STYLE : uint32_t;
class PSerializer;
class PVertexBuffer;

// Which edges of a face the wireframe draws.
enum PMESH_EDGE : uint8_t
{
    PMESH_EDGE_CA = 1, // corner 2 to corner 0
    PMESH_EDGE_BC = 2, // corner 1 to corner 2
    PMESH_EDGE_AB = 4  // corner 0 to corner 1
};

// An edge that a wireframe draws when the face has its flag: from one corner to another.
struct PMeshEdge
{
    uint8_t flag;
    int from;
    int to;
};

// One triangle, wound in corner order. The record begins with the corner indices, so a face can be
// written as PMeshFace{{0, 1, 2}} with every other field zero.
struct PMeshFace
{
    uint32_t vertexIndex[3] = {};  // into the mesh's vertex list
    uint8_t edgeFlags = 0;         // PMESH_EDGE bits
    PVector3 normal{};             // unit normal of the triangle
    uint32_t textureIndex[3] = {}; // into the mesh's texture pairs
    int32_t smoothingGroup = 0;    // faces with equal numbers share smoothed normals
    PVector3 cornerNormal[3] = {}; // the normals drawn at the corners
    uint32_t reserved = 0;         // carried by the binary format, read by nothing
};

struct PMeshUV
{
    float u = 0.0f;
    float v = 0.0f;
};

// A mesh's lists while a loader builds them; the mesh takes them over once the whole file proved
// sound, so a damaged file leaves no half-filled mesh behind.
struct PMeshLists
{
    std::vector<std::unique_ptr<PVector3>> vertices;
    std::vector<std::unique_ptr<PMeshFace>> faces;
    std::vector<std::unique_ptr<PMeshUV>> pairs;
};

// Found by name through the mesh manager. The mesh owns every list entry and its vertex buffer; it
// is handled by pointer and never copied.
//
// Every vertex index of a face is meant to be below the vertex count and, when the mesh has
// texture pairs, every texture index below their count; the loaders refuse files that break this.
// A mesh without texture pairs draws every corner at texture pair (0, 0).
class PMesh : public PBaseItem
{
public:
    // A null name leaves the name empty.
    explicit PMesh(const char* name = nullptr);
    PMesh(const PMesh&) = delete;
    PMesh& operator=(const PMesh&) = delete;
    // Deletes every vertex, face and texture pair and the vertex buffer.
    ~PMesh() override;

    // The same as the destructor, leaving three empty lists and no vertex buffer; box, pivot, wire
    // colour and material name keep their values.
    void Destroy();

    // Null stores an empty name.
    void SetMaterialName(const char* name) { m_materialName = name; }
    PString GetMaterialName() const { return m_materialName; }
    uint32_t GetNumFaces() const { return m_faces.GetSize(); }
    void SetWireColor(const PRGBA& colour) { m_wireColour = colour; }
    PRGBA GetWireColor() const { return m_wireColour; }
    PAxisAlignedBox GetBoundingBox() const { return m_box; }
    PVector3 GetPivot() const { return m_pivot; }
    void SetPivot(const PVector3& pivot) { m_pivot = pivot; }

    // Positions in the mesh's own coordinates, addressed by index.
    PArraySTL<PVector3*>& GetVertices() { return m_vertices; }
    const PArraySTL<PVector3*>& GetVertices() const { return m_vertices; }
    PArraySTL<PMeshFace*>& GetFaces() { return m_faces; }
    const PArraySTL<PMeshFace*>& GetFaces() const { return m_faces; }
    PArraySTL<PMeshUV*>& GetTexturePairs() { return m_texturePairs; }
    const PArraySTL<PMeshUV*>& GetTexturePairs() const { return m_texturePairs; }

    // Solid and textured styles draw the vertex buffer (built on the first such draw) with one
    // call under the world transform, then set the world transform back to the identity; the
    // wireframe style draws the flagged edges in the wire colour through the immediate-mode
    // renderer, transformed on the processor. Material, texture and states are the caller's.
    void Render(PRM_STYLE style, const PMatrix4& world);
    // Moves the mesh so that its box centre is the origin: the vertices, the box and the pivot.
    // Nothing happens while the box is empty; normals and an already built buffer stay.
    void CenterObject();
    // The box of all vertices; empty when there are none.
    void CalcBoundingBox();

    // ASE text. Throws PException "Error: Couldn't loiad mesh file: \"path\"" when the file cannot
    // be opened, and a PException naming the file for an index outside its list. Tokens of any
    // length are passed over. A file that lacks its information, vertex or face section loads
    // quietly as an empty mesh. Non-zero smoothing honours the smoothing groups.
    void LoadASE(const char* path, int smoothing);
    // The same over text in memory; path only names it in messages.
    void LoadASEFromBuffer(const char* text, uint32_t size, int smoothing, const char* path);

    // Binary mesh format: 48 + 12 n + 81 m + 8 k bytes for n vertices, m faces and k texture
    // pairs, no header. A file that cannot be read throws "Couldn't read file \"name\"", a name the
    // virtual file system lists but cannot load "VFS error: Couldn't load mesh \"name\"", and a
    // file whose counts, indices or size do not fit "Damaged mesh file \"name\""; the mesh then
    // keeps its previous content.
    // From the virtual file system when an archive holds the name, else from the disk.
    void Load(const char* name);
    void LoadFromFile(const char* path);
    // The caller keeps the block.
    void LoadFromBuffer(const uint8_t* data, uint32_t size);
    // 1 when the whole file was written; 0, reporting nothing else, when it could not be. The
    // file is replaced only once it is complete: a failed store leaves the old file as it was.
    int Store(const char* path) const;

    // Bytes of each record of a stored mesh.
    static constexpr uint32_t STORED_VERTEX_SIZE = 12;
    static constexpr uint32_t STORED_FACE_SIZE = 81;
    static constexpr uint32_t STORED_UV_SIZE = 8;

private:
    void BuildVB();
    // Destroy, then the lists' entries become the mesh's.
    void TakeLists(PMeshLists& lists);
    // The position of a corner; (0, 0, 0) for an index outside the list.
    PVector3 VertexAt(uint32_t index) const;
    // Replaces the content with the stored mesh of size bytes at the serializer's position; a
    // damaged one throws, naming source, and changes nothing.
    void LoadThruSerializer(PSerializer& serializer, uint32_t size, const char* source);
    // The stored mesh, through the serializer.
    void Write(PSerializer& serializer) const;

    PArraySTL<PVector3*> m_vertices;    // owned
    PArraySTL<PMeshFace*> m_faces;      // owned
    PArraySTL<PMeshUV*> m_texturePairs; // owned
    PAxisAlignedBox m_box;
    PRGBA m_wireColour;
    PVector3 m_pivot;
    PString m_materialName;
    PVertexBuffer* m_vertexBuffer = nullptr; // owned; built by BuildVB
};
