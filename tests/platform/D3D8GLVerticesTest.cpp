/*
 * Checks how vertices described by a Direct3D 8 FVF code are turned on the CPU into separate
 * arrays of positions, colours, specular colours, texture pairs and fog. Most tests take the same
 * path: fill a device state, get a layout from LayoutOf, pass raw vertex bytes to PrepareVertices
 * and compare the arrays with values worked out by hand or by independent arithmetic. The layout
 * and the bytes must describe the same format, since the layout's offsets and stride are the means
 * of finding the fields. FogFactor is also tested directly, and SeparateScreenLines is given
 * arrays built in the test, which it rewrites in place. The lighting tests share a vertex type and
 * small light builders, so a case states just what differs from a common state.
 */
#include "d3d8/D3D8GLVertices.h"

#include "support/D3D8GLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using d3d8gltest::FloatBits;

namespace
{
TEST(D3D8GLVertices, LayoutsAgreeWithTheDeviceStrides)
{
    const struct
    {
        DWORD fvf;
        bool screenSpace;
        // Byte offsets from the start of a vertex, with kAbsent for a field the format lacks. XYZ
        // takes 12 bytes and XYZRHW 16, so a diffuse colour that follows directly is at 12 or 16;
        // a normal in between adds 12 more, which puts it at 24.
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
        // The stride is held against the device's own calculation, because a buffer stepped
        // through with one and filled with the other would drift further with each vertex.
        EXPECT_EQ(layout.stride, d3d8::FvfStride(c.fvf)) << "fvf " << c.fvf;
    }
    // A format without a position must say so with kAbsent: an offset of 0 would be read as a
    // position at the start of the vertex.
    EXPECT_EQ(d3d8gl::LayoutOf(D3DFVF_DIFFUSE).position, d3d8gl::kAbsent);
}

TEST(D3D8GLVertices, FogFactorFollowsTheChosenFormula)
{
    d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
    // Render states are DWORDs, so a float setting goes in as its bit pattern; converting 10.0f to
    // the integer 10 would be read back as a tiny number.
    state.renderStates[D3DRS_FOGSTART] = FloatBits(10.0f);
    state.renderStates[D3DRS_FOGEND] = FloatBits(30.0f);
    state.renderStates[D3DRS_FOGDENSITY] = FloatBits(0.1f);
    const struct
    {
        D3DFOGMODE table, vertex;
        // Linear fog is (end - depth) / (end - start), held to 0..1: depth 15 gives (30 - 15) / 20
        // = 0.75, while depth 0 would give 1.5 and becomes 1. EXP at depth 10 is e^-(0.1 * 10) =
        // 0.3679; EXP2 squares the exponent, so depth 20 gives e^-4 = 0.0183.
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
        // Both modes are written for each case, so nothing is left over from the one before. In
        // the case that sets both, depth 20 gives 0.5 by the linear table mode, where the EXP
        // vertex mode would have given e^-2 = 0.135.
        state.renderStates[D3DRS_FOGTABLEMODE] = c.table;
        state.renderStates[D3DRS_FOGVERTEXMODE] = c.vertex;
        EXPECT_NEAR(d3d8gl::FogFactor(state, c.depth), c.factor, 1e-5f)
            << "modes " << c.table << " / " << c.vertex << ", depth " << c.depth;
    }
    // Fog that starts where it ends divides by nothing: clear before it, all fog from it on.
    state.renderStates[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    state.renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    // The start is still 10 from above, so the range has become empty; depth 10 itself already
    // counts as fogged.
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
    // For the first vertex, dividing by rhw 0.5 gives x = 20, y = 40, z = 1, and w is 1 / 0.5 = 2.
    // These values are exact in binary, so the arrays can be compared without a tolerance.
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
    // A D3DCOLOR holds alpha in its top byte, then red, green and blue, while the array wants red,
    // green, blue, alpha: 0x80FF4020 comes out as FF 40 20 80.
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
    // With row vectors _21 adds y to x. The inverse transpose carries (1, 0, 0) to (1, -1, 0), but
    // the world matrix itself would leave it at (1, 0, 0), where the light arrives at 45 degrees
    // and gives about 180 instead of 255.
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
    // A light's direction is the way its light travels, so the surface is lit fully when its
    // normal points the opposite way, here along (1, -1, 0).
    slot.light.Direction = {-1, 1, 0};
    d3d8gl::VertexArrays arrays;
    d3d8gl::PrepareVertices(d3d8gltest::AsBytes(vertices), 1,
                            d3d8gl::LayoutOf(D3DFVF_XYZ | D3DFVF_NORMAL), state, arrays);
    // Stops the test here if no vertex came out, because the range taken next would run past the
    // end of an empty array.
    ASSERT_EQ(arrays.colours.size(), 4u);
    const std::vector<uint8_t> lit(arrays.colours.begin(), arrays.colours.begin() + 3);
    EXPECT_EQ(lit, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
}

TEST(D3D8GLVertices, TooFewBytesForTheCountGiveNoVertices)
{
    // One position is 12 bytes, while two vertices of this format need 24. The result is no
    // vertices at all, not the one that would have fitted.
    const float position[3] = {1, 2, 3};
    d3d8gl::VertexArrays arrays;
    d3d8gl::PrepareVertices(d3d8gltest::AsBytes(position), 2, d3d8gl::LayoutOf(D3DFVF_XYZ),
                            d3d8::DefaultDeviceState(8, 8, true), arrays);
    EXPECT_TRUE(arrays.positions.empty());
}
} // namespace

namespace
{
// Appends a value's bytes to a vertex being written field by field.
template <typename Value> void Put(std::vector<BYTE>& bytes, const Value& value)
{
    // Copies the value as it lies in memory, so it suits plain types without padding, such as the
    // floats, colours and vectors written here.
    const BYTE* const first = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof(value));
}

// Writes three vertices for each format field by field and builds the expected arrays beside them,
// then prepares them once with specular on and once with it off. The fields are put in the fixed
// FVF order of position, rhw, normal, diffuse, specular and texture pairs, and the order of the
// Put calls must stay so.
TEST(D3D8GLVertices, EveryVertexFormatIsReadWhole)
{
    const struct
    {
        DWORD fvf;
        bool screenSpace, normal, diffuse, specular;
        // The number of texture coordinate pairs in the vertex. Pairs after the first still take 8
        // bytes each and must be stepped over to reach the next vertex.
        UINT pairs;
    } cases[] = {
        {D3DFVF_XYZ, false, false, false, false, 0},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, false, false, true, false, 0},
        {D3DFVF_XYZ | D3DFVF_SPECULAR, false, false, false, true, 0},
        {D3DFVF_XYZ | D3DFVF_TEX1, false, false, false, false, 1},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, false, false, true, true, 1},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, false, true, false, false, 2},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, false, true,
         true, true, 2},
        {D3DFVF_XYZRHW, true, false, false, false, 0},
        {D3DFVF_XYZRHW | D3DFVF_SPECULAR | D3DFVF_TEX1, true, false, false, true, 1},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, true, false, true, true,
         2},
    };
    constexpr UINT kCount = 3;
    d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
    state.renderStates[D3DRS_LIGHTING] = 0;
    // Linear fog over 0..100 of eye depth; the view moves everything 10 further away.
    state.renderStates[D3DRS_FOGENABLE] = 1;
    state.renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    state.renderStates[D3DRS_FOGSTART] = FloatBits(0.0f);
    state.renderStates[D3DRS_FOGEND] = FloatBits(100.0f);
    // With row vectors the translation is in the fourth row, so eye depth here is z + 10.
    state.view._43 = 10.0f;
    for (const auto& c : cases)
    {
        std::vector<BYTE> bytes;
        std::vector<float> positions, texCoords, fog;
        std::vector<uint8_t> colours, specular;
        for (UINT i = 0; i < kCount; ++i)
        {
            const float x = 1.0f + i, y = 20.0f - i, z = 5.0f + 10.0f * i;
            Put(bytes, x);
            Put(bytes, y);
            Put(bytes, z);
            if (c.screenSpace)
            {
                // Gives 0.25, 0.5 and 1. Dividing by powers of two is exact, so the expected
                // positions match to the last bit.
                const float rhw = 0.25f * float(1 << i);
                Put(bytes, rhw);
                positions.insert(positions.end(), {x / rhw, y / rhw, z / rhw, 1.0f / rhw});
            }
            else
            {
                positions.insert(positions.end(), {x, y, z, 1.0f});
                // The array holds the share of fog and not what is left of the colour: the first
                // vertex has eye depth 15 and expects 0.15, where the linear fog factor would be
                // 0.85. Screen-space vertices add nothing here, so their fog array is expected to
                // be empty.
                fog.push_back((z + 10.0f) / 100.0f);
            }
            if (c.normal)
            {
                Put(bytes, D3DVECTOR{0.0f, 1.0f, 0.0f});
            }
            // Gives each byte of a colour and each vertex a different value, so a swapped channel
            // or a wrong offset shows. The first diffuse is 0x11223344 and the third 0x316293C4.
            const D3DCOLOR diffuse = 0x10203040u * (i + 1) + 0x01020304u;
            const D3DCOLOR specularColour = 0x80C0E0F0u - 0x10203040u * i;
            if (c.diffuse)
            {
                Put(bytes, diffuse);
                colours.insert(colours.end(), {uint8_t(diffuse >> 16), uint8_t(diffuse >> 8),
                                               uint8_t(diffuse), uint8_t(diffuse >> 24)});
            }
            else
            {
                // Without lighting, a vertex that carries no diffuse colour is drawn opaque white.
                colours.insert(colours.end(), {0xFF, 0xFF, 0xFF, 0xFF});
            }
            if (c.specular)
            {
                Put(bytes, specularColour);
                // Three bytes for each vertex: the alpha byte of the specular colour is not passed
                // on.
                specular.insert(specular.end(),
                                {uint8_t(specularColour >> 16), uint8_t(specularColour >> 8),
                                 uint8_t(specularColour)});
            }
            for (UINT pair = 0; pair < c.pairs; ++pair)
            {
                const float u = 0.5f + i + 10.0f * pair, v = -0.25f - i - 10.0f * pair;
                Put(bytes, u);
                Put(bytes, v);
                // Only the first pair is drawn with.
                if (pair == 0)
                {
                    texCoords.insert(texCoords.end(), {u, v});
                }
            }
        }
        const d3d8gl::VertexLayout layout = d3d8gl::LayoutOf(c.fvf);
        // Checks that the bytes written above are as long as the layout says. If they were not,
        // the later vertices would be read from wrong places and the comparisons below would tell
        // nothing.
        ASSERT_EQ(layout.stride * kCount, bytes.size()) << "fvf " << c.fvf;
        for (const DWORD specularEnable : {1u, 0u})
        {
            // With specular switched off the array must be empty even if the vertices carry the
            // colour; with it on, a format without specular still gives an empty array.
            state.renderStates[D3DRS_SPECULARENABLE] = specularEnable;
            d3d8gl::VertexArrays arrays;
            d3d8gl::PrepareVertices(bytes, kCount, layout, state, arrays);
            EXPECT_EQ(arrays.positions, positions) << "fvf " << c.fvf;
            EXPECT_EQ(arrays.colours, colours) << "fvf " << c.fvf;
            EXPECT_EQ(arrays.specular, specularEnable != 0 ? specular : std::vector<uint8_t>())
                << "fvf " << c.fvf << ", specular " << specularEnable;
            EXPECT_EQ(arrays.texCoords, texCoords) << "fvf " << c.fvf;
            // The sizes must agree before the loop below uses one index for both arrays.
            ASSERT_EQ(arrays.fog.size(), fog.size()) << "fvf " << c.fvf;
            for (size_t i = 0; i < fog.size(); ++i)
            {
                EXPECT_NEAR(arrays.fog[i], fog[i], 1e-6f) << "fvf " << c.fvf << ", vertex " << i;
            }
        }
    }
}

