// ASE text meshes from outside bytes: the first byte switches smoothing on or off, the rest is the
// text. Long tokens, bad indices and short files must end in the engine exception or an empty
// mesh, never in a read or write outside the data.
#include <cstddef>
#include <cstdint>

#include "Core/PException.h"
#include "Core/PMesh.h"
#include "FuzzMeshChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > UINT32_MAX)
    {
        return 0;
    }
    PMesh mesh("fuzz");
    try
    {
        mesh.LoadASEFromBuffer(reinterpret_cast<const char*>(data + 1),
                               static_cast<uint32_t>(size - 1), data[0] & 1, "fuzz.ase");
    }
    catch (const PException&)
    {
        return 0;
    }
    CheckMeshIndices(mesh);
    return 0;
}
