// The ASE text reader of static meshes: the first mesh object of the file, its vertices, its
// triangles with their visible edges and smoothing groups, its texture pairs and texture
// triangles, and the node position as the pivot. The file's y and z axes are exchanged, so are
// the second and third corners of every triangle, and v is negated. Normals and the box are
// computed here.
#include <memory>
#include <string>
#include <vector>

#include "Core/PException.h"
#include "Core/PMesh.h"
#include "Core/PMeshFiles.h"
#include "Core/PMeshText.h"

namespace
{
// The file's corners A, B, C become the mesh's corners 0, 2, 1.
constexpr uint32_t CORNER_OF_A = 0;
constexpr uint32_t CORNER_OF_B = 2;
constexpr uint32_t CORNER_OF_C = 1;

// What the reader collects before it hands it to the mesh.
struct AseMesh : PMeshLists
{
    PVector3 pivot;
};

// (a, b, c) of the file is (a, c, b) in the engine's axes.
PVector3 ReadPosition(PMeshTextReader& reader)
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    reader.ReadFloat(a);
    reader.ReadFloat(b);
    reader.ReadFloat(c);
    return PVector3(a, c, b);
}

// The integer after the next keyword, 0 when no number follows it; false when the keyword does not
// come. Counts read this way announce records that each take at least one token, which bounds
// what the reader can meet, so a count is only compared, never allocated for.
bool ReadAfter(PMeshTextReader& reader, const char* keyword, int32_t& value)
{
    if (!reader.Find(keyword))
    {
        return false;
    }
    reader.ReadInt(value);
    return true;
}

// Moves past the next record of that keyword and its number; false when no such record comes.
bool FindRecord(PMeshTextReader& reader, const char* keyword)
{
    return reader.Find(keyword) && reader.Skip(1);
}

// A corner's index into a list of listSize entries; fails the read with reason when it is outside.
uint32_t CheckedIndex(const PMeshTextReader& reader, int32_t index, size_t listSize,
                      const char* reason)
{
    if (index < 0 || static_cast<size_t>(index) >= listSize)
    {
        reader.Fail(reason);
    }
    return static_cast<uint32_t>(index);
}

int aseLoadInfo(PMeshTextReader& reader, AseMesh& mesh)
{
    if (!reader.Find("*NODE_NAME") || !reader.Find("*TM_POS"))
    {
        return 0;
    }
    mesh.pivot = ReadPosition(reader);
    return 1;
}

int aseLoadVertices(PMeshTextReader& reader, AseMesh& mesh, int32_t& faceCount)
{
    int32_t vertexCount = 0;
    if (!ReadAfter(reader, "*MESH_NUMVERTEX", vertexCount) ||
        !ReadAfter(reader, "*MESH_NUMFACES", faceCount) || !reader.Find("*MESH_VERTEX_LIST"))
    {
        return 0;
    }
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        if (!FindRecord(reader, "*MESH_VERTEX"))
        {
            return 0;
        }
        mesh.vertices.push_back(std::make_unique<PVector3>(ReadPosition(reader)));
    }
    return 1;
}

int aseLoadFaces(PMeshTextReader& reader, AseMesh& mesh, int32_t faceCount)
{
    if (!reader.Find("*MESH_FACE_LIST"))
    {
        return 0;
    }
    const size_t vertexCount = mesh.vertices.size();
    static constexpr const char* CORNER_KEYWORDS[3] = {"A:", "B:", "C:"};
    static constexpr uint32_t CORNERS[3] = {CORNER_OF_A, CORNER_OF_B, CORNER_OF_C};
    static constexpr const char* EDGE_KEYWORDS[3] = {"AB:", "BC:", "CA:"};
    static constexpr uint8_t EDGES[3] = {PMESH_EDGE_CA, PMESH_EDGE_BC, PMESH_EDGE_AB};
    for (int32_t i = 0; i < faceCount; ++i)
    {
        auto face = std::make_unique<PMeshFace>();
        if (!FindRecord(reader, "*MESH_FACE"))
        {
            return 0;
        }
        for (int k = 0; k < 3; ++k)
        {
            int32_t index = 0;
            if (!ReadAfter(reader, CORNER_KEYWORDS[k], index))
            {
                return 0;
            }
            face->vertexIndex[CORNERS[k]] =
                CheckedIndex(reader, index, vertexCount, "vertex index outside the vertex list");
        }
        for (int k = 0; k < 3; ++k)
        {
            int32_t visible = 0;
            if (!ReadAfter(reader, EDGE_KEYWORDS[k], visible))
            {
                return 0;
            }
            if (visible != 0)
            {
                face->edgeFlags |= EDGES[k];
            }
        }
        if (!ReadAfter(reader, "*MESH_SMOOTHING", face->smoothingGroup))
        {
            return 0;
        }
        mesh.faces.push_back(std::move(face));
    }
    return 1;
}

