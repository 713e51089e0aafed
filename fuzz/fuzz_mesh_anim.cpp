// Frame-animated meshes from outside bytes: the first byte picks the format (even T3D text, odd
// M3D binary) and, with the next bytes, a frame range and phase to blend. A mesh that loads holds
// whole frames and indices inside its lists, and every blend names existing frames.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/PException.h"
#include "Core/PMeshObj.h"

namespace
{
void Check(bool holds)
{
    if (!holds)
    {
        __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t PLAN = 1 + 4 + 4 + 4;
    if (size < PLAN || size > UINT32_MAX)
    {
        return 0;
    }
    uint32_t first = 0;
    uint32_t last = 0;
    float phase = 0.0f;
    std::memcpy(&first, data + 1, 4);
    std::memcpy(&last, data + 5, 4);
    std::memcpy(&phase, data + 9, 4);
    const uint8_t* const file = data + PLAN;
    const uint32_t fileSize = static_cast<uint32_t>(size - PLAN);
    PMeshObj mesh("fuzz");
    try
    {
        if ((data[0] & 1) == 0)
        {
            mesh.LoadT3DFromBuffer(reinterpret_cast<const char*>(file), fileSize, "fuzz.t3d");
        }
        else
        {
            mesh.LoadM3DFromBuffer(file, fileSize);
        }
    }
    catch (const PException&)
    {
        return 0;
    }
    const uint32_t faces = mesh.GetNumFaces();
    const uint32_t pairs = mesh.GetTexturePairs().GetSize();
    for (uint32_t i = 0; i < faces; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            Check(mesh.GetFaces()[i]->vertexIndex[k] < mesh.GetNumVertices());
            Check(pairs == 0 || mesh.GetFaces()[i]->textureIndex[k] < pairs);
        }
    }
    for (uint32_t i = 0; i < mesh.GetNumFrames(); ++i)
    {
        const PMeshObjFrame& frame = *mesh.GetFrames()[i];
        Check(frame.positions.GetSize() == mesh.GetNumVertices());
        Check(frame.faceNormals.GetSize() == faces);
        Check(frame.cornerNormals.GetSize() == 3 * faces);
    }
    if (mesh.GetNumFrames() > 0)
    {
        const PMeshObjBlend blend =
            PMeshObj::Blend(first, last, phase, data[0] >> 1, mesh.GetNumFrames());
        Check(blend.current < mesh.GetNumFrames() && blend.next < mesh.GetNumFrames());
        Check(blend.t >= 0.0f && blend.t < 1.0f);
    }
    return 0;
}
