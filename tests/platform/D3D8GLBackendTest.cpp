/*
 * Draws through the OpenGL backend and compares the pixels read back with the colours and coverage
 * expected of Direct3D 8. A test usually fills in the fixture's state, clears, draws with Quad or
 * Draw, and then probes single pixels or the whole 64 x 48 target. The state goes along with the
 * calls and carries over between the cases of a loop, so a case has to set what an earlier one
 * changed. Rasterised works out expected coverage on the processor and Differences lists the
 * mismatches, an empty string meaning none. The tests near the end cover adapter answers, renewed
 * surfaces and a missing window system.
 */
#include "support/D3D8GLFixture.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

using d3d8gltest::D3D8GLFixture;
using d3d8gltest::FloatBits;
using d3d8gltest::Identity;
using d3d8gltest::kScreenFvf;
using d3d8gltest::kSpaceFvf;
using d3d8gltest::MakeTexture;
using d3d8gltest::PixelNear;
using d3d8gltest::ScreenVertex;
using d3d8gltest::SpaceVertex;
using d3d8gltest::Texels16;
using d3d8gltest::Texels32;
using d3d8gltest::WindowedParameters;

namespace
{
// Colours are packed as alpha, red, green and blue from the highest byte down; these three are
// opaque.
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class D3D8GLBackendTest : public D3D8GLFixture
{
};

TEST_F(D3D8GLBackendTest, ClearReachesOnlyTheViewportOrItsRectangles)
{
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    // The viewport starts at 8 and is 16 wide and high, so it holds pixels 8 to 23 each way. The
    // probes at 7 and 24 lie just outside.
    state.viewport = {8, 8, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(ClearTo(kRed), D3D_OK);
    // The rectangle lies outside the viewport and is still cleared: rectangles take the place of
    // the viewport as the limit. Right and bottom are exclusive, so columns 2 and 3 and rows 30
    // and 31 turn green.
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
    // Quad takes pixel borders: 10 to 20 fills columns 10 to 19, and 5 to 15 fills rows 5 to 14.
    // The probes are the four corner pixels inside and one neighbour beyond each side.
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

// A corner of a screen triangle in pixels, where pixel (x, y) has its centre at (x, y).
struct Corner
{
    // Doubles hold the halves, quarters and eighths of a pixel used here exactly, so a centre on
    // an edge gives a side of exactly 0 in TopLeftCovers.
    double x, y;
};

// Whether a triangle covers a pixel by the device's top-left rule: a centre inside is covered, a
// centre on an edge only when the edge is a top edge (level, the triangle below it) or a left edge.
bool TopLeftCovers(Corner a, Corner b, Corner c, double x, double y)
{
    // Clockwise on the screen (rows growing downwards), the inside lies right of every edge.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0)
    {
        // A negative cross product means the corners run counter-clockwise. Swapping two of them
        // turns the triangle round, so callers may pass either winding, as strips do with every
        // second triangle.
        std::swap(b, c);
    }
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
    {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        // Positive where the point lies right of the edge, which is inside. For (5, 10), (25, 10),
        // (5, 30) and the pixel (15, 20), the slanted edge gives -20 * 10 - 20 * -10 = 0: the
        // centre is exactly on it.
        const double side = dx * (y - from.y) - dy * (x - from.x);
        // In clockwise order a top edge runs to the right and a left edge runs upwards. In the
        // triangle above, pixel (5, 10) lies on a top and a left edge and is covered, while (15,
        // 20) lies on an edge running downwards and is not.
        const bool topOrLeft = (dy == 0 && dx > 0) || dy < 0;
        if (side < 0 || (side == 0 && !topOrLeft))
        {
            return false;
        }
    }
    return true;
}

// The pixels the device fills for screen triangles inside a clip rectangle [x1, x2) x [y1, y2),
// rows from the top, as the drawn colour or the background.
std::vector<uint32_t> Rasterised(const std::vector<std::array<Corner, 3>>& triangles, RECT clip,
                                 uint32_t colour, uint32_t background)
{
    constexpr uint32_t kWidth = D3D8GLFixture::kWidth;
    // Pixels outside the clip rectangle keep the background. The clip has to lie within the frame,
    // because the indices below are not checked; the triangles themselves may reach beyond it.
    std::vector<uint32_t> pixels(size_t(kWidth) * D3D8GLFixture::kHeight, background);
    for (LONG y = clip.top; y < clip.bottom; ++y)
    {
        for (LONG x = clip.left; x < clip.right; ++x)
        {
            // Triangles that share a pixel write the same colour, so their order and overlap make
            // no difference to the result.
            for (const auto& t : triangles)
            {
                if (TopLeftCovers(t[0], t[1], t[2], x, y))
                {
                    pixels[size_t(y) * kWidth + size_t(x)] = colour;
                }
            }
        }
    }
    return pixels;
}

// The pixels that differ, as "x,y" in the order of the rows.
std::string Differences(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected)
{
    std::string out;
    // The report stops growing at about 400 characters, so a wholly wrong frame still gives a
    // readable message. The expected pixels must be at least as many as the actual ones.
    for (size_t i = 0; i < actual.size() && out.size() < 400; ++i)
    {
        // Only red, green and blue are compared; expected values may leave the alpha byte out.
        if ((actual[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF))
        {
            // The index is taken apart by the frame's width: with 64 pixels to a row, index 130 is
            // reported as 2,2.
            out += std::to_string(i % D3D8GLFixture::kWidth) + "," +
                   std::to_string(i / D3D8GLFixture::kWidth) + " ";
        }
    }
    return out;
}

TEST_F(D3D8GLBackendTest, ScreenTrianglesCoverThePixelsOfTheTopLeftRule)
{
    // Rectangles as the renderer fills them (a strip of two triangles through the four corners,
    // not moved by half a pixel), outlines and lone triangles, at scale 1 and at the 1.25 of a
    // 1280 x 960 screen, at the edges of the screen and of a viewport.
    constexpr RECT kScreen{0, 0, kWidth, kHeight};
    // The two halves of a strip wind in opposite directions, the first clockwise and the second
    // counter-clockwise. Both share the diagonal, whose pixels must be covered once and without a
    // gap.
    const auto rect = [](double l, double t, double r, double b)
    {
        return std::vector<std::array<Corner, 3>>{{{{l, t}, {r, t}, {l, b}}},
                                                  {{{r, t}, {l, b}, {r, b}}}};
    };
    // Takes the triangles by value, so the originals stay usable at scale 1. The rectangle from
    // (10, 20) to (13, 27) becomes (12.5, 25) to (16.25, 33.75) and covers columns 13 to 16 and
    // rows 25 to 33.
    const auto scaled = [](std::vector<std::array<Corner, 3>> triangles, double scale)
    {
        for (auto& t : triangles)
        {
            for (Corner& c : t)
            {
                c = {c.x * scale, c.y * scale};
            }
        }
        return triangles;
    };
    // Its corners lie on pixel centres and its slanted side passes through others, so the
    // tie-breaking half of the rule decides many of its pixels.
    const std::vector<std::array<Corner, 3>> triangle = {{{{5, 10}, {25, 10}, {5, 30}}}};
    const std::vector<std::array<Corner, 3>> slanted = {{{{30, 4}, {41, 17}, {22, 25}}}};
    const struct
    {
        const char* name;
        std::vector<std::array<Corner, 3>> triangles;
        RECT viewport;
    } cases[] = {
        {"rectangle", rect(10, 20, 13, 27), kScreen},
        {"rectangle over the top-left corner", rect(-5, -5, 3, 2), kScreen},
        {"rectangle over the bottom-right corner", rect(60, 44, 70, 50), kScreen},
        {"rectangle at 1.25", scaled(rect(10, 20, 13, 27), 1.25), kScreen},
        {"rectangle at 1.25 over the corner", scaled(rect(-5, -5, 3, 2), 1.25), kScreen},
        {"triangle", triangle, kScreen},
        {"slanted triangle", slanted, kScreen},
        {"triangle at 1.25", scaled(triangle, 1.25), kScreen},
        {"slanted triangle at 1.25", scaled(slanted, 1.25), kScreen},
        {"rectangle across a viewport", rect(4, 6, 30, 28), {8, 9, 24, 21}},
        {"triangle across a viewport", scaled(triangle, 1.25), {8, 15, 20, 30}},
    };
    for (const auto& c : cases)
    {
        // A clear reaches only the viewport: the whole screen first.
        state.viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        // The rectangle's far edges turn into a width and a height: {8, 9, 24, 21} becomes a
        // viewport at (8, 9) of 16 x 12.
        state.viewport = {DWORD(c.viewport.left),
                          DWORD(c.viewport.top),
                          DWORD(c.viewport.right - c.viewport.left),
                          DWORD(c.viewport.bottom - c.viewport.top),
                          0.0f,
                          1.0f};
        std::vector<ScreenVertex> vertices;
        for (const auto& t : c.triangles)
        {
            for (const Corner& corner : t)
            {
                // The corners go in without a half-pixel shift, so it is up to the backend to put
                // pixel centres on whole coordinates as Rasterised does.
                vertices.push_back({float(corner.x), float(corner.y), 0.5f, 0.01f, kRed, 0, 0});
            }
        }
        ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, UINT(c.triangles.size()), kScreenFvf, vertices), D3D_OK);
        // Comparing the whole frame catches pixels drawn outside the shape or the viewport as well
        // as missing ones.
        EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight),
                                  Rasterised(c.triangles, c.viewport, kRed, kBlue)))
            << c.name;
    }
}

TEST_F(D3D8GLBackendTest, RectangleOutlineCoversItsBorderWithEveryCorner)
{
    // The renderer's outline: a line strip through the four corners and back to the first.
    const struct
    {
        // Unlike a RECT, all four bounds are pixels of the outline: {30, 5, 31, 6} is a block of 2
        // x 2 pixels with nothing inside.
        LONG left, top, right, bottom;
    } cases[] = {{10, 20, 13, 27}, {0, 0, 63, 47}, {30, 5, 31, 6}, {10, 20, 13, 40}};
    for (const auto& c : cases)
    {
        const auto corner = [&](LONG x, LONG y)
        { return ScreenVertex{float(x), float(y), 0.5f, 0.01f, kRed, 0, 0}; };
        // Five vertices make four lines. The first corner comes again at the end to close the
        // outline, so each corner is where one line ends and another begins or the strip closes.
        const std::vector<ScreenVertex> strip = {corner(c.left, c.top), corner(c.right, c.top),
                                                 corner(c.right, c.bottom),
                                                 corner(c.left, c.bottom), corner(c.left, c.top)};
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_LINESTRIP, 4, kScreenFvf, strip), D3D_OK);
        std::vector<uint32_t> expected(size_t(kWidth) * kHeight, kBlue);
        for (LONG y = c.top; y <= c.bottom; ++y)
        {
            for (LONG x = c.left; x <= c.right; ++x)
            {
                // Only the border is expected in red; a pixel inside that turned red would show as
                // a difference.
                if (x == c.left || x == c.right || y == c.top || y == c.bottom)
                {
                    expected[size_t(y) * kWidth + size_t(x)] = kRed;
                }
            }
        }
        EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight), expected))
            << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom;
    }
}

