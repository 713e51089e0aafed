// Which backend a new Direct3D object draws with.
#include "d3d8/D3D8Backend.h"
#include "d3d8/D3D8Recording.h"

#include <mutex>

namespace d3d8
{
namespace
{

// Guards both factory slots below.
std::mutex g_factoryMutex;
BackendFactory g_factory;
BackendFactory g_defaultFactory;

// An explicitly set factory wins over the default one, and recording is the last resort. The
// factory runs with the mutex held, so it must not call either setter.
std::shared_ptr<D3D8Backend> MakeBackend()
{
    std::lock_guard lock(g_factoryMutex);
    if (g_factory)
        return g_factory();
    if (g_defaultFactory)
        return g_defaultFactory();
    return std::make_shared<RecordingBackend>();
}

} // namespace

// Returns the previous factory, so a caller can restore it; an empty one clears the slot.
BackendFactory SetBackendFactory(BackendFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    std::swap(g_factory, factory);
    return factory;
}

BackendFactory SetDefaultBackendFactory(BackendFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    std::swap(g_defaultFactory, factory);
    return factory;
}

} // namespace d3d8

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    std::shared_ptr<d3d8::D3D8Backend> backend = d3d8::MakeBackend();
    if (!backend)
        return nullptr;
    return d3d8::CreateDirect3D(std::move(backend));
}
