/*
 * Checks how a font lays its glyphs on a texture sheet, turns text into vertices and looks after
 * its device objects. A test sets the texture limit or character set first, starts the device,
 * makes a font through the render system, then draws or measures with it. The device calls are
 * recorded, so the checks read the vertices and states of each draw rather than pixels. Glyph
 * positions read from the font serve as the measure for drawn widths and texture coordinates.
 * Later tests make device calls fail and take fonts through mode changes and shutdown.
 */
#include "Plugins/Direct3Dv81/PD3D81Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/PColor.h"
#include "Core/PFont.h"
#include "gdi/Gdi.h"
#include "support/D3D81Fixture.h"
#include "support/Thrown.h"

namespace
{
// Byte offsets of the fields in one drawn vertex, in the order the vertex format lays them out:
// four floats of position, a packed colour, two floats of texture coordinates. The last ends at
// byte 28, the stride the draws are checked for.
constexpr size_t X = 0;
constexpr size_t Y = 4;
constexpr size_t Z = 8;
constexpr size_t RHW = 12;
constexpr size_t COLOUR = 16;
constexpr size_t U = 20;
constexpr size_t V = 24;

// The character set of new fonts, put back when the test ends.
class CharsetScope
{
public:
    explicit CharsetScope(uint32_t charset) : m_saved(PFontObjMgr::DefaultCharset)
    {
        // The setting is static and outlives a test, so without the destructor later tests would
        // make their fonts in this character set. The scope has to be opened before the font is
        // made.
        PFontObjMgr::DefaultCharset = charset;
    }
    ~CharsetScope() { PFontObjMgr::DefaultCharset = m_saved; }

private:
    uint32_t m_saved;
};
} // namespace

// The font tests' fixture. It leaves starting the device to each test, because the texture limits
// have to be scripted before that.
class PD3D81FontTest : public D3D81Fixture
{
protected:
    // Starts the device with the given largest texture side.
    void StartWithLargestTexture(DWORD side)
    {
        backend->Script().caps.MaxTextureWidth = side;
        backend->Script().caps.MaxTextureHeight = side;
        Start();
    }

    // A font made through the render system, as the font manager makes it.
    std::unique_ptr<PD3D81FontObj> Make(const char* face, uint32_t size, uint32_t flags = 0)
    {
        // CreateFont hands over a raw pointer that the caller owns, and the returned unique_ptr
        // takes it. If the cast fails, the expectation is recorded and the test gets a null
        // pointer.
        PFontObj* const font = system->CreateFont(face, size, flags);
        auto* const d3dFont = dynamic_cast<PD3D81FontObj*>(font);
        EXPECT_NE(nullptr, d3dFont);
        // Forgets what making the font did on the device, so that draws and calls counted later
        // come from the test itself.
        backend->ClearLog();
        return std::unique_ptr<PD3D81FontObj>(d3dFont);
    }

    // The drawn vertex i of a draw.
    static float At(const DrawRecord& draw, size_t vertex, size_t field)
    {
        // The field is a byte offset, not an index: Y of vertex 7 is read at 7 * 28 + 4 = 200. The
        // colour is not a float and is read with DwordAt instead.
        return FloatAt(draw.vertices, vertex * PD3D81FontObj::LETTER_STRIDE + field);
    }

    // Width of a character's cell in texels.
    static float CellWidth(const PD3D81FontObj& font, uint8_t c)
    {
        const PD3D81FontObj::Glyph& glyph = font.GetGlyph(c);
        // Glyph edges are stored as fractions of the sheet's side, so a width of 7 / 256 on a
        // sheet of 256 gives 7 texels.
        return (glyph.right - glyph.left) * static_cast<float>(font.GetTextureSize());
    }
    // Height in texels of the sheet, which is less than the size asked for when the glyph scale is
    // below 1: size 48 at scale 0.5 gives 24.
    static float CellHeight(const PD3D81FontObj& font)
    {
        const PD3D81FontObj::Glyph& space = font.GetGlyph(' ');
        return (space.bottom - space.top) * static_cast<float>(font.GetTextureSize());
    }

