#include "gdi/GdiFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "gdi/GdiCodePage.h"

namespace
{
// The height of a font created with height 0.
constexpr int DEFAULT_CELL_HEIGHT = 16;
constexpr int COVERAGE_FULL = 255;
constexpr int FIXED_ONE = 64; // 26.6 fixed point
// At this resolution a point is a pixel.
constexpr FT_UInt POINTS_PER_INCH = 72;
// The em shrinks by a quarter pixel until the glyphs fit their cell.
constexpr FT_F26Dot6 EM_STEP = FIXED_ONE / 4;

struct FaceAlias
{
    const char* windows;
    const char* free;
};

// Free faces drawn to the metrics of the Windows faces the game names; the sans faces without a
// metric twin take the widest free sans face, whose widths come closest.
constexpr FaceAlias FACE_ALIASES[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
};

std::string FreeFamily(const std::string& face)
{
    for (const FaceAlias& alias : FACE_ALIASES)
    {
        if (strcasecmp(alias.windows, face.c_str()) == 0)
        {
            return alias.free;
        }
    }
    return face;
}

// One FreeType library for the process, made on first use and kept: faces are opened rarely and
// live as long as their fonts.
FT_Library Library()
{
    static FT_Library library = []
    {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Whole pixels at or below a 26.6 value.
FT_Pos FloorPixels(FT_Pos value)
{
    return (value >= 0 ? value : value - (FIXED_ONE - 1)) / FIXED_ONE;
}

int RoundToInt(double value)
{
    return static_cast<int>(std::lround(value));
}

struct Match
{
    std::string file;
    int index = 0;
    std::string family;
    bool hasBold = false;
    bool hasItalic = false;
};

// The face fontconfig offers for the family and style; false when it offers none.
bool FindFace(const std::string& family, bool bold, bool italic, Match& match)
{
    if (!FcInit())
    {
        return false;
    }
    FcPattern* const pattern = FcPatternCreate();
    if (pattern == nullptr)
    {
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* const found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr)
    {
        return false;
    }
    FcChar8* file = nullptr;
    FcChar8* foundFamily = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    if (ok)
    {
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
        if (FcPatternGetString(found, FC_FAMILY, 0, &foundFamily) == FcResultMatch)
        {
            match.family = reinterpret_cast<const char*>(foundFamily);
        }
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        // Fontconfig's own rules may report a style the face lacks, one it would only make up
        // (an embolden flag, a sheared matrix) for its callers to draw: here it is drawn from the
        // regular glyphs too.
        FcBool embolden = FcFalse;
        FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
        FcMatrix* matrix = nullptr;
        const bool sheared =
            FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0.0;
        match.hasBold = weight >= FC_WEIGHT_DEMIBOLD && embolden != FcTrue;
        match.hasItalic = slant != FC_SLANT_ROMAN && !sheared;
    }
    FcPatternDestroy(found);
    return ok;
}

// Ascent and descent of the face's cell in font units: the Windows metrics of the OS/2 table,
// else the horizontal header's.
void CellUnits(FT_Face face, int& ascent, int& descent)
{
    const auto* const os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0)
    {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
        return;
    }
    ascent = face->ascender;
    descent = -face->descender;
}

// The row r (0 = top) of a FreeType bitmap, whichever way its rows flow.
const uint8_t* BitmapRow(const FT_Bitmap& bitmap, unsigned r)
{
    const int pitch = bitmap.pitch;
    const unsigned stored = pitch >= 0 ? r : bitmap.rows - 1 - r;
    return bitmap.buffer + static_cast<ptrdiff_t>(stored) * std::abs(pitch);
}

uint8_t Blend(uint8_t under, uint8_t over, int coverage)
{
    return static_cast<uint8_t>(
        (over * coverage + under * (COVERAGE_FULL - coverage) + COVERAGE_FULL / 2) / COVERAGE_FULL);
}
} // namespace

struct GdiFont::Face
{
    FT_Face ft = nullptr;
    bool emboldenGlyphs = false;
    bool slantGlyphs = false;
    bool antialiased = true;
    uint32_t codePage = CODE_PAGE_WESTERN;

