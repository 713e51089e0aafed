#include "support/D3D8GLFixture.h"

#include <thread>

using namespace d3d8gltest;

namespace
{
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

class D3D8GLBackendTest : public D3D8GLFixture
{
};

TEST_F(D3D8GLBackendTest, ClearReachesOnlyTheViewportOrItsRectangles)
{
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    state.viewport = {8, 8, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(ClearTo(kRed), D3D_OK);
    ASSERT_EQ(ClearTo(kGreen, {{2, 30, 4, 32}}), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{8, 8, kRed},
                             {23, 23, kRed},
                             {7, 8, kBlue},
                             {8, 7, kBlue},
                             {24, 23, kBlue},
                             {23, 24, kBlue},
                             {2, 30, kGreen},
                             {3, 31, kGreen},
                             {4, 31, kBlue},
                             {3, 32, kBlue},
                             {63, 47, kBlue}}));
}

TEST_F(D3D8GLBackendTest, ScreenQuadFromHalfPixelCornersCoversExactlyItsPixels)
{
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    ASSERT_EQ(Quad(10, 5, 20, 15, kRed), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{10, 5, kRed},
                             {19, 14, kRed},
                             {19, 5, kRed},
                             {10, 14, kRed},
                             {9, 5, kBlue},
                             {20, 5, kBlue},
                             {10, 4, kBlue},
                             {10, 15, kBlue}}));
}

TEST_F(D3D8GLBackendTest, BlendOperationsAndFactorsCombineSourceWithTarget)
{
    const struct
    {
        D3DBLENDOP op;
        D3DBLEND source, destination;
        D3DCOLOR target, drawn;
        uint32_t expected;
    } cases[] = {
        {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kBlue, 0x80FF0000, 0x80007F},
        {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF200020, 0xFF400000, 0x600020},
        {D3DBLENDOP_SUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF204060, 0xFF808080, 0x604020},
        {D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF808080, 0xFF204060, 0x604020},
        {D3DBLENDOP_MIN, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF80FF10, 0xFF40207F, 0x402010},
        {D3DBLENDOP_MAX, D3DBLEND_ONE, D3DBLEND_ONE, 0xFF80FF10, 0xFF40207F, 0x80FF7F},
        {D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xFF8040FF, 0xFF808080, 0x402080},
        {D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFFFFFFFF, 0xFF80FF00, 0x80FF00},
        // Both factors from the source's alpha, whatever the destination factor says.
        {D3DBLENDOP_ADD, D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, 0xFF000000, 0x40FFFFFF, 0x404040},
        {D3DBLENDOP_ADD, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, 0xFFFFFFFF, 0xC0000000, 0xC0C0C0},
    };
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_ALPHABLENDENABLE] = 0;
        ASSERT_EQ(ClearTo(c.target), D3D_OK);
        Blend(c.op, c.source, c.destination);
        ASSERT_EQ(Quad(4, 4, 12, 12, c.drawn), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(6, 6), c.expected))
            << "op " << c.op << ", factors " << c.source << " / " << c.destination;
        EXPECT_TRUE(PixelNear(Pixel(2, 2), c.target, 0));
    }
}

