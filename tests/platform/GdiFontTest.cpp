#include "gdi/GdiFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "gdi/GdiCodePage.h"

namespace
{
constexpr COLORREF TEXT_COLOUR = 0x00FFFFFF;

GdiFontRequest Request(const char* face, int height, bool bold = false, bool italic = false,
                       uint32_t codePage = CODE_PAGE_WESTERN, bool antialiased = true)
{
    return GdiFontRequest{face, height, bold, italic, codePage, antialiased};
}

int Width(const GdiFont& font, const std::string& text)
{
    int width = 0;
    for (const char c : text)
    {
        width += font.Advance(static_cast<uint8_t>(c));
    }
    return width;
}

// Pixels of a surface with guard bytes on both sides, which no drawing may touch.
struct GuardedSurface
{
    static constexpr size_t GUARD = 64;
    static constexpr uint8_t GUARD_BYTE = 0xA5;

    GuardedSurface(int width_, int height_, bool topDown_ = true)
        : width(width_), height(height_), topDown(topDown_),
          bytes(GUARD * 2 + static_cast<size_t>(width_) * height_ * 4, 0)
    {
        std::fill(bytes.begin(), bytes.begin() + GUARD, GUARD_BYTE);
        std::fill(bytes.end() - GUARD, bytes.end(), GUARD_BYTE);
    }

    GdiSurface Surface() { return GdiSurface{bytes.data() + GUARD, width, height, topDown}; }
    const uint8_t* Pixel(int x, int y) const
    {
        const int row = topDown ? y : height - 1 - y;
        return bytes.data() + GUARD + (static_cast<size_t>(row) * width + x) * 4;
    }
    bool GuardsIntact() const
    {
        const auto intact = [](uint8_t b) { return b == GUARD_BYTE; };
        return std::all_of(bytes.begin(), bytes.begin() + GUARD, intact) &&
               std::all_of(bytes.end() - GUARD, bytes.end(), intact);
    }
    // The blue bytes of every pixel, row by row from the top.
    std::vector<uint8_t> Blue() const
    {
        std::vector<uint8_t> blue;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                blue.push_back(Pixel(x, y)[0]);
            }
        }
        return blue;
    }
    size_t Covered() const
    {
        const std::vector<uint8_t> blue = Blue();
        return static_cast<size_t>(
            std::count_if(blue.begin(), blue.end(), [](uint8_t b) { return b != 0; }));
    }

    int width;
    int height;
    bool topDown;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> DrawOne(const GdiFont& font, uint8_t byte)
{
    GuardedSurface surface(32, 32);
    font.Draw(byte, 2, 2, TEXT_COLOUR, surface.Surface());
    return surface.Blue();
}
} // namespace

