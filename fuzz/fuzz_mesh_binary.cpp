// Binary meshes from outside bytes: a damaged file must throw the engine exception, never read
// past the data or allocate by its counts alone, and a mesh that loads holds only indices inside
// its lists.
#include <cstddef>
#include <cstdint>

#include "Core/PException.h"
#include "Core/PMesh.h"
#include "FuzzMeshChecks.h"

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
    CheckMeshIndices(mesh);
    mesh.CenterObject();
    return 0;
}
