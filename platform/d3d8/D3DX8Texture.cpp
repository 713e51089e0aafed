#include "d3d8/D3DX8.h"

HRESULT D3DXCreateTexture(IDirect3DDevice8*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                          IDirect3DTexture8**)
{
    return D3DERR_NOTAVAILABLE;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8*, const void*, UINT, UINT, UINT, UINT,
                                            DWORD, D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR,
                                            D3DXIMAGE_INFO*, PALETTEENTRY*, IDirect3DTexture8**)
{
    return D3DERR_NOTAVAILABLE;
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8*, const char*, UINT, UINT, UINT, DWORD,
                                     D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*,
                                     PALETTEENTRY*, IDirect3DTexture8**)
{
    return D3DERR_NOTAVAILABLE;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8*, const void*, UINT, IDirect3DTexture8**)
{
    return D3DERR_NOTAVAILABLE;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8*, const char*, IDirect3DTexture8**)
{
    return D3DERR_NOTAVAILABLE;
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void*, UINT, D3DXIMAGE_INFO*)
{
    return D3DERR_NOTAVAILABLE;
}
