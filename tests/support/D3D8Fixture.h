// A Direct3D object and a windowed 800 x 600 device over the recording backend.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "d3d8/D3D8.h"
#include "d3d8/D3D8Recording.h"

// Gives each test its own recording backend, a Direct3D object over it and one device, with the
// call log emptied last so that a test reads only its own calls. TearDown releases the device
// before the object that made it. Textures and buffers from the two helpers are not tracked here,
// so the test that asks for one holds its reference.
class D3D8Fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        backend = std::make_shared<d3d8::RecordingBackend>();
        direct3d = d3d8::CreateDirect3D(backend);
        parameters = WindowedParameters(800, 600);
        // A failure here ends SetUp and skips the test body, but TearDown still runs, hence its
        // null checks.
        ASSERT_EQ(D3D_OK, direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                 D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                                     D3DCREATE_MULTITHREADED,
                                                 &parameters, &device));
        backend->ClearLog();
    }

    void TearDown() override
    {
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
    }

    static D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height)
    {
        // Zeroed fields matter: a windowed device must leave the full-screen refresh rate at 0.
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D3DFMT_D24X8;
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return p;
    }

    // In Direct3D, levels of 0 asks for the whole mip chain: 8 x 4 gives 8x4, 4x2, 2x1 and 1x1.
    IDirect3DTexture8* MakeTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format,
                                   D3DPOOL pool, UINT levels = 1)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(D3D_OK,
                  device->CreateTexture(width, height, levels, usage, format, pool, &texture));
        return texture;
    }

    IDirect3DVertexBuffer8* MakeBuffer(UINT length, DWORD usage, D3DPOOL pool, DWORD fvf = 0)
    {
        IDirect3DVertexBuffer8* buffer = nullptr;
        // ASSERT_EQ needs a void function, so a failed creation is reported and the test goes on.
        EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(length, usage, fvf, pool, &buffer));
        return buffer;
    }

    std::shared_ptr<d3d8::RecordingBackend> backend;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
};