TEST_F(D3D8GLBackendTest, SpriteTexelsLandOneToOneOnTheirPixels)
{
    const auto texture = MakeTexture(D3DFMT_A8R8G8B8, 4, 2,
                                     Texels32({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                               0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    state.textures[0] = texture.get();
    for (const D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
    {
        state.stageStates[0][D3DTSS_MINFILTER] = filter;
        state.stageStates[0][D3DTSS_MAGFILTER] = filter;
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Quad(10, 20, 14, 22, 0xFFFFFFFF), D3D_OK);
        const std::vector<uint32_t> pixels = backend->ReadPixels(10, 20, 4, 2);
        const uint32_t expected[] = {0x102030, 0x405060, 0x708090, 0xA0B0C0,
                                     0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            EXPECT_TRUE(PixelNear(pixels[i], expected[i], 0))
                << "texel " << i << ", filter " << filter;
        }
        EXPECT_TRUE(PixelNear(Pixel(9, 20), 0, 0));
        EXPECT_TRUE(PixelNear(Pixel(14, 21), 0, 0));
    }
}

TEST_F(D3D8GLBackendTest, ViewportCutsScreenSpaceSprites)
{
    const auto texture = MakeTexture(D3DFMT_X8R8G8B8, 1, 1, Texels32({0x00FFFF00}));
    state.textures[0] = texture.get();
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    state.viewport = {12, 10, 8, 6, 0.0f, 1.0f};
    ASSERT_EQ(Quad(8, 8, 24, 24, 0xFFFFFFFF), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{12, 10, 0xFFFF00},
                             {19, 15, 0xFFFF00},
                             {11, 12, kBlue},
                             {20, 12, kBlue},
                             {14, 9, kBlue},
                             {14, 16, kBlue}}));
}

TEST_F(D3D8GLBackendTest, TextureFormatsGiveTheirColourAndAlpha)
{
    // Drawn over black with alpha blending and an alpha test that drops alpha below 8 / 255.
    const struct
    {
        D3DFORMAT format;
        std::vector<BYTE> texel;
        uint32_t expected;
    } cases[] = {
        // Formats without alpha read alpha 1: fully opaque whatever their spare bits hold.
        {D3DFMT_X8R8G8B8, Texels32({0x00C08040}), 0xC08040},
        {D3DFMT_R5G6B5, Texels16({0xF800}), 0xFF0000},
        {D3DFMT_R5G6B5, Texels16({0x07E0}), 0x00FF00},
        {D3DFMT_X1R5G5B5, Texels16({0x001F}), 0x0000FF},
        {D3DFMT_A8R8G8B8, Texels32({0x80FFFFFF}), 0x808080},
        {D3DFMT_A8R8G8B8, Texels32({0x04FFFFFF}), 0x000000},
        {D3DFMT_A1R5G5B5, Texels16({0x7C00}), 0x000000},
        {D3DFMT_A1R5G5B5, Texels16({0xFC00}), 0xFF0000},
        // Four bits of alpha: 8 / 15 of the red.
        {D3DFMT_A4R4G4B4, Texels16({0x8F00}), 0x880000},
        {D3DFMT_A4R4G4B4, Texels16({0x0FFF}), 0x000000},
    };
    Blend(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    state.renderStates[D3DRS_ALPHATESTENABLE] = 1;
    state.renderStates[D3DRS_ALPHAREF] = 8;
    state.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
    state.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
    state.stageStates[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    for (const auto& c : cases)
    {
        const auto texture = MakeTexture(c.format, 1, 1, c.texel);
        state.textures[0] = texture.get();
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Quad(4, 4, 8, 8, 0xFFFFFFFF), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(5, 5), c.expected)) << "format " << c.format;
        backend->TextureDestroyed(texture->id);
        state.textures[0] = nullptr;
    }
}

TEST_F(D3D8GLBackendTest, CullModeDropsFacesByTheirWindingOnTheScreen)
{
    // Clockwise on the screen (rows growing downwards) and counter-clockwise.
    const std::vector<ScreenVertex> clockwise = {{10, 10, 0.5f, 1, kRed, 0, 0},
                                                 {30, 10, 0.5f, 1, kRed, 0, 0},
                                                 {10, 30, 0.5f, 1, kRed, 0, 0}};
    const std::vector<ScreenVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
    // The same two windings in space: with identity transforms x and y span the viewport, y
    // upwards.
    const std::vector<SpaceVertex> spaceClockwise = {{-0.5f, 0.5f, 0.5f, 0, 0, -1, kRed},
                                                     {0.5f, 0.5f, 0.5f, 0, 0, -1, kRed},
                                                     {-0.5f, -0.5f, 0.5f, 0, 0, -1, kRed}};
    const std::vector<SpaceVertex> spaceCounter = {spaceClockwise[0], spaceClockwise[2],
                                                   spaceClockwise[1]};
    const struct
    {
        D3DCULL mode;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_CULLMODE] = c.mode;
        const auto drawn = [&](auto draw)
        {
            EXPECT_EQ(ClearTo(kBlue), D3D_OK);
            draw();
            return Pixel(20, 16) == (0xFF000000 | kRed);
        };
        EXPECT_EQ(drawn([&] { Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, clockwise); }),
                  c.clockwiseDrawn)
            << "cull " << c.mode;
        EXPECT_EQ(drawn([&] { Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, counter); }), c.counterDrawn)
            << "cull " << c.mode;
        EXPECT_EQ(drawn([&] { Draw(D3DPT_TRIANGLELIST, 1, kSpaceFvf, spaceClockwise); }),
                  c.clockwiseDrawn)
            << "cull " << c.mode << " in space";
        EXPECT_EQ(drawn([&] { Draw(D3DPT_TRIANGLELIST, 1, kSpaceFvf, spaceCounter); }),
                  c.counterDrawn)
            << "cull " << c.mode << " in space";
    }
}