TEST_F(D3D8GLBackendTest, LinesKeepTheirFirstPixelAndTheLastAsTheStateSays)
{
    // A level, an upright and a diagonal line, from their first pixel to their last.
    const struct
    {
        // The start, the step from one pixel to the next and the number of steps. The first line
        // goes from (5, 40) to (20, 40) in 15 steps and therefore touches 16 pixels.
        int x, y, dx, dy, steps;
    } lines[] = {{5, 40, 1, 0, 15}, {40, 10, 0, 1, 20}, {50, 5, 1, 1, 10}};
    for (const DWORD lastPixel : {1u, 0u})
    {
        // The state decides whether a line draws its end point. With 0 the first line stops at
        // (19, 40), one pixel short.
        state.renderStates[D3DRS_LASTPIXEL] = lastPixel;
        std::vector<ScreenVertex> list;
        std::vector<uint32_t> expected(size_t(kWidth) * kHeight, kBlue);
        for (const auto& l : lines)
        {
            const int endX = l.x + l.dx * l.steps, endY = l.y + l.dy * l.steps;
            list.push_back({float(l.x), float(l.y), 0.5f, 0.01f, kRed, 0, 0});
            list.push_back({float(endX), float(endY), 0.5f, 0.01f, kRed, 0, 0});
            // The loop runs over steps, plus one more for the end point when it is to be drawn: 16
            // rounds or 15 for the first line.
            for (int i = 0; i < l.steps + (lastPixel != 0 ? 1 : 0); ++i)
            {
                expected[size_t(l.y + l.dy * i) * kWidth + size_t(l.x + l.dx * i)] = kRed;
            }
        }
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        // The three lines go in one list, so dropping the last pixel has to apply to each line and
        // not merely to the end of the draw.
        ASSERT_EQ(Draw(D3DPT_LINELIST, 3, kScreenFvf, list), D3D_OK);
        EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight), expected))
            << "last pixel " << lastPixel;
    }
}

TEST_F(D3D8GLBackendTest, BlendOperationsAndFactorsCombineSourceWithTarget)
{
    // In the first case a source alpha of 0x80 is 128 / 255: red gives 255 * 128 / 255 = 0x80, and
    // the blue target keeps 255 * 127 / 255 = 0x7F. Subtraction takes the target from the source,
    // 0x80 - 0x20 = 0x60 in red, and the reversed form the source from the target.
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
        {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0xFF808080, 0xFF4080C0, 0xA0C0E0},
        {D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, 0xFF4080C0, 0xFFFFFFFF, 0xBF7F3F},
        {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_DESTCOLOR, 0xFF808080, 0xFF204060, 0x6080A0},
        {D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 0xFF0000FF, 0x40FF0000, 0xBF0040},
        // A back buffer without alpha reads alpha 1: the saturated source alpha is then 0.
        {D3DBLENDOP_ADD, D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0xFF000000, 0xFF408020, 0x408020},
        {D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVDESTALPHA, 0xFF808080, 0xFF102030, 0x102030},
        {D3DBLENDOP_ADD, D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0xFF200020, 0x80404040, 0x200020},
        // Unknown factors take the source whole and nothing of the target; an unknown
        // operation adds.
        {D3DBLENDOP_ADD, static_cast<D3DBLEND>(0), static_cast<D3DBLEND>(99), 0xFF808080,
         0x40204060, 0x204060},
        {static_cast<D3DBLENDOP>(99), D3DBLEND_ONE, D3DBLEND_ONE, 0xFF200020, 0xFF400000, 0x600020},
    };
    for (const auto& c : cases)
    {
        // Blending is switched off for the clear and on again by Blend, so each case starts from
        // the plain target colour.
        state.renderStates[D3DRS_ALPHABLENDENABLE] = 0;
        ASSERT_EQ(ClearTo(c.target), D3D_OK);
        Blend(c.op, c.source, c.destination);
        ASSERT_EQ(Quad(4, 4, 12, 12, c.drawn), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(6, 6), c.expected))
            << "op " << c.op << ", factors " << c.source << " / " << c.destination;
        // A pixel beside the quad has to keep the target colour exactly; blending must not reach
        // past what is drawn.
        EXPECT_TRUE(PixelNear(Pixel(2, 2), c.target, 0));
    }
}

TEST_F(D3D8GLBackendTest, DestinationAlphaComesFromAnAlphaBackBuffer)
{
    // The back buffer is made again in a format that stores alpha. In one without it the target's
    // alpha would read as 1, and the factors tested here would be plain 1 or 0.
    backend->DestroySurface();
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(kWidth, kHeight);
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    ASSERT_EQ(backend->CreateSurface(nullptr, 0, parameters), D3D_OK);
    // The target's alpha is 0x40 (a quarter) in every case.
    const struct
    {
        // The expected values follow from 0x40 / 255, about 0.25: white scaled by it gives 0x40,
        // by its complement 0xBF, and a target of 0x80 keeps 0x20 or 0x60. The saturated factor is
        // min(0x80, 0xBF) = 0x80 in one case and min(0xFF, 0xBF) = 0xBF in the other.
        D3DBLEND source, destination;
        D3DCOLOR target, drawn;
        uint32_t expected;
    } cases[] = {
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x40000000, 0xFFFFFFFF, 0x404040},
        {D3DBLEND_INVDESTALPHA, D3DBLEND_ZERO, 0x40000000, 0xFFFFFFFF, 0xBFBFBF},
        {D3DBLEND_ONE, D3DBLEND_DESTALPHA, 0x40808080, 0xFF000000, 0x202020},
        {D3DBLEND_ONE, D3DBLEND_INVDESTALPHA, 0x40808080, 0xFF000000, 0x606060},
        // The smaller of the source's alpha and the target's missing alpha.
        {D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, 0x40000000, 0x80FFFFFF, 0x808080},
        {D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, 0x40000000, 0xFFFFFFFF, 0xBFBFBF},
    };
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_ALPHABLENDENABLE] = 0;
        // This clear must also store the alpha of 0x40, since the destination factors read it from
        // the target.
        ASSERT_EQ(ClearTo(c.target), D3D_OK);
        Blend(D3DBLENDOP_ADD, c.source, c.destination);
        ASSERT_EQ(Quad(4, 4, 12, 12, c.drawn), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(6, 6), c.expected))
            << "factors " << c.source << " / " << c.destination << ", drawn " << std::hex
            << c.drawn;
    }
}

TEST_F(D3D8GLBackendTest, AlphaTestLetsThroughWhatItsFunctionNames)
{
    // A reference of 0x81 and diffuse alphas just below, at and above it.
    const struct
    {
        D3DCMPFUNC function;
        // Whether a quad passes whose alpha is 0x80, 0x81 or 0x82. One step to either side of the
        // reference tells strict comparisons from those that include equality.
        bool below, same, above;
    } cases[] = {
        {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    state.renderStates[D3DRS_ALPHATESTENABLE] = 1;
    state.renderStates[D3DRS_ALPHAREF] = 0x81;
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_ALPHAFUNC] = c.function;
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        // Blending plays no part in the result: a quad that passes shows as red at full strength
        // despite its alpha of about a half, one that fails leaves the blue.
        ASSERT_EQ(Quad(2, 2, 6, 6, 0x80FF0000), D3D_OK);
        ASSERT_EQ(Quad(10, 2, 14, 6, 0x81FF0000), D3D_OK);
        ASSERT_EQ(Quad(18, 2, 22, 6, 0x82FF0000), D3D_OK);
        EXPECT_TRUE(ProbesMatch({{3, 3, c.below ? kRed : kBlue},
                                 {11, 3, c.same ? kRed : kBlue},
                                 {19, 3, c.above ? kRed : kBlue}}))
            << "function " << c.function;
    }
    // Switched off, everything passes.
    state.renderStates[D3DRS_ALPHATESTENABLE] = 0;
    state.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_NEVER;
    ASSERT_EQ(Quad(2, 2, 6, 6, 0x00FF0000), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{3, 3, kRed}})) << "alpha test off";
}

TEST_F(D3D8GLBackendTest, FillModeDrawsFacesEdgesOrCorners)
{
    // A triangle with corners on pixel centres: (10, 10), (30, 10), (10, 30).
    const std::vector<ScreenVertex> triangle = {{10, 10, 0.5f, 1, kRed, 0, 0},
                                                {30, 10, 0.5f, 1, kRed, 0, 0},
                                                {10, 30, 0.5f, 1, kRed, 0, 0}};
    const struct
    {
        D3DFILLMODE mode;
        bool inside, edge, corner;
    } cases[] = {{D3DFILL_SOLID, true, true, true},
                 {D3DFILL_WIREFRAME, false, true, true},
                 {D3DFILL_POINT, false, false, true}};
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_FILLMODE] = c.mode;
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, triangle), D3D_OK);
        // One pixel in the middle, one on the top edge, one on the left edge and the shared
        // corner. Because the corners lie on pixel centres, the edges run exactly through the
        // probed pixels.
        EXPECT_TRUE(ProbesMatch({{15, 15, c.inside ? kRed : kBlue},
                                 {20, 10, c.edge ? kRed : kBlue},
                                 {10, 20, c.edge ? kRed : kBlue},
                                 {10, 10, c.corner ? kRed : kBlue}}))
            << "fill mode " << c.mode;
    }
}

