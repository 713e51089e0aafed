/*
 * Opens faces through the system's fontconfig and checks their metrics and the pixels they draw
 * into small surfaces in memory. The usual path is a request, GdiFont::Open, then Advance or Draw,
 * with the blue bytes read back as the glyph's coverage. Some tests take a TrueType file apart
 * into tables, change or rename it, write it to a temporary folder and offer it to fontconfig.
 * Those offers sit in a configuration shared by the whole process, so an OfferedFaces object has
 * to live in each such test to withdraw them. Expected sizes rest on installed faces such as
 * Liberation Sans.
 */
#include "gdi/GdiFont.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gdi/GdiCodePage.h"
#include "support/StoredText.h"
#include "support/TestFiles.h"

namespace
{
// White over a black surface: each colour byte then equals the glyph's coverage of that pixel, 0
// to 255, which is why the tests can read one channel only.
constexpr COLORREF TEXT_COLOUR = 0x00FFFFFF;

GdiFontRequest Request(const char* face, int height, bool bold = false, bool italic = false,
                       uint32_t codePage = CODE_PAGE_WESTERN, bool antialiased = true)
{
    return GdiFontRequest{face, height, bold, italic, codePage, antialiased};
}

std::vector<int> Advances(const GdiFont& font)
{
    std::vector<int> advances;
    for (int byte = 0; byte < 256; ++byte)
    {
        advances.push_back(font.Advance(static_cast<uint8_t>(byte)));
    }
    return advances;
}

// The bare sum of the advances, the same steps DrawLine takes, so a surface sized by it has room
// for the whole text.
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
    // Sixteen pixels of four bytes on each side of the image.
    static constexpr size_t GUARD = 64;
    static constexpr uint8_t GUARD_BYTE = 0xA5;

    // The pixels start as zero, that is black. The width is widened to size_t before multiplying,
    // so the byte count is not computed in int.
    GuardedSurface(int width_, int height_, bool topDown_ = true)
        : width(width_), height(height_), topDown(topDown_),
          bytes(GUARD * 2 + static_cast<size_t>(width_) * height_ * 4, 0)
    {
        std::fill(bytes.begin(), bytes.begin() + GUARD, GUARD_BYTE);
        std::fill(bytes.end() - GUARD, bytes.end(), GUARD_BYTE);
    }

    // Points into this object's own bytes, so it must not be used after the object is gone or its
    // vector has changed size.
    GdiSurface Surface() { return GdiSurface{bytes.data() + GUARD, width, height, topDown}; }
    // Takes y from the top whichever way the rows lie: in a bottom-up surface of height 32, y 0 is
    // row 31 in memory. For a top-down surface 24 wide, pixel (2, 1) starts at byte 64 + (24 + 2)
    // * 4 = 168. The coordinates are not checked and must lie inside the image.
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
    // Counts pixels with any ink at all, however faint.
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
    // The fixed size makes results of different fonts comparable byte for byte, and code that
    // works out rows and columns from an index relies on the width of 32. Starting at (2, 2)
    // leaves two pixels for ink that strays left or up.
    GuardedSurface surface(32, 32);
    font.Draw(byte, 2, 2, TEXT_COLOUR, surface.Surface());
    return surface.Blue();
}

// The text drawn along one line from the top-left corner of a surface room enough for it.
std::vector<uint8_t> DrawLine(const GdiFont& font, const std::string& text)
{
    const int height = font.CellHeight();
    // One cell height of extra width catches ink of the last letter that leans past its advance.
    // The size follows the font's metrics, so two results can only be equal when width and cell
    // height agree too.
    GuardedSurface surface(Width(font, text) + height, 2 * height);
    int x = 0;
    for (const char c : text)
    {
        font.Draw(static_cast<uint8_t>(c), x, 0, TEXT_COLOUR, surface.Surface());
        x += font.Advance(static_cast<uint8_t>(c));
    }
    return surface.Blue();
}