// A quad over the whole viewport at one depth, in space with identity transforms.
std::vector<SpaceVertex> DepthQuad(float z, D3DCOLOR colour)
{
    return {{-1, 1, z, 0, 0, -1, colour},
            {1, 1, z, 0, 0, -1, colour},
            {-1, -1, z, 0, 0, -1, colour},
            {1, -1, z, 0, 0, -1, colour}};
}

TEST_F(D3D8GLBackendTest, ProjectedDepthRunsFromZeroToOne)
{
    // Depth after the projection is kept between 0 and 1, not OpenGL's -1 and 1.
    const struct
    {
        float z;
        bool drawn;
    } cases[] = {{-0.5f, false}, {0.01f, true}, {0.5f, true}, {0.99f, true}, {1.5f, false}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(c.z, kRed)), D3D_OK);
        EXPECT_EQ(Pixel(32, 24) == (0xFF000000 | kRed), c.drawn) << "depth " << c.z;
    }
    // The nearer quad stays in front whichever comes first.
    state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.3f, kRed)), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.6f, kGreen)), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(32, 24), kRed, 0));
    // Without depth writes the second quad is tested against the cleared depth only.
    state.renderStates[D3DRS_ZWRITEENABLE] = 0;
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.3f, kRed)), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.6f, kGreen)), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(32, 24), kGreen, 0));
}

TEST_F(D3D8GLBackendTest, LightsShadeInWorldSpaceAndStopAtTheirRange)
{
    // A quad facing the camera (normal towards -z), moved 5 along +z by the world matrix; the
    // camera looks along +z.
    std::vector<SpaceVertex> quad = DepthQuad(0.0f, 0xFFFFFFFF);
    state.world = Identity();
    state.world._43 = 5.0f;
    state.renderStates[D3DRS_LIGHTING] = 1;
    state.material = {};
    state.material.Diffuse = {1, 1, 1, 1};
    const auto directional = [](D3DVECTOR direction)
    {
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        light.Direction = direction;
        return light;
    };
    const auto point = [](D3DVECTOR position, float range)
    {
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        light.Position = position;
        light.Range = range;
        light.Attenuation0 = 1.0f;
        return light;
    };
    const struct
    {
        const char* name;
        D3DLIGHT8 light;
        uint32_t expected;
    } cases[] = {
        {"head-on", directional({0, 0, 1}), 0xFF8040},
        {"at 60 degrees", directional({0.8660254f, 0, 0.5f}), 0x804020},
        {"from behind", directional({0, 0, -1}), 0x000000},
        // Each corner is 4.24 from the light, its normal 19.5 degrees off the light.
        {"point in front", point({0, 0, 1}, 10.0f), 0xF0783C},
        {"point beyond its range", point({0, 0, 1}, 3.0f), 0x000000},
    };
    // Projection: a parallel view of the unit square, depth 5 mapped into 0..1.
    state.projection = Identity();
    state.projection._33 = 0.1f;
    for (const auto& c : cases)
    {
        state.lights[0].set = true;
        state.lights[0].enabled = 1;
        state.lights[0].light = c.light;
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, quad), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(32, 24), c.expected)) << c.name;
    }
    // A switched-off light gives nothing; the material's emissive colour still shows.
    state.lights[0].enabled = 0;
    state.material.Emissive = {0.0f, 0.25f, 0.0f, 1.0f};
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, quad), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(32, 24), 0x004000));
}

