// Binary meshes from outside bytes: a damaged file must throw the engine exception, never read
// past the data or allocate by its counts alone, and a mesh that loads holds only indices inside
// its lists.
#include <cstddef>
#include <cstdint>

#include "Core/PException.h"
#include "Core/PMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
    {
        return 0;
    }
    PMesh mesh("fuzz");
    try
    {
        mesh.LoadFromBuffer(data, static_cast<uint32_t>(size));
    }
    catch (const PException&)
    {
        return 0;
    }
    const uint32_t pairs = mesh.GetTexturePairs().GetSize();
    for (uint32_t i = 0; i < mesh.GetNumFaces(); ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (mesh.GetFaces()[i]->vertexIndex[k] >= mesh.GetVertices().GetSize() ||
                (pairs > 0 && mesh.GetFaces()[i]->textureIndex[k] >= pairs))
            {
                __builtin_trap();
            }
        }
    }
    mesh.CenterObject();
    return 0;
}
