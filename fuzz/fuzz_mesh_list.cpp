// Mesh lists from outside bytes, read through the engine's file system: an archive that claims
// every name serves one small mesh, except for names that begin with "x", which it lists but
// cannot load. Every line either adds a mesh, is skipped, or ends the reading with the engine
// exception.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PMeshMgr.h"
#include "Core/PVFS.h"

namespace
{
// One triangle stored in the binary mesh format: three vertices, one face, no texture pairs.
constexpr uint8_t TRIANGLE[] = {
    3,  0, 0, 0, 0, 0, 0,   0,   0,  0, 0, 0, 0, 0, 0,   0,  0, 0, 128, 63, 0, 0, 0, 0,
    0,  0, 0, 0, 0, 0, 0,   0,   0,  0, 0, 0, 0, 0, 128, 63, 1, 0, 0,   0,  0, 0, 0, 0,
    2,  0, 0, 0, 1, 0, 0,   0,   0,  0, 0, 0, 0, 0, 0,   0,  0, 0, 128, 63, 0, 0, 0, 0,
    0,  0, 0, 0, 0, 0, 128, 63,  0,  0, 0, 0, 0, 0, 0,   0,  0, 0, 128, 63, 0, 0, 0, 0,
    0,  0, 0, 0, 0, 0, 128, 63,  0,  0, 0, 0, 0, 0, 0,   0,  0, 0, 0,   0,  0, 0, 0, 0,
    0,  0, 0, 0, 7, 0, 0,   0,   0,  0, 0, 0, 0, 0, 0,   0,  0, 0, 0,   0,  0, 0, 0, 128,
    63, 0, 0, 0, 0, 0, 0,   128, 63, 0, 0, 0, 0, 0, 0,   0,  0, 0, 0,   0,  0};

class EveryNameArchive : public PArchiveBase
{
public:
    int Find(const char*) override { return 1; }
    int Load(const char* name, uint8_t** buffer, uint32_t* size) override
    {
        if (name[0] == 'x')
        {
            return 0;
        }
        *buffer = new uint8_t[sizeof TRIANGLE];
        std::memcpy(*buffer, TRIANGLE, sizeof TRIANGLE);
        *size = sizeof TRIANGLE;
        return 1;
    }
    void PreloadAll(PProgressIndicator*) override {}
    void PreloadFile(const char*) override {}
    void GetBuffer(const char*, uint8_t**, uint32_t*) override {}
};

PMeshMgr& Meshes()
{
    static bool ready = false;
    if (!ready)
    {
        PCore::GetInstance().GetVFSMgr()->AddArchive(new EveryNameArchive);
        ready = true;
    }
    return *PCore::GetInstance().GetMeshMgr();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static_assert(sizeof TRIANGLE == 48 + 36 + 81, "one face and three vertices");
    if (size > UINT32_MAX)
    {
        return 0;
    }
    PMeshMgr& meshes = Meshes();
    meshes.DeleteAll();
    try
    {
        meshes.LoadFromBuffer(data, static_cast<uint32_t>(size));
    }
    catch (const PException&)
    {
    }
    for (uint32_t i = 0; i < meshes.GetCount(); ++i)
    {
        if (meshes.GetMesh(i)->GetNumFaces() != 1 ||
            meshes.GetNextMesh(meshes.GetMesh(i)) == nullptr)
        {
            __builtin_trap();
        }
    }
    meshes.DeleteAll();
    return 0;
}