float Bits(DWORD bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_F(D3D8GLBackendTest, LinearFogMixesByEyeDepth)
{
    state.renderStates[D3DRS_FOGENABLE] = 1;
    state.renderStates[D3DRS_FOGCOLOR] = kBlue;
    state.renderStates[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    state.renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    state.renderStates[D3DRS_FOGSTART] = FloatBits(10.0f);
    state.renderStates[D3DRS_FOGEND] = FloatBits(30.0f);
    ASSERT_EQ(Bits(state.renderStates[D3DRS_FOGSTART]), 10.0f);
    // The view moves the quad away from the camera; the projection keeps it on the screen.
    state.projection = Identity();
    state.projection._33 = 0.01f;
    const struct
    {
        float depth;
        uint32_t expected;
    } cases[] = {{5.0f, 0xFF0000}, {20.0f, 0x800080}, {25.0f, 0x4000C0}, {40.0f, 0x0000FF}};
    for (const auto& c : cases)
    {
        state.view = Identity();
        state.view._43 = c.depth;
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.0f, kRed)), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(32, 24), c.expected)) << "depth " << c.depth;
    }
    // Screen-space vertices are never fogged.
    ASSERT_EQ(Quad(0, 0, 4, 4, kRed), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(1, 1), kRed, 0));
}

TEST_F(D3D8GLBackendTest, StageFilteringAndAddressingApplyToWhicheverTextureIsBound)
{
    // Two texels, black and white, stretched over eight pixels.
    const auto texture = MakeTexture(D3DFMT_X8R8G8B8, 2, 1, Texels32({0x000000, 0xFFFFFF}));
    state.textures[0] = texture.get();
    const struct
    {
        D3DTEXTUREFILTERTYPE filter;
        D3DTEXTUREADDRESS address;
        float u1;
        int x;
        uint32_t expected;
    } cases[] = {
        {D3DTEXF_POINT, D3DTADDRESS_WRAP, 1.0f, 3, 0x000000},
        {D3DTEXF_POINT, D3DTADDRESS_WRAP, 1.0f, 4, 0xFFFFFF},
        {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1.0f, 0, 0x000000},
        {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1.0f, 3, 0x606060},
        // Twice across: wrapping repeats the texture, clamping holds the last texel.
        {D3DTEXF_POINT, D3DTADDRESS_WRAP, 2.0f, 5, 0x000000},
        {D3DTEXF_POINT, D3DTADDRESS_CLAMP, 2.0f, 5, 0xFFFFFF},
        {D3DTEXF_POINT, D3DTADDRESS_MIRROR, 2.0f, 5, 0xFFFFFF},
    };
    for (const auto& c : cases)
    {
        state.stageStates[0][D3DTSS_MINFILTER] = c.filter;
        state.stageStates[0][D3DTSS_MAGFILTER] = c.filter;
        state.stageStates[0][D3DTSS_ADDRESSU] = c.address;
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        ASSERT_EQ(Quad(0, 0, 8, 1, 0xFFFFFFFF, 0.0f, 0.0f, c.u1, 1.0f), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(c.x, 0), c.expected, 3))
            << "filter " << c.filter << ", address " << c.address << ", u " << c.u1 << ", pixel "
            << c.x;
    }
}