// A vertex with every colour the lighting can take its material from.
struct LitVertex
{
    D3DVECTOR position, normal;
    D3DCOLOR diffuse, specular;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// The lit colour (red, green, blue, alpha) and specular colour of one vertex.
std::vector<uint8_t> LitBytes(const d3d8::DeviceState& state, const LitVertex& vertex)
{
    d3d8gl::VertexArrays arrays;
    d3d8gl::PrepareVertices(d3d8gltest::AsBytes(std::vector<LitVertex>{vertex}), 1,
                            d3d8gl::LayoutOf(kLitFvf), state, arrays);
    std::vector<uint8_t> bytes = arrays.colours;
    bytes.insert(bytes.end(), arrays.specular.begin(), arrays.specular.end());
    return bytes;
}

// The direction is the way the light travels, so {0, 0, 1} falls head-on upon a normal of {0, 0,
// -1}. Whatever is not passed, ambient included, stays zero and adds nothing.
D3DLIGHT8 Directional(D3DVECTOR direction, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular = {})
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = direction;
    light.Diffuse = diffuse;
    light.Specular = specular;
    return light;
}

// The light is divided by a0 + a1 * d + a2 * d * d at distance d, so at least one of the three
// must be above zero. 1, 0, 0 keeps it at full strength out to the range.
D3DLIGHT8 Point(D3DVECTOR position, float range, float a0, float a1, float a2)
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Position = position;
    light.Diffuse = {1, 1, 1, 1};
    light.Range = range;
    light.Attenuation0 = a0;
    light.Attenuation1 = a1;
    light.Attenuation2 = a2;
    return light;
}

