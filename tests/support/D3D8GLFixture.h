// The OpenGL backend of the Direct3D 8 stand-in on a small back buffer, driven through its seam
// with a fresh device state, and the pixel checks of its tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "d3d8/D3D8GLBackend.h"

namespace d3d8gltest
{
// A screen-space vertex: pixels, depth, 1 / w, colour and one texture pair.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex in space with a normal and a colour.
struct SpaceVertex
{
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
constexpr DWORD kSpaceFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Red, green and blue of a pixel within tolerance of the expected 0x..RRGGBB (alpha is not
// compared: the back buffer has none).
inline testing::AssertionResult PixelNear(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "pixel %06X, expected %06X (+/- %d per channel)",
                          actual & 0xFFFFFF, expected & 0xFFFFFF, tolerance);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

// A pixel that a test expects, as 0x..RRGGBB.
struct Probe
{
    int32_t x, y;
    uint32_t expected;
};

// A texture's memory in one level, texels as given (rows of width texels, no padding).
inline std::unique_ptr<d3d8::TextureStore> MakeTexture(D3DFORMAT format, UINT width, UINT height,
                                                       std::vector<BYTE> texels)
{
    static uint64_t nextId = 1;
    auto store = std::make_unique<d3d8::TextureStore>();
    store->id = nextId++;
    store->format = format;
    store->pool = D3DPOOL_MANAGED;
    d3d8::TextureLevel level;
    level.width = width;
    level.height = height;
    level.pitch = width * d3d8::BytesPerTexel(format);
    level.bytes = std::move(texels);
    store->levels.push_back(std::move(level));
    store->version = 1;
    return store;
}

// 32-bit texels as bytes in memory.
inline std::vector<BYTE> Texels32(std::initializer_list<uint32_t> values)
{
    std::vector<BYTE> bytes(values.size() * 4);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// 16-bit texels as bytes in memory.
inline std::vector<BYTE> Texels16(std::initializer_list<uint16_t> values)
{
    std::vector<BYTE> bytes(values.size() * 2);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// The bytes of an array or vector of vertices.
template <typename Values> std::span<const BYTE> AsBytes(const Values& values)
{
    return {reinterpret_cast<const BYTE*>(std::data(values)),
            sizeof(*std::data(values)) * std::size(values)};
}

// A float render state's value as the device takes it: the float's bits.
inline DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A windowed 32-bit back buffer of that size with a 24-bit depth buffer.
inline D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24X8;
    return parameters;
}

class D3D8GLFixture : public testing::Test
{
public:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 48;

protected:
    void SetUp() override
    {
        ASSERT_EQ(backend->CreateSurface(nullptr, 0, WindowedParameters(kWidth, kHeight)), D3D_OK);
        state = d3d8::DefaultDeviceState(kWidth, kHeight, true);
        // What 2D drawing sets up: no depth test, no lighting, no culling.
        state.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
        state.renderStates[D3DRS_LIGHTING] = 0;
        state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
    }
    void TearDown() override { backend->DestroySurface(); }

    HRESULT ClearTo(D3DCOLOR colour, std::vector<D3DRECT> rects = {})
    {
        d3d8::ClearCall clear;
        clear.rects = std::move(rects);
        clear.flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
        clear.color = colour;
        return backend->Clear(clear, state);
    }

    template <typename Vertex>
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitives, DWORD fvf,
                 const std::vector<Vertex>& vertices)
    {
        d3d8::DrawCall draw;
        draw.type = type;
        draw.primitiveCount = primitives;
        draw.fvf = fvf;
        draw.stride = sizeof(Vertex);
        draw.vertices = AsBytes(vertices);
        return backend->Draw(draw, state);
    }

    // A quad over the pixels [left, right) x [top, bottom), corners moved by half a pixel as the
    // renderer's sprites are, with the texture rectangle (u0, v0) - (u1, v1).
    HRESULT Quad(float left, float top, float right, float bottom, D3DCOLOR colour, float u0 = 0.0f,
                 float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
    {
        const std::vector<ScreenVertex> corners = {
            {left - 0.5f, top - 0.5f, 0.5f, 1.0f, colour, u0, v0},
            {right - 0.5f, top - 0.5f, 0.5f, 1.0f, colour, u1, v0},
            {left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colour, u0, v1},
            {right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colour, u1, v1}};
        return Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, corners);
    }

    void Blend(D3DBLENDOP op, D3DBLEND source, D3DBLEND destination)
    {
        state.renderStates[D3DRS_ALPHABLENDENABLE] = 1;
        state.renderStates[D3DRS_BLENDOP] = op;
        state.renderStates[D3DRS_SRCBLEND] = source;
        state.renderStates[D3DRS_DESTBLEND] = destination;
    }

    uint32_t Pixel(int32_t x, int32_t y) { return backend->ReadPixels(x, y, 1, 1)[0]; }

    // Every probe's pixel matches; the message lists the ones that do not.
    testing::AssertionResult ProbesMatch(std::initializer_list<Probe> probes, int tolerance = 0)
    {
        testing::AssertionResult result = testing::AssertionSuccess();
        bool failed = false;
        for (const Probe& probe : probes)
        {
            const testing::AssertionResult near =
                PixelNear(Pixel(probe.x, probe.y), probe.expected, tolerance);
            if (!near)
            {
                if (!failed)
                {
                    result = testing::AssertionFailure();
                    failed = true;
                }
                result << "at " << probe.x << ", " << probe.y << ": " << near.message() << "; ";
            }
        }
        return result;
    }

    std::shared_ptr<d3d8gl::Backend> backend = std::make_shared<d3d8gl::Backend>();
    d3d8::DeviceState state;
};
} // namespace d3d8gltest