    // Every glyph cell lies inside the sheet, none over another, in reading order.
    static testing::AssertionResult GlyphsLaidOut(const PD3D81FontObj& font)
    {
        const float side = static_cast<float>(font.GetTextureSize());
        for (uint32_t c = 32; c < 256; ++c)
        {
            const PD3D81FontObj::Glyph& g = font.GetGlyph(static_cast<uint8_t>(c));
            // One texel has to stay free to the right of a cell, while its bottom may touch the
            // sheet's edge. A cell without width or height fails as well.
            if (g.left < 0.0f || g.top < 0.0f || g.right * side + 1.0f > side || g.bottom > 1.0f ||
                g.right <= g.left || g.bottom <= g.top)
            {
                return testing::AssertionFailure()
                       << "glyph " << c << " at (" << g.left * side << ", " << g.top * side
                       << ") - (" << g.right * side << ", " << g.bottom * side << ") of " << side;
            }
            // The space is the first glyph and has none before it to be compared with.
            // GlyphsStartTopLeftInCodeOrder checks where it lies.
            if (c == 32)
            {
                continue;
            }
            const PD3D81FontObj::Glyph& before = font.GetGlyph(static_cast<uint8_t>(c - 1));
            // Neighbours in a row share their top and lie two texels apart: a cell ending at 7 is
            // followed by one starting at 9. A new row starts at column 0, one texel below the
            // last. Comparing floats exactly works because the sheet sides tested are powers of
            // two, so the scaling does not round.
            const bool sameRow = g.top == before.top && g.left * side == before.right * side + 2.0f;
            const bool nextRow = g.left == 0.0f && g.top * side == before.bottom * side + 1.0f;
            if (!sameRow && !nextRow)
            {
                return testing::AssertionFailure() << "glyph " << c << " does not follow " << c - 1;
            }
        }
        return testing::AssertionSuccess();
    }

    // The texels of the sheet, row by row.
    static std::vector<uint16_t> Texels(const PD3D81FontObj& font)
    {
        IDirect3DTexture8* const texture = font.GetTexture();
        D3DLOCKED_RECT locked{};
        std::vector<uint16_t> texels;
        if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        {
            ADD_FAILURE() << "sheet cannot be locked";
            return texels;
        }
        const UINT side = font.GetTextureSize();
        for (UINT row = 0; row < side; ++row)
        {
            // Rows are stepped by the pitch, which counts bytes and may be larger than the two
            // bytes per texel times the side.
            const auto* const line = static_cast<const BYTE*>(locked.pBits) + row * locked.Pitch;
            for (UINT column = 0; column < side; ++column)
            {
                uint16_t texel = 0;
                std::memcpy(&texel, line + column * 2, 2);
                texels.push_back(texel);
            }
        }
        texture->UnlockRect(0);
        return texels;
    }
};

