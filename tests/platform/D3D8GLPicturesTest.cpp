// Whole pictures of the OpenGL backend for a table of scenes, each mixing many states (primitive
// types and shading, texture stage operations, blending, alpha and depth tests, texture formats,
// addressing and mip levels, lights, materials and fog), compared pixel by pixel with the PNGs
// kept for them: a fault anywhere in what a draw goes through changes some pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/D3D8GLFixture.h"
#include "support/StoredPicture.h"

using namespace d3d8gltest;

namespace
{
// A screen vertex with its own colour at each corner of a cell.
struct ColouredCorner
{
    float x, y;
    D3DCOLOR colour;
    float u, v;
};

// A vertex in space with a normal, a diffuse and a specular colour.
struct ShadedVertex
{
    // The members lie in memory in the order that kShadedFvf implies: position, normal, diffuse,
    // specular, 32 bytes in total. Moving or adding a member without changing the format makes the
    // backend read the wrong fields.
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse, specular;
};
constexpr DWORD kShadedFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// A 16 x 16 texture of four 8 x 8 squares of distinct colour and alpha.
std::vector<BYTE> Squares()
{
    std::vector<uint32_t> texels(256);
    for (uint32_t y = 0; y < 16; ++y)
    {
        for (uint32_t x = 0; x < 16; ++x)
        {
            // Squares are numbered by rows: x = 9, y = 3 gives 0 * 2 + 1 = 1, the second colour.
            const uint32_t square = (y / 8) * 2 + x / 8;
            const uint32_t colours[] = {0xFFE03010, 0xC020C040, 0x804080F0, 0x20F0F0F0};
            // The exclusive or touches just the low four bits of blue, so neighbouring texels
            // differ slightly while alpha stays constant within a square. At x = 1, y = 1 the
            // pattern is 8 and 0xFFE03010 becomes 0xFFE03018, which lets a shifted or swapped
            // texel show.
            texels[y * 16 + x] = colours[square] ^ ((x * 5 + y * 3) & 0x0F);
        }
    }
    // On a little-endian machine the copied words lie as blue, green, red, alpha, which is the
    // byte order of D3DFMT_A8R8G8B8.
    std::vector<BYTE> bytes(texels.size() * 4);
    std::memcpy(bytes.data(), texels.data(), bytes.size());
    return bytes;
}

// A bumpy sheet of w x h cells in space around the origin, facing -z, as a triangle list with
// a normal leaning with the slope at each vertex and colours varying across it.
std::vector<ShadedVertex> Sheet(int w, int h)
{
    // Computes the vertex at a grid corner, so i runs to w and j to h inclusive. Cells that share
    // a corner get identical values, which keeps the sheet free of cracks and of jumps in shading.
    const auto vertex = [&](int i, int j)
    {
        const float x = (static_cast<float>(i) / w - 0.5f) * 2.0f;
        const float y = (static_cast<float>(j) / h - 0.5f) * 1.5f;
        const float z = 0.3f * (x * x + y * y);
        // The slope of z = 0.3(x² + y²) is (0.6x, 0.6y), so (0.6x, 0.6y, -1) is perpendicular to
        // the surface on its -z side. Changing the 0.3 above means changing both 0.6 factors. At x
        // = 1, y = 0 the normal comes out as about (0.51, 0, -0.86).
        float nx = 0.6f * x;
        float ny = 0.6f * y;
        float nz = -1.0f;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= length;
        ny /= length;
        nz /= length;
        // Rounds a fraction to a colour byte: 0.5 gives 128 and 1 gives 255. The argument has to
        // stay within 0 to 1, since a larger result would spill into the next channel when
        // shifted.
        const auto byte = [](float f) { return static_cast<D3DCOLOR>(f * 255.0f + 0.5f); };
        const D3DCOLOR diffuse = 0xFF000000 | byte(static_cast<float>(i) / w) << 16 |
                                 byte(static_cast<float>(j) / h) << 8 | 0x80;
        const D3DCOLOR specular = 0x00000000 | byte(static_cast<float>(j) / h) << 16 | 0x2000;
        return ShadedVertex{x, y, z, nx, ny, nz, diffuse, specular};
    };
    std::vector<ShadedVertex> out;
    for (int j = 0; j < h; ++j)
    {
        for (int i = 0; i < w; ++i)
        {
            // Two triangles per cell, split along the diagonal from (i + 1, j) to (i, j + 1) and
            // wound the same way. Six vertices are written per cell, so the triangle count is the
            // size of the result divided by three.
            out.push_back(vertex(i, j));
            out.push_back(vertex(i + 1, j));
            out.push_back(vertex(i, j + 1));
            out.push_back(vertex(i + 1, j));
            out.push_back(vertex(i + 1, j + 1));
            out.push_back(vertex(i, j + 1));
        }
    }
    return out;
}

// A scene's name as a file name: words joined by dashes.
std::string FileName(std::string name)
{
    // "tests and masks" becomes "tests-and-masks". The name is the key to the stored picture, so
    // renaming a scene makes the comparison look for another file.
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}
} // namespace

