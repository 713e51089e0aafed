/*
 * Checks the parts of the Direct3D 8 layer that need no device: vertex sizes from a format code,
 * vertex counts from a primitive type, texel sizes, and the state a new device starts with. The
 * first three are plain functions that answer 0 for input they do not accept. The default state is
 * checked by a few named values first and then entry by entry against full tables, so a stray
 * value in an unlisted state is noticed too.
 */
#include <array>
#include <utility>

#include <gtest/gtest.h>

#include "d3d8/D3D8Backend.h"

namespace
{

TEST(D3D8State, FvfStrideAddsTheFieldsInUse)
{
    struct Case
    {
        DWORD fvf;
        UINT stride;
    };
    // Position takes 12 bytes, or 16 with RHW, a normal 12, each colour 4 and each texture pair 8.
    // So position, normal, diffuse and one pair give 12 + 12 + 4 + 8 = 36. A format that cannot be
    // laid out has a stride of 0.
    const Case cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
        {D3DFVF_XYZ | D3DFVF_SPECULAR | D3DFVF_TEX2, 32},
        {D3DFVF_DIFFUSE, 0},                             // no position
        {D3DFVF_XYZ | D3DFVF_XYZRHW, 0},                 // two positions
        {D3DFVF_XYZ | 0x1000, 0},                        // a bit the layer does not know
        {D3DFVF_XYZ | (9u << D3DFVF_TEXCOUNT_SHIFT), 0}, // more texture pairs than stages
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stride, d3d8::FvfStride(c.fvf)) << "fvf " << c.fvf;
}