// The file fontconfig offers for the family.
std::string FaceFile(const char* family)
{
    // The name may carry properties after a colon, as in "Liberation Sans:style=Bold", so one
    // helper finds the styled files as well.
    FcPattern* const pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // FcFontMatch expects a pattern that has been through both substitutions, first the
    // configuration's rules and then the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This gives the closest face, not necessarily the one named: a family that is not installed
    // still yields some file.
    FcPattern* const found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    FcChar8* name = nullptr;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &name) == FcResultMatch)
    {
        // The name belongs to the found pattern, so it is copied before that pattern is destroyed.
        file = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(found);
    return file;
}

// Reads up to four bytes, most significant first: 01 02 gives 0x0102. Reading past the end throws
// through at(), so a cut font file stops the test and yields no made-up value.
uint32_t BigEndian(const std::string& bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
    {
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    }
    return value;
}

void PutBigEndian(std::string& bytes, size_t at, size_t size, uint32_t value)
{
    // Fills from the last byte backwards while the value shifts down: 0x0409 in two bytes puts 09
    // second, then 04 first. Bits beyond the size are dropped.
    for (size_t i = size; i-- > 0; value >>= 8)
    {
        bytes.at(at + i) = static_cast<char>(value & 0xFF);
    }
}

void AppendBigEndian(std::string& bytes, size_t size, uint32_t value)
{
    // Makes room first, because PutBigEndian only overwrites bytes that exist.
    bytes.append(size, '\0');
    PutBigEndian(bytes, bytes.size() - size, size, value);
}

// The tables of a TrueType file by tag.
using FontTables = std::map<std::string, std::string>;

// Expects a file of a single face. The table checksums are not kept, since WriteFont works them
// out again.
FontTables ReadTables(const std::string& font)
{
    // A header of 12 bytes comes first, with the table count at byte 4, then one record of 16
    // bytes per table: tag, checksum, offset and length, four bytes each. Offsets count from the
    // start of the file.
    constexpr size_t DIRECTORY = 12;
    constexpr size_t RECORD = 16;
    FontTables tables;
    const uint32_t count = BigEndian(font, 4, 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t record = DIRECTORY + i * RECORD;
        tables[font.substr(record, 4)] =
            font.substr(BigEndian(font, record + 8, 4), BigEndian(font, record + 12, 4));
    }
    return tables;
}

// A TrueType file of the tables, each on a four-byte boundary as the format asks.
std::string WriteFont(const FontTables& tables)
{
    const auto count = static_cast<uint32_t>(tables.size());
    uint32_t power = 1;
    uint32_t exponent = 0;
    // Finds the largest power of two not above the count, for the header's search fields. With 10
    // tables, power is 8 and exponent 3, and the fields become 128, 3 and 160 - 128 = 32.
    while (power * 2 <= count)
    {
        power *= 2;
        ++exponent;
    }
    std::string font;
    AppendBigEndian(font, 4, 0x00010000);
    AppendBigEndian(font, 2, count);
    AppendBigEndian(font, 2, power * 16);
    AppendBigEndian(font, 2, exponent);
    AppendBigEndian(font, 2, count * 16 - power * 16);
    std::string data;
    // The table data starts behind the header and all the records, so offsets can be written
    // before the data is joined on.
    size_t offset = 12 + 16 * tables.size();
    // The map hands the tables out sorted by tag, the order the format wants for its records.
    for (const auto& [tag, table] : tables)
    {
        std::string padded = table;
        // Rounds up to a multiple of four: 54 bytes become 57 / 4 * 4 = 56.
        padded.resize((table.size() + 3) / 4 * 4, '\0');
        uint32_t sum = 0;
        for (size_t at = 0; at < padded.size(); at += 4)
        {
            // The sum is meant to wrap at 32 bits; the format defines the checksum that way.
            sum += BigEndian(padded, at, 4);
        }
        font += tag;
        AppendBigEndian(font, 4, sum);
        AppendBigEndian(font, 4, static_cast<uint32_t>(offset + data.size()));
        // The length is that of the table without its padding, while the offset above counts the
        // padded data.
        AppendBigEndian(font, 4, static_cast<uint32_t>(table.size()));
        data += padded;
    }
    return font + data;
}