TEST(GdiFontTest, WindowsFacesMapToFreeFacesWithTheirMetrics)
{
    struct Case
    {
        const char* face;
        int height;
        const char* family;
        int cell;
        int advanceA;
        int advanceSmallA;
    };
    // Liberation Sans keeps the advance widths of the face it stands in for.
    const Case cases[] = {
        {"Arial", 12, "Liberation Sans", 12, 7, 6},   {"Arial", 20, "Liberation Sans", 20, 12, 10},
        {"arial", 20, "Liberation Sans", 20, 12, 10}, {"Tahoma", 12, "DejaVu Sans", 12, 7, 6},
        {"Verdana", 20, "DejaVu Sans", 20, 12, 10},   {"Arial", -12, "Liberation Sans", 15, 8, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const auto font = GdiFont::Open(Request(c.face, c.height));
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(c.family, font->Family());
        EXPECT_EQ(c.cell, font->CellHeight());
        EXPECT_EQ(c.advanceA, font->Advance('A'));
        EXPECT_EQ(c.advanceSmallA, font->Advance('a'));
    }
}

TEST(GdiFontTest, WidthsAreSaneAndStable)
{
    for (const int height : {12, 20})
    {
        SCOPED_TRACE(height);
        const auto first = GdiFont::Open(Request("Arial", height));
        const auto second = GdiFont::Open(Request("Arial", height));
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        for (int byte = 32; byte < 256; ++byte)
        {
            const auto b = static_cast<uint8_t>(byte);
            EXPECT_EQ(first->Advance(b), second->Advance(b)) << byte;
            EXPECT_GT(first->Advance(b), 0) << byte;
            EXPECT_LE(first->Advance(b), 2 * height) << byte;
        }
        EXPECT_LT(Width(*first, "iiii"), Width(*first, "WWWW"));
        EXPECT_EQ(DrawOne(*first, 'g'), DrawOne(*second, 'g'));
    }
}

TEST(GdiFontTest, BoldIsWiderThanRegular)
{
    const std::string text = "The quick brown fox 0123";
    for (const char* face : {"Arial", "Tahoma"})
    {
        SCOPED_TRACE(face);
        const auto regular = GdiFont::Open(Request(face, 16));
        const auto bold = GdiFont::Open(Request(face, 16, true));
        ASSERT_NE(nullptr, regular);
        ASSERT_NE(nullptr, bold);
        EXPECT_GT(Width(*bold, text), Width(*regular, text));
        EXPECT_EQ(regular->CellHeight(), bold->CellHeight());
    }
}

TEST(GdiFontTest, UnknownFaceFallsBackToTheDefaultFace)
{
    const auto font = GdiFont::Open(Request("No Such Face Anywhere", 14));
    ASSERT_NE(nullptr, font);
    EXPECT_FALSE(font->Family().empty());
    EXPECT_EQ(14, font->CellHeight());
    EXPECT_GT(font->Advance('A'), 0);
}

TEST(GdiFontTest, CodePageDecidesWhichLetterAByteDraws)
{
    const auto western = GdiFont::Open(Request("Arial", 20));
    const auto cyrillic = GdiFont::Open(Request("Arial", 20, false, false, CODE_PAGE_CYRILLIC));
    ASSERT_NE(nullptr, western);
    ASSERT_NE(nullptr, cyrillic);
    const auto covered = [](const std::vector<uint8_t>& blue)
    { return std::count_if(blue.begin(), blue.end(), [](uint8_t b) { return b != 0; }); };
    // The same byte is a Cyrillic letter in one font and an accented Latin letter in the other
    // (А / À, Б / Á, я / ÿ); ASCII reads alike in both.
    for (const uint8_t byte : {0xC0, 0xC1, 0xFF})
    {
        SCOPED_TRACE(int{byte});
        const std::vector<uint8_t> letter = DrawOne(*cyrillic, byte);
        EXPECT_GT(covered(letter), 20);
        EXPECT_NE(DrawOne(*western, byte), letter);
    }
    EXPECT_NE(DrawOne(*cyrillic, 0xC0), DrawOne(*cyrillic, 0xC1));
    EXPECT_EQ(DrawOne(*western, 'A'), DrawOne(*cyrillic, 'A'));
}

TEST(GdiFontTest, StylesChangeTheGlyphs)
{
    struct Case
    {
        const char* name;
        GdiFontRequest request;
    };
    const auto regular = GdiFont::Open(Request("Tahoma", 20));
    ASSERT_NE(nullptr, regular);
    const std::vector<uint8_t> plain = DrawOne(*regular, 'H');
    const Case cases[] = {
        {"bold", Request("Tahoma", 20, true)},
        {"italic", Request("Tahoma", 20, false, true)},
        {"bold italic", Request("Tahoma", 20, true, true)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto styled = GdiFont::Open(c.request);
        ASSERT_NE(nullptr, styled);
        EXPECT_NE(plain, DrawOne(*styled, 'H'));
    }
}

TEST(GdiFontTest, CoverageIsAntiAliasedUnlessWholePixelsAreAsked)
{
    const auto smooth = GdiFont::Open(Request("Arial", 20));
    const auto sharp = GdiFont::Open(Request("Arial", 20, false, false, CODE_PAGE_WESTERN, false));
    ASSERT_NE(nullptr, smooth);
    ASSERT_NE(nullptr, sharp);
    const auto partial = [](const std::vector<uint8_t>& blue) {
        return std::count_if(blue.begin(), blue.end(),
                             [](uint8_t b) { return b != 0 && b != 255; });
    };
    const std::vector<uint8_t> smoothO = DrawOne(*smooth, 'O');
    const std::vector<uint8_t> sharpO = DrawOne(*sharp, 'O');
    EXPECT_GT(partial(smoothO), 0);
    EXPECT_EQ(0, partial(sharpO));
    EXPECT_GT(std::count(sharpO.begin(), sharpO.end(), 255), 0);
}

TEST(GdiFontTest, DrawsInTheTextColourOverWhatIsThere)
{
    const auto font = GdiFont::Open(Request("Arial", 20, false, false, CODE_PAGE_WESTERN, false));
    ASSERT_NE(nullptr, font);
    GuardedSurface surface(24, 24);
    font->Draw('I', 4, 0, 0x00336699, surface.Surface());
    size_t drawn = 0;
    for (int y = 0; y < surface.height; ++y)
    {
        for (int x = 0; x < surface.width; ++x)
        {
            const uint8_t* const pixel = surface.Pixel(x, y);
            if (pixel[0] != 0)
            {
                ++drawn;
                EXPECT_EQ(0x33, pixel[0]); // blue
                EXPECT_EQ(0x66, pixel[1]); // green
                EXPECT_EQ(0x99, pixel[2]); // red
            }
        }
    }
    EXPECT_GT(drawn, 10u);
}

TEST(GdiFontTest, GlyphsAreCutAtTheSurfaceEdges)
{
    const auto font = GdiFont::Open(Request("Arial", 40, true, true));
    ASSERT_NE(nullptr, font);
    struct Case
    {
        int x;
        int y;
    };
    // Half outside on every side, wholly outside, far outside, and at the ends of the range, where
    // the glyph's own offsets would overflow 32 bits.
    const Case cases[] = {{-12, 4},     {6, -20},     {14, 4},           {6, 10},
                          {-100, -100}, {100, 100},   {INT_MAX, 4},      {6, INT_MAX},
                          {INT_MIN, 4}, {6, INT_MIN}, {INT_MAX, INT_MAX}};
    for (const bool topDown : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
            GuardedSurface surface(24, 24, topDown);
            font->Draw('W', c.x, c.y, TEXT_COLOUR, surface.Surface());
            EXPECT_TRUE(surface.GuardsIntact());
        }
    }
    GuardedSurface inside(24, 24);
    font->Draw('W', -12, 4, TEXT_COLOUR, inside.Surface());
    EXPECT_GT(inside.Covered(), 0u);
}

TEST(GdiFontTest, BottomUpSurfacesGetTheSameImage)
{
    const auto font = GdiFont::Open(Request("Arial", 20));
    ASSERT_NE(nullptr, font);
    GuardedSurface down(32, 32, true);
    GuardedSurface up(32, 32, false);
    font->Draw('F', 3, 1, TEXT_COLOUR, down.Surface());
    font->Draw('F', 3, 1, TEXT_COLOUR, up.Surface());
    EXPECT_EQ(down.Blue(), up.Blue());
    EXPECT_NE(down.bytes, up.bytes); // the rows lie the other way round in memory
}

TEST(GdiFontTest, EveryGlyphInksOnlyInsideItsCell)
{
    struct Case
    {
        const char* face;
        uint32_t codePage;
    };
    const Case cases[] = {{"Arial", CODE_PAGE_WESTERN},
                          {"Arial", CODE_PAGE_CYRILLIC},
                          {"Tahoma", CODE_PAGE_WESTERN},
                          {"Tahoma", CODE_PAGE_CYRILLIC}};
    for (const Case& c : cases)
    {
        for (const int height : {10, 12, 14, 16, 20, 24, 28, 32, 36, 48})
        {
            for (const bool bold : {false, true})
            {
                SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.codePage) + " " +
                             std::to_string(height) + (bold ? " bold" : ""));
                const auto font = GdiFont::Open(Request(c.face, height, bold, false, c.codePage));
                ASSERT_NE(nullptr, font);
                const int cell = font->CellHeight();
                ASSERT_EQ(height, cell);
                // Room of a whole cell above and below it, where no ink may fall.
                for (int byte = 32; byte < 256; ++byte)
                {
                    GuardedSurface surface(3 * height, 3 * height);
                    font->Draw(static_cast<uint8_t>(byte), height, cell, TEXT_COLOUR,
                               surface.Surface());
                    int top = surface.height;
                    int bottom = -1;
                    for (int y = 0; y < surface.height; ++y)
                    {
                        for (int x = 0; x < surface.width; ++x)
                        {
                            if (surface.Pixel(x, y)[0] != 0)
                            {
                                top = std::min(top, y);
                                bottom = std::max(bottom, y);
                            }
                        }
                    }
                    if (bottom >= 0)
                    {
                        EXPECT_GE(top, cell) << "byte " << byte;
                        EXPECT_LT(bottom, 2 * cell) << "byte " << byte;
                    }
                }
            }
        }
    }
}