// A spot at the origin shining along +z, full inside 10 degrees of its axis, dark beyond 30.
D3DLIGHT8 Spot(float falloff)
{
    D3DLIGHT8 light = Point({0, 0, 0}, 100.0f, 1.0f, 0.0f, 0.0f);
    light.Type = D3DLIGHT_SPOT;
    light.Direction = {0, 0, 1};
    // Theta and Phi are the full angles of the cones, twice the angles measured from the axis: 20
    // degrees for an inner cone of 10 and 60 for an outer cone of 30.
    light.Theta = 20.0f * 3.14159265f / 180.0f;
    light.Phi = 60.0f * 3.14159265f / 180.0f;
    light.Falloff = falloff;
    return light;
}

// A vertex at that angle from the spot's axis, 5 along it, facing the spot.
LitVertex InSpot(float degrees)
{
    const float x = 5.0f * std::tan(degrees * 3.14159265f / 180.0f);
    const float length = std::sqrt(x * x + 25.0f);
    return {{x, 0, 5}, {-x / length, 0, -5.0f / length}, 0x80FF8040, 0x00204080};
}

// Lights one vertex for each case and compares the exact bytes. A case starts from one white
// directional or other light in slot 0, a white material of power 4 and specular on, and its setup
// changes what it needs. Results are rounded to the nearest byte: half light is 127.5 and becomes
// 128, a quarter is 63.75 and becomes 64.
TEST(D3D8GLVertices, LightingGivesEachTermOfEachLightKind)
{
    // The camera sits at the origin looking along +z; the vertex is 5 in front of it and faces
    // it, unless a case says otherwise. Vertex colours: diffuse 0x80FF8040, specular 0x00204080.
    const LitVertex facing{{0, 0, 5}, {0, 0, -1}, 0x80FF8040, 0x00204080};
    // 60 degrees off the normal, in the plane of x and z.
    const D3DVECTOR slanted{-0.8660254f, 0.0f, 0.5f};
    // A view from (3, 1, 7), turned by a rotation without a zero entry: t = -eye * R.
    D3DMATRIX turned = d3d8gltest::Identity();
    // The rows have length 3, so dividing by 3 makes this a true rotation. With no zero entry, a
    // mix-up of rows and columns changes the result.
    const float rotation[3][3] = {{2, 1, 2}, {-2, 2, 1}, {-1, -2, 2}};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            turned.m[r][c] = rotation[r][c] / 3.0f;
        }
    }
    // The first entry, for example: the eye (3, 1, 7) against the first column (2, -2, -1) / 3 is
    // (6 - 2 - 7) / 3 = -1, and its negative is 1.
    turned._41 = 1;
    turned._42 = 3;
    turned._43 = -7;
    // Towards that camera from the vertex, and the view's z axis in the world.
    const float root14 = std::sqrt(14.0f);
    const D3DVECTOR toCamera{3 / root14, 1 / root14, 2 / root14};
    // The third column of the view matrix, which is what turns a world position into its depth.
    const D3DVECTOR viewAxis{2 / 3.0f, 1 / 3.0f, 2 / 3.0f};
    const struct
    {
        const char* name;
        // Runs after the common values are set, so a case can override them. The lambdas that
        // capture by reference use the vectors above, which live until the test ends.
        std::function<void(d3d8::DeviceState&)> setup;
        LitVertex vertex;
        std::vector<uint8_t> expected; // red, green, blue, alpha, then specular red, green, blue
    } cases[] = {
        {"directional head-on",
         [](auto& s) {
             s.lights[0].light = Directional({0, 0, 1}, {1, 0.5f, 0.25f, 1});
         },
         facing,
         {255, 128, 64, 255, 0, 0, 0}},
        {"directional from behind",
         [](auto& s) {
             // This light has a specular colour too, and none of it may appear: a surface turned
             // away from a light gets no highlight.
             s.lights[0].light = Directional({0, 0, -1}, {1, 1, 1, 1}, {1, 1, 1, 1});
         },
         facing,
         {0, 0, 0, 255, 0, 0, 0}},
        // Half the light by the angle; the halfway vector is 30 degrees off: cos^4 = 0.5625.
        {"slanted with a highlight",
         [&](auto& s) {
             s.lights[0].light = Directional(slanted, {1, 1, 1, 1}, {1, 0.5f, 0, 1});
         },
         facing,
         {128, 128, 128, 255, 143, 72, 0}},
        // Without a local viewer the highlight is taken towards +z of the view: none here.
        {"slanted, viewer far away",
         [&](auto& s)
         {
             s.lights[0].light = Directional(slanted, {1, 1, 1, 1}, {1, 0.5f, 0, 1});
             // The halfway vector between the light at (0.866, 0, -0.5) and +z is 120 degrees from
             // the normal, so its cosine is negative and the highlight is zero. The diffuse part
             // does not depend on the viewer and stays at 128.
             s.renderStates[D3DRS_LOCALVIEWER] = 0;
         },
         facing,
         {128, 128, 128, 255, 0, 0, 0}},
        // The light comes from the camera and the surface faces both: a full highlight.
        {"highlight seen by a turned camera",
         [&](auto& s)
         {
             // The light has no diffuse colour, so the highlight stands alone. It is full when the
             // eye's world position is recovered correctly from the turned view.
             s.lights[0].light =
                 Directional({-toCamera.x, -toCamera.y, -toCamera.z}, {0, 0, 0, 1}, {1, 1, 1, 1});
             s.view = turned;
         },
         {{0, 0, 5}, toCamera, 0, 0},
         {0, 0, 0, 255, 255, 255, 255}},
        {"highlight along a turned view far away",
         [&](auto& s)
         {
             s.lights[0].light =
                 Directional({-viewAxis.x, -viewAxis.y, -viewAxis.z}, {0, 0, 0, 1}, {1, 1, 1, 1});
             s.view = turned;
             // Now the direction to the viewer is the same for all vertices, the view's z axis, so
             // the camera's position no longer matters and light and normal follow that axis.
             s.renderStates[D3DRS_LOCALVIEWER] = 0;
         },
         {{0, 0, 5}, viewAxis, 0, 0},
         {0, 0, 0, 255, 255, 255, 255}},
        {"highlight without specular enabled",
         [&](auto& s)
         {
             s.lights[0].light = Directional(slanted, {1, 1, 1, 1}, {1, 0.5f, 0, 1});
             // Just the four colour bytes are expected, as the specular array is then empty.
             s.renderStates[D3DRS_SPECULARENABLE] = 0;
         },
         facing,
         {128, 128, 128, 255}},
        {"point, 4 away, linear attenuation",
         [](auto& s) {
             // The vertex is 4 away, so the divisor is 0.5 * 4 = 2 and half the light arrives.
             s.lights[0].light = Point({0, 0, 1}, 100.0f, 0.0f, 0.5f, 0.0f);
         },
         facing,
         {128, 128, 128, 255, 0, 0, 0}},
        {"point, 4 away, square attenuation",
         [](auto& s) {
             // The divisor is 0.25 * 4 * 4 = 4, which leaves a quarter.
             s.lights[0].light = Point({0, 0, 1}, 100.0f, 0.0f, 0.0f, 0.25f);
         },
         facing,
         {64, 64, 64, 255, 0, 0, 0}},
        {"point within its range, with ambient",
         [](auto& s)
         {
             // The range ends just beyond the distance of 4. Diffuse gives 0.25 and ambient 1 *
             // 0.5, together 0.75, or 191.
             s.lights[0].light = Point({0, 0, 1}, 4.1f, 1.0f, 0.0f, 0.0f);
             s.lights[0].light.Diffuse = {0.25f, 0.25f, 0.25f, 1};
             s.lights[0].light.Ambient = {1, 1, 1, 1};
             s.material.Ambient = {0.5f, 0.5f, 0.5f, 1};
         },
         facing,
         {191, 191, 191, 255, 0, 0, 0}},
        {"point beyond its range, with ambient",
         [](auto& s)
         {
             // Just short of the distance of 4, so the light is left out entirely, its ambient
             // part included.
             s.lights[0].light = Point({0, 0, 1}, 3.9f, 1.0f, 0.0f, 0.0f);
             s.lights[0].light.Ambient = {1, 1, 1, 1};
             s.material.Ambient = {0.5f, 0.5f, 0.5f, 1};
         },
         facing,
         {0, 0, 0, 255, 0, 0, 0}},
        {"spot, inside the inner cone",
         [](auto& s) { s.lights[0].light = Spot(1.0f); },
         InSpot(5.0f),
         {255, 255, 255, 255, 0, 0, 0}},
        {"spot, between the cones",
         [](auto& s) { s.lights[0].light = Spot(1.0f); },
         InSpot(20.0f),
         {158, 158, 158, 255, 0, 0, 0}},
        {"spot, between the cones, falloff 2",
         [](auto& s) { s.lights[0].light = Spot(2.0f); },
         InSpot(20.0f),
         {98, 98, 98, 255, 0, 0, 0}},
        {"spot, outside the outer cone",
         [](auto& s) { s.lights[0].light = Spot(1.0f); },
         InSpot(35.0f),
         {0, 0, 0, 255, 0, 0, 0}},
        // A light behind the surface still gives its ambient part.
        {"ambient of a light behind",
         [](auto& s)
         {
             s.lights[0].light = Directional({0, 0, -1}, {1, 1, 1, 1});
             // Light and material ambient are multiplied channel by channel: 0.2 * 1, 0.4 * 0.5
             // and 0.6 * 1 give 51, 51 and 153.
             s.lights[0].light.Ambient = {0.2f, 0.4f, 0.6f, 1};
             s.material.Ambient = {1, 0.5f, 1, 1};
         },
         facing,
         {51, 51, 153, 255, 0, 0, 0}},
        {"global ambient and emissive",
         [](auto& s)
         {
             // With no light in the slot, just the global ambient and the emissive colour remain.
             // In bytes, red is 64 + 51 = 115, green 32 + 102 = 134 and blue 16 * 0.5 + 153 = 161.
             s.lights[0].set = false;
             s.renderStates[D3DRS_AMBIENT] = 0x00402010;
             s.material.Ambient = {1, 1, 0.5f, 1};
             s.material.Emissive = {0.2f, 0.4f, 0.6f, 1};
         },
         facing,
         {115, 134, 161, 255, 0, 0, 0}},
        {"vertex colours as the material",
         [](auto& s)
         {
             s.lights[0].light = Directional({0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1});
             s.renderStates[D3DRS_AMBIENT] = 0x00FFFFFF;
             s.renderStates[D3DRS_COLORVERTEX] = 1;
             // COLOR1 is the vertex's diffuse colour and COLOR2 its specular one. Diffuse plus
             // ambient gives 255 + 32 in red, held at 255, then 128 + 64 and 64 + 128. Alpha comes
             // from the diffuse source, hence 128.
             s.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
             s.renderStates[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_COLOR2;
             s.renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR1;
         },
         facing,
         {255, 192, 192, 128, 255, 128, 64}},
        {"vertex colours as the emissive colour only",
         [](auto& s)
         {
             s.lights[0].set = false;
             s.renderStates[D3DRS_COLORVERTEX] = 1;
             // The diffuse source is set back to the material so that alpha comes from there: 255
             // is expected, not the vertex colour's 128.
             s.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL;
             s.renderStates[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_COLOR1;
         },
         facing,
         {255, 128, 64, 255, 0, 0, 0}},
        // Without colour vertex the sources are not looked at.
        {"colour sources switched off",
         [](auto& s)
         {
             s.lights[0].light = Directional({0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1});
             s.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
             s.renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
             s.material.Diffuse = {0.5f, 0.25f, 1, 0.5f};
             s.material.Specular = {0, 0.5f, 1, 1};
         },
         facing,
         {128, 64, 255, 128, 0, 128, 255}},
        {"a longer normal, as given",
         [](auto& s) {
             // The normal has length 2, which doubles the cosine: 2 * 0.25 gives 128. The next
             // case normalises it and gets 64.
             s.lights[0].light = Directional({0, 0, 1}, {0.25f, 0.25f, 0.25f, 1});
         },
         {{0, 0, 5}, {0, 0, -2}, 0, 0},
         {128, 128, 128, 255, 0, 0, 0}},
        {"a longer normal, normalised",
         [](auto& s)
         {
             s.lights[0].light = Directional({0, 0, 1}, {0.25f, 0.25f, 0.25f, 1});
             s.renderStates[D3DRS_NORMALIZENORMALS] = 1;
         },
         {{0, 0, 5}, {0, 0, -2}, 0, 0},
         {64, 64, 64, 255, 0, 0, 0}},
        // Lights add up; a switched-off light and a slot never set give nothing.
        {"several lights",
         [](auto& s)
         {
             // Slot 0 gives red 0.25 and slot 3 green 0.5. Slot 1 is set but not enabled and slot
             // 2 enabled but not set; both are white, so either would show in blue.
             s.lights[0].light = Directional({0, 0, 1}, {0.25f, 0, 0, 1});
             s.lights[1].light = Directional({0, 0, 1}, {1, 1, 1, 1});
             s.lights[1].set = true;
             s.lights[2].light = Directional({0, 0, 1}, {1, 1, 1, 1});
             s.lights[2].enabled = 1;
             s.lights[3].light = Directional({0, 0, 1}, {0, 0.5f, 0, 1});
             s.lights[3].set = true;
             s.lights[3].enabled = 1;
         },
         facing,
         {64, 128, 0, 255, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // A fresh state for each case, so the lights and render states of one do not reach the
        // next.
        d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
        state.renderStates[D3DRS_LIGHTING] = 1;
        state.renderStates[D3DRS_SPECULARENABLE] = 1;
        state.renderStates[D3DRS_COLORVERTEX] = 0;
        state.material.Diffuse = {1, 1, 1, 1};
        state.material.Specular = {1, 1, 1, 1};
        state.material.Power = 4.0f;
        state.lights[0].set = true;
        state.lights[0].enabled = 1;
        c.setup(state);
        EXPECT_EQ(LitBytes(state, c.vertex), c.expected) << c.name;
    }
}

// Double precision, so that the expected values are finer than the float results they are compared
// with.
struct Vec
{
    double x, y, z;
};
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double DotOf(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A row vector through the 3 x 3 part of a row-vector matrix.
Vec Through(const Vec& v, const D3DMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

TEST(D3D8GLVertices, NormalsFollowAnyWorldAsTheSurfacesTheyStandOn)
{
    // A normal stands on the two directions of its surface, which the world carries as points:
    // the carried normal is the cross product of the carried surface directions over the
    // determinant (the inverse transpose of the world). Three lights of one channel each along
    // x, y and z read its components back, a second vertex with the opposite normal the
    // negative ones.
    std::mt19937 random(9101);
    std::uniform_real_distribution<float> entry(-2.0f, 2.0f);
    d3d8::DeviceState state = d3d8::DefaultDeviceState(8, 8, true);
    state.renderStates[D3DRS_LIGHTING] = 1;
    state.renderStates[D3DRS_COLORVERTEX] = 0;
    state.material.Diffuse = {1, 1, 1, 1};
    // Light travelling along -x comes from +x, so its cosine with a normal is simply the normal's
    // x, and likewise for y and z.
    const D3DVECTOR axes[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int matrix = 0; matrix < 20; ++matrix)
    {
        D3DMATRIX world = d3d8gltest::Identity();
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                world.m[r][c] = entry(random);
            }
        }
        // A translation must leave normals alone; it is here to show if one is wrongly added.
        world._41 = entry(random);
        const Vec row0{world._11, world._12, world._13}, row1{world._21, world._22, world._23},
            row2{world._31, world._32, world._33};
        const double det = DotOf(row0, Cross(row1, row2));
        // Worlds close to flat are left out, since dividing by a small determinant magnifies
        // rounding errors. Fewer than 20 matrices may therefore be checked.
        if (std::fabs(det) < 0.5)
        {
            continue;
        }
        state.world = world;
        std::vector<LitVertex> vertices;
        std::vector<Vec> carried;
        for (int i = 0; i < 6; ++i)
        {
            // Two surface directions at random; the normal is theirs.
            const Vec a{entry(random), entry(random), entry(random)};
            const Vec b{entry(random), entry(random), entry(random)};
            const Vec n = Cross(a, b);
            const Vec m = Cross(Through(a, world), Through(b, world));
            for (const double sign : {1.0, -1.0})
            {
                vertices.push_back(
                    {{0, 0, 0}, {float(sign * n.x), float(sign * n.y), float(sign * n.z)}, 0, 0});
                // Pushed in step with the vertices, since the comparison below pairs them by
                // index. The division keeps the determinant's sign, without which a mirroring
                // world would turn the normals inside out.
                carried.push_back({sign * m.x / det, sign * m.y / det, sign * m.z / det});
            }
        }
        // One scale for all three channels that keeps the largest component below 1.
        double largest = 0;
        for (const Vec& v : carried)
        {
            largest = std::max({largest, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        }
        // The largest component ends at 0.9, below the limit where a channel would be cut off at
        // 255. Normals are not normalised here, so their lengths are tested as well.
        const float scale = float(0.9 / largest);
        for (int axis = 0; axis < 3; ++axis)
        {
            d3d8::LightSlot& slot = state.lights[axis];
            slot.set = true;
            slot.enabled = 1;
            // The channels lie one after another from r on, so the index picks red, green or blue
            // for the x, y or z light.
            D3DCOLORVALUE colour{0, 0, 0, 1};
            (&colour.r)[axis] = scale;
            slot.light = Directional(axes[axis], colour);
        }
        d3d8gl::VertexArrays arrays;
        d3d8gl::PrepareVertices(d3d8gltest::AsBytes(vertices), UINT(vertices.size()),
                                d3d8gl::LayoutOf(kLitFvf), state, arrays);
        ASSERT_EQ(arrays.colours.size(), vertices.size() * 4);
        for (size_t i = 0; i < carried.size(); ++i)
        {
            const double components[] = {carried[i].x, carried[i].y, carried[i].z};
            for (int axis = 0; axis < 3; ++axis)
            {
                // A negative component means the light is behind the surface and gives 0; the
                // vertex with the opposite normal shows its size instead. The tolerance of 1 below
                // covers rounding to a byte.
                const double expected = std::max(0.0, components[axis] * scale) * 255.0;
                EXPECT_NEAR(arrays.colours[i * 4 + size_t(axis)], expected, 1.0)
                    << "matrix " << matrix << ", vertex " << i << ", axis " << axis;
            }
        }
    }
    // A world that flattens space has no inverse: normals go through it as they are.
    state.world = d3d8gltest::Identity();
    // The third row is the sum of the first two, so the determinant is 0.
    const float flat[3][3] = {{1, 2, 0}, {0, 1, 1}, {1, 3, 1}};
    for (int r = 0; r < 3; ++r)
    {
        std::copy(flat[r], flat[r] + 3, state.world.m[r]);
    }
    // Each light keeps its own channel, now at half strength, so the components can be read as
    // bytes again.
    for (int axis = 0; axis < 3; ++axis)
    {
        (&state.lights[axis].light.Diffuse.r)[axis] = 0.5f;
    }
    // Through the matrix the normal becomes (0.1 + 0.3, 0.2 + 0.2 + 0.9, 0.2 + 0.3) = (0.4, 1.3,
    // 0.5). Halved by the lights this is 0.2, 0.65 and 0.25, or 51, 166 and 64.
    const LitVertex flattened{{0, 0, 0}, {0.1f, 0.2f, 0.3f}, 0, 0};
    EXPECT_EQ(LitBytes(state, flattened), (std::vector<uint8_t>{51, 166, 64, 255}));
}

TEST(D3D8GLVertices, ScreenLinesBecomeSeparateLinesWithTheirEndsColours)
{
    // Three screen vertices at w 2: (10, 20), (14, 20), (14, 17), each with its own colour,
    // specular colour, texture pair and fog.
    const auto arraysOf = [](std::initializer_list<std::pair<float, float>> points)
    {
        d3d8gl::VertexArrays arrays;
        uint8_t n = 0;
        for (const auto& [x, y] : points)
        {
            // Positions are stored multiplied by w, as PrepareVertices leaves them, so moving an
            // end by an eighth of a pixel changes the stored value by a quarter.
            arrays.positions.insert(arrays.positions.end(), {x * 2, y * 2, 0.5f * 2, 2});
            // The attributes differ from vertex to vertex, so an end that takes them from the
            // wrong one is noticed.
            arrays.colours.insert(arrays.colours.end(), {n, uint8_t(n + 1), uint8_t(n + 2), 255});
            arrays.specular.insert(arrays.specular.end(), {uint8_t(n + 100), 0, uint8_t(n)});
            arrays.texCoords.insert(arrays.texCoords.end(), {n * 0.5f, 1.0f - n});
            arrays.fog.push_back(n * 0.25f);
            ++n;
        }
        return arrays;
    };
    const struct
    {
        D3DPRIMITIVETYPE type;
        bool lastPixel;
        // Each line starts an eighth of a pixel before its first vertex, against its direction.
        // Its end also moves back an eighth if the last pixel is left out, as 14 to 13.875, or on
        // by five eighths if it is drawn, as 14 to 14.625. Within a strip, just the end of the
        // final line is extended; the joint's pixel is left to the line that follows.
        std::vector<std::pair<float, float>> ends; // pixel positions of the ends drawn
        // The middle vertex of a strip appears twice, as the end of one line and the start of the
        // next.
        std::vector<uint8_t> from;                 // which vertex each end comes from
    } cases[] = {
        {D3DPT_LINESTRIP,
         true,
         {{9.875f, 20}, {13.875f, 20}, {14, 20.125f}, {14, 16.375f}},
         {0, 1, 1, 2}},
        {D3DPT_LINESTRIP,
         false,
         {{9.875f, 20}, {13.875f, 20}, {14, 20.125f}, {14, 17.125f}},
         {0, 1, 1, 2}},
        // A list pairs the vertices; the odd one out is left.
        {D3DPT_LINELIST, true, {{9.875f, 20}, {14.625f, 20}}, {0, 1}},
        {D3DPT_LINELIST, false, {{9.875f, 20}, {13.875f, 20}}, {0, 1}},
    };
    for (const auto& c : cases)
    {
        d3d8gl::VertexArrays arrays = arraysOf({{10, 20}, {14, 20}, {14, 17}});
        // A copy from before the call, because the arrays are rewritten in place and the expected
        // attributes must come from the original vertices.
        const d3d8gl::VertexArrays source = arrays;
        EXPECT_EQ(d3d8gl::SeparateScreenLines(c.type, 3, c.lastPixel, arrays), c.ends.size());
        d3d8gl::VertexArrays expected;
        for (size_t i = 0; i < c.ends.size(); ++i)
        {
            const size_t v = c.from[i];
            expected.positions.insert(expected.positions.end(),
                                      {c.ends[i].first * 2, c.ends[i].second * 2, 1.0f, 2.0f});
            expected.colours.insert(expected.colours.end(), source.colours.begin() + v * 4,
                                    source.colours.begin() + v * 4 + 4);
            expected.specular.insert(expected.specular.end(), source.specular.begin() + v * 3,
                                     source.specular.begin() + v * 3 + 3);
            expected.texCoords.insert(expected.texCoords.end(), source.texCoords.begin() + v * 2,
                                      source.texCoords.begin() + v * 2 + 2);
            expected.fog.push_back(source.fog[v]);
        }
        const std::string name = std::string(c.type == D3DPT_LINESTRIP ? "strip" : "list") +
                                 (c.lastPixel ? " with" : " without") + " the last pixel";
        EXPECT_EQ(arrays.positions, expected.positions) << name;
        EXPECT_EQ(arrays.colours, expected.colours) << name;
        EXPECT_EQ(arrays.specular, expected.specular) << name;
        EXPECT_EQ(arrays.texCoords, expected.texCoords) << name;
        EXPECT_EQ(arrays.fog, expected.fog) << name;
    }

    // A line without length has no direction to move its ends along: they stay where they are.
    d3d8gl::VertexArrays point = arraysOf({{5, 6}, {5, 6}});
    EXPECT_EQ(d3d8gl::SeparateScreenLines(D3DPT_LINELIST, 2, true, point), 2u);
    EXPECT_EQ(point.positions, (std::vector<float>{10, 12, 1, 2, 10, 12, 1, 2}));
}
} // namespace