    ~Face()
    {
        if (ft != nullptr)
        {
            FT_Done_Face(ft);
        }
    }
};

std::unique_ptr<GdiFont> GdiFont::Open(const GdiFontRequest& request)
{
    FT_Library const library = Library();
    Match match;
    if (library == nullptr ||
        !FindFace(FreeFamily(request.face), request.bold, request.italic, match))
    {
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    if (FT_New_Face(library, match.file.c_str(), match.index, &face->ft) != 0)
    {
        face->ft = nullptr;
        return nullptr;
    }
    FT_Face const ft = face->ft;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0)
    {
        return nullptr;
    }
    int ascentUnits = 0;
    int descentUnits = 0;
    CellUnits(ft, ascentUnits, descentUnits);
    const double cellUnits = ascentUnits + descentUnits;
    if (cellUnits <= 0)
    {
        return nullptr;
    }
    // Pixels per em across are whole, as before, which keeps the widths of the faces stood in
    // for. A cell height asked for is kept exactly: the em upward starts as the cell's share of the
    // face's ascent and descent and is made smaller a quarter pixel at a time while any glyph of
    // either code page would ink outside the cell (hinting and the rasteriser's whole rows lift
    // accents and drop descenders past the face's own metrics).
    const int height = request.height == 0 ? DEFAULT_CELL_HEIGHT : request.height;
    const double unitsPerEm = ft->units_per_EM;
    const FT_F26Dot6 emAcross =
        FT_F26Dot6{height > 0 ? std::max(1, RoundToInt(height * unitsPerEm / cellUnits))
                              : -height} *
        FIXED_ONE;
    FT_F26Dot6 emUp = emAcross;
    face->emboldenGlyphs = request.bold && !match.hasBold;
    face->slantGlyphs = request.italic && !match.hasItalic;
    face->antialiased = request.antialiased;
    face->codePage = request.codePage;

    std::unique_ptr<GdiFont> font(new GdiFont(std::move(face)));
    font->m_family = match.family;
    InkRows ink;
    for (;;)
    {
        if (FT_Set_Char_Size(ft, emAcross, emUp, POINTS_PER_INCH, POINTS_PER_INCH) != 0)
        {
            return nullptr;
        }
        ink = font->MeasureGlyphs();
        if (height < 0 || ink.above + ink.below <= height || emUp <= FIXED_ONE)
        {
            break;
        }
        emUp = std::max<FT_F26Dot6>(FIXED_ONE, emUp - EM_STEP);
    }
    const double pixelsPerEm = static_cast<double>(emUp) / FIXED_ONE;
    // A cell asked for by character height grows to hold every glyph.
    font->m_cellHeight = height > 0 ? height
                                    : std::max({1, RoundToInt(cellUnits * pixelsPerEm / unitsPerEm),
                                                ink.above + ink.below});
    const int ascent = RoundToInt(ascentUnits * pixelsPerEm / unitsPerEm);
    font->m_ascent = std::max(ink.above, std::min(ascent, font->m_cellHeight - ink.below));
    return font;
}

GdiFont::GdiFont(std::unique_ptr<Face> face) : m_face(std::move(face)) {}

GdiFont::InkRows GdiFont::MeasureGlyphs()
{
    InkRows ink;
    const auto measure = [&]
    {
        FT_GlyphSlot const slot = m_face->ft->glyph;
        if (slot->outline.n_points == 0)
        {
            return;
        }
        // The rasteriser covers the outline's control box rounded out to whole pixels.
        FT_BBox box{};
        FT_Outline_Get_CBox(&slot->outline, &box);
        ink.above = std::max(ink.above, static_cast<int>(FloorPixels(box.yMax + FIXED_ONE - 1)));
        ink.below = std::max(ink.below, static_cast<int>(-FloorPixels(box.yMin)));
    };
    for (int byte = 0; byte < 256; ++byte)
    {
        m_advances[byte] = 0;
        if (Load(Character(static_cast<uint8_t>(byte))))
        {
            const FT_Pos advance = m_face->ft->glyph->advance.x;
            m_advances[byte] = static_cast<int>((advance + FIXED_ONE / 2) / FIXED_ONE);
            measure();
        }
    }
    // The glyphs of both code pages count, so a face has one size whichever text it draws.
    for (const uint32_t codePage : {CODE_PAGE_WESTERN, CODE_PAGE_CYRILLIC})
    {
        for (int byte = 0; byte < 256; ++byte)
        {
            if (codePage != m_face->codePage &&
                Load(PlatCodePageToUnicode(codePage, static_cast<uint8_t>(byte))))
            {
                measure();
            }
        }
    }
    return ink;
}

char32_t GdiFont::Character(uint8_t byte) const
{
    return PlatCodePageToUnicode(m_face->codePage, byte);
}

GdiFont::~GdiFont() = default;

bool GdiFont::Load(char32_t character) const
{
    FT_Face const ft = m_face->ft;
    // A byte the code page leaves undefined, or the face has no glyph for, draws the face's
    // missing-glyph box.
    const FT_UInt index = FT_Get_Char_Index(ft, character);
    const FT_Int32 target = m_face->antialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_BITMAP | target) != 0)
    {
        return false;
    }
    if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    {
        return false;
    }
    if (m_face->slantGlyphs)
    {
        FT_GlyphSlot_Oblique(ft->glyph);
    }
    if (m_face->emboldenGlyphs)
    {
        FT_GlyphSlot_Embolden(ft->glyph);
    }
    return true;
}

void GdiFont::Draw(uint8_t byte, int64_t x, int64_t y, COLORREF colour,
                   const GdiSurface& surface) const
{
    if (!Load(Character(byte)))
    {
        return;
    }
    FT_GlyphSlot const slot = m_face->ft->glyph;
    if (FT_Render_Glyph(slot, m_face->antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) !=
        0)
    {
        return;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        return;
    }
    const uint8_t red = colour & 0xFF;
    const uint8_t green = (colour >> 8) & 0xFF;
    const uint8_t blue = (colour >> 16) & 0xFF;
    const int64_t left = x + slot->bitmap_left;
    const int64_t top = y + m_ascent - slot->bitmap_top;
    const int greyLevels = std::max(1, static_cast<int>(bitmap.num_grays) - 1);
    for (unsigned r = 0; r < bitmap.rows; ++r)
    {
        const int64_t py = top + r;
        if (py < 0 || py >= surface.height)
        {
            continue;
        }
        const int64_t row = surface.topDown ? py : surface.height - 1 - py;
        uint8_t* const line = surface.pixels + static_cast<ptrdiff_t>(row) * surface.width * 4;
        const uint8_t* const source = BitmapRow(bitmap, r);
        for (unsigned c = 0; c < bitmap.width; ++c)
        {
            const int64_t px = left + c;
            if (px < 0 || px >= surface.width)
            {
                continue;
            }
            const int coverage = mono ? ((source[c / 8] >> (7 - c % 8)) & 1) * COVERAGE_FULL
                                      : source[c] * COVERAGE_FULL / greyLevels;
            if (coverage == 0)
            {
                continue;
            }
            uint8_t* const pixel = line + px * 4;
            pixel[0] = Blend(pixel[0], blue, coverage);
            pixel[1] = Blend(pixel[1], green, coverage);
            pixel[2] = Blend(pixel[2], red, coverage);
            pixel[3] = 0;
        }
    }
}
