// The T3D text format of frame-animated meshes: white-space separated words and numbers. Every
// word is a label whose text is not compared, and every index is passed over:
//   word name | word x y z | word vertices | word frames | word faces | word texture pairs
//   per texture pair: word index u v w (w unused)
//   per face: word index word a b c [word ta tb tc, only with texture pairs] word e0 e1 e2
//             word extra (edge flags e0 + 2 e1 + 4 e2)
//   per frame: word, then per vertex: index word x word y word z
#include <string>

#include "Core/PException.h"
#include "Core/PMeshFiles.h"
#include "Core/PMeshObj.h"
#include "Core/PMeshText.h"

namespace
{
constexpr size_t T3D_MAX_WORD = 255;
// The frames' positions and normals that a file may ask for: every frame holds a position per
// vertex and four normals per face, so a short file could otherwise demand frames times faces
// of them.
constexpr uint64_t MAX_FRAME_VECTORS = uint64_t(1) << 22;

void Word(PMeshTextReader& reader)
{
    if (!reader.NextToken())
    {
        reader.Fail("the file ends early");
    }
}

[[noreturn]] void FailNumber(PMeshTextReader& reader)
{
    reader.Fail(reader.AtEnd() ? "the file ends early" : "a number is missing");
}

uint32_t Unsigned(PMeshTextReader& reader)
{
    uint32_t value = 0;
    if (!reader.ReadUnsigned(value))
    {
        FailNumber(reader);
    }
    return value;
}

int32_t Int(PMeshTextReader& reader)
{
    int32_t value = 0;
    if (!reader.ReadInt(value))
    {
        FailNumber(reader);
    }
    return value;
}

float Float(PMeshTextReader& reader)
{
    float value = 0.0f;
    if (!reader.ReadFloat(value))
    {
        FailNumber(reader);
    }
    return value;
}

// Three indices into a list of count entries.
void ReadIndices(PMeshTextReader& reader, uint32_t (&indices)[3], uint32_t count,
                 const char* reason)
{
    for (uint32_t& index : indices)
    {
        index = Unsigned(reader);
        if (index >= count)
        {
            reader.Fail(reason);
        }
    }
}
} // namespace

void PMeshObj::LoadT3D(const char* path)
{
    std::string text;
    if (!PMeshFiles::ReadDiskFile(path, text))
    {
        PString message;
        message.Format("Couldn't read file \"%s\"", path != nullptr ? path : "");
        PTHROW(message);
    }
    LoadT3DFromBuffer(text.data(), static_cast<uint32_t>(text.size()), path);
}

void PMeshObj::LoadT3DFromBuffer(const char* text, uint32_t size, const char* source)
{
    PMeshTextReader reader(text, size, source, T3D_MAX_WORD);
    PMeshObj loaded;
    Word(reader);
    Word(reader);
    loaded.SetName(reader.Token().c_str());
    Word(reader);
    loaded.m_storedVector.x = Float(reader);
    loaded.m_storedVector.y = Float(reader);
    loaded.m_storedVector.z = Float(reader);
    uint32_t counts[4] = {}; // vertices, frames, faces, texture pairs
    for (uint32_t& count : counts)
    {
        Word(reader);
        count = Unsigned(reader);
    }
    const auto [vertexCount, frameCount, faceCount, pairCount] = counts;
    if (uint64_t(frameCount) * (uint64_t(vertexCount) + 4 * uint64_t(faceCount)) >
        MAX_FRAME_VECTORS)
    {
        reader.Fail("too many vertices and faces in its frames");
    }

    for (uint32_t i = 0; i < pairCount; ++i)
    {
        Word(reader);
        Int(reader);
        auto* const pair = new PMeshUV;
        loaded.m_texturePairs.Add(pair);
        pair->u = Float(reader);
        pair->v = Float(reader);
        Float(reader);
    }
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        auto* const face = new PMeshObjFace;
        loaded.m_faces.Add(face);
        Word(reader);
        Int(reader);
        Word(reader);
        ReadIndices(reader, face->vertexIndex, vertexCount, "vertex index outside the frames");
        if (pairCount > 0)
        {
            Word(reader);
            ReadIndices(reader, face->textureIndex, pairCount,
                        "texture index outside the texture list");
        }
        Word(reader);
        uint32_t flags = 0;
        for (const uint32_t weight : {1u, 2u, 4u})
        {
            flags += weight * static_cast<uint32_t>(Int(reader));
        }
        face->edgeFlags = static_cast<uint8_t>(flags);
        Word(reader);
        face->extra[0] = Unsigned(reader);
    }
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        auto* const frame = new PMeshObjFrame;
        loaded.m_frames.Add(frame);
        Word(reader);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            Int(reader);
            PVector3 position;
            for (float* const axis : {&position.x, &position.y, &position.z})
            {
                Word(reader);
                *axis = Float(reader);
            }
            frame->positions.Add(new PVector3(position));
        }
        frame->CalcBoundingBox();
        frame->CalcFaceNormals(loaded.m_faces);
        frame->CalcVertexNormals(loaded.m_faces);
    }
    loaded.m_vertexCount = vertexCount;
    // The format names no texture: the mesh keeps the one it was given.
    loaded.m_material = m_material;
    Replace(loaded);
}