TEST_F(PD3D81FontTest, SheetSizeFollowsTheCellHeight)
{
    Start();
    struct Case
    {
        uint32_t size;
        uint32_t sheet;
    };
    // The sizes sit on both sides of each step: 20 still fits a sheet of 256 and 21 takes 512, 40
    // still fits 512 and 41 takes 1024.
    const Case cases[] = {{12, 256}, {20, 256}, {21, 512}, {40, 512}, {41, 1024}, {48, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // The font dies at the end of each pass. The count after the loop therefore also shows
        // that no size made a sheet and threw it away for another.
        const auto font = Make("Arial", c.size);
        EXPECT_EQ(c.sheet, font->GetTextureSize());
        EXPECT_EQ(1.0f, font->GetGlyphScale());
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(D3D_OK, font->GetTexture()->GetLevelDesc(0, &desc));
        EXPECT_EQ(D3DFMT_A4R4G4B4, desc.Format);
        EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
        EXPECT_EQ(c.sheet, desc.Width);
        EXPECT_EQ(c.sheet, desc.Height);
        EXPECT_EQ(1u, font->GetTexture()->GetLevelCount());
        EXPECT_FLOAT_EQ(static_cast<float>(c.size), CellHeight(*font));
        EXPECT_TRUE(GlyphsLaidOut(*font));
    }
    // Each font's sheet went with it.
    EXPECT_EQ(std::size(cases), backend->DestroyedTextures().size());
}

TEST_F(PD3D81FontTest, GlyphsStartTopLeftInCodeOrder)
{
    Start();
    const auto font = Make("Arial", 12);
    const PD3D81FontObj::Glyph& space = font->GetGlyph(' ');
    EXPECT_EQ(0.0f, space.left);
    EXPECT_EQ(0.0f, space.top);
    // The cell is as high as the size asked for, 12 texels, with no spacing counted in.
    EXPECT_EQ(12.0f / 256.0f, space.bottom);
    // Liberation Sans keeps the widths of the face it stands in for: "A" is 7 pixels at 12.
    EXPECT_EQ(7.0f, CellWidth(*font, 'A'));
    EXPECT_GT(CellWidth(*font, 'W'), CellWidth(*font, 'i'));
    EXPECT_TRUE(GlyphsLaidOut(*font));
}

TEST_F(PD3D81FontTest, FullSheetGrowsInsteadOfOverlappingOrOverflowing)
{
    // Bold Cyrillic letters of the wide face need more rows than the small sheet has.
    const CharsetScope russian(RUSSIAN_CHARSET);
    Start();
    const auto font = Make("Tahoma", 20, PFONT_BOLD);
    // Arial at the same size fits a sheet of 256, so here it is the width of the letters, not
    // their height, that asks for the larger one.
    EXPECT_EQ(512u, font->GetTextureSize());
    // Growing the sheet comes before shrinking the glyphs: as long as the device allows a larger
    // side, the letters keep their full size.
    EXPECT_EQ(1.0f, font->GetGlyphScale());
    EXPECT_TRUE(GlyphsLaidOut(*font));
}

TEST_F(PD3D81FontTest, SmallDeviceGetsASmallerSheetAndGlyphsDrawnLarger)
{
    StartWithLargestTexture(512);
    const auto font = Make("Arial", 48);
    EXPECT_EQ(512u, font->GetTextureSize());
    // Size 48 takes a sheet of 1024 where the device allows it. With 512 the glyphs are made at
    // 512 / 1024 = 0.5 of their size, so the cell is 24 texels high.
    EXPECT_EQ(0.5f, font->GetGlyphScale());
    EXPECT_FLOAT_EQ(24.0f, CellHeight(*font));
    EXPECT_TRUE(GlyphsLaidOut(*font));

    font->DrawText("M", 10, 10, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    // Vertex 2 is at the right edge and vertex 0 at the left. The drawn width is the cell's width
    // divided by the scale, so halved glyphs come out at twice their texels.
    EXPECT_FLOAT_EQ(2.0f * CellWidth(*font, 'M'), At(draws[0], 2, X) - At(draws[0], 0, X));
    // Vertex 0 is at the bottom and vertex 1 at the top: 24 texels at scale 0.5 are drawn 48
    // pixels high, the size asked for.
    EXPECT_FLOAT_EQ(48.0f, At(draws[0], 0, Y) - At(draws[0], 1, Y));
    // Measuring agrees with drawing.
    const RECT extent = font->GetBoundingRect("M\nM");
    EXPECT_EQ(static_cast<LONG>(2.0f * CellWidth(*font, 'M')), extent.right);
    EXPECT_EQ(96, extent.bottom);
}

TEST_F(PD3D81FontTest, GlyphsDrawnSmallerWhenEvenTheLargestSheetIsFull)
{
    StartWithLargestTexture(128);
    const auto font = Make("Arial", 20);
    EXPECT_EQ(128u, font->GetTextureSize());
    // Size 20 asks for a sheet of 256, so the limit of 128 alone would give 128 / 256 = 0.5. A
    // smaller scale shows that the glyphs still did not fit and were reduced further.
    EXPECT_LT(font->GetGlyphScale(), 0.5f);
    EXPECT_GT(font->GetGlyphScale(), 0.2f);
    EXPECT_TRUE(GlyphsLaidOut(*font));
    // Lines keep the height asked for.
    EXPECT_EQ(40, font->GetBoundingRect("A\nB").bottom);
    font->DrawText("A\nB", 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    // Vertex 7 is the top-left corner of the second letter. It lies at 20 - 0.5, so the line step
    // comes from the size asked for and not from a rounded cell height.
    EXPECT_FLOAT_EQ(19.5f, At(draws[0], 7, Y));
}

TEST_F(PD3D81FontTest, SheetTexelsAreWhiteWithFourBitCoverage)
{
    struct Case
    {
        uint8_t coverage;
        uint16_t texel;
    };
    // The upper four bits of the coverage become the alpha: 31 gives 1 and 0x1FFF, 128 gives 8 and
    // 0x8FFF. Coverage below 16 gives alpha 0, and then the colour bits are cleared too, so the
    // texel is 0x0000 and not 0x0FFF.
    const Case cases[] = {{0, 0x0000},  {1, 0x0000},   {15, 0x0000},  {16, 0x1FFF},
                          {31, 0x1FFF}, {128, 0x8FFF}, {240, 0xFFFF}, {255, 0xFFFF}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.texel, PD3D81FontObj::SheetTexel(c.coverage)) << int{c.coverage};
    }

    Start();
    const auto font = Make("Arial", 20);
    const std::vector<uint16_t> texels = Texels(*font);
    bool full = false;
    bool partial = false;
    for (const uint16_t texel : texels)
    {
        // Where a texel has alpha its colour is full white, so the vertex colour alone tints the
        // letter and soft edges do not darken.
        ASSERT_TRUE(texel == 0 || (texel & 0x0FFF) == 0x0FFF) << texel;
        full = full || texel == 0xFFFF;
        // Values between empty and full show that the glyphs are smoothed. A sheet of plain on and
        // off texels would fail here.
        partial = partial || (texel != 0 && texel != 0xFFFF);
    }
    EXPECT_TRUE(full);
    EXPECT_TRUE(partial);
    // The space's cell holds no ink.
    const UINT side = font->GetTextureSize();
    const PD3D81FontObj::Glyph& space = font->GetGlyph(' ');
    // The space's cell starts at the sheet's corner, so its right and bottom edges serve directly
    // as loop limits.
    for (UINT row = 0; row < static_cast<UINT>(space.bottom * side); ++row)
    {
        for (UINT column = 0; column < static_cast<UINT>(space.right * side); ++column)
        {
            EXPECT_EQ(0, texels[row * side + column]);
        }
    }
}

TEST_F(PD3D81FontTest, EachVisibleCharacterIsSixVerticesOfItsCell)
{
    Start();
    const auto font = Make("Arial", 12);
    font->DrawText("A", 100, 50, PRGBA(1.0f, 0.5f, 0.0f, 1.0f), 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    const DrawRecord& draw = draws[0];
    EXPECT_EQ(D3DPT_TRIANGLELIST, draw.type);
    EXPECT_EQ(2u, draw.primitiveCount);
    EXPECT_EQ(28u, draw.stride);
    EXPECT_EQ(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, draw.fvf);
    ASSERT_EQ(6u * 28u, draw.vertices.size());

    const PD3D81FontObj::Glyph& g = font->GetGlyph('A');
    // Positions are half a pixel less than the pen, 100 - 0.5, because Direct3D 8 puts pixel
    // centres at whole coordinates. Without the shift the texels would fall between pixels and the
    // linear filter would blur them.
    const float left = 99.5f;
    const float top = 49.5f;
    const float right = left + 7.0f;
    const float bottom = top + 12.0f;
    // Two triangles, bottom-left, top-left, bottom-right and then top-right, bottom-right,
    // top-left. Both run clockwise on the screen, so the D3DCULL_CCW set for text keeps them.
    // Letter n starts at vertex 6n and has its top-left corner at 6n + 1, which other tests rely
    // on.
    const float expected[6][4] = {
        {left, bottom, g.left, g.bottom},   {left, top, g.left, g.top},
        {right, bottom, g.right, g.bottom}, {right, top, g.right, g.top},
        {right, bottom, g.right, g.bottom}, {left, top, g.left, g.top},
    };
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i][0], At(draw, i, X));
        EXPECT_FLOAT_EQ(expected[i][1], At(draw, i, Y));
        EXPECT_FLOAT_EQ(0.9f, At(draw, i, Z));
        EXPECT_FLOAT_EQ(1.0f, At(draw, i, RHW));
        // The colour is packed as alpha, red, green, blue. The green of 0.5 is cut and not
        // rounded: 0.5 * 255 = 127.5 becomes 0x7F.
        EXPECT_EQ(0xFFFF7F00u, DwordAt(draw.vertices, i * 28 + COLOUR));
        EXPECT_FLOAT_EQ(expected[i][2], At(draw, i, U));
        EXPECT_FLOAT_EQ(expected[i][3], At(draw, i, V));
    }
}