TEST_F(D3D8GLBackendTest, FlatShadingTakesEachTrianglesFirstVertexColour)
{
    // A strip of two triangles over (4, 4) - (28, 20): the first (0, 1, 2) takes vertex 0's
    // colour, the second (1, 2, 3) vertex 1's. Gouraud shading blends all three instead.
    const std::vector<ScreenVertex> strip = {{4, 4, 0.5f, 1, kRed, 0, 0},
                                             {28, 4, 0.5f, 1, kGreen, 0, 0},
                                             {4, 20, 0.5f, 1, kBlue, 0, 0},
                                             {28, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    state.renderStates[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
    ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, strip), D3D_OK);
    // Pixel (8, 8) is 4 / 24 across and 4 / 16 down, about 0.42 in sum and below 1, so it lies in
    // the first triangle. Pixel (24, 16) gives about 1.58 and lies in the second.
    EXPECT_TRUE(ProbesMatch({{8, 8, kRed}, {24, 16, kGreen}})) << "flat";
    state.renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kScreenFvf, strip), D3D_OK);
    const uint32_t blended = Pixel(8, 8);
    // At (8, 8) about a sixth of the colour comes from the green vertex and a quarter from the
    // blue one, some 0x2A and 0x40. The limit of 0x10 leaves room for rounding, while the flat red
    // has 0 in both channels.
    EXPECT_TRUE(((blended >> 8) & 0xFF) > 0x10 && (blended & 0xFF) > 0x10)
        << "gouraud " << std::hex << blended;
}

TEST_F(D3D8GLBackendTest, ColourWriteMaskKeepsTheChannelsItLeavesOut)
{
    // Runs through the 16 masks: bit 1 is red, 2 green, 4 blue and 8 alpha. Alpha is not compared,
    // so masks 8 to 15 expect the same colours as 0 to 7.
    for (DWORD mask = 0; mask <= 0xF; ++mask)
    {
        // The background goes in under a full mask, so the quad is the only thing the tested mask
        // is applied to.
        state.renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
        ASSERT_EQ(ClearTo(0xFF204060), D3D_OK);
        state.renderStates[D3DRS_COLORWRITEENABLE] = mask;
        ASSERT_EQ(Quad(4, 4, 8, 8, 0xFFC0A080), D3D_OK);
        // A written channel takes the quad's value and a masked one keeps the background's. Mask 5
        // writes red and blue and gives 0xC04080.
        const uint32_t expected = ((mask & 1) != 0 ? 0xC00000 : 0x200000) |
                                  ((mask & 2) != 0 ? 0x00A000 : 0x004000) |
                                  ((mask & 4) != 0 ? 0x000080 : 0x000060);
        EXPECT_TRUE(PixelNear(Pixel(5, 5), expected, 0)) << "mask " << mask;
    }
}

TEST_F(D3D8GLBackendTest, SpaceQuadsLandWhereTheirTransformsAndViewportPutThem)
{
    // A quad of +/- 0.46875 by +/- 0.375 in its own space, drawn in a viewport of 16 x 12 at
    // (8, 6): unmoved its corners fall at the quarter pixels (12.25, 9.75) and (19.75, 14.25),
    // so that half a pixel too far either way changes which pixels it covers.
    const std::vector<SpaceVertex> quad = {{-0.46875f, 0.375f, 0.5f, 0, 0, -1, kRed},
                                           {0.46875f, 0.375f, 0.5f, 0, 0, -1, kRed},
                                           {-0.46875f, -0.375f, 0.5f, 0, 0, -1, kRed},
                                           {0.46875f, -0.375f, 0.5f, 0, 0, -1, kRed}};
    // Direct3D multiplies row vectors from the left, so a movement stands in the fourth row. In
    // the 16 x 12 viewport 0.25 in x is 2 pixels to the right and -0.5 in y is 3 pixels down,
    // which turns (12.25, 9.75) into (14.25, 12.75).
    const auto translation = [](float x, float y)
    {
        D3DMATRIX m = Identity();
        m._41 = x;
        m._42 = y;
        return m;
    };
    // Scales about the origin, which is the middle of the viewport at x = 16: half the width takes
    // 12.25 to 19.75 in to 14.125 to 17.875.
    const auto scaling = [](float x, float y)
    {
        D3DMATRIX m = Identity();
        m._11 = x;
        m._22 = y;
        return m;
    };
    constexpr D3DVIEWPORT8 kViewport{8, 6, 16, 12, 0, 1};
    const struct
    {
        const char* name;
        D3DMATRIX world, view, projection;
        D3DVIEWPORT8 viewport;
        std::array<double, 4> corners; // left, top, right, bottom on the screen
    } cases[] = {
        {"unmoved", Identity(), Identity(), Identity(), kViewport, {12.25, 9.75, 19.75, 14.25}},
        {"moved by the world",
         translation(0.25f, -0.5f),
         Identity(),
         Identity(),
         kViewport,
         {14.25, 12.75, 21.75, 17.25}},
        {"narrowed by the view",
         Identity(),
         scaling(0.5f, 1),
         Identity(),
         kViewport,
         {14.125, 9.75, 17.875, 14.25}},
        {"moved by the projection",
         Identity(),
         Identity(),
         translation(-0.5f, 0.5f),
         kViewport,
         {8.25, 6.75, 15.75, 11.25}},
        // The world applies before the view: widened, then moved.
        {"world then view",
         scaling(2, 1),
         translation(0.25f, 0),
         Identity(),
         kViewport,
         {10.5, 9.75, 25.5, 14.25}},
        {"in another viewport",
         Identity(),
         Identity(),
         Identity(),
         {30, 20, 32, 24, 0, 1},
         {38.5, 27.5, 53.5, 36.5}},
    };
    for (const auto& c : cases)
    {
        state.world = c.world;
        state.view = c.view;
        state.projection = c.projection;
        state.viewport = {0, 0, kWidth, kHeight, 0, 1};
        // The clear needs the full viewport, since it reaches no further than the viewport in the
        // state; the case's own one is set afterwards.
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        state.viewport = c.viewport;
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, quad), D3D_OK);
        const auto [left, top, right, bottom] = c.corners;
        const std::vector<std::array<Corner, 3>> triangles = {
            {{{left, top}, {right, top}, {left, bottom}}},
            {{{right, top}, {left, bottom}, {right, bottom}}}};
        // The clip matters for the case with world and view, whose right edge at 25.5 lies beyond
        // the viewport's end at 24.
        const RECT clip{LONG(c.viewport.X), LONG(c.viewport.Y),
                        LONG(c.viewport.X + c.viewport.Width),
                        LONG(c.viewport.Y + c.viewport.Height)};
        EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight),
                                  Rasterised(triangles, clip, kRed, kBlue)))
            << c.name;
    }
}

TEST_F(D3D8GLBackendTest, SpriteTexelsLandOneToOneOnTheirPixels)
{
    // Eight different texels, so a picture that is shifted, mirrored or upside down cannot pass.
    const auto texture = MakeTexture(D3DFMT_A8R8G8B8, 4, 2,
                                     Texels32({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                               0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    state.textures[0] = texture.get();
    // At one texel to a pixel the pixel centres meet the texel centres, so linear filtering has
    // nothing to mix and both filters must give the exact texels. An offset of half a pixel would
    // show as blurred colours under the linear filter.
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
        // The neighbours to the left and right stay black: the quad covers columns 10 to 13 and no
        // more.
        EXPECT_TRUE(PixelNear(Pixel(9, 20), 0, 0));
        EXPECT_TRUE(PixelNear(Pixel(14, 21), 0, 0));
    }
}

TEST_F(D3D8GLBackendTest, ViewportCutsScreenSpaceSprites)
{
    // The texel's top byte is 0, but this format has no alpha, so it still draws as solid yellow.
    const auto texture = MakeTexture(D3DFMT_X8R8G8B8, 1, 1, Texels32({0x00FFFF00}));
    state.textures[0] = texture.get();
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    state.viewport = {12, 10, 8, 6, 0.0f, 1.0f};
    // The quad spans 8 to 24 both ways and overhangs the viewport on each side. Vertices already
    // in screen coordinates skip the transforms, yet only columns 12 to 19 and rows 10 to 15 may
    // be drawn.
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
        // The texel's bytes as they lie in memory. The 16-bit values are picked so that one field
        // is full at a time: 0xF800 is the five bits of red, 0x07E0 the six of green and 0x001F
        // the five of blue.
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
        // A format OpenGL is not given draws without the texture: the diffuse colour.
        {D3DFMT_D16, Texels16({0x0000}), 0xFFFFFF},
    };
    // Blending over black turns the texel's alpha into brightness: white at 0x80 reads back as
    // 0x808080. A texel of alpha 0x04 is below the reference of 8 and leaves the black.
    Blend(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    state.renderStates[D3DRS_ALPHATESTENABLE] = 1;
    state.renderStates[D3DRS_ALPHAREF] = 8;
    state.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
    // Multiplies the texture's alpha by the diffuse one. The quads are drawn with a diffuse alpha
    // of 0xFF, so the texel's alpha arrives unchanged.
    state.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
    state.stageStates[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    for (const auto& c : cases)
    {
        const auto texture = MakeTexture(c.format, 1, 1, c.texel);
        state.textures[0] = texture.get();
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Quad(4, 4, 8, 8, 0xFFFFFFFF), D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(5, 5), c.expected)) << "format " << c.format;
        // The backend holds its copy under the texture's id, so it is told before the texture goes
        // out of scope at the end of the round. The state's raw pointer is cleared for the same
        // reason.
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
    // Swapping the last two corners reverses the winding and keeps the same area, so both
    // triangles can be judged by the same pixel.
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
        // The mode names the winding that is dropped: D3DCULL_CW leaves the counter-clockwise face
        // and D3DCULL_CCW the clockwise one.
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_CULLMODE] = c.mode;
        // Clears, draws and tells whether pixel (20, 16) turned red. That pixel lies inside the
        // screen triangles and also inside the ones in space, which reach from (16, 12) to 48
        // across and 36 down.
        const auto drawn = [&](auto draw)
        {
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in
            // a lambda that returns one.
            EXPECT_EQ(ClearTo(kBlue), D3D_OK);
            draw();
            return Pixel(20, 16) == (0xFF000000 | kRed);
        };
        EXPECT_EQ(drawn([&] { Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, clockwise); }),
                  c.clockwiseDrawn)
            << "cull " << c.mode;
        EXPECT_EQ(drawn([&] { Draw(D3DPT_TRIANGLELIST, 1, kScreenFvf, counter); }), c.counterDrawn)
            << "cull " << c.mode;
        // In space y grows upwards and on the screen downwards. The winding has to be judged after
        // that turn, or the two kinds of vertices would disagree.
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
    // Corners in strip order, with a normal towards the camera at -z. With identity transforms x
    // and y of -1 and 1 are the viewport's edges, and z is the depth itself.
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
        // A depth of -0.5 separates the two conventions: it lies inside OpenGL's range of -1 to 1
        // but in front of Direct3D's near plane, so nothing may be drawn.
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
    // The farther green quad is drawn second and must fail against the 0.3 that the red one
    // stored.
    EXPECT_TRUE(PixelNear(Pixel(32, 24), kRed, 0));
    // Without the depth test a farther quad still shows.
    state.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.6f, kGreen)), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(32, 24), kGreen, 0)) << "depth test off";
    state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
    // Without depth writes the second quad is tested against the cleared depth only.
    state.renderStates[D3DRS_ZWRITEENABLE] = 0;
    // ClearTo resets the depth too; otherwise the 0.3 stored earlier would still hide the green
    // quad and the case would prove nothing.
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.3f, kRed)), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.6f, kGreen)), D3D_OK);
    // The red quad at 0.3 was drawn but stored no depth, so the green one at 0.6 passes and covers
    // it.
    EXPECT_TRUE(PixelNear(Pixel(32, 24), kGreen, 0));
}

