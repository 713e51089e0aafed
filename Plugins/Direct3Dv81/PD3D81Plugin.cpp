// The plug-in's entry points: the engine calls PStartPlugin right after loading the library and
// PStopPlugin before unloading it.
#include "Core/PCore.h"
#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "d3d8/D3D8GLBackend.h"

namespace
{
PD3D81RenderSystem* gRenderSystem = nullptr; // owned; the core only points at it
} // namespace

extern "C" void PStartPlugin()
{
    // The program's devices draw with OpenGL (a test that loads the module may have chosen
    // another backend, which takes precedence).
    d3d8gl::InstallAsDefault();
    // A second start replaces the first object once the core points at the new one.
    PD3D81RenderSystem* const previous = gRenderSystem;
    gRenderSystem = new PD3D81RenderSystem;
    PCore::GetInstance().SetRenderSystem(gRenderSystem);
    delete previous;
}

extern "C" void PStopPlugin()
{
    if (gRenderSystem == nullptr)
    {
        return;
    }
    // The core must not keep pointing at the render system (nor a helper built over it) once it
    // is gone.
    if (PCore::singleton != nullptr && PCore::singleton->GetRenderSystem() == gRenderSystem)
    {
        PCore::singleton->SetRenderSystem(nullptr);
    }
    delete gRenderSystem;
    gRenderSystem = nullptr;
}
