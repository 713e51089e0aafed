#include "d3d8/D3D8Backend.h"

namespace d3d8
{

IDirect3D8* CreateDirect3D(std::shared_ptr<D3D8Backend>)
{
    return nullptr;
}

} // namespace d3d8