TEST_F(D3D8GLBackendTest, EachDepthComparisonLetsThroughWhatItNames)
{
    // A red quad at depth 0.5, then a green one nearer, as deep or farther: which shows.
    const struct
    {
        D3DCMPFUNC function;
        // What the new depth is compared with is the stored 0.5. LESS, for instance, lets through
        // 0.3 and refuses 0.5 and 0.7.
        bool nearer, same, farther;
    } cases[] = {
        {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
    for (const auto& c : cases)
    {
        const bool expected[] = {c.nearer, c.same, c.farther};
        const float depths[] = {0.3f, 0.5f, 0.7f};
        for (int i = 0; i < 3; ++i)
        {
            // The red quad has to be stored whatever the case tests. Under the function left from
            // the previous round, such as NEVER, it would not be drawn at all.
            state.renderStates[D3DRS_ZFUNC] = D3DCMP_ALWAYS;
            ASSERT_EQ(ClearTo(kBlue), D3D_OK);
            ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.5f, kRed)), D3D_OK);
            state.renderStates[D3DRS_ZFUNC] = c.function;
            // The quad at 0.5 goes through the same transforms as the red one and comes out at the
            // same depth, which EQUAL and its relatives depend on.
            ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(depths[i], kGreen)),
                      D3D_OK);
            EXPECT_TRUE(PixelNear(Pixel(32, 24), expected[i] ? kGreen : kRed, 0))
                << "function " << c.function << ", depth " << depths[i];
        }
    }
}

TEST_F(D3D8GLBackendTest, ViewportDepthRangeAndBiasMoveTheDepthCompared)
{
    // The depth buffer is cleared to 0.6; a quad passes where its depth comes out at or below.
    const struct
    {
        // The depth compared is minZ + z * (maxZ - minZ). With 0 to 0.5 a z of 0.9 becomes 0.45
        // and passes the 0.6; with 0.5 to 1 a z of 0.4 becomes 0.7 and fails.
        float minZ, maxZ, z;
        bool drawn;
    } cases[] = {
        {0.0f, 1.0f, 0.4f, true},  {0.0f, 0.5f, 0.9f, true},  {0.0f, 1.0f, 0.9f, false},
        {0.2f, 0.4f, 0.99f, true}, {0.5f, 1.0f, 0.4f, false},
    };
    state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
    for (const auto& c : cases)
    {
        state.viewport = {0, 0, kWidth, kHeight, c.minZ, c.maxZ};
        // The clear is built by hand because the depth has to be 0.6.
        d3d8::ClearCall clear;
        clear.flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
        clear.color = kBlue;
        clear.z = 0.6f;
        ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(c.z, kRed)), D3D_OK);
        EXPECT_TRUE(ProbesMatch({{32, 24, c.drawn ? kRed : kBlue}}))
            << "range " << c.minZ << " to " << c.maxZ << ", depth " << c.z;
    }
    // Screen-space vertices keep their depth whatever range the last draw in space used.
    ASSERT_EQ(Quad(4, 4, 8, 8, kGreen), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{5, 5, kGreen}})) << "screen quad at 0.5 after a range of 0.5 to 1";
    // A bias pulls a face at the same depth in front of one drawn before it.
    state.viewport = {0, 0, kWidth, kHeight, 0, 1};
    // With LESS a face at an equal depth fails, so without a bias the red quad stays and the
    // smallest bias is enough to change the result.
    state.renderStates[D3DRS_ZFUNC] = D3DCMP_LESS;
    for (const DWORD bias : {0u, 1u})
    {
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        // The first quad is drawn without bias in both rounds; the two then differ by the second
        // quad's bias alone.
        state.renderStates[D3DRS_ZBIAS] = 0;
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.5f, kRed)), D3D_OK);
        state.renderStates[D3DRS_ZBIAS] = bias;
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.5f, kGreen)), D3D_OK);
        EXPECT_TRUE(ProbesMatch({{32, 24, bias != 0 ? kGreen : kRed}})) << "bias " << bias;
    }
}

TEST_F(D3D8GLBackendTest, LightsShadeInWorldSpaceAndStopAtTheirRange)
{
    // A quad facing the camera (normal towards -z), moved 5 along +z by the world matrix; the
    // camera looks along +z.
    std::vector<SpaceVertex> quad = DepthQuad(0.0f, 0xFFFFFFFF);
    state.world = Identity();
    // The lights are placed in world space, so the backend has to light the moved quad at z = 5.
    // Left at z = 0, it would have the point light at z = 1 behind it.
    state.world._43 = 5.0f;
    state.renderStates[D3DRS_LIGHTING] = 1;
    // Cleared first, so that the material adds no ambient, specular or emissive part to the
    // diffuse one set next.
    state.material = {};
    state.material.Diffuse = {1, 1, 1, 1};
    const auto directional = [](D3DVECTOR direction)
    {
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        // The direction is the way the light travels. Along +z it meets the quad's normal of -z
        // head-on and gives full strength; with a z part of 0.5 the cosine is 0.5 and halves each
        // channel.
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
        // With the other two attenuation factors at 0 the light does not fade with distance; only
        // its angle and its range count.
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
    // Depth 5 times 0.1 comes to 0.5, well between the near and far planes; an unscaled 5 would be
    // cut away.
    state.projection._33 = 0.1f;
    for (const auto& c : cases)
    {
        // Being set and being enabled are separate: the step after the loop switches the light off
        // and leaves the slot set.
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
    // An emissive green of 0.25 is 0x40 and needs no light. The blue of the clear is gone, so the
    // unlit quad was drawn and not skipped.
    EXPECT_TRUE(PixelNear(Pixel(32, 24), 0x004000));
}

float Bits(DWORD bits)
{
    float value = 0;
    // Copies the bits instead of converting the number, the way back from FloatBits. Going through
    // memcpy keeps clear of the aliasing rules a pointer cast would break.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

TEST_F(D3D8GLBackendTest, LinearFogMixesByEyeDepth)
{
    state.renderStates[D3DRS_FOGENABLE] = 1;
    state.renderStates[D3DRS_FOGCOLOR] = kBlue;
    state.renderStates[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    state.renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    // Render states are DWORDs, so a float goes in as its bit pattern. Stored as the number 10, it
    // would be read back as a value next to 0.
    state.renderStates[D3DRS_FOGSTART] = FloatBits(10.0f);
    state.renderStates[D3DRS_FOGEND] = FloatBits(30.0f);
    ASSERT_EQ(Bits(state.renderStates[D3DRS_FOGSTART]), 10.0f);
    // The view moves the quad away from the camera; the projection keeps it on the screen.
    state.projection = Identity();
    // Keeps the depths used here, up to 40 * 0.01 = 0.4, between the near and far planes. Fog goes
    // by the distance before the projection, not by these small values.
    state.projection._33 = 0.01f;
    // The part of the quad's own colour is (30 - depth) / 20, held between 0 and 1. At 20 it is a
    // half; at 25 a quarter, which leaves 0x40 of red and takes 0xC0 of blue; at 5 it would exceed
    // 1 and at 40 fall below 0.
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
    // One texture serves the whole loop. Filter and address mode belong to the stage, so a change
    // of state has to take effect without the texture itself changing.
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
        // Linear filtering works with limited precision, so a few steps of difference are let
        // through.
        EXPECT_TRUE(PixelNear(Pixel(c.x, 0), c.expected, 3))
            << "filter " << c.filter << ", address " << c.address << ", u " << c.u1 << ", pixel "
            << c.x;
    }
}

TEST_F(D3D8GLBackendTest, TextureStageOperationsCombineTheirArguments)
{
    // Texture 0x80C06020, diffuse 0x40408080, texture factor 0xC0204060. The colour is read
    // without blending; the alpha by drawing again over white with the target scaled by it.
    const auto texture = MakeTexture(D3DFMT_A8R8G8B8, 1, 1, Texels32({0x80C06020}));
    constexpr D3DCOLOR kDiffuse = 0x40408080;
    state.renderStates[D3DRS_TEXTUREFACTOR] = 0xC0204060;
    const struct
    {
        D3DTEXTUREOP colourOp;
        DWORD colour1, colour2;
        D3DTEXTUREOP alphaOp;
        DWORD alpha1, alpha2;
        // The expected colour as red, green and blue, and the expected alpha as one byte.
        // Modulating 0xC0 by 0x40 gives 0x30; the 2X and 4X forms make that 0x60 and 0xC0. Adding
        // them would exceed 0xFF and is cut to it.
        uint32_t colour, alpha;
    } cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0xC06020, 0x80},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
         D3DTA_TEXTURE, 0x408080, 0x40},
        {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
         D3DTA_TEXTURE, 0x204060, 0xC0},
        // The first stage's current colour is the diffuse one.
        {D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
         D3DTA_TEXTURE, 0x408080, 0x40},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_TFACTOR, 0x204060, 0xC0},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TFACTOR,
         D3DTA_DIFFUSE, 0x408080, 0x40},
        {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE,
         D3DTA_TEXTURE, 0xC06020, 0x80},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x303010, 0x20},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR,
         D3DTA_TEXTURE, 0x18180C, 0x60},
        {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_DIFFUSE,
         D3DTA_TFACTOR, 0x082030, 0x30},
        {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE2X, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x606020, 0x40},
        {D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0xC0C040, 0x80},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0xFFE0A0, 0xC0},
        {D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_TEXTURE,
         0x60C0E0, 0xFF},
        // A disabled alpha operation passes the diffuse alpha.
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE,
         D3DTA_TFACTOR, 0xC06020, 0x40},
        // A disabled stage passes the diffuse colour and alpha, whatever the alpha operation.
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_TFACTOR, 0x408080, 0x40},
    };
    for (const auto& c : cases)
    {
        auto& stage = state.stageStates[0];
        stage[D3DTSS_COLOROP] = c.colourOp;
        stage[D3DTSS_COLORARG1] = c.colour1;
        stage[D3DTSS_COLORARG2] = c.colour2;
        stage[D3DTSS_ALPHAOP] = c.alphaOp;
        stage[D3DTSS_ALPHAARG1] = c.alpha1;
        stage[D3DTSS_ALPHAARG2] = c.alpha2;
        state.textures[0] = texture.get();
        // The previous round ended with blending on, which would change the colour that is read
        // here.
        state.renderStates[D3DRS_ALPHABLENDENABLE] = 0;
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Quad(4, 4, 8, 8, kDiffuse), D3D_OK);
        // Only the second quad's place is made white; the first quad stays untouched for the check
        // below.
        ASSERT_EQ(ClearTo(0xFFFFFFFF, {{10, 4, 14, 8}}), D3D_OK);
        // The target is scaled by the source's alpha and the source's colour is dropped. Over
        // white this leaves a grey equal to the alpha, 0x40 giving 0x404040.
        Blend(D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCALPHA);
        ASSERT_EQ(Quad(10, 4, 14, 8, kDiffuse), D3D_OK);
        const std::string name = "colour op " + std::to_string(c.colourOp) + " (" +
                                 std::to_string(c.colour1) + ", " + std::to_string(c.colour2) +
                                 "), alpha op " + std::to_string(c.alphaOp) + " (" +
                                 std::to_string(c.alpha1) + ", " + std::to_string(c.alpha2) + ")";
        EXPECT_TRUE(PixelNear(Pixel(5, 5), c.colour)) << name;
        EXPECT_TRUE(PixelNear(Pixel(11, 5), c.alpha * 0x010101)) << name << ": alpha";
    }
    // Without a texture the diffuse colour shows, whatever the stage says.
    state.textures[0] = nullptr;
    state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
    // The texture factor would give 0x204060, so the diffuse 0x408080 shows that the stage was
    // passed over.
    state.stageStates[0][D3DTSS_COLORARG1] = D3DTA_TFACTOR;
    state.renderStates[D3DRS_ALPHABLENDENABLE] = 0;
    ASSERT_EQ(Quad(4, 4, 8, 8, kDiffuse), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(5, 5), 0x408080)) << "no texture";
    // Vertices without a texture pair read the texel at (0, 0), whatever the last draw left.
    const auto pair = MakeTexture(D3DFMT_X8R8G8B8, 2, 1, Texels32({0x00FF00, 0xFF0000}));
    state.textures[0] = pair.get();
    state.stageStates[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    // The four corners have the same u of 0.75, the middle of the second texel, so the quad is
    // evenly red. This leaves a texture pair behind that the next draw must not pick up.
    ASSERT_EQ(Quad(4, 4, 8, 8, kDiffuse, 0.75f, 0.0f, 0.75f, 0.0f), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(5, 5), 0xFF0000)) << "texel (1, 0)";
    // Position and diffuse colour alone. The fields have to follow the layout that the vertex
    // format of the draw below describes.
    struct Plain
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    // The corners are half a pixel before pixels 4 and 8, so the same pixels 4 to 7 are covered as
    // by the quad before.
    const std::vector<Plain> plain = {{3.5f, 3.5f, 0.5f, 1, kDiffuse},
                                      {7.5f, 3.5f, 0.5f, 1, kDiffuse},
                                      {3.5f, 7.5f, 0.5f, 1, kDiffuse},
                                      {7.5f, 7.5f, 0.5f, 1, kDiffuse}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, plain), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(5, 5), 0x00FF00)) << "no texture pair";
}

