/*
 * Exercises a GDI layer by drawing into 32-bit memory sections and reading the resulting pixels
 * straight from their bits. The fixture hands each drawing test a 64 by 64 sheet, a 20 pixel font
 * and white on black, so that a non-zero pixel means something was drawn. The GdiObjectTest cases
 * build their own contexts, because creating, selecting and deleting objects is what they examine.
 * An object has to leave its context before it can be deleted, which fixes the order of the
 * clean-up code. Comparing the live object count before and after exposes a leaked handle.
 */
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/GdiCodePage.h"
#include "gdi/GdiFont.h"

namespace
{
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
// Side of the square test section in pixels. At four bytes per pixel a row takes 256 bytes with no
// padding, which the offset in Pixel depends on.
constexpr int SHEET = 64;

// The sign of height picks the row order: negative puts the top row first in memory, positive the
// bottom row. The defaults describe a form the layer accepts; the size and format test overrides
// them to get refusals.
BITMAPINFO Info(LONG width, LONG height, WORD bits = 32, DWORD compression = BI_RGB)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = compression;
    return info;
}

// A positive height asks for a cell of that many pixels, a negative one for a character height,
// and 0 for the default size. The caller owns the font and must deselect it before deleting it.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, DWORD charset = ANSI_CHARSET)
{
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
}

// A memory context over a top-down 32-bit section with a font selected, as the renderer's font
// sheet uses it; everything is given back at the end.
class GdiTest : public testing::Test
{
protected:
    // A failed ASSERT here leaves SetUp early and skips the test body, but googletest still runs
    // TearDown, so the handles start out as null.
    void SetUp() override
    {
        // Taken before the context exists, so that the comparison in TearDown covers the context,
        // the section and the font.
        m_before = gditest::LiveObjects();
        m_dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(nullptr, m_dc);
        const BITMAPINFO info = Info(SHEET, -SHEET);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        ASSERT_NE(nullptr, m_bitmap);
        // The displaced stock object is kept because TearDown has to select it again to release
        // the section.
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
        m_font = Font("Arial", 20);
        ASSERT_NE(nullptr, m_font);
        m_oldFont = SelectObject(m_dc, m_font);
        // A new context draws black on white. Swapping the two makes the background equal to the
        // section's zeroed pixels, so CountLit sees only ink unless a test picks another
        // background.
        SetTextColor(m_dc, WHITE);
        SetBkColor(m_dc, BLACK);
    }

    void TearDown() override
    {
        // SelectObject returns what it displaces, so these two lines also check that the test body
        // left the fixture's own section and font selected. They must come before the deletions,
        // since DeleteObject refuses an object that a context still holds.
        EXPECT_EQ(m_bitmap, SelectObject(m_dc, m_oldBitmap));
        EXPECT_EQ(m_font, SelectObject(m_dc, m_oldFont));
        EXPECT_TRUE(DeleteObject(m_bitmap));
        EXPECT_TRUE(DeleteObject(m_font));
        EXPECT_TRUE(DeleteDC(m_dc));
        EXPECT_EQ(m_before, gditest::LiveObjects());
    }

    // The pixel (blue, green, red, 0) at column x, row y from the top.
    uint32_t Pixel(int x, int y) const
    {
        uint32_t value = 0;
        // Rows follow each other from the top, so (5, 50) lies at byte (50 * 64 + 5) * 4 = 12820.
        // Copying the four bytes avoids an aliased read; on a little-endian machine blue ends up
        // in the low byte. There is no range check, so x and y must be within 0 to 63.
        std::memcpy(&value, static_cast<const uint8_t*>(m_bits) + (y * SHEET + x) * 4, 4);
        return value;
    }

    // Pixels that are not zero, inside the box [x0, x1) × [y0, y1) and outside it.
    void CountLit(int x0, int y0, int x1, int y1, int& inside, int& outside) const
    {
        // The results are set afresh, not added to, so a caller may reuse its variables.
        inside = 0;
        outside = 0;
        for (int y = 0; y < SHEET; ++y)
        {
            for (int x = 0; x < SHEET; ++x)
            {
                // Black drawing cannot be told from an untouched pixel here. A test that wants to
                // count a filled background has to choose a colour other than black.
                if (Pixel(x, y) != 0)
                {
                    (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
                }
            }
        }
    }

    size_t m_before = 0;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    // Points into the section's own memory, so it may be read only while m_bitmap exists.
    void* m_bits = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
};
} // namespace

