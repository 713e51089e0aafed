// Image files for the texture loader, from memory: any bytes give a texture or an error, never a
// crash or an allocation beyond the image limits.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "d3d8/D3D8Recording.h"
#include "d3d8/D3DX8.h"

namespace
{

struct Target
{
    std::shared_ptr<d3d8::RecordingBackend> backend = std::make_shared<d3d8::RecordingBackend>();
    IDirect3DDevice8* device = nullptr;
};

Target& TheTarget()
{
    static Target target = []
    {
        Target made;
        d3d8::RecordingBackend* backend = made.backend.get();
        // A device that takes any size the loader asks for, so every decoded image is converted.
        backend->Script().caps.MaxTextureWidth = 16384;
        backend->Script().caps.MaxTextureHeight = 16384;
        IDirect3D8* direct3d = d3d8::CreateDirect3D(made.backend);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 64;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                               &made.device);
        direct3d->Release();
        return made;
    }();
    return target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Target& target = TheTarget();
    // The log would grow with every input.
    target.backend->ClearLog();
    IDirect3DTexture8* texture = nullptr;
    if (D3DXCreateTextureFromFileInMemoryEx(target.device, data, UINT(size), D3DX_DEFAULT,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000,
                                            nullptr, nullptr, &texture) == D3D_OK)
        texture->Release();
    D3DXIMAGE_INFO info{};
    D3DXGetImageInfoFromFileInMemory(data, UINT(size), &info);
    return 0;
}
