/*
 * Checks a Direct3D 8 device through its public interface, on top of a backend that records calls
 * and can be told what to report or refuse. Tests call the device, compare the result code, and
 * then either read the state back through the getters or look up the backend's record by the
 * call's name. A record carries draw or clear data only when there was work to hand over, so an
 * empty one shows that a call stopped in the device. Limits are scripted before a further device
 * is created, and objects made by a test are released by it.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/D3D8Fixture.h"

namespace
{
using D3D8Device = D3D8Fixture;

// The members follow the order the vertex format demands: position with rhw, then the diffuse
// colour. Four floats and one DWORD make 20 bytes, the stride written as a plain 20 in several
// tests.
struct ColourVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
};
constexpr DWORD kColourFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Three vertices, 60 bytes in all. Each has its own colour and position, so a draw that starts at
// the wrong vertex is seen when the bytes are compared.
const ColourVertex kTriangle[3] = {
    {0, 0, 0.5f, 1, 0xFFFF0000}, {10, 0, 0.5f, 1, 0xFF00FF00}, {0, 10, 0.5f, 1, 0xFF0000FF}};

TEST_F(D3D8Device, KeepsRenderStatesAndRefusesUnknownOnes)
{
    struct Case
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Case cases[] = {{D3DRS_CULLMODE, D3DCULL_NONE},
                          {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                          {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                          {D3DRS_ALPHAREF, 128},
                          {D3DRS_FOGCOLOR, 0x80112233},
                          {D3DRS_BLENDOP, D3DBLENDOP_MAX}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(D3D_OK, device->SetRenderState(c.state, c.value));
        DWORD value = 0;
        EXPECT_EQ(D3D_OK, device->GetRenderState(c.state, &value));
        EXPECT_EQ(c.value, value) << "state " << c.state;
    }
    // Zero and D3DRS_COUNT lie outside the known states and are refused, not stored.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderState(D3DRENDERSTATETYPE(0), 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderState(D3DRS_COUNT, 1));
}

// A value set on one stage must not show on another: stage 1 still wraps after stage 0 is set to
// clamp, and stage 0 still filters by point after stage 1 is set to linear.
TEST_F(D3D8Device, KeepsStageStatesPerStage)
{
    EXPECT_EQ(D3D_OK, device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP));
    EXPECT_EQ(D3D_OK, device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR));
    DWORD value = 0;
    EXPECT_EQ(D3D_OK, device->GetTextureStageState(0, D3DTSS_ADDRESSU, &value));
    EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), value);
    EXPECT_EQ(D3D_OK, device->GetTextureStageState(1, D3DTSS_ADDRESSU, &value));
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), value);
    EXPECT_EQ(D3D_OK, device->GetTextureStageState(0, D3DTSS_MAGFILTER, &value));
    EXPECT_EQ(DWORD(D3DTEXF_POINT), value);
    // The stages are numbered 0 to 7, so 8 is the first one outside.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTextureStageState(8, D3DTSS_ADDRESSU, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTextureStageState(0, D3DTSS_COUNT, 1));
}

TEST_F(D3D8Device, KeepsTransformsMaterialAndLights)
{
    D3DMATRIX world{};
    world._11 = 2;
    world._22 = 3;
    world._33 = 4;
    world._41 = 5;
    world._44 = 1;
    EXPECT_EQ(D3D_OK, device->SetTransform(D3DTS_WORLD, &world));
    D3DMATRIX read{};
    EXPECT_EQ(D3D_OK, device->GetTransform(D3DTS_WORLD, &read));
    // Comparing the whole matrix catches any element lost or swapped, not only the ones set above.
    EXPECT_EQ(0, std::memcmp(&world, &read, sizeof read));
    // The view was never set and reads as the identity, so setting the world transform has not
    // spilled into it.
    EXPECT_EQ(D3D_OK, device->GetTransform(D3DTS_VIEW, &read));
    EXPECT_EQ(1.0f, read._11);
    EXPECT_EQ(0.0f, read._41);
    // View is 2 and projection 3; type 4 names no transform.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTransform(D3DTRANSFORMSTATETYPE(4), &world));

    D3DMATERIAL8 material{};
    material.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    material.Power = 8;
    EXPECT_EQ(D3D_OK, device->SetMaterial(&material));
    D3DMATERIAL8 readMaterial{};
    EXPECT_EQ(D3D_OK, device->GetMaterial(&readMaterial));
    EXPECT_EQ(0.25f, readMaterial.Diffuse.g);
    EXPECT_EQ(8.0f, readMaterial.Power);

    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Position = {1, 2, 3};
    light.Range = 100;
    // Indices need not be set in sequence. kMaxLights itself is already refused below, as valid
    // indices stop one short of it.
    for (DWORD index : {0u, 15u, 16u, 31u})
        EXPECT_EQ(D3D_OK, device->SetLight(index, &light)) << index;
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(d3d8::kMaxLights, &light));
    D3DLIGHT8 readLight{};
    EXPECT_EQ(D3D_OK, device->GetLight(16, &readLight));
    EXPECT_EQ(3.0f, readLight.Position.z);
    // Light 2 lies in range but was neither set nor enabled, so there is nothing to read.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetLight(2, &readLight));
}

// Each of the eight texture stages keeps a transform of its own, the first and the last too; the
// types just outside them are no transform.
TEST_F(D3D8Device, KeepsATransformForEveryTextureStage)
{
    // D3DTS_TEXTURE0 is 16 and D3DTS_TEXTURE7 is 23; the numbers between them are written out.
    // Every stage gets a scale of its own.
    const struct
    {
        DWORD type;
        float scale;
    } stages[] = {{D3DTS_TEXTURE0, 1}, {17, 2}, {18, 3}, {19, 4}, {20, 5}, {21, 6}, {22, 7},
                  {D3DTS_TEXTURE7, 8}};
    for (const auto& stage : stages)
    {
        D3DMATRIX matrix{};
        matrix._11 = stage.scale;
        matrix._44 = 1;
        EXPECT_EQ(D3D_OK, device->SetTransform(D3DTRANSFORMSTATETYPE(stage.type), &matrix))
            << stage.type;
    }
    // Reading starts only after all eight are written. If two stages shared a slot, the earlier
    // one would now answer with the later one's scale.
    for (const auto& stage : stages)
    {
        D3DMATRIX read{};
        EXPECT_EQ(D3D_OK, device->GetTransform(D3DTRANSFORMSTATETYPE(stage.type), &read))
            << stage.type;
        EXPECT_EQ(stage.scale, read._11) << stage.type;
    }
    D3DMATRIX matrix{};
    // These are 15 and 24, and both setting and getting refuse them.
    for (const DWORD outside : {D3DTS_TEXTURE0 - 1, D3DTS_TEXTURE7 + 1})
    {
        EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTransform(D3DTRANSFORMSTATETYPE(outside), &matrix))
            << outside;
        EXPECT_EQ(D3DERR_INVALIDCALL, device->GetTransform(D3DTRANSFORMSTATETYPE(outside), &matrix))
            << outside;
    }
}

TEST_F(D3D8Device, RefusesLightsItCannotUse)
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = -1;
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(0, &light));
    // The range is made valid again before the type is spoiled, so each refusal has a single
    // cause.
    light.Range = 10;
    light.Type = D3DLIGHTTYPE(0);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(0, &light));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetLight(0, nullptr));
}

TEST_F(D3D8Device, EnablingAnUnsetLightGivesTheDefaultLight)
{
    // Light 3 has never been set. Enabling it creates it with the default values: directional,
    // white and pointing along positive z.
    EXPECT_EQ(D3D_OK, device->LightEnable(3, 1));
    D3DLIGHT8 light{};
    ASSERT_EQ(D3D_OK, device->GetLight(3, &light));
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, light.Type);
    EXPECT_EQ(1.0f, light.Diffuse.r);
    EXPECT_EQ(1.0f, light.Direction.z);
    BOOL enabled = 0;
    EXPECT_EQ(D3D_OK, device->GetLightEnable(3, &enabled));
    EXPECT_EQ(1, enabled);
    // Disabling only clears the flag. The light stays, so asking about it still succeeds and
    // answers 0, whereas light 4 never came into being and is refused.
    EXPECT_EQ(D3D_OK, device->LightEnable(3, 0));
    EXPECT_EQ(D3D_OK, device->GetLightEnable(3, &enabled));
    EXPECT_EQ(0, enabled);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->GetLightEnable(4, &enabled));
}

TEST_F(D3D8Device, ViewportMustLieInTheBackBuffer)
{
    struct Case
    {
        D3DVIEWPORT8 viewport;
        HRESULT result;
    };
    // The edges are tested to the pixel: 100 + 700 = 800 just fits, 701 does not, and neither does
    // a top of 1 with the full height of 600. With X at 0xFFFFFFFF, adding the width of 2 wraps to
    // 1 in 32 bits, so a plain sum would pass for a fit. The last two rows have a depth range
    // running backwards and one ending beyond 1.
    const Case cases[] = {
        {{0, 0, 800, 600, 0, 1}, D3D_OK},
        {{100, 50, 700, 550, 0, 1}, D3D_OK},
        {{100, 50, 701, 550, 0, 1}, D3DERR_INVALIDCALL},
        {{0, 1, 800, 600, 0, 1}, D3DERR_INVALIDCALL},
        {{0xFFFFFFFF, 0, 2, 2, 0, 1}, D3DERR_INVALIDCALL},
        {{0, 0, 10, 10, 0.5f, 0.25f}, D3DERR_INVALIDCALL},
        {{0, 0, 10, 10, 0, 1.5f}, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, device->SetViewport(&c.viewport))
            << c.viewport.X << "," << c.viewport.Width;
    // The second row was the last one accepted. The refused ones after it must leave it in place.
    D3DVIEWPORT8 kept{};
    EXPECT_EQ(D3D_OK, device->GetViewport(&kept));
    EXPECT_EQ(100u, kept.X);
    EXPECT_EQ(700u, kept.Width);
}

TEST_F(D3D8Device, BoundTextureLivesUntilUnbound)
{
    IDirect3DTexture8* texture = MakeTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    EXPECT_EQ(D3D_OK, device->SetTexture(0, texture));
    // Gives up the test's own reference. The binding holds another, so the backend must not yet
    // see the texture destroyed.
    texture->Release();
    EXPECT_TRUE(backend->DestroyedTextures().empty());

    IDirect3DBaseTexture8* bound = nullptr;
    EXPECT_EQ(D3D_OK, device->GetTexture(0, &bound));
    EXPECT_EQ(texture, bound);
    // GetTexture adds a reference for its caller. Without this release the unbinding below would
    // not destroy the texture.
    bound->Release();

    // Drops the last reference, and the backend's texture goes with it.
    EXPECT_EQ(D3D_OK, device->SetTexture(0, nullptr));
    EXPECT_EQ(1u, backend->DestroyedTextures().size());
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(8, nullptr));
}

TEST_F(D3D8Device, RefusesATextureOfAnotherDevice)
{
    // A second device from the same Direct3D object has textures of its own, and the first device
    // must not accept them.
    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    IDirect3DDevice8* other = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other));
    IDirect3DTexture8* foreign = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &foreign));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(0, foreign));
    foreign->Release();
    other->Release();
}

TEST_F(D3D8Device, MemoryDrawHandsTheVerticesAndStateToTheBackend)
{
    IDirect3DTexture8* texture = MakeTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, texture));
    ASSERT_EQ(D3D_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    ASSERT_EQ(D3D_OK, device->SetVertexShader(kColourFvf));
    EXPECT_EQ(D3D_OK,
              device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColourVertex)));

    const std::vector<d3d8::RecordedCall> draws = backend->CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(1u, draws.size());
    // The draw data is present only when the device passed the draw on, so this is checked before
    // anything is read through it.
    ASSERT_TRUE(draws[0].draw);
    EXPECT_EQ(D3DPT_TRIANGLELIST, draws[0].draw->type);
    EXPECT_EQ(1u, draws[0].draw->primitiveCount);
    EXPECT_EQ(kColourFvf, draws[0].draw->fvf);
    EXPECT_EQ(20u, draws[0].draw->stride);
    ASSERT_EQ(sizeof kTriangle, draws[0].draw->vertices.size());
    // The backend gets the vertex bytes exactly as the caller laid them out, with no conversion on
    // the way.
    EXPECT_EQ(0, std::memcmp(kTriangle, draws[0].draw->vertices.data(), sizeof kTriangle));
    ASSERT_TRUE(draws[0].state);
    // The record carries the state in force at the draw, so what was set earlier on the device can
    // be checked together with the vertices.
    EXPECT_EQ(DWORD(D3DCULL_NONE), draws[0].state->renderStates[D3DRS_CULLMODE]);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // Zero would mean that no texture is bound to the stage.
    EXPECT_NE(0u, draws[0].state->textureIds[0]);
    EXPECT_EQ(8u, draws[0].state->textures[0]->levels[0].width);
    texture->Release();
}

TEST_F(D3D8Device, MemoryDrawNeedsAVertexFormatThatFitsTheStride)
{
    // No vertex format has been set yet, so the device cannot tell how to read the vertices.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColourVertex)));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetVertexShader(0));
    // One texture coordinate pair adds 8 bytes, so a vertex takes 28 and no longer fits the stride
    // of 20.
    ASSERT_EQ(D3D_OK, device->SetVertexShader(kColourFvf | D3DFVF_TEX1));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColourVertex)));
    ASSERT_EQ(D3D_OK, device->SetVertexShader(kColourFvf));
    // The format is valid again here, leaving the unknown primitive type as the only reason for
    // the refusal.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device->DrawPrimitiveUP(D3DPRIMITIVETYPE(9), 1, kTriangle, sizeof(ColourVertex)));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20));
    // Drawing no primitives succeeds but hands the backend no draw, as the empty record below
    // shows.
    EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, kTriangle, 20));
    EXPECT_FALSE(backend->CallsNamed("DrawPrimitiveUP").back().draw);
}

TEST_F(D3D8Device, PrimitiveCountsWhoseVerticesOverflowAreRefused)
{
    // Raised before the second device is created, so that the primitive limit lets these counts
    // through and the vertex arithmetic has to refuse them.
    backend->Script().caps.MaxPrimitiveCount = 0xFFFFFFFF;
    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    IDirect3DDevice8* large = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &large));
    ASSERT_EQ(D3D_OK, large->SetVertexShader(kColourFvf));
    // 0x55555556 triangles take 2^32 + 2 vertices.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              large->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0x55555556, kTriangle, 20));
    // A strip of n triangles takes n + 2 vertices. For 0xFFFFFFFF that is 2^32 + 1, which wraps to
    // 1 in 32 bits and would look like a tiny draw.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              large->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0xFFFFFFFF, kTriangle, 20));
    EXPECT_FALSE(backend->CallsNamed("DrawPrimitiveUP").back().draw);
    large->Release();
}

// A draw may take as many primitives as the device's caps allow, and not one more, whether its
// vertices come from memory or from a buffer.
TEST_F(D3D8Device, DrawsAtMostTheDevicesPrimitiveCount)
{
    constexpr DWORD MOST = 2;
    // The limit is scripted before the device is created, so the new device works with it.
    backend->Script().caps.MaxPrimitiveCount = MOST;
    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    IDirect3DDevice8* small = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &small));
    // The vertices of the largest case, so that a draw let through wrongly reads only these.
    const ColourVertex vertices[9] = {};
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(D3D_OK,
              small->CreateVertexBuffer(sizeof vertices, 0, kColourFvf, D3DPOOL_MANAGED, &buffer));
    ASSERT_EQ(D3D_OK, small->SetVertexShader(kColourFvf));
    // Each type is tried at the limit and one above it. The limit counts primitives, not vertices:
    // two triangles of a list take six vertices and pass, while three points take only three and
    // are refused.
    const struct
    {
        D3DPRIMITIVETYPE type;
        UINT count;
        HRESULT result;
    } cases[] = {
        {D3DPT_POINTLIST, 2, D3D_OK},    {D3DPT_POINTLIST, 3, D3DERR_INVALIDCALL},
        {D3DPT_TRIANGLELIST, 2, D3D_OK}, {D3DPT_TRIANGLELIST, 3, D3DERR_INVALIDCALL},
        {D3DPT_LINESTRIP, 2, D3D_OK},    {D3DPT_LINESTRIP, 3, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " x " + std::to_string(c.count));
        EXPECT_EQ(c.result, small->DrawPrimitiveUP(c.type, c.count, vertices, sizeof vertices[0]));
        // Ties the result to the record: an accepted draw must reach the backend, and a refused
        // one must not.
        EXPECT_EQ(c.result == D3D_OK, bool(backend->CallsNamed("DrawPrimitiveUP").back().draw));
        // Bound again in every round, because a draw from memory unbinds stream 0 and
        // DrawPrimitive would then have no source.
        ASSERT_EQ(D3D_OK, small->SetStreamSource(0, buffer, sizeof vertices[0]));
        EXPECT_EQ(c.result, small->DrawPrimitive(c.type, 0, c.count));
        EXPECT_EQ(c.result == D3D_OK, bool(backend->CallsNamed("DrawPrimitive").back().draw));
    }
    // The device lets go of the buffer first, so the release below gives up the last reference
    // before the device itself goes.
    small->SetStreamSource(0, nullptr, 0);
    buffer->Release();
    small->Release();
}

TEST_F(D3D8Device, BufferDrawStaysInsideTheBuffer)
{
    IDirect3DVertexBuffer8* buffer =
        MakeBuffer(sizeof kTriangle, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    BYTE* data = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
    std::memcpy(data, kTriangle, sizeof kTriangle);
    ASSERT_EQ(D3D_OK, device->SetVertexShader(kColourFvf));
    // The format is set, but no stream source is bound yet.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    ASSERT_EQ(D3D_OK, device->SetStreamSource(0, buffer, sizeof(ColourVertex)));
    // Drawing from a buffer that is still locked is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    ASSERT_EQ(D3D_OK, buffer->Unlock());

    struct Case
    {
        D3DPRIMITIVETYPE type;
        UINT start;
        UINT count;
        HRESULT result;
    };
    // The buffer holds vertices 0 to 2. The strip from 1 takes vertices 1 and 2 and fits; a
    // triangle from 1 would need vertex 3, and two triangles would need six vertices. In the last
    // two rows the sums wrap: 0xFFFFFFFF + 1 gives 0, and 0xFFFFFFFF + 2 gives 1, so both would
    // seem to fit if added in 32 bits.
    const Case cases[] = {
        {D3DPT_TRIANGLELIST, 0, 1, D3D_OK},
        {D3DPT_LINESTRIP, 1, 1, D3D_OK},
        {D3DPT_TRIANGLELIST, 1, 1, D3DERR_INVALIDCALL},
        {D3DPT_TRIANGLELIST, 0, 2, D3DERR_INVALIDCALL},
        {D3DPT_POINTLIST, 0xFFFFFFFF, 1, D3DERR_INVALIDCALL},
        {D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFF, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, device->DrawPrimitive(c.type, c.start, c.count))
            << c.start << "/" << c.count;

    const std::vector<d3d8::RecordedCall> draws = backend->CallsNamed("DrawPrimitive");
    // Two refused draws come first, then the cases in order.
    const d3d8::RecordedCall& strip = draws[3];
    // Index 3 is the second row of the table, the line strip from vertex 1.
    ASSERT_TRUE(strip.draw);
    // One line takes two vertices of 20 bytes. The backend is given just the part of the buffer
    // that the draw uses, beginning at the second vertex.
    ASSERT_EQ(40u, strip.draw->vertices.size());
    EXPECT_EQ(0, std::memcmp(&kTriangle[1], strip.draw->vertices.data(), 40));
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}

TEST_F(D3D8Device, MemoryDrawUnbindsTheStreamSource)
{
    IDirect3DVertexBuffer8* buffer = MakeBuffer(60, 0, D3DPOOL_MANAGED);
    // Binds the buffer first, so that the empty answer below can only come from the draw from
    // memory.
    ASSERT_EQ(D3D_OK, device->SetStreamSource(0, buffer, 20));
    ASSERT_EQ(D3D_OK, device->SetVertexShader(kColourFvf));
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, 20));
    // Both answers start out as something other than the expected values, so the getter has to
    // write them.
    IDirect3DVertexBuffer8* bound = buffer;
    UINT stride = 99;
    EXPECT_EQ(D3D_OK, device->GetStreamSource(0, &bound, &stride));
    EXPECT_EQ(nullptr, bound);
    EXPECT_EQ(0u, stride);
    // Stream 0 is the only one accepted here.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetStreamSource(1, buffer, 20));
    buffer->Release();
}

TEST_F(D3D8Device, ClearIsClippedToTheViewport)
{
    const D3DVIEWPORT8 viewport{100, 100, 200, 100, 0, 1};
    ASSERT_EQ(D3D_OK, device->SetViewport(&viewport));
    // The viewport covers x from 100 to 300 and y from 100 to 200. The first rectangle overlaps
    // its corner, the second misses it altogether, and the third runs past its right edge.
    const D3DRECT rects[] = {{0, 0, 150, 150}, {500, 500, 600, 600}, {250, 120, 400, 130}};
    EXPECT_EQ(D3D_OK, device->Clear(3, rects, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0));
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    EXPECT_EQ(D3D_OK, device->Clear(1, &rects[1], D3DCLEAR_TARGET, 0, 1.0f, 0));

    const std::vector<d3d8::RecordedCall> clears = backend->CallsNamed("Clear");
    ASSERT_EQ(3u, clears.size());
    ASSERT_TRUE(clears[0].clear);
    // The rectangle outside is dropped, not passed on as an empty one, so two of the three remain.
    ASSERT_EQ(2u, clears[0].clear->rects.size());
    const D3DRECT& a = clears[0].clear->rects[0];
    const D3DRECT& b = clears[0].clear->rects[1];
    // The first rectangle is cut at the left and top, from 0 to 100. The other loses its right
    // part, from 400 to 300.
    EXPECT_EQ((std::vector<LONG>{100, 100, 150, 150}), (std::vector<LONG>{a.x1, a.y1, a.x2, a.y2}));
    EXPECT_EQ((std::vector<LONG>{250, 120, 300, 130}), (std::vector<LONG>{b.x1, b.y1, b.x2, b.y2}));
    EXPECT_EQ(0xFF102030u, clears[0].clear->color);
    ASSERT_TRUE(clears[1].clear);
    // A clear without rectangles arrives as an empty list, and the viewport recorded with it
    // bounds the area. An empty list therefore must not stand for a clear that was clipped away;
    // that one carries no clear data at all, as the third call shows.
    EXPECT_TRUE(clears[1].clear->rects.empty());
    EXPECT_EQ(100u, clears[1].state->viewport.X);
    EXPECT_FALSE(clears[2].clear) << "a clear wholly outside the viewport reaches no backend";
}

TEST_F(D3D8Device, ClearRefusesWhatTheSurfaceLacks)
{
    const D3DRECT rect{0, 0, 1, 1};
    // The count and the pointer must agree: a count without rectangles is refused, and so are
    // rectangles with a count of zero.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, &rect, D3DCLEAR_TARGET, 0, 1, 0));
    // The depth buffer here has no stencil part to clear.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0));
    // Depth values end at 1, and the call after this one names nothing to clear.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 2.0f, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, 0, 0, 1, 0));

    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    // Without a depth buffer, clearing depth is refused while clearing the colour target still
    // works.
    p.EnableAutoDepthStencil = 0;
    IDirect3DDevice8* flat = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &flat));
    EXPECT_EQ(D3DERR_INVALIDCALL, flat->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0));
    EXPECT_EQ(D3D_OK, flat->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0));
    flat->Release();
}

TEST_F(D3D8Device, ScenesPairAndPresentComesAfterThem)
{
    // Begin and end must alternate. An end without a begin, a second begin, and a present inside
    // an open scene are refused, and none of these refusals disturbs the scene's state: the
    // matching calls afterwards succeed.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->EndScene());
    EXPECT_EQ(D3D_OK, device->BeginScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, device->BeginScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3D_OK, device->EndScene());
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    const RECT part{0, 0, 10, 10};
    // Presenting only a part of the back buffer is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(&part, nullptr, nullptr, nullptr));
}

TEST_F(D3D8Device, ResetIsRefusedWhileDefaultPoolObjectsLive)
{
    IDirect3DTexture8* dynamic =
        MakeTexture(64, 64, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DVertexBuffer8* letters =
        MakeBuffer(8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    IDirect3DTexture8* managed = MakeTexture(64, 64, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED);
    D3DPRESENT_PARAMETERS p = WindowedParameters(640, 480);

    // The refused reset has an effect of its own: from here the device counts as not reset, and it
    // stays so until a reset succeeds.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&p));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
    dynamic->Release();
    // The vertex buffer in the default pool still lives, and one such object is enough to refuse.
    // The managed texture never stands in the way.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&p));
    letters->Release();
    EXPECT_EQ(D3D_OK, device->Reset(&p));
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
    ASSERT_TRUE(backend->SurfaceParameters());
    // The new size must reach the backend's surface, not just the device's own state.
    EXPECT_EQ(640u, backend->SurfaceParameters()->BackBufferWidth);

    // Managed textures survive the reset.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3D_OK, managed->UnlockRect(0));
    managed->Release();
}

TEST_F(D3D8Device, ResetReturnsEveryStateToItsDefault)
{
    IDirect3DTexture8* texture = MakeTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, texture));
    // Leaves the binding as the only reference, so the texture is destroyed when the reset unbinds
    // it. The count of destroyed textures further down relies on this.
    texture->Release();
    ASSERT_EQ(D3D_OK, device->SetRenderState(D3DRS_LIGHTING, 0));
    ASSERT_EQ(D3D_OK, device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP));
    D3DPRESENT_PARAMETERS p = WindowedParameters(640, 480);
    ASSERT_EQ(D3D_OK, device->Reset(&p));

    DWORD value = 0;
    // Lighting is on and addressing wraps by default, so both were set to something else before
    // the reset.
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(1u, value);
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &value);
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), value);
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(nullptr, bound);
    EXPECT_EQ(1u, backend->DestroyedTextures().size());
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    // The default viewport covers the whole of the new back buffer, not the old one.
    EXPECT_EQ(640u, viewport.Width);
    EXPECT_EQ(480u, viewport.Height);
}

TEST_F(D3D8Device, FullScreenResetNeedsAListedMode)
{
    D3DPRESENT_PARAMETERS p = WindowedParameters(800, 600);
    // In full screen the size and format must match a mode the backend lists. 800 by 600 in this
    // format does, and it becomes the display mode; 1280 by 1024 is refused.
    p.Windowed = 0;
    p.BackBufferFormat = D3DFMT_R5G6B5;
    EXPECT_EQ(D3D_OK, device->Reset(&p));
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(D3D_OK, device->GetDisplayMode(&mode));
    EXPECT_EQ(D3DFMT_R5G6B5, mode.Format);
    EXPECT_EQ(800u, mode.Width);

    p.BackBufferWidth = 1280;
    p.BackBufferHeight = 1024;
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&p));
    // As with any refused reset, the device is left waiting for a good one.
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
}

TEST_F(D3D8Device, LostDeviceDrawsNothingUntilReset)
{
    backend->LoseDevice();
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    // Setting state still works on a lost device. Drawing reports success as well, but nothing is
    // handed to the backend, so a caller learns of the loss from Present or TestCooperativeLevel.
    ASSERT_EQ(D3D_OK, device->SetVertexShader(kColourFvf));
    EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, 20));
    EXPECT_FALSE(backend->CallsNamed("DrawPrimitiveUP").back().draw);
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));

    D3DPRESENT_PARAMETERS p = WindowedParameters(800, 600);
    // One successful reset ends the loss, and presenting works again.
    EXPECT_EQ(D3D_OK, device->Reset(&p));
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(D3D8Device, ReportsCapsMemoryAndItsDirect3D)
{
    // Scripted after the device was made, so the device has to ask the backend when it is called
    // instead of keeping an early answer.
    backend->Script().textureMemory = 12345678;
    EXPECT_EQ(12345678u, device->GetAvailableTextureMem());
    D3DCAPS8 caps{};
    EXPECT_EQ(D3D_OK, device->GetDeviceCaps(&caps));
    EXPECT_EQ(2048u, caps.MaxTextureWidth);
    IDirect3D8* owner = nullptr;
    EXPECT_EQ(D3D_OK, device->GetDirect3D(&owner));
    EXPECT_EQ(direct3d, owner);
    // GetDirect3D adds a reference to the object it hands out, and the caller has to give it back.
    owner->Release();
    EXPECT_EQ(D3D_OK, device->ResourceManagerDiscardBytes(0));
    // Zero, meaning no pixel shader, is the one handle accepted here. The value read back starts
    // at 7, so the getter must really write the 0.
    EXPECT_EQ(D3D_OK, device->SetPixelShader(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetPixelShader(1));
    DWORD shader = 7;
    EXPECT_EQ(D3D_OK, device->GetPixelShader(&shader));
    EXPECT_EQ(0u, shader);
}

TEST_F(D3D8Device, EveryCallPassesOnTheBackendsRefusal)
{
    D3DMATRIX matrix{};
    D3DVIEWPORT8 viewport{0, 0, 10, 10, 0, 1};
    D3DMATERIAL8 material{};
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    BOOL on = 0;
    DWORD value = 0;
    D3DCAPS8 caps{};
    D3DDISPLAYMODE mode{};
    IDirect3DBaseTexture8* texture = nullptr;
    IDirect3DTexture8* made = nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT stride = 0;
    // The name is what the backend's failure is tied to, so it must be spelled as the backend
    // records the call. The calls hold references to the variables above and may run only while
    // those exist.
    const struct
    {
        const char* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"TestCooperativeLevel", [&] { return device->TestCooperativeLevel(); }},
        {"GetDeviceCaps", [&] { return device->GetDeviceCaps(&caps); }},
        {"GetDisplayMode", [&] { return device->GetDisplayMode(&mode); }},
        {"Reset", [&] { return device->Reset(&parameters); }},
        {"Present", [&] { return device->Present(nullptr, nullptr, nullptr, nullptr); }},
        {"CreateTexture", [&]
         { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made); }},
        {"CreateVertexBuffer",
         [&] { return device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer); }},
        {"BeginScene", [&] { return device->BeginScene(); }},
        {"EndScene", [&] { return device->EndScene(); }},
        {"Clear", [&] { return device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
        {"SetTransform", [&] { return device->SetTransform(D3DTS_WORLD, &matrix); }},
        {"GetTransform", [&] { return device->GetTransform(D3DTS_WORLD, &matrix); }},
        {"SetViewport", [&] { return device->SetViewport(&viewport); }},
        {"GetViewport", [&] { return device->GetViewport(&viewport); }},
        {"SetMaterial", [&] { return device->SetMaterial(&material); }},
        {"GetMaterial", [&] { return device->GetMaterial(&material); }},
        {"SetLight", [&] { return device->SetLight(0, &light); }},
        {"GetLight", [&] { return device->GetLight(0, &light); }},
        {"LightEnable", [&] { return device->LightEnable(0, 1); }},
        {"GetLightEnable", [&] { return device->GetLightEnable(0, &on); }},
        {"SetRenderState", [&] { return device->SetRenderState(D3DRS_ZENABLE, 0); }},
        {"GetRenderState", [&] { return device->GetRenderState(D3DRS_ZENABLE, &value); }},
        {"SetTexture", [&] { return device->SetTexture(0, nullptr); }},
        {"GetTexture", [&] { return device->GetTexture(0, &texture); }},
        {"SetTextureStageState",
         [&] { return device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE); }},
        {"GetTextureStageState",
         [&] { return device->GetTextureStageState(0, D3DTSS_COLOROP, &value); }},
        {"DrawPrimitiveUP",
         [&] {
             return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColourVertex));
         }},
        {"DrawPrimitive", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }},
        {"SetStreamSource", [&] { return device->SetStreamSource(0, nullptr, 0); }},
        {"GetStreamSource", [&] { return device->GetStreamSource(0, &buffer, &stride); }},
        {"SetVertexShader", [&] { return device->SetVertexShader(kColourFvf); }},
        {"GetVertexShader", [&] { return device->GetVertexShader(&value); }},
        {"SetPixelShader", [&] { return device->SetPixelShader(0); }},
        {"GetPixelShader", [&] { return device->GetPixelShader(&value); }},
        {"ResourceManagerDiscardBytes", [&] { return device->ResourceManagerDiscardBytes(0); }},
    };
    for (const auto& c : cases)
    {
        // The code differs from the device's own D3DERR_INVALIDCALL, so it can only have come from
        // the backend. It must win even where the device would refuse by itself: EndScene runs
        // with no scene open, and DrawPrimitive with no stream bound.
        backend->FailCall(c.name, 1, E_OUTOFMEMORY);
        EXPECT_EQ(E_OUTOFMEMORY, c.call()) << c.name;
    }
    // A creation that fails leaves the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(nullptr, buffer);
}

TEST_F(D3D8Device, EveryQueryRefusesNowhereToAnswer)
{
    IDirect3DTexture8* const texture = MakeTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    IDirect3DVertexBuffer8* const buffer = MakeBuffer(64, 0, D3DPOOL_MANAGED);
    // Each call leaves out the place for its answer. GetStreamSource has two such places and
    // appears twice, with one of them missing each time, so neither check can hide the other.
    const struct
    {
        const char* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"GetDirect3D", [&] { return device->GetDirect3D(nullptr); }},
        {"GetDeviceCaps", [&] { return device->GetDeviceCaps(nullptr); }},
        {"GetDisplayMode", [&] { return device->GetDisplayMode(nullptr); }},
        {"CreateTexture", [&]
         { return device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr); }},
        {"CreateVertexBuffer",
         [&] { return device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, nullptr); }},
        {"GetTransform", [&] { return device->GetTransform(D3DTS_WORLD, nullptr); }},
        {"GetViewport", [&] { return device->GetViewport(nullptr); }},
        {"GetMaterial", [&] { return device->GetMaterial(nullptr); }},
        {"GetLight", [&] { return device->GetLight(0, nullptr); }},
        {"GetLightEnable", [&] { return device->GetLightEnable(0, nullptr); }},
        {"GetRenderState", [&] { return device->GetRenderState(D3DRS_ZENABLE, nullptr); }},
        {"GetTexture", [&] { return device->GetTexture(0, nullptr); }},
        {"GetTextureStageState",
         [&] { return device->GetTextureStageState(0, D3DTSS_COLOROP, nullptr); }},
        {"GetStreamSource without a buffer",
         [&]
         {
             UINT stride = 0;
             return device->GetStreamSource(0, nullptr, &stride);
         }},
        {"GetStreamSource without a stride",
         [&]
         {
             IDirect3DVertexBuffer8* buffer = nullptr;
             return device->GetStreamSource(0, &buffer, nullptr);
         }},
        {"GetVertexShader", [&] { return device->GetVertexShader(nullptr); }},
        {"GetPixelShader", [&] { return device->GetPixelShader(nullptr); }},
        {"texture GetDevice", [&] { return texture->GetDevice(nullptr); }},
        {"texture GetLevelDesc", [&] { return texture->GetLevelDesc(0, nullptr); }},
        {"texture LockRect", [&] { return texture->LockRect(0, nullptr, nullptr, 0); }},
        {"buffer GetDevice", [&] { return buffer->GetDevice(nullptr); }},
        {"buffer GetDesc", [&] { return buffer->GetDesc(nullptr); }},
        {"buffer Lock", [&] { return buffer->Lock(0, 0, nullptr, 0); }},
    };
    for (const auto& c : cases)
    {
        // A null place for the answer must give an error code and must not be written through. The
        // same holds for the textures and buffers the device makes.
        EXPECT_EQ(D3DERR_INVALIDCALL, c.call()) << c.name;
    }
    texture->Release();
    buffer->Release();
}
} // namespace