TEST_F(GdiTest, TextExtentIsTheSumOfAdvancesByTheCellHeight)
{
    SIZE a{};
    SIZE b{};
    SIZE ab{};
    // Starts at -1 so that the zero width expected for empty text must have been written by the
    // call.
    SIZE none{-1, -1};
    ASSERT_TRUE(GetTextExtentPointA(m_dc, "A", 1, &a));
    ASSERT_TRUE(GetTextExtentPointA(m_dc, "B", 1, &b));
    // Only two of the three characters are measured, which shows that the count decides and not
    // the terminator.
    ASSERT_TRUE(GetTextExtentPointA(m_dc, "ABC", 2, &ab));
    // Empty text is valid: it has no width but still reports the full cell height.
    ASSERT_TRUE(GetTextExtentPointA(m_dc, "", 0, &none));
    EXPECT_EQ(20, a.cy);
    EXPECT_EQ(a.cx + b.cx, ab.cx);
    EXPECT_EQ(20, ab.cy);
    EXPECT_EQ(0, none.cx);
    EXPECT_EQ(20, none.cy);
    EXPECT_FALSE(GetTextExtentPointA(m_dc, "A", -1, &a));
    EXPECT_FALSE(GetTextExtentPointA(m_dc, nullptr, 1, &a));
    EXPECT_FALSE(GetTextExtentPointA(m_dc, "A", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPointA(nullptr, "A", 1, &a));
}

TEST_F(GdiTest, OpaqueTextFillsItsCellWithTheBackground)
{
    constexpr COLORREF BLUE = RGB(0, 0, 200);
    // With a non-black background each pixel of the cell counts as lit, whether ink covers it or
    // not, so the count must equal the cell's area exactly.
    SetBkColor(m_dc, BLUE);
    SIZE cell{};
    ASSERT_TRUE(GetTextExtentPointA(m_dc, ".", 1, &cell));
    ASSERT_TRUE(ExtTextOutA(m_dc, 10, 5, ETO_OPAQUE, nullptr, ".", 1, nullptr));
    int inside = 0;
    int outside = 0;
    CountLit(10, 5, 10 + cell.cx, 5 + cell.cy, inside, outside);
    EXPECT_EQ(cell.cx * cell.cy, inside);
    EXPECT_EQ(0, outside);
    EXPECT_EQ(200u, Pixel(10, 5)); // blue only, in the cell's corner where no ink is
}

TEST_F(GdiTest, OpaqueTextWithARectangleFillsTheRectangle)
{
    // The right and bottom edges are exclusive: rows 40 to 63 make 24 rows of 64 pixels, or 1536
    // in all.
    const RECT area{0, 40, SHEET, SHEET};
    SetBkColor(m_dc, RGB(1, 2, 3));
    // With no characters to draw, the rectangle alone is filled.
    ASSERT_TRUE(ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &area, "", 0, nullptr));
    int inside = 0;
    int outside = 0;
    CountLit(0, 40, SHEET, SHEET, inside, outside);
    EXPECT_EQ(SHEET * 24, inside);
    EXPECT_EQ(0, outside);
    // A COLORREF keeps red in its low byte while the section keeps blue there, so RGB(1, 2, 3),
    // which is 0x00030201, reads back as 0x00010203.
    EXPECT_EQ(0x00010203u, Pixel(5, 50));
}

TEST_F(GdiTest, WhiteOnBlackPutsCoverageInEveryChannel)
{
    ASSERT_TRUE(ExtTextOutA(m_dc, 2, 2, ETO_OPAQUE, nullptr, "Ag", 2, nullptr));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPointA(m_dc, "Ag", 2, &size));
    int inside = 0;
    int outside = 0;
    // The box is two pixels wider than the text on both sides because ink may overhang a glyph's
    // advance. Vertically it is exact, as ink has to stay within the cell.
    CountLit(0, 2, 2 + size.cx + 2, 2 + size.cy, inside, outside);
    EXPECT_GT(inside, 30);
    EXPECT_EQ(0, outside);
    for (int y = 0; y < SHEET; ++y)
    {
        for (int x = 0; x < SHEET; ++x)
        {
            const uint32_t pixel = Pixel(x, y);
            const uint32_t blue = pixel & 0xFF;
            // White over black leaves the coverage itself in the three colour bytes, so a
            // half-covered pixel would read 0x808080. The comparison also demands that the fourth
            // byte stays zero.
            ASSERT_EQ(blue | blue << 8 | blue << 16, pixel) << x << ", " << y;
        }
    }
}