int aseLoadUVvertices(PMeshTextReader& reader, AseMesh& mesh)
{
    int32_t pairCount = 0;
    if (!ReadAfter(reader, "*MESH_NUMTVERTEX", pairCount))
    {
        return 0;
    }
    for (int32_t i = 0; i < pairCount; ++i)
    {
        if (!FindRecord(reader, "*MESH_TVERT"))
        {
            return 0;
        }
        auto pair = std::make_unique<PMeshUV>();
        reader.ReadFloat(pair->u);
        reader.ReadFloat(pair->v);
        pair->v = -pair->v;
        mesh.pairs.push_back(std::move(pair));
    }
    return 1;
}

int aseLoadUVfaces(PMeshTextReader& reader, AseMesh& mesh)
{
    int32_t triangleCount = 0;
    if (!ReadAfter(reader, "*MESH_NUMTVFACES", triangleCount))
    {
        return 0;
    }
    for (int32_t i = 0; i < triangleCount; ++i)
    {
        if (!FindRecord(reader, "*MESH_TFACE"))
        {
            return 0;
        }
        if (static_cast<size_t>(i) >= mesh.faces.size())
        {
            reader.Fail("more texture triangles than faces");
        }
        PMeshFace& face = *mesh.faces[static_cast<size_t>(i)];
        for (const uint32_t corner : {CORNER_OF_A, CORNER_OF_B, CORNER_OF_C})
        {
            int32_t index = 0;
            reader.ReadInt(index);
            face.textureIndex[corner] = CheckedIndex(reader, index, mesh.pairs.size(),
                                                     "texture index outside the texture list");
        }
    }
    return 1;
}

void aseCalcFaceNormals(AseMesh& mesh)
{
    for (auto& face : mesh.faces)
    {
        const PVector3& p0 = *mesh.vertices[face->vertexIndex[0]];
        const PVector3& p1 = *mesh.vertices[face->vertexIndex[1]];
        const PVector3& p2 = *mesh.vertices[face->vertexIndex[2]];
        face->normal = CrossProduct(p1 - p0, p2 - p0);
        face->normal.Normalize();
    }
}

void aseCalcVertexNormals(AseMesh& mesh)
{
    std::vector<PVector3> sums(mesh.vertices.size());
    for (const auto& face : mesh.faces)
    {
        for (const uint32_t index : face->vertexIndex)
        {
            sums[index] += face->normal;
        }
    }
    for (auto& face : mesh.faces)
    {
        for (int k = 0; k < 3; ++k)
        {
            face->cornerNormal[k] = sums[face->vertexIndex[k]];
            face->cornerNormal[k].Normalize();
        }
    }
}

// Each corner adds the normals of the faces of its own smoothing group that touch its vertex
// (itself included) to the plain vertex normal it has, so a corner on the border between groups
// leans toward its own group. The faces are visited in list order per vertex, once each, which
// gives the sums of a walk over every pair of faces without its quadratic cost.
void aseCalcSmoothness(AseMesh& mesh)
{
    std::vector<std::vector<const PMeshFace*>> facesOfVertex(mesh.vertices.size());
    for (const auto& face : mesh.faces)
    {
        for (int k = 0; k < 3; ++k)
        {
            auto& list = facesOfVertex[face->vertexIndex[k]];
            if (list.empty() || list.back() != face.get())
            {
                list.push_back(face.get());
            }
        }
    }
    for (auto& face : mesh.faces)
    {
        for (int k = 0; k < 3; ++k)
        {
            for (const PMeshFace* other : facesOfVertex[face->vertexIndex[k]])
            {
                if (other->smoothingGroup == face->smoothingGroup)
                {
                    face->cornerNormal[k] += other->normal;
                }
            }
        }
        for (PVector3& normal : face->cornerNormal)
        {
            normal.Normalize();
        }
    }
}

} // namespace

void PMesh::LoadASE(const char* path, int smoothing)
{
    Destroy();
    std::string text;
    if (!PMeshFiles::ReadDiskFile(path, text))
    {
        PString message;
        message.Format("Error: Couldn't loiad mesh file: \"%s\"", path != nullptr ? path : "");
        PTHROW(message);
    }
    LoadASEFromBuffer(text.data(), static_cast<uint32_t>(text.size()), smoothing, path);
}

void PMesh::LoadASEFromBuffer(const char* text, uint32_t size, int smoothing, const char* path)
{
    Destroy();
    // The reader keeps no name from the file, so no token is too long: exporters write whole
    // paths after "*SCENE_FILENAME" and "*BITMAP".
    PMeshTextReader reader(text, size, path, PMeshTextReader::ANY_LENGTH);
    AseMesh mesh;
    int32_t faceCount = 0;
    // A file that lacks a section loads as an empty mesh, without an error.
    if (aseLoadInfo(reader, mesh) == 0 || aseLoadVertices(reader, mesh, faceCount) == 0 ||
        aseLoadFaces(reader, mesh, faceCount) == 0)
    {
        return;
    }
    if (aseLoadUVvertices(reader, mesh) != 0)
    {
        aseLoadUVfaces(reader, mesh);
    }
    aseCalcFaceNormals(mesh);
    aseCalcVertexNormals(mesh);
    if (smoothing != 0)
    {
        aseCalcSmoothness(mesh);
    }
    TakeLists(mesh);
    m_pivot = mesh.pivot;
    CalcBoundingBox();
}