// Scene resets the device state, runs one drawing function and compares the back buffer with the
// stored picture. The other members are helpers for those drawing functions, which change the
// fixture's state directly before each draw.
class D3D8GLPicturesTest : public D3D8GLFixture
{
protected:
    // A quad over [left, right) x [top, bottom) with a colour at each corner, clockwise from
    // the top left, and the whole texture.
    HRESULT Cell(float left, float top, float right, float bottom,
                 const std::array<D3DCOLOR, 4>& colours, float u1 = 1.0f, float v1 = 1.0f,
                 float u0 = 0.0f, float v0 = 0.0f)
    {
        // Direct3D 8 puts pixel centres at whole coordinates, so edges moved by half a pixel cover
        // exactly the wanted pixels: 0 to 8 becomes -0.5 to 7.5 and covers 0 to 7. The strip goes
        // top left, top right, bottom left, bottom right, which is why colours[3] comes before
        // colours[2].
        const std::vector<ScreenVertex> corners = {
            {left - 0.5f, top - 0.5f, 0.5f, 1.0f, colours[0], u0, v0},
            {right - 0.5f, top - 0.5f, 0.5f, 1.0f, colours[1], u1, v0},
            {left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colours[3], u0, v1},
            {right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colours[2], u1, v1}};
        return Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, corners);
    }

    // Grey and dark squares of 4 x 4 pixels under everything, so that blending shows.
    void Checker()
    {
        ASSERT_EQ(ClearTo(0xFF404040), D3D_OK);
        std::vector<D3DRECT> light;
        // Odd rows of squares start 4 pixels further right: at y = 4 the first light square begins
        // at x = 4, at y = 8 again at 0. The rectangles are collected first so that one clear
        // paints them over the dark ground.
        for (LONG y = 0; y < static_cast<LONG>(kHeight); y += 4)
        {
            for (LONG x = (y / 4 % 2) * 4; x < static_cast<LONG>(kWidth); x += 8)
            {
                light.push_back({x, y, x + 4, y + 4});
            }
        }
        ASSERT_EQ(ClearTo(0xFFB0B0B0, light), D3D_OK);
    }

    // The back buffer, whole.
    std::vector<uint32_t> Picture() { return backend->ReadPixels(0, 0, kWidth, kHeight); }

    // Draws one scene from a known state and checks the result. The name serves both as the trace
    // shown with a failure and as the base of the picture's file name.
    void Scene(const std::string& name, const std::function<void()>& draw)
    {
        SCOPED_TRACE(name);
        // Starting from the defaults keeps scenes independent: modes, lights and texture pointers
        // set by the scene before are dropped here. A drawing function may therefore leave its
        // state changed, and its own textures may end with it, as long as nothing draws before the
        // next reset.
        state = d3d8::DefaultDeviceState(kWidth, kHeight, true);
        // The flat scenes rely on drawing order alone, so later shapes cover earlier ones. Scenes
        // that need depth or lighting turn them on themselves, and without culling the winding of
        // a shape does not matter.
        state.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
        state.renderStates[D3DRS_LIGHTING] = 0;
        state.renderStates[D3DRS_CULLMODE] = D3DCULL_NONE;
        // A fatal assertion inside the drawing function leaves just that function, so the picture
        // is still read and compared afterwards, and the scenes that follow still run.
        draw();
        ExpectStoredPicture("gl-" + FileName(name), kWidth, kHeight, Picture());
    }
};