// A name table of Windows names in UTF-16 that gives the face the family, in its regular style.
std::string NameTable(const std::string& family)
{
    struct Name
    {
        uint32_t id;
        std::string text;
    };
    // Family, style, full name and PostScript name, in the order of their ids as the format asks.
    const Name names[] = {{1, family}, {2, "Regular"}, {4, family}, {6, "QelFixture"}};
    constexpr uint32_t PLATFORM_WINDOWS = 3;
    constexpr uint32_t ENCODING_UNICODE = 1;
    constexpr uint32_t LANGUAGE_ENGLISH = 0x409;
    const auto count = static_cast<uint32_t>(std::size(names));
    std::string table;
    AppendBigEndian(table, 2, 0);
    AppendBigEndian(table, 2, count);
    // Where the strings begin: behind a header of 6 bytes and 12 bytes per record, so at 54 for
    // the four names.
    AppendBigEndian(table, 2, 6 + 12 * count);
    std::string strings;
    for (const Name& name : names)
    {
        AppendBigEndian(table, 2, PLATFORM_WINDOWS);
        AppendBigEndian(table, 2, ENCODING_UNICODE);
        AppendBigEndian(table, 2, LANGUAGE_ENGLISH);
        AppendBigEndian(table, 2, name.id);
        // Length and offset are in bytes, two for each character, and the offset counts from the
        // start of the strings, not of the table.
        AppendBigEndian(table, 2, static_cast<uint32_t>(name.text.size() * 2));
        AppendBigEndian(table, 2, static_cast<uint32_t>(strings.size()));
        for (const char c : name.text)
        {
            // Each byte becomes one UTF-16 unit, which is right for the plain ASCII names used
            // here but would not be for UTF-8 text beyond it.
            AppendBigEndian(strings, 2, static_cast<uint8_t>(c));
        }
    }
    return table + strings;
}

// Writes the tables, named as the family, into the folder and offers the face to fontconfig beside
// the system's until the offers are withdrawn; answers the file's path.
// Withdraws every face offered to fontconfig when it goes, also when a test stops early.
struct OfferedFaces
{
    OfferedFaces() = default;
    // A copy going out of scope would withdraw the faces while the test still needs them.
    OfferedFaces(const OfferedFaces&) = delete;
    OfferedFaces& operator=(const OfferedFaces&) = delete;
    // Drops all application faces of fontconfig's current configuration at once, not just those of
    // one call.
    ~OfferedFaces() { FcConfigAppFontClear(nullptr); }
};

// Takes the tables by value, so the caller's name table stays as it was. A refused offer is
// recorded as a failure but the path is still returned, so callers check the family of the font
// they open.
std::string OfferFace(const TempFolder& folder, FontTables tables, const std::string& family)
{
    tables["name"] = NameTable(family);
    const std::string file = folder / (family + ".ttf");
    WriteBytes(file, WriteFont(tables));
    EXPECT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())));
    return file;
}
} // namespace

TEST(GdiFontTest, WindowsFacesMapToFreeFacesWithTheirMetrics)
{
    struct Case
    {
        const char* face;
        // As in GDI, a positive height asks for the whole cell and a negative one for the
        // character height alone. So Arial at 12 has a cell of 12, while -12 gives a cell of 15.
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
        // Starts at the space, leaving out control characters, but takes in bytes Western leaves
        // undefined, such as 0x81: they need a positive advance too.
        for (int byte = 32; byte < 256; ++byte)
        {
            const auto b = static_cast<uint8_t>(byte);
            EXPECT_EQ(first->Advance(b), second->Advance(b)) << byte;
            EXPECT_GT(first->Advance(b), 0) << byte;
            EXPECT_LE(first->Advance(b), 2 * height) << byte;
        }
        EXPECT_LT(Width(*first, "iiii"), Width(*first, "WWWW"));
        // Two separate openings must give the same picture, not only the same widths.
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
        // Bold may widen the text but must not change the line height.
        EXPECT_EQ(regular->CellHeight(), bold->CellHeight());
    }
}

