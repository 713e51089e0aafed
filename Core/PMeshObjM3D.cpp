// The M3D binary format of frame-animated meshes, little-endian, offsets from the first byte.
// A 52-byte header of thirteen 32-bit words (5 material offset, 6 face count, 7 face offset,
// 8 texture-pair count, 9 texture-pair offset, 10 vertex count, 11 frame count, 12 frame offset;
// the others unused), then the name (zero-terminated) and a vector of three floats. Faces are
// 33-byte records (three vertex and three texture indices, the edge flags byte, two further
// words), texture pairs u and v, and each frame holds its positions, its face normals, its corner
// normals, its box and one further word.
#include <cstdint>
#include <string>

#include "Core/PMeshFiles.h"
#include "Core/PMeshObj.h"
#include "Core/PSerializer.h"

namespace
{
enum HeaderWord
{
    MATERIAL_OFFSET = 5,
    FACE_COUNT = 6,
    FACE_OFFSET = 7,
    PAIR_COUNT = 8,
    PAIR_OFFSET = 9,
    VERTEX_COUNT = 10,
    FRAME_COUNT = 11,
    FRAME_OFFSET = 12,
    HEADER_WORDS = 13
};

constexpr uint64_t FRAME_BYTES_PER_VERTEX = 12;
constexpr uint64_t FRAME_BYTES_PER_FACE = 48; // a face normal and three corner normals
constexpr uint64_t FRAME_BYTES_FIXED = 28;    // the box and the further word

// The bytes that follow the position, up to and without a zero byte, which must come before the
// end of the size bytes.
PString ReadZeroTerminated(PSerializer& serializer, uint32_t size, const char* source)
{
    std::string text;
    while (true)
    {
        const int position = serializer.Tell();
        if (position < 0 || static_cast<uint32_t>(position) >= size)
        {
            PMeshFiles::ThrowDamaged(source, "a name runs past the end");
        }
        const char c = serializer.ReadByte();
        if (c == '\0')
        {
            return PString(text.c_str());
        }
        text += c;
    }
}

// Moves to count records of recordSize bytes at offset, which must lie within the size bytes.
void SeekRecords(PSerializer& serializer, uint32_t offset, uint32_t count, uint64_t recordSize,
                 uint32_t size, const char* source)
{
    if (count == 0)
    {
        return;
    }
    if (offset > size || offset > INT32_MAX || recordSize > size - offset ||
        count > (size - offset) / recordSize)
    {
        PMeshFiles::ThrowDamaged(source, "records run past the end");
    }
    serializer.Seek(static_cast<int>(offset), PSerializer::BEGIN);
}

// A signed index of the file that must lie in 0..count - 1.
uint32_t ReadIndex(PSerializer& serializer, uint32_t count, const char* source, const char* reason)
{
    const int32_t index = serializer.ReadLong();
    if (index < 0 || static_cast<uint32_t>(index) >= count)
    {
        PMeshFiles::ThrowDamaged(source, reason);
    }
    return static_cast<uint32_t>(index);
}

void ReadVectors(PSerializer& serializer, PArraySTL<PVector3*>& into, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        into.Add(new PVector3(serializer.ReadPVector3()));
    }
}
} // namespace

void PMeshObj::LoadThruSerializer(PSerializer& serializer, uint32_t size, const char* source)
{
    if (size < M3D_HEADER_SIZE)
    {
        PMeshFiles::ThrowDamaged(source, "shorter than its header");
    }
    uint32_t header[HEADER_WORDS];
    for (uint32_t& word : header)
    {
        word = static_cast<uint32_t>(serializer.ReadLong());
    }
    PMeshObj loaded;
    const uint32_t vertexCount = header[VERTEX_COUNT];
    loaded.m_vertexCount = vertexCount;
    loaded.SetName(ReadZeroTerminated(serializer, size, source));
    SeekRecords(serializer, static_cast<uint32_t>(serializer.Tell()), 1, 12, size, source);
    loaded.m_storedVector = serializer.ReadPVector3();

    SeekRecords(serializer, header[MATERIAL_OFFSET], 1, 1, size, source);
    loaded.m_material = ReadZeroTerminated(serializer, size, source);

    const uint32_t pairCount = header[PAIR_COUNT];
    SeekRecords(serializer, header[FACE_OFFSET], header[FACE_COUNT], M3D_FACE_SIZE, size, source);
    for (uint32_t i = 0; i < header[FACE_COUNT]; ++i)
    {
        auto* const face = new PMeshObjFace;
        loaded.m_faces.Add(face);
        for (uint32_t& index : face->vertexIndex)
        {
            index = ReadIndex(serializer, vertexCount, source, "vertex index outside the frames");
        }
        for (uint32_t& index : face->textureIndex)
        {
            // Without texture pairs the indices mean nothing and are kept as they stand.
            index = pairCount > 0 ? ReadIndex(serializer, pairCount, source,
                                              "texture index outside the texture list")
                                  : static_cast<uint32_t>(serializer.ReadLong());
        }
        face->edgeFlags = static_cast<uint8_t>(serializer.ReadByte());
        face->extra[0] = static_cast<uint32_t>(serializer.ReadLong());
        face->extra[1] = static_cast<uint32_t>(serializer.ReadLong());
    }

    SeekRecords(serializer, header[PAIR_OFFSET], pairCount, M3D_UV_SIZE, size, source);
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        auto* const pair = new PMeshUV;
        loaded.m_texturePairs.Add(pair);
        pair->u = serializer.ReadFloat();
        pair->v = serializer.ReadFloat();
    }

    const uint32_t faceCount = header[FACE_COUNT];
    const uint64_t frameSize =
        FRAME_BYTES_PER_VERTEX * vertexCount + FRAME_BYTES_PER_FACE * faceCount + FRAME_BYTES_FIXED;
    SeekRecords(serializer, header[FRAME_OFFSET], header[FRAME_COUNT], frameSize, size, source);
    for (uint32_t i = 0; i < header[FRAME_COUNT]; ++i)
    {
        auto* const frame = new PMeshObjFrame;
        loaded.m_frames.Add(frame);
        ReadVectors(serializer, frame->positions, vertexCount);
        ReadVectors(serializer, frame->faceNormals, faceCount);
        ReadVectors(serializer, frame->cornerNormals, 3 * faceCount);
        frame->box = serializer.ReadPAxisAlignedBox();
        frame->value = serializer.ReadLong();
    }
    Replace(loaded);
}

void PMeshObj::LoadM3DFromFile(const char* path)
{
    PMeshFiles::ReadDiskSerializer(path, [&](PSerializer& serializer, uint32_t size)
                                   { LoadThruSerializer(serializer, size, path); });
}

void PMeshObj::LoadM3DFromBuffer(const uint8_t* data, uint32_t size)
{
    PMemSerializer serializer(data, size, PSerializer::READ);
    LoadThruSerializer(serializer, size, "memory block");
}

void PMeshObj::Load(const char* name)
{
    PMeshFiles::LoadBinaryNamed(name, [&](PSerializer& serializer, uint32_t size)
                                { LoadThruSerializer(serializer, size, name); });
}
