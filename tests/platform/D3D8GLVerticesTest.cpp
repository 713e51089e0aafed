#include "d3d8/D3D8GLVertices.h"

#include "support/D3D8GLFixture.h"

#include <gtest/gtest.h>

using d3d8gltest::FloatBits;

namespace
{
TEST(D3D8GLVertices, LayoutsAgreeWithTheDeviceStrides)
{
    const struct
    {
        DWORD fvf;
        bool screenSpace;
        UINT normal, diffuse, texture;
    } cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, false, 12, d3d8gl::kAbsent, 24},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, false, d3d8gl::kAbsent, 12, d3d8gl::kAbsent},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, false, 12, 24, 28},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, false, d3d8gl::kAbsent, 12, 16},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, d3d8gl::kAbsent, 16, 20},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, true, d3d8gl::kAbsent, 16, d3d8gl::kAbsent},
    };
    for (const auto& c : cases)
    {
        const d3d8gl::VertexLayout layout = d3d8gl::LayoutOf(c.fvf);
        EXPECT_EQ(layout.position, 0u) << "fvf " << c.fvf;
        EXPECT_EQ(layout.screenSpace, c.screenSpace) << "fvf " << c.fvf;
        EXPECT_EQ(layout.normal, c.normal) << "fvf " << c.fvf;
        EXPECT_EQ(layout.diffuse, c.diffuse) << "fvf " << c.fvf;
        EXPECT_EQ(layout.texture, c.texture) << "fvf " << c.fvf;
        EXPECT_EQ(layout.stride, d3d8::FvfStride(c.fvf)) << "fvf " << c.fvf;
    }
    EXPECT_EQ(d3d8gl::LayoutOf(D3DFVF_DIFFUSE).position, d3d8gl::kAbsent);
}

TEST(D3D8GLVertices, FogFactorFollowsTheChosenFormula)
{
    d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
    state.renderStates[D3DRS_FOGSTART] = FloatBits(10.0f);
    state.renderStates[D3DRS_FOGEND] = FloatBits(30.0f);
    state.renderStates[D3DRS_FOGDENSITY] = FloatBits(0.1f);
    const struct
    {
        D3DFOGMODE table, vertex;
        float depth, factor;
    } cases[] = {
        {D3DFOG_NONE, D3DFOG_LINEAR, 0.0f, 1.0f},
        {D3DFOG_NONE, D3DFOG_LINEAR, 10.0f, 1.0f},
        {D3DFOG_NONE, D3DFOG_LINEAR, 15.0f, 0.75f},
        {D3DFOG_NONE, D3DFOG_LINEAR, 30.0f, 0.0f},
        {D3DFOG_NONE, D3DFOG_LINEAR, 100.0f, 0.0f},
        {D3DFOG_NONE, D3DFOG_EXP, 10.0f, 0.36787944f},
        {D3DFOG_NONE, D3DFOG_EXP2, 10.0f, 0.36787944f},
        {D3DFOG_NONE, D3DFOG_EXP2, 20.0f, 0.01831564f},
        // A table mode takes the place of the vertex mode.
        {D3DFOG_LINEAR, D3DFOG_EXP, 20.0f, 0.5f},
        {D3DFOG_NONE, D3DFOG_NONE, 50.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_FOGTABLEMODE] = c.table;
        state.renderStates[D3DRS_FOGVERTEXMODE] = c.vertex;
        EXPECT_NEAR(d3d8gl::FogFactor(state, c.depth), c.factor, 1e-5f)
            << "modes " << c.table << " / " << c.vertex << ", depth " << c.depth;
    }
    // Fog that starts where it ends divides by nothing: clear before it, all fog from it on.
    state.renderStates[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    state.renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    state.renderStates[D3DRS_FOGEND] = FloatBits(10.0f);
    EXPECT_EQ(d3d8gl::FogFactor(state, 9.0f), 1.0f);
    EXPECT_EQ(d3d8gl::FogFactor(state, 10.0f), 0.0f);
}

TEST(D3D8GLVertices, ScreenPositionsAreDividedByRhwAndKeepTheirColours)
{
    struct Vertex
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const Vertex vertices[] = {{10, 20, 0.5f, 0.5f, 0x80FF4020}, {1, 2, 0.25f, 0.0f, 0xFF000000}};
    d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
    // Screen-space vertices are neither lit nor fogged, whatever the states say.
    state.renderStates[D3DRS_LIGHTING] = 1;
    state.renderStates[D3DRS_FOGENABLE] = 1;
    state.renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    d3d8gl::VertexArrays arrays;
    d3d8gl::PrepareVertices(d3d8gltest::AsBytes(vertices), 2,
                            d3d8gl::LayoutOf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), state, arrays);
    // A zero rhw is taken as 1 rather than dividing by it.
    const std::vector<float> positions = {20, 40, 1, 2, 1, 2, 0.25f, 1};
    EXPECT_EQ(arrays.positions, positions);
    const std::vector<uint8_t> colours = {0xFF, 0x40, 0x20, 0x80, 0, 0, 0, 0xFF};
    EXPECT_EQ(arrays.colours, colours);
    EXPECT_TRUE(arrays.fog.empty());
    EXPECT_TRUE(arrays.texCoords.empty());
}

TEST(D3D8GLVertices, NormalsTurnWithTheInverseTransposeOfTheWorld)
{
    struct Vertex
    {
        float x, y, z, nx, ny, nz;
    };
    // A shear that moves x with y: a surface facing along x then leans away from y, so its
    // normal becomes (1, -1, 0), which faces the light below fully.
    const Vertex vertices[] = {{0, 0, 0, 1, 0, 0}};
    d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
    state.world._21 = 1.0f;
    state.renderStates[D3DRS_LIGHTING] = 1;
    state.renderStates[D3DRS_NORMALIZENORMALS] = 1;
    state.renderStates[D3DRS_AMBIENT] = 0;
    state.material.Diffuse = {1, 1, 1, 1};
    d3d8::LightSlot& slot = state.lights[0];
    slot.set = true;
    slot.enabled = 1;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1, 1, 1, 1};
    slot.light.Direction = {-1, 1, 0};
    d3d8gl::VertexArrays arrays;
    d3d8gl::PrepareVertices(d3d8gltest::AsBytes(vertices), 1,
                            d3d8gl::LayoutOf(D3DFVF_XYZ | D3DFVF_NORMAL), state, arrays);
    ASSERT_EQ(arrays.colours.size(), 4u);
    const std::vector<uint8_t> lit(arrays.colours.begin(), arrays.colours.begin() + 3);
    EXPECT_EQ(lit, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
}

TEST(D3D8GLVertices, TooFewBytesForTheCountGiveNoVertices)
{
    const float position[3] = {1, 2, 3};
    d3d8gl::VertexArrays arrays;
    d3d8gl::PrepareVertices(d3d8gltest::AsBytes(position), 2, d3d8gl::LayoutOf(D3DFVF_XYZ),
                            d3d8::DefaultDeviceState(8, 8, true), arrays);
    EXPECT_TRUE(arrays.positions.empty());
}
} // namespace