TEST_F(GdiTest, TextWithoutOpaqueLeavesThePixelsAroundTheGlyphs)
{
    const RECT area{0, 0, SHEET, SHEET};
    // Grey has equal channels, so its COLORREF and its pixel value are the same number and can be
    // compared directly below.
    SetBkColor(m_dc, RGB(9, 9, 9));
    ASSERT_TRUE(ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &area, "", 0, nullptr));
    // If the cell were filled despite the missing ETO_OPAQUE, its corner at (4, 4) would now turn
    // black instead of staying grey.
    SetBkColor(m_dc, BLACK);
    ASSERT_TRUE(ExtTextOutA(m_dc, 4, 4, 0, nullptr, "l", 1, nullptr));
    EXPECT_EQ(RGB(9, 9, 9), Pixel(4, 4));
    EXPECT_EQ(RGB(9, 9, 9), Pixel(SHEET - 1, SHEET - 1));
}

TEST_F(GdiTest, DrawingNearTheEdgesStaysInTheBitmap)
{
    // The section's pixels are checked by the sanitizer build; here the visible part must come
    // out and nothing may fail.
    const struct
    {
        int x;
        int y;
    } places[] = {{-8, 10}, {SHEET - 6, 10}, {10, -12}, {10, SHEET - 8}, {-1000, 5}, {5, 1000}};
    for (const auto& place : places)
    {
        // The first four places cut the text at the left, right, top and bottom edge; the last two
        // lie wholly outside. Text that is clipped away entirely still counts as a success.
        EXPECT_TRUE(ExtTextOutA(m_dc, place.x, place.y, ETO_OPAQUE, nullptr, "WM", 2, nullptr));
    }
    int inside = 0;
    int outside = 0;
    CountLit(0, 0, SHEET, SHEET, inside, outside);
    // The sheet is not cleared between places, so this asks only that some ink arrived from the
    // whole series.
    EXPECT_GT(inside, 0);
}

TEST_F(GdiTest, TextAtTheEndsOfTheCoordinateRangeDrawsNothing)
{
    // Pen positions, cells and glyph offsets there pass the 32-bit range; the sanitizer build
    // stops at any overflow.
    const struct
    {
        int x;
        int y;
    } places[] = {{INT_MAX - 2, 10}, {10, INT_MAX - 2}, {INT_MIN, 10}, {10, INT_MIN}};
    // Ten wide letters advance the pen repeatedly, so from INT_MAX - 2 the very first advance
    // already leaves the 32-bit range.
    const char text[] = "WMWMWMWMWM";
    for (const auto& place : places)
    {
        // The subtraction drops the terminator, leaving ten characters.
        EXPECT_TRUE(ExtTextOutA(m_dc, place.x, place.y, ETO_OPAQUE, nullptr, text, sizeof text - 1,
                                nullptr))
            << place.x << ", " << place.y;
    }
    int inside = 0;
    int outside = 0;
    CountLit(0, 0, SHEET, SHEET, inside, outside);
    EXPECT_EQ(0, inside + outside);
}

TEST_F(GdiTest, RefusedTextCalls)
{
    EXPECT_FALSE(ExtTextOutA(nullptr, 0, 0, ETO_OPAQUE, nullptr, "A", 1, nullptr));
    EXPECT_FALSE(ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, nullptr, nullptr, 1, nullptr));
    // Explicit character spacing is refused, even with a correct count of entries.
    const int dx[] = {5};
    EXPECT_FALSE(ExtTextOutA(m_dc, 0, 0, 0, nullptr, "A", 1, dx));
    // An option bit the layer does not accept makes the call fail instead of being ignored.
    EXPECT_FALSE(ExtTextOutA(m_dc, 0, 0, 0x8000, nullptr, "A", 1, nullptr));
    // With the stock font selected there is nothing to draw or measure with.
    const HGDIOBJ font = SelectObject(m_dc, m_oldFont);
    SIZE size{};
    EXPECT_FALSE(ExtTextOutA(m_dc, 0, 0, 0, nullptr, "A", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPointA(m_dc, "A", 1, &size));
    // TearDown expects m_font to be the selected font, so it has to go back in.
    SelectObject(m_dc, font);
    int inside = 0;
    int outside = 0;
    CountLit(0, 0, SHEET, SHEET, inside, outside);
    // The box spans the whole sheet, so one count is enough to show that the refused calls left no
    // ink.
    EXPECT_EQ(0, inside);
}

