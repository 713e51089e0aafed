// A face of the glyph layer at one size and style: FreeType draws its glyphs, fontconfig finds it
// by name. Text bytes read through the font's code page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "win32/Win32Types.h"

// 32-bit pixels (blue, green, red, 0) that a font draws into; rows of width × 4 bytes.
struct GdiSurface
{
    uint8_t* pixels;
    int width;
    int height;
    bool topDown;
};

struct GdiFontRequest
{
    std::string face;
    int height; // > 0 cell height, < 0 character height, 0 default
    bool bold;
    bool italic;
    uint32_t codePage;
    bool antialiased;
};

class GdiFont
{
public:
    // Null when no face can be found or opened at that size.
    static std::unique_ptr<GdiFont> Open(const GdiFontRequest& request);
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    // The height of a text cell in pixels.
    int CellHeight() const { return m_cellHeight; }
    // Whole pixels the pen moves after the character.
    int Advance(uint8_t byte) const { return m_advances[byte]; }
    // The family fontconfig chose.
    const std::string& Family() const { return m_family; }

    // Blends the colour (0x00BBGGRR) by the glyph's coverage over the pixels, the top-left corner
    // of the character's cell at (x, y); pixels outside the surface are left alone. The position
    // takes 64 bits: a pen moved along a text from near the end of the 32-bit range passes it.
    void Draw(uint8_t byte, int64_t x, int64_t y, COLORREF colour, const GdiSurface& surface) const;

private:
    struct Face;
    // Rows the glyphs ink above and below the baseline, at most.
    struct InkRows
    {
        int above = 0;
        int below = 0;
    };

    explicit GdiFont(std::unique_ptr<Face> face);
    // Takes every glyph's advance at the face's current size and answers the rows they ink.
    InkRows MeasureGlyphs();
    // The character the byte stands for in the font's code page.
    char32_t Character(uint8_t byte) const;
    // Loads the glyph of the character into the face's slot with the style applied; false on
    // failure.
    bool Load(char32_t character) const;

    std::unique_ptr<Face> m_face;
    std::string m_family;
    int m_cellHeight = 0;
    int m_ascent = 0;
    int m_advances[256] = {};
};