TEST_F(D3D8GLBackendTest, TextureFilledOnAnotherThreadIsUploadedAtTheNextDraw)
{
    const auto texture = MakeTexture(D3DFMT_X8R8G8B8, 1, 1, Texels32({0xFF0000}));
    texture->usage = D3DUSAGE_DYNAMIC;
    state.textures[0] = texture.get();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(0, 0), kRed, 0));
    std::thread filler(
        [&]
        {
            const uint32_t green = 0x00FF00;
            std::memcpy(texture->levels[0].bytes.data(), &green, sizeof(green));
            ++texture->version;
            // Drawing belongs to the thread that made the surface.
            d3d8::DrawCall draw;
            EXPECT_EQ(backend->Draw(draw, state), D3DERR_INVALIDCALL);
            EXPECT_EQ(backend->Present(), D3DERR_INVALIDCALL);
            backend->TextureDestroyed(12345);
        });
    filler.join();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(1, 1), kGreen, 0));
}

TEST_F(D3D8GLBackendTest, TextureMemoryCountsCopiesUntilTheirTextureIsDestroyed)
{
    const UINT before = backend->GetAvailableTextureMem();
    EXPECT_GT(before, 64u * 1024 * 1024 - 1);
    const auto texture =
        MakeTexture(D3DFMT_A8R8G8B8, 256, 256, std::vector<BYTE>(256 * 256 * 4, 0xFF));
    state.textures[0] = texture.get();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(backend->GetAvailableTextureMem(), before - 256 * 256 * 4);
    state.textures[0] = nullptr;
    backend->TextureDestroyed(texture->id);
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    EXPECT_EQ(backend->GetAvailableTextureMem(), before);
}

TEST_F(D3D8GLBackendTest, ResetResizesTheBackBufferAndPresentKeepsDrawing)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 20;
    parameters.BackBufferHeight = 10;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(backend->ResetSurface(parameters), D3D_OK);
    EXPECT_EQ(backend->BackBufferWidth(), 20u);
    EXPECT_EQ(backend->BackBufferHeight(), 10u);
    state = d3d8::DefaultDeviceState(20, 10, true);
    ASSERT_EQ(ClearTo(kGreen), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(19, 9), kGreen, 0));
    // Outside the back buffer nothing is read.
    EXPECT_EQ(Pixel(20, 9), 0u);
    EXPECT_EQ(backend->Present(), D3D_OK);
    parameters.BackBufferWidth = 0;
    EXPECT_EQ(backend->ResetSurface(parameters), D3DERR_NOTAVAILABLE);
}

TEST_F(D3D8GLBackendTest, AdapterAnswersFromSdlAndOpenGl)
{
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(backend->GetDisplayMode(&desktop), D3D_OK);
    EXPECT_GT(desktop.Width, 0u);
    EXPECT_GT(desktop.Height, 0u);
    EXPECT_NE(desktop.Format, D3DFMT_UNKNOWN);
    const std::vector<D3DDISPLAYMODE> modes = backend->GetModes();
    ASSERT_FALSE(modes.empty());
    for (const D3DDISPLAYMODE& mode : modes)
    {
        EXPECT_GT(mode.Width, 0u);
        EXPECT_GT(mode.Height, 0u);
    }
    D3DADAPTER_IDENTIFIER8 identifier{};
    backend->GetIdentifier(&identifier);
    EXPECT_NE(identifier.Description[0], '\0');
    EXPECT_NE(identifier.Driver[0], '\0');
    D3DCAPS8 caps{};
    backend->GetCaps(&caps);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES, 0u);
    // A second backend asks before making any surface of its own.
    d3d8gl::Backend fresh;
    D3DCAPS8 freshCaps{};
    fresh.GetCaps(&freshCaps);
    EXPECT_EQ(freshCaps.MaxTextureWidth, caps.MaxTextureWidth);
}
} // namespace

namespace
{
TEST(D3D8GLDefault, Direct3DCreate8DrawsWithOpenGlOnceInstalled)
{
    d3d8gl::InstallAsDefault();
    IDirect3D8* const direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3DADAPTER_IDENTIFIER8 identifier{};
    EXPECT_EQ(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    D3DADAPTER_IDENTIFIER8 expected{};
    d3d8gl::Backend().GetIdentifier(&expected);
    EXPECT_STREQ(identifier.Description, expected.Description);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(32, 32);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
              D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    direct3d->Release();
    d3d8::SetDefaultBackendFactory({});
}
} // namespace