TEST_F(D3D8GLBackendTest, SpecularColourAddsAfterTheTextureStage)
{
    // Field order is fixed by the vertex format: position, diffuse, specular, then the texture
    // pair. Exchanging the two colours would still compile and would light the wrong one.
    struct Vertex
    {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
        float u, v;
    };
    const auto texture = MakeTexture(D3DFMT_X8R8G8B8, 1, 1, Texels32({0x00808080}));
    state.textures[0] = texture.get();
    state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    state.stageStates[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
    const std::vector<Vertex> quad = {{3.5f, 3.5f, 0.5f, 1, 0xFF4080FF, 0x00102030, 0, 0},
                                      {7.5f, 3.5f, 0.5f, 1, 0xFF4080FF, 0x00102030, 1, 0},
                                      {3.5f, 7.5f, 0.5f, 1, 0xFF4080FF, 0x00102030, 0, 1},
                                      {7.5f, 7.5f, 0.5f, 1, 0xFF4080FF, 0x00102030, 1, 1}};
    const struct
    {
        DWORD enable;
        // The stage halves the diffuse 0x4080FF to 0x204080, and the specular 0x102030 comes on
        // top for about 0x3060AF. Added before the stage it would be halved too, and red would be
        // 0x28.
        uint32_t expected;
    } cases[] = {{1, 0x3060AF}, {0, 0x204080}};
    for (const auto& c : cases)
    {
        state.renderStates[D3DRS_SPECULARENABLE] = c.enable;
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2,
                       D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, quad),
                  D3D_OK);
        EXPECT_TRUE(PixelNear(Pixel(5, 5), c.expected)) << "specular " << c.enable;
    }
}

TEST_F(D3D8GLBackendTest, MipFilterPicksOrBlendsTheLevelsOfAMinifiedTexture)
{
    // Three levels of one colour each: 4 x 4 red, 2 x 2 green, 1 x 1 blue.
    auto texture = MakeTexture(D3DFMT_X8R8G8B8, 4, 4, std::vector<BYTE>(4 * 4 * 4, 0));
    for (size_t i = 0; i < 16; ++i)
    {
        // In memory a texel's bytes run blue, green, red, spare, so offset 2 is red.
        texture->levels[0].bytes[i * 4 + 2] = 0xFF;
    }
    // A level is given by its width, height, bytes to a row and bytes.
    texture->levels.push_back({2, 2, 8, Texels32({0xFF00, 0xFF00, 0xFF00, 0xFF00})});
    texture->levels.push_back({1, 1, 4, Texels32({0xFF})});
    state.textures[0] = texture.get();
    const struct
    {
        D3DTEXTUREFILTERTYPE min, mip;
        // The texture is 4 texels wide and the quad 2 pixels, so one repeat gives 2 texels to a
        // pixel, level log2(2) = 1, and two repeats give level 2. With 1.32 it is 2.64 texels and
        // level 1.4: the point filter takes level 1, the linear one mixes 0.6 green with 0.4 blue,
        // 0x009966.
        float repeats; // texture widths across the two pixels of the quad
        uint32_t expected;
    } cases[] = {
        // Two texels to a pixel: the second level.
        {D3DTEXF_POINT, D3DTEXF_NONE, 1.0f, 0xFF0000},
        {D3DTEXF_LINEAR, D3DTEXF_NONE, 1.0f, 0xFF0000},
        {D3DTEXF_POINT, D3DTEXF_POINT, 1.0f, 0x00FF00},
        {D3DTEXF_LINEAR, D3DTEXF_POINT, 1.0f, 0x00FF00},
        {D3DTEXF_POINT, D3DTEXF_LINEAR, 1.0f, 0x00FF00},
        {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 1.0f, 0x00FF00},
        // Four texels to a pixel: the last level.
        {D3DTEXF_POINT, D3DTEXF_POINT, 2.0f, 0x0000FF},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 2.0f, 0x0000FF},
        // Between the second and the last level, nearer the second.
        {D3DTEXF_POINT, D3DTEXF_POINT, 1.32f, 0x00FF00},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1.32f, 0x009966},
    };
    state.stageStates[0][D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    for (const auto& c : cases)
    {
        state.stageStates[0][D3DTSS_MINFILTER] = c.min;
        state.stageStates[0][D3DTSS_MIPFILTER] = c.mip;
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Quad(20, 20, 22, 22, 0xFFFFFFFF, 0, 0, c.repeats, c.repeats), D3D_OK);
        // OpenGL implementations may approximate the level of detail, so the mixed colours get a
        // wider allowance.
        EXPECT_TRUE(PixelNear(Pixel(20, 20), c.expected, 12))
            << "min " << c.min << ", mip " << c.mip << ", repeats " << c.repeats;
    }
    // A texture made with fewer levels than its size allows samples the smallest it has.
    backend->TextureDestroyed(texture->id);
    texture->levels.pop_back();
    ++texture->version;
    state.stageStates[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
    state.stageStates[0][D3DTSS_MIPFILTER] = D3DTEXF_POINT;
    // Four texels to a pixel ask for level 2, which is gone. Level 1 answers in its place, not an
    // incomplete texture.
    ASSERT_EQ(Quad(20, 20, 22, 22, 0xFFFFFFFF, 0, 0, 2, 2), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(20, 20), 0x00FF00, 12)) << "two levels";
}

TEST_F(D3D8GLBackendTest, AddressModesRepeatMirrorHoldOrBorderTheTextureEachWay)
{
    // Texels A B over C D; the quad covers 12 x 12 pixels from -1 to 2 in u and v, two pixels to
    // a texel. Which texel each column (row) shows, -1 for the border colour.
    constexpr uint32_t kTexels[2][2] = {{0x102030, 0x405060}, {0x8090A0, 0xC0D0E0}};
    constexpr uint32_t kBorder = 0xFF00FF;
    const auto texture =
        MakeTexture(D3DFMT_X8R8G8B8, 2, 2,
                    Texels32({kTexels[0][0], kTexels[0][1], kTexels[1][0], kTexels[1][1]}));
    state.textures[0] = texture.get();
    state.stageStates[0][D3DTSS_BORDERCOLOR] = 0xFF000000 | kBorder;
    using Columns = std::array<int, 12>;
    // Column 0 has u = -1 + 0.5 * 3 / 12 = -0.875. Wrapping turns that into 0.125, texel 0;
    // mirroring into 0.875, texel 1; clamping holds texel 0; the border mode shows the border
    // colour. Columns 4 to 7 lie within the texture and agree in the four modes.
    const auto along = [](D3DTEXTUREADDRESS mode)
    {
        switch (mode)
        {
        case D3DTADDRESS_WRAP:
            return Columns{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
        case D3DTADDRESS_MIRROR:
            return Columns{1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0};
        case D3DTADDRESS_CLAMP:
            return Columns{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
        default:
            return Columns{-1, -1, -1, -1, 0, 0, 1, 1, -1, -1, -1, -1};
        }
    };
    const struct
    {
        // The pairs bring each of the four modes once to u and once to v, never the same in both,
        // so exchanged directions would show.
        D3DTEXTUREADDRESS u, v;
    } cases[] = {{D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP},
                 {D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER},
                 {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
                 {D3DTADDRESS_BORDER, D3DTADDRESS_MIRROR}};
    for (const auto& c : cases)
    {
        state.stageStates[0][D3DTSS_ADDRESSU] = c.u;
        state.stageStates[0][D3DTSS_ADDRESSV] = c.v;
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        ASSERT_EQ(Quad(8, 8, 20, 20, 0xFFFFFFFF, -1, -1, 2, 2), D3D_OK);
        const Columns columns = along(c.u), rows = along(c.v);
        std::vector<uint32_t> expected(size_t(kWidth) * kHeight, kBlue);
        for (int y = 0; y < 12; ++y)
        {
            for (int x = 0; x < 12; ++x)
            {
                // Leaving the texture in one direction is enough for the border colour. This also
                // keeps the -1 entries from being used as indices into kTexels.
                const bool border = columns[size_t(x)] < 0 || rows[size_t(y)] < 0;
                expected[size_t(y + 8) * kWidth + size_t(x + 8)] =
                    border ? kBorder : kTexels[rows[size_t(y)]][columns[size_t(x)]];
            }
        }
        EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight), expected))
            << "address u " << c.u << ", v " << c.v;
    }
}