TEST(GdiFontTest, UnknownFaceFallsBackToTheDefaultFace)
{
    const auto font = GdiFont::Open(Request("No Such Face Anywhere", 14));
    ASSERT_NE(nullptr, font);
    // Which face stands in depends on the system, so only some name is asked for, not a particular
    // one.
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
        // More than a few pixels, so a blank cell or a speck does not pass for a letter.
        EXPECT_GT(covered(letter), 20);
        EXPECT_NE(DrawOne(*western, byte), letter);
    }
    // Two different letters must differ in ink. If the face lacked Cyrillic and drew one
    // placeholder for both, they would be equal.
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

// A face that has only its regular style makes bold and italic from the regular glyphs: bold
// inks more, italic leans its top to the right. A face that has the style is drawn as it is.
TEST(GdiFontTest, StylesAFaceLacksAreMadeFromItsRegularGlyphs)
{
    TempFolder folder;
    // Declared after the folder and so destroyed before it: the offers are withdrawn first, and
    // only then does the folder object go.
    const OfferedFaces offered;
    const std::string family = "Qel Fixture Sans Plain";
    // Under a new family name the regular face has no bold or italic beside it, which forces the
    // styles to be made.
    OfferFace(folder, ReadTables(ReadBytes(FaceFile("Liberation Sans"))), family);
    // The ink of the H's cell (32 x 32 pixels): in all, and the mean column of the top and the
    // bottom third of its inked rows.
    struct Ink
    {
        double total = 0, top = 0, bottom = 0;
    };
    const auto measure = [&](const std::string& face, bool bold, bool italic)
    {
        const auto font = GdiFont::Open(Request(face.c_str(), 20, bold, italic));
        EXPECT_NE(nullptr, font);
        Ink ink;
        if (font == nullptr)
        {
            return ink;
        }
        EXPECT_EQ(face, font->Family());
        const std::vector<uint8_t> cell = DrawOne(*font, 'H');
        // Starts above any possible row, so the first inked pixel lowers it.
        size_t first = cell.size();
        size_t last = 0;
        for (size_t i = 0; i < cell.size(); ++i)
        {
            ink.total += cell[i];
            if (cell[i] != 0)
            {
                first = std::min(first, i / 32);
                last = i / 32;
            }
        }
        // With ink in rows 5 to 18, third is 14 / 3 = 4: the top part is rows 5 to 8 and the
        // bottom part rows 15 to 18. In an empty cell first is still 1024 and last is 0; the min
        // keeps the unsigned subtraction from wrapping.
        const size_t third = (last + 1 - std::min(first, last)) / 3;
        double weights[2] = {0, 0};
        double columns[2] = {0, 0};
        for (size_t i = 0; i < cell.size(); ++i)
        {
            const size_t row = i / 32;
            // The middle rows get -1 and count for neither part.
            const int part = row < first + third ? 0 : (row > last - third ? 1 : -1);
            if (part >= 0)
            {
                weights[part] += cell[i];
                // Columns are weighted by coverage, so a lean shows in fractions of a pixel: 255
                // in column 4 and 85 in column 5 average to 4.25.
                columns[part] += cell[i] * static_cast<double>(i % 32);
            }
        }
        ink.top = weights[0] > 0 ? columns[0] / weights[0] : 0;
        ink.bottom = weights[1] > 0 ? columns[1] / weights[1] : 0;
        return ink;
    };
    const Ink regular = measure(family, false, false);
    ASSERT_GT(regular.total, 0);
    // An upright H has its ink centred alike at top and bottom. Without this the lean measured
    // below would mean nothing.
    EXPECT_NEAR(regular.top, regular.bottom, 0.5);
    const struct
    {
        const char* name;
        bool bold, italic;
        const char* style; // the system's face of that style
    } cases[] = {{"bold", true, false, "Liberation Sans:style=Bold"},
                 {"italic", false, true, "Liberation Sans:style=Italic"},
                 {"bold italic", true, true, "Liberation Sans:style=Bold Italic"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ink styled = measure(family, c.bold, c.italic);
        // A face that has the style draws its own glyphs as they are: exactly what a copy of
        // that face, offered as a family of its own and asked for plainly, draws.
        const std::string copy = family + " " + c.name;
        OfferFace(folder, ReadTables(ReadBytes(FaceFile(c.style))), copy);
        const auto own = GdiFont::Open(Request("Liberation Sans", 20, c.bold, c.italic));
        const auto plain = GdiFont::Open(Request(copy.c_str(), 20));
        ASSERT_NE(nullptr, own);
        ASSERT_NE(nullptr, plain);
        // Makes sure the copy itself was opened; a fallback face would make the comparison below
        // worthless.
        ASSERT_EQ(copy, plain->Family());
        EXPECT_EQ(DrawLine(*plain, "Hg|Q$j@"), DrawLine(*own, "Hg|Q$j@"));
        if (c.bold)
        {
            // Made bold has to add at least 15 percent of ink, whereas slanting alone only moves
            // it and may change the total by a tenth at most.
            EXPECT_GT(styled.total, regular.total * 1.15);
        }
        else
        {
            EXPECT_NEAR(styled.total, regular.total, regular.total * 0.1);
        }
        // Checked both ways: the italic cases must lean by more than 1.5 pixels and the merely
        // bold one must not.
        EXPECT_EQ(c.italic, styled.top - styled.bottom > 1.5)
            << "top " << styled.top << ", bottom " << styled.bottom;
    }
}

// Every glyph of a table of faces, heights, styles and code pages, with the cell height and every
// advance, compared with the text kept for them: a line per font, its glyphs' coverage as one
// digest per sixteen characters (each drawn alone, with room around its cell for stray ink).
TEST(GdiFontTest, EveryGlyphOfATableOfFontsIsTheKeptOne)
{
    const char* const faces[] = {"Arial", "Tahoma", "Times New Roman", "Courier New"};
    const int heights[] = {11, -20};
    const struct
    {
        const char* name;
        bool bold, italic;
        uint32_t codePage;
        bool antialiased;
    } styles[] = {{"regular", false, false, CODE_PAGE_WESTERN, true},
                  {"bold", true, false, CODE_PAGE_WESTERN, true},
                  {"bold italic", true, true, CODE_PAGE_WESTERN, true},
                  {"cyrillic", false, false, CODE_PAGE_CYRILLIC, true},
                  {"whole pixels", false, true, CODE_PAGE_CYRILLIC, false}};
    std::string text;
    for (const char* const face : faces)
    {
        for (const int height : heights)
        {
            for (const auto& style : styles)
            {
                const auto font = GdiFont::Open(Request(face, height, style.bold, style.italic,
                                                        style.codePage, style.antialiased));
                ASSERT_NE(nullptr, font) << face << " " << height << " " << style.name;
                const int cell = font->CellHeight();
                text += std::string(face) + " " + std::to_string(height) + " " + style.name + ": " +
                        font->Family() + ", cell " + std::to_string(cell) + "\n  advances";
                for (int byte = 32; byte < 256; ++byte)
                {
                    text += " " + std::to_string(font->Advance(static_cast<uint8_t>(byte)));
                }
                text += "\n  glyphs";
                // The digest begins again from this value for every sixteen characters, so a
                // changed glyph alters only the digest of its own group and points to where to
                // look.
                uint32_t digest = 2166136261u;
                for (int byte = 32; byte < 256; ++byte)
                {
                    const uint8_t c = static_cast<uint8_t>(byte);
                    // The cell is drawn at (cell, cell), which leaves one cell height free on all
                    // four sides.
                    GuardedSurface surface(font->Advance(c) + 2 * cell, 3 * cell);
                    font->Draw(c, cell, cell, TEXT_COLOUR, surface.Surface());
                    for (const uint8_t coverage : surface.Blue())
                    {
                        // Each step depends on the ones before it, so moved ink changes the digest
                        // as well as added ink. The product wraps at 32 bits by design.
                        digest = (digest ^ coverage) * 16777619u;
                    }
                    // True for 47, 63 and so on up to 255, which makes 14 digests a font and
                    // leaves none unfinished at the end.
                    if (byte % 16 == 15)
                    {
                        char hex[12];
                        std::snprintf(hex, sizeof hex, " %08x", digest);
                        text += hex;
                        digest = 2166136261u;
                    }
                }
                text += "\n";
            }
        }
    }
    // Compared once, after all fonts are through. A font that does not open ends the test earlier,
    // so a partial text is not compared.
    ExpectStoredText("GdiGlyphs", text);
}

TEST(GdiFontTest, CoverageIsAntiAliasedUnlessWholePixelsAreAsked)
{
    const auto smooth = GdiFont::Open(Request("Arial", 20));
    const auto sharp = GdiFont::Open(Request("Arial", 20, false, false, CODE_PAGE_WESTERN, false));
    ASSERT_NE(nullptr, smooth);
    ASSERT_NE(nullptr, sharp);
    // Counts the pixels that are neither empty nor full.
    const auto partial = [](const std::vector<uint8_t>& blue) {
        return std::count_if(blue.begin(), blue.end(),
                             [](uint8_t b) { return b != 0 && b != 255; });
    };
    const std::vector<uint8_t> smoothO = DrawOne(*smooth, 'O');
    const std::vector<uint8_t> sharpO = DrawOne(*sharp, 'O');
    EXPECT_GT(partial(smoothO), 0);
    EXPECT_EQ(0, partial(sharpO));
    // Without some full pixels, a glyph that drew nothing would also have no partial ones and
    // pass.
    EXPECT_GT(std::count(sharpO.begin(), sharpO.end(), 255), 0);
}

TEST(GdiFontTest, DrawsInTheTextColourOverWhatIsThere)
{
    // Blue, green, red and the fourth byte of what is there, and the text's colour over it.
    constexpr uint8_t UNDER[4] = {0x10, 0xE0, 0x30, 0x77};
    constexpr uint8_t TEXT[4] = {0x33, 0x66, 0x99, 0};
    // COLORREF keeps blue in the high byte and red in the low one, while the pixels start with
    // blue: 33 66 99 here becomes 0x00336699.
    const COLORREF colour = TEXT[0] << 16 | TEXT[1] << 8 | TEXT[2];
    for (const bool antialiased : {true, false})
    {
        SCOPED_TRACE(antialiased ? "anti-aliased" : "whole pixels");
        const auto font =
            GdiFont::Open(Request("Arial", 20, false, false, CODE_PAGE_WESTERN, antialiased));
        ASSERT_NE(nullptr, font);
        // The glyphs' coverage, white drawn over black.
        GuardedSurface coverage(24, 24);
        // Drawn at the same place as the coloured glyph below, so both surfaces can be compared
        // pixel by pixel.
        font->Draw('H', 2, 0, TEXT_COLOUR, coverage.Surface());
        GuardedSurface surface(24, 24);
        for (int y = 0; y < surface.height; ++y)
        {
            for (int x = 0; x < surface.width; ++x)
            {
                std::copy_n(UNDER, 4, const_cast<uint8_t*>(surface.Pixel(x, y)));
            }
        }
        font->Draw('H', 2, 0, colour, surface.Surface());
        size_t full = 0;
        size_t partial = 0;
        for (int y = 0; y < surface.height; ++y)
        {
            for (int x = 0; x < surface.width; ++x)
            {
                SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
                const int covered = coverage.Pixel(x, y)[0];
                const uint8_t* const pixel = surface.Pixel(x, y);
                if (covered == 0)
                {
                    // Where the glyph has no coverage all four bytes stay, the fourth one at 0x77
                    // included.
                    EXPECT_TRUE(std::equal(UNDER, UNDER + 4, pixel));
                    continue;
                }
                (covered == 255 ? full : partial)++;
                // A pixel the glyph touches gets a fourth byte of 0, whatever was there.
                EXPECT_EQ(0, pixel[3]);
                // Each channel moves from what was there toward the text's colour by the share
                // of the pixel the glyph covers, to the nearest level.
                for (int channel = 0; channel < 3; ++channel)
                {
                    const double share = covered / 255.0;
                    // With a coverage of 128, blue goes from 16 toward 51 by 0.502 of the way, to
                    // 33.57, and the pixel must hold 34. The tolerance of 0.5 admits the nearest
                    // level only.
                    const double expected =
                        UNDER[channel] + (TEXT[channel] - UNDER[channel]) * share;
                    EXPECT_NEAR(expected, pixel[channel], 0.5) << "channel " << channel;
                }
            }
        }
        EXPECT_GT(full, 10u);
        // Partly covered pixels must appear exactly when smoothing was asked for.
        EXPECT_EQ(antialiased, partial > 0);
    }
}

TEST(GdiFontTest, GlyphsAreCutAtTheSurfaceEdges)
{
    // A height of 40 on a surface of 24 makes the glyph larger than the surface, so one drawing
    // can cross several edges.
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
    // Both row orders are tried, since the way from a line to its place in memory differs between
    // them.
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
    // The guards alone would also stay whole if glyphs crossing an edge were not drawn at all, so
    // a cut glyph must still leave ink.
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
    // Blue() reads from the top in both cases, so equal results mean the same picture. An F is not
    // the same upside down, so a missing flip would show.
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
                // With positive heights the cell is exactly the height asked for, and the bounds
                // below count on it.
                ASSERT_EQ(height, cell);
                // Room of a whole cell above and below it, where no ink may fall.
                for (int byte = 32; byte < 256; ++byte)
                {
                    GuardedSurface surface(3 * height, 3 * height);
                    font->Draw(static_cast<uint8_t>(byte), height, cell, TEXT_COLOUR,
                               surface.Surface());
                    // Start values for no ink yet. A blank such as the space leaves bottom at -1
                    // and is passed over below.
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
                        // The glyph is drawn with its top at row cell, so for a height of 12 its
                        // ink must stay within rows 12 to 23. Ink to the left or right is not
                        // judged here.
                        EXPECT_GE(top, cell) << "byte " << byte;
                        EXPECT_LT(bottom, 2 * cell) << "byte " << byte;
                    }
                }
            }
        }
    }
}