TEST_F(PD3D81FontTest, SpacesAdvanceAndOtherControlCharactersTakeNoRoom)
{
    Start();
    const auto font = Make("Arial", 12);
    font->DrawText("A B", 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    // The literal is split because a hex escape takes in all hex digits that follow, and B is one
    // of them.
    font->DrawText("A\t\x01"
                   "B",
                   0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(2u, draws.size());
    // Four triangles are two letters: the space moves the pen but gets no vertices.
    EXPECT_EQ(4u, draws[0].primitiveCount);
    EXPECT_EQ(4u, draws[1].primitiveCount);
    const float spaced = CellWidth(*font, 'A') + CellWidth(*font, ' ') - 0.5f;
    // Vertex 6 is the first vertex of B, on its left edge, so its X shows how far the pen came
    // after A and the space.
    EXPECT_FLOAT_EQ(spaced, At(draws[0], 6, X));
    EXPECT_FLOAT_EQ(CellWidth(*font, 'A') - 0.5f, At(draws[1], 6, X));
}

TEST_F(PD3D81FontTest, SixtyCharactersGoInTwoDrawsOfFiftyAndTen)
{
    Start();
    const auto font = Make("Arial", 12);
    font->DrawText(std::string(60, 'x').c_str(), 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(2u, draws.size());
    // Fifty letters of two triangles fill the buffer: 50 * 6 vertices of 28 bytes are 8400 bytes.
    // The other ten need the buffer locked again.
    EXPECT_EQ(100u, draws[0].primitiveCount);
    EXPECT_EQ(20u, draws[1].primitiveCount);
    // The second batch goes on where the first ended, from the start of the buffer.
    EXPECT_FLOAT_EQ(50.0f * CellWidth(*font, 'x') - 0.5f, At(draws[1], 0, X));
    const std::vector<std::string> locks = LinesNamed("VertexBufferLock");
    EXPECT_EQ(2u, locks.size());
}

// When the letters' buffer cannot be locked again after a full batch, the text ends there and the
// device gets back the states that every text leaves.
TEST_F(PD3D81FontTest, TextEndsWhereTheLettersBufferCannotBeLockedAgain)
{
    Start();
    const auto font = Make("Arial", 12);
    // The first lock serves the fifty letters that are drawn. The second, needed for the last ten,
    // is the one that fails.
    backend->FailCall("VertexBufferLock", 2, D3DERR_INVALIDCALL);
    font->DrawText(std::string(60, 'x').c_str(), 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    ASSERT_EQ(1u, Draws().size());
    EXPECT_EQ(100u, Draws()[0].primitiveCount);
    const std::vector<std::string> lines = backend->Lines();
    size_t drawn = 0;
    // Finds the first draw in the log. If there is none, the index stops at the end and the
    // assertion below ends the test before anything is read past it.
    while (drawn < lines.size() && lines[drawn].rfind("DrawPrimitive(", 0) != 0)
    {
        ++drawn;
    }
    ASSERT_LT(drawn + 1, lines.size());
    EXPECT_EQ(lines[drawn + 1].rfind("VertexBufferLock(", 0), 0u);
    // Skips the draw and the failed lock. Comparing the whole rest of the log shows that nothing
    // but the closing state calls follows, neither another draw nor another lock.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(drawn) + 2,
                                       lines.end()),
              (std::vector<std::string>{"SetTextureStageState(0, 17, 1)",
                                        "SetTextureStageState(0, 16, 1)", "SetTexture(0, 0)",
                                        "SetRenderState(14, 0)", "SetRenderState(5, 0)"}));
}

TEST_F(PD3D81FontTest, LineFeedReturnsToTheLineStartOneCellLower)
{
    Start();
    const auto font = Make("Arial", 12);
    font->DrawText("AB\nC", 100, 50, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    ASSERT_EQ(6u, draws[0].primitiveCount);
    // The line feed gets no vertices, so C is the third letter and its top-left corner is vertex 2
    // * 6 + 1 = 13.
    EXPECT_FLOAT_EQ(99.5f, At(draws[0], 13, X)); // the third character's top-left vertex
    // One cell below the first line: 50 + 12 - 0.5.
    EXPECT_FLOAT_EQ(61.5f, At(draws[0], 13, Y));
}

TEST_F(PD3D81FontTest, TextAtTheEndOfTheCoordinateRangeKeepsGoingOnwards)
{
    // The pen passes 2^31 there and must not wrap round to the far left or top. (Floats that
    // large step by 256, so the letters may share one position.)
    Start();
    const auto font = Make("Arial", 12);
    font->DrawText("AB\nC", INT32_MAX - 1, INT32_MAX - 1, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    const std::vector<DrawRecord> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    ASSERT_EQ(6u, draws[0].primitiveCount);
    // The start is 2^31 - 2, and after the half pixel is taken off the nearest float is 2^31. A
    // pen kept in 32 signed bits would wrap to a negative number further on and fail the checks
    // below.
    const float start = 2147483648.0f;
    EXPECT_FLOAT_EQ(start, At(draws[0], 1, X));
    EXPECT_GE(At(draws[0], 7, X), start);  // B
    EXPECT_GE(At(draws[0], 13, Y), start); // C, a line lower
}

TEST_F(PD3D81FontTest, AlignmentMovesTheTextByItsExtent)
{
    Start();
    const auto font = Make("Arial", 12);
    const RECT extent = font->GetBoundingRect("A\nWWW");
    const float w = static_cast<float>(extent.right);
    ASSERT_EQ(24, extent.bottom);
    struct Case
    {
        uint32_t horizontal;
        uint32_t vertical;
        float left; // of every line
        float top;  // of the first line
    };
    // The text moves as one block, by its widest line and full height: bottom gives 100 - 24 = 76
    // and middle 100 - 12 = 88. The short line A is not aligned on its own, and the centred left
    // edge is cut to a whole pixel.
    const Case cases[] = {
        {PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, 200.0f, 100.0f},
        {PFONT_HALIGN_RIGHT, PFONT_VALIGN_BOTTOM, 200.0f - w, 76.0f},
        {PFONT_HALIGN_CENTER, PFONT_VALIGN_MIDDLE,
         static_cast<float>(static_cast<int>(200.0f - w / 2)), 88.0f},
        {7, 9, 200.0f, 100.0f}, // unknown values act as left and top
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.horizontal << ", " << c.vertical);
        // Each case expects exactly one draw, so those of the case before are dropped first.
        backend->ClearLog();
        font->DrawText("A\nWWW", 200, 100, PRGBA::WHITE, 0, c.horizontal, c.vertical, 1.0f, 1.0f);
        const std::vector<DrawRecord> draws = Draws();
        ASSERT_EQ(1u, draws.size());
        EXPECT_FLOAT_EQ(c.left - 0.5f, At(draws[0], 1, X));
        EXPECT_FLOAT_EQ(c.top - 0.5f, At(draws[0], 1, Y));
        EXPECT_FLOAT_EQ(c.left - 0.5f, At(draws[0], 7, X)); // the second line's first letter
        EXPECT_FLOAT_EQ(c.top + 11.5f, At(draws[0], 7, Y));
    }
}

TEST_F(PD3D81FontTest, BoundingRectMeasuresTheWidestLineInTexels)
{
    Start();
    const auto font = Make("Arial", 12);
    const LONG a = static_cast<LONG>(CellWidth(*font, 'A'));
    const LONG w = static_cast<LONG>(CellWidth(*font, 'W'));
    struct Case
    {
        const char* text;
        LONG width;
        LONG height;
    };
    // Empty text still measures one line, and a line feed at the end adds another. The order of
    // long and short lines makes no difference, and control characters add no width.
    const Case cases[] = {
        {"", 0, 12},          {"A", a, 12},   {"AW", a + w, 12},       {"A\nWW", 2 * w, 24},
        {"WW\nA", 2 * w, 24}, {"A\n", a, 24}, {"A\x01\tW", a + w, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const RECT rect = font->GetBoundingRect(c.text);
        EXPECT_EQ(0, rect.left);
        EXPECT_EQ(0, rect.top);
        EXPECT_EQ(c.width, rect.right);
        EXPECT_EQ(c.height, rect.bottom);
    }
}

TEST_F(PD3D81FontTest, DrawingSetsTheTextStateAndSwitchesPartOfItBack)
{
    Start();
    const auto font = Make("Arial", 12);
    // The empty text draws nothing but has to go through the same setting and switching back of
    // states.
    for (const char* text : {"Hi", ""})
    {
        SCOPED_TRACE(text);
        backend->ClearLog();
        font->DrawText(text, 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
        const std::vector<DrawRecord> draws = Draws();
        ASSERT_EQ(text[0] != '\0' ? 1u : 0u, draws.size());
        if (!draws.empty())
        {
            // The states as they were at the moment of the draw. Blending, alpha test and the
            // filters have to be checked here, since they are switched back before DrawText
            // returns.
            const d3d8::DeviceState& state = *draws[0].state;
            EXPECT_NE(0u, state.textureIds[0]);
            EXPECT_EQ(1u, state.renderStates[D3DRS_ALPHABLENDENABLE]);
            EXPECT_EQ(1u, state.renderStates[D3DRS_ALPHATESTENABLE]);
            EXPECT_EQ(8u, state.renderStates[D3DRS_ALPHAREF]);
            EXPECT_EQ(D3DTEXF_LINEAR, state.stageStates[0][D3DTSS_MINFILTER]);
            EXPECT_EQ(D3DTEXF_LINEAR, state.stageStates[0][D3DTSS_MAGFILTER]);
            EXPECT_EQ(D3DTEXF_LINEAR, state.stageStates[0][D3DTSS_MIPFILTER]);
        }
        // Left as set for text.
        EXPECT_EQ(0u, RenderState(D3DRS_ZENABLE));
        EXPECT_EQ(0u, RenderState(D3DRS_ZWRITEENABLE));
        EXPECT_EQ(D3DBLEND_SRCALPHA, RenderState(D3DRS_SRCBLEND));
        EXPECT_EQ(D3DBLEND_INVSRCALPHA, RenderState(D3DRS_DESTBLEND));
        // Together with the reference value of 8 this drops pixels with an alpha below 8, so the
        // nearly clear fringe of a letter is not drawn.
        EXPECT_EQ(D3DCMP_GREATEREQUAL, RenderState(D3DRS_ALPHAFUNC));
        EXPECT_EQ(D3DFILL_SOLID, RenderState(D3DRS_FILLMODE));
        EXPECT_EQ(D3DCULL_CCW, RenderState(D3DRS_CULLMODE));
        EXPECT_EQ(0u, RenderState(D3DRS_STENCILENABLE));
        EXPECT_EQ(1u, RenderState(D3DRS_CLIPPING));
        EXPECT_EQ(D3DTOP_MODULATE, StageState(D3DTSS_COLOROP));
        EXPECT_EQ(D3DTA_TEXTURE, StageState(D3DTSS_COLORARG1));
        EXPECT_EQ(D3DTA_DIFFUSE, StageState(D3DTSS_ALPHAARG2));
        // The mip filter stays linear, unlike the other two filters, which go back to point
        // sampling.
        EXPECT_EQ(D3DTEXF_LINEAR, StageState(D3DTSS_MIPFILTER));
        DWORD shader = 0;
        Device()->GetVertexShader(&shader);
        EXPECT_EQ(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, shader);
        IDirect3DVertexBuffer8* stream = nullptr;
        UINT stride = 0;
        Device()->GetStreamSource(0, &stream, &stride);
        EXPECT_EQ(font->GetLettersBuffer(), stream);
        EXPECT_EQ(28u, stride);
        // GetStreamSource adds a reference to the buffer it returns. Without the release the
        // buffer would outlive its font.
        if (stream != nullptr)
        {
            stream->Release();
        }
        // Switched back.
        EXPECT_EQ(D3DTEXF_POINT, StageState(D3DTSS_MINFILTER));
        EXPECT_EQ(D3DTEXF_POINT, StageState(D3DTSS_MAGFILTER));
        EXPECT_EQ(0u, RenderState(D3DRS_ALPHABLENDENABLE));
        EXPECT_EQ(0u, RenderState(D3DRS_ALPHATESTENABLE));
        IDirect3DBaseTexture8* bound = nullptr;
        Device()->GetTexture(0, &bound);
        EXPECT_EQ(nullptr, bound);
    }
}

TEST_F(PD3D81FontTest, LettersBufferFollowsInvalidateAndRestore)
{
    Start();
    const auto font = Make("Arial", 12);
    IDirect3DVertexBuffer8* const buffer = font->GetLettersBuffer();
    ASSERT_NE(nullptr, buffer);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(D3D_OK, buffer->GetDesc(&desc));
    // Room for 50 letters of 6 vertices of 28 bytes each.
    EXPECT_EQ(8400u, desc.Size);
    EXPECT_EQ(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, desc.Usage);
    // Direct3D 8 cannot reset a device while buffers in the default pool are alive, which is why
    // the font has to give this one up and make it again. The sheet is in the managed pool and
    // stays.
    EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
    EXPECT_EQ(0u, desc.FVF);

    // The stream source the device holds: the letters buffer is let go, another one is not.
    const auto streamSource = [&]
    {
        IDirect3DVertexBuffer8* stream = nullptr;
        UINT stride = 0;
        Device()->GetStreamSource(0, &stream, &stride);
        if (stream != nullptr)
        {
            stream->Release();
        }
        // The reference is already given back, so the pointer serves for comparing and not for
        // use.
        return stream;
    };
    IDirect3DVertexBuffer8* other = nullptr;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &other));
    // Binds a buffer that is not the font's, so that Invalidate can be seen to leave a foreign
    // stream source alone.
    Device()->SetStreamSource(0, other, 16);
    font->Invalidate();
    EXPECT_EQ(other, streamSource()) << "another buffer";
    EXPECT_EQ(nullptr, font->GetLettersBuffer());
    EXPECT_NE(nullptr, font->GetTexture());
    // Text without its buffer draws nothing and leaves the states as text leaves them.
    Device()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // This state and the filter above are set to the opposite of what text leaves, so the checks
    // after the draw cannot pass by chance.
    Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    font->DrawText("Lost", 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(D3DTEXF_POINT, StageState(D3DTSS_MINFILTER));
    EXPECT_EQ(0u, RenderState(D3DRS_ALPHABLENDENABLE));
    font->Restore();
    EXPECT_NE(nullptr, font->GetLettersBuffer());
    font->DrawText("Back", 0, 0, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    EXPECT_EQ(1u, Draws().size());
    EXPECT_EQ(font->GetLettersBuffer(), streamSource());
    // The draw before bound the letters buffer. The device's own reference would keep it alive
    // after the font released it, so Invalidate has to unbind it too.
    font->Invalidate();
    EXPECT_EQ(nullptr, streamSource()) << "the letters buffer";
    other->Release();
    // Gives the font its buffer back, so that the mode change below starts from a complete font.
    font->Restore();

    // A mode change goes through both.
    system->ChangeMode(nullptr, 800, 600, 1);
    EXPECT_NE(nullptr, font->GetLettersBuffer());
}

TEST_F(PD3D81FontTest, FailuresThrowTheirMessagesAndLeaveNothingBehind)
{
    Start();
    // Both counts are taken after the start and before the first failure, so whatever a failed
    // font leaves behind shows as a difference.
    const size_t gdiObjects = gditest::LiveObjects();
    const size_t resources = system->GetResources().GetSize();
    struct Case
    {
        const char* failing; // device call made to fail, or null
        const char* face;
        uint32_t size;
        const char* message;
        size_t texturesDestroyed; // the sheets made and released again
    };
    // The numbers of sheets follow the order of the work. When the texture itself fails there is
    // nothing to release, but a failed lock or letters buffer comes after the sheet was made, so
    // one has to go. The size of 2000 fails before a sheet exists.
    const Case cases[] = {
        {"CreateTexture", "Arial", 12, "Couldn't create font texture", 0},
        {"LockRect", "Arial", 12, "Couldn't create font texture", 1},
        {"CreateVertexBuffer", "Arial", 12, "Couldn't create vertex buffer for the letters", 1},
        {nullptr, "Arial", 2000, "CreateFont() error", 0},
    };
    // A render system that was not started reports the same message as a device that refuses the
    // texture.
    PD3D81RenderSystem unstarted;
    EXPECT_EQ("Couldn't create font texture",
              ThrownMessage([&] { unstarted.CreateFont("Arial", 12, 0); }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        if (c.failing != nullptr)
        {
            FailNext(c.failing, 1, E_OUTOFMEMORY);
        }
        // The list of destroyed textures grows over the cases, so each one compares with the count
        // just before it.
        const size_t destroyed = backend->DestroyedTextures().size();
        EXPECT_EQ(c.message, ThrownMessage([&] { system->CreateFont(c.face, c.size, 0); }));
        EXPECT_EQ(destroyed + c.texturesDestroyed, backend->DestroyedTextures().size());
        EXPECT_EQ(gdiObjects, gditest::LiveObjects());
        // A font that failed in the making must not stay in the resource list, or the next reset
        // would reach an object that no longer exists.
        EXPECT_EQ(resources, system->GetResources().GetSize());
    }
}

TEST_F(PD3D81FontTest, DeletedFontLeavesTheResourceList)
{
    Start();
    // Raw pointers, because the test chooses when each font is deleted: one before the mode change
    // and one after the shutdown.
    PFontObj* const first = system->CreateFont("Arial", 12, 0);
    PFontObj* const second = system->CreateFont("Tahoma", 16, PFONT_BOLD);
    const int32_t listed = system->GetResources().GetSize();
    // The destructor has to take the font off the list, since the mode change and the shutdown
    // below go through the fonts still listed.
    delete first;
    EXPECT_EQ(listed - 1, system->GetResources().GetSize());
    // Resets and shutdown reach only the living font.
    system->ChangeMode(nullptr, 800, 600, 1);
    system->Shutdown();
    // This font outlives the shutdown, and deleting it then still takes it off the list, so two
    // fewer are listed than at the start.
    delete second;
    EXPECT_EQ(listed - 2, system->GetResources().GetSize());
}
