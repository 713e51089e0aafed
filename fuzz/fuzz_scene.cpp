// Scene files from outside bytes: damaged data must throw the engine exception, never read past
// the data or allocate by a count alone. The entities look their meshes up in the core's (empty)
// mesh manager; no render system is set, so lights take no slots.
#include <cstddef>
#include <cstdint>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
    {
        return 0;
    }
    PSceneMgr& scene = *PCore::GetInstance().GetSceneMgr();
    try
    {
        scene.LoadFromBuffer(data, static_cast<uint32_t>(size));
    }
    catch (const PException&)
    {
    }
    scene.Destroy();
    return 0;
}
