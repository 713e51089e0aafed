// Material lists from outside bytes: a damaged list must throw the engine exception, never read
// past the data or allocate by its count alone.
#include <cstddef>
#include <cstdint>

#include "Core/PException.h"
#include "Core/PMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
    {
        return 0;
    }
    PMaterialMgr materials;
    try
    {
        materials.LoadFromBuffer(data, static_cast<uint32_t>(size));
    }
    catch (const PException&)
    {
    }
    return 0;
}
