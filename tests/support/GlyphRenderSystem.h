// The recording render system with fonts that measure as the renderer's do: each font records what
// it draws as the recording fonts do, but its bounding rectangle is the glyph layer's advance
// widths at the cell height the font manager asks for, in the character set of the language. A
// test that judges how far a text was cut or shrunk needs these: the recording fonts' fixed widths
// let a fault that cuts a name too short pass wherever every letter is as wide as the next.
// Each text drawn is also kept with the box it takes, placed as the renderer places it, for a test
// that judges where a text lies.
// A test program that includes this links the glyph layer (qel_platform_gdi).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Core/PFont.h"
#include "gdi/Gdi.h"
#include "support/RecordingRenderSystem.h"

// A text a glyph font drew: its cell height and where it lies, in device pixels.
struct GlyphText
{
    std::string text;
    uint32_t height = 0;
    RECT box{};
};

class GlyphFont : public RecordingFontObj
{
public:
    GlyphFont(RecordingLog& log, std::vector<RecordedText>& texts, std::vector<GlyphText>& placed,
              const char* face, uint32_t size, uint32_t flags)
        : RecordingFontObj(log, texts, face, size, flags), m_placed(placed)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_font = CreateFontA(
            static_cast<int>(size), 0, 0, 0, (flags & PFONT_BOLD) != 0 ? FW_BOLD : FW_NORMAL,
            (flags & PFONT_ITALIC) != 0 ? 1 : 0, 0, 0, PFontObjMgr::DefaultCharset,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
        m_old = SelectObject(m_dc, m_font);
    }
    ~GlyphFont() override
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
        DeleteDC(m_dc);
    }
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // Recorded, and placed by its alignment at (x, y).
    void DrawText(const char* text, int32_t x, int32_t y, const PRGBA& colour, uint32_t reserved,
                  uint32_t horizontal, uint32_t vertical, float scaleX, float scaleY) override
    {
        RecordingFontObj::DrawText(text, x, y, colour, reserved, horizontal, vertical, scaleX,
                                   scaleY);
        const RECT extent = GetBoundingRect(text);
        LONG left = x;
        LONG top = y;
        if (horizontal == PFONT_HALIGN_RIGHT)
        {
            left -= extent.right;
        }
        else if (horizontal == PFONT_HALIGN_CENTER)
        {
            left -= extent.right / 2;
        }
        if (vertical == PFONT_VALIGN_BOTTOM)
        {
            top -= extent.bottom;
        }
        else if (vertical == PFONT_VALIGN_MIDDLE)
        {
            top -= extent.bottom / 2;
        }
        m_placed.push_back({text != nullptr ? text : "", GetHeight(),
                            RECT{left, top, left + extent.right, top + extent.bottom}});
    }

    // Lines split at line feeds; characters below the space are not drawn.
    RECT GetBoundingRect(const char* text) override
    {
        LONG width = 0;
        auto height = static_cast<LONG>(GetHeight());
        std::string line;
        for (const char* at = text != nullptr ? text : "";; ++at)
        {
            if (*at == '\n' || *at == '\0')
            {
                SIZE size{0, 0};
                GetTextExtentPointA(m_dc, line.c_str(), static_cast<int>(line.size()), &size);
                width = std::max(width, size.cx);
                line.clear();
                if (*at == '\0')
                {
                    break;
                }
                height += static_cast<LONG>(GetHeight());
            }
            else if (static_cast<uint8_t>(*at) >= ' ')
            {
                line += *at;
            }
        }
        return RECT{0, 0, width, height};
    }

private:
    std::vector<GlyphText>& m_placed;
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
};

class GlyphRenderSystem : public RecordingRenderSystem
{
public:
    PFontObj* CreateFont(const char* face, uint32_t size, uint32_t flags) override
    {
        return new GlyphFont(log, texts, placed, face, size, flags);
    }

    // Every text drawn, as texts holds it, with its place.
    std::vector<GlyphText> placed;
};