TEST_F(GdiTest, ContextSettings)
{
    // The setters return the previous setting, so MM_TEXT here is the mode a new context starts
    // in. A refused mode gives 0.
    EXPECT_EQ(MM_TEXT, SetMapMode(m_dc, MM_TEXT));
    EXPECT_EQ(0, SetMapMode(m_dc, 2));
    EXPECT_EQ(0, SetMapMode(nullptr, MM_TEXT));
    EXPECT_EQ(TA_LEFT | TA_TOP | TA_NOUPDATECP, SetTextAlign(m_dc, TA_TOP | TA_LEFT));
    // Refused alignments are reported as GDI_ERROR, unlike the map mode's 0.
    EXPECT_EQ(GDI_ERROR, SetTextAlign(m_dc, 2));
    EXPECT_EQ(GDI_ERROR, SetTextAlign(nullptr, TA_TOP));
    // The first call returns the colour from SetUp and the second the one just set, which proves
    // that the value was stored.
    EXPECT_EQ(WHITE, SetTextColor(m_dc, RGB(1, 2, 3)));
    EXPECT_EQ(RGB(1, 2, 3), SetTextColor(m_dc, WHITE));
    EXPECT_EQ(CLR_INVALID, SetTextColor(nullptr, WHITE));
    EXPECT_EQ(BLACK, SetBkColor(m_dc, RGB(4, 5, 6)));
    EXPECT_EQ(RGB(4, 5, 6), GetBkColor(m_dc));
}

TEST(GdiObjectTest, NewContextHoldsStockObjectsWithDefaultColours)
{
    const size_t before = gditest::LiveObjects();
    const HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    // The context adds one to the count; the stock objects it starts out with add nothing.
    EXPECT_EQ(before + 1, gditest::LiveObjects());
    EXPECT_EQ(BLACK, SetTextColor(dc, WHITE));
    EXPECT_EQ(WHITE, GetBkColor(dc));
    const HFONT font = Font("Tahoma", 12);
    ASSERT_NE(nullptr, font);
    const HGDIOBJ stockFont = SelectObject(dc, font);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), stockFont);
    EXPECT_TRUE(DeleteObject(stockFont)); // stock objects are never deleted
    // Getting the font back here also shows that the stock font was still selectable after the
    // DeleteObject call on it.
    EXPECT_EQ(font, SelectObject(dc, stockFont));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is recognised as dead, so a repeated deletion or a query fails cleanly with an
    // error value.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(CLR_INVALID, GetBkColor(dc));
    EXPECT_EQ(before, gditest::LiveObjects());
}

TEST(GdiObjectTest, SelectedObjectsAreNotDeletedAndABitmapHasOneContext)
{
    const size_t before = gditest::LiveObjects();
    const HDC first = CreateCompatibleDC(nullptr);
    const HDC second = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = Info(8, 8);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(first, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HFONT font = Font("Arial", 12);
    ASSERT_NE(nullptr, bitmap);
    ASSERT_NE(nullptr, font);
    const HGDIOBJ stockBitmap = SelectObject(first, bitmap);
    ASSERT_NE(nullptr, stockBitmap);
    // The section already belongs to the first context. The refusal leaves the second context's
    // selection alone.
    EXPECT_EQ(nullptr, SelectObject(second, bitmap));
    EXPECT_NE(nullptr, SelectObject(first, font));
    EXPECT_NE(nullptr, SelectObject(second, font)); // a font may serve many contexts
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(font));
    // Deleting a context frees what it held, without deleting it.
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_FALSE(DeleteObject(font)); // still in the second context
    // Nothing is selected into a deleted context, and nothing that is no object into a live one.
    EXPECT_EQ(nullptr, SelectObject(first, font));
    EXPECT_EQ(nullptr, SelectObject(second, nullptr));
    EXPECT_TRUE(DeleteDC(second));
    // Deleting the first context released the section, while the font had to wait for the second
    // context as well.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(nullptr, SelectObject(nullptr, bitmap));
    EXPECT_EQ(before, gditest::LiveObjects());
}

