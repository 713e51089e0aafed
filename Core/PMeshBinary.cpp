// The binary mesh format: a flat dump of a mesh, little-endian, without header. The vertex count
// and the vertices (x, y, z), the face count and the 81-byte face records, the texture-pair count
// and the pairs (u, v), the bounding box (minimum, then maximum corner) and the pivot. The mesh
// name and the material name are not stored: the mesh list supplies both.
#include <memory>
#include <vector>

#include "Core/PMesh.h"
#include "Core/PMeshFiles.h"
#include "Core/PSerializer.h"

namespace
{
// Bytes of the fields around the lists: three counts, the box and the pivot.
constexpr uint32_t COUNT_SIZE = 4;
constexpr uint32_t TAIL_SIZE = 24 + 12;

// Reads a count of records of recordSize bytes and checks that they, and the rest bytes that must
// follow them, fit in the size bytes of the file.
uint32_t ReadCount(PSerializer& serializer, uint32_t size, uint32_t recordSize, uint32_t rest,
                   const char* source)
{
    const int position = serializer.Tell();
    if (position < 0 || static_cast<uint64_t>(position) + COUNT_SIZE + rest > size)
    {
        PMeshFiles::ThrowDamaged(source);
    }
    const uint32_t count = static_cast<uint32_t>(serializer.ReadLong());
    const uint64_t available = size - static_cast<uint64_t>(position) - COUNT_SIZE - rest;
    if (static_cast<uint64_t>(count) * recordSize > available)
    {
        PMeshFiles::ThrowDamaged(source);
    }
    return count;
}
} // namespace

void PMesh::LoadThruSerializer(PSerializer& serializer, uint32_t size, const char* source)
{
    // The whole mesh is read aside first: a damaged file leaves the mesh as it was.
    const uint32_t vertexCount =
        ReadCount(serializer, size, STORED_VERTEX_SIZE, 2 * COUNT_SIZE + TAIL_SIZE, source);
    PMeshLists lists;
    lists.vertices.reserve(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        lists.vertices.push_back(std::make_unique<PVector3>(serializer.ReadPVector3()));
    }

    const uint32_t faceCount =
        ReadCount(serializer, size, STORED_FACE_SIZE, COUNT_SIZE + TAIL_SIZE, source);
    lists.faces.reserve(faceCount);
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        auto face = std::make_unique<PMeshFace>();
        for (uint32_t& index : face->vertexIndex)
        {
            index = static_cast<uint32_t>(serializer.ReadLong());
            if (index >= vertexCount)
            {
                PMeshFiles::ThrowDamaged(source);
            }
        }
        face->reserved = static_cast<uint32_t>(serializer.ReadLong());
        face->normal = serializer.ReadPVector3();
        for (PVector3& normal : face->cornerNormal)
        {
            normal = serializer.ReadPVector3();
        }
        face->smoothingGroup = serializer.ReadLong();
        for (uint32_t& index : face->textureIndex)
        {
            index = static_cast<uint32_t>(serializer.ReadLong());
        }
        face->edgeFlags = static_cast<uint8_t>(serializer.ReadByte());
        lists.faces.push_back(std::move(face));
    }

    const uint32_t pairCount = ReadCount(serializer, size, STORED_UV_SIZE, TAIL_SIZE, source);
    lists.pairs.reserve(pairCount);
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        auto pair = std::make_unique<PMeshUV>();
        pair->u = serializer.ReadFloat();
        pair->v = serializer.ReadFloat();
        lists.pairs.push_back(std::move(pair));
    }
    // Texture indices are checked once the pairs are known; a mesh without pairs draws every
    // corner at (0, 0) whatever its faces hold.
    if (pairCount > 0)
    {
        for (const auto& face : lists.faces)
        {
            for (const uint32_t index : face->textureIndex)
            {
                if (index >= pairCount)
                {
                    PMeshFiles::ThrowDamaged(source);
                }
            }
        }
    }

    const PAxisAlignedBox box = serializer.ReadPAxisAlignedBox();
    const PVector3 pivot = serializer.ReadPVector3();
    const int end = serializer.Tell();
    if (end < 0 || static_cast<uint32_t>(end) > size)
    {
        PMeshFiles::ThrowDamaged(source);
    }

    TakeLists(lists);
    m_box = box;
    m_pivot = pivot;
}

void PMesh::Load(const char* name)
{
    PMeshFiles::LoadBinaryNamed(name, [&](PSerializer& serializer, uint32_t size)
                                { LoadThruSerializer(serializer, size, name); });
}

void PMesh::LoadFromFile(const char* path)
{
    PMeshFiles::ReadDiskSerializer(path, [&](PSerializer& serializer, uint32_t size)
                                   { LoadThruSerializer(serializer, size, path); });
}

void PMesh::LoadFromBuffer(const uint8_t* data, uint32_t size)
{
    PMemSerializer serializer(data, size, PSerializer::READ);
    LoadThruSerializer(serializer, size, "memory block");
}

int PMesh::Store(const char* path) const
{
    return WriteFileSerializer(path, [this](PSerializer& serializer) { Write(serializer); });
}

void PMesh::Write(PSerializer& serializer) const
{
    serializer.WriteLong(static_cast<int32_t>(m_vertices.GetSize()));
    for (uint32_t i = 0; i < m_vertices.GetSize(); ++i)
    {
        serializer.WritePVector3(*m_vertices[i]);
    }
    serializer.WriteLong(static_cast<int32_t>(m_faces.GetSize()));
    for (uint32_t i = 0; i < m_faces.GetSize(); ++i)
    {
        const PMeshFace& face = *m_faces[i];
        for (const uint32_t index : face.vertexIndex)
        {
            serializer.WriteLong(static_cast<int32_t>(index));
        }
        serializer.WriteLong(static_cast<int32_t>(face.reserved));
        serializer.WritePVector3(face.normal);
        for (const PVector3& normal : face.cornerNormal)
        {
            serializer.WritePVector3(normal);
        }
        serializer.WriteLong(face.smoothingGroup);
        for (const uint32_t index : face.textureIndex)
        {
            serializer.WriteLong(static_cast<int32_t>(index));
        }
        serializer.WriteByte(static_cast<char>(face.edgeFlags));
    }
    serializer.WriteLong(static_cast<int32_t>(m_texturePairs.GetSize()));
    for (uint32_t i = 0; i < m_texturePairs.GetSize(); ++i)
    {
        serializer.WriteFloat(m_texturePairs[i]->u);
        serializer.WriteFloat(m_texturePairs[i]->v);
    }
    serializer.WritePAxisAlignedBox(m_box);
    serializer.WritePVector3(m_pivot);
}