TEST(GdiFontTest, AFaceHasOneSizeWhicheverCodePageItReads)
{
    // A text mixing letters of both code pages, such as a list of players' names, lines up only
    // when the face keeps one cell and one baseline for both.
    const std::string ascii = "Hg|Q$j@";
    for (const char* face : {"Arial", "Tahoma", "Times New Roman", "Courier New"})
    {
        for (const int height : {-20, -12, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 28, 32, 40})
        {
            for (const bool bold : {false, true})
            {
                SCOPED_TRACE(std::string(face) + " " + std::to_string(height) +
                             (bold ? " bold" : ""));
                const auto western =
                    GdiFont::Open(Request(face, height, bold, false, CODE_PAGE_WESTERN));
                const auto cyrillic =
                    GdiFont::Open(Request(face, height, bold, false, CODE_PAGE_CYRILLIC));
                ASSERT_NE(nullptr, western);
                ASSERT_NE(nullptr, cyrillic);
                EXPECT_EQ(western->CellHeight(), cyrillic->CellHeight());
                // Compares whole surfaces, so advances, baseline and glyph shapes all have to
                // agree.
                EXPECT_EQ(DrawLine(*western, ascii), DrawLine(*cyrillic, ascii));
            }
        }
    }
}

TEST(GdiFontTest, FacesWithoutWindowsMetricsTakeTheHorizontalHeaders)
{
    // Liberation Sans gives its cell twice, as the Windows metrics of its OS/2 table and as the
    // ascender and descender of its horizontal header; copies of it that keep only one of the two
    // must come out at the same size as the face itself.
    const std::string original = ReadBytes(FaceFile("Liberation Sans"));
    ASSERT_FALSE(original.empty());
    // Byte offsets of two-byte fields within their tables: the Windows ascent and descent in OS/2,
    // the ascender and descender in hhea.
    constexpr size_t WIN_ASCENT = 74;
    constexpr size_t WIN_DESCENT = 76;
    constexpr size_t HEADER_ASCENDER = 4;
    constexpr size_t HEADER_DESCENDER = 6;
    struct Case
    {
        const char* name;
        // Changes the tables in place, before they are written out as a new font.
        std::function<void(FontTables&)> edit;
    };
    const Case cases[] = {
        {"no OS/2 table", [](FontTables& tables) { tables.erase("OS/2"); }},
        {"Windows metrics of zero",
         [](FontTables& tables)
         {
             PutBigEndian(tables.at("OS/2"), WIN_ASCENT, 2, 0);
             PutBigEndian(tables.at("OS/2"), WIN_DESCENT, 2, 0);
         }},
        {"a horizontal header of zero",
         [](FontTables& tables)
         {
             PutBigEndian(tables.at("hhea"), HEADER_ASCENDER, 2, 0);
             PutBigEndian(tables.at("hhea"), HEADER_DESCENDER, 2, 0);
         }},
    };
    const std::string text = "Hg|Q$j@";
    TempFolder folder;
    const OfferedFaces offered;
    int made = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read anew for each case, so one edit does not carry over into the next.
        FontTables tables = ReadTables(original);
        // If the face had no OS/2 table, erasing it would change nothing and the first case would
        // prove nothing.
        ASSERT_EQ(1u, tables.count("OS/2"));
        c.edit(tables);
        // The offers of earlier cases stay in force until the test ends, so each copy needs a
        // family name of its own to be found for certain.
        const std::string family = "Qel Fixture Sans " + std::to_string(++made);
        OfferFace(folder, tables, family);
        for (const int height : {12, 20, 31, -16})
        {
            SCOPED_TRACE(height);
            // Arial is answered by Liberation Sans, the very face the copies are made from.
            const auto expected = GdiFont::Open(Request("Arial", height));
            const auto copy = GdiFont::Open(Request(family.c_str(), height));
            ASSERT_NE(nullptr, expected);
            ASSERT_NE(nullptr, copy);
            // A copy that could not be used might be replaced by another face, so the family is
            // checked before sizes are compared.
            ASSERT_EQ(family, copy->Family());
            EXPECT_EQ(expected->CellHeight(), copy->CellHeight());
            EXPECT_EQ(Advances(*expected), Advances(*copy));
            EXPECT_EQ(DrawLine(*expected, text), DrawLine(*copy, text));
        }
    }
}