TEST(GdiObjectTest, OnlyTopDownOrBottomUp32BitSectionsOfSaneSizeAreMade)
{
    struct Case
    {
        const char* name;
        BITMAPINFO info;
        bool made;
    };
    // Sections reach 8192 pixels a side, and no further.
    const Case cases[] = {
        {"top-down", Info(16, -16), true},
        {"bottom-up", Info(16, 16), true},
        {"widest", Info(8192, -1), true},
        {"tallest", Info(1, -8192), true},
        {"tallest bottom-up", Info(1, 8192), true},
        {"24 bits", Info(16, -16, 24), false},
        {"compressed", Info(16, -16, 32, 3), false},
        {"no width", Info(0, -16), false},
        {"negative width", Info(-16, -16), false},
        {"no height", Info(16, 0), false},
        {"too wide", Info(8193, -1), false},
        {"too tall", Info(1, -8193), false},
        {"too tall bottom-up", Info(1, 8193), false},
        {"most negative height", Info(1, INT32_MIN), false},
    };
    const size_t before = gditest::LiveObjects();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A non-null start value shows that a refused creation resets the pointer to null.
        void* bits = reinterpret_cast<void*>(1);
        // The accepted cases succeed with a null context, so a section does not need one to be
        // created.
        const HBITMAP bitmap =
            CreateDIBSection(nullptr, &c.info, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_EQ(c.made, bitmap != nullptr);
        EXPECT_EQ(c.made, bits != nullptr);
        if (bitmap != nullptr)
        {
            const auto* const bytes = static_cast<const uint8_t*>(bits);
            // Looks at the first byte only, as a sample of the zeroed memory a new section starts
            // with.
            EXPECT_EQ(0, bytes[0]);
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
    void* bits = nullptr;
    const BITMAPINFO info = Info(4, 4);
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0));
    // A colour usage other than DIB_RGB_COLORS is refused, although the header itself is valid.
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &info, 1, &bits, nullptr, 0));
    EXPECT_EQ(before, gditest::LiveObjects());
}

TEST(GdiObjectTest, FontCreation)
{
    struct Case
    {
        const char* name;
        // The limit holds for both signs: MAX_FONT_HEIGHT + 1 and -MAX_FONT_HEIGHT - 1 each give
        // no font. A character height gets a taller cell, here 15 pixels for -12.
        int height;
        const char* face;
        LONG cellHeight; // 0: no font
    };
    const Case cases[] = {
        {"cell height", 12, "Arial", 12},
        // The cell of a character height holds the accents and descenders of every glyph.
        {"character height", -12, "Arial", 15},
        {"default height", 0, "Arial", 16},
        {"unknown face", 12, "Nowhere Sans", 12},
        {"no face name", 12, nullptr, 12},
        {"tallest", MAX_FONT_HEIGHT, "Arial", MAX_FONT_HEIGHT},
        {"too tall", MAX_FONT_HEIGHT + 1, "Arial", 0},
        {"too tall character", -MAX_FONT_HEIGHT - 1, "Arial", 0},
    };
    const HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const HFONT font = Font(c.face, c.height);
        ASSERT_EQ(c.cellHeight != 0, font != nullptr);
        if (font == nullptr)
        {
            continue;
        }
        const HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        // The character does not matter, because the extent's height is that of the font's cell.
        EXPECT_TRUE(GetTextExtentPointA(dc, "x", 1, &size));
        EXPECT_EQ(c.cellHeight, size.cy);
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(font));
    }
    DeleteDC(dc);
}