TEST_F(D3D8GLBackendTest, EveryPrimitiveTypeDrawsExactlyItsCountOfPrimitives)
{
    // Each draw is given the vertices of four primitives and told to draw one, two or three; the
    // frame is compared whole with the primitives the test forms from the vertices itself.
    const auto vertex = [](float x, float y) { return ScreenVertex{x, y, 0.5f, 1, kRed, 0, 0}; };
    // The shapes of one type lie apart or grow with each primitive, so one drawn too many or too
    // few changes the frame.
    std::vector<ScreenVertex> points, lines, strip, triangles, triangleStrip, fan;
    for (int i = 0; i < 4; ++i)
    {
        points.push_back(vertex(5.0f + 7 * i, 3.0f + 2 * i));
        lines.push_back(vertex(4.0f, 10.0f + 3 * i));
        lines.push_back(vertex(14.0f + 2 * i, 10.0f + 3 * i));
        triangles.push_back(vertex(30.0f + 8 * i, 2));
        triangles.push_back(vertex(36.0f + 8 * i, 2));
        triangles.push_back(vertex(30.0f + 8 * i, 8));
        triangleStrip.push_back(vertex(4.0f + 6 * i, 30));
        triangleStrip.push_back(vertex(7.0f + 6 * i, 44));
    }
    // Integer division makes the steps: (20, 20), (28, 20), (28, 25), (36, 25), (36, 30). Five
    // vertices are four lines.
    for (int i = 0; i < 5; ++i)
    {
        // A staircase: right along a row, then down a column.
        strip.push_back(vertex(20.0f + 8 * ((i + 1) / 2), 20.0f + 5 * (i / 2)));
    }
    // The fan's centre comes first; the five points around it make four triangles.
    fan.push_back(vertex(48, 34));
    for (const auto& [x, y] : {std::pair{62, 34}, {58, 22}, {48, 20}, {38, 24}, {36, 34}})
    {
        fan.push_back(vertex(float(x), float(y)));
    }
    const auto corner = [](const ScreenVertex& v) { return Corner{v.x, v.y}; };
    for (UINT count = 1; count <= 3; ++count)
    {
        const struct
        {
            D3DPRIMITIVETYPE type;
            // A reference to the vectors built above, which outlive the loop.
            const std::vector<ScreenVertex>& vertices;
        } draws[] = {{D3DPT_POINTLIST, points},
                     {D3DPT_LINELIST, lines},
                     {D3DPT_LINESTRIP, strip},
                     {D3DPT_TRIANGLELIST, triangles},
                     {D3DPT_TRIANGLESTRIP, triangleStrip},
                     {D3DPT_TRIANGLEFAN, fan}};
        for (const auto& d : draws)
        {
            std::vector<std::array<Corner, 3>> shapes;
            std::vector<std::pair<int, int>> dots; // pixels of points and lines
            // Walks from a to b one pixel at a time and includes both ends. The step is the sign
            // of each difference, so a line must be level, upright or exactly diagonal; any other
            // would miss b and never stop.
            const auto line = [&](const ScreenVertex& a, const ScreenVertex& b)
            {
                const int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
                for (int x = int(a.x), y = int(a.y);; x += dx, y += dy)
                {
                    dots.emplace_back(x, y);
                    if (x == int(b.x) && y == int(b.y))
                    {
                        break;
                    }
                }
            };
            const auto& v = d.vertices;
            for (UINT i = 0; i < count; ++i)
            {
                switch (d.type)
                {
                case D3DPT_POINTLIST:
                    dots.emplace_back(int(v[i].x), int(v[i].y));
                    break;
                case D3DPT_LINELIST:
                    line(v[2 * i], v[2 * i + 1]);
                    break;
                case D3DPT_LINESTRIP:
                    line(v[i], v[i + 1]);
                    break;
                case D3DPT_TRIANGLELIST:
                    // A list uses three new vertices for each triangle, while strip and fan below
                    // add one vertex for each triangle after the first.
                    shapes.push_back(
                        {corner(v[3 * i]), corner(v[3 * i + 1]), corner(v[3 * i + 2])});
                    break;
                case D3DPT_TRIANGLESTRIP:
                    // Every second triangle of a strip winds the other way; TopLeftCovers puts
                    // that right, so the order is kept simple here.
                    shapes.push_back({corner(v[i]), corner(v[i + 1]), corner(v[i + 2])});
                    break;
                default:
                    // The remaining type is the fan: the first vertex with two neighbours on the
                    // rim.
                    shapes.push_back({corner(v[0]), corner(v[i + 1]), corner(v[i + 2])});
                    break;
                }
            }
            std::vector<uint32_t> expected =
                Rasterised(shapes, {0, 0, LONG(kWidth), LONG(kHeight)}, kRed, kBlue);
            // Points and lines go over the triangles' result; for the triangle types there are
            // none.
            for (const auto& [x, y] : dots)
            {
                expected[size_t(y) * kWidth + size_t(x)] = kRed;
            }
            ASSERT_EQ(ClearTo(kBlue), D3D_OK);
            ASSERT_EQ(Draw(d.type, count, kScreenFvf, v), D3D_OK);
            EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight), expected))
                << "type " << d.type << ", " << count << " primitives";
        }
    }
}

TEST_F(D3D8GLBackendTest, DrawsTheDeviceCannotReadAreRefusedAndChangeNothing)
{
    const std::vector<ScreenVertex> triangle = {{10, 10, 0.5f, 1, kRed, 0, 0},
                                                {30, 10, 0.5f, 1, kRed, 0, 0},
                                                {10, 30, 0.5f, 1, kRed, 0, 0}};
    const struct
    {
        const char* name;
        DWORD fvf;
        // The vertex format needs the whole ScreenVertex. Sixteen bytes hold its four position
        // values and leave no room for the colour and the texture pair.
        UINT stride;
        UINT primitives;
        HRESULT result;
    } cases[] = {
        {"no position", D3DFVF_DIFFUSE | D3DFVF_TEX1, sizeof(ScreenVertex), 1, D3DERR_INVALIDCALL},
        {"stride shorter than the format", kScreenFvf, 16, 1, D3DERR_INVALIDCALL},
        {"more primitives than vertices", kScreenFvf, sizeof(ScreenVertex), 2, D3DERR_INVALIDCALL},
        {"no primitive", kScreenFvf, sizeof(ScreenVertex), 0, D3D_OK},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(ClearTo(kBlue), D3D_OK);
        // The call is put together by hand, since the fixture's Draw offers no way to pass a
        // stride that does not fit the vertices.
        d3d8::DrawCall draw;
        draw.type = D3DPT_TRIANGLELIST;
        draw.primitiveCount = c.primitives;
        draw.fvf = c.fvf;
        draw.stride = c.stride;
        draw.vertices = d3d8gltest::AsBytes(triangle);
        EXPECT_EQ(backend->Draw(draw, state), c.result) << c.name;
        // Pixel (12, 12) lies inside the triangle, so it would turn red if a refused draw had been
        // carried out.
        EXPECT_TRUE(ProbesMatch({{12, 12, kBlue}})) << c.name;
    }
}

TEST_F(D3D8GLBackendTest, ClearRectanglesAreCutToTheBackBuffer)
{
    // Each clear follows a green one of the whole screen; a rectangle that is empty once cut
    // clears nothing, not what an earlier rectangle cleared.
    const struct
    {
        const char* name;
        std::vector<D3DRECT> rects;
        RECT cleared; // what turns red
    } cases[] = {
        {"over the top-left corner", {{-5, -5, 3, 2}}, {0, 0, 3, 2}},
        {"over the bottom-right corner", {{60, 40, 70, 50}}, {60, 40, 64, 48}},
        {"one inside, one left of the screen",
         {{10, 10, 12, 14}, {-8, 10, -2, 14}},
         {10, 10, 12, 14}},
        {"one inside, one below the screen",
         {{10, 10, 12, 14}, {10, 50, 12, 54}},
         {10, 10, 12, 14}},
        {"one turned inside out, one inside",
         {{30, 30, 20, 20}, {10, 10, 12, 14}},
         {10, 10, 12, 14}},
        {"one upside down, one inside", {{5, 30, 8, 20}, {10, 10, 12, 14}}, {10, 10, 12, 14}},
        {"one right of the screen, one inside",
         {{70, 10, 80, 14}, {10, 10, 12, 14}},
         {10, 10, 12, 14}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(ClearTo(kGreen), D3D_OK);
        // The rectangles go in one call, so an empty one before or after a good one must neither
        // stop it nor repeat it.
        ASSERT_EQ(ClearTo(kRed, c.rects), D3D_OK);
        std::vector<uint32_t> expected(size_t(kWidth) * kHeight, kGreen);
        for (LONG y = c.cleared.top; y < c.cleared.bottom; ++y)
        {
            for (LONG x = c.cleared.left; x < c.cleared.right; ++x)
            {
                expected[size_t(y) * kWidth + size_t(x)] = kRed;
            }
        }
        EXPECT_EQ("", Differences(backend->ReadPixels(0, 0, kWidth, kHeight), expected)) << c.name;
    }
}

TEST_F(D3D8GLBackendTest, ClearTouchesOnlyTheBuffersItNames)
{
    // Both buffers start from known values, and the depth test is on so that the stored depth can
    // be seen through later draws.
    state.renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;
    d3d8::ClearCall clear;
    clear.flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    clear.color = kBlue;
    clear.z = 1.0f;
    ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
    // A draw that writes neither colour nor depth leaves both writes off; a clear writes anyway.
    state.renderStates[D3DRS_ZWRITEENABLE] = 0;
    state.renderStates[D3DRS_COLORWRITEENABLE] = 0;
    // This draw changes nothing on the screen; it is here for the write switches it leaves behind
    // in OpenGL, which would also hold back a clear.
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.9f, kRed)), D3D_OK);
    state.renderStates[D3DRS_ZWRITEENABLE] = 1;
    state.renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    // The depth alone, to 0.4: the colour stays, a quad at 0.5 is then hidden, one at 0.3 not.
    clear.flags = D3DCLEAR_ZBUFFER;
    // A red that must not appear: the flags name the depth buffer only.
    clear.color = kRed;
    clear.z = 0.4f;
    ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kBlue}}));
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.5f, kRed)), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kBlue}})) << "behind the cleared depth";
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.3f, kGreen)), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kGreen}})) << "in front of the cleared depth";
    // The colour alone: the depth of the green quad stays.
    clear.flags = D3DCLEAR_TARGET;
    clear.color = kBlue;
    clear.z = 1.0f;
    ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
    // The green quad stored 0.3, so 0.35 is hidden. It would have passed against the earlier 0.4
    // or against the 1.0 given to this clear, so the check tells a kept depth from either.
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.35f, kRed)), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kBlue}})) << "behind the kept depth";
    // Neither: nothing happens.
    clear.flags = 0;
    clear.color = kRed;
    ASSERT_EQ(backend->Clear(clear, state), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kBlue}, {0, 0, kBlue}}));
    // After a draw that writes no colour, a colour clear still reaches the target.
    state.renderStates[D3DRS_COLORWRITEENABLE] = 0;
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, 2, kSpaceFvf, DepthQuad(0.1f, kRed)), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kBlue}})) << "colour writes off";
    ASSERT_EQ(ClearTo(kGreen), D3D_OK);
    EXPECT_TRUE(ProbesMatch({{32, 24, kGreen}, {0, 0, kGreen}}));
}