TEST(GdiFontTest, ClosingAFontGivesBackItsFace)
{
    // An open face keeps its file mapped; a game that makes fonts for each screen would otherwise
    // run out of address space and descriptors.
    const auto mappings = []
    {
        // Linux lists the mappings of the process here, one per line, with the path of the mapped
        // file.
        std::ifstream maps("/proc/self/maps");
        const std::string file = FaceFile("Liberation Sans");
        int count = 0;
        for (std::string line; std::getline(maps, line);)
        {
            // The comparison adds 1 for a line that names the face's file and 0 otherwise.
            count += line.find(file) != std::string::npos;
        }
        return count;
    };
    // Taken as a starting point because something else in the process may already have the file
    // mapped.
    const int before = mappings();
    {
        const auto regular = GdiFont::Open(Request("Arial", 12));
        const auto cyrillic = GdiFont::Open(Request("Arial", 30, false, false, CODE_PAGE_CYRILLIC));
        ASSERT_NE(nullptr, regular);
        ASSERT_NE(nullptr, cyrillic);
        // Each open font holds a mapping of its own, even though both come from the same file.
        EXPECT_EQ(before + 2, mappings());
    }
    // The fonts went with the block above, so their mappings must be gone by now.
    EXPECT_EQ(before, mappings());
}

TEST(GdiFontTest, AFaceFileGoneSinceItWasListedOpensNoFont)
{
    TempFolder folder;
    const OfferedFaces offered;
    const std::string family = "Qel Gone Sans";
    const std::string file =
        OfferFace(folder, ReadTables(ReadBytes(FaceFile("Liberation Sans"))), family);
    // Opening it once while the file exists shows that fontconfig lists the family; otherwise the
    // null below could have another cause.
    const auto listed = GdiFont::Open(Request(family.c_str(), 12));
    ASSERT_NE(nullptr, listed);
    EXPECT_EQ(family, listed->Family());
    // Only the file goes. The offer stands, so fontconfig still answers with the path of a file
    // that is no longer there.
    std::filesystem::remove(file);
    // The result must be null and not some other face, unlike the case of a name that fontconfig
    // does not know.
    EXPECT_EQ(nullptr, GdiFont::Open(Request(family.c_str(), 12)));
}
