// Fonts: the description of a font, the renderer's font object that draws text, and the engine's
// font manager with its current font. Sizes and positions are given in virtual-screen units and
// turned into device pixels with the render system's scale.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PString.h"
#include "win32/Win32Types.h"

class PRGBA;

// Style flags of a font.
enum PFONT_FLAGS : uint32_t
{
    PFONT_BOLD = 1,
    PFONT_ITALIC = 2
};

// Where x of DrawText lies on the text.
enum PFONT_HALIGN : uint32_t
{
    PFONT_HALIGN_LEFT = 0,
    PFONT_HALIGN_RIGHT = 1,
    PFONT_HALIGN_CENTER = 2
};

// Where y of DrawText lies on the text.
enum PFONT_VALIGN : uint32_t
{
    PFONT_VALIGN_TOP = 0,
    PFONT_VALIGN_BOTTOM = 1,
    PFONT_VALIGN_MIDDLE = 2
};

struct PFontDesc
{
    PFontDesc(const char* face_ = nullptr, uint32_t size_ = 0, uint32_t flags_ = 0)
        : face(face_), size(size_), flags(flags_)
    {
    }

    PString face;
    uint32_t size;
    uint32_t flags;

    static const PFontDesc PFD_ARIAL12B;
    static const PFontDesc PFD_TAHOMA12;
};

// A font of the renderer: it draws text in one face, size (device pixels) and style.
class PFontObj
{
public:
    PFontObj(const char* face, uint32_t size, uint32_t flags)
        : m_name(face), m_height(size), m_flags(flags)
    {
    }
    PFontObj(const PFontObj&) = delete;
    PFontObj& operator=(const PFontObj&) = delete;
    // Releases the implementation's glyph texture and buffers.
    virtual ~PFontObj() = default;

    // Draws the text at device pixels (x, y). horizontalAlign (PFONT_HALIGN) and verticalAlign
    // (PFONT_VALIGN) say which point of the text's bounding rectangle lies there; colour
    // modulates the glyphs; scaleX and scaleY stretch each glyph (1.0 natural size); reserved is
    // not used.
    virtual void DrawText(const char* text, int32_t x, int32_t y, const PRGBA& colour,
                          uint32_t reserved, uint32_t horizontalAlign, uint32_t verticalAlign,
                          float scaleX, float scaleY) = 0;
    // The rectangle the text covers when drawn at the origin, in device pixels.
    virtual RECT GetBoundingRect(const char* text) = 0;

    PString GetName() const { return m_name; }
    // The size it was created with, in device pixels.
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFlags() const { return m_flags; }

private:
    PString m_name;
    uint32_t m_height;
    uint32_t m_flags;
};

// Every font object the engine created, in creation order, and the current font. It owns the font
// objects. Callers select a font right before every DrawTextA or GetHeight: any other caller may
// have changed the current font in between.
class PFontObjMgr : public PArraySTL<PFontObj*>
{
public:
    PFontObjMgr() = default;
    // Two managers would delete the same font objects.
    PFontObjMgr(const PFontObjMgr&) = delete;
    PFontObjMgr& operator=(const PFontObjMgr&) = delete;
    ~PFontObjMgr() override;

    // Selects the font of that face and style for a size in virtual units, creating it through
    // the render system when no font object of the scaled size exists yet.
    void SetFont(const char* face, uint32_t size, uint32_t flags);
    void SetFont(const PFontDesc& desc);
    // Draws with the current font at virtual (x, y); the other arguments go to
    // PFontObj::DrawText unchanged. Without a current font nothing is drawn.
    void DrawTextA(const char* text, int32_t x, int32_t y, const PRGBA& colour, uint32_t reserved,
                   uint32_t horizontalAlign, uint32_t verticalAlign, float scaleX, float scaleY);
    // Line height of the current font in virtual units, never below MIN_LINE_HEIGHT (which is
    // also the answer without a current font).
    uint32_t GetHeight() const;
    // The current font's bounding rectangle of the text, in device pixels; empty without a
    // current font.
    RECT GetBoundingRect(const char* text) const;
    // GetSize (of the list) counts the font objects.
    // Deletes every font object and forgets the current font; fonts are created again on demand.
    void Destroy();

    PFontObj* GetCurrentFont() const { return m_current; }

    // The GUI's line height never drops below this, in virtual units.
    static constexpr float MIN_LINE_HEIGHT = 11.0f;
    // The character set that font implementations pass to the platform (0 default, 204
    // Cyrillic); set before the first font is created.
    static uint32_t DefaultCharset;

private:
    PFontObj* m_current = nullptr; // one of the list's objects
};