TEST(D3D8State, VertexCountFollowsThePrimitiveType)
{
    struct Case
    {
        D3DPRIMITIVETYPE type;
        UINT primitives;
        UINT vertices;
    };
    // Lists multiply and strips and fans add: 2 triangles need 6 vertices as a list and 2 + 2 = 4
    // as a strip. No primitives need no vertices, so an empty strip gives 0 and not 2. Counts
    // beyond 32 bits also give 0: 0x60000000 * 3 is 0x120000000, and 0xFFFFFFFF + 2 wraps as well.
    // The last row, 0x7FFFFFFF * 2, is the largest line list that still fits.
    const Case cases[] = {
        {D3DPT_POINTLIST, 5, 5},
        {D3DPT_LINELIST, 5, 10},
        {D3DPT_LINESTRIP, 4, 5},
        {D3DPT_TRIANGLELIST, 2, 6},
        {D3DPT_TRIANGLESTRIP, 2, 4},
        {D3DPT_TRIANGLEFAN, 3, 5},
        {D3DPT_TRIANGLESTRIP, 0, 0},
        {D3DPRIMITIVETYPE(7), 3, 0},
        {D3DPT_TRIANGLELIST, 0x60000000, 0},
        {D3DPT_TRIANGLEFAN, 0xFFFFFFFF, 0},
        {D3DPT_LINELIST, 0x7FFFFFFF, 0xFFFFFFFE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.vertices, d3d8::VertexCountOf(c.type, c.primitives)) << "type " << c.type;
}

TEST(D3D8State, BytesPerTexelOfEveryTextureFormat)
{
    EXPECT_EQ(4u, d3d8::BytesPerTexel(D3DFMT_A8R8G8B8));
    EXPECT_EQ(4u, d3d8::BytesPerTexel(D3DFMT_X8R8G8B8));
    EXPECT_EQ(2u, d3d8::BytesPerTexel(D3DFMT_R5G6B5));
    EXPECT_EQ(2u, d3d8::BytesPerTexel(D3DFMT_X1R5G5B5));
    EXPECT_EQ(2u, d3d8::BytesPerTexel(D3DFMT_A1R5G5B5));
    EXPECT_EQ(2u, d3d8::BytesPerTexel(D3DFMT_A4R4G4B4));
    // For a format that textures cannot have, 0 serves as the answer, so a caller must test for it
    // before dividing or sizing a row.
    EXPECT_EQ(0u, d3d8::BytesPerTexel(D3DFMT_D16));
    EXPECT_EQ(0u, d3d8::BytesPerTexel(D3DFMT_UNKNOWN));
}

TEST(D3D8State, DefaultStateMatchesAFreshDevice)
{
    // The last argument only shows in ZENABLE here: false leaves the depth test off, and true,
    // tried further down, turns it on.
    const d3d8::DeviceState state = d3d8::DefaultDeviceState(640, 480, false);
    EXPECT_EQ(D3DZB_FALSE, state.renderStates[D3DRS_ZENABLE]);
    EXPECT_EQ(D3DCULL_CCW, state.renderStates[D3DRS_CULLMODE]);
    EXPECT_EQ(1u, state.renderStates[D3DRS_LIGHTING]);
    EXPECT_EQ(D3DBLEND_ONE, state.renderStates[D3DRS_SRCBLEND]);
    EXPECT_EQ(D3DBLEND_ZERO, state.renderStates[D3DRS_DESTBLEND]);
    EXPECT_EQ(D3DBLENDOP_ADD, state.renderStates[D3DRS_BLENDOP]);
    EXPECT_EQ(D3DTOP_MODULATE, state.stageStates[0][D3DTSS_COLOROP]);
    EXPECT_EQ(D3DTOP_SELECTARG1, state.stageStates[0][D3DTSS_ALPHAOP]);
    EXPECT_EQ(D3DTOP_DISABLE, state.stageStates[1][D3DTSS_COLOROP]);
    EXPECT_EQ(1u, state.stageStates[1][D3DTSS_TEXCOORDINDEX]);
    EXPECT_EQ(D3DTEXF_POINT, state.stageStates[0][D3DTSS_MINFILTER]);
    EXPECT_EQ(D3DTEXF_NONE, state.stageStates[0][D3DTSS_MIPFILTER]);
    EXPECT_EQ(D3DTADDRESS_WRAP, state.stageStates[0][D3DTSS_ADDRESSU]);
    EXPECT_EQ(640u, state.viewport.Width);
    EXPECT_EQ(480u, state.viewport.Height);
    EXPECT_EQ(1.0f, state.viewport.MaxZ);
    // One element on the diagonal and one beside it stand for the identity matrix.
    EXPECT_EQ(1.0f, state.world._11);
    EXPECT_EQ(0.0f, state.world._12);
    EXPECT_EQ(D3DZB_TRUE, d3d8::DefaultDeviceState(640, 480, true).renderStates[D3DRS_ZENABLE]);

    // Every render state and every stage state whole: the ones listed start at their value,
    // all others at 0.
    std::array<DWORD, D3DRS_COUNT> render{};
    // States whose default is 0, such as ZENABLE without depth, are left out, since the array
    // above starts zeroed. A default that changes in the layer has to change here as well. Float
    // states are kept as the bits of the float in a DWORD, so 1.0 is written 0x3F800000.
    const std::pair<D3DRENDERSTATETYPE, DWORD> renderDefaults[] = {
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_LASTPIXEL, 1},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_FOGEND, 0x3F800000},     // 1.0
        {D3DRS_FOGDENSITY, 0x3F800000}, // 1.0
        {D3DRS_STENCILFAIL, 1},         // keep
        {D3DRS_STENCILZFAIL, 1},
        {D3DRS_STENCILPASS, 1},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_CLIPPING, 1},
        {D3DRS_LIGHTING, 1},
        {D3DRS_COLORVERTEX, 1},
        {D3DRS_LOCALVIEWER, 1},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_POINTSIZE, 0x3F800000}, // 1.0
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    };
    for (const auto& [type, value] : renderDefaults)
    {
        render[type] = value;
    }
    // Runs over the whole array, not just the listed states, so a nonzero value at an unlisted
    // index fails with its number.
    for (size_t i = 0; i < render.size(); ++i)
    {
        EXPECT_EQ(render[i], state.renderStates[i]) << "render state " << i;
    }
    for (DWORD stage = 0; stage < d3d8::kMaxTextureStages; ++stage)
    {
        std::array<DWORD, D3DTSS_COUNT> expected{};
        // Only stage 0 starts active. The others are disabled for both colour and alpha, so a
        // fresh device uses a single texture.
        expected[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        expected[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        expected[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        expected[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        expected[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        expected[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinates of its own number, so this is the one default
        // that differs between all stages.
        expected[D3DTSS_TEXCOORDINDEX] = stage;
        expected[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        expected[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        expected[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        expected[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        // The mip filter is not set in this table because its default, D3DTEXF_NONE, is 0.
        expected[D3DTSS_MAXANISOTROPY] = 1;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i], state.stageStates[stage][i])
                << "stage " << stage << ", state " << i;
        }
    }
}

} // namespace
