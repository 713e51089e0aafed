// What every static mesh that a reader accepted must hold, checked by the mesh fuzz targets.
#pragma once

#include <cstdint>

#include "Core/PMesh.h"

// Stops the fuzzer when a face names a vertex, or (while the mesh has texture pairs) a texture
// pair, outside its list.
inline void CheckMeshIndices(const PMesh& mesh)
{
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
}