TEST_F(D3D8GLPicturesTest, ScenesDrawTheKeptPictures)
{
    // Vertices here mostly sit on whole coordinates, that is on pixel centres, so the picture also
    // depends on which edge pixels the rasteriser counts as inside.
    Scene("primitives",
          [&]
          {
              ASSERT_EQ(ClearTo(0xFF202020), D3D_OK);
              const std::vector<ScreenVertex> list = {
                  {2, 2, 0.5f, 1, 0xFFFF0000, 0, 0},  {30, 5, 0.5f, 1, 0xFF00FF00, 0, 0},
                  {9, 27, 0.5f, 1, 0xFF0000FF, 0, 0}, {12, 3, 0.5f, 1, 0xFFFFFF00, 0, 0},
                  {28, 1, 0.5f, 1, 0xFF00FFFF, 0, 0}, {29, 12, 0.5f, 1, 0xFFFF00FF, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, 2, kScreenFvf, list), D3D_OK);
              // Five vertices make three triangles, each one after the first reusing the two
              // vertices before its new one. The fan below has the same counts, but its triangles
              // all share the white first vertex.
              const std::vector<ScreenVertex> strip = {{34, 2, 0.5f, 1, 0xFFFF8000, 0, 0},
                                                       {62, 3, 0.5f, 1, 0xFF0080FF, 0, 0},
                                                       {35, 12, 0.5f, 1, 0xFF80FF00, 0, 0},
                                                       {61, 14, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                       {40, 21, 0.5f, 1, 0xFF800080, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 3, kScreenFvf, strip), D3D_OK);
              const std::vector<ScreenVertex> fan = {{48, 34, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                     {38, 26, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                     {58, 25, 0.5f, 1, 0xFF00FF00, 0, 0},
                                                     {62, 40, 0.5f, 1, 0xFF0000FF, 0, 0},
                                                     {44, 46, 0.5f, 1, 0xFFFFFF00, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLEFAN, 3, kScreenFvf, fan), D3D_OK);
              // Flat shading takes each triangle's first colour.
              state.renderStates[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
              // OpenGL by default takes a flat colour from the last vertex, which is green here.
              // The three corners differ strongly, so a wrong choice of vertex shows at once: the
              // triangle has to be 0xFF40C0FF throughout.
              const std::vector<ScreenVertex> flat = {{2, 30, 0.5f, 1, 0xFF40C0FF, 0, 0},
                                                      {18, 31, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                      {3, 46, 0.5f, 1, 0xFF00FF00, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, flat), D3D_OK);
              // Smooth shading returns before the lines, whose ends have different colours that
              // should blend along their length.
              state.renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
              const std::vector<ScreenVertex> lines = {{20, 30, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                       {34, 44, 0.5f, 1, 0xFF0000FF, 0, 0},
                                                       {22, 46, 0.5f, 1, 0xFF00FF00, 0, 0},
                                                       {36, 46, 0.5f, 1, 0xFFFFFF00, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_LINELIST, 2, kScreenFvf, lines), D3D_OK);
              // D3DRS_LASTPIXEL decides whether the end pixel of a line is drawn. The strip is
              // drawn once with each value, the second time 3 pixels lower, so its end moves from
              // (8, 28) to (8, 31).
              for (const DWORD last : {0u, 1u})
              {
                  state.renderStates[D3DRS_LASTPIXEL] = last;
                  const float dy = 3.0f * static_cast<float>(last);
                  const std::vector<ScreenVertex> lineStrip = {
                      {2, 22 + dy, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                      {8, 22 + dy, 0.5f, 1, 0xFFFF00FF, 0, 0},
                      {8, 28 + dy, 0.5f, 1, 0xFF00FFFF, 0, 0}};
                  ASSERT_EQ(Draw(D3DPT_LINESTRIP, 2, kScreenFvf, lineStrip), D3D_OK);
              }
              const std::vector<ScreenVertex> points = {{36, 30, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                        {38, 32, 0.5f, 1, 0xFF00FF00, 0, 0},
                                                        {40, 30, 0.5f, 1, 0xFF0000FF, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_POINTLIST, 3, kScreenFvf, points), D3D_OK);
              // A wireframe triangle and one drawn as its corners.
              state.renderStates[D3DRS_FILLMODE] = D3DFILL_WIREFRAME;
              const std::vector<ScreenVertex> wire = {{14, 14, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                      {26, 16, 0.5f, 1, 0xFFFF8080, 0, 0},
                                                      {16, 26, 0.5f, 1, 0xFF8080FF, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, wire), D3D_OK);
              // The fill mode affects only triangles, so this draw still passes one triangle and
              // yields three points. The mode can stay set because the next scene begins from the
              // defaults.
              state.renderStates[D3DRS_FILLMODE] = D3DFILL_POINT;
              const std::vector<ScreenVertex> corners = {{50, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                         {56, 18, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                         {52, 22, 0.5f, 1, 0xFF00FF00, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, corners), D3D_OK);
          });

    // Two scenes use this texture through the plain pointer in state.textures, so it has to live
    // outside their drawing functions.
    const auto squares = MakeTexture(D3DFMT_A8R8G8B8, 16, 16, Squares());
    Scene("stage operations",
          [&]
          {
              Checker();
              state.textures[0] = squares.get();
              state.renderStates[D3DRS_TEXTUREFACTOR] = 0xA030C090;
              // Blending by source alpha makes the result of the alpha operation visible: without
              // it the picture would record only the colour operation.
              Blend(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
              // Columns step through the colour operations and rows through the argument pairs.
              // MODULATE appears twice, in columns 3 and 7, but meets a different alpha operation
              // each time.
              const D3DTEXTUREOP ops[] = {D3DTOP_DISABLE,  D3DTOP_SELECTARG1, D3DTOP_SELECTARG2,
                                          D3DTOP_MODULATE, D3DTOP_MODULATE2X, D3DTOP_MODULATE4X,
                                          D3DTOP_ADD,      D3DTOP_MODULATE};
              // In stage 0 nothing has been computed yet, so D3DTA_CURRENT stands for the diffuse
              // colour there.
              const DWORD args[][2] = {
                  {D3DTA_TEXTURE, D3DTA_DIFFUSE}, {D3DTA_DIFFUSE, D3DTA_TEXTURE},
                  {D3DTA_TFACTOR, D3DTA_CURRENT}, {D3DTA_TEXTURE, D3DTA_TFACTOR},
                  {D3DTA_CURRENT, D3DTA_TEXTURE}, {D3DTA_TFACTOR, D3DTA_TEXTURE}};
              for (size_t row = 0; row < 6; ++row)
              {
                  for (size_t column = 0; column < 8; ++column)
                  {
                      // The stage is changed in place and keeps its values from cell to cell, so
                      // each cell sets all six entries.
                      auto& stage = state.stageStates[0];
                      stage[D3DTSS_COLOROP] = ops[column];
                      stage[D3DTSS_COLORARG1] = args[row][0];
                      stage[D3DTSS_COLORARG2] = args[row][1];
                      // The alpha operation is shifted by the row and its arguments come from the
                      // next row, so colour and alpha seldom agree. Row 1, column 2 has SELECTARG2
                      // on diffuse and texture for colour, but MODULATE on factor and current for
                      // alpha. A backend that used one setting for both would change the cell.
                      stage[D3DTSS_ALPHAOP] = ops[(column + row) % 8];
                      stage[D3DTSS_ALPHAARG1] = args[(row + 1) % 6][0];
                      stage[D3DTSS_ALPHAARG2] = args[(row + 1) % 6][1];
                      const float x = 8.0f * column;
                      const float y = 8.0f * row;
                      ASSERT_EQ(Cell(x, y, x + 8, y + 8,
                                     {0xFFFF8040, 0x8040FF80, 0x208040FF, 0xC0FFFFFF}),
                                D3D_OK);
                  }
              }
          });

    Scene("blending",
          [&]
          {
              Checker();
              // The blend operation changes by row and the factor pair by column. In OpenGL the
              // minimum and maximum equations take no account of the factors.
              const D3DBLENDOP ops[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT,
                                        D3DBLENDOP_MIN, D3DBLENDOP_MAX};
              // For the two BOTH factors Direct3D ignores the destination entry: BOTHSRCALPHA
              // means source alpha with its inverse, as in the first pair, and BOTHINVSRCALPHA
              // means the reverse.
              const D3DBLEND factors[][2] = {
                  {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                  {D3DBLEND_ONE, D3DBLEND_ONE},
                  {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
                  {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                  {D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT},
                  {D3DBLEND_SRCALPHASAT, D3DBLEND_DESTALPHA},
                  {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE},
                  {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_INVDESTALPHA},
              };
              for (size_t row = 0; row < 5; ++row)
              {
                  for (size_t column = 0; column < 8; ++column)
                  {
                      Blend(ops[row], factors[column][0], factors[column][1]);
                      const float x = 8.0f * column;
                      // Rows start at 2, 11, 20, 29 and 38. Each cell is 7 pixels wide and 8 high,
                      // which leaves a one-pixel gap where the bare checker shows for comparison.
                      const float y = 9.0f * row + 2.0f;
                      ASSERT_EQ(Cell(x + 1, y, x + 8, y + 8,
                                     {0x00FF2040, 0x6040FF20, 0xC02040FF, 0xFFFFC000}),
                                D3D_OK);
                  }
              }
          });

    Scene("tests and masks",
          [&]
          {
              ASSERT_EQ(ClearTo(0xFF102030), D3D_OK);
              // Alpha rising from left to right against a reference of 0x80, one band per
              // function.
              state.renderStates[D3DRS_ALPHATESTENABLE] = 1;
              // Only the low eight bits of the reference count, so 0x180 has to act as 0x80.
              // Passing the whole value on would put the reference above the highest alpha.
              state.renderStates[D3DRS_ALPHAREF] = 0x180;
              // The comparison functions are numbered from 1 to 8, so the bands start at 0 and
              // fill the top 24 rows.
              for (DWORD function = D3DCMP_NEVER; function <= D3DCMP_ALWAYS; ++function)
              {
                  state.renderStates[D3DRS_ALPHAFUNC] = function;
                  const float y = 3.0f * (function - 1);
                  // Alpha crosses the reference between pixel 31, at 31.5 / 64 * 255 = 125.5, and
                  // pixel 32, at 129.5. LESS therefore keeps the left half and GREATER the right.
                  ASSERT_EQ(Cell(0, y, 64, y + 3, {0x00FF8000, 0xFFFF8000, 0xFF00FF80, 0x0000FF80}),
                            D3D_OK);
              }
              state.renderStates[D3DRS_ALPHATESTENABLE] = 0;
              // Depth rising from left to right against a buffer cleared to 0.5, one band per
              // function.
              state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
              // The bands only read depth, so the cleared 0.5 stays the value each of them is
              // tested against.
              state.renderStates[D3DRS_ZWRITEENABLE] = 0;
              d3d8::ClearCall clear;
              clear.flags = D3DCLEAR_ZBUFFER;
              clear.z = 0.5f;
              // A Direct3D clear reaches the depth buffer even when depth writes are off, as they
              // are here and at the next clear. In OpenGL the depth mask also blocks glClear, so
              // the backend has to lift it for the call.
              ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
              for (DWORD function = D3DCMP_NEVER; function <= D3DCMP_ALWAYS; ++function)
              {
                  state.renderStates[D3DRS_ZFUNC] = function;
                  // Depth at pixel x is (x + 0.5) / 64, which passes 0.5 between pixels 31 and 32.
                  // The eight bands take rows 24 to 39.
                  const float y = 24.0f + 2.0f * (function - 1);
                  const std::vector<ScreenVertex> band = {
                      {-0.5f, y - 0.5f, 0.0f, 1, 0xFFFF00FF, 0, 0},
                      {63.5f, y - 0.5f, 1.0f, 1, 0xFFFFFF00, 0, 0},
                      {-0.5f, y + 1.5f, 0.0f, 1, 0xFFFF00FF, 0, 0},
                      {63.5f, y + 1.5f, 1.0f, 1, 0xFFFFFF00, 0, 0}};
                  ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, band), D3D_OK);
              }
              // Depth written by one quad decides what a second one shows; the bias brings a
              // quad at the same depth forward.
              clear.z = 1.0f;
              // The flags still name the depth buffer alone, so the bands drawn so far stay in the
              // picture.
              ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
              state.renderStates[D3DRS_ZWRITEENABLE] = 1;
              state.renderStates[D3DRS_ZFUNC] = D3DCMP_LESS;
              // The depth of this quad rises from 0.25 to 0.75 and passes 0.5 at x = 12. The red
              // quad at a constant 0.5 therefore hides it to the right of that column and is
              // hidden to the left. Being 2 pixels higher, red also shows above it across the full
              // width.
              const std::vector<ScreenVertex> near = {{3.5f, 40.5f, 0.25f, 1, 0xFF00FF00, 0, 0},
                                                      {20.5f, 40.5f, 0.75f, 1, 0xFF00FF00, 0, 0},
                                                      {3.5f, 47.5f, 0.25f, 1, 0xFF00FF00, 0, 0},
                                                      {20.5f, 47.5f, 0.75f, 1, 0xFF00FF00, 0, 0}};
              ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, near), D3D_OK);
              std::vector<ScreenVertex> across = near;
              for (ScreenVertex& v : across)
              {
                  v.z = 0.5f;
                  v.colour = 0xFFFF0000;
                  v.y -= 2.0f;
              }
              ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, across), D3D_OK);
              // The copy keeps the sloping depth and only moves 20 pixels right, clear of the
              // first pair.
              std::vector<ScreenVertex> biased = near;
              for (ScreenVertex& v : biased)
              {
                  v.x += 20.0f;
              }
              ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, biased), D3D_OK);
              // Moving the quad down does not alter its depth, which varies only with x, so the
              // blue quad matches the green one exactly where they overlap. LESS rejects equal
              // depths, and blue can appear there only because a higher bias brings it nearer.
              state.renderStates[D3DRS_ZBIAS] = 4;
              for (ScreenVertex& v : biased)
              {
                  v.colour = 0xFF0080FF;
                  v.y += 3.0f;
              }
              ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, biased), D3D_OK);
              state.renderStates[D3DRS_ZBIAS] = 0;
              state.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
              // Each colour write mask over white.
              ASSERT_EQ(ClearTo(0xFFFFFFFF, {{44, 40, 64, 48}}), D3D_OK);
              // The low three bits allow red, green and blue in that order, and 8 keeps alpha
              // written. Mask 5 writes red and blue, so white becomes 0xFF40FF10.
              for (DWORD mask = 0; mask < 8; ++mask)
              {
                  state.renderStates[D3DRS_COLORWRITEENABLE] = mask | 8;
                  // A step of 2.5 fits the eight bars into the white patch: the last one runs from
                  // 61.5 to 63.5.
                  const float x = 44.0f + 2.5f * mask;
                  ASSERT_EQ(Quad(x, 41, x + 2, 47, 0xFF402010), D3D_OK);
              }
          });

    Scene("texture formats and addressing",
          [&]
          {
              Checker();
              Blend(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
              // Point sampling keeps each texel of the 2 x 2 textures a plain block of 4 x 4
              // pixels, so a wrongly decoded texel is not mixed with its neighbours.
              state.stageStates[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
              state.stageStates[0][D3DTSS_MAGFILTER] = D3DTEXF_POINT;
              // The state holds plain pointers, so this vector owns the format textures until the
              // scene has been drawn.
              std::vector<std::unique_ptr<d3d8::TextureStore>> keep;
              // The X formats carry varying values in their unused bits. Those texels have to come
              // out opaque: taken as alpha, the bits would let the checker through. The R8G8B8
              // texels are given as blue, green, red, so the first one, 00 00 FF, is red.
              const struct
              {
                  D3DFORMAT format;
                  std::vector<BYTE> texels;
              } formats[] = {
                  {D3DFMT_A8R8G8B8, Texels32({0xFFFF0000, 0x8000FF00, 0x400000FF, 0x00FFFFFF})},
                  {D3DFMT_X8R8G8B8, Texels32({0x00FF8000, 0x800080FF, 0x4080FF00, 0x00404040})},
                  {D3DFMT_R5G6B5, Texels16({0xF800, 0x07E0, 0x001F, 0x8410})},
                  {D3DFMT_X1R5G5B5, Texels16({0x7C00, 0x83E0, 0x001F, 0x4210})},
                  {D3DFMT_A1R5G5B5, Texels16({0xFC00, 0x03E0, 0x801F, 0x4210})},
                  {D3DFMT_A4R4G4B4, Texels16({0xFF00, 0x80F0, 0x400F, 0xC888})},
                  {D3DFMT_R8G8B8,
                   {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x80}},
              };
              for (size_t i = 0; i < std::size(formats); ++i)
              {
                  keep.push_back(MakeTexture(formats[i].format, 2, 2, formats[i].texels));
                  state.textures[0] = keep.back().get();
                  const float x = 1.0f + 9.0f * i;
                  ASSERT_EQ(Quad(x, 1, x + 8, 9, 0xFFFFFFFF), D3D_OK);
              }
              // The texture of squares from -1 to 2 each way, each address mode pair; the
              // border is green.
              state.textures[0] = squares.get();
              state.stageStates[0][D3DTSS_BORDERCOLOR] = 0xFF00FF00;
              const DWORD modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP,
                                     D3DTADDRESS_BORDER};
              for (size_t i = 0; i < 4; ++i)
              {
                  state.stageStates[0][D3DTSS_ADDRESSU] = modes[i];
                  // The vertical mode is one step ahead of the horizontal one, so each mode is
                  // used once on each axis, and the last quad pairs border with wrap. Swapped axes
                  // would change the picture.
                  state.stageStates[0][D3DTSS_ADDRESSV] = modes[(i + 1) % 4];
                  const float x = 1.0f + 16.0f * i;
                  // Three texture widths over 15 pixels give 5 pixels per repeat. The middle third
                  // shows the texture itself and the outer parts show the address mode.
                  ASSERT_EQ(Quad(x, 11, x + 15, 26, 0xFFFFFFFF, -1.0f, -1.0f, 2.0f, 2.0f), D3D_OK);
              }
              state.stageStates[0][D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
              state.stageStates[0][D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
              // Magnified with linear filtering.
              state.stageStates[0][D3DTSS_MAGFILTER] = D3DTEXF_LINEAR;
              // The range covers the middle 8 x 8 texels, where the four squares meet, so the
              // filter has strong edges to blend.
              ASSERT_EQ(Quad(1, 28, 21, 47, 0xFFFFFFFF, 0.25f, 0.25f, 0.75f, 0.75f), D3D_OK);
              // Five levels of one colour each, minified with each mip filter.
              auto levels = MakeTexture(D3DFMT_X8R8G8B8, 16, 16, std::vector<BYTE>(16 * 16 * 4, 0));
              const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF};
              // The base level made above is thrown away and the whole chain is built by hand,
              // from 16 x 16 down to 1 x 1. Width, height and pitch have to match the bytes pushed
              // for each level.
              levels->levels.clear();
              for (UINT level = 0, side = 16; level < 5; ++level, side /= 2)
              {
                  d3d8::TextureLevel made;
                  made.width = side;
                  made.height = side;
                  made.pitch = side * 4;
                  for (UINT i = 0; i < side * side; ++i)
                  {
                      // Writes the low byte first, so 0xFF0000 becomes 00 00 FF 00: blue, green,
                      // red and the unused byte.
                      for (int shift = 0; shift < 32; shift += 8)
                      {
                          made.bytes.push_back(static_cast<BYTE>(colours[level] >> shift));
                      }
                  }
                  levels->levels.push_back(std::move(made));
              }
              state.textures[0] = levels.get();
              const DWORD mips[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR};
              for (size_t i = 0; i < 3; ++i)
              {
                  state.stageStates[0][D3DTSS_MIPFILTER] = mips[i];
                  state.stageStates[0][D3DTSS_MINFILTER] = i == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
                  const float x = 23.0f + 14.0f * i;
                  // Sixteen texels over 6 pixels is a reduction of 2.7, about level 1.4. No mip
                  // filter shows level 0, red; the nearest level is 1, green; the linear filter
                  // mixes green with blue. The 3-pixel quad below lands one level deeper, at about
                  // 2.4.
                  ASSERT_EQ(Quad(x, 28, x + 6, 34, 0xFFFFFFFF), D3D_OK);
                  ASSERT_EQ(Quad(x, 36, x + 3, 39, 0xFFFFFFFF), D3D_OK);
                  // The two axes shrink at different rates here, about 2.3 texels per pixel across
                  // and 5.8 down, so the picture also records how the level is chosen when they
                  // disagree.
                  ASSERT_EQ(Quad(x + 6, 36, x + 13, 47, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 4.0f),
                            D3D_OK);
              }
          });

    // 108 cells make 216 triangles. The lighting and fog scenes share this sheet, so changing its
    // shape or colours alters both pictures.
    const std::vector<ShadedVertex> sheet = Sheet(12, 9);
    // Four views of the sheet, one per quarter of the back buffer.
    const auto quarter = [&](int index)
    {
        // Index 3 gives an origin of (32, 24). Since the quarters do not overlap, one drawing
        // function can show four settings without clearing in between.
        state.viewport = {static_cast<DWORD>(32 * (index % 2)),
                          static_cast<DWORD>(24 * (index / 2)),
                          32,
                          24,
                          0.0f,
                          1.0f};
    };
    const auto drawSheet = [&]
    {
        ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, static_cast<UINT>(sheet.size() / 3), kShadedFvf, sheet),
                  D3D_OK);
    };
    // To be called before a scene adjusts the world matrix, because it overwrites world, view and
    // projection and turns depth testing back on after Scene has switched it off.
    const auto setCamera = [&]
    {
        // The sheet 1.6 in front of the camera, seen through a perspective of about 60 degrees.
        state.world = Identity();
        // Vectors are rows in Direct3D, so the translation sits in the fourth row. The sheet then
        // spans depths from 1.6 at its centre to about 2.07 at its corners.
        state.world._43 = 1.6f;
        state.view = Identity();
        state.projection = {};
        state.projection._11 = 1.2f;
        // With _34 = 1 and _43 = -0.5, w equals the view depth z and the stored depth is 1 - 0.5 /
        // z: zero at the near plane z = 0.5, and 0.69 at 1.6. The scales 1.2 and 1.6 make up for
        // the 32 x 24 shape of a quarter.
        state.projection._22 = 1.6f;
        state.projection._33 = 1.0f;
        state.projection._34 = 1.0f;
        state.projection._43 = -0.5f;
        state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
        state.renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    };
    Scene("lights and materials",
          [&]
          {
              ASSERT_EQ(ClearTo(0xFF000020), D3D_OK);
              setCamera();
              // The sheet turned about y, stretched and sheared: normals need the inverse
              // transpose.
              state.world._11 = 1.1f * 0.9553f;
              state.world._13 = -1.1f * 0.2955f;
              state.world._21 = 0.15f;
              state.world._22 = 0.9f;
              state.world._31 = 0.2955f;
              state.world._33 = 0.9553f;
              state.renderStates[D3DRS_LIGHTING] = 1;
              state.renderStates[D3DRS_AMBIENT] = 0xFF202830;
              state.material = {};
              state.material.Diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
              state.material.Ambient = {1.0f, 0.5f, 0.25f, 1.0f};
              state.material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
              state.material.Emissive = {0.0f, 0.0f, 0.1f, 1.0f};
              state.material.Power = 8.0f;
              D3DLIGHT8 point{};
              point.Type = D3DLIGHT_POINT;
              point.Diffuse = {1.0f, 0.6f, 0.3f, 1.0f};
              point.Specular = {0.5f, 0.7f, 1.0f, 1.0f};
              point.Ambient = {0.1f, 0.0f, 0.2f, 1.0f};
              point.Position = {-0.5f, 0.4f, 0.8f};
              point.Range = 4.0f;
              // The light is divided by 0.5 + 0.3d + 0.1d². At distance 1 that is 0.9, a factor of
              // about 1.11, so nearby vertices are lit by more than the light's own colour.
              point.Attenuation0 = 0.5f;
              point.Attenuation1 = 0.3f;
              point.Attenuation2 = 0.1f;
              D3DLIGHT8 spot{};
              spot.Type = D3DLIGHT_SPOT;
              spot.Diffuse = {0.2f, 0.9f, 0.4f, 1.0f};
              spot.Specular = {1.0f, 0.2f, 0.2f, 1.0f};
              spot.Position = {0.6f, -0.5f, -0.2f};
              // Neither this direction nor the sun's has unit length, so the picture also depends
              // on the backend normalising them.
              spot.Direction = {-0.1f, 0.2f, 1.0f};
              spot.Range = 10.0f;
              spot.Attenuation0 = 1.0f;
              // Both angles are measured across the whole cone, in radians. Light is full within
              // 0.25 of the axis, gone beyond 0.6, and Falloff shapes the change between.
              spot.Theta = 0.5f;
              spot.Phi = 1.2f;
              spot.Falloff = 2.0f;
              D3DLIGHT8 sun{};
              sun.Type = D3DLIGHT_DIRECTIONAL;
              sun.Diffuse = {0.4f, 0.4f, 0.9f, 1.0f};
              sun.Specular = {0.3f, 0.3f, 0.3f, 1.0f};
              sun.Direction = {0.5f, -0.6f, 0.6f};
              // Top left: the point light alone, specular on, seen from far away.
              quarter(0);
              state.renderStates[D3DRS_SPECULARENABLE] = 1;
              state.renderStates[D3DRS_LOCALVIEWER] = 0;
              state.lights[0] = {true, 1, point};
              drawSheet();
              // Top right: the spot light and the sun, the viewer close by.
              quarter(1);
              state.renderStates[D3DRS_LOCALVIEWER] = 1;
              // Replaces the point light in slot 0, so only the spot and the sun are lit in this
              // quarter.
              state.lights[0] = {true, 1, spot};
              // Slot 3 leaves a gap after slot 0, so a backend that stopped at the first unused
              // slot would lose the sun.
              state.lights[3] = {true, 1, sun};
              drawSheet();
              // Bottom left: every light, the material's colours from the vertices.
              quarter(2);
              // Slots 0 and 3 still hold the spot and the sun from the quarter before, so adding
              // the point light here completes the three.
              state.lights[1] = {true, 1, point};
              state.renderStates[D3DRS_COLORVERTEX] = 1;
              // COLOR1 is the vertex's diffuse colour and COLOR2 its specular one. The sheet's
              // specular red grows with each row, so the ambient and emissive parts change from
              // row to row.
              state.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
              state.renderStates[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_COLOR2;
              state.renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_MATERIAL;
              state.renderStates[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_COLOR2;
              drawSheet();
              // Bottom right: lighting off, the vertex colours and their specular added.
              quarter(3);
              // Specular stays enabled from the first quarter, and that is what adds the vertices'
              // specular colour here.
              state.renderStates[D3DRS_LIGHTING] = 0;
              drawSheet();
          });

    Scene("fog",
          [&]
          {
              ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
              setCamera();
              state.renderStates[D3DRS_FOGENABLE] = 1;
              state.renderStates[D3DRS_FOGCOLOR] = 0xFF8090A0;
              // Render states are integers, so these three carry the bits of a float. Linear fog
              // from 1.5 to 2.1 brackets the sheet: the share of its own colour left is (2.1 -
              // 1.6) / 0.6 = 0.83 at the centre and about 0.05 at the corners.
              state.renderStates[D3DRS_FOGSTART] = FloatBits(1.5f);
              state.renderStates[D3DRS_FOGEND] = FloatBits(2.1f);
              // Used by the exponential modes alone. At depth 1.6 the product is 0.96, so EXP
              // leaves about 0.38 of the sheet's colour and EXP2 about 0.40.
              state.renderStates[D3DRS_FOGDENSITY] = FloatBits(0.6f);
              // The first two entries use vertex fog and the last table fog. The third sets both
              // at once with different curves, so its quarter shows which of the two prevails.
              const struct
              {
                  DWORD table, vertex;
              } modes[] = {{D3DFOG_NONE, D3DFOG_LINEAR},
                           {D3DFOG_NONE, D3DFOG_EXP},
                           {D3DFOG_EXP2, D3DFOG_LINEAR},
                           {D3DFOG_LINEAR, D3DFOG_NONE}};
              for (int i = 0; i < 4; ++i)
              {
                  quarter(i);
                  state.renderStates[D3DRS_FOGTABLEMODE] = modes[i].table;
                  state.renderStates[D3DRS_FOGVERTEXMODE] = modes[i].vertex;
                  drawSheet();
              }
          });
}