TEST_F(D3D8GLBackendTest, TextureFilledOnAnotherThreadIsUploadedAtTheNextDraw)
{
    const auto texture = MakeTexture(D3DFMT_X8R8G8B8, 1, 1, Texels32({0xFF0000}));
    // Marked as a texture whose contents change often, the kind that is refilled between draws.
    texture->usage = D3DUSAGE_DYNAMIC;
    state.textures[0] = texture.get();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    // This first draw makes the backend's copy, so the second one has to notice that it is out of
    // date.
    EXPECT_TRUE(PixelNear(Pixel(0, 0), kRed, 0));
    std::thread filler(
        [&]
        {
            const uint32_t green = 0x00FF00;
            std::memcpy(texture->levels[0].bytes.data(), &green, sizeof(green));
            // The version is what tells the backend that the bytes changed; without the increment
            // the old red copy would remain in use.
            ++texture->version;
            // Drawing belongs to the thread that made the surface.
            d3d8::DrawCall draw;
            EXPECT_EQ(backend->Draw(draw, state), D3DERR_INVALIDCALL);
            EXPECT_EQ(backend->Present(), D3DERR_INVALIDCALL);
            // Unlike drawing, this may be called from another thread, and an id the backend does
            // not know does no harm.
            backend->TextureDestroyed(12345);
        });
    // The join comes before the next draw, so the bytes and the version are complete when the
    // backend reads them.
    filler.join();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(1, 1), kGreen, 0));
}

TEST_F(D3D8GLBackendTest, TextureMemoryCountsCopiesUntilTheirTextureIsDestroyed)
{
    // The budget is a quarter of the machine's memory, but 64 MiB at least and 1 GiB at most.
    const UINT before = backend->GetAvailableTextureMem();
    // Page count times page size, widened to 64 bits first because the product would overflow 32
    // bits on machines with 4 GiB or more.
    const uint64_t quarter = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                             static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 4;
    EXPECT_EQ(before, std::clamp<uint64_t>(quarter, 64u << 20, 1u << 30));
    const auto texture =
        MakeTexture(D3DFMT_A8R8G8B8, 256, 256, std::vector<BYTE>(256 * 256 * 4, 0xFF));
    state.textures[0] = texture.get();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    // Making a texture costs nothing yet; the draw creates the copy, 256 * 256 texels of 4 bytes,
    // or 262144 bytes.
    EXPECT_EQ(backend->GetAvailableTextureMem(), before - 256 * 256 * 4);
    // A texture whose bytes changed is copied again in place of its old copy.
    ++texture->version;
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(backend->GetAvailableTextureMem(), before - 256 * 256 * 4) << "refreshed";
    state.textures[0] = nullptr;
    backend->TextureDestroyed(texture->id);
    // The amount is read only after another call on the drawing thread, so the test does not
    // demand that the memory is back the moment TextureDestroyed returns.
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    EXPECT_EQ(backend->GetAvailableTextureMem(), before); // Every level counts.
    auto mipmapped = MakeTexture(D3DFMT_X8R8G8B8, 4, 4, std::vector<BYTE>(4 * 4 * 4, 0x40));
    mipmapped->levels.push_back({2, 2, 8, std::vector<BYTE>(2 * 2 * 4, 0x80)});
    mipmapped->levels.push_back({1, 1, 4, std::vector<BYTE>(4, 0xC0)});
    state.textures[0] = mipmapped.get();
    ASSERT_EQ(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3D_OK);
    // 16, 4 and 1 texels of 4 bytes are 84 bytes; counting the first level alone would give 64.
    EXPECT_EQ(backend->GetAvailableTextureMem(), before - (16 + 4 + 1) * 4) << "mipmapped";
    // A new surface starts without copies.
    backend->DestroySurface();
    ASSERT_EQ(backend->CreateSurface(nullptr, 0, WindowedParameters(kWidth, kHeight)), D3D_OK);
    EXPECT_EQ(backend->GetAvailableTextureMem(), before) << "new surface";
}

TEST_F(D3D8GLBackendTest, TextureLevelsAreReadRowByRowThroughTheirPitch)
{
    // Rows padded past their texels (the padding bytes 0xEE never show), and rows too short for
    // the level, which leave the texture out: the diffuse colour shows.
    constexpr D3DCOLOR kDiffuse = 0xFF336699;
    // Takes the first argument alone, so a texture that is read shows its own texels and the
    // diffuse colour appears only where the texture is left out.
    state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
    const struct
    {
        const char* name;
        D3DFORMAT format;
        // The pitch is the distance in bytes from one row to the next. Two 32-bit texels need 8
        // bytes; a pitch of 16 leaves 8 of padding.
        UINT width, height, pitch;
        std::vector<BYTE> bytes;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"32-bit, padded by two texels",
         D3DFMT_X8R8G8B8,
         2,
         2,
         16,
         {0x30, 0x20, 0x10, 0,    0x60, 0x50, 0x40, 0, 0xEE, 0xEE, 0xEE, 0xEE,
          0xEE, 0xEE, 0xEE, 0xEE, 0x90, 0x80, 0x70, 0, 0xC0, 0xB0, 0xA0, 0},
         {0x102030, 0x405060, 0x708090, 0xA0B0C0}},
        {"16-bit, padded by an odd byte",
         D3DFMT_R5G6B5,
         2,
         3,
         5,
         {0x00, 0xF8, 0xE0, 0x07, 0xEE, 0x1F, 0x00, 0xFF, 0xFF, 0xEE, 0x00, 0x00, 0x1F, 0x00},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x0000FF}},
        {"24-bit, unpadded",
         D3DFMT_R8G8B8,
         3,
         1,
         9,
         {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70},
         {0x102030, 0x405060, 0x708090}},
        {"32-bit, one byte short",
         D3DFMT_X8R8G8B8,
         2,
         2,
         8,
         std::vector<BYTE>(15, 0xFF),
         {0x336699, 0x336699, 0x336699, 0x336699}},
        {"32-bit, pitch below the row",
         D3DFMT_X8R8G8B8,
         2,
         2,
         4,
         std::vector<BYTE>(16, 0xFF),
         {0x336699, 0x336699, 0x336699, 0x336699}},
    };
    for (const auto& c : cases)
    {
        auto texture = MakeTexture(c.format, c.width, c.height, c.bytes);
        // Replaces the pitch set by MakeTexture with the case's own, before the first draw copies
        // the texture.
        texture->levels[0].pitch = c.pitch;
        state.textures[0] = texture.get();
        ASSERT_EQ(ClearTo(0xFF000000), D3D_OK);
        ASSERT_EQ(Quad(10, 10, 10.0f + float(c.width), 10.0f + float(c.height), kDiffuse), D3D_OK);
        const std::vector<uint32_t> pixels = backend->ReadPixels(10, 10, c.width, c.height);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            EXPECT_TRUE(PixelNear(pixels[i], c.expected[i], 0)) << c.name << ", texel " << i;
        }
        state.textures[0] = nullptr;
        // Done in each round because the texture ends with it, and its id must not keep a copy
        // alive.
        backend->TextureDestroyed(texture->id);
    }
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
    // The state is built anew for the new size; its old viewport was for 64 x 48 and would reach
    // beyond the 20 x 10 buffer.
    state = d3d8::DefaultDeviceState(20, 10, true);
    ASSERT_EQ(ClearTo(kGreen), D3D_OK);
    EXPECT_TRUE(PixelNear(Pixel(19, 9), kGreen, 0));
    // Outside the back buffer nothing is read.
    EXPECT_EQ(Pixel(20, 9), 0u);
    EXPECT_EQ(backend->Present(), D3D_OK);
    // The backend does not choose a size by itself: zero is refused, so the layer above has to
    // fill in the desktop's size before it calls.
    parameters.BackBufferWidth = 0;
    EXPECT_EQ(backend->ResetSurface(parameters), D3DERR_NOTAVAILABLE);
}

