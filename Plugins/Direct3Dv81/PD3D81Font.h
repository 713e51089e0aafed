// The renderer's font: the characters 32 to 255 of one face, size and style are drawn once with
// the glyph layer into a square A4R4G4B4 texture (the glyph sheet); text is then drawn as
// textured screen quads, six vertices a character, from one small dynamic vertex buffer.
#pragma once

#include <cstdint>

#include "Core/PFont.h"
#include "PD3D81Resource.h"
#include "d3d8/D3D8.h"

class PD3D81FontObj : public PFontObj, public PD3D81Resource
{
public:
    // Where a character's cell lies in the glyph sheet, in texture coordinates.
    struct Glyph
    {
        float left;
        float top;
        float right;
        float bottom;
    };

    static constexpr uint32_t FIRST_CHAR = 32;
    static constexpr uint32_t GLYPH_COUNT = 224;
    // The letters buffer: 300 vertices of 28 bytes, 50 characters a draw call.
    static constexpr uint32_t LETTER_STRIDE = 28;
    static constexpr uint32_t LETTER_VERTICES = 300;
    static constexpr uint32_t LETTER_BUFFER_BYTES = LETTER_STRIDE * LETTER_VERTICES;

    // Builds the glyph sheet at once (size: the cell height in pixels; flags: PFONT_FLAGS). The
    // device is not owned; the render system registers the font and calls Restore. Throws
    // PException "CreateFont() error" when no face can be had and "Couldn't create font texture"
    // when the sheet cannot be made.
    PD3D81FontObj(const char* face, uint32_t size, uint32_t flags, IDirect3DDevice8* device);
    ~PD3D81FontObj() override;

    void DrawText(const char* text, int32_t x, int32_t y, const PRGBA& colour, uint32_t reserved,
                  uint32_t horizontalAlign, uint32_t verticalAlign, float scaleX,
                  float scaleY) override;
    RECT GetBoundingRect(const char* text) override;

    // Releases the letters buffer (the managed glyph sheet survives a device reset).
    void Invalidate() override;
    // Creates the letters buffer; throws PException "Couldn't create vertex buffer for the
    // letters" on failure.
    void Restore() override;

    IDirect3DTexture8* GetTexture() const { return m_texture; }
    IDirect3DVertexBuffer8* GetLettersBuffer() const { return m_letters; }
    // Width and height of the square glyph sheet in texels.
    uint32_t GetTextureSize() const { return m_textureWidth; }
    // 1.0, or less when the glyphs were drawn smaller to fit the largest sheet the device allows;
    // DrawText enlarges them back by its inverse.
    float GetGlyphScale() const { return m_glyphScale; }
    // The sheet's texel for a glyph's coverage (0 to 255): white, its alpha the top four bits of
    // the coverage; coverage below 16 is fully transparent black.
    static uint16_t SheetTexel(uint8_t coverage);
    // The cell of a character 32 to 255.
    const Glyph& GetGlyph(uint8_t c) const { return m_glyphs[c - FIRST_CHAR]; }

private:
    void BuildGlyphSheet();
    // Turns the coverage of the glyph layer's section (blue first, rows of the sheet's width) into
    // the sheet's texels.
    void CopyCoverage(const uint8_t* pixels);
    // The height of one line of text in device pixels at stretch 1.
    float LineHeight() const;

    IDirect3DDevice8* m_device;                  // not owned
    IDirect3DTexture8* m_texture = nullptr;      // one reference, released by the destructor
    IDirect3DVertexBuffer8* m_letters = nullptr; // one reference; null while invalidated
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
    float m_glyphScale = 1.0f;
    Glyph m_glyphs[GLYPH_COUNT] = {};
};