TEST(GdiObjectTest, TheArgumentsThatCountReachTheFont)
{
    struct Case
    {
        const char* name;
        // This field and the next three are passed to CreateFontA; the four after them are the
        // traits the resulting font must show. Bold starts at 600, so 599 stays regular, and a
        // non-zero italic value such as 255 counts as italic.
        int weight;
        DWORD italic;
        DWORD charSet;
        DWORD quality;
        bool bold;
        bool italicGlyphs;
        // RUSSIAN_CHARSET selects the Cyrillic page. The neighbouring value and DEFAULT_CHARSET
        // both fall back to the Western one.
        uint32_t codePage;
        bool antialiased;
    };
    const Case cases[] = {
        {"regular", FW_NORMAL, 0, ANSI_CHARSET, ANTIALIASED_QUALITY, false, false,
         CODE_PAGE_WESTERN, true},
        {"just below bold", 599, 0, ANSI_CHARSET, ANTIALIASED_QUALITY, false, false,
         CODE_PAGE_WESTERN, true},
        {"semi-bold", 600, 0, ANSI_CHARSET, ANTIALIASED_QUALITY, true, false, CODE_PAGE_WESTERN,
         true},
        {"bold", FW_BOLD, 0, ANSI_CHARSET, ANTIALIASED_QUALITY, true, false, CODE_PAGE_WESTERN,
         true},
        {"italic", FW_NORMAL, 1, ANSI_CHARSET, ANTIALIASED_QUALITY, false, true, CODE_PAGE_WESTERN,
         true},
        {"any italic but 0", FW_NORMAL, 255, ANSI_CHARSET, ANTIALIASED_QUALITY, false, true,
         CODE_PAGE_WESTERN, true},
        {"Russian", FW_NORMAL, 0, RUSSIAN_CHARSET, ANTIALIASED_QUALITY, false, false,
         CODE_PAGE_CYRILLIC, true},
        {"default character set", FW_NORMAL, 0, DEFAULT_CHARSET, ANTIALIASED_QUALITY, false, false,
         CODE_PAGE_WESTERN, true},
        {"Russian plus one", FW_NORMAL, 0, RUSSIAN_CHARSET + 1, ANTIALIASED_QUALITY, false, false,
         CODE_PAGE_WESTERN, true},
        {"whole pixels", FW_NORMAL, 0, ANSI_CHARSET, NONANTIALIASED_QUALITY, false, false,
         CODE_PAGE_WESTERN, false},
        {"default quality", FW_NORMAL, 0, ANSI_CHARSET, DEFAULT_QUALITY, false, false,
         CODE_PAGE_WESTERN, true},
        {"bold italic Russian in whole pixels", FW_BOLD, 1, RUSSIAN_CHARSET, NONANTIALIASED_QUALITY,
         true, true, CODE_PAGE_CYRILLIC, false},
    };
    constexpr int HEIGHT = 20;
    constexpr int X = 2;
    constexpr int Y = 3;
    // Ж Ш Я in the Russian character set, Æ Ø ß in the Western one.
    const std::string text = "Hg\xC6\xD8\xDF";
    const HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = Info(SHEET, -SHEET);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, bitmap);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    SetTextColor(dc, WHITE);
    const auto* const pixels = static_cast<const uint8_t*>(bits);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The arguments the layer does not use carry odd values throughout.
        const HFONT font = CreateFontA(HEIGHT, 5, 900, 900, c.weight, c.italic, 1, 1, c.charSet, 7,
                                       7, c.quality, 0xFF, "Arial");
        ASSERT_NE(nullptr, font);
        const HGDIOBJ oldFont = SelectObject(dc, font);
        // The text is drawn without an opaque background, so ink from the previous case would
        // otherwise stay and spoil the comparison.
        std::fill_n(static_cast<uint8_t*>(bits), SHEET * SHEET * 4, 0);
        ASSERT_TRUE(ExtTextOutA(dc, X, Y, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                                nullptr));
        SelectObject(dc, oldFont);
        EXPECT_TRUE(DeleteObject(font));

        // A reference font is opened with the expected traits directly, bypassing CreateFontA. If
        // an argument were mapped wrongly, the two drawings would differ.
        const auto expected = GdiFont::Open(
            GdiFontRequest{"Arial", HEIGHT, c.bold, c.italicGlyphs, c.codePage, c.antialiased});
        ASSERT_NE(nullptr, expected);
        std::vector<uint8_t> drawn(SHEET * SHEET * 4, 0);
        const GdiSurface surface{drawn.data(), SHEET, SHEET, true};
        // Repeats by hand what ExtTextOutA does for a string: draw at the pen, then move on by the
        // glyph's advance.
        int pen = X;
        for (const char byte : text)
        {
            // The cast matters where char is signed: 0xC6 would otherwise arrive as a negative
            // number instead of 198.
            expected->Draw(static_cast<uint8_t>(byte), pen, Y, WHITE, surface);
            pen += expected->Advance(static_cast<uint8_t>(byte));
        }
        EXPECT_EQ(drawn, std::vector<uint8_t>(pixels, pixels + drawn.size()));
    }
    // The section must leave the context first, or DeleteObject would refuse it.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