TEST_F(D3D8GLBackendTest, ReadPixelsGivesZeroWhereTheRectangleLeavesTheBackBuffer)
{
    // Distinct pixels at the corners, so that a shifted read shows.
    ASSERT_EQ(ClearTo(kBlue), D3D_OK);
    ASSERT_EQ(ClearTo(kRed, {{0, 0, 2, 1}}), D3D_OK);
    ASSERT_EQ(ClearTo(kGreen, {{0, 1, 1, 2}}), D3D_OK);
    ASSERT_EQ(ClearTo(0xFFFFFF00, {{63, 46, 64, 48}}), D3D_OK);
    ASSERT_EQ(ClearTo(0xFF00FFFF, {{62, 47, 63, 48}}), D3D_OK);
    ASSERT_TRUE(
        ProbesMatch({{1, 0, kRed}, {0, 1, kGreen}, {63, 47, 0xFFFF00}, {62, 47, 0x00FFFF}}));
    // The whole frame serves as the reference for the partial reads; the probes above have already
    // confirmed its corners.
    const std::vector<uint32_t> whole = backend->ReadPixels(0, 0, kWidth, kHeight);
    // Rectangles over the corners and edges, some wholly outside and one that is the exact frame.
    // {-1, -1, 4, 3} gives a first row and a first column of zeros, then 3 x 2 real pixels.
    const struct
    {
        int32_t x, y;
        uint32_t width, height;
    } cases[] = {{-1, -1, 4, 3}, {61, 45, 5, 4}, {-3, 20, 5, 2}, {30, -2, 3, 3},
                 {-5, 10, 3, 1}, {10, 50, 2, 2}, {64, 0, 1, 1},  {0, 0, 64, 48}};
    for (const auto& c : cases)
    {
        const std::vector<uint32_t> read = backend->ReadPixels(c.x, c.y, c.width, c.height);
        // The size stays the one asked for, even where nothing can be read. Asserted because the
        // loop below indexes by it.
        ASSERT_EQ(read.size(), size_t(c.width) * c.height);
        for (uint32_t row = 0; row < c.height; ++row)
        {
            for (uint32_t column = 0; column < c.width; ++column)
            {
                const int32_t x = c.x + int32_t(column), y = c.y + int32_t(row);
                // The coordinates are signed, so positions left of or above the frame can be told
                // from large ones.
                const bool inside = x >= 0 && y >= 0 && x < int32_t(kWidth) && y < int32_t(kHeight);
                const uint32_t expected = inside ? whole[size_t(y) * kWidth + size_t(x)] : 0;
                EXPECT_EQ(expected, read[size_t(row) * c.width + column])
                    << "reading " << c.x << ", " << c.y << " (" << c.width << " x " << c.height
                    << ") at " << x << ", " << y;
            }
        }
    }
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
    // The desktop as the window system itself tells it, an unknown refresh rate staying 0.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_DisplayMode sdlDesktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &sdlDesktop), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(desktop.Width, static_cast<UINT>(sdlDesktop.w));
    EXPECT_EQ(desktop.Height, static_cast<UINT>(sdlDesktop.h));
    // SDL gives 0 where the rate is unknown; a negative value would turn into a huge UINT, hence
    // the lower limit.
    EXPECT_EQ(desktop.RefreshRate, static_cast<UINT>(std::max(sdlDesktop.refresh_rate, 0)));
    D3DADAPTER_IDENTIFIER8 identifier{};
    backend->GetIdentifier(&identifier);
    EXPECT_NE(identifier.Description[0], '\0');
    EXPECT_NE(identifier.Driver[0], '\0');
    D3DCAPS8 caps{};
    backend->GetCaps(&caps);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES, 0u);
    // What the device takes: every light it has a slot for, one texture stage and one stream, and
    // textures of any size.
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    // Compared as a whole, so a capability added to the backend without a change here is noticed.
    EXPECT_EQ(caps.DevCaps, static_cast<DWORD>(D3DDEVCAPS_HWTRANSFORMANDLIGHT));
    EXPECT_EQ(caps.TextureCaps, 0u);
    // An aspect ratio as large as the width means that a texture may be a single texel high at
    // full width.
    EXPECT_EQ(caps.MaxTextureAspectRatio, caps.MaxTextureWidth);
    EXPECT_EQ(caps.MaxActiveLights, d3d8::kMaxLights);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 1u);
    EXPECT_EQ(caps.MaxStreams, 1u);
    EXPECT_EQ(caps.MaxStreamStride, 255u);
    EXPECT_EQ(caps.MaxPrimitiveCount, 0xFFFFFu);
    EXPECT_EQ(caps.MaxVertexIndex, 0xFFFFFu);
    // A second backend asks before making any surface of its own; it has no pixels to read.
    d3d8gl::Backend fresh;
    D3DCAPS8 freshCaps{};
    fresh.GetCaps(&freshCaps);
    EXPECT_EQ(freshCaps.MaxTextureWidth, caps.MaxTextureWidth);
    // The vector still has 3 * 2 = 6 entries, as for a rectangle that lies outside the back
    // buffer.
    EXPECT_EQ(fresh.ReadPixels(0, 0, 3, 2), std::vector<uint32_t>(6, 0));
    // A null pointer gives the same answer as a display that cannot be asked.
    EXPECT_EQ(backend->GetDisplayMode(nullptr), D3DERR_NOTAVAILABLE);
}

// A reset makes the back buffer anew at its new size and lets go of the old one: resizing a
// window again and again holds no more of the card's memory than one back buffer.
TEST_F(D3D8GLBackendTest, AResetBackBufferLeavesNothingOfTheOldBehind)
{
    using IsRenderbuffer = unsigned char (*)(unsigned int);
    // The function is looked up at run time and belongs to the OpenGL context, so a surface has to
    // exist first; the fixture has made one.
    const auto isRenderbuffer =
        reinterpret_cast<IsRenderbuffer>(SDL_GL_GetProcAddress("glIsRenderbuffer"));
    ASSERT_NE(isRenderbuffer, nullptr);
    const auto countRenderbuffers = [&]
    {
        int count = 0;
        // Asks name by name from 1 to 255, as OpenGL offers no list. Buffers that were left behind
        // raise the count as long as their names fall in this range.
        for (unsigned int name = 1; name < 256; ++name)
        {
            count += isRenderbuffer(name) != 0 ? 1 : 0;
        }
        return count;
    };
    const int before = countRenderbuffers();
    // The back buffer must be found among the names; with a count of 0 the comparisons below would
    // hold without proving anything.
    ASSERT_GT(before, 0);
    // Shrinks, grows and ends at the fixture's width, so the state and the pixel read at the end
    // fit the last surface.
    for (const UINT width : {32u, 96u, 40u, kWidth})
    {
        ASSERT_EQ(backend->ResetSurface(WindowedParameters(width, kHeight)), D3D_OK) << width;
        EXPECT_EQ(countRenderbuffers(), before) << width;
    }
    state = d3d8::DefaultDeviceState(kWidth, kHeight, true);
    ASSERT_EQ(ClearTo(0xFF102030), D3D_OK);
    // The last pixel of the last row shows that the final buffer has its full size. The value is
    // compared whole, alpha included.
    EXPECT_EQ(backend->ReadPixels(kWidth - 1, kHeight - 1, 1, 1),
              std::vector<uint32_t>(1, 0xFF102030));
}

// A back buffer larger than OpenGL can hold is refused, and the backend stays without one.
TEST_F(D3D8GLBackendTest, BackBufferTooLargeForOpenGlIsRefused)
{
    d3d8gl::Backend large;
    // A width of 1048576 pixels is the part that cannot be met; the height of 16 is harmless.
    EXPECT_EQ(large.CreateSurface(nullptr, 0, WindowedParameters(1u << 20, 16)),
              D3DERR_NOTAVAILABLE);
    // A failed creation counts as no surface: drawing calls are refused, and reading gives zeros
    // in the size asked for.
    EXPECT_EQ(large.Clear(d3d8::ClearCall{}, state), D3DERR_INVALIDCALL);
    EXPECT_EQ(large.ReadPixels(0, 0, 1, 1), std::vector<uint32_t>(1, 0));
}

// Where no window system can be had, the adapter still answers: OpenGL by name, the largest
// texture OpenGL guarantees, and no drawing surface. Exits with the count of answers that differ.
[[noreturn]] void AnswerWithoutAWindowSystem()
{
    int wrong = 0;
    // Counts failures instead of using the test macros, because the only answer that leaves this
    // process is its exit code; the text goes to the error stream.
    const auto expect = [&wrong](bool holds, const char* driver, const char* what)
    {
        if (!holds)
        {
            std::fprintf(stderr, "with %s: %s\n", driver, what);
            ++wrong;
        }
    };
    // A driver that does not exist, and one that makes no OpenGL windows.
    for (const char* const name : {"nonesuch", "dummy"})
    {
        // SDL reads the variable when its video part starts, so it has to be set before the
        // backend asks for anything.
        setenv("SDL_VIDEODRIVER", name, 1);
        d3d8gl::Backend backend;
        D3DADAPTER_IDENTIFIER8 identifier{};
        backend.GetIdentifier(&identifier);
        expect(std::string(identifier.Driver) == "OpenGL", name, "the driver is named OpenGL");
        expect(std::string(identifier.Description) == "no OpenGL adapter", name,
               "the description says there is no adapter");
        D3DCAPS8 caps{};
        backend.GetCaps(&caps);
        expect(caps.MaxTextureWidth == 2048 && caps.MaxTextureHeight == 2048, name,
               "the largest texture is 2048 each way");
        expect(backend.CreateSurface(nullptr, 0, WindowedParameters(16, 16)) == D3DERR_NOTAVAILABLE,
               name, "no surface is made");
        expect(backend.Present() == D3DERR_INVALIDCALL, name, "nothing is presented");
        // The backend must stop what it started even when it failed, or the next driver name would
        // not be tried from the beginning.
        expect(SDL_WasInit(SDL_INIT_VIDEO) == 0, name, "the window system is left stopped");
    }
    // Leaves at once, without running destructors of static objects or exit handlers. An exit code
    // of 0 means that the answers were as expected.
    std::_Exit(wrong);
}

// The adapter is asked once per process, so this runs in a process of its own.
TEST(D3D8GLNoWindowSystemDeathTest, AdapterAnswersWithoutOpenGlAndMakesNoSurface)
{
    // In this style the child starts the test program anew instead of going on from a fork, so it
    // inherits no window system or OpenGL state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AnswerWithoutAWindowSystem(), testing::ExitedWithCode(0), "");
}
} // namespace

namespace
{
TEST(D3D8GLDefault, Direct3DCreate8DrawsWithOpenGlOnceInstalled)
{
    // Installs OpenGL as the default only; a factory chosen through SetBackendFactory would still
    // come first.
    d3d8gl::InstallAsDefault();
    IDirect3D8* const direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3DADAPTER_IDENTIFIER8 identifier{};
    EXPECT_EQ(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    D3DADAPTER_IDENTIFIER8 expected{};
    // A backend asked directly gives the description to compare with, so the test holds on any
    // graphics card.
    d3d8gl::Backend().GetIdentifier(&expected);
    EXPECT_STREQ(identifier.Description, expected.Description);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(32, 32);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
              D3D_OK);
    // Clear and Present go through the device interface and thus through the whole chain down to
    // the OpenGL surface.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    direct3d->Release();
    // The default applies to the whole process, so it is taken back for the tests that run after
    // this one.
    d3d8::SetDefaultBackendFactory({});
}
} // namespace
